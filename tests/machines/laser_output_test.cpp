// The laser output: the spool list in spool.ini, the raster rows and
// continuation files of a job file, the page tails of the laser send, the
// dispatcher's laser path and the network target of the machine send.
#include "machines/laser_send.h"

#include <QDir>
#include <QFile>

#include "machines/laser_job_file.h"
#include "machines/laser_spool_list.h"
#include "machines/machine_send.h"
#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "platform/ini_file.h"

namespace lx::test {
namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void Touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// ---- spool list ----

class LaserSpoolListTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // Three jobs a, b, c with files; b has two continuation files.
    void ThreeJobs(TLaserSpoolList &list)
    {
        for (const char *n : {"a", "b", "c"}) {
            Touch(Path(QLatin1String(n) + QStringLiteral(".plt")));
            list.AddEntry({QLatin1String(n) + QStringLiteral(".lxj"), QStringLiteral("t"),
                           QLatin1String(n) + QStringLiteral(".plt")});
        }
        Touch(Path(QStringLiteral("b.2")));
        Touch(Path(QStringLiteral("b.3")));
        Touch(Path(QStringLiteral("c.2")));
    }
};

TEST_F(LaserSpoolListTest, EntriesMoveAndDeleteAsTheWindowAsks)
{
    TLaserSpoolList list(dir.path());
    EXPECT_EQ(list.EntryCount(), 0);
    list.AddEntry({QStringLiteral("one.lxj"), QStringLiteral("14.03.2026 - 10:00:00"), QStringLiteral("100000.plt")});
    // With one entry, moving it to the top changes nothing.
    list.MoveEntry(1, 1);
    EXPECT_EQ(list.EntryCount(), 1);
    EXPECT_EQ(list.Entry(1, {}).JobName, QStringLiteral("one.lxj"));
    EXPECT_EQ(list.Entry(2, QStringLiteral("unbekannt")).JobName, QStringLiteral("unbekannt"));

    TLaserSpoolList three(QDir(dir.path()).filePath(QStringLiteral("x")));
    QDir().mkpath(three.Folder());
    const QString folder = three.Folder();
    for (const char *n : {"a", "b", "c"}) {
        Touch(QDir(folder).filePath(QLatin1String(n) + QStringLiteral(".plt")));
        three.AddEntry({QLatin1String(n), QStringLiteral("t"), QLatin1String(n) + QStringLiteral(".plt")});
    }
    Touch(QDir(folder).filePath(QStringLiteral("b.2")));
    Touch(QDir(folder).filePath(QStringLiteral("b.3")));
    Touch(QDir(folder).filePath(QStringLiteral("c.2")));
    // The newest to the top: c, a, b.
    three.MoveEntry(3, 1);
    EXPECT_EQ(three.Entry(1, {}).JobName, QStringLiteral("c"));
    EXPECT_EQ(three.Entry(2, {}).JobName, QStringLiteral("a"));
    EXPECT_EQ(three.Entry(3, {}).JobName, QStringLiteral("b"));
    three.MoveEntry(3, 1); // back to b, c, a
    three.MoveEntry(3, 1);
    // a, b, c: deleting entry 2 leaves a and c, renumbered, and only b's files go.
    ASSERT_TRUE(three.DeleteEntry(2));
    EXPECT_EQ(three.EntryCount(), 2);
    EXPECT_EQ(three.Entry(1, {}).JobName, QStringLiteral("a"));
    EXPECT_EQ(three.Entry(2, {}).JobName, QStringLiteral("c"));
    const IniFile ini(QDir(folder).filePath(QStringLiteral("spool.ini")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("GENERAL"), QStringLiteral("filenumber"), -1), 2);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("b.plt"))));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("b.2"))));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("b.3"))));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("a.plt"))));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("c.2"))));
    EXPECT_FALSE(three.DeleteEntry(3));

    // Delete all: an empty list, the files gone, the old keys kept.
    three.DeleteAll();
    EXPECT_EQ(three.EntryCount(), 0);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("a.plt"))));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("c.2"))));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("spoolfiles"), QStringLiteral("name1")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("spoolfiles"), QStringLiteral("filename3")));
}

