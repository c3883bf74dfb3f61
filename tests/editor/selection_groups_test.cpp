/*
 * Runs grouping, nesting, ungrouping and deletion on a small job and compares object fields,
 * counts and checker messages with exact values. A test usually adds objects, marks them by hand
 * or by a click, runs an operation of the global selection and then looks at the job again. Item 0
 * is the plate, so the first added object has index 1, and many checks rely on that order of
 * creation. A member's Group names its outermost group, while Links keeps the groups it came from,
 * the latest at the back. Job, selection and hooks are shared state, so the fixture sets up the
 * editor before each test.
 */
#include "editor/editor_state.h"
#include "editor/group_invariants.h"
#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/group_lookup.h"
#include "model/program_state.h"

#include <gtest/gtest.h>

using namespace lx;
using namespace lx::test;

namespace {

// Tests keep the references returned by the Add helpers while more objects are added or removed,
// so the job has to leave surviving objects at a fixed address.
class Groups : public ::testing::Test {
protected:
    void SetUp() override { NewEditor(); }
    void TearDown() override { ResetEditor(); }

    // Reads the global on each call instead of storing a reference, so it follows the pointer if
    // NewEditor replaces the selection.
    TMarkObj &sel() { return *ObjectSelection; }

    // Picks with a square reaching one unit to each side of the point: Click(50, 50) searches 49
    // to 51 on both axes. A failed ASSERT here leaves only this helper, and the calling test runs
    // on.
    void Click(std::int32_t x, std::int32_t y)
    {
        sel().SetRect(x - 1, y - 1, x + 1, y + 1);
        ASSERT_TRUE(sel().SelectAtPoint(false));
    }
    // Checks the whole job right after grouping, so a broken link shows up here with its group
    // number and not in some later expectation.
    void GroupSelection(std::int32_t g)
    {
        sel().GroupMarked(g, 1);
        EXPECT_EQ(GroupInvariantViolations(Job()), QStringList()) << "after grouping " << g;
    }
    // Takes pointers because an initializer_list cannot hold references, and the objects must not
    // be copied.
    static std::vector<std::int32_t> GroupsOf(std::initializer_list<const TBMObject *> objects)
    {
        std::vector<std::int32_t> out;
        for (const TBMObject *o : objects)
            out.push_back(o->Group);
        return out;
    }
};

} // namespace

TEST_F(Groups, GroupingTwoLooseObjectsAppendsAHeaderWithTheirUnion)
{
    TBMObject &a = AddRect(0, 0, 100, 100);
    TBMObject &b = AddRect(300, 50, 400, 250);
    a.Marked = b.Marked = 1;
    // Distinct numbers let the links below prove that each object saves its own old number.
    a.GroupIndex = 1;
    b.GroupIndex = 2;
    GroupSelection(7);
    // Plate, two rectangles and the new header make 4, with the header last at index 3.
    ASSERT_EQ(Job().Count(), 4);
    const TBMObject &h = Job().Items(3);
    EXPECT_EQ(h.Kind, ObjectKind::DataHeader);
    EXPECT_EQ(h.Group, 7);
    EXPECT_EQ(h.Marked, 1);
    EXPECT_EQ(h.GroupOption, 1);
    EXPECT_TRUE(h.Links.empty());
    EXPECT_EQ((TRectL{h.UXL, h.UYL, h.UXR, h.UYR}), (TRectL{0, 0, 400, 250}));
    EXPECT_EQ(GroupsOf({&a, &b}), (std::vector<std::int32_t>{7, 7}));
    // The link stores where the object was before: group 0, meaning loose, and number 1.
    // Ungrouping needs this to restore it.
    EXPECT_EQ(a.Links, (std::vector<TGroupData>{{0, 1, 0}}));
    EXPECT_EQ(b.Links, (std::vector<TGroupData>{{0, 2, 0}}));
    EXPECT_EQ(a.GroupOption, 1);

    // A number that already has a header is refused.
    sel().GroupMarked(7, 1);
    EXPECT_EQ(Job().Count(), 4);
}

