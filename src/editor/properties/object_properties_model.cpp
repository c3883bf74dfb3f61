/*
 * Holds the state behind the object-properties panel: it reads what the marked objects have in
 * common into text fields and writes the fields back into them, into a new object or into copies.
 * LoadFromSelection fills Fields and PanelFlags and keeps a snapshot in m_shown; ApplyFields
 * compares with it to tell typed values from values merely shown. An empty field means the objects
 * differ and changes nothing. The commands check the fields, save an undo step, apply, then load
 * again; SelectionLoaded must be cleared for that to do a full load. Hooks lead to the user
 * interface and are tested before each use.
 */
#include "editor/properties/object_properties_model.h"

#include <QSet>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "editor/editor_state.h"
#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "editor/pdf_placed_count.h"
#include "editor/properties/barcode_type_choice.h"
#include "editor/selection_properties.h"
#include "editor/selection_transforms.h"
#include "render/text_group_layout.h"
#include "editor/tool_selection.h"
#include "editor/undo_steps.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "platform/int32_math.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/object_transforms.h"
#include "render/paint_flags.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

// Null at the start, so users of the pointer have to expect that there is no model yet.
TObjectPropertiesModel *ObjektSettings = nullptr;

namespace {

using F = PropertyField;

// Either bit makes a header the header of a text; a header with neither is a plain group. It is
// also the mask by which ApplyFields keeps a header's kind when it writes the panel's flags.
constexpr std::uint32_t Kind12 = PanelFlag::VariableText | PanelFlag::FixedText;

// True only when all the given bits are set. Where any one of several is enough, as with Kind12,
// the code tests the mask against 0 instead.
bool Has(std::uint32_t flags, std::uint32_t bits)
{
    return (flags & bits) == bits;
}

bool IsHeader(const TBMObject &o)
{
    return o.Kind == ObjectKind::DataHeader;
}

bool IsTextHeaderObject(const TBMObject &o)
{
    return IsHeader(o) && (o.TextFlags.Bits & Kind12) != 0;
}

bool IsFixedTextHeaderObject(const TBMObject &o)
{
    return IsHeader(o) && (o.TextFlags.Bits & PanelFlag::FixedText) != 0;
}

// The number in a field; nothing for an empty or malformed one.
std::optional<double> Number(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return ReadFloatText(text);
}

// Two decimals whatever LengthFormat says; used for the loaded angles and for the side that
// SyncProportional calculates.
QString Fixed2(double v)
{
    return FormatFloat(QStringLiteral("0.00"), v);
}

void SortFonts(QStringList &list)
{
    list.sort(Qt::CaseInsensitive);
}

int CountMarked()
{
    return ObjectSelection ? ObjectSelection->CountMarked() : 0;
}

int CountMarkedObjects()
{
    return ObjectSelection ? ObjectSelection->CountMarkedObjects() : 0;
}

// Null when the job has no header for the number. The pointer refers to the job's own object, so
// writing through it changes the job.
TBMObject *GroupHeaderOf(TBMJob &job, std::int32_t group)
{
    const int index = FindGroupHeader(job, group);
    return index >= 0 ? &job.Items(index) : nullptr;
}

// Group 0 means "in no group" and is ruled out before the job is asked.
bool NestedGroup(const TBMJob &job, std::int32_t group)
{
    return group != 0 && IsNestedGroup(job, group);
}

} // namespace

// Empty when no font is chosen or the index is past the list. ApplyFields takes an empty text as
// "keep the font of each object".
QString TObjectPropertyFields::FontText() const
{
    return FontIndex >= 0 && FontIndex < FontItems.size() ? FontItems[FontIndex] : QString();
}

// Folds a later update into this one: a part the later one sets wins, a part it leaves unset keeps
// the earlier value. Sending the merged update thus has the effect of sending both in order. A new
// part of the update needs its line here, or it is lost in a merge.
void TFontToolbarUpdate::Merge(const TFontToolbarUpdate &later)
{
    const auto take = [](auto &mine, const auto &theirs) {
        if (theirs)
            mine = theirs;
    };
    take(KindItemsEnabled, later.KindItemsEnabled);
    take(CheckedKind, later.CheckedKind);
    take(FontItems, later.FontItems);
    take(FontIndex, later.FontIndex);
    take(FontHeightText, later.FontHeightText);
    take(FontControlsEnabled, later.FontControlsEnabled);
    take(FontBoxVisible, later.FontBoxVisible);
    take(BarcodeOptionsVisible, later.BarcodeOptionsVisible);
    take(BoldEnabled, later.BoldEnabled);
    take(BoldChecked, later.BoldChecked);
    take(AlignmentFlags, later.AlignmentFlags);
}

TObjectPropertiesModel::TObjectPropertiesModel() = default;

// Null both without a job and with a job that has no items, so callers need one test for either
// case.
TBMJob *TObjectPropertiesModel::Job() const
{
    return CurrentJob && CurrentJob->Count() > 0 ? CurrentJob.get() : nullptr;
}

// Model units in one display unit. The fallback of 100 also covers a factor of 0 or below, so
// callers can divide by the result.
double TObjectPropertiesModel::Unit() const
{
    const TBMJob *job = Job();
    return job && job->UnitFactor > 0 ? job->UnitFactor : 100.0;
}

// Model units to display text: with a factor of 100, 250 is shown as 2.5 in whatever form
// LengthFormat gives it. ApplyFields goes the other way by multiplying with Unit() and rounding.
QString TObjectPropertiesModel::Length(double modelUnits) const
{
    return FormatFloat(LengthFormat, modelUnits / Unit());
}

void TObjectPropertiesModel::Changed()
{
    if (Hooks.FieldsChanged)
        Hooks.FieldsChanged();
}

void TObjectPropertiesModel::SendToolbar(const TFontToolbarUpdate &update)
{
    if (Hooks.FontToolbar)
        Hooks.FontToolbar(update);
}

void TObjectPropertiesModel::SetEngravingFonts(const QStringList &files)
{
    m_engravingFonts = files;
    SortFonts(m_engravingFonts);
}

// A list given directly drops a source set before; otherwise the next ScreenFonts call would run
// that source and overwrite the list.
void TObjectPropertiesModel::SetScreenFonts(const QStringList &families)
{
    m_screenFontSource = nullptr;
    m_screenFonts = families;
    SortFonts(m_screenFonts);
}

// The source is only stored. ScreenFonts runs it at the first use, so setting it costs nothing.
void TObjectPropertiesModel::SetScreenFontSource(std::function<QStringList()> source)
{
    m_screenFonts.clear();
    m_screenFontSource = std::move(source);
}

// Runs the stored source once and keeps the sorted result, although the method is const. The
// source is moved out and the member emptied before the call, so a source that asks for the fonts
// itself gets the still empty list instead of running again.
const QStringList &TObjectPropertiesModel::ScreenFonts() const
{
    if (m_screenFontSource) {
        const auto source = std::move(m_screenFontSource);
        m_screenFontSource = nullptr;
        m_screenFonts = source();
        SortFonts(m_screenFonts);
    }
    return m_screenFonts;
}

// ---------------------------------------------------------------------------
// Loading

void TObjectPropertiesModel::ShowStyle(std::uint8_t style)
{
    // Bit values 1, 2, 4 and 8, the same as StyleOfButtons packs: a style of 5 shows bold and
    // underline.
    Fields.Bold = style & 1;
    Fields.Italic = style & 2;
    Fields.Underline = style & 4;
    Fields.StrikeOut = style & 8;
}

