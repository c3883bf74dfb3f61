/*
 * Encodes barcodes through libzint and delivers them as a raster image, a file or closed outlines
 * fitted into a rectangle. Setters record the settings and mark results stale; RenderBitmap and
 * CreatePolyLine then each take the object's single library symbol from ReadySymbol, copy the
 * settings in with FillSymbol, encode and draw. ReadySymbol has to come first, because FillSymbol
 * leaves default options untouched and relies on a symbol that was just reset. CreatePolyLine can
 * answer from a cache keyed by the settings and the target rectangle. The loaded library and the
 * two call counters are shared by all TBarcode objects.
 */
#include "render/barcode.h"

#include <QHash>

#include <zint.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <array>
#include <cstddef>
#include <cstring>

#include "platform/library_on_first_use.h"

namespace lx {

namespace {

// libzint is opened with the first barcode, not at every start of the
// program (render/CMakeLists.txt names the library the headers belong to).
#define LX_ZINT_FUNCTIONS(X)                                                                                       \
    X(ZBarcode_Create) X(ZBarcode_Clear) X(ZBarcode_Delete) X(ZBarcode_Encode) X(ZBarcode_Print)                  \
    X(ZBarcode_Buffer) X(ZBarcode_Buffer_Vector) X(ZBarcode_Version) X(ZBarcode_Cap)

// One function pointer per name in LX_ZINT_FUNCTIONS. The pointers may be called only after loaded
// has been found true, which is why the functions below test it first.
struct ZintLibrary {
    LX_ZINT_FUNCTIONS(LX_LIBRARY_POINTER)
    bool loaded = false;
};

const ZintLibrary &Zint()
{
    // A function-local static: initialised at the first call, even with several threads arriving
    // at once, and then kept. A failed load is therefore remembered too, and a library installed
    // later is noticed only after a restart.
    static const ZintLibrary library =
        OpenLibraryOnFirstUse<ZintLibrary>(LX_ZINT_SONAME, [](ZintLibrary &lib, auto symbol) {
            bool all = true;
            LX_ZINT_FUNCTIONS(LX_LIBRARY_RESOLVE)
            return all;
        });
    return library;
}


// Pairs a library symbology number with its display name. Rows are found by position, and
// FillSymbol also compares bare ordinals, so a row inserted in the middle would shift the meaning
// of those numbers and of the Symbology constants.
struct SymbologyEntry {
    int Zint;
    const char *Name;
};

// By ordinal; the names are the ones users and stored parameters know.
constexpr SymbologyEntry Symbologies[Symbology::Count] = {
    {BARCODE_CODE11, "Code 11"},
    {BARCODE_C25STANDARD, "Standard Code 2 of 5"},
    {BARCODE_C25INTER, "Interleaved 2 of 5"},
    {BARCODE_C25IATA, "Code 2 of 5 IATA"},
    {BARCODE_C25LOGIC, "Code 2 of 5 Data Logic"},
    {BARCODE_C25IND, "Code 2 of 5 Industrial"},
    {BARCODE_CODE39, "Code 3 of 9 (Code 39)"},
    {BARCODE_EXCODE39, "Extended Code 3 of 9 (Code 39+)"},
    {BARCODE_EANX, "EAN"},
    {BARCODE_EANX_CHK, "EAN + Check"},
    {BARCODE_GS1_128, "GS1-128"},
    {BARCODE_CODABAR, "Codabar"},
    {BARCODE_CODE128, "Code 128 (automatic subset switching)"},
    {BARCODE_DPLEIT, "Deutshe Post Leitcode"},
    {BARCODE_DPIDENT, "Deutshe Post Identcode"},
    {BARCODE_CODE16K, "Code 16K"},
    {BARCODE_CODE49, "Code 49"},
    {BARCODE_CODE93, "Code 93"},
    {BARCODE_FLAT, "Flattermarken"},
    {BARCODE_DBAR_OMN, "GS1 DataBar-14"},
    {BARCODE_DBAR_LTD, "GS1 DataBar Limited"},
    {BARCODE_DBAR_EXP, "GS1 DataBar Expanded"},
    {BARCODE_TELEPEN, "Telepen Alpha"},
    {BARCODE_UPCA, "UPC-A"},
    {BARCODE_UPCA_CHK, "UPC-A + Check"},
    {BARCODE_UPCE, "UPC-E"},
    {BARCODE_UPCE_CHK, "UPC-E + Check"},
    {BARCODE_POSTNET, "PostNet"},
    {BARCODE_MSI_PLESSEY, "MSI Plessey"},
    {BARCODE_FIM, "FIM"},
    {BARCODE_LOGMARS, "LOGMARS"},
    {BARCODE_PHARMA, "Pharmacode One-Track"},
    {BARCODE_PZN, "PZN"},
    {BARCODE_PHARMA_TWO, "Pharmacode Two-Track"},
    {BARCODE_PDF417, "PDF417"},
    {BARCODE_PDF417TRUNC, "PDF417 Truncated"},
    {BARCODE_MAXICODE, "Maxicode"},
    {BARCODE_QRCODE, "QR Code"},
    {BARCODE_CODE128B, "Code 128 (Subset B)"},
    {BARCODE_AUSPOST, "Australia Post Standard Customer"},
    {BARCODE_AUSREPLY, "Australia Post Reply Paid"},
    {BARCODE_AUSROUTE, "Australia Post Routing"},
    {BARCODE_AUSREDIRECT, "Australia Post Redirection"},
    {BARCODE_ISBNX, "ISBN (EAN-13 with verification stage)"},
    {BARCODE_RM4SCC, "Royal Mail 4 State (RM4SCC)"},
    {BARCODE_DATAMATRIX, "Data Matrix"},
    {BARCODE_EAN14, "EAN-14"},
    {BARCODE_VIN, "VIN (North America)"},
    {BARCODE_CODABLOCKF, "Codablock-F"},
    {BARCODE_NVE18, "NVE-18"},
    {BARCODE_JAPANPOST, "Japanese Post"},
    {BARCODE_KOREAPOST, "Korea Post"},
    {BARCODE_DBAR_STK, "GS1 DataBar-14 Stacked"},
    {BARCODE_DBAR_OMNSTK, "GS1 DataBar-14 Stacked Omnidirectional"},
    {BARCODE_DBAR_EXPSTK, "GS1 DataBar Expanded Stacked"},
    {BARCODE_PLANET, "PLANET"},
    {BARCODE_MICROPDF417, "MicroPDF417"},
    {BARCODE_USPS_IMAIL, "USPS OneCode"},
    {BARCODE_PLESSEY, "Plessey Code"},
    {BARCODE_TELEPEN_NUM, "Telepen Numeric"},
    {BARCODE_ITF14, "ITF-14"},
    {BARCODE_KIX, "Dutch Post KIX Code"},
    {BARCODE_AZTEC, "Aztec Code"},
    {BARCODE_DAFT, "DAFT Code"},
    {BARCODE_MICROQR, "Micro QR Code"},
    {BARCODE_HIBC_128, "HIBC Code 128"},
    {BARCODE_HIBC_39, "HIBC Code 39"},
    {BARCODE_HIBC_DM, "HIBC Data Matrix"},
    {BARCODE_HIBC_QR, "HIBC QR Code"},
    {BARCODE_HIBC_PDF, "HIBC PDF417"},
    {BARCODE_HIBC_MICPDF, "HIBC MicroPDF417"},
    {BARCODE_HIBC_BLOCKF, "HIBC Codablock-F"},
    {BARCODE_HIBC_AZTEC, "HIBC Aztec Code"},
    {BARCODE_DOTCODE, "Dot Code"},
    {BARCODE_HANXIN, "Han Xin"},
    {BARCODE_MAILMARK, "RM Mailmark"},
    {BARCODE_AZRUNE, "Aztec Runes"},
    {BARCODE_CODE32, "Code 32"},
    {BARCODE_EANX_CC, "Composite Symbol with EAN linear component"},
    {BARCODE_GS1_128_CC, "Composite Symbol with GS1-128 linear component"},
    {BARCODE_DBAR_OMN_CC, "Composite Symbol with GS1 DataBar-14 linear component"},
    {BARCODE_DBAR_LTD_CC, "Composite Symbol with GS1 DataBar Limited component"},
    {BARCODE_DBAR_EXP_CC, "Composite Symbol with GS1 DataBar Extended component"},
    {BARCODE_UPCA_CC, "Composite Symbol with UPC A linear component"},
    {BARCODE_UPCE_CC, "Composite Symbol with UPC E linear component"},
    {BARCODE_DBAR_STK_CC, "Composite Symbol with GS1 DataBar-14 Stacked component"},
    {BARCODE_DBAR_OMNSTK_CC, "Composite Symbol with GS1 DataBar-14 Stacked Omnidirectional component"},
    {BARCODE_DBAR_EXPSTK_CC, "Composite Symbol with GS1 DataBar Expanded Stacked component"},
    {BARCODE_CHANNEL, "Channel Code"},
    {BARCODE_CODEONE, "Code One"},
    {BARCODE_GRIDMATRIX, "Grid Matrix"},
    {BARCODE_UPNQR, "UPNQR"},
    {BARCODE_ULTRA, "Ultracode"},
    {BARCODE_RMQR, "Rectangular Micro QR Code"},
};

// Indexed by TEciEncoding. The numbers are not the index itself: index 1 gives 3 and index 33
// gives 35, then the last two entries jump to 170 and 899.
constexpr int EciNumbers[] = {0,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                              20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 170, 899};
// Catches a table that is longer or shorter than the enumeration, but not two entries in the wrong
// order.
static_assert(sizeof(EciNumbers) / sizeof(EciNumbers[0]) == int(TEciEncoding::en8BitBinary) + 1);

// zint 2.11 draws one module as two units at scale 1.
constexpr double ZintUnitsPerModule = 2.0;

// Counted over all objects of the process; atomic, so that encodings on several threads lose no
// count.
std::atomic<long> gEncodeCount{0};
std::atomic<long> gRasterCount{0};

[[noreturn]] void OutOfRange()
{
    throw EBarcodeRangeError("TBarcode property out of range");
}

// Both bounds are allowed values. The wide type takes the setters' int and 16-bit arguments
// without narrowing them before the comparison.
void CheckRange(long long v, long long lo, long long hi)
{
    if (v < lo || v > hi)
        OutOfRange();
}

// Six digits RRGGBB of a 0x00BBGGRR colour.
void ColourHex(TColor c, char out[10])
{
    // The red byte is the lowest one, so 0x112233 gives red 33, green 22, blue 11 and the text
    // "332211".
    const unsigned r = unsigned(c) & 0xFF, g = (unsigned(c) >> 8) & 0xFF, b = (unsigned(c) >> 16) & 0xFF;
    std::snprintf(out, 10, "%02X%02X%02X", r, g, b);
}

// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int Round(double v)
{
    return int(std::nearbyint(v));
}

// Codes between 0 and ZINT_ERROR come with a finished symbol, so CreatePolyLine draws it as it
// does after a plain success.
bool Warning(int code)
{
    return code > 0 && code < ZINT_ERROR;
}

} // namespace

// The range is tested here because EciEncoding is assigned directly, without a checking setter. A
// value outside the table gives 0.
int EciDesignator(TEciEncoding encoding)
{
    const int i = int(encoding);
    return i >= 0 && i <= int(TEciEncoding::en8BitBinary) ? EciNumbers[i] : 0;
}

// An ordinal outside the table falls back to Code 11, so callers get a number the library knows.
// SymbologyDisplayName answers the same case with a null string.
int ZintSymbologyNumber(int symbology)
{
    return symbology >= 0 && symbology < Symbology::Count ? Symbologies[symbology].Zint : BARCODE_CODE11;
}

// Wider than IsMatrix, which knows four codes: this list decides in KeepModulesSquare whether both
// directions must share one scale. PDF417 is not in it and may be stretched in one direction.
bool SymbologyHasSquareModules(int symbology)
{
    switch (ZintSymbologyNumber(symbology)) {
    case BARCODE_QRCODE: case BARCODE_MICROQR: case BARCODE_HIBC_QR: case BARCODE_UPNQR: case BARCODE_RMQR:
    case BARCODE_DATAMATRIX: case BARCODE_HIBC_DM: case BARCODE_AZTEC: case BARCODE_HIBC_AZTEC:
    case BARCODE_AZRUNE: case BARCODE_MAXICODE: case BARCODE_DOTCODE: case BARCODE_HANXIN:
    case BARCODE_GRIDMATRIX: case BARCODE_CODEONE: case BARCODE_ULTRA:
        return true;
    default:
        return false;
    }
}

// ZBarcode_Cap returns those of the requested capability bits that the symbology has. Without the
// library the answer is a plain false, whereas encoding would throw.
bool SymbologyTakesEci(int symbology)
{
    return Zint().loaded
           && (Zint().ZBarcode_Cap(ZintSymbologyNumber(symbology), ZINT_CAP_ECI) & ZINT_CAP_ECI) != 0;
}

bool SymbologyHasFreeBarHeight(int symbology)
{
    // Zint calls the linear symbologies stackable.
    return Zint().loaded
           && (Zint().ZBarcode_Cap(ZintSymbologyNumber(symbology), ZINT_CAP_STACKABLE) & ZINT_CAP_STACKABLE) != 0;
}

QString SymbologyDisplayName(int symbology)
{
    return symbology >= 0 && symbology < Symbology::Count ? QString::fromLatin1(Symbologies[symbology].Name)
                                                          : QString();
}

// ---- the library's symbol, deleted with its owner ----

// One symbol per TBarcode, cleared and set back to the library's defaults
// for each encoding: creating one per barcode cost more in allocation and
// clearing its tens of kilobytes than encoding a short Code 128.
struct TBarcode::Symbol {
    // Null when the library is not loaded or could not create a symbol; ReadySymbol passes the
    // second case on as a null pointer. Owned here and released in the destructor.
    zint_symbol *S = Zint().loaded ? Zint().ZBarcode_Create() : nullptr;
    bool Dirty = false;       // encoded into since it was last made ready
    bool AllModules = false; // an encoding failed: which modules it set is unknown
    ~Symbol()
    {
        if (S)
            Zint().ZBarcode_Delete(S);
    }
    // The input fields of a fresh symbol and an empty output, as ZBarcode_Create gives them.
    void Ready()
    {
        // A symbol that has not been handed out since its last reset is still fresh, so the
        // clearing can be skipped.
        if (!Dirty)
            return;
        // A pristine symbol that is never encoded into and serves only as the source of the
        // default values copied below.
        static const zint_symbol *const fresh = Zint().ZBarcode_Create(); // kept for the process
        // Read before ZBarcode_Clear, which sets the row count back to zero. The clamp keeps the
        // memset below inside the 200 rows of the array whatever an encoding left behind.
        const int rows = std::clamp(S->rows, 0, 200);
        Zint().ZBarcode_Clear(S); // frees the raster and vectors, unsets the modules of rows x width
        if (AllModules)
            std::memset(S->encoded_data, 0, sizeof S->encoded_data);
        else
            std::memset(S->encoded_data, 0, sizeof S->encoded_data[0] * std::size_t(rows));
        // Relies on the layout of zint_symbol: the input fields stand before text, the results
        // from text onwards. The copy also removes options, a primary message and a file name left
        // by the previous barcode.
        std::memcpy(static_cast<void *>(S), fresh, offsetof(zint_symbol, text));
        // The copy brought over pointers into the colour arrays of the fresh symbol. They have to
        // point at this symbol's own arrays again, or the colours set by FillSymbol would not be
        // the ones they lead to.
        S->fgcolor = S->fgcolour;
        S->bgcolor = S->bgcolour;
        Dirty = AllModules = false;
    }
};

// Hands out the object's symbol, created at first use and reset to defaults. Throws when the
// library is missing; returns null when no symbol could be created, and the callers then leave
// without a result.
TBarcode::Symbol *TBarcode::ReadySymbol()
{
    if (!Zint().loaded)
        throw EBarcodeError(LX_ZINT_SONAME " is not installed: barcodes cannot be made");
    if (!m_symbol)
        m_symbol = std::make_unique<Symbol>();
    if (!m_symbol->S)
        return nullptr;
    m_symbol->Ready();
    // Set before the caller touches the symbol, so that an exception halfway through still leads
    // to a full reset next time.
    m_symbol->Dirty = true;
    return m_symbol.get();
}

// Results by their settings in slots chosen by the settings' hash, each
// slot holding the last result that fell into it: a miss costs the hash
// and a copy into memory the slot already holds, nothing allocated once
// the slots are in use.
struct TBarcode::CacheKeyData {
    // The settings packed one behind the other by MakeCacheKey. No padding bytes get in between,
    // which is what makes memcmp and hashing over the first FieldsSize bytes valid.
    std::array<char, 256> Fields{};
    int FieldsSize = 0;
    QByteArray Primary, Input; // shared, not copied
    std::size_t Hash = 0;
    // The hash comes first as a cheap rejection. Bytes and strings are compared as well, so two
    // settings that merely share a hash are not taken for each other.
    bool operator==(const CacheKeyData &o) const
    {
        return Hash == o.Hash && FieldsSize == o.FieldsSize
               && std::memcmp(Fields.data(), o.Fields.data(), std::size_t(FieldsSize)) == 0 && Primary == o.Primary
               && Input == o.Input;
    }
};

// A fixed table with one candidate per hash value and no search. Used tells a filled slot from one
// that still holds its initial state.
struct TBarcode::CacheStore {
    struct Entry {
        bool Used = false;
        CacheKeyData Key;
        std::vector<TBarcodePolyPoint> PolyLine;
        int ErrorVal = 0;
        int OffSet = 0, Outer = 0, Inner = 0, FirstWidth = 0;
        QString Text;
        int Rows = 0, Width = 0;
        QImage Bitmap; // the raster of the matrix symbols, which fits them
    };
    static constexpr std::size_t Slots = 512;
    std::vector<Entry> Entries = std::vector<Entry>(Slots);
    // With 512 slots the hashes 5 and 517 both land in slot 5; the later result replaces the
    // earlier one.
    Entry &Slot(const CacheKeyData &key) { return Entries[key.Hash % Slots]; }
};

// Constructor and destructor are defined here, after Symbol and CacheStore, because destroying the
// owned objects needs their complete types.
TBarcode::TBarcode() = default;
TBarcode::~TBarcode() = default;

// Writes the fields directly and calls Changed once at the end instead of once per setter. The
// cache switch and its contents are left alone; old entries stay valid because each one carries
// its own settings.
void TBarcode::ResetToDefaults()
{
    m_backColor = 0xFFFFFF;
    m_borderWidth = 0;
    m_columns = 0;
    m_dataMatrix = TDataMatrix::dmDefault;
    m_dotSize = 0;
    m_encodingMode = TEncodingMode::emDefault;
    m_fontSize = 8;
    m_foreColor = 0;
    m_height = 50;
    m_inputEscape = false;
    m_inputMode = TInputMode::imData;
    m_inputText.clear();
    m_outputOptions = 0;
    m_primary.clear();
    m_rotation = 0;
    m_rows = 0;
    m_scale = 1.0f;
    m_securityLevel = TSecurityLevel::slDefault;
    m_showText = true;
    m_symbology = Symbology::QRCode;
    m_symbolVersion = 0;
    m_whiteSpace = 0;
    EciEncoding = TEciEncoding::enDefault;
    BCOutputMode = 0;
    BarcodePixSize = 0;
    DotModePixSize = 0;
    KlarTextFontHeight = 0;
    KlarTextDistance = 0;
    FitStretchWidth = FitShrinkWidth = FitStretchHeight = FitShrinkHeight = FitKeepAspect = false;
    Changed();
}

QString TBarcode::About() const
{
    if (!Zint().loaded)
        return QStringLiteral("TBarcode, " LX_ZINT_SONAME " not installed");
    return QStringLiteral("TBarcode on libzint %1").arg(Zint().ZBarcode_Version());
}

// Two flags, since text and raster go stale together but are renewed apart: CreatePolyLine makes
// the text current without producing a raster.
void TBarcode::Changed()
{
    m_needsEncoding = true;
    m_textCurrent = false;
}

// The check runs before the assignment, so a rejected value leaves the old setting and the current
// raster in force. Setting an equal value changes nothing and costs no new encoding.
#define LX_SETTER(Name, Type, field, check)                                                                  \
    void TBarcode::Set##Name(Type v)                                                                         \
    {                                                                                                        \
        check;                                                                                               \
        if (field != v) {                                                                                    \
            field = v;                                                                                       \
            Changed();                                                                                       \
        }                                                                                                    \
    }

// The last argument is a statement that may use v; (void)0 accepts any value. The float checks are
// written as a negated comparison so that NaN is rejected too, and Scale must be above zero
// because the outline code divides by it.
LX_SETTER(BackColor, TColor, m_backColor, (void)0)
LX_SETTER(BorderWidth, int, m_borderWidth, CheckRange(v, 0, 1000))
LX_SETTER(Columns, int, m_columns, CheckRange(v, 0, 66))
LX_SETTER(DataMatrix, TDataMatrix, m_dataMatrix, CheckRange(int(v), 0, 2))
LX_SETTER(DotSize, float, m_dotSize, if (!(v >= 0)) OutOfRange())
LX_SETTER(EncodingMode, TEncodingMode, m_encodingMode, CheckRange(int(v), 0, 7))
LX_SETTER(FontSize, int, m_fontSize, CheckRange(v, 0, 100))
LX_SETTER(ForeColor, TColor, m_foreColor, (void)0)
LX_SETTER(Height, int, m_height, CheckRange(v, 0, 1000))
LX_SETTER(InputEscape, bool, m_inputEscape, (void)0)
LX_SETTER(InputMode, TInputMode, m_inputMode, CheckRange(int(v), 0, 4))
LX_SETTER(OutputOptions, std::uint16_t, m_outputOptions, CheckRange(v, 0, 0x3FF))
LX_SETTER(Rotation, int, m_rotation, (void)0)
LX_SETTER(Rows, int, m_rows, CheckRange(v, 0, 44))
LX_SETTER(Scale, float, m_scale, if (!(v > 0)) OutOfRange())
LX_SETTER(SecurityLevel, TSecurityLevel, m_securityLevel, CheckRange(int(v), 0, 8))
LX_SETTER(ShowText, bool, m_showText, (void)0)
LX_SETTER(Symbology, int, m_symbology, CheckRange(v, 0, Symbology::Count - 1))
LX_SETTER(SymbolVersion, int, m_symbolVersion, CheckRange(v, 0, 84))
LX_SETTER(WhiteSpaceWidth, int, m_whiteSpace, (void)0)
#undef LX_SETTER

void TBarcode::SetInputText(const QByteArray &v)
{
    if (m_inputText != v) {
        m_inputText = v;
        Changed();
    }
}

void TBarcode::SetPrimaryMessage(const QByteArray &v)
{
    if (m_primary != v) {
        m_primary = v;
        Changed();
    }
}

QString TBarcode::SymbologyName() const
{
    return SymbologyDisplayName(m_symbology);
}

// Matches a table name exactly, including case and spelling, and goes through SetSymbology so that
// results become stale. An unknown name throws and leaves the symbology as it was.
void TBarcode::SetSymbologyName(const QString &name)
{
    if (name == SymbologyName())
        return;
    for (int i = 0; i < Symbology::Count; ++i) {
        if (name == QLatin1String(Symbologies[i].Name)) {
            SetSymbology(i);
            return;
        }
    }
    throw EBarcodeError("Symbology not found");
}

// Four codes only. They take option_2 from the symbol version instead of the columns, and may be
// drawn as dots; other two-dimensional codes such as Aztec are treated like bars there.
bool TBarcode::IsMatrix() const
{
    return m_symbology == Symbology::QRCode || m_symbology == Symbology::DataMatrix
           || m_symbology == Symbology::MicroQRCode || m_symbology == Symbology::HIBC_QRCode;
}

QString TBarcode::BarcodeParameter() const
{
    // A QR code of version 0 starts with ":#P;#n,QR Code;#v,0;#t,0;", followed by #e, #i, #m and
    // the closing #E;. Sizes, colours, rows and columns are not part of the text.
    QString s = QStringLiteral(":#P;#n,") + SymbologyName() + QLatin1Char(';');
    // Matrix codes are written with #t,0 whatever m_showText holds, so reading the text back
    // switches ShowText off.
    if (IsMatrix())
        s += QStringLiteral("#v,%1;#t,0;").arg(m_symbolVersion);
    else
        s += m_showText ? QStringLiteral("#t,1;") : QStringLiteral("#t,0;");
    s += QStringLiteral("#e,%1;#i,%2;#m,%3;#E;")
             .arg(int(m_securityLevel))
             .arg(int(m_inputMode))
             .arg(int(BCOutputMode));
    return s;
}

void TBarcode::SetBarcodeParameter(const QString &text)
{
    // Text in front of the marker is skipped, and text without the marker changes nothing. Tokens
    // take effect one by one, so when a setter throws on a bad value the tokens before it have
    // already been applied.
    const int start = text.indexOf(QLatin1String(":#P"));
    if (start < 0)
        return;
    QString rest = text.mid(start + 4); // ":#P" and its ";"
    while (!rest.isEmpty()) {
        const int end = rest.indexOf(QLatin1Char(';'));
        if (end < 0)
            break; // a token without its ";" is not read
        const QString token = rest.left(end + 1);
        rest = rest.mid(end + 1);
        if (token == QLatin1String("#E;"))
            break;
        const int comma = token.indexOf(QLatin1Char(','));
        // Cuts out what stands between the comma and the closing semicolon: "#v,5;" has its comma
        // at 2 and size 5, so one character from position 3 is taken. Without a comma the value is
        // empty, which toInt reads as 0.
        const QString value = comma < 0 ? QString() : token.mid(comma + 1, token.size() - comma - 2);
        if (token.contains(QLatin1String("#n")))
            SetSymbologyName(value);
        else if (token.contains(QLatin1String("#v")))
            SetSymbolVersion(value.toInt());
        else if (token.contains(QLatin1String("#e")))
            SetSecurityLevel(TSecurityLevel(value.toInt()));
        else if (token.contains(QLatin1String("#i")))
            SetInputMode(TInputMode(value.toInt()));
        else if (token.contains(QLatin1String("#m")))
            BCOutputMode = std::uint8_t(value.toInt());
        else if (token.contains(QLatin1String("#t")))
            SetShowText(value != QLatin1String("0"));
    }
}

void TBarcode::FillSymbol(Symbol &sym) const
{
    // Expects a symbol straight from ReadySymbol. Options at their default are not written below,
    // so a value left by an earlier barcode would otherwise stay in effect.
    zint_symbol *s = sym.S;
    s->symbology = ZintSymbologyNumber(m_symbology);
    s->height = float(m_height);
    s->whitespace_width = m_whiteSpace;
    s->border_width = m_borderWidth;
    s->output_options = m_outputOptions;
    s->fontsize = m_fontSize;
    ColourHex(m_foreColor, s->fgcolour);
    ColourHex(m_backColor, s->bgcolour);
    s->scale = m_scale;
    s->show_hrt = m_showText ? 1 : 0;
    // ESCAPE_MODE is a flag bit above the mode values 0 to 4, so adding it is the same as setting
    // it.
    s->input_mode = int(m_inputMode) + (m_inputEscape ? ESCAPE_MODE : 0);
    if (EciEncoding != TEciEncoding::enDefault)
        s->eci = EciDesignator(EciEncoding);
    if (m_dotSize > 0)
        s->dot_size = m_dotSize;

    // option_1 has three meanings, and the ordinal decides which applies. Error correction level:
    // PDF417 and its truncated form (35), MicroPDF417 (56), the HIBC forms of both (69, 70) and
    // the QR codes named here. Mode: Maxicode (36) and the composite symbols (78 to 87). The
    // remaining codes receive the row count.
    const int sy = m_symbology;
    const bool level = sy == Symbology::PDF417 || sy == 35 || sy == Symbology::QRCode || sy == 56
                       || sy == Symbology::MicroQRCode || sy == Symbology::HIBC_QRCode || sy == 69 || sy == 70;
    const bool mode = sy == 36 || (sy >= 78 && sy <= 87);
    if (level) {
        if (m_securityLevel != TSecurityLevel::slDefault)
            s->option_1 = int(m_securityLevel);
    } else if (mode) {
        // The library gets one less than the enumerator's number, so 3 is passed as 2.
        if (m_encodingMode != TEncodingMode::emDefault)
            s->option_1 = int(m_encodingMode) - 1;
    } else if (m_rows != 0) {
        s->option_1 = m_rows;
    }
    // Symbol version for the four matrix codes, column count for the rest; 0 leaves the library's
    // default.
    const int option2 = IsMatrix() ? m_symbolVersion : m_columns;
    if (option2 != 0)
        s->option_2 = option2;
    if (m_dataMatrix == TDataMatrix::dmSquare)
        s->option_3 = DM_SQUARE;
    else if (m_dataMatrix == TDataMatrix::dmExtended)
        s->option_3 = DM_DMRE;
    // The library's field has 128 bytes, so at most 127 are copied and the terminating zero always
    // fits. A longer message is cut without an error.
    const QByteArray primary = m_primary.left(127);
    std::memcpy(s->primary, primary.constData(), size_t(primary.size()));
    s->primary[primary.size()] = 0;
}

// ---- raster ----

void TBarcode::KeepRaster(Symbol &sym)
{
    // The library's bitmap has three bytes per pixel in the order red, green, blue and no padding
    // between rows, so src simply runs on. The pixels are copied because the next reset of the
    // symbol frees that bitmap.
    zint_symbol *s = sym.S;
    const int w = s->bitmap_width, h = s->bitmap_height;
    QImage image(w, h, QImage::Format_RGB32);
    const unsigned char *src = s->bitmap;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x, src += 3)
            line[x] = qRgb(src[0], src[1], src[2]);
    }
    m_bitmap = std::move(image);
}

