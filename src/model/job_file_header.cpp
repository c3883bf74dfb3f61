/*
 * Converts between the header bytes of a job file and the fields of a job plus its header extras.
 * ReadJobTag comes before the fields: the version it returns decides which of them
 * ReadJobHeaderFields expects, and GuessPreviewSize supplies the picture size, which no field
 * states. WriteJobHeaderFields puts out the same sequence, so both must change together; no field
 * carries a marker, and one missed read shifts all that follow. Printer settings are wide in the
 * job and ANSI in the file, and the printer-block functions convert them. Counts from the file are
 * checked against the bytes left before memory is reserved.
 */
#include "model/job_file_header.h"

#include <cstring>
#include <limits>
#include <string>

#include "model/bm_job.h"
#include "model/job_file_versions.h"
#include "model/windows_color.h"
#include "platform/byte_stream.h"
#include "platform/code_page.h"

namespace lx {

namespace {

using namespace JobVersion;

// The position named is where the reader stands now; for a bad count that is just behind it.
// ReadJobFile catches this exception and may try again with the other preview size.
[[noreturn]] void Refuse(const ByteReader &in, const std::string &what)
{
    throw JobFileFormatError(what + " at byte " + std::to_string(in.pos()));
}

// Where field 21 (the stored file name) stands when the preview is 70 x 70.
constexpr qsizetype StoredNameOffset70 = 260 + PreviewSize * PreviewSize * 4 + 56;

// The dot counts only behind the last separator of either kind: "C:\jobs.old\part" has its dot at
// 7 and its last slash at 11, so the result is empty; "part.qxf" gives ".qxf", dot included.
QString FileExtension(const QString &name)
{
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? name.mid(dot) : QString();
}

// Pixels stand row by row, 4 bytes each, without padding. An empty size gives a null image and
// takes no bytes, which is how a job without a background picture is stored.
QImage ReadColourImage(ByteReader &in, int w, int h, const char *what)
{
    if (w <= 0 || h <= 0)
        return {};
    // Computed in 64 bits: 65535 x 65535 pixels make 17,179,344,900 bytes, beyond a 32-bit int.
    // The test stands before the QImage, so a damaged size never allocates the memory.
    if (qint64(w) * h * 4 > in.remaining())
        Refuse(in, std::string(what) + " of " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels needs more bytes than the file holds");
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        Refuse(in, std::string("no memory for the ") + what);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = RgbFromColor(in.i32());
    }
    return image;
}

// Writes the pixels without their size: the caller has to write it first, or it has to be fixed as
// for the preview.
void WriteColourPixels(ByteWriter &out, const QImage &image)
{
    // A scan line can be read as QRgb values only in a 32-bit format, and the picture may come in
    // another one.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            out.i32(ColorFromRgb(line[x]));
    }
}

// A 16-bit count, then 256 bytes for each line whatever its length: 300 lines need 76,800 bytes.
QStringList ReadStringList(ByteReader &in, const char *what)
{
    const std::uint16_t count = in.u16();
    if (qint64(count) * 256 > in.remaining())
        Refuse(in, std::string(what) + ": " + std::to_string(count) + " lines need more bytes than the file holds");
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(in.shortString());
    return list;
}

// The count field has 16 bits, so 65,535 lines fit and 65,536 are refused instead of being cut.
void WriteStringList(ByteWriter &out, const QStringList &list, const char *what)
{
    if (list.size() > std::numeric_limits<std::uint16_t>::max())
        throw JobFileWriteError(std::string(what) + ": more lines than the file can hold");
    out.stringList(list);
}

// ---- printer block ----

// Offsets in the wide device mode (220 bytes) and the ANSI one (156 bytes).
// dmFields is followed by the 13 16-bit members, dmLogPixels by the 13
// 32-bit members; both runs are copied with the member before them.
constexpr int WideDeviceName = 0, WideSpecVersion = 64, WideFields = 72, WideFormName = 102, WideLogPixels = 166;
// Only the two names differ in width, 64 bytes wide against 32 ANSI. Offsets between the names are
// therefore 32 apart (72 and 40), those behind the form name 64 apart (166 and 102).
constexpr int AnsiDeviceName = 0, AnsiSpecVersion = 32, AnsiFields = 40, AnsiFormName = 70, AnsiLogPixels = 102;
// Both lie 6 bytes behind the spec version: 64 + 6 and 32 + 6. The structure's own size stands 4
// bytes behind it.
constexpr int DriverExtraOffsetWide = 70, DriverExtraOffsetAnsi = 38;

// Low byte first: 34 12 (hex) gives 0x1234. The casts keep a byte above 7F from being
// sign-extended. The caller makes sure that offset + 1 is inside the array.
std::uint16_t Word(const QByteArray &b, int offset)
{
    return std::uint16_t(std::uint8_t(b[offset]) | (std::uint8_t(b[offset + 1]) << 8));
}

void SetWord(QByteArray &b, int offset, std::uint16_t v)
{
    b[offset] = char(v & 0xFF);
    b[offset + 1] = char(v >> 8);
}

// A wide name (32 characters at most, NUL-terminated when shorter) as ANSI
// bytes, zero-padded to 32.
QByteArray AnsiName(const QByteArray &wide, int offset)
{
    QString name;
    for (int i = 0; i < 32; ++i) {
        const char16_t c = Word(wide, offset + 2 * i);
        if (c == 0)
            break;
        name.append(QChar(c));
    }
    // Cut after the conversion, because the field is measured in bytes. A name that fills all 32
    // has no NUL behind it.
    QByteArray bytes = ToAnsi(name).left(32);
    bytes.append(32 - bytes.size(), '\0');
    return bytes;
}

// Writes neither padding nor a terminator, so the target field must be zero beforehand, as in
// ReadPrinterBlock. Without a NUL all the ANSI bytes count; the cut to 32 characters keeps the
// name inside its 64-byte field.
void SetWideName(QByteArray &wide, int offset, const QByteArray &ansi)
{
    const qsizetype end = ansi.indexOf('\0');
    const QString name = FromAnsi(end < 0 ? ansi : ansi.left(end)).left(32);
    for (int i = 0; i < name.size(); ++i)
        SetWord(wide, offset + 2 * i, name.at(i).unicode());
}

// Needs a choice of full length, as NormalisedChoice returns it: each replace puts in as many
// bytes as it takes out, and a shorter piece would shift the members behind it. The driver-data
// count is a parameter because WritePrinterBlock limits it while GetPrinterDevMode passes on the
// stored one.
QByteArray AnsiDevMode(const QByteArray &choice, std::uint16_t driverExtra)
{
    QByteArray a(DevModeAnsiSize, '\0');
    a.replace(AnsiDeviceName, 32, AnsiName(choice, WideDeviceName));
    a.replace(AnsiSpecVersion, 4, choice.mid(WideSpecVersion, 4)); // spec and driver version
    SetWord(a, AnsiSpecVersion + 4, DevModeAnsiSize);
    SetWord(a, DriverExtraOffsetAnsi, driverExtra);
    // 30 bytes from offset 40 end at 70, where the form name begins; below, 54 bytes from 102 end
    // at 156, the end of the structure.
    a.replace(AnsiFields, 4 + 26, choice.mid(WideFields, 4 + 26)); // fields and the 13 short members
    a.replace(AnsiFormName, 32, AnsiName(choice, WideFormName));
    a.replace(AnsiLogPixels, 2 + 52, choice.mid(WideLogPixels, 2 + 52)); // log pixels and the 13 long members
    return a;
}

// The result has 251 bytes whatever the name's length; the cut at 250 leaves room for at least one
// NUL.
QByteArray FixedName(const QString &name)
{
    QByteArray bytes = ToAnsi(name).left(250);
    bytes.append(251 - bytes.size(), '\0');
    return bytes;
}

// Brings the choice to exactly PrinterChoiceSize, so that the fixed offsets can be read without
// further checks. An empty choice becomes all zeros: no names and no driver data.
QByteArray NormalisedChoice(const QByteArray &choice)
{
    QByteArray c = choice.left(PrinterChoiceSize);
    if (c.size() < PrinterChoiceSize)
        c.append(PrinterChoiceSize - c.size(), '\0');
    return c;
}

} // namespace

