/*
 * Checks the engraving parameter dialog against a real option object, a user with rights and a job
 * whose first object is the plate. Opening the dialog loads the plate's parameters, leaving a
 * field validates it and may recalculate its partner, and OK writes to the plate, the options and
 * those objects that may follow. Named parameter sets take another path: their buttons change the
 * settings at once, so Cancel does not undo them. The fixture publishes the job and the user
 * through globals, which must be in place before the dialog is shown.
 */
#include "settings/engrave_parameter_dialog.h"

#include <QLabel>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/engrave_parameter_sets.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "settings/user_data.h"
#include "settings/settings_fixture.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

TEngraveParameters Record(std::int32_t speed, std::int32_t thickness, std::int32_t depth)
{
    TEngraveParameters r;
    r.SPEED = speed;
    r.DOWNSPEED = 500;
    r.TOOLWIDTH = 30;
    r.DEPTH = 20;
    r.DELAY = 150;
    r.BTHICKNESS = thickness;
    r.BGDEPTH = depth;
    r.BSPEED = 800;
    r.BDOWNSPEED = 300;
    r.BDELAY = 50;
    return r;
}

// Declaration order matters at destruction: members go in reverse, so store outlives the dialog
// that was built on it.
class ParameterDialogTest : public test::SettingsFolders {
protected:
    TLanguagePropertyDialog store;
    std::unique_ptr<test::ScriptedNotifier> boxes;
    std::unique_ptr<TProgramOption> options;
    std::unique_ptr<TUserData> user;
    std::unique_ptr<TGravParaWin> dialog;
    int applied = 0;

    void SetUp() override
    {
        SettingsFolders::SetUp();
        test::UseProgramLanguage(store, test::GermanLanguage);
        boxes = std::make_unique<test::ScriptedNotifier>();
        WriteFactoryFile();
        options = std::make_unique<TProgramOption>();
        options->LoadSettings();
        // Assigned after LoadSettings() so that these machine limits hold whatever the file
        // contains.
        options->MachineXYSpeed = options->MachineZSpeed = 100000;
        options->MachineZTravel = 6000;
        options->MaxWorkingWidth = options->MaxWorkingHeight = 500000;
        user = std::make_unique<TUserData>(root.filePath(QStringLiteral("UsrMan.ini")));
        // The cast assigns just the rights part of the user object and leaves the rest of
        // TUserData as constructed.
        static_cast<TUserRights &>(*user) = TUserRights::All(true);
        // The global does not own the user; TearDown clears it before the fixture destroys the
        // object.
        UserData = user.get();
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 30000;
        plate->Height = 20000;
        plate->EngraveParams = Record(1000, 160, 40);
        // The plate goes in first, so objects added later by a test sit at Items(1) and Items(2).
        CurrentJob->AddObject(std::move(plate));
        CurrentJob->UnitFactor = 100;
        CurrentJob->UnitName = QStringLiteral("mm");
        LengthFormat = QStringLiteral("0.00");
        dialog = std::make_unique<TGravParaWin>(*options, store);
        dialog->AfterStore = [this] { ++applied; };
    }
    void TearDown() override
    {
        // The dialog was built on *options and must be gone before options is released.
        dialog.reset();
        UserData = nullptr;
        options.reset();
        boxes.reset();
        ResetMessageTexts();
        SettingsFolders::TearDown();
    }
    void AddObject(const TEngraveParameters &r)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Rectangle;
        o->EngraveParams = r;
        CurrentJob->AddObject(std::move(o));
    }
    // Stands in for typing and then leaving the field. Setting the text does not validate it, so
    // the leave check is run explicitly; false means the value was refused.
    bool Leave(QLineEdit *edit, const char *text)
    {
        edit->setText(QLatin1String(text));
        return RunLeaveCheck(edit);
    }
};

// Thickness divided by depth per pass gives the count: 160 / 40 = 4. The two fields are linked, so
// leaving one recalculates the other.
TEST_F(ParameterDialogTest, PassCountAndDepthPerPass)
{
    dialog->show();
    EXPECT_EQ(dialog->DBMaterialstaerkeE->text(), QStringLiteral("1.60"));
    EXPECT_EQ(dialog->AnzDBDurchlEdit->text(), QStringLiteral("4"));

    EXPECT_TRUE(Leave(dialog->DBDurchlauftiefeE, "0.50"));
    EXPECT_EQ(dialog->AnzDBDurchlEdit->text(), QStringLiteral("4")) << "3.2 passes round up";
    dialog->OKButton->click();
    // The field shows 3.2 passes as 4, but the count stored by OK is 3, in the plate as well as in
    // the options.
    EXPECT_EQ(CurrentJob->Plate().EngraveParams.BNUMGRAV, 3);
    EXPECT_EQ(CurrentJob->Plate().EngraveParams.BGDEPTH, 50);
    EXPECT_EQ(options->EngraveParameters.BNUMGRAV, 3);
    EXPECT_EQ(applied, 1);

    dialog->show();
    EXPECT_TRUE(Leave(dialog->AnzDBDurchlEdit, "3"));
    // 1.60 / 3 is 0.533, rounded up to 0.54 so that three passes reach the full thickness: 3 x
    // 0.54 = 1.62, while 3 x 0.53 would stop at 1.59.
    EXPECT_EQ(dialog->DBDurchlauftiefeE->text(), QStringLiteral("0.54"));
    EXPECT_TRUE(Leave(dialog->AnzDBDurchlEdit, "3"));
    EXPECT_EQ(dialog->DBDurchlauftiefeE->text(), QStringLiteral("0.54")) << "the count shown changes nothing";

    // A depth of 0 and 0 passes are accepted by their checks and divide by nothing.
    EXPECT_TRUE(Leave(dialog->DBDurchlauftiefeE, "0"));
    EXPECT_EQ(dialog->AnzDBDurchlEdit->text(), QStringLiteral("0"));
    EXPECT_TRUE(Leave(dialog->AnzDBDurchlEdit, "0"));
    EXPECT_EQ(dialog->DBDurchlauftiefeE->text(), QStringLiteral("0"));
    dialog->OKButton->click();
    EXPECT_EQ(CurrentJob->Plate().EngraveParams.BNUMGRAV, 0);
    EXPECT_EQ(boxes->count(), 0u);
}

