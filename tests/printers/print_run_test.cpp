#include "printers/print_run.h"

#include <algorithm>
#include <functional>
#include <map>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "model/sheet_matrix.h"
#include "output/print_panel_counts.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "files/job_file.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "pdf/pdf_document.h"
#include "platform/printer_service.h"
#include "printers/extra_print_runs.h"
#include "printers/marker.h"
#include "printers/marker_print.h"
#include "printers/print_progress.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_paths.h"
#include "texts/text_list_cell_paint.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"
#include "settings/counter_lock.h"
#include "settings/global_counters.h"

namespace lx::test {
namespace {

TEST(PrintRunPlanTest, PagesAndCopyRanges)
{
    struct Case {
        PrintRange range;
        std::int32_t start, last, rows, startLabel, copies;
        std::int32_t firstRow, lastRow, total, pages, limit;
    };
    const Case cases[] = {
        {PrintRange::All, 1, 1, 20, 5, 1, 1, 20, 20, 3, 24},  // positions 1-4 of page 1 empty
        {PrintRange::All, 1, 1, 10, 1, 1, 1, 10, 10, 1, 10},
        {PrintRange::All, 1, 1, 10, 5, 1, 1, 10, 10, 2, 14},
        {PrintRange::All, 1, 1, 3, 1, 3, 1, 3, 3, 1, 9},      // three rows, three copies
        {PrintRange::Pages, 2, 3, 50, 1, 1, 11, 30, 20, 2, 20},
        {PrintRange::Area, 5, 9, 50, 1, 2, 5, 9, 5, 1, 10},
        {PrintRange::Selection, 1, 1, 7, 1, 1, 1, 7, 7, 1, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.range) << " rows " << c.rows << " start " << c.startLabel);
        TPrintRunInput in;
        in.Range = c.range;
        in.StartValue = c.start;
        in.LastValue = c.last;
        in.Rows = c.rows;
        in.PerSheet = 10;
        in.StartLabel = c.startLabel;
        in.Copies = c.copies;
        const TPrintRunPlan p = PlanPrintRun(in);
        EXPECT_EQ(p.FirstRow, c.firstRow);
        EXPECT_EQ(p.LastRow, c.lastRow);
        EXPECT_EQ(p.TotalCopies, c.total);
        EXPECT_EQ(p.Pages, c.pages);
        EXPECT_EQ(p.LastCopyLimit, c.limit);
        EXPECT_EQ(p.SkippedLabels, c.startLabel - 1);
    }
    // Counter printing: 25 labels of 10 rows take three copies of each, on 3 pages.
    TPrintRunInput counter;
    counter.Rows = 10;
    counter.PerSheet = 10;
    counter.CounterPrint = true;
    counter.CounterTotal = 25;
    const TPrintRunPlan p = PlanPrintRun(counter);
    EXPECT_EQ(p.Copies, 3);
    EXPECT_EQ(p.Pages, 3);
    EXPECT_EQ(PageFirstCopy(p, 10, 3), 21);
    EXPECT_EQ(PageLastCopy(p, 10, 3), 25);
    EXPECT_EQ(StartLabelAfterRun(23, 10), 4);
    EXPECT_EQ(StartLabelAfterRun(20, 10), 1);
}

TEST(PrintRunPlanTest, WorldTransformAndCabCorrection)
{
    EXPECT_EQ(PrinterWorldTransform(600, 300), QTransform(1, 0, 0, 0.5, 0, 0));
    EXPECT_EQ(PrinterWorldTransform(300, 600), QTransform(0.5, 0, 0, 1, 0, 0));
    EXPECT_TRUE(PrinterWorldTransform(600, 600).isIdentity());
    EXPECT_TRUE(IsCabPrinter(QStringLiteral("Etiketten"), QStringLiteral("cab SQUIX 4")));
    EXPECT_TRUE(IsCabPrinter(QStringLiteral("Cab-Halle"), QString()));
    EXPECT_FALSE(IsCabPrinter(QStringLiteral("Laser"), QStringLiteral("Generic PCL")));

    TPrinterLayout l;
    SetPrinterMinMargin(l, LayoutSide::Left, 30);
    SetPrinterMinMargin(l, LayoutSide::Top, 40);
    l.XOffset = 5;
    l.YOffset = 6;
    l.UseCabBorder = 1;
    l.CabBorderXCorr = 200;
    struct Case {
        bool cab;
        std::uint8_t transform;
        std::int32_t left;
    };
    for (const Case c : {Case{false, 0, 1000 - 30 + 5}, Case{true, 0, 1000 - 30 + 5 - 200}, Case{true, 4, 1000 - 30 + 5 + 200}}) {
        TMatrixObj m;
        m.LeftBorder = 1000;
        m.TopBorder = 2000;
        ShiftBordersForPrinter(m, l, c.cab, c.transform);
        EXPECT_EQ(m.LeftBorder, c.left) << c.cab << int(c.transform);
        EXPECT_EQ(m.TopBorder, 2000 - 40 + 6);
        UnshiftBordersForPrinter(m, l);
        EXPECT_EQ(m.TopBorder, 2000);
    }
}

// A device whose pages are images; it records each page break.
class RecordingDevice : public TPrintDevice {
public:
    QImage image{400, 400, QImage::Format_RGB32};
    std::unique_ptr<TPaintCanvas> canvas;
    bool available = true;
    int pages = 0;
    bool ended = false;

    int aborts = 0;
    int begins = 0;
    // How many pages it says went out (-1: every page begun, as a queue).
    int pagesOut = -1;

    bool Begin(const QString &) override
    {
        ++begins;
        if (!available)
            return false;
        image.fill(Qt::black);
        canvas = std::make_unique<TPaintCanvas>(image, CanvasKind::PrinterGraphic);
        pages = 1;
        return true;
    }
    TPaintCanvas &Canvas() override { return *canvas; }
    int DpiX() const override { return 254; }
    int DpiY() const override { return 254; }
    bool NewPage() override
    {
        ++pages;
        return true;
    }
    bool End() override
    {
        canvas.reset();
        ended = true;
        return true;
    }
    void Abort() override
    {
        canvas.reset();
        ++aborts;
    }
    std::int32_t PagesOut(std::int32_t begun) const override { return pagesOut < 0 ? begun : pagesOut; }
};

class PrintSheetsTest : public OutputFixture {
protected:
    struct Printed {
        int page;
        std::int32_t x, y;
        QString text;
    };
    std::vector<Printed> printed;
    RecordingDevice device;

    void SetUp() override
    {
        OutputFixture::SetUp();
        ResetSheetComposer();
        // As the print command starts it: the print side, which counts.
        SheetRunState().PdfPrintSide = true;
        SheetMatrix = TMatrixObj();
        TBMJob &job = *CurrentJob;
        job.Plate().Width = job.Plate().XR = 5000;
        job.Plate().Height = job.Plate().YR = 3000;
        TPrinterLayout &l = job.PrinterLayout;
        l.MaterialWidth = 10000; // 2 x 5: ten up
        l.MaterialLength = 15000;
        auto text = std::make_unique<TBMObject>();
        text->Kind = ObjectKind::DataHeader;
        text->FontType = FontKind::TrueType;
        text->TextFlags.Include(0);
        text->Group = 1;
        text->Name = QStringLiteral("1"); // column 1 of the text list
        text->EngraveMode = 1;
        text->XL = 500;
        text->YL = 500;
        text->XR = 4500;
        text->YR = 1500;
        text->Width = 4000;
        text->Height = 1000;
        job.AddObject(std::move(text));
        PainterHooks.DrawTrueTypeText = [this](TBMObject &header, bool) {
            printed.push_back({device.pages, header.XL, header.YL, header.Lines.value(0)});
        };
    }
    void TearDown() override
    {
        PainterHooks.DrawTrueTypeText = nullptr;
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    // The print command's road to the PDF printer, and the counter GLOBAL
    // at 100 in a folder of its own; gives its file (empty on failure).
    QString PrintToPdfPrinterWithGlobalCounter()
    {
        CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
        CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
        CurrentJob->OutputMode = OutputMode::Printers;
        OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); };
        const QString counters = root.filePath(QStringLiteral("counters"));
        if (!QDir().mkpath(counters))
            return {};
        options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
        options->GlobalCounters[0].Folder = counters;
        TGlobalCounterValues counter = options->GlobalCounters[0];
        counter.StoredValue = 100;
        WriteGlobalCounterFile(counter);
        return GlobalCounterFileName(counter);
    }
    static QByteArray FileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    }

    void Rows(int count)
    {
        std::vector<QStringList> rows;
        for (int r = 1; r <= count; ++r)
            rows.push_back({QString::number(r), QStringLiteral("R%1").arg(r)});
        FillList(rows);
    }
    QStringList Texts() const
    {
        QStringList r;
        for (const Printed &p : printed)
            r << p.text;
        return r;
    }
    static TPrintRunOptions OnPrinter()
    {
        TPrintRunOptions o;
        o.PrinterRun = true;
        return o;
    }
    TPrintRunInput Input(int rows, int startLabel = 1) const
    {
        TPrintRunInput in;
        in.Rows = rows;
        in.StartLabel = startLabel;
        in.Copies = options->CopyCount;
        return in;
    }
};

// A print stopped part way grows the print counter by the labels whose
// copies counter went out: grouped, one for each label begun; else the first
// pass through the labels gave every one of them its value.
TEST_F(PrintSheetsTest, AStoppedPrintCountsTheCopiesCountersLabelsItGave)
{
    TPrintRunPlan plan;
    plan.TotalCopies = 10;
    plan.Copies = 3;
    PaintFlags.CopiesCounterUsed = true;
    PaintFlags.LabelCounterUsed = false;
    struct Case {
        std::uint8_t order;
        std::int64_t out, grown;
    } const cases[] = {
        {1, 1, 1}, {1, 4, 2}, {1, 29, 10}, {0, 4, 4}, {0, 10, 10}, {0, 14, 10}, {0, 29, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << int(c.order) << ", " << c.out << " out");
        options->PrintSortMode = c.order;
        options->CopyCount = 3;
        EXPECT_EQ(PrintCounterGrowth(plan, c.out, false), c.grown);
        EXPECT_EQ(PrintCounterGrowth(plan, 30, true), 10);
    }
    // Beside a label counter every copy counts.
    PaintFlags.LabelCounterUsed = true;
    options->PrintSortMode = 0;
    EXPECT_EQ(PrintCounterGrowth(plan, 14, false), 14);
    EXPECT_EQ(PrintCounterGrowth(plan, 30, true), 30);
}

TEST_F(PrintSheetsTest, StartLabelLeavesTheFirstPositionsOfPageOneEmpty)
{
    Rows(20);
    const TPrintRunResult r = PrintSheets(device, Input(20, 5), QStringLiteral("Schild.qxf"));
    EXPECT_EQ(r.Result, OutputResult::Done);
    EXPECT_EQ(r.Pages, 3);
    EXPECT_EQ(device.pages, 3);
    ASSERT_EQ(printed.size(), 20u);
    // Position 5 of page 1 is column 0, row 2 of the 2 x 5 sheet.
    EXPECT_EQ(printed[0].page, 1);
    EXPECT_EQ(printed[0].x, 500);
    EXPECT_EQ(printed[0].y, 500 + 2 * 3000);
    EXPECT_EQ(printed[0].text, QStringLiteral("R1"));
    EXPECT_EQ(std::count_if(printed.begin(), printed.end(), [](const Printed &p) { return p.page == 1; }), 6);
    EXPECT_EQ(printed.back().page, 3);
    EXPECT_EQ(printed.back().text, QStringLiteral("R20"));
    EXPECT_EQ(CurrentJob->PrintedCount, 20);
}

TEST_F(PrintSheetsTest, CopiesInBothOrdersAndTheLinesComeBack)
{
    Rows(3);
    const QStringList linesBefore = CurrentJob->Items(1).Lines;
    struct Case {
        std::uint8_t order;
        const char *texts;
    };
    for (const Case c : {Case{0, "R1 R2 R3 R1 R2 R3 R1 R2 R3"}, Case{1, "R1 R1 R1 R2 R2 R2 R3 R3 R3"}}) {
        printed.clear();
        CurrentJob->PrintedCount = 0;
        options->CopyCount = 3;
        options->PrintSortMode = c.order;
        const TPrintRunResult r = PrintSheets(device, Input(3), QString());
        EXPECT_EQ(r.Result, OutputResult::Done);
        EXPECT_EQ(Texts().join(QLatin1Char(' ')), QLatin1String(c.texts)) << int(c.order);
        EXPECT_EQ(CurrentJob->PrintedCount, 9);
        EXPECT_EQ(CurrentJob->Items(1).Lines, linesBefore);
        EXPECT_EQ(options->CopyCount, 3);
        EXPECT_EQ(CurrentJob->Count(), 2); // no copy left behind
    }
}

