/*
 * Carries out the main window's commands on a job's marked objects. The marks are the usual input,
 * and loops start at index 1, so the object at index 0 is left out. Objects without a group and
 * headers count as units; a group's other members follow their header. Mirroring builds on the
 * conversion to a polyline, which has the points regenerated, copies them, deletes the old objects
 * and appends the new line. For the current job, deletion goes through ObjectSelection; for
 * another job it goes straight to the job.
 */
#include "editor/object_commands.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/selection_properties.h"
#include "render/text_group_layout.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "render/object_transforms.h"
#include "render/painter.h"
#include "settings/program_option.h"

namespace lx {

namespace {

bool IsHeader(const TBMObject &o) { return o.Kind == ObjectKind::DataHeader; }
bool IsUnit(const TBMObject &o) { return o.Group == 0 || IsHeader(o); }
// The points of these kinds are the shape itself and are not generated by the painter, so they
// must be moved, not cleared.
bool KeepsPoints(const TBMObject &o) { return o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::DrillMark; }
bool IsTextHeader(const TBMObject &o) { return IsHeader(o) && (o.TextFlags.Has(0) || o.TextFlags.Has(1)); }

// A barcode, a variable text, a PDF object or a picture: the painter draws
// it from its data, and it has no points a line could take over. A group's
// own header is none of them, whatever font type it took from the default
// object; a grouped barcode (a member header) is.
bool IsDrawnFromData(const TBMObject &o, const TGroupIndex &groups)
{
    if (o.Kind == ObjectKind::Picture)
        return true;
    if (!IsHeader(o))
        return false;
    if (o.Group != 0 && IsGroupHeaderObject(o) && groups.HasMember(o.Group))
        return false;
    return o.FontType == FontKind::Barcode || o.FontType == FontKind::PdfPage || o.TextFlags.Has(0);
}

// A marked group counts once through its header, however many plain members are marked; a marked
// header grouped into it adds one more.
int CountMarkedUnits(const TBMJob &job)
{
    int n = 0;
    for (int i = 1; i < job.Count(); ++i)
        if (job.Items(i).Marked && IsUnit(job.Items(i)))
            ++n;
    return n;
}

// Arithmetic halving (toward minus infinity), as the alignment rules ask.
std::int32_t Half(std::int32_t v) { return v >> 1; }

void MoveOnAxis(TBMObject &o, bool horizontal, std::int32_t d)
{
    if (horizontal) {
        o.XL += d;
        o.XR += d;
        o.UXL += d;
        o.UXR += d;
        o.AnchorX += d;
    } else {
        o.YL += d;
        o.YR += d;
        o.UYL += d;
        o.UYR += d;
        o.AnchorY += d;
    }
    if (KeepsPoints(o))
        MoveObjectPoints(o, horizontal ? d : 0, horizontal ? 0 : d);
    else
        o.ClearPoints();
}

// The painter builds generated points as it draws; a change empties them,
// so the conversions draw the job once off screen first.
void RebuildPoints(TBMJob &job)
{
    // Another job is not drawn here; its objects are read with the points they hold.
    if (EngraveEngine && &job == CurrentJob.get())
        EngraveEngine->PaintJobOnCanvas(NullCanvas());
}

void DeleteMarkedObjects(TBMJob &job)
{
    if (ObjectSelection && &job == CurrentJob.get()) {
        ObjectSelection->DeleteMarked();
        return;
    }
    std::vector<bool> gone(std::size_t(job.Count()), false);
    for (int i = 1; i < job.Count(); ++i)
        gone[std::size_t(i)] = job.Items(i).Marked != 0;
    job.DeleteObjects(gone);
}

std::int32_t OptionColour(std::int32_t TProgramOptionValues::*field, std::int32_t fallback)
{
    return ProgramOptions ? (*ProgramOptions).*field : fallback;
}

} // namespace

void AlignMarkedToPlate(TBMJob &job, PlateAlignment alignment)
{
    if (job.Count() == 0)
        return;
    const TBMObject &plate = job.Plate();
    // These four are margin widths, not coordinates: with w = 1000 and r = 40 the right limit is
    // 960, and an object with XR = 900 gets d = 60.
    const std::int32_t l = plate.UXL, r = plate.UXR, t = plate.UYL, b = plate.UYR;
    const std::int32_t w = plate.Width, h = plate.Height;
    const bool horizontal = alignment == PlateAlignment::Left || alignment == PlateAlignment::Right
                            || alignment == PlateAlignment::Middle;
    // Only outer units move: a grouped text's own header, a grouped
    // barcode and the header of a group grouped again belong to the outer
    // group and move with it, once.
    const TGroupIndex groups(job);
    std::vector<bool> moved(std::size_t(job.Count()), false);
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (!o.Marked || moved[std::size_t(i)])
            continue;
        const bool header = IsHeader(o);
        // A header passes when it is ungrouped or heads a group that is not nested; another object
        // passes only without a group, since its header brings it along.
        if (header ? o.Group != 0 && (!IsGroupHeaderObject(o) || groups.IsNested(o.Group)) : o.Group != 0)
            continue;
        std::int32_t d = 0;
        switch (alignment) {
        case PlateAlignment::Left: d = l - o.XL; break;
        case PlateAlignment::Right: d = (w - r) - o.XR; break;
        case PlateAlignment::Top: d = t - o.YL; break;
        case PlateAlignment::Bottom: d = (h - b) - o.YR; break;
        // With w = 1000, l = 20 and r = 40 the centre is 470 + 20 = 490; a width of 101 halves to
        // 50, so the left edge goes to 440.
        case PlateAlignment::Middle: d = (Half(w - r - l) + l - Half(o.Width)) - o.XL; break;
        case PlateAlignment::Center: d = (Half(h - b - t) + t - Half(o.Height)) - o.YL; break;
        }
        if (o.Group == 0) {
            MoveOnAxis(o, horizontal, d);
            moved[std::size_t(i)] = true;
            continue;
        }
        // The group's objects, and those of every group its members name in
        // their links (a text's own header, a group grouped again).
        std::set<std::int32_t> seen;
        // Walks the groups from a work list. If group 5 holds a header linked to group 3, 5 is
        // taken first and pushes 3, whose objects then move too. The set of seen groups ends the
        // walk when links repeat or form a circle, and group 0 is skipped as no group.
        std::vector<std::int32_t> pending{o.Group};
        while (!pending.empty()) {
            const std::int32_t g = pending.back();
            pending.pop_back();
            if (g == 0 || !seen.insert(g).second)
                continue;
            for (const int k : groups.Members(g)) {
                const TBMObject &m = job.Items(k);
                for (const TGroupData &link : m.Links)
                    pending.push_back(link.LinkGroup);
                if (!moved[std::size_t(k)]) {
                    MoveOnAxis(job.Items(k), horizontal, d);
                    moved[std::size_t(k)] = true;
                }
            }
        }
    }
}

