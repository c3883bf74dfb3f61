// The production article editor offscreen: work-step lists and grid, the
// shape and hole panels, page stepping, consumption rows, Cancel's question
// and an article that keeps its additional holes through opening and saving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "fa_fixture.h"
#include "files/job_file.h"
#include "i18n/language_table.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "production/fa_database.h"
#include "production/fa_dialog.h"
#include "production/fa_project.h"
#include "production/material_parameter.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Drives the article editor without a modal loop, through its widgets and its handlers. A test
// makes a database and an article and passes both to the dialog; preparing the dialog loads the
// article into the controls, so a change made directly to the article needs another prepare to
// show. Edits in the controls flow back into the same article, where the tests read them.
// Questions and messages go to a scripted notifier, whose answers have to be queued before the
// click that asks. The job-loading tests add the global current, undo and default objects on top
// and release them afterwards.
class FaDialogTest : public FaTest {
protected:
    void SetUp() override
    {
        FaTest::SetUp();
        // The expected captions and messages are German. Tests that need another language switch
        // by themselves.
        UseLanguage(1);
    }
    // One entry per row; a cell without an item counts as empty text, so the result has as many
    // entries as the grid has rows.
    QStringList Column(const QTableWidget *grid, int col)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
        return out;
    }
    QStringList Items(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

TEST_F(FaDialogTest, AnArticleWithoutStepsShowsOneEmptyRow)
{
    TLudexFADataBase db;
    TLudexFAProject a;
    TLudexFADlg dlg(a, db);
    dlg.Prepare();
    EXPECT_EQ(dlg.windowTitle(), "Produktionsartikel");
    // The count includes the pages whose tabs are hidden; five of the seven tabs are visible.
    EXPECT_EQ(dlg.WorkAreaPageControl->count(), 7);
    // A list with one empty string, which is not the same as an empty list: the grid keeps one
    // blank row.
    EXPECT_EQ(Column(dlg.WorkstepsGrid, 0), QStringList{QString()});
    EXPECT_TRUE(dlg.SinglePosInfoMemo->toPlainText().isEmpty());
    // Without work steps there is nothing to calculate, and the consumption grid likewise shows
    // one blank row.
    dlg.CalculateMaterialConsumptionButtonClick();
    EXPECT_EQ(dlg.ConsumptionStringGrid->rowCount(), 1);
    EXPECT_EQ(Column(dlg.ConsumptionStringGrid, 1), QStringList{QString()});

    // A material code that the list lacks (the ERP's default "1000") stays.
    a.Material = QStringLiteral("1000");
    a.Resource = QStringLiteral("--");
    dlg.Prepare();
    // Writes the controls back to the article. A code that the combo box does not list must
    // survive this round trip, not be replaced by a listed one or by nothing.
    dlg.ApplyAndRefresh();
    EXPECT_EQ(a.Material, "1000");
    EXPECT_EQ(a.Resource, "--");
}

// The summary's first line is the article's name; it follows the identity
// fields key by key, and the refresh leaves the typed text and its cursor
// alone.
TEST_F(FaDialogTest, TheSummaryFollowsTheIdentityFieldsAsTheyAreTyped)
{
    TLudexFADataBase db;
    TLudexFAProject a;
    TLudexFADlg dlg(a, db);
    dlg.Prepare();
    // The dialog has to be visible for its edits to take the focus.
    dlg.show();
    // The first line alone, since the lines below it carry further details such as the material
    // description.
    const auto summary = [&] { return dlg.LudexFAInfoMemo->toPlainText().section(QLatin1Char('\n'), 0, 0); };
    // Replaces a text by key events, as a user would. Setting the text from code would not emit
    // the edit's textEdited signal. Delete empties the field first, so the dialog also passes
    // through the blank state.
    const auto retype = [](QLineEdit *edit, const char *text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    };
    // The name is resource, blank, number, hyphen, version, blank, M and material. With resource
    // and material empty, the leading blank and the bare M remain.
    EXPECT_EQ(summary(), " 000000-01 M");

    retype(dlg.ResourceComboBox->lineEdit(), "AB");
    EXPECT_EQ(summary(), "AB 000000-01 M");
    retype(dlg.IDNumberEdit, "123456");
    EXPECT_EQ(summary(), "AB 123456-01 M");
    retype(dlg.MaterialCodeComboBox->lineEdit(), "1000");
    EXPECT_EQ(summary(), "AB 123456-01 M1000");
    retype(dlg.VersionEdit, "02");
    EXPECT_EQ(summary(), "AB 123456-02 M1000");
    // A material of the list brings its description along.
    retype(dlg.MaterialCodeComboBox->lineEdit(), "3000");
    EXPECT_EQ(dlg.LudexFAInfoMemo->toPlainText().section(QLatin1Char('\n'), 1, 1), "\tMaterial:\t\tKarton");

    // Typing inside the text: the cursor stays where the user put it.
    QTest::keyClick(dlg.IDNumberEdit, Qt::Key_Home);
    // One more digit in front of 123456 gives 9123456: a number longer than the default six digits
    // is neither cut nor reformatted.
    QTest::keyClicks(dlg.IDNumberEdit, QStringLiteral("9"));
    EXPECT_EQ(dlg.IDNumberEdit->text(), "9123456");
    EXPECT_EQ(summary(), "AB 9123456-02 M3000");
    QTest::keyClick(dlg.ResourceComboBox->lineEdit(), Qt::Key_Home);
    QTest::keyClicks(dlg.ResourceComboBox->lineEdit(), QStringLiteral("X"));
    EXPECT_EQ(dlg.ResourceComboBox->currentText(), "XAB");
    EXPECT_EQ(summary(), "XAB 9123456-02 M3000");
    // The article itself has taken the typed values, not just the text on display.
    EXPECT_EQ(a.DisplayName(), "XAB 9123456-02 M3000");
}

// Every shown tab is as wide as its caption needs and the bar shows them all
// (no scroll buttons), in every language: opened in it, switched to it while
// the editor is open, and switched to it while the editor was closed.
TEST_F(FaDialogTest, EveryTabCaptionFitsInEveryLanguage)
{
    TLudexFADataBase db;
    TLudexFAProject a;
    // Checks one state of the dialog. The second argument names how that state was reached and
    // appears in the failure messages.
    const auto check = [](TLudexFADlg &dlg, const char *how) {
        // Tab sizes are settled by pending events, so these run before the geometry is read.
        QApplication::processEvents();
        const QTabBar *bar = dlg.WorkAreaPageControl->tabBar();
        // The padding that the style puts around a caption. A tab needs this on top of the text
        // width.
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        int shown = 0;
        for (int i = 0; i < bar->count(); ++i) {
            // Hidden tabs take no part in the layout, but they keep their index, which the caption
            // lookup below relies on.
            if (!bar->isTabVisible(i))
                continue;
            ++shown;
            const QString text = bar->tabText(i);
            const QRect r = bar->tabRect(i);
            // The captions are one text entry, separated by bars, in page order with the hidden
            // pages included. A missing part yields an empty string and so fails the comparison.
            EXPECT_EQ(text, LanguagePropertyDialog().GetText(89321).split(u'|').value(i)) << how;
            EXPECT_GE(r.width(), bar->fontMetrics().horizontalAdvance(text) + space)
                << how << " tab " << i << ": " << text.toStdString();
            // The right edge of a QRect is inclusive: a tab ending exactly at the end of a 500
            // wide bar has right 499.
            EXPECT_LE(r.right(), bar->width() - 1) << how << " tab " << i << ": " << text.toStdString();
            // A bar scrolled to the right would give its first tabs a negative left edge.
            EXPECT_GE(r.left(), 0) << how << " tab " << i;
        }
        EXPECT_EQ(shown, 5) << how;
    };
    for (int language = 0; language < LanguageCount; ++language) {
        SCOPED_TRACE(Languages[std::size_t(language)].fileName);
        UseLanguage(language);
        {
            TLudexFADlg dlg(a, db);
            dlg.Prepare();
            dlg.show();
            check(dlg, "opened");
        }
        // Opened in English, then switched.
        UseLanguage(0);
        TLudexFADlg dlg(a, db);
        dlg.Prepare();
        dlg.show();
        QApplication::processEvents();
        UseLanguage(language);
        // Choosing the language changes the texts; this call carries them into the dialog that is
        // already open.
        LanguagePropertyDialog().ApplyLanguage();
        check(dlg, "switched");
        // Closed in English, switched, opened again.
        UseLanguage(0);
        // The dialog now shows the tested language, so it goes back to English first. Otherwise
        // the switch made while it is hidden would prove nothing.
        LanguagePropertyDialog().ApplyLanguage();
        QApplication::processEvents();
        dlg.hide();
        UseLanguage(language);
        LanguagePropertyDialog().ApplyLanguage();
        // The closed dialog is prepared again before it is shown, as when an article is opened
        // anew.
        dlg.Prepare();
        dlg.show();
        check(dlg, "reopened");
        dlg.hide();
    }
}

TEST_F(FaDialogTest, ShapesShowTheRadiusPanelAndHoleTypesTheirFields)
{
    TLudexFADataBase db;
    TLudexFAProject a;
    TLudexFADlg dlg(a, db);
    struct Case {
        std::uint8_t shape;
        bool radius;
        int index;
    };
    // Shape codes and list positions differ: code 3 is the third entry, index 2, and code 2 is not
    // among the cases.
    for (const Case c : {Case{0, false, 0}, Case{1, true, 1}, Case{3, true, 2}}) {
        SCOPED_TRACE(int(c.shape));
        a.Shape = c.shape;
        dlg.Prepare();
        // The dialog is not shown here, so isVisible would be false for all its children. isHidden
        // tells whether the panel itself was hidden.
        EXPECT_EQ(!dlg.EdgeRadiusPanel->isHidden(), c.radius);
        EXPECT_EQ(dlg.FormComboBox->currentIndex(), c.index);
    }
    // Hole type 1 needs a width as well as a height, so the slot panel takes the place of the
    // round one.
    a.HoleType = 1;
    dlg.Prepare();
    EXPECT_FALSE(dlg.DrillWidthEdit->isHidden());
    EXPECT_FALSE(dlg.StandardDrillSlotShapePanel->isHidden());
    EXPECT_TRUE(dlg.StandardDrillRoundShapePanel->isHidden());
}

TEST_F(FaDialogTest, NextStopsAtTheHiddenPageAndBackAtTheFirst)
{
    TLudexFADataBase db;
    TLudexFAProject a;
    TLudexFADlg dlg(a, db);
    dlg.Prepare();
    // Already on the first page, so the click must leave the index at 0 and not go below it.
    dlg.TopBackButtonClick();
    EXPECT_EQ(dlg.WorkAreaPageControl->currentIndex(), 0);
    // Five clicks lead from page 0 to page 5, and the sixth stays there.
    for (int expected : {1, 2, 3, 4, 5, 5}) {
        dlg.TopNextButtonClick();
        EXPECT_EQ(dlg.WorkAreaPageControl->currentIndex(), expected);
    }
    // Page 5 is current although its tab is hidden. It is reached by the button, not by a visible
    // tab.
    EXPECT_FALSE(dlg.WorkAreaPageControl->isTabVisible(5));
    // The layout page paints its preview on the way.
    EXPECT_FALSE(dlg.SheetPreview().isNull());
}

TEST_F(FaDialogTest, WorkStepListsWithAndWithoutCommentsAndTheSeparatorLine)
{
    TLudexFADataBase db;
    TLudexFAProject a;
    TLudexFADlg dlg(a, db);
    dlg.Prepare();
    EXPECT_EQ(Items(dlg.MaterialCodesListBox).first(), "1234\tAcryl\trot\t3");
    // Two linked resources stand above the line and the full list of four below it, so FG and LA
    // appear twice.
    EXPECT_EQ(Items(dlg.ResourceIDLinkedMaterialCodeListBox),
              (QStringList{"FG\tFräsen", "LA\tLaser", "-------", "FG\tFräsen", "LA\tLaser", "DS\tDruck",
                           "XX\tOhne Spalte"}));
    dlg.UseMaterialCommentsCheckbox->setChecked(false);
    // Called by hand because setChecked does not emit the clicked signal.
    dlg.UseMaterialCommentsCheckboxClick();
    EXPECT_EQ(Items(dlg.MaterialCodesListBox), (QStringList{"1234", "2000", "3000"}));
    EXPECT_EQ(Items(dlg.ResourceIDLinkedMaterialCodeListBox),
              (QStringList{"FG", "LA", "-------", "FG", "LA", "DS", "XX"}));

    // The separator line gives the resource id "--".
    dlg.ResourceIDLinkedMaterialCodeListBox->setCurrentRow(2);
    dlg.CreateNewWSButtonClick();
    ASSERT_EQ(a.WorkStepCount, 1);
    // Work steps are counted from 1, while grid rows and list rows start at 0.
    EXPECT_EQ(a.GetWorkStep(1).ResourceId, "--");
    EXPECT_EQ(a.GetWorkStep(1).MaterialCode, "1234");
    // The blank row has given way to the new step, which is named like an article: resource,
    // number with version, and material.
    EXPECT_EQ(Column(dlg.WorkstepsGrid, 1), QStringList{"-- 000000-01 M1234"});

    // Resource page: the separator is refused with a message.
    ScriptedNotifier notifier;
    dlg.WorkstepEditTypeComboBoxChange(1);
    EXPECT_EQ(Items(dlg.ResourceIDListbox), (QStringList{"FG", "LA", "DS", "XX"}));
    // Row -1 clears the selection. The list on this page has no separator line, so having nothing
    // selected is the case that is refused, and no step is added.
    dlg.ResourceIDListbox->setCurrentRow(-1);
    dlg.CreateNewWSButtonClick();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, "Bitte eine Ressource auswählen.");
    EXPECT_EQ(notifier.last().caption, "Neuer Arbeitsgang");
    // Row 2 is DS in this list, whereas the same row was the separator in the other one.
    dlg.ResourceIDListbox->setCurrentRow(2);
    dlg.CreateNewWSButtonClick();
    EXPECT_EQ(a.WorkStepCount, 2);
    EXPECT_EQ(a.GetWorkStep(2).ResourceId, "DS");
    // The second entry of the type box, index 1, makes steps of kind 2.
    EXPECT_EQ(a.GetWorkStep(2).Kind, 2);
}

