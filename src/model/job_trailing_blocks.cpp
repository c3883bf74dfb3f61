/*
 * Writes and reads the blocks that follow the object records of a job file. WriteTrailingBlocks
 * and ReadTrailingBlocks fix the order, and the helpers above them handle one block each, moving
 * data between the stream, the TBMJob and the extras. Nothing in the stream gives a block's
 * offset, so each reader must consume exactly what its writer put out or everything behind it is
 * misread. The version decides how strict reading is: older files may stop between blocks, while
 * the three newest versions must carry everything up to the last byte. Damage is reported by
 * throwing JobFileFormatError.
 */
#include "model/job_trailing_blocks.h"

#include <QRegularExpression>

#include <string>
#include <unordered_map>
#include <vector>

#include "model/bm_job.h"
#include "model/job_file_versions.h"
#include "platform/byte_stream.h"

namespace lx {

namespace {

// Bytes one short string takes in the stream. Size checks and skips multiply by it, so it has to
// agree with what shortString consumes.
constexpr int ShortStringSize = 256;
const QString AutoJobStart = QStringLiteral("#STARTAJDATA");
const QString AutoJobEnd = QStringLiteral("#EOFAJDATA");
const QString WideKeyPrefix = QStringLiteral("#UNICODE#");
const QString PrinterRegistryMarker = QStringLiteral("PRINTERREG");
const QString JobDataMarker = QStringLiteral("JobDATA");
// Stands in the string slots that carry no value. ReadPartListBlock turns it into Unknown where it
// turns up in the import date or the list's file name.
const QString Filler = QStringLiteral("Platzhalter");
const QString Unknown = QStringLiteral("nicht bekannt");
constexpr std::int32_t FillerNumber = 999;

// Blocks 5 to 9 belong to these versions only.
bool HasPartListBlocks(int version)
{
    return version == JobVersion::Build406 || version == JobVersion::Build407 || version == JobVersion::Current;
}

// The layout in which a part-list entry ends after its quantity.
bool ShortEntries(int version)
{
    return version == JobVersion::Build406 || version == JobVersion::Build407;
}

// Writer and reader both select objects with this test. Entries are paired with objects by their
// order, so a change on one side alone would move values to the wrong text.
bool IsNamedFixedText(const TBMObject &o)
{
    return o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(1) && !o.Name.isEmpty() &&
           o.Name != QLatin1String("-");
}

// Called before a count from the file is used to allocate or loop, so a damaged count fails here
// and not in a huge allocation. Negative counts are refused first, and the product is formed in 64
// bits: 65535 entries of 2328 bytes cannot overflow it. A count of 0 passes.
void RequireBytes(const ByteReader &in, qint64 count, qint64 size, const char *what)
{
    if (count < 0 || count * size > in.remaining())
        throw JobFileFormatError(std::string("the ") + what + " count " + std::to_string(count) +
                                 " needs more bytes than the file holds");
}

} // namespace

// On success the position stands behind the marker; on failure it is back where it was, so the
// caller can try something else. A marker with nothing behind it counts as not found.
bool FindBlockMarker(ByteReader &in, const QString &marker)
{
    if (in.atEnd())
        return false;
    const qsizetype start = in.pos();
    if (in.canRead(ShortStringSize) && in.shortString() == marker && !in.atEnd())
        return true;
    in.seek(start);
    return false;
}

// A look ahead that always restores the position. The 5 bytes are the border byte and the 32-bit
// border colour that WriteTrailingBlocks puts before the Auto-Job marker, so a change to those two
// fields has to be made here too.
bool TrailingBlocksBeginHere(ByteReader &in)
{
    const qsizetype start = in.pos();
    if (!in.canRead(5 + ShortStringSize))
        return false;
    in.skip(5);
    const bool found = in.shortString() == AutoJobStart;
    in.seek(start);
    return found;
}

namespace {

// For the blocks that every file of a version carries: a marker that is
// missing or cut is a damaged file.
void RequireBlockMarker(ByteReader &in, const QString &marker, const char *block)
{
    if (!FindBlockMarker(in, marker))
        throw JobFileFormatError(std::string("the ") + block + " block has no \"" + marker.toStdString() +
                                 "\" marker where it belongs");
}

} // namespace

// ---- block 2 ----

void WriteAutoJobData(ByteWriter &out, const TBMJob &job)
{
    // Two passes over the same objects, first with short-string values, then with wide ones. The
    // reader applies entries as they come, so the wide value, coming later, replaces the short
    // one.
    out.shortString(AutoJobStart);
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        // A key holding the wide marker is read with a wide value: such a
        // name goes out in its wide entry only, which wins anyway.
        if (!IsNamedFixedText(o) || o.Name.contains(WideKeyPrefix))
            continue;
        out.shortString(o.Name);
        out.u8(o.FieldKind);
        out.shortString(o.Placeholder);
    }
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!IsNamedFixedText(o))
            continue;
        // The prefix is added even to a name that already contains it: "#UNICODE#x" goes out as
        // "#UNICODE##UNICODE#x", and the reader strips just the first one.
        out.shortString(WideKeyPrefix + o.Name);
        out.u8(o.FieldKind);
        out.wideString(o.Placeholder);
    }
    // The end marker has the shape of an ordinary entry (key, kind 255, value), because the reader
    // takes in all three parts before it compares the key.
    out.shortString(AutoJobEnd);
    out.u8(255);
    out.shortString(AutoJobEnd);
}

