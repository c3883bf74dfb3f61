#pragma once
// A whole job file in memory: header, DefaultObject record, marker block 1,
// object count, object records and the blocks after them. Reading goes into
// scratch objects that start from the caller's values, so a refused file
// changes nothing; the job-file layer applies the result afterwards.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/job_file_errors.h"
#include "model/job_file_header.h"
#include "model/job_trailing_blocks.h"
#include "model/object_record.h"

namespace lx {

class ByteWriter;

// What the writer takes from outside the job (the program's live state).
struct TJobFileSources {
    TJobHeaderExtras Header;       // preview, sheet fields, grid, measuring system, text table, printer names, marker block 1
    QString StoredFileName;        // field 21: the path being written
    TMachineGroupValues Machine;   // written into every record
    const TBMObject *DefaultObject = nullptr; // null: a fresh default object
    TTrailingBlockExtras Trailing; // marker block 2 and the counter block
};

// Header fields 1 to 103 (the DefaultObject record and marker block 1
// included) for the version.
void WriteJobFileHeader(ByteWriter &out, const TBMJob &job, const TJobFileSources &sources, int version);

// The whole file. withTrailingBlocks is false for the backup twin, which
// ends after its last record. Throws JobFileWriteError when the job cannot
// be stored in that version.
QByteArray WriteJobFile(const TBMJob &job, const TJobFileSources &sources, int version, bool withTrailingBlocks);
// The same bytes into out (which may hand them on to a file as they come).
void WriteJobFile(ByteWriter &out, const TBMJob &job, const TJobFileSources &sources, int version,
                  bool withTrailingBlocks);

struct TJobFileReadSettings {
    std::uint8_t DefaultKerning = 0;      // OBJDEF KERNING, for files without field 51
    std::vector<TMachineSize> Machines;   // the configured machines
    TMachineGroupValues Machine;          // the options in force before reading
    std::function<void(TBMObject &)> ReplaceMissingFonts;
    bool HeaderAndPlateOnly = false;      // header, DefaultObject, marker block 1, plate head
};

// The result of a read: scratch objects that hold what the file says.
class TJobFileContent {
public:
    TJobFileContent() = default;
    TJobFileContent(const TJobFileContent &) = delete;
    TJobFileContent &operator=(const TJobFileContent &) = delete;

    TBMJob Job;                 // file fields, the plate and the objects read
    TBMObject DefaultObject;
    TJobHeaderExtras Header;
    int Version = 0;
    int PreviewSize = 0;        // 0 for files without a preview
    TMachineGroupValues Machine; // the machine options as the records leave them
    bool MachineGroupRead = false;
    bool HasBarcodes = false;
    TTrailingBlockExtras Trailing; // what the file had of marker block 2 and the counter block
};

// Reads a whole file. The scratch job starts with base's file fields and a
// copy of its plate; the scratch default object with a copy of
// baseDefaultObject. A whole read ends with the reconciliation of the part
// list. Throws JobFileFormatError for a file it refuses; base is never
// changed.
std::unique_ptr<TJobFileContent> ReadJobFile(const QByteArray &data, const TBMJob &base,
                                             const TBMObject &baseDefaultObject,
                                             const TJobFileReadSettings &settings);
// The same from readers that open gives, each at the file's first byte (a
// second try with the other preview size reads from the start again).
using JobFileOpener = std::function<std::unique_ptr<ByteReader>()>;
std::unique_ptr<TJobFileContent> ReadJobFile(const JobFileOpener &open, const TBMJob &base,
                                             const TBMObject &baseDefaultObject,
                                             const TJobFileReadSettings &settings);

} // namespace lx
