#pragma once
// One drawing object's record in job and symbol files: the fields in file
// order, each from the version that added it, in the layout of the version
// read or written. Pure format code: the program options that the record
// carries travel in TMachineGroupValues, and the steps that need the
// installed fonts are handed in by the caller.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/job_file_errors.h"

namespace lx {

class ByteReader;
class ByteWriter;
class TBMObject;

// The machine settings every record carries (program options).
struct TMachineGroupValues {
    std::int32_t DefaultIndex = 1; // MACHINE DEFAULTINDEX, 1-based
    std::int32_t XOrigin = 0;      // PROGRAM XORIGIN
    std::int32_t YOrigin = 0;      // PROGRAM YORIGIN
    std::int32_t SXPos = 0;        // PROGRAM SXPOS
    std::int32_t SYPos = 0;        // PROGRAM SYPOS
    std::uint8_t UseST = 0;        // PROGRAM USEST
    std::uint8_t UseAutoZ = 0;     // PROGRAM USEAUTOZ, the job's UseAutoZ on reading
    std::uint8_t UseViceCorr = 0;
    std::uint8_t UseRotaryUnit = 0;
    std::uint8_t UseInsideRingMode = 0;
    std::uint8_t MachineBufferedMultiple = 0; // PROGRAM MACHINEBUFFEREDMULTIPLE
    std::uint8_t VertCondensing = 0;          // PROGRAM VERTCONDENSING
    std::int32_t RotaryRadius = 0;

    bool operator==(const TMachineGroupValues &) const = default;
};

// What a stored machine index is checked against: the configured machines.
struct TMachineSize {
    bool Active = false;
    std::int32_t XSize = 0;
    std::int32_t YSize = 0;
};

// Applies one record's machine group to the values in force: a stored index
// of an active machine becomes current, an inactive one leaves the current
// index, any other number selects machine 1; a vice position beyond the
// current machine's size becomes 0.
void ApplyMachineGroup(const TMachineGroupValues &stored, const std::vector<TMachineSize> &machines,
                       TMachineGroupValues &inForce);

struct ObjectRecordReadContext {
    int Version = 0;                        // position of the file's tag
    std::vector<TMachineSize> Machines;     // the configured machines
    TMachineGroupValues Machine;            // the options as the records leave them
    bool MachineGroupRead = false;          // a record carried the machine group
    bool HasBarcodes = false;               // a barcode object was read
    // Runs after each record of a character or fixed-text header (fonts).
    std::function<void(TBMObject &)> ReplaceMissingFonts;
    // Short one-line texts read lately, by their units: the characters of
    // a job repeat their letters, and a record that holds the same line
    // shares the list instead of making its own.
    std::array<QStringList, 64> RecentLines;
};

// Writes the record in the shape of the version. Throws JobFileWriteError
// when a count or value does not fit its field.
void WriteObjectRecord(ByteWriter &out, const TBMObject &object, int version,
                       const TMachineGroupValues &machine);

// Reads one record into the object: lines, quantities, points and links are
// appended; fields the version lacks take their "absent" values. Counts and
// sizes are checked against the bytes left before anything is allocated.
// Throws JobFileFormatError for a record that does not fit the data.
void ReadObjectRecord(ByteReader &in, TBMObject &object, ObjectRecordReadContext &context);

// Fields Marked to Size only (the plate's leading fields).
void ReadObjectRecordHead(ByteReader &in, TBMObject &object);

// Fewest bytes a record of the version can take.
int MinimumObjectRecordSize(int version);
// The bytes of an extension block whose values are all at their defaults.
const QByteArray &DefaultExtensionBlock();

// A PDF object's part-list position ("N" or "N#k") as the record stores it:
// N, or N + 10000 when a sub-number follows; -1 (9999 with "#") when N is
// not a number. The sub-number is -1 when not a number, 0 without "#".
struct TPartPositionCode {
    std::int32_t Number = -1;
    std::int32_t SubNumber = 0;
};
TPartPositionCode EncodePartPosition(const QString &position);
// Empty for a number <= 0; from 10000 on "N#kk" with at least two digits.
QString DecodePartPosition(std::int32_t number, std::int32_t subNumber);

} // namespace lx
