/*
 * Checks how a text list cell is turned into fill colour, text colour, shown text and job end
 * line. The tests fill the shared list, set colours and marks on it, and ask TextListCellPaint for
 * single cells. What the list does not hold comes in through the context: special columns, the
 * selection and the callbacks. Since several rules can apply to one cell, the expected values
 * mostly fix which of them wins.
 */
#include "texts_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include "i18n/language_text_store.h"
#include "texts/text_list_cell_paint.h"

using namespace lx;

namespace {

using CellPaintTest = lx::test::TextsTest;
namespace C = CellColors;

TEST_F(CellPaintTest, RulesPaintOverEachOtherInOrder)
{
    QTemporaryDir dir;
    // Only the temporary folder exists; f.pdf is never created. The grey, shortened name in row 2
    // therefore depends on the folder alone, while the path in row 3 stays whole.
    FillList({{"plain", ":#moduleprinting", "x#TC16777215;", ":%cutlabel", "@#TEXT0_v#@"},
              {dir.path() + "/f.pdf", ":#labelend", "y#TC255;", ":%nextjob", "len"},
              {"/no/such/f.pdf", "z", "w", "q", "p"}});
    TCellPaintContext ctx;
    ctx.ModuleLengthColumn = 5;
    int moduleSeen = 0;
    ctx.ModulePrintingSeen = [&] { ++moduleSeen; };
    TFolderExistsCache cache;
    ctx.FolderExists = [&](const QString &f) { return cache(f); };

    // The number in a #TC tag holds red in its lowest byte: 255 is 0x0000FF and becomes the QRgb
    // 0xFFFF0000, while 16777215 is 0xFFFFFF, white. The tag itself is not shown.
    struct Case {
        int col, row;
        QRgb fill, text;
        QString shown;
    } cases[] = {
        {1, 1, C::White, C::Black, "plain"},
        {2, 1, C::Green, C::Black, LanguagePropertyDialog().GetText(39402)},
        {2, 2, C::Yellow, C::Black, LanguagePropertyDialog().GetText(39403)},
        {3, 1, C::Silver, C::White, "x"},             // white text on silver
        {3, 2, C::White, 0xFFFF0000, "y"},            // 0x0000FF is red
        {4, 1, C::Silver, C::Black, LanguagePropertyDialog().GetText(89026)},
        {4, 2, C::Silver, C::Black, LanguagePropertyDialog().GetText(89041)},
        {5, 1, C::Silver, C::Black, "v"},             // row 1 is no length row; a variable text
        {5, 2, C::SkyBlue, C::Black, "len"},
        {1, 2, C::White, C::Grey, "f.pdf"},
        {1, 3, C::White, C::Black, "/no/such/f.pdf"},
    };
    for (const Case &c : cases) {
        const TCellPaint p = TextListCellPaint(c.col, c.row, ctx);
        EXPECT_EQ(p.Fill, c.fill) << c.col << "/" << c.row;
        EXPECT_EQ(p.TextColor, c.text) << c.col << "/" << c.row;
        EXPECT_EQ(p.Text, c.shown) << c.col << "/" << c.row;
        EXPECT_FALSE(p.JobEndLine);
    }
    // The callback must fire exactly twice over the eleven cells painted above.
    EXPECT_EQ(moduleSeen, 2);
    // Each folder was asked once.
    EXPECT_EQ(cache.Size(), 2);
}

TEST_F(CellPaintTest, ColoursMarksAndTheSelectedColumn)
{
    FillList({{"a", "b"}, {"c", "d"}});
    // Colours are stored with red in the low byte, so 0x0000FF paints red. Cell 1/2 has both a
    // column and a row colour, and the row's green wins.
    SetColumnColor(1, 0x0000FF);
    SetRowColor(2, 0x00FF00);
    TCellPaintContext ctx;
    EXPECT_EQ(TextListCellPaint(1, 1, ctx).Fill, 0xFFFF0000);
    EXPECT_EQ(TextListCellPaint(1, 2, ctx).Fill, 0xFF00FF00); // the row tag paints last
    EXPECT_EQ(TextListCellPaint(2, 1, ctx).Fill, C::White);
    ToggleJobEnd(1);
    EXPECT_TRUE(TextListCellPaint(2, 1, ctx).JobEndLine);
    EXPECT_EQ(TextListCellPaint(0, 1, ctx).Fill, C::ButtonFace);
    EXPECT_EQ(TextListCellPaint(0, 1, ctx).Text, "1");

    ctx.SelectedHeaderColumn = 2;
    // The selected column covers a row colour, as 2/2 shows, and a mark covers the selected
    // column, as 2/1 shows.
    EXPECT_EQ(TextListCellPaint(2, 1, ctx).Fill, C::Silver);
    MarkTextListRow(1);
    EXPECT_EQ(TextListCellPaint(2, 1, ctx).Fill, C::SkyBlue);
    EXPECT_EQ(TextListCellPaint(2, 2, ctx).Fill, C::Silver);
    // A leading star in the heading marks the whole column, and that beats the row's green as
    // well.
    TextList().SetCell(1, 0, QLatin1Char('*') + TextList().Cell(1, 0));
    EXPECT_EQ(TextListCellPaint(1, 2, ctx).Fill, C::SkyBlue);
    // The selection view draws neither marks nor the selected column.
    ctx.SelectionView = true;
    EXPECT_EQ(TextListCellPaint(2, 2, ctx).Fill, 0xFF00FF00); // the row colour
    EXPECT_EQ(TextListCellPaint(2, 1, ctx).Fill, C::White);
    ctx.MarkerDiameterColumn = 2;
    EXPECT_EQ(TextListCellPaint(2, 2, ctx).Fill, C::Red);

    // Marks change the fill only: a printer command keeps its caption.
    ctx = TCellPaintContext();
    // Row 1 is still marked from above; without that mark this command cell would be silver.
    TextList().SetCell(2, 1, QStringLiteral(":%cutlabel"));
    const TCellPaint marked = TextListCellPaint(2, 1, ctx);
    EXPECT_EQ(marked.Fill, C::SkyBlue);
    EXPECT_EQ(marked.Text, LanguagePropertyDialog().GetText(89026));
}

} // namespace
