/*
 * Draws the dimensioning sketch: ticked chains along the plate, size labels on the objects and the
 * corner radius. The drawing functions take model units, convert through the global ScreenFactors
 * and return their labels; ExtendByLabels then measures these with the same font and grows the
 * DimExtra values in model units. The hooks do this on the current canvas for CurrentJob.
 * MeasureDimensionExtra runs the same code on a null canvas under a temporary mapping, so a change
 * of label placement changes the measured margins too.
 */
#include "render/dimension_lines.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/painter_internal.h"
#include "render/screen_factors.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

QString DimensionLengthText(const TBMJob &job, std::int32_t v)
{
    // A job without a positive factor counts 100 units to the displayed one: 12345 becomes 123.45.
    const double factor = job.UnitFactor > 0 ? job.UnitFactor : 100.0;
    return FormatFloat(LengthFormat.isEmpty() ? QStringLiteral("0.00") : LengthFormat, v / factor);
}

namespace {

constexpr TColor Black = 0x000000;
constexpr TColor Red = 0x0000FF;
constexpr TColor Silver = 0xC0C0C0;

std::int32_t Round(double v)
{
    return std::int32_t(std::nearbyint(v));
}

QPoint Screen(std::int32_t x, std::int32_t y)
{
    return ToScreen(x, y);
}

// A length as shown to the user.
QString Length(const TBMJob &job, std::int32_t v) { return DimensionLengthText(job, v); }

// Labels are sized in model units, so the sketch keeps its proportions on
// every canvas: the font's pixel height follows the screen mapping.
QFont LabelFont(std::int32_t modelSize)
{
    QFont font(QStringLiteral("Arial"));
    // Qt rejects pixel sizes of zero or less, which a small scale could otherwise produce.
    font.setPixelSize(std::max(1, ModelToPixels(modelSize)));
    return font;
}

QPaintDevice *MeasureDevice(TPaintCanvas &canvas)
{
    return canvas.Painter() ? canvas.Painter()->device() : nullptr;
}

int TextWidth(TPaintCanvas &canvas, const QFont &font, const QString &text)
{
    return QFontMetrics(font, MeasureDevice(canvas)).horizontalAdvance(text);
}

int TextHeight(TPaintCanvas &canvas, const QFont &font)
{
    return QFontMetrics(font, MeasureDevice(canvas)).height();
}

// The first LineTo draws the chain's segment from wherever the pen is; the others draw the cross
// stroke through a and b. Callers must MoveTo the chain's start before the first tick.
void Tick(TPaintCanvas &canvas, QPoint at, QPoint a, QPoint b)
{
    canvas.LineTo(at);
    canvas.LineTo(a);
    canvas.LineTo(b);
    canvas.LineTo(at);
}

// x2 and y2 are exclusive. A QRect built from two points includes both, hence the - 1: from 10 to
// 30 fills 20 pixels.
void FillBox(TPaintCanvas &canvas, int x1, int y1, int x2, int y2)
{
    if (QPainter *p = canvas.Painter())
        p->fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), ColorFromRGB(Silver));
}

// The text turned by 90 degrees, reading upward from (x, y).
void TextOutUpward(TPaintCanvas &canvas, int x, int y, const QString &text, const QFont &font)
{
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    p->save();
    // The origin moves to (x, y) before the turn, so the text starts there and runs toward smaller
    // y, with its height extending to the right.
    p->translate(x, y);
    p->rotate(-90);
    canvas.TextOut(0, 0, text, font, Black);
    p->restore();
}

// The labels' box on the plate's scale: DimExtra* grow to hold it.
void ExtendByLabels(TPaintCanvas &canvas, const DimensionLabels &labels, const QFont &font)
{
    const int h = TextHeight(canvas, font);
    for (const DimensionLabel &l : labels) {
        const int w = TextWidth(canvas, font, l.Text);
        // A turned label reaches w up and h right from its corner: at (10, 200) with w = 80 and h
        // = 20 it covers x 10 to 30 and y 120 to 200.
        const QRect r = l.Upward ? QRect(l.X, l.Y - w, h, w) : QRect(l.X, l.Y, w, h);
        auto x = [](int px) { return PixelsToModel(px - ScreenFactors.OriginX); };
        auto y = [](int py) { return PixelsToModel(py - ScreenFactors.OriginY); };
        ExtendDimensionExtra(x(r.left()), y(r.top()), x(r.left() + r.width()), y(r.top() + r.height()));
    }
}

