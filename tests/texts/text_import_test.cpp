/*
 * Checks how imported lines reach the text list or the texts of a job. Input is prepared first: a
 * range of line numbers is parsed, one tab column can be taken out, and a quantity is split off
 * and turned into repeated lines. The result then goes into list cells, into the variable texts,
 * over the existing fixed texts, or into new texts. Line numbers count from 1 and a range includes
 * both ends. Lines and quantities in a header run in parallel, and fixed texts have their
 * Character objects rebuilt when their line changes.
 */
#include "texts_test_support.h"

#include "texts/text_import.h"

using namespace lx;

namespace {

// Adds helpers that put texts into the job of the base fixture and read their letters back.
class TextImportTest : public lx::test::TextsTest {
protected:
    // A text header of group g with the given lines (variable: flag bit 0,
    // else fixed: bit 1) and one character per letter of its first line.
    TBMObject &AddText(std::int32_t g, bool variable, const QStringList &lines)
    {
        auto h = std::make_unique<TBMObject>();
        h->Kind = ObjectKind::DataHeader;
        h->Group = g;
        h->GroupIndex = 0;
        // Include takes a bit number, not a mask.
        h->TextFlags.Include(variable ? 0 : 1);
        for (const QString &l : lines) {
            h->AddLine(l);
            // One quantity goes with one line; the import has to keep both lists the same length.
            h->AddQuantity(1);
        }
        // The reference is taken before the move, because h is empty afterwards while the object
        // lives on in the job.
        TBMObject &header = *h;
        job.AddObject(std::move(h));
        if (!variable)
            AddCharacterObjects(job, header);
        return header;
    }

    // Returns the letters in job order, so a comparison also checks their order. Indices are
    // appended to the caller's list, which is not cleared.
    QStringList CharactersOf(std::int32_t g, QList<int> *indices = nullptr) const
    {
        QStringList chars;
        for (int i = 0; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            if (o.Kind == ObjectKind::Character && o.Group == g) {
                chars << o.Lines.value(0);
                if (indices)
                    indices->append(o.GroupIndex);
            }
        }
        return chars;
    }
};

TEST_F(TextImportTest, RangeMustBeWholeNumbers)
{
    RangeProblem problem = RangeProblem::None;
    EXPECT_FALSE(ParseImportRange("x", "3", 10, &problem));
    EXPECT_EQ(problem, RangeProblem::NotANumber);
    EXPECT_FALSE(ParseImportRange("1", "2.5", 10, &problem));
    EXPECT_EQ(problem, RangeProblem::NotANumber);
    // Both ends are numbers, but 5 to 3 holds no line, which is reported differently from a bad
    // number.
    EXPECT_FALSE(ParseImportRange("5", "3", 10, &problem));
    EXPECT_EQ(problem, RangeProblem::Empty);
    // Lines past the end are not there to place.
    const auto r = ParseImportRange("2", "99", 4, &problem);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->From, 2);
    EXPECT_EQ(r->To, 4);
}

