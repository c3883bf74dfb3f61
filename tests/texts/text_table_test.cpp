/*
 * Checks TTextTable, which shows the text objects of the current job as rows of five parallel
 * grids and writes the cells back to the objects. Load fills the cells from the job, SetCell and
 * EditCell change them, and StoreRows or Apply checks all cells before it writes the first one.
 * Lengths are whole numbers in the objects and appear in the cells divided by 100, so 1700 reads
 * 17.00. The job, the object selection and the language store are global, and the fixture sets
 * them up and resets them around each case. Later parts cover the arrangement on the plate,
 * marking several rows, the choice panels and the tool bar.
 */
#include <gtest/gtest.h>
#include <string>
#include <tuple>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/engraving_font_files.h"
#include "editor_test_job.h"
#include "i18n/language_table.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/number_field_check.h"
#include "settings/program_texts.h"
#include "texts/text_table.h"
#include "texts/variable_text_values.h"
#include "text_test_font.h"

namespace lx {
namespace {

namespace F = TextTableFlag;
using G = TextGrid;

// The separator as the table shows it between and behind the lines of a text, with its blanks.
const QString S = QStringLiteral(" | ");

// Each case gets an empty plate and a table that has not been loaded yet. A case adds its texts
// first and then calls Load.
class TextTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected captions, choice names and messages in the cases are German, so the
        // language has to be set before a table is loaded.
        test::UseProgramLanguage(LanguagePropertyDialog(), test::GermanLanguage);
        test::NewEditor(30000, 10000);
    }
    void TearDown() override
    {
        test::ResetEditor();
        // Folder and language index go back first, because reopening the language files has to
        // work with the restored values. Otherwise later tests would start with the words of this
        // fixture.
        LanguagePropertyDialog().PlainOptions().programFolder.clear();
        LanguagePropertyDialog().PlainOptions().languageIndex = EnglishLanguage;
        LanguagePropertyDialog().OpenLanguageFiles();
    }

    // A text header of group g with the lines (no characters), top left anchored at (x, y).
    TBMObject &AddText(std::int32_t group, const QStringList &lines, std::uint32_t flags = F::Fixed,
                       std::int32_t size = 1000, std::int32_t y = 0)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->Group = group;
        o->GroupIndex = 0;
        o->TextFlags.Bits = flags;
        o->Lines = lines;
        // Lines and quantities run in parallel, one count for each line.
        for (int i = 0; i < lines.size(); ++i)
            o->Quantities << QStringLiteral("1");
        o->Size = size;
        o->Height = size;
        o->Width = 10000;
        o->AnchorPos = 1;
        o->AnchorX = 1000;
        o->AnchorY = y;
        // The bounds are derived from anchor, width and height, so this comes after all of them
        // are set.
        o->BoundsFromAnchor();
        // Taken before the move, because the pointer is empty afterwards. The object itself stays
        // where it is on the heap, so cases can keep the reference while the job owns it.
        TBMObject &ref = *o;
        CurrentJob->AddObject(std::move(o));
        return ref;
    }

    void SetMargins(std::int32_t m)
    {
        TBMObject &plate = CurrentJob->Plate();
        plate.UXL = plate.UXR = plate.UYL = plate.UYR = m;
        // The plate keeps the sum of two opposite margins in fields of its own. The placement
        // reads these, so they have to be set along with the single margins.
        plate.SpareInt1 = plate.SpareInt2 = 2 * m;
    }

    int CharacterCount(std::int32_t group) const
    {
        int n = 0;
        // Starts at 1, since item 0 is the plate.
        for (int i = 1; i < CurrentJob->Count(); ++i)
            n += CurrentJob->Items(i).Kind == ObjectKind::Character && CurrentJob->Items(i).Group == group;
        return n;
    }

    TTextTable table;
};

// ---- rows, columns and write-back ----

TEST_F(TextTableTest, AJobWithoutTextsShowsOneEmptyRowAndADisabledTextGrid)
{
    // An object that is no text, to show that the table counts texts and not the objects of the
    // job.
    auto picture = std::make_unique<TBMObject>();
    picture->Kind = ObjectKind::Picture;
    CurrentJob->AddObject(std::move(picture));
    table.Load();
    EXPECT_EQ(table.TextCount, 0);
    EXPECT_EQ(table.RowCount(), 2);
    // The single data row only carries the message, so the grid is closed to typing and a click on
    // it opens no panel.
    EXPECT_FALSE(table.TextGridEnabled);
    EXPECT_EQ(table.Cell(G::Text, 1, 1), QStringLiteral("Kein Textobjekt vorhanden !"));
    for (G g : {G::Layout, G::Parameter, G::Effects, G::Arc})
        for (int c = 0; c < TextGridColumnCount(g); ++c)
            EXPECT_TRUE(table.Cell(g, c, 1).isEmpty()) << int(g) << "/" << c;
    EXPECT_EQ(table.Cell(G::Parameter, 1, 0), QStringLiteral("Tiefe"));
    // Nothing to write and nothing to select.
    EXPECT_TRUE(table.StoreRows());
    EXPECT_EQ(table.SelectCell(G::Text, 1, 1), ChoicePanel::None);
}

TEST_F(TextTableTest, TheFirstMarkedTextIsTheRowAndOnlyItsGroupStaysMarked)
{
    AddText(1, {"eins"});
    TBMObject &second = AddText(2, {"zwei"});
    TBMObject &third = AddText(3, {"drei"});
    // Two marked texts, so the case can tell the first one in job order from the last.
    second.Marked = 1;
    third.Marked = 1;
    table.Load();
    EXPECT_EQ(table.TextCount, 3);
    EXPECT_EQ(table.CurrentRow, 2);
    EXPECT_EQ(table.ScrollRow, 2);
    EXPECT_EQ(second.Marked, 1);
    // Loading changes the job as well: the mark of the third text is taken off its object.
    EXPECT_EQ(third.Marked, 0);
    EXPECT_EQ(table.Cell(G::Text, 0, 3), QStringLiteral("3"));
}

