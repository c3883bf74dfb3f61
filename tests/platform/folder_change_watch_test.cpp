#include "platform/folder_change_watch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <utime.h>

using namespace lx;

namespace {

void Put(const QString &path, const QByteArray &data, QIODevice::OpenMode mode = QIODevice::Truncate)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | mode));
    ASSERT_EQ(f.write(data), data.size());
}

} // namespace

// Quiet looks give the same number; every kind of change in the folder moves
// it on once, and it stays there while the folder is quiet again.
TEST(FolderChangeWatch, EveryChangeInTheFolderIsSeenByTheNextLookAndOnlyThen)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    Put(d.filePath("a.qv2"), "abcd");
    TFolderChangeWatch watch;
    if (!watch.Watch(dir.path()))
        GTEST_SKIP() << "no change queue for this folder; every look counts as a change";
    const QString a = d.filePath("a.qv2");
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"written over in place, same size", [&] { Put(a, "efgh"); }},
        {"appended to", [&] { Put(a, "ij", QIODevice::Append); }},
        {"only its time changed", [&] { ASSERT_EQ(::utime(QFile::encodeName(a).constData(), nullptr), 0); }},
        {"another file made", [&] { Put(d.filePath("b.qv2"), "b"); }},
        {"renamed over another", [&] { ASSERT_EQ(::rename(QFile::encodeName(d.filePath("b.qv2")).constData(),
                                                          QFile::encodeName(a).constData()),
                                                 0); }},
        {"its mode changed", [&] { ASSERT_TRUE(QFile::setPermissions(a, QFile::ReadOwner)); }},
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(a)); }},
        {"a folder made inside", [&] { ASSERT_TRUE(d.mkdir("sub")); }},
    };
    std::uint64_t last = watch.Look();
    EXPECT_NE(last, 0u);
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        EXPECT_EQ(watch.Look(), last) << "quiet";
        change();
        const std::uint64_t now = watch.Look();
        EXPECT_NE(now, last);
        EXPECT_EQ(watch.Look(), now) << "quiet again";
        last = now;
    }
    // A file in a folder inside is no file of this folder.
    Put(d.filePath("sub/c.qv2"), "c");
    EXPECT_EQ(watch.Look(), last);
}

// Where the queue cannot tell, every look is a change: a folder reached
// through a link (the link may be turned elsewhere), a folder moved away or
// deleted (its path may name another one), and nothing watched at all.
TEST(FolderChangeWatch, LooksCountAsChangesWhereTheFolderCannotBeWatched)
{
    QTemporaryDir dir;
    QDir d(dir.path());
    ASSERT_TRUE(d.mkdir("fonts"));
    ASSERT_TRUE(QFile::link(d.filePath("fonts"), d.filePath("link")));
    {
        TFolderChangeWatch watch;
        if (!watch.Watch(d.filePath("fonts")))
            GTEST_SKIP() << "no change queue for this folder";
        const std::uint64_t first = watch.Look();
        EXPECT_EQ(watch.Look(), first);
        EXPECT_FALSE(watch.Watch(d.filePath("link")));
        EXPECT_NE(watch.Look(), first) << "another folder";
        const std::uint64_t a = watch.Look();
        EXPECT_NE(watch.Look(), a);
        // Back to the folder: quiet again from there on.
        EXPECT_TRUE(watch.Watch(d.filePath("fonts")));
        const std::uint64_t b = watch.Look();
        EXPECT_EQ(watch.Look(), b);
    }
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "deleted" : "moved away");
        ASSERT_TRUE(d.mkpath("gone"));
        TFolderChangeWatch watch;
        ASSERT_TRUE(watch.Watch(d.filePath("gone")));
        watch.Look();
        if (remove)
            ASSERT_TRUE(QDir(d.filePath("gone")).removeRecursively());
        else
            ASSERT_TRUE(d.rename("gone", "moved"));
        ASSERT_TRUE(d.mkpath("gone")); // another folder by the same name
        const std::uint64_t after = watch.Look();
        EXPECT_FALSE(watch.Watching());
        EXPECT_NE(watch.Look(), after);
        EXPECT_TRUE(QDir(d.filePath("moved")).removeRecursively() || remove);
        ASSERT_TRUE(QDir(d.filePath("gone")).removeRecursively());
    }
    TFolderChangeWatch none;
    const std::uint64_t n = none.Look();
    EXPECT_NE(n, 0u);
    EXPECT_NE(none.Look(), n);
    EXPECT_FALSE(none.Watch(QString()));
    EXPECT_NE(none.Look(), none.Look());
}
