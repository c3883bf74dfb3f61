// Anchor point, bounds and transformed points of a drawing object.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "platform/real6.h"

namespace lx {

namespace {

constexpr double Pi = std::numbers::pi;

// Converting a double outside the 32-bit range to an integer is undefined, so the range is tested
// first. The conversion drops the fraction, which is why callers round beforehand.
std::int32_t Clamp32(double v)
{
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (!(v >= lo)) // also NaN
        return std::numeric_limits<std::int32_t>::min();
    if (v > hi)
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(v);
}

// Sums and differences of two 32-bit coordinates are formed in 64 bits and limited here, so they
// stop at the range's end instead of overflowing: 2000000000 - (-2000000000) gives 2147483647.
std::int32_t Clamp32(std::int64_t v)
{
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(v);
}

// Halves to the even neighbour.
std::int32_t Nearest(double v) { return Clamp32(std::nearbyint(v)); }
// Cuts towards zero: -2.7 becomes -2, where Nearest gives -3.
std::int32_t Truncate(double v) { return Clamp32(std::trunc(v)); }
// An integer difference halved towards zero.
std::int64_t Half(std::int64_t d) { return d / 2; }

// Stored angles count tenths of a degree, so 900 is a quarter turn, pi / 2.
double TenthsToRadians(std::int32_t tenths) { return tenths * Pi / 1800.0; }

// Group and link transforms are carried as 6-byte reals.
double AsReal6(double v) { return RoundToReal6(v); }

// With y growing downwards a positive angle turns counter-clockwise: about (0, 0) a quarter turn
// takes (10, 0) to (0, -10). Both results are formed before x and y are overwritten, since each
// needs both old values. They are rounded to whole units, so a chain of turns rounds once per
// step.
void Rotate(std::int32_t &x, std::int32_t &y, std::int32_t cx, std::int32_t cy, double rotation)
{
    const double dx = double(x) - double(cx);
    const double dy = double(y) - double(cy);
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    const std::int32_t nx = Nearest(c * dx + cx + s * dy);
    const std::int32_t ny = Nearest(cy - s * dx + c * dy);
    x = nx;
    y = ny;
}

// The painter's slant: offsets truncated.
void SlantTruncated(std::int32_t &x, std::int32_t &y, std::int32_t cy, double slant)
{
    const double d = double(cy) - double(y);
    x = Clamp32(std::int64_t(x) + Truncate(std::sin(slant) * d));
    y = Clamp32(std::int64_t(y) + Truncate((1.0 - std::cos(slant)) * d));
}

// The reference points into the job passed or the current one; nothing is copied.
const TBMJob &JobOrCurrent(const TBMJob *job)
{
    return job ? *job : RequireCurrentJob();
}

} // namespace

// Slants first, then rotates, both about (cx, cy); swapping the two gives other points. The slant
// moves a point in proportion to its distance d from the line y = cy, so points on that line stay.
// With 30 degrees and a point 100 above the line, x grows by 50 and y by 13.
void TransformAbout(std::int32_t &x, std::int32_t &y, std::int32_t cx, std::int32_t cy, double slant,
                    double rotation)
{
    const double d = double(cy) - double(y);
    std::int32_t x1 = Clamp32(std::int64_t(x) + Nearest(std::sin(slant) * d));
    std::int32_t y1 = Clamp32(std::int64_t(y) + Nearest((1.0 - std::cos(slant)) * d));
    Rotate(x1, y1, cx, cy, rotation);
    x = x1;
    y = y1;
}

// Positions count row by row: 1 to 3 lie on YL, 4 to 6 in the middle, 7 to 9 on YR; 1, 4 and 7 lie
// on XL. The middle is measured from XL or YL with the half cut towards zero, so 10 and 15 give
// 12, but reversed bounds 15 and 10 give 13. Any other position leaves the anchor as it was.
void TBMObject::UpdateAnchorPoint()
{
    switch (AnchorPos) {
    case 1: case 4: case 7: AnchorX = XL; break;
    case 2: case 5: case 8: AnchorX = Clamp32(XL + Half(std::int64_t(XR) - XL)); break;
    case 3: case 6: case 9: AnchorX = XR; break;
    default: break;
    }
    switch (AnchorPos) {
    case 1: case 2: case 3: AnchorY = YL; break;
    case 4: case 5: case 6: AnchorY = Clamp32(YL + Half(std::int64_t(YR) - YL)); break;
    case 7: case 8: case 9: AnchorY = YR; break;
    default: break;
    }
}

void TBMObject::BoundsFromAnchor()
{
    // The order has to be noted before the bounds are overwritten, because the cases below place
    // them from Width and Height alone.
    const bool reversedX = XL > XR;
    const bool reversedY = YL > YR;
    const std::int64_t w = Width;
    const std::int64_t h = Height;
    switch (AnchorPos) {
    case 1: case 4: case 7:
        XL = AnchorX;
        XR = Clamp32(XL + w);
        break;
    case 2: case 5: case 8:
        // Only the left edge is rounded and the right one follows from it, which keeps the width
        // exact: anchor 100 and width 5 give 97.5, rounded to 98, and then 103.
        XL = Nearest(AnchorX - double(w) / 2.0);
        XR = Clamp32(XL + w);
        break;
    case 3: case 6: case 9:
        XR = AnchorX;
        XL = Clamp32(AnchorX - w);
        break;
    default: break;
    }
    switch (AnchorPos) {
    case 1: case 2: case 3:
        YL = AnchorY;
        YR = Clamp32(YL + h);
        break;
    case 4: case 5: case 6:
        YL = Nearest(AnchorY - double(h) / 2.0);
        YR = Clamp32(YL + h);
        break;
    case 7: case 8: case 9:
        YR = AnchorY;
        YL = Clamp32(AnchorY - h);
        break;
    default: break;
    }
    // Reversed bounds stay reversed.
    if (reversedX)
        std::swap(XL, XR);
    if (reversedY)
        std::swap(YL, YR);
}

// Without points the bounds, size and anchor stay as they are. Otherwise the bounds come out in
// ascending order, even if they were reversed before.
void TBMObject::BoundsFromPoints()
{
    if (Points.empty())
        return;
    XL = XR = Points.front().X;
    YL = YR = Points.front().Y;
    for (const TPolyPoint &p : Points) {
        XL = std::min(XL, p.X);
        XR = std::max(XR, p.X);
        YL = std::min(YL, p.Y);
        YR = std::max(YR, p.Y);
    }
    Width = Clamp32(std::int64_t(XR) - XL);
    Height = Clamp32(std::int64_t(YR) - YL);
    // Must come last: the anchor is taken from the new bounds, so AnchorPos is kept and the anchor
    // point moves.
    UpdateAnchorPoint();
}

// Reads everything from the header of the given group and nothing from the object it is called on.
// Without a header it returns false and leaves the three outputs untouched.
bool TBMObject::GetGroupTransform(std::int32_t group, TPoint &reference, double &slant, double &rotation,
                                  const TBMJob *job) const
{
    const TBMJob &j = JobOrCurrent(job);
    const int index = LookupGroupHeader(j, group);
    if (index < 0)
        return false;
    const TBMObject &header = j.Items(index);
    // A header with a radius turns about its centre, any other about its anchor.
    reference = header.Radius == 0 ? TPoint{header.AnchorX, header.AnchorY}
                                   : TPoint{header.CenterX, header.CenterY};
    slant = AsReal6(TenthsToRadians(header.Slant));
    rotation = AsReal6(TenthsToRadians(header.Rotation));
    // A slant turned by pi mirrors about the reference line; turning by pi
    // as well makes that a left-right mirror.
    if (header.MirrorFlags & 0x01) {
        // With reference (100, 100), the slant takes (130, 120) to (130, 80) and the rotation
        // takes that to (70, 120): only x is mirrored.
        slant = AsReal6(slant + Pi);
        rotation = AsReal6(rotation + Pi);
    }
    // With both flags set the slant has gained a full turn and the rotation a half, so (130, 120)
    // ends at (70, 80), mirrored both ways. The slant is then not zero, so tests against zero
    // still see a turned group.
    if (header.MirrorFlags & 0x02)
        slant = AsReal6(slant + Pi);
    return true;
}

// Lists the turns in the order they are to be applied: linked groups first, the object's own group
// last. Callers rely on this when they look for the own group at the back.
std::vector<TGroupTurn> GroupTurns(const TBMJob &job, const TBMObject &o)
{
    std::vector<TGroupTurn> turns;
    if (o.Group == 0)
        return turns;
    // Characters use every link; other kinds leave out the first one.
    const std::size_t first = o.Kind == ObjectKind::Character ? 0 : 1;
    for (std::size_t k = first; k < o.Links.size(); ++k) {
        // A link whose header is not found is passed over. Linked groups turn about the header's
        // anchor with its plain angles; centre and mirror flags count only for the own group
        // below.
        if (const TBMObject *h = GroupHeader(job, o.Links[k].LinkGroup))
            turns.push_back({h->AnchorX, h->AnchorY, AsReal6(TenthsToRadians(h->Slant)),
                             AsReal6(TenthsToRadians(h->Rotation)), false});
    }
    TGroupTurn own;
    TPoint reference;
    if (o.GetGroupTransform(o.Group, reference, own.Slant, own.Rotation, &job)) {
        own.X = reference.X;
        own.Y = reference.Y;
        own.OwnGroup = true;
        turns.push_back(own);
    }
    return turns;
}

// A mirrored own group counts as turned, since GetGroupTransform expresses mirroring as added half
// turns.
bool TurnsWithGroup(const TBMJob &job, const TBMObject &o)
{
    for (const TGroupTurn &t : GroupTurns(job, o))
        if (t.Slant != 0 || t.Rotation != 0)
            return true;
    return false;
}

bool GroupIsTurned(const TBMJob &job, std::int32_t group)
{
    const TBMObject *h = GroupHeader(job, group);
    if (!h)
        return false;
    TPoint reference;
    double slant = 0, rotation = 0;
    // The header serves only as an object to call the method on; the reference point is not needed
    // here.
    return h->GetGroupTransform(group, reference, slant, rotation, &job) && (slant != 0 || rotation != 0);
}

// Gives the box around the object after its own angles and those of linked groups, but before its
// own group's turn.
void UnturnedBounds(const TBMJob &job, const TBMObject &o, std::int32_t &left, std::int32_t &top,
                    std::int32_t &right, std::int32_t &bottom)
{
    double s = TenthsToRadians(o.Slant);
    double r = TenthsToRadians(o.Rotation);
    // A group header's angles belong to the whole group and would otherwise enter the box as its
    // own.
    if (o.Group != 0 && IsGroupHeaderObject(o))
        s = r = 0;
    std::vector<TGroupTurn> turns = GroupTurns(job, o);
    std::erase_if(turns, [](const TGroupTurn &t) { return t.OwnGroup; });
    bool first = true;
    // After a turn any corner can be the outermost, so all four are followed. A box 40 wide and 10
    // high at (0, 0), turned 90 degrees about that point, covers x 0 to 10 and y -40 to 0.
    for (const std::int32_t cx : {o.XL, o.XR}) {
        for (const std::int32_t cy : {o.YL, o.YR}) {
            std::int32_t x = cx, y = cy;
            if (s != 0 || r != 0)
                TransformAbout(x, y, o.AnchorX, o.AnchorY, s, r);
            for (const TGroupTurn &t : turns)
                TransformAbout(x, y, t.X, t.Y, t.Slant, t.Rotation);
            // The first corner sets the outputs, whose incoming values must not enter the minimum
            // and maximum.
            if (first) {
                left = right = x;
                top = bottom = y;
                first = false;
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
}

const TBMObject *EnclosingGroupHeader(const TBMJob &job, std::int32_t group)
{
    if (group == 0)
        return nullptr;
    // A group put into another keeps its header, and its members name it in
    // their links while their group number is the outermost group's.
    for (const auto &m : job.Objects()) {
        // The first link that names the group settles the answer. If that member's own group is
        // the same one, the group is outermost and there is no enclosing header; a group no link
        // names gives null too.
        for (const TGroupData &link : m->Links) {
            if (link.LinkGroup == group)
                return m->Group != group ? GroupHeader(job, m->Group) : nullptr;
        }
    }
    return nullptr;
}

// Looking up a group header by its own group number would lead back to that group, so for headers
// the search goes one level out.
const TBMObject *HoldingGroupHeader(const TBMJob &job, const TBMObject &o)
{
    if (o.Group == 0)
        return nullptr;
    return IsGroupHeaderObject(o) ? EnclosingGroupHeader(job, o.Group) : GroupHeader(job, o.Group);
}

// Applies the letter's stretch, the object's own angles and then the group turns, in that order.
// False means a nested text header, with p and flag left untouched.
bool TBMObject::GetTransformedPoint(int i, TPoint &p, std::uint8_t &flag, const TBMJob *job) const
{
    const TPolyPoint stored = GetPoint(i);

    double s = TenthsToRadians(Slant);
    double r = TenthsToRadians(Rotation);
    std::vector<TGroupTurn> turns;

    if (Group != 0) {
        const TBMJob &j = JobOrCurrent(job);
        if (IsGroupHeaderObject(*this)) {
            // A data header's own angles are its group transform; a grouped
            // barcode or variable text keeps its own, as any member does.
            s = r = 0;
            if (TextFlags.Has(1) && IsNestedGroup(j, Group))
                return false;
        }
        turns = GroupTurns(j, *this);
        // Drops the group's whole slant for a data header with a radius, including a half turn
        // added for mirroring; its rotation still applies. The list can be empty or end with a
        // link, hence the tests.
        if (Kind == ObjectKind::DataHeader && Radius != 0 && !turns.empty() && turns.back().OwnGroup)
            turns.back().Slant = 0;
    }

    std::int32_t x = stored.X;
    std::int32_t y = stored.Y;
    // An engraving letter's strokes are built at its height: only its
    // stretch along the text is applied, as the painter and the machine
    // paths do, or a converted or mirrored text grows taller.
    if (Kind == ObjectKind::Character && TrueType == 0)
        x = Nearest(ScaleX * (double(x) - XL) + XL);
    // Follows the stretch because XL is an unturned coordinate: XL 100 and ScaleX 1.5 take x 120
    // to 130, which would be wrong for a point already turned.
    if (s != 0 || r != 0)
        TransformAbout(x, y, AnchorX, AnchorY, s, r);
    // A zero turn leaves whole coordinates unchanged, so skipping it only saves work.
    for (const TGroupTurn &t : turns)
        if (!t.OwnGroup || t.Slant != 0 || t.Rotation != 0)
            TransformAbout(x, y, t.X, t.Y, t.Slant, t.Rotation);

    p = TPoint{x, y};
    flag = stored.Flag;
    return true;
}

// Differs from GetTransformedPoint beyond ignoring links: stretch and slant are truncated, the
// stretch starts at UXL, and the return value is the point's flag, not success.
std::uint8_t TBMObject::GetTransformedPointNoLinks(int i, TPoint &p, std::uint8_t &flag,
                                                   const TBMJob *job) const
{
    const TPolyPoint stored = GetPoint(i);

    double s = TenthsToRadians(Slant);
    double r = TenthsToRadians(Rotation);
    double gs = 0;
    double gr = 0;
    TPoint groupRef;
    bool found = false;

    if (Group != 0) {
        // Only text headers keep their own angles inside a group.
        if (!TextFlags.Has(0) && !TextFlags.Has(1))
            s = r = 0;
        // Without a header gs and gr keep their zeros, and found keeps the group step below from
        // using the unset reference.
        found = GetGroupTransform(Group, groupRef, gs, gr, &JobOrCurrent(job));
        if (Kind == ObjectKind::DataHeader && Radius != 0)
            gs = 0;
    }

    std::int32_t x = stored.X;
    std::int32_t y = stored.Y;
    // Truncation can differ by one unit from the rounded form: UXL 100, ScaleX 1.5 and x 105 give
    // 107.5, cut to 107 where Nearest gives 108.
    if (Kind == ObjectKind::Character && TrueType == 0)
        x = Truncate(ScaleX * (double(x) - UXL) + UXL);

    SlantTruncated(x, y, AnchorY, s);
    Rotate(x, y, AnchorX, AnchorY, r);
    if (Group != 0 && found) {
        SlantTruncated(x, y, groupRef.Y, gs);
        Rotate(x, y, groupRef.X, groupRef.Y, gr);
    }

    p = TPoint{x, y};
    flag = stored.Flag;
    return flag;
}

} // namespace lx
