// Marking, counting, the selection rectangle with its handles, and the
// hit tests of the drawing surface.
#include "editor/object_selection.h"

#include <algorithm>
#include <numbers>
#include <optional>
#include <unordered_set>
#include <vector>

#include "editor/editor_state.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"

namespace lx {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr TColor White = 0xFFFFFF;

// Borrowed pointer: CurrentJob keeps ownership. Each operation fetches it anew and checks it for
// null, because the job can be absent.
TBMJob *Job() { return CurrentJob.get(); }

bool IsHeader(const TBMObject &o) { return o.Kind == ObjectKind::DataHeader; }
// A grouped barcode, variable text or PDF object (a member header) is a member.
bool IsTopLevel(const TBMObject &o) { return o.Group == 0 || IsGroupHeaderObject(o); }
// Text flag 0 or 1 makes a data header a text header. IsSingleTextGroupSelected asks for flag 1
// alone.
bool IsTextHeader(const TBMObject &o) { return IsHeader(o) && (o.TextFlags.Has(0) || o.TextFlags.Has(1)); }

// Headers of the group do not count as members, so a group that consists of nothing but its header
// yields false. This walks the job on each call; callers with many groups pass a TGroupIndex to
// MarkGroupOf instead.
bool HasGroupMember(const TBMJob &job, std::int32_t group)
{
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Group == group && !IsGroupHeaderObject(o))
            return true;
    }
    return false;
}

// COLOR SURFACE of the options; white while there are none.
TColor SurfaceColour() { return ProgramOptions ? ProgramOptions->ColorSurface : White; }

// Null when the hook is not set or supplies no canvas; callers then skip the drawing but still
// change the marks.
TPaintCanvas *SurfaceCanvas() { return PainterHooks.SurfaceCanvas ? PainterHooks.SurfaceCanvas() : nullptr; }

void RefreshObjectSettings(bool loadSelection)
{
    if (EditorHooks.RefreshObjectSettings)
        EditorHooks.RefreshObjectSettings(loadSelection);
}

} // namespace

TRectL NormalizeRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    // Corners may come in any order: (50, 10, 20, 40) becomes Left 20, Top 10, Right 50, Bottom
    // 40.
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

bool IsSelectablePDFObject(const TBMObject &o)
{
    const std::int32_t page = o.PDFData.JobPage;
    return o.PDFData.Locked == 0 && (page == CurrentSignNumber || page == 0);
}

// ---- handles ----

void TSelection::Draw(TPaintCanvas &canvas, HandleDrawMode mode) const
{
    // The mask keeps the 24 colour bits, so the comparison with 0 below finds a black surface
    // whatever the upper byte holds.
    const TColor surface = SurfaceColour() & White;
    canvas.SetRasterOp(mode == HandleDrawMode::Toggle ? RasterOp::Xor : RasterOp::Copy);
    // The box: interior in the surface colour, its edge in the surface
    // colour or white on a black surface. Drawn as two parts that do not
    // overlap, so that a toggled box shows every pixel once.
    canvas.SetPen(surface, 0, PenStyle::Clear);
    canvas.SetBrush(surface, BrushStyle::Solid);
    canvas.Rectangle(Left + 1, Top + 1, Right - 1, Bottom - 1);
    // XOR with black changes no pixel, so on a black surface the edge needs white to show up when
    // toggled.
    canvas.SetPen(surface == 0 ? White : surface, 0, PenStyle::Solid);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.Rectangle(Left, Top, Right, Bottom);
    // The frame around it in the complement of the surface colour.
    canvas.SetPenColor(~surface & White);
    canvas.Rectangle(Left - 1, Top - 1, Right + 1, Bottom + 1);
    // Back to plain copying, otherwise whatever is drawn next on this canvas would still be
    // combined by XOR.
    canvas.SetRasterOp(RasterOp::Copy);
}

// Each handle receives its number here. PlaceHandles derives the position from that number and
// HitTest returns it, so the numbers must stay consecutive from 3.
TMarkObj::TMarkObj()
    : Handles{TSelection(3), TSelection(4), TSelection(5), TSelection(6), TSelection(7),
              TSelection(8), TSelection(9), TSelection(10), TSelection(11)}
{
}

void TMarkObj::SetRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    Left = left;
    Top = top;
    Right = right;
    Bottom = bottom;
}