TEST_F(TextTableTest, AFixedTextShowsItsLinesWithSeparatorsAndStoresThemAsCharacters)
{
    AddText(1, {"AB", "C"});
    table.Load();
    EXPECT_EQ(table.Cell(G::Text, 1, 1), "AB" + S + "C" + S);
    ASSERT_TRUE(table.StoreRows());
    // SelectTextGroup takes the row number in the table and returns the header object of that
    // text.
    const TBMObject &h = *ObjectSelection->SelectTextGroup(1);
    EXPECT_EQ(h.Lines, QStringList({"AB", "C"}));
    EXPECT_EQ(CharacterCount(1), 3);
    std::vector<std::int32_t> numbers;
    QString letters;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::Character) {
            numbers.push_back(CurrentJob->Items(i).GroupIndex);
            letters += CurrentJob->Items(i).Lines.at(0);
        }
    // The numbers run on across the line break: A and B of the first line are 1 and 2, C of the
    // second is 3.
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(letters, QStringLiteral("ABC"));
    // Two separators in a row give an empty line; an empty cell one empty line.
    const struct {
        // A separator behind the last line is optional: "X" gives one line here, just as the shown
        // form with its closing separator does.
        QString cell;
        QStringList lines;
    } cases[] = {{"A" + S + S + "B", {"A", "", "B"}}, {"", {""}}, {"X", {"X"}}};
    for (const auto &c : cases) {
        ASSERT_TRUE(table.EditCell(G::Text, 1, 1, c.cell));
        EXPECT_EQ(ObjectSelection->SelectTextGroup(1)->Lines, c.lines) << c.cell.toStdString();
    }
}

// The frame holds the first line and two more at 1.2 times the line height, 3.4 line heights in
// all. 1700 / 3.4 = 500 gives the 5.00 in the text grid, and a typed 6.00 gives 600 * 3.4 = 2040
// for the frame.
TEST_F(TextTableTest, AVerticallyFittedTextShowsItsLineHeightAndCouplesBothHeights)
{
    TBMObject &t = AddText(1, {"a", "b", "c"}, F::Fixed | F::StretchY | F::LimitY);
    t.LineSpacing = 1.2;
    t.Height = 1700;
    table.Load();
    EXPECT_EQ(table.Cell(G::Text, 3, 1), QStringLiteral("5.00"));
    EXPECT_EQ(table.Cell(G::Layout, 2, 1), QStringLiteral("17.00"));
    ASSERT_TRUE(table.EditCell(G::Text, 3, 1, QStringLiteral("6.00")));
    EXPECT_EQ(table.Cell(G::Layout, 2, 1), QStringLiteral("20.40"));
    EXPECT_EQ(t.Size, 600);
    EXPECT_EQ(t.Height, 2040);
}

TEST_F(TextTableTest, AVariableTextIsPaddedUpToThePlateNumber)
{
    // A variable text has one value for each plate instead of fixed lines. With two values, plate
    // 4 has none yet and its cell starts out empty.
    TBMObject &v = AddText(1, {"eins", "zwei"}, F::Variable);
    table.PlateNumber = 4;
    table.Load();
    EXPECT_TRUE(table.Cell(G::Text, 1, 1).isEmpty());
    EXPECT_EQ(table.Cell(G::Text, 4, 1), QStringLiteral("variabel"));
    ASSERT_TRUE(table.EditCell(G::Text, 1, 1, QStringLiteral("vier")));
    // The value goes to position 4 and the gap at 3 is filled with an empty line. The quantities
    // grow along with it, each new one set to 1.
    EXPECT_EQ(v.Lines, QStringList({"eins", "zwei", "", "vier"}));
    EXPECT_EQ(v.Quantities, QStringList({"1", "1", "1", "1"}));
    // The values of a variable text stay in its header; no character objects are made for them.
    EXPECT_EQ(CharacterCount(1), 0);
    table.PlateNumber = 2;
    table.Load();
    EXPECT_EQ(table.Cell(G::Text, 1, 1), QStringLiteral("zwei"));
}

TEST_F(TextTableTest, EngravingParametersAreStoredByTheirCells)
{
    TBMObject &normal = AddText(1, {"a"});
    TBMObject &cutOut = AddText(2, {"b"});
    // Mode 3 is the cut-out. Its depth cell stands for BTHICKNESS, so DEPTH gets a value of its
    // own here to show that the write-back leaves it alone.
    cutOut.EngraveMode = 3;
    cutOut.EngraveParams.BTHICKNESS = 300;
    cutOut.EngraveParams.DEPTH = 7;
    table.Load();
    EXPECT_EQ(table.Cell(G::Parameter, 1, 2), QStringLiteral("3.00")) << "a cut-out shows its thickness";
    const struct {
        const char *depth;
        const char *pass;
        // Several passes are needed only when the depth is greater than the depth of one pass.
        // Equal values, as in the second case, or a deeper pass give 0.
        std::uint8_t multiPass;
    } cases[] = {{"0.30", "0.10", 1}, {"0.30", "0.30", 0}, {"0.10", "0.30", 0}};
    for (const auto &c : cases) {
        // Both rows get the same cells, so the normal text and the cut-out can be compared after a
        // single write-back.
        for (int row : {1, 2}) {
            table.SetCell(G::Parameter, 1, row, QLatin1String(c.depth));
            table.SetCell(G::Parameter, 2, row, QLatin1String(c.pass));
        }
        ASSERT_TRUE(table.StoreRows());
        EXPECT_EQ(normal.MultiPass, c.multiPass) << c.depth << " " << c.pass;
        // Works out the expected number from the digit behind the point: "0.30" has 3 there, which
        // makes 30. It suits only texts of the form 0.d0.
        EXPECT_EQ(normal.EngraveParams.DEPTH, 10 * (c.depth[2] - '0'));
        EXPECT_EQ(cutOut.EngraveParams.BTHICKNESS, normal.EngraveParams.DEPTH);
        EXPECT_EQ(cutOut.EngraveParams.DEPTH, 7) << "the depth of a cut-out stays";
        EXPECT_EQ(normal.EngraveParams.BGDEPTH, 10 * (c.pass[2] - '0'));
    }
    // Cleaning and pause by their names, German and the panels' captions.
    table.SetCell(G::Parameter, 3, 1, QStringLiteral("ja"));
    // Two different names lead to mode 2, and the list ends with an empty cell, which leaves 2 as
    // well.
    const struct {
        QString cell;
        std::uint8_t mode;
    } pauses[] = {{"keine", 0}, {"immer", 1}, {"vor letztem", 2}, {"vor Reinigung", 2}, {"", 2}};
    for (const auto &p : pauses) {
        table.SetCell(G::Parameter, 5, 1, p.cell);
        ASSERT_TRUE(table.StoreRows());
        EXPECT_EQ(normal.PauseMode, p.mode) << p.cell.toStdString();
        EXPECT_EQ(normal.CleaningPass, 1);
    }
}

