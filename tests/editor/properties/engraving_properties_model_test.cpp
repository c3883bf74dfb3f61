/*
 * Drives the engraving properties model without its window: a test marks rectangles in a job,
 * loads them into text fields, edits the fields as a user would and compares the objects after
 * Apply. Load has to come before the edits, because it fills the same fields. A value the marked
 * objects do not share loads as empty or -1, and Apply then leaves it alone in each of them. The
 * last tests need no job; they turn text alignment bits into button states and back.
 */
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/engraving_properties_model.h"
#include "editor/properties/text_alignment_flags.h"
#include "editor/editor_test_job.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "support/scripted_notifier.h"

#include <gtest/gtest.h>

using namespace lx;
using namespace lx::test;

namespace {

using E = EngraveField;

class EngravingPropertiesModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewEditor();
        // With 100 stored units to a displayed one, a tool width of 30 shows as "0.30" and a typed
        // "0.5" is stored as 50.
        Job().UnitFactor = 100;
    }
    void TearDown() override { ResetEditor(); }

    // The reference is to the object in the job itself, so a test can alter it before Load and
    // read the result from it after Apply.
    TBMObject &MarkedRect(std::int32_t speed)
    {
        TBMObject &o = AddRect(0, 0, 1000, 1000);
        o.Marked = 1;
        o.EngraveParams.SPEED = speed;
        o.EngraveParams.TOOLWIDTH = 30;
        return o;
    }

    TEngravingPropertiesModel model;
    ScriptedNotifier notifier;
};

} // namespace

