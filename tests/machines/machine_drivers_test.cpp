// The spooler (DML2) and GGIS machines from the shipped settings: spool
// pairs in the send folder checked by an independent script, spool names,
// GGIS files and their serial delivery over a pseudo-terminal (handshake,
// parity and speed read back from the line), and the tool grouping and
// run-time estimate.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <termios.h>

#include "machines/dml2_driver.h"
#include "platform/ini_file.h"
#include "machines/ggis_driver.h"
#include "machines/machine_send.h"
#include "machines/pty_far_end.h"
#include "machines/tool_run_time.h"
#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "settings/program_texts.h"
#include "support/hostile_files.h"

namespace lx::test {
namespace {

// A file that cannot be opened gives the text "<missing>" instead of an empty array, so a prefix
// or suffix check on it fails and the printed value shows the cause.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first and replaces what the file held. ASSERT_TRUE leaves just this
// helper, so a failed open marks the test as failed but its body runs on.
void WriteAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The shipped settings: the factory file and the settings folder of the
// program folder beside the test, copied into the test's program folder.
class DriverSendTest : public OutputFixture {
protected:
    // Filled by each Send() from the options, so after a send it still holds the values that send
    // used, such as TravelY.
    MachineSendSettings s;
    // Holds the global DefaultObject while a test runs with its own; TearDown moves it back.
    std::unique_ptr<TBMObject> savedDefault;
    int dialogs = 0;
    // What the send dialog hook returns. With false the spooler send ends as Cancelled.
    bool dialogAnswer = true;
    // Runs inside the dialog hook before the answer is returned, so a test can check or change the
    // options at the moment a user would.
    std::function<void()> inDialog;