TEST_F(TextTableTest, PauseAndCleaningSurviveTheWriteBackInEnglish)
{
    // A language store of its own, handed to a table of its own. The global store stays German, so
    // the words read back can only match if the table uses the store it was given.
    TLanguagePropertyDialog english;
    test::UseProgramLanguage(english, EnglishLanguage);
    TTextTable t(english);
    TBMObject &o = AddText(1, {"a"});
    o.PauseMode = 1;
    o.CleaningPass = 1;
    t.Load();
    EXPECT_EQ(t.Cell(G::Parameter, 5, 1), QStringLiteral("always"));
    EXPECT_EQ(t.Cell(G::Parameter, 3, 1), QStringLiteral("yes"));
    // Nothing was typed, so this write-back reads the English words the table itself put into the
    // cells. If they were compared with the German names, both choices would be lost.
    ASSERT_TRUE(t.StoreRows());
    EXPECT_EQ(o.PauseMode, 1);
    EXPECT_EQ(o.CleaningPass, 1);
    for (int mode : {0, 1, 2}) {
        // The choice goes into the cell of the current row, which is row 1 after loading; the
        // object follows at the write-back.
        t.ChoosePause(mode);
        t.ChooseCleaning(mode == 1);
        ASSERT_TRUE(t.StoreRows());
        EXPECT_EQ(o.PauseMode, mode);
        EXPECT_EQ(o.CleaningPass, mode == 1 ? 1 : 0);
    }
}

// A language switch while the table is loaded changes its words, never
// what its cells choose: the write-back in each language reads the same
// choices, among them the ones only the cells hold until then.
TEST_F(TextTableTest, ALanguageSwitchKeepsEveryChoiceTheCellsHold)
{
    // Alignment, anchor and mirroring are set in the object before loading, while cleaning and
    // pause are chosen afterwards and exist only in the cells. The switch has to carry over both
    // kinds.
    TBMObject &o = AddText(1, {"a"}, F::Fixed | F::Right);
    o.AnchorPos = 6;
    o.MirrorFlags = 2;
    table.Load();
    table.ChooseCleaning(true);
    table.ChoosePause(1);
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    const int italian = 5;
    // The first switch happens before any write-back, so the two choices held only by the cells
    // must survive it untouched. The round ends with German, the language the case started with.
    for (const int language : {italian, SwedishLanguage, test::GermanLanguage}) {
        store.PlainOptions().languageIndex = language;
        // The table is not loaded again. It has to exchange its words in response to this call
        // alone.
        store.ApplyLanguage();
        const std::string name = "language " + std::to_string(language);
        // The expected words come from the store itself, cut to 15 or 10 characters like the
        // cells. The last entry is a row number, which no language changes.
        const struct {
            G grid;
            int column;
            QString shown;
        } cells[] = {
            {G::Parameter, 3, store.GetText(1032)},
            {G::Parameter, 5, store.GetText(1034)},
            {G::Layout, 5, store.GetText(130).left(15)},
            {G::Layout, 6, store.GetText(136).left(15)},
            {G::Effects, 3, store.GetText(1024)},
            {G::Text, 4, store.GetText(205).left(10)},
            {G::Parameter, 0, QString::number(1)},
        };
        for (const auto &c : cells)
            EXPECT_EQ(table.Cell(c.grid, c.column, 1), c.shown) << name << " column " << c.column;
        EXPECT_EQ(table.Cell(G::Parameter, 3, 0), store.GetText(149)) << name << " the column title";
        // Writing back after each switch shows that the new words are also understood, not merely
        // displayed.
        ASSERT_TRUE(table.StoreRows()) << name;
        EXPECT_EQ(o.CleaningPass, 1) << name;
        EXPECT_EQ(o.PauseMode, 1) << name;
        EXPECT_EQ(o.AnchorPos, 6) << name;
        EXPECT_EQ(o.TextFlags.Bits & F::AlignMask, F::Right) << name;
        EXPECT_EQ(o.MirrorFlags, 2) << name;
    }
    // A name the table does not know stays as typed.
    table.SetCell(G::Parameter, 5, 1, QStringLiteral("irgendwann"));
    // The unknown pause name set just before has no counterpart in another language. Dropping it
    // during the switch would lose what the user typed.
    store.PlainOptions().languageIndex = italian;
    store.ApplyLanguage();
    EXPECT_EQ(table.Cell(G::Parameter, 5, 1), QStringLiteral("irgendwann"));
}

// The two columns treat an unknown name differently: the anchor keeps its stored value 3, while
// the alignment falls back to block although the text was left-aligned.
TEST_F(TextTableTest, UnknownNamesKeepTheAnchorAndMakeTheTextBlockAligned)
{
    TBMObject &t = AddText(1, {"a"}, F::Fixed | F::Left);
    t.AnchorPos = 3;
    table.Load();
    EXPECT_EQ(table.Cell(G::Layout, 5, 1), QStringLiteral("ObenRechts"));
    EXPECT_EQ(table.Cell(G::Layout, 6, 1), QStringLiteral("linksbündig"));
    table.SetCell(G::Layout, 5, 1, QStringLiteral("irgendwo"));
    table.SetCell(G::Layout, 6, 1, QStringLiteral("schief"));
    ASSERT_TRUE(table.StoreRows());
    EXPECT_EQ(t.AnchorPos, 3);
    EXPECT_EQ(t.TextFlags.Bits & F::AlignMask, F::Block);
    table.SetCell(G::Layout, 5, 1, QStringLiteral("MitteRechts"));
    table.SetCell(G::Layout, 6, 1, QStringLiteral("zentriert"));
    ASSERT_TRUE(table.StoreRows());
    EXPECT_EQ(t.AnchorPos, 6);
    EXPECT_EQ(t.TextFlags.Bits & F::AlignMask, F::Centred);
}

