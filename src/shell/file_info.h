#pragma once
// What the plate and file information bars of the main window show for a job.
#include <QString>

namespace lx {

class TBMJob;

struct TFileInfoTexts {
    QString plateSize;       // "w*h unit" in the display unit and number format
    QString lines;
    QString columns;
    QString multipleEngrave; // text 58 or 59
    QString fileName;        // without folder
    QString material;        // job-info line 5, or text 169
    QString materialComment; // line 4
    QString materialComment2; // line 6
    bool showAdditionalComment = false;
    bool passwordLocked = false;
    // False while the job is locked for printing only.
    bool textListEnabled = true;
};

// lengthFormat: "0.00" style, the number of digits after the point.
QString FormatLength(double value, const QString &lengthFormat);

TFileInfoTexts FileInfoTexts(const TBMJob &job, const QString &lengthFormat);

} // namespace lx
