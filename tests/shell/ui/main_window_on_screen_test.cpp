// The main window on a screen of a common size: what its panels ask for
// never pushes it past the screen's edge. The offscreen screen is 800 x 600
// unless told otherwise, so the test runs itself again on a 1600 x 1000
// screen of its own.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>

#include "shell_fixture.h"
#include "support/queued_events.h"
#include "support/time_bounds.h"

using namespace lx;

namespace {

// Checks that the main window stays inside the screen's available area while its text list is
// shown and its print pages are turned through in the output modes on offer. The test body runs in
// two processes: the first finds the environment marker unset, writes a screen configuration,
// starts its own executable filtered to the same test and judges the child's exit and output. The
// child finds the marker set and does the measuring. The two sizes bind both sides: the parent
// writes them into the configuration, the child asserts that its screen has them.
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
const char *const kOnOwnScreen = "LUDEX_TEST_ON_OWN_SCREEN";

class MainWindowOnScreen : public test::ShippedStartTest {
protected:
    // This test again in a process of its own on a 1600 x 1000 screen.
    void RunOnOwnScreen()
    {
        const QString config = QDir(root.path()).filePath(QStringLiteral("screen.json"));
        // With both DPI values at 96 and a pixel ratio of 1 nothing is scaled, so the 1600 x 1000
        // written here is also what QScreen::geometry() reports in the child.
        const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("OffscreenScreen")},
                                 {QStringLiteral("x"), 0},
                                 {QStringLiteral("y"), 0},
                                 {QStringLiteral("width"), kScreenWidth},
                                 {QStringLiteral("height"), kScreenHeight},
                                 {QStringLiteral("logicalDpi"), 96},
                                 {QStringLiteral("logicalBaseDpi"), 96},
                                 {QStringLiteral("dpr"), 1}};
        Write(config, QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screen}}}).toJson());
        const ::testing::TestInfo *self = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt picks its platform when the application object is built, so the screen has to be in
        // the environment before the child starts; this process can't change its own any more.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        // The marker ends the recursion: without it the child would start a child in turn.
        env.insert(QLatin1String(kOnOwnScreen), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(self->test_suite_name()),
                                                                QLatin1String(self->name()))});
        ASSERT_TRUE(child.waitForStarted(test::kWaitMs));
        ASSERT_TRUE(child.waitForFinished(10 * test::kWaitMs));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        // Exit code 0 is not enough, since gtest also returns it when the filter matches nothing;
        // the summary line proves that one test ran and passed.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
};

TEST_F(MainWindowOnScreen, TheTextListAndThePrintPagesKeepTheWindowInsideTheScreen)
{
    if (!qEnvironmentVariableIsSet(kOnOwnScreen)) {
        RunOnOwnScreen();
        return;
    }
    auto form = Launch();
    ASSERT_TRUE(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(test::RunQueuedEvents());
    const QRect area = form->screen()->availableGeometry();
    ASSERT_EQ(form->screen()->geometry().size(), QSize(kScreenWidth, kScreenHeight));
    // Where a window manager puts it, below the screen's top edge.
    form->move(area.left(), area.top() + 40);
    ASSERT_TRUE(test::RunQueuedEvents());
    ASSERT_TRUE(area.contains(form->frameGeometry())) << "before the text list";
    const QSize before = form->size();

    auto *pages = qobject_cast<QWidget *>(form->Component(QStringLiteral("ListPageControl")));
    ASSERT_TRUE(pages);
    // TextContents toggles the list, so the checks below hold only if it starts out hidden.
    ASSERT_FALSE(pages->isVisible());
    form->RunCommand(QStringLiteral("TextContents"));
    ASSERT_TRUE(test::RunQueuedEvents());
    ASSERT_TRUE(pages->isVisible());
    // Two limits: the frame, decorations included, lies inside the available area, and the window
    // is no taller than before, even where the screen has room left. EXPECT lets the walk go on
    // after a bad page.
    const auto inside = [&](const char *when) {
        const QRect at = form->frameGeometry();
        EXPECT_TRUE(area.contains(at)) << when << ": " << at.x() << "," << at.y() << " " << at.width() << " x "
                                       << at.height() << " on " << area.width() << " x " << area.height();
        EXPECT_LE(form->height(), before.height()) << when;
    };
    inside("text list shown");
    // Each page of the print panel, the tallest among them, in turn, in
    // every output mode the device page offers (each shows pages of its own).
    auto *print = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("PrintOutputControl")));
    ASSERT_TRUE(print);
    int modes = 0;
    for (const char *mode : {"LabelprinterButton", "EngraverButton", "LaserButton", "PrintValentinButton",
                             "MarkerButton", "LudexPDFRadioButton"}) {
        auto *button = qobject_cast<QAbstractButton *>(form->Component(QLatin1String(mode)));
        ASSERT_TRUE(button) << mode;
        // isHidden() asks for the button's own flag, so a button on a page that isn't in front
        // still counts.
        if (button->isHidden() || !button->isEnabled())
            continue;
        ++modes;
        button->click();
        ASSERT_TRUE(test::RunQueuedEvents());
        for (int i = 0; i < print->count(); ++i) {
            if (!print->isTabVisible(i))
                continue;
            print->setCurrentIndex(i);
            // Layout requests are posted events; before they have run, the window still has its
            // old size.
            ASSERT_TRUE(test::RunQueuedEvents());
            inside(qPrintable(QLatin1String(mode) + u' ' + print->tabText(i)));
        }
    }
    // Without this the test would pass with all modes skipped and no page measured.
    EXPECT_GE(modes, 2);
    form->RunCommand(QStringLiteral("TextContents"));
    ASSERT_TRUE(test::RunQueuedEvents());
    EXPECT_FALSE(pages->isVisible());
    inside("text list hidden again");
}

} // namespace
