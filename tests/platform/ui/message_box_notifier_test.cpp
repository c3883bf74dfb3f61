/*
 * Runs the MessageBoxNotifier with real QMessageBox windows. A call such as AskYesNoCancel does
 * not return until its box is closed, so a BoxAnswerer built beforehand watches from a timer,
 * records the box and presses a button. The tests then compare the record with the request and the
 * returned button with the one pressed. Wait windows do not block, so their test works on the box
 * directly.
 */
#include "platform/message_box_notifier_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/base_dialog.h"
#include "platform/message_texts.h"
#include "support/time_bounds.h"

using namespace lx;

namespace {

// Holds copies of what the box showed, because the box is closed by the time the test looks.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    Qt::TextFormat format;
};

// Answers the real boxes as they appear: records each and presses a button
// (or Escape when the button is NoButton).
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton press) : m_press(press)
    {
        // While a box waits for its answer the test's own code stands still, but the event loop
        // still runs, and with it this timer.
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(5);
    }
    std::vector<SeenBox> seen;

private:
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // A box can still be visible at the next tick, so those already answered are skipped;
            // otherwise one box would be recorded and pressed twice.
            if (!box || !box->isVisible() || m_handled.contains(box))
                continue;
            // Noted before the button is pressed, since the press can run further events and with
            // them this function again.
            m_handled.append(box);
            // A box without a default button gives null here, which is recorded as NoButton.
            QMessageBox::StandardButton def = box->defaultButton() ? box->standardButton(box->defaultButton())
                                                                   : QMessageBox::NoButton;
            seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), def,
                            box->textFormat()});
            if (m_press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(m_press)->click();
        }
    }

    QMessageBox::StandardButton m_press;
    QTimer m_timer;
    // A QPointer becomes null when its box is deleted, so a later box at the same address is not
    // mistaken for an answered one.
    QList<QPointer<QMessageBox>> m_handled;
};

class MessageBoxNotifierTest : public ::testing::Test {
protected:
    void SetUp() override { SetMessageText(51, QStringLiteral("Ludex test")); }
    void TearDown() override { ResetMessageTexts(); }

    // Must stand before the ScopedNotifier: it is then built before it is installed and destroyed
    // after it is taken out.
    MessageBoxNotifier notifier;
    ScopedNotifier use{&notifier};
};

} // namespace

TEST_F(MessageBoxNotifierTest, ShowsTheRequestAndReturnsTheButtonPressed)
{
    BoxAnswerer answerer(QMessageBox::No);
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("<b>Save</b> changes?")), MessageButton::No);
    ASSERT_EQ(answerer.seen.size(), 1u);
    const SeenBox &box = answerer.seen.front();
    EXPECT_EQ(box.title, QStringLiteral("Ludex test"));
    EXPECT_EQ(box.text, QStringLiteral("<b>Save</b> changes?"));
    // Plain text keeps the tags in the message visible as typed instead of turning them into bold
    // type.
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.defaultButton, QMessageBox::Yes);
}

TEST_F(MessageBoxNotifierTest, EscapeAnswersCancel)
{
    BoxAnswerer answerer(QMessageBox::NoButton);
    // Retry is the default, so the answer Cancel shows that Escape does not simply take the
    // default button.
    EXPECT_EQ(ShowMessage({QStringLiteral("Port busy"), QStringLiteral("Port"), MessageIcon::Error,
                           {MessageButton::Abort, MessageButton::Retry, MessageButton::Cancel},
                           MessageButton::Retry}),
              MessageButton::Cancel);
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].title, QStringLiteral("Port"));
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(answerer.seen[0].defaultButton, QMessageBox::Retry);
}

TEST_F(MessageBoxNotifierTest, LeaveCheckWithARealBoxShowsItOnce)
{
    BaseDialog dialog;
    auto *layout = new QVBoxLayout;
    auto *depth = new QLineEdit;
    auto *next = new QLineEdit;
    layout->addWidget(depth);
    layout->addWidget(next);
    // Places the fields above what the dialog already contains; the cast needs the dialog's outer
    // layout to be a box layout.
    static_cast<QBoxLayout *>(dialog.layout())->insertLayout(0, layout);
    SetLeaveCheck(depth, LeaveMessageCheck([](const QString &text) {
                      return text == QLatin1String("ok") ? QString() : QStringLiteral("refused");
                  }));
    // Refuses whatever it is given: if this field were checked when the box or the returning focus
    // takes the focus from it, a second box would give it away.
    SetLeaveCheck(next, LeaveMessageCheck([](const QString &) { return QStringLiteral("next refused"); }));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    depth->setFocus();
    depth->setText(QStringLiteral("bad"));

    // Built before the key press, because the box may already open while the key is being handled.
    BoxAnswerer answerer(QMessageBox::Ok);
    QTest::keyClick(depth, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.seen.empty(); }, lx::test::kWaitMs));
    // What the box and the focus given back left queued has run.
    QCoreApplication::processEvents();
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].text, QStringLiteral("refused"));
    // Asks the dialog and not the application: the dialog remembers its focused field even while
    // its window is not active.
    EXPECT_EQ(dialog.focusWidget(), depth);
    // The offscreen platform has no window manager to hand the activation back.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), depth);
    // The focus came back with the activation; what that queued has run.
    QCoreApplication::processEvents();
    // Getting the activation back must not count as leaving a field, so there is still just one
    // box.
    EXPECT_EQ(answerer.seen.size(), 1u);
}

namespace {

std::vector<QMessageBox *> VisibleBoxes()
{
    std::vector<QMessageBox *> boxes;
    // The list of top-level widgets includes hidden ones, so visibility is checked too.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

} // namespace

// A wait window opens without waiting for an answer, stays one window for
// as long as the wait goes on, offers Cancel alone, and goes with its
// object; Cancel and Escape give up.
TEST_F(MessageBoxNotifierTest, AWaitWindowStaysUntilTheWaitIsOverAndCancelGivesUp)
{
    // A fresh window for each of the two ways to give up.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        // Ok is asked for and is even the default, but the window must leave it out, as there is
        // nothing to confirm while waiting.
        std::unique_ptr<WaitWindow> window = OpenWaitWindow(
            {QStringLiteral("Waiting"), QStringLiteral("Counter"), MessageIcon::Warning,
             MessageButton::Ok | MessageButton::Cancel, MessageButton::Ok});
        ASSERT_EQ(VisibleBoxes().size(), 1u);
        // A QPointer, so that the end of the test can see whether the box was really deleted.
        QPointer<QMessageBox> box = VisibleBoxes().front();
        EXPECT_EQ(box->standardButtons(), QMessageBox::Cancel);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Counter"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // Asking again and again, as a waiting loop does, must neither close the window nor count
        // as giving up.
        for (int i = 0; i < 20; ++i)
            EXPECT_FALSE(window->Cancelled());
        window->SetText(QStringLiteral("Waiting\n\nbench-7 (12)"));
        EXPECT_EQ(box->text(), QStringLiteral("Waiting\n\nbench-7 (12)"));
        EXPECT_EQ(VisibleBoxes().size(), 1u);
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::Cancel)->click();
        EXPECT_TRUE(window->Cancelled());
        // The box has to be gone at once: no events are processed before the next check, so a
        // deletion left to the event loop would fail here.
        window.reset();
        EXPECT_TRUE(box.isNull());
        EXPECT_TRUE(VisibleBoxes().empty());
    }
}