void TBarcode::RenderBitmap(const QString &fileName)
{
    if (!m_needsEncoding)
        return;
    Symbol *ready = ReadySymbol();
    if (!ready)
        return;
    Symbol &sym = *ready;
    if (!fileName.isEmpty()) {
        const QByteArray name = fileName.toLocal8Bit();
        // The limit counts bytes in the local encoding, not characters: 255 of them and the
        // terminating zero fill the library's field.
        if (name.size() >= 256)
            throw EBarcodeError("FileName size has to be less than 256 characters");
        // Must come after ReadySymbol, whose reset would wipe the name.
        std::memcpy(sym.S->outfile, name.constData(), size_t(name.size()));
        sym.S->outfile[name.size()] = 0;
    }
    FillSymbol(sym);
    // A length of 0 tells the library to find the end of the input itself, so empty input still
    // needs a pointer to a terminating zero. The length passed below remains that of m_inputText.
    const QByteArray data = m_inputText.isEmpty() ? QByteArray(1, '\0') : m_inputText;
    ++gEncodeCount;
    int r = Zint().ZBarcode_Encode(sym.S, reinterpret_cast<const unsigned char *>(data.constData()),
                            int(m_inputText.size()));
    // A failed encoding may have set modules in unknown rows, hence the mark for a complete
    // clearing. m_needsEncoding stays true, so the next request tries again.
    if (r >= ZINT_ERROR) {
        sym.AllModules = true;
        throw EBarcodeError(sym.S->errtxt);
    }
    m_symbolRows = sym.S->rows;
    m_symbolWidth = sym.S->width;
    m_humanReadableText = QString::fromUtf8(reinterpret_cast<const char *>(sym.S->text));
    m_textCurrent = true;
    // Writing a file produces no image to keep, so this branch returns with m_needsEncoding still
    // set and a later GetBitmap encodes again.
    if (!fileName.isEmpty()) {
        r = Zint().ZBarcode_Print(sym.S, m_rotation);
        if (r >= ZINT_ERROR)
            throw EBarcodeError(sym.S->errtxt);
        return;
    }
    ++gRasterCount;
    r = Zint().ZBarcode_Buffer(sym.S, m_rotation);
    if (r >= ZINT_ERROR)
        throw EBarcodeError(sym.S->errtxt);
    KeepRaster(sym);
    // Cleared last: an exception in any step above leaves the old raster marked as stale.
    m_needsEncoding = false;
}

