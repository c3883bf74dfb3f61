#pragma once
// The login window "Anwender auswählen": user name, password, whether to
// keep the login for the next start. At start-up with user management on it
// is shown without blocking the main window; the main window's menu item
// shows it modally. Cancelling with user management on leaves the NoRights
// user logged in, or nobody.
#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lx {

class TUserData;

class TSelectUserWin : public BaseDialog {
    Q_OBJECT

public:
    explicit TSelectUserWin(TUserData &users, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                            QWidget *parent = nullptr);

    QLabel *const Label1;
    QLabel *const Label2;
    QLineEdit *const Edit1;    // user name
    QLineEdit *const Edit2;    // password
    QCheckBox *const CheckBox1; // "Kennwort abspeichern"
    QCheckBox *const CheckBox2; // "Als Standard speichern"

    // Modal, for the menu item; its result is of no interest.
    void SelectUser();
    void Translate();

    void reject() override;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    TUserData &m_users;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
