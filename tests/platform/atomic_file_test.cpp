#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>

#include "support/second_user.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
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

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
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
    // The system's reason for the failed write, not a generic one.
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("Unknown error"))) << error.toStdString();
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "temporary file left";
}

// Saving through a link replaces the file it points to; the link stays a link.
TEST(AtomicFile, LinkedFileIsReplacedThroughTheLink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = dir.filePath(QStringLiteral("real/job.qxf"));
    const QString link = dir.filePath(QStringLiteral("job.qxf"));
    ASSERT_TRUE(lx::WriteFileAtomically(real, "old"));
    ASSERT_TRUE(QFile::link(real, link));
    QString error;
    ASSERT_TRUE(lx::WriteFileAtomically(link, "new", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(real), QByteArray("new"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("job.qxf")});
}

// A name that stands for a pipe or a folder (also through a link) is refused:
// a device's link would otherwise put the temporary beside the device and
// replace it by a plain file. A FIFO shows it without touching /dev.
TEST(AtomicFile, NoPipeOrFolderIsReplacedByAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pipes/folder")));
    const QString fifo = dir.filePath(QStringLiteral("pipes/out.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(fifo, link));
    // Two links that point at each other name no file either.
    const QString loopA = dir.filePath(QStringLiteral("pipes/a.pdf"));
    const QString loopB = dir.filePath(QStringLiteral("pipes/b.pdf"));
    ASSERT_TRUE(QFile::link(loopB, loopA));
    ASSERT_TRUE(QFile::link(loopA, loopB));
    for (const QString &target : {fifo, link, dir.filePath(QStringLiteral("pipes/folder")), loopA}) {
        SCOPED_TRACE(target.toStdString());
        QString error;
        EXPECT_FALSE(lx::WriteFileAtomically(target, "data", &error));
        EXPECT_TRUE(error.contains(target)) << error.toStdString();
        lx::AtomicFileWriter writer(target);
        EXPECT_FALSE(writer.open(&error));
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("pipes"))).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("folder"), QStringLiteral("out.pdf")}));
    for (const QString &l : {loopA, loopB})
        EXPECT_TRUE(QFileInfo(l).isSymLink()) << l.toStdString();
}

// A batch is written in full before any target is replaced: one file that
// cannot be written leaves every target as it was.
TEST(AtomicFile, BatchReplacesAllOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("page-1.pdf"));
    const QString b = dir.filePath(QStringLiteral("page-2.pdf"));
    ASSERT_TRUE(lx::WriteFileAtomically(a, "old a"));
    QString error;
    qsizetype failed = 7;
    ASSERT_TRUE(lx::WriteFilesAtomically({{a, "new a"}, {b, "new b"}}, &error, &failed)) << error.toStdString();
    EXPECT_EQ(failed, -1);
    EXPECT_EQ(ReadAll(a), QByteArray("new a"));
    EXPECT_EQ(ReadAll(b), QByteArray("new b"));

    const QString missing = dir.filePath(QStringLiteral("no/page-3.pdf"));
    EXPECT_FALSE(lx::WriteFilesAtomically({{a, "newer a"}, {missing, "c"}, {b, "newer b"}}, &error, &failed));
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(error.contains(dir.filePath(QStringLiteral("no")))) << error.toStdString();
    EXPECT_EQ(ReadAll(a), QByteArray("new a"));
    EXPECT_EQ(ReadAll(b), QByteArray("new b"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("page-1.pdf"), QStringLiteral("page-2.pdf")}));
}

TEST(AtomicFile, PiecesReplaceTheTargetOnlyOnCommit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("job.qxf");
    ASSERT_TRUE(lx::WriteFileAtomically(path, "old contents"));
    {
        lx::AtomicFileWriter file(path);
        ASSERT_TRUE(file.open());
        file.write("new ", 4);
        EXPECT_EQ(ReadAll(path), QByteArray("old contents")) << "replaced before commit";
        // Abandoned (a record that could not be stored): no commit.
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"job.qxf"});

    lx::AtomicFileWriter file(path);
    ASSERT_TRUE(file.open());
    for (const char *piece : {"new ", "", "contents ", "in pieces"})
        file.write(piece, qsizetype(std::strlen(piece)));
    QString error;
    ASSERT_TRUE(file.commit(&error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), QByteArray("new contents in pieces"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"job.qxf"});

    // Large enough that its first MB start to the disk while the rest is
    // written: still whole, and still in place only on commit.
    QByteArray large(9 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 131 % 251);
    {
        lx::AtomicFileWriter big(path);
        ASSERT_TRUE(big.open());
        for (qsizetype at = 0; at < large.size(); at += 300000)
            big.write(large.constData() + at, std::min<qsizetype>(300000, large.size() - at));
        EXPECT_EQ(ReadAll(path), QByteArray("new contents in pieces")) << "replaced before commit";
        ASSERT_TRUE(big.commit(&error)) << error.toStdString();
    }
    EXPECT_TRUE(ReadAll(path) == large);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"job.qxf"});

    lx::AtomicFileWriter nowhere(dir.filePath("no/such/file"));
    EXPECT_FALSE(nowhere.open(&error));
    EXPECT_FALSE(error.isEmpty());
}

