/*
 * Drives the builder that turns settings into variable fields such as "@#CNT0_1_10_1#@" and reads
 * them back. A TBuilderState carries all of it: the settings describe one field, AddToFields
 * writes fields into the cells, and LoadCurrentCell takes a cell back into the settings. BeginEdit
 * splits an incoming text over the cells and BuildResult joins them again, in list mode with
 * directives for rows and copies. The tests compare exact field texts, since a field is its own
 * storage format.
 */
#include "texts_test_support.h"

#include <functional>

#include "texts/system_variables.h"

using namespace lx;

namespace {

using SystemVariablesTest = lx::test::TextsTest;

// Each kind built from its settings, then read back from the cell into a
// fresh state and built again: the same field both times.
TEST_F(SystemVariablesTest, FieldsBuildAndReadBack)
{
    struct Case {
        const char *name;
        std::function<void(TBuilderState &)> set;
        QString field;
    } cases[] = {
        {"counter without limit",
         [](TBuilderState &s) {
             s.VarType = SysVarKind::Counter;
             s.StartValue = "1";
             s.EndValue = "10";
             // Changes the counter's number to 4. The end value is still written, so it is there
             // again after reading back.
             s.UseNoCounterLimit = true;
         },
         "@#CNT4_1_10_1#@"},
        {"letter counter",
         [](TBuilderState &s) {
             s.VarType = SysVarKind::Counter;
             // Set ahead of SetKindDefaults, which fills in A to Z for this counter.
             s.SubType = 2;
             SetKindDefaults(s);
         },
         "@#CNT2_A_Z_1#@"},
        {"date with offset",
         [](TBuilderState &s) {
             s.VarType = SysVarKind::Date;
             s.DayInc = true;
             // With an offset the field becomes EXTDATE and the offset comes first, before the
             // part of the date and the format.
             s.DayIncEdit = "3";
             s.FormatIndex = 2;
         },
         "@#EXTDATE3_0_2#@"},
        {"time",
         [](TBuilderState &s) {
             s.VarType = SysVarKind::Time;
             s.SubType = 2;
             s.FormatIndex = 4;
         },
         "@#TIME2_4#@"},
        {"text",
         [](TBuilderState &s) {
             s.VarType = SysVarKind::Text;
             s.Text = "Nr. ";
         },
         "@#TEXT0_Nr. #@"},
        {"daily at 06:30",
         [](TBuilderState &s) {
             s.VarType = SysVarKind::ConditionCounter;
             s.Hour = 6;
             s.Minute = 30;
             s.Day = 1;
             s.Month = 2;
             s.Year = 2017;
         },
         "@#CNT4_1_:#1#t006:30#01.02.2017#1_1#@"},
        {"weekly on Monday",
         [](TBuilderState &s) {
             s.VarType = SysVarKind::ConditionCounter;
             s.SubType = 2;
             // Written one higher, as 02; reading back has to take the one off again.
             s.Weekday = 1;
             s.Year = 2020;
             // The four numbers differ so that a swapped place shows: start 7 comes first, counter
             // 3 after the colon, reset value 5 after the date and step 2 last.
             s.CounterNo = "3";
             s.ResetVal = "5";
             s.ConStartValue = "7";
             s.ConStepSize = "2";
         },
         "@#CNT4_7_:#3#w00:02#01.01.2020#5_2#@"},
        {"fixed row",
         [](TBuilderState &s) {
             s.VarType = SysVarKind::TableColumn;
             s.TlColNo = "3";
             s.FixedRow = "5";
             // Without this switch the column alone is written, as in the TLC4 case below; with it
             // both column and row go into a TLFR field.
             s.UseFixedRowNo = true;
         },
         "@#TLFR3_5#@"},
        {"table column",
         [](TBuilderState &s) {
             s.VarType = SysVarKind::TableColumn;
             s.TlColNo = "4";
         },
         "@#TLC4#@"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBuilderState s;
        // A fixed year and not today's, so the list is the same whenever the test runs.
        s.YearItems = CounterYearItems(2026);
        c.set(s);
        AddToFields(s);
        EXPECT_EQ(s.Cells[0], c.field);

        // Starts from defaults, so whatever the rebuilt field holds must have come from the cell
        // text.
        TBuilderState back;
        back.YearItems = CounterYearItems(2026);
        back.Cells[0] = c.field;
        ASSERT_TRUE(LoadCurrentCell(back));
        EXPECT_EQ(back.VarType, s.VarType);
        EXPECT_EQ(BuildField(back), c.field);
    }
}

TEST_F(SystemVariablesTest, ConditionCounterReadsBackItsItems)
{
    TBuilderState s;
    s.YearItems = CounterYearItems(2026);
    s.Cells[0] = "@#CNT4_1_:#1#t006:30#01.02.2017#1_1#@";
    ASSERT_TRUE(LoadCurrentCell(s));
    EXPECT_EQ(s.VarType, SysVarKind::ConditionCounter);
    EXPECT_EQ(s.SubType, 0);
    EXPECT_EQ(s.Hour, 6);
    EXPECT_EQ(s.Minute, 30);
    EXPECT_EQ(s.Day, 1);
    EXPECT_EQ(s.Month, 2);
    // The list for 2026 starts at 2016, which puts 2017 in second place.
    EXPECT_EQ(s.YearItems.indexOf("2017"), 1);

    // Loaded into the same state, so the weekly field must replace the subtype 0 left by the daily
    // one.
    s.Cells[0] = "@#CNT4_1_:#1#w00:02#01.02.2017#1_1#@";
    ASSERT_TRUE(LoadCurrentCell(s));
    EXPECT_EQ(s.SubType, 2);
    EXPECT_EQ(s.Weekday, 1);
}

// The year list runs to ten years after today; a year read back outside it
// joins the list in order instead of selecting nothing.
TEST_F(SystemVariablesTest, YearOutsideTheListIsAdded)
{
    const QStringList items = CounterYearItems(2026);
    EXPECT_EQ(items.first(), "2016");
    EXPECT_EQ(items.last(), "2036");
    for (int year : {2012, 2041}) {
        TBuilderState s;
        s.YearItems = items;
        s.Cells[0] = QStringLiteral("@#CNT4_1_:#1#d00:00#01.01.%1#1_1#@").arg(year);
        ASSERT_TRUE(LoadCurrentCell(s));
        EXPECT_EQ(s.Year, year);
        const int i = int(s.YearItems.indexOf(QString::number(year)));
        ASSERT_GE(i, 0);
        EXPECT_EQ(s.YearItems.size(), items.size() + 1);
        // 2012 goes in front of 2016 and has no neighbour before it; 2041 must follow 2036.
        EXPECT_TRUE(i == 0 || s.YearItems.at(i - 1).toInt() < year);
        EXPECT_EQ(BuildField(s), s.Cells[0]);
    }
}

TEST_F(SystemVariablesTest, PresetsAndCombinedCountersAppendTheirFields)
{
    TBuilderState s;
    s.VarType = SysVarKind::CombinedCounter;
    SetKindDefaults(s);
    // The prefix becomes a text field of its own in cell 0, which moves the counter to cell 1.
    s.Praefix = "Nr. ";
    AddToFields(s);
    EXPECT_EQ(JoinedFields(s), "@#TEXT0_Nr. #@@#CNT0_1_1_1#@");
    EXPECT_EQ(s.Cells[1], "@#CNT0_1_1_1#@");

    s.SubType = 1;
    s.Suffix = "x";
    s.UseTotalPrinted = true;
    // The suffix "x" comes out with a blank behind it, while the prefix stays as given. Counting
    // the total printed shows as CNT3 in place of CNT0.
    EXPECT_EQ(AddCombinedCounter(s), "@#TEXT0_Nr. #@@#CNT3_1_1_1#@@#TEXT0_x #@");

    TBuilderState d;
    d.VarType = SysVarKind::Standard;
    AddToFields(d);
    EXPECT_EQ(JoinedFields(d), "@#DATE0_1#@@#TEXT0_.#@@#DATE1_1#@@#TEXT0_.#@@#DATE2_1#@");
    d.SubType = 1;
    AddToFields(d);
    // The date preset filled the cells 0 to 4. The time preset is added behind it and takes 5 to
    // 10, so adding does not start over at the first cell.
    EXPECT_EQ(d.Cells[5], "@#TIME2_1#@");
    EXPECT_EQ(d.Cells[10], "@#TEXT0_ Uhr#@");
    EXPECT_EQ(AddStandardPreset(0, 1), "@#DATE0_1#@@#TEXT0_. #@@#DATE1_2#@@#TEXT0_ #@@#DATE2_1#@");
    EXPECT_EQ(AddStandardPreset(1, 1), "@#TIME2_1#@@#TEXT0_:#@@#TIME1_1#@@#TEXT0_ Uhr#@");
    // A preset number that does not exist gives an empty text.
    EXPECT_EQ(AddStandardPreset(1, 2), "");
}

TEST_F(SystemVariablesTest, CellCounterTakesTheCurrentCellAndClearsTheDirectives)
{
    TBuilderState s;
    s.ListMode = 1;
    s.AppendRowDirectives = true;
    s.VarType = SysVarKind::CellCounter;
    s.CellCounterVal = "007";
    s.TextListRow = 4;
    s.TextListColumn = 2;
    AddToFields(s);
    // The order is value, row, column. The value stays a text, or "007" would lose its zeros.
    EXPECT_EQ(s.Cells[0], "@+CCT1,007,4,2#@");
    // List mode with this switch on would append a row directive. Adding a cell counter turns it
    // off, so the result below is the bare field.
    EXPECT_FALSE(s.AppendRowDirectives);
    EXPECT_EQ(*BuildResult(s), "@+CCT1,007,4,2#@");

    TBuilderState back;
    back.Cells[0] = "@+CCT2,007,4,2#@";
    ASSERT_TRUE(LoadCurrentCell(back));
    EXPECT_EQ(back.VarType, SysVarKind::CellCounter);
    EXPECT_EQ(back.CellCounterVal, "007");
    // CCT2 in place of CCT1 is what carries this setting.
    EXPECT_TRUE(back.CountCopies);
}

TEST_F(SystemVariablesTest, FieldsNotReadBackLeaveTheSettings)
{
    TBuilderState s;
    // Set to a kind that none of these fields has, so a refused field that still changed the
    // settings would be noticed.
    s.VarType = SysVarKind::Time;
    for (const char *f : {"@#FCNT3_0_1_9_1#@", "@#AN5#@", "@#GLOBAL#@", "@#GC_Lager#@", "@#SCANVAR#@",
                          "@#PAGECNT2#@"}) {
        s.Cells[0] = f;
        EXPECT_FALSE(LoadCurrentCell(s)) << f;
        EXPECT_EQ(s.VarType, SysVarKind::Time);
    }
}

TEST_F(SystemVariablesTest, ResultInListModeCarriesRowsAndCopies)
{
    TBuilderState s;
    BeginEdit(s, "@#CNT0_1_10_1#@", 1);
    s.AppendRowDirectives = true;
    s.NoOfCopies = "2";
    s.SortPrintOutput = true;
    const QString result = *BuildResult(s);
    // 1 to 10 gives 10 rows, and 2 copies of each make FN20. The ";1" behind the copies stands for
    // the sorted output.
    EXPECT_EQ(result, "@#CNT0_1_10_1#@@#FN20#@@#COPY2;1#@");

    TBuilderState again;
    BeginEdit(again, result, 1);
    // The directives are taken off before the cells are filled: the copies go back to their
    // setting, and the row count is dropped because it is worked out anew for each result.
    EXPECT_EQ(again.Cells[0], "@#CNT0_1_10_1#@");
    EXPECT_EQ(again.Cells[1], "");
    EXPECT_EQ(again.NoOfCopies, "2");
    EXPECT_EQ(again.VarType, SysVarKind::Counter);
    EXPECT_EQ(again.EndValue, "10");

    BeginEdit(again, "@#TLC1#@@#FN3#@@#COPY3#@", 1);
    EXPECT_EQ(again.NoOfCopies, "3");
    EXPECT_EQ(JoinedFields(again), "@#TLC1#@");

    // Value mode appends nothing.
    TBuilderState v;
    BeginEdit(v, "@#CNT0_1_10_1#@", 0);
    v.NoOfCopies = "2";
    EXPECT_EQ(*BuildResult(v), "@#CNT0_1_10_1#@");

    // A counter that never ends counts no rows.
    TBuilderState k;
    BeginEdit(k, "@#CNT4_1_10_1#@", 1);
    k.AppendRowDirectives = true;
    // The copies were left at their default, and then no COPY directive is written.
    EXPECT_EQ(*BuildResult(k), "@#CNT4_1_10_1#@@#FN0#@");

    // No counter: one row per copy.
    BeginEdit(k, "@#TLC2#@", 1);
    k.AppendRowDirectives = true;
    k.NoOfCopies = "3";
    EXPECT_EQ(*BuildResult(k), "@#TLC2#@@#FN3#@@#COPY3#@");
}

TEST_F(SystemVariablesTest, CountingCounterRows)
{
    struct Case {
        QString line;
        // Empty when a counter cannot be read, which is not the same as 0 for a line where nothing
        // counts.
        std::optional<std::int64_t> rows;
    } cases[] = {
        {"@#CNT0_1_10_1#@", 10},
        {"@#CNT3_5_25_5#@", 5},
        {"@#CNT1_a_e_1#@@#CNT0_1_3_1#@", 5},
        {"@#FCNT3_0_1_12_2#@", 6},
        {"@#FCNT3_2_A_C_1#@", 3},
        {"@#CNT5_1_10_1#@", 0},
        {"@#CNT0_1_10_0#@", 1}, // a step of 0 stays on its value
        {"@#CNT0_1_x_1#@", std::nullopt},
        {"@#TEXT0_a#@", 0},
    };
    // The last value counts too: 5 to 25 by 5 is 5 rows, and 1 to 12 by 2 stops at 11 after 6.
    // With several counters the longest decides, so a to e beside 1 to 3 gives 5.
    for (const Case &c : cases)
        EXPECT_EQ(CountCounterRows(c.line), c.rows) << c.line.toStdString();
}

TEST_F(SystemVariablesTest, BadNumbersKeepTheCallersText)
{
    TBuilderState s;
    BeginEdit(s, "@#TLC1#@", 1);
    s.AppendRowDirectives = true;
    s.NoOfCopies = "2x";
    QString bad;
    // No result at all is given for "2x"; the text at fault is handed out through the pointer,
    // which may be left off as in the second call.
    EXPECT_FALSE(BuildResult(s, &bad));
    EXPECT_EQ(bad, "2x");
    s.NoOfCopies = "1";
    s.Cells[1] = "@#CNT0_1_zehn_1#@";
    EXPECT_FALSE(BuildResult(s));
    // Still the text given to BeginEdit, so a caller has something to fall back on.
    EXPECT_EQ(s.IncomingText, "@#TLC1#@");
}

TEST_F(SystemVariablesTest, CellEditing)
{
    TBuilderState s;
    for (int i = 0; i < SysVarCellCount; ++i)
        s.Cells[std::size_t(i)] = QStringLiteral("@#TLC%1#@").arg(i + 1);
    s.SelectedColumn = 3;
    // The cells from the selected one on move one place to the right: TLC4 goes from cell 3 to 4
    // and TLC14 into the last cell.
    InsertCell(s);
    EXPECT_EQ(s.Cells[3], "");
    EXPECT_EQ(s.Cells[4], "@#TLC4#@");
    EXPECT_EQ(s.Cells[14], "@#TLC14#@"); // the fifteenth field is lost
    // Moves the cells back to the left. The last one ends up empty, as the field pushed out before
    // does not return.
    DeleteCell(s);
    EXPECT_EQ(s.Cells[3], "@#TLC4#@");
    EXPECT_EQ(s.Cells[14], "");

    // A 16th field is not kept when the cells are filled from a text.
    QString sixteen;
    for (int i = 1; i <= 16; ++i)
        sixteen += QStringLiteral("@#TLC%1#@").arg(i);
    // The text holds 17 fields, TLC0 to TLC16, for 15 cells, so the last two find no place. Words
    // outside the fields are not kept.
    SplitFields(s, "lost @#TLC0#@ between " + sixteen);
    EXPECT_EQ(s.Cells[0], "@#TLC0#@");
    EXPECT_EQ(s.Cells[14], "@#TLC14#@");

    DeleteAllCells(s);
    EXPECT_EQ(JoinedFields(s), "");
}

TEST_F(SystemVariablesTest, Separators)
{
    TBuilderState s;
    SplitFields(s, "@#CNT0_1_9_1#@@#TLC2#@@#DATE0_1#@");
    s.Separator = "-";
    // Separators go between fields only: three fields get two, and none follows the last.
    AddSeparators(s);
    EXPECT_EQ(JoinedFields(s), "@#CNT0_1_9_1#@@#TEXT0_-#@@#TLC2#@@#TEXT0_-#@@#DATE0_1#@");

    SplitFields(s, "@#CNT0_1_9_1#@@#TEXT0_.#@@#TLC2#@");
    s.Separator = ".";
    // Takes out more than the separator texts: the table column goes as well, and the counter is
    // what remains.
    DeleteSeparators(s);
    EXPECT_EQ(JoinedFields(s), "@#CNT0_1_9_1#@");

    // Other texts stay; nothing left keeps the cells as they were.
    SplitFields(s, "@#TEXT0_a#@@#TEXT0_.#@@#EXTDATE1_0_1#@");
    DeleteSeparators(s);
    EXPECT_EQ(JoinedFields(s), "@#TEXT0_a#@");
    SplitFields(s, "@#TLC1#@@#TEXT0_.#@");
    DeleteSeparators(s);
    EXPECT_EQ(JoinedFields(s), "@#TLC1#@@#TEXT0_.#@");
}

TEST_F(SystemVariablesTest, DayOffsetRewritesDateCells)
{
    TBuilderState s;
    SplitFields(s, "@#DATE0_1#@@#TEXT0_.#@@#DATE2_1#@");
    s.DayInc = true;
    s.DayIncEdit = "3";
    ApplyDayIncrement(s);
    EXPECT_TRUE(s.Changed);
    // The offset is put in front of the part and format already there; text cells stay as they
    // are.
    EXPECT_EQ(JoinedFields(s), "@#EXTDATE3_0_1#@@#TEXT0_.#@@#EXTDATE3_2_1#@");
    s.DayIncEdit = "-2";
    // A cell that already has an offset gets the new one in its place, sign included.
    DayIncrementEdited(s);
    EXPECT_EQ(s.Cells[0], "@#EXTDATE-2_0_1#@");
    s.DayInc = false;
    // Turning the offset off gives back plain DATE fields equal to those at the start.
    ApplyDayIncrement(s);
    EXPECT_EQ(JoinedFields(s), "@#DATE0_1#@@#TEXT0_.#@@#DATE2_1#@");
}

TEST_F(SystemVariablesTest, MixedOpeningMarksKeepEveryField)
{
    TBuilderState s;
    // Fields open with "@#" or "@+" but close alike, so the split must take whichever opening
    // comes next; otherwise the counter in the middle would be lost.
    BeginEdit(s, "@#TEXT0_Nr #@@+CCT1,5,2,3#@@#TEXT0_x#@", 1);
    EXPECT_EQ(s.Cells[0], "@#TEXT0_Nr #@");
    EXPECT_EQ(s.Cells[1], "@+CCT1,5,2,3#@");
    EXPECT_EQ(s.Cells[2], "@#TEXT0_x#@");
}

TEST_F(SystemVariablesTest, PreviewExpandsEachCellAndLeavesTheSwitch)
{
    // The switch is shared by the whole program. It is off here to show that the preview expands
    // fields all the same and leaves it off afterwards.
    PaintFlags.VariableFieldsEnabled = false;
    TBuilderState s;
    SplitFields(s, "@#TEXT0_KW #@@#DATE3_0#@@+CCT1,007,1,1#@@#CNT0_x_1_1#@");
    const TSysVarPreview p = PreviewFields(s);
    EXPECT_EQ(p.Values[0], "KW ");
    EXPECT_EQ(p.Values[1], "06"); // 5 February 2024
    EXPECT_EQ(p.Values[2], "007");
    // A counter whose start is no number is shown as its own field text, and in the line as well.
    EXPECT_EQ(p.Values[3], "@#CNT0_x_1_1#@");
    EXPECT_EQ(p.Line, "KW 06007@#CNT0_x_1_1#@");
    EXPECT_FALSE(PaintFlags.VariableFieldsEnabled);
}

} // namespace
