/*
 * Splits a job's objects between the two heads of a marker by colour, and moves them from their
 * place on the label to their place on the material and back. ShowMaterialLayoutView saves the
 * job's state in a TMaterialLayoutView before changing it; ShowSingleLabelView reverses the
 * shifts, working them out again from the marker, so the marker's distances must not change in
 * between. If a step throws, PutBack restores the saved state. TMarkerLabelPage shifts a shown
 * layout to the label's corner for its own lifetime. Object loops start at 1 and pass over item 0.
 */
#include "printers/marker_heads.h"

#include <cmath>

#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "editor/selection_transforms.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/int32_math.h"
#include "printers/marker.h"

namespace lx {

namespace {

bool KeepsPoints(const TBMObject &o) { return o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::DrillMark; }

// Adds in 64 bits and saturates, so coordinates near the limits cannot wrap round.
std::int32_t Add(std::int32_t a, std::int32_t b) { return ClampToInt32(std::int64_t(a) + b); }

void MoveObject(TBMObject &o, std::int32_t dx, std::int32_t dy)
{
    o.XL = Add(o.XL, dx);
    o.XR = Add(o.XR, dx);
    o.YL = Add(o.YL, dy);
    o.YR = Add(o.YR, dy);
    o.CenterX = Add(o.CenterX, dx);
    o.CenterY = Add(o.CenterY, dy);
    // Polylines and drill marks take their points along, counted from 1. For other kinds the
    // points are dropped instead of moved, and the anchor is updated once the new corners stand.
    if (KeepsPoints(o)) {
        for (int p = 1; p <= o.PointCount(); ++p)
            o.MovePoint(p, dx, true, dy);
    } else {
        o.ClearPoints();
    }
    o.UpdateAnchorPoint();
}

// Goes by the head flags that AssignObjectsToPrintHeads sets; an object on neither head stays
// where it is.
void ShiftHead(TBMJob &job, bool first, std::int32_t dx, std::int32_t dy)
{
    const int count = job.Count();
    for (int i = 1; i < count; ++i) {
        TBMObject &o = job.Items(i);
        if (first ? o.Head1 : o.Head2)
            MoveObject(o, dx, dy);
    }
}

std::unique_ptr<TBMObject> CopyOf(const TBMObject &o)
{
    auto copy = std::make_unique<TBMObject>();
    TBMJob::CopyObject(o, *copy);
    return copy;
}

// The originals count as the first copy, so n - 1 are added: n = 3 with a step of 1380 puts copies
// 1380 and 2760 further along. With n below 2 nothing is added.
void RepeatHead(TBMJob &job, bool first, int n, std::int32_t step)
{
    // Taken before anything is added, so that the new copies are not copied in turn.
    const int count = job.Count();
    for (int k = 1; k < n; ++k) {
        const std::int32_t d = ClampToInt32(std::int64_t(k) * step);
        for (int i = 1; i < count; ++i) {
            const TBMObject &o = job.Items(i);
            if (!(first ? o.Head1 : o.Head2))
                continue;
            if (o.Group == 0) {
                auto copy = CopyOf(o);
                MoveObject(*copy, 0, d);
                copy->Temporary = 1;
                job.AddObject(std::move(copy));
            } else if (o.Kind == ObjectKind::DataHeader) {
                // A group is copied once, when its header comes up; its other members are passed
                // over by the outer loop. The copies get a fresh number so that they do not join
                // the original group.
                const std::int32_t group = o.Group;
                const std::int32_t newGroup = job.NextFreeGroup();
                for (int j = 1; j < count; ++j) {
                    if (job.Items(j).Group != group)
                        continue;
                    auto copy = CopyOf(job.Items(j));
                    copy->Group = newGroup;
                    MoveObject(*copy, 0, d);
                    copy->Temporary = 1;
                    job.AddObject(std::move(copy));
                }
            }
        }
    }
}

void TurnJob(TBMJob &job, TMarkObj *selection, std::int32_t angle)
{
    // Turning works through the selection, so without one, or with nothing beyond item 0, the job
    // is left unturned.
    if (!selection || job.Count() < 2)
        return;
    selection->MarkAll();
    TurnMarkedOnPlate(*selection, angle);
}

struct LayoutOffsets {
    std::int32_t a = 0; // the plate across the material
    std::int32_t s = 0; // the first text copy along the label
    std::int32_t r = 0; // the step between text copies
};

LayoutOffsets Offsets(TMarker &marker, std::int32_t plateWidth, std::int32_t plateHeight)
{
    LayoutOffsets o;
    o.a = MarkerPlatePlace(marker, plateWidth);
    // Text copies are spread along the base only in this mode; otherwise s and r stay 0. Two
    // labels of 1000 on a base of 3142 have gaps of 380, so s is 380 and r is 1380. The gap
    // depends on ApplyBaseMode, which callers using s or r set first.
    if (marker.BaseMode == 2) {
        o.s = marker.GetRepeatRect(1).Top;
        o.r = Add(marker.GetRepeatGap(), plateHeight);
    }
    return o;
}

void Repaint(const TMaterialLayoutView &view)
{
    if (view.Repaint)
        view.Repaint();
}

void PutBack(TBMJob &job, TMaterialLayoutView &view)
{
    // Deletes from the end, so the remaining indexes stay valid, and keeps item 0. The saved
    // objects are then moved back in their old order, which leaves empty pointers in Before to be
    // cleared.
    while (job.Count() > 1)
        job.DeleteObject(job.Count() - 1);
    for (auto &o : view.Before)
        job.AddObject(std::move(o));
    view.Before.clear();
    job.Plate().Width = view.PlateWidth;
    job.Plate().Height = view.PlateHeight;
    job.PrinterLayout.MaterialWidth = view.MaterialWidth;
    job.PrinterLayout.MaterialLength = view.MaterialLength;
    job.PrinterLayout.RowDistance = view.RowDistance;
    job.PrinterLayout.ColDistance = view.ColDistance;
    job.PrinterLayout.XOffset = view.XOffset;
    job.PrinterLayout.YOffset = view.YOffset;
    view.Shown = false;
}

std::unique_ptr<TBMObject> BaseRectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    auto r = std::make_unique<TBMObject>();
    // The default object supplies the attributes not set below, so this copy has to come before
    // the assignments.
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *r);
    r->Kind = ObjectKind::Rectangle;
    // Puts the rectangle on head 1, so that it moves along when TMarkerLabelPage shifts that
    // head's objects.
    r->Head1 = 1;
    r->XL = left;
    r->XR = right;
    r->YL = top;
    r->YR = bottom;
    r->Width = right - left;
    r->Height = bottom - top;
    r->UpdateAnchorPoint();
    r->Temporary = 1;
    return r;
}

} // namespace

