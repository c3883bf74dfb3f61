/*
 * Follows text entries on their way into a text list: SplitEntries cuts them into a preview grid,
 * RunImport applies the options to the preview and places the result in a target grid, and two
 * further functions build one preview out of several sheets. Row 0 of a grid holds the column
 * headers and column 0 the row numbers, so data starts at cell 1,1, and GridRows and Headers let a
 * test compare the two apart. Import chains the split and the run on a target taken by value, so a
 * test can pass the same filled grid again and compare the result with it.
 */
#include <gtest/gtest.h>

#include "import/table_import.h"
#include "table_fixtures.h"

using namespace lx;
using lx::test::GridRows;

namespace {

// The column headers from row 0. Column 0 is left out as it belongs to the row numbers, so the
// list has ColCount() - 1 items.
QStringList Headers(const TTextListGrid &g)
{
    QStringList h;
    for (int c = 1; c < g.ColCount(); ++c)
        h.append(g.Cell(c, 0));
    return h;
}

// A text list as it is before anything was imported. It has one empty data row, which the first
// import fills: two entries give two rows, not three.
TTextListGrid Fresh()
{
    TTextListGrid g;
    ResetTextList(g, {});
    return g;
}

// A failed split is reported without ending the test, because a fatal assertion can't stand in a
// function that returns a value. The caller then goes on with whatever the preview holds.
TTextListGrid Split(const QStringList &entries, bool names = false, const QString &delimiter = QStringLiteral(";"))
{
    TTextListGrid preview;
    EXPECT_TRUE(SplitEntries(entries, delimiter, names, preview));
    return preview;
}

// What one import leaves behind. The error says something only when ok is false.
struct ImportRun {
    TTextListGrid target;
    TImportCounts counts;
    TImportError error;
    bool ok = false;
};

// Splits at ";" and runs the import. The split takes FirstRowNames from the same options that
// RunImport reads, so both steps agree on whether the first entry is a header.
ImportRun Import(const QStringList &entries, const TImportOptions &o, TTextListGrid target = Fresh(),
           const TImportLimits &limits = {})
{
    ImportRun run;
    // The limits are not handed to the split, so a refusal in a test with small limits comes from
    // RunImport.
    TTextListGrid preview = Split(entries, o.FirstRowNames);
    TTextListGrid copy;
    run.target = std::move(target);
    run.ok = RunImport(preview, copy, o, run.target, run.counts, &run.error, limits);
    return run;
}

} // namespace

// The rules for cutting entries into a grid: delimiter, names, empty entries at the end, ragged
// rows and the row limit.
TEST(TableImport, SplittingEntries)
{
    TTextListGrid p = Split({"a | b | c"}, false, QStringLiteral(" | "));
    EXPECT_EQ(GridRows(p), QStringList{"a,b,c"});
    EXPECT_EQ(Headers(p), (QStringList{"1 / A", "2 / B", "3 / C"}));
    // A delimiter that does not occur, like an empty one further down, leaves the entry whole as a
    // single cell.
    p = Split({"a | b | c"}, false, QStringLiteral("\t"));
    EXPECT_EQ(GridRows(p), QStringList{"a | b | c"});
    p = Split({"a | b | c"}, false, QString());
    EXPECT_EQ(GridRows(p), QStringList{"a | b | c"});
    // Names: the header row and the data rows, no empty row after them.
    p = Split({"A;B", "1;2"}, true);
    EXPECT_EQ(Headers(p), (QStringList{"A", "B"}));
    EXPECT_EQ(GridRows(p), (QStringList{"1,2"}));
    // Empty entries at the end are no records; one of delimiters only is empty.
    for (const QStringList &trailing : {QStringList{"a", "", ""}, QStringList{"a", ";;"}, QStringList{"a", ";", ""}}) {
        SCOPED_TRACE(trailing.join(QLatin1Char('/')).toStdString());
        p = Split(trailing);
        EXPECT_EQ(GridRows(p), QStringList{"a"});
        // The count agrees with the grid: in the three lists just the "a" is a record, although
        // they have two or three entries.
        EXPECT_EQ(RecordEntryCount(trailing, QStringLiteral(";")), 1);
    }
    // An empty first cell does not make an entry empty; the x in the second cell of ";x" makes it
    // a record.
    EXPECT_EQ(RecordEntryCount({"a", ";x"}, QStringLiteral(";")), 2);
    EXPECT_EQ(RecordEntryCount({"", ""}, QString()), 0);
    // Ragged rows: the widest sets the columns; an empty entry is an empty row.
    p = Split({"a", "", "b;c;d"});
    // "b;c;d" sets three columns, so "a" gets two empty cells and the empty entry in the middle
    // becomes a row of three.
    EXPECT_EQ(GridRows(p), (QStringList{"a,,", ",,", "b,c,d"}));
    EXPECT_EQ(p.Cell(0, 3), QStringLiteral("3"));
    p = Split({});
    // No entries still give one empty data cell: two rows and two columns, counting the header row
    // and the number column.
    EXPECT_EQ(p.RowCount(), 2);
    EXPECT_EQ(p.ColCount(), 2);
    // The row limit counts data rows: a header row is none.
    TImportLimits small;
    // With a limit of 3, three entries pass and four are refused; with names, four entries are
    // three data rows and pass, and five are refused.
    small.MaxRows = 3;
    TTextListGrid q;
    EXPECT_TRUE(SplitEntries({"1", "2", "3"}, QStringLiteral(";"), false, q, small));
    EXPECT_TRUE(SplitEntries({"N", "1", "2", "3"}, QStringLiteral(";"), true, q, small));
    EXPECT_FALSE(SplitEntries({"1", "2", "3", "4"}, QStringLiteral(";"), false, q, small));
    EXPECT_FALSE(SplitEntries({"N", "1", "2", "3", "4"}, QStringLiteral(";"), true, q, small));
}