    // The order matters: the base fixture provides the folders, the shipped files are copied into
    // them, and the options are loaded after that. The job is set up last, with one plate and one
    // engraved line, which is why the tests expect Count() to be 2 after a send.
    void SetUp() override
    {
        OutputFixture::SetUp();
        const QDir shipped(QCoreApplication::applicationDirPath());
        const QDir program(root.filePath(QStringLiteral("program")));
        // QFile::copy does not overwrite, so this also fails if the target already exists.
        ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("LudexSettings.ini")),
                                program.filePath(QStringLiteral("LudexSettings.ini"))));
        QDir().mkpath(program.filePath(QStringLiteral("Default/Settings")));
        for (const QString &f : QDir(shipped.filePath(QStringLiteral("Default/Settings"))).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("Default/Settings/") + f),
                                    program.filePath(QStringLiteral("Default/Settings/") + f)));
        // The global pointer is cleared before the options are destroyed and set again once the
        // new object exists, so it does not dangle in between.
        ProgramOptions = nullptr;
        options.reset();
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        options->LoadSettings();
        options->LoadMachineList();

        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        MachineSendHooksRef() = MachineSendHooks();
        // The hook captures the fixture, so it must be taken out again before the fixture goes;
        // TearDown does that first.
        MachineSendHooksRef().SendDialog = [this](TBMJob &, std::int32_t) {
            ++dialogs;
            if (inDialog)
                inDialog();
            return dialogAnswer;
        };
        savedDefault = std::move(DefaultObject);
        DefaultObject = std::make_unique<TBMObject>();
        TBMJob &job = *CurrentJob;
        TBMObject &plate = job.Plate();
        plate.Width = plate.XR = 10000;
        plate.Height = plate.YR = 5000;
        plate.EngraveParams = Params(50);
        DefaultObject->EngraveParams = plate.EngraveParams;
        // One across, two down.
        job.PrinterLayout.MaterialWidth = 10000;
        // Two plates of 10000 x 5000 fill one sheet. Three copies therefore make two pages, and 2
        // * 257 copies make 257.
        job.PrinterLayout.MaterialLength = 10000;
        // The base name of this path, Schild, becomes the name of the spool files.
        job.FileName = root.filePath(QStringLiteral("jobs/Schild.qxf"));
        TBMObject &line = AddObject(ObjectKind::Polyline, 1000, 3000, 1);
        line.Points = {{1000, 1000, 0}, {3000, 1000, 1}, {3000, 2000, 1}};
        line.EngraveParams = Params(50);
    }
    void TearDown() override
    {
        MachineSendHooksRef() = MachineSendHooks();
        DefaultObject = std::move(savedDefault);
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    // Objects made with this differ in tool width alone, so in the sorting test the parameters set
    // here give no other reason for a different order. Speed 1500, depth 50 and height 200 come
    // back in the GGIS header as "VS 15" and "!PZ 50,200".
    static TEngraveParameters Params(std::int32_t tool)
    {
        TEngraveParameters p;
        p.TOOLWIDTH = tool;
        p.SPEED = 1500;
        p.DOWNSPEED = 1500;
        p.HEIGHT = 200;
        p.DEPTH = 50;
        return p;
    }
    // The protocol is set before the settings are derived from the options. A test must therefore
    // change options before calling this; what a dialog changes comes after s was filled. The
    // layout is loaded anew for each send.
    OutputResult Send(std::uint8_t protocol, std::int32_t copies)
    {
        options->MachineProtocol = protocol;
        s = MachineSendSettingsFromOptions(*options);
        LoadLayout(SheetMatrix);
        return SendJobToMachine(s, copies);
    }
    QString SendFolder() const { return options->DirSend; }
    // Sorted by name, so a .CTL comes before its .PLT, and Schild before Schild_1 because '.'
    // sorts before '_'.
    QStringList Spooled() const
    {
        return QDir(SendFolder()).entryList({QStringLiteral("*.PLT"), QStringLiteral("*.CTL")}, QDir::Files,
                                            QDir::Name);
    }
    // The independent check of the control records.
    int CheckSpool(int port, int copies, const QStringList &names, QString *output)
    {
        QProcess p;
        p.start(QStringLiteral("python3"), QStringList{QStringLiteral(LUDEX_SOURCE_DIR "/tests/tools/dml2_spool_check.py"),
                                                      SendFolder(), QString::number(port), QString::number(copies)}
                                               + names);
        p.waitForFinished(30000);
        *output = QString::fromLocal8Bit(p.readAll());
        // An exit code means something only after a normal exit; a crashed script becomes -1,
        // which cannot match the expected 0.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    std::vector<std::int32_t> ToolOrder() const
    {
        std::vector<std::int32_t> tools;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            tools.push_back(CurrentJob->Items(i).EngraveParams.TOOLWIDTH);
        return tools;
    }
};

TEST_F(DriverSendTest, SpoolerMachineLeavesOnePairPerPageCheckedByStruct)
{
    // The checks below rest on these shipped values; port 1, for instance, is what the first
    // CheckSpool call looks for.
    ASSERT_EQ(options->SpoolerCom, 1);
    ASSERT_TRUE(options->MachineNotify);
    ASSERT_EQ(Send(ProtocolDml2, 3), OutputResult::Done);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Spooled(), (QStringList{QStringLiteral("Schild.CTL"), QStringLiteral("Schild.PLT"),
                                      QStringLiteral("Schild_1.CTL"), QStringLiteral("Schild_1.PLT")}));
    QString output;
    // The records ask for one copy although three plates were sent, because the plates are already
    // spread over the pages.
    EXPECT_EQ(CheckSpool(1, 1, {QStringLiteral("Schild"), QStringLiteral("Schild_1")}, &output), 0)
        << output.toStdString();
    for (const char *name : {"Schild.PLT", "Schild_1.PLT"}) {
        const QByteArray plt = ReadAll(QDir(SendFolder()).filePath(QLatin1String(name)));
        EXPECT_TRUE(plt.startsWith("PA;VS6;ZS591;ZU79;ZD20;ZL0;PU;ZD19;PA;PU")) << plt.constData();
        EXPECT_TRUE(plt.endsWith("PU;PG;")) << plt.constData();
    }
    EXPECT_EQ(Boxes(97873), 2); // "sent to spooler", once a page
    EXPECT_EQ(CurrentJob->Count(), 2);
    EXPECT_FALSE(PaintFlags.MachineOutputActive);
    EXPECT_FALSE(PaintFlags.OutputRunning.Load());

    // The copies and the port of the dialog go into the records; the machine's
    // COM2 sets the spooler port before the dialog.
    options->MachinePort = 1;
    // MachinePort counts from 0 and SpoolerCom from 1, so port 1 has become 2 by the time the
    // dialog opens. The copy count is set here, after Send() filled s, and must still reach the
    // record.
    inDialog = [this] {
        EXPECT_EQ(options->SpoolerCom, 2);
        options->SpoolerCopies = 3;
    };
    ASSERT_EQ(Send(ProtocolDml2, 1), OutputResult::Done);
    // The pairs of the first send are still in the folder, so this page is named Schild_2.
    EXPECT_EQ(CheckSpool(2, 3, {QStringLiteral("Schild_2")}, &output), 0) << output.toStdString();
}

