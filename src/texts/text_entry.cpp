/*
 * Creates and changes the text objects of a job from what the text-entry window holds.
 * OpenForNewText and OpenForEdit fill the template m_template and set EditGroup before showing the
 * window; FormShow turns the template into what the controls display, and Confirm passes the input
 * to CreateTextGroup when EditGroup is 0, else to ApplyToMarkedTexts. Objects hold their lines in
 * visual order and the window in logical order, so lines are converted on the way in and out.
 * CurrentJob, ObjectSelection, DefaultObject, ObjektSettings and ProgramOptions are shared with
 * the rest of the program and are tested for null before use.
 */
#include "texts/text_entry.h"

#include <algorithm>
#include <optional>

#include "editor/editor_state.h"
#include "editor/group_operations.h"
#include "editor/properties/engraving_font_files.h"
#include "editor/properties/object_properties_model.h"
#include "editor/selection_properties.h"
#include "render/text_group_layout.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/int32_math.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/barcode.h"
#include "render/barcode_objects.h"
#include "render/truetype_font_list.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "texts/right_to_left.h"

namespace lx {

namespace {

// Text flags a new text group gets.
constexpr std::uint32_t FixedTextFlag = 0x2;
// Set together with TextOption 1 on a group whose TextOption is still 0 after its layout.
constexpr std::uint32_t StretchXFlag = 0x4;

// A frame narrower or lower than this keeps no size of its own.
constexpr std::int32_t SmallestTextFrame = 101;

// A row of bars whose content is not known yet: this many times as wide as high.
constexpr std::int32_t UnencodedWidthPerHeight = 4;

// Used for font and field names; the lines of a text are not shortened.
QString Short(const QString &text)
{
    return text.left(255);
}

// The selection works on the current job. For another job the functions here must set marks and
// delete letters on the job itself.
bool SelectionIsOn(const TBMJob &job)
{
    return ObjectSelection && CurrentJob.get() == &job;
}

// CreateTextGroup makes one object per character, so an empty line would leave no character object
// in its place.
QString SpaceForEmpty(const QString &line)
{
    return line.isEmpty() ? QStringLiteral(" ") : line;
}

// Blank and unreadable input both give nullopt. Confirm tells them apart by testing for blank text
// first.
std::optional<double> HeightNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return ReadFloatText(text);
}

// A barcode made by a click: a text takes its natural size from its
// characters, a barcode has none, and stretched into a frame without size
// its bars would have none either. It takes the width of its bars at its
// module size instead, the frame growing from the anchor point. Bars in a
// row are as high as the text height typed (the library's own height is
// some 50 modules whatever was typed); matrix, stacked and postal symbols
// keep the height their modules give them. Content that cannot be encoded
// yet (none, or refused) still gets a frame of the height typed, so that
// the object can be seen, marked and moved.
void GiveNaturalSize(TBMObject &header, std::int32_t typedHeight)
{
    const std::optional<QSize> size = BarcodeNaturalSize(header);
    const bool freeHeight = SymbologyHasFreeBarHeight(BarcodeTypeToSymbology(header));
    // A typed height under 101 is raised to 101, so the frame stays large enough to be seen and
    // marked.
    const std::int32_t height = std::max<std::int32_t>(typedHeight, SmallestTextFrame);
    if (size) {
        header.Width = size->width();
        header.Height = freeHeight ? height : size->height();
    } else {
        // Unencodable bars at height 500 get a frame of 2000 by 500, a matrix symbol one of 500 by
        // 500. The product is formed in 64 bits and then clamped, so a very large height cannot
        // overflow.
        header.Width = freeHeight ? ClampToInt32(std::int64_t(height) * UnencodedWidthPerHeight) : height;
        header.Height = height;
    }
    header.UpdateAnchorPoint();
    header.BoundsFromAnchor();
    // For AnchorPos 0 the second corner is set here from the first one plus the new size.
    if (header.AnchorPos == 0) {
        header.XR = header.XL + header.Width;
        header.YR = header.YL + header.Height;
    }
    // The U coordinates are set to the corners just found, so both sets describe the same
    // rectangle.
    header.UXL = header.XL;
    header.UYL = header.YL;
    header.UXR = header.XR;
    header.UYR = header.YR;
}

} // namespace

// The graphic, symbol and scan fields come under default and count as TrueType; FieldKindOf is
// what tells them apart.
std::int32_t FontTypeOf(TextRenderChoice choice)
{
    switch (choice) {
    case TextRenderChoice::EngravingFont: return FontKind::Engraving;
    case TextRenderChoice::Barcode: return FontKind::Barcode;
    default: return FontKind::TrueType;
    }
}