// The text list takes 1,000,000 rows: a table of that many data rows, with
// or without a header row, comes in whole; one row more is refused.
TEST(TableImport, AMillionDataRowsFitTheTextList)
{
    // Room for the names, a million rows and the empty entry after them.
    QStringList entries;
    entries.reserve(1'000'002);
    entries << QStringLiteral("Nummer;Text");
    for (int i = 1; i <= 1'000'000; ++i)
        entries << QString::number(i) + QStringLiteral(";x");
    entries << QString(); // the line end after the last row
    for (const bool names : {false, true}) {
        SCOPED_TRACE(names ? "with names" : "without names");
        // mid(1) leaves out the names, so both rounds carry the same million data rows.
        QStringList rows = names ? entries : entries.mid(1);
        TTextListGrid preview;
        ASSERT_TRUE(SplitEntries(rows, QStringLiteral(";"), names, preview));
        TTextListGrid copy;
        TTextListGrid target = Fresh();
        TImportOptions o;
        o.FirstRowNames = names;
        TImportCounts counts;
        TImportError error;
        ASSERT_TRUE(RunImport(preview, copy, o, target, counts, &error)) << error.Detail.toStdString();
        // A million data rows and the header row.
        EXPECT_EQ(target.RowCount(), 1'000'001);
        EXPECT_EQ(target.Cell(1, 1'000'000), QStringLiteral("1000000"));

        // Put before the empty last entry, whose index is size() - 1, so it is data row 1,000,001
        // and one past the limit.
        rows.insert(rows.size() - 1, QStringLiteral("1000001;x"));
        EXPECT_FALSE(SplitEntries(rows, QStringLiteral(";"), names, preview));
    }
}

