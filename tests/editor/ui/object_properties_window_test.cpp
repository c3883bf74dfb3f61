// The object-properties window, the engraving-properties window and the
// alignment dialog as windows: layout of the panels, the roll button,
// Enter applying the fields, disabled controls with the mark tool.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/engraving_properties_window.h"
#include "editor/properties/object_properties_window.h"
#include "editor/properties/text_alignment_dialog.h"
#include "editor/tool_selection.h"
#include "editor/editor_test_job.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/truetype_font_list.h"
#include "support/font_list_fonts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Keeps a shown properties window over a fresh job, with the member tool as the answer when the
// window asks which tool is in use. The tests add the objects; the window learns of them through
// Select or a Refresh.
class ObjectPropertiesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewEditor();
        Job().UnitFactor = 100;
        window = std::make_unique<TObjektSettings>();
        window->Model().Hooks.ToolInUse = [this] { return tool; };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window goes before the editor it reads from, and while its hook still points to a
        // live fixture.
        window.reset();
        ResetEditor();
    }

    // Marks everything but item 0, the plate. Marked is written directly, so the selection's
    // bounds have to be worked out again before the window is refreshed.
    void Select()
    {
        for (int i = 1; i < Job().Count(); ++i)
            Job().Items(i).Marked = 1;
        ObjectSelection->RecalcBoundsFromFrames();
        window->Refresh(true);
    }

    std::unique_ptr<TObjektSettings> window;
    ScriptedNotifier notifier;
    int tool = Tool::Mark;
};

TEST_F(ObjectPropertiesWindowTest, ReferencePanelOnPageOneAndTheActionPanelBelow)
{
    window->ShowPage(1);
    EXPECT_EQ(window->AddSetPanel->y(), 177);
    // Opening the panel pushes the action panel down by 65, from 177 to 242, and takes its old
    // place.
    window->ToggleRefPointPanel();
    EXPECT_TRUE(window->RefPointPanelOpen());
    EXPECT_EQ(window->RefPointPanel->y(), 177);
    EXPECT_EQ(window->AddSetPanel->y(), 242);
    EXPECT_EQ(window->ClientHeight(), 315);
    EXPECT_EQ(window->ExtendButton1->text(), QStringLiteral("-"));

    // Another page closes the panel and moves the action panel under it.
    window->ShowPage(3);
    EXPECT_FALSE(window->RefPointPanelOpen());
    EXPECT_EQ(window->ExtendButton1->text(), QStringLiteral("+"));
    EXPECT_EQ(window->AddSetPanel->y(), 48 + 105);
}

