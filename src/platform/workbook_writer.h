#pragma once
// The program's one writer of Excel workbooks: changes cells of an existing
// .xlsx in place. Only the changed sheets' XML parts are rewritten (numbers
// as numbers, texts as inline strings, each cell keeping its style); every
// other part, style and sheet is copied unchanged, and the file is replaced
// atomically, so a failed write leaves it as it was. Reading goes through
// the workbook reader.
#include <QString>

#include <optional>
#include <vector>

namespace lx {

struct TWorkbookCellChange {
    int Sheet = 0; // workbook order, from 0
    int Row = 0;   // from 0
    int Col = 0;   // from 0
    QString Text;
    std::optional<double> Number; // set: written as a number, Text unused
};

class TWorkbookChanges {
public:
    void SetText(int sheet, int row, int col, const QString &text);
    void SetNumber(int sheet, int row, int col, double value);
    bool Empty() const { return m_changes.empty(); }
    const std::vector<TWorkbookCellChange> &Changes() const { return m_changes; }

private:
    std::vector<TWorkbookCellChange> m_changes;
};

// "A1" style reference of a 0-based cell.
QString WorkbookCellRef(int row, int col);

// False with a reason in error when the file is no readable .xlsx, a sheet
// named by a change does not exist, or the file cannot be replaced; the
// file is unchanged then.
bool WriteWorkbookCells(const QString &path, const TWorkbookChanges &changes, QString *error = nullptr);

} // namespace lx
