#pragma once
// A drawing object of a job: plate, polyline, circle, rectangle, picture,
// drill hole or mark, one character of a text, or the data header of a
// group. One class carries the properties of every kind; a kind uses the
// fields it needs. Every subsystem reads and writes the fields directly.
//
// Units: lengths are int32 model units (1/100 mm), angles int32 tenths of a
// degree, "6-byte reals" are held as double, colours are Windows colour
// values 0x00BBGGRR. Short strings are QString (cut to 255 when written).
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "model/engrave_parameters.h"
#include "model/pdf_data.h"

class QPicture;

namespace lx {

class TBMJob;

using TColor = std::int32_t;

// Object kinds (TBMObject::Kind).
namespace ObjectKind {
inline constexpr std::uint8_t Default = 1;    // DefaultObject only
inline constexpr std::uint8_t DataHeader = 2; // group object of a text, barcode, PDF page or user group
inline constexpr std::uint8_t Polyline = 3;
inline constexpr std::uint8_t Circle = 4;
inline constexpr std::uint8_t Plate = 5;
inline constexpr std::uint8_t Character = 6;  // one character of a text
inline constexpr std::uint8_t Rectangle = 7;
inline constexpr std::uint8_t Picture = 8;
inline constexpr std::uint8_t Outline = 9;    // outline points only
inline constexpr std::uint8_t DrillHole = 10;
inline constexpr std::uint8_t DrillMark = 11;
} // namespace ObjectKind

// Font types (TBMObject::FontType).
namespace FontKind {
inline constexpr std::int32_t Engraving = 0;
inline constexpr std::int32_t TrueType = 1;
inline constexpr std::int32_t Barcode = 2;
inline constexpr std::int32_t PdfPage = 10;
} // namespace FontKind

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TPoint &) const = default;
};

struct TPolyPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::uint8_t Flag = 0; // pen or marker state; meaning set by the point-list builders
    bool operator==(const TPolyPoint &) const = default;
};

// One link: the group the object had before it was grouped further.
struct TGroupData {
    std::int32_t LinkGroup = 0;
    std::int32_t LinkIndex = 0; // the object's GroupIndex in that group
    std::uint8_t LinkOption = 0;
    bool operator==(const TGroupData &) const = default;
};

// The font an object keeps and stores; no use beyond that.
struct TObjectFont {
    QString Name = QStringLiteral("MS Sans Serif");
    std::int32_t Height = -11;
    std::uint8_t Style = 0; // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    bool operator==(const TObjectFont &) const = default;
};

// Set of elements 0..23 (TBMObject::TextFlags); bit b of the file's byte j is element 8j + b.
struct TTextFlags {
    std::uint32_t Bits = 0;

    bool Has(int element) const { return element >= 0 && element < 24 && (Bits >> element) & 1u; }
    void Include(int element) { if (element >= 0 && element < 24) Bits |= 1u << element; }
    void Exclude(int element) { if (element >= 0 && element < 24) Bits &= ~(1u << element); }
    bool Empty() const { return Bits == 0; }
    bool operator==(const TTextFlags &) const = default;
};

// The 51 values kept and stored with every object, numbered 1..51. Each
// value has a fixed type; value 39 is 8 bytes, value 51 is 4 reserved bytes.
// Nearly every object keeps them at their defaults, so the values are held
// only once one differs: a default block costs a pointer and no copying.
class TObjectExtension {
public:
    static constexpr int Count = 51;
    enum class Type : std::uint8_t { Int32, Int16, WideString, Bytes8, Bytes4 };
    using Bytes8 = std::array<std::uint8_t, 8>;
    using Bytes4 = std::array<std::uint8_t, 4>;
    using Value = std::variant<std::int32_t, std::int16_t, QString, Bytes8, Bytes4>;
    using Values = std::array<Value, Count>;

    TObjectExtension() = default;
    TObjectExtension(const TObjectExtension &other);
    TObjectExtension &operator=(const TObjectExtension &other);
    TObjectExtension(TObjectExtension &&) noexcept = default;
    TObjectExtension &operator=(TObjectExtension &&) noexcept = default;
    ~TObjectExtension();

    // n is 1-based; out-of-range n or a getter/setter of the wrong type throws std::logic_error.
    static Type TypeOf(int n);
    Value At(int n) const;

    std::int32_t Int32(int n) const;
    std::int16_t Int16(int n) const;
    const QString &Text(int n) const;
    const Bytes8 &EightBytes(int n) const;
    const Bytes4 &FourBytes(int n) const;
    void SetInt32(int n, std::int32_t v);
    void SetInt16(int n, std::int16_t v);
    void SetText(int n, const QString &v);
    void SetEightBytes(int n, const Bytes8 &v);
    void SetFourBytes(int n, const Bytes4 &v);

    // Value 10: 0 default, 25 UTF-16 BE, 26 UTF-8, 33 UTF-16 LE.
    std::int16_t Eci() const { return Int16(10); }
    void SetEci(std::int16_t v) { SetInt16(10, v); }

