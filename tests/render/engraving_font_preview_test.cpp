/*
 * Checks the preview pictures of engraving fonts with fonts written on the spot into temporary
 * folders, so the expected pixels can be worked out by hand. WriteFont saves a font with one known
 * stroke, the preview functions draw it into an image or store it as a PRV file, and Ink measures
 * the dark pixels. The later tests follow a preview through creation, lookup and a repeated run,
 * first beside the font and then in a cache folder. The temporary folders go away with each test,
 * so no files pass from one to the next.
 */
#include "render/engraving_font.h"
#include "render/engraving_font_preview.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lx;

namespace {

// A font whose "I" is a vertical stroke one em (the text height) high.
void WriteFont(const QString &path, const QString &preview = QStringLiteral("I"))
{
    TEngravingFontV2 f;
    f.UnitsPerEm = 1000;
    f.PreviewText = preview;
    f.SetGlyphMetrics('I', 600, 0);
    f.AddStroke('I', StrokeBit::Line, 0, 0);
    f.AddStroke('I', StrokeBit::Line, 300, 0);
    f.AddStroke('I', StrokeBit::Line | StrokeBit::PenDown, 300, 1000);
    // A failed ASSERT leaves only this helper, so the calling test runs on and fails where it
    // needs the font.
    ASSERT_TRUE(SaveQv2File(f, path, Qv2Version::V42));
}

struct InkRows {
    // An image without ink keeps these start values: top 1000 lies below the last row of a preview
    // 37 rows high, and bottom -1 lies above the first.
    int top = 1000, bottom = -1, pixels = 0;
};

InkRows Ink(const QImage &image)
{
    InkRows r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                r.top = std::min(r.top, y);
                r.bottom = std::max(r.bottom, y);
                ++r.pixels;
            }
    return r;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so compare the result with text that is not
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(EngravingFontPreview, FileNamesAndFontLists)
{
    EXPECT_EQ(FontPreviewFileName("Norm West 1L (1451-3).QV2"), "Norm West 1L (1451-3).PRV");
    QTemporaryDir dir;
    for (const char *name : {"b.zvf", "B.QV2", "a.qv2", "c.txt", "A.ZVF"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    // The extension groups come first, QV2 before ZVF, and names sort without regard to case
    // inside a group. A plain byte order would put "B.QV2" before "a.qv2".
    EXPECT_EQ(ListEngravingFontFiles(dir.path()), (QStringList{"a.qv2", "B.QV2", "A.ZVF", "b.zvf"}));
}

TEST(EngravingFontPreview, GlyphOfTextHeightIs25PixelsHighFromRow5)
{
    QTemporaryDir dir;
    WriteFont(dir.filePath("I.QV2"));
    QImage image(FontPreviewWidth, FontPreviewHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(RenderFontPreview(dir.filePath("I.QV2"), image));
    const InkRows ink = Ink(image);
    EXPECT_EQ(ink.top, 5);
    // 1000 units at an em of 1000 become 25 pixels, and both end points are drawn: rows 5 to 30
    // are 26 pixels.
    EXPECT_EQ(ink.bottom, 30);
    EXPECT_EQ(ink.pixels, 26); // one column: x = 300 x 25 / 300

    QString error;
    EXPECT_FALSE(RenderFontPreview(dir.filePath("Missing.QV2"), image, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(EngravingFontPreview, MissingPreviewsAreCreatedAndExistingOnesKept)
{
    QTemporaryDir fonts, cache;
    WriteFont(fonts.filePath("One.QV2"));
    WriteFont(fonts.filePath("Two.QV2"), QStringLiteral("II"));
    const TFontPreviewFolders folders{fonts.path(), cache.path()};
    const QStringList list = ListEngravingFontFiles(fonts.path());

    EXPECT_EQ(CreateMissingFontPreviews(folders, list), 2);
    const QString one = fonts.filePath("One.PRV");
    const QImage image(one, "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(157, 37));
    EXPECT_EQ(Ink(image).top, 5);
    EXPECT_EQ(FindFontPreview(folders, "One.QV2"), one);

    // An existing preview is never redrawn; a deleted one comes back.
    QFile::remove(one);
    {
        QFile f(fonts.filePath("Two.PRV"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes are no picture, so the file's presence alone must be enough to keep it. The
        // inner scope closes the file, and so flushes it, before the next run.
        f.write("keep");
    }
    EXPECT_EQ(CreateMissingFontPreviews(folders, list), 1);
    EXPECT_TRUE(QFile::exists(one));
    EXPECT_EQ(ReadAll(fonts.filePath("Two.PRV")), "keep");
    EXPECT_EQ(CreateMissingFontPreviews(folders, list), 0);

    // An unreadable font gets no preview (and is tried again next time).
    QFile(fonts.filePath("Bad.QV2")).open(QIODevice::WriteOnly);
    EXPECT_EQ(CreateMissingFontPreviews(folders, {"Bad.QV2"}), 0);
    EXPECT_TRUE(FindFontPreview(folders, "Bad.QV2").isEmpty());
}

TEST(EngravingFontPreview, PreviewsGoToTheCacheWhenTheFontFolderCannotBeWritten)
{
    QTemporaryDir fonts, cache;
    WriteFont(fonts.filePath("One.QV2"));
    // A folder where the preview should go makes the write fail as a
    // read-only folder would (which root could still write to).
    ASSERT_TRUE(QDir(fonts.path()).mkdir("One.PRV"));
    // The cache folder does not exist yet, so storing the preview has to create it.
    const TFontPreviewFolders folders{fonts.path(), cache.filePath("previews")};
    EXPECT_EQ(CreateMissingFontPreviews(folders, {"One.QV2"}), 1);
    const QString cached = QDir(folders.CacheFolder).filePath("One.PRV");
    EXPECT_TRUE(QFileInfo(cached).isFile());
    // The lookup must pass over the folder named One.PRV beside the font, which exists but is no
    // file.
    EXPECT_EQ(FindFontPreview(folders, "One.QV2"), cached);
    EXPECT_EQ(CreateMissingFontPreviews(folders, {"One.QV2"}), 0);
}

TEST(EngravingFontPreview, AFontFolderOfTheProgramFolderIsNeverWritten)
{
    // The program folder's own fonts: even where it could be written, the
    // previews go to the user's cache, and the lists find them there.
    QTemporaryDir fonts, cache;
    WriteFont(fonts.filePath("One.QV2"));
    // The third value, false, bars writing to the font folder, although this one could be written.
    const TFontPreviewFolders folders{fonts.path(), cache.filePath("previews"), false};
    EXPECT_EQ(CreateMissingFontPreviews(folders, {"One.QV2"}), 1);
    EXPECT_FALSE(QFile::exists(fonts.filePath("One.PRV")));
    const QString cached = QDir(folders.CacheFolder).filePath("One.PRV");
    EXPECT_TRUE(QFileInfo(cached).isFile());
    EXPECT_EQ(FindFontPreview(folders, "One.QV2"), cached);
    EXPECT_EQ(CreateMissingFontPreviews(folders, {"One.QV2"}), 0);
}