TEST_F(Groups, NestingAndUngroupingGoBackOneLevel)
{
    TBMObject &a = AddRect(0, 0, 100, 100);
    TBMObject &b = AddRect(200, 0, 300, 100);
    TBMObject &c = AddRect(1000, 0, 1100, 100);
    a.Marked = b.Marked = 1;
    GroupSelection(7);
    TBMObject *h7 = sel().FindGroupHeader(7);
    ASSERT_NE(h7, nullptr);

    // Group 7 (picked by a click) and c under 8.
    Click(50, 50);
    // Indices 1 and 2 are the members and 4 is header 7, since c was added as 3 before the group
    // existed.
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1, 2, 4}));
    c.Marked = 1;
    GroupSelection(8);
    // Only members move to the new number. Header 7 keeps its own, or the links that name 7 would
    // lead nowhere.
    EXPECT_EQ(GroupsOf({&a, &b, &c, h7}), (std::vector<std::int32_t>{8, 8, 8, 7}));
    EXPECT_EQ(a.Links.back().LinkGroup, 7);
    EXPECT_TRUE(IsNestedGroup(Job(), 7));
    // No object has Group 7 now except the header, so the member must be found through its links.
    EXPECT_EQ(FindGroupMemberObject(Job(), 7), &a);
    // Counts a, b and c but not header 8.
    EXPECT_EQ(CountGroupMembers(Job(), 8), 3);

    // A click marks 8 and, through the links, header 7.
    Click(1050, 50);
    // Three rectangles plus the headers 8 and 7.
    EXPECT_EQ(sel().CountMarkedObjects(), 5);
    EXPECT_EQ(sel().CountMarked(), 2);

    sel().Ungroup();
    EXPECT_EQ(GroupInvariantViolations(Job()), QStringList());
    EXPECT_EQ(sel().FindGroupHeader(8), nullptr);
    ASSERT_EQ(sel().FindGroupHeader(7), h7);
    // Each member falls back to its last link: a and b return to 7, while c had been loose and
    // returns to 0.
    EXPECT_EQ(GroupsOf({&a, &b, &c}), (std::vector<std::int32_t>{7, 7, 0}));
    EXPECT_FALSE(IsNestedGroup(Job(), 7));
    // Six objects before, and only header 8 is gone. The job also counts as unsaved afterwards.
    EXPECT_EQ(Job().Count(), 5);
    EXPECT_EQ(Job().Saved, 0);

    // And once more: group 7 dissolves, no header is left.
    Click(50, 50);
    sel().Ungroup();
    EXPECT_EQ(GroupInvariantViolations(Job()), QStringList());
    EXPECT_EQ(GroupsOf({&a, &b, &c}), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(Job().Count(), 4);
}

TEST_F(Groups, UngroupingLeavesTextsAndLooseObjectsAlone)
{
    TBMObject &text = AddFixedText(3, 0, 0, 300, 100, 3);
    TBMObject &loose = AddRect(1000, 0, 1100, 100);
    TBMObject &other = AddRect(2000, 0, 2100, 100);
    loose.GroupOption = other.GroupOption = 1; // both had been ungrouped before
    Click(150, 50);
    loose.Marked = 1;
    sel().Ungroup();
    // Plate, text header, three characters and two rectangles: nothing was removed, because a
    // plain text is not a group that can be dissolved.
    EXPECT_EQ(Job().Count(), 7);
    EXPECT_EQ(text.Marked, 0);
    // The header loses its mark, but the characters stay marked and stay in group 3.
    EXPECT_EQ(Job().Items(2).Group, 3);
    EXPECT_EQ(Job().Items(2).Marked, 1);
    // The loose object does not drag every other loose object into the selection.
    EXPECT_EQ(other.Marked, 0);
    EXPECT_EQ(loose.Group, 0);
    EXPECT_EQ(GroupInvariantViolations(Job()), QStringList());
}