TEST_F(LaserSpoolListTest, FileNamesFromSpoolIniDeleteOnlyInTheSendFolder)
{
    const QString send = Path(QStringLiteral("send"));
    QDir().mkpath(send);
    Touch(Path(QStringLiteral("outside.plt")));
    Touch(Path(QStringLiteral("outside.2")));
    QDir().mkpath(Path(QStringLiteral("send/sub")));
    Touch(Path(QStringLiteral("send/sub/inner.plt")));
    TLaserSpoolList list(send);
    for (const QString &name : {QStringLiteral("../outside.plt"), QStringLiteral("sub/inner.plt"),
                                QStringLiteral("sub\\inner.plt"), Path(QStringLiteral("outside.plt")),
                                QStringLiteral("..")})
        list.AddEntry({QStringLiteral("evil"), QStringLiteral("t"), name});
    list.DeleteEntry(1);
    list.DeleteAll();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("outside.plt"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("outside.2"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("send/sub/inner.plt"))));
    EXPECT_EQ(list.EntryCount(), 0);
}

TEST_F(LaserSpoolListTest, SpoolNamesOfOneSecondAreClaimedOneAfterTheOther)
{
    TLaserSpoolList list(dir.path());
    const QTime t(14, 30, 5);
    EXPECT_EQ(list.NewSpoolName(t), QStringLiteral("143005"));
    EXPECT_EQ(list.NewSpoolName(t), QStringLiteral("143005-2"));
    EXPECT_EQ(list.NewSpoolName(t), QStringLiteral("143005-3"));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("143005-2.plt"))));
    TLaserSpoolList missing(Path(QStringLiteral("no/such/folder")));
    QString error;
    EXPECT_TRUE(missing.NewSpoolName(t, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// ---- job file ----

class LaserJobFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TLaserParameterSet p;
    void SetUp() override
    {
        p.RasterFrequency = 50;
        p.RasterPower = 40;
        p.RasterSpeed = 7;
        p.VectorFrequency = 9;
        p.VectorSpeed = 11;
        p.ColorMode = 1;
    }
};

TEST_F(LaserJobFileTest, RowsEncodeBothWaysInBothColourModes)
{
    QImage row(10, 1, QImage::Format_RGB32);
    row.fill(Qt::white);
    row.setPixel(0, 0, qRgb(0, 0, 0));
    row.setPixel(8, 0, qRgb(200, 10, 10)); // red part 200: darkness 55
    row.setPixel(9, 0, qRgb(254, 255, 255)); // not pure white: a set bit
    struct Case {
        int mode, correction;
        bool forward;
        QByteArray want;
    } cases[] = {
        {0, 0, true, QByteArray("\x80\xC0", 2)},
        {0, 0, false, QByteArray("\xC0\x40", 2)}, // columns 9..2, then 1..0
        {1, 0, true, QByteArray("\xFF\0\0\0\0\0\0\0\x37\x01", 10)},
        {1, 0, false, QByteArray("\x01\x37\0\0\0\0\0\0\0\xFF", 10)},
        // Correction 1600: a tenth per column, from column 1 on.
        {1, 1600, true, QByteArray("\xFF\0\0\0\0\0\0\0\x36\x00", 10)},
    };
    for (const Case &c : cases) {
        QByteArray out;
        if (c.forward)
            LaserEncodeRowForward(row, 0, 10, c.mode, c.correction, out);
        else
            LaserEncodeRowBackward(row, 0, 10, c.mode, c.correction, out);
        EXPECT_EQ(out.toHex().toStdString(), c.want.toHex().toStdString()) << c.mode << c.forward << c.correction;
    }
}

TEST_F(LaserJobFileTest, ASmallSpoolSizeContinuesAfterTheFifthDataRow)
{
    TLaserSpoolList spool(dir.path());
    LaserJobFile file;
    p.SpoolSize = 1000;
    ASSERT_TRUE(file.Open(spool, p, 40, {}, QTime(9, 0, 0), nullptr));
    LaserRasterPart part;
    part.SheetWidth = 500; // 200 pixels
    part.SheetHeight = 25; // 10 rows
    // Rows 0-2 empty, then data rows.
    part.PaintBand = [](QImage &band, std::int32_t) {
        for (int y = 3; y < band.height(); ++y)
            for (int x = 0; x < band.width(); ++x)
                band.setPixel(x, y, qRgb(0, 0, 0));
    };
    QString error;
    ASSERT_TRUE(file.WriteRasterPart(part, &error)) << error.toStdString();
    ASSERT_TRUE(file.Close(&error));
    ASSERT_EQ(file.Files().size(), 2);
    const QByteArray first = ReadAll(file.Files().at(0));
    const QByteArray second = ReadAll(file.Files().at(1));
    // 3 empty rows (3 bytes) + 5 data rows of 200 bytes reach 1003.
    const qsizetype rows = first.indexOf("r200,10,1,1,400,") + 16;
    EXPECT_EQ(first.mid(rows, 3), QByteArray(3, '\0'));
    EXPECT_EQ(first.size() - rows, 3 + 5 * 201 + 1 + QByteArray("090000.2,").size());
    EXPECT_TRUE(first.endsWith("\xFF" "090000.2,"));
    // Two data rows follow, then the way back: 7 data rows end backward.
    EXPECT_EQ(second.left(1), QByteArray("\x01"));
    EXPECT_TRUE(second.endsWith(":M-500,-25,q9,11,a0,0,")) << second.right(40).toStdString();
    EXPECT_EQ(second.size(), 2 * 201 + QByteArray(":M-500,-25,q9,11,a0,0,").size());

    // An empty sheet: one byte a row, the way back straight up.
    LaserJobFile empty;
    ASSERT_TRUE(empty.Open(spool, p, 40, {}, QTime(9, 0, 0), nullptr));
    part.PaintBand = nullptr;
    part.StartMove = true;
    part.StartX = 100;
    part.StartY = 70;
    ASSERT_TRUE(empty.WriteRasterPart(part, nullptr));
    empty.Close(nullptr);
    EXPECT_EQ(empty.SpoolName(), QStringLiteral("090000-2"));
    EXPECT_TRUE(ReadAll(empty.Files().at(0)).endsWith("q50,7,M100,70,P0,0,0,0,70,r200,10,1,1,400," + QByteArray(10, '\0')
                                                      + ":M0,-95,q9,11,a0,0,"));
}

TEST_F(LaserJobFileTest, WideRastersAndTheProtocolFile)
{
    TLaserSpoolList spool(dir.path());
    LaserJobFile file;
    p.ColorMode = 0;
    const QString protocol = QDir(dir.path()).filePath(QStringLiteral("Laser.plt"));
    ASSERT_TRUE(file.Open(spool, p, 40, protocol, QTime(9, 0, 0), nullptr));
    LaserRasterPart part;
    part.SheetWidth = 40000; // 16,000 pixels, wider than any fixed band
    part.SheetHeight = 5;    // 2 rows
    int widest = 0;
    part.PaintBand = [&](QImage &band, std::int32_t) {
        widest = band.width();
        band.setPixel(15999, 0, qRgb(0, 0, 0));
    };
    ASSERT_TRUE(file.WriteRasterPart(part, nullptr));
    file.Close(nullptr);
    EXPECT_EQ(widest, 16000);
    const QByteArray bytes = ReadAll(file.Files().at(0));
    const qsizetype rows = bytes.indexOf("r16000,2,1,0,400,") + 17;
    EXPECT_EQ(bytes.at(rows), '\x01');
    EXPECT_EQ(bytes.at(rows + 2000), '\x01'); // the last byte's lowest bit, column 15999
    EXPECT_EQ(bytes.at(rows + 2001), '\0');   // the second row is empty
    // One data row forward: from its end, one run of ink and 1999 empty bytes.
    EXPECT_EQ(ReadAll(protocol), QByteArray("IN;PR;PD-1,0;PU-1999,0;PU0,-1;PU0,-1;"));
}

TEST_F(LaserJobFileTest, PowerTableAndFocus)
{
    p.RasterFrequency = 33;
    p.RasterPower = 70;
    p.AutoFocus = true;
    p.RasterFocusCorrection = -4;
    EXPECT_EQ(LaserFocusPiece(p), QByteArray(":a1,-4,"));
    const QByteArray t = LaserPowerTable(p);
    EXPECT_TRUE(t.startsWith("p0,33,")); // Round(33 / 100 x 100)
    EXPECT_TRUE(t.endsWith(",0,10,"));   // Round(33 / 100 x 30) = Round(9.9)
    EXPECT_EQ(t.count(','), 512);
    EXPECT_EQ(ModelToLaserPixels(2987, 40), 1195); // 1194.8
    EXPECT_EQ(ModelToLaserPixels(125, 2), 2);      // 2.5 rounds to even
}

// ---- the send ----

class LaserSendTest : public OutputFixture {
protected:
    LaserSendSettings s;
    std::unique_ptr<TBMObject> savedDefault;
    QString send;

    void SetUp() override
    {
        OutputFixture::SetUp();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        LaserSendHooksRef() = LaserSendHooks();
        LaserSendHooksRef().Now = [] { return QTime(14, 30, 5); };
        TEngraveParameters p;
        p.TOOLWIDTH = 50;
        p.SPEED = 1000;
        p.DOWNSPEED = 300;
        p.HEIGHT = 500;
        p.DEPTH = 20;
        p.DELAY = 5;
        savedDefault = std::move(DefaultObject);
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->EngraveParams = p;
        TBMJob &job = *CurrentJob;
        TBMObject &plate = job.Plate();
        plate.Width = plate.XR = 30000;
        plate.Height = plate.YR = 20000;
        plate.EngraveParams = p;
        job.PrinterLayout.MaterialWidth = 30000;
        job.PrinterLayout.MaterialLength = 20000;
        job.FileName = QStringLiteral("/jobs/Schild.lxj");
        TBMObject &line = AddObject(ObjectKind::Polyline, 1000, 3000, 1);
        line.Points = {{1000, 1000, 0}, {3000, 1000, 1}};
        line.EngraveParams = p;
        TLaserParameterSet &l = job.LaserParameters;
        l = TLaserParameterSet();
        l.RasterOn = false;
        l.Copies = 1;
        send = root.filePath(QStringLiteral("send"));
        QDir().mkpath(send);
        s.Machine.SendFolder = send;
        s.Machine.Protocol = ProtocolQxf2;
    }
    void TearDown() override
    {
        DefaultObject = std::move(savedDefault);
        LaserSendHooksRef() = LaserSendHooks();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    OutputResult Send(std::int32_t total)
    {
        LoadLayout(SheetMatrix);
        return SendJobToLaser(s, total);
    }
    QByteArray Job(const QString &name = QStringLiteral("143005")) const
    {
        return ReadAll(LaserJobFilePath(send, name));
    }
    QByteArray JobLine() const
    {
        return QxfJobLine(CurrentJob->Plate().EngraveParams, 30000, 20000);
    }
};

TEST_F(LaserSendTest, PageTailsByCopiesFeederAndPages)
{
    // One page, three copies: back with "M", "w3,", the feeder and sheet width, the job line.
    CurrentJob->LaserParameters.Copies = 3;
    ASSERT_EQ(Send(1), OutputResult::Done);
    EXPECT_TRUE(Job().endsWith("M-3000,-1000,w3,AF,30000," + JobLine())) << Job().right(200).toStdString();
    // Filed and moved to the top.
    TLaserSpoolList spool(send);
    ASSERT_EQ(spool.EntryCount(), 1);
    EXPECT_EQ(spool.Entry(1, {}), (LaserSpoolEntry{QStringLiteral("Schild.lxj"),
                                                   QStringLiteral("14.03.2026 - 14:30:05"), QStringLiteral("143005.plt")}));

    // One copy, no feeder: "R" back and the job line.
    CurrentJob->LaserParameters.Copies = 1;
    ASSERT_EQ(Send(1), OutputResult::Done);
    EXPECT_TRUE(Job(QStringLiteral("143005-2")).endsWith("R-3000,-1000," + JobLine()));
    EXPECT_EQ(TLaserSpoolList(send).Entry(1, {}).FileName, QStringLiteral("143005-2.plt"));
    EXPECT_EQ(TLaserSpoolList(send).Entry(2, {}).FileName, QStringLiteral("143005.plt"));

    // Two pages without buffered pages: the box before page 2, both vector parts in one file.
    CurrentJob->PrinterLayout.MaterialWidth = 30000;
    CurrentJob->PrinterLayout.MaterialLength = 20000;
    s.Machine.BufferedMultiple = false;
    ASSERT_EQ(Send(2), OutputResult::Done);
    EXPECT_EQ(Boxes(217), 1);
    const QByteArray two = Job(QStringLiteral("143005-3"));
    EXPECT_EQ(two.count("R-3000,-1000," + JobLine()), 2);
    EXPECT_EQ(two.count(":a0,"), 1); // one focus piece: one job
    EXPECT_EQ(TLaserSpoolList(send).EntryCount(), 3);
}

TEST_F(LaserSendTest, AMultiMatrixSheetPromptsOnlyBeforeItsFirstPage)
{
    CurrentJob->PrinterLayout.MaterialWidth = 30000;
    CurrentJob->PrinterLayout.MaterialLength = 20000;
    CurrentJob->PrinterLayout.MultiMatrixPos = 2;
    s.Machine.BufferedMultiple = true;
    s.Machine.AutoFeeder = false;
    struct Case {
        const char *name;
        std::uint8_t multi;
        int prompts;
    } cases[] = {
        {"every page a sheet of its own", 0, 3},
        {"two pages to a sheet", 1, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CurrentJob->PrinterLayout.CopyMode = c.multi;
        ASSERT_EQ(Send(4), OutputResult::Done);
        const QByteArray bytes = Job(n == 0 ? QStringLiteral("143005") : QStringLiteral("143005-%1").arg(n + 1));
        ++n;
        EXPECT_EQ(bytes.count("W0,S0,D"), c.prompts) << bytes.toStdString();
        EXPECT_EQ(bytes.count("R-3000,-1000," + JobLine()) + bytes.count("M-3000,-1000,"), 4);
    }
}

TEST_F(LaserSendTest, CutOutsTakeTheLaserPassesAtOneStepEach)
{
    TBMObject &cut = AddObject(ObjectKind::Polyline, 5000, 9000, 3);
    cut.Points = {{5000, 5000, 0}, {9000, 5000, 1}, {9000, 8000, 1}};
    TEngraveParameters &p = cut.EngraveParams;
    p = CurrentJob->Items(1).EngraveParams;
    p.BTHICKNESS = 30;
    p.BGDEPTH = 7;
    p.BHEIGHT = 400;
    p.BDOWNSPEED = 200;
    p.BDELAY = 3;
    p.BSPEED = 900;
    TLaserParameterSet &l = CurrentJob->LaserParameters;
    l.Passes = 2;
    l.VectorSpeed = 40;
    struct Case {
        bool vector;
        QByteArray present, absent;
        int passes;
    } cases[] = {
        // The laser: two passes at the step's depth and the job's laser speed.
        {true, "P400,7,200,30,4000,", "P400,14,", 2},
        // Without the vector switch the cut goes through the material in steps.
        {false, "P400,30,200,30,900,", "200,30,4000,", 5},
    };
    int n = 0;
    for (const Case &c : cases) {
        l.VectorOn = c.vector;
        ASSERT_EQ(Send(1), OutputResult::Done);
        const QByteArray bytes = Job(n == 0 ? QStringLiteral("143005") : QStringLiteral("143005-%1").arg(n + 1));
        ++n;
        EXPECT_TRUE(bytes.contains(c.present)) << bytes.toStdString();
        EXPECT_FALSE(bytes.contains(c.absent)) << bytes.toStdString();
        EXPECT_EQ(bytes.count("P400,"), c.passes);
    }
}

TEST_F(LaserSendTest, PicturesAreStretchedIntoTheRaster)
{
    TBMJob &job = *CurrentJob;
    job.Plate().Width = job.Plate().XR = 3000;
    job.Plate().Height = job.Plate().YR = 2000;
    job.PrinterLayout.MaterialWidth = 3000;
    job.PrinterLayout.MaterialLength = 2000;
    job.Items(1).EngraveMode = 0; // the line stays out of the raster
    TBMObject &picture = AddObject(ObjectKind::Picture, 1000, 1500, 0);
    picture.YL = 500;
    picture.YR = 1000;
    picture.Height = 500;
    picture.Bitmap = QImage(4, 4, QImage::Format_RGB32);
    picture.Bitmap.fill(Qt::black);
    job.LaserParameters.RasterOn = true;
    job.LaserParameters.ColorMode = 0;
    ASSERT_EQ(Send(1), OutputResult::Done);
    const QByteArray bytes = Job();
    const QByteArray header("r1200,800,1,0,400,");
    qsizetype at = bytes.indexOf(header) + header.size();
    ASSERT_GT(at, header.size());
    // Rows 200..399 carry the picture, columns 400..599: bytes 50..74.
    std::vector<int> dataRows;
    for (int row = 0; row < 800; ++row) {
        if (bytes.at(at++) == 0)
            continue;
        dataRows.push_back(row);
        const QByteArray line = bytes.mid(at, 150);
        at += 150;
        const bool forward = dataRows.size() % 2 == 1;
        const int first = forward ? 50 : 150 - 75;
        EXPECT_EQ(line.mid(first, 25), QByteArray(25, '\xFF')) << row;
        EXPECT_EQ(line.count('\0'), 125) << row;
    }
    ASSERT_EQ(dataRows.size(), 200u);
    EXPECT_EQ(dataRows.front(), 200);
    EXPECT_EQ(dataRows.back(), 399);
}

TEST_F(LaserSendTest, TurnedLayoutMovesTheOriginBySwappedHalves)
{
    CurrentJob->PrinterLayout.MaterialWidth = 30000;
    CurrentJob->PrinterLayout.MaterialLength = 20000;
    CurrentJob->Plate().EngraveParams.START = 2;
    options->MachineProtocol = ProtocolQxf;
    LoadLayout(SheetMatrix);
    CurrentJob->SendOrientation = 3;
    ASSERT_EQ(SendJobToLaser(s, 1), OutputResult::Done);
    // Sheet 300 x 200 turned: 200 x 300, the centre is (100, 150) away.
    // The turned line starts at (1000, 19000), moved by (-10000, -15000);
    // unswapped halves would give (-14000, 9000).
    const QByteArray bytes = Job();
    EXPECT_TRUE(bytes.contains("M-9000,4000,")) << bytes.right(300).toStdString();
    // The layout kind and the machine protocol come back.
    EXPECT_EQ(CurrentJob->SendOrientation, 3);
    EXPECT_EQ(options->MachineProtocol, ProtocolQxf);
    EXPECT_EQ(CurrentJob->Count(), 2);
}

TEST_F(LaserSendTest, FailuresLeaveNoJobAndNoEntry)
{
    // An unknown colour mode: a message, nothing written.
    CurrentJob->LaserParameters.ColorMode = 2;
    CurrentJob->LaserParameters.RasterOn = true;
    EXPECT_EQ(Send(1), OutputResult::Cancelled);
    EXPECT_EQ(Boxes(97643), 1);
    EXPECT_TRUE(QDir(send).entryList(QDir::Files).isEmpty());

    // A send folder that cannot take files: message 221, no entry.
    CurrentJob->LaserParameters.ColorMode = 0;
    s.Machine.SendFolder = root.filePath(QStringLiteral("no/such"));
    EXPECT_EQ(Send(1), OutputResult::Failed);
    EXPECT_EQ(Boxes(221), 1);

    // A write error in the middle of the job: the job file and its
    // continuation files are removed, no entry; the options come back.
    s.Machine.SendFolder = send;
    options->MachineProtocol = ProtocolHpgl;
    LaserSendHooksRef().ControlShown = [this] {
        // The send folder vanishes under the running job.
        QDir(send).removeRecursively();
    };
    CurrentJob->LaserParameters.SpoolSize = 10;
    EXPECT_EQ(Send(1), OutputResult::Failed);
    EXPECT_EQ(Boxes(222), 1);
    EXPECT_FALSE(QFile::exists(LaserJobFilePath(send, QStringLiteral("143005"))));
    EXPECT_EQ(options->MachineProtocol, ProtocolHpgl);
    EXPECT_EQ(CurrentJob->Count(), 2);
}

TEST_F(LaserSendTest, AContinuationFileThatCannotBeMadeRemovesTheWholeJob)
{
    // An earlier job is filed and stays.
    ASSERT_EQ(Send(1), OutputResult::Done);
    ASSERT_EQ(TLaserSpoolList(send).EntryCount(), 1);
    // The second job's second continuation file is blocked by a folder of that name.
    ASSERT_TRUE(QDir(send).mkpath(QStringLiteral("143005-2.3")));
    TLaserParameterSet &l = CurrentJob->LaserParameters;
    l.RasterOn = true;
    l.ColorMode = 1;
    l.SpoolSize = 2000;
    CurrentJob->Items(1).LineColor = 0;
    TBMObject &box = AddObject(ObjectKind::Polyline, 0, 29000, 1);
    box.YL = 0;
    box.YR = 19000;
    box.LineColor = 0;
    box.Points = {{0, 0, 0}, {29000, 0, 1}, {29000, 19000, 1}, {0, 19000, 1}, {0, 0, 1}};
    EXPECT_EQ(Send(1), OutputResult::Failed);
    EXPECT_EQ(Boxes(222), 1);
    EXPECT_FALSE(QFile::exists(LaserJobFilePath(send, QStringLiteral("143005-2"))));
    EXPECT_FALSE(QFile::exists(LaserContinuationPath(send, QStringLiteral("143005-2"), 2)));
    TLaserSpoolList spool(send);
    EXPECT_EQ(spool.EntryCount(), 1);
    EXPECT_EQ(spool.Entry(1, {}).FileName, QStringLiteral("143005.plt"));
    EXPECT_TRUE(QFile::exists(LaserJobFilePath(send, QStringLiteral("143005"))));
    EXPECT_EQ(CurrentJob->Count(), 3);
}

TEST_F(LaserSendTest, OutputLaserPutsCopiesIntoTheLaserBlockAndCountsThem)
{
    InstallLaserOutput();
    options->DirSend = send;
    options->CopyCount = 3;
    FillList({{QStringLiteral("1"), QStringLiteral("A")}, {QStringLiteral("2"), QStringLiteral("B")}});
    panel.startValue = QStringLiteral("1");
    panel.lastValue = QStringLiteral("2");
    CurrentJob->PrintedCount = 4;
    CurrentJob->PrinterLayout.MaterialWidth = 30000;
    CurrentJob->PrinterLayout.MaterialLength = 20000;
    const int lines = CurrentJob->Count();
    ASSERT_EQ(OutputPaths().Laser(), OutputResult::Done);
    EXPECT_EQ(CurrentJob->LaserParameters.Copies, 3);
    EXPECT_EQ(CurrentJob->PrintedCount, 4 + 2 * 3);
    EXPECT_EQ(CurrentJob->Count(), lines);
    EXPECT_FALSE(PaintFlags.OutputRunning.Load());
    // Through the dispatcher's laser case.
    CurrentJob->OutputMode = OutputMode::Laser;
    ASSERT_EQ(OutputJob(false), OutputResult::Done);
    EXPECT_EQ(TLaserSpoolList(send).EntryCount(), 2);
}

// One plate a row from the text list: the run reads each line's quantity a
// bounded number of times, not once for every plate.
TEST_F(LaserSendTest, ASeriesReadsEachLineQuantityOnlyOnce)
{
    InstallLaserOutput();
    options->DirSend = send;
    TBMObject &text = AddObject(ObjectKind::DataHeader, 1000, 9000, 1, QStringLiteral("1"));
    text.FontType = FontKind::TrueType;
    text.TextFlags.Include(0);
    text.Group = 1;
    const int rows = 60;
    std::vector<QStringList> list;
    for (int r = 1; r <= rows; ++r)
        list.push_back({QString::number(r), QStringLiteral("R%1").arg(r)});
    FillList(list);
    const std::int64_t before = SheetQuantityReads();
    ASSERT_EQ(OutputPaths().Laser(), OutputResult::Done);
    EXPECT_LE(SheetQuantityReads() - before, 2 * rows);
    EXPECT_EQ(CurrentJob->PrintedCount, rows);
}

// The send itself counts, so every road to the laser does (the machine
// menu's laser entry as well as the laser output): once, the sheet's
// labels times the laser's own copies; a send that writes nothing counts
// nothing.
TEST_F(LaserSendTest, EverySendCountsTheSheetsLabelsOnce)
{
    struct Case {
        const char *name;
        std::int32_t labels;
        std::int16_t copies;
        bool fails;
        std::int32_t counter;
    };
    const Case cases[] = {{"two labels, three copies each", 2, 3, false, 4 + 6},
                          {"one label", 1, 1, false, 4 + 1},
                          {"no send folder", 2, 3, true, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CurrentJob->PrintedCount = 4;
        CurrentJob->LaserParameters.Copies = c.copies;
        s.Machine.SendFolder = c.fails ? QString() : send;
        LoadLayout(SheetMatrix);
        SheetMatrix.RecordCount = c.labels;
        const OutputResult r = SendJobToLaser(s, c.labels);
        EXPECT_EQ(r, c.fails ? OutputResult::Failed : OutputResult::Done);
        EXPECT_EQ(CurrentJob->PrintedCount, c.counter);
    }
}

TEST_F(LaserSendTest, TheNetworkTargetIsAFreshFileInTheSendFolder)
{
    InstallLaserOutput();
    options->DirSend = send;
    Touch(QDir(send).filePath(QStringLiteral("Schild.plt")), "laser job");
    const QString target = MachineSendHooksRef().NetworkTarget();
    EXPECT_EQ(target, QDir(send).filePath(QStringLiteral("Schild-2.plt")));
    EXPECT_EQ(ReadAll(QDir(send).filePath(QStringLiteral("Schild.plt"))), QByteArray("laser job"));
    // A job name cannot lead elsewhere.
    CurrentJob->FileName = QStringLiteral("../../x/..lxj");
    EXPECT_TRUE(MachineSendHooksRef().NetworkTarget().startsWith(send + QLatin1Char('/')));
    options->DirSend.clear();
    EXPECT_TRUE(MachineSendHooksRef().NetworkTarget().isEmpty());

    // The machine send delivers its file there, next to the laser jobs.
    options->DirSend = send;
    CurrentJob->FileName = QStringLiteral("/jobs/Netz.lxj");
    MachineSendSettings m;
    m.Protocol = ProtocolQxf;
    m.UseNetwork = true;
    m.SendFolder = send;
    LoadLayout(SheetMatrix);
    ASSERT_EQ(SendJobToMachine(m, 1), OutputResult::Done);
    const QByteArray file = ReadAll(QDir(send).filePath(QStringLiteral("Netz.plt")));
    EXPECT_TRUE(file.startsWith(":k1,a0,P500,20,300,50,1000,")) << file.left(60).toStdString();
    EXPECT_TRUE(file.endsWith(JobLine()));
    // A send folder that is gone: the send fails with its message, nothing is written.
    m.SendFolder = options->DirSend = root.filePath(QStringLiteral("gone"));
    EXPECT_EQ(SendJobToMachine(m, 1), OutputResult::Failed);
    EXPECT_EQ(Boxes(97501), 1);
}

} // namespace
} // namespace lx::test
