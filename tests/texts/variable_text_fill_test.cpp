/*
 * Checks how rows of the text list become the lines and quantities of variable texts in a job, and
 * how column lists are kept and marked. FillList sets the rows, AddVariable puts an object with a
 * column list into the job, and ApplyTextListToJob, given first row, last row and leading label
 * count, rewrites the object in place. The fill works on the objects of the whole job, so several
 * column lists can be compared after one call. Job, options and text list are shared state: rows,
 * headers and options must be set before the fill that reads them.
 */
#include "texts_test_support.h"

#include "texts/column_list.h"
#include "texts/variable_text_fill.h"
#include "settings/global_counters.h"

using namespace lx;

namespace {

class VariableTextFillTest : public lx::test::TextsTest {
protected:
    // Builds a data header with flag 0 set, the flag that lets fills and header clicks treat it as
    // a variable text. An empty separator also switches separators off. The job owns the object;
    // the returned reference is valid until the job deletes it.
    TBMObject &AddVariable(const QString &columns, const QString &separator = QString())
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->TextFlags.Include(0);
        TColumnSettings s;
        s.Columns = columns;
        s.Separator = !separator.isEmpty();
        s.SeparatorText = separator;
        WriteColumnSettings(*o, s);
        // Taken before the move, because o is null once the job has the object.
        TBMObject &ref = *o;
        job.AddObject(std::move(o));
        return ref;
    }
};

TEST_F(VariableTextFillTest, PrefixStandsInFrontOfTheLineBuiltSoFar)
{
    FillList({{"a1", "b1"}, {"a2", "b2"}});
    // The item "1}P:" is column 1 with prefix "P:". Row 1 first gives "b1", then "b1-a1", and the
    // prefix goes in front of all of it: "P:b1-a1", not "b1-P:a1".
    TBMObject &o = AddVariable(QStringLiteral("2,1}P:"), QStringLiteral("-"));
    ApplyTextListToJob(job, 1, 2, 0);
    EXPECT_EQ(o.Lines, QStringList({"P:b1-a1", "P:b2-a2"}));
    EXPECT_EQ(o.Quantities, QStringList({"1", "1"}));
}

TEST_F(VariableTextFillTest, SuffixSeparatorAndEmptyCells)
{
    FillList({{"a1", "", "c1"}, {"", "b2", "c2"}});
    // "1{!" is column 1 with suffix "!". In row 1 the empty column 2 brings no separator either,
    // so "a1!" is followed by a single space and "c1". In row 2 nothing stands before "b2", so the
    // line has no leading space.
    TBMObject &o = AddVariable(QStringLiteral("1{!,2,3"), QStringLiteral(" "));
    ApplyTextListToJob(job, 1, 2, 0);
    // An empty cell adds nothing, not even its suffix.
    EXPECT_EQ(o.Lines, QStringList({"a1! c1", "b2 c2"}));
}

// Cells of every plain kind, with and without prefixes, lines of different
// lengths: a row of empty cells gives a null line, a cell with "@" or ":"
// but no field or command shows as it stands, a text field is expanded, a
// command cell shows its name or nothing.
TEST_F(VariableTextFillTest, PlainAndMarkedCellsInLinesOfEveryLength)
{
    FillList({{"a1", "b1", "c1"},
              {"", "", ""},
              {"mail@host", "x:y", "@#TEXT0_t#@"},
              {QString(40, QLatin1Char('w')), "", ":#labelend"},
              {"a5", ":#other", "c5"}});
    TBMObject &plain = AddVariable(QStringLiteral("1,2,3"), QStringLiteral("-"));
    TBMObject &prefixed = AddVariable(QStringLiteral("3,1}P,2{!"), QStringLiteral("-"));
    ApplyTextListToJob(job, 1, 5, 0);
    const QString w(40, QLatin1Char('w'));
    // Looked up in the language texts, as the cell shows a translated name and not the command
    // itself.
    const QString labelEnd = LanguagePropertyDialog().GetText(39403);
    // An unknown command differs from an empty cell: ":#other" shows nothing but still counts as a
    // cell, so its separators stay and row 5 reads "a5--c5". For the same reason the prefixed list
    // ends that row with "-!", separator and suffix around no text.
    EXPECT_EQ(plain.Lines, QStringList({"a1-b1-c1", QString(), "mail@host-x:y-t", w + "-" + labelEnd, "a5--c5"}));
    // Needs its own check, since a null QString compares equal to an empty one and the list
    // comparison above would accept both.
    EXPECT_TRUE(plain.Lines.at(1).isNull());
    EXPECT_EQ(prefixed.Lines,
              QStringList({"Pc1-a1-b1!", QString(), "Pt-mail@host-x:y!", "P" + labelEnd + "-" + w, "Pc5-a5-!"}));
    EXPECT_TRUE(prefixed.Lines.at(1).isNull());
}