// A text bound to a column beside a typed text of its own lines and
// quantities, skipped labels in front, copies in both orders: the bound
// text shows its row, the typed one the line of the label's number, as
// printed from the first position.
TEST_F(PrintSheetsTest, ABoundAndATypedTextKeepTheirLinesOnEveryLabel)
{
    Rows(7);
    auto typed = std::make_unique<TBMObject>();
    TBMJob::CopyObject(CurrentJob->Items(1), *typed);
    typed->Name.clear(); // no column: its own lines
    typed->Group = 2;
    typed->YL = 1600;
    typed->YR = 2600;
    typed->Lines = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    typed->Quantities = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")};
    CurrentJob->AddObject(std::move(typed));
    struct Case {
        std::uint8_t order;
        const char *labels;
    };
    const Case cases[] = {
        // The typed text's six values are on labels 1 to 6; the second
        // pass through the labels shows them again on the same labels.
        {0, "1:3:R1,X 1:4:R2,X 1:5:R3,Y 1:6:R4,Y 1:7:R5,Y 1:8:R6,Z 1:9:R7 1:10:R1,X "
            "2:1:R2,X 2:2:R3,Y 2:3:R4,Y 2:4:R5,Y 2:5:R6,Z 2:6:R7"},
        {1, "1:3:R1,X 1:4:R1,X 1:5:R2,X 1:6:R2,X 1:7:R3,Y 1:8:R3,Y 1:9:R4,Y 1:10:R4,Y "
            "2:1:R5,Y 2:2:R5,Y 2:3:R6,Z 2:4:R6,Z 2:5:R7 2:6:R7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.order));
        printed.clear();
        options->CopyCount = 2;
        options->PrintSortMode = c.order;
        ASSERT_EQ(PrintSheets(device, Input(7, 3), QString()).Result, OutputResult::Done);
        // Page, position on the 2 x 5 sheet and the texts of each label.
        std::map<std::pair<int, int>, QStringList> byLabel;
        for (const Printed &p : printed)
            byLabel[{p.page, (p.y - 500) / 3000 * 2 + (p.x - 500) / 5000 + 1}] << p.text;
        QStringList labels;
        for (const auto &[at, texts] : byLabel)
            labels << QStringLiteral("%1:%2:%3").arg(at.first).arg(at.second).arg(texts.join(QLatin1Char(',')));
        EXPECT_EQ(labels.join(QLatin1Char(' ')).toStdString(), std::string(c.labels));
        EXPECT_EQ(CurrentJob->Count(), 3);
        EXPECT_EQ(CurrentJob->Items(2).Lines, QStringList({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}));
    }
}

// A label's text is looked up, not counted again from the whole list: the
// run reads each line's quantity a bounded number of times, however many
// labels and pages it has.
TEST_F(PrintSheetsTest, ASeriesPrintReadsEachLineQuantityOnlyOnce)
{
    struct Case {
        int rows, copies;
        std::uint8_t order;
    };
    for (const Case c : {Case{300, 1, 0}, Case{100, 3, 0}, Case{100, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.copies << " copies, order " << int(c.order));
        Rows(c.rows);
        printed.clear();
        options->CopyCount = c.copies;
        options->PrintSortMode = c.order;
        const std::int64_t before = SheetQuantityReads();
        ASSERT_EQ(PrintSheets(device, Input(c.rows), QString()).Result, OutputResult::Done);
        const int labels = c.rows * c.copies;
        EXPECT_EQ(int(printed.size()), labels);
        EXPECT_LE(SheetQuantityReads() - before, 2 * labels);
    }
}

TEST_F(PrintSheetsTest, OnlyTheCompletedPrintSideCounts)
{
    Rows(4);
    struct Case {
        const char *name;
        bool printSide, usageCalc, reduced;
        std::int32_t counted;
    };
    const Case cases[] = {
        {"print side", true, false, false, 4},
        {"cut data of the same labels", false, false, false, 0},
        {"the usage calculation's pass", true, true, false, 0},
        {"the two-colour sequence always", false, false, true, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CurrentJob->PrintedCount = 10;
        SheetRunState().PdfPrintSide = c.printSide;
        PaintFlags.UsageCalcActive = c.usageCalc;
        TPrintRunOptions o;
        o.Reduced = c.reduced;
        const TPrintRunResult r = PrintSheets(device, Input(4), QString(), o);
        PaintFlags.UsageCalcActive = false;
        EXPECT_EQ(r.Result, OutputResult::Done);
        EXPECT_EQ(CurrentJob->PrintedCount, 10 + c.counted);
    }
}

// A stop the composer sees before it draws a sheet (here at the first copy
// of page 2) leaves that page with nothing on it: only the labels of page 1
// went out and count.
TEST_F(PrintSheetsTest, APageStoppedBeforeItIsDrawnHasNotGoneOut)
{
    Rows(25); // ten labels a sheet
    CurrentJob->PrintedCount = 0;
    SheetComposerHooks().CopyDone = [](std::int32_t copy) {
        if (copy == 11)
            OutputState().OutputCancelled = true;
    };
    const TPrintRunResult r = PrintSheets(device, Input(25), QStringLiteral("Schild.qxf"), OnPrinter());
    SheetComposerHooks().CopyDone = nullptr;
    OutputState().OutputCancelled = false;
    EXPECT_EQ(r.Result, OutputResult::Cancelled);
    EXPECT_EQ(Texts().size(), 10);
    EXPECT_EQ(CurrentJob->PrintedCount, 10);
}

TEST_F(PrintSheetsTest, NoDeviceGivesTheMessageAndCountsNothing)
{
    Rows(4);
    device.available = false;
    const TPrintRunResult r = PrintSheets(device, Input(4), QString());
    EXPECT_EQ(r.Result, OutputResult::Failed);
    EXPECT_EQ(Boxes(97000), 1);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(CurrentJob->PrintedCount, 0);
    EXPECT_EQ(CurrentJob->Count(), 2);
}

TEST_F(PrintSheetsTest, ALayoutWithoutRoomPrintsNothing)
{
    Rows(4);
    CurrentJob->PrinterLayout.MaterialWidth = 4000;
    EXPECT_EQ(PrintSheets(device, Input(4), QString()).Result, OutputResult::Cancelled);
    EXPECT_EQ(Boxes(27700), 1);
    EXPECT_FALSE(device.ended);
}

class FakeQueues : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QString::fromLatin1(PdfPrinterName)}; }
    QString DefaultPrinterName() const override { return QString::fromLatin1(PdfPrinterName); }
};

TEST_F(PrintSheetsTest, ThePdfPrinterWritesOnePdfPagePerSheetAtTheMaterialSize)
{
    FakeQueues queues;
    PrinterService *previous = SetPrinterService(&queues);
    Rows(25);
    CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    panel.range = PrintRange::All;
    EXPECT_EQ(PrintJobToPrinter(), OutputResult::Done);
    SetPrinterService(previous);
    QFile pdf(QDir(PdfOutputFolder()).filePath(QStringLiteral("Schild.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdf.fileName().toStdString() << " " << PdfOutputFolder().toStdString();
    const QByteArray data = pdf.readAll();
    EXPECT_EQ(data.count("/Type /Page\n") + data.count("/Type /Page "), 3) << "25 labels, ten up";
    // 100 x 150 mm in points.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(data));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_NEAR(m.captured(1).toDouble(), 283.46, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 425.2, 0.5);

    // A printer that is gone: the message, nothing printed.
    CurrentJob->PrinterName = QStringLiteral("weg");
    EXPECT_EQ(PrintJobToPrinter(), OutputResult::Failed);
    EXPECT_EQ(Boxes(97000), 1);
    EXPECT_EQ(CurrentJob->PrintedCount, 25);
}

// Without a full PDF folder the PDF printer writes below the user's data
// folder, never where the program was started.
TEST_F(PrintSheetsTest, ThePdfPrinterNeverWritesIntoTheWorkingDirectory)
{
    FakeQueues queues;
    PrinterService *previous = SetPrinterService(&queues);
    const QString workingBefore = QDir::currentPath();
    const QString working = root.filePath(QStringLiteral("working"));
    ASSERT_TRUE(QDir().mkpath(working));
    ASSERT_TRUE(QDir::setCurrent(working));
    Rows(3);
    CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    panel.range = PrintRange::All;
    options->PdfOptions.CREATESUBFOLDER = false;
    struct Case {
        const char *folder;
        const char *expected; // below the user's data folder
    };
    for (const Case c : {Case{"", "PDF/Schild.pdf"}, Case{"Ausgabe", "Ausgabe/Schild.pdf"}}) {
        SCOPED_TRACE(c.folder);
        options->PdfOptions.OutputDir = QString::fromLatin1(c.folder);
        EXPECT_EQ(PrintJobToPrinter(), OutputResult::Done);
        EXPECT_TRUE(QFileInfo::exists(QDir(UserDataDir()).filePath(QString::fromLatin1(c.expected))));
        const QString picture = QDir(UserDataDir()).filePath(QString::fromLatin1(c.expected)).replace(
            QStringLiteral(".pdf"), QStringLiteral(" - Bild.pdf"));
        EXPECT_EQ(PdfPrinterFileName(CurrentJob->FileName, QStringLiteral(" - Bild")).toStdString(),
                  picture.toStdString());
    }
    EXPECT_TRUE(QDir(working).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QDir::setCurrent(workingBefore);
    SetPrinterService(previous);
}

// Rows at the end of the list with every cell empty print no label, on the
// whole list and on a selection; an empty row before a filled one does.
TEST_F(PrintSheetsTest, EmptyRowsAtTheEndOfTheListPrintNoLabels)
{
    FakeQueues queues;
    PrinterService *previous = SetPrinterService(&queues);
    CurrentJob->FileName = root.filePath(QStringLiteral("sign1.qxf"));
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    options->PdfOptions.CREATESUBFOLDER = true;
    struct Case {
        const char *what;
        PrintRange range;
        const char *texts;
    };
    for (const Case c : {Case{"all", PrintRange::All, "R1||R3"}, Case{"selection", PrintRange::Selection, "R1||R3"}}) {
        SCOPED_TRACE(c.what);
        printed.clear();
        FillList({{"1", "R1"}, {"2", ""}, {"3", "R3"}, {"4", ""}, {"5", ""}});
        if (c.range == PrintRange::Selection)
            for (int r = 1; r <= 5; ++r)
                MarkTextListRow(r);
        TLSaveList() = TextList();
        panel.range = c.range;
        CurrentJob->PrintedCount = 0;
        EXPECT_EQ(PrintJobToPrinter(), OutputResult::Done);
        EXPECT_EQ(Texts().join(QLatin1Char('|')), QLatin1String(c.texts));
        EXPECT_EQ(CurrentJob->PrintedCount, 3);
    }
    SetPrinterService(previous);
    // The PDF printer's file and its folder take the job's name.
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("pdf/sign1/sign1.pdf"))));
}

// A print of no label is refused before anything, on the PDF printer as on
// any queue: "To" before "From" on either range, or a selection of no row.
// One message (naming both fields), no page and no file, nothing counted,
// no completion message.
TEST_F(PrintSheetsTest, APrintOfNoLabelIsRefusedBeforeAnything)
{
    FakeQueues queues;
    PrinterService *previous = SetPrinterService(&queues);
    CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    CurrentJob->OutputMode = OutputMode::Printers;
    OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); };
    Rows(25);
    CurrentJob->PrintedCount = 18;
    const auto pdfs = [this] {
        QStringList found;
        QDirIterator it(root.path(), {QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    };
    struct Case {
        const char *what;
        PrintRange range;
        const char *from, *to;
        int message;
    } const cases[] = {
        {"rows 5 to 2", PrintRange::Area, "5", "2", 97005},
        {"pages 5 to 2", PrintRange::Pages, "5", "2", 97005},
        {"a selection of no row", PrintRange::Selection, "1", "1", 97006},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        notifier.clear();
        printed.clear();
        panel.range = c.range;
        panel.startValue = QLatin1String(c.from);
        panel.lastValue = QLatin1String(c.to);
        EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(Boxes(c.message), 1);
        if (c.message == 97005) {
            const QString told = notifier.last().text;
            EXPECT_TRUE(told.contains(QStringLiteral("(97003)")) && told.contains(QStringLiteral("(97004)")))
                << told.toStdString();
        }
        EXPECT_TRUE(printed.empty());
        EXPECT_EQ(pdfs(), QStringList());
        EXPECT_EQ(CurrentJob->PrintedCount, 18);
    }
    // The same rows the right way round print.
    notifier.clear();
    panel.range = PrintRange::Area;
    panel.startValue = QStringLiteral("2");
    panel.lastValue = QStringLiteral("5");
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    EXPECT_EQ(Texts(), (QStringList{"R2", "R3", "R4", "R5"}));
    EXPECT_EQ(CurrentJob->PrintedCount, 22);
    EXPECT_EQ(pdfs().size(), 1);
    SetPrinterService(previous);
}

// A notifier that looks at the world while its box is up.
class WatchingNotifier : public ScriptedNotifier {
public:
    std::function<void()> whileShown;
    MessageButton show(const MessageBoxRequest &request) override
    {
        if (whileShown)
            whileShown();
        return ScriptedNotifier::show(request);
    }
};

// A range that prints no label, or names rows the text list does not hold,
// is refused before the global counter is locked or a number reserved:
// while the message is up the counter file is as it was and no lock stands
// beside it (other workstations would wait on it). Nothing prints, nothing
// counts; the message names the fields, the rows past the list the list's
// size as well.
TEST_F(PrintSheetsTest, ARefusedRangeHoldsNoCounterAndRowsPastTheListAreRefused)
{
    FakeQueues queues;
    PrinterService *previous = SetPrinterService(&queues);
    const QString counterFile = PrintToPdfPrinterWithGlobalCounter();
    ASSERT_FALSE(counterFile.isEmpty());
    const QString lockFile = CounterFileLock::LockFileName(counterFile);
    const auto bytes = [&counterFile] { return FileBytes(counterFile); };
    const QByteArray before = bytes();
    auto number = std::make_unique<TBMObject>(CurrentJob->Items(1));
    number->Name.clear();
    number->Group = 2;
    number->YL = 1600;
    number->YR = 2600;
    number->Lines = QStringList{QStringLiteral("@#GLOBAL#@")};
    number->Quantities = QStringList{QStringLiteral("1")};
    CurrentJob->AddObject(std::move(number));
    Rows(25); // ten labels a sheet: pages 1 to 3
    CurrentJob->PrintedCount = 18;

    struct Case {
        const char *what;
        PrintRange range;
        const char *from, *to;
        int message;
    } const cases[] = {
        {"rows 5 to 2", PrintRange::Area, "5", "2", 97005},
        {"pages 5 to 2", PrintRange::Pages, "5", "2", 97005},
        {"rows 20 to 99", PrintRange::Area, "20", "99", 97007},
        {"rows 0 to 0", PrintRange::Area, "0", "0", 97007},
        {"rows -3 to 2", PrintRange::Area, "-3", "2", 97007},
        {"rows 26 to 26", PrintRange::Area, "26", "26", 97007},
        {"pages 4 to 5", PrintRange::Pages, "4", "5", 97008},
        {"pages 0 to 1", PrintRange::Pages, "0", "1", 97008},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WatchingNotifier watching;
        int looked = 0;
        watching.whileShown = [&] {
            ++looked;
            EXPECT_FALSE(QFileInfo::exists(lockFile)) << "locked while the message is up";
            EXPECT_EQ(bytes(), before) << "numbers reserved while the message is up";
        };
        printed.clear();
        panel.range = c.range;
        panel.startValue = QLatin1String(c.from);
        panel.lastValue = QLatin1String(c.to);
        EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
        EXPECT_EQ(looked, 1);
        ASSERT_EQ(watching.count(), 1u);
        const QString told = watching.last().text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("(%1)").arg(c.message))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("(97003)")) && told.contains(QStringLiteral("(97004)")))
            << told.toStdString();
        if (c.message != 97005)
            EXPECT_TRUE(told.contains(QStringLiteral("25"))) << told.toStdString();
        EXPECT_TRUE(printed.empty());
        EXPECT_EQ(CurrentJob->PrintedCount, 18);
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(QFileInfo::exists(lockFile));
    }
    // The last rows and the last page the list reaches print, numbered on
    // (the last page holds the rows the list has left).
    struct Good {
        PrintRange range;
        const char *from, *to;
        int labels;
    } const good[] = {{PrintRange::Area, "23", "25", 3}, {PrintRange::Pages, "3", "3", 5}, {PrintRange::Pages, "2", "4", 15}};
    std::int32_t next = 101;
    for (const Good &g : good) {
        notifier.clear();
        printed.clear();
        panel.range = g.range;
        panel.startValue = QLatin1String(g.from);
        panel.lastValue = QLatin1String(g.to);
        EXPECT_EQ(OutputJob(false), OutputResult::Done);
        EXPECT_EQ(notifier.count(), 0u);
        QStringList numbers;
        for (const Printed &p : printed)
            if (!p.text.isEmpty() && !p.text.startsWith(u'R'))
                numbers << p.text;
        ASSERT_EQ(numbers.size(), g.labels) << Texts().join(u' ').toStdString();
        EXPECT_EQ(numbers.first().toInt(), next);
        next += g.labels;
    }
    SetPrinterService(previous);
}