// Runs single options, or a few together, on a fresh table. Each case compares the complete data
// rows, so a row too many or an empty one left over shows as well.
TEST(TableImport, StepsAndPlacingTable)
{
    // The options start from their defaults and set changes what the case is about.
    struct Case {
        const char *what;
        QStringList entries;
        std::function<void(TImportOptions &)> set;
        QStringList rows;
        QStringList headers = {}; // empty: not checked
        // -1 means not checked; 0 could not serve for that, as the case with the empty condition
        // expects it.
        int imported = -1;
    };
    // Rows 2, 4 and 5 have an A or a B. "AB" equals neither of the two words, so r5 shows that a
    // condition looks for text within a cell.
    const QStringList five = {"r1;x", "r2;A", "r3;y", "r4;B", "r5;AB"};
    const std::vector<Case> cases = {
        {"fresh table, overwrite: row 1 filled, no empty row left", {"a;b", "c;d"}, [](TImportOptions &) {},
         {"a,b", "c,d"}, {"1 / A", "2 / B"}},
        {"fresh table without overwrite: its empty row is taken too", {"a;b", "c;d"},
         [](TImportOptions &o) { o.Overwrite = false; }, {"a,b", "c,d"}},
        {"an empty row in the middle stays a record", {"a;b", "", "c;d"},
         [](TImportOptions &o) { o.Overwrite = false; }, {"a,b", ",", "c,d"}},
        {"quantities 3, x and 0", {"a;3", "b;x", "c;0"},
         [](TImportOptions &o) {
             // The second cell is the number of copies: 3 brings row a three times, x is no number
             // and counts as one, 0 drops row c.
             o.QuantityColumn = true;
             o.Quantity = "2";
         },
         {"a,3", "a,3", "a,3", "b,x"}},
        {"a quantity field that is no number does nothing", {"a;3"},
         [](TImportOptions &o) {
             // "zwei" is not refused, unlike the bad fields in RefusalsLeaveTheTargetUnchanged:
             // the row comes once and keeps its 3 as plain text.
             o.QuantityColumn = true;
             o.Quantity = "zwei";
         },
         {"a,3"}},
        {"condition A|B keeps matching rows", five,
         [](TImportOptions &o) {
             // "A|B" asks for either word; three of the five rows have one and are imported.
             o.RowCondition = true;
             o.RowConditionText = "A|B";
         },
         {"r2,A", "r4,B", "r5,AB"}, {}, 3},
        {"condition A|B, not imported", five,
         [](TImportOptions &o) {
             // ConditionSkips turns the choice round. The bars at both ends enclose empty words
             // that must match nothing, or r1 and r3 would be skipped too.
             o.RowCondition = true;
             o.ConditionSkips = true;
             o.RowConditionText = "|A|B|";
         },
         {"r1,x", "r3,y"}, {}, 2},
        {"an empty condition matches nothing", five,
         [](TImportOptions &o) { o.RowCondition = true; }, {","}, {}, 0},
        {"column condition on column 1 only", {"A;x", "b;A"},
         [](TImportOptions &o) {
             // "b;A" has its A in column 2 and is dropped, as column 1 alone is tested.
             o.ColumnCondition = true;
             o.ColumnConditionText = "A";
             o.ConditionColumn = "1";
         },
         {"A,x"}, {}, 1},
        {"range 2 to 3 of 5", five,
         [](TImportOptions &o) {
             // Counted from 1 with both ends included, so 2 to 3 brings two rows.
             o.Range = true;
             o.RangeFrom = "2";
             o.RangeTo = "3";
         },
         {"r2,A", "r3,y"}},
        {"a range past the end brings empty rows", {"a"},
         [](TImportOptions &o) {
             // One entry and a range of three: rows 2 and 3 come in empty instead of being cut
             // off.
             o.Range = true;
             o.RangeFrom = "1";
             o.RangeTo = "3";
         },
         {"a", "", ""}},
        {"names from row 1, no empty row after the data", {"Name;Ort", "Anna;Bonn"},
         [](TImportOptions &o) { o.FirstRowNames = true; }, {"Anna,Bonn"}, {"Name", "Ort"}},
        {"a step empties the names", {"Name;Ort", "Anna;Bonn"},
         [](TImportOptions &o) {
             // Trim is enough to lose the names, so the default headers return. The row of names
             // does not turn into data.
             o.FirstRowNames = true;
             o.Trim = true;
         },
         {"Anna,Bonn"}, {"1 / A", "2 / B"}},
        {"transpose alone writes the former row numbers as names", {"a;b;c", "d;e;f"},
         [](TImportOptions &o) {
             // The one data row d, e, f becomes one column of three rows, and its header "1" is
             // the number that row had before.
             o.Order = ImportOrder::Columns;
             o.FirstRowNames = true;
         },
         {"d", "e", "f"}, {"1"}}, // the names went into the header column
        {"trim and empty rows", {" a\t;b ", " ; ", "c;"},
         [](TImportOptions &o) {
             // Cells are trimmed before empty rows are deleted: " ; " holds blanks at first and
             // goes only once they are cut. "c;" keeps one filled cell and stays.
             o.Trim = true;
             o.DeleteEmptyRows = true;
         },
         {"a,b", "c,"}, {}, 2},
        {"line break every 2 cells", {"a;b;c", "d;e;f"},
         [](TImportOptions &o) {
             // A row of three cells is cut after the second; the rest starts a new row and is
             // filled up, giving "a,b" and "c,". The next entry starts on a row of its own.
             o.LineBreak = true;
             o.LineBreakEvery = "2";
         },
         {"a,b", "c,", "d,e", "f,"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TImportOptions o;
        c.set(o);
        const ImportRun run = Import(c.entries, o);
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(GridRows(run.target), c.rows);
        if (!c.headers.isEmpty()) {
            EXPECT_EQ(Headers(run.target), c.headers);
        }
        // TotalRows counts the entries before any of them is dropped: the trim case has 3 in total
        // and 2 imported.
        if (c.imported >= 0) {
            EXPECT_EQ(run.counts.ImportedRows, c.imported);
            EXPECT_EQ(run.counts.TotalRows, int(c.entries.size()));
        }
        // Whatever the steps did, the target's rows are numbered from 1 without a gap.
        for (int r = 1; r < run.target.RowCount(); ++r)
            EXPECT_EQ(run.target.Cell(0, r), QString::number(r));
    }
}

// Where the rows land in a table that already has some: at the end, at the current cell with and
// without overwriting, and in place of the table. Import works on a copy, so the runs all start
// from the same three rows.
TEST(TableImport, PlacingIntoAFilledTable)
{
    TTextListGrid target = Fresh();
    // Three columns and four rows, that is two data columns and three data rows beside the
    // headers.
    target.SetSize(3, 4);
    for (int r = 1; r < 4; ++r) {
        target.SetCell(0, r, QString::number(r));
        target.SetCell(1, r, QStringLiteral("o%1").arg(r));
        target.SetCell(2, r, QStringLiteral("p%1").arg(r));
    }
    target.SetCell(2, 0, DefaultColumnHeader(2));
    target.SetCell(0, 2, QStringLiteral("*2")); // a marked row
    // At the end.
    TImportOptions o;
    // The table has no empty row to fill, so the new one is added after o3.
    ImportRun run = Import({"a;b"}, o, target);
    EXPECT_EQ(GridRows(run.target), (QStringList{"o1,p1", "o2,p2", "o3,p3", "a,b"}));
    // At the current cell (column 2, row 2), overwriting: columns appended.
    target.SetCurrentCell(2, 2);
    o.Position = ImportPosition::Current;
    // Three cells from column 2 on need columns 2 to 4, so the grid grows by two. o2 in column 1
    // is left of the cell and stays, while p2 is replaced.
    run = Import({"a;b;c"}, o, target);
    EXPECT_EQ(GridRows(run.target), (QStringList{"o1,p1,,", "o2,a,b,c", "o3,p3,,"}));
    EXPECT_EQ(Headers(run.target), (QStringList{"1 / A", "2 / B", "3 / C", "4 / D"}));
    EXPECT_EQ(run.target.Cell(0, 2), QStringLiteral("*2")); // an overwritten row keeps its header
    // Inserting at the current row: rows move down and are renumbered, the mark goes.
    o.Overwrite = false;
    target.SetCurrentCell(2, 2);
    // The new row still starts at column 2, so its first cell is empty. o2 moves from row 2 to row
    // 3.
    run = Import({"a;b"}, o, target);
    EXPECT_EQ(GridRows(run.target), (QStringList{"o1,p1,", ",a,b", "o2,p2,", "o3,p3,"}));
    EXPECT_EQ(run.target.Cell(0, 3), QStringLiteral("3"));
    // Replacing the table.
    o.Position = ImportPosition::Replace;
    run = Import({"a"}, o, target);
    EXPECT_EQ(GridRows(run.target), QStringList{"a"}); // the cleared table's empty row is taken
    o.Overwrite = true;
    run = Import({"a"}, o, target);
    EXPECT_EQ(GridRows(run.target), QStringList{"a"});
}

// Two ways to join sheets into one preview: by column names, or one below the other.
TEST(TableImport, SheetsCombined)
{
    // City is the second column of the first sheet and the first of the second, so a merge that
    // went by position would mix it with Name.
    const std::vector<QStringList> sheets = {{"Name;City", "Anna;Bonn", "Bert;Köln"}, {"City;Zip", "Ulm;89073"}};
    TImportOptions o;
    o.FirstRowNames = true;
    // Holds the options by reference: when FirstRowNames is switched off further down, the sheets
    // are read without names too. The sheet index starts at 0.
    const ReadSheetFn read = [&](int s, TTextListGrid &preview) {
        ASSERT_TRUE(SplitEntries(sheets[size_t(s)], QStringLiteral(";"), o.FirstRowNames, preview));
    };
    TTextListGrid preview;
    TImportError error;
    ASSERT_TRUE(MergeSheetsByColumnNames(2, read, o, preview, &error));
    // Columns come in the order in which the names first appear. Ulm has no Name and Anna and Bert
    // have no Zip, so those cells are empty.
    EXPECT_EQ(Headers(preview), (QStringList{"Name", "City", "Zip"}));
    EXPECT_EQ(GridRows(preview), (QStringList{"Anna,Bonn,", "Bert,Köln,", ",Ulm,89073"}));
    // Sheets are counted from 1 in this field. From sheet 2 on, Name does not occur and the
    // preview has just City and Zip.
    o.StartSheet = "2";
    ASSERT_TRUE(MergeSheetsByColumnNames(2, read, o, preview, &error));
    EXPECT_EQ(GridRows(preview), QStringList{"Ulm,89073"});
    // A word is no sheet number: the merge is refused and the error names the field at fault.
    o.StartSheet = "erste";
    EXPECT_FALSE(MergeSheetsByColumnNames(2, read, o, preview, &error));
    EXPECT_EQ(error.Field, ImportField::StartSheet);

    // A sheet of nothing but its names adds no empty record at the end.
    const std::vector<QStringList> namesOnly = {{"Name", "Anna"}, {"Name"}};
    const ReadSheetFn readNamesOnly = [&](int s, TTextListGrid &p) {
        ASSERT_TRUE(SplitEntries(namesOnly[size_t(s)], QStringLiteral(";"), true, p));
    };
    // Needed after the "erste" above, which would refuse this merge as well.
    o.StartSheet = "1";
    ASSERT_TRUE(MergeSheetsByColumnNames(2, readNamesOnly, o, preview, &error));
    EXPECT_EQ(GridRows(preview), QStringList{"Anna"});

    // Now the name rows come in as ordinary data rows of both sheets.
    o.FirstRowNames = false;
    ASSERT_TRUE(AppendAllSheets(2, read, o, preview, &error));
    EXPECT_EQ(GridRows(preview), (QStringList{"Name,City", "Anna,Bonn", "Bert,Köln", "City,Zip", "Ulm,89073"}));
    // Row 2 is counted within each sheet, so both lose their first row, the one with the names.
    o.CombineFromRow = true;
    o.CombineRow = "2";
    ASSERT_TRUE(AppendAllSheets(2, read, o, preview, &error));
    EXPECT_EQ(GridRows(preview), (QStringList{"Anna,Bonn", "Bert,Köln", "Ulm,89073"}));
}

// A field that holds no whole number, or a result past the limits, stops
// the import before the placing: the target stays as it was.
TEST(TableImport, RefusalsLeaveTheTargetUnchanged)
{
    // The field that the error must name and whether it is a matter of size; past a limit no field
    // is at fault and None is expected.
    struct Case {
        const char *what;
        std::function<void(TImportOptions &)> set;
        ImportField field;
        bool tooLarge;
        QStringList entries = {"61;a;b", "40"}; // 101 rows by their quantities
    };
    // Sixty cells to an entry, for the line break case.
    QStringList wide;
    for (int i = 0; i < 60; ++i)
        wide.append(QString::number(i));
    const QString sixty = wide.join(QLatin1Char(';'));
    const std::vector<Case> cases = {
        {"range from", [](TImportOptions &o) { o.Range = true; o.RangeFrom = "eins"; }, ImportField::RangeFrom, false},
        {"range to", [](TImportOptions &o) { o.Range = true; o.RangeTo = ""; }, ImportField::RangeTo, false},
        {"line break", [](TImportOptions &o) { o.LineBreak = true; o.LineBreakEvery = "2,5"; }, ImportField::LineBreak, false},
        {"line break 0", [](TImportOptions &o) { o.LineBreak = true; o.LineBreakEvery = "0"; }, ImportField::LineBreak, false},
        {"condition column", [](TImportOptions &o) { o.ColumnCondition = true; o.ConditionColumn = "B"; },
         ImportField::ConditionColumn, false},
        {"quantity past the row limit",
         [](TImportOptions &o) {
             // Column 1 holds the quantities: 61 and 40 make 101 rows, one more than the limit of
             // 100 set below.
             o.QuantityColumn = true;
             o.Quantity = "1";
         },
         ImportField::None, true},
        {"line break past the row limit",
         [](TImportOptions &o) {
             // A break after every cell turns an entry of 60 cells into 60 rows; two entries make
             // 120, past the limit of 100.
             o.LineBreak = true;
             o.LineBreakEvery = "1";
         },
         ImportField::None, true, {sixty, sixty}},
    };
    TTextListGrid target = Fresh();
    // Some text in the target, as an empty one would look the same after being cleared.
    target.SetCell(1, 1, QStringLiteral("bleibt"));
    TImportLimits limits;
    limits.MaxRows = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TImportOptions o;
        c.set(o);
        const ImportRun run = Import(c.entries, o, target, limits);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.error.Field, c.field);
        EXPECT_EQ(run.error.TooLarge, c.tooLarge);
        // Compares the grid that went through the import with the one that was copied for it.
        EXPECT_EQ(run.target, target);
    }
}
