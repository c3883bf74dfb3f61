#pragma once
// The lock of the running program (not the user rights).
#include <QString>
#include <cstdint>

namespace lx {

class IniFile;

struct TAppPassword {
    // APW MASTERVAL: plain or hashed; only a hand edit of the settings file
    // changes it, the program never writes it.
    QString MasterPassword;
    // APW VAL: the hash the program writes; a plain value (older file, or
    // the default) until the next save replaces it by its hash.
    QString Password;
    bool ProtectionOn = false;   // APW AC
    bool LockAfterPrint = false; // APW AP
    std::uint8_t LockKey = 0;    // virtual-key code of the lock key (with Shift)

    bool operator==(const TAppPassword &) const = default;
};

// Defaults of the settings file: APW VAL (also for an empty value) and APW MASTERVAL.
inline constexpr const char *DefaultAppPassword = "947";
inline constexpr const char *DefaultMasterPassword = "TopHillQX";

// Reads APW AP, AC, VAL and MASTERVAL.
void LoadAppPassword(const IniFile &ini, TAppPassword &password);
// Writes APW AP, AC and VAL (never MASTERVAL). A plain password is replaced
// by its hash first, in the record as well. Throws IniWriteError.
void SaveAppPassword(IniFile &ini, TAppPassword &password);

// True when text is the password or the master password. An empty text, and
// an empty stored value, never match.
bool CheckAppPassword(const TAppPassword &password, const QString &text);
// True while the password is still the shipped default ("947", plain or
// hashed): nobody chose it, so locking with it would shut the user out.
bool IsDefaultAppPassword(const TAppPassword &password);
// Protection on (the lock key and the lock button).
void EnableAppPassword(TAppPassword &password);

} // namespace lx
