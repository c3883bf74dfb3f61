// The marker set-up's test console and the Rolam run against a peer on
// loopback that floods them, with short lines the protocol does not know or
// with bytes without a line end. For each, the median of several runs of:
// the event loop's longest gap while the flood comes in, what the peer got
// to send, the memory added, the console's log lines and the time Cancel
// took (the run that sees no line end ends by itself: the time it took).
// Beside them the floor: the same window, timers and probe against a quiet
// peer that sends nothing. The tests look only for the stall of seconds an
// unbounded read causes; these are the figures.
// Not a test: run build/bin/bench_console_flood [runs].
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_fixture.h"
#include "output/output_state.h"
#include "printers/marker.h"
#include "printers/marker_console_dialog.h"
#include "printers/marker_print.h"
#include "printers/marker_setup_dialog.h"
#include "printers/ui/loopback_flood.h"
#include "settings/marker_settings.h"
#include "settings/program_option.h"
#include "support/bench_clock.h"

using namespace lx;
using namespace lx::test;
using lx::bench::Median;

namespace {

struct Figures {
    double gapMs = 0;
    double sentKiB = 0;
    double growthMB = 0;
    double logLines = 0;
    double endMs = 0; // Cancel to closed, or start to end without a line end
};

struct Peer {
    const char *name;
    QByteArray chunk; // empty: the quiet peer, the floor
};

const std::vector<Peer> kPeers = {
    {"quiet peer (floor)", QByteArray()},
    {"short lines", QByteArrayLiteral("ok 0123\r\n")},
    {"no line end", QByteArray(64 * 1024, 'x')},
};

// The console of "2 - Farben Druck / Rolam", connected, while the peer
// sends; Cancel closes the set-up.
Figures ConsoleRun(const Peer &p)
{
    TLanguagePropertyDialog store;
    TProgramOption options;
    options.MarkerGen2 = DefaultMarkerGen2();
    ProgramOptions = &options;
    CurrentJob = std::make_unique<TBMJob>();
    OutputState().OutputCancelled = false;
    LoopbackFlood peer(p.chunk);
    options.MarkerGen2.LANROLAMIP = QStringLiteral("127.0.0.1");
    options.MarkerGen2.LANROLAMPORT = peer.Port();
    TMarker marker;
    marker.LoadFromOptions();
    TMarkerGen2 local = options.MarkerGen2;
    TMarkerSetup2Dlg dialog(store);
    dialog.ExpertMode = true;
    dialog.LoadMarkerGen2(local);
    dialog.LoadFromMarker(marker);
    QImage picture(100, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    Figures f;
    QElapsedTimer sinceCancel;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Tabs->setCurrentWidget(dialog.RolamIpTab);
        LoopProbe probe;
        dialog.ConnectButton->click();
        if (!QTest::qWaitFor([&] { return peer.Connected(); }, kWaitMs))
            std::fprintf(stderr, "the console did not connect\n");
        QEventLoop flood;
        AfterFlood(peer, [&] { flood.quit(); }, p.chunk.isEmpty() ? 0 : FloodLeastBytes);
        flood.exec();
        probe.Stop();
        f.gapMs = double(probe.LongestGapMs());
        f.growthMB = double(probe.MostGrowthBytes()) / (1 << 20);
        f.sentKiB = double(peer.Sent()) / 1024;
        f.logLines = dialog.Memo1->document()->blockCount();
        if (!p.chunk.isEmpty() && !peer.Sending())
            std::fprintf(stderr, "the peer had closed before the figures were taken\n");
        sinceCancel.start();
        QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
    });
    dialog.Execute(picture);
    f.endMs = double(sinceCancel.elapsed());
    if (!QTest::qWaitFor([&] { return peer.Finished(); }, kWaitMs))
        std::fprintf(stderr, "the peer did not end\n");
    CurrentJob.reset();
    ProgramOptions = nullptr;
    return f;
}

