// The special print runs in the running program, in English and German:
// the variable text-list tab with its column box, the counter tab with its
// order memo, and the PDF output's progress window with Cancel.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "output/output_services.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/printer_service.h"
#include "printers/print_run.h"
#include "printers/printer_output_dialog.h"
#include "printers/progress_dialog.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "shell/extra_print_runs_view.h"
#include "shell/print_panel_view.h"
#include "shell_fixture.h"
#include "texts/text_list_grid_view.h"
#include "support/private_cupsd.h"

namespace lx::test {
namespace {

// Fixture for the special print runs, run once for each language. The parameter is the LANGUAGE
// number written to the settings file: 1 is English and 2 is German. The PDF printer is the only
// printer on offer, so no test here depends on the printers of the machine.
class ExtraRunsPanel : public ShippedStartTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ShippedStartTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // asked for here before going on.
        ASSERT_FALSE(HasFatalFailure());
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
    }
    bool German() const { return GetParam() == 2; }
    // The first start from the shipped seed, in the language of the test.
    std::unique_ptr<TForm1> FirstStart()
    {
        QFile seed(QDir(programDir).filePath(QStringLiteral("Default/Settings/Ludex.ini")));
        // An ASSERT cannot be used in a function that returns a value, so a missing seed is
        // reported and the start goes on.
        EXPECT_TRUE(seed.open(QIODevice::ReadOnly));
        // The settings must be on disk before Launch. The leading line break closes the seed's
        // last line in case it has none, so that the section header starts on its own line.
        Write(UserSettingsFile(), seed.readAll() + "\r\n[PROGRAM]\r\nLANGUAGE=" + QByteArray::number(GetParam()) + "\r\n");
        // The form can be null after a failed launch; it is passed on as it is, and each test
        // asserts it.
        auto form = Launch();
        if (form) {
            form->resize(1400, 900);
            form->show();
            form->RunCommand(QStringLiteral("TextListViewShared"));
            QCoreApplication::processEvents();
        }
        return form;
    }
    // An empty 30 x 20 mm layout for each name in the variable-print folder.
    static void SaveLayouts(std::initializer_list<const char *> names)
    {
        // PrintVarDir must already be set and its folder must exist, because the file name is
        // built from it: "R1" becomes R1.qxf in that folder. The ASSERT below leaves only this
        // helper, so callers check HasFatalFailure afterwards.
        for (const char *name : names) {
            TBMJob layout;
            auto plate = std::make_unique<TBMObject>();
            plate->Kind = ObjectKind::Plate;
            plate->Width = plate->XR = 3000;
            plate->Height = plate->YR = 2000;
            layout.AddObject(std::move(plate));
            layout.FileName = QDir(ProgramOptions->PrintVarDir).filePath(QLatin1String(name) + QStringLiteral(".qxf"));
            ASSERT_TRUE(SaveToFile(layout, {})) << layout.FileName.toStdString();
        }
    }
    // Runs the variable text-list print, confirming its printer window: the
    // layouts printed, by name, in their order.
    QStringList PrintVariable(TForm1 &form)
    {
        QStringList printed;
        // The output step is replaced by one that notes the current job's file name and reports
        // success, so nothing reaches a printer. It works because each run makes its layout the
        // current job before it prints.
        OutputPaths().PrintJobToPrinter = [&printed] {
            printed << QFileInfo(CurrentJob->FileName).completeBaseName();
            return OutputResult::Done;
        };
        notifier.clear();
        // Registered before the command, which blocks while the printer window is open.
        OnModal<TLudexPrinterDlg>([](TLudexPrinterDlg *d) { d->accept(); });
        form.RunCommand(QStringLiteral("PrintVariable"));
        // The real output step goes back in before returning, because the replacement holds a
        // reference to the local list.
        OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); };
        return printed;
    }
    // Does nothing unless the environment variable names a folder; the suffix keeps the pictures
    // of the two languages apart.
    void Shot(QWidget *w, const QString &name) const
    {
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name + (German() ? QStringLiteral("-de.png") : QStringLiteral("-en.png"))));
    }
    // Gives null both when no component has that name and when it is of another type, so callers
    // assert the result.
    template <class W>
    static W *Get(TForm1 &form, const char *name)
    {
        return qobject_cast<W *>(form.Component(QLatin1String(name)));
    }
    // Fills the text list and lets the window follow it. Row 0 holds the headers and column 0 is
    // left free, which is why both sizes are one larger: three headers and three rows make a 4 x 4
    // grid. Every cell of row 2 reads "R2", so any column can serve as the layout column.
    static void Headers(TForm1 &form, const QStringList &headers, int rows)
    {
        TTextListGrid &g = TextList();
        g.SetSize(int(headers.size()) + 1, rows + 1);
        for (int c = 0; c < headers.size(); ++c)
            g.SetCell(c + 1, 0, headers.at(c));
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < headers.size(); ++c)
                g.SetCell(c + 1, r, QStringLiteral("R%1").arg(r));
        // The saved copy is kept equal to the list, and must be set again by a test that changes
        // cells later.
        TLSaveList() = g;
        // The refresh also rebuilds the column box of the variable tab, so the saved column has to
        // be set before this call.
        Get<TTextListView>(form, "TextList")->RefreshList();
    }
};

