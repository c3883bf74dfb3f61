// Cut lines of print-and-cut pages: reading them from content text, the cut
// page and the print page of Ghostscript-made PDFs.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

#include "pdf/cut_contour.h"
#include "pdf/pdf_document.h"
#include "cut_fixtures.h"

namespace lx {
namespace {

using namespace lx::test;

struct ContentCase {
    const char *name;
    const char *content;
    int paths;
    // Expected after the current matrix is applied, not in the coordinates written in the content.
    QRectF bounds;            // of the first cut path
    double lineWidth = 1.0;
    int cap = 0, join = 0;
    // Total over all cut paths of the content, not just the first.
    double length = -1;       // points; -1: not checked
    // Pieces of text that must appear in the remaining print content; printLacks holds those that
    // must be gone from it.
    QStringList printHas = {};
    QStringList printLacks = {};
    bool overprint = false;
    double overprintWidth = 0;
    // Resource name of the cut colour space, without the slash. The test passes it as a list of
    // one.
    const char *cutNames = "CS0";
};

bool Near(double a, double b) { return std::abs(a - b) < 1e-6; }

// Feeds each text to SplitCutContent and checks both halves of the split: the geometry and pen of
// the first cut path, and what stays in the print content.
TEST(CutContent, TableOfContentTexts)
{
    // Closing side of the triangle (0,0) (100,0) (100,50), about 111.80. The h operator draws it,
    // so the outline measures 100 + 50 + 111.80 = 261.80.
    const double diagonal = std::sqrt(100.0 * 100 + 50 * 50);
    // Two results worth tracing. The quarter turn maps (x, y) to (100 - y, x), so the line from
    // (0,0) to (10,0) runs from (100,0) to (100,10). In the curve row, v takes the current point
    // as its first control point, giving y = 30(1 - t)t^2 with its peak 40/9 at t = 2/3; y mirrors
    // this down to -40/9. The bounds are therefore those of the curve itself, not of its control
    // points, which reach 10 and -10.
    const std::vector<ContentCase> cases = {
        {"lines closed by h", "2 w\n/CS0 CS 1 SCN\n0 0 m\n100 0 l\n100 50 l\nh\nS\n", 1,
         QRectF(0, 0, 100, 50), 2, 0, 0, 150 + diagonal, {"2 w"}, {"CS0", " m", " l", "S"}},
        {"fill and stroke after h is a cut, the fill stays",
         "/CS0 CS 1 SCN 0 0 1 0 k\n0 0 m 100 0 l 100 50 l\nh\nB\n", 1, QRectF(0, 0, 100, 50), 1, 0, 0,
         150 + diagonal, {"0 0 1 0 k", "h\nf"}, {"B", "CS0"}},
        {"translation", "1 0 0 1 20 30 cm /CS0 CS 0 0 m 10 0 l S", 1, QRectF(20, 30, 10, 0), 1, 0,
         0, 10},
        {"the whole matrix (a quarter turn)", "0 1 -1 0 100 0 cm /CS0 CS 0 0 m 10 0 l S", 1,
         QRectF(100, 0, 0, 10), 1, 0, 0, 10},
        {"a scale without translation keeps the translation",
         "1 0 0 1 20 30 cm 2 0 0 2 0 0 cm /CS0 CS 0 0 m 10 0 l S", 1, QRectF(20, 30, 20, 0), 2, 0, 0,
         20},
        {"cap from J, join from j", "2 J 0 j /CS0 CS 0 0 m 10 0 l S", 1, QRectF(0, 0, 10, 0), 1, 2, 0},
        {"join from j, cap from J", "1 j 0 J /CS0 CS 0 0 m 10 0 l S", 1, QRectF(0, 0, 10, 0), 1, 0, 1},
        {"Q restores the stroke colour", "q /CS0 CS 1 SCN Q 0 0 m 10 0 l S", 0, {}, 1, 0, 0, -1,
         {"0 0 m 10 0 l S"}},
        {"Q restores the matrix", "q 1 0 0 1 50 50 cm Q /CS0 CS 0 0 m 10 0 l S", 1,
         QRectF(0, 0, 10, 0)},
        {"several operators on one line",
         "/CS0 CS 1 SCN 0 0 m 10 0 l 10 10 l S 0 0 1 RG 5 5 m 6 6 l S", 1, QRectF(0, 0, 10, 10), 1, 0,
         0, 20, {"0 0 1 RG 5 5 m 6 6 l S"}, {"10 10 l"}},
        {"R7 is not R70", "/R70 CS 1 SCN 0 0 m 10 0 l S /R7 CS 1 SCN 0 0 m 0 10 l S", 1,
         QRectF(0, 0, 0, 10), 1, 0, 0, 10, {"/R70 CS 1 SCN 0 0 m 10 0 l S"}, {"/R7 "}, false, 0, "R7"},
        {"a rectangle", "/CS0 CS 10 20 100 50 re S", 1, QRectF(10, 20, 100, 50), 1, 0, 0, 300, {},
         {"re"}},
        {"curves v and y", "/CS0 CS 0 0 m 10 10 20 0 v 30 -10 40 0 y S", 1, QRectF(0, -40.0 / 9, 40, 80.0 / 9)},
        {"a fill in the cut colour is print", "/CS0 cs 1 scn 0 0 m 10 0 l 10 10 l f", 0, {}, 1, 0,
         0, -1, {"/CS0 cs 1 scn 0 0 m 10 0 l 10 10 l f"}},
        {"another stroke colour is print", "/CS1 CS 1 SCN 0 0 m 10 0 l S", 0, {}, 1, 0, 0, -1,
         {"/CS1 CS 1 SCN 0 0 m 10 0 l S"}},
        {"b without outline becomes a fill", "0 0 1 0 k /CS0 CS 1 SCN 0 0 m 10 0 l 10 10 l b", 1,
         QRectF(0, 0, 10, 10), 1, 0, 0, 20 + std::sqrt(200.0), {"10 10 l f"}, {" b", "SCN"}},
        {"b with outline in the fill colour", "0 0 1 0 k /CS0 CS 1 SCN 0 0 m 10 0 l 10 10 l b", 1,
         QRectF(0, 0, 10, 10), 1, 0, 0, -1, {"q 0 0 1 0 K 2.0000 w\n0 0 m 10 0 l 10 10 l b\nQ"},
         {"SCN"}, true, 2.0},
        {"b* with outline in a fill colour space",
         "/CS1 cs 0.5 scn /CS0 CS 1 SCN 0 0 m 10 0 l 10 10 l b*", 1, QRectF(0, 0, 10, 10), 1, 0, 0,
         -1, {"q /CS1 CS 0.5 SCN 1.0000 w\n0 0 m 10 0 l 10 10 l b*\nQ"}, {}, true, 1.0},
        {"line width under a scaled matrix", "2 0 0 2 0 0 cm 1.5 w /CS0 CS 0 0 m 1 0 l S", 1,
         QRectF(0, 0, 2, 0), 3},
        {"numbers with a plus and a leading point", "/CS0 CS +1 .5 m -.5 0 l S", 1,
         QRectF(-0.5, 0, 1.5, 0.5)},
        {"a clipping cut path keeps its clip", "/CS0 CS 0 0 m 10 0 l 10 10 l h W S", 1,
         QRectF(0, 0, 10, 10), 1, 0, 0, -1, {"h W n"}},
        {"an inline image is passed over", "BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 S m\nEI /CS0 CS 0 0 m 1 0 l S",
         1, QRectF(0, 0, 1, 0)},
    };
    for (const ContentCase &c : cases) {
        SCOPED_TRACE(c.name);
        CutRemovalOptions options;
        options.overprintFilled = c.overprint;
        options.overprintWidth = c.overprintWidth;
        CutContentResult r;
        QString error;
        // The name must match as a whole: in the row with R7 and R70 only the R7 stroke may be
        // taken out.
        ASSERT_TRUE(SplitCutContent(c.content, {QByteArray(c.cutNames)}, options, &r, &error))
            << error.toStdString();
        // Has to stop the test on a mismatch, because front() below needs at least one path.
        ASSERT_EQ(int(r.paths.size()), c.paths);
        const QString print = QString::fromLatin1(r.printContent);
        for (const QString &s : c.printHas)
            EXPECT_TRUE(print.contains(s)) << s.toStdString() << " not in: " << print.toStdString();
        for (const QString &s : c.printLacks)
            EXPECT_FALSE(print.contains(s)) << s.toStdString() << " in: " << print.toStdString();
        // Rows without cuts have no path to compare; their print checks are already done and only
        // the zero length is left.
        if (c.paths == 0) {
            EXPECT_EQ(r.length, 0);
            continue;
        }
        const CutPath &p = r.paths.front();
        const QRectF b = p.path.boundingRect();
        EXPECT_NEAR(b.left(), c.bounds.left(), 1e-6);
        // QRectF calls the smaller y its top, while PDF's y axis points up, so top() is the lower
        // edge on the page.
        EXPECT_NEAR(b.top(), c.bounds.top(), 1e-6);
        EXPECT_NEAR(b.width(), c.bounds.width(), 1e-6);
        EXPECT_NEAR(b.height(), c.bounds.height(), 1e-6);
        // The pen width is scaled by the matrix too: 1.5 w under a scale of 2 must come out as 3.
        EXPECT_NEAR(p.lineWidth, c.lineWidth, 1e-9);
        EXPECT_EQ(p.lineCap, c.cap);
        EXPECT_EQ(p.lineJoin, c.join);
        if (c.length >= 0)
            EXPECT_NEAR(r.length, c.length, 1e-6);
    }
}

// A broken operand must fail the whole call instead of being skipped, with the byte offset in the
// message and no paths handed back.
TEST(CutContent, MalformedContentIsRefusedWithItsPlace)
{
    const struct {
        const char *content;
        // Zero-based position of the offending token. In "/CS0 CS 0 0 m 1,5 0 l S" the tokens
        // before the bad number take 5 + 3 + 2 + 2 + 2 = 14 bytes. For a wrong operand count it is
        // the first operand, hence 0 for the short matrix.
        int offset;
    } cases[] = {
        {"/CS0 CS 0 0 m 1,5 0 l S", 14},  // a decimal comma
        {"/CS0 CS 0 0 m 1.2.3 0 l S", 14},
        {"1 0 0 1 5 cm", 0},              // five numbers for a matrix
        {"/CS0 CS 0 0 m (x) 0 l S", 14},  // a string where a number belongs
        {"0 0 m 10 0 l S )", 15},         // a stray bracket
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        CutContentResult r;
        QString error;
        EXPECT_FALSE(SplitCutContent(c.content, {"CS0"}, {}, &r, &error));
        EXPECT_TRUE(error.contains(QString::number(c.offset))) << error.toStdString();
        EXPECT_TRUE(r.paths.empty());
    }
}

// Colorant names are compared with case, so "cutcontour" is no cut colour, and of the two PANTONE
// inks here only 801 C counts as one. The marker sits beside the cut page, with the extension
// replaced even when it is in capitals.
TEST(CutContent, CutColorants)
{
    EXPECT_TRUE(IsCutColorant("CutContour"));
    EXPECT_TRUE(IsCutColorant("PANTONE 801 C"));
    EXPECT_FALSE(IsCutColorant("PANTONE 185 C"));
    EXPECT_FALSE(IsCutColorant("cutcontour"));
    EXPECT_EQ(CutMarkerFile("/t/R2cut_a.PDF"), QString("/t/R2cut_a.ecc"));
}

// ---- Ghostscript-made pages ----

class CutPages : public ::testing::Test {
protected:
    // Converts the label once for the whole suite, as every run of Ghostscript costs time. The
    // outcome is kept in s_ok and s_error instead of being asserted here, so that SetUp can report
    // it in each test.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        QFile ps(QString::fromLocal8Bit(qgetenv("LUDEX_TEST_DATA")) + "/pdf/cut_label.ps");
        s_ok = ps.open(QIODevice::ReadOnly)
               && PdfFromPostScript(ps.readAll(), s_dir->filePath("label.pdf"), &s_error);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder with label.pdf from disk.
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_ok) << s_error.toStdString(); }
    // Shared by the tests of the suite, so they must treat it as read-only and save changed
    // documents under Temp().
    static QString Label() { return s_dir->filePath("label.pdf"); }
    QString Temp(const QString &name) const { return m_temp.filePath(name); }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline bool s_ok = false;
    static inline QString s_error;
    // googletest builds a new fixture object for each test, so each gets its own empty folder and
    // equal file names cannot collide.
    QTemporaryDir m_temp;
};

