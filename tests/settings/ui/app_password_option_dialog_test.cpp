/*
 * Checks the dialog that changes the program password and the protection options. It edits a
 * working copy: ChangePasswordButton alters WorkingPassword, OK takes the result into the shared
 * TAppPassword, and Escape drops it. The save button also takes it over and then calls the save
 * function handed in. EditSettings waits for the dialog to end, so the tests queue their clicks
 * first and read the message boxes and the password afterwards.
 */
#include "settings/app_password_option_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/password_hash.h"
#include "settings/app_password.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

using test::ScriptedNotifier;

// Starts with a current password in plain text, so the tests also cover a settings file that does
// not hold a hash yet. The dialog is made from the other members and must stay below them.
class PasswordSettingsTest : public ::testing::Test {
protected:
    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;
    TAppPassword password{QStringLiteral("TopHillQX"), QStringLiteral("4711"), false, false, 122};
    int saves = 0;
    std::function<void()> save = [this] { ++saves; };
    // The lambda looks up save when it is called. A test can therefore replace save after the
    // dialog has been built and still reach the new function.
    TAppPasswordOptionDlg dialog{password, [this] { save(); }, store};

    PasswordSettingsTest()
    {
        test::UseProgramLanguage(store, test::GermanLanguage);
        store.ApplyLanguage();
    }
    ~PasswordSettingsTest() override { ResetMessageTexts(); }

    // Must be called before EditSettings, whose event loop lets the timer fire. The action has to
    // close the dialog, or EditSettings does not return.
    void WhenOpen(std::function<void()> action)
    {
        QTimer::singleShot(0, &dialog, [this, action] {
            ASSERT_TRUE(dialog.isVisible());
            action();
        });
    }
    // Fills both fields and presses the button, but leaves the dialog open, so several attempts
    // can follow within one EditSettings call.
    void Change(const char *current, const char *next)
    {
        dialog.CurrentPasswordEdit->setText(QString::fromUtf8(current));
        dialog.NewPasswordEdit->setText(QString::fromUtf8(next));
        dialog.ChangePasswordButton->click();
    }
};

TEST_F(PasswordSettingsTest, ChangeNeedsTheCurrentOrTheMasterPassword)
{
    WhenOpen([&] {
        Change("948", "1234");
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Falsches Passwort"));
        EXPECT_EQ(boxes.last().text, QStringLiteral("Das aktuelle Passwort ist nicht gültig - bitte prüfen!"));
        EXPECT_EQ(dialog.WorkingPassword(), QStringLiteral("4711"));
        // The stored password is not the shipped default, so the dialog must ask for the current
        // one.
        EXPECT_FALSE(dialog.FirstPasswordLabel->isVisible());
        EXPECT_TRUE(dialog.CurrentPasswordEdit->isEnabled());

        // The current password is right this time, so the refusal can come from the empty new one
        // alone.
        Change("4711", "");
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Neues Passwort"));
        EXPECT_EQ(dialog.WorkingPassword(), QStringLiteral("4711")) << "an empty password is refused";

        // The master password stands in for the current one. The count of 3 shows that this
        // attempt brought one more box, the confirmation.
        Change("TopHillQX", "1234");
        ASSERT_EQ(boxes.count(), 3u);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Neues Passwort"));
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Das Passwort wurde geändert")));
        // The new password is kept as a hash, although the old one was plain text.
        EXPECT_TRUE(IsPasswordHash(dialog.WorkingPassword()));
        EXPECT_TRUE(dialog.CurrentPasswordEdit->text().isEmpty());
        EXPECT_TRUE(dialog.NewPasswordEdit->text().isEmpty());
        dialog.UseAppPasswordCheckBox->setChecked(true);
        dialog.OKButton->click();
    });
    EXPECT_TRUE(dialog.EditSettings());
    EXPECT_TRUE(password.ProtectionOn);
    // From here the shared password is checked: the new one opens, the old one no longer does, and
    // the master password is unchanged and still opens.
    EXPECT_TRUE(CheckAppPassword(password, QStringLiteral("1234")));
    EXPECT_FALSE(CheckAppPassword(password, QStringLiteral("4711")));
    EXPECT_TRUE(CheckAppPassword(password, QStringLiteral("TopHillQX")));
    EXPECT_EQ(password.MasterPassword, QStringLiteral("TopHillQX"));
    EXPECT_EQ(saves, 0) << "OK keeps the settings in the options only";
}

