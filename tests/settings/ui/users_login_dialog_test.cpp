/*
 * Runs the login window against a small user file and checks three ends: a login by password, a
 * login saved for the next start, and a cancel. The window gets the fixture's user data, so the
 * results show both in users, as the current name and rights, and in the file.
 */
#include "settings/users_login_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/password_hash.h"
#include "settings/program_texts.h"
#include "settings/ui/users_fixture.h"

namespace lx::test {
namespace {

class LoginWindowTest : public UsersFixture {
protected:
    TSelectUserWin window{users, store};

    void SetUp() override
    {
        // The file comes before show(), since the window takes the standard user from it on
        // opening. Joe's password starts as plain text.
        Write("[Settings]\nUserManActive=1\nDefaultUser=Joe\n[AllRights]\n[NoRights]\nImport=1\n"
              "[Joe]\nPassword=secret\nSave=1\n");
        users.Logout();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(LoginWindowTest, OpensWithTheStandardUserAndLogsInWithHisPassword)
{
    EXPECT_EQ(window.Edit1->text(), QStringLiteral("Joe"));
    EXPECT_TRUE(window.Edit2->text().isEmpty());
    EXPECT_EQ(window.Edit2->echoMode(), QLineEdit::Password);

    window.Edit2->setText(QStringLiteral("wrong"));
    window.OKButton->click();
    EXPECT_TRUE(window.isVisible()) << "a wrong password keeps the window open";
    EXPECT_TRUE(users.UserName.isEmpty());

    window.Edit2->setText(QStringLiteral("secret"));
    window.OKButton->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(users.UserName, QStringLiteral("Joe"));
    // The rights come from Joe's own section: Save is set there and Import is not.
    EXPECT_TRUE(users.Save);
    EXPECT_FALSE(users.Import);
    EXPECT_EQ(Read(QStringLiteral("Settings"), "UseSavedPassword"), QStringLiteral("<none>"))
        << "nothing saved unless asked";
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(LoginWindowTest, SavedLoginKeepsTheHash)
{
    window.CheckBox1->click();
    EXPECT_TRUE(window.CheckBox2->isChecked()) << "keeping the password saves the standard user";
    // Typed in lower case: the user is found all the same, and DefaultUser is stored below in the
    // spelling of the file.
    window.Edit1->setText(QStringLiteral("joe"));
    window.Edit2->setText(QStringLiteral("secret"));
    window.OKButton->click();
    ASSERT_FALSE(window.isVisible());
    const QString saved = Read(QStringLiteral("Settings"), "DefaultPassword");
    EXPECT_TRUE(IsPasswordHash(saved));
    // The login has replaced the plain password in Joe's section by a hash, and the saved login
    // holds that same hash.
    EXPECT_EQ(saved, Read(QStringLiteral("Joe"), "Password"));
    EXPECT_EQ(Read(QStringLiteral("Settings"), "DefaultUser"), QStringLiteral("Joe"));
    EXPECT_EQ(Read(QStringLiteral("Settings"), "UseSavedPassword"), QStringLiteral("1"));

    // A second object on the same file plays the next program start.
    TUserData nextStart(path);
    EXPECT_FALSE(nextStart.StartupLogin()) << "no login window at the next start";
    EXPECT_EQ(nextStart.UserName, QStringLiteral("Joe"));
}

TEST_F(LoginWindowTest, CancelWithUserManagementOnLeavesTheNoRightsUser)
{
    // Starting from all rights shows that Escape really takes rights away and does not just leave
    // the current user in place.
    users.LoginAllRights();
    window.Edit2->setText(QStringLiteral("typed"));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(users.UserName, QStringLiteral("NoRights"));
    // Import comes from the NoRights section of the file, so even this user can be granted
    // something.
    EXPECT_TRUE(users.Import);
    EXPECT_FALSE(users.Save);

    window.show();
    EXPECT_TRUE(window.Edit2->text().isEmpty()) << "a typed password is not kept";
}

TEST_F(LoginWindowTest, TranslatedTexts)
{
    UseProgramLanguage(store, EnglishLanguage);
    store.ApplyLanguage();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Select user"));
    EXPECT_EQ(window.Label1->text(), QStringLiteral("User:"));
    EXPECT_EQ(window.Label2->text(), QStringLiteral("Password:"));
    EXPECT_EQ(window.CheckBox1->text(), QStringLiteral("Save password"));
    EXPECT_EQ(window.CheckBox2->text(), QStringLiteral("Save as default"));
    EXPECT_EQ(window.OKButton->text(), QStringLiteral("&OK"));
    EXPECT_EQ(window.CancelButton->text(), QStringLiteral("&Cancel"));
}

} // namespace
} // namespace lx::test
