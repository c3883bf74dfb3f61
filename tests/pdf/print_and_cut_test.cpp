// Print-and-cut sheets end to end: base pages written as the output flow
// does, label PDFs made by Ghostscript placed at six places in all four
// turns, then the print sheet, the cut sheet and the file steps after them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <cmath>
#include <memory>

#include "pdf/cut_contour.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_tools.h"
#include "pdf/print_and_cut.h"
#include "cut_fixtures.h"
#include "pdf_fixtures.h"

namespace lx {
namespace {

using namespace lx::test;

// Points per millimetre. Places are given in millimetres, while label drawings and pixel checks
// use points, so a check reads as place * k plus an offset inside the label.
constexpr double k = 72 / 25.4;
constexpr double kSheetWidth = 595.28, kSheetHeight = 841.89; // A4 in points

// Selects a spot colour named CutContour at full tint. The procedure in braces turns a tint t into
// its process colour equivalent: 0.03t cyan, 0.93t magenta, no yellow and no black. Separations go
// by the name, so the mixture affects just the composite view.
const char *kCutSpace = "[/Separation /CutContour /DeviceCMYK {dup 0.03 mul exch 0.93 mul 0 0}] "
                        "setcolorspace 1 setcolor\n";

// 60 x 40 mm: red in the lower-left corner only, a cut frame 5 pt inside.
QByteArray LabelB()
{
    // The page is 170.08 x 113.39 pt. The red area covers x 10 to 70 and y 10 to 50, so it ends up
    // in a different corner for each turn and shows which way the label was turned. The cut colour
    // is set after the fill and applies to the frame alone.
    return QByteArray("%!PS\n<< /PageSize [170.08 113.39] >> setpagedevice\n"
                      "1 0 0 setrgbcolor 10 10 60 40 rectfill\n")
           + kCutSpace + "1 setlinewidth 5 5 160 103 rectstroke\nshowpage\n";
}

// 50 x 50 mm: green, no cut lines.
QByteArray LabelC()
{
    return "%!PS\n<< /PageSize [141.73 141.73] >> setpagedevice\n"
           "0 0.8 0 setrgbcolor 20 20 100 100 rectfill\nshowpage\n";
}

QByteArray Page(double w, double h, const QByteArray &content)
{
    return HandPdf(w, h, content, "");
}

// A place on the sheet in millimetres, measured from the lower-left corner. The rotation runs from
// 1 for upright to 4 for 270 degrees. Width and height describe the frame after turning, so a
// label of 100 x 50 with rotation 2 has a place of 50 x 100.
struct Place {
    QString file;
    double left, bottom, width, height;
    int rotation;
};

// The three label PDFs are made once and shared by all tests of a suite, which only read them.
// Temporary folder, tools and options belong to the single test, so a run cannot see another
// test's cached pages or sheets.
class PrintAndCut : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        QFile ps(QString::fromLocal8Bit(qgetenv("LUDEX_TEST_DATA")) + "/pdf/cut_label.ps");
        // The chain stops at the first step that fails, so s_error keeps that step's message. The
        // result is stored instead of asserted here, and SetUp reports it for each test.
        s_ok = ps.open(QIODevice::ReadOnly)
               && PdfFromPostScript(ps.readAll(), s_dir->filePath("a.pdf"), &s_error)
               && PdfFromPostScript(LabelB(), s_dir->filePath("b.pdf"), &s_error)
               && PdfFromPostScript(LabelC(), s_dir->filePath("c.pdf"), &s_error);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        // The derived suite runs SetUpTestSuite and this function once more for itself, so the
        // pointer is cleared and set anew.
        s_dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_ok) << s_error.toStdString();
        ASSERT_TRUE(m_temp.isValid());
        // The folder has to be set before the work folder is asked for, since that path is derived
        // from the tools. mkpath also creates missing parents, which is needed because "temp" does
        // not exist yet.
        m_tools.SetTempFolder(m_temp.filePath("temp"));
        ASSERT_TRUE(QDir().mkpath(PdfOutputWorkFolder(m_tools)));
        m_out = m_temp.filePath("out");
        ASSERT_TRUE(QDir().mkpath(m_out));
        m_options.CreatePrintData = true;
        m_options.CreateCutData = true;
        m_options.ExtractCutContourToCutData = true;
    }
    static QString Label(const char *name) { return s_dir->filePath(QString(name) + ".pdf"); }

    // What the output flow draws before it hands over: blank base pages and
    // the job's drawing (a black square at 10, 10 pt).
    void WriteBasePages()
    {
        // A run turns the base cut sheet into the finished one in place. A test that produces
        // twice therefore has to call this again before the second run, or it would start from a
        // sheet that already has cuts on it.
        ASSERT_TRUE(WriteBytes(BasePrintSheetFile(m_tools), Page(kSheetWidth, kSheetHeight, "")));
        ASSERT_TRUE(WriteBytes(BaseCutSheetFile(m_tools), Page(kSheetWidth, kSheetHeight, "")));
        ASSERT_TRUE(WriteBytes(JobDrawingFile(m_tools),
                               Page(kSheetWidth, kSheetHeight, "0 0 0 rg 10 10 10 10 re f")));
    }

    void SetPlaces(const std::vector<Place> &places)
    {
        // Earlier pages are dropped first, so a second call replaces the places instead of adding
        // to them. The out pages are filled directly, without AddOutPage and without a job.
        m_tools.ClearOutPages();
        for (const Place &p : places) {
            auto page = std::make_unique<TOutPageData>();
            page->FileName = p.file;
            page->Left = p.left;
            page->Bottom = p.bottom;
            page->Width = p.width;
            page->Height = p.height;
            page->Rotation = std::uint8_t(p.rotation);
            m_tools.OutPages.push_back(std::move(page));
        }
    }

    std::vector<Place> SixPlaces() const
    {
        // All four turns occur. The last place shows the same file in the same turn as the first,
        // so there are six places but five distinct pages, a difference the level test counts on.
        return {{Label("a"), 10, 220, 100, 50, 1}, {Label("a"), 120, 170, 50, 100, 2},
                {Label("b"), 10, 150, 60, 40, 3},  {Label("b"), 80, 130, 40, 60, 4},
                {Label("c"), 130, 20, 50, 50, 1},  {Label("a"), 10, 20, 100, 50, 1}};
    }

    bool Produce(const QString &output, QString *error, TPrintAndCutResult *result = nullptr)
    {
        return ProducePrintAndCutFiles(m_tools, m_options, JobDrawingFile(m_tools), output, true,
                                       result, error);
    }

    static QImage Render(const QString &pdf)
    {
        // Rendering at 72 dpi makes one pixel one point. A file that cannot be loaded gives a null
        // image, so callers should check for that before they read pixels.
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
        if (!doc || doc->numPages() < 1)
            return {};
        return doc->page(0)->renderToImage(72, 72);
    }
    static QColor At(const QImage &image, double x, double y)
    {
        // PDF coordinates count up from the bottom and image rows count down from the top: y = 15
        // is row int(841.89 - 15) = 826.
        return image.pixelColor(int(x), int(kSheetHeight - y));
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline bool s_ok = false;
    static inline QString s_error;
    QTemporaryDir m_temp;
    TPDFTools m_tools;
    TPrintAndCutOptions m_options;
    QString m_out;
};