// Page height of the label in points: 50 mm * 72 / 25.4 = 141.73. The plate checks take the page
// height along with each point.
const double kLabelHeight = 141.73;

// Strokes inside a form must be reported once for each time the form is drawn, at the place where
// it is drawn, not once for its definition.
TEST_F(CutPages, CutPathsOfTheLabelAndItsForms)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Label());
    ASSERT_TRUE(doc);
    CutPageScan scan;
    QString error;
    ASSERT_TRUE(CollectCutPaths(*doc, 1, &scan, &error)) << error.toStdString();
    // The frame, the rectangle, the triangle's outline and the form's line twice.
    ASSERT_EQ(scan.paths.size(), 5u);
    // Left, lower edge, width and height in points, in the order the paths are expected. The last
    // two are the same form line, 50 points apart.
    const QRectF expected[] = {{10, 10, 263, 121}, {150, 20, 100, 50}, {160, 80, 90, 40},
                               {30, 90, 40, 40}, {80, 90, 40, 40}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QRectF b = scan.paths[size_t(i)].path.boundingRect();
        EXPECT_NEAR(b.left(), expected[i].left(), 0.05);
        EXPECT_NEAR(b.top(), expected[i].top(), 0.05);
        EXPECT_NEAR(b.right(), expected[i].right(), 0.05);
        EXPECT_NEAR(b.bottom(), expected[i].bottom(), 0.05);
        EXPECT_NEAR(scan.paths[size_t(i)].lineWidth, 1.5, 1e-6);
    }
    // The frame and rectangle as perimeters, the triangle with its slanted side, and the form's
    // diagonal twice: 768 + 300 + 228.49 + 113.14 = 1409.63 points.
    const double points = 2 * (263 + 121) + 2 * (100 + 50) + (90 + 40 + std::hypot(90, 40))
                          + 2 * std::hypot(40, 40);
    // The scan measures in hundredths of a millimetre, 2540 to the inch, unlike the length from
    // SplitCutContent, which is in points. Here 1409.63 * 2540 / 72 is about 49728, and the
    // tolerance of 2 is 0.02 mm.
    EXPECT_NEAR(scan.length, points * 2540 / 72, 2.0);
}

