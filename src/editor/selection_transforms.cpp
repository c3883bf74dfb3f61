/*
 * Moves, scales, turns and aligns the marked objects of a job, and answers which anchor point the
 * selection uses. Each edit walks the job's list from index 1, changes frame, anchor and outline
 * points of the objects it accepts, and then sets the job's Saved to 0. Frames, centres and
 * anchors are stored separately, so the order matters: a frame is changed first and the anchor is
 * derived from it, or the anchor is scaled and the frame derived back. Groups are handled through
 * their header, and headers of nested groups are mostly left to the outer group. Of these
 * functions only MoveMarked calls SaveUndo.
 */
#include "editor/selection_transforms.h"
#include "platform/int32_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "editor/object_selection.h"
#include "editor/selection_edit_hooks.h"
#include "render/text_group_layout.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "platform/real6.h"
#include "render/object_transforms.h"
#include "render/painter.h"
#include "render/screen_factors.h"

namespace lx {

namespace {

constexpr double Pi = std::numbers::pi;

bool IsHeader(const TBMObject &o) { return o.Kind == ObjectKind::DataHeader; }
// A grouped barcode, variable text or PDF object (a member header) is a member.
bool IsTopLevel(const TBMObject &o) { return o.Group == 0 || IsGroupHeaderObject(o); }
// For these two kinds the stored points are moved or scaled with the object; for other kinds they
// can be dropped, because the painter makes them again.
bool KeepsPoints(const TBMObject &o) { return o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::DrillMark; }

// Shifts the four frame edges only. Centre, anchor point, outline points and the UXL..UYR copy
// stay as they were, so the caller must bring along the ones it needs. Each sum is formed in 64
// bits and clamped, so an object near the end of the 32-bit range stops there instead of wrapping
// round.
void MoveFrame(TBMObject &o, std::int32_t dx, std::int32_t dy)
{
    o.XL = ClampToInt32(std::int64_t(o.XL) + dx);
    o.XR = ClampToInt32(std::int64_t(o.XR) + dx);
    o.YL = ClampToInt32(std::int64_t(o.YL) + dy);
    o.YR = ClampToInt32(std::int64_t(o.YR) + dy);
}

void MovePoints(TBMObject &o, std::int32_t dx, std::int32_t dy)
{
    // Point numbers start at 1 and run up to and including PointCount(); an object without points
    // is left alone.
    for (int p = 1; p <= o.PointCount(); ++p)
        o.MovePoint(p, dx, true, dy);
}

// Points of polylines and drill marks follow the frame; other kinds are
// rebuilt by the painter.
void ShiftOutline(TBMObject &o, std::int32_t dx, std::int32_t dy)
{
    if (KeepsPoints(o))
        MovePoints(o, dx, dy);
    else
        o.ClearPoints();
}

// The coordinate of anchor a's column or row on the span lo..hi: centres
// are (lo + hi) div 2.
std::int32_t AnchorColumn(std::uint8_t a, std::int32_t lo, std::int32_t hi)
{
    // Anchors are numbered row by row: 1 to 3 along lo of the rows, 4 to 6 in the middle, 7 to 9
    // along hi. The column therefore repeats every three numbers, and any number not listed falls
    // to hi, so callers check the range first.
    switch (a) {
    case 1: case 4: case 7: return lo;
    // The sum is formed in 64 bits because two large coordinates could overflow 32. The division
    // cuts towards zero: a span of -3..0 gives -1.
    case 2: case 5: case 8: return ClampToInt32((std::int64_t(lo) + hi) / 2);
    default: return hi;
    }
}

std::int32_t AnchorRow(std::uint8_t a, std::int32_t lo, std::int32_t hi)
{
    switch (a) {
    case 1: case 2: case 3: return lo;
    case 4: case 5: case 6: return ClampToInt32((std::int64_t(lo) + hi) / 2);
    default: return hi;
    }
}

// Only the distance from the fixed point is scaled and rounded, so a coordinate equal to about
// never moves. With c = 150, f = 2 and about = 100 the distance 50 becomes 100 and the result is
// 200.
std::int32_t ScaleAbout(std::int32_t c, double f, std::int32_t about)
{
    return ClampToInt32(std::int64_t(RoundToInt32(f * (double(c) - about))) + about);
}

TPaintCanvas *SurfaceCanvas() { return PainterHooks.SurfaceCanvas ? PainterHooks.SurfaceCanvas() : nullptr; }

} // namespace

// ---- moving ----

void MoveMarked(TMarkObj &selection, std::int32_t dx, std::int32_t dy, int object, bool refresh)
{
    // Without a job no undo step is made.
    if (!CurrentJob)
        return;
    // The undo state has to be taken before the move, while the objects still have their old
    // positions.
    selection.SaveUndo();
    MoveMarkedWithoutUndo(selection, dx, dy, object, refresh);
}

// With object 0 every marked object moves; with another number only the object at that index, and
// only if it is marked. The points are moved rather than dropped, so the outlines remain usable
// without a rebuild.
void MoveMarkedWithoutUndo(TMarkObj &selection, std::int32_t dx, std::int32_t dy, int object, bool refresh)
{
    TBMJob *job = CurrentJob.get();
    if (!job)
        return;
    // The selection rectangle moves by the same distance even when no object passes the filter
    // below, and the handles are placed after it because they sit on the new rectangle.
    selection.SetRect(ClampToInt32(std::int64_t(selection.Left) + dx), ClampToInt32(std::int64_t(selection.Top) + dy),
                      ClampToInt32(std::int64_t(selection.Right) + dx), ClampToInt32(std::int64_t(selection.Bottom) + dy));
    selection.PlaceHandles();
    bool changed = false;
    for (int i = 1; i < job->Count(); ++i) {
        if (object != 0 && i != object)
            continue;
        TBMObject &o = job->Items(i);
        if (!o.Marked)
            continue;
        MoveFrame(o, dx, dy);
        o.CenterX = ClampToInt32(std::int64_t(o.CenterX) + dx);
        o.CenterY = ClampToInt32(std::int64_t(o.CenterY) + dy);
        // Comes after the frame has moved, so that the anchor point is taken from the new edges.
        o.UpdateAnchorPoint();
        // A header gets its second frame UXL..UYR set equal to the moved one, and its points are
        // not touched; all other objects carry their points along.
        if (IsHeader(o)) {
            o.UXL = o.XL;
            o.UYL = o.YL;
            o.UXR = o.XR;
            o.UYR = o.YR;
        } else {
            MovePoints(o, dx, dy);
        }
        changed = true;
    }
    if (changed)
        job->Saved = 0;
    if (refresh)
        RefreshAfterSelectionEdit();
}

// Works on a given job without a selection rectangle: neither rectangle nor handles are moved, and
// the caller has to do that. Unlike MoveMarkedWithoutUndo it drops the points of kinds that the
// painter rebuilds. The surface is repainted even when nothing was marked.
void ShiftMarkedObjects(TBMJob &job, std::int32_t dx, std::int32_t dy)
{
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        MoveFrame(o, dx, dy);
        o.CenterX = ClampToInt32(std::int64_t(o.CenterX) + dx);
        o.CenterY = ClampToInt32(std::int64_t(o.CenterY) + dy);
        ShiftOutline(o, dx, dy);
        o.UpdateAnchorPoint();
        job.Saved = 0;
    }
    if (PainterHooks.RepaintSurface)
        PainterHooks.RepaintSurface();
}

