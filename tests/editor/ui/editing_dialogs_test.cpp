// The alignment, text-border, text-on-circle and drill wizard windows over
// a small job.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "editor/alignment_dialog.h"
#include "editor/drill_wizard_dialog.h"
#include "editor/editor_state.h"
#include "editor/editor_test_job.h"
#include "editor/object_selection.h"
#include "editor/text_border_dialog.h"
#include "editor/text_to_circle_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Gives each test a job on a 20000 by 10000 plate with a unit factor of 100, so 1000 job units
// read as 10.00 in a field.
class EditingDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewEditor(20000, 10000);
        Job().UnitFactor = 100;
        LengthFormat = QStringLiteral("0.00");
    }
    void TearDown() override { ResetEditor(); }
};

TEST_F(EditingDialogs, AlignmentPageCentreClearsBothAxesAndEnterApplies)
{
    TAlignmentDlg dialog;
    dialog.PageCenter->click();
    EXPECT_TRUE(dialog.VDNone->isChecked());
    EXPECT_TRUE(dialog.HDNone->isChecked());
    // Checked so that the second click, which switches PageCenter off, has something to clear as
    // well.
    dialog.HDRight->setChecked(true);
    dialog.PageCenter->click(); // off again: still both "none"
    EXPECT_FALSE(dialog.PageCenter->isChecked());
    EXPECT_TRUE(dialog.VDNone->isChecked());
    EXPECT_TRUE(dialog.HDNone->isChecked());
    EXPECT_EQ(dialog.HorizontalMode(), 0);

    TBMObject &first = AddRect(1000, 1000, 2000, 1500);
    TBMObject &second = AddRect(5000, 4000, 5500, 4200);
    ObjectSelection->MarkObject(first);
    first.GroupIndex = 1; // the reference
    second.Marked = 1;
    second.GroupIndex = 2;
    dialog.HDRight->setChecked(true);
    dialog.VDTop->setChecked(true);
    // Group index 1 stays put and 2 is moved: the second rectangle's right edge goes from 5500 to
    // the reference's 2000, its YL from 4000 to 1000.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(second.XR, 2000);
    EXPECT_EQ(second.YL, 1000);
    EXPECT_EQ(first.XL, 1000);
}

TEST_F(EditingDialogs, TextBorderBitsAndTheMarkedTexts)
{
    TTextBorderDialog dialog;
    EXPECT_EQ(dialog.FrameBits(), 0u);
    dialog.LeftCheckBox->setChecked(true);
    dialog.BottomCheckBox->setChecked(true);
    dialog.ThickRadioButton->setChecked(true);
    // Each side checked adds a bit and so does the thickness, here 0xA40000 together. Medium
    // replaces Thick below, so 0x800000 goes while left and bottom stay.
    EXPECT_EQ(dialog.FrameBits(), 0x40000u | 0x200000u | 0x800000u);
    dialog.MediumRadioButton->setChecked(true);
    dialog.TopCheckBox->setChecked(true);
    dialog.RightCheckBox->setChecked(true);
    EXPECT_EQ(dialog.FrameBits(), 0x40000u | 0x80000u | 0x100000u | 0x200000u | 0x400000u);
}

TEST_F(EditingDialogs, TextOnCircleShowsAndStoresTheArc)
{
    TBMObject &header = AddFixedText(1, 0, 0, 1000, 500, 2);
    // ArcMode holds position and direction in one number: 6 shows as entry 1 in both boxes,
    // entries 2 and 0 store as 3. Angles are tenths of a degree.
    header.ArcMode = 6;
    header.Radius = 3000;
    header.ArcStart = 200;
    header.ArcEnd = 1600;
    TTextToCircleDlg dialog;
    dialog.Object = &header;
    dialog.Load();
    EXPECT_EQ(dialog.StandardPosComboBox->currentIndex(), 1); // "Unten"
    EXPECT_EQ(dialog.TextDirComboBox->currentIndex(), 1);     // "Innen"
    EXPECT_EQ(dialog.StartWinkelEdit->text(), QLocale().toString(20.0, 'f', 1)) << "stored angles, not presets";
    ASSERT_TRUE(dialog.Store());
    EXPECT_EQ(header.ArcMode, 6);
    EXPECT_EQ(header.ArcStart, 200);

    // Picking a position sets its angles too, so 2700 and 900 are stored without being typed.
    // ArcEnd may be smaller than ArcStart.
    dialog.StandardPosComboBox->setCurrentIndex(2); // "Links"
    dialog.TextDirComboBox->setCurrentIndex(0);
    dialog.ObjRadiusEdit->setText(QLocale().toString(25.5, 'f', 2));
    ASSERT_TRUE(dialog.Store());
    EXPECT_EQ(header.ArcStart, 2700);
    EXPECT_EQ(header.ArcEnd, 900);
    EXPECT_EQ(header.ArcMode, 3);
    EXPECT_EQ(header.Radius, 2550);

    // A field without a number: told, and nothing is written.
    ScriptedNotifier notifier;
    // This radius is valid and would be stored as 100; 2550 surviving shows that one unreadable
    // field holds back the good ones too.
    dialog.ObjRadiusEdit->setText(QStringLiteral("1"));
    dialog.EndWinkelEdit->setText(QStringLiteral("abc"));
    EXPECT_FALSE(dialog.Store());
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(header.Radius, 2550);
}