// Checks the cut page on three levels: the marker file beside it, the objects and content
// operators inside it, and the ink plates it renders to.
TEST_F(CutPages, CutPageCarriesTheCutLayer)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Label());
    ASSERT_TRUE(doc);
    const QString cut = Temp("cut_label.pdf");
    bool found = false;
    QString error;
    ASSERT_TRUE(WriteCutPage(*doc, cut, &found, &error)) << error.toStdString();
    EXPECT_TRUE(found);
    QFile marker(CutMarkerFile(cut));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), QByteArray("1"));
    QString check;
    EXPECT_TRUE(RunTool("qpdf", {"--check", cut}, nullptr, &check)) << check.toStdString();

    QpdfJson json;
    ASSERT_TRUE(json.Load(cut, &error)) << error.toStdString();
    const QJsonObject page = json.Page(1);
    const QJsonObject resources = json.Dict(page, "/Resources");
    const QJsonObject spaces = json.Dict(resources, "/ColorSpace");
    QString cutName;
    // The resource name is not fixed, so the space is found by its definition and its name kept
    // for the search in the content below.
    for (auto it = spaces.begin(); it != spaces.end(); ++it) {
        const QJsonArray cs = json.Resolve(it.value()).toArray();
        if (cs.size() == 4 && cs[0] == "/Separation" && cs[1] == "/CutContour" && cs[2] == "/DeviceCMYK") {
            cutName = it.key();
            const QJsonArray c1 = json.Resolve(cs[3]).toObject().value("/C1").toArray();
            ASSERT_EQ(c1.size(), 4);
            EXPECT_NEAR(c1[0].toDouble(), 0.03, 1e-9);
            EXPECT_NEAR(c1[1].toDouble(), 0.93, 1e-9);
            EXPECT_EQ(c1[2].toDouble(), 0.0);
            EXPECT_EQ(c1[3].toDouble(), 0.0);
        }
    }
    ASSERT_FALSE(cutName.isEmpty());
    const QJsonObject oc = json.Dict(json.Catalog(), "/OCProperties");
    const QJsonArray groups = json.Resolve(oc.value("/OCGs")).toArray();
    ASSERT_EQ(groups.size(), 1);
    // Only the end is compared, which leaves room for a prefix such as the "u:" that qpdf's JSON
    // puts before text strings.
    EXPECT_TRUE(json.Resolve(groups[0]).toObject().value("/Name").toString().endsWith("CutContour"));
    bool overprint = false;
    const QJsonObject states = json.Dict(resources, "/ExtGState");
    // One graphics state with /OP true is enough; others may be present without it.
    for (auto it = states.begin(); it != states.end(); ++it)
        overprint |= json.Resolve(it.value()).toObject().value("/OP").toBool();
    EXPECT_TRUE(overprint);
    // Every stroke selects the separation at tint 1 first, inside the layer.
    const QString content = QString::fromLatin1(json.PageContent(1));
    // The word boundaries keep the S in CS and SCN from matching, so the split happens only at
    // stroke operators. Five strokes give six pieces, the last being what follows the final S.
    const QStringList strokes = content.split(QRegularExpression("\\bS\\b"));
    ASSERT_EQ(strokes.size(), 6) << content.toStdString();
    for (int i = 0; i < 5; ++i) {
        const QString before = strokes[i];
        // Each piece starts after the previous stroke, so a colour set for an earlier stroke does
        // not count. The last selection in the piece is the one in force at the S.
        const qsizetype cs = before.lastIndexOf(cutName + " CS");
        EXPECT_GE(cs, 0);
        EXPECT_GT(before.indexOf("1.0000 SCN", cs), cs);
        const qsizetype layer = before.lastIndexOf("/OC ");
        EXPECT_GE(layer, 0);
        // The layer has to be opened before the colour is selected; a missing /OC would give -1
        // and fail the check above.
        EXPECT_LT(layer, cs);
    }
    EXPECT_TRUE(LayerNames(cut).contains("CutContour"));

    // At 72 dpi one pixel is one point, so the tolerances in pixels and points agree.
    const int dpi = 72;
    std::map<QString, InkPlate> plates = InkPlates(cut, dpi, &error);
    ASSERT_EQ(plates.count("CutContour"), 1u) << error.toStdString();
    // Stays valid although plates[ink] below may insert entries, because std::map does not move
    // its elements.
    const InkPlate &plate = plates["CutContour"];
    // One point on each cut, two on the frame: its bottom and right edges, the bottom of the
    // rectangle, the base of the triangle, and the midpoints of the two form lines, such as (50,
    // 110) for the line in the box from (30, 90) to (70, 130).
    const QPointF onCuts[] = {{141, 10}, {273, 70}, {200, 20}, {205, 80}, {50, 110}, {100, 110}};
    for (const QPointF &p : onCuts)
        EXPECT_TRUE(plate.InkNearPoint(p.x(), p.y(), kLabelHeight, dpi)) << p.x() << "," << p.y();
    EXPECT_FALSE(plate.InkNearPoint(70, 50, kLabelHeight, dpi, 3)); // the artwork is not cut
    // The cut ink must stay a plate of its own; ink here would mean it was converted to its CMYK
    // alternate.
    for (const char *ink : {"Cyan", "Magenta", "Yellow", "Black"})
        EXPECT_EQ(plates[ink].InkCount(), 0) << ink;
}

