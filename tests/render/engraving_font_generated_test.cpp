// The engraving fonts the build generates into the program folder's font
// folder (bin/fonts, beside this test program).
#include "model/bm_object.h"
#include "render/engraving_font.h"
#include "render/engraving_font_preview.h"
#include "render/engraving_text_strokes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace lx;

namespace {

// Loads each generated font from the folder beside the test program and checks that its characters
// are drawn, that accents sit where they should and that previews and sample text leave ink. Most
// checks go through Load, which reads a font file, and Char, which makes a one-character object in
// a 1000 high box for the stroke builder. What is then measured are the resulting points, where
// flag 1 means drawn and y grows downwards. The fonts must have been generated before the tests
// run. The last test also writes a picture to disk.
const char *const GeneratedFonts[] = {"Norm West 1L (1451-3).QV2", "Helvet1.qv2",         "VUtility.qv2",
                                      "Hershey Simplex.QV2",       "Hershey Duplex.QV2",  "Hershey Triplex.QV2",
                                      "Hershey Script.QV2"};

const char16_t GermanCodes[] = {u'Ä', u'Ö', u'Ü', u'ä', u'ö', u'ü', u'ß', u'°', u'€', u'µ'};

// The letters of the program's eight languages beyond A to Z.
const struct {
    const char *language;
    // UTF-8 text, to be converted with fromUtf8 before it is walked letter by letter; empty where
    // A to Z is enough.
    const char *letters;
} Alphabets[] = {
    {"German", "ÄÖÜäöüß"},
    {"English", ""},
    {"Dutch", "ÁÂÄÈÉÊËÍÏÓÖÚÜáâäèéêëíïóöúüĲĳ"},
    {"Polish", "ĄĆĘŁŃÓŚŹŻąćęłńóśźż"},
    {"French", "ÀÂÆÇÈÉÊËÎÏÔŒÙÛÜŸàâæçèéêëîïôœùûüÿ"},
    {"Italian", "ÀÈÉÌÍÎÒÓÙÚàèéìíîòóùú"},
    {"Swedish", "ÅÄÖåäöÉé"},
    {"Danish", "ÆØÅæøåÉé"},
};

// The points of a character of height 1000 drawn in the font.
std::vector<TPolyPoint> Strokes(TEngravingText &builder, const TEngravingFontV2 &font, char16_t c);

QString FontFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath("fonts"); }

std::unique_ptr<TEngravingFontV2> Load(const QString &name)
{
    auto f = std::make_unique<TEngravingFontV2>();
    f->FileName = QDir(FontFolder()).filePath(name);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller therefore goes on with a font that was not loaded.
    EXPECT_TRUE(f->LoadFromFile()) << name.toStdString();
    return f;
}

TBMObject Char(char16_t c)
{
    TBMObject o;
    o.Kind = ObjectKind::Character;
    o.TrueType = 0;
    o.XL = 0;
    o.YL = 0;
    // The box is 1000 high with its top at 0, so heights read directly as thousandths of the
    // character size and the baseline lies at 1000.
    o.XR = 1000;
    o.YR = 1000;
    o.Size = 1000;
    o.Lines = {QString(QChar(c))};
    return o;
}

std::vector<TPolyPoint> Strokes(TEngravingText &builder, const TEngravingFontV2 &font, char16_t c)
{
    TBMObject o = Char(c);
    // The builder is shared between calls, so the setting is made again for each character and
    // does not depend on what ran before.
    builder.Settings.ManualKerning = false;
    builder.BuildCharStrokes(o, font);
    return o.Points;
}

// Top and bottom of the drawn points.
std::pair<std::int32_t, std::int32_t> Extent(const std::vector<TPolyPoint> &points)
{
    // Start values beyond any coordinate in use; if nothing is drawn they come back as they are,
    // with top greater than bottom.
    std::int32_t top = 1 << 30, bottom = -(1 << 30);
    // A pen-up point counts only if the next point is drawn, because a stroke then starts there.
    // With flags 0, 1, 0 the first two points count and the last, a mere move, does not.
    for (std::size_t k = 0; k < points.size(); ++k)
        if (points[k].Flag == 1 || (k + 1 < points.size() && points[k + 1].Flag == 1)) {
            top = std::min(top, points[k].Y);
            bottom = std::max(bottom, points[k].Y);
        }
    return {top, bottom};
}

} // namespace

