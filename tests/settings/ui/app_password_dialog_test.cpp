#include "settings/app_password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/password_hash.h"
#include "settings/app_password.h"

namespace lx {
namespace {

class PasswordPromptTest : public ::testing::Test {
protected:
    TAppPassword password{QStringLiteral("TopHillQX"), HashPassword(QStringLiteral("4711")), true, false, 122};
    QWidget mainWindow;
    TAppPasswordDlg prompt{password, &mainWindow};

    PasswordPromptTest() { mainWindow.show(); }

    // Runs the steps once the prompt is open, each after the previous one.
    void WhenOpen(std::vector<std::function<void()>> steps)
    {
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
    for (const char *right : {"4711", "TopHillQX"}) {
        WhenOpen({[&] { Type("4712"); },
                  [&] {
                      EXPECT_TRUE(prompt.isVisible());
                      EXPECT_EQ(prompt.AppPasswortStatusLabel->text(), QStringLiteral("Passwort nicht korrekt!"));
                      EXPECT_TRUE(prompt.PasswordEdit->text().isEmpty());
                      QTest::keyClick(prompt.PasswordEdit, Qt::Key_A);
                      EXPECT_TRUE(prompt.AppPasswortStatusLabel->text().isEmpty()) << "any key clears it";
                      Type("");
                      Type("tophillqx");
                      QTest::keyClick(&prompt, Qt::Key_Escape);
                      EXPECT_TRUE(prompt.isVisible()) << "Escape does not end the program";
                  },
                  [&] { Type(right); }});
        EXPECT_TRUE(prompt.AskPassword(&mainWindow)) << right;
        EXPECT_TRUE(mainWindow.isVisible());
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

TEST_F(PasswordPromptTest, BorderlessInTheMiddleOfTheScreen)
{
    EXPECT_TRUE(prompt.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(prompt.PasswordEdit->echoMode(), QLineEdit::Password);
    WhenOpen({[&] {
        const QPoint centre = prompt.screen()->availableGeometry().center();
        EXPECT_LE((prompt.geometry().center() - centre).manhattanLength(), 2);
        prompt.CloseLudexButton->click();
    }});
    prompt.AskPassword(&mainWindow);
}

} // namespace
} // namespace lx