    bool operator==(const TObjectExtension &other) const;
    // True while no value was ever set away from its default.
    bool AllDefault() const { return !m_values; }

private:
    const Values &Read() const;
    Values &Write();
    std::unique_ptr<Values> m_values; // null: every value at its default
};

class TBMObject {
public:
    TBMObject();

    // Objects come from a pool of their own: jobs and undo steps make and
    // free them by the ten thousand, and the general heap slowed down on
    // that churn (searching its bins, touching fresh pages).
    static void *operator new(std::size_t size);
    static void operator delete(void *p, std::size_t size) noexcept;

    // ---- fields, in declaration order ----
    std::int32_t SavedLineCount = 0;
    std::int32_t LayoutField = 0;
    std::int32_t LayoutLine = 0;
    double LayoutFactor = 0;           // not stored
    std::uint8_t UndoChange = 1;
    std::int32_t ObjectID = 0;         // pairs the object with its undo copies; in memory only, wide so ids never wrap
    std::int16_t UndoGeneration = 0;
    std::uint8_t SpareByte = 0;
    std::uint8_t Marked = 0;
    std::uint8_t ImageMode = 0;
    std::uint8_t Kind = 0;
    std::int32_t NumLines = 0;
    std::int32_t Rotation = 0;
    std::int32_t Slant = 0;
    std::int32_t XL = 0;
    std::int32_t YL = 0;
    std::int32_t XR = 0;
    std::int32_t YR = 0;
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t SpareInt1 = 0;
    std::int32_t SpareInt2 = 0;
    QImage Bitmap;
    QImage Bitmap2;                    // only filled from old files
    std::shared_ptr<QPicture> Metafile; // set by the metafile import; shared, never copied
    std::uint8_t IsMetafile = 0;
    QString FontName = QStringLiteral("Arial");
    std::uint8_t FontStyle = 0;        // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    std::int32_t Size = 0;
    TColor FillColor = 0;
    TColor LineColor = 0;
    std::uint8_t UseFillColor = 0;
    std::uint8_t UseLineColor = 0;
    std::uint8_t SpareByte2 = 0;
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    double LineSpacing = 0;
    std::uint8_t EngraveBorder = 0;
    std::uint8_t BorderKind = 0;
    std::uint8_t Temporary = 0;
    std::uint8_t Tool = 1;
    QStringList Lines;                 // 1-based through the line operations
    QStringList Quantities;            // decimal texts, parallel to Lines
    std::vector<TPolyPoint> Points;    // 1-based through the point operations
    std::uint8_t TextOption = 0;
    std::uint8_t GroupOption = 0;
    std::int32_t Radius = 0;
    std::int32_t CenterX = 0;
    std::int32_t CenterY = 0;
    std::int32_t Group = 0;            // 0: not grouped
    std::int32_t GroupIndex = 1;
    std::int32_t AnchorX = 0;
    std::int32_t AnchorY = 0;
    std::uint8_t AnchorPos = 0;        // 1..9 row by row over the bounds, 0 none
    std::uint8_t TrueType = 1;
    std::int32_t UXL = 0;
    std::int32_t UXR = 0;
    std::int32_t UYL = 0;
    std::int32_t UYR = 0;
    std::uint8_t EngraveMode = 0;
    TTextFlags TextFlags;
    std::uint8_t MirrorFlags = 0;      // bit 0 left-right, bit 1 upside down
    std::uint8_t NeedsRefresh = 1;
    std::uint8_t ArcMode = 0;
    std::int32_t ArcStart = 0;
    std::int32_t ArcEnd = 1800;
    TEngraveParameters EngraveParams;
    double CharSpacing = 0;
    double SpareReal = 0;
    std::vector<TGroupData> Links;     // oldest first
    std::uint8_t PauseMode = 0;
    std::int32_t CleaningDepth = 0;
    std::uint8_t MultiPass = 0;
    std::uint8_t CleaningPass = 0;
    std::uint8_t FillType = 0;         // not stored
    double IdealWidth = 0;
    std::uint8_t Inverse = 0;          // drawn inverted; not stored: the job record has no place for it
    std::uint8_t Generated = 0;
    std::int32_t PointMark1 = -1;
    std::int32_t PointMark2 = -1;
    std::int32_t SpareInt3 = 0;
    std::int32_t SpareInt4 = 0;
    std::int32_t SpareInt5 = 50;
    std::int32_t SpareInt6 = 0;
    std::int32_t FontType = 0;
    std::uint8_t DrawnFlag = 0;
    QString Name;
    TObjectExtension Extension;
    TObjectFont Font;
    TColor BarColor = 0;
    TColor BarBackColor = 0;
    std::int16_t SpareWord1 = 0;
    QString BarcodeData;
    std::int16_t SpareWord2 = 0;
    QString SpareText;
    std::int32_t SpareInt7 = 0;
    std::int16_t SpareWord3 = 0;
    std::int32_t BarcodeInputMode = 0; // 100: GS1 data
    std::uint8_t Symbology = 0;
    std::uint8_t SpareByte3 = 0;       // not stored
    std::uint8_t ShowBarcodeText = 0;
    std::int16_t ModuleSize = 50;
    std::int16_t ModuleSize2 = 50;
    TColor FillColorCopy = 0;
    TColor LineColorCopy = 0;
    std::uint8_t BarcodeByte = 0;
    QString BarcodeFontName = QStringLiteral("Arial");
    std::int32_t BarcodeValue1 = 100;
    std::int32_t ModuleChoice = -1;
    std::int32_t SymbolVersion = 0;
    std::int32_t BarcodeValue2 = 928;
    std::int32_t BarHeight = 0;
    std::uint8_t ToolpathCorrection = 0; // 0 none, 1 inside, 2 outside
    std::uint8_t MillDirection = 0;      // 0 clockwise, 1 counter-clockwise
    std::uint8_t ColumnOption2 = 0;
    std::uint8_t ColumnOption1 = 1;
    std::uint8_t SeparatorKind = 0;
    QString SeparatorText = QStringLiteral("\t");
    QString DividerText;               // the DIVSTRING option when created
    std::uint8_t VariableGraphic = 0;
    std::uint8_t FromSymbol = 0;
    std::uint8_t MatrixCopy = 0;
    std::uint8_t Head1 = 0;
    std::uint8_t Head2 = 0;
    std::uint8_t HeadSave1 = 1;
    std::uint8_t HeadSave2 = 1;
    std::int32_t SavedColor1 = 0;
    std::int32_t SavedColor2 = 0;
    std::uint8_t FieldKind = 0;        // 0 text, 1 graphic, 2 symbol, 3 scanner input
    QString Placeholder;
    TPDFData PDFData;
    std::uint8_t OutputSelected = 0;

