// The binary machine file: record bytes, the order of a job's records and
// the saved file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "machines/nbf_file.h"
#include "settings/program_paths.h"

namespace lx {
namespace {

// Compares the writer's output with expected bytes. The first test sets each record against
// hand-written bytes, and the two job tests then build their expected files with those same record
// methods. A wrong record layout therefore shows in the first test, while the job tests judge
// which records come, in what order and with what values. The last test goes through the global
// NbfOutputHooks and the user data directory override, and puts both back when it is done.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Lowest byte first, from an unsigned copy so that negative numbers shift as plain bits: 258 gives
// 02 01 00 00, and -2 gives FE FF FF FF.
QByteArray Int32(std::int32_t v)
{
    QByteArray b;
    for (int s = 0; s < 32; s += 8)
        b.append(char((std::uint32_t(v) >> s) & 0xFF));
    return b;
}

TEST(NbfRecords, BytesOfEachRecord)
{
    struct Case {
        const char *what;
        std::function<void(TDorvoBinaryFile &)> write;
        QByteArray expected;
    };
    // Some values do not reach the file as passed: the delay of 5 is expected as 50, and tool
    // kinds 2 and 3 come out as 3 and 2. The page counter's 300 is 0x012C, so its low byte 2C
    // stands before 01.
    const Case cases[] = {
        {"parameters", [](auto &f) { f.WriteParameterRecord(100, 50, 300, 20, 5); },
         Bytes({20}) + Int32(100) + Int32(50) + Int32(300) + Int32(20) + Int32(50)},
        {"cut-out tool", [](auto &f) { f.WriteToolWidthRecord(NbfToolKind(2), 80); }, Bytes({53, 3}) + Int32(80)},
        {"frame tool", [](auto &f) { f.WriteToolWidthRecord(NbfToolKind(3), 80); }, Bytes({53, 2}) + Int32(80)},
        {"end of block", [](auto &f) { f.WriteEndOfBlock(); }, Bytes({10})},
        {"move down", [](auto &f) { f.WriteWorkMove(-2, 258); }, Bytes({1}) + Int32(-2) + Int32(258)},
        {"move up", [](auto &f) { f.WriteTravelMove(7, 0); }, Bytes({2}) + Int32(7) + Int32(0)},
        {"return", [](auto &f) { f.WriteReturnMove(-70, -50); }, Bytes({3}) + Int32(-70) + Int32(-50)},
        {"mode", [](auto &f) { f.WriteModeRecord(1); }, Bytes({21, 1})},
        {"auto z", [](auto &f) { f.WriteAutoZRecord(1); }, Bytes({22, 1})},
        {"pause", [](auto &f) { f.WritePauseRecord(1); }, Bytes({51, 1, 0})},
        {"step", [](auto &f) { f.WriteStepRecord(42); }, Bytes({52, 42})},
        {"page counter", [](auto &f) { f.WritePageCounter(2, 300); }, Bytes({54, 2, 0, 0x2C, 1})},
        {"pass pause", [](auto &f) { f.WritePassPause(1, 3); }, Bytes({55, 1, 0, 3, 0})},
    };
    for (const Case &c : cases) {
        // A fresh file for each case, so that Data() holds that one record.
        TDorvoBinaryFile f;
        c.write(f);
        EXPECT_EQ(f.Data().toHex(' '), c.expected.toHex(' ')) << c.what;
    }
    EXPECT_EQ(NbfToolKind(1), 1);
    EXPECT_EQ(NbfToolKind(4), 0);
}

TEST(NbfRecords, JobOrderAndReturnMove)
{
    NbfJob job;
    job.UseAutoZ = true;
    job.Plate.SPEED = 100;
    job.Plate.DOWNSPEED = 50;
    job.Plate.HEIGHT = 300;
    job.Plate.DEPTH = 20;
    job.Plate.DELAY = 5;
    // With the tool changer on, a tool width record is expected before the first block. The next
    // test does not set it and expects none.
    job.ToolChanger = true;
    NbfObject o;
    o.EngraveMode = 2;
    o.ToolWidth = 80;
    o.Speed = 1;
    o.DownSpeed = 2;
    o.Height = 3;
    o.Delay = 4;
    o.PassDepths = {10};
    // Points are absolute, the records relative: (100, 0), (100, 50), (70, 50) become the steps
    // (100, 0), (0, 50), (-30, 0). The return move (-70, -50) brings the sum back to zero.
    o.Points = {{100, 0, false}, {100, 50, true}, {70, 50, true}};
    job.Pages.push_back({{o}});

    TDorvoBinaryFile expected;
    expected.WriteAutoZRecord(1);
    expected.WriteParameterRecord(100, 50, 300, 20, 5);
    expected.WriteModeRecord(1);
    expected.WriteToolWidthRecord(3, 80);
    expected.WriteEndOfBlock();
    expected.WriteStepRecord(0);
    // The depth here is the pass depth 10, not the plate's 20, which stands in the job's first
    // parameter record.
    expected.WriteParameterRecord(1, 2, 3, 10, 4);
    expected.WriteTravelMove(100, 0);
    expected.WriteWorkMove(0, 50);
    expected.WriteWorkMove(-30, 0);
    expected.WriteReturnMove(-70, -50);
    EXPECT_EQ(BuildNbfFile(job).toHex(' '), expected.Data().toHex(' '));
}

TEST(NbfRecords, PassesPausesAndTinyFirstCut)
{
    NbfJob job;
    NbfObject o;
    o.PassPauseSetting = 1;
    o.PassDepths = {10, 20};
    o.Points = {{0, 0, false}, {1, 1, true}, {50, 1, true}};
    job.Pages.push_back({{o}});
    const QByteArray data = BuildNbfFile(job);

    TDorvoBinaryFile expected;
    expected.WriteAutoZRecord(0);
    expected.WriteParameterRecord(0, 0, 0, 0, 0);
    expected.WriteModeRecord(1);
    // Each pass repeats the end of block, the parameters with its own depth, and the moves. The
    // step record comes in the first pass alone, and the pause record differs: the first pass
    // announces both passes.
    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 1)
            expected.WritePassPause(1, 2);
        else
            expected.WritePauseRecord(1);
        expected.WriteEndOfBlock();
        if (pass == 1)
            expected.WriteStepRecord(0);
        expected.WriteParameterRecord(0, 0, 0, pass * 10, 0);
        // The second pass starts where the first ended, at (50, 1), so its way to (0, 0) is (-50,
        // -1). The return move follows the last pass only.
        expected.WriteTravelMove(pass == 1 ? 0 : -50, pass == 1 ? 0 : -1);
        expected.WriteTravelMove(1, 1); // a first cut of one unit goes up
        expected.WriteWorkMove(49, 0);
    }
    expected.WriteReturnMove(-50, -1);
    EXPECT_EQ(data.toHex(' '), expected.Data().toHex(' '));
}

