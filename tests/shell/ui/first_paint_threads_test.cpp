// Until the main window is first painted, Qt's global thread pool keeps to
// one thread; it gets its threads back once the first exposure is painted,
// or when the window goes without ever being shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "shell/first_paint_threads.h"
#include "support/time_bounds.h"

namespace {

bool WaitExposed(QWidget &window)
{
    return QTest::qWaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                           lx::test::kWaitMs);
}

TEST(FirstPaintThreads, OneThreadUntilTheWindowIsFirstPainted)
{
    QThreadPool &pool = *QThreadPool::globalInstance();
    pool.setMaxThreadCount(6);
    QWidget other;
    QWidget window;
    new lx::FirstPaintThreads(&window);
    EXPECT_EQ(pool.maxThreadCount(), 1);

    // Another window's exposure does not end it.
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(WaitExposed(other));
    QCoreApplication::processEvents();
    EXPECT_EQ(pool.maxThreadCount(), 1);

    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(WaitExposed(window));
    QCoreApplication::processEvents();
    EXPECT_EQ(pool.maxThreadCount(), 6);
    pool.setMaxThreadCount(QThread::idealThreadCount());
}

TEST(FirstPaintThreads, AWindowThatGoesUnshownGivesTheThreadsBack)
{
    QThreadPool &pool = *QThreadPool::globalInstance();
    pool.setMaxThreadCount(5);
    {
        auto window = std::make_unique<QWidget>();
        new lx::FirstPaintThreads(window.get());
        EXPECT_EQ(pool.maxThreadCount(), 1);
    }
    EXPECT_EQ(pool.maxThreadCount(), 5);
    pool.setMaxThreadCount(QThread::idealThreadCount());
}

} // namespace