TEST_F(DriverSendTest, SpoolerSendSortsByToolOnlyForTheSend)
{
    // With the line from SetUp, the drawing order of the tools is 50, 30, 30 for the cut-out (mode
    // 3), 50. Sorted for the send it is 30, 50, 50 and then the cut-out's 30, hence three tool
    // changes in the file.
    TBMObject &thin = AddObject(ObjectKind::Polyline, 5000, 6000, 1);
    thin.Points = {{5000, 1000, 0}, {6000, 1000, 1}};
    thin.EngraveParams = Params(30);
    TBMObject &cut = AddObject(ObjectKind::Polyline, 5000, 6000, 3);
    cut.Points = {{5000, 3000, 0}, {6000, 3000, 1}};
    cut.EngraveParams = Params(30);
    cut.EngraveParams.BTHICKNESS = 100;
    cut.EngraveParams.BGDEPTH = 50;
    cut.EngraveParams.BSPEED = 1500;
    cut.EngraveParams.BDOWNSPEED = 1500;
    TBMObject &wide = AddObject(ObjectKind::Polyline, 7000, 8000, 1);
    wide.Points = {{7000, 1000, 0}, {8000, 1000, 1}};
    wide.EngraveParams = Params(50);
    // Addresses are kept instead of values, so the check at the end proves that the same objects
    // stand in their old places, not equal copies.
    const std::vector<const TBMObject *> before = {&CurrentJob->Items(1), &thin, &cut, &wide};
    // Switched on inside the dialog, when s is already filled. The sorting checked below shows
    // that a choice made there still takes effect.
    inDialog = [this] { options->MachineSortCutterWidth = true; };
    ASSERT_EQ(Send(ProtocolDml2, 1), OutputResult::Done);
    const QByteArray plt = ReadAll(QDir(SendFolder()).filePath(QStringLiteral("Schild.PLT")));
    // The 0.30 mm tool first, then back to 0.50 mm once, then the cut-out's tool.
    EXPECT_EQ(plt.count("Change Tool"), 3) << plt.constData();
    EXPECT_LT(plt.indexOf("Change Tool 0.30mm"), plt.indexOf("Change Tool 0.50mm"));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(&CurrentJob->Items(int(i) + 1), before[i]) << "the drawing order is the user's again";
}

TEST_F(DriverSendTest, SpoolerFailuresLeaveNothingBehind)
{
    // Cancelled in the send dialog: nothing is written.
    dialogAnswer = false;
    EXPECT_EQ(Send(ProtocolDml2, 3), OutputResult::Cancelled);
    EXPECT_TRUE(Spooled().isEmpty());
    dialogAnswer = true;

    // All 999 numbered names taken: the message, nothing spooled.
    WriteAll(QDir(SendFolder()).filePath(QStringLiteral("Schild.CTL")), "x");
    // Together with the plain name this uses up every candidate. Placing .CTL files alone is
    // enough to mark a name as taken.
    for (int n = 1; n <= 999; ++n)
        WriteAll(QDir(SendFolder()).filePath(QStringLiteral("Schild_%1.CTL").arg(n)), "x");
    // Clears the earlier messages so that Boxes() counts those of the next send alone.
    notifier.clear();
    EXPECT_EQ(Send(ProtocolDml2, 1), OutputResult::Failed);
    EXPECT_EQ(Boxes(97870), 1);
    // Looks for .PLT files only, because the folder is still full of the .CTL files placed above.
    EXPECT_TRUE(QDir(SendFolder()).entryList({QStringLiteral("*.PLT")}, QDir::Files).isEmpty());
    EXPECT_EQ(CurrentJob->Count(), 2);

    // A send folder that cannot take files: the message, no .PLT left.
    QDir(SendFolder()).removeRecursively();
    // With a plain file where the folder should be, creating files below it fails whatever rights
    // the user running the test has.
    WriteAll(SendFolder(), "a file, not a folder");
    notifier.clear();
    EXPECT_EQ(Send(ProtocolDml2, 1), OutputResult::Failed);
    EXPECT_EQ(Boxes(97871), 1);
    EXPECT_EQ(Boxes(97873), 0);
}