// ---- text table ----

QString TTextTableBlock::Cell(int column, int row) const
{
    if (column < 0 || row < 0 || column >= Columns || row >= Rows)
        return {};
    // Cells are stored column after column. With 2 rows, column 1 row 0 is index 1 * 2 + 0 = 2.
    // The size test also covers a table whose list is shorter than its dimensions say.
    const qsizetype i = qsizetype(column) * Rows + row;
    return i < Cells.size() ? Cells.at(i) : QString();
}

// By columns the cells read: column 0 holds an empty cell and "1", column 1 holds "1/A" and an
// empty cell.
TTextTableBlock ShortTextTableBlock()
{
    TTextTableBlock t;
    t.Rows = 2;
    t.Columns = 2;
    t.Cells = {QString(), QStringLiteral("1"), QStringLiteral("1/A"), QString()};
    return t;
}

void WriteTextTableBlock(ByteWriter &out, const TTextTableBlock &table)
{
    // The reader takes exactly rows x columns cells, so a list of another length would shift every
    // field behind the table. The product is formed in 64 bits.
    if (table.Rows < 0 || table.Columns < 0 || qint64(table.Rows) * table.Columns != table.Cells.size())
        throw JobFileWriteError("text table of " + std::to_string(table.Rows) + " x " +
                                std::to_string(table.Columns) + " with " + std::to_string(table.Cells.size()) +
                                " cells");
    out.i32(table.Rows);
    out.i32(table.Columns);
    for (const QString &cell : table.Cells)
        out.wideString(cell);
}