// ---- scaling ----

void ScaleMarked(TMarkObj &selection, std::uint8_t anchor, bool refresh, double fx, double fy, int object)
{
    TBMJob *job = CurrentJob.get();
    if (!job || anchor < 1 || anchor > 9)
        return;
    // Both factors are brought to Real6 precision once at the start, so sizes, anchors and points
    // are all computed with the same values.
    fx = Real6Precision(fx);
    fy = Real6Precision(fy);
    // The fixed point is read once before the loop. Reading it per object could give different
    // values, since the group update in step 6 works on the selection.
    const std::int32_t ax = AnchorColumn(anchor, selection.Left, selection.Right);
    const std::int32_t ay = AnchorRow(anchor, selection.Top, selection.Bottom);
    bool changed = false;
    for (int i = 1; i < job->Count(); ++i) {
        if (object != 0 && i != object)
            continue;
        TBMObject &o = job->Items(i);
        // A text's own letters are laid out by its header; the letters of a
        // text put into a group are scaled with the group's other members.
        if (!o.Marked || (o.Kind == ObjectKind::Character && !IsLetterInGroup(o)) || (IsHeader(o) && o.Radius != 0))
            continue;
        changed = true;

        // 1.
        const bool points = KeepsPoints(o);
        // The object's own anchor number is kept for step 5. Polylines and drill marks borrow the
        // selection's anchor meanwhile, so that the frame is rebuilt from the corner that matches
        // the fixed point.
        const std::uint8_t anchorPos = o.AnchorPos;
        if (points) {
            o.AnchorPos = anchor;
            o.UpdateAnchorPoint();
        }
        // 2. A turned object's own width and height lie along turned axes.
        double fxo = fx;
        double fyo = fy;
        // Rotation counts tenths of a degree, hence the 1800. For a quarter turn, 900, the cosine
        // is 0 and the sine 1, so the factors swap: fx = 2 and fy = 1 give fxo = 1 and fyo = 2.
        // The absolute value keeps sizes from turning negative.
        if (o.Rotation != 0) {
            const double alpha = o.Rotation * Pi / 1800;
            fxo = Real6Precision(std::fabs(fx * std::cos(alpha) + fy * std::sin(alpha)));
            fyo = Real6Precision(std::fabs(fx * std::sin(alpha) + fy * std::cos(alpha)));
        }
        // 3.
        const bool inGroup = o.Group != 0 && (!IsGroupHeaderObject(o) || IsNestedGroup(*job, o.Group));
        // Called while Width and Height still hold the old size; the two lines after it overwrite
        // them.
        PrepareScaleByFactors(o, inGroup, fxo, fyo);
        o.Width = RoundToInt32(fxo * o.Width);
        o.Height = RoundToInt32(fyo * o.Height);
        if (o.Kind == ObjectKind::Picture)
            o.NeedsRefresh = 1;
        // 4.
        o.AnchorX = ScaleAbout(o.AnchorX, fx, ax);
        // The anchor is a place on the plate, so it takes the plain factors fx and fy and not the
        // turned ones used for the size.
        o.AnchorY = ScaleAbout(o.AnchorY, fy, ay);
        // Derives the frame from anchor and size, so it must follow both the new Width and Height
        // and the new anchor.
        o.BoundsFromAnchor();
        // 5.
        if (points) {
            // The points lie in plate coordinates and are scaled about the same fixed point as the
            // anchor, which keeps outline and frame together.
            for (TPolyPoint &p : o.Points) {
                p.X = ScaleAbout(p.X, fx, ax);
                p.Y = ScaleAbout(p.Y, fy, ay);
            }
            // Puts the object's own anchor number back. The anchor point is first taken from the
            // finished frame for that number; only then may the frame be derived from it again.
            o.AnchorPos = anchorPos;
            o.UpdateAnchorPoint();
            o.BoundsFromAnchor();
        } else {
            o.ClearPoints();
        }
        // 6. A group follows its header.
        if (refresh && IsHeader(o) && !IsNestedGroup(*job, o.Group)) {
            // Text flag 1 means the header is laid out anew from its geometry. With neither flag 0
            // nor flag 1 the group's bounds follow its members; with flag 0 alone the scaled frame
            // stands as it is.
            if (o.TextFlags.Has(1)) {
                RecalcHeaderGeometry(*job, o);
            } else if (!o.TextFlags.Has(0)) {
                // The members' points were dropped above, so the job is painted to rebuild them
                // before the bounds are updated. Without a canvas or engine the painting is
                // skipped and the bounds are updated from what is there.
                if (TPaintCanvas *canvas = SurfaceCanvas(); canvas && EngraveEngine)
                    EngraveEngine->PaintJobOnCanvas(*canvas);
                selection.UpdateGroupBounds(o.Group);
            }
        }
    }
    if (changed)
        job->Saved = 0;
    if (refresh)
        RefreshAfterSelectionEdit();
}