TEST_F(FaDialogTest, AResourceWithTimePerPieceAndPerOrderShowsThePerOrderTime)
{
    TLudexFADataBase db;
    TLudexFAProject a;
    a.AddWorkStep(1, QStringLiteral("2000"), QStringLiteral("FG")); // FG works 2000 with P01
    TLudexFADlg dlg(a, db);
    dlg.Prepare();
    dlg.CalculateMaterialConsumptionButtonClick();
    // Title row, material row, resource row, empty row.
    ASSERT_EQ(dlg.ConsumptionStringGrid->rowCount(), 4);
    EXPECT_EQ(dlg.ConsumptionStringGrid->item(0, 1)->text(), "FG 000000-01 M2000");
    EXPECT_EQ(dlg.ConsumptionStringGrid->item(1, 1)->text(), "M 2000");
    EXPECT_EQ(dlg.ConsumptionStringGrid->item(1, 3)->text(), "RO");
    EXPECT_EQ(dlg.ConsumptionStringGrid->item(2, 1)->text(), "FG");
    EXPECT_EQ(dlg.ConsumptionStringGrid->item(2, 2)->text(), "1");
    // The resource has a time per piece and one per order. Its single row carries the order time,
    // so the quantity is 1 and the unit is per order.
    EXPECT_EQ(dlg.ConsumptionStringGrid->item(2, 3)->text(), "Pro FA");
    // Compared by its beginning, so the test does not depend on decimals or a unit after the 10.
    EXPECT_TRUE(dlg.ConsumptionStringGrid->item(2, 4)->text().startsWith(QStringLiteral("10")));
}

