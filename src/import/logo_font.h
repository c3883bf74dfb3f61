#pragma once
// Logo fonts of the Dahlgren engraving system: FT9 files (data in blocks)
// and FNT files (plain). Each holds a table of bit-pair step patterns and,
// per character code, a small drawing program (the glyph). The Import
// dialog converts the font's fixed character set into polylines: once to
// measure the drawing, once (on OK) to place it. Glyph coordinates are
// thousandths of an inch, 2.54 model units each.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace lx {

class ProgressReporter;
class TBMObject;

struct TDahlgrenFont {
    QString Name;                 // FT9: from the file; FNT: "Font File"
    std::int32_t Spare = 0;
    std::int32_t HeaderValue1 = 0, HeaderValue2 = 0, HeaderValue3 = 0, HeaderValue4 = 0;
    std::array<QByteArray, 256> Patterns; // 1..254; a pattern keeps its closing 0 byte
    std::array<QByteArray, 256> Glyphs;   // by character code, 1..254
};

// Reads the font from the start of the file; FT9 when the extension,
// upper-cased, is "FT9". A file that ends inside its tables throws
// ImportFileError FontCutOff with the file offset where the data stops; a
// glyph entry shorter than its own header throws Damaged.
TDahlgrenFont ReadDahlgrenFont(const QByteArray &file, const QString &extension);

// The Import dialog's values a conversion reads and writes.
struct TLogoFontImport {
    // The drawn extent in model units at scale 1 (ImportMinX .. ImportMaxY):
    // widened by measuring, read by placing.
    double MinX = 1000000, MinY = 1000000, MaxX = -1000000, MaxY = -1000000;
    double ScaleX = 1, ScaleY = 1; // placing only; a negative scale mirrors
    std::int32_t Angle = 0;        // tenths of a degree
    bool Empty() const { return MaxX < MinX || MaxY < MinY; }
};

struct TDahlgrenConversion {
    std::vector<std::unique_ptr<TBMObject>> Objects; // placing: one polyline per drawn run, marked
    bool Cancelled = false;
};

// Runs the glyphs of codes (character codes 0..255) one after the other;
// each glyph ends where the next begins. Measuring (placing false) only
// widens the extent of state. Placing puts the extent's top-left corner at
// (x, y). Pattern 0, code 0 and codes without a glyph draw nothing. A
// drawing beyond the model's range or the conversion's work budget throws
// ImportFileError FontTooLarge. The progress window's Cancel stops after
// the current byte (Cancelled, no objects).
TDahlgrenConversion ConvertDahlgrenText(const TDahlgrenFont &font, const QByteArray &codes, bool placing,
                                        std::int32_t x, std::int32_t y, TLogoFontImport &state,
                                        const TBMObject &defaults, ProgressReporter *progress = nullptr);

// The 91 characters the Import dialog converts: "!" to "~" without the
// apostrophe, "*", the backquote and "{", "^" standing in the place of "*".
QByteArray LogoFontCharacterSet();

// The Import dialog's call: reads the font from stream and converts text.
// Measuring widens state's extent. Placing adds the drawing to CurrentJob
// only when the whole text was converted: one marked group, turned by
// state.Angle, with an undo step. Throws ImportFileError for a bad font
// (nothing added); false when the progress window's Cancel stopped it.
bool ImportDahlgrenText(std::int32_t x, std::int32_t y, bool placing, const QByteArray &stream, const QByteArray &text,
                        const QString &extension, TLogoFontImport &state, ProgressReporter *progress = nullptr);

} // namespace lx