void ReadAutoJobData(ByteReader &in, TBMJob &job)
{
    // Each pass holds one entry per named fixed text in list order, so the
    // n-th entry of a name belongs to the n-th such text of that name (two
    // pasted copies of one field). Entries beyond those go to the first
    // object of the name, as files have always been read.
    // Gathered at the first entry: most jobs have none, and a walk over
    // every object of a large job costs a load more than the block does.
    std::unordered_map<QString, std::vector<TBMObject *>> fields;
    // The gathered pointers lead into the job's own objects, so the loop must not add or remove
    // any.
    bool gathered = false;
    std::unordered_map<QString, std::size_t> ansiSeen;
    std::unordered_map<QString, std::size_t> wideSeen;
    for (;;) {
        // The block is closed by its end marker: data that end before it
        // are cut, and the blocks behind it with them.
        if (in.atEnd())
            throw JobFileFormatError("the Auto-Job data end without their end marker");
        QString key = in.shortString();
        const std::uint8_t kind = in.u8();
        QString value;
        const bool wide = key.contains(WideKeyPrefix);
        if (wide) {
            value = in.wideString();
            key = key.mid(WideKeyPrefix.size());
        } else {
            value = in.shortString();
        }
        // Tested only after kind and value are read, which leaves the position exactly behind the
        // block.
        if (key == AutoJobEnd)
            break;
        if (!gathered) {
            for (int i = 1; i < job.Count(); ++i) {
                TBMObject &o = job.Items(i);
                if (IsNamedFixedText(o))
                    fields[o.Name].push_back(&o);
            }
            gathered = true;
        }
        TBMObject *target = nullptr;
        // Each pass counts for itself. With two texts named "A", the short entries get n = 0 and
        // 1, and the wide entries start again at 0 and 1, so both passes reach the same two
        // objects. One shared counter would give the wide entries 2 and 3 and send both to the
        // first object.
        const std::size_t n = (wide ? wideSeen : ansiSeen)[key]++;
        if (const auto it = fields.find(key); it != fields.end() && n < it->second.size())
            target = it->second[n];
        // The fallback compares names only, so it can also hit an object that IsNamedFixedText
        // rejects. If no object has the name, the entry is dropped.
        for (int i = 1; !target && i < job.Count(); ++i) {
            if (job.Items(i).Name == key)
                target = &job.Items(i);
        }
        if (target) {
            target->Placeholder = value;
            target->FieldKind = kind;
        }
    }
}

// ---- block 4 ----

void WriteCounterBlock(ByteWriter &out, const TCounterBlock &counter)
{
    // Values that the file read earlier did not carry go out as 1, 1 and 0, so the block always
    // has its full 6 bytes.
    out.u8(counter.StretchAlways.value_or(1));
    out.i32(counter.StartWith.value_or(1));
    out.u8(counter.RefreshStartWith.value_or(0));
}

