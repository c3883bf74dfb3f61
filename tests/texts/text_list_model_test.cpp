/*
 * Checks the text list grid that TextList returns and its twin TLSaveList, which holds the whole
 * list while the visible grid shows a selection. Cells are addressed as column, then row; row 0
 * and column 0 hold headers, and a row header carries its number, a leading star for a mark, and
 * tags for colour and job end. The cases fill the visible grid, call an operation and read both
 * grids back, since edits, inserts, deletes and pastes have to reach the twin. Both grids and
 * flags such as RestoringTextList are global, so a case that switches a flag by hand switches it
 * back.
 */
#include "texts_test_support.h"

#include "i18n/language_text_store.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "texts/column_list.h"

using namespace lx;

namespace {

using TextListTest = lx::test::TextsTest;

// Splits at each single blank, so this shorthand only suits expected cells that contain no blank
// themselves.
QStringList Rows(const QString &spec) { return spec.split(QLatin1Char(' ')); }

TEST_F(TextListTest, FreshGridAndTheStoredLayoutInBothGrids)
{
    EXPECT_EQ(GetTextListCellText(1, 0), "1 / A");
    EXPECT_EQ(GetTextListCellText(0, 1), "1");
    EXPECT_EQ(GetTextListCellText(1, 1), "");
    EXPECT_TRUE(IsTextListEmpty());

    // The options live on this stack frame, so the global pointer has to go back to its old target
    // before the function ends. No fatal assertion stands between the two assignments, because an
    // early return would leave the pointer dangling.
    TProgramOption opt;
    opt.TLDDefaultColWidth = 75;
    // Three widths describe three data columns; with the header column in front the grid comes out
    // at four.
    opt.TLDDefaultCellWidth = QStringLiteral("#100;#110;#120;");
    TProgramOption *before = ProgramOptions;
    ProgramOptions = &opt;
    ResetTextList(false, TextList());
    ResetTextList(false, TLSaveList());
    ProgramOptions = before;
    for (const TTextListGrid *g : {&TextList(), &TLSaveList()}) {
        ASSERT_EQ(g->ColCount(), 4);
        EXPECT_EQ(g->ColWidth(1), 100);
        EXPECT_EQ(g->ColWidth(2), 110);
        EXPECT_EQ(g->ColWidth(3), 120);
    }
}

// Rows at the end whose cells are all empty are no records of an output;
// empty rows before a filled one stay records; no data is one record.
TEST_F(TextListTest, RecordCountLeavesOutOnlyTheEmptyRowsAtTheEnd)
{
    // Each inner list is one row of data cells. The expected count has no header row in it.
    struct Case {
        const char *what;
        std::vector<QStringList> rows;
        int records;
    };
    const Case cases[] = {
        {"three rows", {{"a"}, {"b"}, {"c"}}, 3},
        {"an empty last row", {{"a"}, {"b"}, {"c"}, {""}}, 3},
        {"empty last rows of two columns", {{"a", "x"}, {"", ""}, {"", ""}}, 1},
        {"an empty row in the middle", {{"a"}, {""}, {"c"}}, 3},
        {"the last row filled in its second column", {{"a", ""}, {"", "y"}}, 2},
        {"a space is no empty cell", {{"a"}, {" "}}, 2},
        {"nothing but empty rows", {{""}, {""}}, 1},
    };
    for (const Case &c : cases) {
        FillList(c.rows);
        EXPECT_EQ(TextListRecordCount(), c.records) << c.what;
    }
    ResetTextList(false, TextList());
    EXPECT_EQ(TextListRecordCount(), 1) << "a fresh list";
}

// Only the first of the three texts qualifies: it is flagged variable and its name is a valid
// column list. The second is variable but has the no-columns name, the third has a valid list but
// no flag, so both keep their lines.
TEST_F(TextListTest, ResetWithItsFlagEmptiesVariableTextsWithAValidColumnList)
{
    auto program = std::make_unique<TBMJob>();
    // A plain object takes index 0, so the three texts added below sit at 1 to 3.
    program->AddObject(std::make_unique<TBMObject>());
    auto add = [&](const QString &name, bool variable) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->Name = name;
        if (variable)
            o->TextFlags.Include(0);
        o->Lines = {QStringLiteral("keep")};
        o->Quantities = {QStringLiteral("2")};
        program->AddObject(std::move(o));
    };
    add(QStringLiteral("1,@Name}pre{suf"), true);
    add(NoColumnsText(), true);
    add(QStringLiteral("2"), false);
    // ResetTextList works on the global job, so the local one is swapped in for the call and
    // swapped out again. The checks then read it through the local pointer while the previous job
    // is back in place.
    std::swap(CurrentJob, program);
    ResetTextList(true, TextList());
    std::swap(CurrentJob, program);
    EXPECT_TRUE(program->Items(1).Lines.isEmpty());
    EXPECT_TRUE(program->Items(1).Quantities.isEmpty());
    EXPECT_EQ(program->Items(2).Lines, QStringList{"keep"});
    EXPECT_EQ(program->Items(3).Lines, QStringList{"keep"});