TEST_F(CutPages, PrintPageLosesOnlyTheCutPaths)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Label());
    ASSERT_TRUE(doc);
    QString error;
    ASSERT_TRUE(RemoveCutPaths(*doc, 1, {}, &error)) << error.toStdString();
    const QString print = Temp("print.pdf");
    ASSERT_TRUE(doc->Save(print));
    QString check;
    EXPECT_TRUE(RunTool("qpdf", {"--check", print}, nullptr, &check)) << check.toStdString();
    // Scans the saved file rather than the document in memory, so the result also covers what Save
    // wrote.
    std::unique_ptr<PdfDocument> again = PdfDocument::Open(print);
    CutPageScan scan;
    ASSERT_TRUE(CollectCutPaths(*again, 1, &scan, &error));
    EXPECT_FALSE(scan.Found());

    const int dpi = 72;
    std::map<QString, InkPlate> plates = InkPlates(print, dpi, &error);
    ASSERT_FALSE(plates.empty()) << error.toStdString();
    // The cut separations must have no plate at all, not just an empty one.
    EXPECT_EQ(plates.count("CutContour"), 0u);
    EXPECT_EQ(plates.count("PANTONE 801 C"), 0u);
    ASSERT_EQ(plates.count("PANTONE 185 C"), 1u);
    // Five points to the right of the middle of each removed form line: the form's other stroke
    // must survive in both places where the form is drawn.
    EXPECT_TRUE(plates["PANTONE 185 C"].InkNearPoint(55, 110, kLabelHeight, dpi));
    EXPECT_TRUE(plates["PANTONE 185 C"].InkNearPoint(105, 110, kLabelHeight, dpi));
    EXPECT_TRUE(plates["Cyan"].InkNearPoint(70, 50, kLabelHeight, dpi));    // artwork
    EXPECT_TRUE(plates["Yellow"].InkNearPoint(235, 90, kLabelHeight, dpi)); // the triangle's fill
    // A point on the removed frame. A stroke merely recoloured to process inks would show up here.
    for (const char *ink : {"Cyan", "Magenta", "Yellow", "Black"})
        EXPECT_FALSE(plates[ink].InkNearPoint(141, 10, kLabelHeight, dpi, 1)) << ink;
}

