// Label sheets printed through a private CUPS scheduler: what arrives in the
// queue's file, the page size, the job's own settings through a saved job,
// a removed queue, and the PDF printer with no scheduler at all.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <cups/cups.h>

#include "files/job_file.h"
#include "model/sheet_matrix.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "pdf/pdf_document.h"
#include "platform/printer_service.h"
#include "printers/print_progress.h"
#include "printers/print_run.h"
#include "printers/printer_settings.h"
#include "render/painter.h"
#include "settings/global_counters.h"
#include "support/private_cupsd.h"

namespace lx::test {
namespace {

struct PdfPages {
    int count = 0;
    double width = 0, height = 0; // first page, points
};

// Reads the page count and the media box of page 1. Data that does not open as a PDF gives a count
// of 0 and a size of 0 x 0, so the caller's own expectations report it.
PdfPages ReadPdf(const QByteArray &data)
{
    PdfPages p;
    QString error;
    const std::unique_ptr<PdfDocument> doc = PdfDocument::OpenBytes(data, QStringLiteral("out.prn"), &error);
    if (!doc)
        return p;
    p.count = doc->PageCount();
    PdfRect box;
    if (p.count > 0 && doc->PageBox(1, PdfBox::Media, &box)) {
        p.width = box.Width();
        p.height = box.Height();
    }
    return p;
}

// Millimetres to PDF points, 72 to the inch: 100 mm gives 283.46 and 50 mm gives 141.73. The tests
// allow half a point for rounding.
constexpr double Pt(double mm) { return mm * 72.0 / 25.4; }

// Base for the prints through a scheduler started for the test. The queue "labels" writes what it
// receives to a file, and the tests judge a print by that file, by the scheduler's count of
// completed jobs and by the counters in the job. Where cupsd is not installed, the tests are
// skipped.
class CupsPrintTest : public OutputFixture {
protected:
    PrivateCupsd cupsd;
    QString labelsFile;