TEST(EngravingPassCount, RoundsUpAndLeavesAZeroDepthAlone)
{
    struct Case {
        const char *thickness;
        const char *depth;
        std::optional<std::int32_t> passes;
    };
    // 1.6 / 0.5 is 3.2 and needs a fourth pass, while 1.5 / 0.5 is exactly 3 and must not be
    // pushed to 4. A zero depth, an empty text and a text that is no number give no count at all.
    const Case cases[] = {{"1.6", "0.4", 4}, {"1.6", "0.5", 4}, {"1.5", "0.5", 3},
                          {"1.6", "0", std::nullopt}, {"", "0.4", std::nullopt}, {"x", "0.4", std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(TEngravingPropertiesModel::PassCount(QString::fromLatin1(c.thickness), QString::fromLatin1(c.depth)),
                  c.passes)
            << c.thickness << " / " << c.depth;
}

TEST_F(EngravingPropertiesModel, TypedPassesGiveTheDepthAndZeroPassesKeepIt)
{
    model.Fields[E::DBMaterialstaerke] = QStringLiteral("1.6");
    model.Fields[E::DBDurchlauftiefe] = QStringLiteral("0.5");
    // 1.6 in 3 passes is 0.533; the depth is rounded up to 0.54, since three passes of 0.53 would
    // reach only 1.59.
    model.Fields[E::AnzDBDurchl] = QStringLiteral("3");
    EXPECT_TRUE(model.PassCountLeft());
    EXPECT_EQ(model.Fields[E::DBDurchlauftiefe], QStringLiteral("0.54"));

    // There is no depth for zero passes, so the field keeps the 0.54 from before, and leaving it
    // still succeeds without a message.
    model.Fields[E::AnzDBDurchl] = QStringLiteral("0");
    EXPECT_TRUE(model.PassCountLeft());
    EXPECT_EQ(model.Fields[E::DBDurchlauftiefe], QStringLiteral("0.54"));

    // Leaving the depth recounts the passes; a depth of 0 leaves the count.
    model.Fields[E::DBDurchlauftiefe] = QStringLiteral("0.4");
    model.ThicknessOrDepthLeft(E::DBDurchlauftiefe);
    EXPECT_EQ(model.Fields[E::AnzDBDurchl], QStringLiteral("4"));
    model.Fields[E::DBDurchlauftiefe] = QStringLiteral("0");
    model.ThicknessOrDepthLeft(E::DBDurchlauftiefe);
    EXPECT_EQ(model.Fields[E::AnzDBDurchl], QStringLiteral("4"));
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(EngravingPropertiesModel, MixedValuesStayEmptyAndUntouched)
{
    TBMObject &a = MarkedRect(500);
    TBMObject &b = MarkedRect(700);
    a.EngraveMode = 1;
    b.EngraveMode = 3;
    a.FillType = 2;
    b.FillType = 2;
    model.Load();
    // The speeds 500 and 700 differ, so the field is empty; the shared tool width 30 is shown. The
    // list position 3 belongs to the stored fill type 2, so the two numbers must not be mixed up.
    EXPECT_EQ(model.Fields[E::Vorschub], QString());
    EXPECT_EQ(model.Fields[E::WerkzeugBreite], QStringLiteral("0.30"));
    EXPECT_EQ(model.Fields.EngraveType, -1);
    EXPECT_EQ(model.Fields.FillItem, 3); // hatch fill

    model.Fields[E::WerkzeugBreite] = QStringLiteral("0.5");
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(a.EngraveParams.SPEED, 500);
    EXPECT_EQ(b.EngraveParams.SPEED, 700);
    EXPECT_EQ(a.EngraveParams.TOOLWIDTH, 50);
    EXPECT_EQ(b.EngraveParams.TOOLWIDTH, 50);
    EXPECT_EQ(a.EngraveMode, 1);
    EXPECT_EQ(b.EngraveMode, 3);
    EXPECT_EQ(a.FillType, 2);
}

TEST_F(EngravingPropertiesModel, ColoursDelaysAndFillTypes)
{
    TBMObject &a = MarkedRect(500);
    a.LineColor = 0x0000FF;
    model.Load();
    // With both colour switches off the line colour is stored as 0, yet the fill colour is still
    // written.
    model.Fields.UseFillColor = false;
    model.Fields.UseBorderColor = false;
    model.Fields.FillColor = 0x00FF00;
    model.Fields[E::Verz] = QStringLiteral("2.5");
    model.Fields.FillItem = 2; // the spiral fill stores nothing
    a.FillType = 1;
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(a.LineColor, 0);
    EXPECT_EQ(a.FillColor, 0x00FF00);
    EXPECT_EQ(a.EngraveParams.DELAY, 250);
    EXPECT_EQ(a.FillType, 1);

    // Switching the fill colour on makes the line take it as well, and list item 3 now stores fill
    // type 2.
    model.Fields.UseFillColor = true;
    model.Fields.FillItem = 3;
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(a.LineColor, 0x00FF00);
    EXPECT_EQ(a.FillType, 2);
}

TEST_F(EngravingPropertiesModel, AFieldOutOfRangeChangesNothing)
{
    TBMObject &a = MarkedRect(500);
    a.EngraveParams.DELAY = 100;
    model.Load();
    // A valid width stands next to the bad delay: it must not be stored either, which shows that
    // the fields are checked before the first write.
    model.Fields[E::WerkzeugBreite] = QStringLiteral("0.7");
    model.Fields[E::Verz] = QStringLiteral("25");
    EngraveField bad = E::Count;
    EXPECT_FALSE(model.Apply(&bad));
    EXPECT_EQ(bad, E::Verz);
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(model.Fields[E::Verz], QStringLiteral("1")); // reset to the loaded delay, whole seconds
    EXPECT_EQ(a.EngraveParams.TOOLWIDTH, 30);
}

TEST_F(EngravingPropertiesModel, TheReferencePointIsShownButNeverWritten)
{
    TBMObject &a = MarkedRect(500);
    a.AnchorPos = 5;
    model.Load();
    EXPECT_EQ(model.Fields.RefPoint, 5);
    // The anchor is changed after loading, so an Apply that wrote the shown 5 back would be
    // noticed.
    a.AnchorPos = 3;
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(a.AnchorPos, 3);
}

TEST(TextAlignmentFlags, OkRewritesTheDialogBitsAndKeepsTheOthers)
{
    TAlignmentButtons b;
    AlignmentButtonsFromFlags(0x2 | 0x400 | 0x10 | 0x20 | 0x40000 | 0x8000, b);
    EXPECT_EQ(b.Horizontal, 2);
    EXPECT_EQ(b.Vertical, -1);
    EXPECT_TRUE(b.YStretch);
    b.Horizontal = 0;
    b.YStretch = false;
    // Horizontal button 0 turns bit 0x400 into 0x200, and the released stretch button drops 0x10.
    // The other bits given come through unchanged.
    const std::uint32_t out = AlignmentFlagsFromButtons(0x2 | 0x400 | 0x10 | 0x20 | 0x40000 | 0x8000, b);
    EXPECT_EQ(out, 0x2u | 0x200 | 0x20 | 0x40000 | 0x8000);

    // Both text-kind bits: the fixed-text one stays.
    EXPECT_EQ(AlignmentFlagsFromButtons(0x3, b) & 0x3u, 0x2u);
    // A preset block alignment comes back as block.
    TAlignmentButtons block;
    AlignmentButtonsFromFlags(0x800, block);
    EXPECT_EQ(AlignmentFlagsFromButtons(0, block) & 0xF00u, 0x800u);
    // No vertical bit keeps the earlier vertical button.
    TAlignmentButtons kept;
    kept.Vertical = 1;
    AlignmentButtonsFromFlags(0x200, kept);
    EXPECT_EQ(kept.Vertical, 1);
}

TEST(TextAlignmentFlags, OneLimitStaysOn)
{
    TAlignmentButtons b;
    b.XLimit = false;
    b.YLimit = false;
    // The second argument tells which button was clicked, true for X. If that click leaves both
    // limits off, the other one is switched on.
    LimitButtonClicked(b, true);
    EXPECT_TRUE(b.YLimit);
    b.YLimit = false;
    b.XLimit = false;
    LimitButtonClicked(b, false);
    EXPECT_TRUE(b.XLimit);
    b.YLimit = true;
    b.XLimit = false;
    LimitButtonClicked(b, true);
    EXPECT_FALSE(b.XLimit);
}