namespace {

// One text to be scaled by its letters, noted before the general scaling changes its frame. It
// holds the group number and not a pointer, and the objects are looked up again later.
struct TLetterText {
    std::int32_t Group = 0;
    std::int32_t Left = 0; // the frame's corner before the drag
    std::int32_t Top = 0;
};

// The marked straight fixed texts whose frame is their letters' box.
std::vector<TLetterText> TextsFollowingLetters(TBMJob &job)
{
    std::vector<TLetterText> texts;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        // Takes only straight texts (Radius 0) with a font type below Barcode that are not nested
        // in another group. The smaller of each pair of edges is stored, so the corner is right
        // even if a frame has its edges swapped.
        if (o.Marked && IsFixedTextHeader(o) && o.Radius == 0 && o.FontType < FontKind::Barcode
            && !IsNestedGroup(job, o.Group) && FrameFollowsLetters(job, o.Group))
            texts.push_back({o.Group, std::min(o.XL, o.XR), std::min(o.YL, o.YR)});
    }
    return texts;
}

// A text whose frame is its letters' box grows and shrinks with its
// letters, as its height field does: the letters take the factor, the frame
// follows them, and the anchor of the selection rectangle stays in place.
void ScaleLettersAbout(TBMJob &job, const TLetterText &text, double factor, std::int32_t ax, std::int32_t ay)
{
    const std::int32_t group = text.Group;
    TBMObject *header = nullptr;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Group != group)
            continue;
        // The first header of the group is remembered for the frame. Headers fall through to the
        // size change below as well, so the text size of header and letters stays equal in
        // proportion.
        if (IsHeader(o)) {
            if (!header)
                header = &o;
        } else if (o.Kind != ObjectKind::Character) {
            continue;
        }
        // The size never falls below 1: size 3 with factor 0.1 gives 0.3, rounds to 0 and is
        // raised to 1. The points belong to the old size and are dropped.
        o.Size = std::max<std::int32_t>(1, RoundToInt32(o.Size * factor));
        o.ClearPoints();
    }
    if (!header)
        return;
    TBMObject &h = *header;
    // Both directions use the one letter factor, because letters keep their proportions. The
    // corner noted before the drag is scaled, since the header's present frame has already been
    // through ScaleMarked.
    const std::int32_t left = ScaleAbout(text.Left, factor, ax);
    const std::int32_t top = ScaleAbout(text.Top, factor, ay);
    // The frame at its new place and the letters' new size, laid out
    // about the anchor point of that frame.
    FitFrameToLetters(job, group);
    h.XL = left;
    h.YL = top;
    // Right and bottom come from the fitted width and height, not from scaling the old edges, so
    // the frame matches the letters exactly despite rounded sizes.
    h.XR = ClampToInt32(std::int64_t(left) + h.Width);
    h.YR = ClampToInt32(std::int64_t(top) + h.Height);
    // Must run before the layout, which places the letters about this anchor point.
    h.UpdateAnchorPoint();
    RecalcGroupGeometry(job, group);
}

} // namespace