// A later piece cut off (file size limit) fails the commit; the old file stays.
TEST(AtomicFile, CutOffPieceKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("job.qxf");
    ASSERT_TRUE(lx::WriteFileAtomically(path, "old contents"));

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    bool ok = true;
    QString error;
    {
        lx::AtomicFileWriter file(path);
        ASSERT_TRUE(file.open());
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QByteArray piece(40, 'x');
        for (int i = 0; i < 3; ++i)
            file.write(piece.constData(), piece.size());
        ok = file.commit(&error);
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"job.qxf"});
}

namespace {

bool WriteByName(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace

// Files written by others beside their targets: nothing replaces a target
// before Commit; a staged file dropped or a batch never committed leaves
// its target and no temporary file behind.
TEST(AtomicFile, StagedFilesReplaceTheirTargetsOnlyOnCommit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("sheet - 001.pdf"));
    const QString b = dir.filePath(QStringLiteral("sheet - 002.pdf"));
    const QString c = dir.filePath(QStringLiteral("sheet - 003.pdf"));
    ASSERT_TRUE(lx::WriteFileAtomically(a, "old a"));
    ASSERT_TRUE(lx::WriteFileAtomically(c, "old c"));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    {
        lx::StagedFileBatch never;
        const QString staged = never.Stage(a);
        ASSERT_FALSE(staged.isEmpty());
        EXPECT_EQ(QFileInfo(staged).absolutePath(), dir.path()); // beside the target: a rename, not a copy
        ASSERT_TRUE(WriteByName(staged, "lost"));
    }
    EXPECT_EQ(ReadAll(a), QByteArray("old a"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);

    lx::StagedFileBatch batch;
    const QString sa = batch.Stage(a), sb = batch.Stage(b), sc = batch.Stage(c);
    ASSERT_TRUE(WriteByName(sa, "new a") && WriteByName(sb, "new b") && WriteByName(sc, "unfinished c"));
    batch.Discard(sc);
    EXPECT_EQ(ReadAll(a), QByteArray("old a")) << "replaced before commit";
    EXPECT_FALSE(QFileInfo::exists(b));
    QStringList committed;
    QString error;
    ASSERT_TRUE(batch.Commit(&committed, &error)) << error.toStdString();
    EXPECT_EQ(committed, (QStringList{a, b}));
    EXPECT_EQ(ReadAll(a), QByteArray("new a"));
    EXPECT_EQ(ReadAll(b), QByteArray("new b"));
    EXPECT_EQ(ReadAll(c), QByteArray("old c"));
    EXPECT_TRUE(batch.Empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("sheet - 001.pdf"), QStringLiteral("sheet - 002.pdf"),
                           QStringLiteral("sheet - 003.pdf")}));

    lx::StagedFileBatch nowhere;
    EXPECT_TRUE(nowhere.Stage(dir.filePath(QStringLiteral("no/such/sheet.pdf")), &error).isEmpty());
    EXPECT_TRUE(error.contains(dir.filePath(QStringLiteral("no/such")))) << error.toStdString();
}