// The colour tests leave wide margins, because smoothing and colour conversion shift the rendered
// values away from the ones drawn.
bool Reddish(const QColor &c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
bool Greenish(const QColor &c) { return c.green() > 150 && c.red() < 80 && c.blue() < 80; }
bool Bluish(const QColor &c) { return c.blue() > 180 && c.red() < 120 && c.green() > 100; }
bool White(const QColor &c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; }
bool Black(const QColor &c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }

TEST(PrintAndCutNames, PreparedPagesAndCutCopies)
{
    // Page 0 or 1 and rotation 1 leave no trace in the name. Other pages give a prefix such as
    // "2-", other turns an "R3", and cut versions a "cut_" that comes between the two:
    // R3cut_2-a.pdf.
    EXPECT_EQ(PreparedPageName("/x/a.pdf", 1, 1, false), "a.pdf");
    EXPECT_EQ(PreparedPageName("/x/a.pdf", 2, 1, false), "2-a.pdf");
    EXPECT_EQ(PreparedPageName("/x/a.pdf", 1, 1, true), "cut_a.pdf");
    EXPECT_EQ(PreparedPageName("/x/a.pdf", 2, 3, false), "R3-2-a.pdf");
    EXPECT_EQ(PreparedPageName("/x/a.pdf", 2, 3, true), "R3cut_2-a.pdf");
    EXPECT_EQ(PreparedPageName("/x/a.pdf", 0, 2, true), "R2cut_a.pdf");
    // "CUT" goes in after the first word of the file name, or at its end if there is just one
    // word. The folder is dropped first, so "CUTTER" in a folder name has no influence.
    EXPECT_EQ(CutCopyName("/out/Job 12 CARD.pdf"), "Job CUT 12 CARD.pdf");
    EXPECT_EQ(CutCopyName("/my CUTTER files/Job.pdf"), "Job CUT.pdf");
}

TEST_F(PrintAndCut, SixPlacesInFourTurns)
{
    WriteBasePages();
    SetPlaces(SixPlaces());
    const QString output = QDir(m_out).filePath("Job 12 CARD.pdf");
    QString error;
    TPrintAndCutResult result;
    ASSERT_TRUE(Produce(output, &error, &result)) << error.toStdString();
    QString check;
    EXPECT_TRUE(QpdfCheck(output, &check)) << check.toStdString();
    EXPECT_TRUE(QpdfCheck(BaseCutSheetFile(m_tools), &check)) << check.toStdString();
    EXPECT_TRUE(result.CutSheetMade);

    // Sheet size by qpdf.
    QpdfJson json;
    ASSERT_TRUE(json.Load(output, &error)) << error.toStdString();
    // The entry may be a reference to another object, so it is resolved before being read as an
    // array.
    const QJsonArray box = json.Resolve(json.Page(1).value("/MediaBox")).toArray();
    ASSERT_EQ(box.size(), 4);
    // A box lists two corners and need not start at 0, so the size is the difference between them.
    EXPECT_NEAR(box[2].toDouble() - box[0].toDouble(), kSheetWidth, 0.01);
    EXPECT_NEAR(box[3].toDouble() - box[1].toDouble(), kSheetHeight, 0.01);

    // Placements by pixels.
    const QImage sheet = Render(output);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(Bluish(At(sheet, 10 * k + 70, 220 * k + 50)));          // a, upright
    EXPECT_TRUE(Bluish(At(sheet, 10 * k + 70, 20 * k + 50)));           // a again
    // Turning by 90 degrees takes a point x, y of the label to y, 283.46 - x, where 283.46 pt is
    // the 100 mm width. The blue spot at 70, 50 lands at 50, 213.46.
    EXPECT_TRUE(Bluish(At(sheet, 120 * k + 50, 170 * k + 283.46 - 70))); // a turned 90
    // This spot goes back to 213.46, 50 on the label, which is clear of the artwork. The blue
    // check above and this one together pin down the direction of the turn.
    EXPECT_TRUE(White(At(sheet, 120 * k + 50, 170 * k + 70)));
    // Half a turn takes x, y to 170.08 - x, 113.39 - y. The red spot 40, 30 moves to the upper
    // right, and its old position must be white.
    EXPECT_TRUE(Reddish(At(sheet, 10 * k + 170.08 - 40, 150 * k + 113.39 - 30))); // b turned 180
    EXPECT_TRUE(White(At(sheet, 10 * k + 40, 150 * k + 30)));
    // At 270 degrees x, y goes to 113.39 - y, x, so 40, 30 lands at 83.39, 40.
    EXPECT_TRUE(Reddish(At(sheet, 80 * k + 113.39 - 30, 130 * k + 40))); // b turned 270
    EXPECT_TRUE(Greenish(At(sheet, 130 * k + 70, 20 * k + 70)));         // c
    EXPECT_TRUE(Black(At(sheet, 15, 15)));                               // the job's drawing
    // The cut lines left the print sheet.
    std::map<QString, InkPlate> printPlates = InkPlates(output, 72, &error);
    // An empty map would pass the two checks for absent inks below without proving anything, so a
    // failed separation has to stop the test here.
    ASSERT_FALSE(printPlates.empty()) << error.toStdString();
    EXPECT_EQ(printPlates.count("CutContour"), 0u);
    EXPECT_EQ(printPlates.count("PANTONE 801 C"), 0u);
    // The third spot ink of label a is ordinary artwork and stays, which shows that not every spot
    // colour is removed along with the cut lines.
    EXPECT_EQ(printPlates.count("PANTONE 185 C"), 1u);

    // The cut sheet: ink only on the CutContour plate, where the lines are.
    std::map<QString, InkPlate> plates = InkPlates(BaseCutSheetFile(m_tools), 72, &error);
    ASSERT_EQ(plates.count("CutContour"), 1u) << error.toStdString();
    const InkPlate &cut = plates["CutContour"];
    // One point on a cut line per turned label, moved by the same rules as the pixel checks above.
    // For b the starting point is 85, 5, the middle of the frame's lower line; half a turn brings
    // it to 85.08, 108.39.
    const QPointF onCuts[] = {
        {10 * k + 141, 220 * k + 10},            // a's frame, upright
        {10 * k + 141, 20 * k + 10},             // a again
        {120 * k + 10, 170 * k + 283.46 - 141},  // a turned 90
        {10 * k + 170.08 - 85, 150 * k + 113.39 - 5}, // b turned 180
        {80 * k + 113.39 - 5, 130 * k + 85},     // b turned 270
    };
    for (const QPointF &p : onCuts)
        EXPECT_TRUE(cut.InkNearPoint(p.x(), p.y(), kSheetHeight, 72)) << p.x() << "," << p.y();
    EXPECT_FALSE(cut.InkNearPoint(10 * k + 141, 220 * k + 70, kSheetHeight, 72, 3)); // a's artwork
    EXPECT_FALSE(cut.InkNearPoint(130 * k + 70, 20 * k + 70, kSheetHeight, 72, 10)); // c has none
    // The loop looks a plate up with [], so an ink without a plate gets a default one. Both an
    // absent plate and an empty one are accepted here.
    for (const char *ink : {"Cyan", "Magenta", "Yellow", "Black"})
        EXPECT_EQ(plates[ink].InkCount(), 0) << ink;
    EXPECT_TRUE(LayerNames(BaseCutSheetFile(m_tools)) == QStringList{"CutContour"})
        << LayerNames(BaseCutSheetFile(m_tools)).join(',').toStdString();

    // The copy for the cutter, named from the file name alone.
    EXPECT_EQ(result.CutCopy, QDir(CutCopyFolder(m_tools)).filePath("Job CUT 12 CARD.pdf"));
    EXPECT_TRUE(QpdfCheck(result.CutCopy));
}

TEST_F(PrintAndCut, CutLinesStayInThePrintWhenAsked)
{
    // The option keeps the lines in the print sheet, but not unchanged: the second point below was
    // drawn in PANTONE 801 C and now has to appear on the CutContour plate, while the old ink is
    // gone.
    m_options.UseCutContourInPrint = true;
    WriteBasePages();
    SetPlaces({{Label("a"), 10, 220, 100, 50, 1}});
    const QString output = QDir(m_out).filePath("Job - 001.pdf");
    QString error;
    ASSERT_TRUE(Produce(output, &error)) << error.toStdString();
    std::map<QString, InkPlate> plates = InkPlates(output, 72, &error);
    ASSERT_EQ(plates.count("CutContour"), 1u);
    EXPECT_TRUE(plates["CutContour"].InkNearPoint(10 * k + 141, 220 * k + 10, kSheetHeight, 72));
    EXPECT_TRUE(plates["CutContour"].InkNearPoint(10 * k + 50, 220 * k + 110, kSheetHeight, 72)); // was 801 C
    EXPECT_EQ(plates.count("PANTONE 801 C"), 0u);
}

// The output flow lays the cut sheet over the page of its cut pass, and the
// check copies lay cut files over their copies: the layer comes along, once.
TEST_F(PrintAndCut, ACutSheetLaidOverAPageKeepsItsLayer)
{
    WriteBasePages();
    SetPlaces({{Label("a"), 10, 220, 100, 50, 1}});
    QString error;
    ASSERT_TRUE(Produce(QDir(m_out).filePath("Job - 001.pdf"), &error)) << error.toStdString();
    // The cut sheet must have its layer before the overlay. Otherwise the checks below could not
    // tell a layer lost on the way from one that was never there.
    ASSERT_EQ(LayerNames(BaseCutSheetFile(m_tools)), QStringList{"CutContour"});
    const QString page = QDir(m_out).filePath("Job CUT - 001.pdf");
    ASSERT_TRUE(WriteBytes(page, Page(kSheetWidth, kSheetHeight, "0 0 0 RG 5 5 m 50 5 l S")));
    // The second round lays the sheet over a page that already has the layer. The names must still
    // list it once, and the cut lines must still be on its plate.
    for (int times = 1; times <= 2; ++times) {
        SCOPED_TRACE(times);
        ASSERT_TRUE(m_tools.OverlayPDFPages(page, BaseCutSheetFile(m_tools), 0, 0, &error)) << error.toStdString();
        EXPECT_TRUE(QpdfCheck(page));
        EXPECT_EQ(LayerNames(page), QStringList{"CutContour"});
        std::map<QString, InkPlate> plates = InkPlates(page, 72, &error);
        ASSERT_EQ(plates.count("CutContour"), 1u) << error.toStdString();
        EXPECT_TRUE(plates["CutContour"].InkNearPoint(10 * k + 141, 220 * k + 10, kSheetHeight, 72));
        // The page's black line runs from 5, 5 to 50, 5, so the point 30, 5 lies on it. The
        // overlay has to add to the page and not replace its content.
        EXPECT_TRUE(plates["Black"].InkNearPoint(30, 5, kSheetHeight, 72)) << "the page's own line";
    }
}

TEST_F(PrintAndCut, CutTableTurnsARotatedPage)
{
    // A 30 x 50 mm page shown turned: 50 x 30 mm at 10, 20.
    const QByteArray cs = "/ColorSpace << /C [/Separation /CutContour /DeviceCMYK << /FunctionType 2 "
                          "/Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] >>";
    // The page is drawn by hand at exactly 30 x 50 mm, the size it gets on the sheet, so the scale
    // is 1 and the matrix below shows the turn alone.
    const QString label = m_temp.filePath("tall.pdf");
    ASSERT_TRUE(WriteBytes(label, HandPdf(30 * k, 50 * k, "/C CS 1 SCN 0 0 m 30 30 l S", cs)));
    WriteBasePages();
    SetPlaces({{label, 10, 20, 50, 30, 2}});
    QString error;
    ASSERT_TRUE(Produce(QDir(m_out).filePath("Job - 001.pdf"), &error)) << error.toStdString();
    QpdfJson json;
    ASSERT_TRUE(json.Load(BaseCutSheetFile(m_tools), &error));
    const QString content = QString::fromLatin1(json.PageContent(1));
    // Captures the six numbers of the matrix set just before the form is drawn. They are a, b, c,
    // d, e and f in that order, where x' = ax + cy + e and y' = bx + dy + f.
    const QRegularExpression cm("q (\\S+) (\\S+) (\\S+) (\\S+) (\\S+) (\\S+) cm /\\S+ Do Q");
    const QRegularExpressionMatch m = cm.match(content);
    ASSERT_TRUE(m.hasMatch()) << content.toStdString();
    // Turned by 270 degrees about its corner at 10, 50 mm, 30 wide and 50 high.
    EXPECT_NEAR(m.captured(1).toDouble(), 0, 1e-4);
    EXPECT_NEAR(m.captured(2).toDouble(), -1, 1e-3); // width 30 mm over a 30 mm page
    EXPECT_NEAR(m.captured(3).toDouble(), 1, 1e-3);  // height 50 mm over a 50 mm page
    EXPECT_NEAR(m.captured(4).toDouble(), 0, 1e-4);
    // With 0 -1 1 0 the page's origin lands at 10, 50 mm. Its 30 mm width runs down to 20 and its
    // 50 mm height runs right to 60, which fills the place of 50 x 30 mm at 10, 20.
    EXPECT_NEAR(m.captured(5).toDouble(), 10 * k, 1e-3);
    EXPECT_NEAR(m.captured(6).toDouble(), 50 * k, 1e-3);
}

TEST_F(PrintAndCut, LevelOneDrawsOneFormPerDistinctPage)
{
    QString error;
    qint64 sizes[2] = {};
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        // Pages prepared at level 0 must not be reused at level 1, so everything is cleaned first.
        // Cleaning also removes the base sheets, which is why they are written after it and not
        // before.
        ASSERT_TRUE(CleanOutputFolders(m_tools, &error));
        WriteBasePages();
        m_options.DrawOptimizingLevel = std::uint8_t(level);
        std::vector<Place> places = SixPlaces();
        // The bound is fixed at 6 because the list grows inside the loop; comparing with size()
        // would never end.
        for (int i = 0; i < 6; ++i) // a dozen places in all, five distinct pages
            places.push_back(places[size_t(i)]);
        SetPlaces(places);
        const QString output = QDir(m_out).filePath(QString("Level %1.pdf").arg(level));
        ASSERT_TRUE(Produce(output, &error)) << error.toStdString();
        EXPECT_TRUE(QpdfCheck(output));
        sizes[level] = QFileInfo(output).size();
        QpdfJson json;
        ASSERT_TRUE(json.Load(output, &error));
        const QJsonObject xobjects = json.Dict(json.Dict(json.Page(1), "/Resources"), "/XObject");
        // Counts every form in the file, including forms nested inside others, while the resource
        // dictionary above lists just those the page itself draws.
        const int forms = json.CountObjects([](const QJsonObject &d) { return d.value("/Subtype") == "/Form"; });
        const int draws = int(json.PageContent(1).count(" Do"));
        EXPECT_EQ(draws, 13); // twelve places and the job's drawing
        if (level == 1) {
            // Sharing changes what is stored and not what is drawn: there are still 13 draws, but
            // they use six forms. The five distinct pages are a in two turns, b in two turns and
            // c.
            EXPECT_EQ(xobjects.size(), 6); // five pages and the job's drawing
            // Each distinct page once, a's inner form with each of its two turns.
            EXPECT_EQ(forms, 6 + 2);
        } else {
            // Without sharing every draw has a form of its own, 12 + 1 = 13. Label a stands in
            // three of the six places, so in six of the twelve, and brings its inner form each
            // time: 13 + 6 = 19.
            EXPECT_EQ(xobjects.size(), 13);
            EXPECT_EQ(forms, 13 + 6);
        }
    }
    EXPECT_LT(sizes[1], sizes[0]);
}

