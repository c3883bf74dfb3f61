/*
 * Runs the main window in tests and drives its text list with key presses, mouse clicks and named
 * commands, then checks the list data, row and column marks, objects in the job and settings
 * written to disk. In the panel tests Open starts the window and looks up the grid and panel,
 * after which Fill writes cells whose text tells their own position, so a moved or copied value is
 * recognised at once. Much of the state is global: TextList() holds the shown data, TLSaveList() a
 * second copy, and CurrentJob the objects fed from them. Questions and file windows are answered
 * through notifier and fileDialogs, which have to be loaded before the command that asks. The
 * first-start tests launch with shipped settings instead and check what is there without filling
 * anything.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_window.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_flags.h"
#include "platform/ini_file.h"
#include "settings/program_option.h"
#include "shell/object_properties_view.h"
#include "shell/text_list_panel_view.h"
#include "texts/char_map_widget.h"
#include "texts/column_assignment_dialog.h"
#include "texts/column_list.h"
#include "texts/text_list_grid_view.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_fill.h"
#include "shell/later_services.h"
#include "output/output_state.h"
#include "texts/text_list_cell_paint.h"
#include "shell_fixture.h"
#include "files/job_file.h"
#include "support/queued_events.h"
#include "support/time_bounds.h"

using namespace lx;

namespace {

// Owns the window through form; grid and panel are borrowed from it and must not be used once form
// is reset. Tests call Open first, because Fill and SetCurrent go through those two pointers.
class TextListPanelTest : public lx::test::ShellTest {
protected:
    std::unique_ptr<TForm1> form;
    TTextListView *grid = nullptr;
    TTextListPanel *panel = nullptr;

    void Open()
    {
        form = Start();
        ASSERT_TRUE(form);
        form->show();
        grid = qobject_cast<TTextListView *>(form->Component(QStringLiteral("TextList")));
        ASSERT_NE(grid, nullptr);
        panel = TextListPanelOf(*form);
        ASSERT_NE(panel, nullptr);
        // Events are processed after the command so that pending show and layout work is done
        // before visibility is checked and before tests compute click points from header
        // positions.
        form->RunCommand(QStringLiteral("TextContents"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(grid->isVisible());
    }

    // Destroys the window before the base fixture tears down, so the window's destructor still
    // finds the fixture's set-up in place. A test that has already reset form is fine here, since
    // resetting an empty pointer does nothing.
    void TearDown() override
    {
        form.reset();
        lx::test::ShellTest::TearDown();
    }

    // Rows of data into both grids (headers 1..n).
    void Fill(int rows, int cols)
    {
        // Row 0 holds the column captions and column 0 the row numbers, so the grid is one larger
        // each way: Fill(2, 3) gives 3 rows and 4 columns, with "r2c1" in column 1 of row 2.
        // SetSize and SetCell take the column first.
        TTextListGrid &g = TextList();
        g.SetSize(cols + 1, rows + 1);
        for (int c = 1; c <= cols; ++c)
            g.SetCell(c, 0, DefaultColumnHeader(c));
        for (int r = 1; r <= rows; ++r) {
            g.SetCell(0, r, QString::number(r));
            for (int c = 1; c <= cols; ++c)
                g.SetCell(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
        }
        // Both lists start equal, so a later check on TLSaveList() shows whether an edit reached
        // the second copy too. The panel is refreshed last, when the data and the view flag are
        // final.
        TLSaveList() = g;
        SelectionViewActive = false;
        panel->Refresh();
    }

    // Takes list coordinates, where 1 is the first data row or column. The data's current cell is
    // set first and the view then follows it; the other order would show the old cell.
    void SetCurrent(int col, int row)
    {
        TextList().SetCurrentCell(col, row);
        grid->ShowCurrentCell();
        grid->setFocus();
    }

    // A click point in the row header's own viewport. List row n is section n - 1 of the view,
    // because the caption row is not a section: row 7 is found at section 6.
    QPoint RowHeaderPoint(int row) const
    {
        return QPoint(5, grid->verticalHeader()->sectionViewportPosition(row - 1) + 5);
    }
    QPoint ColumnHeaderPoint(int col) const
    {
        return QPoint(grid->horizontalHeader()->sectionViewportPosition(col - 1) + 10, 5);
    }

    // Collects the marked rows in ascending order whatever order they were marked in, so tests can
    // compare with a plain sorted list. Row 0 is skipped because it holds the captions.
    std::vector<int> Marked() const
    {
        std::vector<int> rows;
        for (int r = 1; r < TextList().RowCount(); ++r)
            if (IsTextListRowMarked(r))
                rows.push_back(r);
        return rows;
    }

    // Adds an object whose Name is its column list, such as "1,12". The job takes ownership; the
    // reference is taken before the move and stays good because moving a unique_ptr leaves the
    // object where it is. It ends when the job drops the object.
    TBMObject &AddVariableText(const QString &columns, bool marked)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->TextFlags.Include(0);
        o->Name = columns;
        o->Marked = marked;
        TBMObject &ref = *o;
        CurrentJob->AddObject(std::move(o));
        return ref;
    }
};

TEST_F(TextListPanelTest, CtrlAloneTogglesTheRowMarkOtherCtrlKeysDoNot)
{
    Open();
    Fill(5, 2);
    SetCurrent(1, 2);
    QTest::keyClick(grid, Qt::Key_Control);
    EXPECT_EQ(Marked(), std::vector<int>({2}));
    // The second tap on the same row has to remove the mark, which proves a toggle and not a plain
    // set.
    QTest::keyClick(grid, Qt::Key_Control);
    EXPECT_TRUE(Marked().empty());
    // Ctrl+C: no mark.
    QTest::keyPress(grid, Qt::Key_Control);
    // Ctrl is held around the C key, so its release comes after another key and must not count as
    // a tap on its own.
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QTest::keyRelease(grid, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(Marked().empty());
    // Nothing while an output runs.
    PaintFlags.OutputRunning = true;
    // The flag alone is raised, with no output started. It is global, so it is lowered right after
    // the key press.
    QTest::keyClick(grid, Qt::Key_Control);
    PaintFlags.OutputRunning = false;
    EXPECT_TRUE(Marked().empty());
}

TEST_F(TextListPanelTest, ShiftThenARowHeaderMarksTheRangeFromTheAnchor)
{
    Open();
    Fill(9, 2);
    // Row 5 lies inside the coming range and is marked beforehand. It must still be marked
    // afterwards, which shows that a range sets marks; toggling would drop 5 from the result.
    MarkTextListRow(5);
    SetCurrent(1, 3);
    // The anchor is the row that is current when Shift goes down, here 3, so the click on row 7
    // covers 3 to 7.
    QTest::keyPress(grid, Qt::Key_Shift);
    QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowHeaderPoint(7));
    QTest::keyRelease(grid, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(Marked(), std::vector<int>({3, 4, 5, 6, 7}));
    // Once the range is taken the anchor must be used up, otherwise the plain click that follows
    // could be read as the end of another range.
    EXPECT_FALSE(grid->RowRangeAnchorPending);

    // A plain click toggles one row; dragging over rows toggles them too.
    QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, RowHeaderPoint(9));
    EXPECT_EQ(Marked(), std::vector<int>({3, 4, 5, 6, 7, 9}));
    QTest::mousePress(grid->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, RowHeaderPoint(1));
    // Built by hand to look like a drag: a move event has no button of its own, so the first
    // argument is NoButton, while the held left button is given in the set of pressed buttons.
    QMouseEvent move(QEvent::MouseMove, RowHeaderPoint(2), grid->verticalHeader()->viewport()->mapToGlobal(RowHeaderPoint(2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->verticalHeader()->viewport(), &move);
    QTest::mouseRelease(grid->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, RowHeaderPoint(2));
    // The press toggles row 1 and the move toggles row 2. The release is also on row 2 and must
    // not toggle it back.
    EXPECT_EQ(Marked(), std::vector<int>({1, 2, 3, 4, 5, 6, 7, 9}));
    // The print panel's choice follows the marks.
    EXPECT_TRUE(qobject_cast<QAbstractButton *>(form->Component(QStringLiteral("PrintSelectionButton")))->isChecked());

    // After select all, header clicks mark nothing until deselect all.
    form->RunCommand(QStringLiteral("TextListSelectAll"));
    // Row 8 was the one row unmarked before select all. If this click still toggled, the count
    // would fall from 9 to 8.
    QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, RowHeaderPoint(8));
    EXPECT_EQ(Marked().size(), 9u);
    form->RunCommand(QStringLiteral("TextListDeselectAll"));
    EXPECT_TRUE(Marked().empty());
}

TEST_F(TextListPanelTest, AltHeldWhileMovingDownFillsTheColumnOnRelease)
{
    Open();
    Fill(6, 2);
    SetCurrent(2, 2);
    QTest::keyPress(grid, Qt::Key_Alt);
    // Alt stays down: only the arrow's own events (QTest would add Alt's).
    for (int i = 0; i < 3; ++i)
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // Events go straight to the grid with the Alt modifier set and no Alt press or release
            // of their own. An Alt release in between would end the fill too early.
            QKeyEvent key(type, Qt::Key_Down, Qt::AltModifier);
            QCoreApplication::sendEvent(grid, &key);
        }
    // Three steps down from row 2.
    EXPECT_EQ(TextList().CurrentRow(), 5);
    EXPECT_EQ(TextList().Cell(2, 3), "r3c2"); // nothing before Alt is released
    QTest::keyRelease(grid, Qt::Key_Alt, Qt::AltModifier);
    // The value comes from the cell where Alt went down: rows 3 to 5 take "r2c2" from row 2. Row 6
    // was not reached and column 1 was not walked, so both keep their text.
    for (int r = 2; r <= 5; ++r)
        EXPECT_EQ(TextList().Cell(2, r), "r2c2") << r;
    EXPECT_EQ(TextList().Cell(2, 6), "r6c2");
    EXPECT_EQ(TextList().Cell(1, 3), "r3c1");
    // The fill has to reach the second list as well.
    EXPECT_EQ(TLSaveList().Cell(2, 4), "r2c2");
    EXPECT_FALSE(grid->CellFillMode);
}

TEST_F(TextListPanelTest, KeysAppendRowsAndColumnsAtTheEdge)
{
    Open();
    Fill(2, 2);
    SetCurrent(2, 2);
    QTest::keyClick(grid, Qt::Key_Down);
    // Fill(2, 2) leaves 3 rows with the captions, and the current cell is in the last one. Down
    // adds a row, giving 4, and moves into it; Right does the same for the columns.
    EXPECT_EQ(TextList().RowCount(), 4);
    EXPECT_EQ(TextList().CurrentRow(), 3);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(TextList().ColCount(), 4);
    EXPECT_EQ(TextList().CurrentCol(), 3);
    EXPECT_EQ(TLSaveList().ColCount(), 4);
}

TEST_F(TextListPanelTest, ColumnHeaderClicksByWhatIsSelected)
{
    Open();
    // Twelve columns bring in a two-digit number. Taking 1 out of "1,12" must leave "12" whole, so
    // entries have to be compared as numbers in a list and not as pieces of text.
    Fill(2, 12);
    TBMObject &a = AddVariableText(QStringLiteral("12"), true);
    TBMObject &b = AddVariableText(QStringLiteral("3"), true);
    auto *header = grid->horizontalHeader()->viewport();

    // Two objects selected: nothing changes.
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, ColumnHeaderPoint(1));
    EXPECT_EQ(a.Name, "12");
    EXPECT_EQ(b.Name, "3");
    // -1 means that no column is chosen.
    EXPECT_EQ(grid->SelectedHeaderColumn, -1);

    // One variable text: the column goes in front, its header is marked.
    b.Marked = 0;
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, ColumnHeaderPoint(1));
    EXPECT_EQ(a.Name, "1,12");
    EXPECT_TRUE(IsTextListColumnMarked(1));
    EXPECT_TRUE(IsTextListColumnMarked(12));
    // The lines follow at once.
    EXPECT_EQ(a.Lines, QStringList({"r1c1\tr1c12", "r2c1\tr2c12"}));
    // A marked header takes its column out again.
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, ColumnHeaderPoint(1));
    EXPECT_EQ(a.Name, "12");
    EXPECT_FALSE(IsTextListColumnMarked(1));

    // Nothing selected: the column is chosen for the column commands.
    a.Marked = 0;
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, ColumnHeaderPoint(2));
    EXPECT_EQ(grid->SelectedHeaderColumn, 2);
    // A click into a cell gives up the chosen column again. Model index 0, 0 is list cell 1, 1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(grid->SelectedHeaderColumn, -1);
}

TEST_F(TextListPanelTest, ARowClickFillsTheVariableTextsAndShowsTheCell)
{
    Open();
    Fill(3, 2);
    // The object is left unmarked on purpose: the fill after a row click does not depend on the
    // selection.
    TBMObject &a = AddVariableText(QStringLiteral("2"), false);
    // Model row 2, column 1 is list row 3, column 2, hence sign number 3 and the text "r3c2" in
    // the edit. The object still gets column 2 of every row, not just of the clicked one.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(2, 1)).center());
    EXPECT_EQ(CurrentSignNumber, 3);
    EXPECT_EQ(a.Lines, QStringList({"r1c2", "r2c2", "r3c2"}));
    auto *cell = qobject_cast<QLineEdit *>(form->Component(QStringLiteral("TLCellContentEdit")));
    EXPECT_EQ(cell->text(), "r3c2");
}

TEST_F(TextListPanelTest, VariablePrintingLoadsOnlyPlainNamesAndAsksFirst)
{
    Open();
    const QString folder = QDir(root.path()).filePath(QStringLiteral("layouts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // With this option on, a row click loads the job named in that row. The column is found by its
    // caption, so the caption of column 2 is changed below to the name set here.
    ProgramOptions->UseVariableTLPrint = true;
    ProgramOptions->PrintVarDir = folder;
    ProgramOptions->LayoutFileNameCol = QStringLiteral("Layout");
    Fill(3, 2);
    TextList().SetCell(2, 0, QStringLiteral("Layout"));
    // Three rows for three outcomes: a name that carries a path, a plain name without a file, and
    // a plain name whose file is written further down.
    TextList().SetCell(2, 1, QStringLiteral("../outside"));
    TextList().SetCell(2, 2, QStringLiteral("missing"));
    TextList().SetCell(2, 3, QStringLiteral("Sign"));
    // A job of our own, changed: it must survive what goes wrong.
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Rectangle;
    CurrentJob->AddObject(std::move(o));
    // Marks the job as changed, so that loading another one has to ask first. The object count is
    // kept to tell whether the job survived.
    CurrentJob->Saved = 0;
    const int count = CurrentJob->Count();
    // Takes a list row and clicks its first column; the model counts rows from 0.
    const auto click = [&](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(row - 1, 0)).center());
    };

    notifier.clear();
    click(1);
    // Exactly one message, the refusal: the save question must not appear when the name itself is
    // not accepted.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.startsWith(Text(89042)));
    EXPECT_EQ(CurrentJob->Count(), count);

    notifier.clear();
    click(2);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(45040) + " missing " + Text(45041));
    EXPECT_EQ(CurrentJob->Count(), count);

    // An existing file: the save question comes first; Cancel keeps the job.
    Write(QDir(folder).filePath(QStringLiteral("Sign.qxf")), "no job file");
    notifier.clear();
    notifier.answer(MessageButton::Cancel);
    click(3);
    // One message, the save question. Cancel ends the matter before the file is read, so its
    // unusable contents are not reported.
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(CurrentJob->Count(), count);
    // "No": the damaged file is refused and the job stays.
    notifier.clear();
    notifier.answer(MessageButton::No);
    click(3);
    // At least two now: the save question, then the report that the file could not be loaded.
    EXPECT_GE(notifier.count(), 2u);
    EXPECT_EQ(CurrentJob->Count(), count);
    // The row click still counts even though its job was refused.
    EXPECT_EQ(CurrentSignNumber, 3);

    // A job that loads starts on its first record; the clicked row stays the
    // one shown, in the list, the sign edit and the print state.
    const QString sign = QDir(folder).filePath(QStringLiteral("Sign.qxf"));
    // The cell says "Sign" and the file is Sign.qxf in the options' folder. The current job is
    // saved there to get a file that loads.
    CurrentJob->FileName = sign;
    QString error;
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
    // The job gets another name, so that finding the name of Sign.qxf after the click proves that
    // a load took place. Saved is set so that no question comes up in between.
    CurrentJob->FileName = QStringLiteral("other.qxf");
    CurrentJob->Saved = 1;
    notifier.clear();
    click(3);
    ASSERT_EQ(CurrentJob->FileName, sign) << "the row's job was not loaded";
    // Work queued by the load runs before the checks, so a late step back to the first record
    // would be caught.
    ASSERT_TRUE(lx::test::RunQueuedEvents());
    EXPECT_EQ(TextList().CurrentRow(), 3);
    EXPECT_EQ(CurrentSignNumber, 3);
    EXPECT_EQ(OutputState().PresentSignNo, 3);
    EXPECT_EQ(PaintFlags.CurrentTextRow, 3);
    EXPECT_EQ(qobject_cast<QLineEdit *>(form->Component(QStringLiteral("PresentSignNoEdit")))->text(), "3");
    CurrentJob->Saved = 1;
}

TEST_F(TextListPanelTest, CtrlOInAnEditedCellOpensTheOpenWindow)
{
    Open();
    Fill(2, 2);
    form->activateWindow();
    SetCurrent(1, 1);
    grid->edit(grid->currentIndex());
    // For a cell being edited, indexWidget returns its editor. The same call giving null further
    // down therefore means that editing has ended.
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("typed"));
    // The count before the key is the baseline; the wait below ends when it has grown, since the
    // window need not be up when keyClick returns.
    const std::size_t dialogs = fileDialogs.count();
    QTest::keyClick(editor, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileDialogs.count() > dialogs; }, lx::test::kWaitMs))
        << "the Open window did not appear";
    EXPECT_EQ(fileDialogs.last().Name, QStringLiteral("ExtOpenDialog"));
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr) << "the cell is still edited";
    // Closing the editor has to store the typed text in the list, not put back "r1c1".
    EXPECT_EQ(TextList().Cell(1, 1), QStringLiteral("typed")) << "the cell lost what was typed";
}

TEST_F(TextListPanelTest, ColumnAssignmentDialogCancelAndInvalidLists)
{
    Open();
    Fill(2, 3);
    TBMObject &a = AddVariableText(QStringLiteral("1"), true);
    // Old text that an accepted column list has to replace.
    a.Lines = {QStringLiteral("old")};
    // Both runs below use this same dialog. The command returns after the dialog has closed, so
    // each run's input is queued with a zero timer beforehand and fires inside the dialog's event
    // loop.
    TSelectLayoutOrder &dialog = panel->LayoutOrderDialog();

    // Cancel: nothing changes.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.UseColsEdit->setText(QStringLiteral("2,3"));
        dialog.CancelButton->click();
    });
    form->RunCommand(QStringLiteral("LayoutOrder"));
    EXPECT_EQ(a.Name, "1");

    // An invalid list is named and the dialog stays; a valid one is taken.
    notifier.clear();
    QTimer::singleShot(0, &dialog, [&] {
        dialog.UseColsEdit->setText(QStringLiteral("2,drei"));
        dialog.OKButton->click();
        // OK with "drei" in the list must leave the dialog open, or the steps after this would act
        // on a closed window.
        EXPECT_TRUE(dialog.isVisible());
        // Index 2 is the third column. The button appends it by caption with an @ in front and
        // puts the comma in itself, even while the text before it is not valid.
        dialog.TextListColsComboBox->setCurrentIndex(2);
        dialog.AddColNameButton->click();
        EXPECT_EQ(dialog.UseColsEdit->text(), "2,drei,@3 / C");
        dialog.UseColsEdit->setText(QStringLiteral("3,1"));
        dialog.SeparatorRadio->setChecked(true);
        dialog.SeparationComboBox->setCurrentIndex(1);
        dialog.OKButton->click();
    });
    form->RunCommand(QStringLiteral("LayoutOrder"));
    // One message for two presses of OK: the first list is refused with just its wrong entry
    // named, the second is taken silently.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(89014) + " drei");
    EXPECT_EQ(a.Name, "3,1");
    // The order of the list is kept, so column 3 comes before column 1 in each line.
    EXPECT_EQ(a.Lines, QStringList({"r1c3\tr1c1", "r2c3\tr2c1"}));

    // Without a variable text selected the command says so.
    a.Marked = 0;
    notifier.clear();
    // No input is queued this time. The command has to report and return without opening the
    // dialog, which would wait for a user.
    form->RunCommand(QStringLiteral("LayoutOrder"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(27717));
}

TEST_F(TextListPanelTest, CharacterMapAppendsToTheCurrentCell)
{
    Open();
    Fill(2, 2);
    SetCurrent(1, 1);
    TCharMapPanel &map = panel->CharMap();
    // The fonts are listed when the map opens, not at the start.
    EXPECT_EQ(map.CharmapFontComboBox->count(), 0);
    form->RunCommand(QStringLiteral("CharMap"));
    ASSERT_TRUE(map.isVisible());
    EXPECT_GT(map.CharmapFontComboBox->count(), 0);
    EXPECT_FALSE(map.CharmapFontComboBox->currentText().isEmpty());
    // The frame is added on both sides so that the inner width is exactly 600 pixels, for which 26
    // columns are expected below whatever frame the style draws.
    map.CharMapTNTStringGrid->setFixedWidth(600 + map.CharMapTNTStringGrid->frameWidth() * 2);
    QCoreApplication::processEvents();
    map.CharMapCharGroupComboBox->setCurrentIndex(2); // Latin-1 Supplement
    // Lays the map out again for the new width and group; the cell arithmetic below relies on the
    // 26 columns checked next.
    map.BuildCharMap();
    EXPECT_EQ(map.Model->columnCount(), 26);
    // U+00C4 is the 69th code of the block 0080..00FF.
    const int cell = 0xC4 - 0x80;
    map.CharClicked(cell % 26, cell / 26, true);
    EXPECT_EQ(TextList().Cell(1, 1), QStringLiteral("r1c1Ä"));
    // The code in decimal, then in hexadecimal with four digits: 0xC4 is 196.
    EXPECT_EQ(map.CharMapCharCodeLabel->text(), "196/$00C4");
    // An empty cell does nothing.
    map.CharMapCharGroupComboBox->setCurrentIndex(0);
    // D800 and D801 are surrogates, which are no characters by themselves, so their cells stay
    // empty and a click has nothing to append.
    map.Model->Fill(QStringLiteral("D800..D801"), 4, QFont());
    map.CharClicked(0, 0, true);
    EXPECT_EQ(TextList().Cell(1, 1), QStringLiteral("r1c1Ä"));
    // The same command that opened the map closes it.
    form->RunCommand(QStringLiteral("CharMap"));
    EXPECT_FALSE(map.isVisible());
}

TEST_F(TextListPanelTest, SearchExportAndDeleteAllThroughTheCommands)
{
    Open();
    Fill(2, 3);
    auto *search = qobject_cast<QLineEdit *>(form->Component(QStringLiteral("SearchForEdit")));
    // Upper case on purpose: "R2C1" has to find "r2c1", so the search ignores case.
    search->setText(QStringLiteral("R2C1"));
    SetCurrent(1, 1);
    notifier.clear();
    form->RunCommand(QStringLiteral("TextListSearch"));
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(TextList().CurrentRow(), 2);
    EXPECT_EQ(TextList().CurrentCol(), 1);
    search->setText(QStringLiteral("none"));
    form->RunCommand(QStringLiteral("TextListSearchBack"));
    // A search without a hit is reported once, with its own caption; the successful one above
    // stays silent.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(45018));
    EXPECT_EQ(notifier.last().caption, Text(45019));

    const QString path = QDir(root.path()).filePath(QStringLiteral("out.txt"));
    // The path is set before the command, which asks for it while it runs.
    fileDialogs.choose(path, 1);
    form->RunCommand(QStringLiteral("SaveTextList"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // FF FE is the UTF-16 little-endian byte order mark, and 'r' followed by a zero byte is the
    // first letter. The file thus begins with "r1c1" and not with the caption "1 / A". The length
    // 4 is given because a C string would end at the zero.
    EXPECT_TRUE(f.readAll().startsWith(QByteArray("\xFF\xFEr\0", 4)));

    // A cell holding the separator is named, nothing is written.
    TextList().SetCell(2, 2, QStringLiteral("a | b"));
    const QString bad = QDir(root.path()).filePath(QStringLiteral("bad.txt"));
    fileDialogs.choose(bad, 1);
    notifier.clear();
    form->RunCommand(QStringLiteral("SaveTextList"));
    EXPECT_FALSE(QFile::exists(bad));
    ASSERT_EQ(notifier.count(), 1u);
    // The cell is named by column letter and row number: column 2, row 2 is B2.
    EXPECT_TRUE(notifier.last().text.endsWith("B2"));

    notifier.clear();
    notifier.answer(MessageButton::Cancel);
    form->RunCommand(QStringLiteral("TextListDeleteAll"));
    // Cancel keeps the captions and both data rows, 3 in total.
    EXPECT_EQ(TextList().RowCount(), 3);
    notifier.answer(MessageButton::Ok);
    form->RunCommand(QStringLiteral("TextListDeleteAll"));
    // An emptied list still has the caption row and one blank data row, so the count is 2 and not
    // 1.
    EXPECT_EQ(TextList().RowCount(), 2);
    EXPECT_TRUE(IsTextListEmpty());
    EXPECT_EQ(qobject_cast<QLineEdit *>(form->Component(QStringLiteral("TabNameEdit")))->text(), " ---------- ");
}

TEST_F(TextListPanelTest, CounterValueAndCopiesFromTheChosenColumn)
{
    Open();
    Fill(3, 2);
    TextList().SetCell(2, 1, QStringLiteral("@+CCT1,1,1,2#@"));
    TextList().SetCell(1, 1, QStringLiteral("3"));
    TextList().SetCell(1, 2, QStringLiteral("0"));
    TextList().SetCell(1, 3, QStringLiteral("2"));
    // The cells above were written straight into the shown list, so the second list is brought
    // level before the commands run.
    TLSaveList() = TextList();
    SetCurrent(2, 1);
    // Replaces the question to the user. The command offers the counter's present value, "1", as
    // the start and takes back whatever text is returned.
    panel->AskValue = [](const QString &, const QString &, const QString &start) -> std::optional<QString> {
        EXPECT_EQ(start, "1");
        return QStringLiteral("007");
    };
    form->RunCommand(QStringLiteral("TextListCounterValue"));
    // Just the second field changes, and "007" is stored as text with its zeros; the other two
    // fields that read 1 stay as they are.
    EXPECT_EQ(TextList().Cell(2, 1), "@+CCT1,007,1,2#@");

    // Copies need a chosen column.
    form->RunCommand(QStringLiteral("CopiesFromColumn"));
    // Without a chosen column nothing is copied: 3 data rows and the captions remain.
    EXPECT_EQ(TextList().RowCount(), 4);
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, ColumnHeaderPoint(1));
    form->RunCommand(QStringLiteral("CopiesFromColumn"));
    // Column 1 gives the number of copies for each row: 3 + 0 + 2 makes 5 data rows, and with the
    // captions 6. The row with 0 is dropped.
    EXPECT_EQ(TextList().RowCount(), 6);
}

TEST_F(TextListPanelTest, ALengthColumnThatDoesNotConvertNeitherBreaksPaintingNorMarking)
{
    Open();
    Fill(4, 2);
    TextList().SetCell(1, 1, QStringLiteral(":#moduleprinting;:#DLx;"));
    TextList().SetCell(1, 3, QStringLiteral(":#labelend;:#copiesy;"));
    TLSaveList() = TextList();
    panel->Refresh();
    // grab() paints the grid into a pixmap at once, so the paint code for the visible cells runs
    // here without waiting for a repaint.
    EXPECT_FALSE(grid->grab().isNull());
    QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, RowHeaderPoint(2));
    EXPECT_EQ(Marked(), std::vector<int>({2}));
}

// The marker's diameter column is red in marker mode only, and only while
// the marker takes the diameter from the list.
TEST_F(TextListPanelTest, MarkerDiameterColumnIsRedInMarkerModeWhileInUse)
{
    Open();
    Fill(3, 3);
    Marker->DiameterColumn = 2;
    const struct {
        std::uint8_t mode;
        bool inUse;
        bool red;
    } cases[] = {{OutputMode::Marker, true, true},
                 {OutputMode::Marker, false, false},
                 {OutputMode::Printers, true, false},
                 {OutputMode::Engraving, true, false}};
    for (const auto &c : cases) {
        CurrentJob->OutputMode = c.mode;
        Marker->UseTextListDiameter = c.inUse;
        // Column first, then row. Columns 1 and 3 of the same row are checked below, so that
        // colouring the whole row would fail.
        const TCellPaint cell = grid->CellPaint(2, 2);
        EXPECT_EQ(cell.Fill == CellColors::Red, c.red) << int(c.mode) << " " << c.inUse;
        // The colour must not change what the cell shows.
        EXPECT_EQ(cell.Text, QStringLiteral("r2c2"));
        EXPECT_NE(grid->CellPaint(1, 2).Fill, CellColors::Red);
        EXPECT_NE(grid->CellPaint(3, 2).Fill, CellColors::Red);
    }
}

// The window goes while the list has the focus: the focus leaves the list
// during the close, and its handler reaches into the window's parts, so it
// must run while the window is still whole (not in the base class's
// destructor, where the parts are gone).
TEST_F(TextListPanelTest, ClosingTheWindowWhileTheListHasTheFocus)
{
    Open();
    Fill(3, 2);
    SetCurrent(1, 2);
    // focusWidget() reports the focus within the active window, so the form is made active before
    // the check.
    QApplication::setActiveWindow(form.get());
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // Kept as a plain pointer for the callback: unique_ptr::reset clears form before it deletes
    // the window, so form.get() would be null by then.
    QWidget *window = form.get();
    int whole = 0, gone = 0;
    // Wraps the grid's own callback. The capture copies the old one before the assignment replaces
    // it, so it still runs. Once TForm1's destructor has finished, the object is just its base
    // class and the cast gives null, which is counted as gone.
    grid->Hooks.Left = [window, &whole, &gone, left = grid->Hooks.Left] {
        if (!qobject_cast<TForm1 *>(window))
            ++gone;
        else if (++whole, left)
            left();
    };
    form.reset();
    EXPECT_EQ(gone, 0);
    // At least one call is required; with none, a count of 0 for gone would prove nothing.
    EXPECT_GE(whole, 1);
}

// Where the options place the object-properties window (x, y; 0, 0 is no
// place of its own): showing the list moves the window to the list's corner
// only without a place, and saving the settings keeps a 0.
class ObjectPropertiesPlace : public TextListPanelTest, public ::testing::WithParamInterface<QPoint> {};

TEST_P(ObjectPropertiesPlace, ShowingTheListAndSavingKeepWhatTheOptionsFix)
{
    const QPoint place = GetParam();
    // Added before Open, because the window takes its place from the settings while it starts.
    settings += QStringLiteral("OBJPROPWINX=%1\r\nOBJPROPWINY=%2\r\n").arg(place.x()).arg(place.y()).toLatin1();
    Open();
    TObjektSettings *window = ObjectPropertiesOf(*form);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());
    auto *pages = qobject_cast<QWidget *>(form->Component(QStringLiteral("ListPageControl")));
    ASSERT_TRUE(pages);
    const QPoint corner = pages->mapToGlobal(QPoint(0, 0));
    // The two places must lie clearly apart. Otherwise a window moved to the list's corner could
    // not be told from one left at the place in the options.
    ASSERT_GT((corner - place).manhattanLength(), 20);
    if (place.isNull()) // the list's layout settles after the move
        EXPECT_LE((window->pos() - corner).manhattanLength(), 4) << window->x() << "," << window->y();
    else
        EXPECT_EQ(window->pos(), place) << window->x() << "," << window->y();

    // A save (as on leaving the program) keeps a 0 and takes a fixed place.
    ProgramOptions->SaveSettings();
    {
        // An absent key reads as -1, which matches neither place, so a value that was not written
        // fails as well. The object lives in its own block, and the file is read afresh after the
        // second save.
        const lx::IniFile saved(UserSettingsFile());
        EXPECT_EQ(saved.ReadInteger("PROGRAM", "OBJPROPWINX", -1), place.x());
        EXPECT_EQ(saved.ReadInteger("PROGRAM", "OBJPROPWINY", -1), place.y());
    }
    // "Save as standard" stores where the window stands, also over a 0.
    window->move(window->pos() + QPoint(7, 5));
    // Read back rather than calculated, so the comparison uses the position the window really has.
    const QPoint now = window->pos();
    form->RunCommand(QStringLiteral("SaveAsStandard"));
    const lx::IniFile saved(UserSettingsFile());
    EXPECT_EQ(saved.ReadInteger("PROGRAM", "OBJPROPWINX", -1), now.x());
    EXPECT_EQ(saved.ReadInteger("PROGRAM", "OBJPROPWINY", -1), now.y());
}

// QPoint(0, 0) is null for Qt, which gives the test names None and Fixed.
INSTANTIATE_TEST_SUITE_P(Places, ObjectPropertiesPlace, ::testing::Values(QPoint(0, 0), QPoint(300, 200)),
                         [](const auto &info) { return info.param.isNull() ? "None" : "Fixed"; });

} // namespace

// A first start shows the button of the text list, and the text-list menu
// shows and hides the list, in both languages.
class FirstStartTextList : public lx::test::ShippedStartTest, public ::testing::WithParamInterface<int> {};

TEST_P(FirstStartTextList, ShowsTheWayToTheTextList)
{
    // Parameter 2 is German: the user's settings are written before the launch as the shipped ones
    // plus the language entry. Parameter 1 starts with no settings written by the test.
    if (GetParam() == 2) {
        QFile seed(QDir(programDir).filePath(QStringLiteral("Default/Settings/Ludex.ini")));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        Write(UserSettingsFile(), seed.readAll() + "\r\n[PROGRAM]\r\nLANGUAGE=2\r\n");
    }
    auto form = Launch();
    ASSERT_TRUE(form);
    // Wide enough for the toolbar to show its buttons; those that do not fit are hidden behind the
    // toolbar's extension, and the visibility check below would fail.
    form->resize(1400, 900);
    form->show();
    QCoreApplication::processEvents();
    // Pictures are taken when this variable names a folder; otherwise the step is skipped and the
    // result does not depend on it.
    const QString shots = qEnvironmentVariable("LUDEX_WINDOW_SHOTS");
    if (!shots.isEmpty())
        form->grab().save(QDir(shots).filePath(GetParam() == 2 ? QStringLiteral("first_start_de.png")
                                                               : QStringLiteral("first_start_en.png")));
    QToolBar *toolbar = form->Toolbar(QStringLiteral("MatrixToolbar"));
    ASSERT_TRUE(toolbar);
    EXPECT_TRUE(toolbar->isVisible());
    QAction *button = form->Action(QStringLiteral("TextContentButton"));
    ASSERT_TRUE(button);
    // The button that the toolbar made for the action. Checking this widget shows that the user
    // can see it, which the action alone does not tell.
    QWidget *shown = toolbar->widgetForAction(button);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());

    QAction *entry = form->Action(QStringLiteral("ShowTextListItem"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text(), Text(88150));
    auto *grid = qobject_cast<QWidget *>(form->Component(QStringLiteral("TextList")));
    ASSERT_TRUE(grid);
    // The list may be shown or hidden at this point, so the test compares with the state it finds:
    // one trigger must flip it and the second must bring it back.
    const bool before = grid->isVisible();
    entry->trigger();
    QCoreApplication::processEvents();
    EXPECT_NE(grid->isVisible(), before);
    entry->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->isVisible(), before);
    // Ends with the list shown from either starting state.
    if (!grid->isVisible())
        entry->trigger();
    EXPECT_TRUE(grid->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Languages, FirstStartTextList, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 2 ? "German" : "English"; });

class FirstStartListRows : public lx::test::ShippedStartTest {};

// On the very first start the text list is the fresh list a deletion
// leaves: row 1 numbered, the first column captioned, in both lists and in
// the panel's grid.
TEST_F(FirstStartListRows, ShowRowOneAndTheFirstColumnsCaption)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    form->resize(1400, 900);
    form->show();
    QCoreApplication::processEvents();
    for (const TTextListGrid *grid : {&TextList(), &TLSaveList()}) {
        // The captions and at least one data row, and likewise one data column beside the row
        // numbers; the cell reads below need both.
        ASSERT_GE(grid->RowCount(), 2);
        ASSERT_GE(grid->ColCount(), 2);
        EXPECT_EQ(grid->Cell(0, 1), QStringLiteral("1"));
        EXPECT_EQ(grid->Cell(1, 0), QStringLiteral("1 / A"));
    }
    auto *view = qobject_cast<TTextListView *>(form->Component(QStringLiteral("TextList")));
    ASSERT_TRUE(view);
    const QAbstractItemModel *model = view->model();
    ASSERT_TRUE(model);
    // The model leaves out the caption row and the number column and offers them as header data,
    // so a list of 2 by 2 appears here as 1 by 1.
    ASSERT_EQ(model->rowCount(), 1);
    ASSERT_EQ(model->columnCount(), 1);
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("1 / A"));
}
