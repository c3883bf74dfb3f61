#pragma once
// The password prompt of the locked program: a borderless window in the
// middle of the screen that opens only with the application password or
// the master password; the other way out ends the program.
#include <QDialog>

#include "i18n/language_text_store.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lx {

struct TAppPassword;

class TAppPasswordDlg : public QDialog {
    Q_OBJECT

public:
    explicit TAppPasswordDlg(const TAppPassword &password, QWidget *parent = nullptr,
                             TLanguagePropertyDialog &store = LanguagePropertyDialog());

    QLabel *const Image1;
    QLabel *const Label1; // "Passwort:"
    QLineEdit *const PasswordEdit;
    QLabel *const AppPasswortStatusLabel;
    QLabel *const MasterPasswordHintLabel; // how the master password unlocks
    QPushButton *const OKButton;
    QPushButton *const CloseLudexButton;

    // True when the right password was given. When the user ends the
    // program instead, closes mainWindow (its close asks to save a changed
    // job) and returns false; when that close is cancelled, the lock stays.
    bool AskPassword(QWidget *mainWindow);

    void OKButtonClick();
    // Escape does not end the program; only the button does.
    void reject() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Translate();

    const TAppPassword &m_password;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