TEST_F(PrintAndCut, MissingPlacedFileFailsTheRunNamed)
{
    WriteBasePages();
    // The sheet's bytes are read before the run, to be compared with those left after it.
    const QByteArray baseCut = [&] {
        QFile f(BaseCutSheetFile(m_tools));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The first place is in order and the second is not, so the run fails after a usable page.
    // Even then no output may appear and the base cut sheet must stay byte for byte the same.
    SetPlaces({{Label("a"), 10, 220, 100, 50, 1}, {m_temp.filePath("gone away.pdf"), 10, 20, 50, 50, 1}});
    const QString output = QDir(m_out).filePath("Job 7.pdf");
    QString error;
    EXPECT_FALSE(Produce(output, &error));
    EXPECT_TRUE(error.contains("gone away.pdf")) << error.toStdString();
    EXPECT_TRUE(error.contains("Job 7.pdf")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(output));
    QFile f(BaseCutSheetFile(m_tools));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), baseCut);
    // The folder for cut copies may exist after the failure, but then it has to be empty.
    EXPECT_FALSE(QDir(CutCopyFolder(m_tools)).exists() && !QDir(CutCopyFolder(m_tools)).isEmpty());
}

TEST_F(PrintAndCut, SameNamedFilesNeverShareArtwork)
{
    ASSERT_TRUE(QDir().mkpath(m_temp.filePath("one")));
    ASSERT_TRUE(QDir().mkpath(m_temp.filePath("two")));
    ASSERT_TRUE(QFile::copy(Label("c"), m_temp.filePath("one/label.pdf")));
    ASSERT_TRUE(QFile::copy(Label("b"), m_temp.filePath("two/label.pdf")));
    // Prepared pages are named after the file name without its folder, and level 1 shares forms
    // between places. Two files called label.pdf are therefore the case in which one could be
    // drawn in place of the other.
    m_options.DrawOptimizingLevel = 1;
    WriteBasePages();
    SetPlaces({{m_temp.filePath("one/label.pdf"), 10, 20, 50, 50, 1},
               {m_temp.filePath("two/label.pdf"), 100, 20, 60, 40, 1}});
    const QString output = QDir(m_out).filePath("Job.pdf");
    QString error;
    ASSERT_TRUE(Produce(output, &error)) << error.toStdString();
    const QImage sheet = Render(output);
    // Green is label c from "one" and red is label b from "two". Either colour showing up in both
    // places would mean the artwork had been shared.
    EXPECT_TRUE(Greenish(At(sheet, 10 * k + 70, 20 * k + 70)));
    EXPECT_TRUE(Reddish(At(sheet, 100 * k + 40, 20 * k + 30)));
}