// Fills the fields from the marked objects, or from DefaultObject when none is marked. While
// SelectionLoaded is set it only updates the copy button and notifies, so typed values survive
// repeated calls; whoever changes the selection or its objects clears the flag first to get fresh
// values.
void TObjectPropertiesModel::LoadFromSelection()
{
    Fields.CopyButtonEnabled = CountMarked() < 2;
    if (SelectionLoaded) {
        Changed();
        return;
    }
    EnableControls();
    // Set before the steps below, which send notifications of their own: a listener that calls
    // back from one of them returns early instead of loading again.
    SelectionLoaded = true;
    TBMJob *job = Job();
    // The text page is open when nothing is marked, as the next object may be a text. With a
    // selection it takes at least one marked letter or text header; shapes alone close it.
    Fields.TextPageEnabled = true;
    if (job && CountMarkedObjects() > 0) {
        bool text = false;
        for (int i = 1; i < job->Count() && !text; ++i) {
            const TBMObject &o = job->Items(i);
            text = o.Marked && (o.Kind == ObjectKind::Character || IsTextHeaderObject(o));
        }
        Fields.TextPageEnabled = text;
    }

    if (CountMarkedObjects() == 0 || !job) {
        if (DefaultObject) {
            const TBMObject &d = *DefaultObject;
            Fields[F::Breite] = Fields[F::CBreite] = Length(d.Width);
            Fields[F::Hoehe] = Fields[F::CHoehe] = Length(d.Height);
            // Percentages refer to the present size, so every load starts them at 100.
            Fields[F::BreiteProzent] = Fields[F::HoeheProzent] = QStringLiteral("100");
            // Angles are stored in tenths, 450 being shown as 45, and spacings and the ideal width
            // as factors, 1.2 being shown as 120. ApplyFields divides and multiplies by the same
            // numbers.
            Fields[F::NeigeWinkel] = FormatFloat(LengthFormat, d.Slant / 10.0);
            Fields[F::Drehwinkel] = FormatFloat(LengthFormat, d.Rotation / 10.0);
            Fields[F::FontHeight] = Length(d.Size);
            Fields[F::AnzLinien] = QString::number(d.NumLines);
            Fields[F::ZeilenAbstand] = FormatFloat(LengthFormat, d.LineSpacing * 100);
            Fields[F::ZeichenAbstand] = FormatFloat(LengthFormat, d.CharSpacing * 100);
            Fields[F::IdealWidth] = FormatFloat(LengthFormat, d.IdealWidth * 100);
            Fields[F::CornerRad] = Length(d.Radius);
            LoadPosition(d.AnchorPos);
        }
        // A new object's font, as at the start: never the type box, font or
        // barcode button of the objects shown before (of another job, too).
        LoadFontList(ProgramOptions && ProgramOptions->UseTT ? 1 : 0, ProgramOptions ? ProgramOptions->Font : QString());
        Fields.FontBoxVisible = true;
        Fields.BarcodeButtonVisible = false;
        TFontToolbarUpdate bar;
        bar.KindItemsEnabled = false;
        bar.CheckedKind = -1;
        bar.FontControlsEnabled = false;
        bar.BoldEnabled = false;
        bar.AlignmentFlags = 0;
        SendToolbar(bar);
        Fields.CopyButtonEnabled = CountMarked() < 2;
        // False tells ApplyFields that the fields do not come from a selection: every filled field
        // then counts as typed, which a new object needs to receive all of them.
        RememberShown(false);
        Changed();
        return;
    }

    TFontToolbarUpdate bar;
    double real = 0;
    std::int32_t value = 0;
    // 1, 2
    Fields[F::IdealWidth] = GetCommonIdealWidth(*job, real) ? FormatFloat(LengthFormat, real * 100) : QString();
    std::int32_t width = 0;
    std::int32_t height = 0;
    const bool widthCommon = GetCommonWidth(*job, width);
    const bool heightCommon = GetCommonHeight(*job, height);
    Fields[F::Breite] = Fields[F::CBreite] = widthCommon ? Length(width) : QString();
    Fields[F::Hoehe] = Fields[F::CHoehe] = heightCommon ? Length(height) : QString();
    Fields[F::BreiteProzent] = Fields[F::HoeheProzent] = QStringLiteral("100");
    // 3, 4
    Fields[F::NeigeWinkel] = GetCommonSlant(*job, value) ? Fixed2(value / 10.0) : QString();
    Fields[F::Drehwinkel] = GetCommonRotation(*job, value) ? Fixed2(value / 10.0) : QString();
    Fields[F::CornerRad] = GetCommonCornerRadius(*job, value) ? Length(value) : QString();
    // 5
    std::uint8_t anchor = 0;
    GetCommonAnchorPosition(*job, anchor);
    LoadPosition(anchor);
    // 6
    QString fontName;
    std::uint8_t trueType = 0;
    // LoadFontList sends a toolbar update of its own with list and index. The update sent at the
    // end leaves both unset in that case, so they stand; only without a common font does it carry
    // an empty list.
    if (GetCommonFontName(*job, fontName, trueType)) {
        LoadFontList(trueType ? 1 : 0, fontName);
    } else {
        Fields.FontItems = QStringList{QString()};
        Fields.FontIndex = -1;
        bar.FontItems = QStringList{QString()};
        bar.FontIndex = -1;
    }
    // 7
    const bool lastIsText = IsLastMarkedText(*job);
    std::int32_t fontType = -1;
    const bool fontTypeCommon = GetCommonFontType(*job, fontType);
    // The toolbar's font controls are set up only when the marked objects share a font type and
    // the last one marked is a text. Otherwise the update leaves these parts unset.
    if (fontTypeCommon && lastIsText) {
        Fields.FontBoxVisible = true;
        Fields.BarcodeButtonVisible = false;
        bar.KindItemsEnabled = true;
        bar.CheckedKind = -1;
        bar.FontControlsEnabled = true;
        std::uint8_t style = 0;
        const bool styleCommon = GetCommonFontStyle(*job, style);
        if (fontType == FontKind::Engraving) {
            bar.CheckedKind = 0;
            bar.FontBoxVisible = true;
            bar.BarcodeOptionsVisible = false;
            bar.BoldEnabled = false;
            bar.BoldChecked = false;
        } else if (fontType == FontKind::TrueType) {
            bar.CheckedKind = 1;
            bar.FontBoxVisible = true;
            bar.BarcodeOptionsVisible = false;
            bar.BoldEnabled = true;
            if (styleCommon)
                bar.BoldChecked = (style & 1) != 0;
        } else if (fontType == FontKind::Barcode) {
            bar.CheckedKind = 2;
            bar.FontBoxVisible = false;
            bar.BarcodeOptionsVisible = true;
            bar.BoldEnabled = false;
            bar.BoldChecked = false;
        }
        // For a barcode FontTypeChanged swaps the font box for the barcode button and leaves the
        // font list alone, so the shared font can still be looked up in it. A higher type gives
        // index -1, for which FontTypeChanged switches nothing.
        if (fontType >= FontKind::Barcode) {
            Fields.FontTypeIndex = fontType <= FontKind::Barcode ? int(fontType) : -1;
            FontTypeChanged();
            for (int i = 0; i < Fields.FontItems.size(); ++i) {
                if (Fields.FontItems[i].compare(fontName, Qt::CaseInsensitive) == 0) {
                    Fields.FontIndex = i;
                    break;
                }
            }
        }
    }
    // A font type the marked objects do not share shows none, not the one
    // the box held for the selection before: Apply keeps each one's own.
    Fields.FontTypeIndex = fontTypeCommon && fontType >= 0 && fontType <= FontKind::Barcode ? int(fontType) : -1;
    // 8, 9
    std::uint32_t flags = 0;
    GetCommonFlags(*job, flags);
    // PanelFlags stays behind as the panel's working state: ApplyFields writes it to the texts
    // once it differs from the snapshot taken below.
    PanelFlags = flags;
    if (lastIsText)
        bar.AlignmentFlags = PanelFlags;
    Fields.Upper = PanelFlags & PanelFlag::Raised;
    Fields.Lower = PanelFlags & PanelFlag::Lowered;
    // 10
    std::int32_t size = 0;
    const bool sizeCommon = GetCommonTextSize(*job, size);
    // For a text fitted to its height the field shows the height of one line, worked out from the
    // whole: lines times spacing up to the last line, plus that line. Height 4000 with 3 lines and
    // spacing 1.5 gives 4000 / (1.5 * 2 + 1) = 1000, shown as 10 at a factor of 100.
    if (Has(PanelFlags, PanelFlag::FittedY) && heightCommon) {
        std::int32_t lines = 0;
        double spacing = 0;
        const bool linesCommon = GetCommonLineCount(*job, lines);
        const bool spacingCommon = GetCommonLineSpacing(*job, spacing);
        // Differing line counts leave no single height to show. A variable text, a text without
        // lines and texts of differing spacing show the whole height instead of a line's.
        if (!linesCommon)
            Fields[F::FontHeight].clear();
        else if (lines < 1 || !spacingCommon || (PanelFlags & PanelFlag::VariableText))
            Fields[F::FontHeight] = Length(height);
        else
            Fields[F::FontHeight] = Length(height / (spacing * (lines - 1) + 1));
    } else {
        Fields[F::FontHeight] = sizeCommon ? Length(size) : QString();
    }
    std::int32_t radius = 0;
    // A text on an arc shows its letter size even when it is fitted; ApplyFields likewise writes
    // the field into Size for an object with a radius.
    if (GetCommonArcRadius(*job, radius) && radius != 0)
        Fields[F::FontHeight] = sizeCommon ? Length(size) : QString();
    // 11
    Fields[F::ZeilenAbstand] = GetCommonLineSpacing(*job, real) ? FormatFloat(LengthFormat, real * 100) : QString();
    Fields[F::ZeichenAbstand] =
        GetCommonLetterSpacing(*job, real) ? FormatFloat(LengthFormat, real * 100) : QString();
    Fields[F::AnzLinien] = GetCommonLinesValue(*job, value) ? QString::number(value) : QString();
    // 12, 13
    std::uint8_t style = 0;
    GetCommonFontStyle(*job, style);
    PanelStyle = style;
    ShowStyle(PanelStyle);
    LoadPosition(anchor);
    Fields.CopyButtonEnabled = CountMarked() < 2;
    // The snapshot comes after the last field is filled; a value set later would look typed to
    // ApplyFields and be written into every marked object.
    RememberShown(true);
    SendToolbar(bar);
    Changed();
}

// Strike-out replaces the other bits instead of joining them: bold and strike-out together give 8,
// not 9. RememberShown packs the buttons by the same method, so a loaded style of 9, which also
// turns into 8, does not count as changed until a button is pressed.
std::uint8_t TObjectPropertiesModel::StyleOfButtons() const
{
    std::uint8_t style = 0;
    if (Fields.Bold)
        style |= 1;
    if (Fields.Underline)
        style |= 4;
    if (Fields.Italic)
        style |= 2;
    if (Fields.StrikeOut)
        style = 8;
    return style;
}

// Keeps what the panel shows as the reference for the next apply. selection is false when the
// values come from DefaultObject, which makes ApplyFields ignore the comparison.
void TObjectPropertiesModel::RememberShown(bool selection)
{
    m_shown.Selection = selection;
    m_shown.FontTypeIndex = Fields.FontTypeIndex;
    m_shown.FontText = Fields.FontText();
    m_shown.Flags = PanelFlags;
    m_shown.Style = StyleOfButtons();
    m_shown.Upper = Fields.Upper;
    m_shown.Lower = Fields.Lower;
    for (int f = 0; f < int(F::Count); ++f)
        m_shown.Text[f] = Fields.Text[f];
}