TEST_F(ObjectPropertiesWindowTest, RollButtonRollsOnlyOnAReleaseInside)
{
    window->ShowPage(1);
    const int unrolled = window->height();
    QToolButton *roll = window->RollButton;
    // Press, drag out with the left button held, release outside: the button must not act. The
    // move event is built by hand to carry the held button.
    QTest::mousePress(roll, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QMouseEvent away(QEvent::MouseMove, QPointF(-30, 40), roll->mapToGlobal(QPointF(-30, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(roll, &away);
    QTest::mouseRelease(roll, Qt::LeftButton, Qt::NoModifier, QPoint(-30, 40));
    EXPECT_FALSE(window->RolledUp());
    EXPECT_EQ(window->height(), unrolled);

    QTest::mouseClick(roll, Qt::LeftButton);
    EXPECT_TRUE(window->RolledUp());
    EXPECT_LT(window->height(), 40);
    QTest::mouseClick(roll, Qt::LeftButton);
    EXPECT_FALSE(window->RolledUp());
    EXPECT_EQ(window->height(), unrolled);
}

TEST_F(ObjectPropertiesWindowTest, MarkToolWithNothingSelectedDisablesTheControls)
{
    window->Refresh(true);
    EXPECT_EQ(window->ObjektLabel->text(), QStringLiteral("---"));
    EXPECT_FALSE(window->BreiteEdit->isEnabled());
    EXPECT_FALSE(window->GenerateButton->isEnabled());
    EXPECT_FALSE(window->FontTypeComboBox->isEnabled());
    EXPECT_FALSE(window->RelativeCheckBox->isEnabled());
    EXPECT_TRUE(window->PosSizeButton->isEnabled());

    AddRect(0, 0, 1000, 500);
    Select();
    EXPECT_TRUE(window->BreiteEdit->isEnabled());
    EXPECT_EQ(window->BreiteEdit->text(), QStringLiteral("10.00"));
}

// The text page belongs to texts: a group of shapes leaves it disabled, a
// text selected brings it back.
TEST_F(ObjectPropertiesWindowTest, TheTextPageIsOffForASelectionWithoutText)
{
    AddRect(0, 0, 1000, 500);
    AddRect(2000, 0, 3000, 500).Kind = ObjectKind::Circle;
    Select();
    ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
    Select();
    window->ShowPage(4);
    window->Refresh(true);
    EXPECT_FALSE(window->TextButton->isEnabled());
    EXPECT_FALSE(window->FontHeightEdit->isEnabled());

    // Select marks every object after the plate again, so the shapes are selected together with
    // the text: a text among them is enough to switch the page on.
    ObjectSelection->UnmarkAll();
    AddFixedText(7, 5000, 0, 6000, 500, 2);
    Select();
    EXPECT_TRUE(window->TextButton->isEnabled());
    EXPECT_TRUE(window->FontHeightEdit->isEnabled());
}

TEST_F(ObjectPropertiesWindowTest, TypedWidthAndEnterResizeAndUndoRestores)
{
    AddRect(0, 0, 1000, 500).UndoChange = 0;
    AddRect(0, 1000, 2000, 1500).UndoChange = 0;
    Select();
    window->ShowPage(1);
    // The field shows a value only when the selected objects agree: the widths 1000 and 2000 leave
    // it empty, the common height 500 reads 5.00.
    EXPECT_EQ(window->BreiteEdit->text(), QString());
    EXPECT_EQ(window->HoeheEdit->text(), QStringLiteral("5.00"));

    window->BreiteEdit->setFocus();
    QTest::keyClicks(window->BreiteEdit, QStringLiteral("30"));
    QTest::keyClick(window->BreiteEdit, Qt::Key_Return);
    EXPECT_EQ(Job().Items(1).Width, 3000);
    EXPECT_EQ(Job().Items(2).Width, 3000);

    // One Undo brings back both widths, and it does so with nothing marked, so it does not depend
    // on the selection.
    ObjectSelection->UnmarkAll();
    ObjectSelection->Undo();
    EXPECT_EQ(Job().Items(1).Width, 1000);
    EXPECT_EQ(Job().Items(2).Width, 2000);
}

TEST_F(ObjectPropertiesWindowTest, ProportionalOnlyOnTheScalePage)
{
    AddRect(0, 0, 2000, 1000);
    Select();
    window->ScaleButton->click();
    window->ProportionalCheck->click();
    ASSERT_TRUE(window->Model().Fields.Proportional);
    window->CBreiteEdit->setFocus();
    // Without selectAll the keys could be added to text already there. The height follows while
    // typing, without Enter: the object is 2 to 1, so 30 gives 15.00.
    window->CBreiteEdit->selectAll();
    QTest::keyClicks(window->CBreiteEdit, QStringLiteral("30"));
    EXPECT_EQ(window->CHoeheEdit->text(), QStringLiteral("15.00"));

    window->PosSizeButton->click();
    // Leaving the scale page switches the model's flag off, but the choice is remembered and the
    // box is checked again on return.
    EXPECT_FALSE(window->Model().Fields.Proportional);
    window->ScaleButton->click();
    EXPECT_TRUE(window->ProportionalCheck->isChecked());
}

TEST_F(ObjectPropertiesWindowTest, AlignmentDialogCancelKeepsAndOkRewritesTheFlags)
{
    TAusrichtungDialog &dialog = AusrichtungDialog();
    dialog.AlignFlags = 0x2 | 0x200 | 0x40000;
    // exec blocks, so the click is queued beforehand and runs in the dialog's event loop.
    QTimer::singleShot(0, &dialog, [&] { dialog.CancelButton->click(); });
    dialog.exec();
    EXPECT_EQ(dialog.AlignFlags, 0x2u | 0x200 | 0x40000);

    // Right replaces 0x200 by 0x400; the bits 0x2 and 0x40000, which belong to choices not touched
    // here, come through OK unchanged.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.RightButton->click();
        dialog.OKButton->click();
    });
    dialog.exec();
    EXPECT_EQ(dialog.AlignFlags, 0x2u | 0x400 | 0x40000);
}

TEST_F(ObjectPropertiesWindowTest, EngravingWindowLoadsAndWritesTheSelection)
{
    TBMObject &a = AddRect(0, 0, 1000, 1000);
    TBMObject &b = AddRect(0, 0, 1000, 1000);
    // Speeds that differ give an empty field, equal tool widths of 30 give 0.30. An empty field is
    // not written back, so b keeps its 700 on OK while a's width becomes 50.
    a.EngraveParams.SPEED = 500;
    b.EngraveParams.SPEED = 700;
    a.EngraveParams.TOOLWIDTH = b.EngraveParams.TOOLWIDTH = 30;
    a.FillType = b.FillType = 2;
    a.Marked = b.Marked = 1;
    TGravPropWin engrave;
    engrave.LoadControls();
    QLineEdit *feed = engrave.Edits[std::size_t(EngraveField::Vorschub)];
    QLineEdit *width = engrave.Edits[std::size_t(EngraveField::WerkzeugBreite)];
    EXPECT_EQ(feed->text(), QString());
    EXPECT_EQ(width->text(), QStringLiteral("0.30"));
    // The box index is one above FillType here: 2 is entry 3.
    EXPECT_EQ(engrave.FillComboBox->currentIndex(), 3);
    EXPECT_FALSE(engrave.NormalRadioButton->isChecked());
    width->setText(QStringLiteral("0.5"));
    engrave.OkButtonClick();
    EXPECT_EQ(a.EngraveParams.TOOLWIDTH, 50);
    EXPECT_EQ(b.EngraveParams.SPEED, 700);
}

// The font box offers each TrueType family once, though the screen's font
// database names one of them once per foundry.
TEST_F(ObjectPropertiesWindowTest, TheTrueTypeFontBoxOffersEachFamilyOnce)
{
    if (!FontListFonts::Available())
        GTEST_SKIP() << "Liberation Sans is not installed";
    // Declared before the fonts, so the folder is deleted after they are gone.
    QTemporaryDir dir;
    FontListFonts fonts;
    QString why;
    ASSERT_TRUE(fonts.Install(dir.path(), why)) << why.toStdString();
    // A second window, because the fixture's was built before the fonts were installed.
    TObjektSettings fresh;
    // activated is what a user's choice sends; setting the index in code does not, so the signal
    // is emitted by hand to fill the font list.
    emit fresh.FontTypeComboBox->activated(1);
    QStringList items;
    for (int i = 0; i < fresh.FontComboBox->count(); ++i)
        items << fresh.FontComboBox->itemText(i);
    EXPECT_EQ(items.count(fonts.Family), 1) << items.join(u'|').toStdString();
    EXPECT_FALSE(items.contains(fonts.MemoryFamily));
    // The box must also keep the order of TrueTypeFontList, not just the same names.
    EXPECT_EQ(items, TrueTypeFontList());
    EXPECT_EQ(fresh.FontComboBox->currentIndex(), 0);
}

} // namespace
} // namespace lx::test
