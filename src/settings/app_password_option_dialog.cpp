/*
 * Edits the settings of the program lock on a working copy and writes them to the shared record
 * only in StoreToOptions. LoadFromOptions fills the controls and the working password, the change
 * button replaces that working password by the hash of a new one, and StoreToOptions copies the
 * result back. The save button closes the dialog like OK but leaves a request behind, which
 * EditSettings carries out once the modal loop has ended. While the password is still the default,
 * FirstPassword lifts the demand for the current one.
 */
#include "settings/app_password_option_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "platform/password_hash.h"
#include "settings/app_password.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// The settings save writes the password keys with the rest.
void SaveOptions()
{
    if (ProgramOptions)
        ProgramOptions->SaveSettings();
}

} // namespace

// The record is held by reference and must outlive the dialog. An empty saveSettings is replaced
// by SaveOptions, so m_saveSettings can be called without a test later on.
TAppPasswordOptionDlg::TAppPasswordOptionDlg(TAppPassword &password, std::function<void()> saveSettings,
                                             TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , UseAppPasswordCheckBox(new QCheckBox)
    , UseAppPasswordAfterPrintCheckBox(new QCheckBox)
    , CurrentPasswordLabel(new QLabel)
    , CurrentPasswordEdit(new QLineEdit)
    , NewPasswordLabel(new QLabel)
    , NewPasswordEdit(new QLineEdit)
    , ChangePasswordButton(new QPushButton)
    , SaveAsDefaultButton(new QPushButton)
    , FirstPasswordLabel(new QLabel)
    , m_password(password)
    , m_saveSettings(saveSettings ? std::move(saveSettings) : std::function<void()>(SaveOptions))
    , m_store(store)
    , m_translation(store, TranslationSlot::PrgConfigDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("AppPasswordOptionDlg"));
    FirstPasswordLabel->setObjectName(QStringLiteral("FirstPasswordLabel"));
    FirstPasswordLabel->setWordWrap(true);
    FirstPasswordLabel->setMaximumWidth(360);
    FirstPasswordLabel->hide();
    UseAppPasswordCheckBox->setObjectName(QStringLiteral("UseAppPasswordCheckBox"));
    UseAppPasswordAfterPrintCheckBox->setObjectName(QStringLiteral("UseAppPasswordAfterPrintCheckBox"));
    CurrentPasswordLabel->setObjectName(QStringLiteral("CurrentPasswordLabel"));
    CurrentPasswordEdit->setObjectName(QStringLiteral("CurrentPasswordEdit"));
    NewPasswordLabel->setObjectName(QStringLiteral("NewPasswordLabel"));
    NewPasswordEdit->setObjectName(QStringLiteral("NewPasswordEdit"));
    ChangePasswordButton->setObjectName(QStringLiteral("ChangePasswordButton"));
    SaveAsDefaultButton->setObjectName(QStringLiteral("SaveAsDefaultButton"));
    CurrentPasswordEdit->setEchoMode(QLineEdit::Password);
    NewPasswordEdit->setEchoMode(QLineEdit::Password);
    CurrentPasswordLabel->setBuddy(CurrentPasswordEdit);
    NewPasswordLabel->setBuddy(NewPasswordEdit);
    // With auto-default off, pressing Enter in one of the password fields does not trigger these
    // two buttons.
    ChangePasswordButton->setAutoDefault(false);
    SaveAsDefaultButton->setAutoDefault(false);

    auto *change = new QGroupBox;
    // Kept as a member because Translate() sets the title of the group; it has to be assigned
    // before the constructor calls Translate().
    m_changeGroup = change;
    change->setObjectName(QStringLiteral("ChangePasswordGroupBox"));
    auto *form = new QFormLayout(change);
    form->addRow(CurrentPasswordLabel, CurrentPasswordEdit);
    form->addRow(NewPasswordLabel, NewPasswordEdit);
    auto *changeRow = new QHBoxLayout;
    changeRow->addStretch(1);
    changeRow->addWidget(ChangePasswordButton);
    form->addRow(changeRow);

    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(FirstPasswordLabel);
    content->addWidget(UseAppPasswordCheckBox);
    content->addWidget(UseAppPasswordAfterPrintCheckBox);
    content->addWidget(change);
    // Index 0 puts the save button in front of the buttons already in the row.
    buttonRow()->insertWidget(0, SaveAsDefaultButton);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(ChangePasswordButton, &QPushButton::clicked, this, &TAppPasswordOptionDlg::ChangePasswordButtonClick);
    connect(SaveAsDefaultButton, &QPushButton::clicked, this, &TAppPasswordOptionDlg::SaveAsDefaultButtonClick);
    Translate();
}

