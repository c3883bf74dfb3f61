/*
 * Flattens a text grid into a block's single cell list and fills a grid from such a block. Both
 * directions share one width marker, and cells are appended column by column, so the order of the
 * loops is part of the format.
 */
#include "texts/text_table_block.h"

#include "texts/text_list_grid.h"

namespace lx {

namespace {

const QLatin1String WidthMarker(":#");

} // namespace

TTextTableBlock TextTableBlockFromGrid(const TTextListGrid &grid, TextTableHeaders headers)
{
    TTextTableBlock block;
    block.Rows = grid.RowCount();
    block.Columns = grid.ColCount();
    // Widening before the multiplication keeps the product from being computed in int.
    block.Cells.reserve(qsizetype(block.Rows) * block.Columns);
    for (int c = 0; c < block.Columns; ++c) {
        for (int r = 0; r < block.Rows; ++r) {
            // Body cells go out unchanged; without widths, headers from column 1 on lose every
            // asterisk, while column 0 keeps its own.
            if (r > 0)
                block.Cells.append(grid.Cell(c, r));
            else if (headers == TextTableHeaders::WithWidths)
                block.Cells.append(grid.Cell(c, 0) + WidthMarker + QString::number(grid.ColWidth(c)) +
                                   QLatin1Char(';'));
            else if (c > 0)
                block.Cells.append(QString(grid.Cell(c, 0)).remove(QLatin1Char('*')));
            else
                block.Cells.append(grid.Cell(c, 0));
        }
    }
    return block;
}

void ReadTextTableIntoGrid(const TTextTableBlock &block, TTextListGrid &grid, int defaultColumnWidth)
{
    grid.SetSize(block.Columns, block.Rows);
    grid.ClearCells();
    for (int c = 0; c < block.Columns; ++c) {
        for (int r = 0; r < block.Rows; ++r) {
            QString s = block.Cell(c, r);
            if (r == 0) {
                // The writer appends the marker last, so the last one is it:
                // a header that itself holds ":#" comes back whole.
                const qsizetype marker = s.lastIndexOf(WidthMarker);
                if (marker >= 0) {
                    const qsizetype start = marker + WidthMarker.size();
                    const qsizetype end = s.indexOf(QLatin1Char(';'), start);
                    bool ok = false;
                    // For "Name:#120;" the marker is at 4, start is 6 and end is 9, giving 120;
                    // without a semicolon the rest of the string is parsed.
                    const int width = s.mid(start, end < 0 ? -1 : end - start).toInt(&ok);
                    grid.SetColWidth(c, ok ? width : defaultColumnWidth);
                    // Must follow the parsing, because it cuts off the width too.
                    s.truncate(marker);
                }
            }
            grid.SetCell(c, r, s);
        }
    }
}

} // namespace lx
