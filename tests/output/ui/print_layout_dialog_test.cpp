/*
 * Drives the print layout window and its list of problems through their own widgets and handlers,
 * and checks what arrives in CurrentJob and ProgramOptions. Values set from code do not count as
 * left or picked by a user, so the tests follow them with Apply() or the matching Exit or Change
 * handler. Message boxes end up in `boxes`, where their number and text can be checked. The base
 * fixture prepares the job and the window; one derived fixture adds a made-up material list
 * through the window's production hooks, the other switches the language.
 */
#include "output/print_layout_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "platform/message_texts.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// The four borders all differ, so a test sees at once when two sides are mixed up. With UnitFactor
// 100 and the format "0.00" a stored 1000 reads as 10.00 in an edit.
class PrintLayoutDialogTest : public ::testing::Test {
protected:
    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;
    std::unique_ptr<TProgramOption> options;
    std::unique_ptr<TPrinterLayoutDef> dialog;
    QTemporaryDir root;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Redirected before the options and the window are built, so that whatever goes through
        // these two paths lands in the temporary directory.
        SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
        UseProgramLanguage(store, LanguageIndex());
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 5000;
        plate->Height = 3000;
        CurrentJob->AddObject(std::move(plate));
        CurrentJob->UnitFactor = 100;
        LengthFormat = QStringLiteral("0.00");
        TPrinterLayout &l = CurrentJob->PrinterLayout;
        l.MaterialWidth = 21000;
        l.MaterialLength = 29700;
        l.BorderLeft = 1000;
        l.BorderTop = 1500;
        l.BorderRight = 2000;
        l.BorderBottom = 2500;
        l.RowDistance = 300;
        l.ColDistance = 200;
        l.MultiMatrixPos = 1;
        // Built last, when the language, ProgramOptions and CurrentJob are all in place.
        dialog = std::make_unique<TPrinterLayoutDef>(store);
    }

    // Asked for in SetUp(), not in a constructor, so the override of a derived fixture already
    // takes effect.
    virtual int LanguageIndex() const { return GermanLanguage; }

    void TearDown() override
    {
        // The window goes first, while the options and the job it works on still exist.
        // ProgramOptions is cleared before the object it points to is freed, so it never dangles.
        dialog.reset();
        ProgramOptions = nullptr;
        options.reset();
        ResetProgramState();
        ResetMessageTexts();
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }

    // Reads the edits, not the record: left, top, right, bottom, then width and length. The two
    // differ as soon as the layout is turned.
    QStringList Borders() const
    {
        return {dialog->BorderLeftEdit->text(), dialog->BorderTopEdit->text(), dialog->BorderRightEdit->text(),
                dialog->BorderBottomEdit->text(), dialog->MaterialWidthEdit->text(), dialog->MaterialLengthEdit->text()};
    }

    // With LUDEX_SHOT_DIR set, the window is saved there as a picture.
    void Shot(QWidget *w, const QString &name)
    {
        // Without the variable nothing is grabbed. The result of save() is not looked at, so a
        // folder that cannot be written does not fail a test.
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

TEST_F(PrintLayoutDialogTest, TurningBy90AndBackShowsTheSameMarginsInTheSameEdits)
{
    dialog->show();
    Shot(dialog.get(), QStringLiteral("layout-de"));
    const QStringList before = Borders();
    EXPECT_EQ(before, (QStringList{"10.00", "15.00", "20.00", "25.00", "210.00", "297.00"}));
    dialog->TurnButtons[3]->click();
    EXPECT_EQ(CurrentJob->PrinterLayout.Orientation, 3);
    // Turned: the record keeps the printer's view, the edits the user's.
    EXPECT_EQ(CurrentJob->PrinterLayout.MaterialWidth, 21000);
    EXPECT_NE(Borders(), before);
    // Each edit shows the side that follows it in the order left, top, right, bottom: left now
    // reads the record's top border, 15.00, and bottom reads its left one, 10.00. Width and length
    // change places.
    EXPECT_EQ(Borders(), (QStringList{"15.00", "20.00", "25.00", "10.00", "297.00", "210.00"}));
    dialog->TurnButtons[0]->click();
    EXPECT_EQ(Borders(), before);
    // Turning back must leave the record as it was too, not only the edits.
    EXPECT_EQ(CurrentJob->PrinterLayout.BorderBottom, 2500);
}

// The check box and the switch run in opposite directions: the box is checked while
// MultiMatrixSwitch() is false, and clicking it off makes the switch true. In that state the
// layout has no turn, so Orientation falls from 4 to 0 and a click on another turn button changes
// nothing.
TEST_F(PrintLayoutDialogTest, ClearingMultiMatrixResetsTheTurnAndLocksTheButtons)
{
    CurrentJob->PrinterLayout.Orientation = 4;
    dialog->show();
    ASSERT_TRUE(dialog->UseMultiMatrixCheck->isChecked());
    dialog->UseMultiMatrixCheck->click();
    EXPECT_EQ(CurrentJob->PrinterLayout.Orientation, 0);
    EXPECT_TRUE(MultiMatrixSwitch(CurrentJob->PrinterLayout));
    // The record's right border was 2000 and its left 1000. Setting Orientation to 0 alone would
    // make the edits jump, so the borders are rewritten to what the turned view showed.
    EXPECT_EQ(CurrentJob->PrinterLayout.BorderLeft, 2000); // the view kept: 180 degrees swapped sides
    dialog->TurnButtons[3]->click();
    EXPECT_EQ(CurrentJob->PrinterLayout.Orientation, 0);
    EXPECT_TRUE(dialog->TurnButtons[0]->isChecked());
}

TEST_F(PrintLayoutDialogTest, CentredBlockLeavesAQuarterCardEachSide)
{
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.MaterialWidth = 4000;
    l.MaterialLength = 3000;
    l.MultiMatrixWidth = 14000; // 3.5 cards
    l.MultiMatrixLength = 3000;
    l.MultiMatrixPos = 3;
    dialog->show();
    dialog->PageControl->setCurrentWidget(dialog->MultiMatrixPage);
    // Three cards of 4000 take 12000 of the 14000, and the 2000 left over is split into 1000
    // before and 1000 after. The cards therefore start at 1000, 5000 and 9000. Lengthwise one card
    // fills the 3000 exactly, so each second coordinate is 0.
    dialog->AutoGapCenterPosButton->click();
    Shot(dialog.get(), QStringLiteral("multimatrix-de"));
    EXPECT_EQ(CurrentJob->MatrixTextList1, (QStringList{"1000", "5000", "9000"}));
    EXPECT_EQ(CurrentJob->MatrixTextList2, (QStringList{"0", "0", "0"}));
    ASSERT_EQ(dialog->MultiMatrixPosGrid->rowCount(), 3);
    // Row 2 is the third position: 9000 in the job's list, shown as 90.00.
    EXPECT_EQ(dialog->MultiMatrixPosGrid->item(2, 1)->text(), QStringLiteral("90.00"));

    // More positions: the new rows show the plate's size until placed.
    dialog->CountMultiMatrixPosEdit->setText(QStringLiteral("5"));
    // setText() does not send editingFinished(), so the handler for leaving the edit is called by
    // hand.
    dialog->CountMultiMatrixPosEditExit();
    ASSERT_EQ(dialog->MultiMatrixPosGrid->rowCount(), 5);
    // The fifth row starts with the plate's width of 5000, shown as 50.00, and its height of 3000,
    // which the job's second list holds as it is.
    EXPECT_EQ(dialog->MultiMatrixPosGrid->item(4, 1)->text(), QStringLiteral("50.00"));
    EXPECT_EQ(CurrentJob->MatrixTextList2.last(), QStringLiteral("3000"));
}

// The window writes to three places while it is open: the layout record, the plate object and the
// program options. Cancel has to put back all of them.
TEST_F(PrintLayoutDialogTest, CancelRestoresWhatTheWindowChanged)
{
    const TPrinterLayout before = CurrentJob->PrinterLayout;
    options->LabelOrderInMatrix = 0;
    dialog->show();
    dialog->MaterialWidthEdit->setText(QStringLiteral("100"));
    dialog->Apply();
    dialog->UmrandungCheckBox->click();
    dialog->LabelOrderComboBox->setCurrentIndex(1);
    dialog->Apply();
    dialog->TurnButtons[5]->click();
    // These assertions prove that the changes had arrived. Without them the checks after reject()
    // would also pass if nothing had ever been changed.
    ASSERT_NE(CurrentJob->PrinterLayout, before);
    ASSERT_EQ(CurrentJob->Plate().EngraveBorder, 1);
    ASSERT_EQ(options->LabelOrderInMatrix, 1);
    dialog->reject();
    EXPECT_EQ(CurrentJob->PrinterLayout, before);
    EXPECT_EQ(CurrentJob->Plate().EngraveBorder, 0);
    EXPECT_EQ(options->LabelOrderInMatrix, 0);
}

TEST_F(PrintLayoutDialogTest, AnEditThatIsNoNumberGetsItsValueBackWithAMessage)
{
    dialog->show();
    dialog->BorderLeftEdit->setText(QStringLiteral("zehn"));
    dialog->Apply();
    // The value put back is the one from the record, 1000, formatted anew.
    EXPECT_EQ(dialog->BorderLeftEdit->text(), QStringLiteral("10.00"));
    EXPECT_EQ(CurrentJob->PrinterLayout.BorderLeft, 1000);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().front().text, store.GetText(1));
    dialog->BorderLeftEdit->setText(QStringLiteral("12.5"));
    dialog->Apply();
    // A valid entry afterwards is taken as usual: 12.5 times the unit factor 100 is 1250.
    EXPECT_EQ(CurrentJob->PrinterLayout.BorderLeft, 1250);
}