// The two counts come first, then the cells in the order of Cells. For example, with 100 bytes
// left and 5 columns, 100 / 4 / 5 = 5 rows are the most accepted.
TTextTableBlock ReadTextTableBlock(ByteReader &in)
{
    TTextTableBlock t;
    const std::int32_t rows = in.i32();
    const std::int32_t columns = in.i32();
    if (rows < 0 || columns < 0)
        Refuse(in, "text table of " + std::to_string(rows) + " x " + std::to_string(columns));
    // Every cell takes at least its 4-byte count; divided, so that no
    // product of two counts from the file can overflow.
    if (rows != 0 && columns != 0 && rows > in.remaining() / 4 / columns)
        Refuse(in, "text table of " + std::to_string(rows) + " x " + std::to_string(columns) +
                       " needs more bytes than the file holds");
    // No cells follow when either count is 0; the table returned is as constructed, without the
    // count that was not 0.
    if (rows == 0 || columns == 0)
        return t;
    t.Rows = rows;
    t.Columns = columns;
    t.Cells.reserve(qsizetype(rows) * columns);
    for (qint64 i = 0; i < qint64(rows) * columns; ++i)
        t.Cells.append(in.wideString());
    return t;
}

// ---- printer block ----

void WritePrinterBlock(ByteWriter &out, const QByteArray &printerChoice, const TPrinterNames &names)
{
    // The block is three names of 251 bytes, the 156-byte ANSI device mode and then the driver
    // data. Its length varies only with the count inside the device mode, so that count and the
    // bytes appended must come from the same number.
    const QByteArray choice = NormalisedChoice(printerChoice);
    out.bytes(FixedName(names.Device));
    out.bytes(FixedName(names.Driver));
    out.bytes(FixedName(names.Port));
    // The job holds no more driver data than its area; a larger count would
    // make the block unreadable.
    const std::uint16_t extra = std::min<std::uint16_t>(Word(choice, DriverExtraOffsetWide), DriverDataAreaSize);
    out.bytes(AnsiDevMode(choice, extra));
    // The driver data begin directly behind the wide device mode and are copied unchanged; only
    // the structure before them is converted.
    out.bytes(choice.mid(DevModeWideSize, extra));
}

namespace {

// Reverses FixedName; a field without a NUL is taken whole.
QString FixedNameText(const QByteArray &field)
{
    const qsizetype end = field.indexOf('\0');
    return FromAnsi(end < 0 ? field : field.left(end));
}

} // namespace

// Rebuilds the wide choice from the ANSI block. The name bytes are consumed even when names is
// null, or the device mode would be read from the wrong place.
void ReadPrinterBlock(ByteReader &in, QByteArray &printerChoice, TPrinterNames *names)
{
    const QByteArray nameFields = in.bytes(PrinterBlockNamesSize);
    if (names) {
        names->Device = FixedNameText(nameFields.mid(0, 251));
        names->Driver = FixedNameText(nameFields.mid(251, 251));
        names->Port = FixedNameText(nameFields.mid(502, 251));
    }
    const QByteArray a = in.bytes(DevModeAnsiSize);
    const std::uint16_t extra = Word(a, DriverExtraOffsetAnsi);
    // Tested before the copy: replacing more bytes than the area has would make the choice longer
    // than PrinterChoiceSize.
    if (extra > DriverDataAreaSize)
        Refuse(in, "printer driver data of " + std::to_string(extra) + " bytes exceed the job's area of " +
                       std::to_string(DriverDataAreaSize));
    if (extra > in.remaining())
        Refuse(in, "printer driver data of " + std::to_string(extra) + " bytes need more than the file holds");
    const QByteArray driverData = in.bytes(extra);

    // Starting from zeros gives the wide names their terminators and clears what lies behind the
    // driver data.
    QByteArray c(PrinterChoiceSize, '\0');
    SetWideName(c, WideDeviceName, a.mid(AnsiDeviceName, 32));
    c.replace(WideSpecVersion, 4, a.mid(AnsiSpecVersion, 4));
    // The size member must describe the wide structure, not the ANSI one just read, so it is set
    // to the wide size instead of copied.
    SetWord(c, WideSpecVersion + 4, DevModeWideSize);
    SetWord(c, DriverExtraOffsetWide, extra);
    c.replace(WideFields, 4 + 26, a.mid(AnsiFields, 4 + 26));
    SetWideName(c, WideFormName, a.mid(AnsiFormName, 32));
    c.replace(WideLogPixels, 2 + 52, a.mid(AnsiLogPixels, 2 + 52));
    c.replace(DevModeWideSize, extra, driverData);
    // Assigned last, so a refused block leaves the caller's choice as it was; names has been
    // filled by then.
    printerChoice = c;
}