    void SetUp() override
    {
        OutputFixture::SetUp();
        if (PrivateCupsd::CupsdProgram().isEmpty())
            GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
        QString error;
        ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
        labelsFile = cupsd.AddRawQueue(QStringLiteral("labels"), &error, cupsd.Folder() + QStringLiteral("/out.prn"));
        ASSERT_FALSE(labelsFile.isEmpty()) << error.toStdString();
        ResetSheetComposer();
        // As the print command starts it: the print side, which counts.
        SheetRunState().PdfPrintSide = true;
        SheetMatrix = TMatrixObj();
        TBMJob &job = *CurrentJob;
        // A plate of 30 x 20 mm on material of 100 x 150 mm, so several labels fit on one sheet.
        // Width and Height are kept equal to XR and YR because the plate starts at the origin.
        job.Plate().Width = job.Plate().XR = 3000;
        job.Plate().Height = job.Plate().YR = 2000;
        job.PrinterLayout.MaterialWidth = 10000;
        job.PrinterLayout.MaterialLength = 15000;
        // The name matters in two tests: the job is saved under it and loaded again, and the PDF
        // printer's output is looked up as Schild.pdf.
        job.FileName = root.filePath(QStringLiteral("Schild.qxf"));
        job.PrinterName = QStringLiteral("labels");
        panel.range = PrintRange::All;
    }
    void TearDown() override
    {
        // An empty folder means there is no log to show, as in a skipped test. The log is read
        // before Stop.
        if (HasFailure() && !cupsd.Folder().isEmpty())
            std::cerr << "==== log of the private cupsd\n" << cupsd.Log().toStdString() << std::flush;
        cupsd.Stop();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    // Fills the text list with count records, each a number and a text: 1 and R1, 2 and R2, and so
    // on. The number of records decides how many labels are printed.
    void Rows(int count)
    {
        std::vector<QStringList> rows;
        for (int r = 1; r <= count; ++r)
            rows.push_back({QString::number(r), QStringLiteral("R%1").arg(r)});
        FillList(rows);
    }
    // Prints the job on the queue and reads what arrived.
    PdfPages PrintAndRead()
    {
        // The old output goes first, so what is read below can only come from this print.
        QFile::remove(labelsFile);
        EXPECT_EQ(PrintJobToPrinter(), OutputResult::Done);
        // PrintJobToPrinter returns once the job is handed over, while the queue may still be
        // writing its file. The file is complete when the scheduler is idle, so the wait has to
        // stay between the two. EXPECT is used throughout because the ASSERT macros cannot stand
        // in a function that returns a value.
        EXPECT_TRUE(cupsd.WaitUntilIdle());
        const QByteArray data = PrivateCupsd::ReadOutput(labelsFile);
        EXPECT_TRUE(data.startsWith("%PDF-")) << data.left(16).toStdString();
        return ReadPdf(data);
    }
};

TEST_F(CupsPrintTest, ThreeSheetsArriveAsAPdfOfThreePages)
{
    LoadLayout(SheetMatrix);
    // The expected numbers are worked out from the layout and not written down, so the test holds
    // for whatever number of labels fits.
    const int perSheet = SheetMatrix.CopiesAcross * SheetMatrix.CopiesDown;
    ASSERT_GT(perSheet, 1);
    // One label more than two full sheets is the smallest number that needs a third: with 6 to a
    // sheet, 13 labels fill two and leave one over.
    Rows(2 * perSheet + 1);
    const PdfPages pdf = PrintAndRead();
    EXPECT_EQ(pdf.count, 3);
    EXPECT_NEAR(pdf.width, Pt(100), 0.5);
    EXPECT_NEAR(pdf.height, Pt(150), 0.5);
    // Three pages arrive as one job, not as a job for each sheet.
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("labels")), 1);
    EXPECT_EQ(CurrentJob->PrintedCount, 2 * perSheet + 1);
}

// The page must have the size of the material, with the sides swapped for orientation 3 and 5: 100
// x 50 mm arrives as 50 x 100. The cases with stored settings check that a captured page size does
// not get in the way of this.
TEST_F(CupsPrintTest, TheLabelSizeIsTheMediaSizeAndKinds3And5TurnIt)
{
    struct Case {
        std::uint8_t kind;
        bool storedSettings; // the job's captured settings with SetPaperSize on
        double width, height;
    };
    const Case cases[] = {
        {0, false, 100, 50}, {3, false, 50, 100}, {5, false, 50, 100},
        {0, true, 100, 50},  {3, true, 50, 100},
    };
    // Two labels of 30 x 20 mm fit on 100 x 50 mm either way round, so every case expects a single
    // page.
    Rows(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << (c.storedSettings ? " stored" : " plain"));
        TBMJob &job = *CurrentJob;
        job.PrinterLayout.MaterialWidth = 10000;
        job.PrinterLayout.MaterialLength = 5000;
        job.PrinterLayout.Orientation = c.kind;
        // Starts each case with a blank choice of the full record size; otherwise the plain cases
        // could print with settings an earlier case had captured.
        job.PrinterChoice = QByteArray(PrinterChoiceSize, '\0');
        options->SetPaperSize = c.storedSettings;
        if (c.storedSettings) {
            // The capture comes after the orientation and the material size are set and before the
            // print, which then has both the stored settings and the layout to go by.
            ASSERT_EQ(CapturePrinterSettings(QStringLiteral("labels"), job.PrinterChoice, job.PrinterDriverSettings),
                      CaptureResult::Done);
        }
        const PdfPages pdf = PrintAndRead();
        EXPECT_EQ(pdf.count, 1);
        EXPECT_NEAR(pdf.width, Pt(c.width), 0.5);
        EXPECT_NEAR(pdf.height, Pt(c.height), 0.5);
        if (c.storedSettings) {
            // Read after the print. PageWidth is in hundredths of a millimetre and is that of the
            // turned page: 10000 for kind 0, 5000 for kind 3.
            const std::optional<TPrinterSettings> s = PrinterSettingsFromChoice(job.PrinterChoice);
            ASSERT_TRUE(s.has_value());
            EXPECT_EQ(s->PageWidth, c.width == 100 ? 10000 : 5000);
        }
    }
}

