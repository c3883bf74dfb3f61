/*
 * Runs the user store against real ini files in a temporary folder: the tests write a file, log
 * users in, save or delete them, then compare the current name, the rights and the stored keys. A
 * scripted notifier collects the message boxes, so refusals can be counted and their texts
 * compared. Message texts and the UserData pointer are shared by the whole process, so the fixture
 * resets both after its tests. The last test needs no fixture and checks the table of rights
 * itself.
 */
#include "settings/user_data.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/password_hash.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

using test::ScriptedNotifier;

class UserDataTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declaration order matters here: the path is built from dir and the store from the path. On
    // destruction the store goes first and the folder last.
    QString path = dir.filePath(QStringLiteral("UsrMan.ini"));
    TUserData users{path};
    ScriptedNotifier boxes;

    void SetUp() override
    {
        // Each number gets a text of its own, so comparing a box's text or caption also shows
        // which message was chosen.
        SetMessageText(225, QStringLiteral("no right"));
        SetMessageText(263, QStringLiteral("no manager"));
        SetMessageText(264, QStringLiteral("User management"));
        SetMessageText(51, QStringLiteral("Ludex"));
    }
    void TearDown() override
    {
        ResetMessageTexts();
        // The gate test points this at the fixture's own store, which is about to be destroyed;
        // left set, it would dangle into the next test.
        UserData = nullptr;
    }

    // Replaces the whole file. The QFile closes at the end of the scope, so the text is on disk
    // before the store reads it. A failed ASSERT leaves only this helper, not the calling test.
    void Write(const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QString Read(const char *section, const char *key) const
    {
        return IniFile(path).ReadString(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
    }
    // Starts from default rights and sets the listed fields through member pointers. Comparing
    // against the complete result also catches a right that was granted by mistake.
    static TUserRights Only(std::initializer_list<UserRight> granted)
    {
        TUserRights rights;
        for (UserRight r : granted)
            rights.*r = true;
        return rights;
    }
    // The store is itself a TUserRights, so this reference lets a test compare just its rights,
    // apart from name and password.
    const TUserRights &Current() const { return users; }
};

TEST_F(UserDataTest, StartupLoginFollowsTheFile)
{
    struct Case {
        const char *what;
        QByteArray file;
        bool windowShown;
        QString user;
        TUserRights rights;
    };
    // In [AllRights] a missing key stays granted, so the lone Save=0 takes away just that right.
    // For a named user it is the reverse: missing keys grant nothing.
    TUserRights allButSave = TUserRights::All(true);
    allButSave.Save = false;
    // With management off the start logs in as AllRights. With it on, the window is avoided only
    // by a saved login that names a user with a section. In the last case "joe" finds [Joe],
    // UserName takes the section's spelling, and the order of the sections plays no part.
    const Case cases[] = {
        {"no file", {}, false, "AllRights", TUserRights::All(true)},
        {"management off, AllRights lacks keys", "[Settings]\nUserManActive=0\n[AllRights]\nSave=0\n", false,
         "AllRights", allButSave},
        {"management on, nothing saved", "[Settings]\nUserManActive=1\n[AllRights]\n[NoRights]\n[Joe]\nPassword=\n",
         true, "", TUserRights()},
        {"saved login of a user without a section",
         "[Settings]\nUserManActive=1\nUseSavedPassword=1\nDefaultUser=Ghost\nDefaultPassword=\n", true, "",
         TUserRights()},
        {"saved login of AllRights is no login",
         "[Settings]\nUserManActive=1\nUseSavedPassword=1\nDefaultUser=AllRights\nDefaultPassword=\n", true, "",
         TUserRights()},
        {"sections in another order",
         "[Joe]\nPassword=\nImport=1\n[NoRights]\n[Settings]\nUseSavedPassword=1\nDefaultUser=joe\n"
         "DefaultPassword=\nUserManActive=1\n[AllRights]\n",
         false, "Joe", Only({&TUserRights::Import})},
    };
    for (const Case &c : cases) {
        Write(c.file);
        // Being logged in as AllRights first makes the cases that expect no rights show that
        // StartupLogin takes rights away.
        users.LoginAllRights(); // whatever was logged in before
        EXPECT_EQ(users.StartupLogin(), c.windowShown) << c.what;
        EXPECT_EQ(users.UserName, c.user) << c.what;
        EXPECT_TRUE(Current() == c.rights) << c.what;
    }
    // A saved login that fails leads to the login window without a message box.
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(UserDataTest, NamedUsersNeedTheirSectionPasswordAndKeys)
{
    Write("[Settings]\nUserManActive=1\n[AllRights]\n[NoRights]\n"
          "[Joe]\nPassword=secret\nImport=1\nSave=0\nManageRights=1\n[Ann]\nPassword=\n");
    users.Logout();
    // Passwords are compared with case, names without: "Secret" fails against "secret" here, while
    // "joe" finds [Joe] below.
    EXPECT_FALSE(users.LoginUser(QStringLiteral("Joe"), QStringLiteral("Secret"), true));
    EXPECT_FALSE(users.LoginUser(QStringLiteral("Ghost"), QString(), true)) << "no section, no login";
    EXPECT_FALSE(users.LoginUser(QStringLiteral("AllRights"), QString(), true)) << "no account";
    // Settings is a section of the file, but having a section does not make it an account.
    EXPECT_FALSE(users.LoginUser(QStringLiteral("Settings"), QString(), true));
    EXPECT_FALSE(users.LoginUser(QStringLiteral("Ann"), QStringLiteral("x"), true));
    // The five refused logins must leave the state after Logout as it was.
    EXPECT_TRUE(users.UserName.isEmpty());
    EXPECT_TRUE(Current() == TUserRights());

    ASSERT_TRUE(users.LoginUser(QStringLiteral("joe"), QStringLiteral("secret"), true));
    EXPECT_EQ(users.UserName, QStringLiteral("Joe"));
    EXPECT_TRUE(Current() == Only({&TUserRights::Import, &TUserRights::ManageRights}))
        << "missing keys grant nothing";

    // The plain password was replaced by its hash at that login.
    const QString stored = Read("Joe", "Password");
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_EQ(users.Password, stored);
    // The file now holds a hash, so this login passes only if the typed password is checked
    // against that hash instead of being compared as text.
    EXPECT_TRUE(users.LoginUser(QStringLiteral("Joe"), QStringLiteral("secret"), false));
    // StartupLogin does accept this same value from DefaultPassword, as the saved-login test
    // shows; a typed login must not.
    EXPECT_FALSE(users.LoginUser(QStringLiteral("Joe"), stored, false)) << "the hash is no password";

    ASSERT_TRUE(users.LoginUser(QStringLiteral("Ann"), QString(), true));
    EXPECT_TRUE(Current() == TUserRights());
    // An empty password is not replaced by a hash; the key stays empty.
    EXPECT_EQ(Read("Ann", "Password"), QString());
}

TEST_F(UserDataTest, SavedLoginKeepsTheHashAndEndsWithAPasswordChange)
{
    // An older file with the password saved in the clear.
    Write("[Settings]\nUserManActive=1\nUseSavedPassword=1\nDefaultUser=Joe\nDefaultPassword=secret\n"
          "[AllRights]\n[NoRights]\n[Joe]\nPassword=secret\nSave=1\n");
    // One start converts both plain copies, the user's and the saved one, and they must end up as
    // the same hash, or the next start would fail to match them.
    EXPECT_FALSE(users.StartupLogin());
    EXPECT_EQ(users.UserName, QStringLiteral("Joe"));
    EXPECT_TRUE(users.Save);
    const QString hash = Read("Joe", "Password");
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_EQ(Read("Settings", "DefaultPassword"), hash);

    // A second store on the same path stands for the next program start and knows only what the
    // first one wrote.
    TUserData next(path);
    EXPECT_FALSE(next.StartupLogin());
    EXPECT_EQ(next.UserName, QStringLiteral("Joe"));

    // After a password change the saved hash no longer logs in.
    users.SaveUserRights(QStringLiteral("Joe"), Only({&TUserRights::Save}), QStringLiteral("new"));
    TUserData after(path);
    EXPECT_TRUE(after.StartupLogin());
    EXPECT_TRUE(after.UserName.isEmpty());

    // Saving the login again stores the new hash, never the password.
    ASSERT_TRUE(after.LoginUser(QStringLiteral("Joe"), QStringLiteral("new"), true));
    // SaveDefaultLogin is given no password, only a name and a switch, so what it stores has to
    // come from the login or the file.
    after.SaveDefaultLogin(after.UserName, true);
    EXPECT_EQ(Read("Settings", "DefaultPassword"), Read("Joe", "Password"));
    after.SaveDefaultLogin(after.UserName, false);
    EXPECT_EQ(Read("Settings", "DefaultPassword"), QString());
    EXPECT_EQ(Read("Settings", "UseSavedPassword"), QStringLiteral("0"));
}

TEST_F(UserDataTest, CancelledLoginLeavesNoRightsUnlessNoRightsGrantsThem)
{
    struct Case {
        QByteArray noRights;
        QString user;
        TUserRights rights;
    };
    // Without a [NoRights] section nobody is logged in. With one, its keys count: Import=1 gives
    // the user NoRights just that right. A password on the section blocks this, since none is
    // entered here, and Import is then not granted either.
    const Case cases[] = {
        {"", "", TUserRights()},
        {"[NoRights]\nImport=1\n", "NoRights", Only({&TUserRights::Import})},
        {"[NoRights]\nPassword=x\nImport=1\n", "", TUserRights()},
    };
    for (const Case &c : cases) {
        Write("[Settings]\nUserManActive=1\n[AllRights]\n" + c.noRights);
        users.LoginAllRights();
        users.LoginNoRights();
        EXPECT_EQ(users.UserName, c.user) << c.noRights.constData();
        EXPECT_TRUE(Current() == c.rights) << c.noRights.constData();
    }
}

TEST_F(UserDataTest, ManagingUsersAreCountedFromTheFile)
{
    // The stored count of 7 is wrong on purpose: the first save must replace it with a fresh
    // count. The expected values then run 1, 2, 2, 1, 1, 0.
    Write("[Settings]\nUserManActive=0\nUsersWithManage=7\n[AllRights]\nManageRights=1\n[NoRights]\n");
    const TUserRights manager = Only({&TUserRights::ManageRights});
    users.SaveUserRights(QStringLiteral("Ann"), manager, QStringLiteral("a"));
    EXPECT_EQ(users.ReadSettings().UsersWithManage, 1) << "AllRights is no user";
    users.SaveUserRights(QStringLiteral("Bob"), manager, std::nullopt);
    EXPECT_EQ(users.ReadSettings().UsersWithManage, 2);
    users.SaveUserRights(QStringLiteral("Bob"), manager, std::nullopt);
    EXPECT_EQ(users.ReadSettings().UsersWithManage, 2) << "storing again changes nothing";
    // "bob" changes the existing [Bob] and adds no second section, so the names stay Ann and Bob
    // while the count drops from 2 to 1.
    users.SaveUserRights(QStringLiteral("bob"), TUserRights(), std::nullopt);
    EXPECT_EQ(users.ReadSettings().UsersWithManage, 1);
    EXPECT_EQ(users.UserNames(), QStringList({"Ann", "Bob"}));
    EXPECT_EQ(Read("Bob", "Password"), QString()) << "a new user without a password";

    users.DeleteUser(QStringLiteral("Bob"));
    EXPECT_EQ(users.ReadSettings().UsersWithManage, 1) << "deleting a user without the right";
    users.DeleteUser(QStringLiteral("ANN"));
    EXPECT_EQ(users.ReadSettings().UsersWithManage, 0);
    EXPECT_TRUE(users.UserNames().isEmpty());

    // The refused names are empty, start with a blank, match one of the fixed sections in any
    // case, or hold a character that would break a section header: "]" ends it early and a line
    // break splits it.
    for (const char *bad : {"", " Ann", "AllRights", "noRights", "Settings", "a]b", "a\nb"})
        EXPECT_THROW(users.SaveUserRights(QString::fromUtf8(bad), manager, std::nullopt), std::invalid_argument)
            << bad;
}

TEST_F(UserDataTest, ManagementStaysOnOnlyWithAManager)
{
    Write("[Settings]\nUserManActive=1\nDefaultUser=Ann\nDefaultPassword=x\n[AllRights]\n[NoRights]\n"
          "[Ann]\nPassword=\nManageRights=0\n");
    users.Logout();
    // Ann lacks ManageRights, so management cannot stay on. The call then shows one error box,
    // switches management off, empties the saved login and logs in as AllRights.
    EXPECT_FALSE(users.FinishUserManagement(true));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("no manager"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("User management"));
    EXPECT_EQ(boxes.last().icon, MessageIcon::Error);
    EXPECT_FALSE(users.UserManagementActive());
    EXPECT_EQ(Read("Settings", "DefaultUser"), QString());
    EXPECT_EQ(Read("Settings", "DefaultPassword"), QString());
    EXPECT_EQ(users.UserName, QStringLiteral("AllRights"));
    EXPECT_TRUE(Current() == TUserRights::All(true));

    // The result tells whether management is on afterwards, so a requested switch-off also returns
    // false, but without a box.
    EXPECT_FALSE(users.FinishUserManagement(false));
    EXPECT_EQ(boxes.count(), 1u) << "switched off: nothing to tell";

    users.SaveUserRights(QStringLiteral("Ann"), Only({&TUserRights::ManageRights}), std::nullopt);
    EXPECT_TRUE(users.FinishUserManagement(true));
    EXPECT_TRUE(users.UserManagementActive());
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(UserDataTest, CommandsCheckTheRightThroughOneGate)
{
    EXPECT_FALSE(CheckUserRight(&TUserRights::Save)) << "nobody logged in without a store";
    UserData = &users;
    users.Logout();
    // Set on the object only and never written to the file: the gate reads the store's current
    // fields.
    users.Import = true;
    EXPECT_TRUE(CheckUserRight(&TUserRights::Import));
    // This one box comes from the check made without a store; the granted check added none.
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_FALSE(CheckUserRight(&TUserRights::Save));
    EXPECT_FALSE(CheckAnyUserRight({&TUserRights::TextTabPage1, &TUserRights::TextTabPage4}));
    users.TextTabPage4 = true;
    EXPECT_TRUE(CheckAnyUserRight({&TUserRights::TextTabPage1, &TUserRights::TextTabPage4}));
    // A refused check of several rights shows one box, not one per right: no store, Save and the
    // pair of tab pages make 3.
    ASSERT_EQ(boxes.count(), 3u);
    for (const MessageBoxRequest &box : boxes.boxes()) {
        EXPECT_EQ(box.text, QStringLiteral("no right"));
        EXPECT_EQ(box.caption, QStringLiteral("Ludex"));
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_EQ(box.buttons, MessageButtons(MessageButton::Ok));
    }
}

TEST(UserRightTable, KeysBoxesAndFieldsAreDistinct)
{
    QSet<QString> keys;
    QSet<QString> boxes;
    for (const UserRightInfo &info : UserRightTable()) {
        // Lowered, so two keys that differ only in case would count as one and fail the size check
        // below.
        keys.insert(QString::fromLatin1(info.key).toLower());
        boxes.insert(QLatin1String(info.checkBox));
        TUserRights only;
        only.*info.right = true;
        int set = 0;
        // One right is set through one row and read back through all rows. If two rows pointed to
        // the same field, the sum would be 2.
        for (const UserRightInfo &other : UserRightTable())
            set += only.*other.right ? 1 : 0;
        EXPECT_EQ(set, 1) << info.key;
    }
    // A repeated key or a missing row makes the set smaller than UserRightCount.
    EXPECT_EQ(keys.size(), UserRightCount);
    EXPECT_EQ(boxes.size(), UserRightCount);
    EXPECT_FALSE(boxes.contains(QStringLiteral("CheckBox1")));
}

} // namespace
} // namespace lx
