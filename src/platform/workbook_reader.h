#pragma once
// The first sheet of an .xlsx workbook as text cells, read-only. The file
// is a zip archive of XML parts; only the workbook, its relations, the
// shared strings and the first sheet are read. Every part and the cell
// count are capped, so a damaged or hostile file is refused rather than
// filling the memory.
#include <QHash>
#include <QString>

#include <optional>

namespace lx {

struct TWorkbookSheet {
    // Highest row and column index holding a cell (0-based; -1 when empty).
    int LastRow = -1;
    int LastCol = -1;
    QHash<quint64, QString> Cells;

    // Empty outside the cells read.
    QString Cell(int row, int col) const;
};

struct TWorkbookLimits {
    qint64 MaxPartBytes = 64ll * 1024 * 1024; // one unpacked XML part
    int MaxRows = 65535;
    int MaxCols = 16384;
    qint64 MaxCells = 2'000'000;
};

// None with a reason in error when the file is no readable workbook.
std::optional<TWorkbookSheet> ReadFirstWorkbookSheet(const QString &path, QString *error = nullptr,
                                                      const TWorkbookLimits &limits = {});

} // namespace lx