// A barcode gets 1 as well, so this flag alone does not tell it from a TrueType text.
std::uint8_t TrueTypeFlagOf(TextRenderChoice choice)
{
    return choice == TextRenderChoice::EngravingFont ? 0 : 1;
}

std::uint8_t FieldKindOf(TextRenderChoice choice)
{
    switch (choice) {
    case TextRenderChoice::GraphicField: return AutoJobField::Graphic;
    case TextRenderChoice::SymbolField: return AutoJobField::Symbol;
    case TextRenderChoice::ScanField: return AutoJobField::Scan;
    default: return AutoJobField::Text;
    }
}

// A scan field ignores the lines. Otherwise the first line is used, or a fixed placeholder if it
// is empty. Callers pass the input as typed, not the lines after SpaceForEmpty, whose blank would
// count as text and hide the placeholder.
QString AutoJobFieldText(const TTextEntryInput &input)
{
    if (input.Choice == TextRenderChoice::ScanField)
        return TTextEntry::ScanFieldText(input.ScanLoop);
    if (!input.Lines.isEmpty() && !input.Lines.first().isEmpty())
        return input.Lines.first();
    switch (input.Choice) {
    case TextRenderChoice::GraphicField: return QStringLiteral("#graphicfield_placeholder");
    case TextRenderChoice::SymbolField: return QStringLiteral("#symbolfield_placeholder");
    default: return QStringLiteral("#textfield_placeholder");
    }
}

// The way back from FieldKindOf and FontTypeOf. The field kind must be asked first: fields carry
// the TrueType font kind and would otherwise be shown as plain text.
TextRenderChoice ChoiceOfTemplate(const TBMObject &t)
{
    switch (t.FieldKind) {
    case AutoJobField::Graphic: return TextRenderChoice::GraphicField;
    case AutoJobField::Symbol: return TextRenderChoice::SymbolField;
    case AutoJobField::Scan: return TextRenderChoice::ScanField;
    default: break;
    }
    if (t.FontType == FontKind::Barcode)
        return TextRenderChoice::Barcode;
    if (t.FontType == FontKind::TrueType)
        return TextRenderChoice::TrueType;
    return TextRenderChoice::EngravingFont;
}

// A final line break ends the last line and opens no new one, so only one empty line is dropped:
// "A\n\n" gives "A" and an empty line, and "\n" alone gives one empty line. A CR without LF is not
// a break here.
QStringList MemoTextToLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Converts line by line, so the number and order of the lines stay as stored.
QStringList LinesToShow(const QStringList &stored)
{
    QStringList out;
    out.reserve(stored.size());
    for (const QString &line : stored)
        out.append(VisualToLogical(line));
    return out;
}

// The counterpart of LinesToShow. Confirm calls it once, before the lines go to either branch; the
// functions behind it expect lines already in visual order.
QStringList LinesToStore(const QStringList &typed)
{
    QStringList out;
    out.reserve(typed.size());
    for (const QString &line : typed)
        out.append(LogicalToVisual(line));
    return out;
}

// The one list of what makes up a barcode's settings, used between template and objects in both
// directions. A setting missing here is lost on the way from the window to the object and back.
// Lines, names, position and marks are left to the caller.
void CopyBarcodeSettings(const TBMObject &from, TBMObject &to, bool withMatrixFontSettings)
{
    to.Symbology = from.Symbology;
    to.ShowBarcodeText = from.ShowBarcodeText;
    to.ModuleChoice = from.ModuleChoice;
    to.SymbolVersion = from.SymbolVersion;
    to.BarcodeValue2 = from.BarcodeValue2;
    to.BarcodeInputMode = from.BarcodeInputMode;
    to.BarHeight = from.BarHeight;
    to.BarcodeByte = from.BarcodeByte;
    to.BarcodeFontName = from.BarcodeFontName;
    to.BarColor = from.BarColor;
    to.BarBackColor = from.BarBackColor;
    to.Extension.SetEci(from.Extension.Eci());
    // BarcodeCheckDigit gives access to the value in the object itself, which is why it can stand
    // on the left.
    BarcodeCheckDigit(to) = BarcodeCheckDigit(from);
    if (withMatrixFontSettings) {
        to.ModuleSize = from.ModuleSize;
        to.ModuleSize2 = from.ModuleSize2;
        to.BarcodeValue1 = from.BarcodeValue1;
    }
}