// Follows one option through its whole way. Darkness is 12 as the queue's default and 7 on the
// dialog's printer, so each later check can tell which of the two it sees: in the captured
// settings, after saving and loading, among the options the job arrived with, and in the queue
// itself.
TEST_F(CupsPrintTest, TheCapturedSettingsRoundTripThroughASavedJobAndGoToEveryJob)
{
    QString out;
    ASSERT_TRUE(cupsd.Lpadmin({QStringLiteral("-p"), QStringLiteral("labels"), QStringLiteral("-o"),
                               QStringLiteral("Darkness-default=12")},
                              &out))
        << out.toStdString();
    // What a print dialog leaves on the printer: the user chose another darkness.
    QPrinter dialogPrinter(QPrinter::HighResolution);
    // The printer object is bound to the queue before the settings are put on it, and it is then
    // passed to the capture, which must take 7 from it and not the queue's 12.
    ASSERT_TRUE(SelectPrinter(dialogPrinter, QStringLiteral("labels")));
    TPrinterSettings chosen;
    chosen.Queue = QStringLiteral("labels");
    chosen.Options = {{QStringLiteral("Darkness"), QStringLiteral("7")}, {QStringLiteral("Speed"), QStringLiteral("3")}};
    ApplySettingsToPrinter(dialogPrinter, chosen);

    TBMJob &job = *CurrentJob;
    ASSERT_EQ(CapturePrinterSettings(QStringLiteral("labels"), job.PrinterChoice, job.PrinterDriverSettings, &dialogPrinter),
              CaptureResult::Done);
    const std::optional<TPrinterSettings> captured = PrinterSettingsFromChoice(job.PrinterChoice);
    ASSERT_TRUE(captured.has_value());
    EXPECT_EQ(captured->Queue, QStringLiteral("labels"));
    // Looks an option up by name. A missing one gives an empty string, which is how the test below
    // sees that device-uri was not captured.
    const auto option = [](const TPrinterSettings &s, const char *name) {
        for (const auto &o : s.Options)
            if (o.first == QLatin1String(name))
                return o.second;
        return QString();
    };
    EXPECT_EQ(option(*captured, "Darkness"), QStringLiteral("7"));
    EXPECT_EQ(option(*captured, "Speed"), QStringLiteral("3"));
    // The test itself never sets job-priority, so the value can only come from what the queue
    // offers.
    EXPECT_EQ(option(*captured, "job-priority"), QStringLiteral("50")) << "the queue's own options are kept";
    EXPECT_TRUE(option(*captured, "device-uri").isEmpty());

    // Saved and opened again.
    ASSERT_TRUE(SaveToFile(job, {}));
    TBMJob opened;
    opened.FileName = job.FileName;
    QString error;
    ASSERT_TRUE(LoadFromFile(opened, &error)) << error.toStdString();
    EXPECT_EQ(PrinterChoiceDeviceName(opened.PrinterChoice), QStringLiteral("labels"));
    // Compares the settings as a whole, so an option lost, added or changed by the file format
    // fails here, beyond the two looked up by name.
    EXPECT_EQ(PrinterSettingsFromChoice(opened.PrinterChoice), captured);

    // The options go to the job; the queue's own defaults stay as they were.
    CurrentJob->PrinterChoice = opened.PrinterChoice;
    Rows(3);
    const PdfPages pdf = PrintAndRead();
    EXPECT_EQ(pdf.count, 1);
    // Splitting at the blanks makes contains compare whole entries: Darkness=7 is not found in
    // Darkness=70.
    const QStringList sent = PrivateCupsd::ReadJobOptions(labelsFile).split(QLatin1Char(' '));
    EXPECT_TRUE(sent.contains(QStringLiteral("Darkness=7"))) << sent.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("Speed=3"))) << sent.join(QLatin1Char(' ')).toStdString();
    // Printing with Darkness 7 must leave the queue's own default at the 12 set by lpadmin.
    bool queueDefault = false;
    for (const auto &o : CurrentPrinterService().QueueOptions(QStringLiteral("labels")))
        queueDefault |= o.first == QLatin1String("Darkness") && o.second == QLatin1String("12");
    EXPECT_TRUE(queueDefault);
}

