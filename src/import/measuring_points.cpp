/*
 * Reads a surveying sheet row by row, turns each row that starts with a known direction letter
 * into ten text cells, and writes those into a text list grid. MeasuringPointRows hands ten source
 * cells per row to MeasuringPointCells and drops the rows it declines; PlaceMeasuringPoints then
 * enlarges the grid, numbers the rows and fills them.
 */
#include "import/measuring_points.h"

#include <algorithm>

#include "platform/workbook_reader.h"
#include "texts/text_list_grid.h"

namespace lx {

std::optional<QStringList> MeasuringPointCells(const QStringList &source)
{
    // A short row reads as empty cells beyond its end, so no index below needs its own check.
    const auto c = [&](int i) { return i < source.size() ? source[i] : QString(); };
    const QString dir = c(0);
    static const QStringList directions = {"N", "S", "W", "E", "Z"};
    if (!directions.contains(dir))
        return std::nullopt;
    // The value beside the first axis letter equal to dir: for "W" with "N" in column 3 and "W" in
    // column 5, it is column 6.
    QString own;
    if (c(3) == dir)
        own = c(4);
    else if (c(5) == dir)
        own = c(6);
    else if (c(7) == dir)
        own = c(8);
    QString offset = c(2);
    const qsizetype plus = offset.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        offset.remove(plus, 1);
    QString code = QStringLiteral("\\~COOR") + c(1) + c(3) + c(4) + c(5) + c(6) + c(7) + c(8) + QStringLiteral("~\\");
    // This also takes spaces out of the point name: "P 1" enters the code as "P1".
    code.remove(QLatin1Char(' '));
    const QString line = QStringLiteral("/ ") + c(3) + QStringLiteral(" = ") + c(4) + QStringLiteral(" mm / ") + c(5)
                         + QStringLiteral(" = ") + c(6) + QStringLiteral(" mm / ") + c(7) + QStringLiteral(" = ") + c(8)
                         + QStringLiteral(" mm");
    QStringList mark;
    if (dir == u"Z")
        mark = {QStringLiteral("Markierung an Stütze/Wand, etc."), QStringLiteral("(rote Kunststoffmarke)"), QString()};
    else
        mark = {QStringLiteral("Markierung an Stützenflansch/-steg"), QStringLiteral("(weiße Kunststoffmarke mit"),
                QStringLiteral("senkrechtem schwarzem Strich)")};
    return QStringList{dir, c(1), own, offset, code, line} + mark + QStringList{c(9)};
}

std::vector<QStringList> MeasuringPointRows(const TWorkbookSheet &sheet)
{
    std::vector<QStringList> points;
    for (int r = 0; r <= sheet.LastRow; ++r) {
        QStringList source;
        for (int col = 0; col < 10; ++col)
            source.append(sheet.Cell(r, col));
        if (auto cells = MeasuringPointCells(source))
            points.push_back(std::move(*cells));
    }
    return points;
}

void PlaceMeasuringPoints(const std::vector<QStringList> &points, TTextListGrid &target)
{
    // The old row count stays in the sum: two rows and three points give five, points in rows 1 to
    // 3 and row 4 last.
    target.SetSize(std::max(target.ColCount(), 11), target.RowCount() + int(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        const int row = 1 + int(i);
        target.SetCell(0, row, QString::number(row));
        for (int c = 0; c < points[i].size() && c < 10; ++c)
            target.SetCell(c + 1, row, points[i][c]);
    }
    target.SetCell(0, target.RowCount() - 1, QString::number(target.RowCount() - 1));
    if (!points.empty())
        target.SetCurrentCell(target.CurrentCol(), target.RowCount() - 1);
}

} // namespace lx
