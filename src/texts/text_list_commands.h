#pragma once
// The text list's file and table commands apart from their windows: the
// text export, the choice of the import reader, the table name, the cell
// search, rows made from a count column, the column helpers of the print
// paths, and the job file that variable text-list printing loads for a row.
#include <QByteArray>
#include <QString>

#include <functional>

namespace lx {

class TBMJob;

// ---- export ----
// UTF-16LE with a byte-order mark; one line per data row ended by CR LF,
// the cells of columns 1.. joined by separator; raw: the cell texts as
// stored, else as shown (variable texts expanded).
QByteArray TextListExportBytes(bool raw, const QString &separator);
// The format has no escaping: the first cell (as written) holding the
// separator or a line break, as "column/row"; empty when there is none.
QString FindUnwritableExportCell(bool raw, const QString &separator);
// Writes the export through a temporary file and a rename. False with a
// message: a cell the format cannot hold, or the file error.
bool ExportTextList(const QString &path, bool raw, const QString &separator, QString *problem);

// ---- import reader, by the file's extension ----
enum class TextListReader { Text, Excel, Table, Word };
TextListReader ReaderForFile(const QString &path);

// ---- table name: line 9 of the job's info lines ----
QString TextListTableName(const TBMJob &job);
void SetTextListTableName(TBMJob &job, const QString &name);
inline constexpr const char *EmptyTableName = " ---------- ";

// ---- search ----
// From the current cell of TextList, cell by cell in reading order
// (backward: the reverse), wrapping at the ends; the starting cell is
// compared last. Cells equal text as a whole, letters a to z without regard
// to case. The match becomes the current cell; false when none matched.
// visit, when given, sees every compared cell in order.
bool SearchTextList(const QString &text, bool forward,
                    const std::function<void(int col, int row)> &visit = {});
// The same walk with another test of the cells.
bool SearchTextListBy(bool forward, const std::function<bool(const QString &cell)> &matches,
                      const std::function<void(int col, int row)> &visit = {});

// ---- copies from a count column ----
// Each data row's cell in col read as a count n: n > 1 adds n - 1 copies
// of the row below it (count cell left empty), n == 0 deletes the row (the
// only data row is emptied instead), counts below 0 and cells that are no
// number leave the row as it is. Both grids; false for a column outside.
bool CreateCopiesFromColumn(int col);

// ---- column helpers ----
// The first data column whose header (without a column mark) equals name;
// -1 for none or an empty name.
int FindLayoutColumn(const QString &name);
int FindPrinterColumn(); // headed "Printer"
// The first row from start on whose cell in col differs from start's; the
// row count when none does.
int FindTextListRunEnd(int col, int start);

// ---- variable text-list printing ----
// The job file a row click loads: folder + "/" + cell + ".qxf". Empty when
// the cell is no plain file name (separators, "..", empty) or the path
// would leave the folder.
QString VariablePrintJobPath(const QString &folder, const QString &cell);

} // namespace lx
