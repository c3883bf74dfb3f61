#include "render/object_transforms.h"

#include <cmath>
#include <limits>

#include "model/bm_job.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "platform/int32_math.h"

namespace lx {

namespace {

std::int32_t Clamp32(double v)
{
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (!(v >= lo))
        return std::numeric_limits<std::int32_t>::min();
    if (v > hi)
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(v);
}

std::int32_t Nearest(double v) { return Clamp32(std::nearbyint(v)); }

std::int32_t Mid(std::int32_t a, std::int32_t b) { return std::int32_t((std::int64_t(a) + b) / 2); }

bool HasOwnPoints(const TBMObject &o)
{
    return o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::DrillMark;
}

} // namespace

bool AnchorReference(TPoint lo, TPoint hi, std::uint8_t pos, TPoint &reference)
{
    if (pos < 1 || pos > 9)
        return false;
    const int column = (pos - 1) % 3;
    const int row = (pos - 1) / 3;
    reference.X = column == 0 ? lo.X : column == 1 ? Mid(lo.X, hi.X) : hi.X;
    reference.Y = row == 0 ? lo.Y : row == 1 ? Mid(lo.Y, hi.Y) : hi.Y;
    return true;
}

void ScalePointAboutAnchor(TPoint &point, TPoint lo, TPoint hi, double widthFactor, double heightFactor,
                           std::uint8_t anchorPosition)
{
    TPoint a;
    if (!AnchorReference(lo, hi, anchorPosition, a))
        return;
    point.X = Clamp32(double(a.X) + Nearest(widthFactor * (double(point.X) - a.X)));
    point.Y = Clamp32(double(a.Y) + Nearest(heightFactor * (double(point.Y) - a.Y)));
}

TBMObject *FindGroupHeader(std::int32_t group)
{
    if (!CurrentJob)
        return nullptr;
    TBMJob &job = *CurrentJob;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (IsGroupHeaderObject(o) && o.Group == group)
            return &o;
    }
    return nullptr;
}

void MoveObjectPoints(TBMObject &object, std::int32_t dx, std::int32_t dy)
{
    if (!HasOwnPoints(object))
        return;
    for (TPolyPoint &p : object.Points) {
        p.X = Clamp32(double(p.X) + dx);
        p.Y = Clamp32(double(p.Y) + dy);
    }
}

TBMObject *FindEnclosingGroupHeader(std::int32_t group)
{
    return CurrentJob ? const_cast<TBMObject *>(EnclosingGroupHeader(*CurrentJob, group)) : nullptr;
}

bool IsLetterInGroup(const TBMObject &o)
{
    return o.Kind == ObjectKind::Character && !o.Links.empty();
}

void PrepareScaleByFactors(TBMObject &o, bool inGroup, double widthFactor, double heightFactor)
{
    const bool letter = o.Kind == ObjectKind::Character;
    if (letter) {
        // A letter's width and height fields are not its box.
        o.Width = Nearest(std::fabs(double(o.XR) - o.XL));
        o.Height = Nearest(std::fabs(double(o.YR) - o.YL));
        o.UpdateAnchorPoint();
        // Its text height follows the height; the width the layout gave it
        // follows the width.
        if (widthFactor > 0 && heightFactor > 0)
            o.ScaleX = Real6Precision(o.ScaleX * widthFactor / heightFactor);
    } else {
        o.ScaleX = 1.0;
        o.ScaleY = 1.0;
    }
    // The letters of a text in a group, and its header, take the group's height.
    if (inGroup && (letter || o.LineCount() > 0) && heightFactor > 0)
        o.Size = std::max<std::int32_t>(1, Nearest(heightFactor * o.Size));
}

void ResizeObjectByFactors(int index, double widthFactor, double heightFactor)
{
    TBMJob &job = RequireCurrentJob();
    if (index < 1 || index >= job.Count())
        return; // the plate, or no object there
    TBMObject &o = job.Items(index);
    if (o.Radius != 0)
        return;
    // A text's own letters are laid out by its header; the letters of a
    // text put into a group are sized with the group, as its other members.
    if (o.Kind == ObjectKind::Character && !IsLetterInGroup(o))
        return;
    // A member, a grouped barcode or variable text among them, keeps its
    // place in its group's frame; a group put into another in the frame of
    // the group holding it.
    const TBMObject *box = HoldingGroupHeader(job, o);

    PrepareScaleByFactors(o, box != nullptr, widthFactor, heightFactor);
    o.Width = Nearest(widthFactor * o.Width);
    o.Height = Nearest(heightFactor * o.Height);
    if (o.Kind == ObjectKind::Picture)
        o.NeedsRefresh = 1;
    o.BoundsFromAnchor();

    // Inside a group the object keeps its place relative to the group's box.
    if (box) {
        TPoint anchor{o.AnchorX, o.AnchorY};
        ScalePointAboutAnchor(anchor, TPoint{box->XL, box->YL}, TPoint{box->XR, box->YR}, widthFactor, heightFactor,
                              o.AnchorPos);
        if (HasOwnPoints(o))
            MoveObjectPoints(o, anchor.X - o.AnchorX, anchor.Y - o.AnchorY);
        o.AnchorX = anchor.X;
        o.AnchorY = anchor.Y;
        o.BoundsFromAnchor();
    }

    if (HasOwnPoints(o)) {
        const TPoint lo{o.XL, o.YL};
        const TPoint hi{o.XR, o.YR};
        for (TPolyPoint &p : o.Points) {
            TPoint q{p.X, p.Y};
            ScalePointAboutAnchor(q, lo, hi, widthFactor, heightFactor, o.AnchorPos);
            p.X = q.X;
            p.Y = q.Y;
        }
    } else {
        o.ClearPoints();
    }
}

void SetObjectAlignmentFlags(TBMObject &object, int type)
{
    // Flag elements: 8 centre, 9 left, 10 right; 12 centre, 13 top, 14 bottom.
    static constexpr int Horizontal[] = {8, 9, 10};
    static constexpr int Vertical[] = {12, 13, 14};
    int set = -1;
    const int *axis = nullptr;
    switch (type) {
    case 1: set = 9; axis = Horizontal; break;
    case 2: set = 8; axis = Horizontal; break;
    case 3: set = 10; axis = Horizontal; break;
    case 4: set = 13; axis = Vertical; break;
    case 5: set = 12; axis = Vertical; break;
    case 6: set = 14; axis = Vertical; break;
    default: return;
    }
    for (int i = 0; i < 3; ++i)
        object.TextFlags.Exclude(axis[i]);
    object.TextFlags.Include(set);
}

void MirrorObjectPointsHorizontal(TBMObject &object)
{
    const double sum = double(object.XL) + object.XR;
    for (TPolyPoint &p : object.Points)
        p.X = Clamp32(sum - p.X);
}

void MirrorObjectPointsVertical(TBMObject &object)
{
    const double sum = double(object.YL) + object.YR;
    for (TPolyPoint &p : object.Points)
        p.Y = Clamp32(sum - p.Y);
}

} // namespace lx