// The settings are captured while the queue still exists, then the queue is removed, as when a job
// is opened on a machine that no longer has its printer. The print has to fail with one message,
// and the captured choice must survive, byte for byte, so it is not lost from the job.
TEST_F(CupsPrintTest, ARemovedQueueGivesTheMessageAndPrintsNothing)
{
    TBMJob &job = *CurrentJob;
    ASSERT_EQ(CapturePrinterSettings(QStringLiteral("labels"), job.PrinterChoice, job.PrinterDriverSettings),
              CaptureResult::Done);
    const QByteArray choice = job.PrinterChoice;
    QString error;
    ASSERT_TRUE(cupsd.RemoveQueue(QStringLiteral("labels"), &error)) << error.toStdString();
    Rows(5);
    QFile::remove(labelsFile);
    EXPECT_EQ(PrintJobToPrinter(), OutputResult::Failed);
    EXPECT_EQ(Boxes(97000), 1);
    EXPECT_EQ(PrinterCheckResult(), 1);
    EXPECT_TRUE(cupsd.WaitUntilIdle());
    EXPECT_EQ(cupsd.CompletedJobs(), 0);
    // The old file was removed before the print, so a file here would mean that something was
    // sent.
    EXPECT_FALSE(QFile::exists(labelsFile));
    EXPECT_EQ(job.PrintedCount, 0);
    EXPECT_EQ(job.PrinterChoice, choice);
}

// The counters' test job: one text holding field, counter GLOBAL at 5917.
class CupsCounterTest : public CupsPrintTest {
protected:
    QStringList printed;
    TGlobalCounterValues counter;

    // Adds the counter, its file and the text field to the base set-up. The order counts: the
    // field refers to the counter by the name GLOBAL, and LoadLayout comes last, when the job has
    // its objects.
    void SetUp() override
    {
        CupsPrintTest::SetUp();
        // A skip or a fatal failure in the base class leaves only that function, and control comes
        // back here. Without this check the rest would run with no scheduler.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString counters = root.filePath(QStringLiteral("counters"));
        ASSERT_TRUE(QDir().mkpath(counters));
        options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
        options->GlobalCounters[0].Folder = counters;
        counter = options->GlobalCounters[0];
        // The file holds the last number used, not the next one: with 5917 stored, the first label
        // takes 5918.
        counter.StoredValue = 5917;
        WriteGlobalCounterFile(counter);
        auto text = std::make_unique<TBMObject>();
        text->Kind = ObjectKind::DataHeader;
        text->FontType = FontKind::TrueType;
        text->TextFlags.Include(0);
        text->Group = 1;
        text->EngraveMode = 1;
        text->XL = text->YL = 200;
        text->XR = 2800;
        text->YR = 1200;
        // Width and Height have to agree with the corners: 2800 - 200 = 2600 and 1200 - 200 =
        // 1000.
        text->Width = 2600;
        text->Height = 1000;
        CurrentJob->AddObject(std::move(text));
        // Stands in for the drawing of the text and notes the first line of each field drawn, with
        // the counter already put in. So printed holds one entry for each label painted, in
        // painting order, whether or not its page reached the queue.
        PainterHooks.DrawTrueTypeText = [this](TBMObject &header, bool) { printed << header.Lines.value(0); };
        CurrentJob->OutputMode = OutputMode::Printers;
        // OutputJob reaches the printer through this hook; here it is set to the real print, so
        // the tests cover the dispatcher's handling of the counters too.
        OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); };
        LoadLayout(SheetMatrix);
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and lives in a global, so it must be gone
        // before the fixture is.
        PainterHooks.DrawTrueTypeText = nullptr;
        CupsPrintTest::TearDown();
    }
    // SetUp adds the text field last, so it is the job's last object.
    void Field(const QString &line) { CurrentJob->Items(CurrentJob->Count() - 1).Lines = QStringList{line}; }
    std::int32_t StoredCounter()
    {
        // Reads into a copy, so the fixture's own counter keeps the value the test gave it and can
        // be written again for the next case.
        TGlobalCounterValues c = counter;
        ReadGlobalCounterFile(c, false);
        return c.StoredValue;
    }
};

