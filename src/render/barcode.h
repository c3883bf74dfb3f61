#pragma once
// The barcode component: turns a text into a barcode symbol through libzint.
// It gives a raster image of the symbol with the library's human-readable
// text, and BCPolyLine: every bar, module or dot of the symbol as a closed
// rectangle of five points in the caller's units, fitted into a target
// rectangle. Setters check their range and mark the component changed, so
// the raster image is rendered at most once per change.
//
// Library units: zint 2.11 draws one module as two vector units (and two
// pixels) at scale 1; the component divides by that, so one library unit
// below is one module and BarcodePixSize is the module size.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lx {

using TColor = std::int32_t;

// Failures of the library: rendering, vector output, unknown names.
class EBarcodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A setter was given a value outside its range ("TBarcode property out of range").
class EBarcodeRangeError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

enum class TDataMatrix : std::uint8_t { dmDefault, dmSquare, dmExtended };
enum class TEncodingMode : std::uint8_t { emDefault, em0, em1, em2, em3, em4, em5, em6 };
enum class TInputMode : std::uint8_t { imData, imUnicode, imGs1, imKanji, imSjis };
enum class TSecurityLevel : std::uint8_t { slDefault, sl1, sl2, sl3, sl4, sl5, sl6, sl7, sl8 };

// Output options: bit 1 << ordinal in OutputOptions.
enum TOutputOption : std::uint8_t {
    opNoAscii, opBars, opBox, opStdout, opReaderInit, opSmallText, opBoldText, opCmyk, opDotty, opGsSeparator
};

// ECI encodings; EciDesignator gives the number the symbol carries.
enum class TEciEncoding : std::uint8_t {
    enDefault, enLatin1, enLatin2, enLatin3, enLatin4, enLatinCyrilic, enLatinArabic, enLatinGreek,
    enLatinHebrew, enLatin5, enLatin6, enLatinThai, enReserved14, enLatin7, enLatin8, enLatin9, enLatin10,
    enReserved19, enShiftJIS, enWin1250, enWin1251, enWin1252, enWin1256, enUTF16BE, enUtf8, enASCII646,
    enBig5, enGB2312, enKorean, enGBKChinese, enGB18030, enUTF16LE, enUTF32BE, enUTF32LE,
    enISO646Invariant5, en8BitBinary
};
int EciDesignator(TEciEncoding encoding); // 0 for enDefault

// Symbologies by ordinal (0..93); the names that matter elsewhere.
namespace Symbology {
inline constexpr int Code11 = 0;
inline constexpr int EAN = 8;
inline constexpr int GS1_128 = 10;
inline constexpr int Code128 = 12;
inline constexpr int PDF417 = 34;
inline constexpr int QRCode = 37;
inline constexpr int DataMatrix = 45;
inline constexpr int MicroQRCode = 64;
inline constexpr int HIBC_QRCode = 68;
inline constexpr int Count = 94;
} // namespace Symbology

// zint's number and the display name of symbology ordinal s (0..93).
int ZintSymbologyNumber(int symbology);
QString SymbologyDisplayName(int symbology);
// Whether a symbology is a row of bars whose height is free to choose (the
// linear barcodes), as against matrix, stacked and postal symbols.
bool SymbologyHasFreeBarHeight(int symbology);
// Matrix codes, whose modules a reader needs square.
bool SymbologyHasSquareModules(int symbology);
// Whether the symbology can carry an ECI designator.
bool SymbologyTakesEci(int symbology);

struct TBarcodePolyPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::uint8_t Flag = 0; // 0 starts a rectangle, 1 draws to the point
    bool operator==(const TBarcodePolyPoint &) const = default;
};

class TBarcode {
public:
    TBarcode();
    ~TBarcode();
    TBarcode(const TBarcode &) = delete;
    TBarcode &operator=(const TBarcode &) = delete;

    // Every property back to its default (the plain fields and the fit
    // switches too); the results stay until the next encoding.
    void ResetToDefaults();

    QString About() const;

