// Drawings named by the user that are no plain files of a sane size: a
// pipe, a link to an endless device, a sparse file of tens of gigabytes.
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "i18n/user_file_message.h"
#include "import/dxf_import.h"
#include "import/eps_import.h"
#include "import/import_test_fixture.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "support/hostile_files.h"

using namespace lx;

namespace {

// More than the machine's memory, so that no reader could hold it.
constexpr qint64 kSparseBytes = qint64(40) << 30;

// Adds nothing to its base; it gives these checks a suite name of their own.
class NamedFileKinds : public test::ImportJobTest {};

TEST_F(NamedFileKinds, PipesDevicesAndHugeFilesAreRefusedAtOnceWithTheFileNamed)
{
    // One row per reader, with the size limit that its refusal text must quote.
    struct Import {
        const char *extension;
        std::function<bool(const QString &)> run;
        qint64 limit;
    };
    const Import imports[] = {
        {"dxf", [](const QString &f) { return ImportDxfFile(f); }, kDxfMaxFileBytes},
        {"eps", [](const QString &f) { return ImportEpsFile(f); }, kEpsMaxFileBytes},
    };
    for (const Import &import : imports) {
        // The sparse file has to be larger than the reader's limit, or TooLarge would be the wrong
        // answer to expect below.
        ASSERT_GT(kSparseBytes, import.limit);
        for (const test::HostileKind kind : {test::HostileKind::Fifo, test::HostileKind::ZeroLink, test::HostileKind::Sparse}) {
            const QString file = dir.filePath(QStringLiteral("drawing-%1.%2")
                                                  .arg(int(kind))
                                                  .arg(QLatin1String(import.extension)));
            SCOPED_TRACE(file.toStdString());
            ASSERT_TRUE(test::MakeHostileFile(file, kind, kSparseBytes, "%!PS-Adobe-3.0 EPSF-3.0\n"));
            // A sparse file is a regular file, so its size alone refuses it; the pipe and the link
            // are refused for their kind.
            const UserFileProblem problem =
                kind == test::HostileKind::Sparse ? UserFileProblem::TooLarge : UserFileProblem::NotRegular;
            // Taken before the import, so that the checks below measure the change: no object
            // added to the job, exactly one message more.
            const int count = CurrentJob->Count();
            const std::size_t messages = notifier.count();
            QElapsedTimer clock;
            clock.start();
            {
                // Opening a pipe for reading blocks while nobody writes to it, so the pipe alone
                // gets a watchdog. The block ends its life before the clock is read.
                std::optional<test::FifoWatchdog> watchdog;
                if (kind == test::HostileKind::Fifo)
                    watchdog.emplace(file);
                EXPECT_FALSE(import.run(file));
            }
            EXPECT_LT(clock.elapsed(), lx::test::kAtOnceMs);
            EXPECT_EQ(CurrentJob->Count(), count);
            // An assertion, since last() below needs a message to look at.
            ASSERT_EQ(notifier.count(), messages + 1);
            EXPECT_EQ(notifier.last().text.toStdString(), UserFileRefusalText(file, problem, {}, import.limit).toStdString());
            EXPECT_TRUE(notifier.last().text.contains(file));
            QFile::remove(file);
        }
    }
}

} // namespace
