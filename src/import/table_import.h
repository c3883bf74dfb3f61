#pragma once
// The text table import apart from its window: entries split into a
// preview grid, the sheets of a workbook combined, and the chain of
// reshaping steps that places the preview into the target grid. Grids
// follow the text list's conventions: row 0 the column headers, column 0
// the row numbers, data from (1, 1). Only the placing writes the target.
#include <QString>
#include <QStringList>

#include <functional>

#include "texts/text_import.h"
#include "texts/text_list_grid.h"

namespace lx {

enum class ImportPosition { End = 0, Current = 1, Replace = 2 };
enum class ImportOrder { Rows = 0, Columns = 1, Cells = 2 };

// The dialog's choices; number fields hold the text as typed, so that a
// text that is no whole number can be named to the user.
struct TImportOptions {
    ImportPosition Position = ImportPosition::End;
    bool Overwrite = true;
    bool Range = false;
    QString RangeFrom = QStringLiteral("1");
    QString RangeTo = QStringLiteral("1");
    ImportOrder Order = ImportOrder::Rows;
    bool LineBreak = false;
    QString LineBreakEvery = QStringLiteral("1");
    bool QuantityColumn = false;
    QString Quantity = QStringLiteral("1");
    bool Trim = false;
    bool ConditionSkips = false; // "Zeile nicht importieren, wenn"
    bool RowCondition = false;
    QString RowConditionText;
    bool ColumnCondition = false;
    QString ColumnConditionText;
    QString ConditionColumn = QStringLiteral("1");
    bool DeleteEmptyRows = false;
    bool AllSheets = false;
    QString StartSheet = QStringLiteral("1");
    bool FirstRowNames = false;
    bool CombineFromRow = false;
    QString CombineRow = QStringLiteral("1");
};

// Caps of what an import may build: rows and columns of data (the header
// row and the number column not counted), cells of the whole grid.
struct TImportLimits {
    int MaxRows = MaxImportLines; // the text list's row limit
    int MaxCols = 16'384;
    qint64 MaxCells = 20'000'000;
};

enum class ImportField { None, RangeFrom, RangeTo, LineBreak, ConditionColumn, StartSheet };

struct TImportError {
    ImportField Field = ImportField::None; // a field that holds no whole number
    bool TooLarge = false;                 // the result would pass the limits
    QString Detail;
    bool Any() const { return Field != ImportField::None || TooLarge; }
};

struct TImportCounts {
    int TotalRows = 0;
    int ImportedRows = 0;
};

// Without blanks, tabs and other control characters at both ends.
QString TrimControls(const QString &s);

// True when text contains one of the non-empty "|"-separated alternatives
// (case-sensitive); an empty condition matches nothing.
bool MatchesImportCondition(const QString &text, const QString &condition);

// The number of entries up to the last one that holds more than
// delimiters: empty entries at the end are no records.
qsizetype RecordEntryCount(const QStringList &entries, const QString &delimiter);

// The entries up to RecordEntryCount split at delimiter into preview (see
// the import dialog): entry i to row i + 1, or with names the first entry
// into the header row and entry i to row i. An empty delimiter never
// splits; an empty last piece adds no column. False when the preview would
// pass the limits.
bool SplitEntries(const QStringList &entries, const QString &delimiter, bool firstRowNames, TTextListGrid &preview,
                  const TImportLimits &limits = {});

// Reads sheet number i (from 0) into the preview (entries split).
using ReadSheetFn = std::function<void(int sheet, TTextListGrid &preview)>;

// Every sheet's preview rows from the start row to its last filled row,
// one after the other.
bool AppendAllSheets(int sheetCount, const ReadSheetFn &readSheet, const TImportOptions &options,
                     TTextListGrid &preview, TImportError *error, const TImportLimits &limits = {});
// The sheets from the start sheet on, their columns merged by header name.
bool MergeSheetsByColumnNames(int sheetCount, const ReadSheetFn &readSheet, const TImportOptions &options,
                              TTextListGrid &preview, TImportError *error, const TImportLimits &limits = {});

// The steps over the preview, the placing into target and the column names.
// On an error the target is unchanged. copy ends as the last working copy.
bool RunImport(TTextListGrid &preview, TTextListGrid &copy, const TImportOptions &options, TTextListGrid &target,
               TImportCounts &counts, TImportError *error, const TImportLimits &limits = {},
               const TTextListDefaults &defaults = {});

} // namespace lx