    // ---- properties; a value out of range throws EBarcodeRangeError and keeps the old one ----
    TColor BackColor() const { return m_backColor; }
    void SetBackColor(TColor c);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int v); // 0..1000
    int Columns() const { return m_columns; }
    void SetColumns(int v); // 0..66
    TDataMatrix DataMatrix() const { return m_dataMatrix; }
    void SetDataMatrix(TDataMatrix v);
    float DotSize() const { return m_dotSize; }
    void SetDotSize(float v); // >= 0
    TEncodingMode EncodingMode() const { return m_encodingMode; }
    void SetEncodingMode(TEncodingMode v);
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int v); // 0..100
    TColor ForeColor() const { return m_foreColor; }
    void SetForeColor(TColor c);
    int Height() const { return m_height; }
    void SetHeight(int v); // 0..1000
    bool InputEscape() const { return m_inputEscape; }
    void SetInputEscape(bool v);
    TInputMode InputMode() const { return m_inputMode; }
    void SetInputMode(TInputMode v);
    const QByteArray &InputText() const { return m_inputText; }
    void SetInputText(const QByteArray &v);
    std::uint16_t OutputOptions() const { return m_outputOptions; }
    void SetOutputOptions(std::uint16_t v);
    const QByteArray &PrimaryMessage() const { return m_primary; }
    void SetPrimaryMessage(const QByteArray &v);
    int Rotation() const { return m_rotation; }
    void SetRotation(int degrees);
    int Rows() const { return m_rows; }
    void SetRows(int v); // 0..44
    float Scale() const { return m_scale; }
    void SetScale(float v); // > 0
    TSecurityLevel SecurityLevel() const { return m_securityLevel; }
    void SetSecurityLevel(TSecurityLevel v);
    bool ShowText() const { return m_showText; }
    void SetShowText(bool v);
    int Symbology() const { return m_symbology; }
    void SetSymbology(int ordinal); // 0..93
    QString SymbologyName() const;
    // An unknown name throws EBarcodeError "Symbology not found".
    void SetSymbologyName(const QString &name);
    int SymbolVersion() const { return m_symbolVersion; }
    void SetSymbolVersion(int v); // 0..84
    int WhiteSpaceWidth() const { return m_whiteSpace; }
    void SetWhiteSpaceWidth(int v);
    // ":#P;#n,<name>;#v,<version>;#t,<0|1>;#e,<level>;#i,<input mode>;#m,<output mode>;#E;"
    QString BarcodeParameter() const;
    void SetBarcodeParameter(const QString &text);

    // ---- plain fields: read and written directly, never mark the component changed ----
    TEciEncoding EciEncoding = TEciEncoding::enDefault;
    std::uint8_t BCOutputMode = 0;       // 1 rectangles, 2 vector only, 4 dots; others: no points
    std::uint16_t BarcodePixSize = 0;    // module size in the caller's units
    std::uint16_t DotModePixSize = 0;    // side of a dot square
    int KlarTextFontHeight = 0;          // height of the text band (0: none)
    int KlarTextDistance = 0;            // gap above the band, percent of its height
    int BCErrorVal = 0;                  // result of the last CreatePolyLine encoding
    int SymbolOffSet = 0;                // results of the last rectangles
    int SymbolOuterHeight = 0;
    int SymbolInnerHeight = 0;
    int SymbolFirstWidth = 0;
    bool FitStretchWidth = false;
    bool FitShrinkWidth = false;
    bool FitStretchHeight = false;
    bool FitShrinkHeight = false;
    bool FitKeepAspect = false;

    const std::vector<TBarcodePolyPoint> &BCPolyLine() const { return m_polyLine; }
    // Encodes InputText and fills BCPolyLine by BCOutputMode, fitted into r.
    // A rejected content shows only in BCErrorVal (5 and above); warnings
    // (2..4) keep their code there and still give the symbol.
    void CreatePolyLine(const QRect &r);

    // The raster image (RGB32, true colours), rendered when the component
    // changed since the last render. Throws EBarcodeError on a failure.
    const QImage &GetBitmap();
    // The library's human-readable text of the current settings.
    QString GetText();
    // The render behind both; with a file name the library writes the image file.
    void RenderBitmap(const QString &fileName = QString());

    bool NeedsEncoding() const { return m_needsEncoding; }
    int SymbolRows() const { return m_symbolRows; }
    int SymbolWidth() const { return m_symbolWidth; }

    // Repaints encode the same symbol again and again: CreatePolyLine keeps
    // its last results by settings and rectangle. On by default.
    void SetCacheEnabled(bool on);
    // Bars of plain one-row symbols read from the encoded modules (on), or
    // always from the library's vectors (tests compare the two).
    void SetRowBarsEnabled(bool on) { m_rowBars = on; }
    // Encodings the library really ran, counted over the process (tests).
    static long LibraryEncodeCount();
    static long RasterRenderCount();

private:
    struct CacheStore;
    struct Symbol;
    void Changed();
    // The symbol kept for encoding, cleared to the library's defaults; null when none can be made.
    Symbol *ReadySymbol();
    void FillSymbol(Symbol &s) const;
    void FitSymbol(double w, double h, const QRect &r, double &sx, double &sy) const;
    void KeepModulesSquare(double &sx, double &sy) const;
    void RectanglesToPolyLine(Symbol &s, const QRect &r);
    // The bars can be read from the symbol's one row of modules, without the library's vectors.
    bool BarsFromRows(const Symbol &s) const;
    void DotsToPolyLine(Symbol &s, const QRect &r);
    void KeepRaster(Symbol &s);
    struct CacheKeyData;
    void MakeCacheKey(const QRect &r, CacheKeyData &key) const;
    bool IsMatrix() const;

    TColor m_backColor = 0xFFFFFF;
    int m_borderWidth = 0;
    int m_columns = 0;
    TDataMatrix m_dataMatrix = TDataMatrix::dmDefault;
    float m_dotSize = 0;
    TEncodingMode m_encodingMode = TEncodingMode::emDefault;
    int m_fontSize = 8;
    TColor m_foreColor = 0;
    int m_height = 50;
    bool m_inputEscape = false;
    TInputMode m_inputMode = TInputMode::imData;
    QByteArray m_inputText;
    std::uint16_t m_outputOptions = 0;
    QByteArray m_primary;
    int m_rotation = 0;
    int m_rows = 0;
    float m_scale = 1.0f;
    TSecurityLevel m_securityLevel = TSecurityLevel::slDefault;
    bool m_showText = true;
    int m_symbology = Symbology::QRCode;
    int m_symbolVersion = 0;
    int m_whiteSpace = 0;

    bool m_needsEncoding = true;
    bool m_textCurrent = false; // HumanReadableText belongs to the current settings
    QImage m_bitmap;
    QString m_humanReadableText;
    int m_symbolRows = 0;
    int m_symbolWidth = 0;
    std::vector<TBarcodePolyPoint> m_polyLine;
    bool m_cacheEnabled = true;
    std::unique_ptr<CacheStore> m_cache;
    std::unique_ptr<Symbol> m_symbol;
    struct Bar {
        float x, y, width, height; // in the library's vector units
    };
    std::vector<Bar> m_bars; // kept: no allocation per barcode
    bool m_rowBars = true;
};

} // namespace lx