// Shows reference point and position. position is 1 to 9, from left to right and top to bottom;
// another value means the marked objects share no reference point, and RefPoint becomes 0. The
// place is worked out from the bounds of the selection, so these must be up to date before the
// call.
void TObjectPropertiesModel::LoadPosition(std::uint8_t position)
{
    TBMJob *job = Job();
    if (CountMarkedObjects() == 0 || !job || !ObjectSelection) {
        // With nothing marked the reference point comes from the options, or is 5, the middle,
        // without options. A number outside 1 to 9 leaves the one shown.
        const int ref = ProgramOptions ? ProgramOptions->RefPoint : 5;
        if (ref >= 1 && ref <= 9)
            Fields.RefPoint = std::uint8_t(ref);
        if (!Fields.Relative && DefaultObject) {
            Fields[F::PosX] = Length(DefaultObject->AnchorX);
            Fields[F::PosY] = Length(DefaultObject->AnchorY);
        }
        Changed();
        return;
    }
    const TMarkObj &sel = *ObjectSelection;
    const double halfWidth = Real6Precision((sel.Right - sel.Left) * 0.5);
    const double halfHeight = Real6Precision((sel.Bottom - sel.Top) * 0.5);
    double x = 0;
    double y = 0;
    const bool named = position >= 1 && position <= 9;
    if (named) {
        Fields.RefPoint = position;
        // Column and row of the point in a grid of three by three: position 6 gives c = 2 and r =
        // 1, so x is Left plus two half widths, the right edge, and y is half way down.
        const int c = (position - 1) % 3;
        const int r = (position - 1) / 3;
        x = sel.Left + c * halfWidth;
        y = sel.Top + r * halfHeight;
    } else {
        Fields.RefPoint = 0;
    }
    // In relative mode the fields hold a distance to move by, which a load must not replace with a
    // place.
    if (!Fields.Relative) {
        std::int32_t ax = 0;
        std::int32_t ay = 0;
        // Each axis is tested for itself: objects that share only the X of their anchor show that
        // one and leave Y empty.
        const bool xCommon = GetCommonAnchorPointX(*job, ax);
        const bool yCommon = GetCommonAnchorPointY(*job, ay);
        // Without one reference point the common anchor point is shown.
        Fields[F::PosX] = xCommon ? Length(named ? x : ax) : QString();
        Fields[F::PosY] = yCommon ? Length(named ? y : ay) : QString();
    }
    Changed();
}

// Shows the font list of a kind, 0 for engraving fonts and 1 for screen fonts, and looks the font
// up in it. With any other kind list and type stay and only the name is looked up. The outcome
// goes to the toolbar and to the panel.
void TObjectPropertiesModel::LoadFontList(std::uint8_t kind, const QString &name)
{
    TFontToolbarUpdate bar;
    if (kind == 0) {
        Fields.FontItems = m_engravingFonts;
        Fields.FontTypeIndex = 0;
    } else if (kind == 1) {
        Fields.FontItems = ScreenFonts();
        Fields.FontTypeIndex = 1;
    }
    if (kind <= 1) {
        // Remembered because ApplyFields needs the kind of the listed fonts when the marked texts
        // share no font type: the font then goes only to texts of this kind.
        m_fontListKind = kind;
        bar.FontItems = Fields.FontItems;
    }
    std::int32_t size = 0;
    const TBMJob *job = Job();
    bar.FontHeightText = job && GetCommonTextSize(*job, size) ? Length(size) : QString();

    const QStringList &items = Fields.FontItems;
    // The index found last is tried first and saves the search when the same font is shown again.
    // The name is compared as well, so an index left over from the other list does no harm and
    // falls through to the search.
    if (LastFontIndex >= 0 && LastFontIndex < items.size()
        && items[LastFontIndex].compare(name, Qt::CaseInsensitive) == 0) {
        Fields.FontIndex = LastFontIndex;
    } else {
        // A font not in the list (a missing one, or "D050000L [urw]" as
        // earlier lists named it) leaves the box empty, so an apply keeps
        // the objects' font; never the font the box showed before.
        Fields.FontIndex = -1;
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].compare(name, Qt::CaseInsensitive) == 0) {
                Fields.FontIndex = i;
                LastFontIndex = i;
                break;
            }
        }
    }
    bar.FontIndex = Fields.FontIndex;
    SendToolbar(bar);
    Changed();
}

// Puts the objects' real width back into the fields, over anything typed there. PercentChanged
// needs this as its base. When the marked objects differ in width the fields stay as they are.
void TObjectPropertiesModel::ReloadWidth()
{
    const TBMJob *job = Job();
    std::int32_t width = 0;
    if (CountMarkedObjects() == 0 || !job) {
        if (DefaultObject)
            Fields[F::Breite] = Length(DefaultObject->Width);
    } else if (GetCommonWidth(*job, width)) {
        Fields[F::Breite] = Fields[F::CBreite] = Length(width);
    }
}

// The height's counterpart of ReloadWidth, with the same rule for objects that differ.
void TObjectPropertiesModel::ReloadHeight()
{
    const TBMJob *job = Job();
    std::int32_t height = 0;
    if (CountMarkedObjects() == 0 || !job) {
        if (DefaultObject)
            Fields[F::Hoehe] = Length(DefaultObject->Height);
    } else if (GetCommonHeight(*job, height)) {
        Fields[F::Hoehe] = Fields[F::CHoehe] = Length(height);
    }
}

// Names the kind of object the current tool would make. It returns true only when nothing is
// marked and the tool has a caption; for the other tools the caption becomes dashes and the
// controls are disabled.
bool TObjectPropertiesModel::UpdateForTool()
{
    if (CountMarked() != 0)
        return false;
    // Only the low seven bits are compared with the tools, so a tool value with the next higher
    // bit set still finds its caption.
    const int tool = (Hooks.ToolInUse ? Hooks.ToolInUse() : Tool::Mark) & 0x7F;
    int text = 0;
    switch (tool) {
    case Tool::Rectangle: text = 93; break;
    case Tool::Polyline: text = 262; break;
    case Tool::Circle: text = 94; break;
    case Tool::FixedText: text = 91; break;
    case Tool::VariableText: text = 92; break;
    default: break;
    }
    // The text number is kept, not just the text, so that RewordToolCaption can fetch the caption
    // again after a change of language; 0 means there is none to fetch.
    m_toolCaptionText = text;
    if (text == 0) {
        ToolCaption = QStringLiteral("---");
        DisableControls();
        return false;
    }
    ToolCaption = MessageText(text);
    Changed();
    return true;
}

// Does nothing while the caption is the dashes or has not been set, as both have no text number.
void TObjectPropertiesModel::RewordToolCaption()
{
    if (m_toolCaptionText <= 0)
        return;
    ToolCaption = MessageText(m_toolCaptionText);
    Changed();
}

void TObjectPropertiesModel::EnableControls()
{
    ControlsEnabled = true;
    Changed();
}

void TObjectPropertiesModel::DisableControls()
{
    ControlsEnabled = false;
    Changed();
}

// ---------------------------------------------------------------------------
// Applying

std::optional<TObjectPropertiesModel::TFieldLimits> TObjectPropertiesModel::FieldLimits(PropertyField f) const
{
    // The largest model length in display units, so that a value within the limits still fits the
    // model after multiplying by Unit(). Sizes start at 0, positions may be negative. Fields
    // without limits only have to be numbers.
    const double longest = MaxModelUnits / Unit();
    switch (f) {
    case F::Breite:
    case F::Hoehe:
    case F::CBreite:
    case F::CHoehe:
    case F::CornerRad:
    case F::FontHeight: return TFieldLimits{0, longest};
    case F::PosX:
    case F::PosY: return TFieldLimits{-longest, longest};
    default: return std::nullopt;
    }
}

std::optional<PropertyField> TObjectPropertiesModel::FirstMalformedField() const
{
    // Goes through the fields in enum order and gives the first bad one. Blank fields pass, since
    // they mean "leave the value alone"; the limits are looked at only after the text has proved
    // to be a number.
    for (int f = 0; f < int(F::Count); ++f) {
        const QString &text = Fields.Text[f];
        if (text.trimmed().isEmpty())
            continue;
        if (!ReadFloatText(text))
            return PropertyField(f);
        if (const auto limits = FieldLimits(PropertyField(f));
            limits && CheckFloatText(text, limits->Min, limits->Max) != FloatCheck::Valid)
            return PropertyField(f);
    }
    return std::nullopt;
}

// A text that is no number, or a field without limits, gets the general message. A number out of
// range gets one with the field's name and both limits, for which the limits must exist.
QString TObjectPropertiesModel::FieldMessage(PropertyField f) const
{
    const auto limits = FieldLimits(f);
    if (!limits || !ReadFloatText(Fields[f]))
        return MessageText(1);
    const QString name = Hooks.FieldName ? Hooks.FieldName(f) : QString();
    return FieldValueError(name, Fields[f], LengthFormat, limits->Min, limits->Max);
}

// True means that a bad field was told and the caller has to stop. badField may be null; it is set
// before the message is shown.
bool TObjectPropertiesModel::ReportMalformed(const std::optional<PropertyField> &bad, PropertyField *badField) const
{
    if (!bad)
        return false;
    if (badField)
        *badField = *bad;
    ShowMessage({FieldMessage(*bad), MessageText(51), MessageIcon::Error, MessageButton::Ok});
    return true;
}

