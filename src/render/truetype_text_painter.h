#pragma once
// Filled TrueType texts: a text header drawn with all its lines on the
// painter's canvas, the capital "M" (or "A") calibrated to the header's
// text height, widths from the same font data as the strokes and the text
// layout, so drawn lines and laid-out frames agree. Hinting and kerning
// are off: every character is measured and placed alone.
//
// Also used for texts that are not a job's own, such as the error and
// human-readable texts of barcodes: any header-like object with lines.
#include <QString>

#include <cstdint>
#include <memory>

class QColor;
class QPainter;
class QPainterPath;

namespace lx {

class TBMObject;
class TTrueTypeFace;

// A face calibrated for one text height.
class TTrueTypeTextFont {
public:
    // Empty (Valid false) when the family finds no face or the face has
    // neither "M" nor "A" with an outline.
    TTrueTypeTextFont(const QString &family, std::uint8_t style, std::int32_t charHeight);

    bool Valid() const { return m_face != nullptr && m_em > 0; }
    // The em size in model units that makes the capital charHeight high.
    double EmSize() const { return m_em; }
    // Advance of a string, model units (its characters one after another).
    double MeasureTextWidth(const QString &text) const;
    // The outline of ch with its pen position at (x, baseline), model units, y down.
    void AddCharacter(QPainterPath &path, char16_t ch, double x, double baseline) const;
    // The outlines of a line of text, each character advanced by its width plus extra.
    void AddText(QPainterPath &path, const QString &text, double x, double baseline, double extra) const;
    const std::shared_ptr<TTrueTypeFace> &Face() const { return m_face; }

private:
    std::shared_ptr<TTrueTypeFace> m_face;
    double m_em = 0;
};

// Fills a line of text in the painter's model-unit space, its pen position
// at (x, baseline), each character advanced by its width plus extra. On a
// PDF page (and so on a printer) it goes as text with its font embedded;
// elsewhere as glyphs of the face when glyphsOnScreen, else as outlines.
// A synthetic slant goes to a page as the face's text sheared, a synthetic
// bold as copies of it around the emboldening's offset; a face that Qt's
// font database cannot give back with its own tables (even after adding
// its file) is filled as outlines everywhere.
void DrawFilledText(QPainter &painter, const TTrueTypeTextFont &font, const QString &text, double x,
                    double baseline, double extra, const QColor &colour, bool glyphsOnScreen);

// Draws the text header on the paint context's canvas (pdf: the variant
// for PDF output). Leaves the bounds alone; writes TextOption and may
// clear flags 2 to 5 and 17.
void DrawTrueTypeText(TBMObject &header, bool pdf);

// Registers the TrueType outlines, the filled texts and the dot-matrix
// texts as the painter's hooks (the text measurers' hook is the
// shell's: TrueTypeCharAdvance).
void InstallTrueTypeHooks();

} // namespace lx