TEST(Dml2Spool, NamesAndControlRecord)
{
    // Slash, backslash and a drive colon all end the folder part, on any platform. Just the last
    // extension is cut, so x.tar.qxf gives x.tar, and a path that leaves no usable name gives
    // "unbenannt".
    const struct {
        const char *job, *name;
    } names[] = {
        {"/home/u/Jobs/Schild.qxf", "Schild"}, {"Schild", "Schild"},   {"Schild.", "Schild"},
        {"C:\\Jobs\\Tür.qxf", "Tür"},        {"x.tar.qxf", "x.tar"},   {"", "unbenannt"},
        {"/home/u/..", "unbenannt"},          {"..\\..\\a.qxf", "a"},   {"D:name.qxf", "name"},
    };
    for (const auto &c : names)
        EXPECT_EQ(Dml2SpoolBaseName(QString::fromUtf8(c.job)), QString::fromUtf8(c.name)) << c.job;

    QTemporaryDir dir;
    const QString folder = dir.path();
    EXPECT_EQ(Dml2MakeUniqueSpoolName(folder, QStringLiteral("N")), QStringLiteral("N"));
    WriteAll(folder + QStringLiteral("/N.CTL"), "x");
    WriteAll(folder + QStringLiteral("/N_1.CTL"), "x");
    WriteAll(folder + QStringLiteral("/N_3.CTL"), "x");
    // The lowest free number wins: N, N_1 and N_3 are taken, so the gap at 2 is used instead of 4.
    EXPECT_EQ(Dml2MakeUniqueSpoolName(folder, QStringLiteral("N")), QStringLiteral("N_2"));
    // Fills the numbers up to 998, so that 999 is the last one left; once it is taken too, there
    // is no name to return.
    for (int n = 2; n <= 998; ++n)
        WriteAll(folder + QStringLiteral("/N_%1.CTL").arg(n), "x");
    EXPECT_EQ(Dml2MakeUniqueSpoolName(folder, QStringLiteral("N")), QStringLiteral("N_999"));
    WriteAll(folder + QStringLiteral("/N_999.CTL"), "x");
    EXPECT_EQ(Dml2MakeUniqueSpoolName(folder, QStringLiteral("N")), std::nullopt);

    const QByteArray r = Dml2ControlRecord(QStringLiteral("N_2.PLT"), 3, 2, 70000);
    // The record has a fixed size. It starts with a length byte, 7 for "N_2.PLT", followed by the
    // name; the numbers start at offset 256, whatever the name's length.
    ASSERT_EQ(r.size(), 284);
    EXPECT_EQ(r.mid(0, 8), QByteArray("\x07N_2.PLT"));
    EXPECT_EQ(r.mid(256, 8), QByteArray("\x03\0\0\0\x02\0\0\0", 8));
    // Little-endian: 70000 is 0x00011170, stored as 70 11 01 00.
    EXPECT_EQ(r.mid(272, 4), QByteArray("\x70\x11\x01\0", 4));
    // Everything else must be zero. The non-zero bytes are the 7 letters of the name, its length
    // byte, the values 3 and 2, and three bytes of 70000.
    EXPECT_EQ(r.count('\0'), 284 - 7 - 1 - 2 - 3);
    // Port indexes count from 0 and spooler ports from 1, so index 3 gives 4.
    EXPECT_EQ(Dml2SpoolerPort(3, 1), 4);
    EXPECT_EQ(Dml2SpoolerPort(4, 2), 2); // LPT keeps the spooler port
}