    // A list entry may be a column number, a number with text around it behind braces, or a name
    // after an @ sign; a bare letter is refused. The no-columns name passes only when the second
    // argument allows it.
    EXPECT_TRUE(IsValidColumnList(QStringLiteral("3,12}a{b,@Ort"), false));
    EXPECT_FALSE(IsValidColumnList(QStringLiteral("3,x"), false));
    EXPECT_FALSE(IsValidColumnList(QString(), false));
    EXPECT_FALSE(IsValidColumnList(NoColumnsText(), false));
    EXPECT_TRUE(IsValidColumnList(NoColumnsText(), true));
}

TEST_F(TextListTest, CellReadersCutTagsAndExpandRuns)
{
    // Rows 1 to 6 hold one cell each: plain text, a pause mark, a counter, a module mark, a
    // reference back to row 3, and a counter with a broken number. Row 5 has no counter of its own
    // and takes its value from the one in row 3.
    FillList({{QStringLiteral("x")},
              {QStringLiteral(":#pause;")},
              {QStringLiteral("@#CNT0_1_0_1#@")},
              {QStringLiteral(":#moduleprinting")},
              {QStringLiteral("@#AT3#@")},
              {QStringLiteral("@#CNT0_1x_0_1#@")}});
    TextList().SetCell(0, 2, QStringLiteral("12#JE@"));
    TextList().SetCell(0, 3, QStringLiteral("*3#C255@"));
    TextList().SetCell(1, 0, QStringLiteral("Name#C65280@"));
    // The pause mark reads as empty text, while the module mark in row 4 reads as a caption from
    // the language store.
    EXPECT_EQ(GetTextListCellText(1, 2), "");
    EXPECT_EQ(GetTextListCellText(1, 4), LanguagePropertyDialog().GetText(39402));
    EXPECT_EQ(GetTextListCellText(0, 2), "12");
    EXPECT_EQ(GetTextListCellText(0, 3), "*3");
    EXPECT_EQ(GetTextListCellText(1, 0), "Name");
    EXPECT_EQ(GetTextListCellText(1, 5), "3");                  // anchor 3, row number 5 - 3 + 1
    EXPECT_EQ(GetTextListCellText(1, 6), "@#CNT0_1x_0_1#@"); // a number that does not parse
    TextList().SetCell(1, 3, QStringLiteral("@#CNT0_1_0_1#@@#COPY2#@"));
    // Row 5 is the third row of the run. With two copies per number the run reads 1, 1, 2, so the
    // third row shows 2.
    EXPECT_EQ(GetTextListCellText(1, 5), "2");
    TextList().SetCell(1, 3, QStringLiteral("@#CNT0_1_0_1#@@#COPY0#@"));
    EXPECT_EQ(GetTextListCellText(1, 5), "3"); // a copy count of 0 is 1
    TextList().SetCell(1, 3, QStringLiteral("@#CNT0_1_0_1#@@#COPY2;1#@"));
    EXPECT_EQ(GetTextListCellText(1, 5), "3"); // the sorted form keeps the row number
    // The reader leaves the fields switch as it found it.
    PaintFlags.VariableFieldsEnabled = false;
    // The result is thrown away on purpose; the call matters only for what it does to the switch,
    // which is off at this point.
    GetTextListCellText(1, 5);
    EXPECT_FALSE(PaintFlags.VariableFieldsEnabled);
    PaintFlags.VariableFieldsEnabled = true;
    // Text-list fields: the row of the copy, the fixed row from the whole list.
    TextList().SetCell(1, 1, QStringLiteral("Anna"));
    TextList().SetCell(1, 2, QStringLiteral("Bert"));
    options.CopyCount = 2;
    // Copy 3 at two copies per row falls on row 2, since copies 1 and 2 use up row 1.
    EXPECT_EQ(Expand(QStringLiteral("@#TLC1#@"), 3), "Bert");
    // The twin gets a different text from the visible grid, where this cell says Bert. The
    // fixed-row field returning Saved shows which grid it reads.
    TLSaveList().SetCell(1, 2, QStringLiteral("Saved"));
    EXPECT_EQ(Expand(QStringLiteral("@#TLFR1_2#@")), "Saved");
    // A cell that refers to itself ends.
    TextList().SetCell(1, 1, QStringLiteral("@#TLC1#@"));
    // One copy per row again, so the field in row 1 points at its own cell. Expansion has to stop
    // with an empty text instead of recursing without end.
    options.CopyCount = 1;
    EXPECT_EQ(GetTextListCellText(1, 1), "");
}