TBMObject *TMarkObj::LastHit() const
{
    const TBMJob *job = Job();
    // The stored pointer is looked up in the current job before it is handed out, so an object
    // that has left the list, or belongs to another job, comes back as null.
    return job && m_lastHit && job->IndexOf(m_lastHit) >= 0 ? m_lastHit : nullptr;
}

void TMarkObj::Forget(const TBMObject *o)
{
    // Any other object leaves the last hit as it is.
    if (o == m_lastHit)
        m_lastHit = nullptr;
}

// Only ever grows the rectangle, so it must already hold a meaningful start; coordinates left over
// from an earlier use would stay part of the union.
void TMarkObj::ExtendRect(const TBMObject &o)
{
    Left = std::min(Left, o.UXL);
    Right = std::max(Right, o.UXR);
    Top = std::min(Top, o.UYL);
    Bottom = std::max(Bottom, o.UYR);
}

// ---- marking ----

void TMarkObj::MarkAll()
{
    TBMJob *job = Job();
    // With fewer than two objects there is nothing beyond object 0 to mark, and the rectangle
    // stays as it was.
    if (!job || job->Count() < 2)
        return;
    // The first object replaces the old rectangle, so that the union does not include the previous
    // selection.
    TBMObject &first = job->Items(1);
    first.Marked = 1;
    Left = first.UXL;
    Right = first.UXR;
    Top = first.UYL;
    Bottom = first.UYR;
    for (int i = 2; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        o.Marked = 1;
        // Characters of a barcode are marked like the rest but do not widen the rectangle.
        if (!(o.Kind == ObjectKind::Character && o.FontType == FontKind::Barcode))
            ExtendRect(o);
    }
}

// The rectangle is not touched, and SelectAtPoint and MarkObjectsInFrame depend on that: they read
// their probe from it after this call.
void TMarkObj::UnmarkAll()
{
    if (TBMJob *job = Job()) {
        TPaintCanvas *surface = SurfaceCanvas();
        for (int i = 1; i < job->Count(); ++i) {
            TBMObject &o = job->Items(i);
            if (!o.Marked)
                continue;
            // Cleared before the drawing below, so that the object is already unmarked when the
            // painter gets it.
            o.Marked = 0;
            // Drawn again as unmarked where the surface keeps its picture.
            if (surface)
                DrawObject(*surface, o, false);
        }
    }
    // Numbering restarts, so the next unit marked gets number 1, which MarkAtHit takes as the sign
    // to start a new rectangle.
    MarkCounter = 0;
    RefreshObjectSettings(false);
    if (EditorHooks.ClearTextListColumnMarks)
        EditorHooks.ClearTextListColumnMarks();
    if (EditorHooks.SetUndoEnabled)
        EditorHooks.SetUndoEnabled(false);
}

void TMarkObj::MarkObject(TBMObject &o)
{
    // Must come first: it resets the counter, so o gets number 1, and it would otherwise clear the
    // mark set below.
    UnmarkAll();
    // The rectangle comes from the object's frame, not its enclosing rectangle, and is normalised
    // because the frame's corners may be swapped.
    const TRectL r = NormalizeRect(o.XL, o.YL, o.XR, o.YR);
    SetRect(r.Left, r.Top, r.Right, r.Bottom);
    o.Marked = 1;
    o.GroupIndex = ++MarkCounter;
    PlaceHandles();
    // Follows the marking because the undo step copies the marked objects; before it, o would be
    // missing from the step.
    SaveUndo();
    RefreshObjectSettings(true);
}

void TMarkObj::MarkAtHit(TBMJob &, TBMObject &o)
{
    o.Marked = 1;
    o.GroupIndex = ++MarkCounter;
    // For the first mark the rectangle still holds the caller's probe, so it is replaced instead
    // of extended.
    if (MarkCounter == 1)
        SetRect(o.UXL, o.UYL, o.UXR, o.UYR);
    else
        ExtendRect(o);
    m_lastHit = &o;
}

// Marks the whole group of o and returns true, or returns false with no mark changed, so that the
// caller can go on. With an index the membership and nesting questions are answered without
// walking the job again.
bool TMarkObj::MarkGroupOf(TBMJob &job, TBMObject &o, const TGroupIndex *index)
{
    const bool textHeader = IsTextHeader(o);
    // A header of another kind needs at least one real member in its group; a text header may be
    // picked even when the text has no letters.
    if (!textHeader && !(index ? index->HasMember(o.Group) : HasGroupMember(job, o.Group)))
        return false;
    // A text that was grouped into another group is picked through that group.
    if (textHeader && (index ? index->IsNested(o.Group) : IsNestedGroup(job, o.Group)))
        return false;
    MarkGroups(o.Group, true, index);
    return true;
}

