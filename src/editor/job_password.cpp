/*
 * Carries the lock between a job and its working copy and holds the decisions behind the dialog's
 * buttons, free of any widgets. The button functions change only the state passed in; a job
 * changes when StoreInto is called.
 */
#include "editor/job_password.h"

#include "model/bm_job.h"

namespace lx {

TJobPasswordState TJobPasswordState::FromJob(const TBMJob &job)
{
    return {job.PasswordProtected, job.Password, job.PasswordLevel};
}

void TJobPasswordState::StoreInto(TBMJob &job) const
{
    job.PasswordProtected = Locked;
    job.Password = Password;
    job.PasswordLevel = Level;
}

TJobLockDisplay LockDisplay(const TJobPasswordState &state)
{
    // For other lock values all fields stay false, and Changed tells the caller to leave its
    // display alone.
    TJobLockDisplay d;
    if (state.Locked == 0) {
        d.Changed = true;
        d.SettingsPageVisible = true;
    } else if (state.Locked == 1) {
        d.Changed = true;
        d.Locked = true;
        d.PasswordFieldVisible = true;
    }
    return d;
}

LockButtonResult ProcessPWButtonClick(TJobPasswordState &state, const QString &typed)
{
    // Any value but 1 counts as free, and typed is not looked at.
    if (state.Locked != 1) {
        state.Locked = 1;
        return LockButtonResult::Locked;
    }
    if (typed != state.Password)
        return LockButtonResult::WrongPassword;
    state.Locked = 0;
    return LockButtonResult::Unlocked;
}

bool ChangePasswordButtonClick(TJobPasswordState &state, const QString &newPassword, const QString &confirmation)
{
    if (newPassword != confirmation)
        return false;
    state.Password = newPassword;
    return true;
}

} // namespace lx
