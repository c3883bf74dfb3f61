// "Passwortschutz" on a job: locking, unlocking, changing the password, and
// what reaches the job when the window closes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <QDir>

#include "editor/job_password_dialog.h"
#include "editor/properties/text_alignment_dialog.h"
#include "editor/rotate_plate_window.h"
#include "editor/text_border_dialog.h"
#include "model/bm_job.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Looks a text up by number in the shared language store, so the expected strings follow whichever
// language is loaded.
QString Text(int n)
{
    return LanguagePropertyDialog().GetText(n);
}


TEST(JobPasswordDialog, LockingNeedsNoPasswordAndBothButtonsKeepIt)
{
    UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    // One text is compared with a literal first: the later checks hold Text against the dialog's
    // own texts and would also pass if both were empty.
    ASSERT_EQ(Text(35503), QStringLiteral("Ludex sperren"));
    ScriptedNotifier notifier;
    // Runs the same steps once for each button through a pointer to member, with a new dialog and
    // job each time, since a stored lock would carry over.
    for (QPushButton *TSignPasswordDialog::*button : {&TSignPasswordDialog::OKButton, &TSignPasswordDialog::CancelButton}) {
        TSignPasswordDialog dialog;
        TBMJob job;
        dialog.Load(job);
        EXPECT_TRUE(dialog.PageControl1->isTabVisible(1)) << "the settings page while free";
        EXPECT_FALSE(dialog.UserPasswordEdit->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.ProcessPWButton->text(), Text(35503));
        // The job has no password and none is asked for. The lock changes the dialog's own state
        // first: the settings page goes, the password field appears and the button gets its other
        // text.
        dialog.ProcessPWButton->click();
        EXPECT_EQ(dialog.windowTitle(), Text(35500) + ' ' + Text(35511));
        EXPECT_FALSE(dialog.PageControl1->isTabVisible(1));
        EXPECT_TRUE(dialog.UserPasswordEdit->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.ProcessPWButton->text(), Text(35504));
        EXPECT_EQ(job.PasswordProtected, 0) << "nothing reaches the job before the window closes";
        (dialog.*button)->click();
        // Cancel gives the same result as OK here, so Store writes the job after either of them.
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_TRUE(dialog.Store(dialog.result(), job));
        EXPECT_EQ(job.PasswordProtected, 1);
    }
    EXPECT_EQ(notifier.count(), 0u);
}

TEST(JobPasswordDialog, ClosingByTheTitleBarStoresNothing)
{
    TSignPasswordDialog dialog;
    TBMJob job;
    dialog.Load(job);
    dialog.ProcessPWButton->click();
    // A QDialog closed by its title bar ends in reject as well. The result is then 0, for which
    // Store returns false and leaves the job unlocked.
    dialog.reject();
    EXPECT_FALSE(dialog.Store(dialog.result(), job));
    EXPECT_EQ(job.PasswordProtected, 0);
}

TEST(JobPasswordDialog, AWrongPasswordSaysSoAndTheFieldIsEmptied)
{
    ScriptedNotifier notifier;
    TSignPasswordDialog dialog;
    TBMJob job;
    job.Password = QStringLiteral("Schild42");
    job.PasswordProtected = 1;
    dialog.Load(job);
    EXPECT_EQ(dialog.UserPasswordEdit->echoMode(), QLineEdit::Password);
    // Differs from the password only in the case of its first letter, which is enough to be
    // refused.
    dialog.UserPasswordEdit->setText(QStringLiteral("schild42"));
    dialog.ProcessPWButton->click();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(45074));
    EXPECT_EQ(notifier.last().caption, Text(45075));
    EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
    EXPECT_TRUE(dialog.UserPasswordEdit->text().isEmpty());
    EXPECT_EQ(dialog.State().Locked, 1);

    // The count staying at 1 means no new message. The field is emptied after a correct password
    // as well, and the job itself is unlocked by Store.
    dialog.UserPasswordEdit->setText(QStringLiteral("Schild42"));
    dialog.ProcessPWButton->click();
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(dialog.State().Locked, 0);
    EXPECT_TRUE(dialog.UserPasswordEdit->text().isEmpty());
    dialog.OKButton->click();
    EXPECT_TRUE(dialog.Store(dialog.result(), job));
    EXPECT_EQ(job.PasswordProtected, 0);
}

TEST(JobPasswordDialog, ChangingThePasswordAndItsLevel)
{
    ScriptedNotifier notifier;
    TSignPasswordDialog dialog;
    TBMJob job;
    job.Password = QStringLiteral("alt");
    dialog.Load(job);
    dialog.NewPassWordEdit->setText(QStringLiteral("neu"));
    // Only the last letter's case differs, so the two entries do not match and the dialog's state
    // keeps the old password.
    dialog.ConfirmNewPasswordEdit->setText(QStringLiteral("neU"));
    dialog.ChangePasswordButton->click();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(45076));
    EXPECT_EQ(notifier.last().caption, Text(45077));
    EXPECT_EQ(dialog.State().Password, QStringLiteral("alt"));

    // Only the confirmation is typed again: the refused attempt left the first field as it was.
    dialog.ConfirmNewPasswordEdit->setText(QStringLiteral("neu"));
    dialog.ChangePasswordButton->click();
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.last().text, Text(35512));
    EXPECT_EQ(notifier.last().icon, MessageIcon::Information);
    EXPECT_EQ(job.Password, QStringLiteral("alt")) << "only closing with a button stores it";
    // The level is taken from the box without another click on the change button. Storing a
    // password does not lock the job: PasswordProtected stays 0.
    dialog.PasswortLevelComboBox->setCurrentIndex(1);
    dialog.OKButton->click();
    ASSERT_TRUE(dialog.Store(dialog.result(), job));
    EXPECT_EQ(job.Password, QStringLiteral("neu"));
    EXPECT_EQ(job.PasswordLevel, 1);
    EXPECT_EQ(job.PasswordProtected, 0);
}

// Pictures of the small windows in both languages, to look at.
TEST(JobPasswordDialog, WindowPictures)
{
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    LanguagePropertyDialog().SetShowTextIds(false);
    for (int language : {GermanLanguage, 0}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        const QString suffix = language ? QStringLiteral("de") : QStringLiteral("en");
        // Shows the window and lets pending events run so that layout and painting are done before
        // the grab. A file name is the given name plus the language, such as password_free_de.png.
        const auto save = [&](QWidget &w, const char *name) {
            w.adjustSize();
            w.show();
            QCoreApplication::processEvents();
            w.grab().save(QDir(shots).filePath(QStringLiteral("%1_%2.png").arg(QLatin1String(name), suffix)));
            w.hide();
        };
        TSignPasswordDialog password;
        TBMJob job;
        password.Load(job);
        save(password, "password_free");
        password.PageControl1->setCurrentIndex(1);
        save(password, "password_settings");
        password.ProcessPWButton->click();
        save(password, "password_locked");
        TRotatePlateWin rotate;
        save(rotate, "rotate_plate");
        TAusrichtungDialog alignment;
        save(alignment, "text_alignment");
        TTextBorderDialog border;
        save(border, "text_border");
    }
}

} // namespace
} // namespace lx::test