bool TMarkObj::SelectAtPoint(bool keep)
{
    if (!keep)
        UnmarkAll();
    TBMJob *job = Job();
    if (!job)
        return false;
    // A copy, because marking an object or a group changes Left to Bottom, where the probe was
    // passed in.
    const TRectL probe = Rect();
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        // The object must enclose the whole probe, touching edges included. A probe from 95 to 105
        // misses an object that starts at 100, since 100 is greater than 95. The first match in
        // list order wins.
        if (!(o.UXL <= probe.Left && o.UXR >= probe.Right && o.UYL <= probe.Top && o.UYR >= probe.Bottom))
            continue;
        if (o.Group > 0) {
            // The header of a text put into a group stands for nothing on
            // its own: its letters or the group's other objects below the
            // probe pick the group.
            if (!MarkGroupOf(*job, o))
                continue;
            // MarkGroups may have made a header the last hit; the object actually under the probe
            // takes its place.
            m_lastHit = &o;
            return true;
        }
        // A PDF page that cannot be picked is passed over, so an object later in the list can
        // still be hit through it.
        if (o.FontType == FontKind::PdfPage && !IsSelectablePDFObject(o))
            continue;
        MarkAtHit(*job, o);
        return true;
    }
    return false;
}

void TMarkObj::MarkObjectsInFrame(bool keep)
{
    if (!keep)
        UnmarkAll();
    TBMJob *job = Job();
    // Kept apart from the members, because MarkGroupOf extends Left to Bottom during the walk and
    // later objects must still be compared with the frame as dragged.
    const TRectL frame = Rect();
    // Starts as the frame itself, so a frame that catches nothing leaves the rectangle unchanged.
    TRectL found = frame;
    bool first = true;
    auto add = [&](const TBMObject &o) {
        const TRectL r = NormalizeRect(o.UXL, o.UYL, o.UXR, o.UYR);
        // The first object replaces the frame and later ones extend it, so the result can be
        // smaller than what was dragged.
        if (first) {
            found = r;
            first = false;
        } else {
            found.Left = std::min(found.Left, r.Left);
            found.Top = std::min(found.Top, r.Top);
            found.Right = std::max(found.Right, r.Right);
            found.Bottom = std::max(found.Bottom, r.Bottom);
        }
    };
    // Marking a group again changes nothing, so each group is marked once;
    // the groups are gathered once, not looked for per group.
    std::unordered_set<std::int32_t> markedGroups;
    std::optional<TGroupIndex> groups;
    for (int i = 1; job && i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        // The enclosing rectangle must lie completely inside the frame, edges included; an object
        // that is merely crossed is not caught.
        if (!(o.UXL >= frame.Left && o.UXR <= frame.Right && o.UYL >= frame.Top && o.UYR <= frame.Bottom))
            continue;
        if (o.Group > 0) {
            // Built at the first grouped object, so a frame with only loose objects does not pay
            // for it. It stays valid through the walk because marking does not change group
            // numbers or the list.
            if (!groups)
                groups.emplace(*job);
            // A group goes into the set only after it was marked. If one of its objects is
            // refused, the next one inside the frame tries again.
            if (!markedGroups.contains(o.Group) && MarkGroupOf(*job, o, &*groups))
                markedGroups.insert(o.Group);
            add(o);
            continue;
        }
        if (o.FontType == FontKind::PdfPage && !IsSelectablePDFObject(o))
            continue;
        o.Marked = 1;
        o.GroupIndex = ++MarkCounter;
        add(o);
    }
    // Replaces whatever MarkGroups added to the rectangle during the walk with the union gathered
    // in found.
    SetRect(found.Left, found.Top, found.Right, found.Bottom);
    RefreshObjectSettings(true);
}

void TMarkObj::MarkGroup(std::int32_t group)
{
    MarkGroups(group, false);
}

void TMarkObj::MarkGroupAndBounds(std::int32_t group)
{
    MarkGroups(group, true);
}

