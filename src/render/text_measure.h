#pragma once
// How wide and how high the texts of a job are. A text is a group: its
// header (kind 2) holds the lines, and character objects (kind 6) numbered
// 1, 2, ... through all lines carry each character's font, size and
// letter spacing. Engraving fonts are measured through the engraving-text
// code; TrueType advances come through TrueTypeMeasureHooks, which start-up
// fills with the TrueType text code's advances (empty, they measure 0).
#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lx {

class TBMJob;
class TBMObject;
class TEngravingFontV2;

struct TTrueTypeMeasureHooks {
    // Advance of ch in the TrueType face at that text height (model units)
    // and style (bit 0 bold, 1 italic, 2 underline, 3 strike-out): the sum
    // of its three ABC widths; 0 when the face converts neither "M" nor "A".
    std::function<std::int32_t(const QString &face, std::int32_t height, std::uint8_t style, char16_t ch)>
        CharAdvance;
};

extern TTrueTypeMeasureHooks TrueTypeMeasureHooks;

// The characters of one text group, by number: the first non-header object
// of the group with that number, as FindObjectByGroupAndNumber finds it.
class TTextGroupChars {
public:
    TTextGroupChars() = default;
    // Numbers 1 .. count, gathered in one walk over the job that stops once
    // all are found; group 0 (no group) gathers nothing.
    TTextGroupChars(TBMJob &job, std::int32_t group, int count);
    // From a list by number; entry 0 is not used.
    explicit TTextGroupChars(std::vector<TBMObject *> byNumber) : m_byNumber(std::move(byNumber)) {}
    // Null when the group has no character with that number.
    TBMObject *At(int number) const;

private:
    std::vector<TBMObject *> m_byNumber; // index 0 unused
};

// The header and characters of every group, gathered in one walk over the
// job, for work on many texts at once. Valid while no object is added to,
// removed from or moved in the job.
class TTextGroupIndex {
public:
    explicit TTextGroupIndex(TBMJob &job);
    // The first header of the group in list order; null for none or group 0.
    TBMObject *Header(std::int32_t group) const;
    // Its characters numbered 1 .. count.
    TTextGroupChars Chars(std::int32_t group, int count) const;

private:
    struct Entry {
        TBMObject *Header = nullptr;
        std::vector<TBMObject *> ByNumber;
    };
    std::unordered_map<std::int32_t, Entry> m_groups;
};

// The first header of the group and its characters in one walk over the
// job; header null (and no characters) when the group has none.
struct TTextGroupFound {
    TBMObject *Header = nullptr;
    TTextGroupChars Chars;
};
TTextGroupFound FindTextGroup(TBMJob &job, std::int32_t group);

// The characters numbered 1 .. count of a grouped header (IsMemberHeader):
// those of its group that carry its links, as the characters made from it
// for output do; the group's other members are not its characters.
TTextGroupChars MemberHeaderChars(TBMJob &job, const TBMObject &header, int count);

// Total number of characters of a header's lines.
int TextCharCount(const TBMObject &header);

// Measures the characters and lines of texts. One measurer serves one
// layout: it takes the superscript and subscript sizes of the options
// (OBJDEF UPCHARSIZE, DOWNCHARSIZE) and the engraving-font folder and
// angle-bracket option of the painter settings when it is made, and keeps
// the engraving font it last used, so it must not outlive the layout (the
// painter may load other fonts between layouts).
class TTextMeasurer {
public:
    TTextMeasurer();

    double UpCharSize = 0.5;
    double DownCharSize = 0.5;

    // Advance of ch for character object c in its engraving font, at its
    // text height (scaled for superscript and subscript) with the given
    // letter spacing. A font that cannot be read measures 0.
    std::int32_t EngravingChar(const TBMObject &c, char16_t ch, double letterSpacing);
    std::int32_t EngravingChar(const TBMObject &c, char16_t ch);
    // Advance of ch in c's TrueType font (name, text size, style).
    std::int32_t TrueTypeChar(const TBMObject &c, char16_t ch) const;
    // TrueType when c's font-kind flag is set, else the engraving font.
    std::int32_t CharAdvance(const TBMObject &c, char16_t ch);

    // Widths of line i (from 1) of the header. The last character of a line
    // counts without its letter spacing; the character keeps its own value.
    // Each character is measured in its own kind of font: a TrueType one in
    // an engraving line with the TrueType letter spacing the layout gives it,
    // an engraving one in a TrueType line with its own spacing.
    std::int32_t EngravingLine(const TBMObject &header, const TTextGroupChars &chars, int line);
    // 0 for a barcode header.
    std::int32_t TrueTypeLine(const TBMObject &header, const TTextGroupChars &chars, int line);
    // The extra a TrueType character of the header's text gets after it:
    // a space of the header's font times (letter spacing - 1).
    std::int32_t TrueTypeExtra(const TBMObject &header) const;
    // The tallest character of line i: the header's text size for a
    // superscript or subscript character, its own otherwise; 0 when empty.
    std::int32_t LineHeight(const TBMObject &header, const TTextGroupChars &chars, int line) const;
    // The widest line, at least 1; 1 for a barcode.
    std::int32_t TextWidth(const TBMObject &header, const TTextGroupChars &chars);
    // 1 + the line advances (line spacing x line height for every line but
    // the last, rounded); 1 for a barcode.
    std::int32_t TextHeight(const TBMObject &header, const TTextGroupChars &chars) const;

    // Number of the first character of line i (from 1).
    static int FirstCharOfLine(const TBMObject &header, int line);

private:
    // The loaded font of that name; null when it cannot be read.
    const TEngravingFontV2 *Font(const QString &name);

    bool m_manualKerning = true;
    bool m_haveFont = false;
    QString m_fontName;
    const TEngravingFontV2 *m_font = nullptr;
};

// The same on CurrentJob or a given job, by group number; a group without
// header measures as an empty text (widths and heights 1, lines 0).
std::int32_t MeasureEngravingChar(const TBMObject &c, char16_t ch);
std::int32_t MeasureTrueTypeChar(const TBMObject &c, char16_t ch);
std::int32_t MeasureCharAdvance(const TBMObject &c, char16_t ch);
std::int32_t MeasureEngravingLine(TBMJob &job, std::int32_t group, int line);
std::int32_t MeasureTrueTypeLine(TBMJob &job, std::int32_t group, int line);
std::int32_t GetGroupLineHeight(TBMJob &job, std::int32_t group, int line);
std::int32_t GetGroupTextWidth(TBMJob &job, std::int32_t group);
std::int32_t GetGroupTextHeight(TBMJob &job, std::int32_t group);
// Sum of the TrueType advances of the characters of o's first line, each
// taken as its single-byte (code page 1252) character.
std::int32_t GetTrueTypeTextWidth(const TBMObject &o);

} // namespace lx
