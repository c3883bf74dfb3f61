// Object records, the printer block and the text-table block byte by byte.
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "platform/byte_stream.h"

#include "model/job_file_test_support.h"

using namespace lx;
using namespace lx::test;

namespace {

QByteArray Record(const TBMObject &o, int version = JobVersion::Current)
{
    ByteWriter w;
    WriteObjectRecord(w, o, version, {});
    return w.take();
}

QByteArray Ints(std::initializer_list<std::int32_t> values)
{
    ByteWriter w;
    for (std::int32_t v : values)
        w.i32(v);
    return w.take();
}

TEST(ObjectRecord, EmptyPolylineOfTheCurrentVersion)
{
    TBMObject polyline;
    polyline.Kind = ObjectKind::Polyline;
    const QByteArray r = Record(polyline);
    // Marked, Kind, six int32, font name, style, size; then the counts of
    // lines, quantities and points and the picture block 0 x 0 with its byte.
    const int head = 1 + 1 + 24 + 256 + 1 + 4;
    EXPECT_EQ(r.mid(head, 6), QByteArray(6, '\0'));
    EXPECT_EQ(r.mid(head + 6, 5), QByteArray(5, '\0'));
    // The position group (0, -1, 0, 0, 1, 0, 0, 0, 0) and ColumnOption2 0 end it.
    ByteWriter tail;
    tail.i16(0);
    tail.bytes(Ints({-1, 0, 0, 1, 0, 0}));
    tail.u8(0);
    tail.u8(0);
    tail.u8(0);
    EXPECT_TRUE(r.endsWith(tail.data()));
    EXPECT_EQ(r.size(), MinimumObjectRecordSize(JobVersion::Current) + 2);

    TBMObject rectangle;
    rectangle.Kind = ObjectKind::Rectangle;
    EXPECT_EQ(Record(rectangle).size() + 2, r.size()) << "only kinds 3 and 11 carry a point count";
}

TEST(ObjectRecord, PartPositionAndLockAsStored)
{
    struct Case {
        const char *position;
        std::int32_t number, sub;
        const char *readBack;
    } const cases[] = {
        {"12#3", 10012, 3, "12#03"}, {"12", 12, 0, "12"},   {"", -1, 0, ""},
        {"x#4", 9999, 4, "9999"},    {"5#y", 10005, -1, "5#-01"}, {"0", 0, 0, ""},
    };
    for (const Case &c : cases) {
        const TPartPositionCode code = EncodePartPosition(QString::fromUtf8(c.position));
        EXPECT_EQ(code.Number, c.number) << c.position;
        EXPECT_EQ(code.SubNumber, c.sub) << c.position;
        EXPECT_EQ(DecodePartPosition(code.Number, code.SubNumber), QString::fromUtf8(c.readBack)) << c.position;
    }

    // The lock needs bits 8 and 0 of a positive value.
    for (auto [stored, locked] : {std::pair{257, 1}, {1, 0}, {256, 0}, {-255, 0}, {0x0301, 1}}) {
        TBMObject o;
        QByteArray r = Record(o);
        const qsizetype lockAt = r.size() - 1 - 2 - 4;
        ByteWriter w;
        w.i32(stored);
        r.replace(lockAt, 4, w.data());
        ByteReader in(r);
        TBMObject read;
        ObjectRecordReadContext ctx;
        ctx.Version = JobVersion::Current;
        ReadObjectRecord(in, read, ctx);
        EXPECT_EQ(read.PDFData.Locked, locked) << stored;
        EXPECT_TRUE(in.atEnd());
    }
}

// An object stored with the painter's "drawn for one drawing" flag would be
// deleted by the next paint: read from a file it is the user's object.
TEST(ObjectRecord, AStoredDrawnFlagIsNotTakenOver)
{
    const auto o = RichObject(ObjectKind::Rectangle, 1);
    o->DrawnFlag = 1;
    ByteReader in(Record(*o));
    TBMObject read;
    ObjectRecordReadContext ctx;
    ctx.Version = JobVersion::Current;
    ReadObjectRecord(in, read, ctx);
    EXPECT_EQ(read.DrawnFlag, 0);
    EXPECT_EQ(read.Name, o->Name) << "the fields after the flag are read";
    EXPECT_TRUE(in.atEnd());
}

// Extension blocks read as stored: all defaults into a fresh object, one
// value of its own, and all defaults read into an object that held values of
// its own (the default object of a job opened after another), which must
// come out with the defaults; a block whose reserved bytes are not zero still
// reads its values.
TEST(ObjectRecord, ExtensionValuesReadAsStored)
{
    const TObjectExtension defaults;
    auto withValue = RichObject(ObjectKind::Rectangle, 1);
    withValue->Extension = defaults;
    withValue->Extension.SetInt32(1, 77);
    withValue->Extension.SetText(17, QStringLiteral("Wert"));
    auto plain = RichObject(ObjectKind::Rectangle, 2);
    plain->Extension = defaults;

    auto read = [](const QByteArray &bytes, TBMObject &into) {
        ByteReader in(bytes);
        ObjectRecordReadContext ctx;
        ctx.Version = JobVersion::Current;
        ReadObjectRecord(in, into, ctx);
        EXPECT_TRUE(in.atEnd());
    };
    TBMObject fresh;
    read(Record(*plain), fresh);
    EXPECT_EQ(fresh.Extension, defaults);
    TBMObject own;
    read(Record(*withValue), own);
    EXPECT_EQ(own.Extension.Int32(1), 77);
    EXPECT_EQ(own.Extension.Text(17), QStringLiteral("Wert"));
    read(Record(*plain), own); // the same object read again from a record of defaults
    EXPECT_EQ(own.Extension, defaults);

    // Reserved bytes set: the block is not the default block, its values still read.
    const QByteArray block = DefaultExtensionBlock();
    QByteArray alteredPlain = Record(*plain);
    const qsizetype at = alteredPlain.indexOf(block);
    ASSERT_GT(at, 0);
    alteredPlain[at + block.size() - 1] = 1; // the last value is the four reserved bytes
    TBMObject reserved;
    read(alteredPlain, reserved);
    EXPECT_EQ(reserved.Extension, defaults);
    EXPECT_EQ(reserved.Name, plain->Name) << "the fields after the block are read";
}

// Contours a paint appended after a polyline's own points are no part of
// the shape: the record stores the points up to the mark.
TEST(ObjectRecord, APolylineStoresItsOwnPointsOnly)
{
    struct Case {
        std::int32_t mark1, mark2;
        int stored;
    } const cases[] = {{4, -1, 5}, {-1, 6, 7}, {-1, -1, 9}, {4, 6, 5}};
    for (const Case &c : cases) {
        TBMObject o;
        o.Kind = ObjectKind::Polyline;
        for (int i = 0; i < 9; ++i)
            o.Points.push_back(TPolyPoint{i, -i, std::uint8_t(i > 0)});
        o.PointMark1 = c.mark1;
        o.PointMark2 = c.mark2;
        ByteReader in(Record(o));
        TBMObject read;
        ObjectRecordReadContext ctx;
        ctx.Version = JobVersion::Current;
        ReadObjectRecord(in, read, ctx);
        ASSERT_EQ(read.PointCount(), c.stored) << c.mark1 << "/" << c.mark2;
        EXPECT_EQ(read.Points.back(), o.Points[std::size_t(c.stored - 1)]);
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(ObjectRecord, MachineGroupFollowsTheConfiguredMachines)
{
    const std::vector<TMachineSize> machines = {{true, 5000, 4000}, {false, 9000, 9000}, {true, 800, 600}};
    struct Case {
        std::int32_t stored, before, after;
        std::int32_t sx, sxAfter;
    } const cases[] = {
        {1, 2, 1, 4000, 4000}, // active machine becomes current
        {2, 3, 3, 700, 700},   // inactive machine: index stays; machine 3 takes 700
        {2, 3, 3, 900, 0},     // beyond machine 3's width
        {0, 3, 1, 4999, 4999}, // no such machine: the first
        {4, 3, 1, 5001, 0},    // beyond machine 1's width
        {3, 1, 3, 801, 0},
    };
    for (const Case &c : cases) {
        TMachineGroupValues stored;
        stored.DefaultIndex = c.stored;
        stored.SXPos = c.sx;
        stored.SYPos = 10;
        stored.RotaryRadius = 77;
        TMachineGroupValues inForce;
        inForce.DefaultIndex = c.before;
        ApplyMachineGroup(stored, machines, inForce);
        EXPECT_EQ(inForce.DefaultIndex, c.after) << c.stored << " from " << c.before;
        EXPECT_EQ(inForce.SXPos, c.sxAfter) << c.stored << " from " << c.before;
        EXPECT_EQ(inForce.RotaryRadius, 77);
    }
    // Without configured machines the first is taken and nothing limits the vice.
    TMachineGroupValues stored;
    stored.DefaultIndex = 5;
    stored.SXPos = 123456;
    TMachineGroupValues inForce;
    ApplyMachineGroup(stored, {}, inForce);
    EXPECT_EQ(inForce.DefaultIndex, 1);
    EXPECT_EQ(inForce.SXPos, 123456);
}

TEST(ObjectRecord, CountsBeyondTheDataAreRefusedBeforeAllocating)
{
    TBMObject o;
    o.Kind = ObjectKind::Polyline;
    const QByteArray r = Record(o);
    const int head = 1 + 1 + 24 + 256 + 1 + 4;
    for (int field = 0; field < 3; ++field) { // lines, quantities, points
        QByteArray damaged = r;
        damaged[head + 2 * field] = char(0xFF);
        damaged[head + 2 * field + 1] = char(0x7F);
        ByteReader in(damaged);
        TBMObject read;
        ObjectRecordReadContext ctx;
        ctx.Version = JobVersion::Current;
        EXPECT_THROW(ReadObjectRecord(in, read, ctx), JobFileFormatError) << field;
        EXPECT_TRUE(read.Lines.isEmpty());
        EXPECT_TRUE(read.Points.empty());
    }
    // A record cut short.
    ByteReader in(r.left(r.size() - 1));
    TBMObject read;
    ObjectRecordReadContext ctx;
    ctx.Version = JobVersion::Current;
    EXPECT_THROW(ReadObjectRecord(in, read, ctx), JobFileFormatError);
}

// A record that ends early is refused at the field where the data ends,
// whether the bytes end or a file ends before the size it claimed: in the
// head, at the point size, in the PDF group and in the position group.
TEST(ObjectRecord, ARecordCutShortIsRefusedAtTheFieldWhereItEnds)
{
    TBMObject o;
    o.Kind = ObjectKind::Rectangle;
    const QByteArray r = Record(o);
    const qsizetype n = r.size();
    struct Case {
        qsizetype kept, field;
        qsizetype fromSource = -1; // where a source that ends early stops, when not at the field
    } const cases[] = {
        {0, 0},          {2, 2},          {9, 6},          {25, 22},        // head fields
        {282, 282},      {283, 283},      {286, 283},                       // style, point size
        {n - 66, n - 66}, {n - 60, n - 64}, {n - 35, n - 36}, {n - 31, n - 34}, // PDF group
        {n - 30, n - 30}, {n - 25, n - 27}, {n - 12, n - 15}, {n - 5, n - 7}, {n - 1, n - 1}, // position group
        {n - 18, n - 19, n - 18}, // in reserved bytes, which a source's reader skips up to its end
    };
    for (const Case &c : cases) {
        auto message = [](qsizetype at) {
            return "object record ends early: unexpected end of data at byte " + std::to_string(at);
        };
        const QByteArray held = r.left(c.kept);
        ByteReader cut(held);
        qsizetype at = 0;
        ByteReader shrunk(
            [&](char *into, qsizetype room) {
                const qsizetype got = std::min<qsizetype>(room, held.size() - at);
                std::memcpy(into, held.constData() + at, std::size_t(got));
                at += got;
                return got;
            },
            n);
        for (ByteReader *in : {&cut, &shrunk}) {
            TBMObject read;
            ObjectRecordReadContext ctx;
            ctx.Version = JobVersion::Current;
            try {
                ReadObjectRecord(*in, read, ctx);
                ADD_FAILURE() << "read " << c.kept << " bytes";
            } catch (const JobFileFormatError &e) {
                const qsizetype at = in == &shrunk && c.fromSource >= 0 ? c.fromSource : c.field;
                EXPECT_EQ(std::string(e.what()), message(at)) << c.kept << (in == &cut ? " bytes" : " from a source");
            }
        }
    }
}

// Texts of one line read as written, in any order and however often they
// repeat: records with the same short line share it, longer, empty and
// non-ASCII lines and lines that land in the same place of the reader's
// memory read as their own, and changing one object's line leaves the others.
TEST(ObjectRecord, OneLineTextsReadAsWrittenWhereverTheyRepeat)
{
    const QStringList texts = {
        QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"), QString(), QStringLiteral(""),
        QStringLiteral("\u00c4"), QStringLiteral("12345678"), QStringLiteral("123456789"), QStringLiteral("12345678"),
        QStringLiteral("\u20ac\u20ac"), QStringLiteral("AB"), QStringLiteral("BA"), QStringLiteral("@#1"),
        QStringLiteral("123456789"), QStringLiteral("A"),
    };
    std::vector<QStringList> written;
    ByteWriter w;
    for (int round = 0; round < 70; ++round) { // more texts than the reader keeps
        for (qsizetype i = 0; i < texts.size(); ++i) {
            TBMObject o;
            o.Kind = ObjectKind::Character;
            o.Lines = {texts[i] + (round % 7 ? QString() : QString(QChar(u'a' + round % 26)))};
            written.push_back(o.Lines);
            WriteObjectRecord(w, o, JobVersion::Current, {});
        }
    }
    ByteReader in(w.take());
    ObjectRecordReadContext ctx;
    ctx.Version = JobVersion::Current;
    std::vector<std::unique_ptr<TBMObject>> read;
    for (const QStringList &lines : written) {
        read.push_back(std::make_unique<TBMObject>());
        ReadObjectRecord(in, *read.back(), ctx);
        EXPECT_EQ(read.back()->Lines, lines);
        // A line of no units reads as a null text, as it always did.
        EXPECT_EQ(read.back()->Lines.front().isNull(), lines.front().isEmpty()) << lines.front().toStdString();
    }
    EXPECT_TRUE(in.atEnd());
    read[0]->Lines[0] = QStringLiteral("changed");
    read[0]->SetLine(1, QStringLiteral("again"));
    for (std::size_t i = 1; i < read.size(); ++i)
        ASSERT_EQ(read[i]->Lines, written[i]) << i;

    // Into an object that holds lines already, the record's line is appended.
    TBMObject one;
    one.Kind = ObjectKind::Character;
    one.Lines = {QStringLiteral("A")};
    ByteReader again(Record(one));
    TBMObject holding;
    holding.Lines = {QStringLiteral("before")};
    ReadObjectRecord(again, holding, ctx);
    EXPECT_EQ(holding.Lines, (QStringList{QStringLiteral("before"), QStringLiteral("A")}));
}

TEST(PrinterBlock, LayoutOfTheBlock)
{
    TBMJob job;
    // "HP" as the wide device name, dmDriverExtra 0.
    job.PrinterChoice[0] = 'H';
    job.PrinterChoice[2] = 'P';
    ByteWriter w;
    WritePrinterBlock(w, job.PrinterChoice, {QString(300, QLatin1Char('d')), QStringLiteral("drv"), {}});
    const QByteArray block = w.take();
    ASSERT_EQ(block.size(), 909);
    EXPECT_EQ(block.mid(0, 251), QByteArray(250, 'd') + '\0') << "the name is cut and keeps its NUL";
    EXPECT_EQ(block.mid(753, 3), QByteArray("HP\0", 3));
    EXPECT_EQ(std::uint8_t(block[753 + 36]), 156); // dmSize of the ANSI form

    // dmSize is 220 after reading, whatever the file held; driver data come along.
    QByteArray withData = block;
    withData[753 + 38] = 3;
    withData.append("xyz");
    ByteReader in(withData);
    QByteArray choice;
    TPrinterNames names;
    ReadPrinterBlock(in, choice, &names);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(choice.size(), PrinterChoiceSize);
    EXPECT_EQ(std::uint8_t(choice[68]), 220);
    EXPECT_EQ(std::uint8_t(choice[70]), 3);
    EXPECT_EQ(choice.mid(220, 3), QByteArray("xyz"));
    EXPECT_EQ(choice.mid(0, 6), QByteArray("H\0P\0\0\0", 6));
    EXPECT_EQ(names.Driver, QStringLiteral("drv"));

    const QByteArray devMode = GetPrinterDevMode(choice);
    EXPECT_EQ(devMode.size(), 50156);
    EXPECT_EQ(devMode.mid(0, 3), QByteArray("HP\0", 3));
    EXPECT_EQ(devMode.mid(156, 3), QByteArray("xyz"));
}

TEST(PrinterBlock, DriverDataBeyondTheAreaIsRefused)
{
    ByteWriter w;
    WritePrinterBlock(w, QByteArray(PrinterChoiceSize, '\0'), {});
    QByteArray block = w.take();
    ByteWriter extra;
    extra.u16(50001);
    block.replace(753 + 38, 2, extra.data());
    block.append(QByteArray(50001, 'x'));
    ByteReader in(block);
    QByteArray choice("kept");
    EXPECT_THROW(ReadPrinterBlock(in, choice), JobFileFormatError);
    EXPECT_EQ(choice, QByteArray("kept"));
}

TEST(TextTableBlock, ShortFormAndChecks)
{
    ByteWriter w;
    WriteTextTableBlock(w, ShortTextTableBlock());
    ByteWriter expected;
    expected.i32(2);
    expected.i32(2);
    expected.wideString(QString());
    expected.wideString(QStringLiteral("1"));
    expected.wideString(QStringLiteral("1/A"));
    expected.wideString(QString());
    EXPECT_EQ(w.data(), expected.data());
    const TTextTableBlock t = ShortTextTableBlock();
    EXPECT_EQ(t.Cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(t.Cell(1, 0), QStringLiteral("1/A"));
    EXPECT_EQ(t.Cell(2, 0), QString());

    for (auto [rows, cols] : {std::pair{-1, 2}, {2, -1}, {100000, 100000}, {0x7FFFFFFF, 2}}) {
        ByteWriter b;
        b.i32(rows);
        b.i32(cols);
        b.zeros(64);
        ByteReader in(b.take());
        EXPECT_THROW(ReadTextTableBlock(in), JobFileFormatError) << rows << " x " << cols;
    }
    TTextTableBlock bad;
    bad.Rows = 2;
    bad.Columns = 2;
    ByteWriter b;
    EXPECT_THROW(WriteTextTableBlock(b, bad), JobFileWriteError);
}

} // namespace