TEST_F(PrintAndCut, CutLevelOneLeavesPagesWithoutCutsOut)
{
    m_options.CutOptimizingLevel = 1;
    WriteBasePages();
    SetPlaces({{Label("a"), 10, 220, 100, 50, 1}, {Label("c"), 130, 20, 50, 50, 1}});
    QString error;
    ASSERT_TRUE(Produce(QDir(m_out).filePath("Job.pdf"), &error)) << error.toStdString();
    // A run records in each out page whether it has cut lines. Label a has some and label c has
    // none, so at level 1 the second page is left out of the cut sheet.
    EXPECT_TRUE(m_tools.OutPages[0]->InCutList);
    EXPECT_FALSE(m_tools.OutPages[1]->InCutList);
    // Again from the cache: the marker files decide.
    WriteBasePages();
    ASSERT_TRUE(Produce(QDir(m_out).filePath("Job.pdf"), &error)) << error.toStdString();
    EXPECT_TRUE(m_tools.OutPages[0]->InCutList);
    EXPECT_FALSE(m_tools.OutPages[1]->InCutList);
    // At level 0 the page counts again although the cache still knows that it has no cuts. The
    // remembered answer must not outlast the option.
    m_options.CutOptimizingLevel = 0;
    WriteBasePages();
    ASSERT_TRUE(Produce(QDir(m_out).filePath("Job.pdf"), &error)) << error.toStdString();
    EXPECT_TRUE(m_tools.OutPages[1]->InCutList);
}