// The reference is to the member, so its content changes with the next rendering; a caller who
// needs the image longer copies it.
const QImage &TBarcode::GetBitmap()
{
    RenderBitmap();
    return m_bitmap;
}

// After CreatePolyLine the text is usually current already and no raster is made. Otherwise a full
// rendering supplies it, with the exceptions that can bring.
QString TBarcode::GetText()
{
    if (!m_textCurrent)
        RenderBitmap();
    return m_humanReadableText;
}

// ---- polylines ----

void TBarcode::FitSymbol(double w, double h, const QRect &r, double &sx, double &sy) const
{
    // Works out pixels per module for a symbol of w by h modules, starting from BarcodePixSize as
    // the natural size. Stretch flags fill the rectangle, shrink flags act only when the natural
    // size does not fit.
    const double p = BarcodePixSize;
    // QRect's right edge is left + width - 1, so a rectangle 101 wide gives 100 here. The callers
    // centre with the same measure.
    const double rw = double(r.right()) - r.left();
    const double rh = double(r.bottom()) - r.top();
    sx = sy = p;
    // An empty symbol or a pixel size of zero would divide by zero below; both scales then stay at
    // the natural size.
    if (w <= 0 || h <= 0 || p <= 0)
        return;
    // Height kept free for the text line, with the distance as a percentage of the font height: 20
    // and 25 give 25.
    const double band = KlarTextFontHeight > 0 ? KlarTextFontHeight * (1.0 + KlarTextDistance / 100.0) : 0.0;
    const double ax = rw / (w * p);
    const double ay = (rh - band) / (h * p);
    // 50 modules at 4 pixels need 200; with 100 available ax is 0.5 and sx becomes 2.
    if (FitStretchWidth || (FitShrinkWidth && rw < w * p))
        sx = ax * p;
    if (FitStretchHeight || (FitShrinkHeight && rh < h * p))
        sy = ay * p;
    // Unless both directions are stretched, shrinking one shrinks the other with it: 2 across and
    // 4 down become 2 and 2, so the symbol keeps its proportions.
    if (!(FitStretchWidth && FitStretchHeight)) {
        if ((FitShrinkHeight && rh < h * p) || (FitShrinkWidth && rw < w * p))
            sx = sy = std::min(sx, sy);
    }
    if (FitKeepAspect)
        sx = sy = std::min(sx, sy);
}

