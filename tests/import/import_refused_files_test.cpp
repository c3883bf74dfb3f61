// Every import that reads a file by its name refuses a pipe, a link to
// /dev/zero and a sparse file of 64 GB at once, with the message naming
// the file, and adds nothing to the job.
#include <QFileInfo>
#include <QImage>

#include <functional>

#include "import/import_budget.h"
#include "import/import_error.h"
#include "import/import_test_fixture.h"
#include "import/import_tools.h"
#include "import/variable_picture.h"
#include "support/hostile_files.h"

using namespace lx;

namespace {

class ImportRefusedFilesTest : public test::ImportJobTest {};

// Builds the error a reader is expected to raise for this kind of file. The sparse file is a
// regular one and so fails on its size; the others fail before size matters. The limit is filled
// in because the message text shows it.
ImportFileError ImportRefusal(const char *kind, std::int64_t limit)
{
    if (QLatin1String(kind) != QLatin1String("sparse"))
        return ImportFileError(ImportFileError::Reason::NotRegular);
    ImportFileError e(ImportFileError::Reason::FileTooLarge);
    e.LimitBytes = limit;
    return e;
}

TEST_F(ImportRefusedFilesTest, EachReaderRefusesAtOnceWithTheFileNamed)
{
    // One way into the import: a name for traces and file names, the suffix that selects the
    // reader, the byte limit its message quotes, and a call that returns true if the file was
    // turned down.
    struct Reader {
        const char *name;
        const char *suffix;
        std::int64_t limit; // 0: the reader tells nobody
        std::function<bool(TImportFilter &, const QString &)> refused;
    };
    // Shared by the readers that are reached through Open, where the suffix decides which one
    // runs.
    const auto opens = [](TImportFilter &f, const QString &p) {
        return f.Open(p) == TImportFilter::OpenResult::Failed;
    };
    const Reader readers[] = {
        {"plot", "plt", kImportMaxFileBytes, opens},
        {"metafile", "wmf", kImportMaxFileBytes, opens},
        {"bitmap", "bmp", kImportMaxFileBytes, opens},
        {"jpeg", "jpg", kImportMaxFileBytes, opens},
        {"logo font", "ft9", kImportMaxFontBytes, opens},
        {"metafile vectors", "wmf", kImportMaxFileBytes,
         [](TImportFilter &f, const QString &p) { return !f.ImportMetafileVectors(p); }},
        {"engraving data", "plt", kImportMaxFileBytes,
         [](TImportFilter &, const QString &p) { return !TImportTools().ImportEngravingDataFile(p); }},
        // A variable picture that cannot be read shows the blank picture.
        {"variable bitmap", "bmp", 0,
         [](TImportFilter &, const QString &p) {
             QImage bitmap;
             return LoadVariableFieldPictureKind(p, bitmap) == VariablePictureKind::Blank && bitmap.width() == 10;
         }},
        {"variable metafile", "wmf", 0,
         [](TImportFilter &, const QString &p) {
             QImage bitmap;
             return LoadVariableFieldPictureKind(p, bitmap) == VariablePictureKind::Blank && bitmap.width() == 10;
         }},
    };
    for (const Reader &r : readers) {
        // The reader's name goes into the file names without its spaces, which keeps the files of
        // readers with the same suffix apart in the one directory.
        const auto files = test::MakeRefusedFiles(dir.path(), QString::fromLatin1(r.name).remove(u' '),
                                                  QLatin1String(r.suffix));
        // Opening a pipe for reading blocks until a writer appears, so a reader that opened it
        // unchecked would hang the test. The pipe has to be the first of the files, and the
        // watchdog must live through the inner loop.
        test::FifoWatchdog unblocker({files[0].Path});
        for (const auto &f : files) {
            SCOPED_TRACE(std::string(r.name) + " " + f.Kind);
            // The job is not renewed between files, so the count is compared with the one just
            // before the call.
            const int objects = Objects();
            notifier.clear();
            EXPECT_TRUE(test::RefusedAtOnce(f.Path, false, [&] { return r.refused(filter, f.Path); }));
            EXPECT_EQ(Objects(), objects);
            if (r.limit == 0) {
                EXPECT_EQ(notifier.count(), 0u);
                continue;
            }
            EXPECT_EQ(notifier.count(), 1u);
            // The check above does not stop the test, and last() needs a message to return.
            if (notifier.count() == 0)
                continue;
            EXPECT_EQ(notifier.last().text, ImportErrorMessage(ImportRefusal(f.Kind, r.limit), f.Path));
            EXPECT_TRUE(notifier.last().text.contains(QFileInfo(f.Path).fileName()));
        }
    }
}

// The gate's answers become the import's reasons; the limit is the caller's.
TEST_F(ImportRefusedFilesTest, WholeFileReadsKeepToTheLimitTheyAreGiven)
{
    const QString file = Write(QStringLiteral("a.plt"), QByteArray(1000, 'x'));
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999.
    EXPECT_EQ(ReadWholeFile(file, 1000).size(), 1000);
    try {
        ReadWholeFile(file, 999);
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test too.
        ADD_FAILURE() << "read beyond the limit";
    } catch (const ImportFileError &e) {
        EXPECT_EQ(e.What, ImportFileError::Reason::FileTooLarge);
        EXPECT_EQ(e.LimitBytes, 999);
    }
    try {
        ReadWholeFile(dir.filePath(QStringLiteral("missing.plt")), 1000);
        ADD_FAILURE() << "read a missing file";
    } catch (const ImportFileError &e) {
        // A missing file has its own reason and is not mistaken for a pipe or device.
        EXPECT_EQ(e.What, ImportFileError::Reason::Unreadable);
    }
    // The limit shows in whole megabytes, rounded up.
    ImportFileError e(ImportFileError::Reason::FileTooLarge);
    // One byte more than 3 MB, so rounding down or to the nearest would show 3.
    e.LimitBytes = (3 << 20) + 1;
    const QString message = ImportErrorMessage(e, file);
    EXPECT_TRUE(message.contains(QStringLiteral("4 MB"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("a.plt")));
}

} // namespace