TEST_F(PrintAndCut, CutLengthsAreMeasuredForTheStatistics)
{
    const QByteArray cs = "/ColorSpace << /C [/Separation /CutContour /DeviceCMYK << /FunctionType 2 "
                          "/Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] >>";
    const QString label = m_temp.filePath("rect.pdf");
    // The rectangle measures 100 x 50 pt, so its outline is 2 * (100 + 50) = 300 pt long.
    ASSERT_TRUE(WriteBytes(label, HandPdf(200, 100, "/C CS 1 SCN 20 20 100 50 re S", cs)));
    m_options.UsageCalcActive = true;
    WriteBasePages();
    SetPlaces({{label, 10, 20, 70, 35, 1}, {label, 100, 20, 70, 35, 2}});
    QString error;
    TPrintAndCutResult result;
    ASSERT_TRUE(Produce(QDir(m_out).filePath("CalcUsage.pdf"), &error, &result)) << error.toStdString();
    // Two places of 300 pt each make 600 * 2540 / 72 = 21166.67 hundredths of a millimetre. The
    // turn of the second place does not change the length.
    EXPECT_NEAR(result.CutFileContourLength, 2 * 300 * 2540.0 / 72, 1e-6);
    // The cut lines are taken out of the print sheet here, so nothing is left to measure there.
    // After the option below keeps them in, the print side has the same length.
    EXPECT_EQ(result.PrintFileContourLength, 0);
    m_options.UseCutContourInPrint = true;
    WriteBasePages();
    ASSERT_TRUE(Produce(QDir(m_out).filePath("CalcUsage.pdf"), &error, &result)) << error.toStdString();
    EXPECT_NEAR(result.PrintFileContourLength, 2 * 300 * 2540.0 / 72, 1e-6);
}