TEST_F(TextListTest, RowsAndColumnsChangeBothGrids)
{
    FillList({{QStringLiteral("a1"), QStringLiteral("a2")}, {QStringLiteral("b1"), QStringLiteral("b2")}});
    TextList().SetCell(0, 2, QStringLiteral("*2#C255@#JE@"));
    // The cells above were written to the visible grid only. Copying them over first makes the
    // later comparisons show that the operation itself changed both grids alike.
    TLSaveList() = TextList();
    InsertTextListRow(2);
    EXPECT_EQ(TextList().Cell(0, 3), "*3#C255@"); // mark and colour kept, job end lost
    EXPECT_EQ(TextList().Cell(1, 3), "b1");
    EXPECT_EQ(TextList().Cell(1, 2), "");
    EXPECT_EQ(TextList().Cell(0, 2), "2");
    EXPECT_EQ(TLSaveList(), TextList());

    TextList().SetCell(2, 0, QStringLiteral("Ort#C99@"));
    TLSaveList() = TextList();
    // The new column goes in at position 1, so the column named Ort moves from 2 to 3 and gets the
    // default header of its new place.
    InsertTextListColumn(1);
    EXPECT_EQ(TextList().Cell(3, 0), "3 / C#C99@"); // named column: default header, colour kept
    EXPECT_EQ(TextList().Cell(2, 1), "a1");
    EXPECT_EQ(TextList().Cell(1, 0), "1 / A");
    EXPECT_EQ(TLSaveList(), TextList());

    // Takes out the column and the row inserted above, which brings the original first data column
    // back, a1 over b1.
    DeleteTextListColumn(1);
    DeleteTextListRow(2);
    EXPECT_EQ(Column(TextList(), 1), Rows("a1 b1"));
    EXPECT_EQ(TLSaveList(), TextList());
    DeleteTextListRow(1);
    DeleteTextListRow(1); // one data row stays
    EXPECT_EQ(TextList().RowCount(), 2);
    // Two data columns are left: the first call removes one, the second is refused because one
    // data column has to stay. The survivor is the coloured one, now at position 1, which is why
    // colour 99 is found there below.
    DeleteTextListColumn(1);
    DeleteTextListColumn(1);
    EXPECT_EQ(TextList().ColCount(), 2);

    // Colour tags and job ends; callers delete an old tag first.
    TextList().SetCurrentCell(1, 1);
    EXPECT_EQ(GetColumnColor(1), 99);
    // Takes no column argument and works on the column of the current cell, so the current cell
    // has to be set beforehand.
    DeleteColumnColor();
    EXPECT_EQ(TLSaveList().Cell(1, 0), "1 / A");
    SetColumnColor(1, 255);
    EXPECT_EQ(GetColumnColor(1), 255);
    TextList().SetCurrentCell(1, 1);
    DeleteColumnColor();
    // The value reported for a column whose header has no colour tag.
    EXPECT_EQ(GetColumnColor(1), 0xC0C0C0);
    ToggleJobEnd(1);
    EXPECT_TRUE(TLSaveList().Cell(0, 1).endsWith(QLatin1String("#JE@")));
    ToggleJobEnd(1);
    EXPECT_FALSE(TextList().Cell(0, 1).contains(QLatin1String("#JE@")));
    QString text = QStringLiteral("Rot#TC255;");
    EXPECT_EQ(GetTextColorTag(text), 255);
    // Setting colour 0 takes the tag off altogether instead of writing a tag with a zero in it.
    SetTextColorTag(text, 0);
    EXPECT_EQ(text, "Rot");
    text = QStringLiteral("a#TC1;b#TC2;c");
    RemoveTextColorTags(text);
    EXPECT_EQ(text, "abc");
    // The counter field contains the same #C with which a header colour tag begins, so a search
    // for those two characters alone would take it for a colour.
    EXPECT_FALSE(HasHeaderColorTag(QStringLiteral("@#CNT0_1#@")));
}

