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
// Saves write the file through a small buffer into a temporary file that
// replaces the old one in one rename; a job that cannot be stored leaves the
// old file, is not marked saved, and the user is told.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/job_file_format.h"
#include "platform/user_file_read.h"

namespace lx {

class ByteReader;
class ByteWriter;
class TBMJob;
class TBMObject;

struct TGridValues {
    std::int32_t StepX = 0;
    std::int32_t StepY = 0;
    std::uint8_t Snap = 0;
};

// The main window's counter field: the start value as typed and the check
// box "Aktualisierung nach Ausgabe".
struct TCounterField {
    QString StartWith = QStringLiteral("1");
    bool RefreshAfterOutput = false;

    bool operator==(const TCounterField &) const = default;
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
    // Marker block 2 (161 bytes), and the block read from a file (71 or
    // 161 bytes). Default: the block of the last loaded job, or one built
    // from the marker options.
    std::function<QByteArray()> MarkerBlock2;
    std::function<void(const QByteArray &)> ReadMarkerBlock2;
    // The main window's counter field. Default: KeptCounterField.
    std::function<TCounterField()> CounterField;
    std::function<void(const TCounterField &)> SetCounterField;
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
    // The main window's file information, after a layout file was written.
    std::function<void()> UpdateFileInfo;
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
// Marker blocks 1 and 2 of the last loaded job, until the marker object
// keeps them.
extern QByteArray KeptMarkerBlock1;
extern QByteArray KeptMarkerBlock2;
// The counter field, until the main window keeps it.
extern TCounterField KeptCounterField;
// The fonts the last load could not find: "name => replacement".
extern QStringList MissingEngravingFonts;
extern QStringList MissingTrueTypeFonts;

// Far beyond any job; the reader takes a file piece by piece, so the limit
// only keeps out what cannot be one.
inline constexpr qint64 MaxJobFileBytes = 2ll * 1024 * 1024 * 1024;

// Reads the job file at path into scratch objects made from base and
// baseDefault, piece by piece as the parse goes on; nothing else changes.
// Null with the reason when the file is refused: problem (when given) says
// whether the reader refused it unread (a pipe, a device, a file larger
// than MaxJobFileBytes: reason is then the user's message naming it).
std::unique_ptr<TJobFileContent> ReadJobFileAt(const QString &path, const TBMJob &base, const TBMObject &baseDefault,
                                               const TJobFileReadSettings &settings, QString &reason,
                                               UserFileProblem *problem = nullptr);

// A message of the job, layout and symbol files in the user's language; the
// English words stand in where no language file is loaded (tools, tests).
QString FileMessageText(int number, const char16_t *english);
// The reader's refusal of a file (user_file_read.h) as the user is told it;
// in English where no language file is loaded.
QString FileRefusalMessage(const QString &path, UserFileProblem problem, const QString &reason, qint64 maxBytes);

// Reads the file job.FileName into the job. A refused file shows message
// text 5 and changes nothing; FileName stays the path that was opened (the
// paths stored in the file are kept in StoredFileName and JobDataFileName). Returns false on
// refusal; error (when given) receives the reason.
bool LoadFromFile(TBMJob &job, QString *error = nullptr);

// A job that replaces what the job held: path is read first; a refused file
// shows message text 5 and leaves the job as it was (its file name too).
// Read, the job is emptied (TBMJob::Clear, a new undo history for the
// current job) and takes the file as LoadFromFile does.
bool ReplaceFromFile(TBMJob &job, const QString &path, QString *error = nullptr);

// The header, DefaultObject, marker block 1 and the plate's leading fields
// of job.FileName, without a message on refusal.
bool LoadHeaderAndPlate(TBMJob &job, QString *error = nullptr);

// The same into job (FileName := path) without touching the program's
// globals: the default object, options and sheet values stay as they are.
// problem tells a file the reader refused (a pipe, too large) from a
// damaged one (None).
bool ReadHeaderAndPlate(const QString &path, TBMJob &job, QString *error = nullptr,
                        UserFileProblem *problem = nullptr);

// The text-table block of a job file, read without touching the current
// job, the text lists or the options; none with the reason when the file
// is refused.
std::optional<TTextTableBlock> ReadJobTextTable(const QString &path, QString *error = nullptr);

// Writes the job to job.FileName in the version of targetTag (empty: the
// current version). Shows the reason and returns false when the job cannot
// be written; the old file then stays as it was.
bool SaveToFile(TBMJob &job, const QString &targetTag, QString *error = nullptr);

// A digest of the job as a save writes it, with its text list and sheet
// values, without the preview, the marker's blocks, other live values and
// what only the display changes (marks, drawn boxes, column widths): equal
// digests, an unchanged job. Empty when the job cannot be written.
QByteArray JobContentDigest(const TBMJob &job);

// Writes the backup twin (header and objects, current version) beside
// job.FileName with the extension ".bak". FileName is not changed.
bool SaveBackup(TBMJob &job, QString *error = nullptr);

// The backup twin's path for a job file.
QString BackupFileName(const QString &fileName);

// Header fields 1 to 103 of the job for the target, with the program's
// live values. storedFileName goes into field 21.
void WriteHeader(ByteWriter &out, TBMJob &job, const QString &targetTag, const QString &storedFileName);

// The machine values every object record carries, as a save takes them
// from the options.
TMachineGroupValues MachineValuesForSave(const TBMJob &job);

// Object records as a job load reads them: checked against the configured
// machines, missing engraving fonts replaced; the options stay as they
// are. For symbol files. Throws JobFileFormatError for records that do not
// fit the data; objects holds nothing then.
void ReadObjectRecordsForProgram(ByteReader &in, int version, std::int32_t count,
                                 std::vector<std::unique_ptr<TBMObject>> &objects);

// Reads the job file source and writes it as target in the version of
// targetTag through a job of its own: the open job, the options and the
// rest of the program stay as they are, and the file keeps what its header
// and blocks carry (preview, grid, text table, marker, counter values).
// No message box: the reason of a failure goes to error. A refused source
// writes nothing; a target that cannot be written stays as it was.
enum class ConvertOutcome { Converted, SourceRefused, TargetNotWritten };
ConvertOutcome ConvertJobFile(const QString &source, const QString &target, const QString &targetTag,
                              QString *error = nullptr);

} // namespace lx