TEST_F(TextImportTest, TabColumns)
{
    EXPECT_EQ(TabFields("a\tb\tc"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(TabFields("a").size(), 1);
    // Columns count from 0. A line without the wanted column gives an empty string and is not
    // dropped, so line numbers still fit the range. The last line has three fields: empty, b4 and
    // empty.
    const QStringList lines = {"a1\tb1\tc1", "a2\tb2", "a3", "\tb4\t"};
    EXPECT_EQ(TakeTabColumn(lines, 1), QStringList({"b1", "b2", "", "b4"}));
    EXPECT_EQ(TakeTabColumn(lines, 0), QStringList({"a1", "a2", "a3", ""}));
    EXPECT_EQ(TakeTabColumn(lines, 2), QStringList({"c1", "", "", ""}));
    EXPECT_EQ(ImportModeForFileType(1), TextImportMode::AnsiLines);
    EXPECT_EQ(ImportModeForFileType(2), TextImportMode::UnicodeLines);
    EXPECT_EQ(ImportModeForFileType(3), TextImportMode::AnsiColumn);
    EXPECT_EQ(ImportModeForFileType(4), TextImportMode::UnicodeColumn);
    // A file type outside 1 to 4 is read as plain lines.
    EXPECT_EQ(ImportModeForFileType(5), TextImportMode::AnsiLines);
}

TEST_F(TextImportTest, InsertIntoTheTextListAtTheCurrentCell)
{
    FillList({{"x", "y"}, {"z", "w"}});
    // Column first, then row: this is the cell holding "y".
    TextList().SetCurrentCell(2, 1);
    InsertLinesIntoTextList({"a | b | c", "", "d"}, {1, 3}, " | ");
    // Header and two rows were there. The first line overwrites from the current cell, so "a"
    // replaces "y", and the other two lines get new rows below it. That makes five and moves "z"
    // down to row 4.
    EXPECT_EQ(TextList().RowCount(), 5);
    EXPECT_EQ(TextList().ColCount(), 5); // two columns appended for b and c
    EXPECT_EQ(TextList().Cell(1, 1), "x");
    EXPECT_EQ(TextList().Cell(2, 1), "a");
    EXPECT_EQ(TextList().Cell(4, 1), "c");
    EXPECT_EQ(TextList().Cell(2, 2), " "); // an empty line arrives as one blank
    EXPECT_EQ(TextList().Cell(2, 3), "d");
    EXPECT_EQ(TextList().Cell(1, 4), "z");
    // The second list has to receive the same change.
    EXPECT_EQ(TLSaveList().Cell(2, 3), "d");
}

TEST_F(TextImportTest, AppendRangeToTheTextList)
{
    FillList({{"x"}});
    TextList().SetCurrentCell(1, 1);
    AppendLinesToTextList({"1", "2", "3", "4", "5"}, {3, 5}, " | ");
    EXPECT_EQ(TextList().RowCount(), 7); // header, x, five new rows
    EXPECT_EQ(Column(TextList(), 1), QStringList({"x", "", "", "3", "4", "5"}));
}

TEST_F(TextImportTest, VariableTextsTakeTheParts)
{
    TBMObject &a = AddText(1, true, {"old a"});
    // A fixed text between the two variable ones: it must be passed over, so the second part goes
    // to b and not to this text.
    AddText(2, false, {"fix"});
    TBMObject &b = AddText(3, true, {"old b"});
    const QStringList lines = {"a1#b1#c1", "a2", "a3#b3"};
    FillVariableTexts(job, lines, {2, 3}, "#");
    EXPECT_EQ(a.Lines, QStringList({"old a", "a2", "a3"}));
    EXPECT_EQ(b.Lines, QStringList({"old b", "b3"}));
    EXPECT_EQ(b.Quantities, QStringList({"1", "1"}));

    // From line 1 the texts are emptied first.
    FillVariableTexts(job, lines, {1, 2}, "#");
    EXPECT_EQ(a.Lines, QStringList({"a1", "a2"}));
    EXPECT_EQ(b.Lines, QStringList({"b1"}));
    EXPECT_EQ(CountVariableTexts(job), 2);
    EXPECT_EQ(CountTextObjects(job), 3);
}

TEST_F(TextImportTest, ReplaceTextsRebuildsTheirCharacters)
{
    AddText(1, false, {"abc"});
    AddText(2, false, {"de"});
    ReplaceTexts(job, {"", "xyzw", "unused"}, {1, 3});
    QList<int> indices;
    EXPECT_EQ(CharactersOf(1), QStringList({" "}));
    EXPECT_EQ(CharactersOf(2, &indices), QStringList({"x", "y", "z", "w"}));
    EXPECT_EQ(indices, QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(CountTextObjects(job), 2); // the third line finds no text
}

TEST_F(TextImportTest, AppendedTextsCopyTheDefaultObject)
{
    TBMObject def;
    def.FontName = "Courier";
    def.Rotation = 450;
    AddText(1, false, {"a"});
    AppendTextObjects(job, {"no", "hi"}, {2, 2}, &def);
    const TBMObject *h = nullptr;
    // The new text's number is not known in advance, so it is found as the header that is not in
    // group 1.
    for (int i = 0; i < job.Count(); ++i)
        if (job.Items(i).Kind == ObjectKind::DataHeader && job.Items(i).Group != 1)
            h = &job.Items(i);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Lines, QStringList({"hi"}));
    EXPECT_EQ(h->FontName, "Courier");
    EXPECT_TRUE(h->TextFlags.Has(1));
    EXPECT_EQ(h->GroupIndex, 0);
    EXPECT_EQ(CharactersOf(h->Group), QStringList({"h", "i"}));
    for (int i = 0; i < job.Count(); ++i) {
        const TBMObject &c = job.Items(i);
        if (c.Kind == ObjectKind::Character && c.Group == h->Group) {
            // The letters take the font of the default object but not its rotation of 450.
            EXPECT_EQ(c.Rotation, 0);
            EXPECT_EQ(c.FontName, "Courier");
            EXPECT_EQ(c.Marked, 1);
        }
    }
}

TEST_F(TextImportTest, ClipboardQuantities)
{
    // The last number in the text is the quantity, and what follows it is dropped: "A5 Tür 12
    // Stück" gives 12 and not 5. The blank before the number stays with the text, leading zeros
    // stay in the quantity, and no number gives "0".
    struct Case {
        QString text, rest, quantity;
    } cases[] = {
        {"Schild 12", "Schild ", "12"},
        {"Schild", "Schild", "0"},
        {"A5 Tür 12 Stück", "A5 Tür ", "12"},
        {"007", "", "007"},
    };
    for (const Case &c : cases) {
        const TQuantitySplit s = SplitTrailingQuantity(c.text);
        EXPECT_EQ(s.Text, c.rest) << c.text.toStdString();
        EXPECT_EQ(s.Quantity, c.quantity) << c.text.toStdString();
    }

    auto lines = RepeatByQuantities({"Schild ", "Schild", "x"}, {"12", "0", "1"}, MaxImportLines);
    ASSERT_TRUE(lines);
    // 12 copies, none for the quantity 0, and one "x" make 13.
    EXPECT_EQ(lines->size(), 13);
    EXPECT_EQ(lines->count("Schild "), 12);
    EXPECT_EQ(lines->last(), "x");

    // A huge count is refused before anything is built; so is a non-number.
    int bad = 0;
    bool tooMany = false;
    EXPECT_FALSE(RepeatByQuantities({"a", "b"}, {"1", "999999999"}, MaxImportLines, &bad, &tooMany));
    // The position of the refused entry counts from 1.
    EXPECT_EQ(bad, 2);
    EXPECT_TRUE(tooMany);
    // Reset so that the next call has to show that a word is refused as no number and not as too
    // many lines.
    tooMany = false;
    EXPECT_FALSE(RepeatByQuantities({"a", "b"}, {"zwei", "1"}, MaxImportLines, &bad, &tooMany));
    EXPECT_EQ(bad, 1);
    EXPECT_FALSE(tooMany);
}

} // namespace