TEST_P(ExtraRunsPanel, TheVariableTabFollowsTheTextListsColumns)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    auto *tabs = Get<QTabWidget>(*form, "PrintOutputControl");
    auto *page = Get<QWidget>(*form, "VariableTLPrintPage");
    auto *columns = Get<QComboBox>(*form, "TLColNamesComboBox");
    auto *printerBox = Get<QAbstractButton>(*form, "UsePrinterOrderFromTabCheckBox");
    ASSERT_TRUE(tabs && page && columns && printerBox);
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(page)));
    EXPECT_EQ(printerBox->text(), German() ? QStringLiteral("Druckerzuweisung übernehmen")
                                           : QStringLiteral("Take the printer from the list"));

    // The saved column is the third one, so finding it selected cannot be confused with a fall
    // back to the first.
    ProgramOptions->LayoutFileNameCol = QStringLiteral("Printer");
    Headers(*form, {QStringLiteral("*Layout"), QStringLiteral("Name"), QStringLiteral("Printer")}, 3);
    ASSERT_EQ(columns->count(), 3);
    EXPECT_EQ(columns->itemText(0), QStringLiteral("Layout")) << "without the column mark";
    EXPECT_EQ(columns->currentText(), QStringLiteral("Printer")) << "the saved column";
    // Choosing in the box writes the name back to the options, without the mark.
    columns->setCurrentIndex(0);
    EXPECT_EQ(ProgramOptions->LayoutFileNameCol, QStringLiteral("Layout"));
    // A header renamed: the box follows, the saved name no longer there gives the first.
    TextList().SetCell(1, 0, QStringLiteral("Schild"));
    // "Layout" is still the saved name but no header carries it now, so the box falls back to
    // index 0.
    Get<TTextListView>(*form, "TextList")->RefreshList();
    EXPECT_EQ(columns->itemText(0), QStringLiteral("Schild"));
    EXPECT_EQ(columns->currentIndex(), 0);

    // No layout file in the folder: the row is listed, nothing printed.
    ProgramOptions->LayoutFileNameCol = QStringLiteral("Name");
    ProgramOptions->PrintVarDir = root.filePath(QStringLiteral("layouts"));
    // The folder exists but is empty, so it is the layouts that are missing and not the folder.
    QDir().mkpath(ProgramOptions->PrintVarDir);
    const QString fileBefore = CurrentJob->FileName;
    // Both the address and the file name are noted, to show that the user's own job is the current
    // one again after the run.
    TBMJob *jobBefore = CurrentJob.get();
    notifier.clear();
    // Without a printer column the label printer's set-up comes first.
    bool setUp = false;
    // Accepts the printer window and records that it came up, so a run that skips it fails the
    // check below.
    OnModal<TLudexPrinterDlg>([&setUp](TLudexPrinterDlg *d) {
        setUp = true;
        d->accept();
    });
    form->RunCommand(QStringLiteral("PrintVariable"));
    EXPECT_TRUE(setUp);
    auto *missing = Get<QComboBox>(*form, "ErrorListVariablePrintComboBox");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->count(), 3);
    EXPECT_EQ(missing->itemText(0), QStringLiteral("R1"));
    // One message names all three missing rows, instead of one message for each row.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("R1, R2, R3"))) << notifier.last().text.toStdString();
    EXPECT_EQ(CurrentJob.get(), jobBefore);
    EXPECT_EQ(CurrentJob->FileName, fileBefore);
    // The window must be usable again after a run that printed nothing.
    EXPECT_TRUE(form->centralWidget()->isEnabled());
    auto *folder = Get<QLabel>(*form, "PrintVarDirLabel");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->text(), ProgramOptions->PrintVarDir);

    // Each row's layout in the folder: every run loads its layout and
    // prints, and the text list stays shown as the user had it.
    auto *pages = Get<QWidget>(*form, "ListPageControl");
    ASSERT_TRUE(pages && pages->isVisible());
    SaveLayouts({"R1", "R2", "R3"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PrintVariable(*form), (QStringList{"R1", "R2", "R3"}));
    // PrintVariable clears the notifier before it starts, so the one message counted here belongs
    // to this run.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(27701));
    // The rows listed as missing by the run before have made way for the text of a run without
    // gaps.
    EXPECT_EQ(missing->currentText(), Text(20728));
    // Each of the three runs loaded a layout of its own, yet the user's job is current again at
    // the end.
    EXPECT_EQ(CurrentJob.get(), jobBefore);
    EXPECT_TRUE(ProgramOptions->UseTextList);
    EXPECT_TRUE(pages->isVisible()) << "the text list is shown as before the print";

    tabs->setCurrentWidget(page);
    // Gives the newly chosen tab time to be laid out and painted before the picture.
    QTest::qWait(50);
    Shot(tabs, QStringLiteral("variable-tab"));
}

