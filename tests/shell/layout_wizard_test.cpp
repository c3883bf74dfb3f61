/*
 * Checks the layout wizard from its typed fields to the text objects it puts on the plate. A form
 * is opened on the job and the options, its fields are changed as a user would change them, and
 * FinishLayout turns the form into texts identified by row and part. A finished layout is stored
 * in the job, so a form opened later starts from it and can update the rows instead of making new
 * ones. The default object, the selection and the undo job are program-wide and must be in place
 * first. Messages go to a scripted notifier, which lets the tests count refused input.
 */
#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "editor/group_invariants.h"
#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "shell/layout_generation.h"
#include "shell/layout_wizard_form.h"
#include "support/scripted_notifier.h"

using namespace lx;
using F = WizardField;

namespace {

// CurrentJob with a 200 x 100 mm plate without margins, in mm, the
// selection and the default object; options with the factory layout values.
class LayoutWizard : public ::testing::Test {
protected:
    TProgramOptionValues options;
    test::ScriptedNotifier boxes;

    void SetUp() override
    {
        ResetProgramState();
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = 20000;
        plate->Height = plate->YR = 10000;
        CurrentJob->AddObject(std::move(plate));
        CurrentJob->UnitFactor = 100;
        CurrentJob->UnitName = QStringLiteral("mm");
        UndoJob = std::make_unique<TBMJob>();
        UndoJob->AddObject(std::make_unique<TBMObject>());
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->Kind = ObjectKind::Default;
        // An unusual height, so that a test can tell whether the layout put the default object
        // back as it was.
        DefaultObject->Size = 777;
        ObjectSelection = std::make_unique<TMarkObj>();
        options.NumLines = 5;
        // Options hold whole numbers: 45 is a text share of 0.45 of the plate height, and 180 is a
        // factor of 1.8. A side margin of 5 per cent is 1000 on this plate.
        options.TxtPerA = 45;
        options.NumCol = 1;
        options.TBMultiplier = 180;
        options.TBOffset = 0;
        options.LRMargin = 5;
    }

    // The selection is destroyed before the program state that it works with.
    void TearDown() override
    {
        ObjectSelection.reset();
        ResetProgramState();
    }

    TBMJob &job() { return *CurrentJob; }

    // Every call gives a new form that reads job and options again, so option changes must be made
    // before it and finished layouts are seen by it.
    TLayoutWizardForm open()
    {
        TLayoutWizardForm w;
        w.Open(job(), options);
        return w;
    }

    // Texts of the job in list order: (row, part).
    std::vector<std::pair<int, int>> texts()
    {
        std::vector<std::pair<int, int>> out;
        // Counting starts at 1 to pass over the plate. Only group headers stand for a text, so
        // characters belonging to it are not listed.
        for (int i = 1; i < job().Count(); ++i)
            if (IsTextGroupHeader(job()[i]))
                out.emplace_back(job()[i].LayoutLine, job()[i].LayoutField);
        return out;
    }
};

} // namespace