TEST_F(FaDialogTest, CancelAsksBeforeItCloses)
{
    TLudexFADataBase db;
    TLudexFAProject a;
    TLudexFADlg dlg(a, db);
    dlg.Prepare();
    // Shown first, because the checks below tell a refused close from a real one by the dialog's
    // visibility.
    dlg.show();
    ScriptedNotifier notifier;
    // Queued before the click, since the question is asked and answered while the click is being
    // handled.
    notifier.answer(MessageButton::No);
    dlg.CancelButton->click();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, "Die Änderungen sind noch nicht gespeichert - Änderungen verwerfen?");
    EXPECT_EQ(notifier.last().caption, "Änderungen speichern");
    // With No the dialog stays open, and a second click asks again.
    EXPECT_TRUE(dlg.isVisible());
    notifier.answer(MessageButton::Yes);
    dlg.CancelButton->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(FaDialogTest, ASavedArticleReopensWithItsAdditionalHoles)
{
    TLudexFADataBase db;
    TLudexFAProject a;
    // Together with the default version 01 these make the name FG 4711-01 M1234. The number is
    // used as it stands, not padded to six digits.
    a.Resource = QStringLiteral("FG");
    a.Material = QStringLiteral("1234");
    a.Number = QStringLiteral("4711");
    a.UseHoles = true;
    // The second and third arguments are the position, so this hole lies at 12.5 / 7. The quarter
    // in the next one shows that fractions survive saving.
    a.AddExtraHole(0, 12.5, 7, 3, 3);
    a.AddExtraHole(0, 30, 7.25, 3, 3);
    TLudexFADlg dlg(a, db);
    dlg.Prepare();
    // Two holes and one further row. The holes occupy rows 0 and 1.
    ASSERT_EQ(dlg.DrillsPositionGrid->rowCount(), 3);
    // Compared as a number, so the decimal sign of the cell text does not matter.
    EXPECT_EQ(DecimalValue(dlg.DrillsPositionGrid->item(1, 1)->text()), 7.25);

    ScriptedNotifier notifier;
    dlg.show();
    dlg.SavePAButton->click();
    // Other messages may come first; it is the last one that has to confirm the save.
    ASSERT_GE(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, "Der Artikel wurde unter FG 4711-01 M1234 gespeichert!");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Loaded into a fresh article, so the values can come only from the file. The display name is
    // enough to find it, without folder or extension.
    TLudexFAProject b;
    QString error;
    ASSERT_TRUE(b.LoadFromFile(QStringLiteral("FG 4711-01 M1234"), &error)) << error.toStdString();
    ASSERT_EQ(b.ExtraHoleCount, 2);
    // Extra holes are counted from 1, so 2 is the last one added.
    EXPECT_EQ(b.GetExtraHole(2).Y, 7.25);
    QStringList list;
    ASSERT_TRUE(db.ListArticles(list, false));
    EXPECT_TRUE(list.contains(QStringLiteral("FG 4711-01 M1234")));
}