TEST_F(DriverSendTest, GgisFileWithTheMachinesIniSectionAndReadOnly)
{
    // The page file of a file output; GGIS.INI of the program folder is read, never written.
    const QString ini = root.filePath(QStringLiteral("program/ggis.ini"));
    // Sets the X scale alone. SPMY is left out, so Y keeps its default of 40 and the output shows
    // both cases.
    const QByteArray iniText = "[LX Engraver]\r\nSPMX=80\r\n";
    WriteAll(ini, iniText);
    options->MachineSendToFile = true;
    const QString target = root.filePath(QStringLiteral("out/g.plt"));
    QDir().mkpath(root.filePath(QStringLiteral("out")));
    OutputState().ForcedOutputFileName = target;
    ASSERT_EQ(Send(ProtocolGgis, 3), OutputResult::Done);
    const QByteArray page = ReadAll(target);
    // Read after Send(), which is what fills s.
    const std::int32_t travelY = s.TravelY;
    // The line starts at (1000, 1000). X becomes 1000 * 80 / 100 = 800. Y is measured from the far
    // end of the travel: with a travel of 20000, for example, (20000 - 1000) * 40 / 100 = 7600.
    const QByteArray first = "PA" + QByteArray::number(1000 * 80 / 100) + ","
                             + QByteArray::number((std::int64_t(travelY) - 1000) * 40 / 100) + ";\r\n";
    EXPECT_TRUE(page.startsWith("IN;PA;\r\n!MC 1;\r\nVS 15; !VZ 15;\r\n !PZ 50,200;\r\n" + first)) << page.constData();
    EXPECT_TRUE(page.endsWith("PU;\r\n!MC 0; !OP; !JF;"));
    // The first page has the plain name and later pages a number one below their own, so page 2 is
    // g1.plt and page 257 is g256.plt.
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("out/g1.plt")))) << "page 2 is kept beside page 1";
    EXPECT_EQ(Boxes(217), 0);
    EXPECT_EQ(ReadAll(ini), iniText);

    // Without GGIS.INI: the defaults with the machine's travel.
    const GgisIni d = ReadGgisIni(root.filePath(QStringLiteral("nowhere")), QStringLiteral("LX Engraver"), 25000, 20000);
    // Right and top come from the travel passed in; the scales and the other two edges are fixed
    // defaults.
    EXPECT_EQ(std::tie(d.Spmx, d.Spmy, d.Left, d.Right, d.Top, d.Bottom),
              std::make_tuple(40, 40, 0, 25000, 20000, 0));
}

// 257 pages do not fit in a single byte. A page number or count kept in one would wrap and show
// here in the hook's values or in the last file name.
TEST_F(DriverSendTest, MoreThan255SheetPages)
{
    options->MachineSendToFile = true;
    const QString target = root.filePath(QStringLiteral("out/g.plt"));
    QDir().mkpath(root.filePath(QStringLiteral("out")));
    OutputState().ForcedOutputFileName = target;
    int last = 0, pages = 0;
    // Captures locals by reference, so no send may run once the test body has ended; TearDown
    // replaces the hook.
    MachineSendHooksRef().PageDone = [&](int page, int count) {
        last = page;
        pages = count;
    };
    ASSERT_EQ(Send(ProtocolGgis, 2 * 257), OutputResult::Done);
    EXPECT_EQ(pages, 257);
    EXPECT_EQ(last, 257);
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("out/g256.plt"))));
}

TEST_F(DriverSendTest, GgisFailedDeliveryEndsTheSendAsFailed)
{
    options->MachineSendToFile = false;
    options->MachineUseNetwork = false;
    int pagesDone = 0;
    MachineSendHooksRef().PageDone = [&](int, int) { ++pagesDone; };
    // Must be written before Send(), which derives its settings from the options. The path does
    // not exist, so the first of the two pages already fails and PageDone is not called for it.
    options->Settings().WriteString(QStringLiteral("MACHINE"), QStringLiteral("COM1DEVICE"),
                                    root.filePath(QStringLiteral("no-such-port")));
    EXPECT_EQ(Send(ProtocolGgis, 3), OutputResult::Failed);
    EXPECT_EQ(Boxes(31), 1);
    EXPECT_EQ(Boxes(217), 0) << "no next plate after a failed page";
    EXPECT_EQ(pagesDone, 0);
    EXPECT_EQ(CurrentJob->Count(), 2);
}

// ---- GGIS over a pseudo-terminal ----

class GgisSerialTest : public OutputFixture {
protected:
    PtyFarEnd far;
    MachineSendSettings s;
    QString file;
    // The line settings as seen from the far end. They are taken once per send, at the first
    // progress call, and haveTermios blocks further reads until SendWith() clears it.
    termios seen{};
    bool haveTermios = false;
    qint64 sent = 0;

