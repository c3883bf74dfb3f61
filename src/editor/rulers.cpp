/*
 * Computes where a ruler's ticks and labels go and draws them. SetUpRuler turns a view into index
 * range, pixel spacing and offset, Ticks() derives the list of ticks from these, and Paint() draws
 * that list on the canvas. SetUpRuler therefore has to run before the other two whenever the view
 * changes.
 */
#include "editor/rulers.h"

#include <QFont>

#include <cmath>

#include "render/paint_canvas.h"
#include "render/screen_factors.h"

namespace lx {

namespace {

constexpr TColor Black = 0;

// Under the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
std::int32_t RoundPixel(double v)
{
    return std::int32_t(std::nearbyint(v));
}

// How far a horizontal label starts left of its tick: by the number of
// digits of the value rounded down to tens.
int LabelShift(std::int32_t value)
{
    // Integer division drops the last digit towards zero: 37 becomes 30 and shifts by 6, -25
    // becomes -20 and shifts by 8, which leaves room for the sign.
    const std::int32_t w = (value / 10) * 10;
    if (w >= 0)
        return w < 10 ? 2 : (w < 100 ? 6 : 10);
    return w > -10 ? 2 : (w > -100 ? 8 : 12);
}

QFont RulerFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(8);
    return font;
}

} // namespace

// The index i decides a tick's length and position, while value is the number printed and moves by
// LabelStep per tick. At 2 pixels per unit the single ticks drop out and fives and tens remain; at
// 0.5 just the tens are left.
std::vector<TRulerTick> TRuler::Ticks() const
{
    std::vector<TRulerTick> ticks;
    const bool vertical = Orientation == RulerKind::Vertical;
    const bool upwards = vertical && Origin == 7;
    const auto add = [&](std::int32_t i, std::int32_t value, std::int32_t p) {
        const bool ten = i % 10 == 0;
        const bool five = i % 5 == 0;
        // Ticks closer than these scales would run into each other.
        if (!ten && !five && PixelsPerUnit < 3.0)
            return;
        if (!ten && five && PixelsPerUnit < 1.0)
            return;
        TRulerTick tick;
        tick.Position = p;
        tick.Length = ten ? 11 : (five ? 7 : 4);
        // At 1.8 pixels per unit or less, tens are labelled just where the value is a multiple of
        // 50, so that the numbers do not overlap.
        if (ten && (PixelsPerUnit > 1.8 || ((value / 10) * 10) % 50 == 0)) {
            tick.Label = QString::number(value);
            if (vertical) {
                tick.LabelX = 1;
                tick.LabelY = p - 6;
            } else {
                tick.LabelX = p - LabelShift(value);
                tick.LabelY = 1;
            }
        }
        ticks.push_back(tick);
    };
    std::int32_t value = StartIndex;
    for (std::int32_t i = StartIndex; i <= EndIndex; ++i) {
        // Origin 7 counts from the bottom: with Offset 410 and 5 pixels per unit, index 10 lies at
        // 360 rather than 460.
        const std::int32_t p = upwards ? RoundPixel(Offset - i * PixelsPerUnit) : RoundPixel(i * PixelsPerUnit + Offset);
        add(i, value, p);
        value += LabelStep;
    }
    value = StartIndex;
    for (std::int32_t i = StartIndex; i >= LowIndex; --i) {
        add(i, value, RoundPixel(i * PixelsPerUnit + Offset));
        value -= LabelStep;
    }
    return ticks;
}

void TRuler::Paint() const
{
    if (!Canvas)
        return;
    TPaintCanvas &canvas = *Canvas;
    const QFont font = RulerFont();
    const bool vertical = Orientation == RulerKind::Vertical;
    canvas.SetRasterOp(RasterOp::Copy);
    canvas.SetPen(Black, 0, PenStyle::Solid);
    const int extent = vertical ? RulerHeight : RulerWidth;
    for (const TRulerTick &tick : Ticks()) {
        // The margin of 50 pixels keeps ticks just outside the ruler, whose labels may still reach
        // into it.
        if (tick.Position < -50 || tick.Position > extent + 50)
            continue;
        // Length pixels from the inner edge inwards; a line leaves out its
        // end point.
        if (vertical) {
            // With width 22 and length 11 the line runs from 11 to 22 and covers pixels 11 to 21.
            const int edge = RulerWidth - 1;
            canvas.MoveTo(QPoint(edge - tick.Length + 1, tick.Position));
            canvas.LineTo(QPoint(edge + 1, tick.Position));
        } else {
            const int edge = RulerHeight - 1;
            canvas.MoveTo(QPoint(tick.Position, edge - tick.Length + 1));
            canvas.LineTo(QPoint(tick.Position, edge + 1));
        }
        if (!tick.Label.isEmpty())
            canvas.TextOut(tick.LabelX, tick.LabelY, tick.Label, font, Black);
    }
}

void SetUpRuler(TRuler &ruler, const TRulerView &view)
{
    // A factor of zero or less would break the divisions below, so 100 stands in.
    const double factor = view.UnitFactor > 0 ? view.UnitFactor : 100;
    // The unit by its code: the unit's name changes with the language.
    if (view.MeasuringSystem == 1) {
        // Both branches print ten times the distance in units of factor. For extent 5000, factor
        // 100 and scale 0.05, this one gives 50 ticks 5 pixels apart with 100 at index 10; the
        // other gives 500 ticks 0.5 pixels apart with 10 at index 10.
        ruler.EndIndex = RoundPixel(view.PlateExtent / factor);
        ruler.PixelsPerUnit = view.Scale * factor;
        ruler.LabelStep = 10;
    } else {
        ruler.EndIndex = RoundPixel(view.PlateExtent / factor * 10);
        ruler.PixelsPerUnit = view.Scale * factor / 10;
        ruler.LabelStep = 1;
    }
    ruler.StartIndex = 0;
    ruler.LowIndex = 0;
    ruler.Origin = view.RulerOrigin;
    if (ruler.Orientation == RulerKind::Vertical) {
        TScreenFactors mapping;
        mapping.ScaleFactor = view.Scale;
        // For origin 7 the zero point moves down by the plate's extent in pixels, to match the
        // upward count in Ticks().
        ruler.Offset = view.RulerOrigin == 7 ? view.OriginY + mapping.ModelToPixels(view.PlateExtent) : view.OriginY;
    } else {
        ruler.Offset = view.OriginX + view.YRulerPanelWidth;
    }
    ruler.RulerWidth = std::int16_t(view.PanelWidth);
    ruler.RulerHeight = std::int16_t(view.PanelHeight);
}

} // namespace lx
