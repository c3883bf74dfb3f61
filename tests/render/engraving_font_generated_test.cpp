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

#include <memory>

using namespace lx;

namespace {

const char *const GeneratedFonts[] = {"Norm West 1L (1451-3).QV2", "Helvet1.qv2",         "VUtility.qv2",
                                      "Hershey Simplex.QV2",       "Hershey Duplex.QV2",  "Hershey Triplex.QV2",
                                      "Hershey Script.QV2"};

const char16_t GermanCodes[] = {u'Ä', u'Ö', u'Ü', u'ä', u'ö', u'ü', u'ß', u'°', u'€', u'µ'};

QString FontFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath("fonts"); }

std::unique_ptr<TEngravingFontV2> Load(const QString &name)
{
    auto f = std::make_unique<TEngravingFontV2>();
    f->FileName = QDir(FontFolder()).filePath(name);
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
    o.XR = 1000;
    o.YR = 1000;
    o.Size = 1000;
    o.Lines = {QString(QChar(c))};
    return o;
}

} // namespace

TEST(GeneratedEngravingFonts, FolderHoldsTheFontsAndTheAcknowledgement)
{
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
        EXPECT_EQ(font->GetStrokeCount(' '), 0);
        std::vector<char16_t> codes;
        for (char16_t c = 33; c <= 126; ++c)
            codes.push_back(c);
        codes.insert(codes.end(), std::begin(GermanCodes), std::end(GermanCodes));
        for (char16_t c : codes) {
            TBMObject o = Char(c);
            builder.Settings.ManualKerning = false; // "<" and ">" are glyphs here
            builder.BuildCharStrokes(o, *font);
            EXPECT_TRUE(HasPenDownPoint(o)) << "code " << int(c);
            EXPECT_GT(font->GetAdvance(c), 0) << "code " << int(c);
        }

        QImage preview(FontPreviewWidth, FontPreviewHeight, QImage::Format_RGB32);
        preview.fill(Qt::white);
        ASSERT_TRUE(RenderFontPreview(QDir(FontFolder()).filePath(name), preview));
        int ink = 0;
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
        EXPECT_NE(util->Glyph(c).Strokes, text->Glyph(c).Strokes) << int(c);
    }
    EXPECT_EQ(util->Glyph('A').Strokes, text->Glyph('A').Strokes);
}

// Writes a picture of a German sample in every face, to look at:
// LUDEX_FONT_SAMPLES names the folder (default: font-samples beside the fonts).
TEST(GeneratedEngravingFonts, SamplePicture)
{
    const QString sample = QStringLiteral("Ärger über 25 °C, Maß 5 € 3 µm ÖÜöä");
    const int rowHeight = 90;
    QImage image(1900, rowHeight * int(std::size(GeneratedFonts)) + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int row = 0;
    for (const char *name : GeneratedFonts) {
        const auto font = Load(name);
        // Text height 600 at 0.1 pixel per model unit: capitals 60 pixels high.
        DrawEngravingText(painter, *font, sample, 600, 0.1, QPointF(10, 10 + row * rowHeight));
        ++row;
    }
    painter.end();
    // Every face drew its row, the dots over the capital A included.
    for (int r = 0; r < row; ++r) {
        int ink = 0, aboveCapitals = 0;
        for (int y = 10 + r * rowHeight; y < 10 + (r + 1) * rowHeight && y < image.height(); ++y)
            for (int x = 0; x < 60; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    ++ink;
                    aboveCapitals += y < 10 + r * rowHeight + 5;
                }
        EXPECT_GT(ink, 30) << GeneratedFonts[r];
        EXPECT_GT(aboveCapitals, 0) << GeneratedFonts[r];
    }
    QString folder = qEnvironmentVariable("LUDEX_FONT_SAMPLES");
    if (folder.isEmpty())
        folder = QDir(QCoreApplication::applicationDirPath()).filePath("../font-samples");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath("engraving-font-samples.png");
    ASSERT_TRUE(image.save(path, "PNG"));
    std::printf("sample picture: %s\n", qPrintable(QDir::cleanPath(path)));
}