// A new user never chose the layout column: the box shows the list's first
// column, and that is the one the print takes.
TEST_P(ExtraRunsPanel, TheLayoutColumnTheBoxShowsIsTheOnePrinted)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    auto *columns = Get<QComboBox>(*form, "TLColNamesComboBox");
    ASSERT_TRUE(columns);
    // An empty name is the state of a user who has not chosen a column. It is cleared before
    // Headers, whose refresh decides what the box shows.
    ProgramOptions->LayoutFileNameCol.clear();
    ProgramOptions->PrintVarDir = root.filePath(QStringLiteral("layouts"));
    QDir().mkpath(ProgramOptions->PrintVarDir);
    SaveLayouts({"R1", "R2"});
    ASSERT_FALSE(HasFatalFailure());
    Headers(*form, {QStringLiteral("Layout")}, 2);
    ASSERT_EQ(columns->currentText(), QStringLiteral("Layout"));

    EXPECT_EQ(PrintVariable(*form), (QStringList{"R1", "R2"}));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(27701));
    // The column that was only shown is now also the saved one, so box and option agree.
    EXPECT_EQ(ProgramOptions->LayoutFileNameCol, QStringLiteral("Layout"));
}

// A counter file that cannot be read: the first run's print says so, the
// print ends there, and no done message follows.
TEST_P(ExtraRunsPanel, AnUnreadableCounterFileEndsTheVariablePrintWithItsOneMessage)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    const QString counters = root.filePath(QStringLiteral("counters"));
    ASSERT_TRUE(QDir().mkpath(counters));
    const QString counterFile = QDir(counters).filePath(QStringLiteral("GLOBAL.ini"));
    // The link points into a folder that does not exist. The entry is there but opening it fails,
    // even for a user whom file permissions would not stop.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone/GLOBAL.ini")), counterFile));
    // The counter's name matches both the file name GLOBAL.ini and the name between the marks in
    // the cells below.
    ProgramOptions->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    ProgramOptions->GlobalCounters[0].Folder = counters;
    ProgramOptions->LayoutFileNameCol = QStringLiteral("Layout");
    ProgramOptions->PrintVarDir = root.filePath(QStringLiteral("layouts"));
    QDir().mkpath(ProgramOptions->PrintVarDir);
    SaveLayouts({"R1", "R2", "R3"});
    ASSERT_FALSE(HasFatalFailure());
    Headers(*form, {QStringLiteral("Layout"), QStringLiteral("Number")}, 3);
    // Column 2 gets the counter mark in place of the "R1" to "R3" that Headers wrote; column 1
    // still names the layouts.
    for (int r = 1; r <= 3; ++r)
        TextList().SetCell(2, r, QStringLiteral("@#GLOBAL#@"));
    // The cells changed after Headers made the saved copy, so it is made again.
    TLSaveList() = TextList();

    notifier.clear();
    // The PrintVariable helper is not used here: it replaces the output step, and this test needs
    // the real one to meet the counter file.
    OnModal<TLudexPrinterDlg>([](TLudexPrinterDlg *d) { d->accept(); });
    form->RunCommand(QStringLiteral("PrintVariable"));
    // There are three rows but only one message, so the print ended with the first run.
    notifier.expectOneNaming(counterFile);
    // The early end must also clear the running flag and enable the window again.
    EXPECT_FALSE(PaintFlags.OutputRunning);
    EXPECT_TRUE(form->centralWidget()->isEnabled());
}

