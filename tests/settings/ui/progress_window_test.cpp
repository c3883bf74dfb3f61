/*
 * Checks the progress window over the life of an operation: Begin() shows it and clears an earlier
 * cancel request, SetPosition() and PollCancel() report from the work, and End() hides it. The
 * Cancel button and Escape set CancelRequested and hide the window, and the work learns of it
 * through PollCancel(). A message box hides it only until the next report. The later tests make
 * the same calls through ProgressScope, which ends the operation with its block, and through the
 * installed window, which limits how often it repaints.
 */
#include "settings/progress_window.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/notifier.h"
#include "settings/program_texts.h"

namespace lx {
namespace {

class ProgressWindowTest : public ::testing::Test {
protected:
    // Declared before the window, which is built on it and so is destroyed first.
    TLanguagePropertyDialog store;
    TSendProgressWin window{store};

    // The language test changes message texts that outlive the fixture; resetting them keeps the
    // next test unaffected.
    ~ProgressWindowTest() override { ResetMessageTexts(); }

    // Waits until the window is on screen and active, so that clicks and keys reach it. A failing
    // ASSERT leaves only this helper, not the test that called it.
    void Begin()
    {
        window.Begin(QStringLiteral("Sending"), QStringLiteral("Line 1"), 10);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(ProgressWindowTest, CancelButtonAndEscapeRequestTheStop)
{
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"button", [&] { QTest::mouseClick(window.CancelButton, Qt::LeftButton); }},
        {"escape", [&] { QTest::keyClick(&window, Qt::Key_Escape); }},
    };
    for (const auto &[name, cancel] : ways) {
        // The second round runs on the window cancelled in the first, so it also proves that
        // Begin() clears the request and shows the window again.
        Begin();
        EXPECT_FALSE(window.CancelRequested) << name;
        EXPECT_FALSE(window.PollCancel()) << name;
        window.SetPosition(4);
        cancel();
        EXPECT_TRUE(window.CancelRequested) << name;
        EXPECT_TRUE(window.PollCancel()) << name;
        // The poll just before must not bring a cancelled window back, unlike a poll after a
        // message box.
        EXPECT_FALSE(window.isVisible()) << name;
    }
}

// A message box does not come above the window and its Cancel: the window
// goes first, and comes back when the work reports on; ended, it stays away.
TEST_F(ProgressWindowTest, AMessageBoxHidesItUntilTheWorkReportsOn)
{
    // Notes at the moment of each box whether the progress window was still up, then answers with
    // the default button, so that nothing blocks.
    struct Looking : Notifier {
        const QWidget *window = nullptr;
        std::vector<bool> upAtBox;
        MessageButton show(const MessageBoxRequest &request) override
        {
            upAtBox.push_back(window->isVisible());
            return DefaultButton(request);
        }
    } looking;
    looking.window = &window;
    ScopedNotifier scope(&looking);
    // Either report has to bring the window back on its own, hence one round for each.
    const std::pair<const char *, std::function<void()>> reports[] = {
        {"position", [&] { window.SetPosition(5); }},
        {"cancel poll", [&] { window.PollCancel(); }},
    };
    for (const auto &[name, report] : reports) {
        Begin();
        ShowWarning(QStringLiteral("Die Kontur fehlt."));
        EXPECT_FALSE(window.isVisible()) << name;
        report();
        EXPECT_TRUE(window.isVisible()) << name;
        EXPECT_FALSE(window.CancelRequested) << name;
        window.End();
    }
    // After End() there is no operation to return to, so neither report below may show the window.
    ShowInfo(QStringLiteral("Fertig."));
    window.SetPosition(6);
    window.PollCancel();
    EXPECT_FALSE(window.isVisible());
    // One entry for each of the two warnings and one for the closing info box.
    EXPECT_EQ(looking.upAtBox, (std::vector<bool>{false, false, false}));
}

TEST_F(ProgressWindowTest, ProtocolOfALongOperation)
{
    {
        ProgressScope progress(QStringLiteral("Hatching"), QStringLiteral("Object 1 of 3"), 3, window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.Label1->text(), QStringLiteral("Hatching"));
        EXPECT_EQ(window.Label2->text(), QStringLiteral("Object 1 of 3"));
        EXPECT_EQ(window.ProgressBar->maximum(), 3);
        // QProgressBar ignores a value outside its range, so the window has to limit 7 to 3 before
        // passing it on.
        progress->SetPosition(7);
        EXPECT_EQ(window.ProgressBar->value(), 3) << "kept within the range";

        // Work that cannot be interrupted: Escape does not stop it.
        progress->SetCancelAllowed(false);
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.CancelRequested);
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.CancelRequested) << "closing at the end is no cancel";
    EXPECT_FALSE(window.CancelButton->isHidden()) << "the next operation may cancel again";

