// The blocks after the objects: every block value survives a save and a
// load, older files end earlier without harm, the reading rules of the
// single blocks, and the reconciliation of the part list after a load.
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/job_trailing_blocks.h"
#include "platform/byte_stream.h"

#include "model/job_file_test_support.h"

using namespace lx;
using namespace lx::test;

namespace {

// Supplies the parts of a file that do not come from the job's own fields. The machine origin is
// copied from the job, so set XOrigin and YOrigin before calling.
TJobFileSources Sources(const TBMJob &job)
{
    TJobFileSources s;
    s.Header.MarkerBlock1 = QByteArray(MarkerBlock1Size, '\x01');
    s.StoredFileName = QStringLiteral("C:\\Jobs\\blocks.qxf");
    s.Machine.XOrigin = job.XOrigin;
    s.Machine.YOrigin = job.YOrigin;
    // Each byte is three times its index, wrapped at 256, so neighbouring bytes differ. A block
    // that is shifted, cut or padded on the way through a file then fails the comparison, which a
    // block of one repeated byte could hide.
    for (int i = 0; i < MarkerBlock2Size; ++i)
        s.Trailing.MarkerBlock2.append(char(i * 3));
    s.Trailing.Counter = {std::uint8_t(0), 250, std::uint8_t(1)};
    return s;
}

// Reads with a default base object and hands the base job through. What a file does not carry
// shows up with the value of this base, so tests that must tell "not read" from "read as empty"
// pass a base with a value of its own.
std::unique_ptr<TJobFileContent> Read(const QByteArray &data, const TBMJob &base = TBMJob())
{
    const TBMObject baseDefault;
    return ReadJobFile(data, base, baseDefault, {});
}

// Flag 1 in TextFlags is what makes the object a fixed text for the auto job block. The job takes
// ownership, and the returned reference lets a test change the object afterwards. It is bound
// before the move, because o is null after it.
TBMObject &AddFixedText(TBMJob &job, const QString &name, std::uint8_t kind, const QString &value)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::DataHeader;
    o->TextFlags.Include(1);
    o->Name = name;
    o->FieldKind = kind;
    o->Placeholder = value;
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

// Mind the order of the two counts: placed first, then quantity. Both have the same type, so
// swapped arguments compile without a word. The remaining fields keep their defaults.
TPDFListEntry Entry(const QString &position, const QString &path, std::uint16_t placed, std::uint16_t quantity)
{
    TPDFListEntry e;
    e.PositionName = position;
    e.FilePath = path;
    e.PlacedCount = placed;
    e.Quantity = quantity;
    return e;
}

// The PdfPage font type is what makes ReconcilePartList treat the object as a PDF page; an object
// with the same PDF data but another font type is left alone.
TBMObject &AddPdfObject(TBMJob &job, const QString &path, const QString &position)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::DataHeader;
    o->FontType = FontKind::PdfPage;
    o->PDFData.FileName = path;
    o->PDFData.PositionName = position;
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

// A current job with a value in every block.
void FillBlocks(TBMJob &job)
{
    // The plate goes in first and takes index 0, so the objects below are Items(1) to Items(8) in
    // the order they are added. The tests use these fixed numbers; adding an object in between
    // shifts them.
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    AddFixedText(job, QStringLiteral("Kunde"), 1, QStringLiteral("Müller ✓"));
    // Neither "-" nor an empty name counts as a name for the writer. Both objects get a value that
    // must be gone after a load, which shows that they were left out of the block.
    AddFixedText(job, QStringLiteral("-"), 2, QStringLiteral("nie"));
    AddFixedText(job, QString(), 2, QStringLiteral("nie"));
    AddFixedText(job, QStringLiteral("Doppelt"), 0, QStringLiteral("erster"));
    AddFixedText(job, QStringLiteral("Doppelt"), 3, QStringLiteral("zweiter"));
    // The name itself holds the text that marks a wide entry, so a reader that looks for the
    // marker anywhere in a key would take this one apart wrongly.
    AddFixedText(job, QStringLiteral("a#UNICODE#b"), 2, QStringLiteral("Marke ✓"));
    TBMObject &variable = AddFixedText(job, QStringLiteral("Variabel"), 1, QStringLiteral("x"));
    // Replaces the fixed text flag set by AddFixedText with flag 0. The object keeps its name,
    // kind and value, so only the flag can keep it out of the block.
    variable.TextFlags = {};
    variable.TextFlags.Include(0);
    AddPdfObject(job, QStringLiteral("C:\\p\\a.pdf"), QStringLiteral("2#1"));
    job.PrinterLayout.MultiMatrixBorder = 1;
    job.PrinterLayout.MultiMatrixBorderColor = 0x00ABCDEF;
    // No entry has more placed than its quantity (0 of 2, 1 of 1, 2 of 5). The balancing after a
    // load therefore has no surplus to move, and the list can be compared entry by entry with the
    // saved one.
    job.PDFPartList = {Entry("1", "C:\\p\\a.pdf", 0, 2), Entry("2#1", "C:\\p\\a.pdf", 1, 1),
                       Entry("3", "C:\\p\\b.pdf", 2, 5)};
    // The index goes into the texts so that entries that change places are noticed. SubNumber
    // starts at 1 to keep the first entry off zero.
    for (std::size_t i = 0; i < job.PDFPartList.size(); ++i) {
        TPDFListEntry &e = job.PDFPartList[i];
        e.Reserved = QStringLiteral("r%1").arg(i);
        e.Designation = QStringLiteral("Teil ä %1").arg(i);
        e.MaterialName = QStringLiteral("Alu");
        e.Version = QStringLiteral("V%1").arg(i);
        e.SubNumber = int(i) + 1;
    }
    job.PartListName = QStringLiteral("Liste");
    job.PartListDate = QStringLiteral("01.01.2024");
    job.PDFSetName = QStringLiteral("Satz");
    job.PDFSetVersion = QStringLiteral("07");
    job.PartListImportDate = QStringLiteral("02.01.2024 - 08:00");
    job.PartListFileName = QStringLiteral("C:\\l.xlsx");
    // The empty middle line has to survive as a line of its own. DamagedBlocksAreRefused also
    // relies on there being exactly three lines when it computes where this block ends.
    job.PrinterDriverSettings = {QStringLiteral("[Treiber]"), QString(), QStringLiteral("Papier=A4")};
    job.PrintMarksHeaderText = 1;
    // The largest allowance that reads back unchanged; 10001 would come back as 0.
    job.BorderAllowance = 10000;
    job.Materialcode = QStringLiteral("M1");
    job.MaterialCodeName = QStringLiteral("Messing");
    job.RessourceID = QStringLiteral("LS");
    job.ResourceName = QStringLiteral("Laser");
    // The job data text separates key and value with "#", so a value holding one shows that only
    // the first "#" of a line splits it.
    job.CustomerName = QStringLiteral("Kunde # mit Raute");
    job.CustomerID = QStringLiteral("K1");
    job.ArticleNo = QStringLiteral("A1");
    job.ArticleVersionNo = QStringLiteral("02");
    // The work steps hold "#" as well, and the empty step in the middle must not be dropped, or
    // the third would move up.
    job.JobWorksteps = {QStringLiteral("1#Gravur#5#0#0#0#0"), QString(), QStringLiteral("3#Lasern#1#0#0#0#0")};
}

// Writes the filled job as a current file, reads it into an empty base and compares block by
// block. The file without blocks at the end is the counter-check: there the values can only come
// from the base.
TEST(JobTrailingBlocks, CurrentJobSavesAndReloadsEveryBlockValue)
{
    TBMJob job;
    FillBlocks(job);
    const TJobFileSources s = Sources(job);
    const std::unique_ptr<TJobFileContent> c = Read(WriteJobFile(job, s, JobVersion::Current, true));
    const TBMJob &r = c->Job;

    EXPECT_EQ(r.PrinterLayout.MultiMatrixBorder, 1);
    EXPECT_EQ(r.PrinterLayout.MultiMatrixBorderColor, 0x00ABCDEF);
    EXPECT_EQ(r.Items(1).Placeholder, QStringLiteral("Müller ✓")) << "the wide value wins over the ANSI one";
    EXPECT_EQ(r.Items(1).FieldKind, 1);
    // Object 2 is named "-", object 3 has no name and object 7 is not a fixed text. All three had
    // a value and a kind above 0 before the save.
    for (int i : {2, 3, 7}) {
        EXPECT_TRUE(r.Items(i).Placeholder.isEmpty()) << "object " << i << " is not a named fixed text";
        EXPECT_EQ(r.Items(i).FieldKind, 0);
    }
    // Both of one name are written; each entry goes back to its own object.
    EXPECT_EQ(r.Items(4).Placeholder, QStringLiteral("erster"));
    // Kind 0 is also what an untouched object has, so the placeholder is the real proof that this
    // entry arrived.
    EXPECT_EQ(r.Items(4).FieldKind, 0);
    EXPECT_EQ(r.Items(5).Placeholder, QStringLiteral("zweiter"));
    EXPECT_EQ(r.Items(5).FieldKind, 3);
    EXPECT_EQ(r.Items(6).Placeholder, QStringLiteral("Marke ✓")) << "a name holding the wide marker";

    EXPECT_EQ(c->Trailing.MarkerBlock2, s.Trailing.MarkerBlock2);
    EXPECT_EQ(c->Trailing.Counter, s.Trailing.Counter);

    ASSERT_EQ(r.PDFPartList.size(), job.PDFPartList.size());
    for (std::size_t i = 0; i < job.PDFPartList.size(); ++i)
        EXPECT_EQ(PartListEntryJson(r.PDFPartList[i]), PartListEntryJson(job.PDFPartList[i])) << i;
    EXPECT_EQ(r.PartListName, job.PartListName);
    EXPECT_EQ(r.PartListDate, job.PartListDate);
    EXPECT_EQ(r.PDFSetName, job.PDFSetName);
    EXPECT_EQ(r.PDFSetVersion, job.PDFSetVersion);
    EXPECT_EQ(r.PartListImportDate, job.PartListImportDate);
    EXPECT_EQ(r.PartListFileName, job.PartListFileName);
    EXPECT_EQ(r.PrinterDriverSettings, job.PrinterDriverSettings);
    EXPECT_EQ(r.PrintMarksHeaderText, 1);
    EXPECT_EQ(r.BorderAllowance, 10000);
    // The writer stores the file name from the sources in the job data block, while the job being
    // saved has none. The expected data are adjusted for this one field before the comparison.
    QJsonObject data = JobDataJson(job);
    data["JobDataFileName"] = s.StoredFileName;
    EXPECT_EQ(JobDataJson(r), data);
    // The object was saved with "2#1" and comes back as "2#01", so the check uses the literal and
    // not the saved name.
    EXPECT_EQ(r.Items(8).PDFData.PositionName, QStringLiteral("2#01")) << "tied to its own entry";

    // The backup twin carries none of the blocks and reads with the job's own values.
    TBMJob base;
    // A value that the saved job does not have. If the twin did carry the printer block, this line
    // would be replaced.
    base.PrinterDriverSettings = {QStringLiteral("bleibt")};
    const std::unique_ptr<TJobFileContent> twin = Read(WriteJobFile(job, s, JobVersion::Current, false), base);
    EXPECT_EQ(twin->Job.PrinterDriverSettings, base.PrinterDriverSettings);
    EXPECT_TRUE(twin->Job.PDFPartList.empty());
    EXPECT_TRUE(twin->Trailing.MarkerBlock2.isEmpty());
    EXPECT_EQ(twin->Trailing.Counter, TCounterBlock());
    EXPECT_TRUE(twin->Job.Items(1).Placeholder.isEmpty());
}

// The writer puts the later blocks into files for these versions too, but the reader takes the
// auto job texts and the counter and leaves blocks 5 to 9 unread. Both halves are checked, as the
// bytes being there says nothing about their being used.
TEST(JobTrailingBlocks, OlderTargetsCarryTheBlocksAndReadersPassThemOver)
{
    TBMJob job;
    FillBlocks(job);
    TBMJob base;
    // Differs from the "M1" of the saved job and from an empty value, so the last check can tell a
    // skipped block from one that was read or cleared.
    base.Materialcode = QStringLiteral("vorher");
    for (int v : {JobVersion::Build405, JobVersion::Build403, JobVersion::Build327}) {
        const QByteArray data = WriteJobFile(job, Sources(job), v, true);
        EXPECT_TRUE(data.contains("PRINTERREG")) << v;
        EXPECT_TRUE(data.contains("JobDATA")) << v;
        const std::unique_ptr<TJobFileContent> c = Read(data, base);
        EXPECT_EQ(c->Job.Items(1).Placeholder, QStringLiteral("Müller ✓")) << v;
        EXPECT_EQ(c->Trailing.Counter.StartWith, 250) << v;
        EXPECT_TRUE(c->Job.PDFPartList.empty()) << v << ": blocks 5 to 9 are not read";
        EXPECT_TRUE(c->Job.PrinterDriverSettings.isEmpty()) << v;
        EXPECT_EQ(c->Job.Materialcode, QStringLiteral("vorher")) << v;
    }
}

// For these two versions the part list entries are shorter. The file, the placed quantity and the
// blocks behind the list must still come out right, which needs writer and reader to agree on the
// entry size for the version.
TEST(JobTrailingBlocks, Build406And407EntriesEndAfterTheQuantity)
{
    TBMJob job;
    FillBlocks(job);
    for (int v : {JobVersion::Build406, JobVersion::Build407}) {
        const TJobFileSources s = Sources(job);
        const QByteArray shortForm = WriteJobFile(job, s, v, true);
        // The block is also written alone, because its exact size matters: 2 bytes, three short
        // entries, six fields of 256 bytes (1536 together) and the filler. One byte more or less
        // would move every block behind it.
        ByteWriter part;
        WritePartListBlock(part, job, v);
        EXPECT_EQ(part.size(), 2 + 3 * ShortPartListEntrySize + 6 * 256 + PartListFillerSize);
        const std::unique_ptr<TJobFileContent> c = Read(shortForm);
        ASSERT_EQ(c->Job.PDFPartList.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const TPDFListEntry &e = c->Job.PDFPartList[i];
            // The saved names were "1", "2#1" and "3". From a short entry the reader gives "--"
            // for each of them, and the fields behind the quantity stay empty.
            EXPECT_EQ(e.PositionName, QStringLiteral("--"));
            EXPECT_EQ(e.FilePath, job.PDFPartList[i].FilePath);
            EXPECT_EQ(e.Quantity, job.PDFPartList[i].Quantity);
            EXPECT_TRUE(e.MaterialName.isEmpty());
        }
        EXPECT_EQ(c->Job.PrinterDriverSettings, job.PrinterDriverSettings) << "found behind the short entries";
        EXPECT_EQ(c->Job.ArticleNo, job.ArticleNo);
    }
}

// Checks the byte layout of the auto job block twice: first as written with no entries, then read
// from a stream put together by hand, so that an error shared by writer and reader cannot cancel
// out.
TEST(JobTrailingBlocks, AutoJobBlockWithoutNamedTextsIsStartAndEnd)
{
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    // An object is there, but its name "-" keeps it out, so the block must stay as short as with
    // no fixed text at all.
    AddFixedText(job, QStringLiteral("-"), 1, QStringLiteral("x"));
    ByteWriter out;
    WriteAutoJobData(out, job);
    // A short string takes 256 bytes whatever its length. The start marker is one; the end is
    // marker, one byte 255 and marker again, 256 + 1 + 256 = 513. Together that makes 769 bytes.
    ASSERT_EQ(out.size(), 256 + 513);
    ByteReader in(out.data());
    EXPECT_EQ(in.shortString(), QStringLiteral("#STARTAJDATA"));
    EXPECT_EQ(in.shortString(), QStringLiteral("#EOFAJDATA"));
    EXPECT_EQ(in.u8(), 255);
    EXPECT_EQ(in.shortString(), QStringLiteral("#EOFAJDATA"));

    // Keys that name no object are passed over; reading stops at the end marker.
    ByteWriter w;
    // An entry is name, kind byte and value. Even when no object has the name, kind and value must
    // be consumed, or the reader would take the value "a" for the next name.
    w.shortString(QStringLiteral("Niemand"));
    w.u8(1);
    w.shortString(QStringLiteral("a"));
    // The writer passes over "-", but the reader does not: an entry with this key reaches the
    // object of that name.
    w.shortString(QStringLiteral("-"));
    w.u8(4);
    w.shortString(QStringLiteral("gesetzt"));
    w.shortString(QStringLiteral("#EOFAJDATA"));
    w.u8(255);
    w.shortString(QStringLiteral("#EOFAJDATA"));
    // This byte lies behind the block. That it alone remains shows that the reader took the whole
    // end sequence, including the second marker, and nothing more.
    w.u8(9);
    ByteReader r(w.data());
    ReadAutoJobData(r, job);
    EXPECT_EQ(job.Items(1).Placeholder, QStringLiteral("gesetzt"));
    EXPECT_EQ(job.Items(1).FieldKind, 4);
    EXPECT_EQ(r.remaining(), 1);
}

// Copies of one named field (a paste) keep their own kind and value through
// saves and loads; an object of that name that is no field takes nothing
// from them, and a block whose entries outnumber the fields gives the rest
// to the first of the name, as before.
TEST(JobTrailingBlocks, EntriesOfOneNameGoToTheirOwnFields)
{
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    // The picture shares the name and comes before both fields. Matching by name alone would hand
    // it the first entry and push the others one object along.
    auto picture = std::make_unique<TBMObject>();
    picture->Kind = ObjectKind::Picture;
    picture->Name = QStringLiteral("Feld");
    job.AddObject(std::move(picture));
    AddFixedText(job, QStringLiteral("Feld"), 3, QStringLiteral("#scan#"));
    AddFixedText(job, QStringLiteral("Feld"), 1, QStringLiteral("#graphicfield_placeholder"));
    const TJobFileSources s = Sources(job);
    std::unique_ptr<TJobFileContent> c = Read(WriteJobFile(job, s, JobVersion::Current, true));
    // With the read above this makes three saves and loads. A mix-up that swaps the two fields on
    // each pass would cancel out after an even number, but not after three.
    for (int round = 0; round < 2; ++round)
        c = Read(WriteJobFile(c->Job, s, JobVersion::Current, true));
    const TBMJob &r = c->Job;
    EXPECT_EQ(r.Items(1).FieldKind, 0);
    EXPECT_TRUE(r.Items(1).Placeholder.isEmpty());
    EXPECT_EQ(r.Items(2).FieldKind, 3);
    EXPECT_EQ(r.Items(2).Placeholder, QStringLiteral("#scan#"));
    EXPECT_EQ(r.Items(3).FieldKind, 1);
    EXPECT_EQ(r.Items(3).Placeholder, QStringLiteral("#graphicfield_placeholder"));

    TBMJob one;
    auto onePlate = std::make_unique<TBMObject>();
    onePlate->Kind = ObjectKind::Plate;
    one.AddObject(std::move(onePlate));
    AddFixedText(one, QStringLiteral("Feld"), 0, QString());
    ByteWriter w;
    // Two entries for a single field: 2 with "a" goes to the field first, then 3 with "b" has no
    // second field and falls back to the same one. The later entry overwrites the earlier, so 3
    // and "b" remain.
    for (const auto &[kind, value] : {std::pair{2, "a"}, std::pair{3, "b"}}) {
        w.shortString(QStringLiteral("Feld"));
        w.u8(std::uint8_t(kind));
        w.shortString(QLatin1String(value));
    }
    w.shortString(QStringLiteral("#EOFAJDATA"));
    w.u8(255);
    w.shortString(QStringLiteral("#EOFAJDATA"));
    ByteReader in(w.data());
    ReadAutoJobData(in, one);
    EXPECT_EQ(one.Items(1).FieldKind, 3);
    EXPECT_EQ(one.Items(1).Placeholder, QStringLiteral("b"));
}

// A block counts as found only if its marker matches and data follow it. Otherwise the position
// must be as before the call, so that the caller can try again or stop there.
TEST(JobTrailingBlocks, FindBlockMarkerPutsTheReaderBack)
{
    ByteWriter marker;
    marker.shortString(QStringLiteral("JobDATA"));
    // The 300 bytes of value 3 are long enough for a short string, so that case fails on the text
    // and not on the length. A marker with nothing behind it is not found either, and the position
    // goes back to 0. With four more bytes it is found and the reader stands at 256, the first
    // byte of data.
    struct Case {
        const char *name;
        QByteArray data;
        bool found;
        qsizetype endPos;
    } const cases[] = {
        {"empty", QByteArray(), false, 0},
        {"fewer than 256 bytes", QByteArray(100, 'x'), false, 0},
        {"another marker", QByteArray(300, '\x03'), false, 0},
        {"marker at the end", marker.data(), false, 0},
        {"marker and data", marker.data() + QByteArray(4, '\0'), true, 256},
    };
    for (const Case &c : cases) {
        ByteReader in(c.data);
        EXPECT_EQ(FindBlockMarker(in, QStringLiteral("JobDATA")), c.found) << c.name;
        EXPECT_EQ(in.pos(), c.endPos) << c.name;
    }
}

// The block is one byte, a signed four-byte number with the low byte first, and one more byte. The
// data may end before each of these fields, but not inside the number.
TEST(JobTrailingBlocks, CounterBlockEndsFieldByField)
{
    using Counter = TCounterBlock;
    // What is missing depends on where the data end. After one byte the number is 1 and the last
    // field has no value; after five bytes the number is read (07 00 00 00 is 7) and the last
    // field is 0, not absent. Four bytes of ff give -1.
    struct Case {
        QByteArray data;
        Counter want;
    } const cases[] = {
        {QByteArray(), Counter()},
        {QByteArray("\x01", 1), Counter{std::uint8_t(1), 1, std::nullopt}},
        {QByteArray("\x00\x07\x00\x00\x00", 5), Counter{std::uint8_t(0), 7, std::uint8_t(0)}},
        {QByteArray("\x01\xff\xff\xff\xff\x01", 6), Counter{std::uint8_t(1), -1, std::uint8_t(1)}},
    };
    for (const Case &c : cases) {
        ByteReader in(c.data);
        EXPECT_EQ(ReadCounterBlock(in), c.want) << c.data.toHex().toStdString();
        EXPECT_TRUE(in.atEnd());
    }
    // Two of the four bytes of the number are there, so this is a cut field and not an early end.
    ByteReader broken(QByteArray("\x01\x02\x03", 3));
    EXPECT_THROW(ReadCounterBlock(broken), StreamError);
}

// The bytes behind the objects of a file written for the version.
QByteArray BlocksOf(const QByteArray &file, const TBMJob &job, const TJobFileSources &s, int version)
{
    // Writes the blocks alone and checks that the file ends with exactly these bytes. The length
    // of the result therefore tells where the blocks begin, counted from the end of the file.
    ByteWriter out;
    WriteTrailingBlocks(out, job, s.Trailing, s.StoredFileName, version);
    EXPECT_TRUE(file.endsWith(out.data()));
    return out.data();
}

TEST(JobTrailingBlocks, MarkerBlockTwoReadsValueBytesOnlyWhileDataRemain)
{
    TBMJob job;
    FillBlocks(job);
    job.PDFPartList.clear();
    TJobFileSources s = Sources(job);
    const QByteArray file = WriteJobFile(job, s, JobVersion::Build403, true);
    const QByteArray blocks = BlocksOf(file, job, s, JobVersion::Build403);
    // The search starts at the first trailing block, so equal bytes in the header or the objects
    // cannot be taken for the marker block.
    const qsizetype markerAt = file.indexOf(s.Trailing.MarkerBlock2, file.size() - blocks.size());
    ASSERT_GT(markerAt, 0);

    // The file is cut "keep" bytes into the marker block. It may end right before the block, after
    // the value bytes or after the full block; cuts at 40 and 100 bytes hit none of these ends and
    // are refused.
    struct Case {
        qsizetype keep;
        qsizetype markerBytes;
        bool refused;
    } const cases[] = {
        {0, 0, false}, {MarkerBlock2ValueSize, MarkerBlock2ValueSize, false},
        {MarkerBlock2Size, MarkerBlock2Size, false}, {40, 0, true}, {100, 0, true},
    };
    for (const Case &c : cases) {
        const QByteArray data = file.left(markerAt + c.keep);
        if (c.refused) {
            EXPECT_THROW(Read(data), JobFileFormatError) << c.keep;
            continue;
        }
        const std::unique_ptr<TJobFileContent> r = Read(data);
        EXPECT_EQ(r->Trailing.MarkerBlock2, s.Trailing.MarkerBlock2.left(c.markerBytes)) << c.keep;
        // Even the longest cut ends where the counter would begin, so the counter keeps its
        // defaults in each accepted case.
        EXPECT_EQ(r->Trailing.Counter, TCounterBlock()) << c.keep;
    }
    // A short block is written out to its full size.
    s.Trailing.MarkerBlock2 = QByteArray(MarkerBlock2ValueSize, '\x09');
    // The reader returns the padding as well: the block comes back 90 zero bytes longer than it
    // was given.
    const std::unique_ptr<TJobFileContent> padded = Read(WriteJobFile(job, s, JobVersion::Build403, true));
    EXPECT_EQ(padded->Trailing.MarkerBlock2, QByteArray(MarkerBlock2ValueSize, '\x09') + QByteArray(90, '\0'));
}

TEST(JobTrailingBlocks, BorderAllowanceAboveTenThousandReadsAsZero)
{
    // The limit itself still counts as valid, 10001 is the first value to become 0, and the
    // negative value shows that there is no such cut at the lower end.
    for (const auto &[written, read] : {std::pair{10000, 10000}, std::pair{10001, 0}, std::pair{-5, -5}}) {
        TBMJob job;
        FillBlocks(job);
        job.BorderAllowance = written;
        EXPECT_EQ(Read(WriteJobFile(job, Sources(job), JobVersion::Current, true))->Job.BorderAllowance, read)
            << written;
    }
}

// Feeds the text of the job data block directly to its parser, without a file around it, to pin
// down the line rules: the split at the first "#", the list of work steps, the end lines and the
// longest line.
TEST(JobTrailingBlocks, JobDataLinesSetTheProductionFields)
{
    // A step is the part of its line before "|", so "a|b" gives "a", and "|" as well as a line
    // without "|" give an empty step. Without the end line of the steps, "ArticleNo#B" is itself
    // taken as a step and sets no article. Lines after "EOFJobDATA#" are ignored, unknown keys are
    // passed over, and lines may end in LF alone.
    struct Case {
        const char *name;
        const char *text;
        const char *article;
        QStringList steps;
        const char *path;
    } const cases[] = {
        {"complete", "START#\r\nPA#C:\\alt.qxf\r\nArticleNo#A#1\r\nJobWorksteps#\r\na|b\r\n|\r\nohne\r\n"
                     "EOFJobWorksteps#\r\nEOFJobDATA#\r\nArticleNo#danach\r\n",
         "A#1", {"a", "", ""}, "C:\\alt.qxf"},
        {"no end lines", "JobWorksteps#\nx|\nArticleNo#B", "XXXXXX", {"x", ""}, ""},
        {"steps end, reading goes on", "JobWorksteps#\r\nx|\r\nEOFJobWorksteps#\r\nArticleNo#C\r\nUnbekannt#1",
         "C", {"x"}, ""},
    };
    for (const Case &c : cases) {
        TBMJob job;
        // An old step that must be gone afterwards: the steps of the text replace the list and are
        // not appended to it.
        job.JobWorksteps = {QStringLiteral("alt")};
        ApplyJobDataText(QString::fromUtf8(c.text), job);
        EXPECT_EQ(job.ArticleNo, QString::fromUtf8(c.article)) << c.name;
        EXPECT_EQ(job.JobWorksteps, c.steps) << c.name;
        EXPECT_EQ(job.JobDataFileName, QString::fromUtf8(c.path)) << c.name;
        EXPECT_TRUE(job.FileName.isEmpty()) << c.name << ": the stored path is information only";
    }
    TBMJob job;
    ApplyJobDataText(QStringLiteral("ArticleNo#") + QString(300, QLatin1Char('z')), job);
    // The key with its "#" takes 10 of the 255 characters, which leaves 245 for the value.
    EXPECT_EQ(job.ArticleNo, QString(245, QLatin1Char('z'))) << "a line is cut to 255 characters";
}

// Damages one good file in several ways, each from an untouched copy: counts that cannot be right,
// a cut inside a text and a cut between two blocks. Each must end in JobFileFormatError.
TEST(JobTrailingBlocks, DamagedBlocksAreRefused)
{
    TBMJob job;
    FillBlocks(job);
    const TJobFileSources s = Sources(job);
    const QByteArray file = WriteJobFile(job, s, JobVersion::Current, true);
    // The length byte is part of the search (10 for PRINTERREG, 7 for JobDATA), so the hit is the
    // start of the marker string. Adding 256 then leads to the four-byte count behind it.
    const qsizetype registry = file.indexOf(QByteArray("\x0aPRINTERREG", 11));
    const qsizetype jobData = file.indexOf(QByteArray("\x07JobDATA", 8));
    ASSERT_GT(registry, 0);
    ASSERT_GT(jobData, registry);
    QByteArray lines = file;
    // Read with the low byte first this is 2147483647 lines, while the file holds three. The count
    // has to be refused instead of being used to read or reserve memory.
    lines.replace(registry + 256, 4, QByteArray("\xff\xff\xff\x7f", 4));
    EXPECT_THROW(Read(lines), JobFileFormatError);
    QByteArray text = file;
    // The same for the length of the job data text, here 65536.
    text.replace(jobData + 256, 4, QByteArray("\x00\x00\x01\x00", 4));
    EXPECT_THROW(Read(text), JobFileFormatError);
    // Marker and length are intact, but only 10 bytes of the text follow.
    EXPECT_THROW(Read(file.left(jobData + 256 + 4 + 10)), JobFileFormatError);
    // A current file carries every block: one that ends before block 7 is cut.
    const qsizetype afterRegistry = registry + 256 + 4 + 3 * 256;
    EXPECT_THROW(Read(file.left(afterRegistry)), JobFileFormatError);
}

// ReconcilePartList does two things here: it moves surplus placed counts to entries of the same
// file, and it ties each PDF object to an entry, first by number and then by file. An object that
// finds no entry loses its position name.
TEST(JobTrailingBlocks, ReconcileBalancesPlacedCountsAndTiesPdfObjects)
{
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    // The plate gets the PDF font type and a position name that matches no entry. Only its being
    // the plate can keep the name from being cleared.
    plate->PDFData.PositionName = QStringLiteral("plate keeps this");
    plate->FontType = FontKind::PdfPage;
    job.AddObject(std::move(plate));
    // Entry 1 has 5 placed for a quantity of 3, so 2 are too many. Entry 2 has the same file and
    // room for 3, takes them and goes from 1 to 3.
    job.PDFPartList = {Entry("1", "a.pdf", 5, 3), Entry("2", "a.pdf", 1, 4), Entry("A1", "b.pdf", 0, 1),
                       Entry("4", "c.pdf", 0, 1)};
    TBMObject &own = AddPdfObject(job, QStringLiteral("x.pdf"), QStringLiteral("002"));
    // This object must be added before the next one. The entry of b.pdf has a single place, and
    // the first object to ask for it by file gets it.
    TBMObject &byFile = AddPdfObject(job, QStringLiteral("b.pdf"), QStringLiteral("A1"));
    TBMObject &full = AddPdfObject(job, QStringLiteral("b.pdf"), QStringLiteral("9"));
    // With no position name at all the object can only go by its file, and receives the name "4"
    // of the entry it finds.
    TBMObject &byFile2 = AddPdfObject(job, QStringLiteral("c.pdf"), QString());
    TBMObject &none = AddPdfObject(job, QStringLiteral("z.pdf"), QStringLiteral("7"));
    // A value next to the position name, to show that clearing the name leaves the rest of the PDF
    // data as it was.
    none.PDFData.ContentLeft = 3.5;
    TBMObject &notPdf = AddPdfObject(job, QStringLiteral("c.pdf"), QStringLiteral("7"));
    notPdf.FontType = FontKind::TrueType;

    job.ReconcilePartList();
    EXPECT_EQ(job.PDFPartList[0].PlacedCount, 3);
    EXPECT_EQ(job.PDFPartList[1].PlacedCount, 3);
    // "002" and "2" are equal as numbers. The object keeps its own spelling and is not given that
    // of the entry.
    EXPECT_EQ(own.PDFData.PositionName, QStringLiteral("002")) << "number compare";
    // A name that is no number matches nothing: the object goes by its file.
    EXPECT_EQ(byFile.PDFData.PositionName, QStringLiteral("A1"));
    EXPECT_EQ(full.PDFData.PositionName, QString()) << "the entry of its file has no room left";
    EXPECT_EQ(byFile2.PDFData.PositionName, QStringLiteral("4"));
    EXPECT_EQ(none.PDFData.PositionName, QString());
    EXPECT_EQ(none.PDFData.ContentLeft, 3.5);
    // The file c.pdf has an entry, but the object is no PDF page, so its name is neither replaced
    // nor cleared.
    EXPECT_EQ(notPdf.PDFData.PositionName, QStringLiteral("7"));
    EXPECT_EQ(job.Plate().PDFData.PositionName, QStringLiteral("plate keeps this"));

    // Surplus with no room anywhere stays.
    TBMJob alone;
    // A plain object takes index 0, the place of the plate, so there is no PDF object to tie and
    // only the balancing is at work.
    alone.AddObject(std::make_unique<TBMObject>());
    // Entry 2 has room for 4 but belongs to another file, so the 2 too many of entry 1 may not go
    // there. The count stays above the quantity instead of being cut to 3.
    alone.PDFPartList = {Entry("1", "a.pdf", 5, 3), Entry("2", "b.pdf", 0, 4)};
    alone.ReconcilePartList();
    EXPECT_EQ(alone.PDFPartList[0].PlacedCount, 5);
    EXPECT_EQ(alone.PDFPartList[1].PlacedCount, 0);
}

} // namespace