void TBarcode::KeepModulesSquare(double &sx, double &sy) const
{
    // A reader finds a matrix code's grid only when its cells are square: a
    // frame of another shape takes the symbol at the smaller scale, centred.
    if (SymbologyHasSquareModules(m_symbology))
        sx = sy = std::min(sx, sy);
}

namespace {

// Five points for one closed rectangle: the first corner carries 0 to start a new outline, the
// others 1, and the first corner is repeated at the end. RectanglesToPolyLine reserves its memory
// by this count.
void AppendSquare(std::vector<TBarcodePolyPoint> &out, int x0, int y0, int dx, int dy)
{
    out.push_back({x0, y0, 0});
    out.push_back({x0 + dx, y0, 1});
    out.push_back({x0 + dx, y0 + dy, 1});
    out.push_back({x0, y0 + dy, 1});
    out.push_back({x0, y0, 1});
}

} // namespace

bool TBarcode::BarsFromRows(const Symbol &sym) const
{
    // A one-row symbol with nothing around it: the library's vectors would be
    // the runs of its modules, a module two units wide at scale 1, as high as the row.
    const zint_symbol *s = sym.S;
    // Rotation, border, white space, output options or another scale would change what the library
    // draws, so any of them forces the way through its vectors.
    const bool plain = m_rotation == 0 && m_borderWidth == 0 && m_whiteSpace == 0 && m_outputOptions == 0
                       && m_scale == 1.0f && m_rowBars;
    // 144 bytes with eight modules each hold 1152 modules, the most that are read from one row.
    return plain && (s->symbology == BARCODE_CODE128 || s->symbology == BARCODE_CODE128B) && s->rows == 1
           && s->width > 0 && s->width <= 144 * 8;
}

