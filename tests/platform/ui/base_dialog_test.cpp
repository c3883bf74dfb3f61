/*
 * Drives a small dialog built on BaseDialog with real key presses and mouse clicks. Opening it
 * calls LoadFromOptions, and OK calls StoreToOptions and closes the dialog only if that returns
 * true. A leave check runs when its field loses the focus, and also on OK for the focused field; a
 * refusal brings the focus back. The load and store counters and the boxes recorded by the
 * ScriptedNotifier show which of these steps ran and how often.
 */
#include "platform/base_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/scripted_notifier.h"

using namespace lx;
using lx::test::ScriptedNotifier;

namespace {

// The tests that cancel compare against these starting values to see that nothing was stored.
struct Options {
    QString name = QStringLiteral("Plate");
    int depth = 10;
};

// Depth takes 0..100 and reports a refusal by message; Width resets a
// refused text to 5 and shows its own box.
class PlateDialog : public BaseDialog {
public:
    explicit PlateDialog(Options &options) : m_options(options)
    {
        // The order of creation is also the tab order, and the tests rely on Tab going from Depth
        // to Width.
        NameEdit = AddEdit(QStringLiteral("NameEdit"));
        DepthEdit = AddEdit(QStringLiteral("DepthEdit"));
        WidthEdit = AddEdit(QStringLiteral("WidthEdit"));
        // This kind of check returns the message to show, and an empty string means the text is
        // accepted. Empty text in the field is refused too, because toInt then leaves ok false.
        SetLeaveCheck(DepthEdit, LeaveMessageCheck([](const QString &text) {
                          bool ok = false;
                          const int v = text.toInt(&ok);
                          return ok && v >= 0 && v <= 100 ? QString() : QStringLiteral("Depth 0 to 100");
                      }));
        // This kind of check gets the text by reference, and what it writes there ends up in the
        // field. It returns only yes or no, so it has to show its own box.
        SetLeaveCheck(WidthEdit, LeaveCheck([](QString &text) {
                          bool ok = false;
                          text.toInt(&ok);
                          if (ok)
                              return true;
                          ShowError(QStringLiteral("Width is no number"));
                          text = QStringLiteral("5");
                          return false;
                      }));
    }

    QLineEdit *NameEdit;
    QLineEdit *DepthEdit;
    QLineEdit *WidthEdit;
    int loads = 0;
    int stores = 0;
    // Makes StoreToOptions fail before it touches the options, as a dialog does whose input cannot
    // be taken over.
    bool refuseStore = false;

protected:
    void LoadFromOptions() override
    {
        ++loads;
        NameEdit->setText(m_options.name);
        DepthEdit->setText(QString::number(m_options.depth));
        // Width has no counterpart in Options; it starts with a number so that its check passes
        // unless a test changes it.
        WidthEdit->setText(QStringLiteral("1"));
    }
    bool StoreToOptions() override
    {
        // Counted before the refusal, so a store that was tried and refused shows in the number as
        // well.
        ++stores;
        if (refuseStore)
            return false;
        m_options.name = NameEdit->text();
        m_options.depth = DepthEdit->text().toInt();
        return true;
    }

private:
    QLineEdit *AddEdit(const QString &name)
    {
        auto *edit = new QLineEdit(contentArea());
        edit->setObjectName(name);
        // The first call creates the layout and later calls find it.
        if (!contentArea()->layout())
            new QFormLayout(contentArea());
        // The cast holds only while the layout of contentArea is the one created here; another
        // kind of layout set there earlier would break it.
        static_cast<QFormLayout *>(contentArea()->layout())->addRow(name, edit);
        return edit;
    }

    // A reference, so the options must outlive the dialog, and a change made from outside shows at
    // the next opening.
    Options &m_options;
};

class BaseDialogTest : public ::testing::Test {
protected:
    // Uses open(), which returns at once, so the test can go on working with the dialog. Without
    // an active window QApplication::focusWidget() would be null. A failed ASSERT leaves this
    // helper only, not the test that called it.
    void Open()
    {
        dialog.open();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    void Focus(QLineEdit *edit)
    {
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), edit);
    }
    // Sends the key to whatever has the focus, so a window must be active and a widget focused.
    void Tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    // The order of these members matters: the notifier is in place before the dialog is built and
    // outlives it, and the options exist before the dialog takes its reference.
    ScriptedNotifier boxes;
    Options options;
    PlateDialog dialog{options};
};

} // namespace

TEST_F(BaseDialogTest, ComponentsCarryTheirNames)
{
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("OKButton")), dialog.OKButton);
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("CancelButton")), dialog.CancelButton);
    // Being the default button is what lets Enter in a field press OK.
    EXPECT_TRUE(dialog.OKButton->isDefault());
}