// The grid repaints while the refusal is up: a cell that names the global
// counter shows as it does outside an output, and neither locks the
// counter nor marks its file in use.
TEST_F(PrintSheetsTest, TheTextListShownUnderARefusalHoldsNoCounter)
{
    FakeQueues queues;
    PrinterService *previous = SetPrinterService(&queues);
    const QString counterFile = PrintToPdfPrinterWithGlobalCounter();
    ASSERT_FALSE(counterFile.isEmpty());
    const QString lockFile = CounterFileLock::LockFileName(counterFile);
    const auto bytes = [&counterFile] { return FileBytes(counterFile); };
    const QByteArray before = bytes();
    FillList({{QStringLiteral("1"), QStringLiteral("@#GLOBAL#@")},
              {QStringLiteral("2"), QStringLiteral("@#GLOBAL#@")},
              {QStringLiteral("3"), QStringLiteral("@#GLOBAL#@")}});

    struct Case {
        const char *what;
        const char *from, *to;
    } const cases[] = {{"rows 5 to 2", "5", "2"}, {"rows 8 to 99", "8", "99"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WatchingNotifier watching;
        int looked = 0;
        watching.whileShown = [&] {
            ++looked;
            EXPECT_EQ(TextListCellPaint(1, 2, {}).Text, QStringLiteral("100"));
            EXPECT_FALSE(QFileInfo::exists(lockFile)) << "locked by the grid's repaint";
            EXPECT_EQ(bytes(), before) << "the grid's repaint marked the file";
        };
        printed.clear();
        panel.range = PrintRange::Area;
        panel.startValue = QLatin1String(c.from);
        panel.lastValue = QLatin1String(c.to);
        EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
        EXPECT_EQ(looked, 1);
        EXPECT_TRUE(printed.empty());
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(QFileInfo::exists(lockFile));
    }
    SetPrinterService(previous);
}

// A table-column field reads the row its label prints: the range's first
// row and on, as the column assignment beside it does, whatever the copies
// and their order.
TEST_F(PrintSheetsTest, AColumnFieldReadsTheRowsOfTheRange)
{
    std::vector<QStringList> rows;
    for (int r = 1; r <= 7; ++r)
        rows.push_back({QString::number(r), QStringLiteral("R%1").arg(r), QStringLiteral("C%1").arg(r)});
    FillList(rows);
    auto field = std::make_unique<TBMObject>(CurrentJob->Items(1));
    field->Name.clear();
    field->Group = 2;
    field->Lines = QStringList{QStringLiteral("@#TLC2#@")};
    field->Quantities = QStringList{QStringLiteral("1")};
    CurrentJob->AddObject(std::move(field));
    struct Case {
        const char *what;
        std::int32_t copies;
        std::uint8_t order;
        bool reverse;
        const char *rows;
    } const cases[] = {
        {"one copy", 1, 0, false, "R3 R4 R5"},
        {"two copies grouped", 2, 1, false, "R3 R3 R4 R4 R5 R5"},
        {"two copies ungrouped", 2, 0, false, "R3 R4 R5 R3 R4 R5"},
        {"reversed", 1, 0, true, "R5 R4 R3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        printed.clear();
        options->CopyCount = c.copies;
        options->PrintSortMode = c.order;
        options->ChangePrintOrder = c.reverse;
        TPrintRunInput in = Input(7);
        in.Range = PrintRange::Area;
        in.StartValue = 3;
        in.LastValue = 5;
        EXPECT_EQ(PrintSheets(device, in, QStringLiteral("Schild.qxf")).Result, OutputResult::Done);
        QStringList fields, columns;
        for (const Printed &p : printed)
            (p.text.startsWith(u'C') ? fields : columns) << p.text;
        EXPECT_EQ(columns.join(u' '), QLatin1String(c.rows));
        EXPECT_EQ(fields.join(u' ').replace(u'C', u'R'), QLatin1String(c.rows));
    }
    options->ChangePrintOrder = false;
    options->PrintSortMode = 0;
    options->CopyCount = 1;
    // Outside a run the field reads from row 1 again.
    EXPECT_EQ(ExpandedText(QStringLiteral("@#TLC2#@"), 1), QStringLiteral("C1"));
}

TEST_F(PrintSheetsTest, APanelValueThatIsNoNumberIsNamed)
{
    panel.range = PrintRange::Pages;
    panel.startValue = QStringLiteral("zwei");
    EXPECT_FALSE(PrintRunInputFromPanel(10).has_value());
    ASSERT_EQ(notifier.boxes().size(), 1u);
    EXPECT_TRUE(notifier.boxes().front().text.startsWith(QStringLiteral("(97001)")));
    EXPECT_TRUE(notifier.boxes().front().text.contains(QStringLiteral("(97003)"))) << notifier.boxes().front().text.toStdString();
}

TEST(PrintRunPageTest, CopyRectanglesFollowTheOutputTransform)
{
    const TScreenFactors saved = ScreenFactors;
    ScreenFactors.ScaleFactor = 0.01; // one pixel per millimetre
    ScreenFactors.OriginX = ScreenFactors.OriginY = 0;
    TMatrixObj m;
    m.LeftBorder = 1000;
    m.TopBorder = 500;
    m.ColumnGap = 200;
    m.RowGap = 100;
    m.SheetWidth = 10000;
    m.SheetLength = 8000;
    m.CopiesAcross = 2;
    m.CopiesDown = 2;
    TBMObject plate;
    plate.Width = 3000;
    plate.Height = 2000;
    struct Case {
        std::uint8_t transform;
        QRect first, second, third;
    };
    const Case cases[] = {
        {0, QRect(10, 5, 30, 20), QRect(42, 5, 30, 20), QRect(10, 26, 30, 20)},
        {1, QRect(60, 5, 30, 20), QRect(28, 5, 30, 20), QRect(60, 26, 30, 20)},
        {2, QRect(10, 55, 30, 20), QRect(42, 55, 30, 20), QRect(10, 34, 30, 20)},
        {4, QRect(60, 55, 30, 20), QRect(28, 55, 30, 20), QRect(60, 34, 30, 20)},
        // Turned: the label's sides, the distances and the borders change places.
        {3, QRect(5, 40, 20, 30), QRect(26, 40, 20, 30), QRect(5, 8, 20, 30)},
    };
    for (const Case &c : cases) {
        const std::vector<QRect> r = SheetCopyRects(m, plate, c.transform);
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(r[0], c.first) << int(c.transform);
        EXPECT_EQ(r[1], c.second) << int(c.transform);
        EXPECT_EQ(r[2], c.third) << int(c.transform);
    }
    ScreenFactors = saved;
}

TEST(PrintRunPageTest, TheLabelEndMarkerIsPlacedAndMirroredLikeTheCopies)
{
    const TScreenFactors saved = ScreenFactors;
    ScreenFactors.ScaleFactor = 1;
    ScreenFactors.OriginX = ScreenFactors.OriginY = 0;
    TLabelEndState marker;
    marker.MarkerX = 5; // tenths of a millimetre
    marker.MarkerY = 3;
    marker.MarkerSize = 10;
    marker.MarkerText = QStringLiteral("7");
    struct Case {
        std::uint8_t transform;
        TLabelEndPlacement place;
    };
    const Case cases[] = {
        {0, {50, 20, 0, false, false, 10000, 8000}},   {1, {50, 20, 0, true, false, 10000, 8000}},
        {2, {50, 20, 0, false, true, 10000, 8000}},    {4, {50, 20, 0, true, true, 10000, 8000}},
        {3, {20, 9950, 90, false, false, 0, 0}},        {5, {7980, 50, 270, false, false, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LabelEndMarkerPlace(marker, 10000, 8000, c.transform), c.place) << int(c.transform);

    // Drawn: layout 0 near the left edge, layout 1 near the right edge.
    ScreenFactors.ScaleFactor = 1;
    marker.MarkerX = 1;
    marker.MarkerY = 8;
    marker.MarkerSize = 20;
    marker.MarkerText = QStringLiteral("MMMM");
    for (const std::uint8_t transform : {std::uint8_t(0), std::uint8_t(1)}) {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TPaintCanvas canvas(image, CanvasKind::PrinterGraphic);
            PaintLabelEndMarker(canvas, marker, 400, 200, transform);
        }
        int minX = 400, maxX = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_GE(maxX, 0) << int(transform);
        if (transform == 0) {
            EXPECT_GE(minX, 10);
            EXPECT_LT(maxX, 200);
        } else {
            EXPECT_LE(maxX, 390);
            EXPECT_GT(minX, 200);
        }
    }
    ScreenFactors = saved;
}

class RecordingProgress : public TPrintProgress {
public:
    // Cancel after that many asks, or once the bar stands at cancelAt.
    int starts = 0, closes = 0, maximum = -1, position = 0, cancelAfter = -1, polls = 0, cancelAt = -1;
    QString caption, headline;
    void Start(int p, int max, const QString &h, const QString &c) override
    {
        ++starts;
        position = p;
        maximum = max;
        headline = h;
        caption = c;
    }
    void SetPosition(int p) override { position = p; }
    int GetPosition() const override { return position; }
    void SetAction(const QString &) override {}
    void SetHeadline(const QString &) override {}
    void ShowProgress() override {}
    void CloseProgress() override { ++closes; }
    bool CancelRequested() override
    {
        return (cancelAfter >= 0 && ++polls > cancelAfter) || (cancelAt >= 0 && position >= cancelAt);
    }
};

TEST_F(PrintSheetsTest, ProgressWindowFollowsThePagesAndItsCancelStopsTheRun)
{
    RecordingProgress progress;
    TPrintProgress *previous = SetProgressDlg(&progress);
    Rows(25);
    TPrintRunResult r = PrintSheets(device, Input(25), QString(), OnPrinter());
    EXPECT_EQ(r.Result, OutputResult::Done);
    EXPECT_EQ(progress.starts, 1);
    EXPECT_EQ(progress.maximum, 3);
    EXPECT_EQ(progress.position, 3);
    EXPECT_EQ(progress.closes, 1);
    EXPECT_TRUE(progress.caption.startsWith(QStringLiteral("(97250)"))) << progress.caption.toStdString();

    // Cancelled after the first page: the document ended as stopped; the
    // page it took counts.
    printed.clear();
    CurrentJob->PrintedCount = 0;
    progress.position = 0;
    progress.cancelAt = 1;
    r = PrintSheets(device, Input(25), QString(), OnPrinter());
    SetProgressDlg(previous);
    EXPECT_EQ(r.Result, OutputResult::Cancelled);
    EXPECT_EQ(r.Pages, 1);
    EXPECT_EQ(printed.size(), 10u);
    EXPECT_EQ(device.aborts, 1);
    EXPECT_EQ(CurrentJob->PrintedCount, 10);
    EXPECT_EQ(progress.closes, 2);
    EXPECT_EQ(CurrentJob->Count(), 2);
}

// A print stopped part way: the print counter goes on after the last label
// that went out, in the unit a completed print counts (a CNT5 field counts
// the copies of a label once), so the next print numbers none of them
// again; nothing out, it stays.
TEST_F(PrintSheetsTest, AStoppedPrintCountsTheLabelsThatWentOut)
{
    struct Case {
        const char *name;
        const char *field;
        int copies;
        int pagesOut; // -1: every page begun
        std::int32_t counted;
        std::uint8_t order = 0; // copy order "1,2,3 1,2,3"
    };
    const Case cases[] = {
        {"CNT4 ignoring its end, the first page out", "@#CNT4_1_10_1#@", 1, -1, 15 + 10},
        {"CNT3 adding the printed count", "@#CNT3_1_100000_1#@", 1, -1, 15 + 10},
        {"CNT5 counting copies once, grouped", "@#CNT5_1_0_1#@", 2, -1, 15 + 5, 1},
        // The first pass through the labels gave ten of them their values.
        {"CNT5, ungrouped", "@#CNT5_1_0_1#@", 2, -1, 15 + 10},
        {"FCNT", "@#FCNT3_4_1_10_1#@", 1, -1, 15 + 10},
        {"nothing out", "@#CNT4_1_10_1#@", 1, 0, 15},
    };
    CurrentJob->Items(1).Name.clear(); // its own text, not a column's
    const auto numbers = [this] {
        std::vector<long> r;
        for (const QString &t : Texts())
            r.push_back(t.toLong());
        return r;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CurrentJob->Items(1).Lines = QStringList{QString::fromLatin1(c.field)};
        options->CopyCount = c.copies;
        options->PrintSortMode = c.order;
        CurrentJob->PrintedCount = 15;
        device.pagesOut = c.pagesOut;
        RecordingProgress progress;
        progress.cancelAt = 1;
        TPrintProgress *shown = SetProgressDlg(&progress);
        Rows(25);
        printed.clear();
        const TPrintRunResult r = PrintSheets(device, Input(25), QString(), OnPrinter());
        SetProgressDlg(shown);
        EXPECT_EQ(r.Result, OutputResult::Cancelled);
        ASSERT_EQ(printed.size(), 10u);
        const std::vector<long> stopped = numbers();
        EXPECT_EQ(CurrentJob->PrintedCount, c.counted);

        device.pagesOut = -1;
        Rows(3);
        printed.clear();
        EXPECT_EQ(PrintSheets(device, Input(3), QString()).Result, OutputResult::Done);
        const std::vector<long> next = numbers();
        ASSERT_FALSE(next.empty());
        if (c.pagesOut == 0)
            EXPECT_EQ(next.front(), stopped.front()) << "the numbers nobody got come again";
        else
            EXPECT_GT(*std::min_element(next.begin(), next.end()), *std::max_element(stopped.begin(), stopped.end()));
    }
}

// Counter printing stopped part way: the print counter stands at the value
// of the last label out, so the next counter print starts after it, also
// where labels repeat a value (copies, "22;3") or the order leaves one out.
TEST_F(PrintSheetsTest, AStoppedCounterPrintEndsAtTheLastValueOut)
{
    struct Case {
        const char *name;
        std::vector<int> values; // the run's 25 labels
        const char *out;         // the first page's ten
        std::int32_t counter;
    };
    const auto from = [](int first, int copies) {
        std::vector<int> v;
        for (int x = first; int(v.size()) < 25; ++x)
            for (int c = 0; c < copies && v.size() < 25; ++c)
                v.push_back(x);
        return v;
    };
    std::vector<int> left = from(22, 1);
    left.erase(left.begin() + 2); // "24;#"
    left.push_back(47);
    std::vector<int> thrice = from(22, 1);
    thrice.insert(thrice.begin(), {22, 22});
    thrice.resize(25);
    const Case cases[] = {
        {"each value once", from(22, 1), "22 23 24 25 26 27 28 29 30 31", 31},
        {"two copies of each", from(22, 2), "22 22 23 23 24 24 25 25 26 26", 26},
        {"the first value three times", thrice, "22 22 22 23 24 25 26 27 28 29", 29},
        {"a value left out", left, "22 23 25 26 27 28 29 30 31 32", 32},
    };
    CurrentJob->Items(1).Name.clear();
    CurrentJob->Items(1).Lines = QStringList{QStringLiteral("@#CNT4_1_10_1#@")};
    struct Back {
        ~Back()
        {
            CounterPrintState() = TCounterPrintState();
            PaintFlags.CounterValueListActive = false;
            FieldContext().CounterValueList.clear();
        }
    } back;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CurrentJob->PrintedCount = 21;
        QStringList values;
        for (int v : c.values)
            values << QString::number(v);
        FieldContext().CounterValueList = values;
        PaintFlags.CounterValueListActive = true;
        CounterPrintState() = {true, 25, c.values.back()};
        RecordingProgress progress;
        progress.cancelAt = 1;
        TPrintProgress *shown = SetProgressDlg(&progress);
        Rows(25);
        printed.clear();
        TPrintRunInput in = Input(25);
        in.CounterPrint = true;
        in.CounterTotal = 25;
        const TPrintRunResult r = PrintSheets(device, in, QString(), OnPrinter());
        SetProgressDlg(shown);
        EXPECT_EQ(r.Result, OutputResult::Cancelled);
        EXPECT_EQ(Texts().join(u' ').toStdString(), c.out);
        EXPECT_EQ(CurrentJob->PrintedCount, c.counter);
    }
}

// A Cancel pressed after the output began but before this run started the
// window again, as after a click on Print: nothing is begun on the device.
TEST_F(PrintSheetsTest, ACancelBeforeTheRunStopsItBeforeTheDeviceBegins)
{
    RecordingProgress progress;
    progress.cancelAfter = 0;
    TPrintProgress *shown = SetProgressDlg(&progress);
    Rows(25);
    const TPrintRunResult r = PrintSheets(device, Input(25), QString(), OnPrinter());
    SetProgressDlg(shown);
    EXPECT_EQ(r.Result, OutputResult::Cancelled);
    EXPECT_EQ(device.begins, 0);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(CurrentJob->PrintedCount, 0);
    EXPECT_EQ(notifier.boxes().size(), 0u);
}

// The PDF printer writes its file page by page. A print stopped half way,
// killed (kill -9, a power cut) or cancelled, leaves the file of the print
// before it as it was; the next print removes what a killed one left behind
// at once and puts its whole file in place beside the earlier one.
TEST_F(PrintSheetsTest, AStoppedPdfPrintLeavesTheEarlierFileAndTheNextPrintCleansUp)
{
    FakeQueues queues;
    PrinterService *previous = SetPrinterService(&queues);
    CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    panel.range = PrintRange::All;
    const QString pdf = QDir(PdfOutputFolder()).filePath(QStringLiteral("Schild.pdf"));
    const QString next = QDir(PdfOutputFolder()).filePath(QStringLiteral("Schild 2.pdf"));
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto everyFile = [&] {
        return QDir(QFileInfo(pdf).path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QString work = PdfPrinterWorkFolder(QFileInfo(pdf).path());
    // Each a print of its own, as the output starts it: the next free name.
    const auto print = [] {
        OutputState().WrittenFiles.clear();
        return PrintJobToPrinter();
    };
    Rows(25);
    ASSERT_EQ(print(), OutputResult::Done);
    const QByteArray before = bytes(pdf);
    ASSERT_TRUE(before.startsWith("%PDF"));

    // A run stopped at page 100 of 300, its file half written.
    struct Stop final : public RecordingProgress {
        int signal = -1; // the parent's pipe: the child stalls there to be killed
        void SetPosition(int p) override
        {
            RecordingProgress::SetPosition(p);
            if (p != 100)
                return;
            if (signal < 0) {
                cancelAfter = 0;
                return;
            }
            (void)!::write(signal, "x", 1);
            for (;;)
                ::pause();
        }
    };
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "cancelled");
        Rows(3000);
        if (killed) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(ready[0]);
                Stop stop;
                stop.signal = ready[1];
                SetProgressDlg(&stop);
                print();
                ::_exit(1);
            }
            ::close(ready[1]);
            pollfd wait{ready[0], POLLIN, 0};
            char c = 0;
            const bool stalled = ::poll(&wait, 1, 120000) == 1 && ::read(ready[0], &c, 1) == 1;
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ::close(ready[0]);
            ASSERT_TRUE(stalled) << "the print did not reach page 100";
            // What the killed print left: its temporary file in the printer's
            // work folder.
            EXPECT_EQ(everyFile().join(u'|').toStdString(), QFileInfo(work).fileName().toStdString() + "|Schild.pdf");
            const QStringList left = QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            EXPECT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("^\\.Schild 2\\.pdf\\.ludex-[A-Za-z0-9]{6}$"))).size(), 1)
                << left.join(QLatin1Char(' ')).toStdString();
        } else {
            Stop stop;
            TPrintProgress *shown = SetProgressDlg(&stop);
            EXPECT_EQ(print(), OutputResult::Cancelled);
            SetProgressDlg(shown);
            // The killed print's file went with this one, and the emptied
            // work folder with it.
            EXPECT_EQ(everyFile(), QStringList{QStringLiteral("Schild.pdf")});
        }
        EXPECT_TRUE(bytes(pdf) == before) << "the file under the name is the earlier print's";
    }

    // The next print: the killed one's temporary goes, the whole file comes
    // beside the earlier one.
    Rows(25);
    EXPECT_EQ(print(), OutputResult::Done);
    SetPrinterService(previous);
    EXPECT_EQ(everyFile(), (QStringList{QStringLiteral("Schild 2.pdf"), QStringLiteral("Schild.pdf")}));
    EXPECT_TRUE(bytes(pdf) == before);
    QString why;
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(next, &why);
    ASSERT_TRUE(doc) << why.toStdString();
    EXPECT_TRUE(doc->Warnings().isEmpty()) << doc->Warnings().join(QLatin1Char(' ')).toStdString(); // nothing repaired
    EXPECT_EQ(doc->PageCount(), 3);
}

