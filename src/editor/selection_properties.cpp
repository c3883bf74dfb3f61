/*
 * Writes properties to the selected objects of a job and reads back the values they have in
 * common. Most setters walk the marked objects; the font setters can take a whole group instead.
 * Most getters pass a filter and a field to one shared comparison, where the filter decides
 * whether group members count beside their header. Nearly every walk starts at index 1, because
 * object 0 is the plate. Of the setters, only SetMarkedTextAlignment runs the window and repaint
 * hooks itself; after the others that is left to the caller.
 */
#include "editor/selection_properties.h"

#include <array>
#include <unordered_set>

#include "editor/editor_state.h"
#include "editor/selection_edit_hooks.h"
#include "render/text_group_layout.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "render/object_transforms.h"
#include "render/painter.h"
#include "settings/program_option.h"

namespace lx {

namespace {

constexpr int MaxShortString = 255;

// COLOR NOENGRAVE, SUBSTRATE and BREACH; their defaults while there are no options.
TColor NoEngraveColour() { return ProgramOptions ? ProgramOptions->ColorNoEngrave : 0xC0C0C0; }
// The options are read at each call, so a changed colour counts from the next use on; objects
// already coloured keep what was stored in them.
TColor SubstrateColour() { return ProgramOptions ? ProgramOptions->ColorSubstrate : 0; }
TColor BreachColour() { return ProgramOptions ? ProgramOptions->ColorBreach : 0x800000; }

// Goes by kind alone, so a grouped barcode or variable text passes too. Where such a member header
// must not count as a group's header, IsGroupHeaderObject is the test to use.
bool IsHeader(const TBMObject &o) { return o.Kind == ObjectKind::DataHeader; }
// A grouped barcode, variable text or PDF object (a member header) is a member.
bool IsTopLevel(const TBMObject &o) { return o.Marked && (o.Group == 0 || IsGroupHeaderObject(o)); }
// Either of the flag bits 0 and 1 makes a header a text; a header with neither, such as that of a
// plain user group, fails.
bool IsTextHeader(const TBMObject &o) { return IsHeader(o) && (o.TextFlags.Has(0) || o.TextFlags.Has(1)); }

// Every marked object from index 1.
template <typename Fn>
void ForMarked(TBMJob &job, Fn fn)
{
    // fn may change the object but must not delete from the job: the next object would move to
    // index i and be passed over.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Marked)
            fn(o);
    }
}

// The marked objects for group 0, every object of the group otherwise.
template <typename Fn>
void ForGroupOrMarked(TBMJob &job, std::int32_t group, Fn fn)
{
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        // With a group number the mark plays no part: unmarked members are changed as well, and
        // marked objects of other groups are left alone. Group 0 cannot mean the loose objects
        // here, since it selects by mark.
        if (group == 0 ? o.Marked != 0 : o.Group == group)
            fn(o);
    }
}

// Groups that were grouped into another group, in one walk.
std::unordered_set<std::int32_t> NestedGroups(const TBMJob &job)
{
    // The set can contain 0, because an object that was loose before grouping keeps a link to
    // group 0. Users of the set must therefore deal with group 0 before they look it up.
    std::unordered_set<std::int32_t> nested;
    for (int i = 0; i < job.Count(); ++i) {
        for (const TGroupData &l : job.Items(i).Links)
            nested.insert(l.LinkGroup);
    }
    return nested;
}

// Walks the filter: each object overwrites value; false once two differ.
template <typename T, typename In, typename Get>
bool Common(const TBMJob &job, T &value, T start, In in, Get get)
{
    // When no object passes the filter, the caller gets start and true, so true alone does not
    // prove that anything was selected.
    value = start;
    bool first = true;
    bool same = true;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!in(o))
            continue;
        // get runs exactly once for each object that passes the filter, in list order.
        // GetCommonFontType and GetCommonFontName rely on this to pick up something extra on the
        // way.
        const T v = get(o);
        if (!first && !(v == value))
            same = false;
        // Each value is compared with the one before it, which is enough because same never goes
        // back to true. For 5, 7, 7 the second object clears same, the third matches its
        // neighbour, and the result is false with value 7, the last one.
        value = v;
        first = false;
    }
    return same;
}

