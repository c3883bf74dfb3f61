// The print panel's special runs: the counter order's values and its
// refusals, and the variable text-list print through a private CUPS
// scheduler with layouts the program wrote.
#include "printers/extra_print_runs.h"

#include <QDir>
#include <QFile>

#include "files/job_file.h"
#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "pdf/pdf_document.h"
#include "platform/printer_service.h"
#include "printers/print_run.h"
#include "render/painter.h"
#include "support/private_cupsd.h"
#include "texts/text_list_marks.h"

namespace lx::test {
namespace {

// ---- counter printing ----

class CounterOrderTest : public OutputFixture {};

// The counter is the last number used, so with 10 a quantity of 3 means 11 to 13 and an upper
// value of 14 means 11 to 14. A line reads value;copies or from-to;copies, with # for leaving the
// value out. The list returned holds one entry for each label to print.
TEST_F(CounterOrderTest, ValuesOfTheOrder)
{
    // The quantity's values (or those up to the end) are printed, each once;
    // an order line gives a value it covers its copies in place of the one.
    struct Case {
        const char *name;
        std::int32_t counter;
        bool upTo;
        const char *count, *upToValue, *copies;
        QStringList memo;
        QStringList values;
    };
    const Case cases[] = {
        {"three labels", 10, false, "3", "", "1", {}, {"11", "12", "13"}},
        {"a value three times", 10, false, "3", "", "1", {"12;3"}, {"11", "12", "12", "12", "13"}},
        {"the last value three times", 20, false, "4", "", "1", {"24;3"}, {"21", "22", "23", "24", "24", "24"}},
        {"a value in the middle three times", 24, false, "5", "", "1", {"26;3"},
         {"25", "26", "26", "26", "27", "28", "29"}},
        {"a value left out", 10, false, "3", "", "1", {"12;#"}, {"11", "13"}},
        {"a range twice", 10, false, "3", "", "1", {"12-13;2"}, {"11", "12", "12", "13", "13"}},
        // A value two lines cover takes the copies of the first.
        {"lines over the same value", 10, false, "3", "", "1", {"12-13;2", "13;3"}, {"11", "12", "12", "13", "13"}},
        {"copies of each", 10, false, "2", "", "2", {}, {"11", "11", "12", "12"}},
        {"copies of each and a line", 10, false, "2", "", "2", {"12;2"}, {"11", "11", "12", "12", "12", "12"}},
        {"up to a value", 10, true, "", "14", "1", {}, {"11", "12", "13", "14"}},
        {"up to a value, one of it twice", 10, true, "", "13", "1", {"13;2"}, {"11", "12", "13", "13"}},
        {"up to with a value left out", 10, true, "", "14", "1", {"13;#", ""}, {"11", "12", "14"}},
        {"copies text that is no number", 10, false, "2", "", "1", {"12;x"}, {"11", "12"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TCounterOrderInput in;
        in.UpToValue = c.upTo;
        in.CountText = QString::fromLatin1(c.count);
        in.UpToText = QString::fromLatin1(c.upToValue);
        in.CopiesText = QString::fromLatin1(c.copies);
        in.OrderLines = c.memo;
        const std::optional<TCounterOrderPlan> plan = PlanCounterOrder(c.counter, in);
        ASSERT_TRUE(plan.has_value());
        // First follows from the counter alone and does not depend on the order lines.
        EXPECT_EQ(plan->First, c.counter + 1);
        EXPECT_EQ(plan->Total, c.values.size());
        EXPECT_EQ(BuildCounterValueList(*plan), c.values);
        // Accepted orders give no message, not even with an empty line or with 12;x.
        EXPECT_EQ(notifier.count(), 0u);
    }
}

// The counter is 10 in each case, so a quantity of 3 allows the values 11 to 13. A line is refused
// when any part of its range falls outside, as 12-14 does, and not merely cut to fit. The refusal
// is an empty plan and one message holding two text numbers and, for a faulty line, the line
// itself.
TEST_F(CounterOrderTest, WrongLinesAndFieldsAreRefusedNamingThem)
{
    struct Case {
        const char *name;
        const char *count, *copies;
        QStringList memo;
        int first, second; // text numbers the message holds
        const char *named; // what the message names
        // Stands last and has a default, so the cases that count by quantity can leave it out.
        bool upTo = false;
    };
    const Case cases[] = {
        {"from below the first value", "3", "1", {"5-6;2"}, 45052, 45053, "5-6;2"},
        {"beyond the last value", "3", "1", {"40;2"}, 45054, 45055, "40;2"},
        // Quantity 1 prints 11 alone: 12 is no value of the print.
        {"one past the last value", "1", "1", {"12;3"}, 45054, 45055, "12;3"},
        {"a range reaching past the last value", "3", "1", {"12-14;2"}, 45054, 45055, "12-14;2"},
        {"past the value printed up to", "13", "1", {"14;2"}, 45054, 45055, "14;2", true},
        {"no number before the semicolon", "3", "1", {"12x;3"}, 45048, 45049, "12x;3"},
        {"no number after the dash", "3", "1", {"11;1", "12-;3"}, 45048, 45049, "12-;3"},
        {"no semicolon", "3", "1", {"12"}, 45048, 45049, "12"},
        {"a quantity that is no number", "drei", "1", {}, 97001, 89701, ""},
        {"copies that are no number", "3", "x", {}, 97001, 89703, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notifier.clear();
        TCounterOrderInput in;
        // The count column serves both modes. In the one case with upTo set it is the upper value,
        // so 13 means up to 13 and the line for 14 lies beyond.
        in.UpToValue = c.upTo;
        (c.upTo ? in.UpToText : in.CountText) = QString::fromLatin1(c.count);
        in.CopiesText = QString::fromLatin1(c.copies);
        in.OrderLines = c.memo;
        EXPECT_FALSE(PlanCounterOrder(10, in).has_value());
        // Two things at once: a fault is reported a single time, and last() below has a message to
        // return.
        ASSERT_EQ(notifier.count(), 1u);
        const QString text = notifier.last().text;
        // The texts are recognised by their number, which the message carries in brackets, so the
        // check does not hang on the wording.
        EXPECT_TRUE(text.contains(QStringLiteral("(%1)").arg(c.first))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("(%1)").arg(c.second))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.named))) << text.toStdString();
    }
}

TEST_F(CounterOrderTest, ARefusedOrderPrintsNothingAndChangesNothing)
{
    CurrentJob->PrintedCount = 10;
    int printed = 0;
    // Counts calls in place of printing; a refused order must be turned down before the output is
    // started, so the count stays 0.
    OutputPaths().PrintJobToPrinter = [&printed] {
        ++printed;
        return OutputResult::Done;
    };
    CurrentJob->OutputMode = OutputMode::Printers;
    TCounterOrderInput in;
    in.CountText = QStringLiteral("3");
    in.CopiesText = QStringLiteral("1");
    // With 10 printed so far the order would cover 11 to 13, so 5-6 lies below the first value and
    // the order is refused.
    in.OrderLines = {QStringLiteral("5-6;2")};
    EXPECT_EQ(PrintWithOrder(in), OutputResult::Cancelled);
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(CurrentJob->PrintedCount, 10);
    // The flag and the print state would make a later print use the value list, so a refusal must
    // not leave them set.
    EXPECT_FALSE(PaintFlags.CounterValueListActive);
    EXPECT_FALSE(CounterPrintState().Active);
}

// The list, the flags and the print state are there only while the run lasts, so they are looked
// at from inside the print hook and again after PrintWithOrder has returned.
TEST_F(CounterOrderTest, TheRunSeesTheValuesAndEveryFlagComesBack)
{
    CurrentJob->PrintedCount = 10;
    CurrentJob->OutputMode = OutputMode::Printers;
    // A copy count of 4 that the order must neither multiply in, as the total stays 5, nor leave
    // changed.
    options->CopyCount = 4;
    QStringList seen;
    TCounterPrintState during;
    // Runs in the middle of PrintWithOrder. The state is copied out here because it is reset by
    // the time the call returns.
    OutputPaths().PrintJobToPrinter = [&] {
        seen = FieldContext().CounterValueList;
        during = CounterPrintState();
        EXPECT_TRUE(PaintFlags.CounterValueListActive);
        // The panel's input for the run must carry the order as well: 1 + 3 + 1 = 5 labels. The
        // test for in comes first, so an empty result fails the check and is not read.
        const std::optional<TPrintRunInput> in = PrintRunInputFromPanel(1);
        EXPECT_TRUE(in && in->CounterPrint && in->CounterTotal == 5);
        return OutputResult::Done;
    };
    int enabled = 0, disabled = 0;
    TSpecialRunHooks hooks;
    // Counts the two directions apart. One of each shows that the main window was locked for the
    // run and released again.
    hooks.EnableMainWindow = [&](bool on) { ++(on ? enabled : disabled); };
    TCounterOrderInput in;
    in.CountText = QStringLiteral("3");
    in.CopiesText = QStringLiteral("1");
    in.OrderLines = {QStringLiteral("12;3")};
    EXPECT_EQ(PrintWithOrder(in, hooks), OutputResult::Done);
    EXPECT_EQ(seen, (QStringList{"11", "12", "12", "12", "13"}));
    EXPECT_EQ(during.LastValue, 13);
    // LastValue is the highest value, 13, while Total counts the labels with their copies, 5.
    EXPECT_EQ(during.Total, 5);
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(enabled, 1);
    EXPECT_FALSE(PaintFlags.CounterValueListActive);
    EXPECT_FALSE(CounterPrintState().Active);
    EXPECT_TRUE(FieldContext().CounterValueList.isEmpty());
    EXPECT_EQ(options->CopyCount, 4);
}

// ---- variable text-list printing ----

struct Pages {
    int count = 0;
    double width = 0; // points, first page
};

// A document that does not open gives a count and a width of 0, which then fails the comparison in
// the test. The width alone is enough here, since the layouts differ in that.
Pages ReadPdfPages(const QByteArray &data)
{
    Pages p;
    QString error;
    const std::unique_ptr<PdfDocument> doc = PdfDocument::OpenBytes(data, QStringLiteral("out.prn"), &error);
    if (!doc)
        return p;
    p.count = doc->PageCount();
    PdfRect box;
    if (p.count > 0 && doc->PageBox(1, PdfBox::Media, &box))
        p.width = box.Width();
    return p;
}

// Two raw queues, layouts A (material 100 mm wide) and B (80 mm) in the
// layout folder, the text list naming a layout per row.
class VariablePrintTest : public OutputFixture {
protected:
    PrivateCupsd cupsd;
    QString file1, file2, folder;
    // Kept for comparison and owned by CurrentJob. It tells whether the very same job object is
    // back after a run, and not a copy with the same contents.
    TBMJob *before = nullptr;

