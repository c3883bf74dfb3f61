/*
 * Drives the password prompt that locks the program, as a user would with keys and clicks.
 * AskPassword waits until the prompt is answered, so a test queues its actions with a timer first
 * and then calls it; the result tells whether the program was unlocked or is to end. The prompt
 * works on the main window it is given: that stays visible after a right password and is closed
 * when the user ends the program.
 */
#include "settings/app_password_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/password_hash.h"
#include "settings/app_password.h"
#include "settings/program_texts.h"

namespace lx {
namespace {

// Members are built in the order written and destroyed in reverse. The prompt is made from the
// password, the window and the store, so it has to stay last.
class PasswordPromptTest : public ::testing::Test {
protected:
    TAppPassword password{QStringLiteral("TopHillQX"), HashPassword(QStringLiteral("4711")), true, false, 122};
    QWidget mainWindow;
    TLanguagePropertyDialog store;
    TAppPasswordDlg prompt{password, &mainWindow, store};

    PasswordPromptTest()
    {
        test::UseProgramLanguage(store, test::GermanLanguage);
        store.ApplyLanguage();
        mainWindow.show();
    }
    // The message texts are shared by the whole test program, so the German ones must not be left
    // for the next test.
    ~PasswordPromptTest() override { ResetMessageTexts(); }

    // Runs the steps once the prompt is open, each after the previous one.
    void WhenOpen(std::vector<std::function<void()>> steps)
    {
        // The timer fires once AskPassword runs its event loop, so this must be called before
        // AskPassword. The steps are copied into the lambda because the caller's list is gone by
        // then.
        QTimer::singleShot(0, &prompt, [this, steps] {
            EXPECT_TRUE(prompt.isVisible());
            for (const auto &step : steps)
                step();
        });
    }
    void Type(const char *text)
    {
        prompt.PasswordEdit->setText(QLatin1String(text));
        QTest::keyClick(prompt.PasswordEdit, Qt::Key_Return);
    }
};

TEST_F(PasswordPromptTest, AcceptsThePasswordAndTheMasterPassword)
{
    // Both rounds use the same prompt, which also shows that it can be asked again after it was
    // answered.
    for (const char *right : {"4711", "TopHillQX"}) {
        WhenOpen({[&] { Type("4712"); },
                  [&] {
                      EXPECT_TRUE(prompt.isVisible());
                      EXPECT_EQ(prompt.AppPasswortStatusLabel->text(), QStringLiteral("Passwort nicht korrekt!"));
                      EXPECT_TRUE(prompt.PasswordEdit->text().isEmpty());
                      QTest::keyClick(prompt.PasswordEdit, Qt::Key_A);
                      EXPECT_TRUE(prompt.AppPasswortStatusLabel->text().isEmpty()) << "any key clears it";
                      // An empty entry and the master password in the wrong case must both be
                      // refused; either one accepted would have closed the prompt before the check
                      // below.
                      Type("");
                      Type("tophillqx");
                      QTest::keyClick(&prompt, Qt::Key_Escape);
                      EXPECT_TRUE(prompt.isVisible()) << "Escape does not end the program";
                  },
                  [&] { Type(right); }});
        EXPECT_TRUE(prompt.AskPassword(&mainWindow)) << right;
        EXPECT_TRUE(mainWindow.isVisible());
        // The entry must not stay in the field, where the next lock would show it filled in.
        EXPECT_TRUE(prompt.PasswordEdit->text().isEmpty());
    }
}

TEST_F(PasswordPromptTest, EndingTheProgramClosesTheMainWindow)
{
    WhenOpen({[&] {
        EXPECT_EQ(prompt.CloseLudexButton->text(), QStringLiteral("Ludex beenden"));
        prompt.CloseLudexButton->click();
    }});
    EXPECT_FALSE(prompt.AskPassword(&mainWindow));
    EXPECT_FALSE(mainWindow.isVisible());
}

// A main window whose close asks a question the user may cancel.
class RefusingWindow : public QWidget {
public:
    int refusals = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Each refused close uses up one refusal, so with refusals at 1 the first close is ignored
        // and a second would go through.
        if (refusals > 0) {
            --refusals;
            event->ignore();
        } else {
            event->accept();
        }
    }
};

TEST_F(PasswordPromptTest, ACancelledCloseKeepsTheLock)
{
    RefusingWindow window;
    window.refusals = 1;
    window.show();
    int shown = 0;
    // A repeating timer is needed since the prompt appears twice within one AskPassword call. On
    // the first visible tick the exit button is clicked and the window refuses; on the second the
    // password is typed, which ends the call with shown at 2.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Ticks while the prompt is hidden must not count, or the second action could run before
        // the lock is back.
        if (!prompt.isVisible())
            return;
        ++shown;
        if (shown == 1)
            prompt.CloseLudexButton->click(); // refused: the lock comes back
        else
            Type("4711");
    });
    poll.start(5);
    EXPECT_TRUE(prompt.AskPassword(&window));
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(PasswordPromptTest, SaysHowTheMasterPasswordUnlocks)
{
    EXPECT_EQ(prompt.MasterPasswordHintLabel->text(), store.GetText(91503));
    EXPECT_TRUE(prompt.MasterPasswordHintLabel->text().contains(QStringLiteral("MASTERVAL")));
    // The prompt already exists with German texts, so the checks below show that it follows a
    // later change of language.
    test::UseProgramLanguage(store, EnglishLanguage);
    store.ApplyLanguage();
    EXPECT_EQ(prompt.Label1->text(), QStringLiteral("Password:"));
    EXPECT_EQ(prompt.CloseLudexButton->text(), QStringLiteral("Exit Ludex"));
}

TEST_F(PasswordPromptTest, BorderlessInTheMiddleOfTheScreen)
{
    EXPECT_TRUE(prompt.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(prompt.PasswordEdit->echoMode(), QLineEdit::Password);
    WhenOpen({[&] {
        const QPoint centre = prompt.screen()->availableGeometry().center();
        // Allows two pixels in all for rounding when the centre of an even size is taken.
        EXPECT_LE((prompt.geometry().center() - centre).manhattanLength(), 2);
        // Ends the prompt; without it AskPassword would go on waiting.
        prompt.CloseLudexButton->click();
    }});
    prompt.AskPassword(&mainWindow);
}

} // namespace
} // namespace lx