void DrawChains(TPaintCanvas &canvas, const TBMJob &job, const DimensionOptions &d, bool objectLabels)
{
    const QFont font = LabelFont(d.TextSize);
    ExtendByLabels(canvas, DrawWidthDimensions(canvas, job, d), font);
    ExtendByLabels(canvas, DrawHeightDimensions(canvas, job, d), font);
    if (objectLabels)
        ExtendByLabels(canvas, DrawObjectDimensions(canvas, job, d), LabelFont(d.TextSize2));
}

void DrawRadius(TPaintCanvas &canvas, const TBMJob &job, const DimensionOptions &d)
{
    ExtendByLabels(canvas, DrawCornerRadiusDimension(canvas, job, d), LabelFont(d.TextSize));
}

} // namespace

DimensionOptions DimensionOptions::FromProgramOptions()
{
    DimensionOptions d;
    if (!ProgramOptions)
        return d;
    const TProgramOption &o = *ProgramOptions;
    d.LinePos = o.DimLinePos;
    d.ObjLinePos = o.DimObjLinePos;
    d.TextSize = o.DimTextSize;
    d.TextSize2 = o.DimTextSize2;
    d.ArrowSize = o.DimArrowSize;
    d.TWF = o.DimTWFactor;
    d.THF = o.DimTHFactor;
    d.GraphObj = o.DimGraphObj;
    d.TextFrameObj = o.DimTextFrameObj;
    return d;
}

// Grouped objects are judged by TextFrameObj, ungrouped ones by GraphObj. Of the ungrouped with
// EngraveMode 2, rectangles and drill holes still count here, while DrawObjectDimensions leaves
// them out.
bool IsChainObject(const TBMObject &o, const DimensionOptions &options)
{
    if (o.Generated != 0) // a sheet's copies and frames: the job's own objects count
        return false;
    if (options.TextFrameObj && o.Group != 0 && o.Kind != ObjectKind::Character)
        return true;
    return options.GraphObj && o.Group == 0
           && (o.EngraveMode != 2 || o.Kind == ObjectKind::Rectangle || o.Kind == ObjectKind::DrillHole);
}

std::int32_t ChainReferenceX(const TBMObject &o)
{
    // A polyline is placed by the middle of its bounds: UXL 100 and UXR 401 give 100 + 150 = 250.
    return o.Kind == ObjectKind::Polyline ? o.UXL + (o.UXR - o.UXL) / 2 : o.AnchorX;
}

std::int32_t ChainReferenceY(const TBMObject &o)
{
    return o.Kind == ObjectKind::Polyline ? o.UYL + (o.UYR - o.UYL) / 2 : o.AnchorY;
}

// Walks from the left plate edge to the right. Each pass scans the objects for the smallest
// reference beyond the last one, so the job need not be sorted and equal positions share one tick.
// References on or outside the plate's edges are skipped, as 0 and plate.Width get their own
// steps.
DimensionLabels DrawWidthDimensions(TPaintCanvas &canvas, const TBMJob &job, const DimensionOptions &d)
{
    DimensionLabels labels;
    const TBMObject &plate = job.Plate();
    canvas.SetPen(Black);
    const QFont font = LabelFont(d.TextSize);
    const std::int32_t y0 = plate.Height + d.LinePos;
    const std::int32_t rowStep = Round(d.THF * d.TextSize);
    const std::int32_t tick = d.ArrowSize / 4;
    std::int32_t row = y0 + rowStep;
    int lastRight = -100;

    auto step = [&](std::int32_t x) {
        Tick(canvas, Screen(x, y0), Screen(x, y0 + tick), Screen(x, y0 - tick));
        const QString label = Length(job, x);
        const int w = Round(TextWidth(canvas, font, label) * d.TWF);
        const int sx = ModelToPixels(x) + ScreenFactors.OriginX;
        // An overlapping label drops one row and leaves lastRight alone. With 60-pixel labels
        // centred at 100, 140 and 180, the first ends at 130, the second would start at 110 and
        // drops, the third starts at 150 and returns to the first row.
        if (sx - w / 2 < lastRight) {
            row += rowStep;
        } else {
            lastRight = sx + w / 2;
            row = y0 + rowStep;
        }
        const int top = ModelToPixels(row) + ScreenFactors.OriginY;
        canvas.TextOut(sx - w / 2, top, label, font, Black);
        labels.push_back({sx - w / 2, top, label, false});
        canvas.MoveTo(Screen(x, y0));
    };

    canvas.MoveTo(Screen(0, y0));
    step(0);
    std::int32_t x = 0;
    for (;;) {
        bool any = false;
        std::int32_t next = 0;
        for (int i = 1; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            if (!IsChainObject(o, d))
                continue;
            const std::int32_t v = ChainReferenceX(o);
            if (v > x && v < plate.Width && (!any || v < next)) {
                next = v;
                any = true;
            }
        }
        if (!any)
            break;
        x = next;
        step(x);
    }
    step(plate.Width);
    DimensionBottomOffset = y0 - plate.Height;
    return labels;
}