// The output fixture of the tests, set up outside a test.
class RolamSetting : public OutputFixture {
public:
    TMarker marker;
    std::unique_ptr<TZavEdeviConsoleDlg> console;
    void TestBody() override {}
    void Begin()
    {
        OutputFixture::SetUp();
        TMarkerGen2 &g = options->MarkerGen2;
        g.USESTEP1 = g.USESTEP2 = g.USESTEP3 = false;
        g.USEFOOTSWITCH = false;
        g.USECONTINUOUSPRINT = false;
        g.USEROLAM = true;
        g.LANROLAMIP = QStringLiteral("127.0.0.1");
        marker.LoadFromOptions();
        marker.LabelWidth = 6000;
        marker.LabelLength = 2000;
        marker.Diameter = 1000;
        marker.DiameterControlMode = 0;
        FillList({{QStringLiteral("1"), QStringLiteral("K1")}, {QStringLiteral("2"), QStringLiteral("K2")}});
        InstallMarkerOutput([this] { return &marker; });
        console = std::make_unique<TZavEdeviConsoleDlg>();
        InstallMarkerConsole(console.get());
        TMarkerRunHooks &hooks = MarkerRunHooks();
        hooks.PollIntervalMs = 20;
        hooks.PrintLabel = [] { return OutputResult::Done; };
        hooks.LabelPreview = [](int) { return QImage(); };
        panel.range = PrintRange::All;
    }
    void End()
    {
        InstallMarkerConsole(nullptr);
        console.reset();
        MarkerRunHooks() = TMarkerRunHooks();
        OutputFixture::TearDown();
    }
    void SetPort(quint16 port) { options->MarkerGen2.LANROLAMPORT = port; }
};

// A Rolam run while the peer sends: Cancel after the flood, or the run's
// own end where no line end comes.
Figures RolamRun(const Peer &p)
{
    RolamSetting setting;
    setting.Begin();
    LoopbackFlood peer(p.chunk);
    setting.SetPort(peer.Port());
    const bool endsByItself = !p.chunk.isEmpty() && !p.chunk.contains('\n');
    Figures f;
    LoopProbe probe;
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    const auto stop = [&] {
        if (stopped)
            return;
        stopped = true;
        probe.Stop();
        f.gapMs = double(probe.LongestGapMs());
        f.growthMB = double(probe.MostGrowthBytes()) / (1 << 20);
        f.sentKiB = double(peer.Sent()) / 1024;
    };
    QElapsedTimer sinceCancel;
    if (!endsByItself)
        AfterFlood(peer, [&] {
            stop();
            sinceCancel.start();
            QTest::mouseClick(setting.console->CancelRolamPrintButton, Qt::LeftButton);
        }, p.chunk.isEmpty() ? 0 : FloodLeastBytes);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { setting.console->CancelClick(); });
    watchdog.start(FloodLeastMs + kWaitMs + kFaultMs);
    ZavEdeviWithRolam();
    const qint64 ran = clock.elapsed();
    stop();
    f.endMs = double(endsByItself ? ran : sinceCancel.elapsed());
    if (!QTest::qWaitFor([&] { return peer.Finished(); }, kWaitMs))
        std::fprintf(stderr, "the peer did not end\n");
    setting.End();
    return f;
}

void Print(const char *what, const char *peer, const std::vector<Figures> &runs, bool console)
{
    std::vector<double> gap, sent, growth, lines, end;
    for (const Figures &f : runs) {
        gap.push_back(f.gapMs);
        sent.push_back(f.sentKiB);
        growth.push_back(f.growthMB);
        lines.push_back(f.logLines);
        end.push_back(f.endMs);
    }
    std::printf("%-8s %-20s longest gap %6.0f ms  sent %9.0f KiB  memory +%5.1f MB", what, peer, Median(gap),
                Median(sent), Median(growth));
    if (console)
        std::printf("  %4.0f log lines", Median(lines));
    std::printf("  end %5.0f ms\n", Median(end));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("Console and Rolam run against a peer on loopback: median of %d runs, each flood at least %d ms "
                "and %lld MiB\n(end: Cancel to closed; a run without line ends, start to its own end)\n",
                runs, FloodLeastMs, FloodLeastBytes >> 20);
    // The first window of the process loads fonts and styles: a run of each
    // kind first, not counted.
    ConsoleRun(kPeers[0]);
    RolamRun(kPeers[0]);
    std::vector<std::vector<Figures>> console(kPeers.size()), rolam(kPeers.size());
    // The kinds in turn, so that a change in the machine's load touches all.
    for (int i = 0; i < runs; ++i)
        for (std::size_t k = 0; k < kPeers.size(); ++k) {
            console[k].push_back(ConsoleRun(kPeers[k]));
            rolam[k].push_back(RolamRun(kPeers[k]));
        }
    for (std::size_t k = 0; k < kPeers.size(); ++k)
        Print("console", kPeers[k].name, console[k], true);
    for (std::size_t k = 0; k < kPeers.size(); ++k)
        Print("rolam", kPeers[k].name, rolam[k], false);
    return 0;
}
