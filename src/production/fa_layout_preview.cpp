/*
 * Turns an article's measures in millimetres into two grey pictures in pixels. PaintLayoutPreview
 * creates both images and hands each to its painter, which writes a caption, picks one scale for
 * both directions so that the drawing fits with 5 pixels free at each edge, and centres it. The
 * painters read the article and change nothing in it, so standard holes and quantity must be up to
 * date before the call. Where a measure gives no usable scale, a painter stops early and the
 * picture keeps just its grey ground and caption.
 */
#include "production/fa_layout_preview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "i18n/language_text_store.h"
#include "production/fa_project.h"

namespace lx {

namespace {

// Also the brush for the holes, so a hole looks as if the background shows through the card.
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kCream(0xFF, 0xFB, 0xF0);

// Halves go to the even neighbour in the default rounding mode: 12.5 gives 12 and 13.5 gives 14.
int Round(double v) { return int(std::nearbyint(v)); }

// A rectangle from (left, top) to (right, bottom), the right and bottom
// edges outside, as the cards are measured.
QRect Span(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// Outline inside the span, like a filled rectangle with its frame.
QRect Frame(const QRect &r) { return r.adjusted(0, 0, -1, -1); }

void Background(QPainter &p, const QImage &image, const QString &caption)
{
    p.fillRect(image.rect(), kGrey);
    p.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to put the top of the letters 10 pixels
    // down.
    p.drawText(QPoint(10, 10 + p.fontMetrics().ascent()), caption);
}

// Hole centres count from the card's upper left corner. Type 0 uses HoleHeight as its diameter
// both ways: X 5, height 3 and scale 2 give edges 7 and 13 pixels right of cardLeft.
void PaintHoles(QPainter &p, const TLudexFAProject &a, double scale, int cardLeft, int cardTop)
{
    const double d = a.HoleHeight;
    const double w = a.HoleWidth;
    auto one = [&](const TFAHole &h) {
        const int x1 = cardLeft + Round((a.HoleType == 0 ? h.X - d / 2 : h.X - w / 2) * scale);
        const int x2 = cardLeft + Round((a.HoleType == 0 ? h.X + d / 2 : h.X + w / 2) * scale);
        const int y1 = cardTop + Round((h.Y - d / 2) * scale);
        const int y2 = cardTop + Round((h.Y + d / 2) * scale);
        const QRect r = Frame(Span(x1, y1, x2, y2));
        switch (a.HoleType) {
        case 0: p.drawEllipse(r); break;
        case 1: {
            // Half the scaled height as corner radius turns the short ends of the slot into arcs.
            const double corner = Round(d * scale) / 2.0;
            p.drawRoundedRect(r, corner, corner);
            break;
        }
        case 2: p.drawRect(r); break;
        default: break;
        }
    };
    for (int i = 1; i <= a.StandardHoleCount; ++i)
        one(a.GetStandardHole(i));
    for (int i = 1; i <= a.ExtraHoleCount; ++i)
        one(a.GetExtraHole(i));
}

void PaintSheet(QImage &image, const TLudexFAProject &a)
{
    QPainter p(&image);
    Background(p, image, LanguagePropertyDialog().GetText(89310));
    if (a.MatrixWidth == 0 || a.MatrixLength == 0)
        return;
    const double w = image.width();
    const double h = image.height();
    const double scale = std::min((w - 10) / a.MatrixWidth, (h - 10) / a.MatrixLength);
    // Written as a negation so that NaN is caught too; an image of 10 pixels or less gives a scale
    // that is zero or negative.
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    auto r = [&](double mm) { return Round(mm * scale); };
    const int x0 = Round((w - 10 - a.MatrixWidth * scale) / 2) + 5;
    const int y0 = Round((h - 10 - a.MatrixLength * scale) / 2) + 5;
    p.fillRect(Span(x0, y0, x0 + r(a.MatrixWidth), y0 + r(a.MatrixLength)), kCream);
    const int L = r(a.MarginLeft);
    const int T = r(a.MarginTop);
    const int across = a.CellsAcross();
    const int down = a.CellsDown();
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            p.setBrush(Qt::white);
            p.setPen(Qt::black);
            // Edges are rounded from the full distance, not added up from rounded widths, so
            // errors do not grow. At scale 1.25 with cards of 10 and gaps of 1, the tenth card
            // starts at 124; ten steps' worth of rounding would push it to 126.
            const int left = x0 + L + r(i * a.CardWidth + i * a.ColumnGap);
            const int top = y0 + T + r(j * a.CardLength + j * a.RowGap);
            const int right = x0 + L + r((i + 1) * a.CardWidth + i * a.ColumnGap);
            const int bottom = y0 + T + r((j + 1) * a.CardLength + j * a.RowGap);
            const QRect card = Span(left, top, right, bottom);
            switch (a.Shape) {
            case 0: p.fillRect(card, Qt::white); p.drawRect(Frame(card)); break;
            case 1: p.drawEllipse(Frame(card)); break;
            case 3: {
                const double corner = r(2 * a.CornerRadius) / 2.0;
                p.drawRoundedRect(Frame(card), corner, corner);
                break;
            }
            default: break;
            }
            p.setBrush(kGrey);
            if (a.UseHoles)
                PaintHoles(p, a, scale, left, top);
        }
}

void PaintMaterial(QImage &image, const TLudexFAProject &a)
{
    QPainter p(&image);
    Background(p, image, LanguagePropertyDialog().GetText(89311));
    // Nothing to scale without a material width or a sheet length.
    if (!(a.MaterialWidth > 0) || !(a.MatrixLength > 0))
        return;
    const double w = image.width();
    const double h = image.height();
    const double scale = std::min((w - 10) / a.MaterialWidth, (h - 10) / a.MatrixLength);
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    auto r = [&](double mm) { return Round(mm * scale); };
    const int x0 = Round((w - 10 - a.MaterialWidth * scale) / 2) + 5;
    const int y0 = Round((h - 10 - a.MatrixLength * scale) / 2) + 5;
    p.fillRect(Span(x0, y0, x0 + r(a.MaterialWidth), y0 + r(a.MatrixLength)), kCream);
    const int cells = a.CellsPerMatrix();
    if (cells <= 0 || !(a.OrderedQuantity > 0))
        return;
    // A started sheet counts as a whole one: 25 cards at 10 a sheet give 2.5, so 3 are needed.
    const double q = a.OrderedQuantity / cells;
    double needed = std::trunc(q);
    if (q > needed)
        needed += 1;
    // The minimum is taken as a double, so a huge quantity is cut to one row of sheets before it
    // becomes an int.
    const int sheets = int(std::min<double>(needed, a.MatricesAcross()));
    const int sw = r(a.MatrixWidth);
    const int sl = r(a.MatrixLength);
    p.setBrush(Qt::white);
    p.setPen(Qt::black);
    for (int k = 0; k < sheets; ++k) {
        const QRect sheet(x0 + k * sw, y0, sw, sl);
        p.fillRect(sheet, Qt::white);
        p.drawRect(Frame(sheet));
    }
}

QImage Blank(QSize size)
{
    // A QImage without width or height is null and cannot be painted on, so a very small panel
    // still gets one pixel.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(kGrey);
    return image;
}

} // namespace

QSize LayoutPreviewSheetSize(QSize panel) { return QSize(panel.width() - 50, panel.height() - 250); }

QSize LayoutPreviewMaterialSize(QSize panel)
{
    // The panel height cancels out, leaving 175: a panel of 600 x 700 gives a sheet picture of 550
    // x 450 and a material picture of 550 x 175.
    return QSize(panel.width() - 50, panel.height() - LayoutPreviewSheetSize(panel).height() - 75);
}

TLayoutPreviewImages PaintLayoutPreview(const TLudexFAProject &article, QSize panel)
{
    TLayoutPreviewImages out{Blank(LayoutPreviewSheetSize(panel)), Blank(LayoutPreviewMaterialSize(panel))};
    PaintSheet(out.Sheet, article);
    PaintMaterial(out.Material, article);
    return out;
}

} // namespace lx