TEST_F(PasswordSettingsTest, CancelKeepsEvenAChangedPassword)
{
    WhenOpen([&] {
        Change("4711", "1234");
        dialog.UseAppPasswordAfterPrintCheckBox->setChecked(true);
        // Escape comes after a successful change, so both the new working password and the ticked
        // box have to be dropped.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.EditSettings());
    EXPECT_EQ(password.Password, QStringLiteral("4711"));
    EXPECT_FALSE(password.LockAfterPrint);
}

// Nobody was told the shipped password: the first one is chosen without it,
// by the button or by OK alone; after that the current one is needed again.
TEST_F(PasswordSettingsTest, TheFirstPasswordNeedsNoCurrentOne)
{
    // Two ways to confirm times two stored forms gives four rounds. The password is set anew for
    // each round, since the one before has replaced it.
    for (const bool byButton : {true, false}) {
        for (const char *shipped : {"947", ""}) {
            password.Password = QString::fromLatin1(shipped);
            // The empty entry stands for the hashed form: the default must be recognised both as
            // plain text and as a hash.
            if (password.Password.isEmpty())
                password.Password = HashPassword(QStringLiteral("947"));
            ASSERT_TRUE(IsDefaultAppPassword(password));
            boxes.clear();
            WhenOpen([&] {
                EXPECT_TRUE(dialog.FirstPasswordLabel->isVisible());
                EXPECT_EQ(dialog.FirstPasswordLabel->text(), store.GetText(91516));
                EXPECT_FALSE(dialog.CurrentPasswordEdit->isEnabled());
                dialog.NewPasswordEdit->setText(QStringLiteral("sesame"));
                // In the other round OK alone has to take over the new password, without the
                // button having been pressed.
                if (byButton) {
                    dialog.ChangePasswordButton->click();
                    EXPECT_EQ(boxes.count(), 1u);
                }
                dialog.OKButton->click();
            });
            EXPECT_TRUE(dialog.EditSettings());
            EXPECT_FALSE(IsDefaultAppPassword(password));
            EXPECT_TRUE(CheckAppPassword(password, QStringLiteral("sesame")));
            EXPECT_FALSE(CheckAppPassword(password, QStringLiteral("947")));
        }
    }
    // Now the current password is asked again.
    WhenOpen([&] {
        EXPECT_FALSE(dialog.FirstPasswordLabel->isVisible());
        // The shipped password was replaced in the last round, so it is now refused as the current
        // one. OK then keeps the password as it was.
        Change("947", "other");
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Falsches Passwort"));
        dialog.OKButton->click();
    });
    EXPECT_TRUE(dialog.EditSettings());
    EXPECT_TRUE(CheckAppPassword(password, QStringLiteral("sesame")));
}

TEST_F(PasswordSettingsTest, SaveButtonStoresAndWritesEverything)
{
    test::UseProgramLanguage(store, EnglishLanguage);
    WhenOpen([&] {
        EXPECT_TRUE(dialog.CurrentPasswordEdit->text().isEmpty());
        dialog.UseAppPasswordAfterPrintCheckBox->setChecked(true);
        dialog.SaveAsDefaultButton->click();
    });
    // No OK is clicked here: the save button itself ends the dialog with success.
    EXPECT_TRUE(dialog.EditSettings());
    EXPECT_TRUE(password.LockAfterPrint);
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, store.GetText(45120));
    EXPECT_EQ(boxes.last().caption, store.GetText(45121));

    // A refused write is told, not announced as saved.
    save = [] { throw IniWriteError(QStringLiteral("/ro/Ludex.ini")); };
    WhenOpen([&] { dialog.SaveAsDefaultButton->click(); });
    EXPECT_TRUE(dialog.EditSettings());
    // The count rises from 1 to 2, so the error box is the one new box and no message of success
    // came with it. EditSettings still returns true.
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Unable to write to /ro/Ludex.ini"));
    EXPECT_EQ(boxes.last().icon, MessageIcon::Error);
}

} // namespace
} // namespace lx