// A cell that names a global counter goes into the line as fields, for
// each label's expansion to count; the words around it stay as fields
// too, so the line shows what the expanded cell would.
TEST_F(VariableTextFillTest, ACellWithAGlobalCounterKeepsItsFieldsForEveryLabel)
{
    // Set once for all cases. Each expects 41 again, so expanding a line must not leave the
    // counter advanced; one digit is a minimum width and does not cut the value.
    TGlobalCounterValues &counter = options.GlobalCounters[0];
    counter.Name = QStringLiteral("GLOBAL");
    counter.Loaded = true;
    counter.NoOfDigits = 1;
    counter.StoredValue = counter.RunningValue = 41;
    struct Case {
        const char *name;
        QString columns, separator;
        QStringList row;
        const char *shown;
    };
    const QString global = QStringLiteral("@#GLOBAL#@");
    const Case cases[] = {
        {"alone", QStringLiteral("1"), QString(), {global}, "41"},
        {"prefix and suffix", QStringLiteral("1}No. {!"), QString(), {global}, "No. 41!"},
        {"after a plain column", QStringLiteral("2,1"), QStringLiteral("-"), {global, QStringLiteral("b")}, "b-41"},
        {"before a plain column", QStringLiteral("1,2"), QStringLiteral("-"), {global, QStringLiteral("b")}, "41-b"},
        {"a prefix in front of both", QStringLiteral("2,1}P:"), QStringLiteral("-"), {global, QStringLiteral("b")},
         "P:b-41"},
        {"among fields", QStringLiteral("1"), QString(), {QStringLiteral("@#TEXT0_A#@@#GLOBAL#@@#TEXT0_Z#@")}, "A41Z"},
        {"an anchored run", QStringLiteral("1"), QString(), {QStringLiteral("@#AT1#@")}, "41"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Row 2 alone is applied, which gives one line. In the anchored case its cell has no
        // counter of its own and must pick up the field from row 1, so there row 1 holds the
        // counter instead of a copy of row 2.
        FillList({c.name == std::string("an anchored run") ? QStringList{global} : c.row, c.row});
        TBMObject &o = AddVariable(c.columns, c.separator);
        ApplyTextListToJob(job, 2, 2, 0);
        ASSERT_EQ(o.Lines.size(), 1);
        // The line must still carry the raw field; a fill that wrote "41" straight away would pass
        // the next check but fail here.
        EXPECT_TRUE(o.Lines.first().contains(global)) << o.Lines.first().toStdString();
        EXPECT_EQ(Expand(o.Lines.first()).toStdString(), c.shown);
        // Removes the object just appended, so that later fills do not work on it too. The
        // reference o is dangling from here on.
        job.DeleteObject(job.Count() - 1);
    }
}

TEST_F(VariableTextFillTest, ReversePrintOrderTakesTheRangeBackwards)
{
    options.ChangePrintOrder = true;
    FillList({{"r1"}, {"r2"}, {""}, {"r4"}, {"r5"}, {"r6"}, {"r7"}, {"r8"}});
    TBMObject &o = AddVariable(QStringLiteral("1"));
    ApplyTextListToJob(job, 1, 3, 0);
    // Row 3 is empty: line 1 keeps its empty text.
    EXPECT_EQ(o.Lines, QStringList({"", "r2", "r1"}));
    // A second fill replaces the three earlier lines instead of adding to them: rows 5 to 8 give
    // four lines, from row 8 down to row 5.
    ApplyTextListToJob(job, 5, 8, 0);
    EXPECT_EQ(o.Lines, QStringList({"r8", "r7", "r6", "r5"}));
}

TEST_F(VariableTextFillTest, LeadingLabelsComeFirstWithTheirQuantity)
{
    FillList({{"x"}, {"y"}});
    TBMObject &o = AddVariable(QStringLiteral("1"));
    // Two leading labels make one empty line with quantity 2, not two lines; the rows follow with
    // quantity 1.
    ApplyTextListToJob(job, 1, 2, 2);
    EXPECT_EQ(o.Lines, QStringList({"", "x", "y"}));
    EXPECT_EQ(o.Quantities, QStringList({"2", "1", "1"}));
}

TEST_F(VariableTextFillTest, HeaderReferencesAndInvalidLists)
{
    FillList({{"a", "b", "c"}});
    // Row 0 holds the column headers, and a leading "*" is the mark of a referenced column. Names
    // are matched without it: "@Last" finds column 3, while "@*Last" finds nothing and gives 0.
    TextList().SetCell(3, 0, QStringLiteral("*Last"));
    TBMObject &byName = AddVariable(QStringLiteral("@Last"));
    TBMObject &unknown = AddVariable(QStringLiteral("@Nobody"));
    TBMObject &invalid = AddVariable(QStringLiteral("x1"));
    invalid.Lines = {QStringLiteral("kept")};
    TBMObject &none = AddVariable(NoColumnsText());
    none.Lines = {QStringLiteral("kept too")};
    EXPECT_EQ(ResolveColumnReference(QStringLiteral("@Last")), 3);
    EXPECT_EQ(ResolveColumnReference(QStringLiteral("@*Last")), 0);
    EXPECT_EQ(ResolveColumnReference(QStringLiteral("2")), 2);
    ApplyTextListToJob(job, 1, 1, 0);
    EXPECT_EQ(byName.Lines, QStringList({"c"}));
    // An unknown name is still a well-formed list, so the object is filled, with an empty line for
    // the row. A malformed list or the no-columns text leaves the old lines alone.
    EXPECT_EQ(unknown.Lines, QStringList({""}));
    EXPECT_EQ(invalid.Lines, QStringList({"kept"}));
    EXPECT_EQ(none.Lines, QStringList({"kept too"}));
}

TEST_F(VariableTextFillTest, LineBreakSeparatorAndManualSeparators)
{
    FillList({{"a", "b"}});
    TBMObject &o = AddVariable(QStringLiteral("1,2"));
    TColumnSettings s = ReadColumnSettings(o);
    s.LineBreak = true;
    s.LineBreakText = QStringLiteral("\t");
    s.Separator = true;
    s.SeparatorText = QStringLiteral("|");
    WriteColumnSettings(o, s);
    ApplyTextListToJob(job, 1, 1, 0);
    EXPECT_EQ(o.Lines, QStringList({"a\tb"})); // line break wins over the separator
    // Manual separators switch off both the line break and the separator, although their texts
    // remain set, so the cells join directly.
    s.ManualSeparators = true;
    WriteColumnSettings(o, s);
    ApplyTextListToJob(job, 1, 1, 0);
    EXPECT_EQ(o.Lines, QStringList({"ab"}));
    // The fills must not alter the stored settings, and writing then reading them must keep the
    // fields that are not in use at the moment.
    EXPECT_EQ(ReadColumnSettings(o), s);
}

TEST_F(VariableTextFillTest, PdfPlaceholderTakesItsColumnAsList)
{
    FillList({{"a", "file.pdf"}});
    auto pdf = std::make_unique<TBMObject>();
    pdf->Kind = ObjectKind::DataHeader;
    pdf->FontType = FontKind::PdfPage;
    pdf->TextFlags.Include(1);
    // The object gets no column list here. The fill takes the column number from PDFData, writes
    // it to Name as the list "2" and reads the lines from that column.
    pdf->PDFData.FileNameSource = 2;
    pdf->PDFData.FileNameColumn = 2;
    TBMObject &ref = *pdf;
    job.AddObject(std::move(pdf));
    ApplyTextListToJob(job, 1, 1, 0);
    EXPECT_EQ(ref.Name, "2");
    EXPECT_EQ(ref.Lines, QStringList({"file.pdf"}));
    EXPECT_FALSE(ref.TextFlags.Has(0)); // a PDF object keeps its own kind
}

TEST_F(VariableTextFillTest, ColumnMarksFollowTheList)
{
    FillList({{"a", "b", "c"}});
    TextList().SetCell(2, 0, QStringLiteral("Name"));
    // Column 9 lies beyond the three filled ones; it must not stop columns 2 and 3 from being
    // marked.
    MarkReferencedTextListColumns(QStringLiteral("@Name,3,9"));
    EXPECT_FALSE(IsTextListColumnMarked(1));
    EXPECT_TRUE(IsTextListColumnMarked(2));
    EXPECT_TRUE(IsTextListColumnMarked(3));
    EXPECT_EQ(TextList().Cell(2, 0), "*Name");
    ClearTextListColumnMarks();
    for (int c = 1; c <= 3; ++c)
        EXPECT_FALSE(IsTextListColumnMarked(c)) << c;
    // A malformed list marks nothing.
    MarkReferencedTextListColumns(QStringLiteral("bad"));
    EXPECT_FALSE(IsTextListColumnMarked(1));
}

struct HeaderClickCase {
    const char *before;
    bool add;
    int column;
    const char *after; // "-" for the no-columns text
    bool linesCleared;
};

TEST_F(VariableTextFillTest, HeaderClicksAddAndRemoveOnlyTheClickedColumn)
{
    FillList({{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}});
    TextList().SetCell(2, 0, QStringLiteral("Two"));
    // Items are compared by the column they resolve to, not by their text: "12" does not count as
    // column 1, and "@Two" counts as column 2. Removing a column takes its prefix along, so
    // "@Two}x,1" becomes "1".
    const HeaderClickCase cases[] = {
        {"12", true, 1, "1,12", false},
        {"-", true, 3, "3", false},
        {"2,3", true, 3, "2,3", false},       // already listed: the list stays
        {"@Two", true, 2, "@Two", false},
        {"2,3,4", false, 3, "2,4", false},
        {"5", false, 3, "5", false},          // a one-item list keeps what was not clicked
        {"5", false, 5, "-", true},
        {"@Two}x,1", false, 2, "1", false},
    };
    for (const HeaderClickCase &c : cases) {
        TBMObject o;
        o.Kind = ObjectKind::DataHeader;
        o.TextFlags.Include(0);
        o.Name = QString::fromUtf8(c.before) == "-" ? NoColumnsText() : QString::fromUtf8(c.before);
        o.Lines = {QStringLiteral("line")};
        if (c.add)
            AddColumnToVariableText(&o, c.column);
        else
            RemoveColumnFromVariableText(&o, c.column);
        const QString want = QString::fromUtf8(c.after) == "-" ? NoColumnsText() : QString::fromUtf8(c.after);
        EXPECT_EQ(o.Name, want) << c.before << (c.add ? " + " : " - ") << c.column;
        EXPECT_EQ(o.Lines.isEmpty(), c.linesCleared) << c.before;
        // The marks show the new list.
        for (int col = 1; col <= 12; ++col) {
            // The expected marks come from the wanted list. SplitColumnItem strips prefix and
            // suffix first, since the bare reference is what can be resolved. Checking all 12
            // columns also catches marks left over from the case before.
            bool listed = false;
            if (want != NoColumnsText())
                for (const QString &item : want.split(','))
                    listed = listed || ResolveColumnReference(SplitColumnItem(item).Reference) == col;
            EXPECT_EQ(IsTextListColumnMarked(col), listed) << c.before << " column " << col;
        }
    }
    // No selected variable text: nothing happens.
    const QString header = TextList().Cell(4, 0);
    AddColumnToVariableText(nullptr, 4);
    EXPECT_EQ(TextList().Cell(4, 0), header);
    // This object is never given flag 0, so a click must leave its list alone.
    TBMObject fixed;
    fixed.Name = QStringLiteral("1");
    AddColumnToVariableText(&fixed, 4);
    EXPECT_EQ(fixed.Name, "1");
}

TEST_F(VariableTextFillTest, CopiesRepeatOrMultiplyAndGoAgain)
{
    FillList({{"a"}, {"b"}});
    TBMObject &o = AddVariable(QStringLiteral("1"));
    ApplyTextListToJob(job, 1, 2, 1);
    options.CopyCount = 3;
    options.PrintSortMode = 0;
    // Mode 0 repeats the rows as a block: the leading line once, then "a", "b" three times, 1 + 2
    // * 3 = 7 lines with their quantities unchanged.
    ExpandVariableTextCopies(job, true);
    EXPECT_EQ(o.Lines, QStringList({"", "a", "b", "a", "b", "a", "b"}));
    EXPECT_EQ(o.GetQuantity(1), 1);
    // Must bring back the three lines of the fill, or the next expansion would start from seven.
    RemoveVariableTextCopies(job);
    EXPECT_EQ(o.Lines, QStringList({"", "a", "b"}));
    options.PrintSortMode = 1;
    // Mode 1 keeps the lines and multiplies the quantities instead, 1 * 3 = 3, here for the
    // leading line as well.
    ExpandVariableTextCopies(job, false);
    EXPECT_EQ(o.Lines.size(), 3);
    EXPECT_EQ(o.Quantities, QStringList({"3", "3", "3"}));
}

} // namespace
