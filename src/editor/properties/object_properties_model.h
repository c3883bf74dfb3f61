#pragma once
// What the object-properties window shows and does, without the window:
// the field texts, loading them from the selection (or from DefaultObject
// when nothing is selected), applying them to the marked objects or making
// a new object for the drawing tool in use, the rules that tie fields to
// each other while the user types, and the two copy commands.
//
// Lengths are shown in the job's display unit (model units / UnitFactor,
// LengthFormat), angles in degrees (tenths / 10), spacings in percent.
// An empty field means "not common" when loaded and "leave as it is" when
// applied; so does a field, font type, style or flag set still showing what
// the load from a selection showed.
//
// The window (object_properties_window.h) binds its controls to Fields:
// it writes every user edit into Fields and calls the handler named after
// the control; the model calls Hooks.FieldsChanged whenever it changed
// Fields itself, and the window then shows them again.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace lx {

class TBMJob;
class TBMObject;

// A position that is not given (the X or Y field empty) while applying.
inline constexpr std::int32_t NoPositionValue = -2147483647;

// The text flags the window edits (TTextFlags bits).
namespace PanelFlag {
inline constexpr std::uint32_t VariableText = 0x1;
inline constexpr std::uint32_t FixedText = 0x2;
inline constexpr std::uint32_t StretchX = 0x4;
inline constexpr std::uint32_t LimitX = 0x8;
inline constexpr std::uint32_t StretchY = 0x10;
inline constexpr std::uint32_t LimitY = 0x20;
inline constexpr std::uint32_t Proportional = 0x40;
inline constexpr std::uint32_t CentreX = 0x100;
inline constexpr std::uint32_t Left = 0x200;
inline constexpr std::uint32_t Right = 0x400;
inline constexpr std::uint32_t Justified = 0x800;
inline constexpr std::uint32_t CentreY = 0x1000;
inline constexpr std::uint32_t Top = 0x2000;
inline constexpr std::uint32_t Bottom = 0x4000;
inline constexpr std::uint32_t Raised = 0x8000;
inline constexpr std::uint32_t Lowered = 0x10000;
// Stretched and limited vertically: the text height follows the frame.
inline constexpr std::uint32_t FittedY = StretchY | LimitY;
} // namespace PanelFlag

// The edit fields of the window, by component name.
enum class PropertyField {
    Breite,         // width (page 1)
    Hoehe,          // height (page 1)
    CBreite,        // width (page 2)
    CHoehe,         // height (page 2)
    PosX,
    PosY,
    BreiteProzent,  // width in percent (page 2)
    HoeheProzent,
    NeigeWinkel,    // slant
    Drehwinkel,     // rotation
    CornerRad,
    FontHeight,
    ZeilenAbstand,  // line spacing (%)
    ZeichenAbstand, // character spacing (%)
    IdealWidth,     // ideal width (%)
    AnzLinien,      // fill lines
    Count
};

// What the controls hold.
struct TObjectPropertyFields {
    QString Text[int(PropertyField::Count)];
    QString &operator[](PropertyField f) { return Text[int(f)]; }
    const QString &operator[](PropertyField f) const { return Text[int(f)]; }

    // FontTypeComboBox: 0 engraving font, 1 TrueType, 2 barcode; -1 none (PDF objects).
    int FontTypeIndex = 0;
    // FontComboBox: its items and the selected one (-1 none).
    QStringList FontItems;
    int FontIndex = -1;
    bool FontBoxVisible = true;
    bool BarcodeButtonVisible = false; // SpeedButton1 "..."

    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool Upper = false; // raised characters
    bool Lower = false; // lowered characters

    // The checked radio button of the reference-point panel, 1..9; 0 none.
    std::uint8_t RefPoint = 0;
    bool Relative = true;      // RelativeCheckBox: the position fields hold offsets
    bool Proportional = false; // ProportionalCheck
    bool CopyButtonEnabled = false;
    // The text page (its button and fields) applies to the selection's
    // texts: off when objects are marked and none of them is a text.
    bool TextPageEnabled = true;

    // The text of the font box: its selected item, empty without one.
    QString FontText() const;
};

