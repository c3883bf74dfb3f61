#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/fsuid.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Root writes into any folder; for the length of a test its file accesses
// are made as an ordinary user (the file-system id is per thread).
class UnprivilegedFileAccess {
public:
    UnprivilegedFileAccess()
    {
        if (::geteuid() == 0)
            m_previous = ::setfsuid(65534);
    }
    ~UnprivilegedFileAccess()
    {
        if (m_previous >= 0)
            ::setfsuid(uid_t(m_previous));
    }

private:
    int m_previous = -1;
};

} // namespace

TEST(AtomicFile, WritesAndReplacesWithoutLeavingTemporaryFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("job.qxf"));
    QString error;
    ASSERT_TRUE(lx::WriteFileAtomically(path, "first", &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), QByteArray("first"));
    ASSERT_TRUE(lx::WriteFileAtomically(path, "second version", &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), QByteArray("second version"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"job.qxf"});
}

TEST(AtomicFile, UnwritableFolderLeavesTheOldFileIntact)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/options.ini");
    ASSERT_TRUE(lx::WriteFileAtomically(path, "old contents"));
    const auto readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(root.path(), readable | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, readable));

    bool written = true;
    QString error;
    bool probeCreated = false;
    {
        UnprivilegedFileAccess asUser;
        QFile probe(folder + QStringLiteral("/probe"));
        probeCreated = probe.open(QIODevice::WriteOnly);
        if (!probeCreated)
            written = lx::WriteFileAtomically(path, "new contents", &error);
    }
    QFile::setPermissions(folder, readable | QFile::WriteOwner);
    if (probeCreated)
        GTEST_SKIP() << "the folder cannot be made unwritable here";

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"options.ini"});
}

TEST(AtomicFile, MissingFolderFails)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(lx::WriteFileAtomically(dir.filePath(QStringLiteral("no/such/file")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

#include <csignal>
#include <sys/resource.h>

// A write cut off half-way (file size limit) must not replace the old file.
TEST(AtomicFile, CutOffWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("job.qxf");
    const QByteArray before = "old contents";
    ASSERT_TRUE(lx::WriteFileAtomically(path, before));

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = lx::WriteFileAtomically(path, QByteArray(1000, 'x'), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "temporary file left";
}
