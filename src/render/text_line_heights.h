#pragma once
// Line distances for the easy text layout: a fixed distance, the mean of two
// character heights, or the mean of the line heights of two fonts
// (TrueType or engraving font), each times a spacing factor. Lengths are
// model units.
#include <QString>

#include <cstdint>

#include "render/truetype_strokes.h"

namespace lx {

struct TEasyLayoutMetric {
    std::uint8_t Mode = 0; // 0 fixed, 1 mean of the sizes, 2 mean of the fonts' line heights
    std::int32_t FixedValue = 0;
    std::int32_t Size1 = 0; // upper line
    std::int32_t Size2 = 0; // lower line
    QString FontName1;
    QString FontName2;
    std::uint8_t IsEngravingFont1 = 0;
    std::uint8_t IsEngravingFont2 = 0;
    double Factor = 1.0;
};

std::int32_t EvaluateLayoutMetric(const TEasyLayoutMetric &metric);

// Cell height plus descent of a TrueType face for that character height, in
// whole millimetres (sizes below 1 mm are measured at 1 mm).
std::int32_t TrueTypeLineHeight(const QString &fontName, std::int32_t size);
// Cell height plus descent of the font under the printer mapping, logical units.
std::int32_t GetTextLineHeight(const TLogFont &font);
// (Ascent + Descent) / em x size of an engraving font. Fonts that carry no
// metrics of their own (all but V4.2 and .ZVF), and fonts that cannot be
// read, give 1.4 x size.
std::int32_t GetEngravingLineHeight(const QString &fontName, std::int32_t size);

} // namespace lx
