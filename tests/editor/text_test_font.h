#pragma once
// A tiny engraving font for the text layout tests, written with the font
// writer into a temporary folder that becomes the painter's font folder.
// Em 1000, so at text height 1000 advances are model units:
//   space 500, "A" 300, "B" 200, "C" 100.
// And text groups built from it: a header and one character per letter.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace lx {
class TBMObject;
}

namespace lx::test {

inline constexpr const char *TestFontName = "Tiny.QV2";

// Writes the font and points PainterSettings.FontFolder at it; the folder
// lives as long as the returned object.
std::unique_ptr<QTemporaryDir> InstallTestFont();
// PainterSettings and the measuring hooks back to their start values.
void ResetTextMeasuring();

struct TextSpec {
    std::int32_t Group = 1;
    QStringList Lines;
    std::int32_t Size = 1000;
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::uint32_t Flags = 0x2; // fixed text
    std::uint8_t AnchorPos = 1;
    double LineSpacing = 1.0;
    double CharSpacing = 1.0;
    std::uint8_t TrueType = 0;
};

// Appends the header (kind 2, number 0) and the characters numbered 1 .. n
// through all lines to CurrentJob; returns the header.
TBMObject &AddText(const TextSpec &spec);
// Character number k of group g in CurrentJob.
TBMObject &Char(std::int32_t group, int k);

} // namespace lx::test