// Gives the ANSI device mode in a buffer of fixed length, 50156 bytes. The driver area is copied
// up to 30000 bytes regardless of the count, so at least 20000 zero bytes stand at the end.
QByteArray GetPrinterDevMode(const QByteArray &printerChoice)
{
    const QByteArray choice = NormalisedChoice(printerChoice);
    QByteArray buffer = AnsiDevMode(choice, Word(choice, DriverExtraOffsetWide));
    buffer.append(choice.mid(DevModeWideSize, 30000));
    buffer.append(50156 - buffer.size(), '\0');
    return buffer;
}

// ---- tag and header fields ----

bool CheckVersionTag(TBMJob &job)
{
    // Changes the job as well as testing it: an empty tag is replaced by the one that stands for
    // it. Index 0 means that the version is unknown.
    if (job.VersionTag.isEmpty())
        job.VersionTag = QString::fromLatin1(ZeroLengthVersionTag);
    return JobVersionIndex(job.VersionTag) != 0;
}

// Consumes the first 260 bytes, 4 of magic and 256 of tag, and returns the version index, which is
// never 0. The reader then stands at the preview or, before Build181, at the sheet fields.
int ReadJobTag(ByteReader &in, TBMJob &job)
{
    if (in.remaining() < 260)
        Refuse(in, "the file is too short for a job file");
    const QByteArray magic = in.bytes(4);
    const QByteArray tagBytes = in.bytes(256);
    if (magic != QByteArray("\x03QXF", 4))
        throw JobFileFormatError("the file does not begin with the job-file magic");
    // The first of the 256 bytes is the length, so mid(1, 255) at most reaches the end of the
    // field.
    QString tag;
    if (std::uint8_t(tagBytes[0]) == 0)
        tag = FromAnsi(tagBytes.mid(1, 21)); // a zero length byte: the tag stands behind it
    else
        tag = FromAnsi(tagBytes.mid(1, std::uint8_t(tagBytes[0])));
    // The job is changed before the version is known to be valid. Callers therefore pass a job
    // they can throw away, as ReadOnce and HasPreview do.
    job.FileMagic = QStringLiteral("QXF");
    job.VersionTag = tag;
    if (!CheckVersionTag(job))
        throw JobFileFormatError("unknown job-file version \"" + tag.toStdString() + "\"");
    // Looked up from the job and not from tag, because CheckVersionTag may have put another tag in
    // place of an empty one.
    return JobVersionIndex(job.VersionTag);
}

// Moves the reader; it has to be set back to the start before ReadJobTag. The answer is only a
// guess, and ReadJobFile tries the other size when the file is then refused.
int GuessPreviewSize(ByteReader &in)
{
    if (in.size() < StoredNameOffset70 + 256)
        return PreviewSize;
    // The 56 bytes between preview and name are eleven sheet fields (44), two grid values (8) and
    // four single bytes. With another preview size something else stands here, and its text will
    // hardly end in a known extension.
    in.seek(StoredNameOffset70);
    const QString ext = FileExtension(in.shortString()).toUpper();
    static const char *const known[] = {".QXF", ".TLF", ".TMP", ".LQT", ".BAK"};
    for (const char *k : known)
        if (ext == QLatin1String(k))
            return PreviewSize;
    // Also the answer for a name without an extension.
    return WidePreviewSize;
}