// A refused entry is replaced from the options' record, not from the plate: 300 gives 3 seconds,
// whereas the plate's delay is 150. The tool width limit is inclusive, so 45 passes and 45.01 does
// not.
TEST_F(ParameterDialogTest, LeaveChecksUseTheStandardRecord)
{
    options->EngraveParameters.DELAY = 300;
    dialog->show();
    EXPECT_FALSE(Leave(dialog->EditVerz, "x"));
    EXPECT_EQ(dialog->EditVerz->text(), QStringLiteral("3")) << "the stored delay in whole seconds";
    EXPECT_FALSE(Leave(dialog->EditVerz, "21"));
    EXPECT_FALSE(Leave(dialog->WerkzeugBreiteEdit, "45.01"));
    EXPECT_TRUE(Leave(dialog->WerkzeugBreiteEdit, "45"));
}

TEST_F(ParameterDialogTest, SetsAreSavedOverwrittenAndDeletedInTheSettingsFile)
{
    // No set: the list is empty and shows the changed mark, which cannot be saved.
    dialog->show();
    EXPECT_EQ(dialog->MatTypeCombo->count(), 0);
    EXPECT_EQ(dialog->MatTypeCombo->currentText(), MessageText(60));
    dialog->SaveSpeedButton->click();
    EXPECT_EQ(boxes->last().text, MessageText(177));
    EXPECT_EQ(ParameterSetCount(*options), 0);

    // Typed names append sets.
    for (const char *name : {"Alu", "Messing", "Stahl"}) {
        dialog->MatTypeCombo->setEditText(QLatin1String(name));
        // The name's length serves as speed, giving the three sets different values: 3, 7 and 5.
        dialog->EditVorschub->setText(QString::number(std::strlen(name)));
        dialog->SaveSpeedButton->click();
        EXPECT_EQ(boxes->last().text, MessageText(226));
    }
    ASSERT_EQ(ParameterSetCount(*options), 3);
    // Sets are numbered from 1 and combo box entries from 0, so set 2 is the entry at index 1.
    EXPECT_EQ(ParameterSetName(*options, 2), QStringLiteral("Messing"));

    // A chosen entry is overwritten under its name.
    dialog->MatTypeCombo->setCurrentIndex(1);
    dialog->EditVorschub->setText(QStringLiteral("77"));
    dialog->SaveSpeedButton->click();
    TEngraveParameters s;
    std::int32_t x = 0, y = 0;
    options->ReadParameterSet(ParameterSetSection(2), s, x, y);
    EXPECT_EQ(s.SPEED, 7700);
    EXPECT_EQ(ParameterSetCount(*options), 3);

    // Deleting the first of three selects the former second.
    dialog->MatTypeCombo->setCurrentIndex(0);
    dialog->DelSpeedButton->click();
    EXPECT_EQ(ParameterSetCount(*options), 2);
    EXPECT_EQ(dialog->MatTypeCombo->currentText(), QStringLiteral("Messing"));
    // The fields must follow the new selection: 77.00 is the speed that was saved over "Messing"
    // above.
    EXPECT_EQ(dialog->EditVorschub->text(), QStringLiteral("77.00"));
    // Deleting the last selects the one before it.
    dialog->MatTypeCombo->setCurrentIndex(1);
    dialog->DelSpeedButton->click();
    EXPECT_EQ(dialog->MatTypeCombo->currentText(), QStringLiteral("Messing"));
    // Deleting the only set leaves the record defaults and origin 0.
    dialog->DelSpeedButton->click();
    EXPECT_EQ(ParameterSetCount(*options), 0);
    EXPECT_EQ(dialog->MatTypeCombo->count(), 0);
    EXPECT_EQ(dialog->MachineXOrigin->text(), QStringLiteral("0.00"));

    // Cancel keeps what was saved and deleted.
    dialog->CancelButton->click();
    EXPECT_EQ(ParameterSetCount(*options), 0);
    // Saving and deleting sets does not run AfterStore, and neither does Cancel.
    EXPECT_EQ(applied, 0);
}