// Cancel in the progress window after the first page: the queue keeps the
// pages it was given, so their numbers stay used and the next print goes on
// after the last of them: the global counter, and a CNT4 field that ignores
// its end through the job's print counter.
TEST_F(CupsCounterTest, NumbersOnPagesTheQueueGotAreNotIssuedAgain)
{
    // A progress window without a window: it keeps the position it is told and asks for a cancel
    // as soon as that is 1 or more, that is, after the first step has been reported.
    struct StopAfterFirstPage final : public TPrintProgress {
        int position = 0;
        void Start(int p, int, const QString &, const QString &) override { position = p; }
        void SetPosition(int p) override { position = p; }
        int GetPosition() const override { return position; }
        void SetAction(const QString &) override {}
        void SetHeadline(const QString &) override {}
        void ShowProgress() override {}
        void CloseProgress() override {}
        bool CancelRequested() override { return position >= 1; }
    };
    const int perSheet = SheetMatrix.CopiesAcross * SheetMatrix.CopiesDown;
    ASSERT_GT(perSheet, 1);
    struct Case {
        const char *name;
        const char *field;
        int first; // the number the first label takes
        bool global;
    };
    // The stored 5917 makes 5918 the first number. CNT4 counts by the job's PrintedCount: 15
    // labels are done, so the next is 16, although the field's end is 10.
    const Case cases[] = {
        {"global counter", "@#GLOBAL#@", 5918, true},
        {"CNT4 ignoring its end", "@#CNT4_1_10_1#@", 16, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both counters are set back for each case, since the prints of the case before have moved
        // them.
        counter.StoredValue = 5917;
        WriteGlobalCounterFile(counter);
        CurrentJob->PrintedCount = 15;
        Field(QString::fromLatin1(c.field));
        // Three sheets of labels, so a cancel after the first page leaves sheets unprinted.
        Rows(3 * perSheet);
        QFile::remove(labelsFile);
        printed.clear();
        StopAfterFirstPage stop;
        TPrintProgress *shown = SetProgressDlg(&stop);
        const OutputResult stopped = OutputJob(false);
        // Put back before any assertion can leave the test, because stop is a local object and the
        // global would point to it after its end.
        SetProgressDlg(shown);
        EXPECT_EQ(stopped, OutputResult::Cancelled);
        ASSERT_TRUE(cupsd.WaitUntilIdle());
        const PdfPages got = ReadPdf(PrivateCupsd::ReadOutput(labelsFile));
        ASSERT_GE(got.count, 1) << "the queue got the page made before the cancel";
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_EQ(printed.first().toInt(), c.first);
        // The last number on paper, counted from the pages that arrived: with 6 labels to a sheet
        // and one page out, 5918 - 1 + 6 = 5923. The number of pages is read from the PDF because
        // the cancel may come after more than one.
        const int lastOut = c.first - 1 + got.count * perSheet;
        // The global counter may stand beyond the last page out, which costs a few numbers but
        // repeats none. The job's own print counter has to match the labels on the pages exactly.
        if (c.global)
            EXPECT_GE(StoredCounter(), lastOut);
        else
            EXPECT_EQ(CurrentJob->PrintedCount, 15 + got.count * perSheet);

        printed.clear();
        Rows(2);
        EXPECT_EQ(OutputJob(false), OutputResult::Done);
        // The queue is done with this job before the next case removes its
        // file: a backend still writing it would fail, and CUPS hold the job.
        EXPECT_TRUE(cupsd.WaitUntilIdle());
        ASSERT_FALSE(printed.isEmpty());
        // A gap is allowed, a repeat is not, so the first number of the new print has to be
        // greater than the last one out.
        EXPECT_GT(printed.first().toInt(), lastOut) << printed.join(u' ').toStdString();
    }
}

// Cancel at the first step, as the progress window comes: the queue gets
// no document (no blank page), the counter file and the print counter stay,
// and no label was drawn; the next print takes the next numbers.
TEST_F(CupsCounterTest, ACancelAtTheFirstStepSendsNothing)
{
    // The position starts at -1, so no cancel is asked for before Start. From the first position
    // on, even 0, the answer is yes. GetPosition hides the -1 from the code that reads it.
    struct StopAtTheFirstStep final : public TPrintProgress {
        int position = -1; // not started
        void Start(int p, int, const QString &, const QString &) override { position = p; }
        void SetPosition(int p) override { position = p; }
        int GetPosition() const override { return std::max(0, position); }
        void SetAction(const QString &) override {}
        void SetHeadline(const QString &) override {}
        void ShowProgress() override {}
        void CloseProgress() override {}
        bool CancelRequested() override { return position >= 0; }
    };
    Field(QStringLiteral("@#GLOBAL#@"));
    CurrentJob->PrintedCount = 15;
    Rows(3);
    QFile::remove(labelsFile);
    StopAtTheFirstStep stop;
    TPrintProgress *shown = SetProgressDlg(&stop);
    // With true, a finished print shows message 27701, as the test of the refusing queue expects;
    // so its absence below says that a cancelled print is not reported as done.
    const OutputResult stopped = OutputJob(true);
    SetProgressDlg(shown);
    EXPECT_EQ(stopped, OutputResult::Cancelled);
    ASSERT_TRUE(cupsd.WaitUntilIdle());
    EXPECT_FALSE(QFileInfo::exists(labelsFile)) << "the queue got a document";
    EXPECT_EQ(cupsd.CompletedJobs(), 0);
    EXPECT_TRUE(printed.isEmpty()) << printed.join(u' ').toStdString();
    EXPECT_EQ(StoredCounter(), 5917);
    EXPECT_EQ(CurrentJob->PrintedCount, 15);
    EXPECT_EQ(Boxes(27701), 0);

    printed.clear();
    EXPECT_EQ(OutputJob(false), OutputResult::Done);
    EXPECT_TRUE(cupsd.WaitUntilIdle());
    // The numbers begin right after the stored 5917, so the cancelled print has used none, and the
    // print counter goes from 15 to 18.
    EXPECT_EQ(printed.join(u' ').toStdString(), "5918 5919 5920");
    EXPECT_EQ(CurrentJob->PrintedCount, 18);
}

// Copies on a queue: copies of a label share its number in either copy
// order, different labels never share one, from print to print.
TEST_F(CupsCounterTest, CopiesOfALabelShareItsNumberAndNoOtherLabelDoes)
{
    Field(QStringLiteral("@#GLOBAL#@"));
    // Three records in three copies are nine labels. Order 0 prints the whole set three times
    // over, order 1 prints each label three times before the next.
    options->CopyCount = 3;
    Rows(3);
    struct Case {
        std::uint8_t order;
        const char *first, *second;
    };
    const Case cases[] = {
        {0, "101 102 103 101 102 103 101 102 103", "104 105 106 104 105 106 104 105 106"},
        {1, "101 101 101 102 102 102 103 103 103", "104 104 104 105 105 105 106 106 106"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.order));
        options->PrintSortMode = c.order;
        // Each case starts at 100 again. The first print takes 101 to 103 and the second 104 to
        // 106, so 106 is stored after eighteen labels: the counter moves with the different
        // labels, not with the copies.
        counter.StoredValue = 100;
        WriteGlobalCounterFile(counter);
        for (const char *expected : {c.first, c.second}) {
            printed.clear();
            EXPECT_EQ(OutputJob(false), OutputResult::Done);
            EXPECT_TRUE(cupsd.WaitUntilIdle());
            EXPECT_EQ(printed.join(u' ').toStdString(), expected);
        }
        EXPECT_EQ(StoredCounter(), 106);
    }
}

