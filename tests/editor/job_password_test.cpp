// The job lock: locking, unlocking with the exact password, changing it, and
// the lock surviving the job file.
#include <gtest/gtest.h>

#include "editor/job_password.h"
#include "model/bm_job.h"
#include "model/job_file_format.h"
#include "model/job_file_versions.h"

namespace lx {
namespace {

TEST(JobPassword, LockUnlockAndChange)
{
    struct Case {
        const char *what;
        QString password;
        QString typed;
        LockButtonResult expected;
    } cases[] = {
        {"an empty password unlocks with an empty field", "", "", LockButtonResult::Unlocked},
        {"the exact password unlocks", "Schild42", "Schild42", LockButtonResult::Unlocked},
        {"one letter in another case does not", "Schild42", "schild42", LockButtonResult::WrongPassword},
        {"an empty field does not unlock a password", "Schild42", "", LockButtonResult::WrongPassword},
    };
    // The same button does both jobs: the first click on an open job locks it whatever is typed,
    // the next one compares the typed text with the password. A wrong entry leaves the lock on,
    // and no click changes the stored password.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TJobPasswordState state{0, c.password, 0};
        // Locking asks for nothing, also with an empty password.
        EXPECT_EQ(ProcessPWButtonClick(state, QStringLiteral("ignored")), LockButtonResult::Locked);
        EXPECT_EQ(state.Locked, 1);
        EXPECT_EQ(ProcessPWButtonClick(state, c.typed), c.expected);
        EXPECT_EQ(state.Locked, c.expected == LockButtonResult::Unlocked ? 0 : 1);
        EXPECT_EQ(state.Password, c.password);
    }

    TJobPasswordState state{0, QStringLiteral("alt"), 0};
    // Both entries must agree, upper and lower case included. If they differ, the old password
    // stays.
    EXPECT_FALSE(ChangePasswordButtonClick(state, QStringLiteral("neu"), QStringLiteral("Neu")));
    EXPECT_EQ(state.Password, QStringLiteral("alt"));
    EXPECT_TRUE(ChangePasswordButtonClick(state, QStringLiteral("neu"), QStringLiteral("neu")));
    EXPECT_EQ(state.Password, QStringLiteral("neu"));
}

TEST(JobPassword, DisplayFollowsTheLockValue)
{
    const TJobLockDisplay free = LockDisplay({0, {}, 0});
    EXPECT_TRUE(free.Changed);
    EXPECT_FALSE(free.Locked);
    EXPECT_TRUE(free.SettingsPageVisible);
    EXPECT_FALSE(free.PasswordFieldVisible);
    const TJobLockDisplay locked = LockDisplay({1, {}, 0});
    EXPECT_TRUE(locked.Locked);
    EXPECT_FALSE(locked.SettingsPageVisible);
    EXPECT_TRUE(locked.PasswordFieldVisible);
    // A damaged value changes nothing on the screen.
    EXPECT_FALSE(LockDisplay({7, {}, 0}).Changed);
}

TEST(JobPassword, TheLockSurvivesTheJobFile)
{
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    // The lock travels inside the job, so it has to be stored there before the job is written.
    TJobPasswordState{1, QStringLiteral("Geheim"), 1}.StoreInto(job);

    // The job was built in memory and not read from a file, so the header source is filled by
    // hand.
    TJobFileSources sources;
    sources.Header.MarkerBlock1 = QByteArray(28, '\0');
    const QByteArray data = WriteJobFile(job, sources, JobVersion::Current, false);
    TBMJob base;
    const TBMObject defaults;
    const std::unique_ptr<TJobFileContent> back = ReadJobFile(data, base, defaults, {});
    // Reads the state from the job that came out of the file, not from the one written, so a field
    // lost on either way would show here.
    const TJobPasswordState read = TJobPasswordState::FromJob(back->Job);
    EXPECT_EQ(read.Locked, 1);
    EXPECT_EQ(read.Password, QStringLiteral("Geheim"));
    EXPECT_EQ(read.Level, 1);
}

} // namespace
} // namespace lx
