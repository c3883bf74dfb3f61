/*
 * Carries the record of the program lock between the settings file and memory and checks typed
 * text against it. Loading puts the default in place of an empty password, saving hashes a plain
 * one first, and both the password and the master password are compared through Matches.
 */
#include "settings/app_password.h"

#include "platform/ini_file.h"
#include "platform/password_hash.h"

namespace lx {

namespace {

const QString kSection = QStringLiteral("APW");

bool Matches(const QString &text, const QString &stored)
{
    // The empty test comes first, so VerifyPassword is not asked about a missing value.
    return !stored.isEmpty() && VerifyPassword(text, stored);
}

} // namespace

void LoadAppPassword(const IniFile &ini, TAppPassword &password)
{
    password.LockAfterPrint = ini.ReadBool(kSection, QStringLiteral("AP"), false);
    password.ProtectionOn = ini.ReadBool(kSection, QStringLiteral("AC"), false);
    password.Password = ini.ReadString(kSection, QStringLiteral("VAL"), QString());
    if (password.Password.isEmpty())
        password.Password = QLatin1String(DefaultAppPassword);
    // An empty master password is not replaced here as VAL is; it stays empty and Matches then
    // refuses it.
    password.MasterPassword =
        ini.ReadString(kSection, QStringLiteral("MASTERVAL"), QLatin1String(DefaultMasterPassword));
}

void SaveAppPassword(IniFile &ini, TAppPassword &password)
{
    if (password.Password.isEmpty())
        password.Password = QLatin1String(DefaultAppPassword);
    // A value that is already a hash must pass unchanged: a hash of the hash would no longer match
    // the user's password.
    if (!IsPasswordHash(password.Password))
        password.Password = HashPassword(password.Password);
    ini.BeginUpdate();
    ini.WriteBool(kSection, QStringLiteral("AP"), password.LockAfterPrint);
    ini.WriteBool(kSection, QStringLiteral("AC"), password.ProtectionOn);
    ini.WriteString(kSection, QStringLiteral("VAL"), password.Password);
    ini.EndUpdate();
}

bool CheckAppPassword(const TAppPassword &password, const QString &text)
{
    if (text.isEmpty())
        return false;
    // Both are checked, so the time taken does not tell which one matched.
    const bool own = Matches(text, password.Password);
    const bool master = Matches(text, password.MasterPassword);
    return own || master;
}

bool IsDefaultAppPassword(const TAppPassword &password)
{
    return password.Password.isEmpty() || VerifyPassword(QLatin1String(DefaultAppPassword), password.Password);
}

void EnableAppPassword(TAppPassword &password)
{
    password.ProtectionOn = true;
}

} // namespace lx