    void SetUp() override
    {
        OutputFixture::SetUp();
        // Skipping in SetUp also skips the test body, so machines without pseudo-terminals report
        // no failure.
        if (far.name.isEmpty())
            GTEST_SKIP() << "no pseudo-terminal";
        MachineSendHooksRef() = MachineSendHooks();
        // On Linux the master end of a pseudo-terminal reports the settings of the line, so
        // tcgetattr on it reads what the sender set while the port is in use.
        MachineSendHooksRef().SerialProgress = [this](qint64 n) {
            sent = n;
            if (!haveTermios)
                haveTermios = tcgetattr(far.master, &seen) == 0;
        };
        s.Protocol = ProtocolGgis;
        s.Port = 2;
        // Port is an index into this list. The other entries are /dev/null, so a wrong index would
        // leave the far end without data.
        s.SerialDevices = {QStringLiteral("/dev/null"), QStringLiteral("/dev/null"), far.name};
        file = root.filePath(QStringLiteral("page.plt"));
        QByteArray data;
        for (int i = 0; i < 1000; ++i)
            data.append(char('A' + i % 26));
        WriteAll(file, data);
    }
    void TearDown() override
    {
        MachineSendHooksRef() = MachineSendHooks();
        OutputFixture::TearDown();
    }
    // Sends the 1000-byte file and returns what arrived. The flag is cleared first, so that seen
    // describes this send and not the one before.
    QByteArray SendWith(const SerialLineSettings &line)
    {
        haveTermios = false;
        EXPECT_EQ(SendOutputFile(s, file, &line), OutputResult::Done);
        QByteArray got;
        far.DrainUntil(got, 1000);
        return got;
    }
};

TEST_F(GgisSerialTest, WholeFileArrivesAndCancelSendsSemicolon)
{
    const QByteArray got = SendWith(GgisSerialLine(9600, 0, 0));
    EXPECT_EQ(got, ReadAll(file));

    // The first send left 1000 here, which would make the cancel condition true from the start.
    sent = 0;
    // The check below wants exactly 400 bytes plus the closing semicolon, so progress has to be
    // reported at 400 and the cancel seen before more is written. A different block size in the
    // sender may need another threshold.
    MachineSendHooksRef().SerialCancelled = [this] { return sent >= 400; };
    EXPECT_EQ(SendOutputFile(s, file, nullptr), OutputResult::Cancelled);
    QByteArray cancelled;
    far.DrainUntil(cancelled, 401);
    EXPECT_EQ(cancelled, ReadAll(file).left(400) + ";");
}

// A file to send that is a pipe, a device or 64 GB long is refused at once
// with a message naming it; the port is never opened.
TEST_F(OutputFixture, SendingPipesDevicesAndHugeFilesIsRefusedBeforeThePortOpens)
{
    UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    LanguagePropertyDialog().SetShowTextIds(false);
    const auto files = MakeRefusedFiles(root.path(), QStringLiteral("page"), QStringLiteral("plt"));
    FifoWatchdog unblocker({files[0].Path});
    int opened = 0;
    MachineSendHooksRef() = MachineSendHooks();
    // Counts and then opens a real link, so a send that wrongly reached the port would still go
    // through and the counter would show it.
    MachineSendHooksRef().OpenSerialLink = [&opened](const QString &device) {
        ++opened;
        return MakeSerialPortLink(device);
    };
    MachineSendSettings s;
    s.Protocol = ProtocolGgis;
    s.Port = 0;
    s.SerialDevices = {QStringLiteral("/dev/null")};
    for (const auto &f : files) {
        SCOPED_TRACE(f.Kind);
        // Cleared for each file, so the message check cannot be met by the previous file's
        // message.
        notifier.clear();
        EXPECT_EQ(lx::test::RefusedAtOnce(f.Path, OutputResult::Done, [&] { return SendOutputFile(s, f.Path); }),
                  OutputResult::Failed);
        notifier.expectOneNaming(f.Path);
    }
    EXPECT_EQ(opened, 0);
    // The hook refers to the local counter and must be gone before this test returns.
    MachineSendHooksRef() = MachineSendHooks();
}

