// The text-list tool commands in the running program: they open their
// windows instead of the later-window notice and change the list through
// the model; the scanner prints the marked rows and answers Auto-Job's scan.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "autojob/auto_job_process.h"
#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_services.h"
#include "output/output_state.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "shell/later_services.h"
#include "shell/text_list_panel_view.h"
#include "shell/text_list_tools_view.h"
#include "texts/module_editor_dialog.h"
#include "texts/read_scan_dialog.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/text_list_tool_dialog.h"
#include "shell_fixture.h"
#include "texts/texts_test_support.h"

using namespace lx;
using lx::test::OnModal;

namespace {

// Runs the text list commands on a started window and checks the lists, options and output they
// leave behind. A test calls Open first, since Fill and the commands need the form. Modal windows
// are operated by a handler registered before the command, while the search and scanner windows
// that stay open are fetched through TextListToolsOf afterwards. Edits are mostly checked in
// TextList and in TLSaveList, because the selection view can reduce the first to the marked rows.
class TextListToolsCommands : public lx::test::ShellTest {
protected:
    std::unique_ptr<TForm1> form;
    std::size_t boxesAtStart = 0;

    void Open()
    {
        form = Start();
        ASSERT_TRUE(form);
        form->show();
        ASSERT_NE(TextListToolsOf(*form), nullptr);
        // Counted after the start, so boxes shown while the program came up are not held against
        // the command under test.
        boxesAtStart = notifier.count();
    }
    void TearDown() override
    {
        // The form is destroyed before the services and the selection state are reset. These are
        // global and would otherwise carry over into the next test.
        form.reset();
        ResetOutputServices();
        SelectionViewActive = false;
        SelectionRowMap().clear();
        lx::test::ShellTest::TearDown();
    }
    void Fill(const std::vector<QStringList> &rows)
    {
        lx::test::FillTextLists(rows);
        // Rows have just been replaced, so a selection view or row map from the former list would
        // point at the wrong ones. The panel is refreshed last, when lists and flags agree.
        SelectionViewActive = false;
        SelectionRowMap().clear();
        TextListPanelOf(*form)->Refresh();
    }
    QStringList Column(const TTextListGrid &g, int col) const
    {
        QStringList out;
        // Starts at 1 because row 0 holds the captions.
        for (int r = 1; r < g.RowCount(); ++r)
            out.append(g.Cell(col, r));
        return out;
    }
    QString Text(int n) const { return LanguagePropertyDialog().GetText(n); }
};

TEST_F(TextListToolsCommands, CaptionsAndCommandRowsGoThroughTheModel)
{
    Open();
    Fill({{"a", "b"}, {"c", "d"}});
    // The window is expected to show this caption without its asterisk, and the confirmed name is
    // stored without one too.
    TextList().SetCell(2, 0, QStringLiteral("*Menge"));
    TextList().SetCurrentCell(2, 1);
    OnModal<TColPropDlg>([](TColPropDlg *d) {
        EXPECT_EQ(d->ColNameEdit->text(), "Menge");
        d->ColNameEdit->setText(QStringLiteral("Anzahl"));
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("ColumnNames"));
    EXPECT_EQ(TextList().Cell(2, 0), "Anzahl");
    EXPECT_EQ(TLSaveList().Cell(2, 0), "Anzahl");

    // Cancel inserts nothing; each command writes its rows.
    const TTextListGrid before = TextList();
    // The cancelled run is compared with a full copy of the grid, so a change in any cell would
    // show.
    OnModal<TInsertCMDDLG>([](TInsertCMDDLG *d) { d->CancelButton->click(); });
    form->RunCommand(QStringLiteral("TextListInsertCommand"));
    EXPECT_EQ(TextList(), before);

    // Row 2 holds "c". The end command goes in above it and the start command above "a", which
    // makes four rows out of two.
    TextList().SetCurrentCell(1, 2);
    OnModal<TInsertCMDDLG>([](TInsertCMDDLG *d) {
        d->CMDComboBox->setCurrentIndex(2);
        d->InsertButton->click();
    });
    form->RunCommand(QStringLiteral("TextListInsertCommand"));
    EXPECT_EQ(Column(TextList(), 1), (QStringList{":#moduleprinting", "a", ":#labelend", "c"}));
    EXPECT_EQ(Column(TLSaveList(), 1), Column(TextList(), 1));

    // This time the first row is rewritten in place: the option 2 appears as ":#DL2;" and RowCount
    // stays at 5, the captions and four rows.
    OnModal<TInsertCMDDLG>([](TInsertCMDDLG *d) {
        d->CMDComboBox->setCurrentIndex(1);
        d->OptionEdit->setText(QStringLiteral("2"));
        d->InsertButton->click();
    });
    form->RunCommand(QStringLiteral("TextListInsertCommand"));
    EXPECT_EQ(TextList().Cell(1, 1), ":#moduleprinting+:#DL2;");
    EXPECT_EQ(TextList().RowCount(), 5);
    // The text after << is evaluated only when the comparison fails, so last() is not called on a
    // passing run.
    EXPECT_EQ(notifier.count(), boxesAtStart) << notifier.last().text.toStdString();
}

TEST_F(TextListToolsCommands, SearchSeparatorAndDividerWindowsOpenFromTheirCommands)
{
    Open();
    Fill({{"a | b", "x"}});
    form->RunCommand(QStringLiteral("TextListSearchReplace"));
    TSearchDlg &search = TextListToolsOf(*form)->SearchDlg();
    EXPECT_TRUE(search.isVisible());
    EXPECT_FALSE(search.isModal());
    // A capital X has to find the small "x" in column 2, so the search ignores case here.
    search.SearchForEdit->setText(QStringLiteral("X"));
    search.SearchForwardButton->click();
    EXPECT_EQ(TextList().CurrentCol(), 2);
    search.close();

    OnModal<TClearSepDialog>([](TClearSepDialog *d) {
        // The separator includes its blanks, so "a | b" closes up to "ab". Starting leaves the
        // window open, and Cancel then ends the modal run.
        d->SepEdit->setText(QStringLiteral(" | "));
        d->StartClearSepButton->click();
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("ClearSeparators"));
    EXPECT_EQ(TextList().Cell(1, 1), "ab");
    EXPECT_EQ(TLSaveList().Cell(1, 1), "ab");

    ProgramOptions->ModuleLineHeight = 80;
    OnModal<TSheetPropDlg>([](TSheetPropDlg *d) {
        EXPECT_EQ(d->LineHeightEdit->text(), "80");
        // 150 is typed but 100 is stored, so the option is limited to 100 on the way in.
        d->LineHeightEdit->setText(QStringLiteral("150"));
        d->OkButton->click();
    });
    form->RunCommand(QStringLiteral("SheetProperties"));
    EXPECT_EQ(ProgramOptions->ModuleLineHeight, 100);
    for (std::size_t i = boxesAtStart; i < notifier.count(); ++i)
        EXPECT_FALSE(notifier.boxes()[i].text.contains(Text(90100))) << notifier.boxes()[i].text.toStdString();
}

TEST_F(TextListToolsCommands, ModuleEditorLeavesTheSelectionViewAndWritesBothLists)
{
    Open();
    Fill({{"a"}, {"b"}, {"c"}});
    // Only row 2 is marked, so the selection view shrinks the list to the captions and "b", a
    // RowCount of 2.
    MarkTextListRow(2);
    QAction *view = form->Action(QStringLiteral("TBShowSelectedTextButton"));
    ASSERT_NE(view, nullptr);
    view->setCheckable(true);
    // The button is checked by hand, so finding it unchecked later proves that the module editor's
    // command switched it back.
    view->setChecked(true);
    form->RunCommand(QStringLiteral("ShowSelectedText"));
    ASSERT_TRUE(SelectionViewActive);
    ASSERT_EQ(TextList().RowCount(), 2);

    OnModal<TModuleEditorDlg>([](TModuleEditorDlg *d) {
        // The whole list, as one module.
        EXPECT_EQ(d->ModuleTextList->rowCount(), 5);
        d->VarSizeCheck->setChecked(true);
        // The 4 returns as ":#DL4;" in the first row of the expected column.
        d->VarSizeColEdit->setText(QStringLiteral("4"));
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("ModuleEditor"));
    EXPECT_FALSE(SelectionViewActive);
    EXPECT_FALSE(view->isChecked());
    // All of "a", "b" and "c" must come back although only "b" was on view; writing the reduced
    // list would lose two rows.
    const QStringList expected{":#moduleprinting;:#DL4;", "a", "b", "c", ":#labelend;"};
    EXPECT_EQ(Column(TextList(), 1), expected);
    EXPECT_EQ(Column(TLSaveList(), 1), expected);

    // "Abbruch" leaves the list as it was.
    const TTextListGrid before = TextList();
    OnModal<TModuleEditorDlg>([](TModuleEditorDlg *d) {
        // The insertion is made in the window only and must be gone after Cancel.
        d->SetCurrent(1, 3);
        d->InsertModuleEndButton->click();
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("ModuleEditor"));
    EXPECT_EQ(TextList(), before);
    EXPECT_EQ(notifier.count(), boxesAtStart) << notifier.last().text.toStdString();
}

TEST_F(TextListToolsCommands, ScannedRowsAndSearchAndPrint)
{
    Open();
    // The divider splits one scan into columns: "2#22" puts "2" into column 1 and "22" into column
    // 2 of the same row.
    ProgramOptions->VarTextDiv = QStringLiteral("#");
    OnModal<TReadScanDlg>([](TReadScanDlg *d) {
        for (const char *scan : {"111", "2#22", "333"}) {
            QTest::keyClicks(d->ScanEdit, QString::fromUtf8(scan));
            QTest::keyClick(d->ScanEdit, Qt::Key_Return);
        }
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("ReadBarcode"));
    // Three scans leave four rows, the last one empty.
    EXPECT_EQ(Column(TextList(), 1), (QStringList{"111", "2", "333", ""}));
    EXPECT_EQ(TextList().Cell(2, 2), "22");
    EXPECT_EQ(TLSaveList(), TextList());

    // Mode 3 prints the marked rows through the print command.
    Fill({{"X1", "a"}, {"b", "x1"}, {"c", "d"}});
    CurrentJob->OutputMode = OutputMode::Printers;
    ProgramOptions->ShowPrinterSettings = false;
    int prints = 0;
    PrintRange range = PrintRange::All;
    int marked = 0;
    // This stands in for the printer path. Range and marks are recorded during the call, because
    // the marks are expected to be gone once the print is done.
    OutputPaths().PrintJobToPrinter = [&] {
        ++prints;
        range = OutputServices().PanelRef().Range();
        marked = CountMarkedTextListRows();
        return OutputResult::Done;
    };
    form->RunCommand(QStringLiteral("SearchAndPrint"));
    TReadScanDlg &scan = TextListToolsOf(*form)->ReadScanDlg();
    ASSERT_TRUE(scan.isVisible());
    QTest::keyClicks(scan.ScanEdit, QStringLiteral("x1"));
    QTest::keyClick(scan.ScanEdit, Qt::Key_Return);
    // "x1" matches "X1" in row 1, column 1, and "x1" in row 2, column 2. Case and column make no
    // difference, so two rows are marked and the button shows 2.
    EXPECT_EQ(scan.PrintSelectionButton->text(), Text(40110) + QStringLiteral(" (2)"));
    scan.PrintSelectionButton->click();
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(range, PrintRange::Selection);
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(CountMarkedTextListRows(), 0);
    scan.CancelButton->click();
    // The print's own report only; no notice of a missing window.
    for (std::size_t i = boxesAtStart; i < notifier.count(); ++i)
        EXPECT_FALSE(notifier.boxes()[i].text.contains(Text(90100))) << notifier.boxes()[i].text.toStdString();
}

TEST_F(TextListToolsCommands, AutoJobScanLineAsksTheScannerWindow)
{
    Open();
    ASSERT_TRUE(AutoJobProcess);
    // A layout with the field "Name".
    const QString jobs = root.filePath(QStringLiteral("data/jobs"));
    QDir().mkpath(jobs);
    // The script names label.qxf without a folder; layout and script both lie in the folder set
    // here.
    ProgramOptions->DirJobs = jobs;
    ProgramOptions->AutoJobCreateProtocolFile = false;
    ProgramOptions->SaveJobOnPrinting = false;
    auto field = std::make_unique<TBMObject>();
    field->Kind = ObjectKind::DataHeader;
    field->Name = QStringLiteral("Name");
    // The layout is saved with "A", so a printed "4711" can only have come from the scan.
    field->AddLine(QStringLiteral("A"));
    CurrentJob->AddObject(std::move(field));
    CurrentJob->FileName = jobs + QStringLiteral("/label.qxf");
    QString error;
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
    const QString script = jobs + QStringLiteral("/scan.lpj");
    Write(script, ":#layoutfile#label.qxf;\n:#scan#Name;\n:#print#;\n:#eof#;\n");

    QStringList printed;
    // The field is read at the moment of output. Its lines are joined, so a scan added below the
    // old value would give "A|4711" and fail.
    AutoJobProcess->Services.Output = [&] {
        for (int i = 0; i < CurrentJob->Count(); ++i)
            if ((*CurrentJob)[i].Name == QLatin1String("Name") && (*CurrentJob)[i].Kind == ObjectKind::DataHeader)
                printed.append((*CurrentJob)[i].Lines.join(u'|'));
        return OutputResult::Done;
    };
    // The scan window opens in the middle of ProcessJobFile, so its handler has to be waiting
    // before the script starts.
    OnModal<TReadScanDlg>([](TReadScanDlg *d) {
        QTest::keyClicks(d->ScanEdit, QStringLiteral("4711"));
        QTest::keyClick(d->ScanEdit, Qt::Key_Return);
    });
    EXPECT_TRUE(AutoJobProcess->ProcessJobFile(script, true)) << AutoJobProcess->StatusLines().join(u'\n').toStdString();
    EXPECT_EQ(printed, QStringList{"4711"});

    // "Beenden" stops the scan: nothing printed.
    printed.clear();
    OnModal<TReadScanDlg>([](TReadScanDlg *d) { d->CancelButton->click(); });
    AutoJobProcess->ProcessJobFile(script, true);
    EXPECT_TRUE(printed.isEmpty());
}

} // namespace
