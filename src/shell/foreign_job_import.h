#pragma once
// Job files of an outside engraving program (*.job): a line-oriented text
// file from which the plate size and rotation and, for each text, one
// engraving-font text of the current job (a data header with one object
// per character) are taken. The foreign fonts map onto three of the
// program's engraving fonts; graphics and tool data are not read.
#include <QByteArray>
#include <QString>

namespace lx {

class TBMJob;
class TBMObject;

// The most characters one imported text collects.
inline constexpr int ForeignTextMaxCharacters = 300;

struct TForeignImportResult {
    // The lines containing "1." and then "1.00" were found; without them
    // nothing was imported.
    bool MarkersFound = false;
    int TextsImported = 0;
    // A field that is not a number ended the import there; the texts
    // completed before stay in the job.
    QString ConversionError;
    // The file was refused unread (missing, a pipe or a device, larger than
    // MaxForeignJobBytes): the message naming it.
    QString Refusal;
};

// Far beyond any such file, which holds a plate and its texts.
inline constexpr qint64 MaxForeignJobBytes = 64ll * 1024 * 1024;

// Adds the plate size and the texts of the foreign file to job, each text
// starting as a copy of defaultObject. The job is expected cleared.
TForeignImportResult ImportForeignJobData(TBMJob &job, const QByteArray &data, const TBMObject &defaultObject);
// The same for a file; a file that cannot be read imports nothing and says
// why in Refusal.
TForeignImportResult ImportForeignJob(TBMJob &job, const QString &path, const TBMObject &defaultObject);

// The engraving font that stands in for a foreign font name.
QString ForeignFontFile(const QByteArray &foreignFontName);

} // namespace lx