void ScaleByHandleDrag(TMarkObj &selection, int tool, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                       std::int32_t y2)
{
    // Tools 5..13 drag handles 3..11; the anchor is the opposite point.
    static constexpr std::array<std::uint8_t, 9> Opposite = {9, 8, 7, 6, 0, 4, 3, 2, 1};
    if (tool < 5 || tool > 13)
        return;
    // Tool 5 gives anchor 9, so the top left handle moves while the bottom right corner stays.
    // Tool 9 gives 0, the middle, which has no opposite point and ends the call.
    const std::uint8_t anchor = Opposite[std::size_t(tool - 5)];
    if (anchor == 0)
        return;
    // The mouse positions are pixels; the origin is subtracted first and the rest converted to
    // model units, the unit of the selection rectangle.
    const TRectL r = NormalizeRect(PixelsToModel(x1 - ScreenFactors.OriginX), PixelsToModel(y1 - ScreenFactors.OriginY),
                                   PixelsToModel(x2 - ScreenFactors.OriginX), PixelsToModel(y2 - ScreenFactors.OriginY));
    // A selection without width (or height), a vertical (or horizontal)
    // line, gives no factor for that axis: it keeps its size.
    const std::int64_t sw = std::int64_t(selection.Right) - selection.Left;
    const std::int64_t sh = std::int64_t(selection.Bottom) - selection.Top;
    // The factor is new width by old width: a selection 200 wide dragged to 300 gives 1.5.
    const double fx = sw != 0 ? Real6Precision(double(std::int64_t(r.Right) - r.Left) / double(sw)) : 1.0;
    const double fy = sh != 0 ? Real6Precision(double(std::int64_t(r.Bottom) - r.Top) / double(sh)) : 1.0;
    TBMJob *job = CurrentJob.get();
    // A handle that moves a top or bottom edge scales the letters of texts
    // that have no frame of their own; the side handles give them one.
    const bool heightDragged = tool != 8 && tool != 10;
    // Collected before ScaleMarked runs, because the corner before the drag is needed and the
    // scaling overwrites it. A height factor of 0 leaves the list empty, so letters are never
    // shrunk to nothing this way.
    const std::vector<TLetterText> letters =
        job && heightDragged && fy > 0 ? TextsFollowingLetters(*job) : std::vector<TLetterText>{};
    // Kept from the old rectangle, since ScaleMarked ends with a refresh of the selection; the
    // letters must be scaled about the same point as everything else.
    const std::int32_t ax = AnchorColumn(anchor, selection.Left, selection.Right);
    const std::int32_t ay = AnchorRow(anchor, selection.Top, selection.Bottom);
    ScaleMarked(selection, anchor, true, fx, fy, 0);
    if (letters.empty())
        return;
    for (const TLetterText &text : letters)
        ScaleLettersAbout(*job, text, fy, ax, ay);
    // ScaleMarked has refreshed already, but before the letters changed, so a second refresh is
    // needed when there were any.
    RefreshAfterSelectionEdit();
}