TEST_F(PrintLayoutDialogTest, ALengthOrCountOutOfRangeGetsItsValueBackWithAMessageNamingTheField)
{
    dialog->show();
    const struct {
        QLineEdit *edit;
        // Both lengths lie outside the signed 32-bit range even before they are multiplied by the
        // unit factor. The count of 2000000000 would still fit below 2147483647, so it takes a
        // limit on the count itself to refuse it.
        const char *value;
    } cases[] = {{dialog->MaterialWidthEdit, "99999999999"},
                 {dialog->BorderLeftEdit, "-99999999999"},
                 {dialog->CountMultiMatrixPosEdit, "-1"},
                 {dialog->CountMultiMatrixPosEdit, "2000000000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // Emptied for each case, so that the count of one below means exactly one message for this
        // entry.
        boxes.clear();
        const QString before = c.edit->text();
        const TPrinterLayout layout = CurrentJob->PrinterLayout;
        c.edit->setText(QLatin1String(c.value));
        // The number of positions has its own exit handler; the lengths are read by Apply().
        if (c.edit == dialog->CountMultiMatrixPosEdit)
            dialog->CountMultiMatrixPosEditExit();
        else
            dialog->Apply();
        EXPECT_EQ(c.edit->text(), before);
        EXPECT_EQ(CurrentJob->PrinterLayout.MaterialWidth, layout.MaterialWidth);
        EXPECT_EQ(CurrentJob->PrinterLayout.BorderLeft, layout.BorderLeft);
        EXPECT_EQ(CurrentJob->PrinterLayout.MultiMatrixPos, layout.MultiMatrixPos);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const QString name = FieldNameOf(c.edit);
        // Checked first because an empty name would turn the search below into one for two bare
        // quotation marks.
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(boxes.boxes().front().text.contains(u'"' + name + u'"')) << boxes.boxes().front().text.toStdString();
    }
}

TEST_F(PrintLayoutDialogTest, InformationLabelsCountTheLabels)
{
    dialog->show();
    // (210 - 30) / 50 with 2 mm gaps: 3 across; (297 - 40) / 30 with 3 mm: 7 down.
    EXPECT_EQ(dialog->MaterialInXInYLabel->text(), store.GetText(787) + "3 / " + store.GetText(788) + "7");
    // 3 * 7 = 21. The sheet is no larger than the material here, so both totals agree.
    EXPECT_EQ(dialog->MatMaxLabel->text(), store.GetText(789) + "21");
    EXPECT_EQ(dialog->PageMaxLabel->text(), dialog->MatMaxLabel->text());
}

// The distribution box lists each line once: the sheet's lines only where
// the multi-matrix page makes a sheet hold more than the material, also
// after the switch is changed in the window.
TEST_F(PrintLayoutDialogTest, TheDistributionListsEachLineOnce)
{
    // isVisibleTo() asks whether a label would show whenever the dialog does, so labels hidden on
    // purpose drop out. The lambda reads the widgets anew on every call and can be used again
    // after a click.
    const auto lines = [this] {
        QStringList shown;
        for (const QLabel *l : dialog->InfoGroup->findChildren<QLabel *>())
            if (l->isVisibleTo(dialog.get()) && !l->text().isEmpty())
                shown << l->text();
        return shown;
    };
    struct Case {
        const char *name;
        bool multiMatrix, autoGrid;
        int orientation;
    };
    for (const Case c : {Case{"single", false, false, 0}, Case{"single turned", false, false, 3},
                         Case{"multi-matrix positions", true, false, 0}, Case{"multi-matrix raster", true, true, 0}}) {
        SCOPED_TRACE(c.name);
        TPrinterLayout &l = CurrentJob->PrinterLayout;
        SetMultiMatrixSwitch(l, c.multiMatrix);
        SetAutoGridSwitch(l, c.autoGrid);
        // A turn goes only with the switch off, so the multi-matrix cases start at 0.
        l.Orientation = c.multiMatrix ? 0 : c.orientation;
        l.MultiMatrixWidth = 42000;
        l.MultiMatrixLength = 29700;
        l.MultiMatrixPos = 2;
        l.MatrixPerPageX = 2;
        l.MatrixPerPageY = 1;
        dialog->show();
        const QStringList shown = lines();
        // A set drops repeated texts, so the two sizes differ as soon as one line appears twice.
        EXPECT_EQ(shown.size(), QSet<QString>(shown.begin(), shown.end()).size()) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(dialog->MaterialInXInYLabel->text()));
        EXPECT_TRUE(shown.contains(dialog->MatMaxLabel->text()));
        // The two lines for the material are there in every case; a multi-matrix sheet adds two of
        // its own.
        EXPECT_EQ(shown.size(), c.multiMatrix ? 4 : 2) << shown.join(u'|').toStdString();
        // Closes the window, so that the show() of the next case reads the changed layout.
        dialog->reject();
    }
    // The switch turned on and off in the window.
    SetMultiMatrixSwitch(CurrentJob->PrinterLayout, false);
    dialog->show();
    // Checked means the switch is off, so the first click brings the four lines and the second
    // goes back to two.
    ASSERT_TRUE(dialog->UseMultiMatrixCheck->isChecked());
    dialog->UseMultiMatrixCheck->click();
    ASSERT_TRUE(MultiMatrixSwitch(CurrentJob->PrinterLayout));
    EXPECT_EQ(lines().size(), 4) << lines().join(u'|').toStdString();
    dialog->UseMultiMatrixCheck->click();
    ASSERT_FALSE(MultiMatrixSwitch(CurrentJob->PrinterLayout));
    EXPECT_EQ(lines().size(), 2) << lines().join(u'|').toStdString();
    dialog->reject();
}

