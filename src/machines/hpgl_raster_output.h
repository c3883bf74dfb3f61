#pragma once
// The HPGL raster plot: the sheet page of the shown label painted on an
// off-screen raster and written as pen-up and pen-down strokes, one per run
// of equal pixels, the rows scanned alternately left to right and right to
// left. A pixel is set when it is not white.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

#include "output/output_services.h"

namespace lx {

// The plot of a page raster over a sheet of sheetWidth x sheetLength model
// units; out gets it in blocks.
void WriteHpglRasterPlot(const QImage &page, std::int32_t sheetWidth, std::int32_t sheetLength,
                         const std::function<void(const char *data, qsizetype size)> &out);
QByteArray HpglRasterPlot(const QImage &page, std::int32_t sheetWidth, std::int32_t sheetLength);
// The plot into path, complete or not at all; false (and error) on failure.
bool WriteHpglRasterFile(const QString &path, const QImage &page, std::int32_t sheetWidth, std::int32_t sheetLength,
                         QString *error = nullptr);

// The whole output of the current job: the save dialog (folder GRAPHICS,
// "HPGL |*.plt"), the page at factor pixels per model unit, the file. The
// options' machine protocol is HPGL during the run and comes back after it.
OutputResult OutputHpglRaster(double factor);

} // namespace lx