// Adds a header and, unless it is a barcode, one object per character under the same group number.
// The job owns the objects; the returned reference is to the header. templateObject gives the
// barcode settings and takes over the new font kind.
TBMObject &CreateTextGroup(TBMJob &job, const TRectL &rect, const TTextEntryInput &input, TBMObject &templateObject,
                           bool saveUndo)
{
    // Both ways clear the old marks, so that the objects made below, which set Marked to 1, are
    // the only marked ones.
    const bool selection = SelectionIsOn(job);
    if (selection) {
        ObjectSelection->UnmarkAll();
    } else {
        for (int i = 1; i < job.Count(); ++i)
            job.Items(i).Marked = 0;
    }
    const std::int32_t group = job.NextFreeGroup();
    std::int32_t index = 0;

    auto made = std::make_unique<TBMObject>();
    // The default object supplies whatever is not set below. Its lines and quantities are cleared,
    // or they would appear in the new text.
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *made);
    TBMObject &header = *made;
    header.ClearLines();
    header.ClearQuantities();
    header.FontName = Short(input.FontName);
    // The letters take the height typed before they are laid out, so the
    // frame is made from them at that height.
    if (const std::optional<double> typed = HeightNumber(input.HeightText); typed && *typed > 0) {
        // A factor of zero or less is replaced by 100. A typed 5 at factor 100 becomes size 500,
        // and 0.001 would round to 0 and is raised to 1. A blank, unreadable, zero or negative
        // height leaves the default object's size.
        const double unit = job.UnitFactor > 0 ? job.UnitFactor : 100.0;
        header.Size = std::max<std::int32_t>(1, RoundToInt32(*typed * unit));
    }
    header.FontType = FontTypeOf(input.Choice);
    header.TrueType = TrueTypeFlagOf(input.Choice);
    if (input.Choice == TextRenderChoice::Barcode)
        CopyBarcodeSettings(templateObject, header, true);
    templateObject.FontType = header.FontType;

    header.Name = Short(input.FieldName);
    header.FieldKind = FieldKindOf(input.Choice);
    header.Placeholder = AutoJobFieldText(input);

    header.Kind = ObjectKind::DataHeader;
    header.Group = group;
    // The header takes index 0 and the characters follow from 1 on, counted through all lines:
    // "AB" and "C" get 1, 2 and 3.
    header.GroupIndex = index++;
    header.Marked = 1;
    header.TextFlags.Bits |= FixedTextFlag;
    header.XL = rect.Left;
    header.YL = rect.Top;
    header.XR = rect.Right;
    header.YR = rect.Bottom;
    header.UpdateAnchorPoint();
    // One short side is enough: 100 by 500 is frameless, 101 by 101 keeps its size. A click gives
    // a rectangle without size and ends up here.
    const bool frameless = rect.Right - rect.Left < SmallestTextFrame || rect.Bottom - rect.Top < SmallestTextFrame;
    if (frameless) {
        // The 0 stands until RecalcGroupGeometry has run with it and is replaced by 1 only
        // afterwards.
        header.TextOption = 0;
        header.Width = 0;
        header.Height = 0;
    } else {
        header.Width = rect.Right - rect.Left;
        header.Height = rect.Bottom - rect.Top;
    }
    QStringList lines;
    for (const QString &line : input.Lines)
        lines.append(SpaceForEmpty(line));
    for (const QString &line : lines)
        header.AddLine(line);
    // Ownership moves to the job and made is empty from here on. header refers to the object and
    // not to the pointer, so it can still be used below.
    job.AddObject(std::move(made));

    // A barcode consists of its header alone, with the content in the header's lines.
    if (input.Choice != TextRenderChoice::Barcode) {
        for (const QString &line : lines) {
            for (QChar ch : line) {
                auto c = std::make_unique<TBMObject>();
                // The copy brings the header's size, flags and frame along. Whatever must differ
                // for a single character is replaced after it, so a new header field reaches the
                // characters unless it is reset here.
                TBMJob::CopyObject(header, *c);
                c->ClearLines();
                c->ClearQuantities();
                c->Kind = ObjectKind::Character;
                c->FontName = header.FontName;
                c->TrueType = header.TrueType;
                c->Marked = 1;
                c->Group = group;
                c->GroupIndex = index++;
                c->Slant = 0;
                c->Rotation = 0;
                c->AddLine(QString(ch));
                // The reference is taken before the move, since c is null after it.
                TBMObject &added = *c;
                job.AddObject(std::move(c));
                added.ClearPoints();
            }
        }
    }

    // The layout needs the whole group and so follows the last AddObject. A barcode without a
    // frame has no characters to take a size from and gets one right after.
    RecalcGroupGeometry(job, group);
    if (frameless && input.Choice == TextRenderChoice::Barcode)
        GiveNaturalSize(header, header.Size);
    // Also reached by a framed text if the default object came with TextOption 0.
    if (header.TextOption == 0) {
        header.TextOption = 1;
        header.TextFlags.Bits |= StretchXFlag;
    }

    if (selection) {
        // The header becomes the one marked unit, with its characters.
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroupAndBounds(group);
        ObjectSelection->RecalcBounds();
        // Saved last, so the undo step holds the group with its final frame and marks. Confirm
        // passes false when the object-properties window is to save the step instead.
        if (saveUndo)
            ObjectSelection->SaveUndo();
    } else {
        header.GroupIndex = 1;
    }
    job.Saved = 0;
    return header;
}