// What loading sets on the main window's font toolbar. Only the members
// that hold a value are meant; the toolbar leaves the others as they are.
// The toolbar of the editing commands fills TObjectPropertiesHooks::FontToolbar.
struct TFontToolbarUpdate {
    // SM_EngraveFontButton, SM_TrueTypeFontButton, SM_BarCodeFontButton.
    std::optional<bool> KindItemsEnabled;
    std::optional<int> CheckedKind; // the one checked: 0, 1 or 2; -1 none
    // SM_FontCombobox: a new item list (sorted), and the item to select (-1 none).
    std::optional<QStringList> FontItems;
    std::optional<int> FontIndex;
    // SMFontHeight's text.
    std::optional<QString> FontHeightText;
    // SM_FontCombobox, SMFontHeight, FontHeightLabel, SM_FontSizeLabel and
    // SM_BarCodeOptionsButton together.
    std::optional<bool> FontControlsEnabled;
    std::optional<bool> FontBoxVisible;        // SM_FontCombobox
    std::optional<bool> BarcodeOptionsVisible; // SM_BarCodeOptionsButton
    std::optional<bool> BoldEnabled;           // SM_BoldFontButton
    std::optional<bool> BoldChecked;
    // The six alignment items: each checked exactly when its flag is set
    // (left 0x200, centre 0x100, right 0x400, top 0x2000, middle 0x1000, bottom 0x4000).
    std::optional<std::uint32_t> AlignmentFlags;

    // Later values win.
    void Merge(const TFontToolbarUpdate &later);
};

// Where the model reaches the rest of the program. Each hook is optional;
// an empty one takes the default stated with it.
struct TObjectPropertiesHooks {
    // A field's name as its window shows it, for messages about it.
    std::function<QString(PropertyField)> FieldName;
    // The drawing tool in use (ToolInUse). Empty: the mark tool.
    std::function<int()> ToolInUse;
    // The model changed Fields (or the tool caption, or enabled state).
    std::function<void()> FieldsChanged;
    // The main window's font toolbar; called once per load.
    std::function<void(const TFontToolbarUpdate &)> FontToolbar;
    // Fits a PDF object to its page after an apply. Empty: the size stays.
    std::function<void(TBMObject &pdfObject)> ApplyPDFPageSize;
    // The text entry dialog in edit mode on a template object (lines,
    // font, field name, Auto-Job field, barcode settings). Returns true on
    // OK with the template holding the edited text; false on Cancel.
    // Empty (tests): the button does nothing.
    std::function<bool(TBMObject &templateObject)> EditFixedText;
    // The barcode properties dialog on a marked object, which it edits in
    // place; true when confirmed. Empty (tests): the button does nothing.
    std::function<bool(TBMObject &object)> EditBarcode;
    // The drawing surface is repainted; the main window takes the focus.
    std::function<void()> Repaint;
    std::function<void()> FocusMainWindow;
    std::function<void(bool busy)> SetBusyCursor;
};

class TObjectPropertiesModel {
public:
    TObjectPropertiesModel();

    TObjectPropertyFields Fields;
    TObjectPropertiesHooks Hooks;

    // The fields show the current selection; LoadFromSelection does
    // nothing while it is set. Whoever changes the selection clears it.
    bool SelectionLoaded = false;
    // The text flags shown and applied, and the font style shown.
    std::uint32_t PanelFlags = 0;
    std::uint8_t PanelStyle = 0;
    // The controls are usable (EnableControls / DisableControls).
    bool ControlsEnabled = true;
    // The caption naming the drawing tool in use (ObjektLabel).
    QString ToolCaption;
    // The barcode dialog was last confirmed (read by the barcode commands).
    bool BarcodeDialogConfirmed = false;
    // Index of the font box item found by the last successful font search.
    int LastFontIndex = 0;

    // The font lists: engraving fonts (EngravingFontFiles) and the screen's
    // font families; both kept sorted.
    void SetEngravingFonts(const QStringList &files);
    void SetScreenFonts(const QStringList &families);
    // The screen's families read from source when first needed: checking
    // each family costs more than the window's whole start.
    void SetScreenFontSource(std::function<QStringList()> source);
    const QStringList &EngravingFonts() const { return m_engravingFonts; }
    const QStringList &ScreenFonts() const;

    // ---- loading ----
    void LoadFromSelection();
    // Reference point p (0..9) into the radio buttons and, unless relative
    // positioning is on, the position fields.
    void LoadPosition(std::uint8_t position);
    // Font kind 0 engraving, 1 TrueType: the font lists, and the item named.
    void LoadFontList(std::uint8_t kind, const QString &name);
    void ReloadWidth();
    void ReloadHeight();
    // With nothing selected: the caption of the tool in use; tools that
    // create nothing show "---" and disable the controls. True when the
    // tool creates objects (the window then shows its action panel).
    bool UpdateForTool();
    // The tool caption again from the message texts, as after a change of
    // language; nothing before the first UpdateForTool.
    void RewordToolCaption();
    void EnableControls();
    void DisableControls();