// Applies the panel: to the marked objects if there are any, otherwise to a new object of the
// current tool's kind. It returns false and changes no object while output is running, without a
// job, with a bad field or with a tool that makes nothing here.
bool TObjectPropertiesModel::GenerateButtonClick(PropertyField *badField)
{
    if (PaintFlags.OutputRunning)
        return false;
    TBMJob *job = Job();
    if (!job)
        return false;
    // Every field is checked first: a bad one changes nothing at all.
    if (ReportMalformed(FirstMalformedField(), badField))
        return false;
    if (Hooks.SetBusyCursor)
        Hooks.SetBusyCursor(true);
    // Every return after this point has to call done first, or the busy cursor stays.
    const auto done = [this] {
        if (Hooks.SetBusyCursor)
            Hooks.SetBusyCursor(false);
    };

    // ApplyFields saves no undo step itself, so the step is taken here, while the objects still
    // have their old values.
    if (CountMarked() > 0) {
        if (ObjectSelection)
            ObjectSelection->SaveUndo();
        ApplyFields();
    } else {
        const int tool = Hooks.ToolInUse ? Hooks.ToolInUse() : Tool::Mark;
        // A variable text is made by its value editor: one made here had no
        // values, no columns and no width, at the plate's corner, one more
        // with every Apply after the editor was cancelled.
        if (tool != Tool::Rectangle && tool != Tool::Circle && tool != Tool::FixedText) {
            done();
            ShowMessage({MessageText(14), MessageText(51), MessageIcon::Error, MessageButton::Ok});
            return false;
        }
        auto object = std::make_unique<TBMObject>();
        if (DefaultObject)
            TBMJob::CopyObject(*DefaultObject, *object);
        const double u = Unit();
        // An empty size field gives 0; otherwise display units become whole model units, 12.5 at a
        // factor of 100 giving 1250.
        const auto size = [u](const QString &text) {
            const std::optional<double> n = Number(text);
            return n ? RoundToInt32(*n * u) : 0;
        };
        object->Width = size(Fields[F::Breite]);
        object->Height = size(Fields[F::Hoehe]);
        if (tool == Tool::Rectangle) {
            object->Kind = ObjectKind::Rectangle;
        } else if (tool == Tool::Circle) {
            object->Kind = ObjectKind::Circle;
        } else {
            object->Kind = ObjectKind::DataHeader;
            object->Group = job->NextFreeGroup();
            object->GroupIndex = 0;
            // The new header becomes a fixed text whichever kind DefaultObject had. PanelFlags
            // takes the same bits because ApplyFields writes PanelFlags into the text when the
            // fields were not loaded from a selection.
            const std::uint32_t bits = (object->TextFlags.Bits | PanelFlag::FixedText) & ~PanelFlag::VariableText;
            object->TextFlags.Bits = bits;
            PanelFlags = bits;
        }
        // ApplyFields works on marked objects only, so the new one is marked for that call and
        // unmarked afterwards. The reference made stays usable: the job takes over the object
        // itself, not a copy of it.
        object->Marked = 1;
        TBMObject &made = *object;
        // A step of its own, which the undo takes away again.
        BeginStepMakingObjects();
        job->AddObject(std::move(object));
        ApplyFields();
        EndStepMakingObjects();
        made.Marked = 0;
    }

    LoadFromSelection();
    if (Hooks.FocusMainWindow)
        Hooks.FocusMainWindow();
    // The steps from here depend on each other: group boxes are rebuilt before the repaint and the
    // selection's bounds after it, and LoadPosition runs last because it reads those bounds.
    RebuildPlainGroupBounds();
    if (Hooks.Repaint)
        Hooks.Repaint();
    if (ObjectSelection)
        ObjectSelection->RecalcBoundsFromFrames();
    std::uint8_t anchor = 0;
    GetCommonAnchorPosition(*job, anchor);
    LoadPosition(anchor);
    done();
    return true;
}

// Gives each marked header that is not a text the box around its group's members. Headers among
// the members are left out, and a group without members keeps the box it had.
void TObjectPropertiesModel::RebuildPlainGroupBounds()
{
    TBMJob *job = Job();
    if (!job)
        return;
    for (int h = 1; h < job->Count(); ++h) {
        TBMObject &header = job->Items(h);
        if (!header.Marked || !IsGroupHeaderObject(header) || (header.TextFlags.Bits & Kind12) != 0)
            continue;
        // The first member's box starts the union, as starting from 0 would stretch it to the
        // origin: members from 100 to 200 and from 150 to 400 give 100 to 400, not 0 to 400.
        bool first = true;
        // The members' unturned frames, as the painter builds it.
        for (int i = 1; i < job->Count(); ++i) {
            const TBMObject &m = job->Items(i);
            if (m.Group != header.Group || IsGroupHeaderObject(m))
                continue;
            std::int32_t l = 0, t = 0, r = 0, b = 0;
            UnturnedBounds(*job, m, l, t, r, b);
            if (first) {
                header.XL = l;
                header.YL = t;
                header.XR = r;
                header.YR = b;
                first = false;
            } else {
                header.XL = std::min(header.XL, l);
                header.YL = std::min(header.YL, t);
                header.XR = std::max(header.XR, r);
                header.YR = std::max(header.YR, b);
            }
            header.UXL = header.XL;
            header.UYL = header.YL;
            header.UXR = header.XR;
            header.UYR = header.YR;
        }
    }
}