// While a backup is held, a second call must not overwrite it: the twin would then take over the
// edited text and the restore would bring back "changed" instead of "a".
TEST_F(TextListTest, BackupIsHeldOnceAndTypedEditsReachTheTwin)
{
    FillList({{"a"}, {"b"}});
    BackupTextList();
    EXPECT_TRUE(TextListBackupHeld);
    TextList().SetCell(1, 1, QStringLiteral("changed"));
    BackupTextList(); // held: the first copy stays
    EXPECT_EQ(TLSaveList().Cell(1, 1), "a");
    RestoreTextList();
    EXPECT_FALSE(TextListBackupHeld);
    EXPECT_EQ(TextList().Cell(1, 1), "a");

    // A typed edit beyond the twin's size grows it; none while restoring.
    SetTextListCell(3, 4, QStringLiteral("far"));
    EXPECT_EQ(TLSaveList().Cell(3, 4), "far");
    // Set by hand to stand for a running restore, in which writes to the twin are dropped. It has
    // to be cleared again, or later cases would lose their edits.
    RestoringTextList = true;
    SetSaveListCell(1, 1, QStringLiteral("ignored"));
    RestoringTextList = false;
    EXPECT_EQ(TLSaveList().Cell(1, 1), "a");
}

TEST_F(TextListTest, VariableRunsAndRanges)
{
    FillList({{QString()}, {QString()}, {QString()}});
    // The second tag asks for four rows, so the run covers rows 2 to 5 although the list has only
    // three data rows so far.
    TextList().SetCell(1, 2, QStringLiteral("@#CNT0_1_0_1#@@#FN4#@"));
    FillVariableCellRun(1, 2);
    // Rows 3 to 5 refer to row 2; the grid grew, plus one empty row.
    EXPECT_EQ(TextList().RowCount(), 7);
    EXPECT_EQ(TextList().Cell(1, 5), "@#AT2#@");
    EXPECT_EQ(TextList().Cell(1, 6), "");
    // The referring row counts from its anchor: 5 - 2 + 1 = 4.
    EXPECT_EQ(GetTextListCellText(1, 5), "4");
    EXPECT_EQ(GetVariableAnchorRow(1, 4), 2);
    // Called on a row in the middle of the run, this clears the whole run, from the anchor in row
    // 2 down to row 5.
    ClearVariableCellRun(1, 4);
    EXPECT_TRUE(IsTextListRowEmpty(2));
    EXPECT_TRUE(IsTextListRowEmpty(5));
    EXPECT_EQ(TLSaveList(), TextList());

    FillTextListRange(1, 1, 1, 3);
    TextList().SetCell(1, 1, QStringLiteral("v"));
    FillTextListRange(1, 1, 1, 3);
    // Only the first three rows are compared, because the grid is still as long as the variable
    // run made it.
    EXPECT_EQ(Column(TLSaveList(), 1).mid(0, 3), Rows("v v v"));
}