// The plain filter: headers and their members all count, so a group whose header differs from its
// members yields no common value.
auto Marked() { return [](const TBMObject &o) { return o.Marked != 0; }; }
auto TopLevel() { return [](const TBMObject &o) { return IsTopLevel(o); }; }

// Outer units: marked ungrouped objects and headers of groups not nested.
struct OuterUnits {
    // The links are collected once, when the filter is made. Asking for each header separately
    // would walk the whole job again every time.
    explicit OuterUnits(const TBMJob &job) : nested(NestedGroups(job)) {}
    bool operator()(const TBMObject &o) const
    {
        // Group 0 is accepted before the set is consulted, as the set may hold 0. Of a group
        // inside a group only the outer header passes: the inner number stands in the members'
        // links. IsTopLevel, by contrast, lets both headers through.
        return o.Marked && (o.Group == 0 || (IsGroupHeaderObject(o) && !nested.contains(o.Group)));
    }
    std::unordered_set<std::int32_t> nested;
};

// Parameter fields by mask bit 0 .. 12.
constexpr std::array<std::int32_t TEngraveParameters::*, 13> ParameterFields = {
    &TEngraveParameters::TOOLWIDTH, &TEngraveParameters::SPEED,      &TEngraveParameters::DOWNSPEED,
    &TEngraveParameters::HEIGHT,    &TEngraveParameters::DEPTH,      &TEngraveParameters::DELAY,
    &TEngraveParameters::BNUMGRAV,  &TEngraveParameters::BTHICKNESS, &TEngraveParameters::BHEIGHT,
    &TEngraveParameters::BGDEPTH,   &TEngraveParameters::BDOWNSPEED, &TEngraveParameters::BDELAY,
    &TEngraveParameters::BSPEED};

// Both fields are written together so that the colour and its copy stay equal; setting only one
// would let them drift apart. SetFill does the same for the fill.
void SetBorder(TBMObject &o, TColor c)
{
    o.LineColor = c;
    o.LineColorCopy = c;
}

void SetFill(TBMObject &o, TColor c)
{
    o.FillColor = c;
    o.FillColorCopy = c;
}

} // namespace

// ---- setters ----

void SetEngravingMode(TBMJob &job, std::uint8_t mode)
{
    // The mode is stored before the colour is chosen, so a mode without a colour of its own, such
    // as 2, is still set. The return in the default branch ends the work on this object only,
    // which then keeps its present border and fill.
    ForMarked(job, [&](TBMObject &o) {
        o.EngraveMode = mode;
        TColor c = 0;
        switch (mode) {
        case 0: c = NoEngraveColour(); break;
        case 1: c = SubstrateColour(); break;
        case 3: c = BreachColour(); break;
        default: return;
        }
        SetBorder(o, c);
        SetFill(o, c);
    });
}

void SetUseFillColor(TBMJob &job, std::uint8_t use)
{
    ForMarked(job, [&](TBMObject &o) { o.UseFillColor = use; });
}

void SetUseBorderColor(TBMJob &job, std::uint8_t use)
{
    ForMarked(job, [&](TBMObject &o) { o.UseLineColor = use; });
}

void SetLineColor(TBMJob &job, std::int32_t colour)
{
    // A barcode carries its bar colour in a separate field, which has to follow the line colour.
    // SetBarcodeForeground goes the other way round: it writes the bar colour of every marked
    // object and leaves the line colour alone.
    ForMarked(job, [&](TBMObject &o) {
        SetBorder(o, colour);
        if (o.FontType == FontKind::Barcode)
            o.BarColor = colour;
    });
}

void SetFillColor(TBMJob &job, std::int32_t colour)
{
    ForMarked(job, [&](TBMObject &o) {
        SetFill(o, colour);
        // The barcode's background follows the fill colour in the same way.
        if (o.FontType == FontKind::Barcode)
            o.BarBackColor = colour;
    });
}

void SetBarcodeForeground(TBMJob &job, std::int32_t colour)
{
    ForMarked(job, [&](TBMObject &o) { o.BarColor = colour; });
}

void SetBarcodeBackground(TBMJob &job, std::int32_t colour)
{
    ForMarked(job, [&](TBMObject &o) { o.BarBackColor = colour; });
}

void SetAnchorPosition(TBMJob &job, std::uint8_t position)
{
    ForMarked(job, [&](TBMObject &o) { o.AnchorPos = position; });
}

