#pragma once
// The program's one reader of Excel workbooks, read-only: every sheet with
// its name and its cells as text, as the sheet shows them (numbers without
// trailing zeros unless their format asks for decimals, dates as
// dd.MM.yyyy, times as hh:mm:ss). An .xlsx is a zip archive of XML parts,
// an .xls a compound file read through libfreexl; the kind is told by the
// file's first bytes, not by its name. Parts, their sum, sheets and cells
// are capped, so a damaged or hostile file is refused rather than filling
// the memory or taking minutes.
#include <QString>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace lx {

// A sheet's cells by TWorkbookSheet::Key(row, col), in key order in one
// array: sheets are read row by row and cell by cell, so a cell read is one
// append, and a look-up is a binary search that reading order keeps in the
// cache. A sheet's cells hashed apart cost a cache miss each, more than
// reading them.
class TSheetCells {
public:
    void reserve(qsizetype n) { m_cells.reserve(std::size_t(std::max<qsizetype>(n, 0))); }
    qsizetype size() const { return qsizetype(Sorted().size()); }
    bool isEmpty() const { return m_cells.empty(); }
    // Sets a cell, replacing what it held.
    void insert(quint64 key, QString text);
    // The cell's text, or null when the sheet has none there.
    const QString *find(quint64 key) const;
    QString value(quint64 key) const
    {
        const QString *text = find(key);
        return text ? *text : QString();
    }
    bool operator==(const TSheetCells &other) const { return Sorted() == other.Sorted(); }

private:
    using Cell = std::pair<quint64, QString>;
    // Cells set out of order into a large sheet are appended and put in
    // order (the last set of a key kept) at the next look-up, so a sheet
    // being edited so is not read from two threads at once.
    const std::vector<Cell> &Sorted() const;
    mutable std::vector<Cell> m_cells;
    mutable bool m_inOrder = true;
};

struct TWorkbookSheet {
    QString Name;
    // Highest row and column index holding a cell (0-based; -1 when empty).
    int LastRow = -1;
    int LastCol = -1;
    TSheetCells Cells; // by Key(row, col)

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
    // The parts of an .xlsx unpacked together, a part as often as it is
    // read (sheets may share one); also the largest workbook file.
    qint64 MaxTotalBytes = 512ll * 1024 * 1024;
    int MaxRows = 1'048'576;
    int MaxCols = 16384;
    qint64 MaxCells = 4'000'000; // over all sheets read
    int MaxSheets = 256;
};

// Whether a reason the readers below gave is one of the limits above (or
// the file's own size): the workbook is too large rather than unreadable.
bool IsWorkbookTooLarge(const QString &reason);

// Every sheet in workbook order. None with a reason in error when the file
// is no readable workbook.
std::optional<TWorkbook> ReadWorkbook(const QString &path, QString *error = nullptr,
                                      const TWorkbookLimits &limits = {});

// The first sheet alone; the other sheets are not read.
std::optional<TWorkbookSheet> ReadFirstWorkbookSheet(const QString &path, QString *error = nullptr,
                                                      const TWorkbookLimits &limits = {});

} // namespace lx
