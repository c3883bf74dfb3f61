#pragma once
// Pictures (and barcodes sent as a raster) engraved as raster lines: the
// picture reduced to black and white, swept row by row, alternately left
// to right and right to left, the tool down over dark runs and up over
// light ones. QXF and QXF2 get relative steps, HPGL absolute pen moves;
// the other dialects write nothing for a raster.
#include <QImage>

#include <cstdint>
#include <memory>

namespace lx {

class MachineOutputWriter;
class TBMJob;
class TBMObject;
struct MachinePathContext;
struct MachinePathObject;
struct MachineSendState;

// How far apart the raster lines lie ([RASTERENGRAVE] of the settings).
struct RasterLineSettings {
    std::uint8_t ResMode = 1;         // ENGRAVERASTERRESMODE: 1 every pixel row, 2 tool width, 3 preset
    std::int32_t Resolution = 100;    // ENGRAVERASTERRESOLUTION, model units
};

// One picture to engrave: the picture, where it lies on the plate (model
// units), the tool and whether light pixels are the ones engraved.
struct MachineRasterPicture {
    QImage Bitmap;
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::int32_t ToolWidth = 0;
    bool Invert = false;
    RasterLineSettings Lines;
};

// Black and white: grey = (r + g + b) / 3; up to 85 black, above 170
// white, between a checkerboard. Transparent parts count as white.
// The result is 8-bit grey holding only 0 and 255.
QImage ConvertBitmapForEngraving(const QImage &picture);

// Rows of the raster: the first row, the row step and the number of lines.
struct RasterLinePlan {
    int RowStep = 1;
    int Lines = 0;
};
// modes 2 and 3 spread the lines over the object's height, so that the
// distance on the object is the tool width (or preset) whatever its shape;
// a distance of 0 gives one line per pixel row.
RasterLinePlan PlanRasterLines(int bitmapHeight, std::int32_t objectHeight, std::int32_t toolWidth,
                               const RasterLineSettings &settings);

// Writes the raster of picture at (x, y) in machine coordinates with steps
// of xStep, yStep model units per pixel; the machine position of state is
// the start and takes the end.
void EngraveBitmapAsRaster(MachineOutputWriter &out, MachineSendState &state, const QImage &blackWhite,
                           std::int64_t x, std::int64_t y, double xStep, double yStep, bool invert,
                           std::int32_t objectHeight, std::int32_t toolWidth, const RasterLineSettings &settings);

// The bitmap entry: pixel steps from the object's size (rounded to whole
// model units) and the picture at the object's place on its page.
void OutputBitmapObject(MachineOutputWriter &out, MachineSendState &state, const MachineRasterPicture &picture,
                        int page);

// The raster entries an object of the job adds to the output: a picture
// when pictures go as raster, a barcode's own raster in barcode mode 2
// (its symbol at the module size, centred in the object). Each entry is a
// path object without points whose Raster is set. False when none.
bool MachineRasterOfObject(const TBMJob &job, const TBMObject &object, const MachinePathContext &context,
                           MachinePathObject &out);

} // namespace lx
