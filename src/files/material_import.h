#pragma once
// The colour file "KVLD_MATERIAL.ini" of the material database, made from
// the first sheet of a workbook (.xlsx or .xls): row 0 is a header; every
// later row with a first cell gives the section of that name with Name,
// SurfaceType, SurfaceBmpName, SurfaceColor, CoreColor, Comment, Comment2,
// Comment3 from the next eight cells and ShowHint "1" for exactly "ja" in
// the tenth; General Num counts them. Other keys of a section stay.
//
// The sheet is read and checked before anything is written, and the file
// is written once, so a failure leaves it as it was.
#include <QString>

#include <optional>

namespace lx {

class TMaterialDatabase;

// The colour file the import writes, in db's Material folder.
QString ImportedColorFilePath(const TMaterialDatabase &db);

// Imports workbook; the number of sections written, or none with the
// message for the user in *message (an unreadable workbook, a row whose
// first cell cannot name a section or whose picture leads out of the
// Material folder, a file that cannot be written).
std::optional<int> ImportMaterialWorkbook(const TMaterialDatabase &db, const QString &workbook, QString *message);

} // namespace lx
