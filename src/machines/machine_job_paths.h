#pragma once
// From the objects of the current job to the path objects the machine
// writer takes: the objects' own, group and output-orientation transforms,
// the stretch of engraving-font characters, barcodes encoded into paths;
// and turning the job by 90 degrees for a machine whose travel it only
// fits that way, and back.
#include <cstdint>
#include <functional>
#include <vector>

#include "machines/bitmap_engraving.h"
#include "machines/machine_path_writer.h"

namespace lx {

class TBMJob;
class TBMObject;

// What the transform of one send needs besides the objects.
struct MachinePathContext {
    std::uint8_t Orientation = 0; // output orientation 0..5 of the job
    std::int32_t SheetWidth = 0;  // sheet of the composer, for the orientation
    std::int32_t SheetHeight = 0;
    bool JobTurned = false;       // the job is turned for output
    bool BarcodesAsPaths = true;  // barcodes engraved as paths
    bool PicturesAsRaster = true; // pictures engraved as raster lines
    std::uint8_t BarcodeEngraveMode = 1; // 2: a barcode also as raster lines
    RasterLineSettings RasterLines;
};

// Point (x, y) of the sheet under output orientation 0..5: 1 mirrored in
// X, 2 mirrored in Y, 3 (x, y) -> (y, H - x), 4 turned by 180 degrees,
// 5 (x, y) -> (W - y, x).
TPolyPoint OrientPoint(TPolyPoint p, std::uint8_t orientation, std::int32_t width, std::int32_t height);

// The path objects of job objects first..last (inclusive) with an
// engraving mode, in order. Objects of a kind that has no paths are
// reported through unsupported (with their index) and left out; pictures
// and rastered barcodes come as raster entries (MachineRasterOfObject).
std::vector<MachinePathObject> MachinePathsOfObjects(TBMJob &job, int first, int last, const MachinePathContext &context,
                                                     const std::function<void(int index)> &unsupported = {});

// One object's path object (points transformed); false when the object
// gives no path.
bool MachinePathOfObject(const TBMJob &job, const TBMObject &object, const MachinePathContext &context,
                         MachinePathObject &out);

// Every object but the plate turned by 90 degrees on a plate of height H:
// (x, y) -> (H - y, x) for points, bounds, anchor and centre, scales
// swapped. TurnJobBack undoes it exactly (integer arithmetic).
void TurnJobForOutput(TBMJob &job);
void TurnJobBack(TBMJob &job);

// The plate against the machine travel (tx, ty).
enum class PlateFit { Fits, TurnAndSplit, Split };
PlateFit ClassifyPlateSize(std::int32_t width, std::int32_t height, std::int32_t tx, std::int32_t ty);

} // namespace lx