// Writes the fields into the marked objects in three passes: text properties, then size and place,
// then layout. The layout comes last because it depends on the letter sizes, flags and frames the
// first two set. The callers check the fields and save the undo step; neither happens here.
void TObjectPropertiesModel::ApplyFields()
{
    TBMJob *job = Job();
    if (!job)
        return;
    const double u = Unit();
    const std::optional<double> lineSpacing = Number(Fields[F::ZeilenAbstand]);
    const std::optional<double> charSpacing = Number(Fields[F::ZeichenAbstand]);
    const std::optional<double> fontHeight = Number(Fields[F::FontHeight]);
    const std::optional<double> fillLines = Number(Fields[F::AnzLinien]);
    const std::optional<double> idealWidth = Number(Fields[F::IdealWidth]);
    const std::optional<double> widthField = Number(Fields[F::Breite]);
    const std::optional<double> heightField = Number(Fields[F::Hoehe]);
    const std::optional<double> posX = Number(Fields[F::PosX]);
    const std::optional<double> posY = Number(Fields[F::PosY]);
    const std::optional<double> slant = Number(Fields[F::NeigeWinkel]);
    const std::optional<double> rotation = Number(Fields[F::Drehwinkel]);
    const std::optional<double> cornerRadius = Number(Fields[F::CornerRad]);
    const QString fontText = Fields.FontText();
    const bool stretchAlways = ProgramOptions ? ProgramOptions->StretchAlways : true;
    const int count = job->Count();
    bool changed = false;

    // Texts whose frame is their letters' box, as they stand before the
    // apply: a new height scales their letters and the frame follows them.
    std::set<std::int32_t> followers;
    // The same for texts put into a group: they are laid out again when
    // their letters change, and are sized and placed with their group.
    std::set<std::int32_t> nestedFollowers;
    const TGroupIndex groups(*job);
    for (int i = 1; i < count; ++i) {
        const TBMObject &o = job->Items(i);
        if (o.Marked && IsHeader(o) && (o.TextFlags.Bits & PanelFlag::FixedText)
            && FrameFollowsLetters(*job, o.Group))
            (o.Group != 0 && groups.IsNested(o.Group) ? nestedFollowers : followers).insert(o.Group);
    }
    // Grouped texts whose letters pass 1 changed.
    std::set<std::int32_t> relaidNested;
    // The number of the text an object belongs to. A letter put into another group carries its
    // text's number in its first link, a header has it as its own group. Anything else gives 0 and
    // takes no part in the laying out of grouped texts.
    const auto textOf = [](const TBMObject &o) {
        if (IsLetterInGroup(o))
            return o.Links.front().LinkGroup;
        return IsHeader(o) ? o.Group : 0;
    };
    // The values that shape a text's letters. Pass 1 compares them before and after, so that a
    // grouped text is laid out again only when one of them changed; the number of fill lines, for
    // example, is not among them.
    const auto layoutValues = [](const TBMObject &o) {
        return std::tuple(o.Size, o.Height, o.LineSpacing, o.CharSpacing, o.FontName, o.TrueType, o.FontType,
                          o.FontStyle, o.TextFlags.Bits);
    };
    // A field still showing what the object holds asks for no change.
    const auto changes = [&](F field, std::int32_t current) {
        // Compares texts in the field's own format, so a length that was merely rounded for
        // display does not count as a new one.
        return !Fields[field].trimmed().isEmpty() && Fields[field] != Length(current);
    };

    // Pass 1: text properties. Loaded from a selection, a field still
    // showing what the load showed changes nothing: a mixed selection's
    // fields hold no value common to its objects.
    const bool shown = m_shown.Selection && CountMarked() > 0;
    // A line spacing loaded as 120 and still reading 120 is not typed, 130 is. When the fields
    // were not loaded from a selection, everything counts as typed.
    const auto typed = [&](F field) { return !shown || Fields[field] != m_shown.Text[int(field)]; };
    const bool fontTypeTyped =
        Fields.FontTypeIndex >= 0 && (!shown || Fields.FontTypeIndex != m_shown.FontTypeIndex);
    // Marked objects of more than one font type: a barcode stays a barcode.
    const bool mixedFontTypes = shown && m_shown.FontTypeIndex < 0;
    // A new font type counts too: the font has to be written along with the type even when its
    // name is the one already shown.
    const bool fontTyped = !fontText.isEmpty() && (!shown || fontText != m_shown.FontText || fontTypeTyped);
    const std::uint8_t style = StyleOfButtons();
    const bool styleTyped = !shown || style != m_shown.Style;
    const bool raisedTyped = !shown || Fields.Upper != m_shown.Upper || Fields.Lower != m_shown.Lower;
    const bool panelTyped = !shown || PanelFlags != m_shown.Flags;
    // At most one of the two states results, and raised wins should both be set. In panel the old
    // pair of bits is cleared before the new one goes in, so the two cannot mix.
    std::uint32_t raised = 0;
    if (Fields.Upper)
        raised = PanelFlag::Raised;
    else if (Fields.Lower)
        raised = PanelFlag::Lowered;
    constexpr std::uint32_t RaisedBits = PanelFlag::Raised | PanelFlag::Lowered;
    constexpr std::uint32_t StretchBits = PanelFlag::StretchX | PanelFlag::StretchY;
    const std::uint32_t panel = (PanelFlags & ~RaisedBits) | raised;
    // The flags of the last text header passed, before and after this apply. The letters behind it
    // in the list are treated by them, so the loop relies on a header standing before its letters.
    std::uint32_t lastHeaderFlags = 0;
    std::uint32_t lastHeaderApplied = 0;
    for (int i = 1; i < count; ++i) {
        TBMObject &o = job->Items(i);
        if (!o.Marked || !(o.Kind == ObjectKind::Character || IsTextHeaderObject(o)))
            continue;
        changed = true;
        if (IsHeader(o))
            lastHeaderFlags = o.TextFlags.Bits;
        // Taken before the first change to the object; the comparison at the end of the loop needs
        // the old values.
        const auto before = layoutValues(o);
        if (lineSpacing && typed(F::ZeilenAbstand))
            o.LineSpacing = Real6Precision(*lineSpacing / 100);
        if (charSpacing && typed(F::ZeichenAbstand))
            o.CharSpacing = Real6Precision(*charSpacing / 100);
        // A barcode keeps its type and font when the selection mixes font types, and an object of
        // type PdfPage or above never changes its type here.
        const bool keepsBarcode = mixedFontTypes && o.FontType == FontKind::Barcode;
        const bool newFontType = fontTypeTyped && o.FontType < FontKind::PdfPage && !keepsBarcode;
        // Without a font type the font goes to the texts of its list's kind.
        const bool newFont = fontTyped && (Fields.FontTypeIndex >= 0 ? !keepsBarcode : o.FontType == m_fontListKind);
        // The name is cut to 255 characters. TrueType is 0 only for the engraving list, known from
        // the chosen type or, with mixed types, from the kind of the list last shown.
        if (newFont) {
            o.FontName = fontText.left(255);
            o.TrueType = 1;
            if (Fields.FontTypeIndex == 0 || (Fields.FontTypeIndex < 0 && m_fontListKind == 0))
                o.TrueType = 0;
        }
        // A text that becomes a barcode gets a black fill and a white line; one that already was a
        // barcode keeps its colours. The test needs the old type and so stands before the
        // assignment below.
        if (newFontType && o.FontType < FontKind::Barcode && Fields.FontTypeIndex == FontKind::Barcode) {
            o.FillColor = 0;
            o.LineColor = 0xFFFFFF;
        }
        if (newFontType)
            o.FontType = Fields.FontTypeIndex;
        // A barcode takes its font from DefaultObject, which replaces the name and kind just
        // written above.
        if ((newFontType || newFont) && o.FontType == FontKind::Barcode && DefaultObject) {
            o.TrueType = DefaultObject->TrueType;
            o.FontName = DefaultObject->FontName;
        }
        if (styleTyped)
            o.FontStyle = style;
        // The flags: the panel's when the user changed them, else each
        // object's own with the raised or lowered state typed. A header
        // keeps its kind (fixed or variable text) whatever the panel holds.
        std::uint32_t bits = o.TextFlags.Bits;
        // A letter takes the given flags and keeps a raise or lowering of
        // its own that its header does not have.
        const auto letterBits = [&](std::uint32_t given) {
            // Measured by the header's flags from before this apply: a letter raised under a
            // header that was not raised keeps its raise, while one raised together with its
            // header follows the new flags.
            const std::uint32_t own = o.TextFlags.Bits;
            if ((own & PanelFlag::Raised) && !(lastHeaderFlags & PanelFlag::Raised))
                return given | PanelFlag::Raised;
            if ((own & PanelFlag::Lowered) && !(lastHeaderFlags & PanelFlag::Lowered))
                return given | PanelFlag::Lowered;
            return given;
        };
        // Three sources in order of weight: the changed panel, the flags just given to the
        // letter's header, the raised buttons alone. A panel of 0 is not written, so it cannot
        // wipe the flags of every text.
        if (panelTyped && panel != 0) {
            bits = IsHeader(o) ? (panel & ~Kind12) | (o.TextFlags.Bits & Kind12) : letterBits(panel);
        } else if (!IsHeader(o) && lastHeaderApplied != 0) {
            // A text's letters follow its header, as they do the panel.
            bits = letterBits(lastHeaderApplied);
        } else if (raisedTyped) {
            bits = (bits & ~RaisedBits) | raised;
        }
        if (o.FontType == FontKind::Barcode && stretchAlways)
            bits |= StretchBits;
        o.TextFlags.Bits = bits;
        if (IsHeader(o))
            lastHeaderApplied = bits;
        if (fontHeight && typed(F::FontHeight)) {
            // For a fitted text without an arc the field means a height, not a letter size. It is
            // written directly only where there are no lines; for the rest LeaveField has copied
            // the typed value into the height field, which pass 2 applies.
            if (Has(o.TextFlags.Bits, PanelFlag::FittedY) && o.Radius == 0) {
                if (o.LineCount() == 0)
                    o.Height = RoundToInt32(*fontHeight * u);
            } else {
                o.Size = RoundToInt32(*fontHeight * u);
            }
        }
        if (fillLines && typed(F::AnzLinien))
            o.NumLines = RoundToInt32(*fillLines);
        o.ClearPoints();
        // Noted only for texts inside another group, as pass 3 lays out the texts standing alone
        // in any case.
        if (const std::int32_t text = textOf(o); text != 0 && groups.IsNested(text) && layoutValues(o) != before)
            relaidNested.insert(text);
    }
    // What the panel applied it shows for the next apply.
    if (panelTyped && panel != 0)
        PanelFlags = panel;

    // Pass 2: geometry.
    for (int i = 1; i < count; ++i) {
        TBMObject &o = job->Items(i);
        if (!o.Marked)
            continue;
        // A group put into another, a text among them, is sized and placed
        // with the group holding it, as that group's members are.
        const bool nested = IsHeader(o) && NestedGroup(*job, o.Group);
        // The header an object is measured by: for a member that of its group, for a nested
        // group's header that of the group around it. An object without a header is measured by
        // itself; a nested header whose outer header is not found is left out.
        TBMObject *found = nested ? FindEnclosingGroupHeader(o.Group)
                                  : o.Group != 0 ? GroupHeaderOf(*job, o.Group) : nullptr;
        if (nested && !found)
            continue;
        changed = true;
        TBMObject &h = found ? *found : o;
        if (IsLetterInGroup(o)) {
            // A letter's width and height fields are not its box; anchoring
            // and resizing rebuild the box from them.
            o.Width = ClampToInt32(std::llabs(std::int64_t(o.XR) - o.XL));
            o.Height = ClampToInt32(std::llabs(std::int64_t(o.YR) - o.YL));
        }
        // The object's own size before any change, from which a member's share of the new size is
        // worked out.
        const std::int32_t w0 = o.Width;
        const std::int32_t h0 = o.Height;
        if (o.Kind == ObjectKind::Picture)
            o.NeedsRefresh = 1;
        // A member keeps its share of its header's size; a header without
        // size gives no share, and the member keeps its size.
        const auto share = [&](const std::optional<double> &field, std::int32_t own, std::int32_t whole) {
            // 0 stands for "no size given" and is replaced by the present size further down. That
            // holds for an empty field and for a typed 0.
            if (!field)
                return 0;
            if (o.Group == 0 || &h == &o)
                return RoundToInt32(*field * u);
            if (whole == 0)
                return 0;
            // A member 500 wide in a group 2000 wide, with 40 typed at a factor of 100, gets 40 *
            // 500 / 2000 * 100 = 1000: the group doubles to 4000 and so does the member.
            return RoundToInt32(*field * own / double(whole) * u);
        };
        std::int32_t w = share(widthField, w0, h.Width);
        std::int32_t hn = share(heightField, h0, h.Height);
        const auto position = [&](const std::optional<double> &field, std::int32_t headerAnchor,
                                  std::int32_t ownAnchor) {
            // An empty field gives a value of its own instead of 0, since 0 is a real place on the
            // plate.
            if (!field)
                return NoPositionValue;
            if (Fields.Relative)
                return RoundToInt32(*field * u);
            // The typed place is meant for the header's anchor, and a member keeps its distance
            // from it. With the header at 1000, the member at 1200 and 20 typed at a factor of
            // 100, the member goes to 2000 - (1000 - 1200) = 2200.
            return RoundToInt32(*field * u - (double(headerAnchor) - ownAnchor));
        };
        const std::int32_t x = position(posX, h.AnchorX, o.AnchorX);
        const std::int32_t y = position(posY, h.AnchorY, o.AnchorY);
        // Anchored again only for a new reference point: the bounds rebuilt
        // from the anchor of an odd width or height move by a unit.
        if (SelectedRefPoint() != 0 && SelectedRefPoint() != o.AnchorPos) {
            o.AnchorPos = SelectedRefPoint();
            o.UpdateAnchorPoint();
            o.BoundsFromAnchor();
        }
        // Written to the header as well, so that object and header show the same slant.
        if (slant) {
            o.Slant = RoundToInt32(*slant * 10);
            h.Slant = o.Slant;
        }
        // The rotation is kept in the header alone, in tenths, and a group nested in another is
        // not turned by itself. Objects of type PdfPage and above are set to 0, and the field is
        // changed with them to show it.
        if (rotation && (h.Group == 0 || !IsNestedGroup(*job, h.Group))) {
            if (h.FontType >= FontKind::PdfPage) {
                h.Rotation = 0;
                Fields[F::Drehwinkel] = QStringLiteral("0");
            } else {
                h.Rotation = RoundToInt32(*rotation * 10);
            }
        }
        if (o.Kind == ObjectKind::Rectangle && cornerRadius)
            o.Radius = RoundToInt32(*cornerRadius * u);
        // Reaches shapes too; pass 1 sets the number of lines only on letters and text headers.
        if (fillLines)
            o.NumLines = RoundToInt32(*fillLines);
        if (idealWidth)
            o.IdealWidth = Real6Precision(*idealWidth / 100);
        if (hn == 0)
            hn = o.Height;
        if (w == 0)
            w = o.Width;
        if (IsHeader(o) && followers.contains(o.Group)) {
            // The height must exceed 1 because the scale below divides by the height less one. A
            // frame of 1001 and a typed height of 20 at a factor of 100 give 2000 / 1000, so the
            // letters double.
            const bool newHeight = hn != o.Height && o.Height > 1 && changes(F::Hoehe, o.Height);
            if (!newHeight && w != o.Width && changes(F::Breite, o.Width)) {
                // A width alone is a frame of its own: the frame rule holds
                // from now on.
                followers.erase(o.Group);
            } else {
                // A new height, alone or with a width, scales the letters
                // as a corner handle does, and the frame follows them. The
                // letters' box is one unit higher than its lines: the
                // height typed is the letters' height.
                w = o.Width;
                if (newHeight)
                    ScaleLetters(o.Group, double(hn) / (o.Height - 1));
                // Width and height are set back to the frame's own, so ApplyPositionAndSize can
                // still move the text but does not stretch it; pass 3 then fits the frame to the
                // scaled letters.
                hn = o.Height;
            }
        }
        // No place given is no move: sized again by 1, an odd width or
        // height rebuilt from the anchor would shift by a unit.
        const auto moves = [&](std::int32_t v, std::int32_t anchor) {
            return v != NoPositionValue && (Fields.Relative ? v != 0 : v != anchor);
        };
        if (w != o.Width || hn != o.Height || moves(x, o.AnchorX) || moves(y, o.AnchorY))
            ApplyPositionAndSize(o, i, w, hn, x, y);
        o.ClearPoints();
    }

    // Pass 3: layout.
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        // Fixed texts standing alone. Those whose frame followed the letters before the apply get
        // it from the letters again; the others are recalculated from the header.
        if (o.Marked && IsHeader(o) && (o.TextFlags.Bits & PanelFlag::FixedText) && !NestedGroup(*job, o.Group)
            && o.FontType < FontKind::PdfPage) {
            if (followers.contains(o.Group))
                FitFrameToLetters(*job, o.Group);
            else
                RecalcHeaderGeometry(*job, o);
        }
        if (o.Marked && IsFixedTextHeaderObject(o) && o.FontType < FontKind::PdfPage && o.Group != 0
            && relaidNested.contains(o.Group) && NestedGroup(*job, o.Group)) {
            // A grouped text is laid out as one standing alone; the box of
            // the group holding it is rebuilt from its letters' new frames.
            if (nestedFollowers.contains(o.Group))
                FitFrameToLetters(*job, o.Group);
            else
                RecalcHeaderGeometry(*job, o);
            for (int k = 1; k < job->Count(); ++k) {
                TBMObject &c = job->Items(k);
                if (IsLetterInGroup(c) && c.Links.front().LinkGroup == o.Group) {
                    // Left and right, top and bottom are put in order here, so these bounds are
                    // valid even where a letter's XL lies beyond its XR.
                    c.UXL = std::min(c.XL, c.XR);
                    c.UXR = std::max(c.XL, c.XR);
                    c.UYL = std::min(c.YL, c.YR);
                    c.UYR = std::max(c.YL, c.YR);
                }
            }
        }
        if (o.FontType == FontKind::PdfPage && Hooks.ApplyPDFPageSize)
            Hooks.ApplyPDFPageSize(o);
        if (o.Marked && IsHeader(o) && (o.TextFlags.Bits & PanelFlag::VariableText)) {
            o.UpdateAnchorPoint();
            // Bounds of the size they have stay: rebuilt from the anchor, an
            // odd width or height would shift by a unit at every Apply.
            if (std::llabs(std::int64_t(o.XR) - o.XL) != o.Width || std::llabs(std::int64_t(o.YR) - o.YL) != o.Height)
                o.BoundsFromAnchor();
        }
    }
    // Marks the job as having unsaved changes, and only if at least one marked object was reached.
    if (changed)
        job->Saved = 0;
    Changed();
}

