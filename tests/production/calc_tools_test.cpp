// Job statistics: the path rules by kind and mode, passes, the sheet filter,
// the report and the file, and the cut lengths of print-and-cut output.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "output/output_state.h"
#include "pdf/pdf_tools.h"
#include "pdf/print_and_cut.h"
#include "production/calc_tools.h"
#include "render/paint_flags.h"
#include "render/painter_settings.h"
#include "pdf/cut_fixtures.h"

namespace lx {
namespace {

// The mode decides which group of the statistics an object lands in: 1 goes to Standard, 2 to
// Frames, 3 to CutOuts.
std::unique_ptr<TBMObject> Object(std::uint8_t kind, std::uint8_t mode)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = kind;
    o->EngraveMode = mode;
    return o;
}

// Texts are counted by the characters in their lines, grouped by size, and not by path length.
// {"AB", "C"} counts as three characters.
std::unique_ptr<TBMObject> Text(std::uint8_t mode, std::int32_t size, const QStringList &lines)
{
    auto o = Object(ObjectKind::DataHeader, mode);
    o->TextFlags.Include(1);
    o->Size = size;
    o->Lines = lines;
    return o;
}

// Holds a job with a plate at index 0 and the statistics that read it. Tests add objects with Add
// and then call Measure, which covers whatever the job holds at that moment.
class CalcToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts have a decimal point, so the default locale must not depend on the
        // machine.
        QLocale::setDefault(QLocale::c());
        // With 100 units to the millimetre, a length of 3000 is reported as 30.00 mm.
        m_job.UnitFactor = 100;
        auto plate = Object(ObjectKind::Plate, 0);
        plate->Width = 10000;
        plate->Height = 5000;
        m_job.AddObject(std::move(plate));
        m_tools.Job = &m_job;
    }
    void Add(std::unique_ptr<TBMObject> o) { m_job.AddObject(std::move(o)); }
    void Measure()
    {
        // Starts behind the plate at index 0, so its outline is not measured as a path. The last
        // index is taken anew on each call, because tests add and delete objects between
        // measurements.
        m_tools.FirstIndex = 1;
        m_tools.LastIndex = m_job.Count() - 1;
        m_tools.MeasureJobPaths();
    }

    // The tools keep a plain pointer to the job. Declared first, the job is destroyed last and
    // outlives them.
    TBMJob m_job;
    TCalcTools m_tools;
};

// One job of every kind and mode; its report and file are the goldens.
void FillMixedJob(TBMJob &job)
{
    // Perimeter 2 x (1000 + 500) = 3000, or 30.00 mm. Travel is the way from the origin to (100,
    // 200) and back, 2 x 2.236 = 4.47 mm.
    auto rect = Object(ObjectKind::Rectangle, 1);
    rect->XL = 100, rect->YL = 200, rect->Width = 1000, rect->Height = 500;
    rect->EngraveParams.HEIGHT = 50;
    rect->UseFillColor = 1;
    job.AddObject(std::move(rect));
    // Two objects of size 500 with three characters each end in one row of 6. The later size 250
    // gets its own row and is listed first.
    job.AddObject(Text(1, 500, {"AB", "C"}));
    job.AddObject(Text(1, 500, {"DEF"}));
    job.AddObject(Text(1, 250, {"G"}));
    // Two passes double the path, 2 x pi x 20 mm = 125.66 mm, as well as the Z way and the Z
    // count. The travel there and back is counted once, 8.49 mm.
    auto circle = Object(ObjectKind::Circle, 3);
    circle->XL = circle->YL = 300;
    circle->Width = circle->Height = 2000;
    circle->EngraveParams.HEIGHT = 50;
    circle->EngraveParams.BTHICKNESS = 200; // two passes of 100
    circle->EngraveParams.BGDEPTH = 100;
    job.AddObject(std::move(circle));
    // Passes multiply the characters too: two characters in three passes are reported as 6.
    auto cutText = Text(3, 300, {"XY"});
    cutText->EngraveParams.BTHICKNESS = 300; // three passes
    cutText->EngraveParams.BGDEPTH = 100;
    job.AddObject(std::move(cutText));
    // The first point is a move, the next two are drawn: 1000 + 1000 = 20 mm of path, ending at
    // (1000, 1000).
    auto line = Object(ObjectKind::Polyline, 2);
    line->Points = {{0, 0, 0}, {1000, 0, 1}, {1000, 1000, 1}};
    line->EngraveParams.HEIGHT = 20;
    job.AddObject(std::move(line));
    // Measured as a circle of diameter 1004, which adds 31.54 mm to the polyline's 20 mm and gives
    // 51.54 mm. Travel goes on from the polyline's end, 14.14 mm, and then 20 mm back to the
    // origin: 34.14 mm.
    auto drill = Object(ObjectKind::DrillHole, 2);
    drill->XL = 2000, drill->YL = 0, drill->Width = 1004, drill->Height = 1009;
    drill->EngraveParams.HEIGHT = 20;
    job.AddObject(std::move(drill));
}

