// Toolbar pictures are made when a button is first drawn; what shows must be
// what making them at once showed: the theme's picture, or the drawn tile
// when the picture cannot be read. The pictures kept in the user's cache
// folder must be exactly what Qt's SVG icons draw, and a damaged, foreign
// or unwritable cache must only cost the drawing.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QToolBar>

#include "shell/icon_picture_cache.h"
#include "shell_fixture.h"

using namespace lx;
using lx::test::ShellTest;

namespace {

struct IconCase {
    // Also the suffix of the generated test name, so only letters, digits and underscores are
    // allowed.
    const char *what;
    // Null and empty differ here: QByteArray() keeps the shipped file, while QByteArray("") is not
    // null and replaces it with a file of no bytes.
    QByteArray picture; // null: the shipped picture
    // True when the button must match the theme's picture, false when the file cannot be read and
    // the drawn tile is expected.
    bool themed;
};

class ToolbarIconTest : public ShellTest, public ::testing::WithParamInterface<IconCase> {
protected:
    // The shipped icons in the program folder, with the save picture's
    // bytes replaced when given.
    void LayOutIcons(const QByteArray &savePicture)
    {
        const QDir built(QStringLiteral(LUDEX_PROGRAM_DIR "/icons"));
        // Checked first, because the cases replace exactly this file and compare the save button
        // with it.
        ASSERT_TRUE(built.exists(QStringLiteral("document-save.svg")));
        icons = QDir(programDir).filePath(QStringLiteral("icons"));
        ASSERT_TRUE(QDir().mkpath(icons));
        // QFile::copy does not overwrite, so this works only once per program folder.
        for (const QString &file : built.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(built.filePath(file), QDir(icons).filePath(file)));
        if (!savePicture.isNull())
            Write(QDir(icons).filePath(QStringLiteral("document-save.svg")), savePicture);
    }

    // Counts pixels with any alpha above zero, half-transparent ones included. The tests ask for
    // more than 20 of the 484 pixels of a 22 by 22 picture, enough to tell a drawing from an empty
    // image.
    static int OpaquePixels(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    }