TEST(NbfSave, TwoSavesInOneSecondMakeTwoFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetUserDataDirOverride(dir.path());
    QStringList handed;
    // Stands in for the machine and notes the path handed over with code 1. It holds a reference
    // to a local list, so it must not outlive this test.
    NbfOutputHooks.SendToUsbMachine = [&](int code, const QString &path) {
        if (code == 1)
            handed << path;
        return UsbMachineAnswer::Success;
    };
    QString error;
    const QString a = SendNbfFile(QByteArray("A"), &error);
    const QString b = SendNbfFile(QByteArray("B"), &error);
    // Reset before the first assertion on the results, since a failing ASSERT leaves the test at
    // once and would keep the hook and the directory for later tests.
    NbfOutputHooks = NbfHooks();
    SetUserDataDirOverride(QString());
    ASSERT_FALSE(a.isEmpty()) << error.toStdString();
    ASSERT_FALSE(b.isEmpty()) << error.toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(handed, (QStringList{a, b}));
    QFile fa(a), fb(b);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    // Reading both files back shows that the second save left the first one's content alone.
    EXPECT_EQ(fa.readAll(), QByteArray("A"));
    EXPECT_EQ(fb.readAll(), QByteArray("B"));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".nbf")));
}

} // namespace
} // namespace lx
