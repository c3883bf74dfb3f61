#pragma once
// The password prompt of the locked program: a borderless window in the
// middle of the screen that opens only with the application password or
// the master password; the other way out ends the program.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lx {

struct TAppPassword;

class TAppPasswordDlg : public QDialog {
    Q_OBJECT

public:
    explicit TAppPasswordDlg(const TAppPassword &password, QWidget *parent = nullptr);

    QLabel *const Image1;
    QLabel *const Label1; // "Passwort:"
    QLineEdit *const PasswordEdit;
    QLabel *const AppPasswortStatusLabel;
    QPushButton *const OKButton;
    QPushButton *const CloseLudexButton;

    // True when the right password was given. When the user ends the
    // program instead, closes mainWindow and returns false.
    bool AskPassword(QWidget *mainWindow);

    void OKButtonClick();
    // Escape does not end the program; only the button does.
    void reject() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const TAppPassword &m_password;
};

} // namespace lx