TEST_F(Groups, GroupedTextsKeepTheirHeaderAndDeletingACharacterTakesIt)
{
    TBMObject &text = AddFixedText(3, 0, 0, 300, 100, 3);
    AddRect(1000, 0, 1100, 100).Marked = 1;
    Click(150, 50);
    // Marked after the click, so the rectangle is in the selection even if the click replaces what
    // was marked before.
    Job().Items(5).Marked = 1;
    GroupSelection(4);
    EXPECT_EQ(text.Group, 3);
    // The first character now has Group 4 and remembers text 3 and its number 1 there.
    EXPECT_EQ(Job().Items(2).Links, (std::vector<TGroupData>{{3, 1, 0}}));

    // Ungrouping gives the characters back to their text.
    Click(1050, 50);
    sel().Ungroup();
    EXPECT_EQ(GroupInvariantViolations(Job()), QStringList());
    EXPECT_EQ(Job().Items(3).Group, 3);
    // Item 3 is the second character, so its old number 2 must come back from the link.
    EXPECT_EQ(Job().Items(3).GroupIndex, 2);

    // Grouped again, one character deleted on its own takes the text's header along.
    Click(150, 50);
    Job().Items(5).Marked = 1;
    GroupSelection(4);
    sel().UnmarkAll();
    // A single character is marked by hand, because a click would take the whole group.
    Job().Items(3).Marked = 1;
    sel().DeleteMarked();
    EXPECT_EQ(sel().FindGroupHeader(3), nullptr);
    // Four members before (three characters and the rectangle), less the deleted one.
    EXPECT_EQ(CountGroupMembers(Job(), 4), 3);
    // The characters left name a group whose header is gone: the checker says so.
    const QStringList problems = GroupInvariantViolations(Job());
    // Two characters are left and both still link to group 3, which matches the two problems.
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("linked group 3 has no header")));
}

TEST_F(Groups, DeletingANestedGroupLeavesNothingBehindAndTouchesNothingElse)
{
    TPDFListEntry entry;
    entry.PositionName = QStringLiteral("2");
    entry.FilePath = QStringLiteral("b.pdf");
    // Starts above zero so that a wrong decrement during the group delete would be visible.
    entry.PlacedCount = 3;
    Job().PDFPartList.push_back(entry);

    // The PDF has no group, and the rectangles' oldest link names group 0 too. A delete that
    // followed that link to a header would take the PDF along.
    TBMObject &pdf = AddPdf(5000, 5000, 6000, 6000, 0, "2", "b.pdf"); // a loose data header
    TBMObject &a = AddRect(0, 0, 100, 100);
    TBMObject &b = AddRect(200, 0, 300, 100);
    AddRect(1000, 0, 1100, 100);
    a.Marked = b.Marked = 1;
    GroupSelection(1);
    Click(50, 50);
    // Index 4 is the third rectangle, after the plate, the PDF, a and b.
    Job().Items(3 + 1).Marked = 1;
    GroupSelection(2);

    Click(1050, 50);
    EXPECT_EQ(sel().CountMarkedObjects(), 5);
    sel().DeleteMarked();
    // Both headers go with the three rectangles, leaving the plate and the PDF.
    ASSERT_EQ(Job().Count(), 2);
    EXPECT_EQ(&Job().Items(1), &pdf);
    EXPECT_EQ(Job().PDFPartList[0].PlacedCount, 3);
    EXPECT_EQ(GroupInvariantViolations(Job()), QStringList());
    EXPECT_EQ(Job().Saved, 0);

    // The PDF object itself, deleted, lowers its count by exactly one.
    Click(5500, 5500);
    sel().DeleteMarked();
    EXPECT_EQ(Job().Count(), 1);
    EXPECT_EQ(Job().PDFPartList[0].PlacedCount, 2);
}