void TAppPasswordOptionDlg::Translate()
{
    setWindowTitle(m_store.GetText(91504));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    UseAppPasswordCheckBox->setText(m_store.GetText(91505));
    UseAppPasswordAfterPrintCheckBox->setText(m_store.GetText(91506));
    CurrentPasswordLabel->setText(m_store.GetText(91507));
    NewPasswordLabel->setText(m_store.GetText(91508));
    ChangePasswordButton->setText(m_store.GetText(91509));
    m_changeGroup->setTitle(m_store.GetText(91509));
    SaveAsDefaultButton->setText(m_store.GetText(91510));
    FirstPasswordLabel->setText(m_store.GetText(91516));
}

// Needs both tests. The first says that the stored password is still the default, the second that
// no new one was chosen since LoadFromOptions. As soon as the change button has put a hash into
// the working copy, the two values differ and this turns false, although the record itself has not
// been written yet.
bool TAppPasswordOptionDlg::FirstPassword() const
{
    return IsDefaultAppPassword(m_password) && m_workingPassword == m_password.Password;
}

void TAppPasswordOptionDlg::LoadFromOptions()
{
    // Changes go to this copy, so leaving the dialog without storing keeps the old password in the
    // record.
    m_workingPassword = m_password.Password;
    // Drops a request left from an earlier run, so that a plain OK does not write the settings
    // file.
    m_saveRequested = false;
    UseAppPasswordCheckBox->setChecked(m_password.ProtectionOn);
    UseAppPasswordAfterPrintCheckBox->setChecked(m_password.LockAfterPrint);
    CurrentPasswordEdit->clear();
    NewPasswordEdit->clear();
    // Nobody knows the shipped password: the first one needs no current one.
    const bool first = FirstPassword();
    FirstPasswordLabel->setVisible(first);
    CurrentPasswordLabel->setEnabled(!first);
    CurrentPasswordEdit->setEnabled(!first);
    (first ? NewPasswordEdit : CurrentPasswordEdit)->setFocus();
}

void TAppPasswordOptionDlg::ChangePasswordButtonClick()
{
    // The check reads the stored record, not the working copy: until StoreToOptions has run, the
    // old password and the master password are the ones that count. It comes before the test of
    // the new password, so a wrong current password is the only thing reported when both fields
    // are wrong.
    if (!FirstPassword() && !CheckAppPassword(m_password, CurrentPasswordEdit->text())) {
        ShowMessage({m_store.GetText(91511), m_store.GetText(91512), MessageIcon::Warning, MessageButton::Ok});
        return;
    }
    // An empty password would open the lock for anyone.
    if (NewPasswordEdit->text().isEmpty()) {
        ShowMessage({m_store.GetText(91513), m_store.GetText(91514), MessageIcon::Warning, MessageButton::Ok});
        NewPasswordEdit->setFocus();
        return;
    }
    // Only the hash is kept, and only in the working copy; the record gets it in StoreToOptions.
    m_workingPassword = HashPassword(NewPasswordEdit->text());
    CurrentPasswordEdit->clear();
    NewPasswordEdit->clear();
    ShowMessage({m_store.GetText(91515), m_store.GetText(91514), MessageIcon::Information, MessageButton::Ok});
}

bool TAppPasswordOptionDlg::StoreToOptions()
{
    // The first password, typed but not yet confirmed with its button,
    // counts with OK: there is nothing to authorise.
    if (FirstPassword() && !NewPasswordEdit->text().isEmpty()) {
        m_workingPassword = HashPassword(NewPasswordEdit->text());
        NewPasswordEdit->clear();
    }
    // Without a change this writes back the value LoadFromOptions read. For example, a user who
    // only ticks a check box keeps the same stored password, since the working copy was never
    // replaced.
    m_password.Password = m_workingPassword;
    m_password.ProtectionOn = UseAppPasswordCheckBox->isChecked();
    m_password.LockAfterPrint = UseAppPasswordAfterPrintCheckBox->isChecked();
    return true;
}

void TAppPasswordOptionDlg::SaveAsDefaultButtonClick()
{
    // Set before accept(), because EditSettings looks at the flag after the dialog has closed. If
    // the dialog is still visible afterwards, it was not accepted, and the flag is taken back so
    // that a later plain OK does not save.
    m_saveRequested = true;
    accept();
    if (isVisible())
        m_saveRequested = false;
}

bool TAppPasswordOptionDlg::EditSettings()
{
    const bool accepted = exec() == QDialog::Accepted;
    // Both fields are emptied however the dialog was closed, so no typed password stays in the
    // hidden dialog.
    CurrentPasswordEdit->clear();
    NewPasswordEdit->clear();
    if (accepted && m_saveRequested) {
        // Reset before the save, so a save that throws does not leave the request standing.
        m_saveRequested = false;
        try {
            // The success message follows inside the try block, so an IniWriteError skips it and
            // shows its own text instead. Other exceptions pass on to the caller.
            m_saveSettings();
            ShowMessage({m_store.GetText(45120), m_store.GetText(45121), MessageIcon::Information,
                         MessageButton::Ok});
        } catch (const IniWriteError &e) {
            ShowError(QString::fromStdString(e.what()));
        }
    }
    // Tells only how the dialog was closed; a failed save does not turn it into false.
    return accepted;
}

} // namespace lx