// An object with both fill and line in c goes to head 1, and one using c in neither goes to head
// 2. One using c in just one of them is split: with a fill in c and a line in another colour, a
// copy with the fill alone goes to head 1 and the original keeps the line on head 2.
void AssignObjectsToPrintHeads(TBMJob &job, TColor c)
{
    const int count = job.Count();
    for (int i = 1; i < count; ++i) {
        TBMObject &o = job.Items(i);
        // An object already assigned is left alone, since a second pass would overwrite its saved
        // colours with those of the split state.
        if (o.Head1 || o.Head2)
            continue;
        // Saved before the split switches fill or line off, and before the copy is taken;
        // RestorePrintHeadColors reads these four values back.
        o.SavedColor1 = std::int32_t(o.FillColor);
        o.SavedColor2 = std::int32_t(o.LineColor);
        o.HeadSave1 = o.UseFillColor;
        o.HeadSave2 = o.UseLineColor;
        const bool fill = o.UseFillColor && o.FillColor == c;
        const bool line = o.UseLineColor && o.LineColor == c;
        if (fill && line) {
            o.Head1 = 1;
        } else if (fill || line) {
            auto copy = CopyOf(o);
            copy->Temporary = 1;
            copy->Head1 = 1;
            copy->Head2 = 0;
            o.Head2 = 1;
            if (fill) {
                copy->UseLineColor = 0;
                o.UseFillColor = 0;
            } else {
                o.UseLineColor = 0;
                copy->UseFillColor = 0;
            }
            job.AddObject(std::move(copy));
        } else {
            o.Head2 = 1;
        }
    }
}