void SendMarkedToBack(TBMJob &job)
{
    for (int i = 1; i < job.Count(); ++i) {
        if (!job.Items(i).Marked)
            continue;
        job.Items(i).Marked = 0;
        // Only objects already visited shift up by one, so i + 1 is still the next unvisited one.
        // From A, B, C, D with B and D marked, B goes first, then D in front of it: D, B, A, C.
        job.MoveObject(i, 1);
    }
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 0;
}

void BringMarkedToFront(TBMJob &job)
{
    std::vector<std::unique_ptr<TBMObject>> moved;
    // Taken from the end so that a removal does not shift the indices still to visit; the vector
    // owns the objects meanwhile.
    for (int i = job.Count() - 1; i >= 1; --i)
        if (job.Items(i).Marked)
            moved.push_back(job.TakeObject(i));
    // The list is backwards, so it is read backwards: with A and C marked in A, B, C it holds C, A
    // and the job ends as B, A, C.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        job.AddObject(std::move(*it));
}

bool MarkedHaveObjectsDrawnFromData(const TBMJob &job)
{
    const TGroupIndex groups(job);
    for (int i = 1; i < job.Count(); ++i)
        if (job.Items(i).Marked && IsDrawnFromData(job.Items(i), groups))
            return true;
    return false;
}