// Multiplies the letter size of a text's letters and of its header, which keeps the two in step:
// 700 times 1.5 gives 1050. Frames are not touched; the caller fits them later. The negated test
// also turns away a factor that is not a number.
void TObjectPropertiesModel::ScaleLetters(std::int32_t group, double factor)
{
    TBMJob *job = Job();
    if (!job || !(factor > 0))
        return;
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (o.Group != group || (o.Kind != ObjectKind::Character && !IsHeader(o)))
            continue;
        // At least 1, as a size of 0 could not be scaled up again by any factor.
        o.Size = std::max<std::int32_t>(1, RoundToInt32(o.Size * factor));
        o.ClearPoints();
    }
}

// Moves an object, then resizes it. x and y are either NoPositionValue for "stay", a distance in
// relative mode, or the new anchor in absolute mode; width and height are final sizes in model
// units.
void TObjectPropertiesModel::ApplyPositionAndSize(TBMObject &o, int index, std::int32_t width, std::int32_t height,
                                                  std::int32_t x, std::int32_t y)
{
    const auto target = [this](std::int32_t v, std::int32_t anchor) -> std::int32_t {
        if (v == NoPositionValue)
            return anchor;
        // Added in 64 bits and clamped, since a large distance from a far anchor would overflow 32
        // bits.
        if (Fields.Relative)
            return ClampToInt32(std::int64_t(v) + anchor);
        return v;
    };
    const std::int32_t tx = target(x, o.AnchorX);
    const std::int32_t ty = target(y, o.AnchorY);
    const std::int32_t dx = ClampToInt32(std::int64_t(tx) - o.AnchorX);
    const std::int32_t dy = ClampToInt32(std::int64_t(ty) - o.AnchorY);
    // The whole apply is one undo step, saved before it began.
    if (ObjectSelection && (dx != 0 || dy != 0))
        MoveMarkedWithoutUndo(*ObjectSelection, dx, dy, index, false);
    if (x != NoPositionValue)
        o.AnchorX = tx;
    if (y != NoPositionValue)
        o.AnchorY = ty;
    // The resize works with factors: 1000 to 1500 gives 1.5. An object of no width or height gets
    // 0 instead of a division by zero.
    const double fx = o.Width != 0 ? Real6Precision(double(width) / o.Width) : 0.0;
    const double fy = o.Height != 0 ? Real6Precision(double(height) / o.Height) : 0.0;
    ResizeObjectByFactors(index, fx, fy);
}

// ---------------------------------------------------------------------------
// Copy commands

void TObjectPropertiesModel::DuplicateMarked()
{
    // Appends a copy of everything marked and leaves the copies as the only selection, so that the
    // caller can move or change them. Saving the undo step is up to the caller as well.
    TBMJob *job = Job();
    if (!job)
        return;
    // The index of the last original. Copies are added behind it, so loops that end here never
    // copy a copy.
    const int n = job->Count() - 1;

    std::set<std::int32_t> used;
    for (int i = 1; i < job->Count(); ++i)
        used.insert(job->Items(i).Group);
    // The lowest number not in use, noted at once so that the next call gives another: with 1, 2
    // and 4 taken, the calls give 3 and then 5.
    const auto freshGroup = [&used] {
        std::int32_t g = 1;
        while (used.count(g))
            ++g;
        used.insert(g);
        return g;
    };
    const QString variableName = LanguagePropertyDialog().GetText(990);
    const auto copyOf = [&](const TBMObject &source) {
        auto copy = std::make_unique<TBMObject>();
        TBMJob::CopyObject(source, *copy);
        // Links and unturned bounds are assigned on top of CopyObject, because the renumbering
        // below works on the links of the copy.
        copy->Links = source.Links;
        copy->UXL = source.UXL;
        copy->UXR = source.UXR;
        copy->UYL = source.UYL;
        copy->UYR = source.UYR;
        copy->Marked = 1;
        if (IsHeader(*copy) && (copy->TextFlags.Bits & PanelFlag::FixedText))
            copy->Name = QStringLiteral("-");
        else if (IsHeader(*copy) && (copy->TextFlags.Bits & PanelFlag::VariableText))
            copy->Name = variableName;
        return copy;
    };
    const auto append = [&](std::unique_ptr<TBMObject> copy) {
        // The reference is taken before the move; the object keeps its address when the job
        // becomes its owner, so it can still be counted after AddObject.
        const TBMObject &ref = *copy;
        job->AddObject(std::move(copy));
        CountPlacedPDFObject(*job, ref, +1);
    };

    for (int i = 1; i <= n; ++i) {
        TBMObject &o = job->Items(i);
        if (!o.Marked)
            continue;
        if (o.Group == 0) {
            append(copyOf(o));
            o.Marked = 0;
            continue;
        }
        // Headers of nested groups come with their outer group.
        if (!IsHeader(o) || IsNestedGroup(*job, o.Group))
            continue;
        // The group and every group nested in it, each under a new number.
        std::map<std::int32_t, std::int32_t> renumber;
        // Old group number to new one. The groups inside are found through the links of the
        // members; 0 only holds the place until the whole set is known. If group 3 holds text 5
        // and the fresh numbers are 8 and 9, a letter's copy gets group 8 and its link to 5
        // becomes 9.
        renumber[o.Group] = 0;
        for (int j = 1; j <= n; ++j) {
            const TBMObject &m = job->Items(j);
            if (m.Group == o.Group && !IsHeader(m))
                for (const TGroupData &link : m.Links)
                    if (link.LinkGroup != 0)
                        renumber[link.LinkGroup] = 0;
        }
        for (auto &[old, fresh] : renumber)
            fresh = freshGroup();
        for (int j = 1; j <= n; ++j) {
            TBMObject &m = job->Items(j);
            const auto it = renumber.find(m.Group);
            if (it == renumber.end())
                continue;
            auto copy = copyOf(m);
            copy->Group = it->second;
            // Links have to be renumbered along with the group, or the copied letters would still
            // belong to the original text.
            for (TGroupData &link : copy->Links) {
                const auto l = renumber.find(link.LinkGroup);
                if (l != renumber.end())
                    link.LinkGroup = l->second;
            }
            append(std::move(copy));
            m.Marked = 0;
        }
    }
    // The copies alone are the selection.
    for (int i = 1; i <= n; ++i)
        job->Items(i).Marked = 0;
    job->Saved = 0;
}