    void SetUp() override
    {
        OutputFixture::SetUp();
        if (PrivateCupsd::CupsdProgram().isEmpty())
            GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
        QString error;
        ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
        file1 = cupsd.AddRawQueue(QStringLiteral("q1"), &error, cupsd.Folder() + QStringLiteral("/q1.prn"));
        ASSERT_FALSE(file1.isEmpty()) << error.toStdString();
        file2 = cupsd.AddRawQueue(QStringLiteral("q2"), &error, cupsd.Folder() + QStringLiteral("/q2.prn"));
        ASSERT_FALSE(file2.isEmpty()) << error.toStdString();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        folder = root.filePath(QStringLiteral("layouts"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The two widths are what tells the layouts apart in the output: A gives a page of 283.5
        // points, B one of 226.8. WriteLayout saves into folder, so the folder has to exist by
        // now.
        WriteLayout(QStringLiteral("A"), 10000);
        WriteLayout(QStringLiteral("B"), 8000);
        // Outside the layout folder: never read.
        WriteLayout(QStringLiteral("../outside"), 9000);
        TBMJob &job = *CurrentJob;
        job.Plate().Width = job.Plate().XR = 3000;
        job.Plate().Height = job.Plate().YR = 2000;
        job.FileName = root.filePath(QStringLiteral("open.qxf"));
        job.PrinterName = QStringLiteral("q1");
        before = CurrentJob.get();
        // The printer table: a cell "1" in the list's printer column means the first entry, q1,
        // and "2" the second, q2.
        options->AutoJobPrinterTab[0].Value = QStringLiteral("q1");
        options->AutoJobPrinterTab[1].Value = QStringLiteral("q2");
        OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); };
        panel.range = PrintRange::All;
    }
    void TearDown() override
    {
        if (HasFailure() && !cupsd.Folder().isEmpty())
            std::cerr << "==== log of the private cupsd\n" << cupsd.Log().toStdString() << std::flush;
        cupsd.Stop();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    // A layout as the program saves it: a 30 x 20 mm plate on material
    // materialWidth wide.
    void WriteLayout(const QString &name, std::int32_t materialWidth)
    {
        // A job of its own that ends with this function; CurrentJob is not touched.
        TBMJob job;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = 3000;
        plate->Height = plate->YR = 2000;
        job.AddObject(std::move(plate));
        job.PrinterLayout.MaterialWidth = materialWidth;
        job.PrinterLayout.MaterialLength = 15000;
        // The layouts name q2 while the open job prints on q1. As the tests find the pages on q1,
        // a run without a printer column keeps the open job's printer and ignores the one saved in
        // the layout.
        job.PrinterName = QStringLiteral("q2");
        job.FileName = QDir(folder).filePath(name + QStringLiteral(".qxf"));
        ASSERT_TRUE(SaveToFile(job, {})) << job.FileName.toStdString();
    }
    // Puts the row number in front of each row, so the layout is in column 1 and the printer in
    // column 2. Row 0 holds the headings, by which the print finds its columns, and the data rows
    // count from 1. The saved list gets the same content, so both agree when the print starts.
    void List(const std::vector<QStringList> &rows, bool printerColumn = false)
    {
        std::vector<QStringList> all;
        for (std::size_t r = 0; r < rows.size(); ++r)
            all.push_back(QStringList{QString::number(r + 1)} + rows[r]);
        FillList(all);
        TextList().SetCell(1, 0, QStringLiteral("Layout"));
        if (printerColumn)
            TextList().SetCell(2, 0, QStringLiteral("Printer"));
        TLSaveList() = TextList();
    }
    TVariablePrintResult Print(bool sort = false, bool printers = false)
    {
        TVariablePrintRequest request;
        request.LayoutColumn = QStringLiteral("Layout");
        request.Folder = folder;
        request.Sort = sort;
        request.UsePrinterColumn = printers;
        TVariablePrintResult r = PrintVariableTextList(request);
        // The completed jobs and the output files are settled when Print returns, so the tests can
        // read them at once.
        EXPECT_TRUE(cupsd.WaitUntilIdle());
        return r;
    }
    // Reduces the result to pairs of first and last row, both counted from 1 and both included:
    // {1, 2} is a run over rows 1 and 2.
    static std::vector<std::pair<int, int>> Rows(const TVariablePrintResult &r)
    {
        std::vector<std::pair<int, int>> rows;
        for (const TVariableRun &run : r.Printed)
            rows.emplace_back(run.First, run.Last);
        return rows;
    }
    // The run swaps layouts, printers and ranges, and afterwards nothing of that may remain: the
    // same job object with its file name and printer, a print count of 0, and no flag saying that
    // output is still going on.
    void ExpectTheJobBack()
    {
        EXPECT_EQ(CurrentJob.get(), before);
        EXPECT_EQ(CurrentJob->FileName, root.filePath(QStringLiteral("open.qxf")));
        EXPECT_EQ(CurrentJob->PrinterName, QStringLiteral("q1"));
        EXPECT_EQ(CurrentJob->PrintedCount, 0);
        EXPECT_FALSE(PaintFlags.OutputRunning);
        EXPECT_FALSE(PaintFlags.OutputJobActive);
        EXPECT_FALSE(PaintFlags.PrinterOutputActive);
    }
};

TEST_F(VariablePrintTest, RunsFollowTheLayoutsInRowOrderOrSorted)
{
    // Neighbouring rows with the same layout form one run, so A A B A gives 1-2, 3 and 4: the last
    // A is not joined to the first two across the B.
    List({{"A"}, {"A"}, {"B"}, {"A"}});
    // A value in the panel's start field that has no part in this print; it and the range must
    // read the same afterwards.
    panel.startValue = QStringLiteral("7");
    TVariablePrintResult r = Print();
    EXPECT_EQ(r.Result, OutputResult::Done);
    EXPECT_EQ(Rows(r), (std::vector<std::pair<int, int>>{{1, 2}, {3, 3}, {4, 4}}));
    EXPECT_TRUE(r.Missing.isEmpty());
    // One job for each run, and on q1, although the layouts were saved with q2.
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("q1")), 3);
    // The last run was layout A: a page of 100 mm.
    EXPECT_NEAR(ReadPdfPages(PrivateCupsd::ReadOutput(file1)).width, 10000 * 72.0 / 2540, 0.5);
    ExpectTheJobBack();
    EXPECT_EQ(panel.range, PrintRange::All);
    EXPECT_EQ(panel.startValue, QStringLiteral("7"));