void SetFontName(TBMJob &job, std::int32_t group, std::uint8_t trueType, const QString &name)
{
    // Cut once before the walk, so each object gets the same name of at most 255 UTF-16 units; a
    // longer name is shortened without notice.
    const QString cut = name.left(MaxShortString);
    ForGroupOrMarked(job, group, [&](TBMObject &o) {
        o.FontName = cut;
        o.TrueType = trueType;
        // The points are dropped together with the font change, so that none are left over from
        // the former font. Size and style changes do the same.
        o.ClearPoints();
    });
}

void SetTextSize(TBMJob &job, std::int32_t group, std::int32_t size)
{
    ForGroupOrMarked(job, group, [&](TBMObject &o) {
        o.Size = size;
        o.ClearPoints();
    });
}

void SetFontStyle(TBMJob &job, std::int32_t group, std::uint8_t style)
{
    ForGroupOrMarked(job, group, [&](TBMObject &o) {
        o.FontStyle = style;
        o.ClearPoints();
    });
}

void SetFontType(TBMJob &job, std::int32_t type)
{
    ForMarked(job, [&](TBMObject &o) {
        o.FontType = type;
        // Every type except the engraving font sets TrueType to 1, barcodes included, so this flag
        // alone does not tell a barcode from a text.
        o.TrueType = type != FontKind::Engraving ? 1 : 0;
    });
}

void SetTextBorderFlags(TBMJob &job, std::uint32_t value)
{
    // Six bits, 18 to 23, which is the mask 0xFC0000. Only these come from value: flags 0x040003
    // with value 0x080001 become 0x080003, so the old border bit goes, the new one arrives and
    // bits 0 and 1 stay as they were.
    constexpr std::uint32_t Border = 0x3Fu << 18;
    ForMarked(job, [&](TBMObject &o) {
        if (!IsTextHeader(o))
            return;
        o.TextFlags.Bits = (o.TextFlags.Bits & ~Border) | (value & Border);
        o.ClearPoints();
    });
}

void SetToolPathCorrection(TBMJob &job, std::uint8_t correction)
{
    ForMarked(job, [&](TBMObject &o) {
        o.ToolpathCorrection = correction;
        o.ClearPoints();
    });
}

void SetMillingDirection(TBMJob &job, std::uint8_t direction)
{
    ForMarked(job, [&](TBMObject &o) {
        o.MillDirection = direction;
        o.ClearPoints();
    });
}

void SetFillType(TBMJob &job, std::uint8_t fillType)
{
    ForMarked(job, [&](TBMObject &o) { o.FillType = fillType; });
}

void SetParameterBlock(TBMJob &job, const TEngraveParameters &record, std::uint16_t mask)
{
    ForMarked(job, [&](TBMObject &o) {
        for (std::size_t b = 0; b < ParameterFields.size(); ++b) {
            // Fields whose bit is clear keep each object's own value, which lets a mixed selection
            // be edited without levelling it. Mask 0x0005 copies TOOLWIDTH and DOWNSPEED and
            // nothing else; bits above 12 have no field and are ignored.
            if (mask & (1u << b))
                o.EngraveParams.*ParameterFields[b] = record.*ParameterFields[b];
        }
    });
}

void SetMarkedName(TBMJob &job, const QString &name)
{
    // The same limit of 255 units as for font names.
    const QString cut = name.left(MaxShortString);
    ForMarked(job, [&](TBMObject &o) { o.Name = cut; });
}

void ClearMarkedTextLines(TBMJob &job)
{
    ForMarked(job, [](TBMObject &o) { o.ClearLines(); });
}

void ClearMarkedPoints(TBMJob &job)
{
    ForMarked(job, [](TBMObject &o) { o.ClearPoints(); });
}

void RecalcMarkedTextGroups(TBMJob &job)
{
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        // The header of a group that lies within another group is passed over, even when it is
        // marked.
        if (o.Marked && IsTextHeader(o) && !IsNestedGroup(job, o.Group))
            RecalcHeaderGeometry(job, o);
    }
}

