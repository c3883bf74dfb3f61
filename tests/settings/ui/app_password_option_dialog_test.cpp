#include "settings/app_password_option_dialog.h"

#include <QCheckBox>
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

class PasswordSettingsTest : public ::testing::Test {
protected:
    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;
    TAppPassword password{QStringLiteral("TopHillQX"), QStringLiteral("947"), false, false, 122};
    int saves = 0;
    std::function<void()> save = [this] { ++saves; };
    TAppPasswordOptionDlg dialog{password, [this] { save(); }, store};

    ~PasswordSettingsTest() override { ResetMessageTexts(); }

    void WhenOpen(std::function<void()> action)
    {
        QTimer::singleShot(0, &dialog, [this, action] {
            ASSERT_TRUE(dialog.isVisible());
            action();
        });
    }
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
        EXPECT_EQ(dialog.WorkingPassword(), QStringLiteral("947"));

        Change("947", "");
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Neues Passwort"));
        EXPECT_EQ(dialog.WorkingPassword(), QStringLiteral("947")) << "an empty password is refused";

        Change("TopHillQX", "1234");
        ASSERT_EQ(boxes.count(), 3u);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Neues Passwort"));
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Das Passwort wurde geändert")));
        EXPECT_TRUE(IsPasswordHash(dialog.WorkingPassword()));
        EXPECT_TRUE(dialog.CurrentPasswordEdit->text().isEmpty());
        EXPECT_TRUE(dialog.NewPasswordEdit->text().isEmpty());
        dialog.UseAppPasswordCheckBox->setChecked(true);
        dialog.OKButton->click();
    });
    EXPECT_TRUE(dialog.EditSettings());
    EXPECT_TRUE(password.ProtectionOn);
    EXPECT_TRUE(CheckAppPassword(password, QStringLiteral("1234")));
    EXPECT_FALSE(CheckAppPassword(password, QStringLiteral("947")));
    EXPECT_TRUE(CheckAppPassword(password, QStringLiteral("TopHillQX")));
    EXPECT_EQ(password.MasterPassword, QStringLiteral("TopHillQX"));
    EXPECT_EQ(saves, 0) << "OK keeps the settings in the options only";
}

TEST_F(PasswordSettingsTest, CancelKeepsEvenAChangedPassword)
{
    WhenOpen([&] {
        Change("947", "1234");
        dialog.UseAppPasswordAfterPrintCheckBox->setChecked(true);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.EditSettings());
    EXPECT_EQ(password.Password, QStringLiteral("947"));
    EXPECT_FALSE(password.LockAfterPrint);
}

TEST_F(PasswordSettingsTest, SaveButtonStoresAndWritesEverything)
{
    test::UseProgramLanguage(store, EnglishLanguage);
    WhenOpen([&] {
        EXPECT_TRUE(dialog.CurrentPasswordEdit->text().isEmpty());
        dialog.UseAppPasswordAfterPrintCheckBox->setChecked(true);
        dialog.SaveAsDefaultButton->click();
    });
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
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Unable to write to /ro/Ludex.ini"));
    EXPECT_EQ(boxes.last().icon, MessageIcon::Error);
}

} // namespace
} // namespace lx