TEST_F(Groups, GroupBoundsFollowTheMembers)
{
    AddRect(0, 0, 100, 100, 5);
    AddRect(400, -50, 500, 80, 5);
    // Starts at 10 by 10, so bounds left unchanged cannot pass for the union.
    TBMObject &h = AddRect(0, 0, 10, 10, 5);
    h.Kind = ObjectKind::DataHeader;
    h.AnchorPos = 0;
    sel().UpdateGroupBounds(5);
    // Left and top come from the smallest values, 0 and -50, right and bottom from the largest,
    // 500 and 100. That gives the width of 500 and height of 150 checked below.
    EXPECT_EQ((TRectL{h.UXL, h.UYL, h.UXR, h.UYR}), (TRectL{0, -50, 500, 100}));
    EXPECT_EQ((TRectL{h.XL, h.YL, h.XR, h.YR}), (TRectL{0, -50, 500, 100}));
    EXPECT_EQ(h.Width, 500);
    EXPECT_EQ(h.Height, 150);

    // A group without members, or without a header, is left alone.
    TBMObject &lone = AddRect(7, 7, 9, 9, 6);
    lone.Kind = ObjectKind::DataHeader;
    sel().UpdateGroupBounds(6);
    sel().UpdateGroupBounds(99);
    EXPECT_EQ(lone.UXR, 9);

    // All headers at once; a loose data header (a PDF page) keeps its bounds.
    TBMObject &pdf = AddPdf(3000, 3000, 3100, 3100, 0);
    // Only UXL changes, not XL, so a header edge of -300 shows that the union is built from the U
    // bounds.
    Job().Items(1).UXL = -300;
    UpdateAllGroupBounds(Job());
    EXPECT_EQ(h.UXL, -300);
    EXPECT_EQ((TRectL{pdf.UXL, pdf.UYL, pdf.UXR, pdf.UYR}), (TRectL{3000, 3000, 3100, 3100}));
}

TEST_F(Groups, TextLookupsAndSelection)
{
    TBMObject &first = AddFixedText(2, 0, 0, 200, 100, 2);
    TBMObject &second = AddFixedText(6, 0, 500, 300, 600, 3);
    second.LayoutLine = 4;
    second.LayoutField = 2;
    std::vector<std::int32_t> edited;
    // The lambda refers to the local vector, so the hook must not be called after this body has
    // ended.
    EditorHooks.SetEditedTextGroup = [&](std::int32_t g) { edited.push_back(g); };

    // The argument is a position among the texts, not a group number: 2 gives the text of group 6,
    // and 3 gives null because there are two texts.
    EXPECT_EQ(sel().SelectTextGroup(2), &second);
    EXPECT_EQ(edited, (std::vector<std::int32_t>{2, 6}));
    EXPECT_EQ(sel().SelectTextGroup(3), nullptr);
    EXPECT_EQ(CountTextGroups(Job()), 2);
    EXPECT_EQ(FindLayoutText(Job(), 4, 2), &second);
    // Line comes before field, so the swapped pair finds nothing.
    EXPECT_EQ(FindLayoutText(Job(), 2, 4), nullptr);
    // The second text's header is item 4 and its characters are 5 to 7, so number 3 is item 7.
    EXPECT_EQ(FindObjectByGroupAndNumber(Job(), 6, 3), &Job().Items(7));
    EXPECT_EQ(FindObjectByGroupAndNumber(Job(), 6, 4), nullptr);
    EXPECT_EQ(FindGroupMemberObject(Job(), 99), nullptr);

    sel().DeleteGroupTexts(6);
    // Eight objects less three characters: the header of group 6 stays in the job, without
    // members.
    EXPECT_EQ(Job().Count(), 5);
    EXPECT_EQ(CountGroupMembers(Job(), 6), 0);
    EXPECT_EQ(CountGroupMembers(Job(), 2), 2);
    EXPECT_EQ(&Job().Items(1), &first);
}

TEST_F(Groups, DeleteFlaggedObjectsNeverTakesThePlate)
{
    AddRect(0, 0, 10, 10);
    DeleteFlaggedObjects(Job());
    EXPECT_EQ(Job().Count(), 2);
    // The plate is flagged as well, yet it has to survive because the job's indexing starts with
    // it.
    Job().Plate().Temporary = 1;
    AddRect(0, 0, 10, 10).Temporary = 1;
    AddRect(0, 0, 10, 10);
    // Flagged objects sit at 2 and 4 with an unflagged one between them, so indices that shift
    // during the deletion would show up.
    AddRect(0, 0, 10, 10).Temporary = 1;
    DeleteFlaggedObjects(Job());
    EXPECT_EQ(Job().Count(), 3);
    EXPECT_EQ(Job().Items(2).Temporary, 0);
}

