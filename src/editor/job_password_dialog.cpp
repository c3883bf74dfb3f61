/*
 * Shows and edits the lock of a job in a modal dialog with a lock page and a settings page.
 * Execute loads the job into m_state, the buttons work on that copy, and Store writes it back once
 * the dialog has closed with result 1. The level is the exception: it lives in the combo box until
 * Store reads it. ShowLockState must follow each change of the lock, since it alone sets the
 * title, the visible page and the lock button's text.
 */
#include "editor/job_password_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/bm_job.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

TSignPasswordDialog::TSignPasswordDialog(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("SignPasswordDialog"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1);

    PasswordTabSheet = Named(new QWidget(PageControl1), "PasswordTabSheet");
    auto *lockPage = new QVBoxLayout(PasswordTabSheet);
    auto *passwordRow = new QHBoxLayout;
    PasswortLabel = Named(new QLabel(PasswordTabSheet), "PasswortLabel");
    UserPasswordEdit = Named(new QLineEdit(PasswordTabSheet), "UserPasswordEdit");
    UserPasswordEdit->setEchoMode(QLineEdit::Password);
    PasswortLabel->setBuddy(UserPasswordEdit);
    passwordRow->addWidget(PasswortLabel);
    passwordRow->addWidget(UserPasswordEdit, 1);
    lockPage->addLayout(passwordRow);
    ProcessPWButton = Named(new QPushButton(PasswordTabSheet), "ProcessPWButton");
    // Qt makes push buttons in a dialog auto-default; without this, Enter in the password field
    // could press this button.
    ProcessPWButton->setAutoDefault(false);
    lockPage->addWidget(ProcessPWButton);
    HintLabel = Named(new QLabel(PasswordTabSheet), "HintLabel");
    HintLabel->setWordWrap(true);
    lockPage->addWidget(HintLabel);
    lockPage->addStretch();
    PageControl1->addTab(PasswordTabSheet, QString());

    SettingsTabSheet = Named(new QWidget(PageControl1), "SettingsTabSheet");
    auto *settings = new QFormLayout(SettingsTabSheet);
    NewPasswordLabel = Named(new QLabel(SettingsTabSheet), "NewPasswordLabel");
    NewPassWordEdit = Named(new QLineEdit(SettingsTabSheet), "NewPassWordEdit");
    NewPassWordEdit->setEchoMode(QLineEdit::Password);
    ConfirmLabel = Named(new QLabel(SettingsTabSheet), "ConfirmLabel");
    ConfirmNewPasswordEdit = Named(new QLineEdit(SettingsTabSheet), "ConfirmNewPasswordEdit");
    ConfirmNewPasswordEdit->setEchoMode(QLineEdit::Password);
    ChangePasswordButton = Named(new QPushButton(SettingsTabSheet), "ChangePasswordButton");
    ChangePasswordButton->setAutoDefault(false);
    LevelLabel = Named(new QLabel(SettingsTabSheet), "LevelLabel");
    PasswortLevelComboBox = Named(new QComboBox(SettingsTabSheet), "PasswortLevelComboBox");
    // Two empty entries must exist before Translate runs, as it only sets the text of items 0 and
    // 1. The index is the level stored in the job.
    PasswortLevelComboBox->addItems({QString(), QString()});
    settings->addRow(NewPasswordLabel, NewPassWordEdit);
    settings->addRow(ConfirmLabel, ConfirmNewPasswordEdit);
    settings->addRow(QString(), ChangePasswordButton);
    settings->addRow(LevelLabel, PasswortLevelComboBox);
    PageControl1->addTab(SettingsTabSheet, QString());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKButton = Named(new QPushButton(this), "OKButton");
    CancelButton = Named(new QPushButton(this), "CancelButton");
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    connect(ProcessPWButton, &QPushButton::clicked, this, [this] { ProcessPWButtonClick(); });
    connect(ChangePasswordButton, &QPushButton::clicked, this, [this] { ChangePasswordButtonClick(); });
    // Both buttons keep what was done; only the title bar's close drops it.
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(1); });

    // Comes after all widgets are made, because the step uses them through this.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::SignPasswordDialog,
                                                                  [this] { Translate(); });
    Translate();
}

TSignPasswordDialog::~TSignPasswordDialog() = default;