TEST_P(ExtraRunsPanel, TheCounterTabRefusesAWrongOrderLineAndPrintsNothing)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    auto *tabs = Get<QTabWidget>(*form, "PrintOutputControl");
    auto *page = Get<QWidget>(*form, "CounterOutPutTabSheet");
    auto *memo = Get<QPlainTextEdit>(*form, "PrintDocWithOrderMemo");
    auto *count = Get<QAbstractButton>(*form, "PrintOrderToNoCheck");
    auto *upTo = Get<QAbstractButton>(*form, "PrintOrderToEndCheck");
    auto *countEdit = Get<QLineEdit>(*form, "PrintNoCounterEdit");
    ASSERT_TRUE(tabs && page && memo && count && upTo && countEdit);
    EXPECT_EQ(count->text(), German() ? QStringLiteral("Anzahl:") : QStringLiteral("Quantity:"));
    EXPECT_TRUE(count->isChecked());
    upTo->click();
    EXPECT_FALSE(count->isChecked()) << "one of the two";
    // Back to the quantity, so that the value typed into its field below is the one in force.
    count->click();

    CurrentJob->PrintedCount = 10;
    countEdit->setText(QStringLiteral("3"));
    // The first line is well formed and the second is not. One wrong line has to stop the whole
    // order, the good line included.
    memo->setPlainText(QStringLiteral("12;3\n12x;3"));
    notifier.clear();
    form->RunCommand(QStringLiteral("PrintWithOrder"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("12x;3"))) << notifier.last().text.toStdString();
    EXPECT_TRUE(notifier.last().text.startsWith(German() ? QStringLiteral("Die Auftragszeile")
                                                         : QStringLiteral("The order line")));
    // The counter stays at 10, so not even the labels of the good first line were counted.
    EXPECT_EQ(CurrentJob->PrintedCount, 10);
    EXPECT_FALSE(PaintFlags.CounterValueListActive);

    tabs->setCurrentWidget(page);
    QTest::qWait(50);
    Shot(tabs, QStringLiteral("counter-tab"));
}

