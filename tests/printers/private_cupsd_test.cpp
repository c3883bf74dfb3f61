// The private scheduler the printing tests run against: raw jobs arrive byte
// for byte in their queue's file, queues are separate, removed queues are gone.
#include "support/private_cupsd.h"

#include <QFile>
#include <QTemporaryDir>

#include <cups/cups.h>

namespace lx::test {
namespace {

// Returns the job number, or 0 when CUPS does not accept the job. The raw option asks the
// scheduler to pass the file on without filters.
int PrintRaw(const QString &queue, const QString &file)
{
    cups_option_t *options = nullptr;
    int n = cupsAddOption("raw", "true", 0, &options);
    const int id = cupsPrintFile(queue.toUtf8().constData(), QFile::encodeName(file).constData(), "raw test", n, options);
    cupsFreeOptions(n, options);
    return id;
}

TEST_F(PrivateCupsdTest, RawJobsArriveByteForByteInTheirQueuesFile)
{
    EXPECT_EQ(qgetenv("CUPS_SERVER"), cupsd.Server().toUtf8());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Line ends, a zero byte, 0xff and an escape would show up a filter or a text conversion on
    // the way. The zero byte is appended by itself because a plain literal is read only up to the
    // first one.
    QByteArray bytes("^XA^FO10,10^FDLabel^FS^XZ\r\n");
    bytes.append('\0').append("\xff\x1b@", 3);
    const QString in = dir.filePath(QStringLiteral("job.bin"));
    {
        // The file must be closed before CUPS opens it by name, or buffered bytes could be
        // missing; the inner block sees to that.
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QString error;
    const QString secondFile = cupsd.AddRawQueue(QStringLiteral("second"), &error);
    ASSERT_FALSE(secondFile.isEmpty()) << error.toStdString();

    ASSERT_GT(PrintRaw(QStringLiteral("labels"), in), 0) << cupsLastErrorString();
    // A job number only says that the job was accepted; the output is compared once the scheduler
    // has finished with it.
    ASSERT_TRUE(cupsd.WaitUntilIdle());
    EXPECT_EQ(PrivateCupsd::ReadOutput(labelsFile), bytes);
    EXPECT_TRUE(PrivateCupsd::ReadOutput(secondFile).isEmpty());
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("labels")), 1);

    ASSERT_TRUE(cupsd.RemoveQueue(QStringLiteral("second"), &error)) << error.toStdString();
    EXPECT_EQ(cupsGetNamedDest(CUPS_HTTP_DEFAULT, "second", nullptr), nullptr);
    EXPECT_EQ(PrintRaw(QStringLiteral("second"), in), 0);
    cups_dest_t *labels = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "labels", nullptr);
    EXPECT_NE(labels, nullptr);
    cupsFreeDests(labels ? 1 : 0, labels);
}

// Uses no fixture, because the test itself starts and stops the scheduler.
TEST(PrivateCupsdStopTest, StopEndsTheSchedulerAndPutsTheServerBack)
{
    PrivateCupsd cupsd;
    if (PrivateCupsd::CupsdProgram().isEmpty())
        GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
    // Read before Start, which changes the variable, so that the value after Stop can be compared
    // with it.
    const QByteArray before = qgetenv("CUPS_SERVER");
    QString error;
    ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
    const QString folder = cupsd.Folder();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/cupsd.conf")));
    EXPECT_NE(qgetenv("CUPS_SERVER"), before);
    cupsd.Stop();
    EXPECT_FALSE(cupsd.Running());
    EXPECT_EQ(qgetenv("CUPS_SERVER"), before);
}

} // namespace
} // namespace lx::test