TEST_F(PrintSheetsTest, SelectionPrintsTheMarkedRowsAndGivesTheListBack)
{
    Rows(5);
    MarkTextListRow(2);
    MarkTextListRow(4);
    TLSaveList() = TextList();
    TPrintRunInput in = Input(5);
    in.Range = PrintRange::Selection;
    const TPrintRunResult r = PrintSheets(device, in, QString());
    EXPECT_EQ(r.Result, OutputResult::Done);
    EXPECT_EQ(Texts().join(QLatin1Char(' ')), QStringLiteral("R2 R4"));
    EXPECT_EQ(CurrentJob->PrintedCount, 2);
    EXPECT_FALSE(SelectionViewActive);
    EXPECT_EQ(TextList().RowCount(), 6);
    EXPECT_EQ(TextList().Cell(1, 5), QStringLiteral("R5"));
    EXPECT_GE(panel.textListRepaints, 1);
}

TEST_F(PrintSheetsTest, GlobalCountersActAtEveryPageChange)
{
    Rows(25);
    options->GlobalCounters[0].RunningValue = 7;
    options->GlobalCounters[0].StoredValue = 7;
    PainterHooks.DrawTrueTypeText = [this](TBMObject &header, bool) {
        printed.push_back({device.pages, header.XL, header.YL, header.Lines.value(0)});
        PaintFlags.GlobalCounterIncrementPending = true;
    };
    EXPECT_EQ(PrintSheets(device, Input(25), QString()).Result, OutputResult::Done);
    EXPECT_EQ(options->GlobalCounters[0].RunningValue, 9) << "three pages, two page changes";
    EXPECT_EQ(options->GlobalCounters[1].RunningValue, 2);

    // A pending restore puts the running values back to the stored ones.
    printed.clear();
    PainterHooks.DrawTrueTypeText = [this](TBMObject &header, bool) {
        printed.push_back({device.pages, header.XL, header.YL, header.Lines.value(0)});
        PaintFlags.GlobalCounterRestorePending = true;
    };
    options->GlobalCounters[0].RunningValue = 12;
    EXPECT_EQ(PrintSheets(device, Input(25), QString()).Result, OutputResult::Done);
    EXPECT_EQ(options->GlobalCounters[0].RunningValue, 7);
}

TEST_F(PrintSheetsTest, MaterialBackgroundAndPageFrame)
{
    TBMJob &job = *CurrentJob;
    job.Plate().Width = job.Plate().XR = 1000; // 100 x 100 pixels at 254 dpi
    job.Plate().Height = job.Plate().YR = 1000;
    job.Plate().BorderKind = 1;                // round labels
    job.PrinterLayout.MaterialWidth = 3000;
    job.PrinterLayout.MaterialLength = 2000;
    job.SurfaceColor = 0x0000FF;               // red
    job.EngraveBorderTolerance = 0;
    options->UseBackgroundPrint = true;
    options->UsePrintPageSize = true;
    Rows(2);
    ASSERT_EQ(PrintSheets(device, Input(2), QString(), OnPrinter()).Result, OutputResult::Done);
    const QImage &page = device.image;
    EXPECT_EQ(page.pixelColor(50, 50), QColor(Qt::red));   // inside the first label
    EXPECT_EQ(page.pixelColor(250, 150), QColor(Qt::red)); // the last position, printed or not
    EXPECT_EQ(page.pixelColor(3, 3), QColor(Qt::black));   // beside the round label
    EXPECT_EQ(page.pixelColor(0, 150), QColor(Qt::white)); // the page frame's outline
    EXPECT_EQ(page.pixelColor(299, 50), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(150, 199), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(350, 50), QColor(Qt::black)); // beyond the page
    EXPECT_EQ(page.pixelColor(50, 350), QColor(Qt::black));
}

TEST_F(PrintSheetsTest, TheMaterialPictureIsTiledOverEveryLabelOfEveryPage)
{
    TBMJob &job = *CurrentJob;
    job.Plate().Width = job.Plate().XR = 1000; // 100 x 100 pixels at 254 dpi
    job.Plate().Height = job.Plate().YR = 1000;
    job.PrinterLayout.MaterialWidth = 3000;
    job.PrinterLayout.MaterialLength = 2000;
    job.SurfaceColor = 0x0000FF;
    job.EngraveBorderTolerance = 0;
    // A relative name is found in the program folder.
    options->DirProgram = root.filePath(QStringLiteral("program"));
    QImage wood(8, 8, QImage::Format_RGB32);
    wood.fill(Qt::green);
    ASSERT_TRUE(wood.save(QDir(options->DirProgram).filePath(QStringLiteral("wood.png"))));
    job.SurfaceIsBitmap = 1;
    job.SurfaceBitmapName = QStringLiteral("wood.png");
    options->UseBackgroundPrint = true;
    Rows(8); // two pages of six
    // The first label of each page sees that page's background; the page
    // is then blanked, so the next page must paint its own.
    std::vector<QColor> pageColours;
    PainterHooks.DrawTrueTypeText = [&](TBMObject &header, bool) {
        if (printed.empty() || printed.back().page != device.pages) {
            pageColours.push_back(device.image.pixelColor(50, 50));
            device.image.fill(Qt::black);
        }
        printed.push_back({device.pages, header.XL, header.YL, header.Lines.value(0)});
    };
    ASSERT_EQ(PrintSheets(device, Input(8), QString(), OnPrinter()).Result, OutputResult::Done);
    EXPECT_EQ(device.pages, 2);
    EXPECT_EQ(printed.size(), 8u);
    EXPECT_EQ(pageColours, (std::vector<QColor>{QColor(Qt::green), QColor(Qt::green)}));
}