    // Set by hand to stand for a request left over from an earlier operation.
    window.CancelRequested = true;
    window.Begin(QString(), QString(), 1);
    EXPECT_FALSE(window.CancelRequested) << "each operation starts afresh";
    window.End();
}

// Work that reports every step: the installed window takes a new position,
// and lets the pending messages run, once every few tens of milliseconds of
// work, not at every step; the bar still follows the work.
TEST_F(ProgressWindowTest, InstalledWindowFollowsTheWorkWithoutPaintingEveryStep)
{
    InstallProgressWindow();
    ProgressReporter &progress = CurrentProgress();
    progress.Begin(QStringLiteral("Hatching"), QString(), 100);
    TSendProgressWin *shared = ProgressWindow();
    ASSERT_TRUE(shared);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shared));
    int positions = 0, paints = 0, runs = 0;
    QObject::connect(shared->ProgressBar, &QProgressBar::valueChanged, shared, [&] { ++positions; });
    struct PaintCount : QObject {
        int &paints;
        explicit PaintCount(int &p) : paints(p) {}
        // Counts the paint events and returns false, so that the bar still receives them.
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } paintCount(paints);
    shared->ProgressBar->installEventFilter(&paintCount);
    QTimer messages; // fires once each time the pending messages run
    // A timer with interval 0 fires whenever the event loop gets to run, which makes runs a count
    // of those occasions.
    messages.setInterval(0);
    QObject::connect(&messages, &QTimer::timeout, [&] { ++runs; });
    messages.start();

    QElapsedTimer work;
    work.start();
    // Every step moves the bar by one in a hundred: each would repaint it.
    for (int step = 1; (positions < 3 || work.elapsed() < 5 * kProgressStepMs) && work.elapsed() < 30000; ++step) {
        // Cycles through 0 to 100, so the position stays in range however long the loop runs: step
        // 101 starts again at 0.
        progress.SetPosition(step % 101);
        EXPECT_FALSE(progress.PollCancel());
    }
    // One update for each full step length plus two to spare: after five step lengths, at most 7
    // are allowed.
    const qint64 steps = work.elapsed() / kProgressStepMs + 2;
    // Timer and event filter stop before End(), so closing the window adds neither runs nor
    // paints.
    messages.stop();
    shared->ProgressBar->removeEventFilter(&paintCount);
    progress.End();
    UninstallProgressWindow();
    // Without this lower bound a window that never updates would pass the three upper bounds.
    EXPECT_GE(positions, 3) << "the bar did not follow the work";
    EXPECT_LE(positions, steps);
    EXPECT_LE(paints, steps);
    EXPECT_LE(runs, steps);
}

TEST_F(ProgressWindowTest, TranslatedTexts)
{
    test::UseProgramLanguage(store, EnglishLanguage);
    store.ApplyLanguage();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Progress"));
    // No Begin() has run, so both labels still show their own translated texts instead of those of
    // an operation.
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Action"));
    EXPECT_EQ(window.Label2->text(), QStringLiteral("Progress"));
    EXPECT_EQ(window.CancelButton->text(), QStringLiteral("&Cancel"));
    // Switching back on the same window shows that the texts can change more than once.
    test::UseProgramLanguage(store, test::GermanLanguage);
    store.ApplyLanguage();
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Handlung"));
    EXPECT_EQ(window.CancelButton->text(), QStringLiteral("&Abbrechen"));
}

} // namespace
} // namespace lx