// Makes copies of the marked objects and moves them to the place, or by the distance, in the
// position fields. Unlike CopyButtonClick it applies no other field, so the copies keep every
// other value.
bool TObjectPropertiesModel::CopyMoveButtonClick(PropertyField *badField)
{
    if (PaintFlags.OutputRunning || !Job() || !ObjectSelection)
        return false;
    // Both positions are needed: without them nothing is copied.
    for (PropertyField f : {F::PosX, F::PosY}) {
        if (!Number(Fields[f])) {
            if (badField)
                *badField = f;
            const bool empty = Fields[f].trimmed().isEmpty();
            ShowMessage({empty ? LanguagePropertyDialog().GetText(94500) : MessageText(1), MessageText(51),
                         MessageIcon::Error, MessageButton::Ok});
            return false;
        }
    }
    TBMJob &job = *Job();
    const double u = Unit();
    // Read before the copies are made, as the fields are checked and still hold what the user
    // typed.
    std::int32_t dx = RoundToInt32(*Number(Fields[F::PosX]) * u);
    std::int32_t dy = RoundToInt32(*Number(Fields[F::PosY]) * u);
    DuplicateMarked();
    TMarkObj &sel = *ObjectSelection;
    // The copies lie exactly on the originals and are the selection now, so its anchor is where
    // the move starts: a target of 5000 and an anchor of 3000 give a move by 2000.
    if (!Fields.Relative) {
        dx = ClampToInt32(std::int64_t(dx) - GetAnchorX(sel, job));
        dy = ClampToInt32(std::int64_t(dy) - GetAnchorY(sel, job));
    }
    // One undo step takes the copies away again.
    sel.SaveUndo();
    MoveMarkedWithoutUndo(sel, dx, dy, 0, false);
    if (Hooks.Repaint)
        Hooks.Repaint();
    // The bounds have to follow the move before the handles are placed by them.
    sel.RecalcBounds();
    sel.PlaceHandles();
    if (Hooks.FocusMainWindow)
        Hooks.FocusMainWindow();
    // Without clearing the flag LoadFromSelection would return early and go on showing the values
    // of the originals.
    SelectionLoaded = false;
    LoadFromSelection();
    UpdateForTool();
    return true;
}

// Copies the marked objects and applies the fields to the copies; the originals keep their values.
// The copies equal the originals the fields were loaded from, so the comparison with the shown
// values holds for them as well.
bool TObjectPropertiesModel::CopyButtonClick(PropertyField *badField)
{
    if (PaintFlags.OutputRunning || !Job() || !ObjectSelection)
        return false;
    if (ReportMalformed(FirstMalformedField(), badField))
        return false;
    DuplicateMarked();
    ObjectSelection->SaveUndo();
    ApplyFields();
    if (Hooks.Repaint)
        Hooks.Repaint();
    ObjectSelection->PlaceHandles();
    if (Hooks.FocusMainWindow)
        Hooks.FocusMainWindow();
    SelectionLoaded = false;
    LoadFromSelection();
    UpdateForTool();
    return true;
}

// ---------------------------------------------------------------------------
// Editing single fields