TEST_F(PrintSheetsTest, ModuleStripsPrintEveryLabelAtItsWidthPageByPage)
{
    TBMJob &job = *CurrentJob;
    job.PrinterLayout.MaterialWidth = 15000;
    job.PrinterLayout.MaterialLength = 3000;
    FillList({{QStringLiteral("1"), QStringLiteral("R1"), QStringLiteral("40")},
              {QStringLiteral("2"), QStringLiteral("R2"), QStringLiteral("60")},
              {QStringLiteral("3"), QStringLiteral("R3"), QStringLiteral("50")}});
    LabelEndState().ModuleLengthColumn = 2;
    OutputState().ModulePrintActive = true;
    TBMObject &text = job.Items(1);
    text.UXL = text.XL;
    text.UXR = text.XR;
    text.UYL = text.YL;
    text.UYR = text.YR;
    const bool centerLine = options->ModuleCenterLine, lineAtEnd = options->ModuleLineAtEnd;
    SheetRunState().ModuleRunStart = 1;
    SheetRunState().ModuleRunEnd = 4;
    struct Case {
        std::int32_t copies;
        int pages;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}}) {
        printed.clear();
        options->CopyCount = c.copies;
        TPrintRunInput in = Input(3);
        in.Range = PrintRange::Area;
        in.StartValue = 1;
        in.LastValue = 3;
        const TPrintRunResult r = PrintSheets(device, in, QString());
        EXPECT_EQ(r.Result, OutputResult::Done);
        EXPECT_EQ(device.pages, c.pages);
        ASSERT_EQ(printed.size(), std::size_t(3 * c.copies)) << c.copies;
        for (int page = 0; page < c.pages; ++page) {
            // 40 mm: the text scaled by 0.8 from x = 0; then 60 mm after
            // the first strip; then 50 mm after both.
            const Printed *p = &printed[std::size_t(page * 3)];
            EXPECT_EQ(p[0].x, 400) << page;
            EXPECT_EQ(p[1].x, 4000 + 600) << page;
            EXPECT_EQ(p[2].x, 10000 + 500) << page;
            EXPECT_EQ(p[0].page, page + 1);
            EXPECT_EQ(p[0].text, QStringLiteral("R1"));
            EXPECT_EQ(p[2].text, QStringLiteral("R3"));
        }
        // The job is as before.
        EXPECT_EQ(job.Plate().Width, 5000);
        EXPECT_EQ(job.Items(1).XL, 500);
        EXPECT_EQ(job.Items(1).XR, 4500);
        EXPECT_EQ(SheetMatrix, TMatrixObj());
        EXPECT_EQ(options->ModuleCenterLine, centerLine);
        EXPECT_EQ(options->ModuleLineAtEnd, lineAtEnd);
    }
}

TEST_F(PrintSheetsTest, MultiMatrixPagesOnAGridAndFromThePositionList)
{
    TBMJob &job = *CurrentJob;
    TPrinterLayout &l = job.PrinterLayout;
    SetMultiMatrixSwitch(l, true);
    l.MultiMatrixWidth = 25000;
    l.MultiMatrixLength = 16000;
    struct Case {
        bool grid;
        int rows;
        int pages;
        std::vector<int> perPage;
    };
    const Case cases[] = {
        {true, 50, 3, {20, 20, 10}},
        {true, 40, 2, {20, 20}}, // no empty page after a full one
        {false, 50, 3, {20, 20, 10}},
        {false, 40, 2, {20, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.grid ? "grid " : "list ") << c.rows);
        SetAutoGridSwitch(l, c.grid);
        l.MatrixPerPageX = 2;
        l.MatrixPerPageY = 1;
        l.MultiMatrixPos = 2;
        job.MatrixTextList1 = c.grid ? QStringList{QStringLiteral("12000")} : QStringList{QStringLiteral("0"), QStringLiteral("12000")};
        job.MatrixTextList2 = c.grid ? QStringList{QStringLiteral("0")} : QStringList{QStringLiteral("0"), QStringLiteral("0")};
        printed.clear();
        CurrentJob->PrintedCount = 0;
        Rows(c.rows);
        const TPrintRunResult r = PrintSheets(device, Input(c.rows), QString());
        EXPECT_EQ(r.Result, OutputResult::Done);
        EXPECT_EQ(device.pages, c.pages);
        std::vector<int> perPage(std::size_t(c.pages), 0);
        for (const Printed &p : printed)
            if (p.page >= 1 && p.page <= c.pages)
                ++perPage[std::size_t(p.page - 1)];
        EXPECT_EQ(perPage, c.perPage);
        // Label 11 is the first of the second matrix, 120 mm to the right.
        ASSERT_GE(printed.size(), 11u);
        EXPECT_EQ(printed[10].x, 500 + 12000);
        EXPECT_EQ(printed[10].text, QStringLiteral("R11"));
        EXPECT_EQ(printed[20].x, 500);
        EXPECT_EQ(CurrentJob->PrintedCount, c.rows);
        EXPECT_EQ(CurrentJob->Count(), 2);
    }
}

TEST_F(PrintSheetsTest, SavesTheJobAfterPrintingWhenAsked)
{
    Rows(3);
    CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
    options->SaveJobOnPrinting = true;
    options->SaveBackup = true;
    EXPECT_EQ(PrintSheets(device, Input(3), QString(), OnPrinter()).Result, OutputResult::Done);
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("Schild.qxf"))));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("Schild.bak"))));

    // The PDF output's runs save nothing here; nor does a print not asked to.
    QFile::remove(root.filePath(QStringLiteral("Schild.qxf")));
    EXPECT_EQ(PrintSheets(device, Input(3), QString()).Result, OutputResult::Done);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("Schild.qxf"))));
    options->SaveJobOnPrinting = false;
    EXPECT_EQ(PrintSheets(device, Input(3), QString(), OnPrinter()).Result, OutputResult::Done);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("Schild.qxf"))));
}

// Saved on printing once the run gave back what it changed: a Selection's
// file holds the whole list, not the marked rows the run printed.
TEST_F(PrintSheetsTest, ASelectionSavedOnPrintingKeepsTheWholeListInTheFile)
{
    Rows(5);
    MarkTextListRow(2);
    MarkTextListRow(4);
    TLSaveList() = TextList();
    CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
    options->SaveJobOnPrinting = true;
    options->SaveBackup = false;
    TPrintRunInput in = Input(5);
    in.Range = PrintRange::Selection;
    const TPrintRunResult r = PrintSheets(device, in, QString(), OnPrinter());
    options->SaveJobOnPrinting = false;
    ASSERT_EQ(r.Result, OutputResult::Done);
    EXPECT_EQ(Texts().join(QLatin1Char(' ')), QStringLiteral("R2 R4"));
    EXPECT_EQ(CurrentJob->Saved, 1);
    TBMJob read;
    read.FileName = CurrentJob->FileName;
    ASSERT_TRUE(LoadFromFile(read));
    EXPECT_EQ(read.PrintedCount, 2);
    EXPECT_EQ(TLSaveList().RowCount(), 6);
    EXPECT_EQ(TLSaveList().Cell(1, 3), QStringLiteral("R3"));
    EXPECT_EQ(TLSaveList().Cell(1, 5), QStringLiteral("R5"));
}

TEST_F(PrintSheetsTest, TheControlPrintToFileWritesIntoThePrintedFolder)
{
    FakeQueues queues;
    PrinterService *previous = SetPrinterService(&queues);
    PrintRunClock() = [] { return QDateTime(QDate(2024, 3, 3), QTime(14, 5, 9)); };
    Rows(12);
    CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
    CurrentJob->PrinterName = QStringLiteral("Halle 3"); // not installed: not used for the file
    options->PrintVarDir = root.filePath(QStringLiteral("var"));
    options->ControlPrintToFile = true;
    OutputState().ControlPrintRun = true;
    EXPECT_EQ(PrintJobToPrinter(), OutputResult::Done);
    const QString file = root.filePath(QStringLiteral("var/Printed/03-03-2024 14-05-09 Schild.pdf"));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray data = pdf.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    EXPECT_EQ(data.count("/Type /Page\n") + data.count("/Type /Page "), 2);
    EXPECT_FALSE(QFileInfo::exists(QDir(PdfOutputFolder()).filePath(QStringLiteral("Schild.pdf"))));

    // The two-colour run always prints on the job's printer.
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    CurrentJob->PrintedCount = 0;
    EXPECT_EQ(PrintPagesOnJobPrinter(), OutputResult::Done);
    EXPECT_TRUE(QFileInfo::exists(QDir(PdfOutputFolder()).filePath(QStringLiteral("Schild.pdf"))));
    EXPECT_EQ(panel.printed, QStringLiteral("12"));
    EXPECT_EQ(panel.materialLayoutViews, 1);
    EXPECT_EQ(panel.singleLabelViews, 1);
    EXPECT_FALSE(PaintFlags.PrinterOutputActive);
    PrintRunClock() = nullptr;
    SetPrinterService(previous);
}


// Global counters, the reset counter and the scan value printed on a
// printer through the output dispatcher: every label its own number, the
// counters written back when the print is done, going on from print to
// print; a counter file that cannot be read stops the print before the
// printer is given anything.
class PrinterCountersTest : public PrintSheetsTest {
protected:
    FakeQueues queues;
    PrinterService *previous = nullptr;
    QString counterFile;

