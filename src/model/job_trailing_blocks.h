#pragma once
// The blocks behind the last object record of a job file, in file order:
//   1 print-layout pair (PrinterLayout members 10 and 11)
//   2 Auto-Job data: the values of the job's named fixed texts
//   3 marker block 2 (161 bytes of the marker object)
//   4 barcode and counter block
//   5 PDF part list            (read from build 406 on)
//   6 printer-driver lines     (read from build 406 on, behind "PRINTERREG")
//   7 print-mark pair          (read from build 406 on)
//   8 reserved block
//   9 production data          (read from build 406 on, behind "JobDATA")
// Files of builds 406, 407 and the current one carry all nine blocks, or
// none (the backup twin). Older files end earlier: the reader tests before
// blocks 1, 3 and 4 whether the file has bytes left, and before block 2
// whether its marker stands there. A block whose data end inside a field,
// an Auto-Job block without its end marker, and for the newest versions a
// missing block or bytes behind the last, is a damaged file and refused.
//
// Pure format code: what belongs to objects outside the job (the marker,
// the counter field of the main window, a barcode option) travels in
// TTrailingBlockExtras; the job-file layer applies it.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include "model/job_file_errors.h"

namespace lx {

class ByteReader;
class ByteWriter;
class TBMJob;

inline constexpr int MarkerBlock2Size = 161;
inline constexpr int MarkerBlock2ValueSize = 71; // the values; 90 reserved bytes follow
inline constexpr int PartListEntrySize = 2328;
inline constexpr int ShortPartListEntrySize = 772; // builds 406 and 407
inline constexpr int PartListFillerSize = 1058;
inline constexpr int ReservedBlockSize = 1301;
// A BorderAllowance above this reads as 0.
inline constexpr std::int32_t MaxBorderAllowance = 10000;

// Block 4. Reading fills the values the file has: a file that ends before
// the start value gives a start value of 1 and no check-box state; one that
// ends before the check box clears it.
struct TCounterBlock {
    std::optional<std::uint8_t> StretchAlways;    // BARCODEMODUL STRETCHALWAYS
    std::optional<std::int32_t> StartWith;        // the counter field's start value
    std::optional<std::uint8_t> RefreshStartWith; // "Aktualisierung nach Ausgabe"

    bool operator==(const TCounterBlock &) const = default;
};

struct TTrailingBlockExtras {
    // Marker block 2. Writing: the 161 bytes (a shorter block is filled up
    // with zeros). Reading: empty when the file has no block 2, the 71 value
    // bytes when it ends behind them, else all 161 bytes.
    QByteArray MarkerBlock2;
    // Writing: a missing value is written as 1, 1 and 0.
    TCounterBlock Counter;
};

// When bytes are left, reads 256 bytes; when they are the short string
// marker and bytes are still left behind it, returns true with the reader
// behind the marker. Otherwise the reader goes back and the result is false.
bool FindBlockMarker(ByteReader &in, const QString &marker);

// Whether blocks 1 and 2 stand at the reader's place (the print-layout pair
// followed by the Auto-Job marker); the reader stays where it is.
bool TrailingBlocksBeginHere(ByteReader &in);

// Block 2. Named fixed texts: data headers after the plate with text flag 1
// (fixed text) whose Name is neither empty nor "-".
void WriteAutoJobData(ByteWriter &out, const TBMJob &job);
// Reads from behind "#STARTAJDATA" up to the end marker; each entry goes to
// the first object after the plate with that name. Data that end before the
// end marker throw JobFileFormatError.
void ReadAutoJobData(ByteReader &in, TBMJob &job);

void WriteCounterBlock(ByteWriter &out, const TCounterBlock &counter);
TCounterBlock ReadCounterBlock(ByteReader &in);

// Block 5. Entries are written in full for every version except builds 406
// and 407, whose entries end after Quantity.
void WritePartListBlock(ByteWriter &out, const TBMJob &job, int version);
void ReadPartListBlock(ByteReader &in, TBMJob &job, int version);

// Block 6.
void WritePrinterRegistry(ByteWriter &out, const TBMJob &job);
// Takes the place of PrinterDriverSettings; a missing marker throws
// JobFileFormatError.
void ReadPrinterRegistry(ByteReader &in, TBMJob &job);

// Block 9; storedFileName goes into the "PA#" line.
void WriteJobData(ByteWriter &out, const TBMJob &job, const QString &storedFileName);
// A missing marker throws JobFileFormatError. The "PA#" path goes to
// JobDataFileName: FileName stays the path the job was opened from.
void ReadJobData(ByteReader &in, TBMJob &job);
// The text of block 9 split into its values (for ReadJobData and tests).
void ApplyJobDataText(const QString &text, TBMJob &job);

// All nine blocks for the version.
void WriteTrailingBlocks(ByteWriter &out, const TBMJob &job, const TTrailingBlockExtras &extras,
                         const QString &storedFileName, int version);
// Reads what the file has of them; blocks 5 to 9 only in files of builds
// 406, 407 and the current one, which must then end exactly behind block 9.
// Does not reconcile the part list.
void ReadTrailingBlocks(ByteReader &in, TBMJob &job, TTrailingBlockExtras &extras, int version);

} // namespace lx