void TMarkObj::MarkGroups(std::int32_t group, bool withBounds, const TGroupIndex *index)
{
    TBMJob *job = Job();
    if (!job)
        return;
    // Depth first through the link lists, in the order a recursion would
    // take; a group already visited is skipped, so a damaged file whose
    // links form a cycle ends like any other.
    std::unordered_set<std::int32_t> visited;
    // Used as a stack. If group 5 links to 7 and 8, and 7 links to 9, the groups are visited as 5,
    // 7, 9, 8.
    std::vector<std::int32_t> pending{group};
    std::vector<std::int32_t> inner;
    while (!pending.empty()) {
        const std::int32_t g = pending.back();
        pending.pop_back();
        // Group 0 is no group: it would mark every loose object.
        if (g == 0 || !visited.insert(g).second)
            continue;
        inner.clear();
        // Handles one object of the group. A header receives a mark number because it stands for
        // the unit; a member is only marked and contributes its links to the groups still to
        // visit.
        const auto mark = [&](TBMObject &o) {
            if (IsGroupHeaderObject(o)) {
                if (!withBounds) {
                    // Without bounds a header that is already marked is numbered again, and
                    // neither the rectangle nor the last hit changes.
                    o.Marked = 1;
                    o.GroupIndex = ++MarkCounter;
                } else if (!o.Marked) {
                    // With bounds only an unmarked header is numbered, so marking the same group
                    // twice neither raises the counter nor moves the last hit.
                    o.Marked = 1;
                    o.GroupIndex = ++MarkCounter;
                    ExtendRect(o);
                    m_lastHit = &o;
                }
            } else {
                o.Marked = 1;
                for (const TGroupData &link : o.Links) {
                    if (link.LinkGroup != 0)
                        inner.push_back(link.LinkGroup);
                }
            }
        };
        // Both branches mark the objects of group g; the index spares a walk through the whole job
        // for each group visited.
        if (index) {
            for (int i : index->Members(g))
                mark(job->Items(i));
        } else {
            for (int i = 1; i < job->Count(); ++i) {
                if (job->Items(i).Group == g)
                    mark(job->Items(i));
            }
        }
        // Pushed in reverse so that the first link ends on top of the stack and is visited next.
        pending.insert(pending.end(), inner.rbegin(), inner.rend());
    }
}

// Clears marks only. MarkCounter, the rectangle and the handles keep their values until something
// like RecalcBounds renews the rectangle.
void TMarkObj::UnmarkGroup(std::int32_t group)
{
    TBMJob *job = Job();
    for (int i = 1; job && i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (o.Group == group)
            o.Marked = 0;
    }
}

// ---- counting ----

int TMarkObj::CountMarked() const
{
    const TBMJob *job = Job();
    int n = 0;
    for (int i = 1; job && i < job->Count(); ++i) {
        const TBMObject &o = job->Items(i);
        // A marked group with one header and four letters counts as 1 here and as 5 in
        // CountMarkedObjects.
        if (o.Marked && IsTopLevel(o))
            ++n;
    }
    return n;
}

int TMarkObj::CountMarkedObjects() const
{
    const TBMJob *job = Job();
    int n = 0;
    for (int i = 1; job && i < job->Count(); ++i) {
        if (job->Items(i).Marked)
            ++n;
    }
    return n;
}

void TMarkObj::ToggleMarkedInverse()
{
    TBMJob *job = Job();
    for (int i = 1; job && i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        // Headers and members flip alike, each from its own state, so a mixed selection stays
        // mixed and a second call restores it.
        if (o.Marked)
            o.Inverse = !o.Inverse;
    }
}

TBMObject *TMarkObj::GetMarkedByNumber(int n, int &index) const
{
    TBMJob *job = Job();
    // Set before the early return, so the caller gets a defined index along with every null
    // result.
    index = job ? job->Count() : 0;
    if (!job || n < 1)
        return nullptr;
    int seen = 0;
    for (int i = 0; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        // The counter rises only for marked objects. With only objects 2 and 5 marked, n = 2
        // returns object 5 and sets index to 6.
        if (o.Marked && ++seen == n) {
            index = i + 1;
            return &o;
        }
    }
    return nullptr;
}

bool TMarkObj::IsSingleTextGroupSelected() const
{
    // Also covers a missing job, for which CountMarked returns 0; the walk below can therefore use
    // the job without a check.
    if (CountMarked() != 1)
        return false;
    const TBMJob *job = Job();
    for (int i = 1; i < job->Count(); ++i) {
        const TBMObject &o = job->Items(i);
        // The first marked object in list order decides, and later ones are not looked at.
        if (o.Marked)
            return IsHeader(o) && o.TextFlags.Has(1);
    }
    return false;
}

// ---- rectangle and handles ----

