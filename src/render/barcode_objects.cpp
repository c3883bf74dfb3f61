/*
 * Turns a barcode object's settings into a list of bar rectangles and paints them, with one
 * encoding component shared by all callers. EncodeObject resets that component, loads it from the
 * object and the options, and lets SymbolToPoints store the outline in the object and its extent
 * in the form. Drawing then reads both the object's points and the form's metrics, so an object
 * has to be drawn before another one is encoded. The natural-size probe runs the same encoding on
 * a scratch copy, while the conversion of old jobs just rewrites fields. The painter reaches
 * encoding and drawing through the installed hooks.
 */
#include "render/barcode_objects.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "platform/code_page.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/paint_geometry.h"
#include "render/painter.h"
#include "render/painter_internal.h"
#include "render/truetype_text_painter.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// For these types EncodeObject reserves no text band, and a converted object gets its text
// switched off. PDF417 is not among them.
bool IsMatrixType(int type)
{
    return type == BarcodeType::QRCode || type == BarcodeType::DataMatrix || type == BarcodeType::MicroQRCode
           || type == BarcodeType::HIBCQRCode;
}

// The content as bytes, each byte one ANSI character, so that it goes into
// the component unchanged.
QString AsByteText(const QByteArray &bytes)
{
    return FromAnsi(bytes);
}

// Works on UTF-16 units, so a character beyond U+FFFF takes four bytes, and no byte-order mark is
// written. "A" gives 00 41 big-endian and 41 00 little-endian.
QByteArray Utf16Bytes(const QString &text, bool bigEndian)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        if (bigEndian) {
            out.append(hi);
            out.append(lo);
        } else {
            out.append(lo);
            out.append(hi);
        }
    }
    return out;
}