// Climbs from the bottom edge to the top, each pass taking the largest reference below the last y.
// Since y grows downward but heights are shown from the bottom, y = 300 on a plate 1000 high reads
// as 700.
DimensionLabels DrawHeightDimensions(TPaintCanvas &canvas, const TBMJob &job, const DimensionOptions &d)
{
    DimensionLabels labels;
    const TBMObject &plate = job.Plate();
    canvas.SetPen(Black);
    const QFont font = LabelFont(d.TextSize);
    const std::int32_t x0 = -d.LinePos;
    const std::int32_t tick = d.ArrowSize / 4;
    int prevWidth = 0;
    int prevTop = INT_MAX; // the first label is never moved

    auto step = [&](std::int32_t y) {
        Tick(canvas, Screen(x0, y), Screen(x0 + tick, y), Screen(x0 - tick, y));
        const QString label = Length(job, plate.Height - y);
        // The factor goes in twice: 100 pixels at 1.1 become 110, then 121.
        int w = Round(Round(TextWidth(canvas, font, label) * d.TWF) * d.TWF);
        const int sy = ModelToPixels(y) + ScreenFactors.OriginY;
        const int top = sy - ModelToPixels(d.TextSize / 2);
        const int bottom = sy + ModelToPixels(d.TextSize / 2);
        // A label reaching into the one below it moves left by that label's whole shift. Three
        // crowded labels of 50 pixels thus start 50, 100 and 150 left of the common edge; the next
        // free one returns to its own width.
        if (bottom > prevTop)
            w += prevWidth;
        const int left = ModelToPixels(x0 - 200) + ScreenFactors.OriginX - w;
        canvas.TextOut(left, top, label, font, Black);
        labels.push_back({left, top, label, false});
        canvas.MoveTo(Screen(x0, y));
        prevWidth = w;
        prevTop = top;
    };

    std::int32_t y = plate.Height;
    canvas.MoveTo(Screen(x0, y));
    step(y);
    for (;;) {
        bool any = false;
        std::int32_t next = 0;
        for (int i = 1; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            if (!IsChainObject(o, d))
                continue;
            const std::int32_t v = ChainReferenceY(o);
            if (v > 0 && v < y && (!any || v > next)) {
                next = v;
                any = true;
            }
        }
        if (!any)
            break;
        y = next;
        step(y);
    }
    step(0);
    DimensionLeftOffset = std::abs(x0);
    return labels;
}

