/*
 * Runs the user manager window against a file with a manager, Ann, and an ordinary user, Bob.
 * Selecting a user loads name and rights into the fields, SpeedButton1 stores them and
 * SpeedButton2 deletes the user. Along the way the count of managers in the settings has to follow
 * what is stored, because closing the window without a manager switches user management off.
 * Opening the window needs the right to manage as well.
 */
#include "settings/users_manager_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "platform/password_hash.h"
#include "settings/program_texts.h"
#include "settings/ui/users_fixture.h"

namespace lx::test {
namespace {

class UserManagerTest : public UsersFixture {
protected:
    TUsrManWin window{users, store};

    void SetUp() override
    {
        // The texts are set by hand so that the tests can recognise the boxes by them.
        SetMessageText(263, QStringLiteral("no manager"));
        SetMessageText(264, QStringLiteral("User management"));
        SetMessageText(225, QStringLiteral("no right"));
        // UsersWithManage has to agree with the sections below: Ann is the one manager. NoRights
        // stands between the users to show that the list skips it wherever it is.
        Write("[Settings]\nUserManActive=1\nUsersWithManage=1\n[AllRights]\n"
              "[Ann]\nPassword=a\nManageRights=1\nChangeOwnPassword=1\n[NoRights]\n"
              "[Bob]\nPassword=b\nImport=1\n");
        ASSERT_TRUE(users.LoginUser(QStringLiteral("Ann"), QStringLiteral("a"), true));
    }
    void Open()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The change handler is called explicitly, so the fields are loaded whether or not setting the
    // index triggers it. An unknown name gives index -1, which clears the selection.
    void Select(const QString &name)
    {
        window.ComboBox1->setCurrentIndex(window.ComboBox1->findText(name));
        window.ComboBox1Change();
    }
    QCheckBox *Box(UserRight right) const { return window.RightCheckBox(right); }
    // Read through the settings each time, not from the window, so it counts what was stored.
    int Managers() const { return users.ReadSettings().UsersWithManage; }
};

TEST_F(UserManagerTest, ShowsUsersAndRightsButNeverAPassword)
{
    Open();
    // There is nothing to take back on closing: changes are stored by SpeedButton1 while the
    // window is open.
    EXPECT_FALSE(window.CancelButton->isVisible());
    EXPECT_TRUE(window.CheckBox1->isChecked());
    ASSERT_EQ(window.ComboBox1->count(), 2) << "NoRights among the users is still no user";
    EXPECT_EQ(window.ComboBox1->itemText(0), QStringLiteral("Ann"));
    EXPECT_EQ(window.ComboBox1->itemText(1), QStringLiteral("Bob"));
    EXPECT_EQ(window.ComboBox1->currentText(), QStringLiteral("Ann"));
    EXPECT_EQ(window.Edit1->text(), QStringLiteral("Ann"));
    EXPECT_TRUE(window.Edit3->text().isEmpty());
    EXPECT_TRUE(window.Edit3->isEnabled()) << "Ann may change her own password";
    EXPECT_TRUE(Box(&TUserRights::ManageRights)->isChecked());
    EXPECT_FALSE(Box(&TUserRights::Import)->isChecked());

    Select(QStringLiteral("Bob"));
    EXPECT_EQ(window.Edit1->text(), QStringLiteral("Bob"));
    EXPECT_TRUE(window.Edit3->text().isEmpty());
    EXPECT_FALSE(window.Edit3->isEnabled()) << "not Bob's without ChangeAllPasswords";
    EXPECT_FALSE(window.Edit4->isEnabled());
    EXPECT_TRUE(Box(&TUserRights::Import)->isChecked());
    EXPECT_FALSE(Box(&TUserRights::ManageRights)->isChecked());
}

TEST_F(UserManagerTest, StoringAndDeletingKeepTheManagerCount)
{
    Open();
    Select(QStringLiteral("Bob"));
    Box(&TUserRights::ManageRights)->setChecked(true);
    window.SpeedButton1->click();
    // Bob gains the right, so the count goes from 1 to 2; the second click finds it already stored
    // and must not count him again.
    EXPECT_EQ(Managers(), 2);
    window.SpeedButton1->click();
    EXPECT_EQ(Managers(), 2) << "stored again without a change";
    // The password fields were empty while storing, which leaves the old password valid.
    EXPECT_TRUE(users.LoginUser(QStringLiteral("Bob"), QStringLiteral("b"), false)) << "password kept";

    // Ticking the box and deleting without storing: the file decides.
    Select(QStringLiteral("Ann"));
    Box(&TUserRights::ManageRights)->setChecked(false);
    Select(QStringLiteral("Bob"));
    // Neither unticked box is stored. In the file Bob is still a manager, so deleting him takes
    // the count from 2 to 1; going by the box would leave it at 2.
    Box(&TUserRights::ManageRights)->setChecked(false);
    window.SpeedButton2->click();
    EXPECT_EQ(Managers(), 1);
    EXPECT_FALSE(users.UserExists(QStringLiteral("Bob")));
    EXPECT_EQ(window.ComboBox1->count(), 1);
    EXPECT_TRUE(window.ComboBox1->currentText().isEmpty());
    EXPECT_TRUE(window.Edit1->text().isEmpty());

    // A new user.
    window.Edit1->setText(QStringLiteral("Cleo"));
    // CheckBoxes also contains CheckBox1, which switches user management as a whole and is no
    // right of a user.
    for (QCheckBox *box : window.CheckBoxes)
        if (box != window.CheckBox1)
            box->setChecked(false);
    Box(&TUserRights::Save)->setChecked(true);
    window.SpeedButton1->click();
    EXPECT_EQ(window.ComboBox1->currentText(), QStringLiteral("Cleo"));
    // Comparing the whole set also catches a right left over from the user shown before.
    EXPECT_EQ(users.ReadUserRights(QStringLiteral("Cleo")).value(), [] {
        TUserRights r;
        r.Save = true;
        return r;
    }());
    EXPECT_EQ(Managers(), 1);

    // Reserved and malformed names are not stored.
    for (const char *name : {"AllRights", "Settings", "a[b"}) {
        // AllRights and Settings are sections with a use of their own, and a bracket in a name
        // would garble the section header of an INI file.
        window.Edit1->setText(QLatin1String(name));
        window.SpeedButton1->click();
        EXPECT_EQ(Read(QLatin1String(name), "Save"), QStringLiteral("<none>")) << name;
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(UserManagerTest, ANewPasswordIsStoredAsAHash)
{
    Open();
    // Ann is selected on opening and may change her own password, so both fields accept input.
    window.Edit3->setText(QStringLiteral("new"));
    window.Edit4->setText(QStringLiteral("other"));
    window.SpeedButton1->click();
    EXPECT_TRUE(users.LoginUser(QStringLiteral("Ann"), QStringLiteral("a"), false)) << "differing: nothing stored";

    window.Edit4->setText(QStringLiteral("new"));
    window.SpeedButton1->click();
    const QString stored = Read(QStringLiteral("Ann"), "Password");
    EXPECT_TRUE(IsPasswordHash(stored));
    // The hash cannot be compared with the typed text, so it is verified against it.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("new"), stored));
    EXPECT_TRUE(window.Edit3->text().isEmpty());
}

TEST_F(UserManagerTest, ClosingWithoutAManagerSwitchesManagementOff)
{
    Open();
    // First the harmless case: with Ann still a manager, closing changes nothing and shows no box.
    window.OKButton->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(users.UserManagementActive());
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(users.UserName, QStringLiteral("Ann"));

    Open();
    Box(&TUserRights::ManageRights)->setChecked(false);
    // Stored before closing, since the count of managers follows the file and not the box.
    window.SpeedButton1->click();
    EXPECT_EQ(Managers(), 0);
    // Escape has to run the same check as the OK button.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("no manager"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("User management"));
    EXPECT_EQ(boxes.last().icon, MessageIcon::Error);
    EXPECT_FALSE(users.UserManagementActive());
    // With management off the program goes on as AllRights, which gives Import, a right Ann did
    // not have.
    EXPECT_EQ(users.UserName, QStringLiteral("AllRights"));
    EXPECT_TRUE(users.Import);
}

TEST_F(UserManagerTest, OpenedOnlyWithManageRights)
{
    ASSERT_TRUE(users.LoginUser(QStringLiteral("Bob"), QStringLiteral("b"), true));
    bool opened = false;
    // If the window did open, the call below would block; this timer would then note it and close
    // the window. When opening is refused, opened stays false.
    QTimer::singleShot(0, &window, [&] {
        opened = window.isVisible();
        window.done(QDialog::Rejected);
    });
    EXPECT_FALSE(window.OpenUserManager());
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("no right"));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(UserManagerTest, TranslatedTexts)
{
    UseProgramLanguage(store, EnglishLanguage);
    store.ApplyLanguage();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("User management"));
    EXPECT_EQ(window.Label3->text(), QStringLiteral("New password:"));
    EXPECT_EQ(window.PageControl1->tabText(2), QStringLiteral("Settings"));
    EXPECT_EQ(window.GroupLabels[0]->title(), QStringLiteral("Administration"));
    EXPECT_EQ(window.CheckBox1->text(), QStringLiteral("Activate user management"));
    EXPECT_EQ(Box(&TUserRights::ChangeOwnPassword)->text(), QStringLiteral("Change own password"));
    EXPECT_EQ(Box(&TUserRights::SymbolWizard)->text(), QStringLiteral("Symbols"));
    EXPECT_EQ(window.OKButton->text(), QStringLiteral("&OK"));
    QSet<QString> texts;
    for (QCheckBox *box : window.CheckBoxes)
        texts.insert(box->text());
    // A set drops duplicates, so two boxes sharing a text would leave fewer than 32 entries.
    EXPECT_EQ(texts.size(), 32) << "every box has a text of its own";
}

} // namespace
} // namespace lx::test