// A clean-up elsewhere (RemoveStaleTemporaries in another program) removes
// every temporary file that no writer holds, however young. It may come upon
// a writer's new file before the writer has locked it, or upon files a
// writer closed before their rename: every writer still puts its own bytes
// in place, and a file someone else made under its name stays theirs.
TEST(AtomicFile, ACleanUpElsewhereNeverTakesAWritersFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.pdf"));
    const QString b = dir.filePath(QStringLiteral("b.pdf"));
    const auto cleanUp = [&] { return lx::RemoveStaleTemporariesIn(dir.path(), [](const QString &) { return true; }); };
    int made = 0;
    QString others; // a file someone else made under the writer's temporary name
    struct Case {
        const char *what;
        std::function<void(const QString &temporary)> atMaking;
        std::function<bool()> write;
        bool withB;
    };
    const Case cases[] = {
        {"piecewise: its new file removed before its lock",
         [&](const QString &t) {
             if (made++ == 0)
                 QFile::remove(t);
         },
         [&] {
             lx::AtomicFileWriter w(a);
             if (!w.open())
                 return false;
             w.write("new a", 5);
             return w.commit();
         },
         false},
        {"whole: its new file replaced by another's before its lock",
         [&](const QString &t) {
             if (made++ == 0 && QFile::remove(t) && WriteByName(t, "other's"))
                 others = t;
         },
         [&] { return lx::WriteFileAtomically(a, "new a"); }, false},
        {"several: the first closed when the second is made",
         [&](const QString &) {
             if (made++ == 1)
                 cleanUp();
         },
         [&] { return lx::WriteFilesAtomically({{a, "new a"}, {b, "new b"}}); }, true},
        {"staged: written by name, not yet renamed", nullptr,
         [&] {
             lx::StagedFileBatch batch;
             const QString sa = batch.Stage(a), sb = batch.Stage(b);
             return WriteByName(sa, "new a") && WriteByName(sb, "new b") && cleanUp() == 0 && batch.Commit();
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(b);
        ASSERT_TRUE(lx::WriteFileAtomically(a, "old a"));
        made = 0;
        others.clear();
        lx::SetTemporaryMadeHook(c.atMaking);
        const bool written = c.write();
        lx::SetTemporaryMadeHook(nullptr);
        EXPECT_TRUE(written);
        EXPECT_EQ(ReadAll(a), QByteArray("new a"));
        QStringList expected{QStringLiteral("a.pdf")};
        if (c.withB) {
            EXPECT_EQ(ReadAll(b), QByteArray("new b"));
            expected << QStringLiteral("b.pdf");
        }
        if (!others.isEmpty()) {
            EXPECT_EQ(ReadAll(others), QByteArray("other's"));
            expected.prepend(QFileInfo(others).fileName());
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        if (!others.isEmpty())
            QFile::remove(others);
    }
}

// In a folder everyone may write in (0777, no sticky bit), a second user
// renames this user's temporary file away and puts a file of their own
// under its name before the save ends: the save fails naming the file, and
// never puts their file in place, replacing (commit) or placing new
// (commitNew); nothing of theirs is removed either.
TEST(AtomicFile, AFileASecondUserSwappedInIsNeverPublished)
{
    if (!lx::test::SecondUser::Available())
        GTEST_SKIP() << "only root can act as a second user";
    for (const bool placesNew : {false, true}) {
        SCOPED_TRACE(placesNew ? "placed as new" : "replacing");
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0777), 0);
        const QString path = root.filePath(QStringLiteral("Schild.pdf"));
        if (!placesNew) {
            ASSERT_TRUE(lx::WriteFileAtomically(path, "old contents"));
        }
        lx::AtomicFileWriter writer(path, QString(), placesNew);
        QString error;
        ASSERT_TRUE(writer.open(&error)) << error.toStdString();
        writer.write("ours", 4);
        const QByteArray temporary = QFile::encodeName(writer.temporaryPath());
        const QByteArray moved = QFile::encodeName(root.filePath(QStringLiteral("moved")));
        lx::test::SecondUser other;
        const int swapped = other.Run(65534, [&] {
            if (::rename(temporary.constData(), moved.constData()) != 0)
                return 0;
            const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            const bool wrote = fd >= 0 && ::write(fd, "theirs", 6) == 6;
            if (fd >= 0)
                ::close(fd);
            return wrote ? 1 : 0;
        });
        other.Release();
        ASSERT_EQ(swapped, 1) << "the second user could not swap the file";
        bool committed = false;
        if (placesNew) {
            QString placed;
            committed = writer.commitNew({}, &placed, &error);
        } else {
            committed = writer.commit(&error);
        }
        EXPECT_FALSE(committed) << "the second user's file was put in place";
        EXPECT_TRUE(error.startsWith(path + u':')) << error.toStdString();
        if (placesNew) {
            EXPECT_FALSE(QFileInfo::exists(path));
        } else {
            EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
        }
        EXPECT_EQ(ReadAll(QFile::decodeName(temporary)), QByteArray("theirs")) << "their file was removed";
    }
}
