#pragma once
// The picture of a variable graphic field, taken from a file named with or
// without its extension. The kinds are tried in the order BMP, JPG, WMF;
// extensions compare without regard to case. A name that matches nothing,
// or a file that does not decode, gives the error picture "Fehler.jpg" of
// the program folder (option USEGRAPGICERRORBITMAP), else a 10 x 10 blank.
// Metafiles are rastered at WMFRESOLUTION times their size; with
// IMPORTWMFASBMP off they come into the current job as vectors instead.
#include <QString>

class QImage;

namespace lx {

// Fills bitmap; true in every case (a missing picture is no error).
bool LoadVariableFieldPicture(const QString &fileName, QImage &bitmap);

// What was loaded, for callers that care.
enum class VariablePictureKind { Bmp, Jpg, Wmf, ErrorPicture, Blank };
VariablePictureKind LoadVariableFieldPictureKind(const QString &fileName, QImage &bitmap);

} // namespace lx