bool ConvertMarkedToPolyline(TBMJob &job)
{
    bool any = false;
    for (int i = 1; i < job.Count() && !any; ++i)
        any = job.Items(i).Marked != 0;
    if (!any || MarkedHaveObjectsDrawnFromData(job))
        return false;
    // Must come before the points are read: an object whose points were emptied would add nothing
    // to the line.
    RebuildPoints(job);

    auto line = std::make_unique<TBMObject>();
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *line);
    line->Kind = ObjectKind::Polyline;
    line->Marked = 0;
    line->Group = 0;
    line->Links.clear();
    line->Points.clear();
    bool first = true;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        if (first) {
            line->UXL = o.UXL;
            line->UYL = o.UYL;
            line->UXR = o.UXR;
            line->UYR = o.UYR;
            first = false;
        } else {
            line->UXL = std::min(line->UXL, o.UXL);
            line->UYL = std::min(line->UYL, o.UYL);
            line->UXR = std::max(line->UXR, o.UXR);
            line->UYR = std::max(line->UYR, o.UYR);
        }
        if (IsHeader(o))
            continue;
        for (int k = 1; k <= o.PointCount(); ++k) {
            TPoint p;
            std::uint8_t flag = 0;
            o.GetTransformedPoint(k, p, flag, &job);
            // Flag 0 on an object's first point starts a new stroke, whatever flag the point had,
            // so no line joins two objects.
            line->Points.push_back({p.X, p.Y, k == 1 ? std::uint8_t(0) : flag});
        }
    }
    // The points are copied by now, and the new line is not yet in the job, so this deletion
    // cannot take it.
    DeleteMarkedObjects(job);
    line->Marked = 1;
    line->XL = line->UXL;
    line->YL = line->UYL;
    line->XR = line->UXR;
    line->YR = line->UYR;
    line->Width = line->XR - line->XL;
    line->Height = line->YR - line->YL;
    TBMObject &added = *line;
    job.AddObject(std::move(line));
    added.UpdateAnchorPoint();
    if (ObjectSelection && &job == CurrentJob.get())
        ObjectSelection->SetRect(added.XL, added.YL, added.XR, added.YR);
    return true;
}

bool MirrorMarked(TBMJob &job, bool horizontal)
{
    if (!ConvertMarkedToPolyline(job))
        return false;
    // The conversion appended the new polyline last, so it is found by position.
    TBMObject &line = job.Items(job.Count() - 1);
    if (horizontal)
        MirrorObjectPointsHorizontal(line);
    else
        MirrorObjectPointsVertical(line);
    return true;
}

QString LineWidthChoiceText(int item)
{
    if (item < 0 || item >= int(kLineWidthChoices.size()))
        return {};
    // 10 becomes "0.10" and 75 becomes "0.75"; QString::number writes a point in every locale.
    return QString::number(kLineWidthChoices[std::size_t(item)] / 100.0, 'f', 2);
}

bool ApplyLineWidthChoice(TBMJob &job, int item)
{
    if (item < 0 || item >= int(kLineWidthChoices.size()) || CountMarkedUnits(job) == 0)
        return false;
    TEngraveParameters record;
    std::uint16_t mask = 0;
    // Bit 0 tells that the marked objects share one tool width; without it nothing is written.
    // Record and mask go back as read, apart from TOOLWIDTH.
    if (!GetCommonParameterBlock(job, record, mask) || !(mask & 1u))
        return false;
    record.TOOLWIDTH = kLineWidthChoices[std::size_t(item)];
    SetParameterBlock(job, record, mask);
    return true;
}

std::int32_t ColorChoiceColour(int item)
{
    static constexpr std::int32_t fixed[kColorChoiceCount] = {
        0, 0, 0, 0, 0, 0x000000, 0xFFFFFF, 0x0000FF, 0x00FFFF, 0xFF0000, 0x008000,
        0xC0C0C0, 0xA4A0A0, 0x808080, 0, 0, 0xFFFFFF};
    switch (item) {
    case 0: return OptionColour(&TProgramOptionValues::ColorNoEngrave, 0xC0C0C0);
    case 2: return OptionColour(&TProgramOptionValues::ColorBreach, 0x800000);
    case 3: return OptionColour(&TProgramOptionValues::EngBorColor, 0);
    // Entry 1 has no option and takes 0 from the table, as the separators do; an index outside 0
    // to 16 gives 0 as well.
    default: return item >= 0 && item < kColorChoiceCount ? fixed[item] : 0;
    }
}

bool IsColorChoiceSeparator(int item) { return item == 4 || item == 14; }

