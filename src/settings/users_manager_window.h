#pragma once
// The user manager "Anwenderverwaltung": picks a user, sets his rights and a
// new password, adds and deletes users and switches user management on and
// off. Stored passwords are never shown; the password fields only take a
// new one, and only for whom the logged-in user may change it. Closing keeps
// user management on only while some user holds ManageRights.
#include <QString>

#include <array>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"
#include "settings/user_data.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;

namespace lx {

class TUsrManWin : public BaseDialog {
    Q_OBJECT

public:
    explicit TUsrManWin(TUserData &users, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                        QWidget *parent = nullptr);

    QTabWidget *const PageControl1;
    QWidget *const TabSheet1; // user and password
    QWidget *const TabSheet2; // editing rights
    QWidget *const TabSheet3; // settings rights
    QLabel *const Label1;
    QLabel *const Label2;
    QLabel *const Label3;
    QLabel *const Label4;
    QComboBox *const ComboBox1; // the users
    QLineEdit *const Edit1;     // name
    QLineEdit *const Edit3;     // new password
    QLineEdit *const Edit4;     // its confirmation
    QToolButton *const SpeedButton1; // store the user
    QToolButton *const SpeedButton2; // delete the user
    QCheckBox *const CheckBox1;      // "Anwenderverwaltung aktivieren"
    // CheckBox1 and the right boxes CheckBox2 to CheckBox34 (without 9 and
    // 16) in the order of their numbers.
    std::array<QCheckBox *, 32> CheckBoxes{};
    std::array<QGroupBox *, 9> GroupLabels{};

    QCheckBox *RightCheckBox(UserRight right) const;

    // Shows the window modally when the logged-in user holds ManageRights,
    // otherwise the no-right box; false then.
    bool OpenUserManager();

    void ComboBox1Change();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Translate();

    void done(int result) override;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    void ShowRights(const TUserRights &rights);
    TUserRights RightsShown() const;
    void UpdatePasswordFields();

    TUserData &m_users;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