// "Ludex Job laden" over a job shown in the main window, with an undo copy
// of its own.
class FaLoadJobTest : public FaDialogTest {
protected:
    void SetUp() override
    {
        // The base comes first; the program's global jobs are then built on top of it.
        FaDialogTest::SetUp();
        CurrentJob = std::make_unique<TBMJob>();
        UndoJob = std::make_unique<TBMJob>();
        UndoJob->AddObject(std::make_unique<TBMObject>());
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->Kind = ObjectKind::Default;
    }
    void TearDown() override
    {
        // Releases the global jobs before the base takes down what they were built on.
        ResetProgramState();
        FaDialogTest::TearDown();
    }
    // The current job made afresh: a plate of width x 3000 and one
    // rectangle per left edge.
    static void MakeJob(std::int32_t width, std::initializer_list<std::int32_t> lefts)
    {
        CurrentJob = std::make_unique<TBMJob>();
        // Added first, so the plate is object 0 of the job and the rectangles start at 1.
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = width;
        plate->Height = plate->YR = 3000;
        CurrentJob->AddObject(std::move(plate));
        for (std::int32_t l : lefts) {
            auto o = std::make_unique<TBMObject>();
            o->Kind = ObjectKind::Rectangle;
            // Squares of 500 at a fixed height: a left edge of 100 gives a right edge of 600. The
            // left edge alone identifies a rectangle.
            o->XL = l, o->YL = 100, o->XR = l + 500, o->YR = 600;
            o->Width = o->Height = 500;
            CurrentJob->AddObject(std::move(o));
        }
    }
    static std::vector<std::int32_t> Lefts()
    {
        std::vector<std::int32_t> out;
        // Starts at 1 to leave out the plate, so the result can be compared with the list given to
        // MakeJob.
        for (int i = 1; i < CurrentJob->Count(); ++i)
            out.push_back((*CurrentJob)[i].XL);
        return out;
    }
};