    r = Print(true);
    // Sorted, the list reads A A A B, which leaves two runs, 1-3 and 4. With the three jobs from
    // before, q1 then has 5.
    EXPECT_EQ(Rows(r), (std::vector<std::pair<int, int>>{{1, 3}, {4, 4}}));
    EXPECT_EQ(r.Printed.back().Layout, QStringLiteral("B"));
    EXPECT_EQ(TextList().Cell(1, 4), QStringLiteral("B")) << "the list keeps its sorted order";
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("q1")), 5);
    // The file now holds the last run's document, layout B at 80 mm, which is 226.8 points.
    EXPECT_NEAR(ReadPdfPages(PrivateCupsd::ReadOutput(file1)).width, 8000 * 72.0 / 2540, 0.5);
    ExpectTheJobBack();
}

TEST_F(VariablePrintTest, ThePrinterColumnSplitsARunAndEachQueueGetsItsPages)
{
    // A new run starts when either the layout or the printer changes: row 3 differs from row 2 in
    // the printer alone, row 4 from row 3 in the layout alone. Row 5 keeps the layout B but gives
    // a printer number that the table does not have, and so stands alone too.
    List({{"A", "1"}, {"A", "1"}, {"A", "2"}, {"B", "2"}, {"B", "9"}}, true);
    const TVariablePrintResult r = Print(false, true);
    EXPECT_EQ(Rows(r), (std::vector<std::pair<int, int>>{{1, 2}, {3, 3}, {4, 4}, {5, 5}}));
    // Row 5 names no printer of the table: the printer stays q1.
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("q1")), 2);
    // Rows 3 and 4 go to q2 as two jobs, since their layouts differ.
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("q2")), 2);
    const Pages q2 = ReadPdfPages(PrivateCupsd::ReadOutput(file2));
    EXPECT_EQ(q2.count, 1);
    EXPECT_NEAR(q2.width, 8000 * 72.0 / 2540, 0.5); // B on q2 last
    ExpectTheJobBack();
}

