/*
 * Checks the editing of a variable text's values, from loading them to writing them back. FormShow
 * starts the editor for a new text, while LoadFirstMarkedText fills it from a marked object in the
 * job. The values then sit in a grid of text and quantity rows until Confirm writes them to the
 * header's Lines and Quantities. Confirm returns 0 on success or the number of the row with a bad
 * quantity, in which case the job stays as it was.
 */
#include "texts_test_support.h"

#include "texts/variable_text_values.h"

using namespace lx;

namespace {

class VariableTextValuesTest : public lx::test::TextsTest {
protected:
    // Adds an unmarked header owned by the job. Lines and quantities run in parallel, one quantity
    // per line; a test must set Marked itself before the editor can load the object.
    TBMObject &AddVariableText(std::int32_t g, const QStringList &lines, const QStringList &quantities)
    {
        auto h = std::make_unique<TBMObject>();
        h->Kind = ObjectKind::DataHeader;
        h->Group = g;
        h->GroupIndex = 0;
        h->TextFlags.Include(0);
        h->Lines = lines;
        h->Quantities = quantities;
        TBMObject &header = *h;
        job.AddObject(std::move(h));
        return header;
    }
};

TEST_F(VariableTextValuesTest, CreateModeMakesAMarkedVariableText)
{
    TVariableTextEditor e;
    e.TextRect = {.Left = 1000, .Top = 2000, .Right = 5000, .Bottom = 2080}; // 80 units high: no frame height
    e.FormShow(job, "<keine Spalten>");
    EXPECT_EQ(e.Assignment.SeparatorText, "\t");
    EXPECT_TRUE(e.Assignment.Separator);

    // OK without any value: a header without lines.
    TBMObject *h = nullptr;
    ASSERT_EQ(e.Confirm(job, &h), 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->LineCount(), 0);
    EXPECT_TRUE(h->TextFlags.Has(0));
    EXPECT_EQ(h->Marked, 1);
    EXPECT_EQ(h->Kind, ObjectKind::DataHeader);
    EXPECT_EQ(h->XL, 1000);
    EXPECT_EQ(h->XR, 5000);
    EXPECT_EQ(h->Width, 4000);
    EXPECT_EQ(h->Height, 0);
    EXPECT_EQ(h->Name, "<keine Spalten>");

    // Starts afresh for a second text; h is set anew by the next Confirm.
    e.FormShow(job, "<keine Spalten>");
    e.Values.InsertRow(0, "Tür 1", "2");
    e.Values.InsertRow(1, "Tür 2", "1");
    e.VariableGraphic = true;
    ASSERT_EQ(e.Confirm(job, &h), 0);
    EXPECT_EQ(h->Lines, QStringList({"Tür 1", "Tür 2"}));
    EXPECT_EQ(h->Quantities, QStringList({"2", "1"}));
    EXPECT_EQ(h->VariableGraphic, 1);
    EXPECT_EQ(e.Values.ValueCount(), 0); // the grid is reset after OK
    int marked = 0;
    for (int i = 1; i < job.Count(); ++i)
        marked += job.Items(i).Marked;
    // The header from the first OK was marked too, so the second OK has to take that mark away.
    EXPECT_EQ(marked, 1);
}

TEST_F(VariableTextValuesTest, GridRows)
{
    TVarTextValues v;
    v.InsertRow(0, "", "1"); // an empty grid fills row 1
    EXPECT_EQ(v.ValueCount(), 1);
    // Index 0 inserts in front of the existing rows: "b" goes before the empty value, then "a"
    // before "b".
    v.InsertRow(0, "b", "1");
    v.InsertRow(0, "a", "1");
    EXPECT_EQ(v.ValueTexts(), QStringList({"a", "b", ""}));
    v.DeleteRow(1);
    EXPECT_EQ(v.ValueTexts(), QStringList({"a", ""}));
    v.DeleteRow(0);
    v.DeleteRow(0); // the only value: the grid is emptied
    EXPECT_EQ(v.ValueCount(), 0);

    // There are fewer quantities than values; the missing one becomes "1".
    v.LoadValues({"x", "y"}, {"3"});
    EXPECT_EQ(v.Rows[0].Quantity, "3");
    EXPECT_EQ(v.Rows[1].Quantity, "1");
}

TEST_F(VariableTextValuesTest, SeparatorsComeOffBothEnds)
{
    TVarTextValues v;
    // Separators are stripped repeatedly, but those between values stay. The second text is two
    // separators back to back and ends up empty; the last loses two in front of "x".
    for (const char *s : {" | a | b | ", " |  | ", "a | b", " |  | x"})
        v.InsertRow(v.ValueCount(), s, "1");
    v.CleanSeparators(" | ");
    EXPECT_EQ(v.ValueTexts(), QStringList({"a | b", "", "a | b", "x"}));
}

TEST_F(VariableTextValuesTest, BuilderButtonKeepsOnlyFieldTexts)
{
    TVarTextValues v;
    v.InsertRow(0, "plain", "1");
    v.InsertRow(1, "@#TLC1#@", "1");
    // The plain text in row 0 gives an empty result even though row 1 holds a field, and taking
    // the text empties the grid in any case.
    EXPECT_EQ(v.TakeBuilderText(), "");
    EXPECT_EQ(v.ValueCount(), 0);
    v.SetOnlyValue("");
    // An empty text set this way is still one value, unlike the emptied grid above.
    EXPECT_EQ(v.ValueCount(), 1);
    EXPECT_EQ(v.Rows[0].Value, "");

    v.InsertRow(0, "@#CNT0_1_5_1#@", "4");
    EXPECT_EQ(v.TakeBuilderText(), "@#CNT0_1_5_1#@");
}

// A quantity that is no whole number: the header keeps its lines, nothing
// is marked anew, the row is named and the values stay for the user.
TEST_F(VariableTextValuesTest, BadQuantityLeavesTheHeader)
{
    TBMObject &h = AddVariableText(7, {"alt 1", "alt 2"}, {"1", "5"});
    TVariableTextEditor e;
    ASSERT_TRUE([&] {
        h.Marked = 1;
        return e.LoadFirstMarkedText(job);
    }());
    // The mark was needed for loading only. Clearing it lets the checks below show whether Confirm
    // sets it.
    h.Marked = 0;
    EXPECT_EQ(e.EditGroup, 7);
    EXPECT_EQ(e.Values.ValueTexts(), QStringList({"alt 1", "alt 2"}));
    e.Values.Rows[1].Quantity = "5x";
    e.Values.InsertRow(2, "neu", "1");
    // Rows are numbered from 1 here, so the bad quantity at index 1 is reported as 2. The valid
    // new row is not written either: it is all or nothing.
    EXPECT_EQ(e.Confirm(job), 2);
    EXPECT_EQ(h.Lines, QStringList({"alt 1", "alt 2"}));
    EXPECT_EQ(h.Quantities, QStringList({"1", "5"}));
    EXPECT_EQ(h.Marked, 0);
    EXPECT_EQ(e.Values.ValueCount(), 3);

    // The editor can go on after a failure: correcting the one quantity and confirming again
    // writes all three rows.
    e.Values.Rows[1].Quantity = "6";
    EXPECT_EQ(e.Confirm(job), 0);
    EXPECT_EQ(h.Lines, QStringList({"alt 1", "alt 2", "neu"}));
    EXPECT_EQ(h.Quantities, QStringList({"1", "6", "1"}));
    EXPECT_EQ(h.Marked, 1);
}

// A grouped variable text (a member of group 9 beside a fixed text's
// letter, its old number in its links): its own values change, the group's
// header and the other member's letter stay.
TEST_F(VariableTextValuesTest, AGroupedVariableTextIsEditedItself)
{
    TBMObject &h = AddVariableText(3, {"alt"}, {"1"});
    h.Links = {{3, 1, 1}};
    h.Group = 9;
    auto letter = std::make_unique<TBMObject>();
    letter->Kind = ObjectKind::Character;
    letter->Group = 9;
    letter->GroupIndex = 1;
    letter->Links = {{4, 1, 1}};
    job.AddObject(std::move(letter));
    // Has the same group and group index as h, so a search for the header of group 9 could end
    // here. Without flag 0 it is no variable text.
    TBMObject &groupHeader = AddVariableText(9, {}, {});
    groupHeader.TextFlags.Exclude(0);
    const int count = job.Count();

    TVariableTextEditor e;
    h.Marked = 1;
    ASSERT_TRUE(e.LoadFirstMarkedText(job));
    // Index 2 is past the end of a grid with one value, so the row is appended.
    e.Values.InsertRow(2, "neu", "1");
    ASSERT_EQ(e.Confirm(job), 0);
    EXPECT_EQ(h.Lines, QStringList({"alt", "neu"}));
    EXPECT_TRUE(groupHeader.Lines.isEmpty());
    // The edit must change h in place and not add a new header.
    EXPECT_EQ(job.Count(), count);
}

TEST_F(VariableTextValuesTest, NoMarkedTextNothingToEdit)
{
    AddVariableText(3, {"a"}, {"1"});
    TVariableTextEditor e;
    // The job does hold a variable text, but without a mark it is not picked, and the editor's
    // group stays 0.
    EXPECT_FALSE(e.LoadFirstMarkedText(job));
    EXPECT_EQ(e.EditGroup, 0);
}

} // namespace
