/*
 * Edits the users of the shared user store: their rights, their passwords and whether user
 * management is on. Choosing a user loads his stored rights into the check boxes, and the save
 * button writes the boxes back under the name in the name field. Saving and deleting take effect
 * at once, while the switch for user management is applied only when the window closes. Rights and
 * check boxes are tied together by object name through the right table, so names, numbers and
 * table must agree.
 */
#include "settings/users_manager_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ini_file.h"
#include "platform/notifier.h"

namespace lx {

namespace {

// The numbers of the check boxes, in the order of CheckBoxes.
constexpr std::array<int, 32> kCheckBoxNumbers = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12,
                                                  13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24,
                                                  25, 26, 27, 28, 29, 30, 31, 32, 33, 34};

// The groups and the check boxes in them, by number; group 0 on the first
// tab, 1 to 5 on the second, 6 to 8 on the third.
struct Group {
    const char *caption;
    std::initializer_list<int> boxes;
};
// Holds each number of kCheckBoxNumbers once except 1, which is no right and is placed on the
// first tab by itself. A box left out here would get no place in the window.
const Group kGroups[9] = {
    {"Verwaltung", {2, 4, 3}},
    {"Datei", {22, 23}},
    {"Texteditor", {26, 27, 28, 30}},
    {"Text", {17, 18, 19, 20}},
    {"Gravur", {21, 24, 25, 29}},
    {"Assistenten", {31, 32, 33, 34}},
    {"Optionen", {5, 6, 7, 8}},
    {"Konfiguration", {13, 14, 15}},
    {"Gravurparameter", {10, 12, 11}},
};

// Turns a box number into its position in CheckBoxes. The two drift apart after the gaps at 9 and
// 16: box 8 is at 7, box 10 at 8, box 17 at 14. The constructor uses the result directly as an
// index, so a number in kGroups must also be in kCheckBoxNumbers.
int IndexOfBox(int number)
{
    for (std::size_t i = 0; i < kCheckBoxNumbers.size(); ++i)
        if (kCheckBoxNumbers[i] == number)
            return int(i);
    return -1;
}

// Box 1 switches user management and has its caption here; the others take theirs from the right
// table by matching the object name. A number without an entry gives an empty caption.
QString CaptionOfBox(int number)
{
    if (number == 1)
        return QStringLiteral("Anwenderverwaltung aktivieren");
    const QString name = QStringLiteral("CheckBox%1").arg(number);
    for (const UserRightInfo &info : UserRightTable())
        if (name == QLatin1String(info.checkBox))
            return QString::fromUtf8(info.caption);
    return {};
}

QWidget *Named(QWidget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TUsrManWin::TUsrManWin(TUserData &users, TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , PageControl1(new QTabWidget)
    , TabSheet1(new QWidget)
    , TabSheet2(new QWidget)
    , TabSheet3(new QWidget)
    , Label1(new QLabel(QStringLiteral("Anwender:")))
    , Label2(new QLabel(QStringLiteral("Name:")))
    , Label3(new QLabel(QStringLiteral("Neues Kennwort:")))
    , Label4(new QLabel(QStringLiteral("Kennwort bestätigen:")))
    , ComboBox1(new QComboBox)
    , Edit1(new QLineEdit)
    , Edit3(new QLineEdit)
    , Edit4(new QLineEdit)
    , SpeedButton1(new QToolButton)
    , SpeedButton2(new QToolButton)
    , CheckBox1(new QCheckBox(CaptionOfBox(1)))
    , m_users(users)
    , m_store(store)
    , m_translation(store, TranslationSlot::UsrManWin, [this] { Translate(); })
{
    setObjectName(QStringLiteral("UsrManWin"));
    setWindowTitle(QStringLiteral("Anwenderverwaltung"));
    OKButton->setText(QStringLiteral("&OK"));
    // Users are stored and deleted at once by their buttons; there is
    // nothing to cancel.
    CancelButton->hide();

    Named(PageControl1, QStringLiteral("PageControl1"));
    Named(TabSheet1, QStringLiteral("TabSheet1"));
    Named(TabSheet2, QStringLiteral("TabSheet2"));
    Named(TabSheet3, QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Anwender"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Bearbeitung"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Einstellungen"));
    Named(Label1, QStringLiteral("Label1"));
    Named(Label2, QStringLiteral("Label2"));
    Named(Label3, QStringLiteral("Label3"));
    Named(Label4, QStringLiteral("Label4"));
    Named(ComboBox1, QStringLiteral("ComboBox1"));
    Named(Edit1, QStringLiteral("Edit1"));
    Named(Edit3, QStringLiteral("Edit3"));
    Named(Edit4, QStringLiteral("Edit4"));
    Named(SpeedButton1, QStringLiteral("SpeedButton1"));
    Named(SpeedButton2, QStringLiteral("SpeedButton2"));
    Edit3->setEchoMode(QLineEdit::Password);
    Edit4->setEchoMode(QLineEdit::Password);
    Edit1->setMaxLength(64);
    Label1->setBuddy(ComboBox1);
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit3);
    Label4->setBuddy(Edit4);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    SpeedButton1->setToolTip(QStringLiteral("Anwender speichern"));
    SpeedButton2->setToolTip(QStringLiteral("Anwender löschen"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton2->setAutoRaise(true);

    for (std::size_t i = 0; i < kCheckBoxNumbers.size(); ++i) {
        const int number = kCheckBoxNumbers[i];
        // CheckBox1 already exists as a member and is reused, so that it also stands at position 0
        // for Translate.
        CheckBoxes[i] = number == 1 ? CheckBox1 : new QCheckBox(CaptionOfBox(number));
        // RightCheckBox finds the boxes by this name, so it must match the checkBox entry of the
        // right table exactly.
        CheckBoxes[i]->setObjectName(QStringLiteral("CheckBox%1").arg(number));
    }

    for (int g = 0; g < 9; ++g) {
        auto *box = new QGroupBox(QString::fromUtf8(kGroups[g].caption));
        box->setObjectName(QStringLiteral("GroupLabel%1").arg(g + 1));
        auto *column = new QVBoxLayout(box);
        for (int number : kGroups[g].boxes)
            column->addWidget(CheckBoxes[IndexOfBox(number)]);
        column->addStretch(1);
        GroupLabels[g] = box;
    }

    // First tab: the user, his password, and user management itself.
    auto *userForm = new QFormLayout;
    auto *userRow = new QHBoxLayout;
    userRow->addWidget(ComboBox1, 1);
    userRow->addWidget(SpeedButton1);
    userRow->addWidget(SpeedButton2);
    userForm->addRow(Label1, userRow);
    userForm->addRow(Label2, Edit1);
    userForm->addRow(Label3, Edit3);
    userForm->addRow(Label4, Edit4);
    auto *first = new QVBoxLayout(TabSheet1);
    first->addLayout(userForm);
    first->addWidget(GroupLabels[0]);
    first->addWidget(CheckBox1);
    first->addStretch(1);

    auto *second = new QGridLayout(TabSheet2);
    second->addWidget(GroupLabels[1], 0, 0);
    second->addWidget(GroupLabels[2], 0, 1);
    second->addWidget(GroupLabels[3], 1, 0);
    second->addWidget(GroupLabels[4], 1, 1);
    second->addWidget(GroupLabels[5], 2, 0);
    second->setRowStretch(3, 1);

    auto *third = new QGridLayout(TabSheet3);
    third->addWidget(GroupLabels[6], 0, 0);
    third->addWidget(GroupLabels[7], 0, 1);
    third->addWidget(GroupLabels[8], 1, 0);
    third->setRowStretch(2, 1);

    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(PageControl1);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // activated comes only from a choice by the user, so the setCurrentIndex calls in this class
    // do not reload the rights. textChanged also follows setText, so the password fields react to
    // a name set by code as well.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdatePasswordFields(); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TUsrManWin::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TUsrManWin::SpeedButton2Click);
}

// Looks up the right in the table and then the box by its object name, searching through all
// nested tabs and groups. Gives nullptr for a right without an entry or box. ShowRights and
// RightsShown use the result directly, so every table entry needs its box.
QCheckBox *TUsrManWin::RightCheckBox(UserRight right) const
{
    for (const UserRightInfo &info : UserRightTable())
        if (info.right == right)
            return findChild<QCheckBox *>(QLatin1String(info.checkBox));
    return nullptr;
}

void TUsrManWin::Translate()
{
    OKButton->setText(m_store.GetText(178));
    setWindowTitle(m_store.GetText(23500));
    Label1->setText(m_store.GetText(23501));
    Label2->setText(m_store.GetText(23502));
    Label3->setText(m_store.GetText(23503));
    Label4->setText(m_store.GetText(23504));
    PageControl1->setTabText(0, m_store.GetText(23505));
    PageControl1->setTabText(1, m_store.GetText(23506));
    PageControl1->setTabText(2, m_store.GetText(23507));
    // The text numbers run on without gaps: groups 0 to 8 take 23508 to 23516 and the 32 boxes
    // 23517 to 23548. The boxes count by position, not by box number, so box 10 at position 8
    // takes 23525. Reordering kGroups or kCheckBoxNumbers would mix up the captions.
    for (int g = 0; g < 9; ++g)
        GroupLabels[g]->setTitle(m_store.GetText(23508 + g));
    for (std::size_t i = 0; i < CheckBoxes.size(); ++i)
        CheckBoxes[i]->setText(m_store.GetText(23517 + int(i)));
    SpeedButton1->setToolTip(m_store.GetText(23549));
    SpeedButton2->setToolTip(m_store.GetText(23550));
}

void TUsrManWin::ShowRights(const TUserRights &rights)
{
    for (const UserRightInfo &info : UserRightTable())
        RightCheckBox(info.right)->setChecked(rights.*info.right);
}

TUserRights TUsrManWin::RightsShown() const
{
    TUserRights rights;
    for (const UserRightInfo &info : UserRightTable())
        rights.*info.right = RightCheckBox(info.right)->isChecked();
    return rights;
}

void TUsrManWin::UpdatePasswordFields()
{
    // Everybody's password with ChangeAllPasswords, one's own with ChangeOwnPassword.
    const bool own = !m_users.UserName.isEmpty() && SameName(Edit1->text().trimmed(), m_users.UserName);
    // The own name is compared trimmed and without regard to case. If "Anna" holds only
    // ChangeOwnPassword, typing "anna" opens the fields and "anna2" closes them again. With nobody
    // logged in, an empty name field does not count as one's own.
    const bool editable = m_users.ChangeAllPasswords || (own && m_users.ChangeOwnPassword);
    Edit3->setEnabled(editable);
    Edit4->setEnabled(editable);
    // Emptying closed fields keeps a password typed for one user from being stored for another.
    // Both are then equal, so the rights can still be saved.
    if (!editable) {
        Edit3->clear();
        Edit4->clear();
    }
}

void TUsrManWin::LoadFromOptions()
{
    CheckBox1->setChecked(m_users.UserManagementActive());
    const QStringList names = m_users.UserNames();
    ComboBox1->clear();
    ComboBox1->addItems(names);
    const QString current = m_users.UserName;
    // A reserved user such as AllRights is not in the list, so the window then opens with no user
    // chosen, an empty name and no right ticked.
    const int at = IsReservedUserName(current) ? -1 : int(names.indexOf(current, 0));
    // Filling an empty combo box selects its first entry, so -1 has to be set explicitly to show
    // no user.
    ComboBox1->setCurrentIndex(at);
    Edit1->setText(at >= 0 ? current : QString());
    Edit3->clear();
    Edit4->clear();
    ShowRights(at >= 0 ? m_users.ReadUserRights(current).value_or(TUserRights()) : TUserRights());
    UpdatePasswordFields();
    PageControl1->setCurrentIndex(0);
}

void TUsrManWin::ComboBox1Change()
{
    const QString name = ComboBox1->currentText();
    Edit1->setText(name);
    Edit3->clear();
    Edit4->clear();
    if (!name.isEmpty())
        ShowRights(m_users.ReadUserRights(name).value_or(TUserRights()));
    // Needed besides the textChanged connection, because setText with an unchanged text emits
    // nothing.
    UpdatePasswordFields();
}

void TUsrManWin::SpeedButton1Click()
{
    const QString name = Edit1->text().trimmed();
    // Differing passwords or a name that cannot be stored end the click without a message, and
    // nothing is written.
    if (Edit3->text() != Edit4->text() || !IsValidUserName(name))
        return;
    // Without a value the stored password stays. An empty field must not be passed on as an empty
    // string, since SaveUserRights would then remove the password.
    std::optional<QString> newPassword;
    if (Edit3->isEnabled() && !Edit3->text().isEmpty())
        newPassword = Edit3->text();
    try {
        m_users.SaveUserRights(name, RightsShown(), newPassword);
    } catch (const IniWriteError &e) {
        ShowError(QString::fromStdString(e.what()));
        // The typed passwords stay in the fields, so the user can try again.
        return;
    }
    Edit3->clear();
    Edit4->clear();
    // Looks for the name without regard to case, so saving "anna" selects a listed "Anna" instead
    // of adding a second entry.
    int at = -1;
    for (int i = 0; i < ComboBox1->count(); ++i)
        if (SameName(ComboBox1->itemText(i), name))
            at = i;
    if (at < 0) {
        ComboBox1->addItem(name);
        at = ComboBox1->count() - 1;
    }
    ComboBox1->setCurrentIndex(at);
}

void TUsrManWin::SpeedButton2Click()
{
    // Deletes the user chosen in the list, not the name typed in Edit1, which may differ.
    const QString name = ComboBox1->currentText();
    if (name.isEmpty())
        return;
    try {
        m_users.DeleteUser(name);
    } catch (const IniWriteError &e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    ComboBox1->removeItem(ComboBox1->currentIndex());
    // After removeItem the combo box moves on to a neighbouring entry; clearing the choice keeps a
    // second click from deleting that user too.
    ComboBox1->setCurrentIndex(-1);
    Edit1->clear();
    Edit3->clear();
    Edit4->clear();
    UpdatePasswordFields();
}

// A failed login changes nothing and its result is ignored, so the method returns true either way.
// It needs the password still in Edit3, which done clears.
bool TUsrManWin::StoreToOptions()
{
    // OK with user management on logs in the user shown, when the password
    // typed is his.
    if (CheckBox1->isChecked() && !ComboBox1->currentText().isEmpty())
        m_users.LoginUser(Edit1->text().trimmed(), Edit3->text(), true);
    return true;
}

// QDialog ends both accepting and rejecting in done, so the switch for user management is applied
// here and not in StoreToOptions. If the box is ticked but the last user with ManageRights was
// deleted, FinishUserManagement switches it off and logs in AllRights. A failed write is shown,
// and the window closes all the same.
void TUsrManWin::done(int result)
{
    Edit3->clear();
    Edit4->clear();
    try {
        m_users.FinishUserManagement(CheckBox1->isChecked());
    } catch (const IniWriteError &e) {
        ShowError(QString::fromStdString(e.what()));
    }
    BaseDialog::done(result);
}

// The right is checked before the window opens. True means only that the window was shown, not
// that anything was changed.
bool TUsrManWin::OpenUserManager()
{
    if (!m_users.ManageRights) {
        ShowNoRightMessage();
        return false;
    }
    exec();
    return true;
}

} // namespace lx
