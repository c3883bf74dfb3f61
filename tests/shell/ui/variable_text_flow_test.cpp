/*
 * Drives the variable text tool in a running main window. The tests feed mouse events straight to
 * the surface's tools, answer the value editor that opens during the gesture, and read the result
 * back from CurrentJob, the text list or a picture of the surface. A dialog's answer is registered
 * with OnModal before the call that opens it, because that call does not return until the dialog
 * has closed. What the handler saw therefore goes out through captured locals and is checked
 * afterwards. The later tests cover the system variable builder of the text list and how the
 * surface follows the list's current row.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTableWidget>
#include <QToolButton>

#include <string>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/properties/object_properties_window.h"
#include "editor/object_selection.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "shell_fixture.h"
#include "import/convert_text_dialog.h"
#include "render/paint_flags.h"
#include "texts/system_variables_dialog.h"
#include "texts/text_list_grid_view.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_fill.h"
#include "texts/variable_text_dialog.h"
#include "support/queued_events.h"

namespace lx::test {
namespace {

// Finds the variable text by kind and text flag 0, not by name or position. With several in the
// job the one at the lowest index wins, so a test that makes a second one has to delete the first
// before it asks again. The pointer belongs to the job; null means there is none.
TBMObject *VariableTextHeader()
{
    // Item 0 is left out of the search; objects added to a job come after it.
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        TBMObject &o = CurrentJob->Items(i);
        if (o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(0))
            return &o;
    }
    return nullptr;
}

// Saves a picture for looking at, and does nothing unless the environment variable names a folder.
// The result of the save is not checked, so a picture that can't be written fails no test.
void ShotOf(QWidget *w, const char *name)
{
    const QString folder = qEnvironmentVariable("LUDEX_WINDOW_SHOTS");
    if (!folder.isEmpty())
        w->grab().save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

// Makes a variable text by dragging a frame, then edits the same text through the command. The two
// rows have different quantities, so the second half can tell whether a quantity stays with its
// value when a row is deleted.
TEST_F(ShellTest, VariableTextToolCreatesAndThePopupEdits)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::VariableText, false);

    // Without this flag a dialog that never opened would go unnoticed here, as its handler would
    // simply not run.
    bool seen = false;
    OnModal<TVTextEingabe>([&seen](TVTextEingabe *d) {
        seen = true;
        d->AddRowButton->click();
        d->AddRowButton->click();
        d->VarTextGrid->item(0, 1)->setText(QStringLiteral("Raum 1"));
        d->VarTextGrid->item(1, 1)->setText(QStringLiteral("Raum 2"));
        // Row 0 keeps the quantity a new row starts with, which is why the header is expected to
        // hold "1" and "3".
        d->VarTextGrid->item(1, 2)->setText(QStringLiteral("3"));
        VTextEingabe().Assignment.Columns = QStringLiteral("1"); // as "Datenübernahme" would
        ShotOf(d, "value_editor_create");
        d->OkButton->click();
    });
    // A drag of 300 across and 150 down. The release is passed with NoButton because Qt's button
    // state describes what is still held after the event.
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, 100, 100);
    tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, 400, 250);
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, 400, 250);
    ASSERT_TRUE(seen) << "the tool opens the value editor";

    TBMObject *header = VariableTextHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Lines, (QStringList{"Raum 1", "Raum 2"}));
    EXPECT_EQ(header->Quantities, (QStringList{"1", "3"}));
    EXPECT_EQ(header->Marked, 1);
    EXPECT_EQ(header->Name, QStringLiteral("1"));
    EXPECT_TRUE(IsTextListColumnMarked(1)) << "the list marks the column the new text takes";
    // Just the order of the edges is checked, so the test does not depend on the scale that turns
    // the drag into job units.
    EXPECT_LT(header->XL, header->XR);
    EXPECT_LT(header->YL, header->YR);
    // Kept as a value because the header is looked up afresh after the edit. The same group
    // afterwards shows that the edit stayed with this text and did not make a separate one.
    const std::int32_t group = header->Group;
    form->RepaintSurface();
    QCoreApplication::processEvents();
    ShotOf(form.get(), "main_window_variable_text");

    // The popup command edits the marked text: the values are shown.
    tools.ChooseTool(Tool::Mark, false);
    QStringList shown;
    OnModal<TVTextEingabe>([&shown](TVTextEingabe *d) {
        for (int r = 0; r < d->VarTextGrid->rowCount(); ++r)
            shown << d->VarTextGrid->item(r, 1)->text();
        // The values are collected before this deletion. Removing row 0 leaves "Raum 2", whose
        // quantity must still be "3" and not the "1" of the deleted row.
        d->VarTextGrid->setCurrentCell(0, 1);
        d->DeleteRowButton->click();
        d->OkButton->click();
    });
    form->RunCommand(QStringLiteral("VariableTextEditor"));
    EXPECT_EQ(shown, (QStringList{"Raum 1", "Raum 2"}));
    header = VariableTextHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Group, group);
    EXPECT_EQ(header->Lines, QStringList{"Raum 2"});
    EXPECT_EQ(header->Quantities, QStringList{"3"});
}

// "Edit text" of the object pop-up menu on a variable text opens the
// variable text's editor with its values, as its own item does.
TEST_F(ShellTest, EditTextInThePopupMenuOpensAVariableTextsEditor)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::VariableText, false);
    OnModal<TVTextEingabe>([](TVTextEingabe *d) {
        d->AddRowButton->click();
        d->VarTextGrid->item(0, 1)->setText(QStringLiteral("Raum 7"));
        d->OkButton->click();
    });
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, 100, 100);
    tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, 400, 250);
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, 400, 250);
    tools.ChooseTool(Tool::Mark, false);
    TBMObject *header = VariableTextHeader();
    ASSERT_TRUE(header);
    // The menu item below is triggered without marking anything first, so the test needs the new
    // text to be left marked by its creation.
    ASSERT_EQ(header->Marked, 1);

    QAction *item = form->Action(QStringLiteral("TextEditObjPMenuItem"));
    ASSERT_TRUE(item);
    bool opened = false;
    QStringList shown;
    OnModal<TVTextEingabe>([&](TVTextEingabe *d) {
        opened = true;
        for (int r = 0; r < d->VarTextGrid->rowCount(); ++r)
            shown << d->VarTextGrid->item(r, 1)->text();
        // Leaving by reject makes the second check meaningful: the editor was filled from the
        // text, yet closing it this way must write nothing back.
        d->reject();
    });
    item->trigger();
    ASSERT_TRUE(opened) << "the variable text's editor opens";
    EXPECT_EQ(shown, QStringList{"Raum 7"});
    header = VariableTextHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Lines, QStringList{"Raum 7"}) << "cancelled: the text is as it was";
}

// A new user's first variable text: the empty grid says it is empty, "+"
// makes a row that takes what is typed, and Enter ends the typing with OK.
TEST_F(ShellTest, TheValueEditorTakesWhatIsTypedAfterPlusAndEnter)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::VariableText, false);
    QString emptyCell;
    // Starts as true so that the test fails if the handler never runs.
    bool openAfterEnter = true;
    OnModal<TVTextEingabe>([&](TVTextEingabe *d) {
        // The window is activated and its events are handled first, so that the focus has settled
        // before keys are sent to it.
        d->activateWindow();
        QCoreApplication::processEvents();
        // Read before "+" is clicked, while the grid still shows its hint for having no values.
        if (const QTableWidgetItem *cell = d->VarTextGrid->item(0, 1))
            emptyCell = cell->text();
        QTest::mouseClick(d->AddRowButton, Qt::LeftButton);
        // The keys go where the window's focus is, as a keyboard's would.
        const auto focused = [d] { return d->focusWidget() ? d->focusWidget() : static_cast<QWidget *>(d); };
        // The focus is asked for again at each key, since the key before may have moved it, for
        // instance into a cell's editor. The std::string matters: looping over the bare literal
        // would also send its terminating zero as a sixth key.
        for (const char c : std::string("Alpha"))
            QTest::keyClick(focused(), c);
        QTest::keyClick(focused(), Qt::Key_Return);
        openAfterEnter = d->isVisible();
        // If Enter did not close the dialog, it is rejected here; the modal call then returns and
        // the test fails at its check instead of hanging.
        if (openAfterEnter)
            d->reject();
    });
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, 100, 100);
    tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, 400, 250);
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, 400, 250);
    // Guards the next comparison, which would also hold if the message were empty and no cell had
    // been read.
    EXPECT_FALSE(Text(138).isEmpty());
    EXPECT_EQ(emptyCell, Text(138));
    EXPECT_FALSE(openAfterEnter) << "Enter in the typed cell is OK";
    const TBMObject *header = VariableTextHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Lines, QStringList{"Alpha"});
    EXPECT_EQ(header->Quantities, QStringList{"1"});
}

// A click, or a drag too flat for a frame, opens the value editor too and
// makes a frame of the default size.
TEST_F(ShellTest, AClickOrAFlatDragWithTheVariableTextToolMakesAFrame)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    struct Case {
        const char *what;
        QPoint to;
    };
    // The click covers 0 by 0 and the flat drag 200 by 1, so the second has a usable width but not
    // a usable height.
    for (const Case &c : {Case{"a click", {200, 200}}, Case{"a flat drag", {400, 201}}}) {
        SCOPED_TRACE(c.what);
        // Removes the text of the round before; otherwise the lookup below would find that one and
        // the second case would prove nothing.
        if (TBMObject *old = VariableTextHeader())
            CurrentJob->DeleteObject(CurrentJob->IndexOf(old));
        tools.ChooseTool(Tool::VariableText, false);
        bool seen = false;
        OnModal<TVTextEingabe>([&seen](TVTextEingabe *d) {
            seen = true;
            d->AddRowButton->click();
            d->VarTextGrid->item(0, 1)->setText(QStringLiteral("Raum 1"));
            d->OkButton->click();
        });
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, 200, 200);
        tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, c.to.x(), c.to.y());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, c.to.x(), c.to.y());
        ASSERT_TRUE(seen) << "the tool opens the value editor";
        TBMObject *header = VariableTextHeader();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->Lines, QStringList{"Raum 1"});
        // Both sides have the same lower bound, so the flat drag may not keep its height of 1.
        EXPECT_GE(header->XR - header->XL, 101);
        EXPECT_GE(header->YR - header->YL, 101);
    }
}

// A value editor opened by the tool and cancelled, twice, leaves the job as
// it was, and so does the object-properties window, which keeps showing
// "Create variable text" meanwhile: its Apply, or Enter in it, made an
// empty variable text at the plate's corner each time.
TEST_F(ShellTest, ACancelledValueEditorLeavesNothingBehind)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    QCoreApplication::processEvents();
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    TObjektSettings *window = ObjectPropertiesWindow();
    ASSERT_TRUE(window);
    const int before = CurrentJob->Count();
    // The second round repeats the gesture after a cancel, to catch state that the first one left
    // in the tool.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        tools.ChooseTool(Tool::VariableText, false);
        bool seen = false;
        OnModal<TVTextEingabe>([&seen](TVTextEingabe *d) {
            seen = true;
            QTest::mouseClick(d->CancelButton, Qt::LeftButton);
        });
        // Round 1 drags from y 100 to 180 and round 2 from 200 to 280, both 200 wide, so neither
        // counts as a click or a flat drag.
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, 100, 100 * round);
        tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, 300, 100 * round + 80);
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, 300, 100 * round + 80);
        ASSERT_TRUE(seen);
        EXPECT_EQ(CurrentJob->Count(), before);

        // Cleared in each round so that the count below covers just these three attempts.
        notifier.clear();
        window->GenerateButton->click();
        window->GenerateButton->click();
        // Sends the release of Enter alone, without a press. It has to be refused like the two
        // clicks, which makes three messages: two for the clicks and one for the key.
        QTest::keyRelease(window->GenerateButton, Qt::Key_Return);
        EXPECT_EQ(CurrentJob->Count(), before);
        ASSERT_EQ(notifier.count(), 3u);
        EXPECT_EQ(notifier.last().text, MessageText(14));
    }
    EXPECT_EQ(VariableTextHeader(), nullptr);
}

// A counter from 1 to 3 in steps of 1 needs three cells. The first, the anchor, holds the counter
// field and a fill mark, and the two below hold a reference. Opening the builder on one of those
// must lead back to the anchor.
TEST_F(ShellTest, TextListCommandPutsABuilderFieldIntoTheCellAndFillsItsRun)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TextList().SetCurrentCell(1, 1);
    OnModal<TSysVarConfigDlg>([](TSysVarConfigDlg *d) {
        // The kind's value serves directly as the row of the list box, so the box's order has to
        // match the enumeration.
        d->SystemVarListBox->setCurrentRow(SysVarKind::Counter);
        d->StartValueEdit->setText(QStringLiteral("1"));
        d->EndValueEdit->setText(QStringLiteral("3"));
        d->AddToSystemVarButton->click();
        ShotOf(d, "builder_from_text_list");
        d->OkButton->click();
    });
    form->RunCommand(QStringLiteral("TextListSystemVariable"));
    EXPECT_EQ(TextList().Cell(1, 1), QStringLiteral("@#CNT0_1_3_1#@@#FN3#@"));
    EXPECT_EQ(TextList().Cell(1, 2), QStringLiteral("@#AT1#@"));
    EXPECT_EQ(TextList().Cell(1, 3), QStringLiteral("@#AT1#@"));
    // Cell returns the stored field text, while this call returns what it evaluates to: the third
    // value of 1, 2, 3.
    EXPECT_EQ(GetTextListCellText(1, 3), QStringLiteral("3"));

    // From a cell of the run the builder edits the anchor; Cancel changes nothing.
    TextList().SetCurrentCell(1, 3);
    QString shownCell;
    OnModal<TSysVarConfigDlg>([&shownCell](TSysVarConfigDlg *d) {
        shownCell = d->SystemVarGrid->item(1, 0)->text();
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("TextListSystemVariable"));
    // The builder shows the counter field without the fill mark that follows it in the cell.
    EXPECT_EQ(shownCell, QStringLiteral("@#CNT0_1_3_1#@"));
    EXPECT_EQ(TextList().Cell(1, 1), QStringLiteral("@#CNT0_1_3_1#@@#FN3#@"));
}


// A new user's list of three rooms and a variable text made with one click
// of the tool: the surface shows the record of the row clicked, and of the
// row the arrow keys move to.
// A first start in English (1) or German (2).
class ShippedStartIn : public ShippedStartTest, public ::testing::WithParamInterface<int> {
protected:
    // Writes the settings before Launch, since the language has to be in place when the program
    // starts. For English nothing is written, so that case runs on the shipped defaults.
    std::unique_ptr<TForm1> LaunchInLanguage()
    {
        if (GetParam() == 2) {
            QFile seed(QDir(programDir).filePath(QStringLiteral("Default/Settings/Ludex.ini")));
            EXPECT_TRUE(seed.open(QIODevice::ReadOnly));
            // The default settings are kept and the language is added at the end. The leading line
            // break keeps the section header on a line of its own even if the default file does
            // not end with one.
            Write(UserSettingsFile(), seed.readAll() + "\r\n[PROGRAM]\r\nLANGUAGE=2\r\n");
        }
        return Launch();
    }
    // The language suffix keeps the two runs from overwriting each other's pictures.
    std::string Shot(const char *name) const
    {
        return std::string(name) + (GetParam() == 2 ? "_de" : "_en");
    }
};

// Compares pictures of the surface as the current row changes by cell click, arrow key and row
// number. The three names differ, so a picture that stays on the old record is noticed.
TEST_P(ShippedStartIn, TheSurfaceShowsTheRecordOfTheCurrentRow)
{
    auto form = LaunchInLanguage();
    ASSERT_TRUE(form);
    form->resize(1400, 900);
    form->show();
    const QString file = QDir(root.path()).filePath(QStringLiteral("raeume.txt"));
    Write(file, QStringLiteral("Raum 1\nKonferenzsaal Nord 22\nWC\n").toUtf8());
    fileDialogs.choose(file);
    OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
    form->RunCommand(QStringLiteral("ImportTextList"));
    // Three imported lines make four rows, because row 0 is counted too and the records start at
    // row 1.
    ASSERT_EQ(TextList().RowCount(), 4);

    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::VariableText, false);
    OnModal<TVTextEingabe>([](TVTextEingabe *d) {
        // No value is typed in this editor; the column assignment ties the text to list column 1.
        VTextEingabe().Assignment.Columns = QStringLiteral("1"); // as "Datenübernahme" would
        d->OkButton->click();
    });
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, 300, 300);
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, 300, 300);
    tools.ChooseTool(Tool::Mark, false);
    ASSERT_TRUE(VariableTextHeader());

    auto *grid = qobject_cast<TTextListView *>(form->Component(QStringLiteral("TextList")));
    ASSERT_TRUE(grid);
    if (!grid->isVisible())
        form->RunCommand(QStringLiteral("TextContents"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid->isVisible());
    // The surface as the program left it: no repaint asked for here.
    const auto shown = [&] {
        // Lets the updates queued by the click or key run before the picture is taken. EXPECT is
        // used because ASSERT returns without a value, which a lambda that returns an image does
        // not allow.
        EXPECT_TRUE(RunQueuedEvents());
        return form->Zeichenflaeche()->grab().toImage();
    };
    const auto click = [&](int row) {
        // List rows count from 1 and model rows from 0, so click(3) aims at model row 2. The click
        // goes to the viewport because visualRect gives viewport coordinates.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(row - 1, 0)).center());
        return shown();
    };
    const QImage third = click(3);
    EXPECT_EQ(CurrentSignNumber, 3);
    EXPECT_EQ(PaintFlags.CurrentTextRow, 3);
    auto *signNumber = qobject_cast<QLineEdit *>(form->Component(QStringLiteral("PresentSignNoEdit")));
    ASSERT_TRUE(signNumber);
    EXPECT_EQ(signNumber->text(), QStringLiteral("3"));
    ShotOf(form.get(), Shot("surface_row_3").c_str());
    const QImage first = click(1);
    EXPECT_EQ(CurrentSignNumber, 1);
    ShotOf(form.get(), Shot("surface_row_1").c_str());
    EXPECT_NE(first, third) << "the surface follows the clicked row";
    // Coming back to row 3 must give the identical picture, which shows that the differences come
    // from the row and not from the order of the clicks.
    EXPECT_EQ(click(3), third);

    // Arrow down from row 1 to row 2, then on to row 3.
    click(1);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(TextList().CurrentRow(), 2);
    EXPECT_EQ(CurrentSignNumber, 2);
    EXPECT_EQ(signNumber->text(), QStringLiteral("2"));
    const QImage second = shown();
    ShotOf(form.get(), Shot("surface_row_2").c_str());
    // Row 2 has to differ from both neighbours; a surface lagging one step behind would still
    // match the first picture.
    EXPECT_NE(second, first);
    EXPECT_NE(second, third);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(CurrentSignNumber, 3);
    EXPECT_EQ(shown(), third);
    EXPECT_EQ(TextList().RowCount(), 4) << "moving down inside the list appends no row";

    // A click on a row's number shows that row's record too.
    QHeaderView *rows = grid->verticalHeader();
    // Section 1 is list row 2, counted from 0. The 5 pixels keep the click off the section's edge,
    // where a header can take it as the start of resizing.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, rows->sectionViewportPosition(1) + 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentSignNumber, 2);
    EXPECT_EQ(shown(), second);
}

// Names the cases by language in the test output instead of by index. GoogleTest needs these
// suffixes to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedStartIn, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 2 ? "German" : "English"; });

} // namespace
} // namespace lx::test
