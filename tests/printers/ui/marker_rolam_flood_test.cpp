// A Rolam run against a transport that misbehaves on loopback: one that
// floods the run with short lines the protocol does not know, and one that
// sends bytes without a line end. The run keeps the console answering and
// its memory bounded; Cancel ends the first, the run ends the second by
// itself with a message.
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <iostream>

#include "loopback_flood.h"
#include "output/output_fixture.h"
#include "printers/marker.h"
#include "printers/marker_console_dialog.h"
#include "printers/marker_print.h"

namespace lx::test {
namespace {

// Runs with no printer and no real protocol partner: PrintLabel just counts, LabelPreview returns
// a null image, and the peer of each test sends no ready reply, so labels has to stay at 0. What
// is measured is how the run copes with the incoming bytes.
class RolamFlood : public OutputFixture {
protected:
    TMarker marker;
    std::unique_ptr<TZavEdeviConsoleDlg> console;
    int labels = 0;

    void SetUp() override
    {
        OutputFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        TMarkerGen2 &g = options->MarkerGen2;
        // With the three steps off the run has no step lists to send; this fixture sets up no
        // queue for them.
        g.USESTEP1 = g.USESTEP2 = g.USESTEP3 = false;
        g.USEFOOTSWITCH = false;
        g.USECONTINUOUSPRINT = false;
        g.USEROLAM = true;
        // The port is left open here. Each test writes its peer's port into these options before
        // it starts the run.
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
        hooks.PrintLabel = [this] {
            ++labels;
            return OutputResult::Done;
        };
        hooks.LabelPreview = [](int) { return QImage(); };
        panel.range = PrintRange::All;
    }
    void TearDown() override
    {
        // Uninstalled before the console is deleted, so the program is not left with a pointer to
        // it. The PrintLabel hook holds this and is likewise replaced before the fixture goes.
        InstallMarkerConsole(nullptr);
        console.reset();
        MarkerRunHooks() = TMarkerRunHooks();
        OutputFixture::TearDown();
    }
};

TEST_F(RolamFlood, AFloodOfUnknownLinesKeepsTheConsoleAnsweringAndCancelEndsIt)
{
    // Short lines without any of the replies, until the run closes the
    // connection (FloodPeerMs at most).
    LoopbackFlood peer(QByteArrayLiteral("ok 0123\r\n"));
    ASSERT_NE(peer.Port(), 0);
    options->MarkerGen2.LANROLAMPORT = peer.Port();
    LoopProbe probe;
    qint64 gap = 0, growth = 0, sent = 0, read = 0;
    bool stillSending = false;
    QElapsedTimer sinceCancel;
    // Runs while the run is still busy with the flood. The figures are copied before the click, so
    // the end of the connection does not change them, and sinceCancel starts right before it, so
    // it times the run's ending alone.
    AfterFlood(peer, [&] {
        probe.Stop();
        gap = probe.LongestGapMs();
        growth = probe.MostGrowthBytes();
        sent = peer.Sent();
        read = peer.ReadByClient();
        stillSending = peer.Sending();
        sinceCancel.start();
        QTest::mouseClick(console->CancelRolamPrintButton, Qt::LeftButton);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the run did not end";
        console->CancelClick();
    });
    // Has to outlast the least flooding time and the wait for it, or it would cancel a healthy run
    // before the test's own click.
    watchdog.start(FloodLeastMs + kWaitMs + kFaultMs);
    const OutputResult result = ZavEdeviWithRolam();
    // An invalid clock means the Cancel action never ran; -1 then fails the check for at least 0
    // instead of passing as a quick ending.
    const qint64 cancelMs = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.Finished(); }, kWaitMs)) << "the connection is closed";
    std::cout << "flood: " << sent / 1024 << " KiB sent, " << read / 1024 << " KiB read after settling, longest gap " << gap << " ms, memory +"
              << growth / (1024 * 1024) << " MB" << std::endl;
    EXPECT_EQ(result, OutputResult::Cancelled);
    EXPECT_TRUE(stillSending) << "the peer still sends when Cancel is clicked";
    EXPECT_GE(read, FloodLeastBytes) << "the run reads what comes";
    EXPECT_LT(gap, FloodStallMs()) << "the console keeps answering";
    // A bound of 0 or less switches the memory check off.
    if (FloodMemoryBound() > 0)
        EXPECT_LT(growth, FloodMemoryBound()) << "memory stays bounded";
    EXPECT_GE(cancelMs, 0);
    EXPECT_LT(cancelMs, kAtOnceMs) << "Cancel ends the run at once";
    EXPECT_EQ(labels, 0);
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_FALSE(console->isVisible());
}

TEST_F(RolamFlood, BytesWithoutALineEndEndTheRunWithAMessage)
{
    // 64 KiB of x with no CR LF anywhere, so the run gets bytes but never a complete line. The
    // test clicks no Cancel of its own: the run has to give up by itself.
    LoopbackFlood peer(QByteArray(64 * 1024, 'x'));
    ASSERT_NE(peer.Port(), 0);
    options->MarkerGen2.LANROLAMPORT = peer.Port();
    LoopProbe probe;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the run did not end by itself";
        console->CancelClick();
    });
    // Longer than "at once" by far: a run that waits for a line end for good
    // is told from a slow one.
    watchdog.start(kFaultMs);
    QElapsedTimer clock;
    clock.start();
    const OutputResult result = ZavEdeviWithRolam();
    const qint64 ms = clock.elapsed();
    probe.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.Finished(); }, kWaitMs)) << "the connection is closed";
    std::cout << "no line end: ended after " << ms << " ms, " << peer.Sent() / 1024 << " KiB sent, longest gap "
              << probe.LongestGapMs() << " ms, memory +" << probe.MostGrowthBytes() / (1024 * 1024) << " MB"
              << std::endl;
    EXPECT_EQ(result, OutputResult::Failed);
    EXPECT_LT(ms, kAtOnceMs);
    EXPECT_LT(probe.LongestGapMs(), FloodStallMs());
    if (FloodMemoryBound() > 0)
        EXPECT_LT(probe.MostGrowthBytes(), FloodMemoryBound());
    ASSERT_EQ(notifier.count(), 1u);
    // Compares the first 7 characters and leaves the rest of the message open; the whole text is
    // printed on failure.
    EXPECT_TRUE(notifier.last().text.startsWith(LanguagePropertyDialog().GetText(99401).left(7)))
        << notifier.last().text.toStdString();
    EXPECT_EQ(labels, 0);
    EXPECT_FALSE(console->isVisible());
}

} // namespace
} // namespace lx::test
