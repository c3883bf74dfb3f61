#pragma once
// Reading of Hershey fonts in the ".jhf" text format: one glyph a line, the
// glyphs of an ASCII font in code order from 32. Coordinates are small
// integers around 0 with y pointing down; the baseline of the Latin faces
// lies at y = 9 and capitals reach up to y = -12.
#include <QString>

#include <optional>
#include <vector>

namespace lx::fonttool {

struct HPoint {
    double X = 0;
    double Y = 0;
};

using HPolyline = std::vector<HPoint>;

struct HGlyph {
    double Left = 0;  // left and right edges of the advance
    double Right = 0;
    std::vector<HPolyline> Lines;
};

struct HFont {
    std::vector<HGlyph> Glyphs; // Glyphs[i] is the character 32 + i

    // Null for a code the font does not have.
    const HGlyph *Find(char16_t code) const;
};

// Throws std::runtime_error naming the file and line for malformed data.
HFont ReadHersheyFont(const QString &path);
// The same on the text itself; name is used in messages.
HFont ParseHersheyFont(const QByteArray &text, const QString &name);

} // namespace lx::fonttool