// Copies the saved values back without checking that there are any, so it belongs only after
// AssignObjectsToPrintHeads.
void RestorePrintHeadColors(TBMJob &job)
{
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        o.FillColor = TColor(o.SavedColor1);
        o.LineColor = TColor(o.SavedColor2);
        o.UseFillColor = o.HeadSave1;
        o.UseLineColor = o.HeadSave2;
        o.Head1 = 0;
        o.Head2 = 0;
    }
}

// The layout and label variants do the same work; the direction lies in the sign of the offsets
// the caller passes.
void ShiftFirstHeadObjectsForLayout(TBMJob &job, std::int32_t dx, std::int32_t dy) { ShiftHead(job, true, dx, dy); }
void ShiftSecondHeadObjectsForLayout(TBMJob &job, std::int32_t dx, std::int32_t dy) { ShiftHead(job, false, dx, dy); }
void ShiftFirstHeadObjectsForLabel(TBMJob &job, std::int32_t dx, std::int32_t dy) { ShiftHead(job, true, dx, dy); }
void ShiftSecondHeadObjectsForLabel(TBMJob &job, std::int32_t dx, std::int32_t dy) { ShiftHead(job, false, dx, dy); }
void RepeatFirstHeadObjects(TBMJob &job, int n, std::int32_t step) { RepeatHead(job, true, n, step); }
void RepeatSecondHeadObjects(TBMJob &job, int n, std::int32_t step) { RepeatHead(job, false, n, step); }

std::int32_t MarkerPlatePlace(const TMarker &marker, std::int32_t plateWidth)
{
    // With a head of 5000 and a plate of 3000, position 1 centres the plate at 1000, position 2
    // puts it at the far edge at 2000, and others start at 0. A plate wider than the head gives a
    // negative place.
    switch (marker.PosLabel) {
    case 1:
        return ClampToInt32((std::int64_t(marker.HeadSize) - plateWidth) / 2);
    case 2:
        return ClampToInt32(std::int64_t(marker.HeadSize) - plateWidth);
    default:
        return 0;
    }
}