TEST_F(TextTableTest, PlateNumberButtonsStopAtOneAndRefuseBadNumbers)
{
    TBMObject &v = AddText(1, {"eins", "zwei"}, F::Variable);
    table.Load();
    // Going back from plate 1 succeeds without moving, and the values stay as they were.
    ASSERT_TRUE(table.PreviousPlate());
    EXPECT_EQ(table.PlateNumber, 1);
    EXPECT_EQ(v.Lines, QStringList({"eins", "zwei"}));
    ASSERT_TRUE(table.NextPlate());
    EXPECT_EQ(table.PlateNumber, 2);
    EXPECT_EQ(table.Cell(G::Text, 1, 1), QStringLiteral("zwei"));
    // Letters, zero, a negative number, a fraction and an empty field each give a message, and the
    // plate number stays at 2.
    for (const char *bad : {"x", "0", "-1", "2.5", ""}) {
        const QString message = table.SetPlateNumberText(QLatin1String(bad));
        EXPECT_FALSE(message.isEmpty()) << bad;
        EXPECT_EQ(table.PlateNumber, 2) << bad;
    }
    // Blanks around the number are allowed. An empty message means that the number was accepted,
    // and the cells then show that plate at once.
    EXPECT_TRUE(table.SetPlateNumberText(QStringLiteral(" 1 ")).isEmpty());
    EXPECT_EQ(table.PlateNumber, 1);
    EXPECT_EQ(table.Cell(G::Text, 1, 1), QStringLiteral("eins"));
}

TEST_F(TextTableTest, ACellThatIsNoNumberWritesNothingAndNamesItsPlace)
{
    // Fitted: the frame keeps the width it is given.
    TBMObject &first = AddText(1, {"alt"}, F::Fixed | F::StretchX);
    TBMObject &second = AddText(2, {"zwei"});
    table.Load();
    // Valid changes wait in row 1 while row 2 holds the bad cell. Writing row by row without
    // checking first would store them before the error is found.
    table.SetCell(G::Text, 1, 1, QStringLiteral("neu"));
    table.SetCell(G::Layout, 1, 1, QStringLiteral("55"));
    // Letters, an empty cell, a number with two commas and one far out of range. The arc cells
    // belong to the effects page, so their message names that page.
    const struct {
        G grid;
        int column;
        const char *text;
        const char *page;
        const char *header;
    } cases[] = {
        {G::Effects, 1, "abc", "Effekte", "Drehung"},
        {G::Arc, 4, "", "Effekte", "Ende"},
        {G::Parameter, 2, "1,2,3", "Gravurparameter", "Durchlauftiefe"},
        {G::Layout, 3, "9e99", "Textlayout", "X-Achse"},
    };
    for (const auto &c : cases) {
        // Kept so the loop can repair the cell at the end, leaving one bad cell for each round.
        const QString before = table.Cell(c.grid, c.column, 2);
        table.SetCell(c.grid, c.column, 2, QLatin1String(c.text));
        std::optional<TTextTableCellError> error;
        EXPECT_FALSE(table.StoreRows(&error)) << c.text;
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Row, 2);
        EXPECT_EQ(error->Column, c.column);
        EXPECT_TRUE(error->Message.contains(QString::fromUtf8(c.page))) << error->Message.toStdString();
        EXPECT_TRUE(error->Message.contains(QString::fromUtf8(c.header))) << error->Message.toStdString();
        EXPECT_EQ(first.Lines, QStringList({"alt"})) << "the rows before are not written either";
        EXPECT_EQ(first.Width, 10000);
        EXPECT_EQ(CharacterCount(1), 0);
        // Apply is refused the same way and keeps the job's settings.
        EXPECT_EQ(table.Apply(&error), TTextTable::ApplyResult::Refused);
        // Apply also passes on settings of the whole job, and those must not change when a cell is
        // refused.
        EXPECT_EQ(CurrentJob->CondensingMode, 0);
        table.SetCell(c.grid, c.column, 2, before);
    }
    // With the last bad cell repaired, the changes that waited in row 1 since the start go through
    // together: the text, and 55 as a width of 5500.
    EXPECT_TRUE(table.StoreRows());
    EXPECT_EQ(first.Lines, QStringList({"neu"}));
    EXPECT_EQ(first.Width, 5500);
    EXPECT_EQ(second.Lines, QStringList({"zwei"}));
}

TEST_F(TextTableTest, ApplyOnALockedJobWritesNothing)
{
    TBMObject &t = AddText(1, {"alt"});
    CurrentJob->PasswordProtected = 1;
    table.Load();
    table.SetCell(G::Text, 1, 1, QStringLiteral("neu"));
    table.TextFitMode = 2;
    // The lock stops both the cells and the fit setting, so the mode chosen above does not reach
    // the job.
    EXPECT_EQ(table.Apply(), TTextTable::ApplyResult::Locked);
    EXPECT_EQ(t.Lines, QStringList({"alt"}));
    EXPECT_EQ(CurrentJob->CondensingMode, 0);
    CurrentJob->PasswordProtected = 0;
    table.TextFitMode = 0;
    // The typed text was still in the cell, so it is stored once the lock is gone, without being
    // typed again.
    EXPECT_EQ(table.Apply(), TTextTable::ApplyResult::Done);
    EXPECT_EQ(t.Lines, QStringList({"neu"}));
}

TEST_F(TextTableTest, AddedAndDeletedRows)
{
    TBMObject &plate = CurrentJob->Plate();
    // A new text gets the plate width less this margin sum: 30000 - 1000 = 29000, shown as 290.00.
    plate.SpareInt1 = 1000;
    // Height and depth of a new text come from the default object: 700 as its height, 20 as the
    // 0.20 in its depth cell.
    DefaultObject->Size = 700;
    DefaultObject->EngraveParams.DEPTH = 20;
    AddText(1, {"a"});
    AddText(2, {"b"});
    table.Load();
    table.AddRow();
    EXPECT_EQ(table.TextCount, 3);
    EXPECT_EQ(table.CurrentRow, 3);
    EXPECT_TRUE(table.Cell(G::Text, 1, 3).isEmpty());
    EXPECT_EQ(table.Cell(G::Layout, 1, 3), QStringLiteral("290.00"));
    EXPECT_EQ(table.Cell(G::Parameter, 1, 3), QStringLiteral("0.20"));
    const TBMObject *added = ObjectSelection->SelectTextGroup(3);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Group, 3);
    EXPECT_EQ(added->Height, 700);
    EXPECT_EQ(added->TextFlags.Bits & (F::Variable | F::Fixed), F::Fixed);
    // Deleting the middle row keeps the row number.
    table.CurrentRow = 2;
    // Rows close up but groups keep their numbers, so row 2 shows group 3 afterwards. Row number
    // and group number must not be mixed up from here on.
    table.DeleteRow();
    EXPECT_EQ(table.TextCount, 2);
    EXPECT_EQ(table.CurrentRow, 2);
    EXPECT_EQ(ObjectSelection->SelectTextGroup(2)->Group, 3);
    // The last row: the one before it.
    table.DeleteRow();
    EXPECT_EQ(table.TextCount, 1);
    EXPECT_EQ(table.CurrentRow, 1);
    // Removing the last text brings back the message row of an empty table.
    table.DeleteRow();
    EXPECT_EQ(table.TextCount, 0);
    EXPECT_EQ(table.Cell(G::Text, 1, 1), QStringLiteral("Kein Textobjekt vorhanden !"));
    // The first row of an empty table.
    table.AddRow();
    // The new text takes the place of the message row instead of following it, so there is still
    // one header row and one data row.
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.TextCount, 1);
}

