#pragma once
// Users and their rights, kept in "UsrMan.ini" in the settings folder.
//
// Section Settings holds the switches of user management; section AllRights
// is the user of a program without user management (a missing section or
// key grants the right); NoRights is the user of a cancelled login. Every
// other section is a user: key Password and one key per right. For a named
// user a missing right key grants nothing and a name without a section does
// not log in.
//
// Passwords are stored as salted hashes (platform/password_hash.h). A plain
// password from an older file still logs in once and is replaced by its hash
// at that login. The saved login keeps the user's hash, never his password.
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <span>

namespace lx {

// The right flags, in file order.
struct TUserRights {
    bool Import = false;
    bool Save = false;
    bool TextTabPage1 = false;
    bool TextTabPage2 = false;
    bool TextTabPage3 = false;
    bool TextTabPage4 = false;
    bool Align = false;
    bool EasyArc = false;
    bool Condensing = false;
    bool Kerning = false;
    bool EngraveProperties = false;
    bool CutOut = false;
    bool Fill = false;
    bool MultiPass = false;
    bool LayoutWizard = false;
    bool ScaleWizard = false;
    bool DrillWizard = false;
    bool SymbolWizard = false;
    bool PlateOptions = false;
    bool DisplayOptions = false;
    bool Objects = false;
    bool Editor = false;
    bool Machine = false;
    bool Language = false;
    bool Directory = false;
    bool MaterialSelection = false;
    bool Offset = false;
    bool IndividualParameters = false;
    bool ManageRights = false;
    bool ChangeAllPasswords = false;
    bool ChangeOwnPassword = false;

    static TUserRights All(bool granted);
    bool operator==(const TUserRights &) const = default;
};

using UserRight = bool TUserRights::*;

struct UserRightInfo {
    UserRight right;
    const char *key;      // key in UsrMan.ini
    const char *checkBox; // check box of the user manager
    const char *caption;  // its built-in German caption
};

inline constexpr int UserRightCount = 31;
// Every right in file order.
std::span<const UserRightInfo> UserRightTable();

// Sections of UsrMan.ini that are no users.
inline constexpr const char *UserSettingsSection = "Settings";
inline constexpr const char *AllRightsUser = "AllRights";
inline constexpr const char *NoRightsUser = "NoRights";
inline constexpr const char *UserFileName = "UsrMan.ini";
// True for Settings, AllRights and NoRights (without regard to case).
bool IsReservedUserName(const QString &name);
// A name the user manager can store: not empty, not reserved, no blanks
// around it and nothing that breaks a section line ("[", "]", line breaks).
bool IsValidUserName(const QString &name);

// Section Settings.
struct TUserSettings {
    bool UserManActive = false;
    int UsersWithManage = 0;
    QString DefaultUser;
    QString DefaultPassword; // the user's hash for the saved login
    bool UseSavedPassword = false;
};

class TUserData : public TUserRights {
public:
    // fileName empty: UsrMan.ini in SettingsDir, looked up at each operation.
    explicit TUserData(QString fileName = {});

    QString UserName;
    // The stored hash of the logged-in user (never the password he typed).
    QString Password;

    QString FileName() const;

    // The user name and his password. On success, and when makeCurrent,
    // he becomes the logged-in user with his rights. A plain stored password
    // is replaced by its hash. A wrong password or an unknown user changes
    // nothing. AllRights logs in whatever its file holds (missing: every right).
    bool LoginUser(const QString &name, const QString &password, bool makeCurrent);
    // The user of a program without user management.
    void LoginAllRights();
    // The user of a cancelled login: NoRights when its section lets him in
    // without a password, otherwise nobody, without rights.
    void LoginNoRights();
    // Nobody, no rights.
    void Logout();
    // Start-up: AllRights with user management off, else the saved login
    // when it is on and still valid. True when the login window must be shown.
    bool StartupLogin();
    // Saves name and his stored hash as the saved login (DefaultUser,
    // DefaultPassword) with UseSavedPassword.
    void SaveDefaultLogin(const QString &name, bool useSavedPassword);

    // The rights of a user as stored; nothing for a named user without a section.
    std::optional<TUserRights> ReadUserRights(const QString &name) const;
    // Writes the user's section with his rights; newPassword, when given,
    // replaces his password by its hash (an empty one leaves him without a
    // password). Recounts UsersWithManage. Throws IniWriteError, and
    // std::invalid_argument for a name that is not IsValidUserName.
    void SaveUserRights(const QString &name, const TUserRights &rights, const std::optional<QString> &newPassword);
    // Erases the user's section and recounts UsersWithManage.
    void DeleteUser(const QString &name);
    bool UserExists(const QString &name) const;
    // The users (every section but Settings, AllRights and NoRights) in file order.
    QStringList UserNames() const;
    // Users that hold ManageRights.
    int CountManagingUsers() const;

    TUserSettings ReadSettings() const;
    bool UserManagementActive() const;

    // Closing the user manager with user management switched on or off.
    // Keeps it on only while a user holds ManageRights; otherwise logs in
    // AllRights, switches it off, clears the saved login and, when it was
    // asked for, shows box 263 titled 264. Returns whether it is on.
    bool FinishUserManagement(bool managementOn);

    QString ReadString(const QString &section, const QString &key) const;
    void WriteString(const QString &section, const QString &key, const QString &text);
    bool ReadBool(const QString &section, const QString &key) const;
    void WriteBool(const QString &section, const QString &key, bool flag);
    QStringList ReadSectionNames() const;

private:
    void MakeCurrent(const QString &name, const QString &storedPassword, const TUserRights &rights);
    // The section's own spelling of name; empty when there is none.
    QString SectionOf(const QString &name) const;
    void WriteManagingUserCount();

    QString m_fileName;
};

// The store of the program, made with the main window (nullptr before).
extern TUserData *UserData;

// The gate of every command that needs a right: true when the logged-in
// user holds it; otherwise the no-right box (message text 225, error icon)
// and false. Without a store nobody is logged in.
bool CheckUserRight(UserRight right);
// The same for commands that need any one of several rights (the text editor).
bool CheckAnyUserRight(std::initializer_list<UserRight> rights);
// The no-right box alone.
void ShowNoRightMessage();

} // namespace lx