void ApplyColorChoice(TBMJob &job, int item)
{
    if (CountMarkedUnits(job) == 0)
        return;
    switch (item) {
    case 0: SetEngravingMode(job, 0); break;
    case 1: SetEngravingMode(job, 1); break;
    // Entries and modes do not run in step: entry 2 sets mode 3 and entry 3 sets mode 2.
    case 2: SetEngravingMode(job, 3); break;
    case 3: SetEngravingMode(job, 2); break;
    case 15:
        SetUseBorderColor(job, 1);
        SetUseFillColor(job, 1);
        break;
    case 16:
        SetUseBorderColor(job, 1);
        SetUseFillColor(job, 0);
        break;
    default:
        if (item >= 5 && item <= 13)
            SetMarkedObjectColors(job, ColorChoiceColour(item));
        break;
    }
}

void SetMarkedObjectColors(TBMJob &job, std::int32_t colour)
{
    SetLineColor(job, colour);
    SetFillColor(job, colour);
}

void ConvertToStampFormat(TBMJob &job)
{
    constexpr std::int32_t white = 0xFFFFFF;
    job.PrinterLayout.Orientation = 1;
    job.MaterialType = 2;
    job.MaterialColor = 2;
    job.SubstrateColor = white;
    job.SurfaceIsBitmap = 0;
    job.SurfaceColor = 0;
    // Every object white; the colour options the user chose stay.
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 1;
    // The setter works on marked objects, so all from index 1 are marked for it and unmarked
    // afterwards; an earlier selection is lost.
    SetMarkedObjectColors(job, white);
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 0;
    job.Saved = 0;
}

bool ParseTextHeight(const QString &text, std::int32_t &height)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // A dot in a German height is a decimal point, never a thousands mark.
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    double value = locale.toDouble(trimmed, &ok);
    // In a German locale "12,5" passes above and gives 1250. "1.234" fails there, because the
    // point is a group separator, and is read here as 1.234, giving 123.
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // The limit keeps the result within 32 bits: 2.0e7 * 100 is 2.0e9, below 2147483647. On
    // failure height is left untouched.
    if (!ok || !std::isfinite(value) || std::abs(value) > 2.0e7)
        return false;
    height = std::int32_t(std::nearbyint(value * 100.0));
    return true;
}

TObjectPopupState ObjectPopupState(const TBMJob &job, bool clipboardHasPicture, bool internalClipboardFilled)
{
    TObjectPopupState s;
    s.Paste = clipboardHasPicture || internalClipboardFilled;
    const int units = CountMarkedUnits(job);
    if (units == 0)
        return s;
    s.CutCopyDelete = true;
    std::uint8_t kind = 0;
    std::uint32_t flags = 0;
    std::int32_t fontType = -1;
    const bool sameKind = GetCommonKind(job, kind);
    const bool sameFlags = GetCommonFlags(job, flags);
    const bool sameFont = GetCommonFontType(job, fontType);
    if (!sameKind || !sameFlags || !sameFont || kind != ObjectKind::DataHeader)
        return s;
    const TTextFlags f{flags};
    const bool fixed = f.Has(1);
    const bool variable = f.Has(0);
    // Several fixed texts may be edited at once; a variable text or a PDF object must be the one
    // marked unit.
    s.TextEdit = fixed && fontType < FontKind::PdfPage;
    s.VariableTextEdit = units == 1 && variable && fontType < FontKind::PdfPage;
    s.PdfEdit = units == 1 && fixed && fontType == FontKind::PdfPage;
    return s;
}

int TextToCircleTarget(const TBMJob &job, std::int32_t &group)
{
    if (CountMarkedUnits(job) != 1)
        return 223;
    const TBMObject *first = nullptr;
    for (int i = 1; i < job.Count() && !first; ++i)
        if (job.Items(i).Marked)
            first = &job.Items(i);
    if (!first || first->Group == 0)
        return 6;
    // The header need not be marked itself; it is looked up by the group number of the first
    // marked object.
    const TBMObject *header = nullptr;
    for (int i = 1; i < job.Count() && !header; ++i)
        if (IsHeader(job.Items(i)) && job.Items(i).Group == first->Group)
            header = &job.Items(i);
    if (!header || !IsTextHeader(*header))
        return 6;
    group = header->Group;
    return 0;
}

void ApplyTextToCircle(TBMJob &job, std::int32_t group)
{
    const TBMObject *header = nullptr;
    for (int i = 1; i < job.Count() && !header; ++i)
        if (IsHeader(job.Items(i)) && job.Items(i).Group == group)
            header = &job.Items(i);
    if (!header)
        return;
    // Sizes come first, so that the new layout works with the common height.
    SetTextSize(job, group, header->Size);
    RecalcGroupGeometry(job, group);
}

} // namespace lx