// The chosen job replaces the shown one with a new undo history; a file
// that cannot be read leaves the shown job as it was.
TEST_F(FaLoadJobTest, AChosenJobReplacesTheShownOne)
{
    const QString chosen = root.filePath(QStringLiteral("Schild.qxf"));
    // Differs from the job shown later in plate width and left edges: 5000 with 100 and 1000
    // against 8000 with 2000, 3000 and 4000. The checks can thus tell which job is current.
    MakeJob(5000, {100, 1000});
    CurrentJob->FileName = chosen;
    QString error;
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
    const QString damaged = root.filePath(QStringLiteral("kaputt.qxf"));
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("kein Job");
    // Closed before the dialog reads it, so the text is on disk and not still in the buffer.
    bad.close();

    struct Case {
        QString file;
        bool loads;
    };
    for (const Case &c : {Case{chosen, true}, Case{damaged, false}}) {
        SCOPED_TRACE(c.file.toStdString());
        const QString shown = root.filePath(QStringLiteral("gezeigt.qxf"));
        MakeJob(8000, {2000, 3000, 4000});
        CurrentJob->FileName = shown;
        // Marked as unsaved, so the test can see the flag set after a load and still clear after a
        // failed one.
        CurrentJob->Saved = 0;
        UndoJob = std::make_unique<TBMJob>();
        UndoJob->AddObject(std::make_unique<TBMObject>());
        // A second object makes the undo job recognisable: a new history has a count of 1, an
        // untouched one keeps 2.
        UndoJob->AddObject(std::make_unique<TBMObject>((*CurrentJob)[1]));
        ASSERT_EQ(UndoJob->Count(), 2);

        TLudexFADataBase db;
        TLudexFAProject a;
        TLudexFADlg dlg(a, db);
        dlg.Prepare();
        int loaded = 0;
        // Counts the notifications that a job was loaded. A failed load must not send one.
        dlg.JobLoaded = [&loaded] { ++loaded; };
        // Takes the place of the file dialog and returns the file of this case whatever folder or
        // filter is asked for.
        dlg.ChooseOpenFile = [&c](const QString &, const QString &, const QString &) { return c.file; };
        ScriptedNotifier notifier;
        // One answer is enough for both cases: the question comes before the file is read, and the
        // error that follows in the damaged case is a further message.
        notifier.answer(MessageButton::Yes);
        dlg.LoadLudexJobButton->click();
        if (c.loads) {
            EXPECT_EQ(notifier.count(), 1u) << notifier.last().text.toStdString();
            EXPECT_EQ(Lefts(), (std::vector<std::int32_t>{100, 1000}));
            EXPECT_EQ(CurrentJob->Plate().Width, 5000);
            EXPECT_EQ(CurrentJob->FileName, chosen);
            EXPECT_TRUE(CurrentJob->Saved);
            // The two objects of the old history are gone, so undo cannot lead back into the
            // replaced job.
            EXPECT_EQ(UndoJob->Count(), 1);
            EXPECT_EQ(dlg.LudexJobLabel->text(), chosen);
            EXPECT_EQ(loaded, 1);
        } else {
            ASSERT_EQ(notifier.count(), 2u);
            EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
            EXPECT_TRUE(notifier.last().text.contains(damaged)) << notifier.last().text.toStdString();
            // Edges, width, name, saved flag and undo job are checked one by one, because a load
            // that fails halfway could have changed some of them.
            EXPECT_EQ(Lefts(), (std::vector<std::int32_t>{2000, 3000, 4000}));
            EXPECT_EQ(CurrentJob->Plate().Width, 8000);
            EXPECT_EQ(CurrentJob->FileName, shown);
            EXPECT_FALSE(CurrentJob->Saved);
            EXPECT_EQ(UndoJob->Count(), 2);
            EXPECT_EQ(loaded, 0);
        }
    }
}