// A queue that refuses new jobs (cupsreject): the print ends Failed with one
// message naming the queue and the print system's reason, is not called
// done, and neither the counter file nor the print counter moves. Taking
// jobs again, the next print is done.
TEST_F(CupsCounterTest, AQueueThatRefusesThePrintFailsWithItsReason)
{
    QString out;
    // The queue still exists but takes no jobs, so the failure comes when the print is handed over
    // and not when the printer is looked up.
    ASSERT_TRUE(cupsd.RefuseJobs(QStringLiteral("labels"), true, &out)) << out.toStdString();
    Field(QStringLiteral("@#GLOBAL#@"));
    CurrentJob->PrintedCount = 15;
    Rows(5);
    QFile::remove(labelsFile);
    EXPECT_EQ(OutputJob(true), OutputResult::Failed);
    // Has to be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(notifier.boxes().size(), 1u);
    const QString told = notifier.boxes().front().text;
    EXPECT_EQ(Boxes(97290), 1) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("labels"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("not accepting"), Qt::CaseInsensitive)) << told.toStdString();
    EXPECT_EQ(Boxes(27701), 0);
    EXPECT_EQ(StoredCounter(), 5917);
    EXPECT_EQ(CurrentJob->PrintedCount, 15);
    EXPECT_TRUE(cupsd.WaitUntilIdle());
    EXPECT_EQ(cupsd.CompletedJobs(), 0);

    ASSERT_TRUE(cupsd.RefuseJobs(QStringLiteral("labels"), false, &out)) << out.toStdString();
    // Both records are emptied, so the checks below speak of the second print and not of the
    // refused one.
    notifier.clear();
    printed.clear();
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    EXPECT_EQ(Boxes(97290), 0);
    EXPECT_EQ(Boxes(27701), 1);
    ASSERT_FALSE(printed.isEmpty());
    // Starts at 5918, the number the refused print would have begun with. Five labels take the
    // stored value to 5922 and the print counter from 15 to 20.
    EXPECT_EQ(printed.join(u' ').toStdString(), "5918 5919 5920 5921 5922");
    EXPECT_EQ(StoredCounter(), 5922);
    EXPECT_EQ(CurrentJob->PrintedCount, 20);
    EXPECT_TRUE(cupsd.WaitUntilIdle());
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("labels")), 1);
}

