#pragma once
// What the text entry window (TTexteingabe) does, without the window: what
// it shows when opened, and what its OK does to the job: a new text group in
// the rectangle drawn with the fixed-text tool (create mode), or the marked
// texts rewritten (edit mode, from the object-properties window).
//
// Memo lines are shown in typing order (VisualToLogical) and stored in the
// order the files hold (LogicalToVisual), so an unchanged right-to-left line
// comes back as it was.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "editor/object_selection.h"

namespace lx {

class TBMJob;
class TBMObject;

// The six render buttons, one of them down.
enum class TextRenderChoice : std::uint8_t {
    EngravingFont, // EFFontButton
    TrueType,      // TTFontButton
    Barcode,       // BCButton
    GraphicField,  // AJGraphicButton
    SymbolField,   // AJSymbolButton
    ScanField,     // AJScanButton
};

// Auto-Job field types of a text header (TBMObject::FieldKind).
namespace AutoJobField {
inline constexpr std::uint8_t Text = 0;
inline constexpr std::uint8_t Graphic = 1;
inline constexpr std::uint8_t Symbol = 2;
inline constexpr std::uint8_t Scan = 3;
} // namespace AutoJobField

// What the dialog hands over on OK: the memo lines in storing order, the
// render choice and the other controls as typed.
struct TTextEntryInput {
    QStringList Lines;
    TextRenderChoice Choice = TextRenderChoice::EngravingFont;
    QString FontName;   // the font box text
    QString HeightText; // FontSizeEdit, in the display unit
    QString FieldName;  // ObjCaptionEdit
    bool ScanLoop = false;
};

// Font type (0 engraving, 1 TrueType, 2 barcode) and TrueType flag a choice gives.
std::int32_t FontTypeOf(TextRenderChoice choice);
std::uint8_t TrueTypeFlagOf(TextRenderChoice choice);
std::uint8_t FieldKindOf(TextRenderChoice choice);
// The Auto-Job field text: a scanner field "#scanloop#" or "#scan#"; the
// others the first line, or their placeholder when it is empty.
QString AutoJobFieldText(const TTextEntryInput &input);
// The render choice a template stands for: its Auto-Job field type first,
// then its font type.
TextRenderChoice ChoiceOfTemplate(const TBMObject &templateObject);

// The memo's text as lines the way a memo counts them: an empty memo has
// none, a last line break opens no line.
QStringList MemoTextToLines(const QString &text);
// Lines in typing order, each through VisualToLogical / LogicalToVisual.
QStringList LinesToShow(const QStringList &stored);
QStringList LinesToStore(const QStringList &typed);

// The barcode settings the barcode properties window edits. The dot-matrix
// text keeps three of them (dot size, dot gap, character gap) in the same
// fields as the module sizes and the text height of a barcode.
void CopyBarcodeSettings(const TBMObject &from, TBMObject &to, bool withMatrixFontSettings);

// Create mode: the new text group g (NextFreeGroup) in rect, from
// DefaultObject and the input; laid out, marked, and (with saveUndo) one
// undo step that removes it again. The template takes the font type.
// Returns the header.
TBMObject &CreateTextGroup(TBMJob &job, const TRectL &rect, const TTextEntryInput &input,
                           TBMObject &templateObject, bool saveUndo = true);

// Edit mode: the template takes the lines, field name and Auto-Job field;
// the marked objects take font and font type; a switch to barcode deletes
// the characters of the marked texts and gives their headers the lines,
// the field name and the template's barcode settings. Characters never take
// lines or barcode settings. The characters of the other choices are built
// again by the caller from the template (the object-properties window).
void ApplyToMarkedTexts(TBMJob &job, const TTextEntryInput &input, TBMObject &templateObject);

// What the window shows for a render choice.
struct TTextEntryControls {
    int LabelText = 16020;       // FontLabel
    bool FontBox = true;         // FontComboBox
    bool BarcodeButton = false;  // BarcodePropButton
    bool FileButton = false;     // FileAJButton
    bool ScanLoopBox = false;    // ScanLoopCheckBox
};
TTextEntryControls ControlsFor(TextRenderChoice choice);

// The window's state when it opens (FormShow).
struct TTextEntryView {
    TextRenderChoice Choice = TextRenderChoice::EngravingFont;
    TTextEntryControls Controls;
    QStringList FontItems;
    int FontIndex = -1;
    QString HeightText;
    QString FieldName;
    QStringList MemoLines; // typing order
    bool ScanLoop = false;
};

// A file for a graphic or symbol field: filter text number and start folder.
struct TFieldFileRequest {
    int FilterText = 16005;
    QString Folder;
};

// Where the text entry reaches the windows around it. Each hook is optional.
struct TTextEntryHooks {
    // The system's font families (unsorted). Empty: TrueTypeFontList().
    std::function<QStringList()> ScreenFonts;
    // The engraving fonts offered (file names). Empty: EngravingFontFiles().
    std::function<QStringList()> EngravingFonts;
    // A file for a graphic or symbol field; empty when cancelled. Empty hook:
    // nothing is picked.
    std::function<QString(const TFieldFileRequest &)> PickFieldFile;
    // The barcode properties window on the template; empty (tests): nothing.
    std::function<bool(TBMObject &)> EditBarcode;
    std::function<void(bool busy)> SetBusyCursor;
    std::function<void()> InvalidateSurface;
};

// The dialog's state that outlives one showing, and its OK.
class TTextEntry {
public:
    TTextEntry();
    ~TTextEntry();

    // 0 create mode; any other value edit mode.
    std::int32_t EditGroup = 0;
    // Create mode: the rectangle drawn, in model units.
    TRectL TextRect;
    // What the dialog shows and hands over; kept between showings.
    TBMObject &TemplateObject() { return *m_template; }
    TTextEntryHooks Hooks;

    // The fonts offered for a render choice, sorted (the screen's read once).
    QStringList FontItemsFor(TextRenderChoice choice) const;
    // FormShow, on the current job and selection.
    TTextEntryView FormShow() const;
    // The first memo line a scanner field gets, and whether the loop box is
    // checked when the scanner button is pressed.
    bool TemplateAsksForScanLoop() const;
    static QString ScanFieldText(bool loop);
    // The folder and filter for the file of a graphic or symbol field.
    static TFieldFileRequest FieldFileRequest(TextRenderChoice choice);

    // OK. Checks the height first: a non-number is told (invalid-number
    // message) and nothing changes; returns false then (the window stays
    // open). Otherwise creates or rewrites the texts, hands font, height and
    // font type to the object-properties window and applies them there.
    // typedLines are in typing order.
    bool Confirm(const QStringList &typedLines, const TTextEntryInput &controls, const QStringList &fontItems,
                 int fontIndex);

    // The callers. showModal shows the window and returns whether it was
    // left with OK.
    // The fixed-text tool: the template takes font, TrueType flag, font type
    // and field name of the prepared object (the rest stays from the last use).
    void OpenForNewText(const TRectL &frame, const TBMObject &prepared, const std::function<bool()> &showModal);
    // The object-properties window's edit button: the template takes what the
    // window edits of the source header; after OK the source takes the lines,
    // field name and Auto-Job field back. False after Cancel.
    bool OpenForEdit(TBMObject &source, const std::function<bool()> &showModal);

private:
    std::unique_ptr<TBMObject> m_template;
    mutable QStringList m_screenFonts;
    mutable bool m_screenFontsRead = false;
};

// The program's text entry state, made on first use.
TTextEntry &Texteingabe();

} // namespace lx