TEST_F(TextListTest, MarksMatchingAndTheSelectionView)
{
    FillList({{QStringLiteral("äb"), QStringLiteral("x")},
              {QStringLiteral("scan"), QStringLiteral("SCAN")},
              {QStringLiteral("Äb"), QStringLiteral("ÄB")}});
    // The return value counts matching cells, not rows, so one row with two hits gives 2.
    EXPECT_EQ(MarkTextListRowsMatching(QStringLiteral("Scan")), 2); // two cells, one row
    EXPECT_EQ(CountMarkedTextListRows(), 1);
    EXPECT_EQ(TextList().CurrentRow(), 2);
    // Non-Latin letters compare as they are (no code-page folding).
    EXPECT_EQ(MarkTextListRowsMatching(QStringLiteral("ÄB")), 2);
    // In row 3 both cells match, since only the b differs in case. Row 1 starts with a small
    // umlaut, which is not taken as equal to the capital one.
    EXPECT_TRUE(IsTextListRowMarked(3));
    EXPECT_FALSE(IsTextListRowMarked(1));
    // While an output is running the search marks nothing and reports 0, even though row 1 has a
    // cell with this text.
    PaintFlags.OutputRunning = true;
    EXPECT_EQ(MarkTextListRowsMatching(QStringLiteral("x")), 0);
    PaintFlags.OutputRunning = false;

    MarkTextListRow(1);
    SetTextListSelectionView(true);
    EXPECT_TRUE(SelectionViewActive);
    // Rows 1 and 3 are shown, plus the header row. Row 2 is missing because the second search
    // replaced the marks of the first.
    ASSERT_EQ(TextList().RowCount(), 3);
    EXPECT_EQ(TextList().Cell(0, 1), "*1");
    // The second row of the view keeps the number it has in the full list. That number is how an
    // edit in the view finds its home row.
    EXPECT_EQ(TextList().Cell(0, 2), "*3");
    // A typed edit goes to the row it came from.
    SetTextListCell(2, 2, QStringLiteral("edited"));
    EXPECT_EQ(TLSaveList().Cell(2, 3), "edited");
    EXPECT_EQ(TLSaveList().Cell(2, 2), "SCAN");
    SetTextListSelectionView(false);
    EXPECT_FALSE(SelectionViewActive);
    EXPECT_EQ(TextList().RowCount(), 4);
    EXPECT_EQ(TextList().Cell(2, 3), "edited");

    SelectAllTextListRows();
    EXPECT_EQ(CountMarkedTextListRows(), 3);
    // Marking every row also turns the selection view on, and removing all marks turns it off
    // again.
    EXPECT_TRUE(SelectionViewActive);
    DeselectAllTextListRows();
    EXPECT_EQ(CountMarkedTextListRows(), 0);
    EXPECT_FALSE(SelectionViewActive);
}

TEST_F(TextListTest, CutAndPasteAboveTheCurrentRow)
{
    // The second text has a comma, a blank and quotes in it, the characters that would break a
    // clipboard line without proper quoting.
    FillList({{"a"}, {"b, \"q\""}, {"c"}, {"d"}, {"e"}, {"f"}});
    MarkTextListRow(2);
    MarkTextListRow(3);
    ASSERT_TRUE(CopyMarkedTextListRows(QStringLiteral("tlcut")));
    // Two marked rows make three clipboard entries.
    EXPECT_EQ(TextListClipboard().size(), 3);
    TextList().SetCurrentCell(1, 5);
    ASSERT_TRUE(PasteTextListRows());
    // Without b and c the row e moves up from 5 to 3, and the cut rows go in above it as rows 3
    // and 4. The target is followed by its row, not by the old number.
    EXPECT_EQ(Column(TextList(), 1), (QStringList{"a", "d", "b, \"q\"", "c", "e", "f"}));
    EXPECT_EQ(TextList().Cell(0, 3), "*3");
    EXPECT_EQ(TextList().Cell(0, 4), "*4");
    EXPECT_EQ(TLSaveList(), TextList());
    // The clipboard stays: the same rows can be pasted again.
    EXPECT_EQ(TextListClipboard().size(), 3);

    EXPECT_EQ(FromCommaText(ToCommaText({"", "a b", "x,y", "\"", "plain"})),
              (QStringList{"", "a b", "x,y", "\"", "plain"}));
}