DimensionLabels DrawObjectDimensions(TPaintCanvas &canvas, const TBMJob &job, const DimensionOptions &d)
{
    DimensionLabels labels;
    const double s = ScreenFactors.ScaleFactor;
    const int ox = ScreenFactors.OriginX;
    const int oy = ScreenFactors.OriginY;
    const QFont font = LabelFont(d.TextSize2);
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        const bool takes = (d.TextFrameObj && o.Group != 0 && o.Kind != ObjectKind::Character)
                           || (d.GraphObj && o.Group == 0 && o.EngraveMode != 2);
        if (!takes || o.Generated != 0)
            continue;
        canvas.SetPen(Red);
        const bool poly = o.Kind == ObjectKind::Polyline;
        const double left = poly ? o.UXL : o.XL;
        const double top = poly ? o.UYL : o.YL;
        const double bottom = poly ? o.UYR : o.YR;
        const std::int32_t t = o.EngraveParams.TOOLWIDTH;
        // For these objects the size is shown as it is. Otherwise the tool width is added and the
        // labels move out by half of it: Width 500 with t = 100 reads 600, with the labels 50
        // further away.
        const bool plain = o.TextFlags.Has(0) || o.TextFlags.Has(1) || t == 10;
        const std::int32_t shownW = plain ? o.Width : o.Width + t;
        const std::int32_t shownH = plain ? o.Height : o.Height + t;
        const std::int32_t dd = plain ? 0 : t / 2;

        const QString wl = Length(job, shownW);
        const double tw = TextWidth(canvas, font, wl) * d.TWF;
        const int th1 = TextHeight(canvas, font);
        const int x1 = Round(s * left + ox + s * o.Width / 2 - tw / 2);
        const int y1 = Round(s * bottom + oy + s * dd - th1 / 2.0 + s * d.ObjLinePos);
        FillBox(canvas, x1, y1, x1 + Round(tw), y1 + th1);
        canvas.TextOut(x1, y1, wl, font, Black);
        labels.push_back({x1, y1, wl, false});

        const QString hl = Length(job, shownH);
        const double th = TextWidth(canvas, font, hl) * d.TWF;
        const int x2 = Round(s * left + ox - s * dd - th1 / 2.0 - s * d.ObjLinePos);
        const int y2 = Round((s * o.Height - th) / 2 + s * top + oy);
        FillBox(canvas, x2, y2, x2 + th1, y2 + Round(th));
        // Upward text starts at the lower end of its box, hence y2 plus the text length; the
        // returned label stores that same corner.
        TextOutUpward(canvas, x2, y2 + Round(th), hl, font);
        labels.push_back({x2, y2 + Round(th), hl, true});
    }
    return labels;
}

DimensionLabels DrawCornerRadiusDimension(TPaintCanvas &canvas, const TBMJob &job, const DimensionOptions &d)
{
    const TBMObject &plate = job.Plate();
    const std::int32_t r = plate.Radius;
    canvas.SetPen(Black);
    const std::int32_t a = d.ArrowSize / 2;
    // 0.78 radians is close to 45 degrees, so p lies near the middle of the upper right corner's
    // arc: r = 100 gives k = 70 and a point 30 in from both edges.
    const std::int32_t k = Round(std::sin(0.78) * r);
    const QPoint p = Screen(plate.Width - r + k, r - k);
    canvas.MoveTo(p);
    canvas.LineTo(QPoint(p.x(), p.y() - ModelToPixels(a)));
    canvas.MoveTo(p);
    canvas.LineTo(QPoint(p.x() + ModelToPixels(a), p.y()));
    canvas.MoveTo(p);
    canvas.LineTo(QPoint(p.x() + ModelToPixels(2 * a), p.y() - ModelToPixels(2 * a)));
    const QString text = QStringLiteral("R") + Length(job, r);
    const int x = p.x() + ModelToPixels(2 * a) + 5;
    const int y = p.y() - ModelToPixels(2 * a + d.TextSize) - 5;
    canvas.TextOut(x, y, text, LabelFont(d.TextSize), Black);
    return {{x, y, text, false}};
}

// Job, canvas and options are looked up at each call, so the hooks may be installed before a job
// exists and follow later changes of the options.
void InstallDimensionLineHooks()
{
    PainterHooks.DrawDimensionChains = [](bool objectLabels) {
        if (!CurrentJob)
            return;
        DrawChains(CurrentCanvas(), *CurrentJob, DimensionOptions::FromProgramOptions(), objectLabels);
    };
    PainterHooks.DrawPlateRadiusDimension = [] {
        if (CurrentJob)
            DrawRadius(CurrentCanvas(), *CurrentJob, DimensionOptions::FromProgramOptions());
    };
}

void MeasureDimensionExtra(const TBMJob &job, const DimensionOptions &d, int mode, bool plateRadius)
{
    // The drawing code reads the global mapping, so it is replaced here and put back at the end;
    // an early return added in between would have to restore it.
    const TScreenFactors screen = ScreenFactors;
    // Far inside, as on a page: the chains move labels that would start
    // left of the canvas.
    ScreenFactors.ScaleFactor = 1.0;
    ScreenFactors.OriginX = ScreenFactors.OriginY = 100000;
    DimExtraX = DimExtraY = DimExtraLeft = DimExtraTop = 0;
    TPaintCanvas &canvas = NullCanvas();
    if (mode == 1 || mode == 2)
        DrawChains(canvas, job, d, mode == 2);
    if (plateRadius && job.Plate().Radius != 0)
        DrawRadius(canvas, job, d);
    ScreenFactors = screen;
}

} // namespace lx