// A shape both filled and stroked in the cut colour has to lose the stroke but keep the fill. With
// overprintFilled set, the stroke is instead redrawn in the fill's yellow at overprintWidth.
TEST_F(CutPages, FilledCutShapeKeepsAnOutlineInItsFillColour)
{
    // Ghostscript writes the closed filled shape as "re B".
    const QByteArray content = "0 0 1 0 k\n/CS0 CS 1 SCN 2 w\n20 20 m 120 20 l 120 80 l 20 80 l b\n";
    const QByteArray resources =
        "/ColorSpace << /CS0 [/Separation /CutContour /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
        "/C0 [0 0 0 0] /C1 [0.03 0.93 0 0] /N 1 >>] >>";
    ASSERT_TRUE(WriteBytes(Temp("hand.pdf"), HandPdf(200, 100, content, resources)));
    QString error;
    // Rewriting the hand-made page makes the removal work on the operators Ghostscript chooses,
    // not on the "b" written above.
    ASSERT_TRUE(GhostscriptRewrite(Temp("hand.pdf"), Temp("filled.pdf"), &error)) << error.toStdString();
    for (const bool outline : {false, true}) {
        SCOPED_TRACE(outline);
        // Reopened for each turn, since RemoveCutPaths changes the document and the second turn
        // would find no cut left.
        std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Temp("filled.pdf"));
        ASSERT_TRUE(doc);
        CutPageScan scan;
        ASSERT_TRUE(CollectCutPaths(*doc, 1, &scan, &error));
        ASSERT_EQ(scan.paths.size(), 1u);
        CutRemovalOptions options;
        options.overprintFilled = outline;
        // 200 hundredths of a millimetre are 5.67 points. The stroke is centred on the edge, so
        // half of it, 2.83 points, lies outside the shape.
        options.overprintWidth = 200 * 72.0 / 2540; // 2 mm
        ASSERT_TRUE(RemoveCutPaths(*doc, 1, options, &error)) << error.toStdString();
        const QString print = Temp(outline ? "outline.pdf" : "fill.pdf");
        ASSERT_TRUE(doc->Save(print));
        std::map<QString, InkPlate> plates = InkPlates(print, 72, &error);
        EXPECT_EQ(plates.count("CutContour"), 0u);
        const InkPlate &yellow = plates["Yellow"];
        EXPECT_TRUE(yellow.InkNearPoint(70, 50, 100, 72, 0));
        // 2 mm wide: the outline reaches about 2.8 pt beyond the fill.
        EXPECT_EQ(yellow.InkNearPoint(18, 50, 100, 72, 0), outline);
        // The top edge is at y = 80. The outline reaches 82.83, so 82 has ink only with the
        // outline, and 86 has none either way.
        EXPECT_EQ(yellow.InkNearPoint(70, 82, 100, 72, 0), outline);
        EXPECT_FALSE(yellow.InkNearPoint(70, 86, 100, 72, 0));
    }
}