// Fills the template and then changes the marked objects. For a text or field the objects get only
// font name, font kind and TrueType flag; lines, name and field data go to the template, from
// which OpenForEdit copies them into the edited object. For a barcode the lines and name go to the
// objects too.
void ApplyToMarkedTexts(TBMJob &job, const TTextEntryInput &input, TBMObject &templateObject)
{
    QStringList lines;
    for (const QString &line : input.Lines)
        lines.append(SpaceForEmpty(line));

    templateObject.ClearLines();
    templateObject.ClearQuantities();
    templateObject.Name = Short(input.FieldName);
    templateObject.FieldKind = FieldKindOf(input.Choice);
    templateObject.Placeholder = AutoJobFieldText(input);
    for (const QString &line : lines)
        templateObject.AddLine(line);
    templateObject.FontType = FontTypeOf(input.Choice);
    templateObject.TrueType = TrueTypeFlagOf(input.Choice);

    const bool barcode = input.Choice == TextRenderChoice::Barcode;
    if (barcode) {
        // The choice made now decides: a text that becomes a barcode loses
        // its characters (whatever it was before), also where they were put
        // into a group with it.
        QList<std::int32_t> texts;
        // The numbers are collected before any letter is deleted, because deleting changes the
        // count and positions this loop runs over. contains() keeps a text from being listed
        // twice.
        for (int i = 1; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            const std::int32_t text = OwnTextNumber(o);
            if (o.Marked && o.Kind == ObjectKind::DataHeader && text != 0 && IsTextGroupHeader(o)
                && !texts.contains(text))
                texts.append(text);
        }
        for (std::int32_t t : texts) {
            if (SelectionIsOn(job))
                ObjectSelection->DeleteLettersOfText(t);
            else
                DeleteLettersOfText(job, t);
        }
    }

    const QString font = Short(input.FontName);
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        // The plate keeps its values even when it is marked.
        if (!o.Marked || o.Kind == ObjectKind::Plate)
            continue;
        o.FontName = font;
        o.FontType = FontTypeOf(input.Choice);
        o.TrueType = TrueTypeFlagOf(input.Choice);
        if (!barcode || o.Kind == ObjectKind::Character)
            continue;
        // ChoiceOfTemplate asks the field kind first, so one left over from a former field would
        // make this barcode open as that field.
        o.FieldKind = AutoJobField::Text;
        // All the barcode window set: module size, width and text height too.
        CopyBarcodeSettings(templateObject, o, true);
        o.Name = Short(input.FieldName);
        o.ClearLines();
        o.ClearQuantities();
        for (const QString &line : lines)
            o.AddLine(line);
    }
    job.Saved = 0;
}

// Starts from the defaults of TTextEntryControls and changes only what differs, so the two plain
// font choices return them untouched. With no default label a compiler can point out a choice that
// was added but not handled.
TTextEntryControls ControlsFor(TextRenderChoice choice)
{
    TTextEntryControls c;
    switch (choice) {
    case TextRenderChoice::EngravingFont:
    case TextRenderChoice::TrueType: break;
    case TextRenderChoice::Barcode:
        c.LabelText = 16021;
        c.FontBox = false;
        c.BarcodeButton = true;
        break;
    case TextRenderChoice::GraphicField:
    case TextRenderChoice::SymbolField:
        c.LabelText = choice == TextRenderChoice::GraphicField ? 16022 : 16023;
        c.FontBox = false;
        c.FileButton = true;
        break;
    case TextRenderChoice::ScanField:
        c.LabelText = 16024;
        c.FontBox = false;
        c.ScanLoopBox = true;
        break;
    }
    return c;
}