// Reads on from where ReadJobTag stopped, with the version it returned. Fields a version lacks get
// a fixed value or keep what the job held before, which in ReadOnce is the caller's value. Text
// lists are appended, so the caller empties them first. A refusal leaves job and x partly filled;
// both should be scratch objects.
void ReadJobHeaderFields(ByteReader &in, TBMJob &job, TJobHeaderExtras &x, int v, int previewSize,
                         std::uint8_t defaultKerning)
{
    if (v >= Build181)
        x.Preview = ReadColourImage(in, previewSize, previewSize, "preview");
    for (int i = 0; i < 5; ++i)
        x.SheetFields[std::size_t(i)] = in.i32();
    // Kept twice: x holds the field as read, the job holds the value that WriteJobHeaderFields
    // writes again.
    job.MatrixCopyCount = x.SheetFields[4];
    if (v >= GD126) {
        x.SheetFields[5] = in.i32();
        x.SheetFields[6] = in.i32();
        job.MatrixColumns = x.SheetFields[5];
        job.MatrixRows = x.SheetFields[6];
        x.SheetColumnsRowsPresent = true;
    } else {
        // Files before GD126 have no columns and rows; the flag tells that this 1 by 1 was assumed
        // and not read.
        x.SheetFields[5] = 1;
        x.SheetFields[6] = 1;
        x.SheetColumnsRowsPresent = false;
    }
    for (int i = 7; i < 11; ++i)
        x.SheetFields[std::size_t(i)] = in.i32();
    x.GridX = in.i32();
    x.GridY = in.i32();
    x.GridOn = in.u8();
    job.NoFillMode = in.u8();
    job.Resolution = in.u8();
    job.RelativeCoordinates = in.u8();
    job.StoredFileName = in.shortString();
    job.NewJobMark = in.u8();
    job.ToolSimulation = in.u8();
    job.ShowTextFrames = in.u8();
    job.XOrigin = in.i32();
    job.YOrigin = in.i32();
    if (v >= Build194) {
        job.MaterialType = in.i16();
        job.MaterialColor = in.i16();
        x.MaterialPresent = true;
    } else {
        job.MaterialType = 0;
        job.MaterialColor = 0;
        x.MaterialPresent = false;
    }
    job.SurfaceColor = in.i32();
    job.SubstrateColor = in.i32();
    job.BreachColor = in.i32();
    job.NoEngraveColor = in.i32();
    job.ProgramColor = in.i32();
    x.MeasuringSystem = in.u8();
    job.LayoutLineCount = in.i32();
    job.LayoutColumnCount = in.i32();
    job.LayoutFirstLine = in.i32();
    job.LayoutLastLine = in.i32();
    job.LayoutTextPercent = in.real6();
    job.TextBlockOffset = in.real6();
    job.TextBlockMultiplier = in.real6();
    job.VariableTextFields = in.u8();
    job.LayoutWizardUsed = in.u8();
    job.LayoutValue1 = in.i32();
    job.LayoutValue2 = in.i32();
    job.LayoutValue3 = in.i32();
    job.LayoutValue4 = in.i32();
    job.LayoutMargin = in.real6();
    if (v >= GD124) {
        job.CondensingMode = in.u8();
        job.CondensingFactor = in.real6();
    } else {
        job.CondensingMode = 0;
        job.CondensingFactor = 1.0;
    }
    // Older files say nothing about kerning, so the caller's setting decides.
    job.Kerning = v >= SE254 ? in.u8() : defaultKerning;
    job.JobInfo = ReadStringList(in, "job information");
    if (v >= SE224) {
        job.MatrixTextMode = in.u8();
        job.MatrixTextList1.append(ReadStringList(in, "sheet text list 1"));
        job.MatrixTextList2.append(ReadStringList(in, "sheet text list 2"));
        // After this both lists hold at least one line. Lists 3 and 4 get no such entry and may
        // stay empty.
        if (job.MatrixTextList1.isEmpty())
            job.MatrixTextList1.append(QStringLiteral("0"));
        if (job.MatrixTextList2.isEmpty())
            job.MatrixTextList2.append(QStringLiteral("0"));
    }
    if (v >= SE242) {
        job.ElOption = in.i32();
        job.ElFactor = in.i32();
    } else {
        job.ElOption = 0;
        job.ElFactor = 10000;
    }
    if (v >= Build290)
        job.PrintedCount = in.i32();
    if (v >= Build300) {
        job.SheetValue1 = in.i32();
        job.SheetValue2 = in.i32();
        job.SheetWidth = in.i32();
        job.SheetHeight = in.i32();
        job.SheetCopiesX = in.i32();
        job.SheetCopiesY = in.i32();
        job.SheetValue3 = in.i32();
        job.SheetValue4 = in.u8();
        job.SheetPlacement = in.u8();
        ReadPrinterBlock(in, job.PrinterChoice, &x.PrinterNames);
    }
    if (v >= Build303) {
        x.TextTable = ReadTextTableBlock(in);
        x.TextTablePresent = true;
    }
    if (v >= Build308) {
        job.PasswordProtected = in.u8();
        const QString stored = in.shortString();
        // The level has no field of its own: "abc|1" gives the password "abc" and level 1, while
        // "abc" alone gives level 0.
        const qsizetype bar = stored.indexOf(QLatin1Char('|'));
        job.Password = bar >= 0 ? stored.left(bar) : stored;
        job.PasswordLevel = bar >= 0 ? 1 : 0;
    } else {
        job.PasswordProtected = 0;
    }
    if (v >= Build314) {
        TPrinterLayout &l = job.PrinterLayout;
        // The members stand in the file in this order, not by number: 5 comes behind 6 and 7, and
        // 34 and 35 follow only from Build323 on. The writer uses the same lists.
        for (int member : {1, 2, 3, 4, 8, 9})
            l.SetMember(member, in.i32());
        for (int member = 12; member <= 19; ++member)
            l.SetMember(member, in.i32());
        l.Orientation = in.u8();
        l.CopyMode = in.u8();
        l.CopyModeByte2 = in.u8();
        for (int member : {6, 7, 5})
            l.SetMember(member, in.i32());
        job.MatrixTextList3.append(ReadStringList(in, "sheet text list 3"));
        job.MatrixTextList4.append(ReadStringList(in, "sheet text list 4"));
    }
    if (v >= Build319) {
        // Unlike the preview, this picture carries its size. With 0 x 0 no pixels follow, but the
        // three fields behind them still do.
        const int w = in.u16();
        const int h = in.u16();
        job.BackgroundBitmap = ReadColourImage(in, w, h, "background picture");
        job.BackgroundVisible = in.u8();
        job.BackgroundAlpha = in.i32();
        job.BackgroundFileName = in.shortString();
    }
    if (v >= Build323) {
        job.PrinterLayout.SetMember(34, in.i32());
        job.PrinterLayout.SetMember(35, in.i32());
    }
    if (v >= Build326) {
        job.OutputMode = in.u8();
        job.PrinterName = in.shortString();
        job.ShowCommentHint = in.u8();
    }
    if (v >= Build327) {
        job.LayoutPlateWidth = in.i32();
        job.LayoutPlateHeight = in.i32();
    }
    if (v >= Build401) {
        job.EngraveBorderColor = in.i32();
        job.EngraveBorderTolerance = in.i32();
    }
    if (v >= Build405) {
        // A length, then that many bytes without meaning here. They have to be skipped, because
        // the DefaultObject record begins right behind them.
        const std::uint16_t reserved = in.u16();
        if (reserved > in.remaining())
            Refuse(in, "reserved header bytes need more than the file holds");
        in.skip(reserved);
    }
}