void SetMarkedTextAlignment(TBMJob &job, int alignment)
{
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &h = job.Items(i);
        if (!h.Marked || !IsHeader(h))
            continue;
        // Done before the group checks, so an ungrouped header gets its alignment too, although no
        // geometry is recalculated for it here.
        SetObjectAlignmentFlags(h, alignment);
        // An ungrouped header (group 0) has no members: group 0 is every loose object.
        if (h.Group == 0)
            continue;
        // A grouped barcode or variable text is alone in what it heads: the
        // group's other members keep their alignment.
        if (IsMemberHeader(h)) {
            h.ClearPoints();
            RecalcHeaderGeometry(job, h);
            continue;
        }
        // The walk covers unmarked members as well, and the header itself, since it carries the
        // same number; its points are dropped here too.
        for (int k = 1; k < job.Count(); ++k) {
            TBMObject &o = job.Items(k);
            if (o.Group != h.Group)
                continue;
            SetObjectAlignmentFlags(o, alignment);
            o.ClearPoints();
        }
        // This has to wait until the inner loop is through: before that, some members would still
        // have the old alignment and their old points.
        RecalcGroupGeometry(job, h.Group);
    }
    // The hooks run once after the whole walk, even when no header was marked. The repaint comes
    // last, so that it follows the refilled variable texts.
    if (EditorHooks.RefreshObjectSettings)
        EditorHooks.RefreshObjectSettings(true);
    if (SelectionEditHooks.RefillVariableTexts)
        SelectionEditHooks.RefillVariableTexts();
    if (PainterHooks.RepaintSurface)
        PainterHooks.RepaintSurface();
}

void ApplyEngravingModeColors(TBMJob &job)
{
    // Takes every object from index 1, marked or not, and touches the border only. Objects in mode
    // 1 or 2 keep their line colour, unlike in SetEngravingMode, where mode 1 sets border and
    // fill.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.EngraveMode == 0)
            SetBorder(o, NoEngraveColour());
        else if (o.EngraveMode == 3)
            SetBorder(o, BreachColour());
    }
}

// ---- common values ----

bool GetCommonEngravingMode(const TBMJob &job, std::uint8_t &mode)
{
    // Not done through Common, and different on a mixed selection: mode keeps the first object's
    // value. Modes 1 and 3 give false with mode 1, where Common would leave 3. With nothing
    // marked, mode is not written and the result is true.
    bool first = true;
    bool same = true;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        if (first)
            mode = o.EngraveMode;
        else if (o.EngraveMode != mode)
            same = false;
        first = false;
    }
    return same;
}

bool GetCommonLineColor(const TBMJob &job, std::int32_t &colour)
{
    return Common<std::int32_t>(job, colour, 0, Marked(), [](const TBMObject &o) { return o.LineColor; });
}

bool GetCommonFillColor(const TBMJob &job, std::int32_t &colour)
{
    return Common<std::int32_t>(job, colour, 0, Marked(), [](const TBMObject &o) { return o.FillColor; });
}

bool GetCommonUseFillColor(const TBMJob &job, std::uint8_t &use)
{
    return Common<std::uint8_t>(job, use, 0, Marked(), [](const TBMObject &o) { return o.UseFillColor; });
}

bool GetCommonUseBorderColor(const TBMJob &job, std::uint8_t &use)
{
    return Common<std::uint8_t>(job, use, 0, Marked(), [](const TBMObject &o) { return o.UseLineColor; });
}

bool GetCommonToolPathCorrection(const TBMJob &job, std::uint8_t &v)
{
    return Common<std::uint8_t>(job, v, 0, Marked(), [](const TBMObject &o) { return o.ToolpathCorrection; });
}

bool GetCommonMillingDirection(const TBMJob &job, std::uint8_t &v)
{
    return Common<std::uint8_t>(job, v, 0, Marked(), [](const TBMObject &o) { return o.MillDirection; });
}

bool GetCommonFillType(const TBMJob &job, std::uint8_t &v)
{
    // Headers are left out, so the fill type stored in a header cannot spoil the match among its
    // members.
    return Common<std::uint8_t>(job, v, 0, [](const TBMObject &o) { return o.Marked && !IsHeader(o); },
                                [](const TBMObject &o) { return o.FillType; });
}

bool GetCommonAnchorPointX(const TBMJob &job, std::int32_t &x)
{
    // Members are not compared, as each has an anchor of its own; the group speaks through its
    // header.
    return Common<std::int32_t>(job, x, 0, TopLevel(), [](const TBMObject &o) { return o.AnchorX; });
}