TEST_F(VariablePrintTest, TheSelectionPrintsEachMarkedRowAlone)
{
    List({{"A"}, {"A"}, {"A"}, {"B"}, {"B"}});
    // The marked rows are not neighbours and differ in layout. Unmarked rows between them must not
    // slip into a run.
    MarkTextListRow(2);
    MarkTextListRow(5);
    panel.range = PrintRange::Selection;
    // Sorting is asked for, but the list is already in order, so the row numbers expected are
    // those that were marked.
    const TVariablePrintResult r = Print(true);
    EXPECT_EQ(Rows(r), (std::vector<std::pair<int, int>>{{2, 2}, {5, 5}}));
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("q1")), 2);
    EXPECT_EQ(panel.range, PrintRange::Selection);
    ExpectTheJobBack();
}

TEST_F(VariablePrintTest, MissingAndOutsideLayoutsAreListedOncePerRunAndNotPrinted)
{
    // The first two rows share one missing layout and give one entry, while the C in row 5 is a
    // run of its own and is listed again. The layout outside the folder does exist on disk, so its
    // entry shows that it was turned down for its place. Row 3 still prints.
    List({{"C"}, {"C"}, {"A"}, {"../outside"}, {"C"}});
    const TVariablePrintResult r = Print();
    EXPECT_EQ(Rows(r), (std::vector<std::pair<int, int>>{{3, 3}}));
    EXPECT_EQ(r.Missing, (QStringList{"C", "../outside", "C"}));
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("q1")), 1);
    ExpectTheJobBack();
}

