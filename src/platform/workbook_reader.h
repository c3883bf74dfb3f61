#pragma once
// The program's one reader of Excel workbooks, read-only: every sheet with
// its name and its cells as text, as the sheet shows them (numbers without
// trailing zeros unless their format asks for decimals, dates as
// dd.MM.yyyy, times as hh:mm:ss). An .xlsx is a zip archive of XML parts,
// an .xls a compound file read through libfreexl; the kind is told by the
// file's first bytes, not by its name. Parts, sheets and cells are capped,
// so a damaged or hostile file is refused rather than filling the memory.
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace lx {

struct TWorkbookSheet {
    QString Name;
    // Highest row and column index holding a cell (0-based; -1 when empty).
    int LastRow = -1;
    int LastCol = -1;
    QHash<quint64, QString> Cells; // by Key(row, col)

    static quint64 Key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

    // Empty outside the cells read.
    QString Cell(int row, int col) const;
    // Changes the copy in memory (the last row and column grow with it);
    // the file is written by the workbook writer.
    void SetCell(int row, int col, const QString &text);
};

struct TWorkbook {
    std::vector<TWorkbookSheet> Sheets;
};

struct TWorkbookLimits {
    qint64 MaxPartBytes = 64ll * 1024 * 1024; // one unpacked XML part, or the whole .xls file
    int MaxRows = 1'048'576;
    int MaxCols = 16384;
    qint64 MaxCells = 4'000'000; // over all sheets read
    int MaxSheets = 256;
};

// Every sheet in workbook order. None with a reason in error when the file
// is no readable workbook.
std::optional<TWorkbook> ReadWorkbook(const QString &path, QString *error = nullptr,
                                      const TWorkbookLimits &limits = {});

// The first sheet alone; the other sheets are not read.
std::optional<TWorkbookSheet> ReadFirstWorkbookSheet(const QString &path, QString *error = nullptr,
                                                      const TWorkbookLimits &limits = {});

} // namespace lx
