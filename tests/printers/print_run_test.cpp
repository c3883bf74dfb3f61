#include "printers/print_run.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include "model/sheet_matrix.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "platform/printer_service.h"
#include "render/paint_canvas.h"
#include "render/painter.h"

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

    bool Begin(const QString &) override
    {
        if (!available)
            return false;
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
    TPrintRunInput Input(int rows, int startLabel = 1) const
    {
        TPrintRunInput in;
        in.Rows = rows;
        in.StartLabel = startLabel;
        in.Copies = options->CopyCount;
        return in;
    }
};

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

TEST_F(PrintSheetsTest, APanelValueThatIsNoNumberIsNamed)
{
    panel.range = PrintRange::Pages;
    panel.startValue = QStringLiteral("zwei");
    EXPECT_FALSE(PrintRunInputFromPanel(10).has_value());
    ASSERT_EQ(notifier.boxes().size(), 1u);
    EXPECT_TRUE(notifier.boxes().front().text.startsWith(QStringLiteral("(97001)")));
    EXPECT_TRUE(notifier.boxes().front().text.contains(QStringLiteral("(97003)"))) << notifier.boxes().front().text.toStdString();
}

} // namespace
} // namespace lx::test