// ---- turning ----

void TurnMarkedOnPlate(TMarkObj &selection, std::int32_t angle)
{
    TBMJob *job = CurrentJob.get();
    if (!job || job->Count() == 0)
        return;
    const std::int64_t w = job->Plate().Width;
    const std::int64_t h = job->Plate().Height;
    bool changed = false;
    bool moved = false;
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (!o.Marked || !IsTopLevel(o))
            continue;
        // A group put into another turns with it, as one of its members.
        if (o.Group != 0 && IsNestedGroup(*job, o.Group))
            continue;
        changed = true;
        // The angle is added to the present rotation, in the same tenths of a degree, and is not
        // reduced to one full turn.
        o.Rotation = ClampToInt32(std::int64_t(o.Rotation) + angle);
        if (o.Group != 0 && !o.TextFlags.Has(0) && !o.TextFlags.Has(1)) {
            // A group turns as one: its reference point goes to its place on
            // the turned plate, every object of it (and of the groups put
            // into it) along, and its members turn about that point.
            moved = true;
            // Takes the reference point to its mirror place through the plate's centre: on a plate
            // 100 wide an anchor at 30 belongs at 70, and 100 - 2 * 30 = 40 is the way there.
            const std::int32_t dx = ClampToInt32(w - 2 * std::int64_t(o.AnchorX));
            const std::int32_t dy = ClampToInt32(h - 2 * std::int64_t(o.AnchorY));
            job->MoveGroup(o.Group, dx, dy);
            continue;
        }
        // The old corner is saved because the assignments below overwrite it, and the shift of the
        // points is measured from it.
        const std::int32_t oldLeft = o.XL;
        const std::int32_t oldTop = o.YL;
        // Left comes from the old right edge and right from the old left one, which keeps left
        // before right. On a plate 100 wide the span 10..30 becomes 70..90. The place does not
        // depend on the angle.
        const std::int32_t left = ClampToInt32(w - o.XR);
        const std::int32_t right = ClampToInt32(w - o.XL);
        const std::int32_t top = ClampToInt32(h - o.YR);
        const std::int32_t bottom = ClampToInt32(h - o.YL);
        o.XL = o.UXL = left;
        o.XR = o.UXR = right;
        o.YL = o.UYL = top;
        o.YR = o.UYR = bottom;
        o.UpdateAnchorPoint();
        // The frame moved as a whole; points kept by the object go along,
        // or a polyline would stay behind while its frame turns away.
        ShiftOutline(o, ClampToInt32(std::int64_t(left) - oldLeft), ClampToInt32(std::int64_t(top) - oldTop));
        if (o.Kind == ObjectKind::Picture)
            o.NeedsRefresh = 1;
    }
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        // MoveGroup has shifted whole groups, so the anchor points of the marked objects are
        // derived again from their frames. Without a moved group the first loop has already done
        // it.
        if (o.Marked && moved)
            o.UpdateAnchorPoint();
    }
    selection.PlaceHandles();
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        // Laid out again last, when rotation, frame and anchor are final. Marked headers of nested
        // groups are included here.
        if (o.Marked && IsHeader(o) && o.TextFlags.Has(1))
            RecalcHeaderGeometry(*job, o);
    }
    if (changed)
        job->Saved = 0;
}

