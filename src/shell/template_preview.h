#pragma once
// What the matrix-template dialog shows of a template loaded into a job:
// sheet and plate sizes, material and colour names, how many plate copies
// fit across and down the sheet, and a scaled picture of the sheet with
// every copy (turned by the layout kind).
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

namespace lx {

class TBMJob;
class TMaterialDatabase;

// The largest n with n * plate + (n - 1) * gap <= available; 0 when not even
// one fits or the plate has no length.
int CopiesAlong(std::int32_t available, std::int32_t plate, std::int32_t gap);

struct TTemplateInfo {
    QString PageSize;  // sheet height x width
    QString LabelSize; // plate width x height
    QString Material;
    QString Color;
    int Across = 0;
    int Down = 0;
};

TTemplateInfo ReadTemplateInfo(const TBMJob &job, const TMaterialDatabase &db, const QString &lengthFormat);

// The preview box: grey, with the sheet in cream and the copies in the
// job's surface colour, centred and fitted; kinds 3, 4 and 5 turn the sheet
// by 90, 180 and 270 degrees. With the multi-matrix switch the box is fitted
// to the multi-matrix sheet, drawn in cream, and the sheet is drawn once per
// free position or grid place. Plain grey for a sheet without size, or when
// failed is set.
QImage DrawTemplatePreview(const TBMJob &job, QSize box, bool failed = false);

} // namespace lx