TEST_F(PrintAndCut, CleaningLeavesTheUsersTemporaryFilesAlone)
{
    WriteBasePages();
    SetPlaces({{Label("a"), 10, 220, 100, 50, 1}});
    QString error;
    ASSERT_TRUE(Produce(QDir(m_out).filePath("Job 1.pdf"), &error)) << error.toStdString();
    // This file lies directly in the temporary folder, where a user's own files may be too.
    // Cleaning has to remove the sheets, cut copies and prepared pages of the run by their own
    // places and not empty the whole folder.
    const QString users = QDir(m_tools.TempFolder()).filePath("letter.pdf");
    ASSERT_TRUE(WriteBytes(users, Page(100, 100, "")));
    ASSERT_TRUE(CleanOutputFolders(m_tools, &error));
    EXPECT_TRUE(QFileInfo::exists(users));
    EXPECT_FALSE(QFileInfo::exists(BasePrintSheetFile(m_tools)));
    EXPECT_FALSE(QFileInfo::exists(QDir(CutCopyFolder(m_tools)).filePath("Job CUT 1.pdf")));
    EXPECT_FALSE(QDir(PreparedPageCacheFolder(m_tools)).exists());
}

class PrintAndCutFileSteps : public PrintAndCut {
protected:
    // A sheet with a coloured square at x, y (points).
    QString Sheet(const QString &folder, const QString &name, const char *colour, int x, int y)
    {
        const QString path = QDir(folder).filePath(name);
        const QByteArray content = QByteArray(colour) + " rg " + QByteArray::number(x) + " "
                                   + QByteArray::number(y) + " 20 20 re f";
        // EXPECT is used because googletest's ASSERT macros return without a value and so cannot
        // stand in a function that returns a string. The path comes back even if writing failed.
        EXPECT_TRUE(WriteBytes(path, Page(kSheetWidth, kSheetHeight, content)));
        return path;
    }
};