// ---- aligning ----

namespace {

struct Frame {
    std::int32_t L, T, R, B;
};

// Gives the frame that f takes when aligned to ref. For h, 1 is left, 2 centre and 3 right; for v,
// 1 is top, 2 middle and 3 bottom. Any other value leaves that axis alone, or centres it on the
// plate if plateCentre is set. The two axes are independent.
Frame AlignedFrame(const Frame &f, const Frame &ref, std::uint8_t h, std::uint8_t v, bool plateCentre,
                   std::int64_t plateW, std::int64_t plateH)
{
    // Rounds to the nearest whole number, a half going to the even one in the default rounding
    // mode: 5 gives 2 and 7 gives 4. This differs from the truncating middle in AnchorColumn.
    auto half = [](double d) { return std::int64_t(std::nearbyint(d / 2)); };
    const std::int64_t width = std::int64_t(f.R) - f.L;
    const std::int64_t height = std::int64_t(f.B) - f.T;
    std::int64_t l = f.L;
    std::int64_t t = f.T;
    switch (h) {
    case 1: l = ref.L; break;
    // For a reference of 100..200 and a width of 30 this is 50 + 100 - 15 = 135, so the object
    // spans 135..165.
    case 2: l = half(double(std::int64_t(ref.R) - ref.L)) + ref.L - half(double(width)); break;
    case 3: l = std::int64_t(ref.R) - width; break;
    default:
        if (plateCentre)
            l = half(double(plateW)) - half(double(width));
        break;
    }
    switch (v) {
    case 1: t = ref.T; break;
    case 2: t = half(double(std::int64_t(ref.B) - ref.T)) + ref.T - half(double(height)); break;
    case 3: t = std::int64_t(ref.B) - height; break;
    default:
        if (plateCentre)
            t = half(double(plateH)) - half(double(height));
        break;
    }
    // Aligning moves; it never changes the size.
    return {ClampToInt32(l), ClampToInt32(t), ClampToInt32(l + width), ClampToInt32(t + height)};
}

} // namespace

