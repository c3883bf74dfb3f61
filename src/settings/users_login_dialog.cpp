/*
 * Asks for a user name and password and makes that user the current one in the shared user store.
 * The fields start from the saved login settings. On acceptance the store checks name and password
 * and, if asked, keeps the login for the next start. The built-in German captions are replaced by
 * Translate with the texts of the language store.
 */
#include "settings/users_login_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "settings/user_data.h"

namespace lx {

// The translation registration is the last member, so the labels and boxes its callback writes to
// exist before it is made.
TSelectUserWin::TSelectUserWin(TUserData &users, TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , Label1(new QLabel(QStringLiteral("Anwender:")))
    , Label2(new QLabel(QStringLiteral("Kennwort:")))
    , Edit1(new QLineEdit)
    , Edit2(new QLineEdit)
    , CheckBox1(new QCheckBox(QStringLiteral("Kennwort abspeichern")))
    , CheckBox2(new QCheckBox(QStringLiteral("Als Standard speichern")))
    , m_users(users)
    , m_store(store)
    , m_translation(store, TranslationSlot::SelectUserWin, [this] { Translate(); })
{
    setObjectName(QStringLiteral("SelectUserWin"));
    setWindowTitle(QStringLiteral("Anwender auswählen"));
    OKButton->setText(QStringLiteral("&OK"));
    CancelButton->setText(QStringLiteral("&Abbrechen"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit1->setMinimumWidth(200);
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);

    auto *form = new QFormLayout;
    form->addRow(Label1, Edit1);
    form->addRow(Label2, Edit2);
    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addLayout(form);
    content->addWidget(CheckBox1);
    content->addWidget(CheckBox2);
    // The window keeps to its size hint, so it grows with longer translated captions and cannot be
    // resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Keeping the password only makes sense for the standard user.
    connect(CheckBox1, &QCheckBox::clicked, CheckBox2, [this] { CheckBox2->setChecked(true); });
}

void TSelectUserWin::Translate()
{
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    setWindowTitle(m_store.GetText(22000));
    Label1->setText(m_store.GetText(22001));
    Label2->setText(m_store.GetText(22002));
    CheckBox1->setText(m_store.GetText(22003));
    CheckBox2->setText(m_store.GetText(22004));
}

void TSelectUserWin::SelectUser()
{
    exec();
}

void TSelectUserWin::LoadFromOptions()
{
    const TUserSettings settings = m_users.ReadSettings();
    Edit1->setText(settings.DefaultUser);
    Edit2->clear(); // a typed password is not kept between openings
    // setChecked does not emit clicked, so restoring this box does not tick CheckBox2. A click by
    // the user does, even when it unticks this box, so that the change gets saved.
    CheckBox1->setChecked(settings.UseSavedPassword);
    CheckBox2->setChecked(false);
    (Edit1->text().isEmpty() ? Edit1 : Edit2)->setFocus();
}

bool TSelectUserWin::StoreToOptions()
{
    // Blanks around the name are dropped, those in the password are kept: " Anna " logs in as
    // "Anna".
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty() || !m_users.LoginUser(name, Edit2->text(), true)) {
        Edit2->setFocus();
        Edit2->selectAll();
        return false;
    }
    Edit2->clear();
    if (CheckBox2->isChecked()) {
        try {
            // Saves the name of the user the login above made current. If writing fails the error
            // is shown, but the login stands and the result is still true.
            m_users.SaveDefaultLogin(m_users.UserName, CheckBox1->isChecked());
        } catch (const IniWriteError &e) {
            ShowError(QString::fromStdString(e.what()));
        }
    }
    return true;
}

void TSelectUserWin::reject()
{
    Edit2->clear();
    // With user management off, cancelling leaves the current user and his rights as they are.
    if (m_users.UserManagementActive())
        m_users.LoginNoRights();
    BaseDialog::reject();
}

} // namespace lx