TEST_P(ExtraRunsPanel, ThePdfProgressWindowCountsAndItsCancelKeepsTheFinishedPage)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    auto *pdf = Get<QAbstractButton>(*form, "LudexPDFRadioButton");
    ASSERT_TRUE(pdf);
    pdf->setVisible(true);
    pdf->click();
    ASSERT_EQ(CurrentJob->OutputMode, OutputMode::Pdf);
    // No printer window is answered in this test, so the print is told not to ask for the
    // settings.
    ProgramOptions->ShowPrinterSettings = false;
    ProgramOptions->PdfOptions.OutputDir = root.filePath(QStringLiteral("pdf"));
    ProgramOptions->PdfOptions.OUTPUTFILENAME = QStringLiteral("Schild.pdf");
    ProgramOptions->PdfOptions.CREATESUBFOLDER = false;
    // Fills the matrix for the current layout; the copies per sheet are read from it afterwards.
    LoadLayout(SheetMatrix);
    const int perSheet = SheetMatrix.CopiesAcross * SheetMatrix.CopiesDown;
    ASSERT_GT(perSheet, 0);
    // Two full sheets and one more label make three pages: with 10 labels to a sheet, 21 rows.
    // That is where the "1/3" further down comes from.
    Headers(*form, {QStringLiteral("Name")}, 2 * perSheet + 1);
    const std::int32_t counted = CurrentJob->PrintedCount;

    // While the first page is out: the window as the user sees it, then Cancel.
    QString action, caption, headline;
    int position = -1;
    TProgressDlg *progress = OutputProgressWindow();
    ASSERT_TRUE(progress);
    // The lambda runs inside the print, each time the bar moves, so it can look at the window
    // while the first page is out.
    const QMetaObject::Connection watch =
        QObject::connect(progress->ProgressBar, &QProgressBar::valueChanged, progress, [&](int value) {
            // Skips the bar's start value, and any call after the first capture. The second test
            // matters because processEvents below can let the bar move again while this call is
            // still running.
            if (value < 1 || !action.isEmpty())
                return;
            action = progress->ActionLabel->text();
            caption = progress->windowTitle();
            headline = progress->HeadLineLabel->text();
            position = value;
            QCoreApplication::processEvents();
            Shot(progress, QStringLiteral("pdf-progress"));
            progress->CancelButton->click();
        });
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    // The progress window lives on after this test, while the lambda refers to its local
    // variables.
    QObject::disconnect(watch);
    EXPECT_EQ(action, QStringLiteral("1/3"));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(caption, German() ? QStringLiteral("PDF - Ausgabe") : QStringLiteral("PDF output"));
    EXPECT_EQ(headline, German() ? QStringLiteral("Erstelle PDF ...") : QStringLiteral("Creating PDF ..."));
    // The page number is put into the chosen name, "Schild.pdf" giving "Schild - 001.pdf". Hidden
    // files are listed as well, so a half-written page left behind would show up.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("pdf"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Schild - 001.pdf"}));
    // The finished page's file is placed: its labels count.
    EXPECT_EQ(CurrentJob->PrintedCount, counted + perSheet);
    EXPECT_FALSE(PaintFlags.OutputRunning);
}

// The values are the LANGUAGE numbers that FirstStart writes, so each test above runs in English
// and in German.
INSTANTIATE_TEST_SUITE_P(Languages, ExtraRunsPanel, ::testing::Values(1, 2));

} // namespace
} // namespace lx::test

// Counter printing from the counter tab as the user works it, on a print
// queue and as PDF: after each run the print counter stands at the last
// value printed and the panel shows it; a range without a label is refused
// in words that say so.
namespace lx::test {
namespace {

// Fixture for counter prints from the counter tab. SetUp puts the job on a label sheet and
// switches off whatever would ask a question or reset the counter. PrintCounters works the tab
// once, and RunCases takes it through the table for one kind of output, which the test must have
// chosen before.
class CounterPrint : public LaunchedShellTest {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        UseLabelSheet(*CurrentJob, 3000, 2000, 9000, 8000);
        ProgramOptions->ShowPrinterSettings = false;
        // With either reset switched on, the counter could go back by itself and the values
        // expected from a start at 10 would not hold.
        ProgramOptions->ResetPrintCounterOnPrint = false;
        ProgramOptions->ResetPrintCounterOnDateChange = false;
        ProgramOptions->PdfOptions.OutputDir = root.filePath(QStringLiteral("pdf"));
        ProgramOptions->PdfOptions.CREATESUBFOLDER = false;
    }

    // The counter tab filled in as typed, then its print button.
    void PrintCounters(bool upTo, const QString &count, const QString &copies, const QString &order)
    {
        // Each of the two modes has its own field, so the button and the field are picked by the
        // same flag.
        Click(upTo ? "PrintOrderToEndCheck" : "PrintOrderToNoCheck");
        Edit(upTo ? "PrintToCounterEdit" : "PrintNoCounterEdit")->setText(count);
        Edit("PrintCounterCopiesEdit")->setText(copies);
        auto *memo = qobject_cast<QPlainTextEdit *>(form->Component(QStringLiteral("PrintDocWithOrderMemo")));
        // Returns before the print button is clicked if the memo is missing; the caller goes on
        // and fails at its own checks.
        ASSERT_TRUE(memo);
        memo->setPlainText(order);
        Click("PrintWithOrderButton");
    }