// Must stay in step with ReadJobHeaderFields, version test by version test. The tag comes from v
// and not from job.VersionTag, so a job read from one version can be written as another.
void WriteJobHeaderFields(ByteWriter &out, const TBMJob &job, const TJobHeaderExtras &x, int v,
                          const QString &storedFileName)
{
    out.bytes(QByteArray("\x03QXF", 4));
    out.shortString(JobVersionTag(v));
    if (v >= Build181) {
        QImage preview = x.Preview;
        // The size is not stored, so the picture must have exactly PreviewSize in both directions.
        // A missing one becomes white; one of another size is stretched without regard to its
        // proportions.
        if (preview.isNull()) {
            preview = QImage(PreviewSize, PreviewSize, QImage::Format_RGB32);
            preview.fill(Qt::white);
        } else if (preview.width() != PreviewSize || preview.height() != PreviewSize) {
            preview = preview.scaled(PreviewSize, PreviewSize);
        }
        WriteColourPixels(out, preview);
    }
    for (int i = 0; i < 4; ++i)
        out.i32(x.SheetFields[std::size_t(i)]);
    // Fields 4 to 6 come from the job and not from x.SheetFields, where the values last read may
    // be out of date.
    out.i32(job.MatrixCopyCount);
    if (v >= GD126) {
        out.i32(job.MatrixColumns);
        out.i32(job.MatrixRows);
    }
    for (int i = 7; i < 11; ++i)
        out.i32(x.SheetFields[std::size_t(i)]);
    out.i32(x.GridX);
    out.i32(x.GridY);
    out.u8(x.GridOn);
    out.u8(job.NoFillMode);
    out.u8(job.Resolution);
    out.u8(job.RelativeCoordinates);
    // The path now being written, not job.StoredFileName; GuessPreviewSize later judges the file
    // by its extension.
    out.shortString(storedFileName);
    out.u8(job.NewJobMark);
    out.u8(job.ToolSimulation);
    out.u8(job.ShowTextFrames);
    out.i32(job.XOrigin);
    out.i32(job.YOrigin);
    if (v >= Build194) {
        out.i16(job.MaterialType);
        out.i16(job.MaterialColor);
    }
    out.i32(job.SurfaceColor);
    out.i32(job.SubstrateColor);
    out.i32(job.BreachColor);
    out.i32(job.NoEngraveColor);
    out.i32(job.ProgramColor);
    out.u8(x.MeasuringSystem);
    out.i32(job.LayoutLineCount);
    out.i32(job.LayoutColumnCount);
    out.i32(job.LayoutFirstLine);
    out.i32(job.LayoutLastLine);
    out.real6(job.LayoutTextPercent);
    out.real6(job.TextBlockOffset);
    out.real6(job.TextBlockMultiplier);
    out.u8(job.VariableTextFields);
    out.u8(job.LayoutWizardUsed);
    out.i32(job.LayoutValue1);
    out.i32(job.LayoutValue2);
    out.i32(job.LayoutValue3);
    out.i32(job.LayoutValue4);
    out.real6(job.LayoutMargin);
    if (v >= GD124) {
        out.u8(job.CondensingMode);
        out.real6(job.CondensingFactor);
    }
    if (v >= SE254)
        out.u8(job.Kerning);
    WriteStringList(out, job.JobInfo, "job information");
    if (v >= SE224) {
        out.u8(job.MatrixTextMode);
        WriteStringList(out, job.MatrixTextList1, "sheet text list 1");
        WriteStringList(out, job.MatrixTextList2, "sheet text list 2");
    }
    if (v >= SE242) {
        out.i32(job.ElOption);
        out.i32(job.ElFactor);
    }
    if (v >= Build290)
        out.i32(job.PrintedCount);
    if (v >= Build300) {
        out.i32(job.SheetValue1);
        out.i32(job.SheetValue2);
        out.i32(job.SheetWidth);
        out.i32(job.SheetHeight);
        out.i32(job.SheetCopiesX);
        out.i32(job.SheetCopiesY);
        out.i32(job.SheetValue3);
        out.u8(job.SheetValue4);
        out.u8(job.SheetPlacement);
        WritePrinterBlock(out, job.PrinterChoice, x.PrinterNames);
    }
    if (v >= Build303)
        WriteTextTableBlock(out, x.TextTable);
    if (v >= Build308) {
        out.u8(job.PasswordProtected);
        // The suffix is what tells the reader that the level is above 0; a higher level than 1
        // comes back as 1.
        out.shortString(job.PasswordLevel > 0 ? job.Password + QStringLiteral("|1") : job.Password);
    }
    if (v >= Build314) {
        const TPrinterLayout &l = job.PrinterLayout;
        for (int member : {1, 2, 3, 4, 8, 9})
            out.i32(l.Member(member));
        for (int member = 12; member <= 19; ++member)
            out.i32(l.Member(member));
        out.u8(l.Orientation);
        out.u8(l.CopyMode);
        out.u8(l.CopyModeByte2);
        for (int member : {6, 7, 5})
            out.i32(l.Member(member));
        WriteStringList(out, job.MatrixTextList3, "sheet text list 3");
        WriteStringList(out, job.MatrixTextList4, "sheet text list 4");
    }
    if (v >= Build319) {
        const QImage &b = job.BackgroundBitmap;
        const int w = b.isNull() ? 0 : b.width();
        const int h = b.isNull() ? 0 : b.height();
        // The sizes go into 16-bit fields; a larger one would be cut and no longer match the
        // pixels that follow.
        if (w > 65535 || h > 65535)
            throw JobFileWriteError("background picture larger than 65535 x 65535 pixels");
        out.u16(std::uint16_t(w));
        out.u16(std::uint16_t(h));
        if (!b.isNull())
            WriteColourPixels(out, b);
        out.u8(job.BackgroundVisible);
        out.i32(job.BackgroundAlpha);
        out.shortString(job.BackgroundFileName);
    }
    if (v >= Build323) {
        out.i32(job.PrinterLayout.Member(34));
        out.i32(job.PrinterLayout.Member(35));
    }
    if (v >= Build326) {
        out.u8(job.OutputMode);
        out.shortString(job.PrinterName);
        out.u8(job.ShowCommentHint);
    }
    if (v >= Build327) {
        out.i32(job.LayoutPlateWidth);
        out.i32(job.LayoutPlateHeight);
    }
    if (v >= Build401) {
        out.i32(job.EngraveBorderColor);
        out.i32(job.EngraveBorderTolerance);
    }
    // No reserved bytes follow, but the reader expects their count.
    if (v >= Build405)
        out.u16(0);
}

