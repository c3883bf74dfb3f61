#pragma once
// The system-variable builder without its window: the user picks a kind of
// variable field, sets its parameters and adds it as one field to a row of
// up to 15 cells; the row joined (with the text list's row-count and copies
// directives where asked) is the result. TBuilderState holds every list
// choice, edit and check box of the window; the window shows it and writes
// its controls back before calling these functions.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace lx {

class TLanguagePropertyDialog;

// The kinds, in the order of the kind list.
namespace SysVarKind {
inline constexpr int Counter = 0;
inline constexpr int Date = 1;
inline constexpr int Time = 2;
inline constexpr int Text = 3;
inline constexpr int Standard = 4;
inline constexpr int CombinedCounter = 5;
inline constexpr int FormattedCounter = 6;
inline constexpr int TableColumn = 7;
inline constexpr int AlphaNumeric = 8;
inline constexpr int GlobalCounter = 9;
inline constexpr int ConditionCounter = 10;
inline constexpr int ProgramVariable = 11;
inline constexpr int CellCounter = 12;
inline constexpr int PageCounter = 13;
inline constexpr int Count = 14;
} // namespace SysVarKind

inline constexpr int SysVarCellCount = 15;
// The first year of the start-date list; the list runs to ten years after today.
inline constexpr int FirstCounterYear = 2016;

struct TBuilderState {
    int VarType = 0;
    int SubType = 0;
    int FormatIndex = 0;
    bool Changed = false;
    QString IncomingText;
    int ListMode = 0; // 0 value mode, 1 text-list mode
    bool AppendRowDirectives = false;

    std::array<QString, SysVarCellCount> Cells;
    int SelectedColumn = 0;

    // Counters (kinds 0, 5, 6).
    QString StartValue = QStringLiteral("1");
    QString EndValue = QStringLiteral("1");
    QString StepSize = QStringLiteral("1");
    QString Praefix;
    QString Suffix;
    QString Digits = QStringLiteral("1");
    bool UseTotalPrinted = false;
    bool UseNoCounterLimit = false;
    bool CountCopies = false;
    // Text (3), table column (7), alphanumeric (8), global counter (9).
    QString Text;
    QString TlColNo = QStringLiteral("1");
    QString FixedRow = QStringLiteral("1");
    bool UseFixedRowNo = false;
    QString ANStartVal = QStringLiteral("A");
    int GlobalCounterIndex = 0;
    QStringList GlobalCounterNames;
    // Counter with condition (10).
    QString CounterNo = QStringLiteral("1");
    int Hour = 0;
    int Minute = 0;
    int Weekday = 0; // item index, Sunday first
    int Day = 1;
    int Month = 1;
    int Year = FirstCounterYear;
    QStringList YearItems;
    QString ResetVal = QStringLiteral("1");
    QString ConStartValue = QStringLiteral("1");
    QString ConStepSize = QStringLiteral("1");
    // Program variable (11), cell counter (12).
    int VarNameIndex = 0;
    QString CellCounterVal = QStringLiteral("1");
    // The text list's current cell, for the cell counter.
    int TextListRow = 1;
    int TextListColumn = 1;
    // Dates with a day offset.
    bool DayInc = false;
    QString DayIncEdit = QStringLiteral("0");
    // Text-list mode.
    QString NoOfCopies = QStringLiteral("1");
    bool SortPrintOutput = false;
    QString Separator = QStringLiteral(".");
};

// The start-date years: FirstCounterYear to ten years after currentYear.
QStringList CounterYearItems(int currentYear);
// The index of year in state.YearItems; a year outside the list is added
// (in order) so that a field read back always selects a valid item.
int SelectCounterYear(TBuilderState &state, int year);

// The items of the sub-type and format lists for a kind (empty: the list is hidden).
QStringList SysVarKindItems(const TLanguagePropertyDialog &store);
QStringList SysVarTypeItems(int kind, const TLanguagePropertyDialog &store);
QStringList SysVarFormatItems(int kind, int subType, const TLanguagePropertyDialog &store);

// The defaults of the current kind and sub-type (the panel set-up without
// keeping values).
void SetKindDefaults(TBuilderState &state);

// The field of the current settings (kinds other than 4 and 5); a cell
// counter clears AppendRowDirectives.
QString BuildField(TBuilderState &state);
// The several fields of the standard kind (4) and of a combined counter (5).
QString AddStandardPreset(int subType, int formatIndex);
QString AddCombinedCounter(const TBuilderState &state);
// Reads the field of the selected cell back into the settings; a field of
// a kind that is not read back leaves them as they were. Returns false then.
bool LoadCurrentCell(TBuilderState &state);

// The fields of a text: each from an opening mark ("@#" or "@+") to the
// next "#@"; text between fields is dropped.
QStringList SplitFieldTexts(const QString &text, int limit = -1);
// Fills the cells from a text (fields after the fifteenth are lost).
void SplitFields(TBuilderState &state, const QString &text);
// The non-empty cells joined.
QString JoinedFields(const TBuilderState &state);

// The largest number of values of a counter field of line; counters of
// kinds 4 and 5 count nothing, a step of 0 counts one value. Empty when a
// counter parameter is no whole number.
std::optional<std::int64_t> CountCounterRows(const QString &line);
// The joined cells with the directives where asked. Empty (and
// *badNumber set to the offending text) when the copies count or a
// counter parameter is no whole number.
std::optional<QString> BuildResult(const TBuilderState &state, QString *badNumber = nullptr);

// Opening: the caller's text, its directives read (copies count) and cut
// off, split into the cells; the current cell loaded when text is not empty.
void BeginEdit(TBuilderState &state, const QString &text, int listMode);

// The editing buttons.
void AddToFields(TBuilderState &state);
void InsertCell(TBuilderState &state);
void DeleteCell(TBuilderState &state);
void DeleteAllCells(TBuilderState &state);
void AddSeparators(TBuilderState &state);
void DeleteSeparators(TBuilderState &state);
// The day-offset check box switched (to state.DayInc) and its edit left.
void ApplyDayIncrement(TBuilderState &state);
void DayIncrementEdited(TBuilderState &state);

// What each cell's field expands to now, and the whole line.
struct TSysVarPreview {
    std::array<QString, SysVarCellCount> Values;
    QString Line;
};
TSysVarPreview PreviewFields(const TBuilderState &state);

} // namespace lx
