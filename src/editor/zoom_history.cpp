/*
 * Keeps the view of the drawing surface, which lives in the global ScreenFactors and in the scroll
 * state a TZoomContext refers to. A zoom command works out the new scale and origin from the old
 * ones, pushes the old view as texts, and only then overwrites the globals; zooming out pops that
 * step and writes it back. Every change of the history also updates the global ZoomHistoryDepth.
 * Scrolling moves the origin alone and leaves the history as it is.
 */
#include "editor/zoom_history.h"
#include "platform/int32_math.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "editor/editor_state.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/real6.h"
#include "render/screen_factors.h"

namespace lx {

namespace {

const TBMObject *Plate()
{
    // Null without a job or with an empty one; the commands then leave the scale and origin alone.
    return CurrentJob && CurrentJob->Count() > 0 ? &CurrentJob->Plate() : nullptr;
}

QString IntText(std::int32_t v) { return QString::number(v); }
// toInt gives 0 for a text that is no number, so a damaged entry reads as 0.
std::int32_t IntFrom(const QString &text) { return text.toInt(); }

// Has to follow every change of the lists, as ZoomHistoryDepth is a separate copy of the count.
void SyncDepth(const TZoomHistory &history) { ZoomHistoryDepth = history.Count(); }

} // namespace

QString ZoomScaleText(double scale)
{
    return QLocale().toString(scale, 'g', 15);
}

double ZoomScaleFromText(const QString &text)
{
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    // A text the locale cannot read gets a second try with a decimal point. When both fail the
    // result is 0.0, which is no usable scale.
    if (!ok)
        v = text.toDouble(&ok);
    return ok ? Real6Precision(v) : 0.0;
}

void TZoomHistory::Push(const TZoomStep &step)
{
    // All seven lists grow together; Count and Empty look at OriginX alone and rely on that.
    OriginX.append(IntText(step.OriginX));
    OriginY.append(IntText(step.OriginY));
    Scale.append(ZoomScaleText(step.Scale));
    ScrollX.append(IntText(step.ScrollX));
    ScrollY.append(IntText(step.ScrollY));
    LargeChangeX.append(IntText(step.LargeChangeX));
    LargeChangeY.append(IntText(step.LargeChangeY));
    SyncDepth(*this);
}

TZoomStep TZoomHistory::Top() const
{
    TZoomStep step;
    // An empty history yields the default step, whose scale is 0, so callers that need a real view
    // check Empty first or use Pop.
    if (Empty())
        return step;
    step.OriginX = IntFrom(OriginX.last());
    step.OriginY = IntFrom(OriginY.last());
    step.Scale = ZoomScaleFromText(Scale.last());
    step.ScrollX = IntFrom(ScrollX.last());
    step.ScrollY = IntFrom(ScrollY.last());
    step.LargeChangeX = IntFrom(LargeChangeX.last());
    step.LargeChangeY = IntFrom(LargeChangeY.last());
    return step;
}

bool TZoomHistory::Pop(TZoomStep &step)
{
    if (Empty())
        return false;
    step = Top();
    for (QStringList *list : {&OriginX, &OriginY, &Scale, &ScrollX, &ScrollY, &LargeChangeX, &LargeChangeY})
        list->removeLast();
    SyncDepth(*this);
    return true;
}

void TZoomHistory::Clear()
{
    for (QStringList *list : {&OriginX, &OriginY, &Scale, &ScrollX, &ScrollY, &LargeChangeX, &LargeChangeY})
        list->clear();
    SyncDepth(*this);
}

TZoomStep CurrentView(const TSurfaceScroll &scroll)
{
    // The values stand in the member order of TZoomStep; swapping two of them would still compile.
    return {ScreenFactors.OriginX,    ScreenFactors.OriginY, ScreenFactors.ScaleFactor, scroll.LastHScrollPos,
            scroll.LastVScrollPos, scroll.HLargeChange,  scroll.VLargeChange};
}

bool ZoomInToFrame(TZoomContext &zoom, const TRectL &frame, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2)
{
    const TBMObject *plate = Plate();
    if (!plate)
        return false;
    // The subtraction runs in 64 bits so that far apart edges cannot overflow. A frame with
    // swapped edges gives a negative size and is refused too.
    if (std::int64_t(frame.Right) - frame.Left <= 5 || std::int64_t(frame.Bottom) - frame.Top <= 5)
        return false;
    const TRectL pixels = NormalizeRect(x1, y1, x2, y2);
    const double pw = double(pixels.Right) - pixels.Left;
    const double ph = double(pixels.Bottom) - pixels.Top;
    // A frame that covers no pixel would give an endless factor.
    if (pw <= 0 || ph <= 0)
        return false;
    // The smaller ratio wins so that the whole frame fits: 200 x 100 pixels on a surface of 800 x
    // 600 give 4 and 6, hence 4.
    const double f = std::min(zoom.SurfaceWidth / pw, zoom.SurfaceHeight / ph);
    const double scale = ScreenFactors.ScaleFactor;
    // With a scale of 0.5, a factor of 4 gives 200 and passes, while 8 gives 400 and is refused.
    if (scale * 100 * f >= 400)
        return false;
    // Rounded before the origin is derived, so that origin and stored scale belong together.
    const double newScale = Real6Precision(scale * f);
    // Written as a negation so that a NaN is refused as well as zero.
    if (!(newScale > 0))
        return false;

    const std::int32_t cx = std::int32_t((std::int64_t(pixels.Left) + pixels.Right) / 2);
    const std::int32_t cy = std::int32_t((std::int64_t(pixels.Top) + pixels.Bottom) / 2);
    // Needs the old origin, so it must come before ScreenFactors is overwritten. With the centre
    // at model position 800, a new scale of 2 and a surface 800 wide, the new origin is 400 - 1600
    // = -1200, which puts that point at pixel 400.
    const std::int32_t mx = PixelsToModel(cx - ScreenFactors.OriginX);
    const std::int32_t my = PixelsToModel(cy - ScreenFactors.OriginY);
    const std::int32_t originX = RoundToInt32(zoom.SurfaceWidth / 2.0) - RoundToInt32(mx * newScale);
    const std::int32_t originY = RoundToInt32(zoom.SurfaceHeight / 2.0) - RoundToInt32(my * newScale);

    // Comes after the last refusal and before the first change: a refused zoom leaves no step
    // behind, and the step holds the old view.
    zoom.History.Push(CurrentView(zoom.Scroll));
    ScreenFactors.ScaleFactor = newScale;
    ScreenFactors.OriginX = originX;
    ScreenFactors.OriginY = originY;

    TSurfaceScroll &s = zoom.Scroll;
    s.Shown = true;
    const std::int32_t plateW = ModelToPixels(plate->Width);
    const std::int32_t plateH = ModelToPixels(plate->Height);
    // The page step shrinks as the plate grows: a surface of 800 and a plate of 1550 pixels give
    // 64000 / 1600 = 40. The added 50 keeps the divisor above zero for a plate without width.
    s.HLargeChange = RoundToInt32(80.0 * zoom.SurfaceWidth / (double(plateW) + 50));
    s.VLargeChange = RoundToInt32(80.0 * zoom.SurfaceHeight / (double(plateH) + 50));
    const std::int32_t midX = std::int32_t((std::int64_t(frame.Left) + frame.Right) / 2);
    const std::int32_t midY = std::int32_t((std::int64_t(frame.Top) + frame.Bottom) / 2);
    // The frame's middle as a percentage of the plate: pixel 500 of 2000 gives 25.
    s.LastHScrollPos = plateW != 0 ? RoundToInt32(ModelToPixels(midX) * 100.0 / plateW) : 0;
    s.LastVScrollPos = plateH != 0 ? RoundToInt32(ModelToPixels(midY) * 100.0 / plateH) : 0;
    return true;
}

bool ZoomOut(TZoomContext &zoom)
{
    TZoomStep step;
    if (!zoom.History.Pop(step))
        return false;
    ScreenFactors.OriginX = step.OriginX;
    ScreenFactors.OriginY = step.OriginY;
    ScreenFactors.ScaleFactor = step.Scale;
    zoom.Scroll.LastHScrollPos = step.ScrollX;
    zoom.Scroll.LastVScrollPos = step.ScrollY;
    zoom.Scroll.HLargeChange = step.LargeChangeX;
    zoom.Scroll.VLargeChange = step.LargeChangeY;
    if (zoom.History.Empty())
        zoom.Scroll.Shown = false;
    return true;
}

void ZoomForPreview(TZoomContext &zoom)
{
    zoom.Scroll.Shown = false;
    // Clearing sets ZoomHistoryDepth to zero before the fit below runs.
    zoom.History.Clear();
    // The view starts unscrolled again.
    zoom.Scroll.LastHScrollPos = 0;
    zoom.Scroll.LastVScrollPos = 0;
    if (const TBMObject *plate = Plate())
        ScreenFactors.FitPlateToScreen(plate->Width, plate->Height, zoom.SurfaceWidth, zoom.SurfaceHeight);
}

void ZoomFullPage(TZoomContext &zoom)
{
    ZoomForPreview(zoom);
    if (ObjectSelection)
        ObjectSelection->UnmarkAll();
}

bool ZoomAllObjects(TZoomContext &zoom)
{
    // Starts from the fitted plate, so even a call that returns false has reset the view and
    // emptied the history.
    ZoomFullPage(zoom);
    const TBMObject *plate = Plate();
    // The plate itself counts as an object, so a count below 2 means there is nothing on it.
    if (!plate || !ObjectSelection || CurrentJob->Count() < 2)
        return false;
    TMarkObj &selection = *ObjectSelection;
    // Marking everything is how the common box is obtained. When the zoom is refused further down,
    // the objects stay marked.
    selection.MarkAll();
    const std::int64_t w = std::int64_t(selection.Right) - selection.Left;
    const std::int64_t h = std::int64_t(selection.Bottom) - selection.Top;
    if (w <= 10)
        return false;
    const double rx = Real6Precision(double(plate->Width) / double(w));
    // A box without height (one horizontal line) has no height ratio: its
    // width decides alone.
    const double ry = h > 0 ? Real6Precision(double(plate->Height) / double(h)) : rx;
    // A plate of 1000 x 500 and a box of 200 x 250 give 5 and 2; taking 2 keeps the box within the
    // plate's place both ways.
    const double r = rx <= ry ? rx : ry;
    const double f = ScreenFactors.ScaleFactor;
    if (!(r > 0) || f * 100 * r >= 300)
        return false;

    // The box's edges are still read below, so this relies on them outliving the unmarking.
    selection.UnmarkAll();
    // The scroll positions are 0 because the full page step above has just reset them.
    const TZoomStep before{ScreenFactors.OriginX, ScreenFactors.OriginY, f, 0, 0, zoom.Scroll.HLargeChange,
                           zoom.Scroll.VLargeChange};
    // Uses the pixels of the old scale, so it must precede the new one. With origin 20, the box's
    // left edge at 50 pixels and r = 2, the origin becomes -80; the edge then lies at 100 and
    // appears at 20, where the plate began.
    const std::int32_t originX = ScreenFactors.OriginX - RoundToInt32(r * ModelToPixels(selection.Left));
    const std::int32_t originY = ScreenFactors.OriginY - RoundToInt32(r * ModelToPixels(selection.Top));
    zoom.History.Push(before);
    ScreenFactors.ScaleFactor = Real6Precision(f * r);
    ScreenFactors.OriginX = originX;
    ScreenFactors.OriginY = originY;

    // A plate now larger than the surface can be panned.
    TSurfaceScroll &s = zoom.Scroll;
    const std::int32_t plateW = ModelToPixels(plate->Width);
    const std::int32_t plateH = ModelToPixels(plate->Height);
    s.Shown = plateW > zoom.SurfaceWidth || plateH > zoom.SurfaceHeight;
    s.HLargeChange = RoundToInt32(80.0 * zoom.SurfaceWidth / (double(plateW) + 50));
    s.VLargeChange = RoundToInt32(80.0 * zoom.SurfaceHeight / (double(plateH) + 50));
    const std::int32_t midX = std::int32_t((std::int64_t(selection.Left) + selection.Right) / 2);
    const std::int32_t midY = std::int32_t((std::int64_t(selection.Top) + selection.Bottom) / 2);
    s.LastHScrollPos = plateW != 0 ? RoundToInt32(ModelToPixels(midX) * 100.0 / plateW) : 0;
    s.LastVScrollPos = plateH != 0 ? RoundToInt32(ModelToPixels(midY) * 100.0 / plateH) : 0;
    return true;
}

namespace {

bool Scroll(std::int32_t position, std::int32_t &last, std::int32_t &origin, std::int32_t extent)
{
    if (position == last)
        return false;
    // Works on the difference to the last position: from 10 to 30 on a plate of 500 pixels moves
    // the origin by -100. Taking the difference as double avoids integer overflow.
    origin = RoundToInt32(origin - (double(position) - last) * ModelToPixels(extent) / 100.0);
    last = position;
    return true;
}

} // namespace

bool ScrollHorizontally(TZoomContext &zoom, std::int32_t position)
{
    const TBMObject *plate = Plate();
    // Without a plate Scroll is not called, so the last position stays unchanged as well.
    return plate && Scroll(position, zoom.Scroll.LastHScrollPos, ScreenFactors.OriginX, plate->Width);
}

bool ScrollVertically(TZoomContext &zoom, std::int32_t position)
{
    const TBMObject *plate = Plate();
    return plate && Scroll(position, zoom.Scroll.LastVScrollPos, ScreenFactors.OriginY, plate->Height);
}

} // namespace lx