TEST_F(PrintLayoutDialogTest, StatisticsRunTheUsageCalculation)
{
    QStringList commands;
    // Stands in for the program's command handling: the click is only recorded, no calculation
    // runs.
    dialog->RunCommand = [&commands](const QString &command) { commands << command; };
    dialog->POCPageStatistikSpeedbutton->click();
    EXPECT_EQ(commands, QStringList{"PrintStatistics"});
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(PrintLayoutDialogTest, ErrorListShowsOnlyWithAProblem)
{
    TPlateDefErrorList list(store);
    EXPECT_FALSE(list.Execute()); // nothing to say: not shown
    EXPECT_FALSE(list.isVisible());
    CurrentJob->PrinterLayout.MaterialWidth = 4000; // narrower than the plate
    bool shown = false;
    // Queued before Execute(), which does not return until the list is closed. The timer fires
    // inside its event loop, notes that the list is visible and clicks OK; without that click the
    // test would hang.
    QTimer::singleShot(0, &list, [&] {
        shown = list.isVisible();
        Shot(&list, QStringLiteral("errors-de"));
        list.OKButton->click();
    });
    EXPECT_TRUE(list.Execute());
    EXPECT_TRUE(shown);
    const QString memo = list.ErrorListMemo->toPlainText();
    EXPECT_TRUE(memo.startsWith(store.GetText(27711))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(store.GetText(96500)));
    EXPECT_FALSE(memo.contains(store.GetText(27712)));
}

// The production page on two materials of a list: "M1" allows a printing,
// a cutting and another resource, "M2" only a laser.
class PrintLayoutProductionTest : public PrintLayoutDialogTest {
protected:
    // The hook reads this on each call, so a test can change it at any time and the next show()
    // goes by the new value.
    bool hasList = true;

    void SetUp() override
    {
        // Must come first: the job and the window changed below are created there.
        PrintLayoutDialogTest::SetUp();
        TBMJob &job = *CurrentJob;
        job.Materialcode = QStringLiteral("M1");
        job.MaterialCodeName = QStringLiteral("Alu silber");
        job.RessourceID = QStringLiteral("DS");
        job.ResourceName = QStringLiteral("Schneiden");
        TLayoutProductionHooks &h = dialog->Production;
        // The lists are filled even when `hasList` is false; the return value alone says whether
        // there is a material list.
        h.MaterialCodes = [this](QStringList &codes, QStringList &descriptions) {
            codes = {QStringLiteral("M1"), QStringLiteral("M2")};
            descriptions = {QStringLiteral("Alu silber"), QStringLiteral("Acryl weiß")};
            return hasList;
        };
        // A resource is given as id, name and a letter for its treatment. An unlisted code gets a
        // default TLayoutMaterial, which the test with "ZZ" relies on.
        h.Material = [](const QString &code) {
            TLayoutMaterial m;
            if (code == QLatin1String("M1")) {
                m = {true, QStringLiteral("Alu"), QStringLiteral("silber"), QStringLiteral("600.00 x 300.00 mm"),
                     {{QStringLiteral("FG"), QStringLiteral("Gravur"), QStringLiteral("B")},
                      {QStringLiteral("DS"), QStringLiteral("Schneiden"), QStringLiteral("S")},
                      {QStringLiteral("XR"), QStringLiteral("Kleben"), QStringLiteral("R")}}};
            } else if (code == QLatin1String("M2")) {
                m = {true, QStringLiteral("Acryl"), QStringLiteral("weiß"), QStringLiteral("1000.00 x --- mm"),
                     {{QStringLiteral("LA"), QStringLiteral("Laser"), QStringLiteral("B")}}};
            }
            return m;
        };
        h.ChooseMaterial = [](QString &) { return false; };
    }

    QStringList Items(const QComboBox *box) const
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

TEST_F(PrintLayoutProductionTest, TheTreatmentFiltersTheResourcesTheMaterialAllows)
{
    dialog->show();
    ASSERT_GE(dialog->PageControl->indexOf(dialog->ProductionPage), 0);
    EXPECT_EQ(Items(dialog->MaterialCodeComboBox), QStringList({"M1", "M2"}));
    EXPECT_EQ(dialog->MaterialCodeComboBox->currentText(), "M1");
    EXPECT_EQ(dialog->MaterialNameLabel->text(), "Alu");
    EXPECT_EQ(dialog->MaterialColourLabel->text(), "silber");
    EXPECT_EQ(dialog->MaterialSizeLabel->text(), "600.00 x 300.00 mm");
    EXPECT_EQ(dialog->MaterialTreatmentComboBox->currentText(), store.GetText(88947));
    EXPECT_EQ(dialog->ResourceComboBox->currentText(), "DS Schneiden"); // the job's

    struct Case {
        int treatment;
        QStringList entries;
    };
    const Case cases[] = {
        {0, {"FG Gravur", "DS Schneiden", "XR Kleben"}},
        {1, {"FG Gravur"}},
        {2, {"DS Schneiden"}},
        {3, {"XR Kleben"}},
    };
    // Entry 0 lets every resource through, while 1, 2 and 3 keep those marked B, S and R. Setting
    // the index from code does not send the activated() signal of a user's pick, so the handler is
    // called directly.
    for (const Case &c : cases) {
        dialog->MaterialTreatmentComboBox->setCurrentIndex(c.treatment);
        dialog->MaterialTreatmentComboBoxChange();
        EXPECT_EQ(Items(dialog->ResourceComboBox), c.entries) << c.treatment;
    }

    // The printing one chosen: id and name go into the job.
    dialog->MaterialTreatmentComboBox->setCurrentIndex(1);
    dialog->MaterialTreatmentComboBoxChange();
    // The index counts within the filtered box, which now holds only "FG Gravur".
    dialog->ResourceComboBoxChange(0);
    EXPECT_EQ(CurrentJob->RessourceID, "FG");
    EXPECT_EQ(CurrentJob->ResourceName, "Gravur");
    EXPECT_TRUE(dialog->ProductionArticleNoLabel->text().startsWith(QStringLiteral("FG "))) << dialog->ProductionArticleNoLabel->text().toStdString();
    // Put together from the job's material name and the name of the resource just chosen.
    EXPECT_EQ(dialog->ProductionNoNameLabel->text(), "Alu silber / Gravur");
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(PrintLayoutProductionTest, TheCodeBoxTakesAListedCodeAndRefusesAnyOther)
{
    dialog->show();
    dialog->MaterialCodeComboBox->setCurrentIndex(1);
    dialog->MaterialCodeComboBoxChange(1);
    EXPECT_EQ(CurrentJob->Materialcode, "M2");
    EXPECT_EQ(CurrentJob->MaterialCodeName, "Acryl weiß");
    EXPECT_EQ(dialog->MaterialSizeLabel->text(), "1000.00 x --- mm");
    EXPECT_EQ(Items(dialog->ResourceComboBox), QStringList({"LA Laser"}));
    // The job's resource is not one of M2's: it stays, nothing is selected.
    EXPECT_EQ(dialog->ResourceComboBox->currentIndex(), -1);
    EXPECT_EQ(CurrentJob->RessourceID, "DS");

    dialog->MaterialCodeComboBox->setEditText(QStringLiteral("M9"));
    dialog->MaterialCodeComboBoxExit();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, store.GetText(89653));
    EXPECT_EQ(boxes.last().caption, store.GetText(88851));
    // The refused code brings back M1, not the M2 picked a moment ago. M1 is both the first code
    // of the list and the one the window was opened with.
    EXPECT_EQ(dialog->MaterialCodeComboBox->currentText(), "M1");
    EXPECT_EQ(CurrentJob->Materialcode, "M1");
    EXPECT_EQ(CurrentJob->MaterialCodeName, "Alu silber");

    // Typed in full, a listed code is taken without a word.
    dialog->MaterialCodeComboBox->setEditText(QStringLiteral("M2"));
    dialog->MaterialCodeComboBoxExit();
    EXPECT_EQ(CurrentJob->Materialcode, "M2");
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(PrintLayoutProductionTest, AnUnknownCodeShowsNoFiguresOfTheMaterialBefore)
{
    // Shown with M1 first, so that the labels hold figures which could wrongly remain.
    dialog->show();
    ASSERT_EQ(dialog->MaterialColourLabel->text(), "silber");
    dialog->reject();
    // Set only after reject(), which puts the job's earlier code back and would overwrite it.
    CurrentJob->Materialcode = QStringLiteral("ZZ");
    dialog->show();
    EXPECT_EQ(dialog->MaterialCodeComboBox->currentText(), "ZZ");
    EXPECT_TRUE(dialog->MaterialNameLabel->text().contains(QStringLiteral("ZZ")));
    EXPECT_TRUE(dialog->MaterialColourLabel->text().isEmpty());
    EXPECT_TRUE(dialog->MaterialSizeLabel->text().isEmpty());
    EXPECT_EQ(dialog->ResourceComboBox->count(), 0);
}

// Each line of the memo becomes one entry of the job's list. OK makes the new notes the state that
// a later cancel returns to, so the second round ends at "eins", "zwei" and not at "alt".
TEST_F(PrintLayoutProductionTest, NotesGoIntoTheJobOnOkAndCancelPutsThemBack)
{
    CurrentJob->ProductionNotes = {QStringLiteral("alt")};
    dialog->show();
    EXPECT_EQ(dialog->ProductionNotesMemo->toPlainText(), "alt");
    dialog->ProductionNotesMemo->setPlainText(QStringLiteral("eins\nzwei"));
    dialog->OKButton->click();
    EXPECT_EQ(CurrentJob->ProductionNotes, QStringList({"eins", "zwei"}));

    dialog->show();
    dialog->ProductionNotesMemo->setPlainText(QStringLiteral("drei"));
    dialog->MaterialCodeComboBoxChange(1);
    // Once the handler has run, the job already holds the unconfirmed notes, so cancel really has
    // something to undo.
    ASSERT_EQ(CurrentJob->ProductionNotes, QStringList({"drei"}));
    dialog->reject();
    EXPECT_EQ(CurrentJob->ProductionNotes, QStringList({"eins", "zwei"}));
    EXPECT_EQ(CurrentJob->Materialcode, "M1");
}

TEST_F(PrintLayoutProductionTest, WithoutAMaterialListThePageIsNotOffered)
{
    hasList = false;
    dialog->show();
    // indexOf() gives -1 for a page that is not among the tabs.
    EXPECT_LT(dialog->PageControl->indexOf(dialog->ProductionPage), 0);
    // Not shown, yet owned: it goes with the dialog and follows its language.
    EXPECT_TRUE(dialog->isAncestorOf(dialog->ProductionPage));
    EXPECT_FALSE(dialog->ProductionPage->isVisible());
    dialog->OKButton->click();
    // OK without the page must leave the job's material and resource alone, not empty them.
    EXPECT_EQ(CurrentJob->Materialcode, "M1");
    EXPECT_EQ(CurrentJob->RessourceID, "DS");

    // Offered once, then the list is gone: the page goes again.
    hasList = true;
    // The list is asked for at every show(), so the page can come and go during the life of one
    // window.
    dialog->show();
    ASSERT_GE(dialog->PageControl->indexOf(dialog->ProductionPage), 0);
    dialog->reject();
    hasList = false;
    dialog->show();
    EXPECT_LT(dialog->PageControl->indexOf(dialog->ProductionPage), 0);
    EXPECT_TRUE(dialog->isAncestorOf(dialog->ProductionPage));
    EXPECT_FALSE(dialog->ProductionPage->isVisible());
}

// Runs the same setup with the other language; only the index differs.
class PrintLayoutDialogEnglishTest : public PrintLayoutDialogTest {
protected:
    int LanguageIndex() const override { return EnglishLanguage; }
};

TEST_F(PrintLayoutDialogEnglishTest, ShowsEnglishTexts)
{
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print layout"));
    EXPECT_EQ(dialog->UseMultiMatrixCheck->text(), QStringLiteral("Use multi-matrix"));
    Shot(dialog.get(), QStringLiteral("layout-en"));
    dialog->PageControl->setCurrentWidget(dialog->MultiMatrixPage);
    Shot(dialog.get(), QStringLiteral("multimatrix-en"));
    CurrentJob->PrinterLayout.MaterialWidth = 4000;
    TPlateDefErrorList list(store);
    // Filled and shown by hand because Execute() would wait for a click on OK.
    list.FillMemo();
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Notes on the material definition"));
    Shot(&list, QStringLiteral("errors-en"));
}

} // namespace
} // namespace lx::test
