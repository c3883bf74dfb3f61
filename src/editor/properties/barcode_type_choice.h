#pragma once
// The barcode properties dialog without its widgets: the type list with its
// encoding variants, and the state of every control (values, which groups
// show, which buttons are enabled). ApplyBarcodeType writes the chosen type's
// options into a working copy of the object; ShowBarcodeType selects the
// entry and groups of the dialog's type. The dialog only mirrors this state.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

#include "model/bm_object.h"
#include "render/barcode_objects.h"
#include "settings/length_fields.h"

namespace lx {

inline const QString MatrixFontName = QStringLiteral("MatrixFont");
bool IsMatrixFontObject(const TBMObject &o);

enum class EncodingRadio { None, Standard, GS1, HIBC, SubsetC };

struct TBarcodeTypeEntry {
    int Text = 0;        // language text of the entry
    int Type = -1;       // the type it stores; NoType for none, MatrixType for dot matrix
    int GS1 = -1;        // the type with "GS1" checked, -1 when not offered
    int HIBC = -1;
    int SubsetC = -1;
};

namespace BarcodeEntry {
inline constexpr int Count = 62;
inline constexpr int Code128 = 9;
inline constexpr int Interleaved2of5 = 14;
inline constexpr int DataMatrix = 28;
inline constexpr int QRCode = 53;
inline constexpr int UspsIntelligentMail = 60;
inline constexpr int MatrixFont = 61;
inline constexpr int NoType = -1;
inline constexpr int MatrixType = -2;
} // namespace BarcodeEntry

const std::array<TBarcodeTypeEntry, BarcodeEntry::Count> &BarcodeTypeEntries();

// The type that entry with radio stores; previous for an entry without a
// type (or no entry, -1), and for a radio the entry does not offer the base type.
int BarcodeTypeOfEntry(int entry, EncodingRadio radio, int previous);

struct TBarcodeTypeSelection {
    int Entry = -1; // -1: no entry shows this type
    EncodingRadio Radio = EncodingRadio::None;
};
TBarcodeTypeSelection SelectionOfType(int type);

// The entries of the small lists, as language text numbers.
namespace BarcodeListText {
inline constexpr int Automatic = 28733;
inline constexpr int HeightAuto = 28734;
inline constexpr int QRLevelFirst = 28735; // four levels, L to H
inline constexpr int EciNone = 28739;      // then 25, 26, 33
inline constexpr int DotCircle = 28728;
inline constexpr int DotSquare = 28729;
inline constexpr int QRSizeFirst = 28820;         // 40 sizes, 21 x 21 .. 177 x 177
inline constexpr int DataMatrixSizeFirst = 28860; // 30 sizes, 10 x 10 .. 16 x 48
inline constexpr int QRSizeCount = 40;
inline constexpr int DataMatrixSizeCount = 30;
inline constexpr int HeightRatioCount = 41; // "Auto", 1x .. 40x
} // namespace BarcodeListText

// The ECI values of the ECI list's entries.
inline constexpr std::array<int, 4> EciValues{0, 25, 26, 33};

// The fields whose text must read as a length on OK.
enum class BarcodeLengthField { ModuleSize, ModuleWidth, FontSize, DotSize, LetterDistance, RasterSize };

struct TBarcodeDialogState {
    // Kept by the dialog while it is open.
    int Type = 0;
    QString FontName;
    bool CheckDigit = false;
    TColor BarColor = 0;
    TColor BackColor = 0;

    // The controls.
    int Entry = -1; // type list; -1 no selection
    EncodingRadio Radio = EncodingRadio::None;
    int QRChoice = 0; // 0 "Größe:", 1 "Fehlerkorr.:"
    int QRSize = 0;
    int QRLevel = 0;
    int DataMatrixSize = 0;
    int DotShape = 0;
    int HeightRatio = 0;
    int EciEntry = 0;
    bool ShowText = false;
    bool ViewChecksum = false;
    QString KlartextDistance; // hidden field
    QString FontListText;
    QString ModuleSizeText, ModuleWidthText, FontSizeText;
    QString DotSizeText, LetterDistanceText, RasterSizeText;

    // What shows and what can be used.
    bool BarcodePanelVisible = true;
    bool DotPanelVisible = false;
    bool StandardEnabled = true, GS1Enabled = false, HIBCEnabled = false, SubsetCEnabled = false;
    bool ModuleWidthEnabled = true;
    bool ExtrasVisible = true, QRVisible = false, DataMatrixVisible = false;
    bool ChecksumVisible = false, HeightRatioVisible = false;

    // A height ratio outside the list, kept unless the user picks one.
    std::optional<std::int32_t> KeptHeightRatio;
};

struct TBarcodeOptionCopies {
    bool ViewChecksum = false;
    std::int32_t KlartextDistance = 30;
};

// The dialog's state of an object, with the two options and the job's unit.
TBarcodeDialogState BarcodeDialogStateOf(const TBMObject &object, const TBarcodeOptionCopies &options,
                                         const TLengthUnit &unit);
// Stores the chosen entry's options into object (a working copy) and shows the groups.
void ApplyBarcodeType(TBarcodeDialogState &state, TBMObject &object);
// Selects the entry of the state's type and shows its option groups.
void ShowBarcodeType(TBarcodeDialogState &state, const TBMObject &object);

// The bounds of a length field in the display unit: the 16-bit fields
// hold at most 32767 model units, sizes of dots and modules at least one.
struct TLengthBounds {
    double Min = 0;
    double Max = 0;
};
TLengthBounds BarcodeLengthBounds(BarcodeLengthField field, const TLengthUnit &unit);
// The first field of the state that does not hold a length within its bounds.
std::optional<BarcodeLengthField> FirstBadBarcodeField(const TBarcodeDialogState &state, const TLengthUnit &unit);

// OK: ApplyBarcodeType, then the whole state into object and options when
// every field reads; otherwise nothing changes (not even the state) and the
// first bad field is given back.
std::optional<BarcodeLengthField> StoreBarcodeDialog(TBarcodeDialogState &state, TBMObject &object,
                                                     TBarcodeOptionCopies &options, const TLengthUnit &unit);

// Every property the dialog's OK stores, from one object into another: the
// settings confirmed for one barcode given to others.
void CopyBarcodeDialogSettings(const TBMObject &from, TBMObject &to);

} // namespace lx
