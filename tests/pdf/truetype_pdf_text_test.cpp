// Filled TrueType texts on a PDF page: text with the face embedded, looking
// as the face's outlines look, also for a synthetic bold and for a face
// inside a font collection.
#include <QDir>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <fontconfig/fontconfig.h>

#include "pdf/font_collection.h"
#include "pdf/pdf_renderer.h"
#include "render/truetype_face.h"
#include "render/truetype_text_painter.h"

namespace lx::test {
namespace {

QString Output(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Dark pixels of each run along a row, left to right.
QList<int> InkRuns(const QImage &image, int y)
{
    QList<int> runs;
    int length = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 128) {
            ++length;
        } else if (length > 0) {
            runs.append(length);
            length = 0;
        }
    }
    if (length > 0)
        runs.append(length);
    return runs;
}

// "Family [foundry]" of an upright Type 1 face with letters and digits that
// fontconfig gives for that name; empty when there is none.
QByteArray Type1FaceName()
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>("Type 1"));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FOUNDRY, FC_CHARSET, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    QByteArray found;
    for (int i = 0; set && i < set->nfont && found.isEmpty(); ++i) {
        FcChar8 *family = nullptr, *foundry = nullptr;
        FcCharSet *chars = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch
            || FcPatternGetString(set->fonts[i], FC_FOUNDRY, 0, &foundry) != FcResultMatch
            || FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch
            || !FcCharSetHasChar(chars, 'H') || !FcCharSetHasChar(chars, 'b') || !FcCharSetHasChar(chars, '6'))
            continue;
        const QByteArray name = QByteArray(reinterpret_cast<const char *>(family)) + " ["
                                + reinterpret_cast<const char *>(foundry) + ']';
        const QString file = MatchTrueTypeFont(QString::fromUtf8(name), 0).File;
        if (file.endsWith(QLatin1String(".pfb")) || file.endsWith(QLatin1String(".t1")))
            found = name;
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

class TrueTypePdfText : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // A 200 x 60 mm page with the text in model units (1/100 mm), its pen
    // at 5 mm, 40 mm: as text (through the painter) or as the face's outlines.
    QString Page(const QString &name, const TTrueTypeTextFont &font, const QString &text, bool outlines)
    {
        const QString path = dir.filePath(name + ".pdf");
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QSizeF(200, 60), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.scale(writer.resolution() / 2540.0, writer.resolution() / 2540.0);
        if (outlines) {
            QPainterPath path;
            font.AddText(path, text, 500, 4000, 0);
            painter.fillPath(path, Qt::black);
        } else {
            DrawFilledText(painter, font, text, 500, 4000, 0, Qt::black, true);
        }
        return path;
    }
};