TEST_F(LayoutWizard, PercentFrameFromTheOptions)
{
    // Text takes 45 % of 10000, which leaves 5500 for gaps and margins. Five rows have 4 gaps, and
    // each margin counts as 1.8 gaps, so the divisor is 4 + 2 * 1.8 = 7.6. The row height is 4500
    // / 5 = 900. The offset of 2 % is 200 of the plate height, split as 100 less above and 100
    // more below.
    const struct {
        int rows;
        int tbOffset;
        std::int32_t top, bottom, avg;
    } cases[] = {
        {5, 0, 1303, 1303, 900},   // round(1.8 * 5500 / 7.6)
        {1, 0, 2750, 2750, 4500},  // one row: half the height left over
        {5, 200, 1203, 1403, 900}, // 2 % offset moves the block up by 1 mm
    };
    for (const auto &c : cases) {
        options.NumLines = c.rows;
        options.TBOffset = c.tbOffset;
        const TLayoutWizardForm w = open();
        EXPECT_EQ(w.LeftMargin, 1000) << c.rows;
        EXPECT_EQ(w.RightMargin, 1000);
        EXPECT_EQ(w.TopMargin, c.top) << c.rows << " " << c.tbOffset;
        EXPECT_EQ(w.BottomMargin, c.bottom);
        EXPECT_EQ(w.AvgTextHeight, c.avg);
        EXPECT_EQ(int(w.LineSizes.size()), c.rows);
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(LayoutWizard, PercentFieldsTakeEffectWhenTyped)
{
    TLayoutWizardForm w = open();
    w.SetText(F::BegrenzungX, QStringLiteral("10"));
    // A side share of 0.10 of the width 20000 gives the margin of 2000.
    EXPECT_DOUBLE_EQ(w.SideShare, 0.10);
    EXPECT_EQ(w.LeftMargin, 2000);
    w.SetText(F::TBMultiplier, QStringLiteral("1"));
    // With a factor of 1 the margins are as large as the gaps: 4 gaps and 2 margins make the 6.
    EXPECT_EQ(w.TopMargin, 917); // round(5500 / 6)
    w.SetText(F::TBOffset, QStringLiteral("2"));
    EXPECT_EQ(w.TopMargin, 817);
    EXPECT_EQ(w.BottomMargin, 1017);
    // Out of range: the box, the field back to its default, nothing changed.
    w.SetText(F::TBMultiplier, QStringLiteral("99"));
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(w.Text[int(F::TBMultiplier)], "1");
    EXPECT_DOUBLE_EQ(w.TBMultiplier, 1.0);
}

TEST_F(LayoutWizard, LengthMarginsCapTheTextShare)
{
    TLayoutWizardForm w = open();
    w.SetPercentFrame(false);
    // 30 mm above and the 1303 still set below leave 5697, enough for the 4500 of text, so the
    // share stays at 0.45.
    w.SetText(F::TopMargin, QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(w.TextShare, 0.45);
    w.SetText(F::BottomMargin, QStringLiteral("30"));
    // Two margins of 3000 leave 4000, less than the 4500 wanted. The share drops to 0.40, its
    // field follows, and five rows get 800 each.
    EXPECT_DOUBLE_EQ(w.TextShare, 0.40);
    EXPECT_EQ(w.Text[int(F::Schwaerzung)], "40");
    EXPECT_EQ(w.AvgTextHeight, 800);
}

TEST_F(LayoutWizard, RowSizesRelativeAndAbsolute)
{
    options.NumLines = 3;
    TLayoutWizardForm w = open();
    w.ShowRelativeSizes();
    ASSERT_TRUE(w.EditLineSize(2, QStringLiteral("2")));
    // The relative sizes are now 1, 2 and 1. The text height 4500 is divided by their sum 4, so
    // 1125 is the height of a row of size 1, not the mean of the three rows.
    EXPECT_EQ(w.AvgTextHeight, 1125);
    EXPECT_DOUBLE_EQ(w.TextShare, 0.45);
    w.ShowAbsoluteSizes();
    EXPECT_EQ(w.LineSizes, (std::vector<QString>{"11.25", "22.50", "11.25"}));

    // Absolute heights summing to 60 mm take 60 % of the plate.
    TLayoutWizardForm a = open();
    // Rows are numbered from 1 here, while LineSizes is indexed from 0. A newly opened form takes
    // the sizes as heights in the job's unit.
    a.EditLineSize(1, QStringLiteral("20"));
    a.EditLineSize(2, QStringLiteral("20"));
    a.EditLineSize(3, QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(a.TextShare, 0.60);
    EXPECT_EQ(a.Text[int(F::Schwaerzung)], "60");

    // Too high: the range box, the average back in the cell, the share kept.
    TLayoutWizardForm b = open();
    EXPECT_FALSE(b.EditLineSize(1, QStringLiteral("150")));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().text.contains("0.00"));
    EXPECT_TRUE(boxes.last().text.contains("100.00"));
    // 4500 / 3 rows = 1500, shown as 15.00. The limit in the message is the plate height of 100
    // mm.
    EXPECT_EQ(b.LineSizes[0], "15.00");
    EXPECT_DOUBLE_EQ(b.TextShare, 0.45);
}

TEST_F(LayoutWizard, PartsWithSpacing)
{
    TLayoutWizardForm w = open();
    w.SetText(F::AnzCol, QStringLiteral("3"));
    ASSERT_TRUE(w.Leave(F::AnzCol));
    w.SetText(F::ColSpace, QStringLiteral("2"));
    ASSERT_EQ(w.ColGrid.size(), 3u);
    // Between the side margins lie 180 mm. Two spaces of 2 mm leave 176, and a third of that is
    // 58.67. The first column of the grid holds the width and the second the left edge: 10, then
    // 10 + 58.67 + 2 = 70.67, then 131.33.
    EXPECT_EQ(w.ColGrid[0][0], "58.67");
    EXPECT_EQ(w.ColGrid[0][1], "10.00");
    EXPECT_EQ(w.ColGrid[1][1], "70.67");
    EXPECT_EQ(w.ColGrid[2][1], "131.33");
    EXPECT_EQ(w.PartLeft(2), 7067);
    EXPECT_EQ(w.PartWidth(3), 5867);
}

TEST_F(LayoutWizard, CountsRefuseFractionsAndRanges)
{
    TLayoutWizardForm w = open();
    w.SetText(F::AnzRow, QStringLiteral("2.5"));
    EXPECT_EQ(boxes.count(), 1u);
    // A refused entry leaves the row count alone, so the form stays usable with its last good
    // value.
    EXPECT_EQ(w.Rows, 5);
    w.SetText(F::AnzRow, QStringLiteral("0"));
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_EQ(w.Text[int(F::AnzRow)], "5");
    w.SetText(F::AnzRow, QStringLiteral("4"));
    EXPECT_EQ(w.Rows, 4);
    // A valid count resizes the list of row sizes at once and shares the text height anew: 4500 /
    // 4 = 1125.
    EXPECT_EQ(w.LineSizes.size(), 4u);
    EXPECT_EQ(w.AvgTextHeight, 1125);
}

TEST_F(LayoutWizard, NewLayoutPlacesRowsByTheirSizes)
{
    options.NumLines = 3;
    TLayoutWizardForm w = open();
    w.SetPercentFrame(false);
    w.SetText(F::TopMargin, QStringLiteral("10"));
    w.SetText(F::BottomMargin, QStringLiteral("10"));
    w.ShowRelativeSizes();
    w.EditLineSize(2, QStringLiteral("2"));
    // The height 10000 less two margins of 1000 and 4500 of text leaves 3500 for the gaps. Each
    // gap weighs as much as its two neighbouring rows together, 1 + 2 and 2 + 1, which makes 6;
    // each gets 3500 * 3 / 6 = 1750.
    EXPECT_EQ(LayoutGapSpace(w), 3500);
    EXPECT_DOUBLE_EQ(LayoutWeightSum(w), 6.0);

    {
        // An object already in the job stays.
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Rectangle;
        job().AddObject(std::move(o));
    }
    FinishLayout(job(), w, *DefaultObject, options);
    ASSERT_EQ(texts(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
    const TBMObject &r1 = *FindLayoutText(job(), 1, 1);
    const TBMObject &r2 = *FindLayoutText(job(), 2, 1);
    const TBMObject &r3 = *FindLayoutText(job(), 3, 1);
    EXPECT_EQ(r1.Size, 1125);
    EXPECT_EQ(r2.Size, 2250);
    EXPECT_EQ(r1.YL, 1000);
    EXPECT_EQ(r2.YL, 1000 + 1125 + 1750);
    EXPECT_EQ(r3.YL, r2.YL + 2250 + 1750);
    // The last row ends exactly on the bottom margin: 7875 + 1125 = 9000. Heights and gaps must
    // use up the whole space between the margins.
    EXPECT_EQ(r3.YR, 9000);
    EXPECT_EQ(r1.XL, 1000);
    EXPECT_EQ(r1.XR, 19000);
    EXPECT_EQ(job()[1].Kind, ObjectKind::Rectangle);
    EXPECT_EQ(r1.Name, "1");
    EXPECT_EQ(r3.Name, "3");
    EXPECT_TRUE(r1.TextFlags.Has(0));
    EXPECT_EQ(DefaultObject->Size, 777) << "the default text height comes back";
    EXPECT_EQ(job().LayoutWizardUsed, 1);
    EXPECT_EQ(job().LayoutLineCount, 3);
    // The margins of the form go back to the plate and the size of the plate to the options.
    EXPECT_EQ(job().Plate().UYL, 1000);
    EXPECT_EQ(options.PlateWidth, 20000);
    EXPECT_TRUE(GroupInvariantViolations(job()).isEmpty());
}

TEST_F(LayoutWizard, ZeroSizesGiveEqualGaps)
{
    options.NumLines = 3;
    TLayoutWizardForm w = open();
    w.ShowRelativeSizes();
    // Set directly, past the checks of EditLineSize. All gap weights are then 0 and cannot be
    // divided by, so the gap space is shared equally among the two gaps.
    w.LineSizes = {"0", "0", "0"};
    ASSERT_EQ(LayoutWeightSum(w), 0.0);
    w.VariableTexts = false;
    FinishLayout(job(), w, *DefaultObject, options);
    const std::int32_t gap = LayoutGapSpace(w) / 2;
    // The rows have no height, so a row starts one gap below the one before it.
    EXPECT_EQ(FindLayoutText(job(), 2, 1)->YL, w.TopMargin + gap);
    EXPECT_EQ(FindLayoutText(job(), 3, 1)->YL, w.TopMargin + 2 * gap);
    // Without variable texts the name is a dash and flag 1 is set, where variable texts have the
    // row number and flag 0.
    EXPECT_EQ(FindLayoutText(job(), 1, 1)->Name, "-");
    EXPECT_TRUE(FindLayoutText(job(), 1, 1)->TextFlags.Has(1));
}

TEST_F(LayoutWizard, SplitRowTakesTheColumnGrid)
{
    options.NumLines = 3;
    TLayoutWizardForm w = open();
    w.SetText(F::AnzCol, QStringLiteral("2"));
    w.Leave(F::AnzCol);
    // First and last split row are both 2, so row 2 alone gets two parts while rows 1 and 3 keep
    // the full 18000. Each part is 9000 wide, and the second starts at 1000 + 9000.
    w.SetText(F::FirstRow, QStringLiteral("2"));
    w.Leave(F::FirstRow);
    w.SetText(F::LastRow, QStringLiteral("2"));
    w.Leave(F::LastRow);
    FinishLayout(job(), w, *DefaultObject, options);
    EXPECT_EQ(texts(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}, {3, 1}}));
    EXPECT_EQ(FindLayoutText(job(), 2, 2)->XL, 10000);
    EXPECT_EQ(FindLayoutText(job(), 2, 1)->Width, 9000);
    EXPECT_EQ(FindLayoutText(job(), 3, 1)->Width, 18000);
}

TEST_F(LayoutWizard, UpdateRemovesAndAddsRowsWithTheirGroups)
{
    TLayoutWizardForm w = open();
    FinishLayout(job(), w, *DefaultObject, options);
    // Every text gets a character of its group.
    for (int r = 1; r <= 5; ++r) {
        const TBMObject *t = FindLayoutText(job(), r, 1);
        auto ch = std::make_unique<TBMObject>();
        ch->Kind = ObjectKind::Character;
        // The shared group number ties the character to its text. It is appended at the end of the
        // list, away from its header, so the update has to find members by group and not by
        // position.
        ch->Group = t->Group;
        ch->GroupIndex = 1;
        ch->XL = t->XL;
        ch->YL = t->YL;
        job().AddObject(std::move(ch));
    }
    const int before = job().Count();

    TLayoutWizardForm fewer = open();
    EXPECT_EQ(fewer.Rows, 5) << "the wizard opens on the stored layout";
    // Without this the form would make a new layout instead of changing the texts already there.
    fewer.NewLayoutMode = false;
    fewer.SetText(F::AnzRow, QStringLiteral("3"));
    FinishLayout(job(), fewer, *DefaultObject, options);
    EXPECT_EQ(texts(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
    // Two rows go, each with its header and one character, which makes 4 objects.
    EXPECT_EQ(job().Count(), before - 4);
    EXPECT_TRUE(GroupInvariantViolations(job()).isEmpty());
    // The remaining characters moved with their texts.
    for (int r = 1; r <= 3; ++r) {
        // The character was given the same YL as its text, so the two stay equal only if both are
        // moved by the same distance. The text is looked up again because the update may have
        // changed the list.
        const TBMObject *t = FindLayoutText(job(), r, 1);
        for (int i = 1; i < job().Count(); ++i)
            if (job()[i].Kind == ObjectKind::Character && job()[i].Group == t->Group)
                EXPECT_EQ(job()[i].YL, t->YL) << r;
    }

    TLayoutWizardForm more = open();
    more.NewLayoutMode = false;
    more.SetText(F::AnzRow, QStringLiteral("7"));
    FinishLayout(job(), more, *DefaultObject, options);
    // Rows 4 to 7 are new and must also follow in row order in the object list.
    EXPECT_EQ(texts(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}));
    EXPECT_EQ(FindLayoutText(job(), 7, 1)->Name, "7");
    EXPECT_EQ(job().LayoutLineCount, 7);
    EXPECT_TRUE(GroupInvariantViolations(job()).isEmpty());
}

TEST_F(LayoutWizard, UpdateDropsPartsOfRowsLeavingTheRange)
{
    options.NumCol = 2;
    // All five rows are split into two parts, which gives 10 texts at the start.
    options.FLine = 1;
    options.TLine = 5;
    TLayoutWizardForm w = open();
    FinishLayout(job(), w, *DefaultObject, options);
    ASSERT_EQ(texts().size(), 10u);

    TLayoutWizardForm u = open();
    u.NewLayoutMode = false;
    u.SetText(F::AnzRow, QStringLiteral("3"));
    // The last split row comes down together with the row count. Rows 4 and 5 must lose both
    // parts, leaving 3 * 2 = 6 texts.
    u.SetText(F::LastRow, QStringLiteral("3"));
    u.Leave(F::LastRow);
    FinishLayout(job(), u, *DefaultObject, options);
    EXPECT_EQ(texts(), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}));
    EXPECT_TRUE(GroupInvariantViolations(job()).isEmpty());
}
