// The object-properties window among the program's other windows: above
// the main window, under the message boxes and modal windows. Run on an X11
// display with a window manager, it also reads the stacking order the
// window manager keeps.
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>

#include <algorithm>

#include "editor/properties/object_properties_window.h"
#include "platform/message_box_notifier_widget.h"
#include "platform/message_texts.h"
#include "shell/object_properties_view.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

// The windows bottom first, as the window manager stacks them; empty
// without one (the offscreen platform).
std::vector<WId> StackingOrder()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(10000))
        return {};
    std::vector<WId> order;
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(out); it.hasNext();)
        order.push_back(WId(it.next().captured(0).toULongLong(nullptr, 16)));
    return order;
}

// Where the window stands in that order; -1 when it is not there.
int Level(const std::vector<WId> &order, const QWidget *window)
{
    // The window manager lists the program's own windows, not its frames.
    const auto it = std::find(order.begin(), order.end(), window->winId());
    return it == order.end() ? -1 : int(it - order.begin());
}

// Whether owner is among the window's transient parents.
bool StandsOver(const QWidget *window, const QWidget *owner)
{
    for (QWindow *w = window->windowHandle(); w; w = w->transientParent())
        if (w->transientParent() == owner->windowHandle())
            return true;
    return false;
}

class ObjectPropertiesStacking : public LaunchedShellTest {};

// A message of the main window, shown while the object-properties window
// is open and whichever of the two was active, comes above that window;
// the window is a tool window of the main window and so stays above it.
TEST_F(ObjectPropertiesStacking, MessagesComeAboveItAndItStaysAboveTheMainWindow)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TObjektSettings *window = ObjectPropertiesOf(*form);
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(window->windowHandle());

    // Above the main window, and above it only.
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_EQ(window->windowHandle()->transientParent(), form->windowHandle());
    EXPECT_FALSE(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint))
        << "it would stay above the message boxes too";
    const bool managed = !StackingOrder().empty();
    if (managed) {
        form->activateWindow();
        form->raise();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::vector<WId> order = StackingOrder();
                return Level(order, window) > Level(order, form.get());
            },
            10000));
    }

    // The warning of "Engraving properties" with nothing marked, in a real
    // message box.
    MessageBoxNotifier boxes;
    ScopedNotifier use(&boxes);
    for (QWidget *active : {static_cast<QWidget *>(form.get()), static_cast<QWidget *>(window)}) {
        const std::string what = active == window ? "properties window active" : "main window active";
        active->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([active] { return active->isActiveWindow(); }, 10000)) << what;
        bool shown = false;
        OnModal<QMessageBox>([&](QMessageBox *box) {
            shown = true;
            EXPECT_EQ(box->text(), MessageText(7)) << what;
            EXPECT_TRUE(box->isModal()) << what;
            EXPECT_FALSE(box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)) << what;
            // Owned by the main window or by the properties window itself:
            // either way the window manager keeps it above the tool window.
            EXPECT_TRUE(StandsOver(box, form.get())) << what;
            EXPECT_TRUE(QTest::qWaitForWindowActive(box, 10000)) << what;
            if (managed) {
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        const std::vector<WId> order = StackingOrder();
                        return Level(order, box) > Level(order, window);
                    },
                    10000))
                    << what << ": the message is under the properties window";
                const std::vector<WId> order = StackingOrder();
                EXPECT_GT(Level(order, window), Level(order, form.get())) << what;
            }
            box->button(QMessageBox::Ok)->click();
        });
        form->RunCommand(QStringLiteral("EngraveProperties"));
        EXPECT_TRUE(shown) << what;
    }
}

} // namespace
} // namespace lx::test
