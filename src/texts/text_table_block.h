#pragma once
// The text list as the job file's text-table block carries it: every cell,
// column by column, each column's header followed by ":#", its width in
// pixels and ";".
#include "model/job_file_header.h"

namespace lx {

class TTextListGrid;

// The full form of the block from a grid. ContentOnly leaves out what only
// the display changes: the columns' widths, and the marks a selected
// variable text puts into the names of its columns.
enum class TextTableHeaders { WithWidths, ContentOnly };
TTextTableBlock TextTableBlockFromGrid(const TTextListGrid &grid,
                                       TextTableHeaders headers = TextTableHeaders::WithWidths);

// Puts a block read from a file into a grid (the saved list): its counts,
// its cells, and the widths stored behind the headers. A header without the
// width marker keeps its column's width; a width that is not a number
// becomes defaultColumnWidth. An empty block leaves a 2 x 2 grid of empty
// cells.
void ReadTextTableIntoGrid(const TTextTableBlock &block, TTextListGrid &grid, int defaultColumnWidth);

} // namespace lx
