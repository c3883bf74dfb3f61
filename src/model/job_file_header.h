#pragma once
// The header of a job file: magic, version tag, preview and the header
// fields with their version gates, plus the two blocks that stand inside it
// (printer and text table). Pure format code: what the header carries for
// the sheet composer, the grid, the options and the text list is read into
// and written from TJobHeaderExtras; the job-file layer applies it.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

#include "model/job_file_errors.h"

namespace lx {

class ByteReader;
class ByteWriter;
class TBMJob;

// The text-table block: rows x columns wide strings, column by column.
struct TTextTableBlock {
    std::int32_t Rows = 0;
    std::int32_t Columns = 0;
    QStringList Cells; // Rows * Columns entries; cell (c, r) at c * Rows + r

    QString Cell(int column, int row) const;
    bool operator==(const TTextTableBlock &) const = default;
};

// The form the backup twin writes: 2 x 2 with "1" in (0, 1) and "1/A" in (1, 0).
TTextTableBlock ShortTextTableBlock();

// Device, driver and port of the printer selected when the file was written;
// for information only.
struct TPrinterNames {
    QString Device;
    QString Driver;
    QString Port;
};

inline constexpr int PreviewSize = 70;      // what the writer writes
inline constexpr int WidePreviewSize = 86;  // what some files carry
inline constexpr int MarkerBlock1Size = 28;
inline constexpr int DevModeWideSize = 220;
inline constexpr int DevModeAnsiSize = 156;
inline constexpr int DriverDataAreaSize = 50000;
inline constexpr int PrinterBlockNamesSize = 3 * 251;

// What the header carries beyond the job's own fields.
struct TJobHeaderExtras {
    // Header fields 4 to 14 in file order: sheet composer members
    // 3, 4, 1, 2, 5, 6, 7, 10, 11, 12, 13.
    std::array<std::int32_t, 11> SheetFields{};
    bool SheetColumnsRowsPresent = true; // fields 9 and 10 (absent: the composer takes 1 and 1)
    std::int32_t GridX = 0;
    std::int32_t GridY = 0;
    std::uint8_t GridOn = 0;
    std::uint8_t MeasuringSystem = 0;    // field 34, PROGRAM MSYSTEM
    bool MaterialPresent = false;        // fields 27 and 28
    QImage Preview;                      // null for a file without one
    bool TextTablePresent = false;
    TTextTableBlock TextTable;
    TPrinterNames PrinterNames;          // for information only
    QByteArray MarkerBlock1;             // 28 bytes; empty in files without it
};

// True when the tag is one of the known ones; a zero-length tag is first
// replaced by "LUDEX/BM3.0/BUILD-405".
bool CheckVersionTag(TBMJob &job);

// Reads magic and tag (fields 1 and 2) and returns the version position.
// A tag with length byte 0 is taken from the 21 characters behind it.
// Throws JobFileFormatError for a wrong magic or an unknown tag.
int ReadJobTag(ByteReader &in, TBMJob &job);

// The preview size a file's stored name suggests: 70 when the name at byte
// 19916 ends in .QXF, .TLF, .TMP, .LQT or .BAK, else 86. Reads from there.
int GuessPreviewSize(ByteReader &file);
// The other of the two sizes.
inline int OtherPreviewSize(int n) { return n == PreviewSize ? WidePreviewSize : PreviewSize; }

// Fields 3 to 101 of the version. Fields the version lacks take their
// "absent" values; defaultKerning is what field 51 takes then.
void ReadJobHeaderFields(ByteReader &in, TBMJob &job, TJobHeaderExtras &extras, int version, int previewSize,
                         std::uint8_t defaultKerning);

// Fields 1 to 101 for the version, the job's fields and the extras.
// storedFileName goes into field 21.
void WriteJobHeaderFields(ByteWriter &out, const TBMJob &job, const TJobHeaderExtras &extras, int version,
                          const QString &storedFileName);

// The printer block (field 68).
void WritePrinterBlock(ByteWriter &out, const QByteArray &printerChoice, const TPrinterNames &names);
// Reads the block into a cleared PrinterChoice; dmDriverExtra beyond the
// driver-data area is refused. The names, for information, go to names.
void ReadPrinterBlock(ByteReader &in, QByteArray &printerChoice, TPrinterNames *names = nullptr);
// The 156-byte ANSI device mode built from PrinterChoice, then 30000 bytes
// of driver data (50156 bytes).
QByteArray GetPrinterDevMode(const QByteArray &printerChoice);

// The text-table block (field 69).
void WriteTextTableBlock(ByteWriter &out, const TTextTableBlock &table);
TTextTableBlock ReadTextTableBlock(ByteReader &in);

// Copies every job field that the job file carries (header fields, the
// values the records set, the blocks after the objects) from one job to
// another.
void CopyJobFileFields(const TBMJob &from, TBMJob &to);

} // namespace lx