    // ---- run-time marks of the painter; not stored, not copied ----
    std::uint8_t FilledBox = 0;       // a variable object painted as a solid black box
    std::uint8_t ShowArcGuide = 0;    // the guide band of a text on an arc is shown
    std::uint8_t SheetOutputOnly = 0; // drawn only when a sheet goes to a printer or label bitmap
    std::uint8_t FromDataText = 0;    // a character made from a variable data text

    // ---- links ----
    void ClearLinks() { Links.clear(); }

    // ---- text lines and quantities, 1-based; a bad index throws std::out_of_range ----
    void AddLine(const QString &text) { Lines.append(text); }
    void SetLine(int i, const QString &text);
    QString GetLine(int i) const;
    int LineCount() const { return int(Lines.size()); }
    // Removes the quantity of line i (where there is one) and line i.
    void DeleteLine(int i);
    void ClearLines() { Lines.clear(); }
    void AddQuantity(std::int32_t n) { Quantities.append(QString::number(n)); }
    // Pads Quantities with "1" up to i entries, then sets entry i.
    void SetQuantity(int i, std::int32_t n);
    // 1 for a line without a quantity entry (or an entry that is not a number).
    std::int32_t GetQuantity(int i) const;
    void ClearQuantities() { Quantities.clear(); }
    QStringList &GetLines() { return Lines; }
    QStringList &GetQuantities() { return Quantities; }

    // ---- points, 1-based; a bad index throws std::out_of_range ----
    // Returns the 0-based index of the new point.
    int AddPoint(TPoint p, std::uint8_t flag);
    TPolyPoint GetPoint(int i) const;
    void GetPoint(int i, TPoint &p, std::uint8_t &flag) const;
    void SetPoint(int i, TPoint p, std::uint8_t flag);
    // relative: (x, y) += (a, b); otherwise (x, y) := (a, b). The flag stays.
    void MovePoint(int i, std::int32_t a, bool relative, std::int32_t b);
    int PointCount() const { return int(Points.size()); }
    void FreePoints() { Points.clear(); }
    // Drops generated points (polylines and drill marks keep theirs) and resets both marks.
    void ClearPoints();
    // Drops points appended after the last point of the shape (PointMark1, else PointMark2).
    void TrimPoints();

    // ---- geometry ----
    // job: where group headers are looked up; null means CurrentJob (needed only for grouped objects).
    void UpdateAnchorPoint();
    void BoundsFromAnchor();
    void BoundsFromPoints();
    // The transform of group g's data header: reference point, slant and
    // rotation in radians (mirror flags applied). False when g has no header.
    bool GetGroupTransform(std::int32_t group, TPoint &reference, double &slant, double &rotation,
                           const TBMJob *job = nullptr) const;
    // Point i in drawing coordinates (own, link and group transforms). False
    // only for a fixed-text data header of a nested group, which has no result.
    bool GetTransformedPoint(int i, TPoint &p, std::uint8_t &flag, const TBMJob *job = nullptr) const;
    // Point i with the object's own and its group's transform, in the
    // painter's arithmetic. Returns the flag.
    std::uint8_t GetTransformedPointNoLinks(int i, TPoint &p, std::uint8_t &flag,
                                            const TBMJob *job = nullptr) const;
};

// Slants (about the line y = cy) and then rotates (about (cx, cy)) one point; angles in radians.
void TransformAbout(std::int32_t &x, std::int32_t &y, std::int32_t cx, std::int32_t cy, double slant,
                    double rotation);

} // namespace lx
