#pragma once
// A placeable Windows metafile (the 22-byte header with the key 0x9AC6CDD7)
// read record by record into drawing objects: lines, polylines, polygons,
// circles, rectangles, TrueType text groups and pictures. The mapping knows
// the window origin and the SaveDC stack only, and does not turn y round:
// a point (x, y) relative to the origin becomes
// (round(sx * x * 2540 / inch) + px, round(sy * y * 2540 / inch) + py).
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/bm_object.h"

namespace lx {

class ProgressReporter;

struct TMetafileVectorSettings {
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    std::int32_t PositionX = 0;
    std::int32_t PositionY = 0;
    std::int32_t FirstGroup = 1; // the job's next free group number, for the texts
    // Its position follows the records read; its Cancel stops the reading.
    ProgressReporter *Progress = nullptr;
};

struct TMetafileVectors {
    bool Placeable = false; // the key was there; otherwise nothing was read
    bool Cancelled = false; // the progress' Cancel stopped it; nothing was kept
    std::vector<std::unique_ptr<TBMObject>> Objects; // every one marked
    std::vector<std::int32_t> TextGroups;            // for their layout
};

// The placeable header's size in model units (bounding box / units per
// inch * 2540). False without the key or with 0 units per inch.
bool PlaceableMetafileSize(const QByteArray &metafile, std::int32_t &width, std::int32_t &height);

// The records of a metafile (placeable or not) against what one import may
// take: records, and the points their polylines and polygons carry.
// ImportFileError (OverBudget, at the record's offset) beyond; no
// allocation grows with the file before this check.
void CheckMetafileBudget(const QByteArray &metafile);
inline constexpr std::int64_t kMetafileMaxRecords = 1 << 18;

// Reads every record. A record ending past the file, a bitmap whose sizes
// point past its record or one too large throws ImportFileError with the
// byte offset of the record; nothing is returned then.
TMetafileVectors ReadMetafileVectors(const QByteArray &metafile, const TBMObject &defaults,
                                     const TMetafileVectorSettings &settings);

// The checks of a device-independent bitmap before anything decodes it:
// header, colours and rows inside the data, at most 64 megapixels.
// ImportFileError otherwise; returns where the pixels start.
std::int64_t CheckDib(const QByteArray &dib, std::int64_t offsetForErrors);

// A device-independent bitmap (header, colours, pixels) as an image, through
// a BMP file header put in front. 1-bit pictures: a set pixel is white.
// Null for a header it cannot take; ImportFileError for sizes that point
// past the data or beyond the picture cap.
QImage DecodeDib(const QByteArray &dib, std::int64_t offsetForErrors);

} // namespace lx