TEST_F(GgisSerialTest, HandshakeParityAndSpeedReachThePort)
{
    using F = SerialLineSettings::Flow;
    using P = SerialLineSettings::Parity;
    // Handshake 0 is RTS/CTS, 1 is XON/XOFF and 2 is none; parity 0 is none, 1 is even and 2 is
    // odd.
    const struct {
        std::uint8_t handshake, parity;
        F flow;
        P lineParity;
        bool rtsCts, xonXoff, odd;
    } cases[] = {
        {0, 0, F::RtsCts, P::None, true, false, false}, {1, 1, F::XonXoff, P::Even, false, true, false},
        {2, 2, F::None, P::Odd, false, false, true},     {0, 2, F::RtsCts, P::Odd, true, false, true},
        {2, 0, F::None, P::None, false, false, false},
    };
    for (const auto &c : cases) {
        const SerialLineSettings line = GgisSerialLine(19200, c.handshake, c.parity);
        EXPECT_EQ(line.Handshake, c.flow);
        EXPECT_EQ(line.LineParity, c.lineParity);
        SendWith(line);
        ASSERT_TRUE(haveTermios);
        EXPECT_EQ((seen.c_cflag & CRTSCTS) != 0, c.rtsCts) << int(c.handshake);
        // Software flow control counts as on only if both directions are set.
        EXPECT_EQ((seen.c_iflag & IXON) != 0 && (seen.c_iflag & IXOFF) != 0, c.xonXoff) << int(c.handshake);
        // A pseudo-terminal's driver always clears PARENB; the odd bit stays as set.
        EXPECT_EQ((seen.c_cflag & PARODD) != 0, c.odd) << int(c.parity);
        EXPECT_EQ(cfgetospeed(&seen), speed_t(B19200));
    }
    // 38400 is no speed of these machines: the port keeps the one it had.
    SendWith(GgisSerialLine(38400, 0, 0));
    // The last case of the loop left the port at 19200, and that is what must remain.
    EXPECT_EQ(cfgetospeed(&seen), speed_t(B19200));
    // Repeating the check from 9600 shows that the unknown speed keeps whatever was set, and that
    // 19200 above was no fixed fallback.
    SendWith(GgisSerialLine(9600, 0, 0));
    EXPECT_EQ(cfgetospeed(&seen), speed_t(B9600));
    SendWith(GgisSerialLine(38400, 0, 0));
    EXPECT_EQ(cfgetospeed(&seen), speed_t(B9600));
}

// ---- tool grouping and run time ----

class ToolRunTimeTest : public OutputFixture {
protected:
    // The reference belongs to an object held by the job. The sorting tests pass no points, since
    // tool and mode are enough there.
    TBMObject &Add(std::int32_t tool, std::uint8_t mode, std::vector<TPolyPoint> points)
    {
        TBMObject &o = AddObject(ObjectKind::Polyline, 0, 1000, mode);
        o.EngraveParams.TOOLWIDTH = tool;
        o.Points = std::move(points);
        return o;
    }
};

TEST_F(ToolRunTimeTest, SortByToolTable)
{
    Add(50, 1, {});
    Add(30, 1, {});
    Add(50, 1, {});
    Add(30, 3, {});
    Add(40, 0, {});
    const std::vector<const TBMObject *> user = [] {
        std::vector<const TBMObject *> v;
        for (int i = 0; i < CurrentJob->Count(); ++i)
            v.push_back(&CurrentJob->Items(i));
        return v;
    }();
    // Index 0 is the plate and stays first. Of the engraved objects, tool 30 (2) comes before tool
    // 50 (1 and 3, in their old order). The cut-out (4) follows although its tool is 30 as well,
    // and the object with mode 0 (5) comes last.
    EXPECT_EQ(ToolSortedOrder(*CurrentJob), (std::vector<int>{0, 2, 1, 3, 4, 5}));
    EXPECT_EQ(CountToolGroups(*CurrentJob), 3);
    EXPECT_EQ(&CurrentJob->Items(1), user[1]) << "counting leaves the order";
    {
        // Sorts for the length of this block; leaving it brings back the user's order, which the
        // loop below checks object by object.
        ScopedToolSort sorted(*CurrentJob);
        EXPECT_EQ(&CurrentJob->Items(1), user[2]);
        EXPECT_EQ(&CurrentJob->Items(2), user[1]);
        EXPECT_EQ(&CurrentJob->Items(3), user[3]);
        EXPECT_EQ(&CurrentJob->Items(4), user[4]);
        EXPECT_EQ(&CurrentJob->Items(5), user[5]);
    }
    for (int i = 0; i < CurrentJob->Count(); ++i)
        EXPECT_EQ(&CurrentJob->Items(i), user[std::size_t(i)]);
    // Unlike the scoped sort, this one leaves the job sorted. It returns the number of tool
    // groups.
    EXPECT_EQ(SortJobByTool(*CurrentJob), 3);
    EXPECT_EQ(&CurrentJob->Items(1), user[2]);

    const JobRunTime r = EstimateJobRunTime(*CurrentJob, 25);
    // In the sorted order the tools run 30, 50, 50 and then 30 for the cut-out, which makes two
    // changes.
    EXPECT_EQ(r.ToolChanges, 2);
}