// The paste rebuilds both grids, so a deletion that had missed the twin would show up here as a
// returning "b".
TEST_F(TextListTest, PasteAfterCopyDoesNotBringBackDeletedRows)
{
    FillList({{"a"}, {"b"}, {"c"}});
    DeleteTextListRow(2);
    MarkTextListRow(1);
    CopyMarkedTextListRows(QStringLiteral("tlcopy"));
    TextList().SetCurrentCell(1, 2);
    PasteTextListRows();
    EXPECT_EQ(Column(TextList(), 1), (QStringList{"a", "a", "c"}));
    EXPECT_EQ(TextList().Cell(0, 1), "1"); // the copied row unmarked, the pasted one marked
    EXPECT_EQ(TextList().Cell(0, 2), "*2");
}

TEST_F(TextListTest, DeletingEveryMarkedRowEndsWithOneEmptyRow)
{
    FillList({{"a"}, {"b"}, {"c"}});
    // This also switches the selection view on, so the deletion below starts from a view that
    // shows the complete list.
    SelectAllTextListRows();
    DeleteMarkedTextListRows();
    EXPECT_EQ(TextList().RowCount(), 2);
    EXPECT_TRUE(IsTextListEmpty());
    EXPECT_FALSE(AnyTextListRowMarked());

    // In the selection view only the marked rows of the whole list go.
    DeselectAllTextListRows();
    FillList({{"a"}, {"b"}, {"c"}, {"d"}});
    MarkTextListRow(2);
    MarkTextListRow(4);
    SetTextListSelectionView(true);
    DeleteMarkedTextListRows();
    SetTextListSelectionView(false);
    EXPECT_EQ(Column(TextList(), 1), (QStringList{"a", "c"}));
}

TEST_F(TextListTest, MarkedRowCountIsNotSixteenBits)
{
    TTextListGrid &g = TextList();
    // One header row and 70000 data rows; a 16-bit counter would wrap and report 70000 - 65536 =
    // 4464.
    g.SetSize(2, 70001);
    for (int r = 1; r < g.RowCount(); ++r)
        g.SetCell(0, r, QStringLiteral("*%1").arg(r));
    EXPECT_EQ(CountMarkedTextListRows(), 70000);
}

TEST_F(TextListTest, SortingByOneAndTwoColumnsDropsMarks)
{
    FillList({{"b", "2"}, {"A", "9"}, {"b", "1"}, {"a", "1"}});
    MarkTextListRow(2);
    SortTextListByColumn(1);
    EXPECT_EQ(Column(TextList(), 1), (QStringList{"A", "a", "b", "b"}));
    // A stood in row 2 and a in row 4, so A comes first; of the two b rows the one from row 1,
    // with 2, precedes the one from row 3.
    EXPECT_EQ(Column(TextList(), 2), (QStringList{"9", "1", "2", "1"})); // equal texts by row header
    EXPECT_EQ(TextList().Cell(0, 1), "1");
    EXPECT_FALSE(AnyTextListRowMarked());
    SortTextListByTwoColumns(1, 2);
    // A and a count as equal in the first column, so the second decides: 1 before 9. The same
    // holds for the two b rows, with 1 before 2.
    EXPECT_EQ(Column(TextList(), 2), (QStringList{"1", "9", "1", "2"}));
    EXPECT_EQ(TLSaveList(), TextList());
}

} // namespace