TEST_F(BaseDialogTest, OkStoresAndEveryOpeningRefills)
{
    Open();
    EXPECT_EQ(dialog.loads, 1);
    EXPECT_EQ(dialog.NameEdit->text(), QStringLiteral("Plate"));
    dialog.NameEdit->setText(QStringLiteral("Sign"));
    QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(options.name, QStringLiteral("Sign"));
    EXPECT_EQ(dialog.stores, 1);

    // Text typed and cancelled does not survive; options changed meanwhile show.
    Open();
    dialog.NameEdit->setText(QStringLiteral("typed"));
    dialog.reject();
    options.name = QStringLiteral("Label");
    options.depth = 42;
    Open();
    // One load for each of the three openings, which shows that a dialog used again is filled
    // again.
    EXPECT_EQ(dialog.loads, 3);
    EXPECT_EQ(dialog.NameEdit->text(), QStringLiteral("Label"));
    EXPECT_EQ(dialog.DepthEdit->text(), QStringLiteral("42"));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(BaseDialogTest, CancelEscapeAndClosingStoreNothing)
{
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"Cancel", [&] { QTest::mouseClick(dialog.CancelButton, Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close", [&] { dialog.close(); }},
    };
    // All three ways use the same dialog, and each new opening replaces the refused text left by
    // the round before.
    for (const auto &[name, closeDialog] : ways) {
        Open();
        dialog.NameEdit->setText(QStringLiteral("changed"));
        // The focus has to be in the field with the bad text, or its check would have no occasion
        // to run.
        Focus(dialog.DepthEdit);
        dialog.DepthEdit->setText(QStringLiteral("500")); // refused, but nobody asks
        closeDialog();
        EXPECT_FALSE(dialog.isVisible()) << name;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << name;
    }
    // Counts over all three rounds: no way of closing may call StoreToOptions even once.
    EXPECT_EQ(dialog.stores, 0);
    EXPECT_EQ(options.name, QStringLiteral("Plate"));
    EXPECT_EQ(options.depth, 10);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(BaseDialogTest, RefusedStoreKeepsTheDialogOpen)
{
    Open();
    dialog.refuseStore = true;
    dialog.NameEdit->setText(QStringLiteral("Sign"));
    QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.stores, 1);
    EXPECT_EQ(options.name, QStringLiteral("Plate"));
    // The dialog was never closed, so the typed name is still there and the second OK stores it.
    dialog.refuseStore = false;
    QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(options.name, QStringLiteral("Sign"));
}

TEST_F(BaseDialogTest, LeaveCheckShowsOneBoxAndPutsTheFocusBack)
{
    Open();
    Focus(dialog.DepthEdit);
    dialog.DepthEdit->setText(QStringLiteral("500"));
    Tab();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Depth 0 to 100"));
    EXPECT_EQ(boxes.last().icon, MessageIcon::Error);
    EXPECT_EQ(QApplication::focusWidget(), dialog.DepthEdit);
    // The refused text is selected, so that typing replaces it.
    EXPECT_EQ(dialog.DepthEdit->selectedText(), QStringLiteral("500"));

    Tab(); // still refused: one more box per leave
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), dialog.DepthEdit);

    dialog.DepthEdit->setText(QStringLiteral("50"));
    Tab();
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), dialog.WidthEdit);
}

TEST_F(BaseDialogTest, TwoRefusedFieldsDoNotSendTheFocusBackAndForth)
{
    Open();
    // Setting the text by code runs no check, as the field is not left by it; Width holds a bad
    // text before it ever gets the focus.
    dialog.WidthEdit->setText(QStringLiteral("oops"));
    Focus(dialog.DepthEdit);
    dialog.DepthEdit->setText(QStringLiteral("500"));
    Tab(); // to WidthEdit; the refusal takes the focus from it again
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Depth 0 to 100"));
    EXPECT_EQ(QApplication::focusWidget(), dialog.DepthEdit);
    // Had the check of Width run when the focus was taken from it, the text would now be 5 and a
    // second box would have been counted.
    EXPECT_EQ(dialog.WidthEdit->text(), QStringLiteral("oops"));

    // The check may replace the text: Width resets to its default.
    dialog.DepthEdit->setText(QStringLiteral("20"));
    Tab();
    // The first Tab leaves Depth, whose 20 is accepted, and the second leaves Width and brings up
    // its refusal.
    Tab();
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Width is no number"));
    EXPECT_EQ(dialog.WidthEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(QApplication::focusWidget(), dialog.WidthEdit);
}

TEST_F(BaseDialogTest, OkWithARefusedFieldKeepsTheDialogOpen)
{
    Open();
    Focus(dialog.DepthEdit);
    dialog.DepthEdit->setText(QStringLiteral("500"));
    // Enter leaves no field, so OK runs the focused field's check itself.
    QTest::keyClick(dialog.DepthEdit, Qt::Key_Return);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog.DepthEdit);

    // Clicking OK leaves the field: one box, and the click does not go on to OK.
    QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog.DepthEdit);
    // Neither Enter nor the click got as far as StoreToOptions.
    EXPECT_EQ(dialog.stores, 0);
    // Lets anything the refused click left queued run before the next click, so that it cannot mix
    // with it.
    QApplication::processEvents();

    dialog.DepthEdit->setText(QStringLiteral("60"));
    QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(options.depth, 60);
    EXPECT_EQ(boxes.count(), 2u);
}