// The characters of group g in job order.
std::vector<const TBMObject *> CharactersOf(std::int32_t group)
{
    // The pointers hold only until the next write-back, which makes the characters again. Fetch a
    // new list after each change.
    std::vector<const TBMObject *> out;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::Character && CurrentJob->Items(i).Group == group)
            out.push_back(&CurrentJob->Items(i));
    return out;
}

// Every character at a place of its own, no character with its header's
// bounds, and all inside the header's frame.
void ExpectLaidOut(const TBMObject &header, std::size_t count, const char *when)
{
    const std::vector<const TBMObject *> chars = CharactersOf(header.Group);
    // A fatal check in a helper leaves only the helper, not the calling case. It guards the loop
    // below from running over a wrong number of characters.
    ASSERT_EQ(chars.size(), count) << when;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const TBMObject &c = *chars[k];
        // Character objects start as copies of their header, so bounds equal to the header's mean
        // that the layout step did not run for them.
        EXPECT_FALSE(c.XL == header.XL && c.XR == header.XR && c.YL == header.YL && c.YR == header.YR)
            << when << ": character " << k + 1 << " has its header's bounds";
        if (k > 0) {
            // Expects each character to start further right than the one before, which suits texts
            // of one line; a line break would move back to the left.
            EXPECT_GT(c.XL, chars[k - 1]->XL) << when << ": character " << k + 1 << " not right of the one before";
        }
        EXPECT_LT(c.XL, c.XR) << when;
    }
}

TEST_F(TextTableTest, WhatIsWrittenIsLaidOutAtOnce)
{
    // The laid out widths depend on the font, so the case brings its own instead of relying on
    // what the machine has. The variable stays alive to the end, as its file is read from this
    // path.
    auto font = test::InstallTestFont();
    ReadEngravingFontFiles(font->path());
    TBMObject &t = AddText(1, {"A"}, F::Fixed, 1000, 2000);
    t.FontName = QLatin1String(test::TestFontName);
    t.LineSpacing = 1.0;
    t.CharSpacing = 1.0;
    table.Load();
    // A typed text: seven characters side by side, not seven copies of the header.
    ASSERT_TRUE(table.EditCell(G::Text, 1, 1, QStringLiteral("ABC CBA")));
    // Seven counts the blank in the middle, which gets a character object too.
    ExpectLaidOut(t, 7, "after typing");
    // A typed height lays the text out again at its new size.
    const std::int32_t before = CharactersOf(1).back()->XR;
    ASSERT_TRUE(table.EditCell(G::Text, 3, 1, QStringLiteral("20.00")));
    ExpectLaidOut(t, 7, "after a new height");
    // The height went from 10.00 to 20.00, so the last character has to end further right. Its
    // earlier edge was kept as a plain number because the character itself was replaced.
    EXPECT_GT(CharactersOf(1).back()->XR, before);
    // Cleaned separators: the characters follow the cleaned lines at once.
    t.Lines = QStringList{S + "AB" + S};
    // The uncleaned line was put into the object directly, past the cells, so this also shows that
    // the cleaning works on the lines of the objects.
    table.CleanSeparators();
    EXPECT_EQ(t.Lines, QStringList{"AB"});
    ExpectLaidOut(t, 2, "after cleaning");
    // Apply lays everything out as well.
    table.SetCell(G::Text, 1, 1, QStringLiteral("CAB"));
    table.TextFitMode = 0;
    ASSERT_EQ(table.Apply(), TTextTable::ApplyResult::Done);
    ExpectLaidOut(t, 3, "after Apply");
    // Fonts and measured widths are kept outside the fixture, so they are dropped here before
    // another test measures text.
    ForgetEngravingFontFiles();
    test::ResetTextMeasuring();
}