// ---------------------------------------------------------------------------

TTextEntry::TTextEntry() : m_template(std::make_unique<TBMObject>()) {}

// Defined here, where TBMObject is a complete type, as deleting m_template requires.
TTextEntry::~TTextEntry() = default;

// Engraving fonts are listed anew on each call, so added font files show up. The screen fonts are
// read once per TTextEntry and kept; the flag is asked and not the list, so an empty result is not
// read again either. Hooks may supply both lists.
QStringList TTextEntry::FontItemsFor(TextRenderChoice choice) const
{
    QStringList items;
    if (choice == TextRenderChoice::EngravingFont) {
        items = Hooks.EngravingFonts ? Hooks.EngravingFonts() : EngravingFontFiles();
    } else {
        if (!m_screenFontsRead) {
            m_screenFonts = Hooks.ScreenFonts ? Hooks.ScreenFonts() : TrueTypeFontList();
            m_screenFonts.sort(Qt::CaseInsensitive);
            m_screenFontsRead = true;
        }
        return m_screenFonts;
    }
    items.sort(Qt::CaseInsensitive);
    return items;
}

TTextEntryView TTextEntry::FormShow() const
{
    const TBMObject &t = *m_template;
    TTextEntryView v;
    v.Choice = ChoiceOfTemplate(t);
    v.Controls = ControlsFor(v.Choice);
    // The font box keeps the list of the template's font kind, also while
    // hidden for a barcode or an Auto-Job field.
    v.FontItems = FontItemsFor(t.FontType == FontKind::Engraving ? TextRenderChoice::EngravingFont
                                                                 : TextRenderChoice::TrueType);
    // A name stored with its foundry ("C059 [UKWN]") stands for its family.
    v.FontIndex = FontListIndex(v.FontItems, t.FontName);
    // Whether a scan field loops is kept nowhere but in the placeholder text, so it is read back
    // from there.
    v.ScanLoop = v.Choice == TextRenderChoice::ScanField && TemplateAsksForScanLoop();

    const TBMJob *job = CurrentJob.get();
    const double unit = job && job->UnitFactor > 0 ? job->UnitFactor : 100.0;
    const std::int32_t defaultSize = DefaultObject ? DefaultObject->Size : 0;
    std::int32_t size = defaultSize;
    std::int32_t common = 0;
    // The default size is shown unless something is marked and GetCommonTextSize finds one size
    // for it.
    if (job && ObjectSelection && ObjectSelection->CountMarked() > 0 && GetCommonTextSize(*job, common))
        size = common;
    // The reverse of the reckoning in CreateTextGroup: size 500 at factor 100 is shown as 5.
    v.HeightText = FormatFloat(LengthFormat, size / unit);

    v.FieldName = t.Name;
    v.MemoLines = LinesToShow(t.Lines);
    return v;
}

// Finds the "#scanloop#" made by ScanFieldText; "#scan#" does not contain the word. The two
// functions must be changed together.
bool TTextEntry::TemplateAsksForScanLoop() const
{
    return m_template->Placeholder.contains(QStringLiteral("scanloop"));
}

QString TTextEntry::ScanFieldText(bool loop)
{
    return loop ? QStringLiteral("#scanloop#") : QStringLiteral("#scan#");
}

// Any choice other than the symbol field gets the graphics filter and folder. Without
// ProgramOptions the folder keeps its default.
TFieldFileRequest TTextEntry::FieldFileRequest(TextRenderChoice choice)
{
    TFieldFileRequest r;
    const bool symbol = choice == TextRenderChoice::SymbolField;
    r.FilterText = symbol ? 16006 : 16005;
    if (ProgramOptions)
        r.Folder = symbol ? ProgramOptions->DirSymbol : ProgramOptions->DirGraphics;
    return r;
}

