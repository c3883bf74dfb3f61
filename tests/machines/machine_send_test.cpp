// The machine send over whole sheets: files per page or one buffered file,
// headers and tails, start points, the travel and plate checks, delivery to
// files and serial lines, and the job as it was afterwards.
#include "machines/machine_send.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <clocale>
#include <deque>
#include <vector>

#include <unistd.h>

#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machines/machine_job_paths.h"
#include "machines/pty_far_end.h"
#include "machines/nbf_file.h"
#include "machines/serial_link.h"
#include "machines/split_plate.h"
#include "model/sheet_matrix.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "platform/atomic_file.h"
#include "render/painter.h"

namespace lx::test {
namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

TEngraveParameters Params()
{
    TEngraveParameters p;
    p.TOOLWIDTH = 50;
    p.SPEED = 1000;
    p.DOWNSPEED = 300;
    p.HEIGHT = 500;
    p.DEPTH = 20;
    p.DELAY = 5;
    return p;
}

// A serial line that keeps what it is given; it can break after n bytes.
class FakeLink : public SerialLink {
public:
    QByteArray *received;
    qint64 breakAfter = -1;
    bool broken = false;
    explicit FakeLink(QByteArray *r) : received(r) {}
    bool open(QString *) override { return true; }
    void setRequestToSend(bool) override {}
    bool writeByte(char b) override
    {
        if (breakAfter >= 0 && received->size() >= breakAfter) {
            broken = true;
            return false;
        }
        received->append(b);
        return true;
    }
    qint64 bytesToWrite() const override { return 0; }
    void waitForWritten(int) override {}
    QString errorText() const override { return broken ? QStringLiteral("line closed") : QString(); }
    void close() override {}
};

class MachineSendTest : public OutputFixture {
protected:
    MachineSendSettings s;
    QString target;
    std::int64_t clock = 0;
    std::unique_ptr<TBMObject> savedDefault;