TEST_F(Groups, TheCheckerFindsDamagedGroups)
{
    struct Case {
        const char *name;
        // A plain function pointer: the lambdas capture nothing and reach the job through Job().
        void (*damage)();
        const char *problem;
    };
    const Case cases[] = {
        {"two headers", [] { AddRect(0, 0, 1, 1, 3).Kind = ObjectKind::DataHeader; }, "group 3 has 2 headers"},
        {"header with links",
         [] { Job().Items(3).Links.push_back({1, 1, 1}); }, "the header of group 3 has 1 link"},
        {"member without header", [] { AddRect(0, 0, 1, 1, 9); }, "group 9 has no header"},
        {"link twice",
         [] {
             Job().Items(1).Links.push_back({5, 1, 1});
             Job().Items(1).Links.push_back({5, 1, 1});
             // Gives group 5 a header, so the missing-header problem does not stand in for the one
             // under test.
             AddRect(0, 0, 1, 1, 5).Kind = ObjectKind::DataHeader;
         },
         "group 5 is twice"},
        {"cycle",
         [] {
             // Item 1 in group 3 links to 5, and the member of 5 links back to 3, which closes the
             // circle 3, 5, 3.
             Job().Items(1).Links.push_back({5, 1, 1});
             TBMObject &m = AddRect(0, 0, 1, 1, 5);
             m.Links.push_back({3, 1, 1});
             AddRect(0, 0, 1, 1, 5).Kind = ObjectKind::DataHeader;
         },
         "nested in itself"},
    };
    for (const Case &c : cases) {
        NewEditor();
        AddRect(0, 0, 10, 10, 3);
        AddRect(20, 0, 30, 10, 3);
        AddRect(0, 0, 30, 10, 3).Kind = ObjectKind::DataHeader;
        // The undamaged group must pass first, or the problem found afterwards would prove nothing
        // about the damage.
        ASSERT_EQ(GroupInvariantViolations(Job()), QStringList());
        c.damage();
        const QStringList problems = GroupInvariantViolations(Job());
        // Searches the joined text, since one kind of damage may produce more than one message.
        EXPECT_TRUE(problems.join('\n').contains(QLatin1String(c.problem)))
            << c.name << ": " << problems.join('\n').toStdString();
    }
}

// Deleted as an undo step, a character alone takes its text's header along
// into the step: the undo brings both back. Nothing marked, no step.
TEST_F(Groups, DeletingAsAStepSavesTheHeadersItTakesAlong)
{
    AddFixedText(3, 0, 0, 300, 100, 3);
    AddRect(1000, 0, 1100, 100);
    Click(150, 50);
    Job().Items(5).Marked = 1;
    GroupSelection(4);
    const int count = Job().Count();
    sel().UnmarkAll();
    const int steps = UndoJob->Count();
    sel().DeleteMarked(true);
    EXPECT_EQ(UndoJob->Count(), steps) << "nothing marked, no step";
    EXPECT_EQ(Job().Count(), count);

    Job().Items(3).Marked = 1; // a character of the text
    sel().DeleteMarked(true);
    // The character and header 3 are gone, while the other two characters and the rectangle
    // remain.
    ASSERT_EQ(Job().Count(), count - 2);
    ASSERT_EQ(sel().FindGroupHeader(3), nullptr);
    sel().Undo();
    EXPECT_EQ(Job().Count(), count);
    EXPECT_NE(sel().FindGroupHeader(3), nullptr);
    // Three characters and the rectangle: the restored character is a member of group 4 again, not
    // just back in the job.
    EXPECT_EQ(CountGroupMembers(Job(), 4), 4);
    EXPECT_EQ(GroupInvariantViolations(Job()), QStringList());
}
