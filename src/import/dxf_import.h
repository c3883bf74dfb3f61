#pragma once
// Drawings in the ASCII exchange format (DXF), read through dxflib. Each
// line, polyline, arc, circle, solid and hatch becomes one polyline object;
// a TEXT becomes an engraving-font text group. Coordinates become model
// units (100 or, with the inch system, 2540 per drawing unit), y is
// mirrored, and with $EXTMIN in the header the drawing's lower-left extent
// sits on the plate's lower-left corner. INSERTs draw their block's
// entities moved, scaled and turned. Other entities are passed over.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/bm_object.h"

namespace lx {

struct TDxfImportSettings {
    double UnitFactor = 100;       // model units per drawing unit
    std::int32_t PlateHeight = 0;  // y of the lower plate edge, for $EXTMIN
    std::int32_t FirstGroup = 1;   // the job's next free group, for the texts
    // The font of texts taller than 4 mm; empty: they keep the default font.
    QString LargeTextFont = QStringLiteral("UNIVRS55.QV2");
};

struct TDxfImport {
    std::vector<std::unique_ptr<TBMObject>> Objects; // every one marked
    std::vector<std::int32_t> TextGroups;            // to be laid out once in the job
};

// Reads the whole drawing. Nothing is returned for a bad file: a value that
// is not a number, a file that ends inside an entity, a block that inserts
// itself, or coordinates beyond the model's range throw ImportFileError
// with the line (OffsetIsLine).
TDxfImport ReadDxfDrawing(const QByteArray &dxf, const TBMObject &defaults, const TDxfImportSettings &settings);

// The file as dxflib is handed it: each count of items that dxflib takes
// memory for before reading them (a polyline's vertices, a spline's knots
// and control points, ...) written down to the items its entity carries,
// where it asks for more; every other byte and every line as it was. Throws
// ImportFileError for a damaged file as ReadDxfDrawing does.
QByteArray DxfWithBoundedCounts(const QByteArray &dxf);

// The factor for the program's measuring system (PROGRAM MSYSTEM 3: inch).
double DxfUnitFactor();

// A drawing's file at most: the import of a real one peaks at about 20
// times its size.
inline constexpr qint64 kDxfMaxFileBytes = qint64(256) << 20;

// The main window's import: the drawing into CurrentJob as one marked
// group, with an undo step. False when nothing was added (the message
// naming the file was shown; the job is as it was). A pipe, a device or a
// file over kDxfMaxFileBytes is refused before it is read.
bool ImportDxfFile(const QString &fileName);

} // namespace lx
