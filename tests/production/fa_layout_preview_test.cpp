// The card layout pictures: a 100 x 60 mm sheet page with 3 x 2 cards of
// 30 x 25 mm (margins 5 mm) drawn at 3 pixels per mm, and the material strip
// with the sheet pages the quantity needs.
#include <gtest/gtest.h>

#include <QColor>

#include "production/fa_layout_preview.h"
#include "production/fa_project.h"

namespace lx::test {
namespace {

const QRgb kGrey = qRgb(0x80, 0x80, 0x80);
const QRgb kCream = qRgb(0xFF, 0xFB, 0xF0);
const QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);
const QRgb kBlack = qRgb(0, 0, 0);

// Panel 360 x 440: sheet picture 310 x 190 (3 px/mm, sheet page from (5, 5)
// to (305, 185)), material picture 310 x 175.
const QSize kPanel(360, 440);

TLudexFAProject CardSheet()
{
    TLudexFAProject a;
    a.MatrixWidth = 100;
    a.MatrixLength = 60;
    a.CardWidth = 30;
    a.CardLength = 25;
    a.MarginLeft = a.MarginRight = a.MarginTop = a.MarginBottom = 5;
    a.ColumnGap = a.RowGap = 0;
    a.UseHoles = true;
    a.HoleMode = 1;
    a.HoleType = 0;
    a.HoleDistance = 5;
    a.HoleHeight = 4;
    a.BuildStandardHoles();
    a.MaterialWidth = 250;
    a.OrderedQuantity = 10;
    return a;
}

struct Probe {
    int x, y;
    QRgb colour;
    const char *what;
};

void ExpectPixels(const QImage &image, std::initializer_list<Probe> probes)
{
    for (const Probe &p : probes)
        EXPECT_EQ(QColor(image.pixel(p.x, p.y)).name().toStdString(), QColor(p.colour).name().toStdString())
            << p.what << " at " << p.x << "," << p.y;
}

TEST(FaLayoutPreview, CardSheetWithRoundHoles)
{
    const TLudexFAProject a = CardSheet();
    ASSERT_EQ(a.CellsAcross(), 3);
    ASSERT_EQ(a.CellsDown(), 2);
    const TLayoutPreviewImages images = PaintLayoutPreview(a, kPanel);
    ASSERT_EQ(images.Sheet.size(), QSize(310, 190));
    ASSERT_EQ(images.Material.size(), QSize(310, 175));
    // First card from (20, 20) to (110, 95), last from (200, 95) to (290, 170).
    ExpectPixels(images.Sheet, {
        {2, 150, kGrey, "outside the sheet page"},
        {18, 18, kCream, "margin"},
        {20, 20, kBlack, "first card's top left corner"},
        {22, 22, kWhite, "inside the first card's corner"},
        {35, 35, kGrey, "hole centre (5, 5) of the first card"},
        {41 + 2, 35, kWhite, "beside that hole"},
        {65, 57, kWhite, "first card's middle"},
        {95, 80, kGrey, "hole centre (25, 20) of the first card"},
        {289, 169, kBlack, "last card's bottom right corner"},
        {287, 167, kWhite, "inside the last card's corner"},
        {275, 155, kGrey, "hole centre (25, 20) of the last card"},
        {300, 180, kCream, "right and bottom margin"},
        {307, 100, kGrey, "right of the sheet page"},
    });

    // Round cards: the corners stay cream, the holes are still drawn.
    TLudexFAProject round = a;
    round.Shape = 1;
    ExpectPixels(PaintLayoutPreview(round, kPanel).Sheet, {
        {22, 22, kCream, "outside the round card"},
        {65, 57, kWhite, "round card's middle"},
        {35, 35, kGrey, "hole centre"},
    });
    // Shape 2: no card, only its holes.
    TLudexFAProject none = a;
    none.Shape = 2;
    ExpectPixels(PaintLayoutPreview(none, kPanel).Sheet, {
        {65, 57, kCream, "no card"},
        {35, 35, kGrey, "hole centre"},
    });
    // A sheet page without width shows the grey background alone.
    TLudexFAProject empty = a;
    empty.MatrixWidth = 0;
    ExpectPixels(PaintLayoutPreview(empty, kPanel).Sheet, {{150, 100, kGrey, "no sheet page"}});
}

// Material 250 mm wide at 1.2 px/mm: strip from (5, 51) to (305, 123),
// sheet pages 120 px wide; two fit across.
TEST(FaLayoutPreview, MaterialStripWithTheSheetPagesNeeded)
{
    struct Case {
        double quantity;
        QRgb first, second;
    };
    const Case cases[] = {
        {10, kWhite, kWhite}, // 10 cards on pages of 6: two pages
        {6, kWhite, kCream},
        {100, kWhite, kWhite}, // 17 needed, two fit
        {0, kCream, kCream},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        TLudexFAProject a = CardSheet();
        a.OrderedQuantity = c.quantity;
        ExpectPixels(PaintLayoutPreview(a, kPanel).Material, {
            {60, 40, kGrey, "above the strip"},
            {5, 80, c.first == kWhite ? kBlack : kCream, "first page's left edge"},
            {60, 80, c.first, "first page"},
            {180, 80, c.second, "second page"},
            {275, 80, kCream, "strip beyond the pages that fit"},
            {308, 80, kGrey, "right of the strip"},
        });
    }
}

} // namespace
} // namespace lx::test