TEST_F(TextTableTest, ImpossibleNumbersAreRefusedByPageRowAndColumnAndChangeNothing)
{
    TBMObject &first = AddText(1, {"eins"});
    TBMObject &second = AddText(2, {"zwei"});
    table.Load();
    // 0.004 is positive as typed but comes to 0 in hundredths, so it is refused like a plain 0.
    // 99999999 would be 9999999900 in hundredths, too much for a 32-bit number, and counts as no
    // valid number.
    const struct {
        G grid;
        int column;
        const char *text;
        const char *page;
        const char *header;
        const char *says;
    } cases[] = {
        {G::Text, 3, "-5", "Texte", "Höhe", "größer als 0"},
        {G::Text, 3, "0", "Texte", "Höhe", "größer als 0"},
        {G::Text, 3, "0.004", "Texte", "Höhe", "größer als 0"},
        {G::Layout, 1, "0", "Textlayout", "Breite", "größer als 0"},
        {G::Layout, 1, "-100", "Textlayout", "Breite", "größer als 0"},
        {G::Layout, 2, "0.00", "Textlayout", "Hoehe", "größer als 0"},
        {G::Parameter, 1, "-1", "Gravurparameter", "Tiefe", "nicht negativ"},
        {G::Parameter, 2, "-0.1", "Gravurparameter", "Durchlauftiefe", "nicht negativ"},
        {G::Parameter, 4, "-2", "Gravurparameter", "Reinigungstiefe", "nicht negativ"},
        {G::Arc, 0, "-10", "Effekte", "Radius", "nicht negativ"},
        {G::Layout, 2, "99999999", "Textlayout", "Hoehe", "keine gültige Zahl"},
    };
    // Turns the values a refused edit might touch into one text for each object, the plate and
    // characters included, so a single comparison covers the whole job. An added or removed object
    // shows up as a different length.
    const auto snapshot = [] {
        QStringList out;
        for (int i = 0; i < CurrentJob->Count(); ++i) {
            const TBMObject &o = CurrentJob->Items(i);
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(int(o.Kind))
                       .arg(o.Size)
                       .arg(o.Height)
                       .arg(o.Width)
                       .arg(o.XL)
                       .arg(o.YR)
                       .arg(o.EngraveParams.DEPTH)
                       .arg(o.Radius)
                       .arg(o.Lines.join(u'/'));
        }
        return out;
    };
    const QStringList before = snapshot();
    for (const auto &c : cases) {
        const QString kept = table.Cell(c.grid, c.column, 2);
        std::optional<TTextTableCellError> error;
        // A valid change in row 1 that waits along with the bad cell in row 2. If it turned up in
        // the snapshot, something would have been written before the check was complete.
        table.SetCell(G::Text, 1, 1, QStringLiteral("geändert"));
        // Typed into the grid (the text and layout grids write at once, the
        // others at the next write-back), and once more on Apply.
        const bool atOnce = c.grid == G::Text || c.grid == G::Layout;
        // For the text and layout grids the edit includes the write-back and fails at once. In the
        // other grids it only changes the cell, so it succeeds and leaves no error yet.
        EXPECT_EQ(table.EditCell(c.grid, c.column, 2, QLatin1String(c.text), &error), !atOnce) << c.text;
        EXPECT_EQ(snapshot(), before) << c.text;
        // Pass 0 looks at the error from typing and pass 1 at the one from Apply. Grids that are
        // not written at once start with pass 1, since typing gave them no error to look at.
        for (int pass = atOnce ? 0 : 1; pass < 2; ++pass) {
            if (pass == 1) {
                EXPECT_EQ(table.Apply(&error), TTextTable::ApplyResult::Refused) << c.text;
            }
            ASSERT_TRUE(error.has_value()) << c.text;
            EXPECT_EQ(error->Grid, c.grid) << c.text;
            EXPECT_EQ(error->Row, 2) << c.text;
            EXPECT_EQ(error->Column, c.column) << c.text;
            for (const char *part : {c.page, c.header, c.text, c.says})
                EXPECT_TRUE(error->Message.contains(QString::fromUtf8(part))) << error->Message.toStdString();
            EXPECT_TRUE(error->Message.contains(QStringLiteral("Zeile 2"))) << error->Message.toStdString();
            EXPECT_EQ(snapshot(), before) << c.text;
        }
        // Both cells go back to their valid texts, so the next round meets only its own bad
        // number.
        table.SetCell(c.grid, c.column, 2, kept);
        table.SetCell(G::Text, 1, 1, QStringLiteral("eins"));
    }
    // Zero depths and radius, and numbers of either sign where they belong, pass.
    for (auto [grid, column, text] : {std::tuple{G::Parameter, 1, "0"}, std::tuple{G::Arc, 0, "0"},
                                      std::tuple{G::Layout, 3, "-20"}, std::tuple{G::Effects, 1, "-45"},
                                      std::tuple{G::Text, 3, "0.01"}})
        EXPECT_TRUE(table.EditCell(grid, column, 2, QLatin1String(text))) << text;
    // 0.01 is the smallest height that passes and is stored as 1, the counterpart of the refused
    // 0.004.
    EXPECT_EQ(second.Size, 1);
    EXPECT_EQ(second.AnchorX, -2000);
    EXPECT_EQ(first.Lines, QStringList{"eins"});
    // An empty text may keep the width 0: Apply gives it its frame height.
    second.TextFlags.Bits |= F::StretchX;
    table.SetCell(G::Text, 1, 2, QString());
    table.SetCell(G::Text, 3, 2, QStringLiteral("7.00"));
    table.SetCell(G::Layout, 2, 2, QStringLiteral("7.00"));
    table.SetCell(G::Layout, 1, 2, QStringLiteral("0.00"));
    table.TextFitMode = 0;
    ASSERT_EQ(table.Apply(), TTextTable::ApplyResult::Done);
    // The width of 0 is replaced by the frame height, 7.00 or 700.
    EXPECT_EQ(second.Width, 700);
}

// ---- arrangement and Easy-Layout ----

TEST_F(TextTableTest, HorizontalPlacementUsesThePlateWidthAndTheMarginSum)
{
    // Gives a margin sum of 1000, which is kept free on either side: left starts at 1000, and
    // right ends at 30000 - 1000 = 29000. Centred, the text of width 10000 starts at (30000 -
    // 10000) / 2.
    SetMargins(500);
    const struct {
        HorizontalPlacement placement;
        std::int32_t left, right;
    } cases[] = {{HorizontalPlacement::Left, 1000, 11000},
                 {HorizontalPlacement::Right, 19000, 29000},
                 {HorizontalPlacement::Centre, 10000, 20000}};
    TBMObject &t = AddText(1, {"a"}, F::Variable);
    table.Load();
    for (const auto &c : cases) {
        ASSERT_TRUE(table.PlaceHorizontally(c.placement));
        EXPECT_EQ(t.XL, c.left);
        EXPECT_EQ(t.XR, c.right);
        EXPECT_EQ(table.Cell(G::Layout, 3, 1), QString::number(c.left / 100) + ".00");
    }
    table.SetCell(G::Layout, 1, 1, QStringLiteral("breit"));
    std::optional<TTextTableCellError> error;
    // A width that is no number refuses the placement, and the text stays where the last valid
    // round put it, centred at 10000.
    EXPECT_FALSE(table.PlaceHorizontally(HorizontalPlacement::Left, &error));
    EXPECT_EQ(t.XL, 10000);
    EXPECT_TRUE(error.has_value());
}

TEST_F(TextTableTest, VerticalSpreadingGivesEqualGaps)
{
    SetMargins(500);
    AddText(1, {"a"}, F::Variable);
    AddText(2, {"b"}, F::Variable);
    AddText(3, {"c"}, F::Variable);
    table.Load();
    // Between the margins 9000 are free, and three texts of 1000 leave 6000 for four equal gaps of
    // 1500, those above the first and below the last included. The first top is 500 + 1500 = 2000,
    // and each next one lies 1000 + 1500 lower.
    ASSERT_TRUE(table.SpreadVertically());
    std::vector<std::int32_t> tops;
    for (int r = 1; r <= 3; ++r)
        tops.push_back(ObjectSelection->SelectTextGroup(r)->YL);
    EXPECT_EQ(tops, (std::vector<std::int32_t>{2000, 4500, 7000}));
    EXPECT_EQ(table.Cell(G::Layout, 4, 2), QStringLiteral("45.00"));
}

