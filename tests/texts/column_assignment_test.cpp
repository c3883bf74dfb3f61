/*
 * Checks how the column settings of a text travel into a form and back, and from there to the
 * selected objects. Prepare fills the form from the settings and the text list's header row, the
 * test edits the form as a user would, and Apply either takes it over into the settings or refuses
 * it and leaves them alone. The last test writes finished settings to a job and reads them back
 * from the object.
 */
#include "texts_test_support.h"

#include "texts/column_assignment.h"
#include "texts/column_list.h"

using namespace lx;

namespace {

using ColumnAssignmentTest = lx::test::TextsTest;

TEST_F(ColumnAssignmentTest, DelimitersRoundTripThroughTheForm)
{
    FillList({{"a", "b"}});
    TextList().SetCell(1, 0, QStringLiteral("*Name"));
    struct Case {
        QString text;
        DelimiterChoice choice;
    } cases[] = {{"\t", DelimiterChoice::Tab}, {"\t\t", DelimiterChoice::TwoTabs}, {" / ", DelimiterChoice::Individual}};
    for (const Case &c : cases) {
        TLayoutOrderLogic logic;
        logic.Settings.Columns = QStringLiteral("1");
        logic.Settings.LineBreak = true;
        logic.Settings.LineBreakText = c.text;
        // The argument is the separator from the options. It must not show up here, because the
        // settings bring a line break text of their own.
        TLayoutOrderForm form = logic.Prepare(QStringLiteral(" | "));
        EXPECT_EQ(form.ColumnNames.first(), "Name"); // the mark is not part of the name
        EXPECT_EQ(form.Join, ColumnJoin::LineBreak);
        EXPECT_EQ(form.LineBreakChoice, c.choice);
        EXPECT_EQ(form.LineBreakEdit, c.choice == DelimiterChoice::Individual ? c.text : QString());
        const TColumnSettings before = logic.Settings;
        ASSERT_TRUE(logic.Apply(form));
        // Prepare followed by Apply without an edit must not alter the settings, otherwise just
        // confirming the form would change a text.
        EXPECT_EQ(logic.Settings, before);

        // The same as separator.
        form.Join = ColumnJoin::Separator;
        form.SeparatorChoice = c.choice;
        // The edit field counts only for the individual choice. With Tab chosen, "ignored" stays
        // in the form and the stored separator is still the tab.
        form.SeparatorEdit = c.choice == DelimiterChoice::Individual ? c.text : QStringLiteral("ignored");
        ASSERT_TRUE(logic.Apply(form));
        EXPECT_FALSE(logic.Settings.LineBreak);
        // Line break and separator exclude each other, so switching the join also drops the text
        // of the old one.
        EXPECT_TRUE(logic.Settings.LineBreakText.isEmpty());
        EXPECT_TRUE(logic.Settings.Separator);
        EXPECT_EQ(logic.Settings.SeparatorText, c.text);
    }
}

TEST_F(ColumnAssignmentTest, WithoutJoinTheOptionsSeparatorIsShown)
{
    TLayoutOrderLogic logic;
    logic.Settings.Columns = QStringLiteral("1");
    TLayoutOrderForm form = logic.Prepare(QStringLiteral("\t\t"));
    EXPECT_EQ(form.Join, ColumnJoin::None);
    // The options' separator only prefills the choice. The join stays None, so Apply turns neither
    // kind of joining on.
    EXPECT_EQ(form.LineBreakChoice, DelimiterChoice::TwoTabs);
    ASSERT_TRUE(logic.Apply(form));
    EXPECT_FALSE(logic.Settings.LineBreak);
    EXPECT_FALSE(logic.Settings.Separator);
}

TEST_F(ColumnAssignmentTest, AddingANameComparesWholeItems)
{
    FillList({{"a", "b", "c"}});
    TextList().SetCell(1, 0, QStringLiteral("Name"));
    TextList().SetCell(2, 0, QStringLiteral("LongName"));
    TLayoutOrderForm form = TLayoutOrderLogic().Prepare(QString());
    // The text for "no columns" is a placeholder, which the first added name replaces instead of
    // following it after a comma.
    form.UseCols = NoColumnsText();
    // ChosenColumn counts from 0, while the list's text columns start at 1, so 1 means "LongName".
    form.ChosenColumn = 1;
    TLayoutOrderLogic::AddColumnName(form);
    EXPECT_EQ(form.UseCols, "@LongName");
    form.ChosenColumn = 0; // "Name" stands inside "LongName" but is another column
    TLayoutOrderLogic::AddColumnName(form);
    EXPECT_EQ(form.UseCols, "@LongName,@Name");
    TLayoutOrderLogic::AddColumnName(form);
    EXPECT_EQ(form.UseCols, "@LongName,@Name");
    // The list already ends in a comma, so no second one is put before the name.
    form.UseCols = QStringLiteral("3,");
    TLayoutOrderLogic::AddColumnName(form);
    EXPECT_EQ(form.UseCols, "3,@Name");
    // The item still counts as the column "Name" despite the characters after it, so the name is
    // not added again.
    form.UseCols = QStringLiteral("@Name}x{y");
    TLayoutOrderLogic::AddColumnName(form);
    EXPECT_EQ(form.UseCols, "@Name}x{y");
}

TEST_F(ColumnAssignmentTest, AnInvalidListIsNamedAndChangesNothing)
{
    TLayoutOrderLogic logic;
    logic.Settings.Columns = QStringLiteral("1");
    logic.Settings.Separator = true;
    logic.Settings.SeparatorText = QStringLiteral(";");
    const TColumnSettings before = logic.Settings;
    TLayoutOrderForm form = logic.Prepare(QString());
    form.UseCols = QStringLiteral("1,zwei,3");
    form.Join = ColumnJoin::LineBreak;
    QString bad;
    EXPECT_FALSE(logic.Apply(form, &bad));
    // Only the first item that is no valid column is reported, not the whole list. The changed
    // join is not taken over either.
    EXPECT_EQ(bad, "zwei");
    EXPECT_EQ(logic.Settings, before);
    // An empty list is valid and is stored as the "no columns" text.
    form.UseCols.clear();
    ASSERT_TRUE(logic.Apply(form, &bad));
    EXPECT_EQ(logic.Settings.Columns, NoColumnsText());
}

TEST_F(ColumnAssignmentTest, WritingReachesOnlySelectedVariableTexts)
{
    auto add = [&](bool marked, bool variable) -> TBMObject & {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->Marked = marked;
        if (variable)
            o->TextFlags.Include(0);
        o->Name = QStringLiteral("1");
        o->Lines = {QStringLiteral("x")};
        // The reference is taken before the move, since o is empty once the job owns the object.
        TBMObject &ref = *o;
        job.AddObject(std::move(o));
        return ref;
    };
    TBMObject &target = add(true, true);
    TBMObject &unmarked = add(false, true);
    TBMObject &fixed = add(true, false);
    TColumnSettings s;
    s.Columns = NoColumnsText();
    s.Separator = true;
    s.SeparatorText = QStringLiteral("#");
    // The result counts the objects written. Only the target is both marked and variable (flag 0).
    EXPECT_EQ(WriteColumnSettingsToSelection(job, s), 1);
    EXPECT_EQ(ReadColumnSettings(target), s);
    EXPECT_TRUE(target.Lines.isEmpty());
    EXPECT_EQ(unmarked.Name, "1");
    EXPECT_EQ(fixed.Lines, QStringList({"x"}));
}

} // namespace
