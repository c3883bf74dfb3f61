#pragma once
// Hebrew and Arabic text in text objects. Lines are stored in visual order
// (as they stand in the files: right-to-left words reversed, Arabic letters
// in their presentation forms); editors show them in logical (typing) order
// through VisualToLogical and store edited lines through LogicalToVisual.
// Plain functions on UTF-16 strings; the only setting read is the text
// separator (PROGRAM DIVSTRING), which keeps its place.
#include <QString>

namespace lx {

// Direction classes.
inline constexpr int LeftToRightClass = 1; // and neutral characters
inline constexpr int ArabicClass = 2;
inline constexpr int HebrewClass = 3;

QString ReverseWideString(const QString &text);
// The entry in column 0 base, 1 isolated, 2 initial, 3 medial, 4 final of
// the first form-table row that holds ch in any column; ch itself when no
// row holds it.
char16_t GetArabicCharForm(char16_t ch, int column);
// Each isolated lam-alef ligature becomes lam and its alef.
QString DecomposeLamAlef(const QString &text);
// One Arabic run from stored to logical order with base letters.
QString ConvertArabicText(const QString &run);
QString ReverseHebrewText(const QString &run);
int GetCharDirection(char16_t ch);

struct TTextRun {
    int End = 0;  // 1-based position of the run's last code unit
    int Kind = 0; // 0 white space only, else the class of its first character
    QString Text;
};
// The run that begins after 1-based position start.
TTextRun GetNextTextRun(const QString &text, int start, const QString &separator);
TTextRun GetNextTextRun(const QString &text, int start);

// The text separator of the options (" | " without them).
QString TextSeparator();

// A stored line in editing order: Hebrew runs reversed, Arabic runs
// reversed with base letters and lam-alef ligatures split.
QString VisualToLogical(const QString &line);
QString VisualToLogical(const QString &line, const QString &separator);
// An edited line in storing order, the inverse of VisualToLogical: lam and
// alef joined into their ligature, Arabic letters given the form their
// neighbours ask for, right-to-left runs reversed. Where VisualToLogical
// loses the difference (white space at the edge of a right-to-left run;
// Latin letters or digits written directly after a Hebrew word), the line
// is stored with a blank in front of a right-to-left run that follows
// other text and without absorbed left-to-right characters.
QString LogicalToVisual(const QString &line);
QString LogicalToVisual(const QString &line, const QString &separator);

} // namespace lx