void AlignMarked(TMarkObj &, std::uint8_t horizontal, std::uint8_t vertical, bool plateCentre)
{
    TBMJob *job = CurrentJob.get();
    if (!job || job->Count() == 0)
        return;
    const std::int64_t plateW = job->Plate().Width;
    const std::int64_t plateH = job->Plate().Height;

    // 1. The unit marked first; after "select all" no unit carries mark
    // number 1, and the first marked unit stands in.
    TBMObject *ref = nullptr;
    TBMObject *firstMarked = nullptr;
    // Ends as soon as the unit with mark number 1 is found; firstMarked is only used when the
    // whole list has none.
    for (int i = 1; i < job->Count() && !ref; ++i) {
        TBMObject &o = job->Items(i);
        if (!o.Marked || !IsTopLevel(o))
            continue;
        if (!firstMarked)
            firstMarked = &o;
        if (o.GroupIndex == 1)
            ref = &o;
    }
    if (!ref)
        ref = firstMarked;
    if (!ref)
        return;

    // 2. The reference centred on the plate.
    if (plateCentre) {
        // On a plate 1000 wide a reference of 100..300 has half width 100, and dx = 500 - 100 -
        // 100 = 300 takes it to 400..600.
        const std::int64_t hw = std::int64_t(std::nearbyint((std::int64_t(ref->XR) - ref->XL) / 2.0));
        const std::int64_t hh = std::int64_t(std::nearbyint((std::int64_t(ref->YR) - ref->YL) / 2.0));
        const std::int32_t dx = ClampToInt32(std::int64_t(std::nearbyint(plateW / 2.0)) - hw - ref->XL);
        const std::int32_t dy = ClampToInt32(std::int64_t(std::nearbyint(plateH / 2.0)) - hh - ref->YL);
        // A group is moved by MoveGroup so that its members come along. The header of a nested
        // group stays where it is, but still serves as the reference.
        if (IsGroupHeaderObject(*ref)) {
            if (!IsNestedGroup(*job, ref->Group))
                job->MoveGroup(ref->Group, dx, dy);
        } else {
            MoveFrame(*ref, dx, dy);
            ShiftOutline(*ref, dx, dy);
        }
    }
    // 3.
    const Frame refFrame{ref->XL, ref->YL, ref->XR, ref->YR};

    // 4. and 5.
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        // The reference is left out because the others are aligned to its frame, which was copied
        // after the centring. Plain members of groups match neither branch below; they move only
        // through their group.
        if (!o.Marked || &o == ref)
            continue;
        if (IsGroupHeaderObject(o)) {
            if (IsNestedGroup(*job, o.Group))
                continue;
            const Frame f = AlignedFrame({o.XL, o.YL, o.XR, o.YR}, refFrame, horizontal, vertical, plateCentre,
                                         plateW, plateH);
            job->MoveGroup(o.Group, ClampToInt32(std::int64_t(f.L) - o.XL), ClampToInt32(std::int64_t(f.T) - o.YL));
        } else if (o.Group == 0) {
            const Frame f = AlignedFrame({o.XL, o.YL, o.XR, o.YR}, refFrame, horizontal, vertical, plateCentre,
                                         plateW, plateH);
            // Runs before the new edges are stored, since the distance is taken from the old ones.
            ShiftOutline(o, ClampToInt32(std::int64_t(f.L) - o.XL), ClampToInt32(std::int64_t(f.T) - o.YL));
            o.XL = f.L;
            o.YL = f.T;
            o.XR = f.R;
            o.YR = f.B;
        }
    }
    // 7.
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        // MoveFrame and the assignments above leave the anchor points behind, so they are derived
        // from the new frames once everything is in place.
        if (o.Marked)
            o.UpdateAnchorPoint();
    }
    job->Saved = 0;
}

// ---- rotation and anchors ----