// With option 1 a gap is the mean of its two neighbouring heights times the factor, and the whole
// stack is centred. For 1000, 1000 and 2000 the gaps are 1000 and 1500, the stack is 6500 high and
// starts at (10000 - 6500) / 2 = 1750. Three texts of 3000 leave only 1000 for gaps that would
// need 6000, so the factor drops to 16.67 percent.
TEST_F(TextTableTest, EasyLayoutStacksTheRowsWithTheMetricsGaps)
{
    const struct {
        const char *name;
        int option;
        std::vector<std::int32_t> heights;
        std::int32_t margin;
        const char *factorBefore, *factorAfter;
        std::vector<std::int32_t> gaps;
        std::vector<QString> y;
    } cases[] = {
        {"proportional", 1, {1000, 1000, 2000}, 0, "100.00", "100.00", {1000, 1500}, {"17.50", "37.50", "62.50"}},
        {"too high", 1, {3000, 3000, 3000}, 0, "100.00", "16.67", {500, 500}, {"0.00", "35.00", "70.00"}},
        {"constant", 2, {1000, 2000, 500}, 0, "50.00", "50.00", {500, 500}, {"27.50", "42.50", "67.50"}},
        {"no gap to shrink", 1, {12000}, 500, "100.00", "100.00", {}, {"5.00"}},
    };
    for (const auto &c : cases) {
        // The plate grows by both margins, so each case has a usable height of 10000. In the last
        // case the single text of 12000 does not fit, and with no gap to shrink it starts at the
        // margin and keeps the factor.
        test::NewEditor(30000, 10000 + 2 * c.margin);
        SetMargins(c.margin);
        for (std::size_t i = 0; i < c.heights.size(); ++i)
            AddText(std::int32_t(i) + 1, {"x"}, F::Fixed, c.heights[i]);
        table.Load();
        table.UseEasyLayout = true;
        table.EasyLayoutOption = c.option;
        table.EasyLayoutFactorText = QLatin1String(c.factorBefore);
        table.ApplyEasyLayout();
        EXPECT_EQ(table.EasyLayoutFactorText, QLatin1String(c.factorAfter)) << c.name;
        std::int32_t sum = 0;
        // The gaps are worked out again with the factor the table ended up with, which the field
        // holds as a percentage.
        EXPECT_EQ(table.ComputeEasyLayoutGaps(ReadFloatText(table.EasyLayoutFactorText).value_or(0) / 100, sum), c.gaps)
            << c.name;
        std::vector<QString> y;
        for (int r = 1; r <= table.TextCount; ++r)
            y.push_back(table.Cell(G::Layout, 4, r));
        EXPECT_EQ(y, c.y) << c.name;
    }
    // A centred anchor shows the top plus half the height.
    test::NewEditor(30000, 10000);
    AddText(1, {"x"}, F::Fixed, 1000);
    TBMObject &centred = AddText(2, {"y"}, F::Fixed, 1000);
    centred.AnchorPos = 5;
    AddText(3, {"z"}, F::Fixed, 2000);
    table.Load();
    table.UseEasyLayout = true;
    table.EasyLayoutOption = 1;
    table.EasyLayoutFactorText = QStringLiteral("100");
    table.ApplyEasyLayout();
    // The top of the second row is 3750 as in the first case above; half its height, 500, makes it
    // 42.50.
    EXPECT_EQ(table.Cell(G::Layout, 4, 2), QStringLiteral("42.50"));
    EXPECT_EQ(table.AnchorNameToPosition(QStringLiteral("Mitte")), 5);
    // Anchor names are compared with regard to case, and an unknown one gives 0.
    EXPECT_EQ(table.AnchorNameToPosition(QStringLiteral("mitte")), 0);
}

// ---- multi-selection and choices ----

TEST_F(TextTableTest, ShiftAndCtrlMarkRowsAndEditsReachTheMarkedRows)
{
    for (int g = 1; g <= 8; ++g)
        AddText(g, {QString::number(g)});
    table.Load();
    table.SelectCell(G::Parameter, 1, 7);
    table.ShiftDown = true;
    // The range runs from the row clicked before to the new one, whichever is higher up, so
    // clicking 7 and then 3 marks 3 to 7.
    table.SelectCell(G::Parameter, 1, 3);
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(table.IsRowMarked(r), r >= 3 && r <= 7) << r;
    table.ShiftDown = false;
    EXPECT_EQ(table.SelectCell(G::Parameter, 1, 3), ChoicePanel::None) << "a plain click clears";
    EXPECT_FALSE(table.IsRowMarked(5));
    // The plain click just before cleared the marks, so the range is built a second time for the
    // edit below.
    table.SelectCell(G::Parameter, 1, 7);
    table.ShiftDown = true;
    table.SelectCell(G::Parameter, 1, 3);
    table.ShiftDown = false;
    // Typing into row 3 is copied into 4..7; the others keep theirs.
    table.CurrentRow = 3;
    // The typed text is copied to the other marked rows of the same column. That column is why a
    // click into another one has to drop earlier marks.
    ASSERT_TRUE(table.EditCell(G::Parameter, 1, 3, QStringLiteral("0.45")));
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(table.Cell(G::Parameter, 1, r) == QStringLiteral("0.45"), r >= 3 && r <= 7) << r;
    // Ctrl keeps earlier marks of the same column; another column clears.
    table.CtrlDown = true;
    table.SelectCell(G::Parameter, 1, 1);
    EXPECT_TRUE(table.IsRowMarked(1));
    EXPECT_TRUE(table.IsRowMarked(5));
    // A click into another column with Ctrl held starts a new set, made of the row that was
    // current, 1, and the clicked row, 8.
    table.SelectCell(G::Parameter, 2, 8);
    EXPECT_FALSE(table.IsRowMarked(5));
    EXPECT_TRUE(table.IsRowMarked(1)) << "the previous row and the new one";
    EXPECT_TRUE(table.IsRowMarked(8));
    table.CtrlDown = false;
}