    QString icons;
};

TEST_P(ToolbarIconTest, ButtonsShowTheThemePictureOrTheTileWhenItCannotBeRead)
{
    const IconCase &c = GetParam();
    // Must come before Start(), so that the program finds the icons, or the damaged one, when it
    // builds its toolbars.
    LayOutIcons(c.picture);
    auto form = Start();
    ASSERT_TRUE(form);
    auto *save = form->findChild<QAction *>(QStringLiteral("SaveTBXItem"));
    ASSERT_TRUE(save);
    ASSERT_FALSE(save->icon().isNull());
    const QImage shown = save->icon().pixmap(QSize(22, 22)).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_GT(OpaquePixels(shown), 20) << "the button shows a picture";
    // Read by Qt straight from the same file as the measure for the button. For a damaged or empty
    // file it comes out null, which the other branch expects.
    const QImage theme =
        QIcon(QDir(icons).filePath(QStringLiteral("document-save.svg"))).pixmap(QSize(22, 22)).toImage();
    if (c.themed) {
        EXPECT_EQ(shown, theme);
        // Every size and mode as Qt's SVG icons show them: a menu asks for
        // a smaller picture, a disabled button for the style's greyed one.
        const QIcon qt(QDir(icons).filePath(QStringLiteral("document-save.svg")));
        // Three sizes in four modes, twelve comparisons in all.
        for (const QSize size : {QSize(16, 16), QSize(22, 22), QSize(32, 32)})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
                EXPECT_EQ(save->icon().pixmap(size, mode).toImage(), qt.pixmap(size, mode).toImage())
                    << size.width() << " mode " << int(mode);
    } else
        EXPECT_TRUE(theme.isNull()) << "the picture cannot be read";
    // A button of a hidden toolbar gets its picture when it is asked for.
    int hidden = 0;
    for (QToolBar *toolbar : form->findChildren<QToolBar *>()) {
        if (toolbar->isVisible())
            continue;
        for (QAction *action : toolbar->actions())
            if (!action->isSeparator() && !action->icon().isNull()) {
                ++hidden;
                EXPECT_GT(OpaquePixels(action->icon().pixmap(QSize(22, 22)).toImage()), 20)
                    << action->objectName().toStdString();
            }
    }
    // Without a single hidden button the loop would have checked nothing and still passed.
    EXPECT_GT(hidden, 0);
}

// Reuses LayOutIcons for a test that runs once without a parameter, so GetParam() must not be
// called in it.
class ToolbarPictureStartTest : public ToolbarIconTest {};

TEST_F(ToolbarPictureStartTest, ASecondStartReadsThePicturesTheFirstKept)
{
    LayOutIcons(QByteArray());
    const QDir kept(DefaultIconPictureFolder());
    ASSERT_TRUE(kept.absolutePath().startsWith(QDir(root.path()).absolutePath())) << "the test's own cache";
    // One complete start of the program: the form is destroyed when the lambda returns, so the
    // second call begins anew. The result lists each kept file with its time of change in
    // milliseconds, and a rewritten or added file makes two lists differ.
    const auto shownPictures = [&] {
        auto form = Start();
        EXPECT_TRUE(form);
        // A lambda that returns a value cannot use ASSERT, which returns nothing, so the null form
        // is handled by hand.
        if (!form)
            return QStringList();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Drawn pictures are written from the event loop, so it has to run before the folder is
        // listed.
        QCoreApplication::processEvents();
        auto *save = form->findChild<QAction *>(QStringLiteral("SaveTBXItem"));
        EXPECT_EQ(save->icon().pixmap(QSize(22, 22)).toImage(),
                  QIcon(QDir(icons).filePath(QStringLiteral("document-save.svg"))).pixmap(QSize(22, 22)).toImage());
        QStringList entries;
        for (const QFileInfo &entry : kept.entryInfoList(QDir::Files, QDir::Name))
            entries << entry.fileName() + u' ' + QString::number(entry.lastModified().toMSecsSinceEpoch());
        return entries;
    };
    const QStringList first = shownPictures();
    qint64 kept_bytes = 0;
    for (const QFileInfo &entry : kept.entryInfoList(QDir::Files))
        kept_bytes += entry.size();
    // Twenty pictures of 22 by 22 pixels at four bytes each, 38720 bytes; less would mean that
    // only a few buttons were kept.
    EXPECT_GT(kept_bytes, 20 * 22 * 22 * 4) << "the shown buttons' pictures are kept";
    EXPECT_LE(first.size(), 4) << "one file per picture size";
    EXPECT_EQ(shownPictures(), first) << "read, not drawn and written again";
}

INSTANTIATE_TEST_SUITE_P(Pictures, ToolbarIconTest,
                         ::testing::Values(IconCase{"shipped", QByteArray(), true},
                                           IconCase{"damaged", QByteArray("<svg this is not"), false},
                                           IconCase{"empty", QByteArray(""), false}),
                         [](const auto &info) { return std::string(info.param.what); });

QString ShippedIcon(const char *name)
{
    return QDir(QStringLiteral(LUDEX_PROGRAM_DIR "/icons")).filePath(QLatin1String(name));
}

// What Qt's own SVG icon engine shows for the file.
QImage QtPicture(const QString &file, const QSize &size)
{
    // Images of different formats do not compare equal, so Qt's picture is brought to the format
    // the cache hands out. A null picture stays null.
    return QIcon(file).pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class IconPictureCacheTest : public ::testing::Test {
protected:
    // The order of these members matters: folder is built from root and cache from folder. They
    // are destroyed in reverse, so the cache is gone before the temporary folder is removed.
    QTemporaryDir root;
    // Neither of the two levels exists at the start; the cache has to create them when it first
    // writes.
    QString folder = QDir(root.path()).filePath(QStringLiteral("cache/ToolbarPictures"));
    TIconPictureCache cache{folder};
};

TEST_F(IconPictureCacheTest, DrawnAndReadBackPicturesAreQtsOwnInEverySize)
{
    // The size of 40 by 20 is there so that width and height cannot be swapped unnoticed.
    for (const char *name : {"document-save.svg", "edit-copy.svg", "zoom-in.svg"})
        for (const QSize size : {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(40, 20)}) {
            const QString file = ShippedIcon(name);
            ASSERT_TRUE(QFileInfo::exists(file)) << name;
            const QImage qt = QtPicture(file, size);
            ASSERT_FALSE(qt.isNull());
            const QImage drawn = cache.Picture(file, size);
            EXPECT_EQ(drawn, qt) << name << " " << size.width() << "x" << size.height();
            QCoreApplication::processEvents(); // the drawn pictures are written from the event loop
            const QString entry = cache.EntryPath(file, size);
            ASSERT_TRUE(QFileInfo(entry).isFile()) << "kept after drawing";
            const QDateTime written = QFileInfo(entry).lastModified();
            EXPECT_EQ(cache.Picture(file, size), qt) << "read back " << name;
            EXPECT_EQ(QFileInfo(entry).lastModified(), written) << "a good entry is not written again";
        }
}

TEST_F(IconPictureCacheTest, DamagedOrForeignEntriesAreDrawnAgain)
{
    const QString save = ShippedIcon("document-save.svg");
    const QString copy = ShippedIcon("edit-copy.svg");
    const QSize size(22, 22);
    const QImage expected = QtPicture(save, size);
    cache.Picture(save, size);
    // Second in the file for this size. The fresh caches below ask in the same order, which lets
    // their rewritten file match byte for byte.
    cache.Picture(copy, size);
    TIconPictureCache(folder).Picture(save, QSize(16, 16));
    QCoreApplication::processEvents();
    const QString entry = cache.EntryPath(save, size);
    EXPECT_EQ(entry, cache.EntryPath(copy, size)) << "one file for the size";
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray good = contents(entry);
    // Two pictures at four bytes a pixel take 3872 bytes, so a larger file has room for both.
    ASSERT_GT(good.size(), 2 * 22 * 22 * 4);

    QByteArray flipped = good;
    // One bit changes in the middle while the file keeps its length and its beginning, so only a
    // check of the content can notice it.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x40);
    QByteArray lengthRunsPast = good;
    lengthRunsPast[5] = char(0x7F);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {{"truncated", good.left(good.size() / 2)},
                 {"a pixel changed", flipped},
                 {"empty", QByteArray()},
                 {"a length past the end", lengthRunsPast},
                 {"another size's pictures", contents(cache.EntryPath(save, QSize(16, 16)))}};
    const QImage expectedCopy = QtPicture(copy, size);
    for (const auto &c : cases) {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        {
            // A start of its own: the file is read once per cache.
            TIconPictureCache fresh(folder);
            EXPECT_EQ(fresh.Picture(save, size), expected) << c.what;
            EXPECT_EQ(fresh.Picture(copy, size), expectedCopy) << c.what;
        }
        // No events are processed after the fresh cache has drawn, so it must have written its
        // pictures by the time it is destroyed at the end of the block.
        EXPECT_EQ(contents(entry), good) << c.what << ": whole again, nothing foreign kept";
    }
}

TEST_F(IconPictureCacheTest, AChangedFileGetsItsNewPicture)
{
    const QString file = QDir(root.path()).filePath(QStringLiteral("icon.svg"));
    QFile::copy(ShippedIcon("document-save.svg"), file);
    // QFile::copy takes over the permissions, so a read-only shipped icon would give a read-only
    // copy.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QSize size(22, 22);
    const QImage before = cache.Picture(file, size);
    ASSERT_EQ(before, QtPicture(file, size));
    // Removed first, because QFile::copy refuses an existing target.
    QFile::remove(file);
    QFile::copy(ShippedIcon("edit-copy.svg"), file);
    // Same cache object, same path and same size as before: the path alone cannot decide which
    // picture is returned.
    const QImage after = cache.Picture(file, size);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, QtPicture(ShippedIcon("edit-copy.svg"), size));
}

TEST_F(IconPictureCacheTest, AFolderThatCannotBeWrittenOnlyCostsTheDrawing)
{
    // The cache folder's place is taken by a file.
    QFile blocker(QDir(root.path()).filePath(QStringLiteral("cache")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = ShippedIcon("zoom-in.svg");
    EXPECT_EQ(cache.Picture(file, QSize(22, 22)), QtPicture(file, QSize(22, 22)));
    // Gives a pending write its chance, so the check below does not pass merely because nothing
    // was tried yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(cache.EntryPath(file, QSize(22, 22))));
    // No folder at all: drawn every time.
    EXPECT_EQ(TIconPictureCache(QString()).Picture(file, QSize(16, 16)), QtPicture(file, QSize(16, 16)));
}

TEST_F(IconPictureCacheTest, AFileThatDoesNotDrawStaysWithoutPicture)
{
    const QString file = QDir(root.path()).filePath(QStringLiteral("broken.svg"));
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<svg this is not");
    broken.close();
    // Having no picture is a result that is kept like a picture: the entry is written, and asking
    // again gives null once more.
    EXPECT_TRUE(cache.Picture(file, QSize(22, 22)).isNull());
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo(cache.EntryPath(file, QSize(22, 22))).isFile()) << "kept, so no start parses it again";
    EXPECT_TRUE(cache.Picture(file, QSize(22, 22)).isNull());
    EXPECT_TRUE(cache.Picture(QDir(root.path()).filePath(QStringLiteral("missing.svg")), QSize(22, 22)).isNull());
}

// Pictures the program draws itself (the toolbar tiles) are kept under the
// bytes that decide their look: a later start gets the same pixels without
// drawing, and other bytes or another size are drawn anew.
TEST_F(IconPictureCacheTest, ProgramDrawnPicturesAreDrawnOncePerSourceAndSize)
{
    int draws = 0;
    // Builds a drawing callback for a colour. The counter rises only when the cache calls it, so
    // draws tells drawing from reading back.
    const auto tile = [&draws](QRgb colour) {
        return [&draws, colour] {
            ++draws;
            QImage image(24, 24, QImage::Format_ARGB32);
            image.fill(colour);
            // A half-transparent pixel with very small colour values: premultiplying 1, 2 and 3 by
            // 128/255 gives about 0.5, 1 and 1.5. Rounding loses something here, so a second
            // conversion on the way through the file could show.
            image.setPixel(3, 5, qRgba(1, 2, 3, 128));
            return image;
        };
    };
    const QImage first = cache.Picture("tile A red", QSize(24, 24), tile(qRgba(200, 0, 0, 255)));
    // The callback delivers plain ARGB32; the cache converts it, so drawn and read pictures have
    // the same format.
    EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
    QCoreApplication::processEvents();
    TIconPictureCache later(folder);
    // The callback would paint blue, so getting the red picture shows that it was not used.
    EXPECT_EQ(later.Picture("tile A red", QSize(24, 24), tile(qRgba(0, 0, 200, 255))), first);
    EXPECT_EQ(draws, 1) << "read back, not drawn";
    EXPECT_EQ(later.Picture("tile B red", QSize(24, 24), tile(qRgba(0, 0, 200, 255))).pixel(0, 0), qRgba(0, 0, 200, 255));
    // Same name, other size. The callback still returns 24 by 24 pixels, so only the colour of one
    // pixel is compared.
    EXPECT_EQ(later.Picture("tile A red", QSize(22, 22), tile(qRgba(0, 200, 0, 255))).pixel(0, 0), qRgba(0, 200, 0, 255));
    // One for the first red tile, one for tile B and one for the other size.
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(TIconPictureCache(QString()).Picture("tile A red", QSize(24, 24), tile(qRgba(9, 9, 9, 255))).pixel(0, 0),
              qRgba(9, 9, 9, 255))
        << "without a folder every picture is drawn";
}

} // namespace