TEST(GeneratedEngravingFonts, EveryLetterOfTheEightLanguagesIsDrawnWithItsMark)
{
    TEngravingText builder;
    for (const char *name : GeneratedFonts) {
        const auto font = Load(name);
        for (const auto &alphabet : Alphabets) {
            SCOPED_TRACE(testing::Message() << name << ", " << alphabet.language);
            const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")
                                    + QString::fromUtf8(alphabet.letters);
            for (QChar letter : letters) {
                const char16_t c = letter.unicode();
                const std::vector<TPolyPoint> points = Strokes(builder, *font, c);
                EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const TPolyPoint &p) { return p.Flag == 1; }))
                    << QString(letter).toStdString() << " is not drawn";
                EXPECT_GT(font->GetAdvance(c), 0) << QString(letter).toStdString();
                // An accented letter reaches beyond its base letter (the dotless
                // i for i): the mark is there.
                const QString parts = QString(letter).normalized(QString::NormalizationForm_D);
                // (The utility face draws symbols under some base letters' codes.)
                const bool symbolBase = QLatin1String(name) == QLatin1String("VUtility.qv2")
                                        && QStringLiteral("rbcWvsH").contains(parts.at(0));
                if (parts.size() > 1 && parts.at(0) != u'j' && !symbolBase) {
                    // The base is the dotless i because the dot of a normal i also stands above
                    // the stem and could hide a missing accent in the comparison.
                    const char16_t base = parts.at(0) == u'i' ? u'\u0131' : parts.at(0).unicode();
                    const auto [top, bottom] = Extent(Strokes(builder, *font, base));
                    const auto [markTop, markBottom] = Extent(points);
                    // Either direction will do, since accents rise above the base letter and
                    // cedilla and ogonek hang below it. The 30 units, 3 percent of the height,
                    // keep small differences in shape from passing as a mark.
                    EXPECT_TRUE(markTop < top - 30 || markBottom > bottom + 30)
                        << QString(letter).toStdString() << " lacks its mark";
                }
            }
        }
    }
}

// The marks sit where the letter's box says: above a capital's top,
// above the dotless i, below the baseline for cedilla and ogonek.
TEST(GeneratedEngravingFonts, MarksArePlacedFromTheBaseLettersBox)
{
    TEngravingText builder;
    const auto font = Load("Hershey Simplex.QV2");
    // Takes the smallest y of the pen-down points, which is the highest one drawn; bottom below is
    // its counterpart with the largest y.
    const auto top = [&](char16_t c) {
        const auto pts = Strokes(builder, *font, c);
        std::int32_t y = 1 << 30;
        for (const TPolyPoint &p : pts)
            if (p.Flag == 1)
                y = std::min(y, p.Y);
        return y;
    };
    const auto bottom = [&](char16_t c) {
        const auto pts = Strokes(builder, *font, c);
        std::int32_t y = -(1 << 30);
        for (const TPolyPoint &p : pts)
            if (p.Flag == 1)
                y = std::max(y, p.Y);
        return y;
    };
    // Model y grows downwards; the box is 0 to 1000 with the baseline at 1000.
    for (char16_t c : {u'É', u'Ê', u'Å', u'Ż', u'Ő'})
        EXPECT_LT(top(c), top(u'E') - 50) << int(c);
    EXPECT_LT(top(u'é'), top(u'e') - 50);
    EXPECT_GT(top(u'é'), top(u'É')); // a small letter's mark stays below a capital's
    EXPECT_LT(top(u'í'), top(u'ı') - 50);
    // Fewer strokes show that the dotless form really lacks the dot and is not just the normal i
    // under another code.
    EXPECT_EQ(font->GetStrokeCount(u'ı') < font->GetStrokeCount(u'i'), true);
    for (char16_t c : {u'ç', u'ą', u'ę', u'Ç', u'Ą', u'Ę'})
        EXPECT_GT(bottom(c), 1000 + 50) << int(c);
    // The plain c ends exactly on the baseline, so the 50 units and more that ç reaches below it
    // come from the cedilla alone.
    EXPECT_EQ(bottom(u'c'), 1000);
}

TEST(GeneratedEngravingFonts, FolderHoldsTheFontsAndTheAcknowledgement)
{
    // Stops here if the folder is missing, so that one message with the remedy appears instead of
    // a failure for each file.
    ASSERT_TRUE(QDir(FontFolder()).exists()) << "build the target engraving_fonts first";
    for (const char *name : GeneratedFonts)
        EXPECT_TRUE(QFile::exists(QDir(FontFolder()).filePath(name))) << name;
    QFile ack(QDir(FontFolder()).filePath("Hershey-Fonts-Acknowledgement.txt"));
    ASSERT_TRUE(ack.open(QIODevice::ReadOnly));
    const QByteArray text = ack.readAll();
    EXPECT_TRUE(text.contains("The Hershey Fonts were originally created by Dr."));
    EXPECT_TRUE(text.contains("James Hurt"));
    EXPECT_TRUE(text.contains("Cognition, Inc."));
}