void ShowMaterialLayoutView(TBMJob &job, TMarker &marker, TMaterialLayoutView &view, TMarkObj *selection)
{
    // Showing the view twice would save the laid-out state as the original, so a second call does
    // nothing.
    if (view.Shown || job.Count() < 1)
        return;
    TBMObject &plate = job.Plate();
    TPrinterLayout &layout = job.PrinterLayout;
    view.PlateWidth = plate.Width;
    view.PlateHeight = plate.Height;
    view.MaterialWidth = layout.MaterialWidth;
    view.MaterialLength = layout.MaterialLength;
    view.RowDistance = layout.RowDistance;
    view.ColDistance = layout.ColDistance;
    view.XOffset = layout.XOffset;
    view.YOffset = layout.YOffset;
    // Full copies of the objects, taken before the first change, let PutBack undo the work from
    // any step.
    view.Before.clear();
    for (int i = 1; i < job.Count(); ++i)
        view.Before.push_back(std::make_unique<TBMObject>(job.Items(i)));
    view.Shown = true;
    // Needed only if a step throws; a successful run ends with ApplyBaseMode false.
    const bool applied = marker.ApplyBaseMode;
    try {
        if (marker.RotateMarker)
            TurnJob(job, selection, 1800);
        marker.ApplyBaseMode = true;
        const std::int32_t a = MarkerPlatePlace(marker, view.PlateWidth);
        const std::int32_t materialLength =
            Add(Add(marker.GetTotalLength(), marker.HeadDistanceY), marker.PrinterLengthCorrection);
        layout.MaterialWidth = Add(marker.HeadSize, marker.HeadSize);
        layout.MaterialLength = materialLength;
        layout.XOffset = 0;
        layout.YOffset = 0;
        plate.Height = Add(Add(marker.GetTotalLength(), marker.HeadDistanceY), marker.PrinterLengthCorrection);
        // Uses the saved plate size, because plate.Height already holds the material length by
        // now.
        const LayoutOffsets off = Offsets(marker, view.PlateWidth, view.PlateHeight);
        AssignObjectsToPrintHeads(job, TColor(marker.Head2Color));
        Repaint(view);
        ShiftFirstHeadObjectsForLayout(job, a, marker.PrinterOffset);
        Repaint(view);
        // Repeated after the shift, so the copies inherit the head's offset and need only the step
        // between them.
        if (marker.TextCopies > 0) {
            RepeatFirstHeadObjects(job, marker.TextCopies, off.r);
            Repaint(view);
        }
        // Head 2 lies one head size plus HeadDistanceX to the side: with 5000, a plate place of
        // 1000 and a distance of 200, its objects move by 6200.
        ShiftSecondHeadObjectsForLayout(job, Add(Add(marker.HeadSize, a), marker.HeadDistanceX),
                                        Add(Add(marker.HeadDistanceY, marker.PrinterOffset), off.s));
        Repaint(view);
        if (marker.TextCopies > 0) {
            RepeatSecondHeadObjects(job, marker.TextCopies, off.r);
            Repaint(view);
        }
        // Added after all shifting and repeating, with final coordinates, so the rectangles are
        // neither moved nor multiplied here.
        if (marker.BaseMode != 0) {
            const std::int32_t top = marker.PrinterOffset;
            const std::int32_t bottom =
                Add(top, marker.BaseMode == 1 ? view.PlateHeight : marker.GetLabelLength());
            job.AddObject(BaseRectangle(a, top, Add(a, view.PlateWidth), bottom));
            if (marker.UsePassMark) {
                // A width of 300 centred on 1250 starts at 1100, plus the plate's place. Dividing
                // by 2.0 keeps the half of an odd width until rounding.
                const std::int32_t left =
                    Add(RoundToInt32(marker.PassMarkXCenter - marker.PassMarkWidth / 2.0), a);
                job.AddObject(BaseRectangle(left, 0, Add(left, marker.PassMarkWidth), marker.PrinterOffset));
            }
        }
        marker.ApplyBaseMode = false;
    } catch (...) {
        marker.ApplyBaseMode = applied;
        // The job is put back before the exception goes on, so the caller finds plate, layout and
        // objects as they were saved.
        PutBack(job, view);
        throw;
    }
}

void ShowSingleLabelView(TBMJob &job, TMarker &marker, TMaterialLayoutView &view, TMarkObj *selection)
{
    if (!view.Shown || job.Count() < 1)
        return;
    try {
        // ShowMaterialLayoutView leaves this false, but the offsets must be worked out under the
        // same setting as there.
        marker.ApplyBaseMode = true;
        DeleteFlaggedObjects(job);
        const LayoutOffsets off = Offsets(marker, view.PlateWidth, view.PlateHeight);
        // These shifts are the negatives of those in ShowMaterialLayoutView; a change to one has
        // to be made in the other.
        ShiftFirstHeadObjectsForLabel(job, -off.a, -marker.PrinterOffset);
        Repaint(view);
        ShiftSecondHeadObjectsForLabel(job, -Add(Add(marker.HeadSize, off.a), marker.HeadDistanceX),
                                       -Add(Add(marker.HeadDistanceY, marker.PrinterOffset), off.s));
        Repaint(view);
        TBMObject &plate = job.Plate();
        TPrinterLayout &layout = job.PrinterLayout;
        plate.Width = view.PlateWidth;
        plate.Height = view.PlateHeight;
        layout.MaterialWidth = view.MaterialWidth;
        layout.MaterialLength = view.MaterialLength;
        layout.XOffset = view.XOffset;
        layout.YOffset = view.YOffset;
        layout.RowDistance = view.RowDistance;
        layout.ColDistance = view.ColDistance;
        view.Shown = false;
        RestorePrintHeadColors(job);
        Repaint(view);
        marker.ApplyBaseMode = false;
        // Turned last, when the plate has its label size again, because the first turn was made
        // before that size changed.
        if (marker.RotateMarker)
            TurnJob(job, selection, -1800);
        // Dropped only after the last step, since the handler below needs the saved objects.
        view.Before.clear();
    } catch (...) {
        marker.ApplyBaseMode = false;
        PutBack(job, view);
        throw;
    }
}