TEST_F(CupsPrintTest, ThePdfPrinterPrintsWithoutAScheduler)
{
    // Takes the scheduler away that SetUp started, so the PDF printer has to do without any answer
    // from CUPS.
    cupsd.Stop();
    // A server nobody answers on (the discard port).
    qputenv("CUPS_SERVER", QByteArrayLiteral("127.0.0.1:9"));
    // libcups keeps the server it uses for the thread, so a changed environment variable alone may
    // come too late; the call sets it directly.
    cupsSetServer(qgetenv("CUPS_SERVER").constData());
    EXPECT_FALSE(CurrentPrinterService().PrinterNames().contains(QStringLiteral("labels")));
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    LoadLayout(SheetMatrix);
    // One label more than a sheet holds, so two pages are expected.
    Rows(SheetMatrix.CopiesAcross * SheetMatrix.CopiesDown + 1);
    EXPECT_EQ(PrintJobToPrinter(), OutputResult::Done);
    // The server setting is process-wide and is undone before the ASSERT below could leave the
    // test, or later tests would look for their scheduler at the dead address.
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    // The PDF takes its base name from the job's file, Schild.qxf.
    QFile pdf(QDir(PdfOutputFolder()).filePath(QStringLiteral("Schild.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const PdfPages pages = ReadPdf(pdf.readAll());
    EXPECT_EQ(pages.count, 2);
    EXPECT_NEAR(pages.width, Pt(100), 0.5);
}

} // namespace
} // namespace lx::test
