#pragma once
// The extended text editor without its window: a fixed text as lines of
// characters, each with its own font, style, height and tool width, built
// from the job's character objects and written back to them on OK.
//
// Characters are numbered 1, 2, 3 ... across the lines of a text (the
// header is 0); each TCharacter keeps the list index of its object.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lx {

class TBMJob;
class TBMObject;
class TEngravingText;
class TLanguagePropertyDialog;

struct TStrokePoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool PenDown = false;
    bool operator==(const TStrokePoint &) const = default;
};

// The characters' engraving font and the work object their strokes are
// made on, shared by every character of the editor.
class TExtendedTextStrokes {
public:
    TExtendedTextStrokes();
    ~TExtendedTextStrokes();

    // The engraving font folder (DIR QUVIAN).
    void SetFontFolder(const QString &folder);
    const QString &FontFolder() const;

    // The glyph of code in that font at height 1000 and its advance (0 and
    // no strokes when the font cannot be read or the name is no plain font
    // file name).
    std::vector<TStrokePoint> Strokes(char16_t code, const QString &fontName, std::int32_t &advance);

private:
    std::unique_ptr<TEngravingText> m_text;
    std::unique_ptr<TBMObject> m_work;
};

class TCharacter {
public:
    char16_t Character = u' ';
    std::uint8_t Bold = 0;
    std::uint8_t Underline = 0;
    std::uint8_t Italic = 0;
    std::uint8_t SuperScript = 0;
    std::uint8_t SubScript = 0;
    std::uint8_t EngravingFont = 0; // 1 engraving font, 0 TrueType
    QString FontName;               // engraving font file or TrueType face
    std::int32_t ObjectIndex = 0;   // of its character object in the job
    std::int32_t TextHeight = 0;    // model units
    std::int32_t ToolWidth = 0;     // model units
    // Engraving-font glyph at height 1000; empty for TrueType.
    std::vector<TStrokePoint> Strokes;
    std::int32_t AdvanceWidth = 0;  // at height 1000, with the strokes

    void LoadStrokes(TExtendedTextStrokes &strokes);
    void ClearStrokes();
};

using TTextLine = std::vector<TCharacter>;

struct TTextObject {
    std::vector<TTextLine> Lines;
    std::int32_t Group = 0;
};

// The list index of the first marked fixed-text header (counting from
// object 1); -1 when none is marked.
int FirstMarkedTextHeader(const TBMJob &job);

// The model of the header's text: one walk over the job per line, a
// character taken only when it is the next one the line expects.
// Engraving-font characters get their strokes when strokes is given.
void BuildTextObject(TTextObject &model, const TBMJob &job, const TBMObject &header,
                     TExtendedTextStrokes *strokes = nullptr);

// Every character's settings back into its object (points cleared), then
// the text laid out again.
void WriteTextObject(const TTextObject &model, TBMJob &job);

enum class ScriptPosition : std::uint8_t { Normal, Superscript, Subscript };

// The editor's state between opening and OK: the model, the chosen line
// and the selected characters of it.
class TExtendedTextEditor {
public:
    TExtendedTextEditor();

    TTextObject Model;
    TExtendedTextStrokes Strokes;
    // The fonts offered; empty hooks: TrueTypeFontList() and EngravingFontFiles().
    std::function<QStringList()> ScreenFonts;
    std::function<QStringList()> EngravingFonts;

    // Builds the model from the first marked text of the job and chooses
    // its first line and character. False when no text is marked.
    bool Open(const TBMJob &job);
    // The lines as the grid shows them: the characters of each line.
    QStringList LineTexts() const;

    int CurrentLine() const { return m_line; }
    void ChooseLine(int line);
    // Cells of the chosen line, in the order they were selected; cells
    // beyond the line are dropped.
    void Select(const std::vector<int> &cells);
    void SelectAll();
    const std::vector<int> &Selection() const { return m_selection; }
    // The character the controls show: the last one selected, null when
    // nothing is selected (an empty line).
    const TCharacter *Shown() const;
    TTextLine *ChosenLine();
    const TTextLine *ChosenLine() const;

    void SetBold(bool on);
    void SetUnderline(bool on);
    void SetItalic(bool on);
    void SetScript(ScriptPosition position);
    // Engraving-font characters load their strokes.
    void SetFont(bool engraving, const QString &fontName);
    void SetTextHeight(std::int32_t height);
    void SetToolWidth(std::int32_t width);

    // The sorted fonts of a kind.
    QStringList FontItems(bool engraving) const;

    // Model units of a length typed in the display unit (unit factor), or
    // the message naming the field when the text is no length (empty on
    // success). Heights are at least one model unit, tool widths at least 0.
    static QString ReadLength(const QString &text, const QString &field, double unitFactor, bool height,
                              std::int32_t &value, const TLanguagePropertyDialog *texts = nullptr);

private:
    template <class F>
    void ForSelected(F f);
    int m_line = 0;
    std::vector<int> m_selection;
    mutable QStringList m_screenFonts;
    mutable bool m_screenFontsRead = false;
};

// The program's editor model, kept for the program's lifetime.
TExtendedTextEditor &ExtendedTextEditor();

} // namespace lx