// On opening, the dialog looks for a set equal to the plate's parameters and selects it; "Plate"
// is found although its START differs. Choosing a set loads its values, but the origin shown
// depends on the vice: 0 without it, the vice position with it. The 5.00 and 6.00 stored with
// "Acryl" appear in neither case.
TEST_F(ParameterDialogTest, ChoosingASetFollowsTheViceAndTheOpeningMatchesTheSet)
{
    TEngraveParameters other = Record(2000, 300, 100);
    AppendParameterSet(*options, QStringLiteral("Acryl"), other, 500, 600);
    TEngraveParameters same = CurrentJob->Plate().EngraveParams;
    same.START = 5; // the start point takes no part in the match
    AppendParameterSet(*options, QStringLiteral("Plate"), same, options->XOrigin, options->YOrigin);
    dialog->show();
    EXPECT_EQ(dialog->MatTypeCombo->currentText(), QStringLiteral("Plate"));

    dialog->CancelButton->click();
    options->UseST = false;
    dialog->show();
    dialog->MatTypeCombo->setCurrentIndex(0);
    dialog->MatTypeComboChange();
    EXPECT_EQ(dialog->EditVorschub->text(), QStringLiteral("20.00"));
    EXPECT_EQ(dialog->MachineXOrigin->text(), QStringLiteral("0.00")) << "without the vice the origin is 0";
    EXPECT_EQ(dialog->StartPointComboBox->currentIndex(), 0);

    dialog->UseSCheckBox->setChecked(true);
    dialog->SXPosEdit->setText(QStringLiteral("12.00"));
    dialog->SYPosEdit->setText(QStringLiteral("8.00"));
    // The same entry is applied again, because the handler reads the vice check box and position
    // at the moment it runs. With the vice in use the start point becomes entry 2 instead of 0.
    dialog->MatTypeComboChange();
    EXPECT_EQ(dialog->MachineXOrigin->text(), QStringLiteral("12.00"));
    EXPECT_EQ(dialog->MachineYOrigin->text(), QStringLiteral("8.00"));
    EXPECT_EQ(dialog->StartPointComboBox->currentIndex(), 2);
}

// The first object shares the plate's old parameters and follows the change without a question.
// The second has a speed of its own, 4321, and is the reason for the prompt; No protects that
// object alone, while the plate and the options still take 1500.
TEST_F(ParameterDialogTest, OkAsksBeforeOverwritingObjectsWithTheirOwnParameters)
{
    AddObject(CurrentJob->Plate().EngraveParams);
    AddObject(Record(4321, 160, 40));
    dialog->show();
    dialog->EditVorschub->setText(QStringLiteral("15"));
    // The answer has to be scripted before the click, since the question is asked while OK is
    // being handled.
    boxes->answer(MessageButton::No);
    dialog->OKButton->click();
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->last().text, MessageText(42) + u'\n' + MessageText(43));
    EXPECT_EQ(CurrentJob->Items(1).EngraveParams.SPEED, 1500);
    EXPECT_EQ(CurrentJob->Items(2).EngraveParams.SPEED, 4321);
    EXPECT_EQ(CurrentJob->Plate().EngraveParams.SPEED, 1500);
    EXPECT_EQ(options->EngraveParameters.SPEED, 1500);
}

// Rights are applied on show(), not at construction: both changes are made after the dialog exists
// and take effect at the next opening.
TEST_F(ParameterDialogTest, RightsGateTheSetListAndTheValues)
{
    user->IndividualParameters = false;
    user->MaterialSelection = false;
    dialog->show();
    EXPECT_FALSE(dialog->EditVorschub->isEnabled());
    EXPECT_FALSE(dialog->AnzDBDurchlEdit->isEnabled());
    EXPECT_FALSE(dialog->MatTypeCombo->isEnabled());
    dialog->CancelButton->click();
    user->IndividualParameters = true;
    dialog->show();
    EXPECT_TRUE(dialog->EditVorschub->isEnabled());
}

// Refilling the list drops the selection, so index 4 goes back to 0 while the count stays at 9.
// The dialog is not shown, which leaves ApplyLanguage() as the source of the new texts.
TEST_F(ParameterDialogTest, StartPointsFollowALanguageSwitch)
{
    dialog->StartPointComboBox->setCurrentIndex(4);
    test::UseProgramLanguage(store, EnglishLanguage);
    store.ApplyLanguage();
    EXPECT_EQ(dialog->StartPointComboBox->count(), 9);
    EXPECT_EQ(dialog->StartPointComboBox->currentIndex(), 0);
    EXPECT_EQ(dialog->StartPointComboBox->itemText(2), QStringLiteral("Centre"));
    EXPECT_EQ(dialog->GCodeCoorComboBox->itemText(3), QStringLiteral("bottom/right"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Parameters"));
}

} // namespace
} // namespace lx