// Accepts data that end before the block or between its fields. With nothing left all three values
// stay unset, which differs from a stored 0; after the first byte alone, StartWith becomes 1 and
// RefreshStartWith stays unset.
TCounterBlock ReadCounterBlock(ByteReader &in)
{
    TCounterBlock c;
    if (in.atEnd())
        return c;
    c.StretchAlways = in.u8();
    if (in.atEnd()) {
        c.StartWith = 1;
        return c;
    }
    c.StartWith = in.i32();
    c.RefreshStartWith = in.atEnd() ? std::uint8_t(0) : in.u8();
    return c;
}

// ---- block 5 ----

void WritePartListBlock(ByteWriter &out, const TBMJob &job, int version)
{
    // The count is stored in 16 bits; a larger list would wrap, 65536 entries being written as 0.
    if (job.PDFPartList.size() > 0xFFFF)
        throw JobFileWriteError("a part list of " + std::to_string(job.PDFPartList.size()) +
                                " entries does not fit the file (at most 65535)");
    out.u16(std::uint16_t(job.PDFPartList.size()));
    for (const TPDFListEntry &e : job.PDFPartList) {
        out.shortString(e.Reserved);
        out.shortString(e.FilePath);
        out.shortString(e.Designation);
        out.u16(e.PlacedCount);
        out.u16(e.Quantity);
        // Up to here an entry takes 3 * 256 + 2 * 2 = 772 bytes. The full form adds six strings
        // and five numbers, 1556 bytes, for 2328 in all. ReadPartListBlock must split the two
        // forms at the same point.
        if (ShortEntries(version))
            continue;
        out.shortString(e.PositionName);
        out.shortString(e.MaterialName);
        out.shortString(e.Version);
        for (int i = 0; i < 3; ++i)
            out.shortString(Filler);
        out.i32(e.SubNumber);
        for (int i = 0; i < 4; ++i)
            out.i32(FillerNumber);
    }
    out.shortString(job.PartListName);
    out.shortString(job.PartListDate);
    out.shortString(job.PDFSetName);
    out.shortString(job.PDFSetVersion);
    out.shortString(job.PartListImportDate);
    out.shortString(job.PartListFileName);
    for (int i = 0; i < 4; ++i)
        out.shortString(Filler);
    for (int i = 0; i < 7; ++i)
        out.i32(FillerNumber);
    out.zeros(6);
}

void ReadPartListBlock(ByteReader &in, TBMJob &job, int version)
{
    const bool full = version == JobVersion::Current;
    const std::uint16_t count = in.u16();
    RequireBytes(in, count, full ? PartListEntrySize : ShortPartListEntrySize, "part-list entry");
    // Filled aside and moved into the job only when complete, so an error inside an entry leaves
    // the job's old list in place.
    std::vector<TPDFListEntry> list(count);
    for (TPDFListEntry &e : list) {
        e.Reserved = in.shortString();
        e.FilePath = in.shortString();
        e.Designation = in.shortString();
        e.PlacedCount = in.u16();
        e.Quantity = in.u16();
        if (full) {
            e.PositionName = in.shortString();
            e.MaterialName = in.shortString();
            e.Version = in.shortString();
            // Passes over the three filler strings; the 16 bytes further down are the four filler
            // numbers.
            in.skip(3 * ShortStringSize);
            e.SubNumber = in.i32();
            in.skip(16);
        } else {
            e.PositionName = QStringLiteral("--");
        }
        // These three are not stored in the file, so every entry read starts with no change, no
        // picture and the dirty mark set.
        e.ChangeKind = 0;
        e.Preview = QImage();
        e.PreviewDirty = 1;
    }
    job.PDFPartList = std::move(list);
    job.PartListName = in.shortString();
    job.PartListDate = in.shortString();
    job.PDFSetName = in.shortString();
    job.PDFSetVersion = in.shortString();
    job.PartListImportDate = in.shortString();
    job.PartListFileName = in.shortString();
    // Affects only these two fields. The replacement text is what the next save then writes.
    if (job.PartListImportDate == Filler)
        job.PartListImportDate = Unknown;
    if (job.PartListFileName == Filler)
        job.PartListFileName = Unknown;
    // Covers what the writer puts at the end: four strings, seven numbers and 6 zero bytes, 1058
    // bytes together.
    in.skip(PartListFillerSize);
}

// ---- block 6 ----