bool GetCommonAnchorPointY(const TBMJob &job, std::int32_t &y)
{
    return Common<std::int32_t>(job, y, 0, TopLevel(), [](const TBMObject &o) { return o.AnchorY; });
}

bool GetCommonRotation(const TBMJob &job, std::int32_t &rotation)
{
    return Common<std::int32_t>(job, rotation, 0, OuterUnits(job), [](const TBMObject &o) { return o.Rotation; });
}

bool GetCommonSlant(const TBMJob &job, std::int32_t &slant)
{
    return Common<std::int32_t>(job, slant, 0, OuterUnits(job), [](const TBMObject &o) { return o.Slant; });
}

bool GetCommonWidth(const TBMJob &job, std::int32_t &width)
{
    // Only outermost units are compared. For a marked group 100 wide made of letters 10 wide, the
    // header alone counts and 100 is reported, not a mismatch.
    return Common<std::int32_t>(job, width, 0, OuterUnits(job), [](const TBMObject &o) { return o.Width; });
}

bool GetCommonHeight(const TBMJob &job, std::int32_t &height)
{
    return Common<std::int32_t>(job, height, 0, OuterUnits(job), [](const TBMObject &o) { return o.Height; });
}

bool GetCommonCornerRadius(const TBMJob &job, std::int32_t &radius)
{
    // Marked rectangles inside groups count as well. A selection without rectangles gives radius 0
    // and true.
    return Common<std::int32_t>(job, radius, 0,
                                [](const TBMObject &o) { return o.Marked && o.Kind == ObjectKind::Rectangle; },
                                [](const TBMObject &o) { return o.Radius; });
}

bool GetCommonFontType(const TBMJob &job, std::int32_t &type)
{
    // Set inside the getter, which only runs for marked objects. It turns the true that Common
    // returns for an empty selection into false, and type is then -1.
    bool any = false;
    const bool same = Common<std::int32_t>(job, type, -1, Marked(), [&any](const TBMObject &o) {
        any = true;
        return o.FontType;
    });
    return same && any;
}

bool GetCommonTextSize(const TBMJob &job, std::int32_t &size)
{
    return Common<std::int32_t>(job, size, 0, TopLevel(), [](const TBMObject &o) { return o.Size; });
}

bool GetCommonLineCount(const TBMJob &job, std::int32_t &count)
{
    return Common<std::int32_t>(job, count, 0, TopLevel(), [](const TBMObject &o) { return o.LineCount(); });
}

bool GetCommonLineSpacing(const TBMJob &job, double &spacing)
{
    // The doubles are compared exactly, without a tolerance, so spacings that differ only by
    // rounding count as different. The letter spacing and ideal width behave alike.
    return Common<double>(job, spacing, 0, TopLevel(), [](const TBMObject &o) { return o.LineSpacing; });
}

bool GetCommonLetterSpacing(const TBMJob &job, double &spacing)
{
    return Common<double>(job, spacing, 0, TopLevel(), [](const TBMObject &o) { return o.CharSpacing; });
}

bool GetCommonIdealWidth(const TBMJob &job, double &width)
{
    return Common<double>(job, width, 0, TopLevel(), [](const TBMObject &o) { return o.IdealWidth; });
}

bool GetCommonLinesValue(const TBMJob &job, std::int32_t &lines)
{
    return Common<std::int32_t>(job, lines, 0, TopLevel(), [](const TBMObject &o) { return o.NumLines; });
}

bool GetCommonArcRadius(const TBMJob &job, std::int32_t &radius)
{
    return Common<std::int32_t>(job, radius, 0, TopLevel(), [](const TBMObject &o) { return o.Radius; });
}

bool GetCommonAnchorPosition(const TBMJob &job, std::uint8_t &position)
{
    const bool same = Common<std::uint8_t>(job, position, 0, TopLevel(), [](const TBMObject &o) { return o.AnchorPos; });
    // Common would leave the last object's position here; a mixed selection reports 0 instead. As
    // 0 can also be a real common value, the caller has to look at the result.
    if (!same)
        position = 0;
    return same;
}

