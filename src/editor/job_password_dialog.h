#pragma once
// "Passwortschutz": locks the current job against changes, unlocks it with
// its password, and sets the password and its level while the job is free.
#include <QDialog>

#include <memory>

#include "editor/job_password.h"
#include "i18n/language_text_store.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace lx {

class TBMJob;

class TSignPasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSignPasswordDialog(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TSignPasswordDialog() override;

    QTabWidget *PageControl1;
    QWidget *PasswordTabSheet, *SettingsTabSheet;
    QLabel *PasswortLabel;
    QLineEdit *UserPasswordEdit;
    QLabel *HintLabel;
    QPushButton *ProcessPWButton;
    QLabel *NewPasswordLabel, *ConfirmLabel, *LevelLabel;
    QLineEdit *NewPassWordEdit, *ConfirmNewPasswordEdit;
    QComboBox *PasswortLevelComboBox;
    QPushButton *ChangePasswordButton;
    QPushButton *OKButton, *CancelButton;

    // Modal on job; true when a button closed it and the lock fields went
    // into the job.
    bool Execute(TBMJob &job);
    // The two halves of Execute, for callers that drive the window.
    void Load(const TBMJob &job);
    bool Store(int result, TBMJob &job) const;

    void ShowLockState();
    void ProcessPWButtonClick();
    void ChangePasswordButtonClick();
    const TJobPasswordState &State() const { return m_state; }
    void Translate();

private:
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    TJobPasswordState m_state;
};

TSignPasswordDialog &SignPasswordDialog(QWidget *parent = nullptr);

} // namespace lx