void SetRotation(TBMJob &job, std::int32_t group, std::int32_t value, int mode)
{
    // Group 0 selects the marked objects; another number selects every object of that group,
    // marked or not.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (group == 0 ? !o.Marked : o.Group != group)
            continue;
        const bool member = o.Group != 0 && !IsGroupHeaderObject(o);
        // Mode 0 turns ungrouped objects and group headers, mode 1 only the members inside groups;
        // any other mode changes nothing. The value replaces the old rotation, and the points are
        // dropped because they were made for the old angle.
        if ((mode == 0 && member) || (mode == 1 && !member)) {
            o.Rotation = value;
            o.ClearPoints();
            job.Saved = 0;
        }
    }
}

std::uint8_t GetPredominantAnchor(const TBMJob &job)
{
    // Indexed directly by anchor number 1 to 9; entry 0 stays unused, and objects with a number
    // outside the range are not counted.
    std::array<int, 10> perAnchor{};
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Marked && o.AnchorPos >= 1 && o.AnchorPos <= 9)
            ++perAnchor[o.AnchorPos];
    }
    const std::array<int, 3> rows = {perAnchor[1] + perAnchor[2] + perAnchor[3],
                                     perAnchor[4] + perAnchor[5] + perAnchor[6],
                                     perAnchor[7] + perAnchor[8] + perAnchor[9]};
    std::uint8_t result = 0;
    for (int row = 0; row < 3; ++row) {
        // Skips a row if another has more. Rows that tie all get through and the later one
        // overwrites the result: anchors 1, 1, 5, 5 give two rows of 2 and the answer 5. With
        // nothing marked all rows tie at 0 and the answer is 9.
        if (rows[std::size_t(row)] < rows[0] || rows[std::size_t(row)] < rows[1] || rows[std::size_t(row)] < rows[2])
            continue;
        // The most used anchor of the row; a tie goes to the higher number.
        int best = row * 3 + 1;
        for (int a = best + 1; a <= row * 3 + 3; ++a) {
            if (perAnchor[std::size_t(a)] >= perAnchor[std::size_t(best)])
                best = a;
        }
        result = std::uint8_t(best);
    }
    return result;
}

std::int32_t GetAnchorX(const TMarkObj &selection, const TBMJob &job)
{
    switch (GetPredominantAnchor(job)) {
    case 1: case 4: case 7: return selection.Left;
    // Adds half the width to the left edge, so the rounding goes towards the left: -3..0 gives -2,
    // where AnchorColumn gives -1.
    case 2: case 5: case 8: return ClampToInt32(selection.Left + (std::int64_t(selection.Right) - selection.Left) / 2);
    case 3: case 6: case 9: return selection.Right;
    default: return 0;
    }
}

std::int32_t GetAnchorY(const TMarkObj &selection, const TBMJob &job)
{
    switch (GetPredominantAnchor(job)) {
    case 1: case 2: case 3: return selection.Top;
    // Same rule as in GetAnchorX: half the height, cut to a whole number, is added to the top
    // edge.
    case 4: case 5: case 6: return ClampToInt32(selection.Top + (std::int64_t(selection.Bottom) - selection.Top) / 2);
    case 7: case 8: case 9: return selection.Bottom;
    default: return 0;
    }
}

bool InterpolateXAtY(const TPoint &p1, const TPoint &p2, std::int32_t y, TPoint &result)
{
    if (p1.Y == p2.Y)
        return false; // a horizontal line meets height y nowhere or everywhere
    // Finds x on the endless line through both points, so y may lie outside the stretch between
    // them. From (0, 0) to (10, 4), y = 1 gives 2.5, which is cut to 2. The differences are formed
    // in long double so that they cannot overflow 32 bits.
    const long double x = (long double)p1.X
                          + ((long double)y - p1.Y) / ((long double)p2.Y - p1.Y) * ((long double)p2.X - p1.X);
    const long double t = std::trunc(x);
    // A nearly level line can put x far outside the 32-bit range, and converting such a value to
    // an integer is undefined in C++, so it is limited first.
    result.X = t < std::numeric_limits<std::int32_t>::min()   ? std::numeric_limits<std::int32_t>::min()
               : t > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                               : std::int32_t(t);
    result.Y = y;
    return true;
}

} // namespace lx
