/*
 * Turns a barcode object into the dialog's state and back. A fixed table links list entries to
 * symbology types: BarcodeTypeOfEntry reads it from entry to type, SelectionOfType from type to
 * entry. BarcodeDialogStateOf fills a state, ApplyBarcodeType writes a new choice into the object,
 * and both end in ShowBarcodeType, which derives the entry, the radio button and the groups.
 * StoreBarcodeDialog runs ApplyBarcodeType on copies, checks the lengths and then commits. The
 * state's font name decides between barcode and dot matrix, so it must be set before
 * ShowBarcodeType or the length checks run.
 */
#include "editor/properties/barcode_type_choice.h"

#include <algorithm>

#include "settings/number_field_check.h"

namespace lx {

namespace {

constexpr int EntryText = 28750; // the entries' texts follow in list order

// Type 9 belongs to the family but stands in no table row; SelectionOfType handles it by itself.
constexpr int Code128Family[] = {9, 11, 35, 61, 84};
constexpr int NoVariant = -1;

bool InCode128Family(int type)
{
    return std::find(std::begin(Code128Family), std::end(Code128Family), type) != std::end(Code128Family);
}

} // namespace

bool IsMatrixFontObject(const TBMObject &o)
{
    return o.BarcodeFontName == MatrixFontName;
}

// The position of a row is its entry number, so the BarcodeEntry constants and the consecutive
// text numbers depend on this order: row 9 is Code 128, row 28 Data Matrix, row 53 QR Code. A row
// moved or inserted needs those constants changed too.
const std::array<TBarcodeTypeEntry, BarcodeEntry::Count> &BarcodeTypeEntries()
{
    // Type, then the types of the GS1, HIBC and Subset C variants.
    static const std::array<TBarcodeTypeEntry, BarcodeEntry::Count> entries = [] {
        struct Row {
            int type, gs1, hibc, subsetC;
        };
        constexpr int N = NoVariant;
        constexpr Row rows[BarcodeEntry::Count] = {
            {39, N, N, N}, {37, N, N, N}, {38, N, N, N}, {36, N, N, N}, {58, N, 68, N}, {69, N, N, N},
            {81, N, N, N}, {10, N, N, N}, {0, N, N, N},  {11, 84, 61, 35}, {14, N, N, N}, {4, N, N, N},
            {3, N, N, N},  {5, N, N, N},  {2, N, N, N},  {1, N, N, N},  {70, N, N, N}, {6, N, 62, N},
            {7, N, N, N},  {15, N, N, N}, {16, N, N, N}, {82, N, N, N}, {18, N, N, N}, {20, N, N, N},
            {50, N, N, N}, {19, N, N, N}, {48, N, N, N}, {49, N, N, N}, {42, N, 63, N}, {13, N, N, N},
            {12, N, N, N}, {57, N, N, N}, {43, N, N, N}, {8, N, N, N},  {26, N, N, N}, {17, N, N, N},
            {83, N, N, N}, {56, N, N, N}, {40, N, N, N}, {46, N, N, N}, {47, N, N, N}, {27, N, N, N},
            {33, N, N, N}, {52, N, N, N}, {60, N, N, N}, {25, N, N, N}, {45, N, N, N}, {31, N, N, N},
            {28, N, N, N}, {30, N, N, N}, {29, N, N, N}, {51, N, N, N}, {24, N, N, N}, {34, N, 64, N},
            {41, N, N, N}, {21, N, N, N}, {55, N, N, N}, {54, N, N, N}, {22, N, N, N}, {23, N, N, N},
            {53, N, N, N}, {BarcodeEntry::MatrixType, N, N, N},
        };
        std::array<TBarcodeTypeEntry, BarcodeEntry::Count> a{};
        for (int i = 0; i < BarcodeEntry::Count; ++i)
            a[std::size_t(i)] = {EntryText + i, rows[i].type, rows[i].gs1, rows[i].hibc, rows[i].subsetC};
        return a;
    }();
    return entries;
}

// A variant the entry lacks falls back to its base type: GS1 on entry 14 gives type 2, while GS1
// on entry 9 gives 84.
int BarcodeTypeOfEntry(int entry, EncodingRadio radio, int previous)
{
    if (entry < 0 || entry >= BarcodeEntry::Count)
        return previous;
    const TBarcodeTypeEntry &e = BarcodeTypeEntries()[std::size_t(entry)];
    // The dot-matrix entry has a negative type, so the object keeps the symbology it had before.
    if (e.Type < 0)
        return previous;
    switch (radio) {
    case EncodingRadio::None:
        // No button checked (a plain Code 128, type 9): the type stays while it belongs here.
        return SelectionOfType(previous).Entry == entry ? previous : e.Type;
    case EncodingRadio::GS1: return e.GS1 >= 0 ? e.GS1 : e.Type;
    case EncodingRadio::HIBC: return e.HIBC >= 0 ? e.HIBC : e.Type;
    case EncodingRadio::SubsetC: return e.SubsetC >= 0 ? e.SubsetC : e.Type;
    case EncodingRadio::Standard: break;
    }
    return e.Type;
}

// Searches the base type and the variants of each row: 62 gives entry 17 with HIBC, 84 gives entry
// 9 with GS1. A symbology that no row holds gives entry -1 with no radio button.
TBarcodeTypeSelection SelectionOfType(int type)
{
    if (type == 9)
        return {BarcodeEntry::Code128, EncodingRadio::None};
    const auto &entries = BarcodeTypeEntries();
    for (int i = 0; i < BarcodeEntry::Count; ++i) {
        const TBarcodeTypeEntry &e = entries[std::size_t(i)];
        if (e.Type == type)
            return {i, EncodingRadio::Standard};
        if (e.GS1 == type)
            return {i, EncodingRadio::GS1};
        if (e.HIBC == type)
            return {i, EncodingRadio::HIBC};
        if (e.SubsetC == type)
            return {i, EncodingRadio::SubsetC};
    }
    return {};
}

// Three stored lengths serve two groups of fields: ModuleSize is module size or dot size,
// ModuleSize2 module width or letter distance, BarcodeValue1 font size or raster size. Both groups
// are filled, so switching between barcode and dot matrix finds usable texts.
TBarcodeDialogState BarcodeDialogStateOf(const TBMObject &o, const TBarcodeOptionCopies &options,
                                         const TLengthUnit &unit)
{
    TBarcodeDialogState s;
    s.ShowText = o.ShowBarcodeText != 0;
    s.FontSizeText = LengthText(o.BarcodeValue1, unit);
    s.ModuleSizeText = LengthText(o.ModuleSize, unit);
    s.ModuleWidthText = LengthText(o.ModuleSize2, unit);
    s.DotSizeText = s.ModuleSizeText;
    s.RasterSizeText = s.FontSizeText;
    s.LetterDistanceText = s.ModuleWidthText;
    s.Type = o.Symbology;
    s.FontName = o.BarcodeFontName;
    // The font list gets no text for a dot-matrix object, since ApplyBarcodeType takes the font
    // name from it as soon as a barcode entry is chosen.
    s.FontListText = IsMatrixFontObject(o) ? QString() : o.BarcodeFontName;
    s.CheckDigit = BarcodeCheckDigit(o) != 0;
    if (o.BarHeight >= 0 && o.BarHeight < BarcodeListText::HeightRatioCount)
        s.HeightRatio = o.BarHeight;
    else
        s.KeptHeightRatio = o.BarHeight; // from a damaged file: "Auto" shows, the value stays
    s.BarColor = o.BarColor;
    s.BackColor = o.BarBackColor;
    const auto eci = std::find(EciValues.begin(), EciValues.end(), o.Extension.Eci());
    // An ECI value outside the list shows as entry 0, and OK then stores 0.
    s.EciEntry = eci == EciValues.end() ? 0 : int(eci - EciValues.begin());
    s.ViewChecksum = options.ViewChecksum;
    s.KlartextDistance = QString::number(options.KlartextDistance);
    // Comes last because it reads the Type and FontName set above.
    ShowBarcodeType(s, o);
    return s;
}

// Works from the state's type and font name, not from its entry, and overwrites the entry and, for
// barcodes, the radio button. A button that the type does not support therefore falls back to
// Standard.
void ShowBarcodeType(TBarcodeDialogState &s, const TBMObject &o)
{
    // The early return leaves the flags of the barcode groups as they were; the whole panel is
    // hidden, and they are set anew when a barcode type comes back.
    if (s.FontName == MatrixFontName) {
        s.BarcodePanelVisible = false;
        s.DotPanelVisible = true;
        s.Entry = BarcodeEntry::MatrixFont;
        s.DotShape = o.ModuleChoice == 1 ? 1 : 0;
        return;
    }
    s.BarcodePanelVisible = true;
    s.DotPanelVisible = false;
    s.StandardEnabled = true;
    s.Radio = EncodingRadio::Standard;
    s.GS1Enabled = s.HIBCEnabled = s.SubsetCEnabled = false;
    s.ModuleWidthEnabled = true;
    s.ExtrasVisible = true;
    s.QRVisible = s.DataMatrixVisible = s.ChecksumVisible = s.HeightRatioVisible = false;

    const TBarcodeTypeSelection shown = SelectionOfType(s.Type);
    // A type without an entry shows none, so that OK keeps it.
    s.Entry = shown.Entry;
    const int t = s.Type;
    const bool qr = t == 34 || t == 64;
    const bool dataMatrix = t == 42 || t == 63;
    if (t == 2) {
        s.ChecksumVisible = true;
    } else if (t == 6 || t == 62 || t == 58 || t == 68) {
        s.HIBCEnabled = true;
        s.Radio = shown.Radio;
    } else if (t == 8) {
        s.HeightRatioVisible = true;
    } else if (InCode128Family(t)) {
        s.ChecksumVisible = true;
        s.GS1Enabled = s.HIBCEnabled = s.SubsetCEnabled = true;
        // Type 9 yields no checked button here, which BarcodeTypeOfEntry needs in order to keep 9
        // instead of turning it into 11.
        s.Radio = shown.Radio;
    } else if (qr || dataMatrix) {
        s.ModuleWidthEnabled = false;
        s.HIBCEnabled = true;
        s.GS1Enabled = true;
        s.Radio = shown.Radio;
        // These two symbologies have no type of their own for GS1; input mode 100 marks it
        // instead. The HIBC types 63 and 64 keep their button even in that mode.
        if (o.BarcodeInputMode == 100 && shown.Radio == EncodingRadio::Standard)
            s.Radio = EncodingRadio::GS1;
        if (qr) {
            s.QRVisible = true;
            // ModuleChoice holds the level plus one, so 3 shows level 2, and anything below 1
            // means that the size in SymbolVersion counts.
            if (o.ModuleChoice < 1) {
                s.QRChoice = 0;
                s.QRSize = std::clamp(o.SymbolVersion, 0, BarcodeListText::QRSizeCount);
            } else {
                s.QRChoice = 1;
                s.QRLevel = std::clamp(o.ModuleChoice - 1, 0, 3);
            }
        } else {
            s.DataMatrixVisible = true;
            s.DataMatrixSize = std::clamp(o.SymbolVersion, 0, BarcodeListText::DataMatrixSizeCount);
        }
    }
}

// Clears the options of the former type first, so that a QR level or symbol size does not linger
// in a type that has none. BarcodeInputMode is rewritten just for Data Matrix and QR Code; other
// entries leave it alone.
void ApplyBarcodeType(TBarcodeDialogState &s, TBMObject &o)
{
    o.ModuleChoice = -1;
    o.SymbolVersion = 0;
    o.BarcodeValue2 = 928;
    // StoreBarcodeDialog puts the check digit back from the state afterwards.
    BarcodeCheckDigit(o) = 0;
    if (s.Entry == BarcodeEntry::MatrixFont) {
        s.FontName = MatrixFontName;
        o.ModuleChoice = s.DotShape;
    } else {
        s.FontName = s.FontListText;
    }
    // The old type goes in as the fallback, so an object without a matching entry keeps its
    // symbology.
    s.Type = BarcodeTypeOfEntry(s.Entry, s.Radio, s.Type);
    if (s.Entry == BarcodeEntry::DataMatrix) {
        o.BarcodeInputMode = 0;
        o.SymbolVersion = s.DataMatrixSize;
        o.BarcodeValue2 = 100;
        // The width field is disabled for this type, so it follows the module size; QR Code does
        // the same below.
        s.ModuleWidthText = s.ModuleSizeText;
        if (s.Radio == EncodingRadio::GS1)
            o.BarcodeInputMode = 100;
    } else if (s.Entry == BarcodeEntry::QRCode) {
        o.BarcodeInputMode = 0;
        if (s.QRChoice == 0)
            o.SymbolVersion = s.QRSize;
        else
            o.ModuleChoice = s.QRLevel + 1;
        s.ModuleWidthText = s.ModuleSizeText;
        if (s.Radio == EncodingRadio::GS1)
            o.BarcodeInputMode = 100;
    }
    o.BarColor = s.BarColor;
    o.LineColorCopy = s.BarColor;
    o.BarBackColor = s.BackColor;
    o.FillColorCopy = s.BackColor;
    // Reads back the options just written, so it has to run after them: Data Matrix with GS1 comes
    // back as type 42 plus mode 100 and shows GS1 again.
    ShowBarcodeType(s, o);
}

// The factor is the number of model units in one display unit. With a factor of 100 a module size
// may run from 0.01 to 327.67, while a module width may also be 0.
TLengthBounds BarcodeLengthBounds(BarcodeLengthField field, const TLengthUnit &unit)
{
    using F = BarcodeLengthField;
    const double word = 32767 / unit.factor;
    switch (field) {
    case F::ModuleSize:
    case F::DotSize: return {1 / unit.factor, word};
    case F::ModuleWidth:
    case F::LetterDistance: return {0, word};
    case F::FontSize:
    case F::RasterSize: break;
    }
    return {0, MaxModelUnits / unit.factor};
}

namespace {

const QString &FieldText(const TBarcodeDialogState &s, BarcodeLengthField field)
{
    using F = BarcodeLengthField;
    switch (field) {
    case F::ModuleSize: return s.ModuleSizeText;
    case F::ModuleWidth: return s.ModuleWidthText;
    case F::FontSize: return s.FontSizeText;
    case F::DotSize: return s.DotSizeText;
    case F::LetterDistance: return s.LetterDistanceText;
    case F::RasterSize: break;
    }
    return s.RasterSizeText;
}

// The three fields that OK stores: the dot fields for a dot-matrix text.
std::array<BarcodeLengthField, 3> StoredFields(const TBarcodeDialogState &s)
{
    using F = BarcodeLengthField;
    // The order matters: StoreBarcodeDialog writes these to ModuleSize, ModuleSize2 and
    // BarcodeValue1 in turn.
    if (s.FontName == MatrixFontName)
        return {F::DotSize, F::LetterDistance, F::RasterSize};
    return {F::ModuleSize, F::ModuleWidth, F::FontSize};
}

// Gives nothing for text that is unreadable or out of bounds. The check precedes the conversion
// because StoreBarcodeDialog casts two of the results to 16 bits.
std::optional<std::int32_t> ReadLength(const TBarcodeDialogState &s, BarcodeLengthField field,
                                       const TLengthUnit &unit)
{
    const QString &text = FieldText(s, field);
    const TLengthBounds b = BarcodeLengthBounds(field, unit);
    if (CheckFloatText(text, b.Min, b.Max) != FloatCheck::Valid)
        return std::nullopt;
    return LengthFromText(text, unit);
}

} // namespace

// Looks just at the group in use, so a bad text in the hidden dot fields does not block OK for a
// barcode.
std::optional<BarcodeLengthField> FirstBadBarcodeField(const TBarcodeDialogState &s, const TLengthUnit &unit)
{
    for (BarcodeLengthField f : StoredFields(s))
        if (!ReadLength(s, f, unit))
            return f;
    return std::nullopt;
}

std::optional<BarcodeLengthField> StoreBarcodeDialog(TBarcodeDialogState &state, TBMObject &object,
                                                     TBarcodeOptionCopies &options, const TLengthUnit &unit)
{
    TBarcodeDialogState s = state;
    TBMObject o = object;
    // Must precede the check: it sets the font name that selects the fields and may copy the
    // module size into the width.
    ApplyBarcodeType(s, o);
    if (const auto bad = FirstBadBarcodeField(s, unit))
        return bad;
    const auto fields = StoredFields(s);
    // These reads cannot come back empty, since FirstBadBarcodeField has just accepted the same
    // three fields.
    o.ModuleSize = std::int16_t(*ReadLength(s, fields[0], unit));
    o.ModuleSize2 = std::int16_t(*ReadLength(s, fields[1], unit));
    o.BarcodeValue1 = *ReadLength(s, fields[2], unit);
    o.Extension.SetEci(std::int16_t(EciValues[std::size_t(std::clamp(s.EciEntry, 0, 3))]));
    o.Symbology = std::uint8_t(s.Type);
    o.BarColor = s.BarColor;
    o.LineColor = s.BarColor;
    o.BarBackColor = s.BackColor;
    o.FillColor = s.BackColor;
    o.ShowBarcodeText = s.ShowText ? 1 : 0;
    o.BarcodeFontName = s.FontName;
    // Set is stored as -1, not 1; readers compare with 0.
    BarcodeCheckDigit(o) = s.CheckDigit ? -1 : 0;
    o.BarHeight = s.KeptHeightRatio ? *s.KeptHeightRatio : s.HeightRatio;
    options.ViewChecksum = s.ViewChecksum;
    // A text that is no whole number leaves the former distance in place.
    if (const auto distance = WholeFromText(s.KlartextDistance))
        options.KlartextDistance = *distance;
    // Nothing after the length check can return early, so object, options and state change
    // together.
    object = o;
    state = s;
    return std::nullopt;
}

// Has to list what ApplyBarcodeType and StoreBarcodeDialog write; a property added there must be
// added here as well. Of the extension just the ECI value is taken over, and other properties of
// the target stay.
void CopyBarcodeDialogSettings(const TBMObject &from, TBMObject &to)
{
    to.Symbology = from.Symbology;
    to.ModuleSize = from.ModuleSize;
    to.ModuleSize2 = from.ModuleSize2;
    to.BarcodeValue1 = from.BarcodeValue1;
    to.BarcodeValue2 = from.BarcodeValue2;
    to.ModuleChoice = from.ModuleChoice;
    to.SymbolVersion = from.SymbolVersion;
    to.BarcodeInputMode = from.BarcodeInputMode;
    to.Extension.SetEci(from.Extension.Eci());
    to.ShowBarcodeText = from.ShowBarcodeText;
    to.BarcodeFontName = from.BarcodeFontName;
    to.BarHeight = from.BarHeight;
    BarcodeCheckDigit(to) = BarcodeCheckDigit(from);
    to.BarColor = from.BarColor;
    to.LineColor = from.LineColor;
    to.LineColorCopy = from.LineColorCopy;
    to.BarBackColor = from.BarBackColor;
    to.FillColor = from.FillColor;
    to.FillColorCopy = from.FillColorCopy;
}

} // namespace lx
