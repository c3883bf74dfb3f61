// The object-info toolbar's texts and the edit commands on the selection.
#include "surface_fixture.h"

#include "editor/edit_commands.h"
#include "editor/object_info.h"
#include "editor/selection_transforms.h"
#include "editor/group_invariants.h"
#include "editor/tool_selection.h"
#include "model/group_lookup.h"
#include "i18n/language_text_store.h"

namespace lx::test {
namespace {

using EditCommandsTest = SurfaceFixture;

TEST(ObjectInfoTest, MeasureShowsDistanceExtentsAndAngle)
{
    LengthFormat = QStringLiteral("0.00");
    TObjectInfoTexts t = MeasureInfo(300, -400, 100);
    EXPECT_EQ(t.Captions[1], QStringLiteral("Distanz : "));
    EXPECT_EQ(t.Kind, ObjectInfoKind::Measure);
    EXPECT_EQ(t.Values[1], QStringLiteral("5.00"));
    EXPECT_EQ(t.Values[2], QStringLiteral("3.00"));
    EXPECT_EQ(t.Values[4], QStringLiteral("4.00"));
    EXPECT_EQ(t.Values[3], QStringLiteral("53.13 °"));
    EXPECT_EQ(MeasureInfo(0, 500, 100).Values[3], QStringLiteral("90,00 °"));
    EXPECT_EQ(MeasureInfo(500, 0, 100).Values[3], QStringLiteral("0.00 °"));
}

TEST_F(EditCommandsTest, InfoOfOneSelectedObjectOrText)
{
    TBMObject &r = AddRect(1000, 1000, 3000, 3000);
    r.EngraveMode = 3;
    Selection().MarkObject(r);
    TObjectInfoTexts t = SelectionInfo(Selection(), Job());
    EXPECT_EQ(t.Captions[0], QStringLiteral("Gravur : "));
    EXPECT_EQ(t.Kind, ObjectInfoKind::Engraving);
    EXPECT_EQ(t.Values[0], QStringLiteral("Durchbruch"));

    r.Kind = ObjectKind::DataHeader;
    r.TextFlags.Include(1);
    r.FontName = QStringLiteral("Helvet1.qv2");
    r.ScaleX = 0.5;
    r.ScaleY = 0.0; // a damaged object: no ratio, no failure
    r.Size = 500;
    t = SelectionInfo(Selection(), Job());
    EXPECT_EQ(t.Values[0], QStringLiteral("Helvet1.qv2"));
    EXPECT_EQ(t.Values[1], QString());
    EXPECT_EQ(t.Values[2], QStringLiteral("5.00"));
    EXPECT_EQ(t.Values[4], QStringLiteral("30.00"));

    AddRect(5000, 5000, 6000, 6000).Marked = 1;
    EXPECT_EQ(SelectionInfo(Selection(), Job()), TObjectInfoTexts{});
}

// A variable text's height is its frame's, with its values as lines and
// whether or not it carries the fixed-text flag too (as one made from an
// older job's default object does).
TEST_F(EditCommandsTest, InfoOfAVariableTextShowsItsHeight)
{
    TBMObject &v = AddRect(1000, 1000, 5000, 1600);
    v.Kind = ObjectKind::DataHeader;
    v.Group = 1;
    v.Lines = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
               QStringLiteral("5")};
    v.LineSpacing = 1.5;
    v.Height = 600;
    v.Size = 86;
    Selection().MarkObject(v);
    for (const bool fixedFlagToo : {false, true}) {
        SCOPED_TRACE(fixedFlagToo);
        v.TextFlags.Bits = 0;
        for (int e : {0, 4, 5})
            v.TextFlags.Include(e);
        if (fixedFlagToo)
            v.TextFlags.Include(1);
        const TObjectInfoTexts t = SelectionInfo(Selection(), Job());
        EXPECT_EQ(t.Kind, ObjectInfoKind::Text);
        EXPECT_EQ(t.Values[2], QStringLiteral("6.00"));
    }
}

TEST_F(EditCommandsTest, GroupingNeedsTwoUnits)
{
    TBMObject &a = AddRect(1000, 1000, 2000, 2000);
    TBMObject &b = AddRect(3000, 1000, 4000, 2000);
    EXPECT_FALSE(GroupSelection());
    EXPECT_EQ(notifier.last().text, MessageText(7));
    a.Marked = 1;
    EXPECT_FALSE(GroupSelection());
    EXPECT_EQ(notifier.last().text, MessageText(8));
    b.Marked = 1;
    EXPECT_TRUE(GroupSelection());
    EXPECT_NE(a.Group, 0);
    EXPECT_EQ(a.Group, b.Group);
}

TEST_F(EditCommandsTest, SelectAllChangesNothingOnALockedJob)
{
    AddRect(1000, 1000, 2000, 2000);
    Job().PasswordProtected = 1;
    SelectAllObjects();
    EXPECT_EQ(MarkedCount(), 0);
    Job().PasswordProtected = 0;
    SelectAllObjects();
    EXPECT_EQ(MarkedCount(), 1);
}

// The selection made since the step goes; what the step saved comes back
// with the marks it had, and they are the selection.
TEST_F(EditCommandsTest, UndoClearsTheSelectionAndRestoresTheStepsMarks)
{
    TBMObject &r = AddRect(1000, 1000, 2000, 2000);
    r.UndoChange = 0; // an object the job had before
    TBMObject &other = AddRect(5000, 5000, 6000, 6000);
    Selection().MarkObject(r);
    MoveMarked(Selection(), 500, 0);
    ASSERT_EQ(r.XL, 1500);
    other.Marked = 1;
    UndoLastStep();
    EXPECT_EQ(r.XL, 1000);
    EXPECT_TRUE(r.Marked);
    EXPECT_FALSE(other.Marked);
    EXPECT_EQ(Selection().CountMarked(), 1);
    EXPECT_EQ(Selection().MarkCounter, 1);
    EXPECT_EQ(Selection().Rect(), (TRectL{1000, 1000, 2000, 2000}));
}

TEST_F(EditCommandsTest, DeleteClearsTheLayoutWizardMark)
{
    AddRect(1000, 1000, 2000, 2000).Marked = 1;
    Job().LayoutWizardUsed = 1;
    DeleteSelection();
    EXPECT_EQ(Job().Count(), 1);
    EXPECT_EQ(Job().LayoutWizardUsed, 0);
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// A fixed text of group g: its header and one character per letter.
void AddText(std::int32_t group, std::int32_t left, const QString &letters)
{
    auto header = std::make_unique<TBMObject>();
    header->Kind = ObjectKind::DataHeader;
    header->Group = group;
    header->GroupIndex = 0;
    header->TextFlags.Include(1);
    header->XL = left;
    header->XR = left + 1000 * int(letters.size());
    header->YR = 1000;
    header->AddLine(letters);
    CurrentJob->AddObject(std::move(header));
    for (int i = 0; i < letters.size(); ++i) {
        auto c = std::make_unique<TBMObject>();
        c->Kind = ObjectKind::Character;
        c->Group = group;
        c->GroupIndex = i + 1;
        c->XL = left + 1000 * i;
        c->XR = c->XL + 1000;
        c->YR = 1000;
        c->AddLine(letters.mid(i, 1));
        CurrentJob->AddObject(std::move(c));
    }
}

using TextCommandsTest = SurfaceFixture;

TEST_F(TextCommandsTest, SplitAndMergeTexts)
{
    AddText(1, 0, QStringLiteral("AB"));
    AddText(2, 5000, QStringLiteral("C"));
    for (int i = 1; i < Job().Count(); ++i)
        Job().Items(i).Marked = 1;
    ASSERT_TRUE(MergeMarkedTexts());
    // One header first, then the three characters in job order.
    ASSERT_EQ(Job().Count(), 5);
    const TBMObject &header = Job().Items(1);
    EXPECT_EQ(header.Kind, ObjectKind::DataHeader);
    EXPECT_EQ(header.GetLine(1), QStringLiteral("ABC"));
    EXPECT_EQ(header.XL, 0);
    EXPECT_EQ(header.XR, 6000);
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(Job().Items(i).Group, header.Group);
        EXPECT_EQ(Job().Items(i).GroupIndex, i - 1);
    }

    // Marked again as a whole, then split into one text per character.
    for (int i = 1; i < Job().Count(); ++i)
        Job().Items(i).Marked = 1;
    ASSERT_TRUE(SplitMarkedTexts());
    ASSERT_EQ(Job().Count(), 7);
    QStringList lines;
    for (int i = 1; i < Job().Count(); i += 2) {
        const TBMObject &h = Job().Items(i);
        const TBMObject &c = Job().Items(i + 1);
        EXPECT_EQ(h.Kind, ObjectKind::DataHeader);
        EXPECT_EQ(c.Kind, ObjectKind::Character);
        EXPECT_EQ(h.Group, c.Group);
        EXPECT_EQ(c.GroupIndex, 1);
        lines << h.GetLine(1);
    }
    EXPECT_EQ(lines, (QStringList{"A", "B", "C"}));
}

// Tab marks a grouped text's own header alone (its letters carry the
// outer group). Split refuses it and says so: the header, its letters and
// their links stay as they were. An ungrouped text whose header alone is
// marked is split whole, every letter a text of its own.
TEST_F(TextCommandsTest, SplitNeverLeavesLettersWithoutTheirHeader)
{
    AddText(1, 0, QStringLiteral("AB"));
    AddRect(5000, 5000, 6000, 6000);
    Selection().MarkAll();
    Selection().GroupMarked(Job().NextFreeGroup(), 1);
    Selection().UnmarkAll();
    const TBMObject &textHeader = Job().Items(1);
    ASSERT_EQ(textHeader.Kind, ObjectKind::DataHeader);
    ASSERT_EQ(textHeader.Group, 1);
    // Tab from nothing marked reaches object 1, the text's header.
    ASSERT_TRUE(StepSelection(Selection(), Job()));
    ASSERT_EQ(MarkedCount(), 1);
    ASSERT_TRUE(textHeader.Marked);

    const int count = Job().Count();
    const std::size_t messages = notifier.count();
    EXPECT_FALSE(SplitMarkedTexts());
    EXPECT_EQ(notifier.count(), messages + 1);
    EXPECT_EQ(notifier.last().text, LanguagePropertyDialog().GetText(99951));
    ASSERT_EQ(Job().Count(), count);
    EXPECT_EQ(Job().Items(1).Kind, ObjectKind::DataHeader);
    EXPECT_EQ(Job().Items(1).Group, 1);
    EXPECT_EQ(Job().Items(1).GetLine(1), QStringLiteral("AB"));
    for (int i : {2, 3}) {
        const TBMObject &c = Job().Items(i);
        EXPECT_EQ(c.Kind, ObjectKind::Character);
        ASSERT_FALSE(c.Links.empty());
        EXPECT_EQ(c.Links.back().LinkGroup, 1);
    }
    EXPECT_TRUE(GroupInvariantViolations(Job()).isEmpty())
        << GroupInvariantViolations(Job()).join(u'\n').toStdString();
    // Merging it is refused the same way.
    EXPECT_FALSE(MergeMarkedTexts());
    EXPECT_EQ(notifier.count(), messages + 2);
    ASSERT_EQ(Job().Count(), count);
    EXPECT_EQ(Job().Items(1).Kind, ObjectKind::DataHeader);
    EXPECT_EQ(Job().Items(1).Group, 1);

    // An ungrouped text, its header alone marked.
    while (Job().Count() > 1)
        Job().DeleteObject(Job().Count() - 1);
    AddText(1, 0, QStringLiteral("CD"));
    Job().Items(1).Marked = 1;
    ASSERT_TRUE(SplitMarkedTexts());
    ASSERT_EQ(Job().Count(), 5);
    QStringList letters;
    for (int i = 1; i < Job().Count(); i += 2) {
        const TBMObject &h = Job().Items(i);
        const TBMObject &c = Job().Items(i + 1);
        EXPECT_EQ(h.Kind, ObjectKind::DataHeader);
        EXPECT_EQ(c.Kind, ObjectKind::Character);
        EXPECT_EQ(h.Group, c.Group);
        letters << h.GetLine(1);
    }
    EXPECT_EQ(letters, (QStringList{"C", "D"}));
    EXPECT_TRUE(GroupInvariantViolations(Job()).isEmpty())
        << GroupInvariantViolations(Job()).join(u'\n').toStdString();

    // Merged with the header of one of them alone marked: both letters of
    // that text stay in the new one, no letter is left without a header.
    Selection().UnmarkAll();
    Job().Items(1).Marked = 1;
    ASSERT_TRUE(MergeMarkedTexts());
    EXPECT_TRUE(GroupInvariantViolations(Job()).isEmpty())
        << GroupInvariantViolations(Job()).join(u'\n').toStdString();
    for (int i = 1; i < Job().Count(); ++i) {
        const TBMObject &o = Job().Items(i);
        if (o.Kind == ObjectKind::Character)
            EXPECT_GE(FindGroupHeader(Job(), o.Group), 1) << i;
    }
}

TEST_F(TextCommandsTest, OnlyTextsCanBeSplitOrMerged)
{
    AddText(1, 0, QStringLiteral("AB"));
    AddRect(5000, 5000, 6000, 6000);
    for (int i = 1; i < Job().Count(); ++i)
        Job().Items(i).Marked = 1;
    EXPECT_FALSE(SplitMarkedTexts());
    EXPECT_EQ(notifier.last().text, MessageText(208));
    EXPECT_FALSE(MergeMarkedTexts());
    EXPECT_EQ(notifier.last().text, MessageText(209));
    EXPECT_EQ(Job().Count(), 5);
}

} // namespace
} // namespace lx::test