    // One filling of the counter tab, with the value the print counter must have after the run.
    struct Case {
        const char *name;
        bool upTo;
        const char *count, *copies, *order;
        int counter; // after the run
    };
    // The counter starts at 10, so a quantity of 3 prints 11, 12 and 13. An order line does not
    // change the end value, and neither do two copies: they repeat each value but add none.
    static constexpr Case kCases[] = {
        {"quantity 3", false, "3", "1", "", 13},
        {"quantity 3, order 12;3", false, "3", "1", "12;3", 13},
        {"quantity 3, order 12;#", false, "3", "1", "12;#", 13},
        {"print to 13, 2 copies", true, "13", "2", "", 13},
    };

    void RunCases(const char *mode)
    {
        // Taken by reference, because the picture's number below is worked out from the element's
        // address in the table.
        for (const Case &c : kCases) {
            SCOPED_TRACE(std::string(mode) + ": " + c.name);
            // The case before left the counter at 13, so it is typed back to 10. The check that
            // follows shows that the typed value reached the job.
            Type("PrintedEdit", QStringLiteral("10"));
            ASSERT_EQ(CurrentJob->PrintedCount, 10);
            notifier.clear();
            PrintCounters(c.upTo, QLatin1String(c.count), QLatin1String(c.copies), QLatin1String(c.order));
            ASSERT_FALSE(notifier.boxes().empty());
            // Only the beginning is compared, so the message may go on after the done text.
            EXPECT_EQ(notifier.last().text.left(Text(27701).size()), Text(27701)) << notifier.last().text.toStdString();
            EXPECT_EQ(CurrentJob->PrintedCount, c.counter);
            EXPECT_EQ(Edit("PrintedEdit")->text(), QString::number(c.counter)) << "the panel shows the counter";
            EXPECT_EQ(Label("CurrentCounterLabel"), Text(20711) + u' ' + QString::number(c.counter))
                << "and so does the counter tab";
            EXPECT_FALSE(PaintFlags.CounterValueListActive);
            // The name takes three letters of the mode and the index of the case, such as
            // counter-pri-0.png for the first case on the print queue.
            const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
            if (auto *panel = qobject_cast<QWidget *>(form->Component(QStringLiteral("PrintOutputControl")));
                panel && !dir.isEmpty())
                panel->grab().save(QDir(dir).filePath(QStringLiteral("counter-%1-%2.png")
                                                          .arg(QLatin1String(mode).left(3))
                                                          .arg(&c - kCases)));
        }
    }
};

TEST_F(CounterPrint, TheCounterEndsAtTheLastValuePrintedOnAPrintQueue)
{
    PrivateCupsd cupsd;
    if (PrivateCupsd::CupsdProgram().isEmpty())
        GTEST_SKIP() << "cupsd is not installed";
    QString error;
    ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
    const QString queueFile = cupsd.AddRawQueue(QStringLiteral("counter"), &error);
    ASSERT_FALSE(queueFile.isEmpty()) << error.toStdString();
    // The queue is added to the names the program is offered, before it is chosen for the job.
    printers.names << QStringLiteral("counter");
    Click("LabelprinterButton");
    ASSERT_EQ(CurrentJob->OutputMode, OutputMode::Printers);
    CurrentJob->PrinterName = QStringLiteral("counter");
    RunCases("print queue");
    // Printing returns before the queue has finished, so the completed jobs are counted only once
    // it is idle; there must be one for each case.
    EXPECT_TRUE(cupsd.WaitUntilIdle());
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("counter")), int(std::size(kCases)));
}