bool TObjectPropertiesModel::LeaveField(PropertyField f)
{
    // Takes over a field the user has left: true only when it holds a number. A blank field is no
    // error and gives no message; a malformed one is told and emptied, so that it cannot reach an
    // apply. Limits are not checked here but by the commands.
    QString &text = Fields[f];
    if (text.trimmed().isEmpty())
        return false;
    if (!ReadFloatText(text)) {
        ShowMessage({MessageText(1), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        text.clear();
        Changed();
        return false;
    }
    // For a text fitted to its height, font height and height are one quantity, so a change to
    // either is carried to the other. Width and height also have a second field each, which has to
    // show the same text.
    const bool fitted = Has(PanelFlags, PanelFlag::FittedY);
    switch (f) {
    case F::Breite: Fields[F::CBreite] = text; break;
    case F::CBreite: Fields[F::Breite] = text; break;
    case F::Hoehe:
    case F::CHoehe:
        Fields[f == F::Hoehe ? F::CHoehe : F::Hoehe] = text;
        if (fitted)
            Fields[F::FontHeight] = text;
        break;
    case F::FontHeight:
        if (fitted)
            Fields[F::Hoehe] = Fields[F::CHoehe] = text;
        break;
    default: break;
    }
    Changed();
    return true;
}

void TObjectPropertiesModel::PercentChanged(bool width)
{
    // Works out the size from a percentage of the objects' real size: 50 at 120 percent gives 60.
    // The percentage has to lie between 0 and 1000.
    const F percentField = width ? F::BreiteProzent : F::HoeheProzent;
    const F sizeField = width ? F::Breite : F::Hoehe;
    const F twinField = width ? F::CBreite : F::CHoehe;
    QString &percentText = Fields[percentField];
    if (percentText.isEmpty())
        return;
    if (!ValidateFloatText(percentText, LengthFormat, 100, 0, 1000)) {
        Changed();
        return;
    }
    if (Fields[sizeField].isEmpty()) {
        Changed();
        return;
    }
    // The real size is loaded back first, so percentages do not pile up: 120 and then 110 on a
    // width of 50 end at 55, not at 66.
    if (width)
        ReloadWidth();
    else
        ReloadHeight();
    const std::optional<double> size = Number(Fields[sizeField]);
    const std::optional<double> percent = Number(percentText);
    if (size && percent) {
        const double u = Unit();
        const double modelUnits = *size * u;
        Fields[sizeField] = FormatFloat(LengthFormat, modelUnits * *percent / 100 / u);
        Fields[twinField] = Fields[sizeField];
    }
    // Carries the percentage to the other side. The nested call finds both texts equal and does
    // not call back, which ends the recursion.
    if (width && Fields.Proportional && Fields[F::BreiteProzent] != Fields[F::HoeheProzent]) {
        Fields[F::HoeheProzent] = Fields[F::BreiteProzent];
        PercentChanged(false);
    } else if (!width && Fields.Proportional && Fields[F::BreiteProzent] != Fields[F::HoeheProzent]) {
        Fields[F::BreiteProzent] = Fields[F::HoeheProzent];
        PercentChanged(true);
    }
    Changed();
}

// Follows a size while it is being typed: copies it to the second field, to the font height of a
// fitted text, and to the other side when proportions are kept. Unfinished input is passed over
// without a message.
void TObjectPropertiesModel::AbsoluteSizeChanged(bool width)
{
    const F own = width ? F::CBreite : F::CHoehe;
    const F twin = width ? F::Breite : F::Hoehe;
    const QString &text = Fields[own];
    if (text.trimmed().isEmpty())
        return;
    // A number being typed ("-", "1,") is checked when the field is left.
    if (!ReadFloatText(text))
        return;
    Fields[twin] = text;
    if (!width && Has(PanelFlags, PanelFlag::FittedY))
        Fields[F::FontHeight] = text;
    SyncProportional(width);
    Changed();
}

// Sets the other side so that the marked objects keep their proportions. It needs a common size on
// that other side; without one there is no ratio to keep and nothing happens.
void TObjectPropertiesModel::SyncProportional(bool width)
{
    TBMJob *job = Job();
    if (!Fields.Proportional || CountMarked() < 1 || !job || m_proportionalSyncActive)
        return;
    std::int32_t commonWidth = 0;
    std::int32_t commonHeight = 0;
    const bool widthCommon = GetCommonWidth(*job, commonWidth);
    const bool heightCommon = GetCommonHeight(*job, commonHeight);
    const double u = Unit();
    const F own = width ? F::CBreite : F::CHoehe;
    const F other = width ? F::CHoehe : F::CBreite;
    const bool otherCommon = width ? heightCommon : widthCommon;
    if (!otherCommon)
        return;
    const std::int32_t otherSize = width ? commonHeight : commonWidth;
    const std::int32_t typed = RoundToInt32(Number(Fields[own]).value_or(0) * u);
    // Without a common size on the typed side the typed value is its own base. The ratio is then 1
    // and the other side gets its common size. A base of 0 ends the method before the division.
    const std::int32_t base = (width ? widthCommon : heightCommon) ? (width ? commonWidth : commonHeight) : typed;
    if (base == 0)
        return;
    // Objects 1000 wide and 500 high, with 20 typed as width at a factor of 100: typed is 2000,
    // the target 2000 / 1000 * 500 = 1000, and the height shows 10.00.
    const double target = double(typed) / base * otherSize;
    // An empty other field stands for the common size.
    const double shown = Number(Fields[other]) ? *Number(Fields[other]) * u : double(otherSize);
    if (shown == target)
        return;
    // Setting the other field sends a notification, which may lead back here through
    // AbsoluteSizeChanged; the flag stops that second round from changing the field the user is
    // typing in.
    m_proportionalSyncActive = true;
    Fields[other] = Fixed2(target / u);
    LeaveField(other);
    m_proportionalSyncActive = false;
}

// Switches the meaning of the position fields. As distances they start at 0, which moves nothing;
// as places they show the common anchor, or stay empty where the objects differ. The mode is also
// kept in the program options.
void TObjectPropertiesModel::RelativeCheckBoxClick()
{
    if (Fields.Relative) {
        Fields[F::PosX] = Fields[F::PosY] = QStringLiteral("0");
    } else {
        const TBMJob *job = Job();
        std::int32_t x = 0;
        std::int32_t y = 0;
        Fields[F::PosX] = job && GetCommonAnchorPointX(*job, x) ? Length(x) : QString();
        Fields[F::PosY] = job && GetCommonAnchorPointY(*job, y) ? Length(y) : QString();
    }
    if (ProgramOptions)
        ProgramOptions->UseRelativeMove = Fields.Relative;
    Changed();
}

void TObjectPropertiesModel::FontTypeChanged()
{
    // Loads the list that belongs to the chosen type and picks its first font, since the old index
    // counted in another list; -1 if the list is empty. A barcode leaves list and index alone and
    // only swaps the font box for its button, and -1 changes nothing.
    switch (Fields.FontTypeIndex) {
    case 0:
    case 1:
        Fields.FontItems = Fields.FontTypeIndex == 0 ? m_engravingFonts : ScreenFonts();
        Fields.FontIndex = Fields.FontItems.isEmpty() ? -1 : 0;
        m_fontListKind = Fields.FontTypeIndex;
        Fields.FontBoxVisible = true;
        Fields.BarcodeButtonVisible = false;
        break;
    case 2:
        Fields.FontBoxVisible = false;
        Fields.BarcodeButtonVisible = true;
        break;
    default: break;
    }
    Changed();
}

// Called after the button has been switched, so Fields already holds its new state. Strike-out
// excludes bold, italic and underline, in line with StyleOfButtons, and raised excludes lowered;
// releasing a button leaves the others alone.
void TObjectPropertiesModel::StyleButtonClick(StyleButton button)
{
    switch (button) {
    case StyleButton::StrikeOut:
        if (Fields.StrikeOut)
            Fields.Bold = Fields.Italic = Fields.Underline = false;
        break;
    case StyleButton::Bold:
    case StyleButton::Italic:
    case StyleButton::Underline: Fields.StrikeOut = false; break;
    case StyleButton::Upper:
        if (Fields.Upper)
            Fields.Lower = false;
        break;
    case StyleButton::Lower:
        if (Fields.Lower)
            Fields.Upper = false;
        break;
    }
    Changed();
}

// Lets the user reword the one marked fixed text, then replaces its letters. The editor works on a
// separate object, and the job is touched only after it has been confirmed.
void TObjectPropertiesModel::EditButtonClick()
{
    TBMJob *job = Job();
    if (!job || PaintFlags.OutputRunning)
        return;
    // Only fixed texts are rewritten; variable texts, user groups, PDF
    // objects and barcodes keep what they hold.
    const auto editable = [](const TBMObject &o) {
        return o.Marked && IsFixedTextHeaderObject(o) && !(o.TextFlags.Bits & PanelFlag::VariableText)
               && o.FontType < FontKind::Barcode;
    };
    // All marked fixed texts are counted, also those that cannot be edited; more than one, or
    // none, ends the command. source is a valid index whenever the count is 1, which is tested
    // first.
    int fixed = 0;
    int source = -1;
    for (int i = 1; i < job->Count(); ++i) {
        const TBMObject &o = job->Items(i);
        if (o.Marked && IsFixedTextHeaderObject(o)) {
            ++fixed;
            if (source < 0)
                source = i;
        }
    }
    if (fixed != 1 || !editable(job->Items(source)))
        return;
    if (!Hooks.EditFixedText)
        return;
    TBMObject templateObject;
    TBMJob::CopyObject(job->Items(source), templateObject);
    // Emptied before the lines are added, so lines that came with the copy do not appear twice.
    templateObject.ClearLines();
    templateObject.ClearQuantities();
    for (const QString &line : job->Items(source).Lines)
        templateObject.AddLine(line);
    // Cancel changes nothing, so formatting of single characters survives.
    if (!Hooks.EditFixedText(templateObject))
        return;

    // One step: the letters made for the new wording go again on undo.
    BeginStepMakingObjects();
    // New letters are appended, so the old count ends the loop in front of them; the second limit
    // is needed because taking the old letters out can make the list shorter than that.
    const int count = job->Count();
    for (int i = 1; i < count && i < job->Count(); ++i) {
        TBMObject &header = job->Items(i);
        if (!editable(header))
            continue;
        header.Name = templateObject.Name;
        header.FieldKind = templateObject.FieldKind;
        header.Placeholder = templateObject.Placeholder;
        // The new letters go where the old ones lay, in the group the text
        // was put into.
        const bool follows = FrameFollowsLetters(*job, OwnTextNumber(header));
        const TLetterPlace place =
            ObjectSelection ? ObjectSelection->TakeLettersOfText(header) : TakeLettersOfText(*job, header);
        TBMObject &h = header;
        h.ClearLines();
        // Numbers the letters through all lines without starting again: "AB" and "C" give 1, 2 and
        // 3.
        std::int32_t k = 0;
        for (QString line : templateObject.Lines) {
            // An empty line is kept as one blank.
            if (line.isEmpty())
                line = QStringLiteral(" ");
            h.AddLine(line);
            for (QChar ch : line) {
                auto c = std::make_unique<TBMObject>();
                // Each letter starts as a copy of the header, so it takes over font, size and
                // flags, and then loses what belongs to the whole text: its lines, its quantities,
                // and its slant and rotation.
                TBMJob::CopyObject(h, *c);
                c->ClearLines();
                c->ClearQuantities();
                c->Kind = ObjectKind::Character;
                c->Marked = 1;
                c->Group = h.Group;
                c->GroupIndex = ++k;
                c->Slant = 0;
                c->Rotation = 0;
                c->AddLine(QString(ch));
                c->ClearPoints();
                job->AddObject(std::move(c));
            }
        }
        if (h.LineCount() == 0
            && (h.TextFlags.Bits & (PanelFlag::StretchX | PanelFlag::LimitX | PanelFlag::FittedY)) == 0)
            h.TextFlags.Bits |= PanelFlag::LimitX | PanelFlag::FittedY;
        // The letters go back into their group before the geometry is worked out, since the choice
        // below depends on whether the text is a member of one.
        ReturnLettersOfText(*job, h, place);
        if (IsMemberHeader(h))
            RecalcHeaderGeometry(*job, h);
        else if (follows)
            FitFrameToLetters(*job, h.Group);
        else
            RecalcGroupGeometry(*job, h.Group);
        if (place.Group != 0 && ObjectSelection) {
            // The groups around the text, inside out.
            for (std::size_t n = 1; n < place.Links.size(); ++n)
                ObjectSelection->UpdateGroupBounds(place.Links[n].LinkGroup);
            ObjectSelection->UpdateGroupBounds(place.Group);
        }
        // Deleting characters moved the later objects up.
        i = job->IndexOf(&h);
    }
    EndStepMakingObjects();
    job->Saved = 0;
    // The handles and the position fields go by the new letters' frame now,
    // not once the surface is drawn again.
    if (ObjectSelection)
        ObjectSelection->RecalcBounds();
    SelectionLoaded = false;
    LoadFromSelection();
    if (Hooks.Repaint)
        Hooks.Repaint();
}

// Opens the barcode editor for the first marked text and carries its settings to the other marked
// texts. Every one of them then loses its letters, as a barcode is drawn from its header.
void TObjectPropertiesModel::BarcodeButtonClick()
{
    TBMJob *job = Job();
    if (!job || !ObjectSelection)
        return;
    // The marked texts are what becomes a barcode, in list order: a shape
    // marked with them (made first, say) is none of them.
    std::vector<TBMObject *> texts;
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (o.Marked && IsTextHeaderObject(o) && o.FontType < FontKind::PdfPage)
            texts.push_back(&o);
    }
    int index = 0;
    // With no text marked, the first marked object is edited instead, and it is added to the list
    // later so that the steps after the dialog cover it too.
    TBMObject *o = texts.empty() ? ObjectSelection->GetMarkedByNumber(1, index) : texts.front();
    if (!o)
        return;
    if (!Hooks.EditBarcode)
        return;
    // The dialog edits a copy: the objects change only on OK, as one undo step.
    TBMObject edited = *o;
    if (Hooks.EditBarcode(edited)) {
        ObjectSelection->SaveUndo();
        // The undo step finds the object by the id it has just been given.
        edited.ObjectID = o->ObjectID;
        edited.UndoChange = o->UndoChange;
        *o = edited;
        const bool stretchAlways = ProgramOptions ? ProgramOptions->StretchAlways : true;
        // The panel takes the flags of the edited object, including the stretching the options ask
        // for, so that a following apply does not bring back older ones.
        PanelFlags = o->TextFlags.Bits;
        if (o->FontType == FontKind::Barcode && stretchAlways)
            PanelFlags |= PanelFlag::StretchX | PanelFlag::StretchY;
        o->TextFlags.Bits = PanelFlags;
        if (texts.empty())
            texts.push_back(o);
        // Each text is a barcode now: its letters go, found by its own
        // number also where they were put into a group.
        std::set<std::int32_t> regrouped;
        for (TBMObject *t : texts) {
            if (t != o) {
                CopyBarcodeDialogSettings(edited, *t);
                if (t->FontType == FontKind::Barcode && stretchAlways)
                    t->TextFlags.Bits |= PanelFlag::StretchX | PanelFlag::StretchY;
            }
            // Asked before the letters go: deleting them can put the header itself into the group
            // its letters were in. Only groups that gained a header this way need new bounds.
            const bool member = IsMemberHeader(*t);
            ObjectSelection->DeleteLettersOfText(OwnTextNumber(*t));
            if (!member && IsMemberHeader(*t))
                regrouped.insert(t->Group);
        }
        if (!regrouped.empty())
            FollowRegroupedTexts(regrouped);
        BarcodeDialogConfirmed = true;
        job->Saved = 0;
    }
    if (Hooks.Repaint)
        Hooks.Repaint();
}

// Brings boxes and fields up to date after letters were replaced by their header in a group. The
// groups are done first, then the selection's bounds, because LoadPosition reads those.
void TObjectPropertiesModel::FollowRegroupedTexts(const std::set<std::int32_t> &groups)
{
    TBMJob *job = Job();
    if (!job || !ObjectSelection)
        return;
    // A group's box now holds the header of its text instead of the letters,
    // as the surface draws it.
    for (std::int32_t g : groups)
        ObjectSelection->UpdateGroupBounds(g);
    ObjectSelection->RecalcBounds();
    // The size and position fields still showing the box loaded show the
    // box as it is now; an apply would take the old one for a new size.
    // What the user typed stays.
    constexpr F geometry[] = {F::Breite, F::CBreite, F::Hoehe, F::CHoehe, F::PosX, F::PosY};
    QString before[std::size(geometry)];
    // The old texts are saved since the reloads overwrite typed ones; the comparison further down
    // decides which of the two stays.
    for (std::size_t k = 0; k < std::size(geometry); ++k)
        before[k] = Fields[geometry[k]];
    const std::uint8_t refPoint = Fields.RefPoint;
    ReloadWidth();
    ReloadHeight();
    std::uint8_t anchor = 0;
    GetCommonAnchorPosition(*job, anchor);
    LoadPosition(anchor);
    // LoadPosition sets the reference point of the objects; the one the user had chosen is put
    // back.
    Fields.RefPoint = refPoint;
    for (std::size_t k = 0; k < std::size(geometry); ++k) {
        // A width shown as 30 and left alone becomes 28, in the field and in the snapshot, when
        // the box is now 28 wide. A typed 35 stays, and so does the old 30 it is compared with, so
        // the next apply still sees it as typed.
        QString &shown = m_shown.Text[int(geometry[k])];
        if (m_shown.Selection && before[k] == shown)
            shown = Fields[geometry[k]];
        else
            Fields[geometry[k]] = before[k];
    }
}

} // namespace lx