bool GetCommonFontName(const TBMJob &job, QString &name, std::uint8_t &trueType)
{
    // trueType is only carried along, not compared: it ends as the flag of the last top-level
    // object, even when the names differ, and stays unwritten when there is none.
    const bool same = Common<QString>(job, name, QString(), TopLevel(), [&trueType](const TBMObject &o) {
        trueType = o.TrueType;
        return o.FontName;
    });
    if (!same)
        name.clear();
    return same;
}

bool GetCommonFontStyle(const TBMJob &job, std::uint8_t &style)
{
    const bool same = Common<std::uint8_t>(job, style, 0, TopLevel(), [](const TBMObject &o) { return o.FontStyle; });
    if (!same)
        style = 0;
    return same;
}

bool GetCommonFlags(const TBMJob &job, std::uint32_t &flags)
{
    // The flag word is compared as a whole. Flags 3 and 1 share bit 0, yet the result is false and
    // flags becomes 0.
    const bool same =
        Common<std::uint32_t>(job, flags, 0, TopLevel(), [](const TBMObject &o) { return o.TextFlags.Bits; });
    if (!same)
        flags = 0;
    return same;
}

bool GetCommonParameterBlock(const TBMJob &job, TEngraveParameters &record, std::uint16_t &mask)
{
    bool first = true;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        if (first) {
            record = o.EngraveParams;
            // Starts with all bits set and loses those of differing fields. Bits 13 and 14 have no
            // field, so they stay set whatever the selection holds.
            mask = 0x7FFF;
            first = false;
            continue;
        }
        for (std::size_t b = 0; b < ParameterFields.size(); ++b) {
            // Compared with the first marked object, whose values stay in record. If a later one
            // differs only in SPEED, bit 1 goes and the mask is 0x7FFD.
            if (o.EngraveParams.*ParameterFields[b] != record.*ParameterFields[b])
                mask = std::uint16_t(mask & ~(1u << b));
        }
    }
    // False means that nothing was marked, not that values differ; record and mask are then left
    // as the caller passed them.
    return !first;
}

// ---- further queries ----

bool GetCommonKind(const TBMJob &job, std::uint8_t &kind)
{
    bool first = true;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!IsTopLevel(o))
            continue;
        if (first) {
            kind = o.Kind;
            first = false;
        } else if (o.Kind != kind) {
            // The walk can stop at the first difference; kind then holds the first object's kind.
            // Without any top-level object kind is not written and the result is true.
            return false;
        }
    }
    return true;
}

bool IsLastMarkedText(const TBMJob &job)
{
    // Walking backwards, the first marked object met has the highest index, and it alone decides;
    // texts marked earlier in the list do not count.
    for (int i = job.Count() - 1; i >= 1; --i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        return o.Kind == ObjectKind::Character || o.Kind == ObjectKind::Outline || IsTextHeader(o);
    }
    return false;
}

bool GetMarkedName(const TBMJob &job, QString &name)
{
    // From object 0: the plate too, should it be marked.
    for (int i = job.Count() - 1; i >= 0; --i) {
        const TBMObject &o = job.Items(i);
        if (o.Marked) {
            name = o.Name;
            return true;
        }
    }
    // name is left untouched when nothing is marked.
    return false;
}

bool GetColumnAssignment(const TBMJob &job, TColumnAssignment &assignment)
{
    for (int i = job.Count() - 1; i >= 1; --i) {
        const TBMObject &o = job.Items(i);
        // Looks for the last marked text header with flag 0 that is loose or heads its group. One
        // that has joined a group as a member is skipped, as are headers with only flag 1, and the
        // search goes on towards the front.
        if (!IsTopLevel(o) || !IsHeader(o) || !o.TextFlags.Has(0))
            continue;
        // The column list is kept in the header's name field, so SetMarkedName on such a header
        // replaces it.
        assignment.Columns = o.Name;
        assignment.SeparatorText = o.SeparatorText;
        assignment.FurtherText = o.DividerText;
        assignment.Option1 = o.ColumnOption1;
        assignment.Option2 = o.ColumnOption2;
        assignment.SeparatorChoice = o.SeparatorKind;
        return true;
    }
    return false;
}

bool IsInStringList(const QString &text, const QStringList &list)
{
    // Only a whole entry matches, case included: "ab" is not found in a list that holds "Ab" or
    // "abc".
    return list.contains(text, Qt::CaseSensitive);
}

} // namespace lx