// Cancelled part way on a print queue: the counter stands at the value of
// the last label the queue got, so the next counter print numbers none of
// them again.
TEST_F(CounterPrint, ACancelledCounterPrintEndsAtTheLastValueTheQueueGot)
{
    PrivateCupsd cupsd;
    if (PrivateCupsd::CupsdProgram().isEmpty())
        GTEST_SKIP() << "cupsd is not installed";
    QString error;
    ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
    const QString queueFile = cupsd.AddRawQueue(QStringLiteral("counter"), &error);
    ASSERT_FALSE(queueFile.isEmpty()) << error.toStdString();
    printers.names << QStringLiteral("counter");
    Click("LabelprinterButton");
    ASSERT_EQ(CurrentJob->OutputMode, OutputMode::Printers);
    CurrentJob->PrinterName = QStringLiteral("counter");
    // Must come before the copies are read, as they depend on the current layout.
    LoadLayout(SheetMatrix);
    const int perSheet = SheetMatrix.CopiesAcross * SheetMatrix.CopiesDown;
    // With a single label to a sheet, a counter that moved by one sheet could not be told from one
    // that moved by one label.
    ASSERT_GT(perSheet, 1);
    Type("PrintedEdit", QStringLiteral("10"));
    TProgressDlg *progress = OutputProgressWindow();
    ASSERT_TRUE(progress);
    // Clicks Cancel as soon as the bar reports the first sheet.
    const QMetaObject::Connection cancel =
        QObject::connect(progress->ProgressBar, &QProgressBar::valueChanged, progress, [progress](int value) {
            if (value >= 1)
                progress->CancelButton->click();
        });
    notifier.clear();
    // 500 labels are meant to need far more than one sheet, so that there is still something left
    // to cancel.
    PrintCounters(false, QStringLiteral("500"), QStringLiteral("1"), QString());
    // Without this the second print below would be cancelled as well.
    QObject::disconnect(cancel);
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_FALSE(box.text.startsWith(Text(27701))) << "a stopped print is not complete";
    EXPECT_EQ(CurrentJob->PrintedCount, 10 + perSheet);
    EXPECT_EQ(Label("CurrentCounterLabel"), Text(20711) + u' ' + QString::number(10 + perSheet));

    // Goes on from where the cancelled print stopped: with 12 labels to a sheet the counter went
    // from 10 to 22, and three more make 25.
    PrintCounters(false, QStringLiteral("3"), QStringLiteral("1"), QString());
    EXPECT_EQ(CurrentJob->PrintedCount, 10 + perSheet + 3);
    EXPECT_TRUE(cupsd.WaitUntilIdle());
    // The cancelled print counts as a job too, since its first sheet reached the queue.
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("counter")), 2);
}

TEST_F(CounterPrint, TheCounterEndsAtTheLastValuePrintedAsPdf)
{
    QAbstractButton *pdf = Button("LudexPDFRadioButton");
    ASSERT_TRUE(pdf);
    pdf->setVisible(true);
    pdf->click();
    ASSERT_EQ(CurrentJob->OutputMode, OutputMode::Pdf);
    // The same table as on the print queue, so both kinds of output must leave the counter at the
    // same values.
    RunCases("PDF");
}

TEST_F(CounterPrint, ARangeWithoutALabelIsRefusedInWordsThatSaySo)
{
    // A filling of the tab that leaves no label to print.
    struct Empty {
        const char *name;
        bool upTo;
        const char *count;
    };
    // With the counter at 10 the next value is 11, so printing up to 5 covers nothing, and neither
    // does a quantity of 0.
    for (const Empty &e : {Empty{"print to 5", true, "5"}, Empty{"quantity 0", false, "0"}}) {
        SCOPED_TRACE(e.name);
        Type("PrintedEdit", QStringLiteral("10"));
        notifier.clear();
        PrintCounters(e.upTo, QLatin1String(e.count), QStringLiteral("1"), QString());
        ASSERT_EQ(notifier.count(), 1u);
        // The message has a place for a number, which is filled with the current counter, 10.
        EXPECT_EQ(notifier.last().text, Text(99370).arg(10));
        // A refused print leaves the counter alone and no list of counter values active.
        EXPECT_EQ(CurrentJob->PrintedCount, 10);
        EXPECT_FALSE(PaintFlags.CounterValueListActive);
    }
}

} // namespace
} // namespace lx::test
