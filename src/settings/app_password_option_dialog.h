#pragma once
// "Einstellungen App-Passwort": protection on or off, lock after printing,
// and a new password, authorised by the current password or the master
// password. OK keeps the settings in the options; the save button also
// writes all settings to the settings file.
#include <QString>
#include <functional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lx {

struct TAppPassword;

class TAppPasswordOptionDlg : public BaseDialog {
    Q_OBJECT

public:
    // saveSettings writes all settings (and may throw IniWriteError); empty:
    // the save of the program options.
    explicit TAppPasswordOptionDlg(TAppPassword &password, std::function<void()> saveSettings = {},
                                   TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                   QWidget *parent = nullptr);

    QCheckBox *const UseAppPasswordCheckBox;
    QCheckBox *const UseAppPasswordAfterPrintCheckBox;
    QLabel *const CurrentPasswordLabel;
    QLineEdit *const CurrentPasswordEdit;
    QLabel *const NewPasswordLabel;
    QLineEdit *const NewPasswordEdit;
    QPushButton *const ChangePasswordButton;
    QPushButton *const SaveAsDefaultButton;
    // Shown while the password is still the shipped default: a password is
    // chosen without the current one (nobody was told it).
    QLabel *const FirstPasswordLabel;

    // Modal; true when closed with OK or the save button.
    bool EditSettings();
    void ChangePasswordButtonClick();
    void SaveAsDefaultButtonClick();

    // The password the dialog will store (a hash once changed).
    const QString &WorkingPassword() const { return m_workingPassword; }

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    void Translate();
    bool FirstPassword() const;

    TAppPassword &m_password;
    std::function<void()> m_saveSettings;
    TLanguagePropertyDialog &m_store;
    QString m_workingPassword;
    bool m_saveRequested = false;
    QGroupBox *m_changeGroup = nullptr;
    TranslationStepRegistration m_translation;
};

} // namespace lx