// Copies the file's fields but not the objects; ReadOnce adds the plate itself. A new header field
// belongs here too: without it a file that lacks the field would lose the caller's value, and
// WriteJobFileContent would write the fresh job's value whatever the real job holds.
void CopyJobFileFields(const TBMJob &f, TBMJob &t)
{
    t.FileMagic = f.FileMagic;
    t.VersionTag = f.VersionTag;
    t.StoredFileName = f.StoredFileName;
    t.MatrixCopyCount = f.MatrixCopyCount;
    t.MatrixColumns = f.MatrixColumns;
    t.MatrixRows = f.MatrixRows;
    t.NoFillMode = f.NoFillMode;
    t.Resolution = f.Resolution;
    t.RelativeCoordinates = f.RelativeCoordinates;
    t.NewJobMark = f.NewJobMark;
    t.ToolSimulation = f.ToolSimulation;
    t.ShowTextFrames = f.ShowTextFrames;
    t.XOrigin = f.XOrigin;
    t.YOrigin = f.YOrigin;
    t.MaterialType = f.MaterialType;
    t.MaterialColor = f.MaterialColor;
    t.SurfaceColor = f.SurfaceColor;
    t.SubstrateColor = f.SubstrateColor;
    t.BreachColor = f.BreachColor;
    t.NoEngraveColor = f.NoEngraveColor;
    t.ProgramColor = f.ProgramColor;
    t.LayoutLineCount = f.LayoutLineCount;
    t.LayoutColumnCount = f.LayoutColumnCount;
    t.LayoutFirstLine = f.LayoutFirstLine;
    t.LayoutLastLine = f.LayoutLastLine;
    t.LayoutTextPercent = f.LayoutTextPercent;
    t.TextBlockOffset = f.TextBlockOffset;
    t.TextBlockMultiplier = f.TextBlockMultiplier;
    t.VariableTextFields = f.VariableTextFields;
    t.LayoutWizardUsed = f.LayoutWizardUsed;
    t.LayoutValue1 = f.LayoutValue1;
    t.LayoutValue2 = f.LayoutValue2;
    t.LayoutValue3 = f.LayoutValue3;
    t.LayoutValue4 = f.LayoutValue4;
    t.LayoutMargin = f.LayoutMargin;
    t.CondensingMode = f.CondensingMode;
    t.CondensingFactor = f.CondensingFactor;
    t.Kerning = f.Kerning;
    t.JobInfo = f.JobInfo;
    t.MatrixTextMode = f.MatrixTextMode;
    t.MatrixTextList1 = f.MatrixTextList1;
    t.MatrixTextList2 = f.MatrixTextList2;
    t.MatrixTextList3 = f.MatrixTextList3;
    t.MatrixTextList4 = f.MatrixTextList4;
    t.ElOption = f.ElOption;
    t.ElFactor = f.ElFactor;
    t.PrintedCount = f.PrintedCount;
    t.SheetValue1 = f.SheetValue1;
    t.SheetValue2 = f.SheetValue2;
    t.SheetWidth = f.SheetWidth;
    t.SheetHeight = f.SheetHeight;
    t.SheetCopiesX = f.SheetCopiesX;
    t.SheetCopiesY = f.SheetCopiesY;
    t.SheetValue3 = f.SheetValue3;
    t.SheetValue4 = f.SheetValue4;
    t.SheetPlacement = f.SheetPlacement;
    t.PrinterChoice = f.PrinterChoice;
    t.PasswordProtected = f.PasswordProtected;
    t.Password = f.Password;
    t.PasswordLevel = f.PasswordLevel;
    t.PrinterLayout = f.PrinterLayout;
    // QImage shares its pixels until one copy is changed, so even a large picture costs little
    // here.
    t.BackgroundBitmap = f.BackgroundBitmap;
    t.BackgroundVisible = f.BackgroundVisible;
    t.BackgroundAlpha = f.BackgroundAlpha;
    t.BackgroundFileName = f.BackgroundFileName;
    t.OutputMode = f.OutputMode;
    t.PrinterName = f.PrinterName;
    t.ShowCommentHint = f.ShowCommentHint;
    t.LayoutPlateWidth = f.LayoutPlateWidth;
    t.LayoutPlateHeight = f.LayoutPlateHeight;
    t.EngraveBorderColor = f.EngraveBorderColor;
    t.EngraveBorderTolerance = f.EngraveBorderTolerance;
    // Not a header field: ReadOnce replaces it with the records' value when they carried the
    // machine options.
    t.UseAutoZ = f.UseAutoZ;
    // The blocks after the objects.
    t.PDFPartList = f.PDFPartList;
    t.PDFSetName = f.PDFSetName;
    t.PartListName = f.PartListName;
    t.PartListDate = f.PartListDate;
    t.PDFSetVersion = f.PDFSetVersion;
    t.PartListImportDate = f.PartListImportDate;
    t.PartListFileName = f.PartListFileName;
    t.PrinterDriverSettings = f.PrinterDriverSettings;
    t.PrintMarksHeaderText = f.PrintMarksHeaderText;
    t.BorderAllowance = f.BorderAllowance;
    t.Materialcode = f.Materialcode;
    t.MaterialCodeName = f.MaterialCodeName;
    t.RessourceID = f.RessourceID;
    t.ResourceName = f.ResourceName;
    t.CustomerName = f.CustomerName;
    t.CustomerID = f.CustomerID;
    t.ArticleNo = f.ArticleNo;
    t.ArticleVersionNo = f.ArticleVersionNo;
    t.JobWorksteps = f.JobWorksteps;
    t.JobDataFileName = f.JobDataFileName;
}

} // namespace lx