// Gathers the bars in library units, measures the symbol in modules, lets FitSymbol choose the
// scale, centres the result in r and appends one outline per bar. The symbol must have been
// encoded successfully before. SymbolOffSet and the heights are by-products of the same pass.
void TBarcode::RectanglesToPolyLine(Symbol &sym, const QRect &r)
{
    zint_symbol *s = sym.S;
    std::vector<Bar> &bars = m_bars;
    bars.clear();
    // When true, the library's vectors have not been made, so s->vector must not be read; the
    // later tests of fromRows guard exactly that.
    const bool fromRows = BarsFromRows(sym);
    if (fromRows) {
        const float rowHeight = (s->row_height[0] > 0 ? s->row_height[0] : s->height) * float(ZintUnitsPerModule);
        const unsigned char *row = s->encoded_data[0];
        // Eight modules per byte, lowest bit first: module 10 is bit 2 of byte 1.
        auto set = [row](int i) { return (row[i >> 3] >> (i & 7)) & 1; };
        // Joins equal neighbours into runs and keeps the dark ones. Modules 1,1,0,1 give a bar at
        // 0 of width 4 and one at 6 of width 2, in units of half a module.
        for (int i = 0, width = s->width; i < width;) {
            const int fill = set(i);
            int run = 1;
            while (i + run < width && set(i + run) == fill)
                ++run;
            if (fill)
                bars.push_back({float(i) * float(ZintUnitsPerModule), 0.0f, float(run) * float(ZintUnitsPerModule),
                                rowHeight});
            i += run;
        }
    } else {
        if (Zint().ZBarcode_Buffer_Vector(s, m_rotation) >= ZINT_ERROR)
            throw EBarcodeError(s->errtxt);
        for (const zint_vector_rect *q = s->vector->rectangles; q; q = q->next)
            bars.push_back({q->x, q->y, q->width, q->height});
    }
    // Library units per module: 2 at scale 1, 3 at scale 1.5. Dividing by it turns the library's
    // coordinates into modules.
    const double unit = ZintUnitsPerModule * m_scale;
    double w = 0, h = 0;
    if (IsMatrix() && !fromRows) {
        // The extent of the raster image, which the vector header gives
        // without rendering one.
        w = std::nearbyint(s->vector->width) / unit;
        h = std::nearbyint(s->vector->height) / unit;
    } else {
        // Without a raster extent to go by, the size is the furthest right and bottom edge of the
        // bars, so empty space beyond the last bar does not count.
        for (const Bar &q : bars) {
            w = std::max(w, (q.x + q.width) / unit);
            h = std::max(h, (q.y + q.height) / unit);
        }
        if (!fromRows) {
            for (const zint_vector_hexagon *x = s->vector->hexagons; x; x = x->next) {
                w = std::max(w, (x->x + x->diameter / 2) / unit);
                h = std::max(h, (x->y + x->diameter / 2) / unit);
            }
        }
    }
    // Height of the shortest bar. With a text band the fit and the vertical centring go by it, so
    // taller bars reach beyond that height.
    double hs = h;
    for (const Bar &q : bars)
        hs = std::min(hs, q.height / unit);

    const bool band = KlarTextFontHeight > 0;
    double sx = 0, sy = 0;
    FitSymbol(w, band ? hs : h, r, sx, sy);
    KeepModulesSquare(sx, sy);
    const double rw = double(r.right()) - r.left();
    const double rh = double(r.bottom()) - r.top();
    const double bandHeight = band ? KlarTextFontHeight * (1.0 + KlarTextDistance / 100.0) : 0.0;
    // Half of the unused width on each side: 100 available and 80 needed start 10 to the right of
    // r. A symbol that is too wide gives a negative share and sticks out equally on both sides.
    const int ox = r.left() + Round((rw - w * sx) / 2);
    const int oy = band ? r.top() + Round((rh - hs * sy - bandHeight) / 2) : r.top() + Round((rh - h * sy) / 2);

    const Bar *first = bars.empty() ? nullptr : &bars.front();
    SymbolOffSet = first ? Round(sx * first->x / unit) : 0;
    // A y coordinate with oy included, not a length: with oy 10 and a symbol 50 high it is 60.
    SymbolOuterHeight = Round(h * sy) + oy;
    SymbolInnerHeight = SymbolOuterHeight;
    m_polyLine.reserve(m_polyLine.size() + 5 * bars.size());
    for (const Bar &q : bars) {
        const int x0 = Round(sx * q.x / unit) + ox;
        const int y0 = Round(sy * q.y / unit) + oy;
        // Widths are rounded on their own, not as the difference of two rounded edges, so bars of
        // equal width stay equal wherever they start; the gaps absorb the rounding.
        const int dx = Round(sx * q.width / unit);
        const int dy = Round(sy * q.height / unit);
        SymbolInnerHeight = std::min(SymbolInnerHeight, oy + dy);
        AppendSquare(m_polyLine, x0, y0, dx, dy);
    }
    // Hexagonal modules (MaxiCode) as the squares inside them.
    if (!fromRows) {
        for (const zint_vector_hexagon *x = s->vector->hexagons; x; x = x->next) {
            // A hexagon's x and y are its centre, so half the side is taken off to reach the
            // corner that AppendSquare expects.
            const double side = x->diameter * 0.8660254 / unit;
            const int x0 = Round(sx * (x->x / unit - side / 2)) + ox;
            const int y0 = Round(sy * (x->y / unit - side / 2)) + oy;
            AppendSquare(m_polyLine, x0, y0, Round(sx * side), Round(sy * side));
        }
    }
    SymbolFirstWidth = first ? Round(sx * first->width / unit) : 0;
    if (first && bars.size() > 1 && bars[1].height == first->height)
        SymbolFirstWidth += Round(sx * (bars[1].x + bars[1].width - first->x) / unit);
}

