#pragma once
// The job lock of "Passwortschutz": a working copy of the job's three lock
// fields that the dialog edits and writes back only when it closes by a button.
// The lock keeps a finished job from being changed by accident; it does not
// protect the file.
#include <QString>

#include <cstdint>

namespace lx {

class TBMJob;

struct TJobPasswordState {
    std::uint8_t Locked = 0; // the job's PasswordProtected
    QString Password;
    std::int32_t Level = 0; // 0 standard, 1 print only

    static TJobPasswordState FromJob(const TBMJob &job);
    void StoreInto(TBMJob &job) const;
};

// What the dialog shows for a lock state (ShowLockState).
struct TJobLockDisplay {
    bool Changed = false;        // false for a lock value other than 0 and 1
    bool Locked = false;
    bool SettingsPageVisible = false;
    bool PasswordFieldVisible = false;
};
TJobLockDisplay LockDisplay(const TJobPasswordState &state);

enum class LockButtonResult { Locked, Unlocked, WrongPassword };
// Locks a free job (no password asked, also an empty one), or unlocks it when
// typed equals the password exactly (case counts).
LockButtonResult ProcessPWButtonClick(TJobPasswordState &state, const QString &typed);

// The new password when both fields are equal; false leaves the state.
bool ChangePasswordButtonClick(TJobPasswordState &state, const QString &newPassword, const QString &confirmation);

} // namespace lx