TEST_F(TextTableTest, RowsAboveOneThousandAreNeverMarked)
{
    // Variable texts, so that a thousand rows come without character objects.
    for (int g = 1; g <= 1002; ++g)
        AddText(g, {"t"}, F::Variable);
    table.Load();
    table.SelectCell(G::Effects, 1, 998);
    table.ShiftDown = true;
    // The range asks for rows 998 to 1002, but marks end at row 1000. The current row has no such
    // limit.
    table.SelectCell(G::Effects, 1, 1002);
    EXPECT_TRUE(table.IsRowMarked(998));
    EXPECT_TRUE(table.IsRowMarked(1000));
    EXPECT_FALSE(table.IsRowMarked(1001));
    EXPECT_FALSE(table.IsRowMarked(1002));
    EXPECT_EQ(table.CurrentRow, 1002) << "but it can be selected";
}

TEST_F(TextTableTest, ChoicesReachEveryMarkedRow)
{
    // Indexed by group number, so slot 0 stays unused.
    TBMObject *t[6] = {};
    for (int g = 1; g <= 5; ++g)
        t[g] = &AddText(g, {"t"}, F::Fixed | F::Right);
    table.Load();
    table.SelectCell(G::Layout, 5, 2);
    table.CtrlDown = true;
    // The return value names the panel that belongs to the clicked column: the anchor panel here,
    // none for a column that is simply typed into.
    EXPECT_EQ(table.SelectCell(G::Layout, 5, 5), ChoicePanel::Anchor);
    table.CtrlDown = false;
    ASSERT_TRUE(table.ChooseAnchor(6));
    // Only the two rows clicked with Ctrl change; 1, 3 and 4 keep the anchor 1 they were made
    // with.
    for (int g = 1; g <= 5; ++g)
        EXPECT_EQ(t[g]->AnchorPos, g == 2 || g == 5 ? 6 : 1) << g;
    EXPECT_EQ(table.Cell(G::Layout, 5, 2), QStringLiteral("MitteRechts"));
    // The fit panel changes the objects at once, flags alike in every marked row.
    table.SelectCell(G::Layout, 7, 1);
    table.ShiftDown = true;
    EXPECT_EQ(table.SelectCell(G::Layout, 7, 3), ChoicePanel::Fit);
    table.ShiftDown = false;
    // Gives row 2 a fit flag that the current row 3 does not have. After the toggle it is gone,
    // because the marked rows end up with the same fit flags instead of each toggling its own.
    t[2]->TextFlags.Bits |= F::StretchX;
    table.ToggleFit(F::LimitX, true);
    for (int g = 1; g <= 3; ++g) {
        EXPECT_EQ(t[g]->TextFlags.Bits & F::FitMask, F::LimitX) << g;
        // The fit flags share a field with the kind of text and the alignment, so those other bits
        // have to come through unchanged.
        EXPECT_EQ(t[g]->TextFlags.Bits & ~F::FitMask, F::Fixed | F::Right) << g;
        EXPECT_EQ(table.Cell(G::Layout, 7, g), QStringLiteral("teilweise"));
    }
    EXPECT_EQ(t[4]->TextFlags.Bits & F::FitMask, 0u);
    // Making a text variable and fixed again.
    table.SelectCell(G::Text, 4, 4);
    table.MakeVariable();
    // The mask covers the two bits for variable and fixed, of which exactly one may be set. The
    // switch also drops the lines and gives the text a name from the language store.
    EXPECT_EQ(t[4]->TextFlags.Bits & 3u, F::Variable);
    EXPECT_TRUE(t[4]->Lines.isEmpty());
    EXPECT_EQ(t[4]->Name, LanguagePropertyDialog().GetText(990));
    EXPECT_EQ(table.Cell(G::Text, 4, 4), QStringLiteral("variabel"));
    table.MakeFixed();
    EXPECT_EQ(t[4]->TextFlags.Bits & 3u, F::Fixed);
    // The name given for the variable text is replaced by a dash when the text becomes fixed.
    EXPECT_EQ(t[4]->Name, QStringLiteral("-"));
}

// ---- tool bar ----

TEST_F(TextTableTest, SeparatorsAreCleanedByOneRuleInTheTableAndTheValueEditor)
{
    // Separators are cut at both ends, however many there are, but one between two words stays. A
    // line of nothing but separators becomes empty.
    const struct {
        QString line, cleaned;
    } cases[] = {
        {S + S + "word" + S, "word"}, {S, ""}, {"a" + S + "b", "a" + S + "b"}, {"plain", "plain"}, {S + S, ""},
    };
    // One variable text collects all cases as its lines, while the value editor gets the same
    // lines as rows, so both can be compared with one expected list.
    TBMObject &v = AddText(1, {}, F::Variable);
    TVarTextValues values;
    for (const auto &c : cases) {
        EXPECT_EQ(CleanTextSeparators(c.line, S), c.cleaned) << c.line.toStdString();
        v.Lines << c.line;
        values.Rows.push_back({c.line, QStringLiteral("1")});
    }
    table.Load();
    table.CleanSeparators();
    values.CleanSeparators(S);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(v.Lines.at(int(i)), cases[i].cleaned);
        EXPECT_EQ(values.Rows[i].Value, cases[i].cleaned);
    }
}

TEST_F(TextTableTest, TheTextColumnGoesOutOneRowPerLineAndOnlyChangesComeBack)
{
    AddText(1, {"eins"});
    AddText(2, {"zwie"});
    AddText(3, {QStringLiteral("Größe")});
    table.Load();
    // The texts go out in their shown form, with the closing separator, and they have to come back
    // in that form.
    const QStringList column = table.TextColumn();
    ASSERT_EQ(column.size(), 3);
    EXPECT_EQ(column.at(1), "zwie" + S);
    QStringList corrected = column;
    // Only the middle entry differs. The third holds letters outside ASCII, to show that an entry
    // nobody touched returns unchanged.
    corrected[1] = "zwei" + S;
    table.TakeTextColumn(corrected);
    EXPECT_EQ(table.Cell(G::Text, 1, 2), "zwei" + S);
    EXPECT_EQ(table.Cell(G::Text, 1, 3), QStringLiteral("Größe") + S);
    // The correction is in the cell only and the object still has its old line; typing into the
    // same column with EditCell would have written it at once.
    EXPECT_EQ(ObjectSelection->SelectTextGroup(2)->Lines, QStringList({"zwie"})) << "written at the next write-back";
}

} // namespace
} // namespace lx
