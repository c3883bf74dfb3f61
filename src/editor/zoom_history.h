#pragma once
// The views of the drawing surface: the zoom history (a stack of the views
// a zoom step left, as seven parallel lists of texts), the scroll state of
// a zoomed view, and the zoom commands that change ScreenFactors: zoom into
// a dragged frame, back to the previous view, the whole plate, and all
// objects as large as possible. While the history holds a step the plate
// is not refitted (ZoomHistoryDepth follows the history's size).
#include <QStringList>
#include <cstdint>

#include "editor/object_selection.h"

namespace lx {

// One view: what a zoom step pushes and a zoom out restores.
struct TZoomStep {
    std::int32_t OriginX = 0;
    std::int32_t OriginY = 0;
    double Scale = 0;
    std::int32_t ScrollX = 0;       // horizontal scroll value
    std::int32_t ScrollY = 0;
    std::int32_t LargeChangeX = 1;  // the scroll bars' page steps
    std::int32_t LargeChangeY = 1;
    bool operator==(const TZoomStep &) const = default;
};

// The scale as the history writes it: general format, 15 significant
// digits, the user locale's decimal separator; and back, as a 6-byte real.
QString ZoomScaleText(double scale);
double ZoomScaleFromText(const QString &text);

// Seven parallel lists; index i of each forms step i, the last is the top.
class TZoomHistory {
public:
    QStringList OriginX;
    QStringList OriginY;
    QStringList Scale;
    QStringList ScrollX;
    QStringList ScrollY;
    QStringList LargeChangeX;
    QStringList LargeChangeY;

    int Count() const { return int(OriginX.size()); }
    bool Empty() const { return OriginX.isEmpty(); }
    void Push(const TZoomStep &step);
    // The top step, removed; false on an empty history.
    bool Pop(TZoomStep &step);
    TZoomStep Top() const;
    void Clear();
};

// The scroll bars of a zoomed view. Their unit is a hundredth of the
// plate's extent in pixels; they are shown only while a zoom step is held.
struct TSurfaceScroll {
    bool Shown = false;
    std::int32_t LastHScrollPos = 0; // positions last applied
    std::int32_t LastVScrollPos = 0;
    std::int32_t HLargeChange = 1;
    std::int32_t VLargeChange = 1;
};

// What the zoom commands work on.
struct TZoomContext {
    TZoomHistory &History;
    TSurfaceScroll &Scroll;
    std::int32_t SurfaceWidth = 0;  // pixels
    std::int32_t SurfaceHeight = 0;
};

// The zoom-in gesture: frame in model units, (x1, y1)-(x2, y2) the dragged
// pixel rectangle. The rectangle's centre comes to the surface's centre.
// False, nothing changed, for a frame of 5 model units or less either way,
// or where the new scale would reach 400 pixels per millimetre.
bool ZoomInToFrame(TZoomContext &zoom, const TRectL &frame, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2);
// Restores the previous view; the step that empties the history hides the
// scroll bars. False on an empty history.
bool ZoomOut(TZoomContext &zoom);
// Empties the history, hides the scroll bars, fits the plate into the
// surface and clears the selection.
// The preview's fit: the history emptied, no scroll bars, the whole plate
// in view; the selection stays.
void ZoomForPreview(TZoomContext &zoom);
void ZoomFullPage(TZoomContext &zoom);
// Full page, then all objects marked and, when their box is wide enough
// and the scale stays below 3 pixels per model unit, zoomed so that the
// box fills the plate's place. A box without height zooms by its width.
// True when it zoomed.
bool ZoomAllObjects(TZoomContext &zoom);
// The scroll bars moved to position: the view pans by hundredths of the
// plate's pixel extent. True when the view changed.
bool ScrollHorizontally(TZoomContext &zoom, std::int32_t position);
bool ScrollVertically(TZoomContext &zoom, std::int32_t position);

// The current view as a step (for tests and the push).
TZoomStep CurrentView(const TSurfaceScroll &scroll);

} // namespace lx