// Adds options owned by the fixture and reached through the global ProgramOptions. Lengths in them
// are in job units: DrillMeas 300 shows as 3.00.
class DrillWizardWindow : public EditingDialogs {
protected:
    TProgramOption options;
    void SetUp() override
    {
        EditingDialogs::SetUp();
        ProgramOptions = &options;
        options.DrillType = 1;
        options.DrillLayout = 1;
        options.DrillShape = 2;
        options.DrillMeas = 300;
        options.DrillCutter = 100;
        options.DrillDistance = 500;
        options.DrillSlotWidth = 500;
        options.DrillSlotHeight = 300;
        options.DrillDistanceX = 300;
        options.DrillDistanceY = 300;
        options.DrillCircleRadius = 2500;
        options.DrillNoOfCircleDrills = 4;
        options.DrillNoOfManualDrills = 3;
        options.DrillAutoLayout = true;
    }
    void TearDown() override
    {
        // The global points into this fixture, so it is cleared before the member is destroyed.
        ProgramOptions = nullptr;
        EditingDialogs::TearDown();
    }
    // Execute blocks until the window closes. The reject is queued so that it runs inside
    // Execute's event loop; called directly it would come too early and the window would stay
    // open. Afterwards the fields hold the options.
    void Prepare(TDrillWizard &w)
    {
        // What Execute does before it shows the window.
        QMetaObject::invokeMethod(&w, [&w] { w.reject(); }, Qt::QueuedConnection);
        w.Execute();
    }
};

TEST_F(DrillWizardWindow, PagesAndFinishingCreatesTheLayout)
{
    TDrillWizard w;
    Prepare(w);
    EXPECT_FALSE(w.Created());
    EXPECT_EQ(w.CircleMarkEdit->text(), QLocale().toString(3.0, 'f', 2));
    EXPECT_TRUE(w.CircleButton->isChecked());
    // The window is closed again, so isVisible would be false here in any case; isVisibleTo asks
    // whether the field would show along with the window.
    EXPECT_FALSE(w.DrillToolEdit->isVisibleTo(&w)) << "marking has no tool";
    EXPECT_EQ(w.DrillStringGrid->rowCount(), 3);
    w.ShowPage(0);
    EXPECT_FALSE(w.PreviousButton->isEnabled());
    EXPECT_FALSE(w.CreateButton->isEnabled());
    w.NextButton->click();
    EXPECT_EQ(w.CurrentPage(), 1);
    EXPECT_FALSE(w.NextButton->isEnabled());
    EXPECT_TRUE(w.CreateButton->isEnabled());

    w.LayoutButtons[5]->click(); // the circle
    EXPECT_EQ(w.AutoLayTypeNoteBook->currentIndex(), 1);
    EXPECT_TRUE(w.CreateButtonClick());
    EXPECT_TRUE(w.Created());
    // Plate plus four holes. The first is centred at 10000, 5000 + 2500, the plate's middle moved
    // by the radius, and its frame starts half the size of 300 before that.
    ASSERT_EQ(Job().Count(), 5);
    EXPECT_EQ(Job().Items(1).XL, 10000 - 150);
    EXPECT_EQ(Job().Items(1).YL, 7500 - 150);
    EXPECT_EQ(options.DrillLayout, 1) << "the circle is not remembered";
    EXPECT_EQ(options.DrillShape, 2);
}

TEST_F(DrillWizardWindow, ANonNumberKeepsTheWizardOpenAndChangesNothing)
{
    ScriptedNotifier notifier;
    TDrillWizard w;
    Prepare(w);
    w.ShowPage(1);
    w.DrillDistanceEdit->setText(QStringLiteral("fünf"));
    // Valid, and would be stored as 900, so 300 below shows that the options are not written when
    // another field is bad.
    w.CircleMarkEdit->setText(QStringLiteral("9"));
    EXPECT_FALSE(w.CreateButtonClick());
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(Job().Count(), 1);
    EXPECT_EQ(options.DrillMeas, 300) << "no defaults stored";
    EXPECT_FALSE(w.Created());

    // The manual table: one bad cell stops the same way.
    w.DrillDistanceEdit->setText(QStringLiteral("5"));
    w.ManualDrillLayoutRadioButton->click();
    w.DrillsEdit->setText(QStringLiteral("2"));
    ASSERT_EQ(w.DrillStringGrid->rowCount(), 2);
    // Row 0 is complete, yet the count stays 1: a good row makes no hole while another is bad. The
    // table owns its items and deletes the one that setItem replaces.
    w.DrillStringGrid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("10")));
    w.DrillStringGrid->setItem(0, 2, new QTableWidgetItem(QStringLiteral("20")));
    w.DrillStringGrid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("x")));
    EXPECT_FALSE(w.CreateButtonClick());
    EXPECT_EQ(Job().Count(), 1);
    w.DrillStringGrid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("30")));
    w.DrillStringGrid->setItem(1, 2, new QTableWidgetItem(QStringLiteral("40")));
    EXPECT_TRUE(w.CreateButtonClick());
    ASSERT_EQ(Job().Count(), 3);
    // The 30 is 3000, less half of 900: the mark size is still the 9 typed before the first
    // refusal, which left the fields alone.
    EXPECT_EQ(Job().Items(2).XL, 3000 - 450);
    EXPECT_FALSE(options.DrillAutoLayout);
}

} // namespace
} // namespace lx::test
