#pragma once
// Lines of a text file or of the clipboard brought into the job: into the
// text list (inserted at the current cell or appended), into the job's
// variable texts, into its fixed texts (replaced) or as new fixed texts.
// Also the reading modes of the common text-file import (whole lines or one
// tab-separated column) and the clipboard window's quantity split. No
// window is touched; the callers repaint.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace lx {

class TBMJob;
class TBMObject;
class TLanguagePropertyDialog;

// The four reading modes: ANSI lines, one tab column of ANSI lines, the
// same for Unicode text.
enum class TextImportMode : std::uint8_t { AnsiLines = 0, AnsiColumn = 1, UnicodeLines = 2, UnicodeColumn = 3 };
inline bool IsColumnMode(TextImportMode m) { return m == TextImportMode::AnsiColumn || m == TextImportMode::UnicodeColumn; }
inline bool IsUnicodeMode(TextImportMode m) { return m == TextImportMode::UnicodeLines || m == TextImportMode::UnicodeColumn; }

// The file types of the ASCII import's open dialog (1 to 5) as reading modes.
TextImportMode ImportModeForFileType(int fileType);

// A line cut at every tab: k tabs give k + 1 fields.
QStringList TabFields(const QString &line);
// Field column (from 0) of every line: the fields before it skipped, the
// next one taken (the rest of the line when no tab follows).
QStringList TakeTabColumn(const QStringList &lines, int column);

// The line placed for index i (from 0): an empty line as one blank.
QString ImportLine(const QStringList &lines, int i);

// The range "Von" / "Bis" (line numbers from 1).
struct TImportRange {
    int From = 1;
    int To = 1;
};
enum class RangeProblem { None, NotANumber, Empty };
// Both texts must be whole numbers; To is lowered to lineCount. Empty
// (problem set) for a text that is no whole number; a range To < From
// gives problem Empty (nothing is placed).
std::optional<TImportRange> ParseImportRange(const QString &from, const QString &to, int lineCount,
                                             RangeProblem *problem = nullptr);

// ---- the text list ----
// From its current cell: line i to row r + i (rows inserted after the first),
// split at divString into cells from column c on; columns appended as needed.
void InsertLinesIntoTextList(const QStringList &lines, const TImportRange &range, const QString &divString);
// Rows appended at the end until range.To new rows exist; line i to row R + i.
void AppendLinesToTextList(const QStringList &lines, const TImportRange &range, const QString &divString);

// ---- the job's text objects ----
// The n-th fixed or variable text header (n from 1) and the counts.
int CountTextObjects(const TBMJob &job);
int CountVariableTexts(const TBMJob &job);
// Each line cut at varTextDiv; part k appended (quantity 1) to the k-th
// variable text. Importing the file's first line empties those texts first.
void FillVariableTexts(TBMJob &job, const QStringList &lines, const TImportRange &range, const QString &varTextDiv);
// Line i becomes the only line of the (i + 1)-th text object, its
// characters made again.
void ReplaceTexts(TBMJob &job, const QStringList &lines, TImportRange range);
// A new fixed text per line, from defaultObject, with its characters.
void AppendTextObjects(TBMJob &job, const QStringList &lines, const TImportRange &range,
                       const TBMObject *defaultObject);
// One character object per character of text's first line, appended.
void AddCharacterObjects(TBMJob &job, const TBMObject &text);

// What a file or clipboard import places into.
struct TImportPlacing {
    bool UseTextList = false;  // LAYOUTMODE UseTextList
    bool Insert = true;        // "einfügen"; false: "anhängen"
    QString DivString;         // PROGRAM DIVSTRING
    QString VarTextDiv;        // PROGRAM VARTEXTDIV
};
// The placing of the lines in range into the text list or job (null: none).
void PlaceImportLines(TBMJob *job, const QStringList &lines, const TImportRange &range,
                      const TImportPlacing &placing, const TBMObject *defaultObject);
// The options' placing (text list or not, the separators).
TImportPlacing PlacingFromOptions(bool insert);


// ---- the clipboard window ----
// "Anzahl ermitteln": the last run of digits (and what follows it) cut off
// the text as its quantity; a text without digits gets quantity "0".
struct TQuantitySplit {
    QString Text;
    QString Quantity;
};
TQuantitySplit SplitTrailingQuantity(const QString &text);
// The rows' texts repeated by their quantities. Empty, with *badRow set
// (from 1) and *tooMany told, when a quantity is no whole number or the
// lines would pass maxLines.
std::optional<QStringList> RepeatByQuantities(const QStringList &texts, const QStringList &quantities, int maxLines,
                                              int *badRow = nullptr, bool *tooMany = nullptr);
// The most lines a clipboard import may yield: the text list's row limit.
inline constexpr int MaxImportLines = 1'000'000;

} // namespace lx
