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

TAppPasswordOptionDlg::TAppPasswordOptionDlg(TAppPassword &password, std::function<void()> saveSettings,
                                             TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , UseAppPasswordCheckBox(new QCheckBox(QStringLiteral("Passwortschutz aktivieren")))
    , UseAppPasswordAfterPrintCheckBox(new QCheckBox(QStringLiteral("Passwort nach Druck aktivieren")))
    , CurrentPasswordLabel(new QLabel(QStringLiteral("Aktuelles Passwort:")))
    , CurrentPasswordEdit(new QLineEdit)
    , NewPasswordLabel(new QLabel(QStringLiteral("Neues Passwort:")))
    , NewPasswordEdit(new QLineEdit)
    , ChangePasswordButton(new QPushButton(QStringLiteral("Passwort ändern")))
    , SaveAsDefaultButton(new QPushButton(QStringLiteral("Als Standard speichern u. beenden")))
    , m_password(password)
    , m_saveSettings(saveSettings ? std::move(saveSettings) : std::function<void()>(SaveOptions))
    , m_store(store)
{
    setObjectName(QStringLiteral("AppPasswordOptionDlg"));
    setWindowTitle(QStringLiteral("Einstellungen App-Passwort"));
    OKButton->setText(QStringLiteral("&OK"));
    CancelButton->setText(QStringLiteral("&Abbrechen"));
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
    ChangePasswordButton->setAutoDefault(false);
    SaveAsDefaultButton->setAutoDefault(false);

    auto *change = new QGroupBox(QStringLiteral("Passwort ändern"));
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
    content->addWidget(UseAppPasswordCheckBox);
    content->addWidget(UseAppPasswordAfterPrintCheckBox);
    content->addWidget(change);
    buttonRow()->insertWidget(0, SaveAsDefaultButton);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(ChangePasswordButton, &QPushButton::clicked, this, &TAppPasswordOptionDlg::ChangePasswordButtonClick);
    connect(SaveAsDefaultButton, &QPushButton::clicked, this, &TAppPasswordOptionDlg::SaveAsDefaultButtonClick);
}

void TAppPasswordOptionDlg::LoadFromOptions()
{
    m_workingPassword = m_password.Password;
    m_saveRequested = false;
    UseAppPasswordCheckBox->setChecked(m_password.ProtectionOn);
    UseAppPasswordAfterPrintCheckBox->setChecked(m_password.LockAfterPrint);
    CurrentPasswordEdit->clear();
    NewPasswordEdit->clear();
}

void TAppPasswordOptionDlg::ChangePasswordButtonClick()
{
    if (!CheckAppPassword(m_password, CurrentPasswordEdit->text())) {
        ShowMessage({QStringLiteral("Das aktuelle Passwort ist nicht gültig - bitte prüfen!"),
                     QStringLiteral("Falsches Passwort"), MessageIcon::Warning, MessageButton::Ok});
        return;
    }
    // An empty password would open the lock for anyone.
    if (NewPasswordEdit->text().isEmpty()) {
        ShowMessage({QStringLiteral("Das neue Passwort darf nicht leer sein!"), QStringLiteral("Neues Passwort"),
                     MessageIcon::Warning, MessageButton::Ok});
        NewPasswordEdit->setFocus();
        return;
    }
    m_workingPassword = HashPassword(NewPasswordEdit->text());
    CurrentPasswordEdit->clear();
    NewPasswordEdit->clear();
    ShowMessage({QStringLiteral("Das Passwort wurde geändert - für dauerhafte Änderung bitte als Standard speichen!"),
                 QStringLiteral("Neues Passwort"), MessageIcon::Information, MessageButton::Ok});
}

bool TAppPasswordOptionDlg::StoreToOptions()
{
    m_password.Password = m_workingPassword;
    m_password.ProtectionOn = UseAppPasswordCheckBox->isChecked();
    m_password.LockAfterPrint = UseAppPasswordAfterPrintCheckBox->isChecked();
    return true;
}

void TAppPasswordOptionDlg::SaveAsDefaultButtonClick()
{
    m_saveRequested = true;
    accept();
    if (isVisible())
        m_saveRequested = false;
}

bool TAppPasswordOptionDlg::EditSettings()
{
    const bool accepted = exec() == QDialog::Accepted;
    CurrentPasswordEdit->clear();
    NewPasswordEdit->clear();
    if (accepted && m_saveRequested) {
        m_saveRequested = false;
        try {
            m_saveSettings();
            ShowMessage({m_store.GetText(45120), m_store.GetText(45121), MessageIcon::Information,
                         MessageButton::Ok});
        } catch (const IniWriteError &e) {
            ShowError(QString::fromStdString(e.what()));
        }
    }
    return accepted;
}

} // namespace lx