// After renaming, strokes that were 801 C and strokes that were CutContour share a single plate,
// while 185 C keeps its own.
TEST_F(CutPages, Pantone801BecomesCutContourAnd185Stays)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Label());
    ASSERT_TRUE(doc);
    QString error;
    ASSERT_TRUE(RenamePantoneSeparations(*doc, &error));
    const QString renamed = Temp("renamed.pdf");
    ASSERT_TRUE(doc->Save(renamed));
    std::map<QString, InkPlate> plates = InkPlates(renamed, 72, &error);
    EXPECT_EQ(plates.count("PANTONE 801 C"), 0u);
    ASSERT_EQ(plates.count("CutContour"), 1u);
    EXPECT_TRUE(plates["CutContour"].InkNearPoint(50, 110, kLabelHeight, 72));  // was 801 C
    EXPECT_TRUE(plates["CutContour"].InkNearPoint(141, 10, kLabelHeight, 72)); // was CutContour
    ASSERT_EQ(plates.count("PANTONE 185 C"), 1u);
    EXPECT_TRUE(plates["PANTONE 185 C"].InkNearPoint(55, 110, kLabelHeight, 72));
}

TEST_F(CutPages, RenamingLeavesSharedObjectsOfOtherColoursAlone)
{
    // 801 C and 185 C share one tint function; the alternate is direct.
    const QByteArray content = "/A CS 1 SCN 4 w 10 10 m 90 10 l S /B CS 1 SCN 10 30 m 90 30 l S";
    // In a PDF name #20 stands for a space, so the colorants read "PANTONE 801 C" and "PANTONE 185
    // C". Both point to object 5, the function passed to HandPdf as an extra object.
    const QByteArray resources = "/ColorSpace << /A [/Separation /PANTONE#20801#20C /DeviceCMYK 5 0 R] "
                                 "/B [/Separation /PANTONE#20185#20C /DeviceCMYK 5 0 R] >>";
    const QByteArray function = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.9 0.8 0] /N 1 >>";
    ASSERT_TRUE(WriteBytes(Temp("shared.pdf"), HandPdf(100, 40, content, resources, {function})));
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Temp("shared.pdf"));
    ASSERT_TRUE(doc);
    // Renaming 801 C must not edit the shared function in place, or the look of 185 C would change
    // with it. Comparing the object's text before and after shows that it was left alone.
    const QByteArray before = doc->ObjectText(5);
    QString error;
    ASSERT_TRUE(RenamePantoneSeparations(*doc, &error));
    EXPECT_EQ(doc->ObjectText(5), before);
    const QList<PdfColorSpace> spaces = doc->PageColorSpaces(1);
    ASSERT_EQ(spaces.size(), 2);
    for (const PdfColorSpace &cs : spaces) {
        if (cs.resourceName == "A") {
            EXPECT_EQ(cs.colorant, "CutContour");
        } else {
            EXPECT_EQ(cs.colorant, "PANTONE 185 C");
            // The colour space that is not renamed must also keep its alternate space.
            EXPECT_TRUE(cs.text.contains("/DeviceCMYK")) << cs.text.toStdString();
        }
    }
    ASSERT_TRUE(doc->Save(Temp("shared_renamed.pdf")));
    std::map<QString, InkPlate> plates = InkPlates(Temp("shared_renamed.pdf"), 72, &error);
    EXPECT_TRUE(plates["CutContour"].InkNearPoint(50, 10, 40, 72));
    EXPECT_TRUE(plates["PANTONE 185 C"].InkNearPoint(50, 30, 40, 72));
    // The line at y = 10 was 801 C, so it must not turn up on the plate of 185 C.
    EXPECT_FALSE(plates["PANTONE 185 C"].InkNearPoint(50, 10, 40, 72));
}