void TMarkObj::RecalcBounds()
{
    const TBMJob *job = Job();
    // A marked group's header stands for the group: its members, and the
    // headers of the groups nested in it, whose rectangles the group's
    // scaling and layout do not renew, are left out.
    std::unordered_set<std::int32_t> headed;
    std::unordered_set<std::int32_t> nestedInHeaded;
    for (int i = 1; job && i < job->Count(); ++i) {
        const TBMObject &o = job->Items(i);
        if (o.Marked && IsGroupHeaderObject(o) && o.Group != 0)
            headed.insert(o.Group);
    }
    // Needs its own walk: a header may stand behind its members in the list, so headed must be
    // complete before any member is tested.
    for (int i = 1; job && !headed.empty() && i < job->Count(); ++i) {
        const TBMObject &o = job->Items(i);
        if (!o.Marked || IsGroupHeaderObject(o) || !headed.contains(o.Group))
            continue;
        for (const TGroupData &link : o.Links)
            if (link.LinkGroup != 0 && link.LinkGroup != o.Group)
                nestedInHeaded.insert(link.LinkGroup);
    }
    const auto covered = [&](const TBMObject &o) {
        // A header is covered when a headed group links to its group, any other object when its
        // own group has a marked header. With groups 5 and 7 marked and 7 nested in 5, only the
        // header of 5 counts.
        return IsGroupHeaderObject(o) ? nestedInHeaded.contains(o.Group) : o.Group != 0 && headed.contains(o.Group);
    };
    bool first = true;
    // Damaged links can leave every header covered by another: then all count.
    for (const bool leaveCoveredOut : {true, false}) {
        for (int i = 1; job && i < job->Count(); ++i) {
            const TBMObject &o = job->Items(i);
            if (!o.Marked || o.Kind == ObjectKind::Character || (leaveCoveredOut && covered(o)))
                continue;
            if (first) {
                SetRect(o.UXL, o.UYL, o.UXR, o.UYR);
                first = false;
            } else {
                ExtendRect(o);
            }
        }
        // The second round runs only when the first found no object. If that finds none either,
        // the rectangle stays and just the handles are placed again.
        if (!first)
            break;
    }
    PlaceHandles();
}

// Unlike RecalcBounds this leaves out no covered objects: each marked object that is not a
// character takes part, nested headers included.
void TMarkObj::RecalcBoundsFromFrames()
{
    const TBMJob *job = Job();
    bool first = true;
    for (int i = 1; job && i < job->Count(); ++i) {
        const TBMObject &o = job->Items(i);
        if (!o.Marked || o.Kind == ObjectKind::Character)
            continue;
        if (first) {
            SetRect(o.XL, o.YL, o.XR, o.YR);
            first = false;
        } else {
            Left = std::min(Left, o.XL);
            Right = std::max(Right, o.XR);
            Top = std::min(Top, o.YL);
            Bottom = std::max(Bottom, o.YR);
        }
    }
    PlaceHandles();
}

void TMarkObj::PlaceHandles()
{
    // Model units are scaled to pixels first and the origin is added afterwards; PointInSelection
    // undoes this in the opposite order.
    const std::int32_t x1 = ModelToPixels(Left) + ScreenFactors.OriginX;
    const std::int32_t x2 = ModelToPixels(Right) + ScreenFactors.OriginX;
    const std::int32_t y1 = ModelToPixels(Top) + ScreenFactors.OriginY;
    const std::int32_t y2 = ModelToPixels(Bottom) + ScreenFactors.OriginY;
    for (TSelection &h : Handles) {
        const std::int32_t w = h.Width;
        const std::int32_t hh = h.Height;
        // Number 8 gives 5, so column 2 and row 1: the handle at the middle of the right edge.
        const int column = (h.Number - 3) % 3; // 0 left, 1 middle, 2 right
        const int row = (h.Number - 3) / 3;    // 0 top, 1 middle, 2 bottom
        switch (column) {
        // Outer handles lie outside the rectangle and touch it. With x1 = 100, x2 = 200 and a
        // width of 6 the columns span 94 to 100, 147 to 153 and 200 to 206.
        case 0: h.Left = x1 - w; h.Right = x1; break;
        case 1: h.Left = (x1 + x2 - w) / 2; h.Right = (x1 + x2 + w) / 2; break;
        default: h.Left = x2; h.Right = x2 + w; break;
        }
        switch (row) {
        case 0: h.Top = y1 - hh; h.Bottom = y1; break;
        case 1: h.Top = (y1 + y2 - hh) / 2; h.Bottom = (y1 + y2 + hh) / 2; break;
        default: h.Top = y2; h.Bottom = y2 + hh; break;
        }
    }
}