// False means that nothing was changed: the height could not be read or there is no job. True is
// also returned for a locked job, where only the selection is cleared.
bool TTextEntry::Confirm(const QStringList &typedLines, const TTextEntryInput &controls, const QStringList &fontItems,
                         int fontIndex)
{
    // The height goes to the object-properties window after the text is
    // made: a height it would refuse must stop everything here.
    if (!controls.HeightText.trimmed().isEmpty() && !HeightNumber(controls.HeightText)) {
        ShowMessage({MessageText(1), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        return false;
    }
    TBMJob *job = CurrentJob.get();
    if (!job)
        return false;
    if (job->PasswordProtected) {
        // A locked job takes no text: finishing only clears the selection.
        if (ObjectSelection)
            ObjectSelection->UnmarkAll();
        if (Hooks.InvalidateSurface)
            Hooks.InvalidateSurface();
        return true;
    }
    // The returns above come before the cursor is switched. A return added between here and the
    // end must switch it back itself.
    if (Hooks.SetBusyCursor)
        Hooks.SetBusyCursor(true);

    TTextEntryInput input = controls;
    // The lines come from typedLines; whatever controls.Lines held is replaced.
    input.Lines = LinesToStore(typedLines);
    const bool create = EditGroup == 0;
    // The object-properties window saves the undo step when it applies font
    // and height below, so that one undo removes the new text.
    const bool properties = ObjektSettings != nullptr;
    // With a properties window CreateTextGroup is told not to save an undo step, otherwise one new
    // text would take two.
    if (create)
        CreateTextGroup(*job, TextRect, input, *m_template, !properties);
    else
        ApplyToMarkedTexts(*job, input, *m_template);

    if (properties) {
        TObjectPropertiesModel &m = *ObjektSettings;
        m.SelectionLoaded = false;
        // Loaded after the text was made or changed, and before font and height are set, so that
        // what was typed stands over what the selection holds.
        m.LoadFromSelection();
        m.Fields.FontItems = fontItems;
        m.Fields.FontIndex = fontIndex;
        m.Fields[PropertyField::FontHeight] = controls.HeightText;
        // Graphic, symbol and scan fields take 1 like TrueType, in line with FontTypeOf.
        m.Fields.FontTypeIndex = controls.Choice == TextRenderChoice::EngravingFont ? 0
                                 : controls.Choice == TextRenderChoice::Barcode     ? 2
                                                                                    : 1;
        // The click stands first in the condition and so runs for edited texts too. If it reports
        // false for a new text, the step left out by CreateTextGroup is saved here.
        if (!m.GenerateButtonClick() && create && SelectionIsOn(*job))
            ObjectSelection->SaveUndo();
        // Reset only after the click, so the confirmation holds for this one run and is not
        // carried into the next.
        m.BarcodeDialogConfirmed = false;
    }
    if (Hooks.InvalidateSurface)
        Hooks.InvalidateSurface();
    if (Hooks.SetBusyCursor)
        Hooks.SetBusyCursor(false);
    return true;
}

// Takes over font and name only; lines, field kind and barcode settings stay as the last use left
// them in the template. The result of showModal is not needed, because Confirm makes the text.
void TTextEntry::OpenForNewText(const TRectL &frame, const TBMObject &prepared, const std::function<bool()> &showModal)
{
    TBMObject &t = *m_template;
    t.FontName = prepared.FontName;
    t.TrueType = prepared.TrueType;
    t.FontType = prepared.FontType;
    t.Name = prepared.Name;
    // Confirm reads EditGroup and TextRect, so both must be set before the window is shown.
    EditGroup = 0;
    TextRect = frame;
    if (showModal)
        showModal();
}

// Works on a copy in the template, so source stays unchanged if the window is cancelled or no
// showModal is given. source is used again after the window closes and must still exist then.
bool TTextEntry::OpenForEdit(TBMObject &source, const std::function<bool()> &showModal)
{
    TBMObject &t = *m_template;
    t.ClearLines();
    t.ClearQuantities();
    for (const QString &line : source.Lines)
        t.AddLine(line);
    t.FontName = source.FontName;
    t.TrueType = source.TrueType;
    t.Name = source.Name;
    t.FieldKind = source.FieldKind;
    t.Placeholder = source.Placeholder;
    t.FontType = source.FontType;
    CopyBarcodeSettings(source, t, true);
    EditGroup = 1;
    if (!showModal || !showModal())
        return false;
    // By now ApplyToMarkedTexts has put the new content into the template. Only lines, name and
    // field data are copied back; the font is set on the marked objects there.
    source.ClearLines();
    source.ClearQuantities();
    for (const QString &line : t.Lines)
        source.AddLine(line);
    source.Name = t.Name;
    source.FieldKind = t.FieldKind;
    source.Placeholder = t.Placeholder;
    return true;
}

// Created at the first call and kept until the program ends, so the template and the list of
// screen fonts last from one window to the next.
TTextEntry &Texteingabe()
{
    static TTextEntry entry;
    return entry;
}

} // namespace lx