TEST_F(CutPages, MalformedStreamNamesTheFileAndChangesNothing)
{
    // The decimal comma in "9,5" comes after the colour and the first point are already read, so
    // the failure happens in the middle of a path.
    const QByteArray content = "/A CS 1 SCN 10 10 m 9,5 10 l S";
    const QByteArray resources = "/ColorSpace << /A [/Separation /CutContour /DeviceCMYK 5 0 R] >>";
    const QByteArray function = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>";
    const QString file = Temp("bad number.pdf");
    ASSERT_TRUE(WriteBytes(file, HandPdf(100, 40, content, resources, {function})));
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(file);
    ASSERT_TRUE(doc);
    QString error;
    EXPECT_FALSE(RemoveCutPaths(*doc, 1, {}, &error));
    EXPECT_TRUE(error.contains("bad number.pdf")) << error.toStdString();
    // A refused page must be left whole: the stream byte for byte the same and its colour space
    // still in the resources.
    EXPECT_EQ(doc->ContentStream(1, 0), content);
    EXPECT_EQ(doc->PageColorSpaces(1).size(), 1);
    bool found = true;
    EXPECT_FALSE(WriteCutPage(*doc, Temp("cut.pdf"), &found, &error));
    // A failed WriteCutPage leaves neither a page nor a marker, so nothing on disk suggests that
    // there is a cut to make.
    EXPECT_FALSE(QFileInfo::exists(Temp("cut.pdf")));
    EXPECT_FALSE(QFileInfo::exists(CutMarkerFile(Temp("cut.pdf"))));
}