TEST_F(CalcToolsTest, GoldenReportAndFile)
{
    FillMixedJob(m_job);
    Measure();
    // 100 x 50 units are 1.00 x 0.50 mm, hence the 0.50 mm² in the report.
    m_tools.AddPdfObject(true, 100, 50);
    m_tools.AddContourLengths(1000, 2000);
    EXPECT_NEAR(m_tools.SurfaceArea, 50, 1e-9); // the filled rectangle, 10 x 5 mm
    EXPECT_EQ(m_tools.PlateWidth, 10000);
    EXPECT_EQ(m_tools.PlateHeight, 5000);

    QStringList report;
    m_tools.BuildStatisticsReport(report);
    const QStringList expected = {
        "Statistik:", "",
        "-----------", "", "Anzahl PDF Objekte: \t1", "Fläche PDF: \t0.50 mm²", "",
        "Länge CutContour:", "... in Druckdatei  : \t10.00 mm", "... in Schneiddatei: \t20.00 mm", "",
        "-----------", "", "Standard-Objekte: \t1", "", "Objektwege: \t30.00 mm",
        "Verfahrwege: \t4.47 mm", "", "Wege Z-Ache: \t0.50", "Anzahl Z:\t1", "", "Texte:",
        "Schriftgröße: \t2.50 mm / Anzahl Zeichen:  1", "Schriftgröße: \t5.00 mm / Anzahl Zeichen:  6", "",
        "-----------", "", "Durchbrüche: \t1", "", "Objektwege: \t125.66 mm", "Verfahrwege: \t8.49 mm",
        "", "Wege Z-Ache: \t1.00", "Anzahl Z:\t2", "", "Texte:",
        "Schriftgröße: \t3.00 mm / Anzahl Zeichen:  6", "",
        "-----------", "", "Rahmen/Kartenschnitte: \t2", "", "Objektwege: \t51.54 mm",
        "Verfahrwege: \t34.14 mm", "", "Wege Z-Ache: \t0.40", "Anzahl Z:\t2", "",
        "Texte: \tkeine Zeichen vorhanden", "",
        "-----------"};
    EXPECT_EQ(report, expected) << report.join('|').toStdString();

    QTemporaryDir dir;
    const QString file = dir.filePath("Statistik.csv");
    ASSERT_TRUE(m_tools.BuildStatisticsCsv(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file ends with a line break, so the split leaves an empty last entry, which the expected
    // list has to contain.
    const QStringList csv = QString::fromUtf8(f.readAll()).split('\n');
    const QStringList expectedCsv = {
        "Statistik: ;", " ; ", "----------- ;", "Anzahl PDF Objekte: ;1", "Fläche PDF: ;0.50", " ; ",
        "Länge CutContour: ;", "... in Druckdatei  : ;10.00", "... in Schneiddatei: ;20.00", "",
        "----------- ;", " ; ", "Standard-Objekte: ;1", "", "Objektwege: ;30.00", "Verfahrwege: ;4.47",
        " ; ", "Wege Z-Ache: ;0.50", "Anzahl Z: ;1", " ; ", "Texte: ;",
        "Schriftgröße: ;2.50 ; mm / Anzahl Zeichen:  1", "Schriftgröße: ;5.00 ; mm / Anzahl Zeichen:  6", " ; ",
        "----------- ;", " ; ", "Durchbrüche: ;1", "", "Objektwege: ;125.66", "Verfahrwege: ;8.49", " ; ",
        "Wege Z-Ache: ;1.00", "Anzahl Z: ;2", " ; ", "Texte: ;",
        "Schriftgröße: ;3.00 ; mm / Anzahl Zeichen:  6", " ; ",
        "----------- ;", " ; ", "Rahmen/Kartenschnitte: ;2", "", "Objektwege: ;51.54", "Verfahrwege: ;34.14",
        " ; ", "Wege Z-Ache: ;0.40", "Anzahl Z: ;2", " ; ", "Texte: ; keine Zeichen vorhanden", " ; ",
        "----------- ;", ""};
    EXPECT_EQ(csv, expectedCsv) << csv.join('|').toStdString();
}

// The PDF and contour lines appear only once a PDF object was added, but the three groups are
// written even when empty. Nothing is measured here, so the report must also work on untouched
// statistics.
TEST_F(CalcToolsTest, ReportWithoutPdfObjectsHasNoPdfBlock)
{
    QStringList report;
    m_tools.BuildStatisticsReport(report);
    EXPECT_FALSE(report.join('\n').contains("PDF"));
    EXPECT_FALSE(report.join('\n').contains("CutContour"));
    EXPECT_EQ(report.count("Texte: \tkeine Zeichen vorhanden"), 3);
}

TEST_F(CalcToolsTest, PathRulesByKind)
{
    // Two circles: their perimeters add up.
    for (int x : {1000, 4000}) {
        // Distances run between the objects' XL/YL positions: 1000 to the first, 3000 to the
        // second, 4000 back to the origin.
        auto c = Object(ObjectKind::Circle, 1);
        c->XL = x, c->YL = 0, c->Width = c->Height = 1000;
        Add(std::move(c));
    }
    Measure();
    EXPECT_NEAR(m_tools.Standard.ObjectLength, 2 * std::numbers::pi * 1000, 1e-6);
    EXPECT_EQ(m_tools.Standard.ObjectCount, 2);
    EXPECT_EQ(m_tools.Standard.ZCount, 2);
    EXPECT_NEAR(m_tools.Standard.TravelLength, 1000 + 3000 + 4000, 1e-6); // there, on and back

    // Width div 10 equal to height div 10: a circle of the width.
    m_tools.ResetStatistics();
    // The higher index goes first; deleting index 1 first would move the second circle down to it
    // and leave nothing at 2.
    m_job.DeleteObject(2);
    m_job.DeleteObject(1);
    auto nearlyRound = Object(ObjectKind::Circle, 1);
    nearlyRound->Width = 1004, nearlyRound->Height = 1009;
    Add(std::move(nearlyRound));
    Measure();
    EXPECT_NEAR(m_tools.Standard.ObjectLength, std::numbers::pi * 1004, 1e-6);
    EXPECT_EQ(m_tools.Standard.TravelLength, 0); // at (0, 0): no way back

    // A polyline that only moves: travel and Z, no plunge, no object length.
    m_tools.ResetStatistics();
    m_job.DeleteObject(1);
    auto moves = Object(ObjectKind::Polyline, 1);
    // Travel is 500 to (300, 400), the diagonal of a 3-4-5 triangle, then 400 to (300, 0) and 300
    // back to the origin.
    moves->Points = {{0, 0, 0}, {300, 400, 0}, {300, 0, 0}};
    moves->EngraveParams.HEIGHT = 10;
    Add(std::move(moves));
    Measure();
    EXPECT_EQ(m_tools.Standard.ObjectLength, 0);
    EXPECT_EQ(m_tools.Standard.ZCount, 0);
    // Twice the HEIGHT of 10, although no plunge is counted.
    EXPECT_EQ(m_tools.Standard.ZLength, 20);
    EXPECT_NEAR(m_tools.Standard.TravelLength, 500 + 400 + 300, 1e-9);
}

TEST_F(CalcToolsTest, TextsBySizeAndPasses)
{
    Add(Text(1, 500, {"AB"}));
    Add(Text(1, 500, {"CDE"}));
    auto cut = Text(3, 500, {"XYZ"});
    // A begun pass counts in full: 2.5 becomes 3, so three characters give the 9 in "500#9".
    cut->EngraveParams.BTHICKNESS = 250; // 250 / 100: three passes
    cut->EngraveParams.BGDEPTH = 100;
    Add(std::move(cut));
    auto noDepth = Text(2, 400, {"Q"});
    noDepth->EngraveParams.DEPTH = 300; // a depth per pass of 0 counts one pass
    Add(std::move(noDepth));
    Measure();
    // An entry is the size, '#' and the number of characters; the two texts of the same size share
    // one, 2 + 3 = 5.
    EXPECT_EQ(m_tools.Standard.TextSizes, QStringList{"500#5"});
    EXPECT_EQ(m_tools.CutOuts.TextSizes, QStringList{"500#9"});
    EXPECT_EQ(m_tools.Frames.TextSizes, QStringList{"400#1"});
    EXPECT_EQ(m_tools.Standard.ObjectCount, 0); // data headers are not counted
}

TEST_F(CalcToolsTest, BezierLengthAndDistance)
{
    EXPECT_DOUBLE_EQ(TCalcTools::Distance(0, 0, 3, 4), 5);
    // A straight "curve" is its chord; a quarter circle is close to pi / 2.
    EXPECT_NEAR(TCalcTools::BezierLength(0, 0, 1, 0, 2, 0, 3, 0), 3, 1e-9);
    // The usual control point distance for drawing a quarter of the unit circle as one cubic
    // curve. It is an approximation, hence the wider tolerance below.
    const double c = 0.5523;
    EXPECT_NEAR(TCalcTools::BezierLength(1, 0, 1, c, c, 1, 0, 1), std::numbers::pi / 2, 1e-3);
}

TEST_F(CalcToolsTest, SheetFilterFollowsTheCutPass)
{
    // The filter reads global state. It is saved here and put back at the end, and the loop uses
    // EXPECT, not ASSERT, so a failing case does not skip the restoring.
    const TPaintFlags savedFlags = PaintFlags;
    const bool savedCut = PainterSettings.CreateCutData;
    const std::uint8_t savedPass = OutputState().PrintCutPass;
    // Pass 0 is the print pass and 1 the cut pass; the pass matters only while cut data is
    // created. Without cut data, mode 1 stays on a sheet and mode 0 is still left out.
    struct Case {
        bool sheet, cutData;
        std::uint8_t pass, mode;
        const char *name;
        bool cardFrames;
        bool leftOut;
    } cases[] = {
        {false, true, 0, 0, "", false, false},            // no sheet output: nothing left out
        {true, false, 0, 0, "", false, true},             // mode 0 on a sheet
        {true, false, 0, 1, "", false, false},
        {true, true, 0, 1, "", false, true},              // print pass leaves modes 1 and 3
        {true, true, 0, 3, "", false, true},
        {true, true, 0, 2, "", false, false},
        {true, true, 1, 2, "", false, true},              // cut pass leaves frames...
        {true, true, 1, 2, "BORDERFRAME", false, false},  // ...but the border frame
        {true, true, 1, 1, "", false, false},
        {true, true, 1, 1, "", true, true},               // card frames only
        {true, true, 1, 2, "BORDERFRAME", true, false},
        {true, true, 0, 1, "PrintMarker", false, false},  // a print mark rectangle stays
    };
    for (const Case &c : cases) {
        // Names the case in a failure message, since the cases share one EXPECT line.
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode) + " pass " + std::to_string(c.pass));
        PaintFlags.MatrixToGraphicCanvas = c.sheet;
        PaintFlags.CardFrameFlag = c.cardFrames;
        PainterSettings.CreateCutData = c.cutData;
        OutputState().PrintCutPass = c.pass;
        TBMObject o;
        o.Kind = ObjectKind::Rectangle;
        o.EngraveMode = c.mode;
        o.Name = c.name;
        EXPECT_EQ(TCalcTools::LeftOutOfSheet(o), c.leftOut);
    }
    PaintFlags = savedFlags;
    PainterSettings.CreateCutData = savedCut;
    OutputState().PrintCutPass = savedPass;
}