TEST_F(PrintAndCutFileSteps, CheckCopiesCarryTheirCutAndCardFiles)
{
    // Folder names with blanks and "CUT" do not matter, only file names do.
    const QString folder = m_temp.filePath("My CUTTER files");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString print = Sheet(folder, "Job - 001.pdf", "0 0 0", 100, 100);
    Sheet(folder, "Job CUT - 001.pdf", "1 0 0", 200, 200);
    Sheet(folder, "Job CARD - 001.pdf", "0 0 1", 300, 300);
    // The print file and the cut file are listed as produced, the card file is not. It still has
    // to appear in the check copy, so it is found by its name beside the print file.
    m_tools.AddProducedFile(print);
    m_tools.AddProducedFile(QDir(folder).filePath("Job CUT - 001.pdf"));
    QString error;
    ASSERT_TRUE(MakeCheckCopies(m_tools, &error)) << error.toStdString();
    const QString copy = QDir(folder).filePath("CHECK/CHECK Job - 001.pdf");
    // One copy is made for the print file. The cut file is also in the produced list but gets no
    // check copy of its own, as it is laid over this one.
    EXPECT_EQ(m_tools.CheckFiles, QStringList{copy});
    EXPECT_TRUE(QpdfCheck(copy));
    const QImage image = Render(copy);
    // The squares are 20 pt wide, so 10 pt from the corner is the middle. Each colour stands for
    // one file: black for the print, red for the cut and blue for the card.
    EXPECT_TRUE(Black(At(image, 110, 110)));
    EXPECT_TRUE(Reddish(At(image, 210, 210)));
    const QColor card = At(image, 310, 310);
    EXPECT_TRUE(card.blue() > 200 && card.red() < 60) << card.name().toStdString();
    // The print file itself stays as it was.
    EXPECT_TRUE(White(At(Render(print), 210, 210)));
}

