/*
 * Checks that files named by the user are read only if they are regular and within a size limit.
 * ReadUserFile, CheckUserFile and TUserFile are given the same paths and limits and have to report
 * the same problem. The paths lead to pipes, devices, folders, links, a huge file and a /proc
 * file, whose stated size cannot be relied on. A clock makes sure that no refusal comes after a
 * long wait.
 */
#include "platform/user_file_read.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/time_bounds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using lx::UserFileProblem;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The file is
// closed, and its bytes written out, when f goes out of scope.
QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Whatever a name stands for, the reader answers at once and never holds
// more than the limit.
TEST(UserFileRead, PipesDevicesAndHugeFilesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("orders.csv"));
    // Nobody writes to this pipe, so an ordinary open for reading would block for good.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("list.txt"));
    // The device never reaches an end, so reading until the end would never finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString sparse = dir.filePath(QStringLiteral("huge.dxf"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 64 GiB in size but without data written to it, so it takes up hardly any disk space. The
        // cast is needed because the shift would overflow an int.
        ASSERT_TRUE(f.resize(qint64(64) << 30));
    }
    const QString linkToSparse = dir.filePath(QStringLiteral("link.dxf"));
    ASSERT_TRUE(QFile::link(sparse, linkToSparse));
    const struct {
        QString path;
        UserFileProblem expected;
    } cases[] = {
        {fifo, UserFileProblem::NotRegular},
        {zero, UserFileProblem::NotRegular},
        {dir.path(), UserFileProblem::NotRegular},
        {sparse, UserFileProblem::TooLarge},
        {linkToSparse, UserFileProblem::TooLarge},
        {dir.filePath(QStringLiteral("missing")), UserFileProblem::Unreadable},
        {QString(), UserFileProblem::Unreadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QElapsedTimer clock;
        clock.start();
        // The limit is 1 MiB, far below the sparse file's size.
        const lx::TUserFileRead read = lx::ReadUserFile(c.path, 1 << 20);
        EXPECT_EQ(read.Problem, c.expected);
        EXPECT_TRUE(read.Bytes.isEmpty());
        EXPECT_EQ(lx::CheckUserFile(c.path, 1 << 20), c.expected);
        lx::TUserFile file;
        EXPECT_FALSE(file.Open(c.path, 1 << 20));
        EXPECT_EQ(file.Problem(), c.expected);
        // Only the kind of file counts here, not its size, so the huge file and the link to it are
        // regular though they are refused.
        EXPECT_EQ(lx::IsRegularFile(c.path), c.expected == UserFileProblem::TooLarge);
        // The time covers all the calls above together.
        EXPECT_LT(clock.elapsed(), lx::test::kAtOnceMs);
    }
    EXPECT_FALSE(lx::ReadUserFile(dir.filePath(QStringLiteral("missing")), 10).Reason.isEmpty());
}

TEST(UserFileRead, RegularFilesAreReadUpToTheLimit)
{
    QTemporaryDir dir;
    // 200,003 bytes; the different ending shows that the last part was read too.
    const QByteArray bytes = QByteArray(200000, 'x') + "end";
    const QString path = Write(dir, QStringLiteral("a.txt"), bytes);
    const QString link = dir.filePath(QStringLiteral("b.txt"));
    ASSERT_TRUE(QFile::link(path, link));
    const QString empty = Write(dir, QStringLiteral("empty.txt"), {});

    for (const QString &p : {path, link}) {
        EXPECT_TRUE(lx::IsRegularFile(p));
        // The limit is inclusive: a file of exactly that size is read, and with one byte less
        // allowed it is too large.
        const lx::TUserFileRead exact = lx::ReadUserFile(p, bytes.size());
        ASSERT_TRUE(exact);
        EXPECT_EQ(exact.Bytes, bytes);
        EXPECT_EQ(lx::ReadUserFile(p, bytes.size() - 1).Problem, UserFileProblem::TooLarge);
        EXPECT_EQ(lx::CheckUserFile(p, bytes.size()), UserFileProblem::None);

        lx::TUserFile file;
        ASSERT_TRUE(file.Open(p, bytes.size()));
        EXPECT_EQ(file.Size(), bytes.size());
        // Opening must leave the position at the start, or readAll would miss the first bytes.
        EXPECT_EQ(file.File().readAll(), bytes);
    }
    // An empty file fits even a limit of 0 and counts as read, so empty Bytes alone do not mean a
    // failure.
    const lx::TUserFileRead none = lx::ReadUserFile(empty, 0);
    EXPECT_TRUE(none);
    EXPECT_TRUE(none.Bytes.isEmpty());
}

// /proc files say they are empty and still hold bytes: the limit holds on
// what is read, not on what the size said.
TEST(UserFileRead, AFileLargerThanItsSizeSaidIsStillCut)
{
    const QString status = QStringLiteral("/proc/self/status");
    if (!lx::IsRegularFile(status))
        GTEST_SKIP() << "no /proc";
    EXPECT_EQ(lx::ReadUserFile(status, 16).Problem, UserFileProblem::TooLarge);
    const lx::TUserFileRead whole = lx::ReadUserFile(status, 1 << 20);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole.Bytes.contains("Name:"));
}

} // namespace