TEST(GeneratedEngravingFonts, EveryFontDrawsAsciiAndGermanCharacters)
{
    TEngravingText builder;
    for (const char *name : GeneratedFonts) {
        SCOPED_TRACE(name);
        const auto font = Load(name);
        EXPECT_TRUE(font->IsV42);
        EXPECT_EQ(font->MajorVersion, 4);
        EXPECT_GT(font->UnitsPerEm, 0);
        EXPECT_GT(font->GetAdvance(' '), 0);
        // A space moves on but draws nothing, which is why the loop over the visible characters
        // starts at 33.
        EXPECT_EQ(font->GetStrokeCount(' '), 0);
        std::vector<char16_t> codes;
        for (char16_t c = 33; c <= 126; ++c)
            codes.push_back(c);
        codes.insert(codes.end(), std::begin(GermanCodes), std::end(GermanCodes));
        for (char16_t c : codes) {
            TBMObject o = Char(c);
            builder.Settings.ManualKerning = false; // "<" and ">" are glyphs here
            builder.BuildCharStrokes(o, *font);
            // An advance alone would not do: a code without a glyph could still move on, so at
            // least one drawn point is asked for as well.
            EXPECT_TRUE(HasPenDownPoint(o)) << "code " << int(c);
            EXPECT_GT(font->GetAdvance(c), 0) << "code " << int(c);
        }

        QImage preview(FontPreviewWidth, FontPreviewHeight, QImage::Format_RGB32);
        preview.fill(Qt::white);
        // The preview takes the file path and not the font loaded above, so it is a second,
        // independent reading of the same file.
        ASSERT_TRUE(RenderFontPreview(QDir(FontFolder()).filePath(name), preview));
        int ink = 0;
        // Each comparison adds 1 for a pixel darker than middle grey; more than 50 of them mean
        // that text was drawn and not just a stray dot.
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x)
                ink += qGray(preview.pixel(x, y)) < 128;
        EXPECT_GT(ink, 50);
    }
}

TEST(GeneratedEngravingFonts, UtilityFontHasItsOwnSymbols)
{
    const auto util = Load("VUtility.qv2");
    const auto text = Load("Norm West 1L (1451-3).QV2");
    for (char16_t c : {u'~', u'r', u'b', u'c', u'W', u'v', char16_t(127), u'}', u's', u'H', u')', u'('}) {
        EXPECT_GT(util->GetStrokeCount(c), 1) << int(c);
        // Having strokes is not enough, since the utility font could simply repeat the text font's
        // glyph; the strokes themselves must differ. For A, below, they must be the same.
        EXPECT_NE(util->Glyph(c).Strokes, text->Glyph(c).Strokes) << int(c);
    }
    EXPECT_EQ(util->Glyph('A').Strokes, text->Glyph('A').Strokes);
}

// Writes a picture of a German sample in every face, to look at:
// LUDEX_FONT_SAMPLES names the folder (default: font-samples beside the fonts).
TEST(GeneratedEngravingFonts, SamplePicture)
{
    const QString sample = QStringLiteral("Ärger über 25 °C, Maß 5 € 3 µm ÖÜöä Zoë Weiß Łódź Ærø Ça Åå Ő ñ");
    const int rowHeight = 90;
    // One 90 pixel row for each font plus 20 spare: seven fonts make a height of 650.
    QImage image(3600, rowHeight * int(std::size(GeneratedFonts)) + 20, QImage::Format_RGB32);
    // A new QImage has undefined content, so without the fill the ink counts below would mean
    // nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    int row = 0;
    for (const char *name : GeneratedFonts) {
        const auto font = Load(name);
        // Text height 600 at 0.1 pixel per model unit: capitals 60 pixels high.
        DrawEngravingText(painter, *font, sample, 600, 0.1, QPointF(10, 10 + row * rowHeight));
        ++row;
    }
    // Ends painting on the image before its pixels are read and it is saved.
    painter.end();
    // Every face drew its row, the dots over the capital A included.
    for (int r = 0; r < row; ++r) {
        int ink = 0, aboveCapitals = 0;
        // Row r covers 90 lines from 10 + 90 r, the same offset the text was drawn at; row 1 runs
        // from 100 to 189. Only the first 60 columns are searched, where the sample begins with
        // its Ä.
        for (int y = 10 + r * rowHeight; y < 10 + (r + 1) * rowHeight && y < image.height(); ++y)
            for (int x = 0; x < 60; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    ++ink;
                    // The top five lines of the row are counted separately: ink there has to come
                    // from the dots, which shows that they are drawn and not cut off.
                    aboveCapitals += y < 10 + r * rowHeight + 5;
                }
        EXPECT_GT(ink, 30) << GeneratedFonts[r];
        EXPECT_GT(aboveCapitals, 0) << GeneratedFonts[r];
    }
    QString folder = qEnvironmentVariable("LUDEX_FONT_SAMPLES");
    if (folder.isEmpty())
        folder = QDir(QCoreApplication::applicationDirPath()).filePath("../font-samples");
    // Creates missing parent folders too and also succeeds if the folder is already there, so
    // repeated runs overwrite the same picture.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath("engraving-font-samples.png");
    ASSERT_TRUE(image.save(path, "PNG"));
    std::printf("sample picture: %s\n", qPrintable(QDir::cleanPath(path)));
}