TEST_F(PrintAndCutFileSteps, MergingDeletesExactlyTheRunsFiles)
{
    const QString folder = m_temp.filePath("Out put");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString one = Sheet(folder, "Job - 001.pdf", "1 0 0", 100, 100);
    const QString two = Sheet(folder, "Job - 002.pdf", "0 0 1", 100, 100);
    const QString cut = Sheet(folder, "Job CUT - 001.pdf", "0 0 0", 100, 100);
    const QString other = Sheet(folder, "Job other.pdf", "0 0 0", 100, 100);
    // "Jobs.pdf" and "Job other.pdf" start like the run's files. They would be lost if merging
    // deleted by a pattern such as Job* rather than by the list of produced files.
    const QString jobs = Sheet(folder, "Jobs.pdf", "0 0 0", 100, 100);
    QString error;
    ASSERT_TRUE(MergePrintFiles(m_tools, m_options, &error)); // nothing produced: nothing done
    EXPECT_TRUE(m_tools.MergedFileName.isEmpty());
    for (const QString &f : {one, cut, two})
        m_tools.AddProducedFile(f);
    m_tools.AddProducedFile(QDir(folder).filePath("Job - 003.pdf")); // never written
    // The file that was not written is refused, so three names remain: two print files and the cut
    // file.
    EXPECT_EQ(m_tools.ProducedFiles.size(), 3);
    m_options.CreateMergePDFOptions = 1;
    ASSERT_TRUE(MergePrintFiles(m_tools, m_options, &error)) << error.toStdString();
    const QString merged = QDir(folder).filePath("Job (merged).pdf");
    EXPECT_EQ(m_tools.MergedFileName, merged);
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(merged);
    ASSERT_TRUE(doc);
    // Two pages and not three: the cut file is in the list but is no print file. It stays out of
    // the merged document, on disk and in the list.
    EXPECT_EQ(doc->PageCount(), 2);
    EXPECT_TRUE(QpdfCheck(merged));
    EXPECT_FALSE(QFileInfo::exists(one));
    EXPECT_FALSE(QFileInfo::exists(two));
    for (const QString &kept : {cut, other, jobs})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_EQ(m_tools.ProducedFiles, QStringList{cut});
    // No working file with this ending may remain beside the finished document.
    EXPECT_TRUE(QDir(folder).entryList({"*.merged"}).isEmpty());
}

TEST_F(PrintAndCutFileSteps, OpeningFollowsTheOptionsAndSkipsMissingFiles)
{
    const QString folder = m_temp.filePath("open");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The list is set directly because AddProducedFile would refuse the missing third file. This
    // is the state after somebody has deleted a file between the run and the opening.
    m_tools.ProducedFiles = {Sheet(folder, "Job - 001.pdf", "0 0 0", 1, 1),
                             Sheet(folder, "Job - 002.pdf", "0 0 0", 1, 1),
                             QDir(folder).filePath("Job - 0011.pdf")}; // gone since
    m_tools.CheckFiles = {Sheet(folder, "CHECK Job - 001.pdf", "0 0 0", 1, 1)};
    m_tools.MergedFileName = Sheet(folder, "Job (merged).pdf", "0 0 0", 1, 1);
    QStringList opened;
    // Stands in for the program that opens a file: it notes the name and reports success, so the
    // test starts no reader.
    auto record = [&](const QString &f) {
        opened << QFileInfo(f).fileName();
        return true;
    };
    m_options.OpenReaderAfterPrint = true;
    // Two of the three listed files exist and are opened. The check copy and the merged file exist
    // too, but their options are not set yet.
    EXPECT_EQ(OpenProducedFiles(m_tools, m_options, record), 2);
    EXPECT_EQ(opened, (QStringList{"Job - 001.pdf", "Job - 002.pdf"}));
    opened.clear();
    // With 1 just the first print file is opened. The check copy and the merged file follow it in
    // that order, once the two options below ask for them, which makes three.
    m_options.OpenReaderAfterPrintOptions = 1;
    m_options.OpenReaderAfterCheck = true;
    m_options.CreateMergePDFOptions = 2;
    EXPECT_EQ(OpenProducedFiles(m_tools, m_options, record), 3);
    EXPECT_EQ(opened, (QStringList{"Job - 001.pdf", "CHECK Job - 001.pdf", "Job (merged).pdf"}));
}

} // namespace
} // namespace lx
