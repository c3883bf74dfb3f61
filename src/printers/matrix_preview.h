#pragma once
// The sheet page of the shown label, painted by the sheet composer: on the
// drawing surface (the matrix preview) or on an off-screen raster (the
// HPGL raster output). Both take the print panel's range and copies, force
// the label frame on for their run and put the job, its lines and the
// output flags back on every way out.
#include <QImage>
#include <QString>

#include <cstdint>

#include "output/output_services.h"

namespace lx {

class TPaintCanvas;

// Pixels per model unit that fit a sheet with a margin of 150 into the surface.
double MatrixPreviewScale(int surfaceWidth, int surfaceHeight, std::int32_t sheetWidth, std::int32_t sheetLength);
// The sheet page (1-based) that shows label sign with perSheet labels on a sheet.
std::int32_t MatrixPageOfSign(std::int32_t sign, std::int32_t perSheet);
// The first label of a sheet page.
std::int32_t FirstSignOfMatrixPage(std::int32_t page, std::int32_t perSheet);
// Labels on one sheet of the current job's layout (0 when none fit).
std::int32_t MatrixLabelsPerSheet();

// The page of OutputState().PresentSignNo on canvas, scaled to fit, with
// the material, the label positions and the word "Vorschau". Cancelled
// (after message 27700) when no label fits on the sheet. While a marker
// output runs, the first label's area is also left as MarkerPreviewFile().
OutputResult PaintMatrixPreview(TPaintCanvas &canvas);

// "prv.bmp" in the temporary folder (the user's cache folder when the
// settings name none).
QString MarkerPreviewFile();

// Text-list row `row` as one label of the sheet composer: the sheet with
// only its first copy, without text frames, scaled into a raster of size.
// Null when there is no job, nothing to paint or no label fits; the job,
// its lines and the settings are as before afterwards.
QImage PaintMarkerLabelPreview(int row, QSize size);

// The same page at factor pixels per model unit on a white raster of the
// whole sheet (pixel origin 0, 0); sheet gets the sheet's size in model
// units. Cancelled (after message 27700) when no label fits on the sheet;
// raster is then null.
OutputResult PaintMatrixRaster(double factor, QImage &raster, QSize &sheet);

} // namespace lx