void TBarcode::DotsToPolyLine(Symbol &sym, const QRect &r)
{
    zint_symbol *s = sym.S;
    // Set on the library's symbol only and after encoding; m_outputOptions keeps its value and the
    // next reset removes the flag.
    s->output_options |= BARCODE_DOTTY_MODE;
    if (Zint().ZBarcode_Buffer_Vector(s, m_rotation) >= ZINT_ERROR)
        throw EBarcodeError(s->errtxt);
    ++gRasterCount;
    // Rendered just for the width and height used as the extent below; the dots come from the
    // vector circles, and the image is not kept.
    if (Zint().ZBarcode_Buffer(s, m_rotation) >= ZINT_ERROR)
        throw EBarcodeError(s->errtxt);
    const double unit = ZintUnitsPerModule * m_scale;
    const double w = s->bitmap_width / unit;
    const double h = s->bitmap_height / unit;
    double sx = 0, sy = 0;
    FitSymbol(w, h, r, sx, sy);
    KeepModulesSquare(sx, sy);
    const double rw = double(r.right()) - r.left();
    const double rh = double(r.bottom()) - r.top();
    const int ox = r.left() + Round((rw - w * sx) / 2);
    const int oy = r.top() + Round((rh - h * sy) / 2);
    // The dot size is fixed in pixels. Scaling moves the centres apart or together but leaves the
    // dots as they are: size 4 around 100 runs from 98 to 102.
    const int d = DotModePixSize;
    for (const zint_vector_circle *c = s->vector->circles; c; c = c->next) {
        const int cx = Round(sx * c->x / unit) + ox;
        const int cy = Round(sy * c->y / unit) + oy;
        AppendSquare(m_polyLine, Round(cx - d / 2.0), Round(cy - d / 2.0), d, d);
    }
}