std::int32_t MarkerLabelPageLength(TMarker &marker, std::int32_t plateHeight)
{
    if (marker.BaseMode != 2)
        return plateHeight;
    // The base along the cable, as the view's base rectangle measures it.
    const bool applied = marker.ApplyBaseMode;
    // Showing the layout leaves this flag false, which would give the bare label length, so it is
    // raised for this one call.
    marker.ApplyBaseMode = true;
    const std::int32_t length = marker.GetLabelLength();
    marker.ApplyBaseMode = applied;
    return length;
}

namespace {

// What the label page sets, and leaving puts back.
void SetPageLayoutFields(TPrinterLayout &to, const TPrinterLayout &from)
{
    to.MaterialWidth = from.MaterialWidth;
    to.MaterialLength = from.MaterialLength;
    to.BorderLeft = from.BorderLeft;
    to.BorderTop = from.BorderTop;
    to.BorderRight = from.BorderRight;
    to.BorderBottom = from.BorderBottom;
    to.RowDistance = from.RowDistance;
    to.ColDistance = from.ColDistance;
    to.XOffset = from.XOffset;
    to.YOffset = from.YOffset;
    to.Values12To15 = from.Values12To15;
    to.CopyMode = from.CopyMode;
}

} // namespace

TMarkerLabelPage::TMarkerLabelPage(TBMJob &job, TMarker &marker, const TMaterialLayoutView &view) : m_job(job)
{
    // Without a shown view there is nothing to place, and the job stays untouched.
    if (!view.Shown || job.Count() < 1)
        return;
    const LayoutOffsets off = Offsets(marker, view.PlateWidth, view.PlateHeight);
    // The label's corner under each head; head 2's text copies keep their
    // place along the base.
    m_firstX = off.a;
    m_firstY = marker.PrinterOffset;
    m_secondX = Add(Add(marker.HeadSize, off.a), marker.HeadDistanceX);
    m_secondY = Add(marker.HeadDistanceY, marker.PrinterOffset);
    const std::int32_t width = view.PlateWidth;
    const std::int32_t length = MarkerLabelPageLength(marker, view.PlateHeight);
    TBMObject &plate = job.Plate();
    // Taken from the job as it stands, not from the view, because leaving the page returns to the
    // material layout and not to the single label.
    m_plateWidth = plate.Width;
    m_plateHeight = plate.Height;
    m_layout = std::make_unique<TPrinterLayout>(job.PrinterLayout);
    ShiftFirstHeadObjectsForLabel(job, -m_firstX, -m_firstY);
    ShiftSecondHeadObjectsForLabel(job, -m_secondX, -m_secondY);
    plate.Width = width;
    plate.Height = length;
    TPrinterLayout &label = job.PrinterLayout;
    label.MaterialWidth = width;
    label.MaterialLength = length;
    label.BorderLeft = label.BorderTop = label.BorderRight = label.BorderBottom = 0;
    label.RowDistance = label.ColDistance = 0;
    label.XOffset = label.YOffset = 0;
    label.Values12To15 = {};
    label.CopyMode = 0;
    // Set last, so the destructor reverses only a placement that was carried through.
    m_placed = true;
}

TMarkerLabelPage::~TMarkerLabelPage()
{
    if (!m_placed || m_job.Count() < 1)
        return;
    // Uses the stored shifts, so the way back matches even if the marker's values have changed
    // meanwhile.
    ShiftFirstHeadObjectsForLayout(m_job, m_firstX, m_firstY);
    ShiftSecondHeadObjectsForLayout(m_job, m_secondX, m_secondY);
    m_job.Plate().Width = m_plateWidth;
    m_job.Plate().Height = m_plateHeight;
    // Puts back just the layout fields the constructor overwrote; changes made to others in the
    // meantime are kept.
    SetPageLayoutFields(m_job.PrinterLayout, *m_layout);
}

// Created on the first call and shared by all callers, so its saved state can serve only one shown
// job at a time.
TMaterialLayoutView &MainMaterialLayoutView()
{
    static TMaterialLayoutView view;
    return view;
}

} // namespace lx
