// The binary machine file: record bytes, the order of a job's records and
// the saved file.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "machines/nbf_file.h"
#include "settings/program_paths.h"

namespace lx {
namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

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
    job.ToolChanger = true;
    NbfObject o;
    o.EngraveMode = 2;
    o.ToolWidth = 80;
    o.Speed = 1;
    o.DownSpeed = 2;
    o.Height = 3;
    o.Delay = 4;
    o.PassDepths = {10};
    o.Points = {{100, 0, false}, {100, 50, true}, {70, 50, true}};
    job.Pages.push_back({{o}});

    TDorvoBinaryFile expected;
    expected.WriteAutoZRecord(1);
    expected.WriteParameterRecord(100, 50, 300, 20, 5);
    expected.WriteModeRecord(1);
    expected.WriteToolWidthRecord(3, 80);
    expected.WriteEndOfBlock();
    expected.WriteStepRecord(0);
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
    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 1)
            expected.WritePassPause(1, 2);
        else
            expected.WritePauseRecord(1);
        expected.WriteEndOfBlock();
        if (pass == 1)
            expected.WriteStepRecord(0);
        expected.WriteParameterRecord(0, 0, 0, pass * 10, 0);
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
    NbfOutputHooks.SendToUsbMachine = [&](int code, const QString &path) {
        if (code == 1)
            handed << path;
        return UsbMachineAnswer::Success;
    };
    QString error;
    const QString a = SendNbfFile(QByteArray("A"), &error);
    const QString b = SendNbfFile(QByteArray("B"), &error);
    NbfOutputHooks = NbfHooks();
    SetUserDataDirOverride(QString());
    ASSERT_FALSE(a.isEmpty()) << error.toStdString();
    ASSERT_FALSE(b.isEmpty()) << error.toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(handed, (QStringList{a, b}));
    QFile fa(a), fb(b);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), QByteArray("A"));
    EXPECT_EQ(fb.readAll(), QByteArray("B"));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".nbf")));
}

// The final name is never opened for writing: the file arrives whole under
// it (a power cut can leave no empty .nbf), and a taken name is never
// replaced.
TEST(NbfSave, TheFinalNameAppearsWholeAndIsNeverReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(),
                                  IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO), 0);
    QString error;
    const QString first = SaveNbfFile(dir.path(), QByteArray("eins"), &error);
    const QString second = SaveNbfFile(dir.path(), QByteArray("zwei"), &error);
    ASSERT_FALSE(first.isEmpty()) << error.toStdString();
    ASSERT_FALSE(second.isEmpty()) << error.toStdString();
    std::vector<std::pair<QString, std::uint32_t>> events;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (char *at = buffer; at < buffer + n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(at);
            events.emplace_back(e->len ? QString::fromLocal8Bit(e->name) : QString(), e->mask);
            at += sizeof(inotify_event) + e->len;
        }
    }
    ::close(watch);
    for (const QString &path : {first, second}) {
        const QString name = QFileInfo(path).fileName();
        for (const auto &[eventName, mask] : events)
            if (eventName == name)
                EXPECT_EQ(mask & (IN_CREATE | IN_CLOSE_WRITE), 0u) << name.toStdString() << " written in place";
    }
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("eins"));
    EXPECT_EQ(b.readAll(), QByteArray("zwei"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
} // namespace lx