TEST_F(CutPages, PageWithoutCutsGivesABlankCutPageAndNoMarker)
{
    const QString cut = Temp("R2cut_plain.pdf");
    // Written beforehand so that the check below proves the marker is removed, not merely never
    // created.
    ASSERT_TRUE(WriteBytes(CutMarkerFile(cut), "1")); // from an earlier run
    const QByteArray content = "0 0 1 RG 4 w 10 10 m 90 10 l S";
    ASSERT_TRUE(WriteBytes(Temp("plain.pdf"), HandPdf(100, 40, content, "")));
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Temp("plain.pdf"));
    // Starts as true, so the check below passes only if the call itself writes false.
    bool found = true;
    QString error;
    ASSERT_TRUE(WriteCutPage(*doc, cut, &found, &error)) << error.toStdString();
    EXPECT_FALSE(found);
    EXPECT_FALSE(QFileInfo::exists(CutMarkerFile(cut)));
    std::map<QString, InkPlate> plates = InkPlates(cut, 72, &error);
    for (auto &[name, plate] : plates)
        EXPECT_EQ(plate.InkCount(), 0) << name.toStdString();
    // Starts at a value other than zero for the same reason: a page without cuts is a success that
    // must set the length to 0.
    double length = 1;
    ASSERT_TRUE(MeasureCutPaths(*doc, &length, &found, &error));
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(found);
}

} // namespace
} // namespace lx