    void SetUp() override
    {
        OutputFixture::SetUp();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        MachineSendHooksRef() = MachineSendHooks();
        MachineSendHooksRef().NowMs = [this] { return clock += 100; };
        savedDefault = std::move(DefaultObject);
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->EngraveParams = Params();
        TBMJob &job = *CurrentJob;
        TBMObject &plate = job.Plate();
        plate.Width = plate.XR = 10000;
        plate.Height = plate.YR = 5000;
        plate.EngraveParams = Params();
        // One across, two down.
        job.PrinterLayout.MaterialWidth = 10000;
        job.PrinterLayout.MaterialLength = 10000;
        TBMObject &line = AddObject(ObjectKind::Polyline, 1000, 3000, 1);
        line.Points = {{1000, 1000, 0}, {3000, 1000, 1}, {3000, 2000, 1}};
        line.EngraveParams = Params();
        target = root.filePath(QStringLiteral("send/x.plt"));
        QDir().mkpath(root.filePath(QStringLiteral("send")));
        s.SendToFile = true;
        OutputState().ForcedOutputFileName = target;
    }
    void TearDown() override
    {
        MachineSendHooksRef() = MachineSendHooks();
        DefaultObject = std::move(savedDefault);
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    OutputResult Send(std::int32_t copies)
    {
        options->MachineProtocol = s.Protocol; // the composer reads it too
        LoadLayout(SheetMatrix);
        return SendJobToMachine(s, copies);
    }
    QStringList SentFiles() const
    {
        return QDir(root.filePath(QStringLiteral("send"))).entryList(QDir::Files, QDir::Name);
    }
    QByteArray JobLine() const { return QxfJobLine(Params(), 10000, 5000); }
};

TEST_F(MachineSendTest, OnePageQxfFileByteForByte)
{
    ASSERT_EQ(Send(1), OutputResult::Done);
    EXPECT_EQ(ReadAll(target), ":k1,a0,P500,20,300,50,1000,M1000,1000,2000,0,0,1000,R-3000,-2000," + JobLine());
    EXPECT_EQ(JobLine(), QByteArray("\x03" "D1,1,0,P500,20,300,50,1000,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,"
                                    "S10000,5000,;;;;;;;;;;;;;"));
    EXPECT_EQ(CurrentJob->Count(), 2); // copies gone
    EXPECT_FALSE(PaintFlags.MachineOutputActive);
    EXPECT_FALSE(PaintFlags.OutputRunning.Load());
    EXPECT_EQ(notifier.count(), 0u);
}

// Under a file-size limit the send ends with the system's reason and the
// job stays as it was, instead of the program dying of SIGXFSZ.
TEST_F(MachineSendTest, AFileSizeLimitEndsWithAMessageAndKeepsTheJob)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto attempt = [&] {
        IgnoreFileSizeLimitSignal();
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const rlimit small{64, saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const int objects = CurrentJob->Count();
        const OutputResult result = Send(1);
        const QString told = notifier.count() > 0 ? notifier.last().text : QString();
        ::setrlimit(RLIMIT_FSIZE, &saved); // the message goes to a file as well
        std::fprintf(stderr, "result %d, objects %d -> %d, message: %s\n", int(result), objects,
                     CurrentJob->Count(), told.simplified().toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(result != OutputResult::Done && CurrentJob->Count() == objects
                           && told.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))
                       ? 0
                       : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

TEST_F(MachineSendTest, FiveCopiesTwoPerPageGoToThreeNumberedFiles)
{
    ASSERT_EQ(Send(5), OutputResult::Done);
    EXPECT_EQ(SentFiles(), QStringList({"x.plt", "x1.plt", "x2.plt"}));
    // Page 2 holds two copies, the second one a plate height further down.
    const QByteArray page2 = ReadAll(root.filePath(QStringLiteral("send/x1.plt")));
    EXPECT_TRUE(page2.startsWith(":k1,a0,P500,20,300,50,1000,M1000,1000,2000,0,0,1000,M-2000,4000,2000,0,0,1000,R-3000,-7000,"))
        << page2.toStdString();
    // The last page is partly filled: one copy.
    const QByteArray page3 = ReadAll(root.filePath(QStringLiteral("send/x2.plt")));
    EXPECT_EQ(page3, ":k1,a0,P500,20,300,50,1000,M1000,1000,2000,0,0,1000,R-3000,-2000," + JobLine());
    EXPECT_EQ(notifier.count(), 0u); // plain file output asks for no plate change
}

TEST_F(MachineSendTest, BufferedPagesShareOneFile)
{
    s.BufferedMultiple = true;
    ASSERT_EQ(Send(5), OutputResult::Done);
    EXPECT_EQ(SentFiles(), QStringList({"x.plt"}));
    const QByteArray f = ReadAll(target);
    EXPECT_EQ(f.count(":k1,a0,"), 1);
    const QByteArray between = "P500,20,300,50,1000,M-3000,-7000,P500,20,300,50,1000,"
                               + QxfPageChange(2, 3, LanguagePropertyDialog().GetText(242),
                                               LanguagePropertyDialog().GetText(243), LanguagePropertyDialog().GetText(235));
    EXPECT_TRUE(f.contains(between)) << f.toStdString();
    EXPECT_EQ(f.count("W0,S0,D"), 2);
    EXPECT_TRUE(f.endsWith("R-3000,-2000," + JobLine()));
    EXPECT_EQ(f.count("R-"), 1);
}

TEST_F(MachineSendTest, AutoFeederChangesPlatesWithoutPrompt)
{
    s.BufferedMultiple = true;
    s.AutoFeeder = true;
    ASSERT_EQ(Send(5), OutputResult::Done);
    const QByteArray f = ReadAll(target);
    EXPECT_EQ(f.count("AF,"), 2);
    EXPECT_EQ(f.count("W0,S0,D"), 0);
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(MachineSendTest, PageChangeBoxBetweenPlatesOnASerialMachine)
{
    s.SendToFile = false;
    QByteArray received;
    MachineSendHooksRef().OpenSerialLink = [&](const QString &) { return std::make_unique<FakeLink>(&received); };
    ASSERT_EQ(Send(5), OutputResult::Done);
    EXPECT_EQ(Boxes(217), 2); // before pages 2 and 3
    EXPECT_TRUE(notifier.boxes()[0].text.contains(QLatin1String(" 1 ")));
    EXPECT_EQ(received.count(":k1,a0,"), 3);
    EXPECT_TRUE(SentFiles().isEmpty());
}

TEST_F(MachineSendTest, K7GetsNothingAndVbiAnEmptyFile)
{
    s.MachineName = QStringLiteral("K7");
    ASSERT_EQ(Send(1), OutputResult::Done);
    EXPECT_TRUE(SentFiles().isEmpty());

    s.MachineName = QStringLiteral("VBI 1");
    s.Protocol = ProtocolVbi;
    ASSERT_EQ(Send(1), OutputResult::Done);
    EXPECT_EQ(Boxes(244), 1);
    EXPECT_EQ(SentFiles(), QStringList({"x.plt"}));
    EXPECT_EQ(QFileInfo(target).size(), 0);
}

TEST_F(MachineSendTest, HpglHeadersAndUnits)
{
    s.Protocol = ProtocolHpgl;
    ASSERT_EQ(Send(1), OutputResult::Done);
    // 1000 / 2.54 = 393.7 -> 393; Y negated.
    EXPECT_EQ(ReadAll(target), "IN;SP1;PA;PU393 -393;PD1181 -393;PD1181 -787;SP1;");
    EXPECT_EQ(CurrentJob->Count(), 2);

    s.MachineName = QStringLiteral("Trumpf TC");
    s.TrumpfScale = 20000; // two model units per plot unit
    OutputState().ForcedOutputFileName = root.filePath(QStringLiteral("send/t.hpg"));
    ASSERT_EQ(Send(1), OutputResult::Done);
    EXPECT_EQ(ReadAll(root.filePath(QStringLiteral("send/t.hpg"))),
              "IN;IP0,0,100,100;SC0,10000,0,10000;SP1;PA;PU500 -500;PD1500 -500;PD1500 -1000;SP1;");
    EXPECT_EQ(DeliveryFileName(QStringLiteral("/a/t.hpg"), 2, true), QStringLiteral("/a/t2.hpg"));
    EXPECT_EQ(DeliveryFileName(QStringLiteral("/a/t.PLT"), 1, false), QStringLiteral("/a/t1.plt"));
}

TEST_F(MachineSendTest, CancelledSaveDialogWritesNothing)
{
    OutputState().ForcedOutputFileName.clear();
    int asked = 0;
    OutputServices().ChooseSaveFile = [&](const TSaveFileRequest &r) -> std::optional<QString> {
        ++asked;
        EXPECT_EQ(r.Filter, QStringLiteral("PlotFile|*.plt"));
        return std::nullopt;
    };
    EXPECT_EQ(Send(3), OutputResult::Cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(SentFiles().isEmpty());
    EXPECT_EQ(CurrentJob->Count(), 2);
}

TEST_F(MachineSendTest, GCodeFileFilterAndPointDecimalsUnderGerman)
{
    s.Protocol = ProtocolGcode;
    OutputState().ForcedOutputFileName.clear();
    QString filter;
    OutputServices().ChooseSaveFile = [&](const TSaveFileRequest &r) -> std::optional<QString> {
        filter = r.Filter;
        return target;
    };
    // The user's locale must not reach the numbers (the German language over
    // whole sends: machine_send_goldens_german).
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray lang = qgetenv("LANG");
    qputenv("LANG", "de_DE.UTF-8");
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where the system has it
    const OutputResult result = Send(1);
    std::setlocale(LC_ALL, "C");
    qputenv("LANG", lang);
    QLocale::setDefault(before);
    ASSERT_EQ(result, OutputResult::Done);
    EXPECT_EQ(filter, QStringLiteral("CNC Program|*.nc"));
    const QByteArray g = ReadAll(target);
    EXPECT_TRUE(g.startsWith("N1 G21\r\nN2 G90\r\nN3 M03\r\nN4 S20000\r\n")) << g.constData();
    EXPECT_TRUE(g.contains(" G00 X10.00 Y110.00\r\n")) << g.constData();
    EXPECT_TRUE(g.contains(" G01 X10.00 Y130.00\r\n")) << g.constData();
    EXPECT_TRUE(g.endsWith(" M05 M09 M30\r\n"));
    EXPECT_FALSE(g.contains(',')) << g.constData();
    EXPECT_EQ(Boxes(90000), 0);
}

TEST_F(MachineSendTest, MachineFileWithoutUsbProgramIsKeptAndNamed)
{
    s.Protocol = ProtocolVevazoru;
    NbfOutputHooks = NbfHooks(); // no machine program
    ASSERT_EQ(Send(1), OutputResult::Done);
    const QStringList files = QDir(root.filePath(QStringLiteral("data"))).entryList({QStringLiteral("*.nbf")});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(Boxes(97504), 1);
    EXPECT_TRUE(notifier.boxes().back().text.contains(files[0]));
    // The file: header records, the line's passes, the way back.
    const QByteArray data = ReadAll(root.filePath(QStringLiteral("data/") + files[0]));
    EXPECT_EQ(data.left(3), QByteArray::fromHex("160014")); // auto-Z off, then the parameters
    EXPECT_EQ(data.right(9), QByteArray::fromHex("03" "48f4ffff" "30f8ffff")); // back by 3000, 2000
    EXPECT_TRUE(SentFiles().isEmpty());
}

TEST_F(MachineSendTest, MachineFileHandOverAndItsFailures)
{
    s.Protocol = ProtocolVevazoru;
    std::vector<int> codes;
    UsbMachineAnswer answer = UsbMachineAnswer::Failure;
    NbfOutputHooks.SendToUsbMachine = [&](int code, const QString &) {
        codes.push_back(code);
        return code == 0 ? UsbMachineAnswer::Success : answer;
    };
    // The program refuses the file: a message, the file stays.
    EXPECT_EQ(Send(1), OutputResult::Failed);
    EXPECT_EQ(codes, (std::vector<int>{0, 1}));
    EXPECT_EQ(Boxes(97505), 1);

    // A path the record cannot hold: nothing handed over, the path shown.
    notifier.clear();
    codes.clear();
    const QString deep = root.filePath(QStringLiteral("data/") + QString(120, QLatin1Char('d')) + QLatin1Char('/')
                                       + QString(120, QLatin1Char('e')));
    SetUserDataDirOverride(deep);
    EXPECT_EQ(Send(1), OutputResult::Failed);
    EXPECT_EQ(codes, (std::vector<int>{0}));
    ASSERT_EQ(Boxes(97503), 1);
    const QStringList kept = QDir(deep).entryList({QStringLiteral("*.nbf")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(notifier.boxes().back().text.contains(QDir(deep).filePath(kept[0])));
    SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
    NbfOutputHooks = NbfHooks();
}

TEST_F(MachineSendTest, LeftOutCutOutsAreCountedAfterTheSend)
{
    s.Protocol = ProtocolQxf2;
    s.Grouped.SortByToolWidth = true;
    s.Grouped.SortCutOutsByColour = true;
    s.Grouped.SortColours = {{{0xFF, true}, {0xFF0000, true}, {0, false}, {0, false}, {0, false}}};
    for (const TColor colour : {TColor(0xFF), TColor(0xFF00), TColor(0xFF00)}) {
        TBMObject &cut = AddObject(ObjectKind::Polyline, 4000, 4500, 1);
        cut.EngraveMode = EngraveCutOut;
        cut.LineColor = colour;
        cut.Points = {{4000, 4000, 0}, {4500, 4000, 1}};
        cut.EngraveParams = Params();
        cut.EngraveParams.BTHICKNESS = 100;
        cut.EngraveParams.BGDEPTH = 100;
    }
    ASSERT_EQ(Send(1), OutputResult::Done);
    ASSERT_EQ(Boxes(97502), 1);
    EXPECT_TRUE(notifier.boxes().back().text.contains(QRegularExpression(QStringLiteral("\\b2\\b"))))
        << notifier.boxes().back().text.toStdString();
    // The red cut-out went out once, the two green ones not at all.
    const QByteArray qxf2 = ReadAll(target);
    EXPECT_EQ(qxf2.count("D(248)"), 2) << qxf2.constData(); // the line and the red cut-out
    EXPECT_EQ(qxf2.count("(246)"), 1) << qxf2.constData();
}

TEST_F(MachineSendTest, SpoolerAndGgisMachinesGoToTheirDrivers)
{
    // The spooler machine asks for no file: its pair goes into the send folder.
    s.Protocol = ProtocolDml2;
    s.SendFolder = root.filePath(QStringLiteral("spool"));
    EXPECT_EQ(Send(1), OutputResult::Done);
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("spool/unbenannt.PLT"))));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("spool/unbenannt.CTL"))));
    EXPECT_TRUE(SentFiles().isEmpty());
    EXPECT_EQ(Boxes(90000), 0);
    // GGIS to the chosen file.
    s.Protocol = ProtocolGgis;
    EXPECT_EQ(Send(1), OutputResult::Done);
    EXPECT_TRUE(ReadAll(target).startsWith("IN;PA;\r\n!MC 1;\r\n")) << ReadAll(target).constData();
    EXPECT_EQ(CurrentJob->Count(), 2);
}

TEST_F(MachineSendTest, StartPointsMoveTheOrigin)
{
    struct Case {
        int start;
        TPoint origin, extent;
    };
    // Sheet 1001 x 601 from origin (10, 20); div truncates.
    const Case cases[] = {
        {0, {10, 20}, {1001, 601}},   {1, {-490, 20}, {500, 601}}, {2, {-490, -280}, {500, 300}},
        {3, {-991, 20}, {0, 601}},    {4, {10, -280}, {1001, 300}}, {5, {-991, -280}, {0, 300}},
        {6, {10, -581}, {1001, 0}},   {7, {-490, -581}, {500, 0}}, {8, {-991, -581}, {0, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OriginForStartPoint(c.start, {10, 20}, 1001, 601), c.origin) << c.start;
        EXPECT_EQ(StartPointExtent(c.start, 1001, 601), c.extent) << c.start;
    }
    // Start point 8 with origin (0, 0): the paths start at (-W, -H) from the machine origin.
    TEngraveParameters p = Params();
    p.START = 8;
    CurrentJob->Plate().EngraveParams = p;
    ASSERT_EQ(Send(1), OutputResult::Done);
    EXPECT_TRUE(ReadAll(target).contains("M-9000,-9000,")) << ReadAll(target).toStdString();
}

TEST_F(MachineSendTest, TravelCheckAsks241)
{
    EXPECT_TRUE(CheckMachineTravel(0, {0, 0}, 1000, 1000, 1000, 1000));
    EXPECT_EQ(notifier.count(), 0u);
    notifier.answer(MessageButton::No);
    EXPECT_FALSE(CheckMachineTravel(0, {1, 0}, 1000, 1000, 1000, 1000));
    notifier.answer(MessageButton::Yes);
    EXPECT_TRUE(CheckMachineTravel(2, {600, 0}, 1000, 1000, 1000, 1000));
    EXPECT_EQ(Boxes(241), 2);
    // Start point 8 puts the sheet before the origin: nothing is beyond it.
    EXPECT_TRUE(CheckMachineTravel(8, {900, 900}, 1000, 1000, 1000, 1000));

    // A refused send writes nothing.
    s.TravelX = 5000;
    notifier.answer(MessageButton::No);
    EXPECT_EQ(Send(1), OutputResult::Cancelled);
    EXPECT_TRUE(SentFiles().isEmpty());
}

TEST_F(MachineSendTest, TurnAndTurnBackRestoreEveryCoordinate)
{
    TBMJob &job = *CurrentJob;
    TBMObject &r = AddObject(ObjectKind::Rectangle, 100, 900, 1);
    r.ScaleX = 1.5;
    r.ScaleY = 0.25;
    r.AnchorX = 500;
    r.AnchorY = 1500;
    r.CenterX = 7;
    r.CenterY = -3;
    r.Points = {{100, 1000, 0}, {900, 1000, 1}, {900, 2000, 1}, {-5, 4999, 1}};
    std::vector<std::unique_ptr<TBMObject>> before;
    for (int i = 0; i < job.Count(); ++i) {
        before.push_back(std::make_unique<TBMObject>());
        TBMJob::CopyObject(job.Items(i), *before.back());
    }
    TurnJobForOutput(job);
    // (x, y) -> (H - y, x) with H = 5000.
    EXPECT_EQ(job.Items(2).Points[1], (TPolyPoint{4000, 900, 1}));
    EXPECT_EQ(job.Items(2).XL, 5000 - 2000);
    EXPECT_EQ(job.Items(2).YR, 900);
    EXPECT_EQ(job.Items(2).ScaleX, 0.25);
    TurnJobBack(job);
    for (int i = 0; i < job.Count(); ++i) {
        const TBMObject &a = *before[std::size_t(i)], &b = job.Items(i);
        EXPECT_EQ(a.Points, b.Points) << i;
        EXPECT_EQ(std::tie(a.XL, a.YL, a.XR, a.YR, a.AnchorX, a.AnchorY, a.CenterX, a.CenterY),
                  std::tie(b.XL, b.YL, b.XR, b.YR, b.AnchorX, b.AnchorY, b.CenterX, b.CenterY))
            << i;
        EXPECT_EQ(a.ScaleX, b.ScaleX);
        EXPECT_EQ(a.ScaleY, b.ScaleY);
    }
}

TEST_F(MachineSendTest, PlateBeyondTheTravelIsTurnedAndBackWhenTheSplitIsNotThere)
{
    EXPECT_EQ(ClassifyPlateSize(30000, 20000, 25000, 40000), PlateFit::TurnAndSplit);
    EXPECT_EQ(ClassifyPlateSize(20000, 30000, 40000, 25000), PlateFit::TurnAndSplit);
    EXPECT_EQ(ClassifyPlateSize(20000, 70000, 40000, 30000), PlateFit::Split);
    EXPECT_EQ(ClassifyPlateSize(25000, 40000, 25000, 40000), PlateFit::Fits);

    const std::vector<TPolyPoint> points = CurrentJob->Items(1).Points;
    s.TravelX = 8000; // plate 10000 wide, 5000 high: turned it fits
    s.TravelY = 20000;
    EXPECT_EQ(Send(1), OutputResult::Cancelled);
    EXPECT_EQ(Boxes(15), 1);
    EXPECT_TRUE(SentFiles().isEmpty());
    EXPECT_EQ(CurrentJob->Items(1).Points, points);

    // With the split window in place the send goes on with the job turned,
    // and turns it back at the end.
    bool turned = false;
    MachineSendHooksRef().SplitPlateDialog = [&](TBMJob &job, std::int32_t travelY, SplitPlate &split) {
        turned = travelY == 20000 && job.Items(1).Points[0] == TPolyPoint{4000, 1000, 0};
        return split.Split(job, travelY, SplitOptions()) == SplitPlate::Result::Done;
    };
    EXPECT_EQ(Send(1), OutputResult::Done);
    EXPECT_TRUE(turned);
    EXPECT_EQ(CurrentJob->Items(1).Points, points);
    EXPECT_EQ(CurrentJob->Count(), 2);
}

TEST_F(MachineSendTest, SplitPlateGoesOutStepByStep)
{
    TBMJob &job = *CurrentJob;
    job.Plate().Height = job.Plate().YR = 70000;
    job.PrinterLayout.MaterialLength = 70000;
    // Objects in steps 1, 2 and 3 of a 30000 travel, and one crossing 60000.
    auto line = [&](std::int32_t y0, std::int32_t y1) {
        TBMObject &o = AddObject(ObjectKind::Polyline, 1000, 3000, 1);
        o.YL = y0;
        o.YR = y1;
        o.Points = {{1000, y0, 0}, {1000, y1, 1}};
        o.EngraveParams = Params();
        o.LineColor = 0x123456;
    };
    line(40000, 41000);
    line(58000, 62000);
    const int count = job.Count();
    s.TravelX = 20000;
    s.TravelY = 30000;
    MachineSendHooksRef().SplitPlateDialog = [](TBMJob &j, std::int32_t travelY, SplitPlate &split) {
        return split.Split(j, travelY, SplitOptions()) == SplitPlate::Result::Done;
    };
    ASSERT_EQ(Send(1), OutputResult::Done);
    EXPECT_EQ(SentFiles(), QStringList({"x.plt", "x1.plt", "x2.plt"}));
    // Each step starts at the machine's origin: 40000 lies 10000 into step 2.
    EXPECT_TRUE(ReadAll(root.filePath(QStringLiteral("send/x.plt"))).contains("M1000,1000,"));
    const QByteArray step2 = ReadAll(root.filePath(QStringLiteral("send/x1.plt")));
    EXPECT_TRUE(step2.contains("M1000,10000,0,1000,")) << step2.toStdString();
    // The crossing line is cut at 60000: its upper part in step 2, the rest in step 3.
    EXPECT_TRUE(step2.contains("0,2000,")) << step2.toStdString();
    const QByteArray step3 = ReadAll(root.filePath(QStringLiteral("send/x2.plt")));
    EXPECT_TRUE(step3.contains("M1000,0,0,2000,")) << step3.toStdString();
    // Parts gone, colours back.
    EXPECT_EQ(job.Count(), count);
    EXPECT_EQ(job.Items(count - 1).LineColor, 0x123456);
}

TEST_F(MachineSendTest, SerialDeliveryAndItsFailures)
{
    s.SendToFile = false;
    QByteArray received;
    FakeLink *last = nullptr;
    qint64 breakAfter = -1;
    QString device;
    MachineSendHooksRef().OpenSerialLink = [&](const QString &d) {
        device = d;
        auto link = std::make_unique<FakeLink>(&received);
        link->breakAfter = breakAfter;
        last = link.get();
        return link;
    };
    s.Port = 1;
    s.SerialDevices = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/pts/7")};
    ASSERT_EQ(Send(1), OutputResult::Done);
    EXPECT_EQ(device, QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(received, ":k1,a0,P500,20,300,50,1000,M1000,1000,2000,0,0,1000,R-3000,-2000," + JobLine());

    // The line breaks on page 1: the send stops there with a message.
    received.clear();
    breakAfter = 10;
    notifier.clear();
    EXPECT_EQ(Send(5), OutputResult::Failed);
    EXPECT_EQ(received.size(), 10);
    EXPECT_EQ(Boxes(31), 1);
    EXPECT_EQ(Boxes(217), 0); // no second page
    EXPECT_EQ(CurrentJob->Count(), 2);
    ASSERT_NE(last, nullptr);

    // A port outside COM1..COM4.
    notifier.clear();
    breakAfter = -1;
    s.Port = 5;
    EXPECT_EQ(Send(1), OutputResult::Failed);
    EXPECT_EQ(Boxes(216), 1);
}

// The save window's filter and the extension a typed name gets agree:
// what the window shows is what is written.
TEST_F(MachineSendTest, FileOutputSavesWithTheExtensionItsWindowOffers)
{
    struct Case {
        std::uint8_t protocol;
        const char *machine;
        const char *filter;
        const char *suffix;
    };
    const Case cases[] = {
        {ProtocolQxf, "LX Engraver", "PlotFile|*.plt", "plt"},
        {ProtocolHpgl, "HPGL Plotter", "PlotFile|*.plt", "plt"},
        {ProtocolHpgl, "Trumpf TC", "PlotFile|*.hpg", "hpg"},
        {ProtocolGcode, "Mill", "CNC Program|*.nc", "nc"},
    };
    OutputState().ForcedOutputFileName.clear();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.machine);
        s.Protocol = c.protocol;
        s.MachineName = QLatin1String(c.machine);
        TSaveFileRequest asked;
        const QString chosen = root.filePath(QStringLiteral("send/chosen.") + QLatin1String(c.suffix));
        OutputServices().ChooseSaveFile = [&](const TSaveFileRequest &r) -> std::optional<QString> {
            asked = r;
            return chosen;
        };
        ASSERT_EQ(Send(1), OutputResult::Done);
        EXPECT_EQ(asked.Filter, QLatin1String(c.filter));
        EXPECT_EQ(asked.DefaultSuffix, QLatin1String(c.suffix));
        EXPECT_TRUE(QFileInfo(chosen).size() > 0);
    }
}

// Where a plate went is named: in the box before the next plate, in the
// send window and in the completion message's list; a port that cannot be
// opened ends the send as a failure that names it.
TEST_F(MachineSendTest, SerialSendNamesItsPortAndAnAbsentPortFails)
{
    s.SendToFile = false;
    QByteArray received;
    MachineSendHooksRef().OpenSerialLink = [&](const QString &) { return std::make_unique<FakeLink>(&received); };
    QString windowText;
    MachineSendHooksRef().SerialSendStarted = [&](qint64, const QString &port) { windowText = port; };
    s.Port = 1;
    s.SerialDevices = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/pts/7")};
    const QString port = QStringLiteral("COM2 (/dev/pts/7)");
    EXPECT_EQ(SerialPortLabel(1, s.SerialDevices), port);
    EXPECT_EQ(SerialPortLabel(0, {}), QStringLiteral("COM1 (/dev/ttyS0)"));
    EXPECT_EQ(SerialPortLabel(4, s.SerialDevices), QString());
    ASSERT_EQ(Send(5), OutputResult::Done); // three pages of two
    ASSERT_EQ(Boxes(217), 2);
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_TRUE(box.text.contains(port)) << box.text.toStdString();
    EXPECT_EQ(windowText, port);
    EXPECT_EQ(OutputState().SentTo, QStringList{port});
    EXPECT_TRUE(OutputDoneText({}, OutputState().SentTo).contains(port));

    // No such device: the real port is tried and refused.
    MachineSendHooksRef() = MachineSendHooks();
    OutputState().SentTo.clear();
    notifier.clear();
    const QString absent = root.filePath(QStringLiteral("ttyAbsent"));
    s.Port = 0;
    s.SerialDevices = {absent};
    EXPECT_EQ(Send(3), OutputResult::Failed);
    ASSERT_EQ(Boxes(31), 1);
    EXPECT_TRUE(notifier.boxes().front().text.contains(QStringLiteral("COM1 (%1)").arg(absent)))
        << notifier.boxes().front().text.toStdString();
    EXPECT_EQ(Boxes(217), 0); // no "next plate" after a plate that went nowhere
    EXPECT_TRUE(OutputState().SentTo.isEmpty());
    EXPECT_EQ(CurrentJob->Count(), 2);
}

TEST_F(MachineSendTest, NetworkWithoutTargetFails)
{
    s.UseNetwork = true;
    EXPECT_EQ(Send(1), OutputResult::Failed);
    EXPECT_EQ(Boxes(97501), 1);
    QString net = root.filePath(QStringLiteral("net.plt"));
    MachineSendHooksRef().NetworkTarget = [&] { return net; };
    EXPECT_EQ(Send(1), OutputResult::Done);
    EXPECT_TRUE(ReadAll(net).startsWith(":k1,a0,"));
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

TEST_F(MachineSendTest, ShapesWithoutPointsArePaintedBeforeTheyAreWritten)
{
    CurrentJob->DeleteObject(1);
    TBMObject &r = AddObject(ObjectKind::Rectangle, 1000, 3000, 1);
    r.Height = 1000;
    r.EngraveParams = Params();
    r.UseLineColor = 1;
    ASSERT_TRUE(r.Points.empty());
    ASSERT_EQ(Send(1), OutputResult::Done);
    const QByteArray f = ReadAll(target);
    // The outline from (1000, 1000) around 2000 x 1000 and back.
    EXPECT_TRUE(f.startsWith(":k1,a0,P500,20,300,50,1000,M1000,1000,")) << f.toStdString();
    EXPECT_TRUE(f.contains("2000,0,") && f.contains("0,1000,") && f.contains("-2000,0,") && f.contains("0,-1000,"))
        << f.toStdString();
}

TEST_F(MachineSendTest, RotationGroupTransformAndOrientationOfPaths)
{
    TBMJob &job = *CurrentJob;
    TBMObject &line = job.Items(1);
    MachinePathContext context;
    context.SheetWidth = 10000;
    context.SheetHeight = 5000;
    MachinePathObject path;
    // Turned by 90 degrees about its anchor (1000, 1000).
    line.Rotation = 900;
    line.AnchorX = line.AnchorY = 1000;
    ASSERT_TRUE(MachinePathOfObject(job, line, context, path));
    ASSERT_EQ(path.Points.size(), 3u);
    EXPECT_EQ(path.Points[0], (TPolyPoint{1000, 1000, 0}));
    const TPolyPoint p1 = path.Points[1];
    EXPECT_EQ(std::abs(p1.X - 1000) + std::abs(std::abs(p1.Y - 1000) - 2000), 0) << p1.X << "," << p1.Y;
    // Grouped: the line keeps its own quarter turn, as the screen draws it,
    // and the group's half turn about the header's reference follows.
    line.Group = 4;
    auto header = std::make_unique<TBMObject>();
    header->Kind = ObjectKind::DataHeader;
    header->Group = 4;
    header->Rotation = 1800;
    header->XL = 0;
    header->YL = 0;
    header->XR = 4000;
    header->YR = 2000;
    header->AnchorPos = 5;
    header->UpdateAnchorPoint();
    job.AddObject(std::move(header));
    ASSERT_TRUE(MachinePathOfObject(job, line, context, path));
    TPoint ref;
    double gs = 0, gr = 0;
    ASSERT_TRUE(line.GetGroupTransform(4, ref, gs, gr, &job));
    EXPECT_NE(gr, 0.0);
    EXPECT_EQ(path.Points[1].X, 2 * ref.X - p1.X);
    EXPECT_EQ(path.Points[1].Y, 2 * ref.Y - p1.Y);
    // The same points as every other output and the node editor take.
    for (std::size_t i = 0; i < path.Points.size(); ++i) {
        TPoint p;
        std::uint8_t flag = 0;
        ASSERT_TRUE(line.GetTransformedPoint(int(i) + 1, p, flag, &job));
        EXPECT_EQ(path.Points[i].X, p.X) << i;
        EXPECT_EQ(path.Points[i].Y, p.Y) << i;
    }
    // Output orientations on a 10000 x 5000 sheet.
    const TPolyPoint q{100, 200, 1};
    EXPECT_EQ(OrientPoint(q, 0, 10000, 5000), q);
    EXPECT_EQ(OrientPoint(q, 1, 10000, 5000), (TPolyPoint{9900, 200, 1}));
    EXPECT_EQ(OrientPoint(q, 2, 10000, 5000), (TPolyPoint{100, 4800, 1}));
    EXPECT_EQ(OrientPoint(q, 3, 10000, 5000), (TPolyPoint{200, 4900, 1}));
    EXPECT_EQ(OrientPoint(q, 4, 10000, 5000), (TPolyPoint{9900, 4800, 1}));
    EXPECT_EQ(OrientPoint(q, 5, 10000, 5000), (TPolyPoint{9800, 100, 1}));
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// A pseudo-terminal whose far end the test reads and can close.
using FarEnd = PtyFarEnd;

TEST_F(MachineSendTest, ClosingTheFarEndStopsTheSendAtTheNextPage)
{
    FarEnd far;
    ASSERT_FALSE(far.name.isEmpty());
    s.SendToFile = false;
    s.Port = 2;
    s.SerialDevices = {QString(), QString(), far.name, QString()};
    QByteArray received;
    OutputServices().PumpMessages = [&] { far.Drain(received); };
    MachineSendHooksRef().PageDone = [&](int page, int) {
        for (int i = 0; i < test::kWaitMs / 5 && !received.endsWith(";;;;;;;;;;;;;"); ++i) {
            far.Drain(received);
            usleep(5000);
        }
        if (page == 1)
            far.Close();
    };
    EXPECT_EQ(Send(5), OutputResult::Failed);
    // Page 1 arrived whole; page 2 found no line and the send stopped there.
    EXPECT_EQ(received, ":k1,a0,P500,20,300,50,1000,M1000,1000,2000,0,0,1000,M-2000,4000,2000,0,0,1000,R-3000,-7000,"
                            + JobLine());
    EXPECT_EQ(Boxes(217), 1);
    EXPECT_EQ(Boxes(31), 1);
    EXPECT_EQ(CurrentJob->Count(), 2);
}

TEST_F(MachineSendTest, MultiMatrixCardsGoOutByGroupWithTheirCutOuts)
{
    TBMJob &job = *CurrentJob;
    SetMultiMatrixSwitch(job.PrinterLayout, true);
    job.PrinterLayout.MultiMatrixPos = 2; // two cards a group
    job.Plate().EngraveBorder = 1;
    TBMObject &cut = AddObject(ObjectKind::Polyline, 5000, 6000, EngraveCutOut);
    cut.Points = {{5000, 1000, 0}, {6000, 1000, 1}};
    TEngraveParameters p = Params();
    p.BTHICKNESS = 40;
    p.BGDEPTH = 40;
    cut.EngraveParams = p;
    // Five copies, two a card: three cards, groups of two.
    ASSERT_EQ(Send(5), OutputResult::Done);
    EXPECT_EQ(SentFiles(), QStringList({"x.plt", "x2.plt"}));
    const QByteArray group1 = ReadAll(target);
    // Both cards in one file with one header and one return, no plate change.
    EXPECT_EQ(group1.count(":k1,a0,"), 1);
    EXPECT_EQ(group1.count("\x03"), 1) << group1.toStdString();
    EXPECT_EQ(group1.count("W0,S0,D"), 0);
    // Two cards of two copies, then the cut-outs of both cards once more at the group's end.
    EXPECT_EQ(group1.count("B1,"), 2 * 2 + 2 * 2) << group1.toStdString();
    const QByteArray group2 = ReadAll(root.filePath(QStringLiteral("send/x2.plt")));
    EXPECT_EQ(group2.count(":k1,a0,"), 1);
    EXPECT_TRUE(group2.endsWith(JobLine()));
    EXPECT_EQ(CurrentJob->Count(), 3);
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

TEST_F(MachineSendTest, BarcodesAsPathsAndStretchedCharacters)
{
    TBMJob &job = *CurrentJob;
    TBMObject &code = AddObject(ObjectKind::DataHeader, 0, 1000, 1);
    code.FontType = FontKind::Barcode;
    code.TextFlags.Include(0);
    code.Lines = {QStringLiteral("12345")};
    int encoded = 0;
    const auto previous = PainterHooks.EncodeBarcode;
    PainterHooks.EncodeBarcode = [&](TBMObject &o) {
        ++encoded;
        EXPECT_EQ(o.BarcodeData, QStringLiteral("12345"));
        o.Points = {{0, 0, 0}, {0, 500, 1}, {100, 500, 0}, {100, 0, 1}};
        return 0;
    };
    MachinePathContext context;
    std::vector<MachinePathObject> paths = MachinePathsOfObjects(job, 2, 2, context);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].Points.size(), 4u);
    EXPECT_EQ(paths[0].Points[3], (TPolyPoint{100, 0, 1}));
    EXPECT_TRUE(code.Points.empty()); // the job's barcode keeps its own points
    context.BarcodesAsPaths = false;
    EXPECT_TRUE(MachinePathsOfObjects(job, 2, 2, context).empty());
    context.BarcodesAsPaths = true;
    code.Lines = {QString()};
    EXPECT_TRUE(MachinePathsOfObjects(job, 2, 2, context).empty()); // nothing to encode
    EXPECT_EQ(encoded, 1);
    PainterHooks.EncodeBarcode = previous;

    // An engraving-font character keeps only the stretch along its text.
    TBMObject &c = AddObject(ObjectKind::Character, 100, 300, 1);
    c.TrueType = 0;
    c.ScaleX = 2;
    c.ScaleY = 3;
    c.YL = 100;
    c.AnchorX = c.AnchorY = 200;
    c.Points = {{200, 200, 0}, {200, 300, 1}};
    MachinePathObject path;
    ASSERT_TRUE(MachinePathOfObject(job, c, context, path));
    EXPECT_EQ(path.Points[1], (TPolyPoint{300, 300, 1}));
    context.JobTurned = true;
    ASSERT_TRUE(MachinePathOfObject(job, c, context, path));
    EXPECT_EQ(path.Points[1], (TPolyPoint{200, 700, 1}));
    // Italic alone leans 10 degrees more: the upper end moves sideways.
    context.JobTurned = false;
    c.FontStyle = 2;
    ASSERT_TRUE(MachinePathOfObject(job, c, context, path));
    EXPECT_NE(path.Points[1].X, 300);
    // A TrueType character is not stretched, nor is the copy of one that
    // output made without the TrueType flag: its font type still tells.
    c.FontStyle = 0;
    c.TrueType = 1;
    ASSERT_TRUE(MachinePathOfObject(job, c, context, path));
    EXPECT_EQ(path.Points[1], (TPolyPoint{200, 300, 1}));
    c.TrueType = 0;
    c.FontType = FontKind::TrueType;
    ASSERT_TRUE(MachinePathOfObject(job, c, context, path));
    EXPECT_EQ(path.Points[1], (TPolyPoint{200, 300, 1}));
}

TEST_F(MachineSendTest, MoreThan255PagesInOneBufferedFile)
{
    s.BufferedMultiple = true;
    ASSERT_EQ(Send(600), OutputResult::Done); // 300 pages of two copies
    const QByteArray f = ReadAll(target);
    EXPECT_EQ(f.count("W0,S0,D"), 299);
    EXPECT_TRUE(f.contains(" 300/300 ")) << f.right(200).toStdString();
    EXPECT_EQ(f.count("M1000,1000,"), 300);
}

} // namespace
} // namespace lx::test
