/*
 * Keeps user accounts, their rights and the current login, with an ini file as the store: a
 * section is an account unless its name is reserved. Successful logins and Logout end in
 * MakeCurrent, which puts name, stored password and rights into the object; the check functions at
 * the end look only at that state, through the UserData pointer. SaveUserRights and DeleteUser
 * change the file and not that state, so new rights count from the next login. StartupLogin
 * chooses the first state, and FinishUserManagement decides whether management may stay on.
 */
#include "settings/user_data.h"

#include <QDir>

#include <stdexcept>

#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "platform/password_hash.h"
#include "settings/program_option.h"

namespace lx {

// Nothing here creates or deletes the object. While the pointer is null, the check functions
// refuse every right.
TUserData *UserData = nullptr;

namespace {

const QString kSettings = QLatin1String(UserSettingsSection);
const QString kPassword = QStringLiteral("Password");

// One row ties a member of TUserRights to its ini key. Reading, granting and saving all loop over
// this table, so a right without a row would take part in none of them. Renaming a key makes
// existing files look as if it were missing, and for an ordinary account that means the right is
// refused.
constexpr UserRightInfo kRights[] = {
    {&TUserRights::Import, "Import", "CheckBox22", "Import"},
    {&TUserRights::Save, "Save", "CheckBox23", "Speichern"},
    {&TUserRights::TextTabPage1, "TextTabPage1", "CheckBox26", "Texte"},
    {&TUserRights::TextTabPage2, "TextTabPage2", "CheckBox27", "Textlayout"},
    {&TUserRights::TextTabPage3, "TextTabPage3", "CheckBox28", "Gravurparameter"},
    {&TUserRights::TextTabPage4, "TextTabPage4", "CheckBox30", "Effekte"},
    {&TUserRights::Align, "Align", "CheckBox17", "Ausrichten"},
    {&TUserRights::EasyArc, "EasyArc", "CheckBox18", "Text an Kreis"},
    {&TUserRights::Condensing, "Condensing", "CheckBox19", "Condensing"},
    {&TUserRights::Kerning, "Kerning", "CheckBox20", "Kerning"},
    {&TUserRights::EngraveProperties, "EngraveProperties", "CheckBox21", "Gravureigenschaften"},
    {&TUserRights::CutOut, "CutOut", "CheckBox24", "Durchbrüche"},
    {&TUserRights::Fill, "Fill", "CheckBox25", "Füllen"},
    {&TUserRights::MultiPass, "MultiPass", "CheckBox29", "Mehrschrittgravur"},
    {&TUserRights::LayoutWizard, "LayoutWizard", "CheckBox31", "Layout"},
    {&TUserRights::ScaleWizard, "ScaleWizard", "CheckBox32", "Skalen"},
    {&TUserRights::DrillWizard, "DrillWizard", "CheckBox33", "Bohrungen"},
    {&TUserRights::SymbolWizard, "SymbolWizard", "CheckBox34", "Symbole"},
    {&TUserRights::PlateOptions, "PlateOptions", "CheckBox5", "Schild - Optionen"},
    {&TUserRights::DisplayOptions, "DisplayOptions", "CheckBox6", "Anzeige"},
    {&TUserRights::Objects, "Objects", "CheckBox7", "Objekte"},
    {&TUserRights::Editor, "Editor", "CheckBox8", "Editor"},
    {&TUserRights::Machine, "Machine", "CheckBox13", "Maschine"},
    {&TUserRights::Language, "Language", "CheckBox14", "Sprache"},
    {&TUserRights::Directory, "Directory", "CheckBox15", "Verzeichnisse"},
    {&TUserRights::MaterialSelection, "MaterialSelection", "CheckBox10", "Materialauswahl"},
    {&TUserRights::Offset, "Offset", "CheckBox11", "Startpunkt"},
    {&TUserRights::IndividualParameters, "IndividualParameters", "CheckBox12", "Individuelle Parameter"},
    {&TUserRights::ManageRights, "ManageRights", "CheckBox2", "Rechte zuteilen/entfernen"},
    {&TUserRights::ChangeAllPasswords, "ChangeAllPasswords", "CheckBox4", "Alle Kennwörter ändern"},
    {&TUserRights::ChangeOwnPassword, "ChangeOwnPassword", "CheckBox3", "Eigenes Kennwort ändern"},
};
// Stops the build when a row is added or removed without adjusting UserRightCount.
static_assert(std::size(kRights) == UserRightCount);

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The rights of a section; a missing key gives missingKey.
TUserRights ReadRights(const IniFile &ini, const QString &section, bool missingKey)
{
    TUserRights rights;
    for (const UserRightInfo &info : kRights)
        rights.*info.right = ini.ReadBool(section, QLatin1String(info.key), missingKey);
    return rights;
}

} // namespace

TUserRights TUserRights::All(bool granted)
{
    TUserRights rights;
    for (const UserRightInfo &info : kRights)
        rights.*info.right = granted;
    return rights;
}

std::span<const UserRightInfo> UserRightTable()
{
    return kRights;
}

// These names share the file with the accounts as sections, so none of them may be created as a
// user or listed as one.
bool IsReservedUserName(const QString &name)
{
    return SameName(name, kSettings) || SameName(name, QLatin1String(AllRightsUser))
           || SameName(name, QLatin1String(NoRightsUser));
}

bool IsValidUserName(const QString &name)
{
    // The name becomes a section header in the ini file: a bracket or line break would end or
    // split that header, and blanks at the ends are refused rather than trimmed.
    if (name.isEmpty() || name.trimmed() != name || IsReservedUserName(name))
        return false;
    for (QChar c : name)
        if (c == u'[' || c == u']' || c == u'\r' || c == u'\n' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

TUserData::TUserData(QString fileName) : m_fileName(std::move(fileName)) {}

QString TUserData::FileName() const
{
    // Worked out anew on each access: a name given to the constructor wins, otherwise the current
    // SettingsDir counts, so a later change of that folder takes effect.
    if (!m_fileName.isEmpty())
        return m_fileName;
    // Without this test QDir would take the empty folder as the current directory.
    if (SettingsDir.isEmpty())
        return {};
    return FindFileIgnoringCase(QDir(SettingsDir).filePath(QLatin1String(UserFileName)));
}

// ---------------------------------------------------------------------------
// Plain access to the file

QString TUserData::ReadString(const QString &section, const QString &key) const
{
    return IniFile(FileName()).ReadString(section, key, QString());
}

void TUserData::WriteString(const QString &section, const QString &key, const QString &text)
{
    IniFile(FileName()).WriteString(section, key, text);
}

bool TUserData::ReadBool(const QString &section, const QString &key) const
{
    return IniFile(FileName()).ReadBool(section, key, false);
}

void TUserData::WriteBool(const QString &section, const QString &key, bool flag)
{
    IniFile(FileName()).WriteBool(section, key, flag);
}

QStringList TUserData::ReadSectionNames() const
{
    return IniFile(FileName()).ReadSections();
}

QString TUserData::SectionOf(const QString &name) const
{
    if (name.isEmpty())
        return {};
    // Returns the spelling used in the file, so that a login or save under "OPERATOR" reaches an
    // existing section "Operator" and does not start a second one. Reserved sections are found as
    // well; callers that must not touch them test for that themselves.
    for (const QString &section : ReadSectionNames())
        if (SameName(section, name))
            return section;
    return {};
}

bool TUserData::UserExists(const QString &name) const
{
    return !SectionOf(name).isEmpty();
}

QStringList TUserData::UserNames() const
{
    QStringList names;
    for (const QString &section : ReadSectionNames())
        if (!IsReservedUserName(section))
            names.append(section);
    return names;
}

TUserSettings TUserData::ReadSettings() const
{
    const IniReadSession session;
    const IniFile ini(FileName());
    TUserSettings s;
    s.UserManActive = ini.ReadBool(kSettings, QStringLiteral("UserManActive"), false);
    s.UsersWithManage = ini.ReadInteger(kSettings, QStringLiteral("UsersWithManage"), 0);
    s.DefaultUser = ini.ReadString(kSettings, QStringLiteral("DefaultUser"), QString());
    s.DefaultPassword = ini.ReadString(kSettings, QStringLiteral("DefaultPassword"), QString());
    s.UseSavedPassword = ini.ReadBool(kSettings, QStringLiteral("UseSavedPassword"), false);
    return s;
}

bool TUserData::UserManagementActive() const
{
    return ReadSettings().UserManActive;
}

std::optional<TUserRights> TUserData::ReadUserRights(const QString &name) const
{
    const IniReadSession session; // one comparison with the disk for all the rights
    const IniFile ini(FileName());
    // Tested before the section is looked up, because this template need not exist in the file:
    // without it every key is missing and every right is granted. The result therefore always
    // holds a value for this name.
    if (SameName(name, QLatin1String(AllRightsUser))) {
        // The template of a program without user management: what it does
        // not say is granted.
        return ReadRights(ini, QLatin1String(AllRightsUser), true);
    }
    // For any other name a missing key refuses the right. NoRightsUser is read this way too, if it
    // has a section; the settings section is no account and gives nothing.
    const QString section = SectionOf(name);
    if (section.isEmpty() || SameName(section, kSettings))
        return std::nullopt;
    return ReadRights(ini, section, false);
}

// ---------------------------------------------------------------------------
// Logins

void TUserData::MakeCurrent(const QString &name, const QString &storedPassword, const TUserRights &rights)
{
    UserName = name;
    Password = storedPassword;
    // Assigns only the rights part of the object, which the member pointers in CheckUserRight
    // read. The password is kept in the form the file holds, since SaveDefaultLogin copies it and
    // StartupLogin compares it with the file.
    static_cast<TUserRights &>(*this) = rights;
}

void TUserData::Logout()
{
    MakeCurrent(QString(), QString(), TUserRights::All(false));
}

// Checks the password against the file and, with makeCurrent false, leaves the current login
// alone; StartupLogin uses that to test a saved password. A password still stored as plain text is
// turned into a hash on the way, so even a mere test may write to the file.
bool TUserData::LoginUser(const QString &name, const QString &password, bool makeCurrent)
{
    // AllRights is no account: it is the state without user management.
    if (SameName(name, kSettings) || SameName(name, QLatin1String(AllRightsUser)))
        return false;
    const QString section = SectionOf(name);
    if (section.isEmpty())
        return false;
    QString stored = ReadString(section, kPassword);
    if (!VerifyPassword(password, stored))
        return false;
    if (!stored.isEmpty() && !IsPasswordHash(stored)) {
        const QString hash = HashPassword(password);
        try {
            WriteString(section, kPassword, hash);
            // Taken over only once the write has succeeded, so that Password matches what the file
            // really contains.
            stored = hash;
        } catch (const IniWriteError &) {
            // The login stands; the hash replaces the plain text next time.
        }
    }
    // Passes section, not name, so UserName takes the spelling of the file.
    if (makeCurrent)
        MakeCurrent(section, stored, *ReadUserRights(section));
    return true;
}

void TUserData::LoginAllRights()
{
    MakeCurrent(QLatin1String(AllRightsUser), QString(), *ReadUserRights(QLatin1String(AllRightsUser)));
}

void TUserData::LoginNoRights()
{
    // A NoRights section that accepts an empty password can still grant single rights through its
    // keys; otherwise Logout leaves every right off.
    if (!LoginUser(QLatin1String(NoRightsUser), QString(), true))
        Logout();
}

// Returns false when a login is already in place, either AllRights or the saved user, and true
// when nobody is logged in yet.
bool TUserData::StartupLogin()
{
    const TUserSettings settings = ReadSettings();
    if (!settings.UserManActive) {
        LoginAllRights();
        return false;
    }
    // Comes before the checks below, so that each of their early returns leaves no name and no
    // rights behind.
    Logout();
    if (!settings.UseSavedPassword)
        return true;

    const QString section = SectionOf(settings.DefaultUser);
    if (section.isEmpty() || IsReservedUserName(section))
        return true;
    QString stored = ReadString(section, kPassword);
    const QString saved = settings.DefaultPassword;
    bool ok = false;
    // Compares the two stored forms directly, without hashing. An account without a password also
    // comes here: SaveDefaultLogin saves an empty string for it.
    if (IsPasswordHash(saved) || stored.isEmpty()) {
        // The saved login holds the user's hash: it stands while he keeps his password.
        ok = SameSecret(saved, stored);
    } else if (LoginUser(section, saved, false)) {
        // A password saved in the clear by an older version: it is replaced
        // by the user's hash.
        stored = ReadString(section, kPassword);
        ok = true;
        // A failed write does not undo the login; the old value stays in the file and is converted
        // at a later start.
        try {
            WriteString(kSettings, QStringLiteral("DefaultPassword"), stored);
        } catch (const IniWriteError &) {
        }
    }
    if (!ok)
        return true;
    MakeCurrent(section, stored, *ReadUserRights(section));
    return false;
}

void TUserData::SaveDefaultLogin(const QString &name, bool useSavedPassword)
{
    IniFile ini(FileName());
    ini.BeginUpdate();
    ini.WriteString(kSettings, QStringLiteral("DefaultUser"), name);
    // Password belongs to the current login, so it can be saved only for that user. Logged in as
    // "Operator", saving "operator" keeps the stored hash, while saving another name writes an
    // empty password.
    ini.WriteString(kSettings, QStringLiteral("DefaultPassword"),
                    useSavedPassword && SameName(name, UserName) ? Password : QString());
    ini.WriteBool(kSettings, QStringLiteral("UseSavedPassword"), useSavedPassword);
    ini.EndUpdate();
}

// ---------------------------------------------------------------------------
// The user manager's work

int TUserData::CountManagingUsers() const
{
    const IniFile ini(FileName());
    int count = 0;
    // UserNames leaves out the reserved sections, so a ManageRights key in AllRights or NoRights
    // does not count as a manager.
    for (const QString &name : UserNames())
        if (ini.ReadBool(name, QStringLiteral("ManageRights"), false))
            ++count;
    return count;
}

void TUserData::WriteManagingUserCount()
{
    IniFile(FileName()).WriteInteger(kSettings, QStringLiteral("UsersWithManage"), CountManagingUsers());
}

void TUserData::SaveUserRights(const QString &name, const TUserRights &rights,
                               const std::optional<QString> &newPassword)
{
    // Thrown before anything is written, so a refused name leaves the file as it was.
    if (!IsValidUserName(name))
        throw std::invalid_argument("not a valid user name");
    QString section = SectionOf(name);
    if (section.isEmpty())
        section = name;
    IniFile ini(FileName());
    ini.BeginUpdate();
    // Three cases: no value keeps the stored password, an empty one removes it, and any other is
    // stored as a hash. A new account saved without a value gets an empty Password key.
    if (newPassword)
        ini.WriteString(section, kPassword, newPassword->isEmpty() ? QString() : HashPassword(*newPassword));
    else if (!ini.ValueExists(section, kPassword))
        ini.WriteString(section, kPassword, QString());
    for (const UserRightInfo &info : kRights)
        ini.WriteBool(section, QLatin1String(info.key), rights.*info.right);
    ini.EndUpdate();
    // Must follow EndUpdate: the count is read through IniFile objects of its own, and the rights
    // just written have to be in it.
    WriteManagingUserCount();
}

void TUserData::DeleteUser(const QString &name)
{
    const QString section = SectionOf(name);
    if (section.isEmpty())
        return;
    IniFile(FileName()).EraseSection(section);
    WriteManagingUserCount();
}

// Management may stay on only while some user holds ManageRights; otherwise nobody could assign
// rights again. With two users and neither a manager, a call with true counts 0, logs in
// AllRights, stores false, clears the default login, shows the error and returns false.
bool TUserData::FinishUserManagement(bool managementOn)
{
    WriteManagingUserCount();
    // Counts the accounts afresh and does not rely on the stored UsersWithManage. In this branch
    // the current login stays as it is.
    if (CountManagingUsers() > 0) {
        WriteBool(kSettings, QStringLiteral("UserManActive"), managementOn);
        return managementOn;
    }
    LoginAllRights();
    IniFile ini(FileName());
    ini.BeginUpdate();
    ini.WriteBool(kSettings, QStringLiteral("UserManActive"), false);
    if (managementOn) {
        ini.WriteString(kSettings, QStringLiteral("DefaultUser"), QString());
        ini.WriteString(kSettings, QStringLiteral("DefaultPassword"), QString());
    }
    ini.EndUpdate();
    if (managementOn)
        ShowMessage({MessageText(263), MessageText(264), MessageIcon::Error, MessageButton::Ok});
    return false;
}

// ---------------------------------------------------------------------------

void ShowNoRightMessage()
{
    ShowError(MessageText(225));
}

bool CheckUserRight(UserRight right)
{
    // A refusal opens a message box, so this is a test for the moment a command runs, not for
    // quiet queries.
    if (UserData && (*UserData).*right)
        return true;
    ShowNoRightMessage();
    return false;
}

bool CheckAnyUserRight(std::initializer_list<UserRight> rights)
{
    // One granted right is enough, and a refusal shows a single message however many were asked
    // for. An empty list is refused.
    if (UserData)
        for (UserRight right : rights)
            if ((*UserData).*right)
                return true;
    ShowNoRightMessage();
    return false;
}

} // namespace lx