// A layout whose label carries a global counter: each print of the list
// takes numbers after the last print's, as the dispatcher's prints do; a
// counter file that cannot be read stops the print before the queue gets
// a job.
TEST_F(VariablePrintTest, AGlobalCounterGoesOnFromPrintToPrintAndAnUnreadableFileSendsNothing)
{
    const QString counters = root.filePath(QStringLiteral("counters"));
    ASSERT_TRUE(QDir().mkpath(counters));
    options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    options->GlobalCounters[0].Folder = counters;
    const QString counterFile = QDir(counters).filePath(QStringLiteral("GLOBAL.ini"));
    {
        // The block closes the file, so the content is on disk before the print reads it.
        QFile f(counterFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[COUNTER]\r\nCOUNTER=500\r\n");
    }
    {
        // A layout like those of WriteLayout with a text field added, saved and then dropped, so
        // the counter field reaches the print through the file alone.
        TBMJob job;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = 3000;
        plate->Height = plate->YR = 2000;
        job.AddObject(std::move(plate));
        auto text = std::make_unique<TBMObject>();
        text->Kind = ObjectKind::DataHeader;
        text->FontType = FontKind::TrueType;
        text->TextFlags.Include(0);
        text->Group = 1;
        text->EngraveMode = 1;
        text->XL = text->YL = 500;
        text->XR = 2500;
        text->YR = 1500;
        text->Width = 2000;
        text->Height = 1000;
        text->Lines = QStringList{QStringLiteral("@#GLOBAL#@")};
        job.AddObject(std::move(text));
        job.PrinterLayout.MaterialWidth = 10000;
        job.PrinterLayout.MaterialLength = 15000;
        job.FileName = QDir(folder).filePath(QStringLiteral("G.qxf"));
        ASSERT_TRUE(SaveToFile(job, {}));
    }
    QStringList printed;
    // Notes the text of each label drawn. It refers to a local of this test, so it has to be taken
    // out again before the test ends.
    PainterHooks.DrawTrueTypeText = [&printed](TBMObject &header, bool) { printed << header.Lines.value(0); };
    // Takes what stands between COUNTER= and the end of that line; the section heading has no
    // equals sign and does not match. A file that does not open gives an empty string.
    const auto stored = [&] {
        QFile f(counterFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QStringLiteral("COUNTER="), 1).section(u'\r', 0, 0) : QString();
    };
    List({{"G"}, {"G"}, {"G"}});
    EXPECT_EQ(Print().Result, OutputResult::Done);
    // 500 is the last number used, so three labels take 501 to 503. The second print has to read
    // 503 back and goes on with 504.
    EXPECT_EQ(printed.join(u' ').toStdString(), "501 502 503");
    EXPECT_EQ(stored().toStdString(), "503");
    printed.clear();
    EXPECT_EQ(Print().Result, OutputResult::Done);
    EXPECT_EQ(printed.join(u' ').toStdString(), "504 505 506");
    EXPECT_EQ(stored().toStdString(), "506");
    // Three rows of the same layout are one run, so each of the two prints sent a single job.
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("q1")), 2);

    // A link that leads nowhere in the counter's place.
    printed.clear();
    // The plain file has to go first, since link does not replace an existing one. The target's
    // folder was not created, so the name is there but cannot be opened, which is not the same as
    // a counter that has no file yet.
    ASSERT_TRUE(QFile::remove(counterFile));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone/GLOBAL.ini")), counterFile));
    EXPECT_EQ(Print().Result, OutputResult::Failed);
    ASSERT_EQ(notifier.boxes().size(), 1u);
    // The message must name the counter file, so the user can tell which one could not be read.
    EXPECT_TRUE(notifier.boxes().front().text.contains(counterFile)) << notifier.boxes().front().text.toStdString();
    EXPECT_TRUE(printed.isEmpty()) << printed.join(u' ').toStdString();
    // The two jobs are those of the prints before; the failed one adds none, and as no label was
    // drawn, the counter was checked before the painting.
    EXPECT_EQ(cupsd.CompletedJobs(), 2) << "the queue got a job of the failed print";
    PainterHooks.DrawTrueTypeText = nullptr;
    ExpectTheJobBack();
}

TEST_F(VariablePrintTest, NoLayoutColumnIsRefusedBeforeAnything)
{
    List({{"A"}});
    // Renames the heading that List has just set, so the column the request asks for is not in the
    // list.
    TextList().SetCell(1, 0, QStringLiteral("Name"));
    const TVariablePrintResult r = Print();
    // The refusal counts as Cancelled and not as Failed, with one message and no run; the list and
    // the scheduler were both ready, so the missing column is the cause.
    EXPECT_EQ(r.Result, OutputResult::Cancelled);
    EXPECT_TRUE(r.Printed.empty());
    EXPECT_EQ(Boxes(89704), 1);
    EXPECT_EQ(cupsd.CompletedJobs(), 0);
    ExpectTheJobBack();
}

} // namespace
} // namespace lx::test