TEST_F(ToolRunTimeTest, RunTimeFormulaAndFormats)
{
    const JobRunTime empty = EstimateJobRunTime(*CurrentJob, 25);
    EXPECT_EQ(empty.ToolChanges, 0);
    EXPECT_EQ(FormatRunTime(empty.Seconds()), QStringLiteral("00:00:00"));
    EXPECT_EQ(FormatRunTime(3725), QStringLiteral("01:02:05"));
    // 360061 is 100 hours, 1 minute and 1 second: hours do not wrap at 24 and may take three
    // digits.
    EXPECT_EQ(FormatRunTime(360061), QStringLiteral("100:01:01"));
    // The larger of the two axis distances counts: 30 in X and 35 in Y give 35.
    EXPECT_EQ(ChebyshevDistance(10, -5, -20, 30), 35);

    // A square of 10 mm in two passes, computed by hand.
    MachinePathObject o;
    o.Mode = EngraveNormal;
    o.MultiPass = true;
    o.Params.SPEED = 2000;    // 20 mm/s on the tool
    o.Params.DOWNSPEED = 500; // 5 mm/s down
    o.Params.HEIGHT = 250;
    o.Params.DELAY = 10;
    o.Params.DEPTH = 40;
    o.Params.BGDEPTH = 20;
    // The last point equals the first, so moving back to the start between the passes costs
    // nothing.
    o.Points = {{1000, 1000, 0}, {2000, 1000, 1}, {2000, 2000, 1}, {1000, 2000, 1}, {1000, 1000, 1}};
    // z = 250 / 5 + 10 = 60; depth times 20 / 5 = 4 and 8; approach 1000 / 25 = 40.
    // Each pass: 4 sides x 1000 / 20 = 200, one plunge (z + depth), polyline z + depth.
    // Pass 1: 200 + 64 + 64 + return 0 / 25 + z + depth(2) 68 = 396; pass 2: 200 + 68 + 68 = 336.
    // Total: 40 + 396 + 336 + 60 + 4 = 836.
    EXPECT_EQ(ObjectRunTime(o, true, 0, 0, 25), 836);
    // Far away from the start: the approach grows with the distance.
    EXPECT_EQ(ObjectRunTime(o, true, 51000, 0, 25) - ObjectRunTime(o, true, 0, 0, 25), (50000 - 1000) / 25);
    // No depth per pass and no down speed: one pass, no depth time, no division.
    o.Params.BGDEPTH = 0;
    o.Params.DOWNSPEED = 0;
    // z = 10; pass: 200 + 10 + 10 = 220; total 40 + 220 + 10 + 0 = 270.
    EXPECT_EQ(ObjectRunTime(o, true, 0, 0, 25), 270);
    o.Mode = EngraveFrame;
    EXPECT_EQ(ObjectRunTime(o, true, 0, 0, 25), 0);

    // Two far objects each add their own approach from (0, 0).
    TBMObject &a = Add(50, 1, {{40000, 0, 0}, {40100, 0, 1}});
    a.EngraveParams.SPEED = 1000;
    const std::int64_t one = EstimateJobRunTime(*CurrentJob, 25).Hundredths;
    // The approach of b is counted from (0, 0) and not from the end of a. From (40100, 0) it would
    // be 40100 / 25 = 1604 instead of 1600, and two would no longer be exactly twice one.
    TBMObject &b = Add(50, 1, {{0, 40000, 0}, {100, 40000, 1}});
    b.EngraveParams.SPEED = 1000;
    const std::int64_t two = EstimateJobRunTime(*CurrentJob, 25).Hundredths;
    EXPECT_EQ(two, 2 * one);
    // 1600 for the approach plus 10 for a 1 mm line at 10 mm/s, 1610 hundredths of a second in
    // all.
    EXPECT_EQ(one, 40000 / 25 + 100 * 100 / 1000 + 0 /* plunge: z 0 */);
}

} // namespace
} // namespace lx::test