TEST_F(FaDialogTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    TLudexFADataBase db;
    TLudexFAProject a;
    a.InitFromArticleNumber(QStringLiteral("FG 123456-02 M1234"), 40);
    a.InfoText = QStringLiteral("Typenschild Pumpe");
    a.Notes = QStringList{"Kanten entgraten"};
    a.LinkedArticles = QStringList{"41234", "77"};
    a.Files = QStringList{"/daten/zeichnung.pdf"};
    // A full layout for the preview: between the margins 280 x 180 is free, enough for three cards
    // across (3 x 80 + 2 x 5 = 250) and four down (4 x 40 + 3 x 5 = 175).
    a.MatrixWidth = 300;
    a.MatrixLength = 200;
    a.CardWidth = 80;
    a.CardLength = 40;
    a.MarginLeft = a.MarginRight = a.MarginTop = a.MarginBottom = 10;
    a.ColumnGap = a.RowGap = 5;
    a.Shape = 3;
    a.CornerRadius = 4;
    a.UseHoles = true;
    a.HoleMode = 6;
    a.HoleHeight = 4;
    a.AddExtraHole(0, 40, 10, 4, 4);
    a.BuildStandardHoles();
    a.AddWorkStep(1, QStringLiteral("3000"), QStringLiteral("DS"));
    // A step of kind 2 stands for a resource alone, so its material is left empty.
    a.AddWorkStep(2, QString(), QStringLiteral("FG"));
    TLudexFADlg dlg(a, db);
    for (int language : {1, 0}) {
        UseLanguage(language);
        // The same dialog serves both languages, so the new texts have to be applied before it is
        // prepared again.
        LanguagePropertyDialog().ApplyLanguage();
        dlg.Prepare();
        dlg.show();
        // The first step is made current before the controls are loaded, so the pictures show a
        // step selected.
        dlg.WorkstepsGrid->setCurrentCell(0, 0);
        dlg.LoadControls();
        dlg.CalculateMaterialConsumptionButtonClick();
        // Pages 0 to 4 are those with a visible tab; page 5 is hidden.
        for (int page = 0; page < 5; ++page) {
            dlg.WorkAreaPageControl->setCurrentIndex(page);
            QApplication::processEvents();
            // Refreshed after the page has been laid out, and followed by another round of events
            // so that the result is painted before the picture is taken.
            dlg.ApplyAndRefresh();
            QApplication::processEvents();
            dlg.grab().save(QStringLiteral("%1/fa_%2_%3.png").arg(dir).arg(page).arg(language == 1 ? "de" : "en"));
        }
        dlg.hide();
    }
}

} // namespace
} // namespace lx::test