void TSignPasswordDialog::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    PageControl1->setTabText(0, t(35500));
    PageControl1->setTabText(1, t(35501));
    PasswortLabel->setText(t(35502));
    ChangePasswordButton->setText(t(35505));
    NewPasswordLabel->setText(t(35506));
    ConfirmLabel->setText(t(35507));
    LevelLabel->setText(t(35508));
    PasswortLevelComboBox->setItemText(0, t(35509));
    PasswortLevelComboBox->setItemText(1, t(35510));
    HintLabel->setText(t(35513));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
    // The title and the lock button's text depend on the lock as well as the language, so they are
    // set there.
    ShowLockState();
}

void TSignPasswordDialog::Load(const TBMJob &job)
{
    m_state = TJobPasswordState::FromJob(job);
    // A level other than 1 shows as entry 0 and is also stored as 0: a job with level 5 gets 0
    // when the dialog closes by a button, even if nothing was touched.
    PasswortLevelComboBox->setCurrentIndex(m_state.Level == 1 ? 1 : 0);
    ShowLockState();
}

// The title bar's close ends the dialog with result 0, and the job then keeps its old values.
bool TSignPasswordDialog::Store(int result, TBMJob &job) const
{
    if (result != 1)
        return false;
    // The level goes into a copy, as this method is const and leaves m_state as it is.
    TJobPasswordState state = m_state;
    state.Level = PasswortLevelComboBox->currentIndex();
    state.StoreInto(job);
    return true;
}

// True means that the job was written, not that a value in it differs from before.
bool TSignPasswordDialog::Execute(TBMJob &job)
{
    Load(job);
    return Store(exec(), job);
}

void TSignPasswordDialog::ShowLockState()
{
    const TJobLockDisplay d = LockDisplay(m_state);
    // With an unknown lock value the widgets stay as they were.
    if (!d.Changed)
        return;
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(d.Locked ? t(35500) + QLatin1Char(' ') + t(35511) : t(35500));
    if (d.Locked) {
        // Moves to the lock page before the settings tab is hidden below, so the current page is
        // not the one that disappears.
        PageControl1->setCurrentWidget(PasswordTabSheet);
        UserPasswordEdit->clear();
    }
    // Tab 1 is the settings page by the order of the addTab calls; Translate relies on the same
    // order.
    PageControl1->setTabVisible(1, d.SettingsPageVisible);
    PasswortLabel->setVisible(d.PasswordFieldVisible);
    UserPasswordEdit->setVisible(d.PasswordFieldVisible);
    ProcessPWButton->setText(d.Locked ? t(35504) : t(35503));
}

void TSignPasswordDialog::ProcessPWButtonClick()
{
    // The lx:: is needed: inside the class the plain name finds this method, which takes no
    // arguments. After a wrong password the state is unchanged, and the refresh below shows the
    // job as still locked.
    if (lx::ProcessPWButtonClick(m_state, UserPasswordEdit->text()) == LockButtonResult::WrongPassword)
        ShowMessage({m_store.GetText(45074), m_store.GetText(45075), MessageIcon::Error, MessageButton::Ok});
    ShowLockState();
    // The typed password never stays in the field.
    UserPasswordEdit->clear();
}

// On success the new password is only in m_state; it reaches the job through Store, so closing by
// the title bar still drops it. When the two fields differ, the old password stays in force.
void TSignPasswordDialog::ChangePasswordButtonClick()
{
    if (!lx::ChangePasswordButtonClick(m_state, NewPassWordEdit->text(), ConfirmNewPasswordEdit->text())) {
        ShowMessage({m_store.GetText(45076), m_store.GetText(45077), MessageIcon::Error, MessageButton::Ok});
        return;
    }
    ShowMessage({m_store.GetText(35512), m_store.GetText(45077), MessageIcon::Information, MessageButton::Ok});
}

// One shared dialog, made on the first call; the parent of later calls is ignored while it lives.
TSignPasswordDialog &SignPasswordDialog(QWidget *parent)
{
    static TSignPasswordDialog *dialog = nullptr;
    if (!dialog) {
        dialog = new TSignPasswordDialog(parent);
        // If the dialog is destroyed, for instance along with its parent, the pointer is reset and
        // the next call makes a new one instead of returning a dangling reference.
        QObject::connect(dialog, &QObject::destroyed, [] { dialog = nullptr; });
    }
    return *dialog;
}

} // namespace lx