void TBarcode::MakeCacheKey(const QRect &r, CacheKeyData &k) const
{
    // Copies the bytes of each setting in a fixed order. A new setting that affects the outlines
    // has to be added here, or two different settings would share one cached result; the sum must
    // stay within the 256 bytes of Fields.
    char *p = k.Fields.data();
    auto put = [&p](auto v) {
        std::memcpy(p, &v, sizeof v);
        p += sizeof v;
    };
    put(m_backColor); put(m_borderWidth); put(m_columns); put(m_dataMatrix); put(m_dotSize);
    put(m_encodingMode); put(m_fontSize); put(m_foreColor); put(m_height); put(m_inputEscape);
    put(m_inputMode); put(m_outputOptions); put(m_rotation); put(m_rows); put(m_scale);
    put(m_securityLevel); put(m_showText); put(m_symbology); put(m_symbolVersion); put(m_whiteSpace);
    put(EciEncoding); put(BCOutputMode); put(BarcodePixSize); put(DotModePixSize); put(KlarTextFontHeight);
    put(KlarTextDistance); put(FitStretchWidth); put(FitShrinkWidth); put(FitStretchHeight);
    put(FitShrinkHeight); put(FitKeepAspect);
    // The cached points are absolute coordinates, so the position of the rectangle belongs to the
    // key as well as its size.
    put(r.left()); put(r.top()); put(r.right()); put(r.bottom());
    k.FieldsSize = int(p - k.Fields.data());
    k.Primary = m_primary;
    k.Input = m_inputText;
    k.Hash = qHashMulti(qHashBits(k.Fields.data(), std::size_t(k.FieldsSize)), m_primary, m_inputText);
}