void WritePrinterRegistry(ByteWriter &out, const TBMJob &job)
{
    out.shortString(PrinterRegistryMarker);
    out.i32(std::int32_t(job.PrinterDriverSettings.size()));
    for (const QString &line : job.PrinterDriverSettings)
        out.shortString(line);
}

void ReadPrinterRegistry(ByteReader &in, TBMJob &job)
{
    RequireBlockMarker(in, PrinterRegistryMarker, "printer-driver");
    const std::int32_t count = in.i32();
    RequireBytes(in, count, ShortStringSize, "printer-driver line");
    // The file's lines take the place of the job's: appended, they would
    // grow with every open and save.
    QStringList lines;
    // The count has been checked against the remaining bytes, so the reservation cannot exceed
    // what the file could hold.
    lines.reserve(count);
    for (std::int32_t i = 0; i < count; ++i)
        lines.append(in.shortString());
    job.PrinterDriverSettings = lines;
}

// ---- block 9 ----

void WriteJobData(ByteWriter &out, const TBMJob &job, const QString &storedFileName)
{
    QStringList lines;
    lines << QStringLiteral("START#") << QStringLiteral("PA#") + storedFileName
          << QStringLiteral("Materialcode#") + job.Materialcode
          << QStringLiteral("MaterialCodeName#") + job.MaterialCodeName
          << QStringLiteral("RessourceID#") + job.RessourceID << QStringLiteral("ResourceName#") + job.ResourceName
          << QStringLiteral("CustomerName#") + job.CustomerName << QStringLiteral("CustomerID#") + job.CustomerID
          << QStringLiteral("ArticleNo#") + job.ArticleNo
          << QStringLiteral("ArticleVersionNo#") + job.ArticleVersionNo << QStringLiteral("JobWorksteps#");
    // The closing bar marks where a step ends. An empty step becomes the line "|" and is read back
    // as an empty step.
    for (const QString &step : job.JobWorksteps)
        lines << step + QLatin1Char('|');
    lines << QStringLiteral("EOFJobWorksteps#") << QStringLiteral("EOFJobDATA#");
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // Encoded before the length is written, because the size field counts bytes, and in a
    // multi-byte code page these can outnumber the characters.
    const QByteArray bytes = EncodeCodePage(out.codePage(), text);
    out.shortString(JobDataMarker);
    out.i32(std::int32_t(bytes.size()));
    out.bytes(bytes);
}

// Sets only the fields whose keys occur in the text; the others keep their values. Unknown keys
// such as START are passed over, and a repeated key overwrites the earlier value.
void ApplyJobDataText(const QString &text, TBMJob &job)
{
    // The two-character line end has to come first in the pattern, otherwise each "\r\n" would
    // split twice and leave an empty line between.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // A text that ends with a line end has no empty line behind it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The limit covers key and value together: behind "PA#" at most 252 characters of the name
        // remain.
        const QString line = lines[i].left(255);
        if (line == QLatin1String("EOFJobDATA#"))
            break;
        // Only the first # separates: "ArticleNo#12#3" gives the value "12#3". A line without # is
        // all key, with an empty value.
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        const QString key = hash < 0 ? line : line.left(hash);
        const QString value = hash < 0 ? QString() : line.mid(hash + 1);
        if (key == QLatin1String("PA"))
            job.JobDataFileName = value;
        else if (key == QLatin1String("Materialcode"))
            job.Materialcode = value;
        else if (key == QLatin1String("MaterialCodeName"))
            job.MaterialCodeName = value;
        else if (key == QLatin1String("RessourceID"))
            job.RessourceID = value;
        else if (key == QLatin1String("ResourceName"))
            job.ResourceName = value;
        else if (key == QLatin1String("CustomerName"))
            job.CustomerName = value;
        else if (key == QLatin1String("CustomerID"))
            job.CustomerID = value;
        else if (key == QLatin1String("ArticleNo"))
            job.ArticleNo = value;
        else if (key == QLatin1String("ArticleVersionNo"))
            job.ArticleVersionNo = value;
        else if (key == QLatin1String("JobWorksteps")) {
            job.JobWorksteps.clear();
            // Shares the index with the outer loop, which then steps past the end line. If that
            // line is absent, all remaining lines are taken as steps. A line without a bar gives
            // an empty step.
            for (++i; i < lines.size() && lines[i] != QLatin1String("EOFJobWorksteps#"); ++i) {
                const qsizetype bar = lines[i].indexOf(QLatin1Char('|'));
                job.JobWorksteps.append(bar < 0 ? QString() : lines[i].left(bar));
            }
        }
    }
}

