#pragma once
// Barcode objects: a data header (kind 2) of font type 2 whose barcode font
// is not "MatrixFont". EncodeObject feeds the object's settings into the
// one barcode component and stores the symbol as the object's point list
// (one closed rectangle of five points per bar, module or dot, in model
// units, fitted into the object's bounds); DrawBarcodeObject draws the
// encoded object with its human-readable text.
//
// Object fields used (the barcode names of the job file's description):
//   barcode type      Symbology          content to encode  BarcodeData
//   show text         ShowBarcodeText    module size        ModuleSize
//   module width      ModuleSize2        ECI                Extension.Eci()
//   encoding (100 GS1) BarcodeInputMode  symbol size        SymbolVersion
//   symbol option     ModuleChoice       option 2           BarcodeValue2
//   height ratio      BarHeight          text height        BarcodeValue1
//   bar colour        BarColor           background colour  BarBackColor
//   line/fill twins   LineColorCopy, FillColorCopy
//   text font         BarcodeFontName    char height        Size
//   check digit       SpareWord2         conversion marker  SpareText
//   old kind          SpareInt7          old show text      SpareWord3
//   fit and align     TextFlags elements 2..6, 8, 9, 10, 12 (flag bits 0x04..0x1000)
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/barcode_marker.h"
#include "model/bm_object.h"
#include "render/barcode.h"

namespace lx {

class TBMJob;
struct TProgramOptionValues;

// The fields of the job file description that have no name of their own here.
inline QString &BarcodeMarker(TBMObject &o) { return o.SpareText; }
inline std::int32_t &OldBarcodeKind(TBMObject &o) { return o.SpareInt7; }
inline std::int16_t &OldBarcodeShowText(TBMObject &o) { return o.SpareWord3; }
inline std::int32_t &BarcodeTextHeight(TBMObject &o) { return o.BarcodeValue1; }
// The check-digit switch: -1 on, 0 off (older files read 0).
inline std::int16_t &BarcodeCheckDigit(TBMObject &o) { return o.SpareWord2; }
inline std::int16_t BarcodeCheckDigit(const TBMObject &o) { return o.SpareWord2; }

// Barcode types that tell.
namespace BarcodeType {
inline constexpr int EAN = 8;
inline constexpr int PDF417 = 31;
inline constexpr int QRCode = 34;
inline constexpr int DataMatrix = 42;
inline constexpr int MicroQRCode = 60;
inline constexpr int HIBCQRCode = 64;
inline constexpr int GS1_128 = 84;
} // namespace BarcodeType

// The symbology ordinal of a barcode type (1..84; others give Code 11).
int BarcodeTypeToSymbology(int type);
inline int BarcodeTypeToSymbology(const TBMObject &o) { return BarcodeTypeToSymbology(o.Symbology); }
// The barcode type of a kind of the earlier barcode engine (0..27).
int OldBarcodeKindToType(int oldKind);

// The text that replaces a rejected barcode's lines (empty: none).
QString BarcodeResultText(int code);

// Options read while encoding (BARCODEMODUL and RASTERENGRAVE).
struct TBarcodeOptions {
    bool EscapeSymbols = false;     // FBCESCSÝMBOLS
    bool GS1Brackets = false;       // GS1_DATAMATRIXBRACKET
    bool ViewChecksum = false;      // VIEWBARCODECHECKSUM
    int KlarTextDistance = 30;      // KLARTEXTDISTANCE
    int EngraveMode = 1;            // BARCODEENGRAVEMODE: 1 polylines, 2 bitmap, 4 dots
    int RasterResMode = 1;          // ENGRAVERASTERRESMODE
    int RasterResolution = 100;     // ENGRAVERASTERRESOLUTION
};
TBarcodeOptions BarcodeOptionsFrom(const TProgramOptionValues &options);

// The hidden holder of the one barcode component and of the metrics of the
// symbol it encoded last.
class TBarcodeForm {
public:
    TBarcode BarcodeCreator;
    TBMObject *BarcodeObject = nullptr; // set by the caller before EncodeObject
    QByteArray ContentLine;             // line 1 of the last encoded object
    double SymbolInnerHeight = 0;
    double SymbolOuterHeight = 0;
    double SymbolFirstWidth = 0;
    double SymbolOffSet = 0;
    std::int32_t SymbolLeft = 0;
    std::int32_t SymbolTop = 0;
    std::int32_t SymbolRight = 0;
    std::int32_t SymbolBottom = 0;
    // The library's warning of the last encoding (2..4), 0 for none.
    int LastWarning = 0;
    // Taken from the program options at every encoding when they exist.
    TBarcodeOptions Options;

    // Encodes BarcodeObject into its points: 0 encoded (or nothing to
    // encode), 1 rejected (its lines then hold the reason). Every encoding
    // starts from the component's defaults. Changes the object (points,
    // lines, colours, bounds, perhaps BarcodeData): callers work on a copy.
    std::uint8_t EncodeObject();
    // The symbol of the component's settings into points, fitted into r; 1 when rejected.
    std::uint8_t SymbolToPoints(std::vector<TPolyPoint> &points, const QRect &r);
};

TBarcodeForm &BarcodeForm();

// The human-readable text of an encoded object, as pieces to draw: model
// coordinates of each piece's anchor (its middle, or its left or right
// end), with h the text height.
struct TBarcodeTextPiece {
    QString Text;
    double X = 0;
    double Y = 0;
    int Align = 0; // -1 left end at X, 0 centred, 1 right end at X
};
std::vector<TBarcodeTextPiece> BarcodeTextPieces(const TBMObject &object, const TBarcodeForm &form,
                                                 int klarTextDistance);

// Draws an object EncodeObject has just encoded on the paint canvas: its
// rectangles, filled in the bar colour (the line twin) and outlined with
// the border flag, then its human-readable text, rotated and oriented.
void DrawBarcodeObject(TBMObject &object);

// The size of the object's bars at its module size, stretched to nothing:
// the frame a barcode takes when it was given none. Empty when there is
// nothing to encode, the content is rejected or the symbol has no extent.
// Uses the one barcode component, so not while a drawing relies on the
// metrics of the encoding before.
std::optional<QSize> BarcodeNaturalSize(const TBMObject &object);

// Converts the job's barcode objects of the earlier engine; true when any changed.
bool ConvertOldBarcodeObjects(TBMJob &job);

// The first barcode an output could not encode (of the lowest row where
// rows are known), so that its closing message says so: the labels show
// the reason in place of the symbol, and the print would otherwise end as
// done. Noted by the painter's EncodeBarcode hook while an output runs
// (not for the drawing surface).
struct TBarcodeRefusal {
    std::int32_t Row = 0; // the text row its content came from, 0 when not known
    QString Content;
    QString Reason;       // as the label shows it
};
class TBarcodeRefusals {
public:
    void Clear() { m_first.reset(); }
    const std::optional<TBarcodeRefusal> &First() const { return m_first; }
    void Note(const TBMObject &object, const QString &content, const QString &reason);
    // The row of a copy being painted; set by whoever makes the copies.
    std::function<std::int32_t(const TBMObject &copy)> RowOf;

private:
    std::optional<TBarcodeRefusal> m_first;
};
TBarcodeRefusals &BarcodeRefusals();

// The painter's EncodeBarcode and DrawBarcodeObject hooks. A failure of
// the library becomes the object's error text.
void InstallBarcodeHooks();

} // namespace lx