    void SetUp() override
    {
        PrintSheetsTest::SetUp();
        previous = SetPrinterService(&queues);
        TBMJob &job = *CurrentJob;
        job.FileName = root.filePath(QStringLiteral("Schild.qxf"));
        job.PrinterName = QString::fromLatin1(PdfPrinterName);
        job.OutputMode = OutputMode::Printers;
        job.Items(1).Name.clear(); // its own text, not a column's
        panel.range = PrintRange::All;
        OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); };
        const QString folder = root.filePath(QStringLiteral("counters"));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < GlobalCounterCount; ++i) {
            options->GlobalCounters[std::size_t(i)].Name =
                i == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("Counter %1").arg(i);
            options->GlobalCounters[std::size_t(i)].Folder = folder;
        }
        counterFile = QDir(folder).filePath(QStringLiteral("GLOBAL.ini"));
        PainterHooks.DrawTrueTypeText = [this](TBMObject &header, bool) { printed.push_back({0, 0, 0, header.Lines.value(0)}); };
        Rows(3);
    }
    void TearDown() override
    {
        SetPrinterService(previous);
        PrintSheetsTest::TearDown();
    }
    void Field(const QString &text) { CurrentJob->Items(1).Lines = QStringList{text}; }
    void StoreCounter(int value)
    {
        QFile f(counterFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[COUNTER]\r\nCOUNTER=%1\r\n").arg(value).toLatin1());
    }
    QString StoredCounter() const
    {
        QFile f(counterFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("COUNTER=(-?\\d+)")).match(QString::fromLatin1(f.readAll()));
        return m.captured(1);
    }
    QString PrintOnce()
    {
        printed.clear();
        OutputState().WrittenFiles.clear();
        EXPECT_EQ(OutputJob(false), OutputResult::Done);
        return Texts().join(QLatin1Char(' '));
    }
    QStringList PdfFiles() const
    {
        return QDir(PdfOutputFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }
};

TEST_F(PrinterCountersTest, EveryLabelTakesItsOwnNumberAndTheNextPrintGoesOn)
{
    struct Case {
        const char *name;
        QString field;
        const char *first, *second, *stored;
        std::int32_t start = 500;
    };
    const Case cases[] = {
        {"global counter", QStringLiteral("@#GLOBAL#@"), "501 502 503", "504 505 506", "506"},
        // The counter's value is 32 bits: past the largest comes the smallest.
        {"global counter at its end", QStringLiteral("@#GLOBAL#@"), "2147483646 2147483647 -2147483648",
         "-2147483647 -2147483646 -2147483645", "-2147483645", 2147483645},
        {"reset counter", QStringLiteral("@#CNT4_005_:#1#d100:00#31.12.99#001_1#@"), "006 007 008", "009 010 011", "500"},
        {"scan value", QStringLiteral("@#SCANVAR#@"), "A-4711 A-4711 A-4711", "A-4711 A-4711 A-4711", "500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreCounter(c.start);
        Field(c.field);
        FieldContext().ScanValue = QStringLiteral("A-4711");
        EXPECT_EQ(PrintOnce().toStdString(), c.first);
        EXPECT_EQ(PrintOnce().toStdString(), c.second);
        EXPECT_EQ(StoredCounter().toStdString(), c.stored);
        EXPECT_EQ(notifier.boxes().size(), 0u);
    }
}

TEST_F(PrinterCountersTest, AnUnreadableCounterFileStopsThePrintBeforeAnythingIsPrinted)
{
    Field(QStringLiteral("@#GLOBAL#@"));
    // A link that leads nowhere: a share that is not mounted.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone/GLOBAL.ini")), counterFile));
    EXPECT_EQ(OutputJob(false), OutputResult::Failed);
    ASSERT_EQ(notifier.boxes().size(), 1u);
    EXPECT_TRUE(notifier.boxes().front().text.contains(counterFile)) << notifier.boxes().front().text.toStdString();
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(PdfFiles().isEmpty()) << PdfFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(CurrentJob->PrintedCount, 0);
    EXPECT_TRUE(QFileInfo(counterFile).isSymLink());
}

// A counter file that is there but holds no readable value stops the print
// as a damaged value does: the file named, nothing printed, the file as it
// was; never a new counter at 1.
TEST_F(PrinterCountersTest, ACounterFileWithoutAReadableValueStopsThePrint)
{
    Field(QStringLiteral("@#GLOBAL#@"));
    const QString text = QStringLiteral("[COUNTER]\r\nCOUNTER=900\r\n");
    QByteArray utf16NoMark; // little-endian, as another editor saves it
    for (const QChar c : text)
        utf16NoMark.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"only the in-use mark", "[COUNTER]\r\nINUSE=0\r\n"},
        {"NUL bytes", QByteArray(64, '\0')},
        {"UTF-16 without its mark", utf16NoMark},
        {"a value that is no number", "[COUNTER]\r\nCOUNTER=abc\r\n"},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        {
            QFile f(counterFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        printed.clear();
        notifier.clear();
        EXPECT_EQ(OutputJob(false), OutputResult::Failed);
        ASSERT_EQ(notifier.boxes().size(), 1u);
        EXPECT_TRUE(notifier.boxes().front().text.contains(counterFile)) << notifier.boxes().front().text.toStdString();
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(PdfFiles().isEmpty()) << PdfFiles().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(CurrentJob->PrintedCount, 0);
        QFile f(counterFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
    // Saved as Unicode with its mark, the file is read as the text it is.
    {
        QFile f(counterFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("\xFF\xFE") + utf16NoMark);
    }
    notifier.clear();
    EXPECT_EQ(PrintOnce().toStdString(), "901 902 903");
    EXPECT_EQ(StoredCounter().toStdString(), "903");
}

// Each counter named on a label takes its own next number; one named twice
// on a label prints the same number twice and counts once.
TEST_F(PrinterCountersTest, EveryCounterOnALabelCountsOncePerLabel)
{
    options->GlobalCounters[1].Name = QStringLiteral("Other");
    const QString otherFile = QDir(options->GlobalCounters[1].Folder).filePath(QStringLiteral("Other.ini"));
    struct Case {
        const char *name;
        QString line;
        QString (*label)(int global, int other);
        int otherStep; // how far Other counts per label
    };
    const Case cases[] = {
        {"two counters", QStringLiteral("@#GLOBAL#@-@#GC_Other#@"),
         [](int g, int o) { return QStringLiteral("%1%2").arg(g).arg(o); }, 1},
        {"one counter twice", QStringLiteral("@#GLOBAL#@@#TEXT0_/#@@#GLOBAL#@"),
         [](int g, int) { return QStringLiteral("%1/%1").arg(g); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreCounter(500);
        {
            QFile f(otherFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[COUNTER]\r\nCOUNTER=900\r\n");
        }
        for (TGlobalCounterValues &counter : options->GlobalCounters)
            counter.Loaded = false;
        Field(c.line);
        Rows(5);
        QStringList expected, all;
        for (int print = 0; print < 3; ++print) {
            QStringList labels;
            for (int k = 1; k <= 5; ++k) {
                const int n = 5 * print + k;
                labels << c.label(500 + n, 900 + n * c.otherStep);
            }
            const QString got = PrintOnce();
            EXPECT_EQ(got.toStdString(), labels.join(QLatin1Char(' ')).toStdString()) << "print " << print + 1;
            all << got.split(QLatin1Char(' '));
        }
        all.removeDuplicates();
        EXPECT_EQ(all.size(), 15);
        EXPECT_EQ(StoredCounter().toStdString(), "515");
        TGlobalCounterValues other = options->GlobalCounters[1];
        ReadGlobalCounterFile(other, false);
        EXPECT_EQ(other.StoredValue, c.otherStep ? 915 : 900);
    }
}

// A counter field typed into a text-list cell counts per label as the same
// field in a variable text does: never the one number the file already
// holds on every label.
TEST_F(PrinterCountersTest, ACounterFieldInATextListCellNumbersEveryLabel)
{
    struct Case {
        const char *name;
        QString cell;
        QString (*label)(int n);
        bool columnField = false; // read by a table-column field, not a column assignment
    };
    const Case cases[] = {
        {"the field alone", QStringLiteral("@#GLOBAL#@"), [](int n) { return QString::number(n); }},
        {"among other fields", QStringLiteral("@#TEXT0_No. #@@#GLOBAL#@@#TEXT0_-A#@"),
         [](int n) { return QStringLiteral("No. %1-A").arg(n); }},
        {"a table-column field", QStringLiteral("@#TEXT0_No. #@@#GLOBAL#@"),
         [](int n) { return QStringLiteral("No. %1").arg(n); }, true},
    };
    int next = 501;
    StoreCounter(500);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.columnField) {
            CurrentJob->Items(1).Name.clear();
            Field(QStringLiteral("@#TLC1#@"));
        } else {
            CurrentJob->Items(1).Name = QStringLiteral("1"); // filled from column 1
        }
        std::vector<QStringList> rows;
        for (int r = 1; r <= 5; ++r)
            rows.push_back({QString::number(r), c.cell});
        FillList(rows);
        QStringList expected;
        for (int k = 0; k < 5; ++k)
            expected << c.label(next + k);
        EXPECT_EQ(PrintOnce().toStdString(), expected.join(QLatin1Char(' ')).toStdString());
        next += 5;
        EXPECT_EQ(StoredCounter().toStdString(), QByteArray::number(next - 1).toStdString());
        // The grid still shows the cell's current value.
        EXPECT_EQ(GetTextListCellText(1, 1).toStdString(), c.label(next - 1).toStdString());
    }
}

// A label counter in every cell of a column counts per label as the same
// field in a variable text does, print after print, whether the label reads
// the cell through a column assignment or a table-column field; a run
// anchored on one cell keeps the numbers of its rows.
TEST_F(PrinterCountersTest, ALabelCounterInTextListCellsNumbersEveryLabel)
{
    const QString counter = QStringLiteral("@#CNT4_1_10_1#@");
    struct Case {
        const char *name;
        bool anchored;
        bool columnField;
    };
    for (const Case c : {Case{"in every cell", false, false}, Case{"an anchored run", true, false},
                         Case{"in every cell, a table-column field", false, true},
                         Case{"an anchored run, a table-column field", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.columnField) {
            CurrentJob->Items(1).Name.clear();
            Field(QStringLiteral("@#TLC1#@"));
        } else {
            CurrentJob->Items(1).Name = QStringLiteral("1"); // filled from column 1
        }
        CurrentJob->PrintedCount = 0;
        std::vector<QStringList> rows;
        for (int r = 1; r <= 5; ++r)
            rows.push_back({QString::number(r), r == 1 || !c.anchored ? counter : QStringLiteral("@#AT1#@")});
        FillList(rows);
        EXPECT_EQ(PrintOnce().toStdString(), "1 2 3 4 5");
        EXPECT_EQ(PrintOnce().toStdString(), "6 7 8 9 10");
        EXPECT_EQ(CurrentJob->PrintedCount, 10);
    }
}

// A counter lock left by a process of this workstation that is gone is
// broken at once, whatever stands in its break file's place: the print goes
// on without a wait box.
TEST_F(PrinterCountersTest, AStaleLockIsBrokenWhateverStandsInItsBreakFilesPlace)
{
    Field(QStringLiteral("@#GLOBAL#@"));
    StoreCounter(500);
    const QString lock = CounterFileLock::LockFileName(counterFile);
    const QString breakFile = lock + QStringLiteral(".break");
    const std::pair<const char *, std::function<bool()>> cases[] = {
        {"fifo", [&] { return ::mkfifo(QFile::encodeName(breakFile).constData(), 0600) == 0; }},
        {"folder", [&] { return QDir().mkdir(breakFile); }},
        // Dated a day ahead: its date never makes it old.
        {"a break file from the future of a breaker that is gone",
         [&] {
             QFile f(breakFile);
             return f.open(QIODevice::WriteOnly)
                    && f.write("host=" + CounterFileLock::ThisProcess().host.toUtf8() + "\npid=999999999\nstart=\n") > 0
                    && f.setFileTime(QDateTime::currentDateTimeUtc().addDays(1), QFileDevice::FileModificationTime);
         }},
    };
    const char *expected[] = {"501 502 503", "504 505 506", "507 508 509"};
    int k = 0;
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        {
            QFile f(lock);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("host=" + CounterFileLock::ThisProcess().host.toUtf8() + "\npid=999999999\nstart=\ntoken=dead\n");
        }
        ASSERT_TRUE(make());
        notifier.clear();
        notifier.answer(MessageButton::Cancel); // a wait box would give up
        EXPECT_EQ(PrintOnce().toStdString(), expected[k++]);
        EXPECT_EQ(notifier.count(), 0u);
        EXPECT_FALSE(QFileInfo::exists(breakFile));
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
    EXPECT_EQ(StoredCounter().toStdString(), "509");
}

// A print to the PDF printer stopped after its first page: its file is never
// placed, so nothing went out and the numbers come back, the counter file as
// read, for the global counter and the reset counter alike, the print
// counter as it was. A print stopped before its first page (a panel value
// that is no number, after the counter was read) gives them back too. (A
// queue keeps the pages it got: CupsPrintTest.)
TEST_F(PrinterCountersTest, NumbersOfAPdfPrintStoppedBeforeItsFileIsPlacedComeBack)
{
    const QString global = QStringLiteral("@#GLOBAL#@");
    const QString reset = QStringLiteral("@#CNT4_005_:#1#d100:00#31.12.99#001_1#@");
    struct Case {
        const char *name;
        QString field;
        const char *startLabel;
        const char *stopped, *next, *stored;
    };
    const Case cases[] = {
        {"global counter, stopped after the first page", global, "1",
         "501 502 503 504 505 506 507 508 509 510", "501 502 503", "503"},
        {"reset counter, stopped after the first page", reset, "1",
         "006 007 008 009 010 011 012 013 014 015", "006 007 008", "500"},
        {"global counter, stopped before the first page", global, "x", "", "501 502 503", "503"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreCounter(500);
        Field(c.field);
        CurrentJob->PrintedCount = 7;
        Rows(25); // three pages of ten
        RecordingProgress progress;
        progress.cancelAt = 1;
        TPrintProgress *shown = SetProgressDlg(&progress);
        panel.startLabel = QString::fromLatin1(c.startLabel);
        printed.clear();
        EXPECT_EQ(OutputJob(false), OutputResult::Cancelled);
        SetProgressDlg(shown);
        panel.startLabel = QStringLiteral("1");
        EXPECT_EQ(Texts().join(QLatin1Char(' ')).toStdString(), c.stopped);
        EXPECT_EQ(StoredCounter().toStdString(), "500");
        EXPECT_EQ(CurrentJob->PrintedCount, 7);
        EXPECT_TRUE(PdfFiles().isEmpty()) << PdfFiles().join(u' ').toStdString();
        Rows(3);
        EXPECT_EQ(PrintOnce().toStdString(), c.next);
        EXPECT_EQ(StoredCounter().toStdString(), c.stored);
        notifier.clear();
        for (const QString &f : PdfFiles())
            QFile::remove(QDir(PdfOutputFolder()).filePath(f));
    }
}

// A global counter with copies: copies of a label share its number unless
// the counter counts copies, in either copy order; different labels never
// share one, no number is skipped, whatever the start label and the sheet,
// and the file holds the last number issued, so the next print goes on.
TEST_F(PrinterCountersTest, CopiesShareTheirLabelsNumberAndNoLabelSharesAnothers)
{
    Field(QStringLiteral("@#GLOBAL#@"));
    options->CopyCount = 3;
    struct Sheet {
        const char *name;
        std::int32_t width, length;
    };
    for (const Sheet sheet : {Sheet{"one label a sheet", 5000, 3000}, Sheet{"2 x 4", 10000, 12000}})
        for (const std::uint8_t order : {std::uint8_t(0), std::uint8_t(1)})
            for (const bool countCopies : {false, true})
                for (const char *startLabel : {"1", "5"}) {
                    SCOPED_TRACE(testing::Message() << sheet.name << ", order " << int(order) << ", COUNTCOPIES "
                                                    << countCopies << ", start label " << startLabel);
                    CurrentJob->PrinterLayout.MaterialWidth = sheet.width;
                    CurrentJob->PrinterLayout.MaterialLength = sheet.length;
                    options->PrintSortMode = order;
                    panel.startLabel = QString::fromLatin1(startLabel);
                    {
                        QFile f(counterFile);
                        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                        f.write(QByteArray("[COUNTER]\r\nCOUNTER=100\r\n[OPTIONS]\r\nCOUNTCOPIES=")
                                + (countCopies ? "1" : "0") + "\r\n");
                    }
                    int last = 100;
                    for (int print = 1; print <= 2; ++print) {
                        QStringList expected;
                        for (int k = 0; k < 9; ++k) {
                            const int label = order == 1 ? k / 3 : k % 3;
                            expected << QString::number(last + 1 + (countCopies ? k : label));
                        }
                        last += countCopies ? 9 : 3;
                        EXPECT_EQ(PrintOnce().toStdString(), expected.join(u' ').toStdString()) << "print " << print;
                        EXPECT_EQ(StoredCounter().toStdString(), QByteArray::number(last).toStdString());
                    }
                    EXPECT_EQ(notifier.boxes().size(), 0u);
                    notifier.clear();
                }
    panel.startLabel = QStringLiteral("1");
}

// A copies counter (kind 5) with copies: the copies of a label share its
// value and different labels never do, in either copy order, whatever the
// start label and the sheet; the next print goes on after the last label.
TEST_F(PrinterCountersTest, CopiesOfALabelShareItsCopiesCounterInEitherOrder)
{
    Field(QStringLiteral("@#CNT5_1_0_1#@"));
    options->CopyCount = 3;
    Rows(10);
    struct Sheet {
        const char *name;
        std::int32_t width, length;
    };
    for (const Sheet sheet : {Sheet{"one label a sheet", 5000, 3000}, Sheet{"2 x 4", 10000, 12000}})
        for (const std::uint8_t order : {std::uint8_t(0), std::uint8_t(1)})
            for (const char *startLabel : {"1", "5"}) {
                SCOPED_TRACE(testing::Message() << sheet.name << ", order " << int(order) << ", start label "
                                                << startLabel);
                CurrentJob->PrinterLayout.MaterialWidth = sheet.width;
                CurrentJob->PrinterLayout.MaterialLength = sheet.length;
                options->PrintSortMode = order;
                panel.startLabel = QString::fromLatin1(startLabel);
                CurrentJob->PrintedCount = 0;
                for (int print = 0; print < 2; ++print) {
                    QStringList expected;
                    for (int k = 0; k < 30; ++k)
                        expected << QString::number(1 + 10 * print + (order == 1 ? k / 3 : k % 10));
                    EXPECT_EQ(PrintOnce().toStdString(), expected.join(u' ').toStdString()) << "print " << print + 1;
                }
                EXPECT_EQ(CurrentJob->PrintedCount, 20);
                EXPECT_EQ(notifier.boxes().size(), 0u);
                notifier.clear();
            }
    panel.startLabel = QStringLiteral("1");
}

// A formatted counter and the label counters go on from the print counter
// once: the next print starts after the last value the previous one put on
// a label, with copies of a copies counter (kind 5) on the label too.
TEST_F(PrinterCountersTest, LabelCountersGoOnFromPrintToPrintWithoutAValueTwice)
{
    struct Case {
        const char *name;
        QString field;
        int rows, copies;
        const char *first, *second;
        std::int32_t printed; // the print counter after both
        const char *startLabel = "1";
    };
    const Case cases[] = {
        {"formatted counter", QStringLiteral("@#FCNT4_4_1_0_1#@"), 6, 1, "0001 0002 0003 0004 0005 0006",
         "0007 0008 0009 0010 0011 0012", 12},
        {"formatted counter of kind 0", QStringLiteral("@#FCNT3_0_1_0_1#@"), 3, 1, "001 002 003", "004 005 006", 6},
        {"label counter beside a copies counter", QStringLiteral("@#CNT4_1_0_1#@@#TEXT0_/#@@#CNT5_1_0_1#@"), 3, 3,
         "1/1 2/1 3/1 4/2 5/2 6/2 7/3 8/3 9/3", "10/10 11/10 12/10 13/11 14/11 15/11 16/12 17/12 18/12", 18},
        {"copies counter alone", QStringLiteral("@#CNT5_1_0_1#@"), 3, 3, "1 1 1 2 2 2 3 3 3", "4 4 4 5 5 5 6 6 6", 6},
        {"label counter of kind 3 without an end", QStringLiteral("@#CNT3_1_0_1#@"), 10, 1, "1 2 3 4 5 6 7 8 9 10",
         "11 12 13 14 15 16 17 18 19 20", 20},
        // The empty positions in front of the start label are no labels.
        {"label counter from label 5", QStringLiteral("@#CNT4_1_0_1#@"), 3, 1, "1 2 3", "4 5 6", 6, "5"},
        {"formatted counter from label 5", QStringLiteral("@#FCNT4_4_1_0_1#@"), 3, 1, "0001 0002 0003",
         "0004 0005 0006", 6, "5"},
    };
    options->PrintSortMode = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CurrentJob->PrintedCount = 0;
        options->CopyCount = c.copies;
        panel.startLabel = QString::fromLatin1(c.startLabel);
        Rows(c.rows);
        Field(c.field);
        EXPECT_EQ(PrintOnce().toStdString(), c.first);
        EXPECT_EQ(PrintOnce().toStdString(), c.second);
        EXPECT_EQ(CurrentJob->PrintedCount, c.printed);
        EXPECT_EQ(notifier.boxes().size(), 0u);
    }
    panel.startLabel = QStringLiteral("1");
}

// A print moves the job's counters (the print counter the label counters go
// on from, a reset counter's field): the job is changed, so that Open, New
// and closing ask to save it, else the next print repeats those numbers.
// Saved on printing, the file holds them and nothing is left to ask.
TEST_F(PrinterCountersTest, APrintThatMovedTheJobsCountersLeavesItChangedOrSavesIt)
{
    struct Case {
        const char *name;
        QString field;
        std::int32_t printed; // the print counter after the print
    };
    const Case cases[] = {
        {"label counter", QStringLiteral("@#CNT4_1_0_1#@"), 3},
        {"formatted label counter", QStringLiteral("@#FCNT4_4_1_0_1#@"), 3},
        {"counter of kind 3", QStringLiteral("@#CNT3_1_0_1#@"), 3},
        {"reset counter", QStringLiteral("@#CNT4_005_:#1#d100:00#31.12.99#001_1#@"), 3},
        {"no counter", QStringLiteral("plain"), 3},
    };
    const QString file = CurrentJob->FileName;
    for (const bool saveOnPrinting : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (saveOnPrinting ? ", saved on printing" : ""));
            CurrentJob->PrintedCount = 0;
            Field(c.field);
            options->SaveJobOnPrinting = false;
            ASSERT_TRUE(SaveToFile(*CurrentJob, QString()));
            ASSERT_EQ(CurrentJob->Saved, 1);
            options->SaveJobOnPrinting = saveOnPrinting;
            PrintOnce();
            options->SaveJobOnPrinting = false;
            EXPECT_EQ(CurrentJob->PrintedCount, c.printed);
            EXPECT_EQ(CurrentJob->Saved, saveOnPrinting ? 1 : 0);
            TBMJob read;
            read.FileName = file;
            ASSERT_TRUE(LoadFromFile(read));
            EXPECT_EQ(read.PrintedCount, saveOnPrinting ? c.printed : 0);
            ASSERT_GE(read.Count(), 2);
            // The file holds the job's own lines as the print left them (a
            // reset counter's field with its new value), not a label's text.
            EXPECT_EQ(read.Items(1).Lines.value(0).toStdString(),
                      (saveOnPrinting ? CurrentJob->Items(1).Lines.value(0) : c.field).toStdString());
        }
    // A print refused before anything went out leaves the job as saved.
    Field(QStringLiteral("@#CNT4_1_0_1#@"));
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString()));
    const std::int32_t before = CurrentJob->PrintedCount;
    panel.range = PrintRange::Area;
    panel.startValue = QStringLiteral("5");
    panel.lastValue = QStringLiteral("9");
    notifier.clear();
    EXPECT_NE(OutputJob(false), OutputResult::Done);
    panel.range = PrintRange::All;
    EXPECT_EQ(CurrentJob->PrintedCount, before);
    EXPECT_EQ(CurrentJob->Saved, 1);
}

// A print that would take the print counter past the largest 32-bit value
// is refused before anything: never clamped, so that no counter repeats.
TEST_F(PrinterCountersTest, APrintPastTheLargestPrintCounterIsRefusedBeforeAnything)
{
    StoreCounter(500);
    Field(QStringLiteral("@#CNT4_1_0_1#@@#GLOBAL#@"));
    Rows(10);
    CurrentJob->PrintedCount = 2147483640;
    printed.clear();
    EXPECT_NE(OutputJob(false), OutputResult::Done);
    ASSERT_EQ(notifier.boxes().size(), 1u);
    const QString text = notifier.boxes().front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("97012")) && text.contains(QStringLiteral("2147483640"))) << text.toStdString();
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u' ').toStdString();
    EXPECT_TRUE(PdfFiles().isEmpty()) << PdfFiles().join(u' ').toStdString();
    EXPECT_EQ(CurrentJob->PrintedCount, 2147483640);
    EXPECT_EQ(StoredCounter().toStdString(), "500");
    // Seven labels still fit.
    notifier.clear();
    Rows(7);
    EXPECT_EQ(PrintOnce().toStdString(),
              "2147483641501 2147483642502 2147483643503 2147483644504 2147483645505 2147483646506 2147483647507");
    EXPECT_EQ(CurrentJob->PrintedCount, 2147483647);
}

