#pragma once
// The job file as the program opens and saves it: reading a whole file into
// the job and handing what its header carries to the options, the grid, the
// sheet composer, the default object, the marker and the text list; writing
// the job with the program's live values; the backup twin.
//
// A file is read into scratch objects first. Only when the whole file has
// been read does anything change: a refused file leaves the job, the options
// and every other part of the program as they were.
//
// Saves build the file in memory and replace the old one in one rename; a
// job that cannot be stored leaves the old file, is not marked saved, and
// the user is told.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "model/job_file_header.h"

namespace lx {

class ByteWriter;
class TBMJob;

struct TGridValues {
    std::int32_t StepX = 0;
    std::int32_t StepY = 0;
    std::uint8_t Snap = 0;
};

// What the job file asks of the windows and of subsystems that may not be
// there (tools, tests). Each hook is optional; without it the default
// stated here applies.
struct TJobFileHooks {
    // The 70 x 70 preview of the plate. Default: a white picture.
    std::function<QImage(const TBMJob &)> DrawPreview;
    // A preview read from a file. Default: kept in JobPreviewImage.
    std::function<void(const QImage &)> ShowPreview;
    // Device, driver and port of the printer selected in the program.
    // Default: empty names.
    std::function<TPrinterNames()> CurrentPrinterNames;
    // The drawing surface's grid. Default: the options' grid values (the
    // reader sets those in any case).
    std::function<TGridValues()> GridValues;
    std::function<void(const TGridValues &)> SetGrid;
    // Marker block 1 (28 bytes) of the marker object, and the block read
    // from a file. Default: the block of the last loaded job, or one built
    // from the marker options and the plate.
    std::function<QByteArray(const TBMJob &)> MarkerBlock1;
    std::function<void(const QByteArray &)> ReadMarkerBlock1;
    // The installed engraving fonts. Default: the font files of DIR QUVIAN.
    std::function<QStringList()> InstalledEngravingFonts;
    // Whether a TrueType family is present. Default: the system's font matching.
    std::function<bool(const QString &family, QString *drawnAs)> TrueTypeResolves;
    // After a load: fit the plate to the drawing surface.
    std::function<void(const TBMJob &)> FitPlateToScreen;
    // After a load copied job values into the options: the parameter-set
    // label, the options applied to the windows, the kerning menu items, the
    // Mark tool.
    std::function<void(const TBMJob &)> OptionsTakenFromJob;
    // The plate dialog's material colours, for files from V1.5/BUILD194 on.
    std::function<void(std::int16_t materialColor, std::int16_t materialType, bool showCommentHint)>
        LoadMaterialColors;
    // The missing-fonts window, shown modally after a load when
    // ShowMissingFonts is on and a list holds an entry.
    std::function<void(const QStringList &engraving, const QStringList &trueType)> ShowMissingFontsWindow;
};

extern TJobFileHooks JobFileHooks;

// Set by the reader when a barcode object was read; cleared by every load.
extern bool JobHasBarcodes;
// On from start-up; callers that load many jobs in a row switch it off.
extern bool ShowMissingFonts;
// The hidden preview picture of the main window, as the reader left it.
extern QImage JobPreviewImage;
// Marker block 1 of the last loaded job, until the marker object keeps it.
extern QByteArray KeptMarkerBlock1;
// The fonts the last load could not find: "name => replacement".
extern QStringList MissingEngravingFonts;
extern QStringList MissingTrueTypeFonts;

// Reads the file job.FileName into the job. A refused file shows message
// text 5 and changes nothing; FileName stays the path that was opened (the
// path stored in the file is kept in StoredFileName). Returns false on
// refusal; error (when given) receives the reason.
bool LoadFromFile(TBMJob &job, QString *error = nullptr);

// The header, DefaultObject, marker block 1 and the plate's leading fields
// of job.FileName, without a message on refusal.
bool LoadHeaderAndPlate(TBMJob &job, QString *error = nullptr);

// Writes the job to job.FileName in the version of targetTag (empty: the
// current version). Shows the reason and returns false when the job cannot
// be written; the old file then stays as it was.
bool SaveToFile(TBMJob &job, const QString &targetTag, QString *error = nullptr);

// Writes the backup twin (header and objects, current version) beside
// job.FileName with the extension ".bak". FileName is not changed.
bool SaveBackup(TBMJob &job, QString *error = nullptr);

// The backup twin's path for a job file.
QString BackupFileName(const QString &fileName);

// Header fields 1 to 103 of the job for the target, with the program's
// live values; for layout files. storedFileName goes into field 21.
void WriteHeader(ByteWriter &out, TBMJob &job, const QString &targetTag, const QString &storedFileName);

} // namespace lx