    // ---- applying ----
    // Checks every field, then writes the fields into the marked objects
    // (one undo step), or with nothing marked makes an object for the tool
    // in use. False when nothing was done (an output runs, a field holds
    // no number, or the tool creates nothing: each told to the user except
    // the first). badField: the field that held no number.
    bool GenerateButtonClick(PropertyField *badField = nullptr);
    // The three passes over the job: text properties, geometry, layout.
    void ApplyFields();
    // Moves and resizes object o at index i to width w, height h and
    // anchor (x, y); x, y may be NoPositionValue. Saves no undo step.
    void ApplyPositionAndSize(TBMObject &o, int index, std::int32_t width, std::int32_t height, std::int32_t x,
                              std::int32_t y);
    // The text height of group g's header and characters times factor.
    void ScaleLetters(std::int32_t group, double factor);
    std::uint8_t SelectedRefPoint() const { return Fields.RefPoint <= 9 ? Fields.RefPoint : 0; }
    // The first field that is not empty and holds no number, or a length
    // outside what the model holds; nothing when all are sound.
    std::optional<PropertyField> FirstMalformedField() const;
    // The values a length field takes, in the job's unit (sizes, corner
    // radius and text height from 0, positions either side); nothing for
    // the other fields.
    struct TFieldLimits {
        double Min = 0;
        double Max = 0;
    };
    std::optional<TFieldLimits> FieldLimits(PropertyField f) const;
    // The message for a field FirstMalformedField named.
    QString FieldMessage(PropertyField f) const;
    // Shows the message of bad and names it in badField; false for none.
    bool ReportMalformed(const std::optional<PropertyField> &bad, PropertyField *badField) const;

    // ---- copy commands ----
    // Copies the marked units behind the last object; the copies become
    // the selection. Groups are copied with the groups nested in them.
    void DuplicateMarked();
    // "Kopie erstellen": copies moved by (or to) the position fields.
    bool CopyMoveButtonClick(PropertyField *badField = nullptr);
    // "Dem Duplikat zuweisen": copies in place, the fields applied to them.
    bool CopyButtonClick(PropertyField *badField = nullptr);

    // ---- editing single fields ----
    // The user left field f: false when it is empty or holds no number
    // (then told, emptied; the window gives it the focus again); a number
    // is copied into its twin fields.
    bool LeaveField(PropertyField f);
    // The percent fields and the absolute fields of the scale page changed.
    void PercentChanged(bool width);
    void AbsoluteSizeChanged(bool width);
    // RelativeCheckBox clicked (Fields.Relative holds the new state).
    void RelativeCheckBoxClick();
    // FontTypeComboBox changed (Fields.FontTypeIndex holds the new item).
    void FontTypeChanged();
    // A style button clicked (its Fields flag holds the new state).
    enum class StyleButton { Bold, Italic, Underline, StrikeOut, Upper, Lower };
    void StyleButtonClick(StyleButton button);
    // Marked fixed texts rewritten through the text entry dialog. Runs only
    // with exactly one marked fixed text; nothing changes after Cancel.
    void EditButtonClick();
    // The barcode properties dialog on the first marked object; nothing
    // with nothing marked.
    void BarcodeButtonClick();

private:
    TBMJob *Job() const;
    double Unit() const;
    QString Length(double modelUnits) const;
    void Changed();
    void ShowStyle(std::uint8_t style);
    void SendToolbar(const TFontToolbarUpdate &update);
    void SyncProportional(bool width);
    void RebuildPlainGroupBounds();
    std::uint8_t StyleOfButtons() const;
    void RememberShown(bool selection);
    // After texts in the groups lost their letters to the barcode button.
    void FollowRegroupedTexts(const std::set<std::int32_t> &groups);

    // What the last load showed for a selection: a field still showing it
    // asks for no change, so a value a mixed selection leaves in a field
    // (a font type, text flags, a style) reaches no object it is not
    // common to.
    struct TShown {
        bool Selection = false;
        int FontTypeIndex = -1;
        QString FontText;
        std::uint32_t Flags = 0;
        std::uint8_t Style = 0;
        bool Upper = false;
        bool Lower = false;
        QString Text[int(PropertyField::Count)];
    };
    TShown m_shown;
    // The font kind of the font box's list: 0 engraving fonts, 1 TrueType.
    int m_fontListKind = 0;

    QStringList m_engravingFonts;
    mutable QStringList m_screenFonts;
    mutable std::function<QStringList()> m_screenFontSource;
    bool m_proportionalSyncActive = false;
    // The message text ToolCaption shows: 0 "---", -1 none yet.
    int m_toolCaptionText = -1;
};

// The one object-properties model of the program, alive while the window
// is (null before and in programs without it).
extern TObjectPropertiesModel *ObjektSettings;

} // namespace lx