// Counter printing (the Counter tab) puts its values on the labels, a
// formatted counter as a plain one, and keeps every global number once from
// print to print in the grouped copy order.
TEST_F(PrinterCountersTest, CounterPrintingPrintsItsValuesAndSkipsNoGlobalNumber)
{
    StoreCounter(500);
    options->PrintSortMode = 1;
    options->CopyCount = 1;
    Rows(3);
    CurrentJob->PrintedCount = 10;
    Field(QStringLiteral("@#FCNT5_0_1_0_1#@@#TEXT0_/#@@#GLOBAL#@"));
    TCounterOrderInput in;
    in.CountText = QStringLiteral("3");
    in.CopiesText = QStringLiteral("1");
    const auto print = [&] {
        printed.clear();
        EXPECT_EQ(PrintWithOrder(in), OutputResult::Done);
        return Texts().join(u' ').toStdString();
    };
    EXPECT_EQ(print(), "00011/501 00012/502 00013/503");
    EXPECT_EQ(print(), "00014/504 00015/505 00016/506");
    EXPECT_EQ(StoredCounter().toStdString(), "506");
    EXPECT_EQ(CurrentJob->PrintedCount, 16);
    for (const auto &box : notifier.boxes()) // only the completion messages
        EXPECT_TRUE(box.text.contains(QStringLiteral("27704"))) << box.text.toStdString();
}

// Counter printing with copies (the Counter tab's copies, its order lines)
// in either copy order: the copies of one value share a global number
// unless the counter counts copies, then each takes its own; different
// values never share one, none is skipped, and the file holds the last
// number issued, print after print.
TEST_F(PrinterCountersTest, CounterPrintingGivesEveryValueItsOwnGlobalNumber)
{
    options->CopyCount = 1;
    Rows(3);
    Field(QStringLiteral("@#FCNT5_0_1_0_1#@@#TEXT0_/#@@#GLOBAL#@"));
    for (const std::uint8_t order : {std::uint8_t(0), std::uint8_t(1)})
        for (const bool countCopies : {false, true})
            for (int quantity = 1; quantity <= 4; ++quantity)
                for (int copies = 1; copies <= 4; ++copies) {
                    SCOPED_TRACE(testing::Message() << "order " << int(order) << ", COUNTCOPIES " << countCopies
                                                    << ", quantity " << quantity << ", copies " << copies);
                    options->PrintSortMode = order;
                    {
                        QFile f(counterFile);
                        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                        f.write(QByteArray("[COUNTER]\r\nCOUNTER=200\r\n[OPTIONS]\r\nCOUNTCOPIES=")
                                + (countCopies ? "1" : "0") + "\r\n");
                    }
                    CurrentJob->PrintedCount = 10;
                    TCounterOrderInput in;
                    in.CountText = QString::number(quantity);
                    in.CopiesText = QString::number(copies);
                    int value = 10, global = 200;
                    for (int print = 1; print <= 2; ++print) {
                        QStringList expected;
                        for (int v = 0; v < quantity; ++v)
                            for (int c = 0; c < copies; ++c)
                                expected << QStringLiteral("%1/%2").arg(value + 1 + v, 5, 10, QLatin1Char('0'))
                                                .arg(global + 1 + (countCopies ? v * copies + c : v));
                        value += quantity;
                        global += countCopies ? quantity * copies : quantity;
                        printed.clear();
                        EXPECT_EQ(PrintWithOrder(in), OutputResult::Done);
                        EXPECT_EQ(Texts().join(u' ').toStdString(), expected.join(u' ').toStdString())
                            << "print " << print;
                        EXPECT_EQ(StoredCounter().toStdString(), QByteArray::number(global).toStdString());
                        EXPECT_EQ(CurrentJob->PrintedCount, value);
                    }
                }
    // An order line's copies of a value are copies too; the quantity's
    // values are printed, the counters end at the last of them.
    struct Order {
        std::int32_t counter;
        const char *quantity, *line, *texts, *global;
    } const orders[] = {
        {10, "3", "12;2", "00011/501 00012/502 00012/502 00013/503", "503"},
        {20, "4", "24;3", "00021/501 00022/502 00023/503 00024/504 00024/504 00024/504", "504"},
    };
    for (const Order &o : orders) {
        SCOPED_TRACE(o.line);
        StoreCounter(500);
        CurrentJob->PrintedCount = o.counter;
        TCounterOrderInput in;
        in.CountText = QLatin1String(o.quantity);
        in.CopiesText = QStringLiteral("1");
        in.OrderLines = {QLatin1String(o.line)};
        printed.clear();
        EXPECT_EQ(PrintWithOrder(in), OutputResult::Done);
        EXPECT_EQ(Texts().join(u' ').toStdString(), o.texts);
        EXPECT_EQ(StoredCounter().toStdString(), o.global);
        EXPECT_EQ(CurrentJob->PrintedCount, o.counter + QString::fromLatin1(o.quantity).toInt());
    }
    for (const auto &box : notifier.boxes()) // only the completion messages
        EXPECT_TRUE(box.text.contains(QStringLiteral("27704"))) << box.text.toStdString();
}

// The in-use mark reserves the numbers the planned labels can take, copies
// only where the counter counts them: what a print killed at any label
// leaves gone is those numbers and no more (the file read as each label is
// drawn is what a kill then would leave), and none is issued beyond it.
TEST_F(PrinterCountersTest, TheReservationIsTheNumbersThePrintCanIssue)
{
    Field(QStringLiteral("@#GLOBAL#@"));
    options->CopyCount = 3;
    Rows(20);
    struct Case {
        const char *name;
        std::uint8_t order;
        bool countCopies;
        bool counterPrint;
        int numbers;
    } const cases[] = {
        {"grouped copies", 1, false, false, 20},
        {"ungrouped copies", 0, false, false, 20},
        {"grouped copies counted", 1, true, false, 60},
        {"ungrouped copies counted", 0, true, false, 60},
        {"counter printing, 4 values of 3 copies", 1, false, true, 4},
        {"counter printing, copies counted", 0, true, true, 12},
    };
    std::vector<int> seen;
    PainterHooks.DrawTrueTypeText = [&](TBMObject &header, bool) {
        printed.push_back({0, 0, 0, header.Lines.value(0)});
        seen.push_back(StoredCounter().toInt());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options->PrintSortMode = c.order;
        {
            QFile f(counterFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("[COUNTER]\r\nCOUNTER=100\r\n[OPTIONS]\r\nCOUNTCOPIES=")
                    + (c.countCopies ? "1" : "0") + "\r\n");
        }
        seen.clear();
        printed.clear();
        if (c.counterPrint) {
            TCounterOrderInput in;
            in.CountText = QStringLiteral("4");
            in.CopiesText = QStringLiteral("3");
            options->CopyCount = 1;
            EXPECT_EQ(PrintWithOrder(in), OutputResult::Done);
            options->CopyCount = 3;
        } else {
            EXPECT_EQ(OutputJob(false), OutputResult::Done);
        }
        ASSERT_FALSE(seen.empty());
        for (const int inFile : seen)
            EXPECT_EQ(inFile, 100 + c.numbers);
        int highest = 0;
        for (const QString &t : Texts())
            highest = std::max(highest, t.toInt());
        EXPECT_EQ(highest, 100 + c.numbers);
        EXPECT_EQ(StoredCounter().toStdString(), QByteArray::number(100 + c.numbers).toStdString());
    }
}