TEST_F(CalcToolsTest, CutLengthsOfPrintAndCutOutputReachTheStatistics)
{
    QTemporaryDir dir;
    TPDFTools pdf;
    // The temp folder has to be set before the work folder and the sheet files are asked for, as
    // their paths are taken from pdf.
    pdf.SetTempFolder(dir.filePath("temp"));
    ASSERT_TRUE(QDir().mkpath(PdfOutputWorkFolder(pdf)));
    const QByteArray sheet = test::HandPdf(595, 842, "", "");
    ASSERT_TRUE(test::WriteBytes(BasePrintSheetFile(pdf), sheet));
    ASSERT_TRUE(test::WriteBytes(BaseCutSheetFile(pdf), sheet));
    ASSERT_TRUE(test::WriteBytes(JobDrawingFile(pdf), sheet));
    // A spot colour named CutContour; the label strokes its rectangle in it, which marks the line
    // as a cut contour.
    const QByteArray cs = "/ColorSpace << /C [/Separation /CutContour /DeviceCMYK << /FunctionType 2 "
                          "/Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] >>";
    // The rectangle of 100 x 50 points has a perimeter of 300 points, the length expected at the
    // end.
    const QString label = dir.filePath("label.pdf");
    ASSERT_TRUE(test::WriteBytes(label, test::HandPdf(200, 100, "/C CS 1 SCN 20 20 100 50 re S", cs)));
    auto page = std::make_unique<TOutPageData>();
    page->FileName = label;
    page->Width = 70;
    page->Height = 35;
    page->Rotation = 1;
    pdf.OutPages.push_back(std::move(page));

    m_tools.ResetStatistics();
    // Output reports its contour lengths through this hook, so it has to be installed before the
    // files are produced.
    InstallCalcToolsHooks(&m_tools);
    TPrintAndCutOptions options;
    options.CreateCutData = true;
    options.ExtractCutContourToCutData = true;
    options.UsageCalcActive = true;
    QString error;
    const bool ok = ProducePrintAndCutFiles(pdf, options, JobDrawingFile(pdf), dir.filePath("CalcUsage.pdf"),
                                            true, nullptr, &error);
    // Taken out before the ASSERT, which would leave the test on failure with the hook still
    // pointing at a destroyed m_tools.
    InstallCalcToolsHooks(nullptr);
    ASSERT_TRUE(ok) << error.toStdString();
    // 300 points x 2540 / 72 = 10583.33 hundredths of a millimetre, about 105.83 mm.
    EXPECT_NEAR(m_tools.CutFileContourLength, 300 * 2540.0 / 72, 1e-6);
    // The contour is extracted to the cut file, so none of its length may be counted for the print
    // file.
    EXPECT_EQ(m_tools.PrintFileContourLength, 0);
}

} // namespace
} // namespace lx