void ReadJobData(ByteReader &in, TBMJob &job)
{
    RequireBlockMarker(in, JobDataMarker, "job-data");
    const std::int32_t size = in.i32();
    RequireBytes(in, size, 1, "job-data byte");
    ApplyJobDataText(DecodeCodePage(in.codePage(), in.bytes(size)), job);
}

// ---- all blocks ----

void WriteTrailingBlocks(ByteWriter &out, const TBMJob &job, const TTrailingBlockExtras &extras,
                         const QString &storedFileName, int version)
{
    out.u8(job.PrinterLayout.MultiMatrixBorder);
    out.i32(job.PrinterLayout.MultiMatrixBorderColor);
    WriteAutoJobData(out, job);
    // Longer data would push every later block out of place, so it is refused, while shorter data
    // are filled up with zeros to the fixed size.
    if (extras.MarkerBlock2.size() > MarkerBlock2Size)
        throw JobFileWriteError("marker block 2 of " + std::to_string(extras.MarkerBlock2.size()) +
                                " bytes instead of 161");
    out.bytes(extras.MarkerBlock2);
    out.zeros(MarkerBlock2Size - extras.MarkerBlock2.size());
    WriteCounterBlock(out, extras.Counter);
    WritePartListBlock(out, job, version);
    WritePrinterRegistry(out, job);
    out.u8(job.PrintMarksHeaderText);
    out.i32(job.BorderAllowance);
    out.zeros(ReservedBlockSize);
    WriteJobData(out, job, storedFileName);
}

void ReadTrailingBlocks(ByteReader &in, TBMJob &job, TTrailingBlockExtras &extras, int version)
{
    // Cleared before the first possible return, so that a file without these blocks does not keep
    // the values of the one read before.
    extras.MarkerBlock2.clear();
    extras.Counter = TCounterBlock();
    // The backup twin ends behind its records.
    if (in.atEnd())
        return;
    job.PrinterLayout.MultiMatrixBorder = in.u8();
    job.PrinterLayout.MultiMatrixBorderColor = in.i32();
    // The Auto-Job block is optional for every version. Without its marker the position goes back,
    // and the same bytes are read as the start of marker block 2.
    const qsizetype beforeAutoJob = in.pos();
    if (in.canRead(ShortStringSize) && in.shortString() == AutoJobStart)
        ReadAutoJobData(in, job);
    else
        in.seek(beforeAutoJob);

    if (!HasPartListBlocks(version)) {
        // Older files end after any of these blocks; what this program
        // wrote behind them for such a version is not read.
        if (!in.atEnd()) {
            // The block is read in two parts because an older file may end right after the first.
            extras.MarkerBlock2 = in.bytes(MarkerBlock2ValueSize);
            if (!in.atEnd())
                extras.MarkerBlock2 += in.bytes(MarkerBlock2Size - MarkerBlock2ValueSize);
        }
        extras.Counter = ReadCounterBlock(in);
        return;
    }
    // Every file of these versions carries every block whole: a file that
    // ends before one, inside one or behind the last is damaged, never
    // read as a shorter job.
    extras.MarkerBlock2 = in.bytes(MarkerBlock2Size);
    // Read directly and not through ReadCounterBlock, which would accept a file that ends inside
    // the block.
    extras.Counter.StretchAlways = in.u8();
    extras.Counter.StartWith = in.i32();
    extras.Counter.RefreshStartWith = in.u8();
    ReadPartListBlock(in, job, version);
    ReadPrinterRegistry(in, job);
    job.PrintMarksHeaderText = in.u8();
    const std::int32_t allowance = in.i32();
    // A value above the limit becomes 0, not the limit; the limit itself is kept.
    job.BorderAllowance = allowance > MaxBorderAllowance ? 0 : allowance;
    in.skip(ReservedBlockSize);
    ReadJobData(in, job);
    if (!in.atEnd())
        throw JobFileFormatError(std::to_string(in.remaining()) + " bytes stand behind the last block");
}

} // namespace lx