// Each face drawn as text on a page (TrueType, a collection's, Type 1): the
// text is found once, its face (not another of its file) is embedded, qpdf
// finds the file sound, and at 150 dpi strokes are as wide as the outlines'
// and the ink in the same place.
TEST_F(TrueTypePdfText, FacesGoAsTextAndLookLikeTheirOutlines)
{
    ASSERT_TRUE(dir.isValid());
    const QString sans = MatchTrueTypeFont(QStringLiteral("DejaVu Sans"), 0).File;
    const QString serif = MatchTrueTypeFont(QStringLiteral("Liberation Serif"), 0).File;
    if (!sans.endsWith(QLatin1String(".ttf")) || !serif.endsWith(QLatin1String(".ttf")))
        GTEST_SKIP() << "DejaVu Sans and Liberation Serif are not installed";
    // Two collections: one the font database knows, one that only fontconfig
    // finds (as a font installed while the program runs).
    QFontDatabase::families();
    const QString known = dir.filePath(QStringLiteral("known.ttc"));
    const QString late = dir.filePath(QStringLiteral("late.ttc"));
    ASSERT_TRUE(WriteFontCollection(known, {{sans, QStringLiteral("Ludex Known Sans")},
                                            {serif, QStringLiteral("Ludex Known Serif")}}));
    ASSERT_TRUE(WriteFontCollection(late, {{sans, QStringLiteral("Ludex Late Sans")},
                                           {serif, QStringLiteral("Ludex Late Serif")}}));
    ASSERT_GE(QFontDatabase::addApplicationFont(known), 0);
    ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(late.toLocal8Bit().constData())));
    ASSERT_FALSE(QFontDatabase::families().contains(QStringLiteral("Ludex Late Serif")));

    struct Case {
        const char *family;
        std::uint8_t style;
        const char *text;
        bool embolden;
        int index;
        const char *embedded; // part of the embedded font's name
    };
    std::vector<Case> cases = {
        {"DejaVu Math TeX Gyre", 0, "Hamburg 1", false, 0, "DejaVuMathTeXGyre"},
        {"DejaVu Math TeX Gyre", 1, "Hamburg 2", true, 0, "DejaVuMathTeXGyre"},
        {"DejaVu Math TeX Gyre", 3, "Hamburg 3", true, 0, "DejaVuMathTeXGyre"},
        {"Ludex Known Serif", 0, "Hamburg 4", false, 1, "LudexKnownSerif"},
        {"Ludex Late Serif", 1, "Hamburg 5", true, 1, "LudexLateSerif"},
    };
    // A Type 1 face, when one is installed: named with its foundry so that
    // the Type 1 file is chosen over an OpenType twin of its family.
    const QByteArray type1 = Type1FaceName();
    const QByteArray type1Embedded = QByteArray(type1).left(type1.indexOf(" [")).replace(" ", "");
    if (!type1.isEmpty())
        cases.push_back({type1.constData(), 0, "Hamb 6", false, 0, type1Embedded.constData()});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TTrueTypeMatch match = MatchTrueTypeFont(QString::fromLatin1(c.family), c.style);
        if (match.Embolden != c.embolden)
            GTEST_SKIP() << c.family << ": fontconfig here does not embolden as expected";
        ASSERT_EQ(match.Index, c.index);
        const TTrueTypeTextFont font(QString::fromLatin1(c.family), c.style, 2500); // 25 mm capitals
        ASSERT_TRUE(font.Valid());
        const QString text = QString::fromLatin1(c.text);
        const QString asText = Page(QStringLiteral("text"), font, text, false);
        const QString asOutlines = Page(QStringLiteral("outlines"), font, text, true);

        EXPECT_EQ(Output(QStringLiteral("pdftotext"), {asText, QStringLiteral("-")}).count(text), 1);
        EXPECT_EQ(Output(QStringLiteral("pdftotext"), {asOutlines, QStringLiteral("-")}).count(text), 0);
        const QString fonts = Output(QStringLiteral("pdffonts"), {asText});
        EXPECT_TRUE(fonts.contains(QLatin1String(c.embedded))) << fonts.toStdString();
        const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        ASSERT_EQ(rows.size(), 1) << fonts.toStdString();
        const QStringList cells = rows.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_EQ(cells.value(cells.size() - 5), QStringLiteral("yes"))
            << "embedded: " << fonts.toStdString();
        QProcess check;
        check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), asText});
        check.waitForFinished(60000);
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();

        const QImage drawn = RenderPdfPage(asText, 1, 150).convertToFormat(QImage::Format_RGB32);
        const QImage outlined = RenderPdfPage(asOutlines, 1, 150).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(drawn.isNull());
        ASSERT_EQ(drawn.size(), outlined.size());
        if (const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR"); !shots.isEmpty()) {
            drawn.save(QDir(shots).filePath(text + QStringLiteral(" text.png")));
            outlined.save(QDir(shots).filePath(text + QStringLiteral(" outlines.png")));
        }
        int ink = 0, differing = 0, top = -1, bottom = -1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const int a = qGray(drawn.pixel(x, y)), b = qGray(outlined.pixel(x, y));
                if (b < 128) {
                    ++ink;
                    bottom = y;
                    if (top < 0)
                        top = y;
                }
                differing += std::abs(a - b) > 128 ? 1 : 0;
            }
        ASSERT_GT(ink, 10000);
        // Glyphs and filled outlines differ in their edge pixels only (some 4 %
        // of the ink for the same face); a bold missing or another face differs
        // in whole strokes.
        EXPECT_LT(differing, ink / 16) << "ink " << ink;
        // Row by row the same strokes, each as wide within a pixel on the mean:
        // the bold's 25 mm capitals grow by some 9 pixels a stroke.
        double widths = 0;
        int strokes = 0, sameRows = 0;
        for (int y = top; y <= bottom; ++y) {
            const QList<int> want = InkRuns(outlined, y), got = InkRuns(drawn, y);
            if (want.size() != got.size())
                continue;
            ++sameRows;
            for (qsizetype i = 0; i < want.size(); ++i) {
                widths += got[i] - want[i];
                ++strokes;
            }
        }
        EXPECT_GT(sameRows, (bottom - top + 1) * 85 / 100);
        ASSERT_GT(strokes, 0);
        EXPECT_NEAR(widths / strokes, 0.0, 1.0);
    }
}

} // namespace
} // namespace lx::test
