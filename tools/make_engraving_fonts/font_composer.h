#pragma once
// Turns a Hershey font into an engraving font: the ASCII glyphs as they are,
// the letters of Latin-1 and Latin Extended-A the source lacks composed from
// its base letters and marks placed from their boxes (or drawn here), a few
// signs, and for the utility face a set of arrows and marks.
#include "hershey_font.h"

#include <QString>

#include <vector>

namespace lx {
class TEngravingFontV2;
}

namespace lx::fonttool {

struct FaceOptions {
    QString IdText;
    QString InfoText;
    QString PreviewText = QStringLiteral("AaBb12");
    int Weight = 1;     // parallel lines of the glyphs drawn here: 1 simplex, 2 duplex, 3 triplex
    double Slant = 0;   // x shift per unit of height of the glyphs drawn here (script faces)
    bool UtilitySymbols = false;
};

// Fills an empty font. Font units are 1/100 of a Hershey unit; the em is
// the capital height, so a text height is the height of its capitals.
void ComposeEngravingFont(const HFont &source, const FaceOptions &options, TEngravingFontV2 &font);

// The codes beyond ASCII every generated font holds (Icelandic thorn and
// eth, kra, eng, long s and n after an apostrophe are not among them).
const std::vector<char16_t> &ComposedCodes();
// The codes the utility face draws as symbols.
const std::vector<char16_t> &UtilitySymbolCodes();

} // namespace lx::fonttool