// The two-colour marker's run prints each row's label page on the job's
// printer, one print per label inside the marker's output: each label its
// own number, the last one written back when the run is done.
TEST_F(PrinterCountersTest, TheMarkersLabelPagesCountOnAndAreWrittenBack)
{
    struct Restore {
        ~Restore() { MarkerRunHooks() = TMarkerRunHooks(); }
    } restore;
    StoreCounter(500);
    Field(QStringLiteral("@#GLOBAL#@"));
    CurrentJob->OutputMode = OutputMode::Marker;
    TMarker marker;
    marker.LoadFromOptions();
    InstallMarkerOutput([&marker] { return &marker; });
    MarkerRunHooks().Delay = [](int) {};
    EXPECT_EQ(PrintOnce().toStdString(), "501 502 503");
    EXPECT_EQ(StoredCounter().toStdString(), "503");
    EXPECT_EQ(PdfFiles().size(), 3u) << PdfFiles().join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// A Selection after an All print: counters typed into the cells give each
// marked label a fresh number, read through a column assignment or a
// table-column field; the counter file ends at the last number printed.
TEST_F(PrinterCountersTest, ASelectionTakesFreshNumbersFromTheCountersInItsCells)
{
    struct Case {
        const char *name;
        const char *cell;
        bool columnField;
        const char *all, *selection;
        const char *stored; // the counter file after both; "500": untouched
    };
    const Case cases[] = {
        {"global counter, column assignment", "@#GLOBAL#@", false, "501 502 503 504", "505 506", "506"},
        {"global counter, table-column field", "@#GLOBAL#@", true, "501 502 503 504", "505 506", "506"},
        {"label counter, column assignment", "@#CNT4_1_0_1#@", false, "1 2 3 4", "5 6", "500"},
        {"label counter, table-column field", "@#CNT4_1_0_1#@", true, "1 2 3 4", "5 6", "500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreCounter(500);
        options->GlobalCounters[0].Loaded = false;
        CurrentJob->PrintedCount = 0;
        if (c.columnField) {
            CurrentJob->Items(1).Name.clear();
            Field(QStringLiteral("@#TLC2#@"));
        } else {
            CurrentJob->Items(1).Name = QStringLiteral("2"); // filled from column 2
        }
        std::vector<QStringList> rows;
        for (int r = 1; r <= 4; ++r)
            rows.push_back({QString::number(r), QStringLiteral("N%1").arg(r), QLatin1String(c.cell)});
        FillList(rows);
        panel.range = PrintRange::All;
        EXPECT_EQ(PrintOnce().toStdString(), c.all);
        MarkTextListRow(1);
        MarkTextListRow(3);
        panel.range = PrintRange::Selection;
        EXPECT_EQ(PrintOnce().toStdString(), c.selection);
        EXPECT_EQ(StoredCounter().toStdString(), c.stored);
        EXPECT_EQ(CurrentJob->PrintedCount, 6);
        // The list holds what was typed, the marks kept.
        EXPECT_FALSE(SelectionViewActive);
        EXPECT_EQ(TextList().Cell(2, 3), QLatin1String(c.cell));
        EXPECT_TRUE(IsTextListRowMarked(3));
        EXPECT_EQ(notifier.boxes().size(), 0u);
        UnmarkAllTextListRows();
    }
    panel.range = PrintRange::All;
}

// A Pages range that reaches past the list prints, numbers and counts the
// rows the list holds, as the same rows chosen as a row range do; a page
// wholly past the list is refused.
TEST_F(PrinterCountersTest, APagesRangeCountsOnlyTheLabelsTheListHolds)
{
    CurrentJob->PrinterLayout.MaterialWidth = 10000; // 2 x 2
    CurrentJob->PrinterLayout.MaterialLength = 6000;
    Rows(10);
    struct Case {
        const char *name;
        const char *field;
        const char *from, *to; // pages
        const char *rowsFrom, *rowsTo; // the same rows as a row range
        int copies;
        int labels; // labels out
        int grown;  // the counter file's and the print counter's growth
    };
    const Case cases[] = {
        {"global counter, pages 2 to 3", "@#GLOBAL#@", "2", "3", "5", "10", 1, 6, 6},
        {"global counter, page 3", "@#GLOBAL#@", "3", "3", "9", "10", 1, 2, 2},
        // The To page past the list: the From page's rows to the list's end.
        {"global counter, pages 3 to 5", "@#GLOBAL#@", "3", "5", "9", "10", 1, 2, 2},
        {"label counter, pages 3 to 5, two copies", "@#CNT4_1_0_1#@", "3", "5", "9", "10", 2, 4, 4},
        {"global counter, pages 2 to 3, two copies", "@#GLOBAL#@", "2", "3", "5", "10", 2, 12, 6},
        {"label counter, pages 2 to 3", "@#CNT4_1_0_1#@", "2", "3", "5", "10", 1, 6, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options->CopyCount = c.copies;
        Field(QLatin1String(c.field));
        QStringList got[2];
        int fileGrowth[2] = {0, 0}, printedGrowth[2] = {0, 0};
        for (int pass = 0; pass < 2; ++pass) {
            StoreCounter(500);
            options->GlobalCounters[0].Loaded = false;
            CurrentJob->PrintedCount = 0;
            panel.range = pass == 0 ? PrintRange::Pages : PrintRange::Area;
            panel.startValue = QLatin1String(pass == 0 ? c.from : c.rowsFrom);
            panel.lastValue = QLatin1String(pass == 0 ? c.to : c.rowsTo);
            const QString texts = PrintOnce();
            got[pass] = texts.split(u' ', Qt::SkipEmptyParts);
            fileGrowth[pass] = StoredCounter().toInt() - 500;
            printedGrowth[pass] = CurrentJob->PrintedCount;
        }
        EXPECT_EQ(got[0].size(), c.labels) << got[0].join(u' ').toStdString();
        EXPECT_EQ(got[0].join(u' ').toStdString(), got[1].join(u' ').toStdString()) << "pages, then rows";
        EXPECT_EQ(printedGrowth[0], printedGrowth[1]);
        if (QLatin1String(c.field) == QLatin1String("@#GLOBAL#@")) {
            EXPECT_EQ(fileGrowth[0], c.grown);
            EXPECT_EQ(printedGrowth[0], c.labels);
        } else {
            EXPECT_EQ(printedGrowth[0], c.grown);
        }
        EXPECT_EQ(notifier.boxes().size(), 0u);
    }
    // Page 4 holds none of the ten rows.
    options->CopyCount = 1;
    panel.range = PrintRange::Pages;
    panel.startValue = QStringLiteral("4");
    panel.lastValue = QStringLiteral("5");
    printed.clear();
    EXPECT_EQ(OutputJob(false), OutputResult::Cancelled);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(Boxes(97008), 1);
    panel.range = PrintRange::All;
    panel.startValue = panel.lastValue = QStringLiteral("1");
}

// The plan of a Pages range stops at the last row of the list; without
// data rows (a fixed design) the pages print whole.
TEST(PrintRunPlanTest, APagesRangeEndsWithTheList)
{
    struct Case {
        std::int32_t from, to, rows;
        bool listRows;
        std::int32_t firstRow, lastRow, total, pages;
    } const cases[] = {
        {2, 3, 10, true, 5, 10, 6, 2},
        {3, 3, 10, true, 9, 10, 2, 1},
        {1, 2, 10, true, 1, 8, 8, 2},
        {2, 3, 1, false, 5, 12, 8, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to << " of " << c.rows);
        TPrintRunInput in;
        in.Range = PrintRange::Pages;
        in.StartValue = c.from;
        in.LastValue = c.to;
        in.Rows = c.rows;
        in.PagesEndWithTheList = c.listRows;
        in.PerSheet = 4;
        const TPrintRunPlan p = PlanPrintRun(in);
        EXPECT_EQ(p.FirstRow, c.firstRow);
        EXPECT_EQ(p.LastRow, c.lastRow);
        EXPECT_EQ(p.TotalCopies, c.total);
        EXPECT_EQ(p.LastCopyLimit, c.total);
        EXPECT_EQ(p.Pages, c.pages);
    }
}

// A variable text of its own values (no column) shows value k on the k-th
// label printed, whatever position the run starts at; copies of a label
// share its value, as from the first position.
TEST_F(PrintSheetsTest, OwnValuesFollowTheLabelFromAnyStartLabel)
{
    TBMObject &text = CurrentJob->Items(1);
    text.Name.clear();
    text.Lines = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                  QStringLiteral("E")};
    text.Quantities = QStringList(5, QStringLiteral("1"));
    const QStringList values = text.Lines;
    CurrentJob->PrinterLayout.MaterialLength = 12000; // 2 x 4
    Rows(5);
    struct Case {
        int copies;
        std::uint8_t order;
        const char *labels;
    } const cases[] = {
        {1, 0, "A B C D E"},
        {2, 1, "A A B B C C D D E E"},
        {2, 0, "A B C D E A B C D E"},
    };
    for (const Case &c : cases)
        for (const int startLabel : {1, 5}) {
            SCOPED_TRACE(testing::Message() << c.copies << " copies, order " << int(c.order) << ", start label "
                                            << startLabel);
            printed.clear();
            options->CopyCount = c.copies;
            options->PrintSortMode = c.order;
            ASSERT_EQ(PrintSheets(device, Input(5, startLabel), QString()).Result, OutputResult::Done);
            EXPECT_EQ(Texts().join(u' ').toStdString(), c.labels);
            EXPECT_EQ(CurrentJob->Items(1).Lines, values);
        }
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// A variable text of its own values beside the row's text: every copy of
// a label shows what that label shows printed once (label k value k, none
// past the values), in both copy orders, over any range and number of
// rows and from any start label.
TEST_F(PrintSheetsTest, OwnValuesShowTheLabelsValueOnEveryCopy)
{
    TBMObject &own = CurrentJob->Items(1);
    own.Name.clear();
    own.Lines = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                 QStringLiteral("E")};
    own.Quantities = QStringList(5, QStringLiteral("1"));
    auto row = std::make_unique<TBMObject>();
    TBMJob::CopyObject(own, *row);
    row->Name = QStringLiteral("1"); // the row's text, in the same place
    row->Group = 2;
    CurrentJob->AddObject(std::move(row));
    CurrentJob->PrinterLayout.MaterialLength = 12000; // 2 x 4
    struct Case {
        const char *name;
        int rows;
        PrintRange range;
        std::int32_t from, to;
        std::vector<int> marked;
        const char *once; // the labels printed once, from the first
    } const cases[] = {
        {"all of 10 rows", 10, PrintRange::All, 1, 1, {}, "A R1|B R2|C R3|D R4|E R5|R6|R7|R8|R9|R10"},
        {"all of 7 rows", 7, PrintRange::All, 1, 1, {}, "A R1|B R2|C R3|D R4|E R5|R6|R7"},
        {"rows 1 and 3 marked", 10, PrintRange::Selection, 1, 1, {1, 3}, "A R1|B R3"},
        {"rows 3 to 9", 10, PrintRange::Area, 3, 9, {}, "A R3|B R4|C R5|D R6|E R7|R8|R9"},
        {"pages 2 to 3 of 10 rows", 10, PrintRange::Pages, 2, 3, {}, "A R9|B R10"},
    };
    // The labels as drawn: the texts of one place on one page, joined.
    const auto labels = [this] {
        QStringList out;
        for (std::size_t k = 0; k < printed.size(); ++k) {
            const Printed &p = printed[k];
            if (k > 0 && p.page == printed[k - 1].page && p.x == printed[k - 1].x && p.y == printed[k - 1].y)
                out.last() += u' ' + p.text;
            else
                out << p.text;
        }
        return out;
    };
    for (const Case &c : cases)
        for (const int startLabel : {1, 5}) {
            Rows(c.rows);
            for (int r : c.marked)
                MarkTextListRow(r);
            TLSaveList() = TextList();
            TPrintRunInput in = Input(c.rows, startLabel);
            in.Range = c.range;
            in.StartValue = c.from;
            in.LastValue = c.to;
            in.PagesEndWithTheList = true;
            printed.clear();
            options->CopyCount = 1;
            in.Copies = 1;
            ASSERT_EQ(PrintSheets(device, in, QString()).Result, OutputResult::Done) << c.name;
            const QStringList once = labels();
            EXPECT_EQ(once.join(u'|').toStdString(), c.once) << c.name << ", start label " << startLabel;
            for (const std::uint8_t order : {std::uint8_t(0), std::uint8_t(1)}) {
                SCOPED_TRACE(testing::Message() << c.name << ", copies 3, order " << int(order) << ", start label "
                                                << startLabel);
                // Grouped, each label's copies follow each other; else the
                // labels come again for every copy.
                QStringList expected;
                if (order == 1)
                    for (const QString &label : once)
                        expected << label << label << label;
                else
                    expected << once << once << once;
                printed.clear();
                options->CopyCount = in.Copies = 3;
                options->PrintSortMode = order;
                ASSERT_EQ(PrintSheets(device, in, QString()).Result, OutputResult::Done);
                EXPECT_EQ(labels().join(u'|').toStdString(), expected.join(u'|').toStdString());
                EXPECT_EQ(CurrentJob->Items(1).Lines, (QStringList{"A", "B", "C", "D", "E"}));
            }
            for (int r : c.marked)
                UnmarkTextListRow(r);
        }
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// The print panel tells the sheets a print makes: for every range, copies,
// copy order and start label, its sheets (from the first position) and its
// sheets to print (from the start label) are the pages the print gives.
TEST_F(PrintSheetsTest, ThePanelsSheetsAreThoseThePrintMakes)
{
    CurrentJob->PrinterLayout.MaterialWidth = 10000; // 2 x 2
    CurrentJob->PrinterLayout.MaterialLength = 6000;
    Rows(10);
    struct Range {
        PrintRange range;
        std::int32_t from, to;
    } const ranges[] = {
        {PrintRange::All, 1, 1},   {PrintRange::Area, 3, 9},  {PrintRange::Pages, 2, 3},
        {PrintRange::Pages, 3, 5}, {PrintRange::Pages, 1, 1}, {PrintRange::Pages, 3, 3},
    };
    for (const Range &g : ranges)
        for (const int copies : {1, 2, 3})
            for (const std::uint8_t order : {std::uint8_t(0), std::uint8_t(1)})
                for (const int startLabel : {1, 3}) {
                    SCOPED_TRACE(testing::Message() << "range " << int(g.range) << " " << g.from << "-" << g.to
                                                    << ", copies " << copies << ", order " << int(order)
                                                    << ", start label " << startLabel);
                    options->CopyCount = copies;
                    options->PrintSortMode = order;
                    TPrintPanelCountInput shown;
                    shown.Range = g.range;
                    shown.Rows = 10;
                    shown.Start = g.from;
                    shown.Last = g.to;
                    shown.Copies = copies;
                    shown.StartLabel = startLabel;
                    shown.Across = shown.Down = 2;
                    const TPrintPanelCounts counts = CountPrintPanel(shown);
                    TPrintRunInput in = Input(10, startLabel);
                    in.Range = g.range;
                    in.StartValue = g.from;
                    in.LastValue = g.to;
                    in.PagesEndWithTheList = true;
                    printed.clear();
                    const TPrintRunResult r = PrintSheets(device, in, QString());
                    ASSERT_EQ(r.Result, OutputResult::Done);
                    EXPECT_EQ(counts.SheetsToPrint, r.Pages);
                    EXPECT_EQ(counts.Labels, std::int64_t(printed.size()));
                    if (startLabel == 1)
                        EXPECT_EQ(counts.Sheets, r.Pages);
                }
}

} // namespace
} // namespace lx::test
