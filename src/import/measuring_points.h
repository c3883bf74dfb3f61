#pragma once
// Measuring points of a surveying list (the first sheet of a workbook) as
// rows of the text list: direction, point name, offsets, a coordinate code
// for a barcode, a readable coordinate line and the wording of the mark.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lx {

struct TWorkbookSheet;
class TTextListGrid;

// The ten cells of one point from the cells of its row (source columns
// 0 to 9); none for a row that is no measuring point (column 0 not exactly
// "N", "S", "W", "E" or "Z").
std::optional<QStringList> MeasuringPointCells(const QStringList &source);

// Every point of the sheet, every row through the last used one.
std::vector<QStringList> MeasuringPointRows(const TWorkbookSheet &sheet);

// Each point one more row of target, written from row 1 on, data columns
// 1 to 10; the grid ends with the empty row it started with.
void PlaceMeasuringPoints(const std::vector<QStringList> &points, TTextListGrid &target);

} // namespace lx
