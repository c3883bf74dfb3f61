/*
 * Works out line distances for the easy text layout from a fixed value, two sizes or two fonts.
 * EvaluateLayoutMetric chooses the way and, for fonts, asks the TrueType or the engraving function
 * for each of the two lines. Both of these fall back to 1.4 times the size when a font gives no
 * usable metrics.
 */
#include "render/text_line_heights.h"

#include <QFileInfo>

#include <cmath>

#include "render/engraving_font.h"
#include "render/engraving_text_strokes.h"
#include "render/painter_settings.h"
#include "render/truetype_face.h"

namespace lx {

namespace {

std::int32_t Round(double v) { return std::int32_t(std::nearbyint(v)); }

// The line height of a font without usable metrics.
std::int32_t PlainLineHeight(std::int32_t size) { return Round(1.4 * size); }

} // namespace

// Modes other than 0 and 1 take the font branch. In mode 1, sizes 400 and 600 with factor 1.2 give
// 600.
std::int32_t EvaluateLayoutMetric(const TEasyLayoutMetric &m)
{
    switch (m.Mode) {
    case 0:
        return Round(m.FixedValue * m.Factor);
    case 1:
        return Round((double(m.Size1) + double(m.Size2)) / 2.0 * m.Factor);
    default: {
        const std::int32_t h1 = m.IsEngravingFont1 ? GetEngravingLineHeight(m.FontName1, m.Size1)
                                                   : TrueTypeLineHeight(m.FontName1, m.Size1);
        const std::int32_t h2 = m.IsEngravingFont2 ? GetEngravingLineHeight(m.FontName2, m.Size2)
                                                   : TrueTypeLineHeight(m.FontName2, m.Size2);
        return Round((double(h1) + double(h2)) / 2.0 * m.Factor);
    }
    }
}

std::int32_t GetTextLineHeight(const TLogFont &font)
{
    const std::uint8_t style = std::uint8_t((font.Weight >= 600 ? 1 : 0) | (font.Italic ? 2 : 0));
    const std::shared_ptr<TTrueTypeFace> face = FindTrueTypeFace(font.FaceName, style);
    if (!face)
        return 0;
    const double cellUnits = double(face->WinAscent()) + face->WinDescent();
    if (cellUnits <= 0)
        return 0;
    const std::int32_t height = font.Height == 0 ? 1 : font.Height;
    // A positive height is the whole cell, a negative one the em height, as in a Windows LOGFONT.
    // The negative case is scaled up to the cell: with a cell of 2200 units and an em of 2000, -10
    // counts as 11.
    double cellPx = 0;
    if (height > 0)
        cellPx = double(height) * PrinterLogicalUnit;
    else
        cellPx = -double(height) * PrinterLogicalUnit * cellUnits / face->UnitsPerEm();
    // Measured in device pixels, each metric then taken to logical units.
    const double descentPx = std::nearbyint(cellPx * face->WinDescent() / cellUnits);
    return Round(std::nearbyint(cellPx) / PrinterLogicalUnit) + Round(descentPx / PrinterLogicalUnit);
}

std::int32_t TrueTypeLineHeight(const QString &fontName, std::int32_t size)
{
    TLogFont font;
    // A Windows LOGFONT holds 31 characters of face name plus the terminator.
    font.FaceName = fontName.left(31);
    // Whole millimetres; below one, one (0 would measure some default size).
    font.Height = size < 100 ? 1 : size / 100;
    if (!FindTrueTypeFace(font.FaceName, 0))
        return PlainLineHeight(size);
    // Back from millimetres to model units; a size of 450 was measured at 4 mm.
    return GetTextLineHeight(font) * 100;
}

std::int32_t GetEngravingLineHeight(const QString &fontName, std::int32_t size)
{
    TEngravingText &text = EngravingText();
    // An empty folder setting leaves the one already in use.
    if (!PainterSettings.FontFolder.isEmpty())
        text.Settings.FontFolder = PainterSettings.FontFolder;
    try {
        text.SelectEngravingFont(fontName);
    } catch (const EngravingFontError &) {
        return PlainLineHeight(size);
    }
    // A font that failed to load stays selected by name: still no metrics.
    if (!text.LastFontError().isEmpty())
        return PlainLineHeight(size);
    const TEngravingFontV2 &font = text.CurrentEngravingFont();
    const bool ownMetrics =
        font.IsV42 || QFileInfo(font.FileName).suffix().compare(QLatin1String("zvf"), Qt::CaseInsensitive) == 0;
    if (!ownMetrics || font.UnitsPerEm == 0)
        return PlainLineHeight(size);
    // Ascent 900 and descent 300 on an em of 1000 turn size 500 into 600.
    return Round((double(font.Ascent) + font.Descent) / font.UnitsPerEm * size);
}

} // namespace lx