bool IsAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Latin-1 equals the first 256 code points, so such text converts without loss: "é" (00E9) passes,
// "€" (20AC) does not.
bool FitsLatin1(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// Delphi's MulDiv: the exact product divided, halves away from zero.
int MulDiv(int a, int b, int c)
{
    // The double keeps the product from overflowing int. For -14, 72 and 96 the quotient is -10.5,
    // and ceil(-11.0) gives -11. The divisor must not be 0.
    const double v = double(a) * b / c;
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

} // namespace

// The offset grows wherever the symbology list has ordinals without a barcode type: 10, 24, 26, 47
// and 73 to 75 come out of no range. A QR Code, type 34, becomes 37, and a Data Matrix, type 42,
// becomes 45.
int BarcodeTypeToSymbology(int t)
{
    if (t >= 1 && t <= 9)
        return t;
    if (t >= 10 && t <= 22)
        return t + 1;
    if (t == 23)
        return 25;
    if (t >= 24 && t <= 43)
        return t + 3;
    if (t >= 44 && t <= 68)
        return t + 4;
    if (t >= 69 && t <= 83)
        return t + 7;
    if (t == 84)
        return Symbology::GS1_128;
    return Symbology::Code11;
}

// Several old kinds share a type: 0, 1 and 2 all become 8, an EAN. A kind outside the table gives
// 0, which BarcodeTypeToSymbology later turns into Code 11.
int OldBarcodeKindToType(int k)
{
    static constexpr int Types[28] = {8,  8,  8,  22, 23, 11, 35, 11, 9,  11, 6,  7,  29, 16,
                                      16, 5,  2,  5,  10, 31, 25, 44, 42, 33, 58, 34, 73, 72};
    return k >= 0 && k < 28 ? Types[k] : 0;
}

// The listed codes map to 99500 + code - 1, so 7 reads text 99506. Any other code gives an empty
// string, and EncodeObject then leaves the rejected object without a line.
QString BarcodeResultText(int code)
{
    // In the user's language: the text stands on the plate in place of the symbol.
    int number = 0;
    switch (code) {
    case 2: number = 99501; break;
    case 3: number = 99502; break;
    case 5: number = 99504; break;
    case 6: number = 99505; break;
    case 7: number = 99506; break;
    case 8: number = 99507; break;
    case 9: number = 99508; break;
    case 10: number = 99509; break;
    case 11: number = 99510; break;
    default: return QString();
    }
    return LanguagePropertyDialog().GetText(number);
}

TBarcodeOptions BarcodeOptionsFrom(const TProgramOptionValues &o)
{
    TBarcodeOptions b;
    b.EscapeSymbols = o.FBCEscSymbols;
    b.GS1Brackets = o.GS1DataMatrixBracket == 1;
    b.ViewChecksum = o.ViewBarcodeChecksum;
    b.KlarTextDistance = o.KlartextDistance;
    b.EngraveMode = o.BarcodeEngraveMode;
    b.RasterResMode = o.EngraveRasterResMode;
    b.RasterResolution = o.EngraveRasterResolution;
    return b;
}

// Built on first use and kept until the program ends. All callers share its component, metrics and
// BarcodeObject pointer, so encodings must not overlap.
TBarcodeForm &BarcodeForm()
{
    static TBarcodeForm form;
    return form;
}

// Works in a fixed order: character set, component settings, symbol, then text and colours back
// into the object. An object without lines or content returns 0 with its old points untouched, so
// a 0 alone does not prove that there is a symbol.
std::uint8_t TBarcodeForm::EncodeObject()
{
    LastWarning = 0;
    if (!BarcodeObject)
        return 0;
    TBMObject &o = *BarcodeObject;
    if (o.LineCount() == 0 || o.BarcodeData.isEmpty())
        return 0;
    // Without program options the form keeps the Options it already holds.
    if (ProgramOptions)
        Options = BarcodeOptionsFrom(*ProgramOptions);
    TBarcode &c = BarcodeCreator;
    // Every object starts from the defaults: nothing of the one before
    // (a QR version, an ECI) carries over.
    c.ResetToDefaults();
    c.SetInputMode(TInputMode::imData);
    c.SetInputEscape(Options.EscapeSymbols);

    // The ECI's bytes: UTF-16 for 25 and 33, UTF-8 for 26.
    switch (o.Extension.Eci()) {
    case 0: c.EciEncoding = TEciEncoding::enDefault; break;
    case 25:
        c.EciEncoding = TEciEncoding::enUTF16BE;
        // The object's own content is replaced by the converted bytes, one character each, and
        // ToAnsi further down works on that byte text. A second encoding of the same object would
        // convert the converted text again, so the content has to be set anew first.
        o.BarcodeData = AsByteText(Utf16Bytes(o.BarcodeData, true));
        break;
    case 26:
        c.EciEncoding = TEciEncoding::enUtf8;
        o.BarcodeData = AsByteText(o.BarcodeData.toUtf8());
        break;
    case 33:
        c.EciEncoding = TEciEncoding::enUTF16LE;
        o.BarcodeData = AsByteText(Utf16Bytes(o.BarcodeData, false));
        break;
    default: break;
    }

    const int type = o.Symbology;
    // GS1-128 stays out of this flag because it has a symbology of its own; it shares just the
    // bracket replacement below.
    const bool gs1 = (type == BarcodeType::QRCode || type == BarcodeType::DataMatrix) && o.BarcodeInputMode == 100;
    QByteArray input;
    if (o.Extension.Eci() == 0 && !gs1 && !IsAscii(o.BarcodeData)
        && SymbologyTakesEci(BarcodeTypeToSymbology(type))) {
        // Without a designator a reader guesses the bytes' character set (a
        // QR reader takes them for Shift JIS): say which one they are.
        if (FitsLatin1(o.BarcodeData)) {
            // "é" goes in as the single byte E9 marked Latin-1. One character above U+00FF moves
            // the whole text to UTF-8, where "€" is E2 82 AC.
            c.EciEncoding = TEciEncoding::enLatin1;
            input = o.BarcodeData.toLatin1();
        } else {
            c.EciEncoding = TEciEncoding::enUtf8;
            input = o.BarcodeData.toUtf8();
        }
    } else {
        input = ToAnsi(o.BarcodeData);
    }
    c.SetShowText(o.ShowBarcodeText != 0);
    c.SetSymbology(BarcodeTypeToSymbology(type));
    c.BarcodePixSize = std::uint16_t(o.ModuleSize);

    c.BCOutputMode = 1;
    if (PaintFlags.MachineOutputActive) {
        c.BCOutputMode = std::uint8_t(Options.EngraveMode);
        // The dot size follows the module, the tool width or the configured resolution, of which 1
        // is passed on as 0. Another mode keeps the value the component has after its reset.
        switch (Options.RasterResMode) {
        case 1: c.DotModePixSize = std::uint16_t(o.ModuleSize); break;
        case 2: c.DotModePixSize = std::uint16_t(o.EngraveParams.TOOLWIDTH & 0xFFFF); break;
        case 3: c.DotModePixSize = std::uint16_t(Options.RasterResolution == 1 ? 0 : Options.RasterResolution); break;
        default: break;
        }
    }

    if (gs1)
        c.SetInputMode(TInputMode::imGs1);
    // Turns "(01)" into "[01]" in the component's input; BarcodeData keeps the round brackets at
    // this point.
    if ((gs1 || type == BarcodeType::GS1_128) && Options.GS1Brackets) {
        input.replace('(', '[');
        input.replace(')', ']');
    }
    c.SetInputText(input);

    if (type == BarcodeType::DataMatrix) {
        c.SetSymbolVersion(o.SymbolVersion);
        // A stored size settles the shape as well, so square symbols are requested just when the
        // size is left open with 0.
        c.SetDataMatrix(o.SymbolVersion != 0 ? TDataMatrix::dmDefault : TDataMatrix::dmSquare);
    } else if (type == BarcodeType::QRCode) {
        c.SetSymbolVersion(o.SymbolVersion);
    }
    // The stored error-correction level (1..4, L to H) of a QR Code.
    if ((type == BarcodeType::QRCode || type == BarcodeType::HIBCQRCode) && o.ModuleChoice >= 1
        && o.ModuleChoice <= 4)
        c.SetSecurityLevel(TSecurityLevel(o.ModuleChoice));

    // An EAN alone takes its height from the object; the other types pass 0.
    c.SetHeight(type == BarcodeType::EAN ? o.BarHeight : 0);
    c.KlarTextDistance = Options.KlarTextDistance;

    // Elements 2 to 6 are independent switches. BarcodeNaturalSize clears all five to learn the
    // unfitted size.
    c.FitStretchWidth = o.TextFlags.Has(2);
    c.FitShrinkWidth = o.TextFlags.Has(3);
    c.FitStretchHeight = o.TextFlags.Has(4);
    c.FitShrinkHeight = o.TextFlags.Has(5);
    c.FitKeepAspect = o.TextFlags.Has(6);

    std::uint8_t result = 0;
    if (!c.InputText().isEmpty()) {
        // SymbolToPoints appends, so the old outline has to go first. A rejected symbol therefore
        // leaves no points, and DrawBarcodeObject paints neither bars nor text for it.
        o.ClearPoints();
        // Taken before the lines are changed below. BarcodeTextPieces uses its length to tell the
        // short EAN from the long one.
        ContentLine = ToAnsi(o.GetLine(1));
        o.Size = BarcodeTextHeight(o);
        // The component hears of the text height just when shrinking in height is on, the text is
        // shown and the type is no matrix code; 0 stands for no band.
        const bool band = c.ShowText() && !IsMatrixType(type) && o.TextFlags.Has(5);
        c.KlarTextFontHeight = band ? BarcodeTextHeight(o) : 0;
        result = SymbolToPoints(o.Points, QRect(QPoint(o.XL, o.YL), QPoint(o.XR, o.YR)));
        // Read back after the symbol is made, so that a height the component changed is also the
        // one the text is drawn with.
        if (c.KlarTextFontHeight > 0)
            o.Size = c.KlarTextFontHeight;
        if (result == 1) {
            o.ClearLines();
            const QString text = BarcodeResultText(c.BCErrorVal);
            if (!text.isEmpty())
                o.AddLine(text);
        } else {
            const QString text = c.GetText();
            o.AddLine(text);
            // With the checksum option the content becomes the component's text, and that is what
            // BarcodeTextPieces cuts into pieces.
            if (Options.ViewChecksum)
                o.BarcodeData = text;
        }
        // BarcodeTextPieces reads these copies and not the component. They are refreshed after a
        // rejection too.
        SymbolOuterHeight = c.SymbolOuterHeight;
        SymbolInnerHeight = c.SymbolInnerHeight;
        SymbolFirstWidth = c.SymbolFirstWidth;
        SymbolOffSet = c.SymbolOffSet;

        o.LineColor = o.BarColor;
        o.FillColor = o.BarBackColor;
        o.BoundsFromAnchor();
        o.UpdateAnchorPoint();
        o.TrimPoints();
    }
    // Comes after the last change to the object, so whatever the hook lets run finds it finished.
    if (PainterHooks.ProcessPendingMessages)
        PainterHooks.ProcessPendingMessages();
    return result;
}

// Appends to points and records the symbol's extent in the form. A rejection returns before either
// is touched, leaving the extent of an earlier encoding in place.
std::uint8_t TBarcodeForm::SymbolToPoints(std::vector<TPolyPoint> &points, const QRect &r)
{
    TBarcode &c = BarcodeCreator;
    // Machine output can switch to 2 or 4 below; other engrave modes, and anything painted without
    // machine output, get polylines.
    c.BCOutputMode = 1;
    if (PaintFlags.MachineOutputActive && Options.EngraveMode == 2) {
        c.BCOutputMode = 2;
        // The picture replaces the outline here: the object gets no points, and the extent fields
        // are not updated.
        if (BarcodeObject)
            BarcodeObject->Bitmap = c.GetBitmap();
        return 0;
    }
    if (PaintFlags.MachineOutputActive && Options.EngraveMode == 4)
        c.BCOutputMode = 4;
    c.CreatePolyLine(r);
    // Warnings of the library still give the symbol.
    if (c.BCErrorVal >= 5)
        return 1;
    LastWarning = c.BCErrorVal;
    const auto &line = c.BCPolyLine();
    // Grown once: growing point by point cost a fifth of a Code 128's encoding.
    points.reserve(points.size() + line.size() + 1);
    // The first vertex goes in twice, first with flag 0 as the pen-up move that opens the outline.
    // DrawBarcodeObject skips points with flag 0 when it gathers corners.
    if (!line.empty())
        points.push_back({line.front().X, line.front().Y, 0});
    // The minimum starts at the far edge and the maximum at the near one, so points within r pull
    // them in to the real extent, which may be smaller than r.
    std::int32_t minX = r.right(), minY = r.bottom(), maxX = r.left(), maxY = r.top();
    for (const TBarcodePolyPoint &p : line) {
        points.push_back({p.X, p.Y, p.Flag});
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    SymbolLeft = minX;
    SymbolTop = minY;
    SymbolRight = maxX;
    SymbolBottom = maxY;
    return 0;
}

// Depends on the form's metrics and ContentLine, so f must have encoded o last. The anchor is the
// vertical middle of the text.
std::vector<TBarcodeTextPiece> BarcodeTextPieces(const TBMObject &o, const TBarcodeForm &f, int distance)
{
    std::vector<TBarcodeTextPiece> pieces;
    const double h = o.Size;
    const QString &content = o.BarcodeData;
    if (o.Symbology == BarcodeType::EAN && f.ContentLine.size() > 5) {
        // Removes the three guard patterns and splits the rest into quarters, so that each text
        // group is centred under its half. With left 0, right 430 and guards of 10, g is 100, x1
        // is 110 and x2 is 320, the middles of 10..210 and 220..420.
        const double g = ((f.SymbolRight - f.SymbolLeft) - 3 * f.SymbolFirstWidth) / 4;
        const double y = f.SymbolInnerHeight + h * distance / 100 + h / 2;
        const double x1 = f.SymbolLeft + f.SymbolFirstWidth + g;
        const double x2 = f.SymbolLeft + 2 * f.SymbolFirstWidth + 3 * g;
        // A first line of 6 or 7 characters gives two groups of four; a longer one is split 1, 6
        // and 6, with the first digit to the left of the bars. The length comes from ContentLine,
        // the digits from BarcodeData.
        if (f.ContentLine.size() <= 7) {
            pieces.push_back({content.mid(0, 4), x1, y, 0});
            pieces.push_back({content.mid(4, 4), x2, y, 0});
        } else {
            pieces.push_back({content.mid(0, 1), f.SymbolLeft - f.SymbolOffSet / 2, y, 0});
            pieces.push_back({content.mid(1, 6), x1, y, 0});
            pieces.push_back({content.mid(7, 6), x2, y, 0});
        }
        return pieces;
    }
    // With a text height of 100 and a distance of 30 the anchor lies 80 below the bars: a gap of
    // 30 plus half the height.
    const double y = f.SymbolBottom + h * distance / 100 + h / 2;
    // Element 10 wins over 9. Flush text follows the bars' edges, while centred text follows the
    // middle of the object's frame.
    if (o.TextFlags.Has(10))
        pieces.push_back({content, double(f.SymbolRight), y, 1});
    else if (o.TextFlags.Has(9))
        pieces.push_back({content, double(f.SymbolLeft), y, -1});
    else
        pieces.push_back({content, (double(o.XL) + o.XR) / 2, y, 0});
    return pieces;
}

namespace {

// OrientPoint as a transform of the plane.
QTransform OrientationTransform(std::uint8_t orientation, std::int32_t w, std::int32_t h)
{
    // Qt maps x to m11*x + m21*y + dx, so orientation 3 sends (x, y) to (y, h - x): with h = 50,
    // (10, 20) becomes (20, 40). Each of these matrices can be inverted, which the group turns
    // rely on.
    switch (orientation) {
    case 1: return QTransform(-1, 0, 0, 1, w, 0);
    case 2: return QTransform(1, 0, 0, -1, 0, h);
    case 3: return QTransform(0, -1, 1, 0, 0, h);
    case 4: return QTransform(-1, 0, 0, -1, w, h);
    case 5: return QTransform(0, 1, -1, 0, w, 0);
    default: return QTransform();
    }
}

} // namespace

// Each point is oriented in model units first, and one world transform then does the rotation,
// group turns, zoom and page placement. Without a painter nothing happens.
void DrawBarcodeObject(TBMObject &o)
{
    TPaintCanvas &canvas = CurrentCanvas();
    QPainter *painter = canvas.Painter();
    if (!painter)
        return;
    const TBarcodeForm &form = BarcodeForm();
    const PageMapping map = MapPage(canvas, PaintFlags.PdfOutputActive);
    const bool oriented = PaintFlags.OutputJobActive || PaintFlags.MatrixPreviewShown;
    const std::uint8_t orientation = oriented && CurrentJob ? CurrentJob->SendOrientation : 0;
    const std::int32_t sheetW = PaintFlags.SheetWidth;
    const std::int32_t sheetH = PaintFlags.SheetHeight;
    auto orient = [&](double &x, double &y) {
        if (orientation == 0)
            return;
        // OrientPoint takes whole numbers, so a fractional centre or text anchor is rounded here.
        // With orientation 0 it keeps its fraction.
        std::int32_t ix = std::int32_t(std::nearbyint(x)), iy = std::int32_t(std::nearbyint(y));
        OrientPoint(orientation, sheetW, sheetH, ix, iy);
        x = ix;
        y = iy;
    };

    // In a Qt product the left factor acts first: zoom, then the shift to the origin, then the
    // page mapping.
    QTransform base = QTransform::fromScale(map.Zoom, map.Zoom)
                      * QTransform::fromTranslate(map.Origin.x(), map.Origin.y()) * map.Page;
    // A grouped barcode (a member header: it keeps links) turns with its
    // group after its own rotation, bars and text alike. The points are
    // oriented before they are drawn, so the turns are too.
    if (!o.Links.empty() && CurrentJob) {
        QTransform turns;
        for (const TGroupTurn &t : GroupTurns(*CurrentJob, o)) {
            if (t.Slant == 0 && t.Rotation == 0)
                continue;
            // Each turn moves its centre to the origin, slants, rotates and moves back. The slant
            // and rotation are in radians, and the turns add up in the order GroupTurns gives
            // them.
            QTransform turn = QTransform::fromTranslate(-t.X, -t.Y);
            turn *= QTransform(1, 0, -std::sin(t.Slant), std::cos(t.Slant), 0, 0);
            turn *= QTransform().rotateRadians(-t.Rotation);
            turn *= QTransform::fromTranslate(t.X, t.Y);
            turns *= turn;
        }
        if (!turns.isIdentity()) {
            const QTransform oriented = OrientationTransform(orientation, sheetW, sheetH);
            // The drawn points are already oriented while the turns are meant for the unoriented
            // plane, so the orientation is undone, the turns applied and the orientation put back.
            base = oriented.inverted() * turns * oriented * base;
        }
    }
    // Rotation counts tenths of a degree, so 900 turns by -90 in Qt. The centre is oriented like
    // the points, or the symbol would swing around the wrong spot. Multiplying on the left makes
    // this turn act before the group's.
    if (o.Rotation != 0) {
        double cx = o.XL + (o.XR - o.XL) / 2.0;
        double cy = o.YL + (o.YR - o.YL) / 2.0;
        orient(cx, cy);
        QTransform turn;
        turn.translate(cx, cy);
        turn.rotate(-o.Rotation / 10.0);
        turn.translate(-cx, -cy);
        base = turn * base;
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setWorldTransform(base);

    QPen pen(ColorFromRGB(o.LineColorCopy));
    pen.setWidthF(o.EngraveParams.TOOLWIDTH / 100.0);
    // A cosmetic pen keeps its width in device pixels whatever the zoom.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const QBrush brush(ColorFromRGB(o.FillColorCopy));
    const bool outline = o.UseLineColor != 0;

    // Bars: every four drawing points span one rectangle; all of them go in
    // one call, so a page gets one rectangle each rather than a path.
    std::vector<QRectF> bars;
    bars.reserve(o.Points.size() / 4);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int inGroup = 0;
    for (const TPolyPoint &p : o.Points) {
        if (p.Flag == 0)
            continue;
        double x = p.X, y = p.Y;
        orient(x, y);
        // The corners are sorted after orienting, since a mirrored or turned sheet swaps which one
        // is top left. Four corners in any order thus give a proper rectangle.
        if (inGroup == 0) {
            minX = maxX = x;
            minY = maxY = y;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        if (++inGroup == 4) {
            bars.emplace_back(QPointF(minX, minY), QPointF(maxX, maxY));
            inGroup = 0;
        }
    }
    if (!bars.empty()) {
        // Bars are always filled in the bar colour: hollow bars or bars in the
        // background colour kept in the fill field would not scan.
        painter->setPen(outline ? pen : QPen(Qt::NoPen));
        painter->setBrush(QBrush(pen.color()));
        painter->drawRects(bars.data(), int(bars.size()));
    }

    // The human-readable text: a capital M is the text height high.
    const std::int32_t h = o.Size;
    if (o.ShowBarcodeText && o.LineCount() > 0 && o.PointCount() > 0 && h > 0) {
        QString family = o.BarcodeFontName;
        // On Windows a leading "@" names the vertical variant of a font; the upright family is
        // wanted here.
        const int at = family.indexOf(QLatin1Char('@'));
        if (at >= 0)
            family.remove(at, 1);
        const TTrueTypeTextFont font(family, 0, h);
        if (font.Valid()) {
            const int distance = BarcodeForm().Options.KlarTextDistance;
            // These angles repeat the turning part of OrientationTransform for 3, 4 and 5.
            // Orientations 1 and 2 are mirrorings: they move the anchor but leave the letters
            // readable.
            double angle = 0;
            if (orientation == 3)
                angle = -90;
            else if (orientation == 4)
                angle = -180;
            else if (orientation == 5)
                angle = -270;
            for (const TBarcodeTextPiece &piece : BarcodeTextPieces(o, form, distance)) {
                if (piece.Text.isEmpty())
                    continue;
                const double w = font.MeasureTextWidth(piece.Text);
                // The anchor becomes the text's middle, left end or right end; a centred text 80
                // wide starts at -40.
                const double x0 = piece.Align == 0 ? -w / 2 : piece.Align < 0 ? 0 : -w;
                double x = piece.X, y = piece.Y;
                orient(x, y);
                QTransform at;
                at.translate(x, y);
                at.rotate(angle);
                // Each piece is laid out around its own origin, turned, moved to its anchor and
                // then sent through the bars' transform, so it follows every rotation they have.
                painter->setWorldTransform(at * base);
                // Text on a page, outlines on the screen as ever.
                DrawFilledText(*painter, font, piece.Text, x0, h / 2.0, 0, brush.color(), false);
            }
            painter->setWorldTransform(base);
        }
    }
    painter->restore();
}

// Encodes a scratch copy, so the object itself stays as it is, while the form's metrics afterwards
// describe the probe.
std::optional<QSize> BarcodeNaturalSize(const TBMObject &object)
{
    if (object.FontType != FontKind::Barcode || object.BarcodeFontName == QLatin1String("MatrixFont"))
        return std::nullopt;
    TBMObject scratch;
    TBMJob::CopyObject(object, scratch);
    scratch.Points.clear();
    if (PainterHooks.BuildBarcodeText)
        scratch.BarcodeData = PainterHooks.BuildBarcodeText(scratch);
    else if (scratch.LineCount() > 0)
        scratch.BarcodeData = scratch.GetLine(1);
    // No fitting and no text band: the module size alone decides.
    for (int e = 2; e <= 6; ++e)
        scratch.TextFlags.Exclude(e);
    scratch.XL = scratch.XR = scratch.YL = scratch.YR = 0;

    TBarcodeForm &form = BarcodeForm();
    // The probe may run while another object is set in the form, so the pointer is put back after
    // a failure too, before scratch goes out of scope.
    TBMObject *const before = form.BarcodeObject;
    form.BarcodeObject = &scratch;
    std::uint8_t result = 1;
    try {
        result = form.EncodeObject();
    } catch (const std::exception &) {
        result = 1;
    }
    form.BarcodeObject = before;
    // A warning about the probe must not show up as one about a real barcode.
    form.LastWarning = 0;
    if (result != 0)
        return std::nullopt;

    // The symbol is centred on the empty frame at (0, 0); its extent is
    // twice the farthest bar edge from there, so that room the library
    // keeps beside the bars (the first digit of an EAN) is kept too.
    std::int64_t halfW = 0, halfH = 0;
    for (const TPolyPoint &p : scratch.Points) {
        halfW = std::max(halfW, std::abs(std::int64_t(p.X)));
        halfH = std::max(halfH, std::abs(std::int64_t(p.Y)));
    }
    // An encoding with nothing to encode also returns 0; it leaves no points, so both halves are 0
    // and no size results. The upper limit keeps the doubled values within 32 bits.
    if (halfW <= 0 || halfH <= 0 || halfW > std::numeric_limits<std::int32_t>::max() / 2
        || halfH > std::numeric_limits<std::int32_t>::max() / 2)
        return std::nullopt;
    return QSize(int(2 * halfW), int(2 * halfH));
}

// The marker makes this repeatable: a converted object is skipped the next time, so its text
// height is not worked out from the font again. The item at index 0 is not looked at.
bool ConvertOldBarcodeObjects(TBMJob &job)
{
    bool any = false;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.FontType != FontKind::Barcode || BarcodeMarker(o) == QLatin1String(ConvertDoneMarker))
            continue;
        const int type = OldBarcodeKindToType(OldBarcodeKind(o));
        o.Symbology = std::uint8_t(type);
        o.ShowBarcodeText = IsMatrixType(type) ? 0 : (OldBarcodeShowText(o) != 0 ? 1 : 0);
        o.BarcodeFontName = o.Font.Name.left(255);
        // The stored font height is in pixels of a 96 dpi screen.
        const int points = -MulDiv(o.Font.Height, 72, 96);
        // A font height of -16 gives 12 points, and 12 * 100 * 0.352778 / 3 = 141.1 is stored as
        // 141.
        BarcodeTextHeight(o) = std::int32_t(std::nearbyint(points * 100 * 0.352778 / 3));
        o.BarColor = o.BarBackColor = 0;
        o.LineColor = o.LineColorCopy = 0;
        o.FillColor = o.FillColorCopy = 0;
        BarcodeMarker(o) = QLatin1String(ConvertDoneMarker);
        // Elements 2, 3 and 5 let the symbol stretch and shrink in width and shrink in height; 9
        // sets the text flush left.
        for (int e : {2, 3, 5, 9, 12})
            o.TextFlags.Include(e);
        o.TextFlags.Exclude(8);
        o.EngraveParams.TOOLWIDTH = 1;
        any = true;
    }
    return any;
}

// Call before the painter needs barcodes. The encoding hook turns exceptions derived from
// std::exception into a result of 1, so they do not reach the painter.
void InstallBarcodeHooks()
{
    PainterHooks.EncodeBarcode = [](TBMObject &o) -> int {
        TBarcodeForm &form = BarcodeForm();
        form.BarcodeObject = &o;
        int result = 0;
        try {
            result = form.EncodeObject();
        } catch (const std::exception &e) {
            // The library refused: the object shows why in place of the symbol.
            o.ClearPoints();
            o.ClearLines();
            o.AddLine(QString::fromUtf8(e.what()));
            // The warning may have been set before the exception came; cleared, it does not reach
            // the status line.
            form.LastWarning = 0;
            result = 1;
        }
        // Reached after success and failure alike, so the form keeps no pointer to an object that
        // may soon be gone.
        form.BarcodeObject = nullptr;
        if (form.LastWarning != 0 && PainterHooks.SetStatusText) {
            const TLanguagePropertyDialog &texts = LanguagePropertyDialog();
            // Warning 3 puts text 99502 into the placeholder of text 99500.
            PainterHooks.SetStatusText(texts.GetText(99500).arg(texts.GetText(99500 + form.LastWarning - 1)));
        }
        return result;
    };
    PainterHooks.DrawBarcodeObject = [](TBMObject &o) { DrawBarcodeObject(o); };
}

} // namespace lx