// Switching off releases all slots at once; after switching on, the next CreatePolyLine allocates
// them anew.
void TBarcode::SetCacheEnabled(bool on)
{
    m_cacheEnabled = on;
    if (!on)
        m_cache.reset();
}

// Looks in the cache, otherwise encodes, draws according to BCOutputMode and stores the result. An
// encoding error is left in BCErrorVal with an empty polyline, unlike RenderBitmap, which throws;
// a missing library or a failure while drawing throws here too.
void TBarcode::CreatePolyLine(const QRect &r)
{
    m_polyLine.clear();
    CacheKeyData key;
    if (m_cacheEnabled) {
        if (!m_cache)
            m_cache = std::make_unique<CacheStore>();
        MakeCacheKey(r, key);
        const CacheStore::Entry &e = m_cache->Slot(key);
        // The slot may hold another barcode whose hash falls on the same index, so the whole key
        // has to match.
        if (e.Used && e.Key == key) {
            m_polyLine = e.PolyLine;
            BCErrorVal = e.ErrorVal;
            SymbolOffSet = e.OffSet;
            SymbolOuterHeight = e.Outer;
            SymbolInnerHeight = e.Inner;
            SymbolFirstWidth = e.FirstWidth;
            // As after a fresh failure, a cached error leaves text, rows and width as they were.
            if (BCErrorVal < ZINT_ERROR) {
                m_humanReadableText = e.Text;
                m_symbolRows = e.Rows;
                m_symbolWidth = e.Width;
                m_textCurrent = true;
                if (!e.Bitmap.isNull()) {
                    m_bitmap = e.Bitmap;
                    m_needsEncoding = false;
                }
            }
            return;
        }
    }

    Symbol *ready = ReadySymbol();
    if (!ready)
        return;
    Symbol &sym = *ready;
    FillSymbol(sym);
    const QByteArray data = m_inputText.isEmpty() ? QByteArray(1, '\0') : m_inputText;
    ++gEncodeCount;
    BCErrorVal = Zint().ZBarcode_Encode(sym.S, reinterpret_cast<const unsigned char *>(data.constData()),
                                 int(m_inputText.size()));
    if (BCErrorVal >= ZINT_ERROR)
        sym.AllModules = true;
    bool rendered = false;
    if (BCErrorVal == 0 || Warning(BCErrorVal)) {
        m_symbolRows = sym.S->rows;
        m_symbolWidth = sym.S->width;
        m_humanReadableText = QString::fromUtf8(reinterpret_cast<const char *>(sym.S->text));
        m_textCurrent = true;
        const bool wasFresh = !m_needsEncoding;
        // 1 draws bars, 4 draws dots for the IsMatrix codes and bars for the rest, 2 has the
        // library build its vectors but adds no points. With other values, such as the 0 from
        // ResetToDefaults, only text and symbol size are obtained.
        switch (BCOutputMode) {
        case 1: RectanglesToPolyLine(sym, r); break;
        case 2:
            if (Zint().ZBarcode_Buffer_Vector(sym.S, m_rotation) >= ZINT_ERROR)
                throw EBarcodeError(sym.S->errtxt);
            break;
        case 4:
            if (IsMatrix())
                DotsToPolyLine(sym, r);
            else
                RectanglesToPolyLine(sym, r);
            break;
        default: break;
        }
        rendered = !m_needsEncoding && !wasFresh;
    }
    // Encoding errors are stored as well, so repeating the same bad input does not call the
    // library again. An exception while drawing skips this step and the slot keeps its former
    // entry.
    if (m_cacheEnabled) {
        CacheStore::Entry &e = m_cache->Slot(key);
        e.Used = true;
        e.Key = std::move(key);
        e.PolyLine.assign(m_polyLine.begin(), m_polyLine.end()); // into the slot's memory
        e.ErrorVal = BCErrorVal;
        e.OffSet = SymbolOffSet;
        e.Outer = SymbolOuterHeight;
        e.Inner = SymbolInnerHeight;
        e.FirstWidth = SymbolFirstWidth;
        e.Text = m_humanReadableText;
        e.Rows = m_symbolRows;
        e.Width = m_symbolWidth;
        e.Bitmap = rendered ? m_bitmap : QImage();
    }
}

// Includes failed attempts, because the counter goes up before the library is called. A cache hit
// adds nothing.
long TBarcode::LibraryEncodeCount()
{
    return gEncodeCount.load();
}

// Counts GetBitmap renderings and the extent rendering in DotsToPolyLine; files written through
// ZBarcode_Print are not included.
long TBarcode::RasterRenderCount()
{
    return gRasterCount.load();
}

} // namespace lx