void TMarkObj::DrawHandles(TPaintCanvas &canvas, HandleDrawMode mode) const
{
    for (const TSelection &h : Handles)
        h.Draw(canvas, mode);
}

// Hands canvas and object to the painter through the shared paint context, since DrawObjectPath
// itself receives only the frame. Without setTransforms the angle, slant and scales already in the
// context stay in force.
void TMarkObj::DrawObject(TPaintCanvas &canvas, TBMObject &o, bool setTransforms)
{
    if (!EngraveEngine)
        return;
    TPaintContext &c = PaintContext();
    TPaintCanvas *const savedCanvas = c.PaintCanvas;
    c.PaintCanvas = &canvas;
    c.PaintObject = &o;
    if (setTransforms) {
        // Angles are stored in tenths of a degree: 900 * Pi / 1800 is Pi / 2, a right angle.
        c.PaintAngle = o.Rotation * Pi / 1800.0;
        c.PaintSlant = o.Slant * Pi / 1800.0;
        c.PaintScaleX = o.ScaleX;
        c.PaintScaleY = o.ScaleY;
        if (o.Kind == ObjectKind::Character) {
            // TrueType characters are drawn with both scales at 1; other characters keep their
            // horizontal scale and lose only the vertical one.
            if (o.TrueType) {
                c.PaintScaleX = 1.0;
                c.PaintScaleY = 1.0;
            } else {
                c.PaintScaleY = 1.0;
            }
            // Font style 2 adds 10 degrees to the slant the object already has.
            if (o.FontStyle == 2)
                c.PaintSlant += Pi / 18.0;
        }
    }
    // Barcodes are drawn about their centre.
    const bool barcode = o.FontType == FontKind::Barcode;
    // Saved because the anchor is changed for the drawing alone; the object must come out of it
    // with its own anchor.
    const std::uint8_t anchorPos = o.AnchorPos;
    const std::int32_t anchorX = o.AnchorX;
    const std::int32_t anchorY = o.AnchorY;
    if (barcode) {
        o.AnchorPos = 5;
        o.UpdateAnchorPoint();
    }
    EngraveEngine->DrawObjectPath(o.XL, o.YL, o.XR, o.YR);
    if (barcode) {
        o.AnchorPos = anchorPos;
        o.AnchorX = anchorX;
        o.AnchorY = anchorY;
    }
    // Only the canvas is put back. PaintObject and the transforms keep the values of this object
    // until the next one is drawn.
    c.PaintCanvas = savedCanvas;
}

void TMarkObj::RedrawMarked(TPaintCanvas *canvas, HandleDrawMode mode)
{
    TPaintCanvas *target = canvas ? canvas : SurfaceCanvas();
    if (!target)
        return;
    // The mode affects the handles alone. They are drawn before the objects, so marked objects
    // come out on top of them.
    DrawHandles(*target, mode);
    TBMJob *job = Job();
    for (int i = 1; job && i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (o.Marked)
            DrawObject(*target, o, true);
    }
}

// ---- hit tests ----

bool TMarkObj::PointInSelection(std::int32_t x, std::int32_t y) const
{
    const std::int32_t mx = PixelsToModel(x - ScreenFactors.OriginX);
    const std::int32_t my = PixelsToModel(y - ScreenFactors.OriginY);
    // A narrow selection is easier to grab when it counts as 1 mm wide; the
    // widening holds for this test only and changes nothing.
    std::int64_t left = Left, right = Right, top = Top, bottom = Bottom;
    // A selection from 200 to 240 is tested as 150 to 290; one exactly 100 wide is not widened.
    if (right - left < 100) {
        left -= 50;
        right += 50;
    }
    if (bottom - top < 100) {
        top -= 50;
        bottom += 50;
    }
    return left < mx && mx < right && top < my && my < bottom;
}

std::uint8_t TMarkObj::HitTest(std::int32_t x, std::int32_t y) const
{
    // UnmarkAll leaves the rectangle and the handles where they were, so without this test an
    // empty selection could still be hit at its old place.
    if (CountMarked() == 0)
        return HitKind::Nothing;
    // Tested before the inside, because the centre handle lies within the rectangle and would
    // otherwise never be reported.
    for (const TSelection &h : Handles) {
        if (h.Contains(x, y))
            return h.Number;
    }
    if (PointInSelection(x, y))
        return IsSingleTextGroupSelected() ? HitKind::TextInside : HitKind::Inside;
    return HitKind::Nothing;
}

} // namespace lx
