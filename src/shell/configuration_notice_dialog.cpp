/*
 * Builds a small dialog of fixed size with a notice and buttons leading to language selection and
 * user management. The two buttons first check a user right and then call SelectLanguage or
 * ManageUsers, if set. Translate supplies all visible texts and fits the window to them.
 */
#include "shell/configuration_notice_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/user_data.h"

namespace lx {

TConfigurationNoticeDlg::TConfigurationNoticeDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , NoticeLabel(new QLabel)
    , LanguageButton(new QPushButton(QStringLiteral("&Sprache...")))
    , UsersButton(new QPushButton(QStringLiteral("&Anwenderverwaltung...")))
    , CloseButton(new QPushButton(QStringLiteral("&Schließen")))
    , m_store(store)
    , m_translation(store, TranslationSlot::PrgConfigDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("PrgConfigDialog"));
    setWindowTitle(QStringLiteral("Konfiguration"));
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));
    LanguageButton->setObjectName(QStringLiteral("LanguageButton"));
    UsersButton->setObjectName(QStringLiteral("UsersButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    NoticeLabel->setWordWrap(true);
    // A wrapped label needs a fixed width to know its height; the window
    // takes the size of its content.
    NoticeLabel->setFixedWidth(440);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LanguageButton);
    buttons->addWidget(UsersButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NoticeLabel);
    layout->addLayout(buttons);
    // The window follows the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(LanguageButton, &QPushButton::clicked, this, &TConfigurationNoticeDlg::LanguageButtonClick);
    connect(UsersButton, &QPushButton::clicked, this, &TConfigurationNoticeDlg::UsersButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because it needs the finished widgets and layout to measure the notice.
    Translate();
}

// The right is checked first, so without it the callback does not run; an unset callback makes the
// click do nothing.
void TConfigurationNoticeDlg::LanguageButtonClick()
{
    if (!CheckUserRight(&TUserRights::Language))
        return;
    if (SelectLanguage)
        SelectLanguage();
}

void TConfigurationNoticeDlg::UsersButtonClick()
{
    if (!CheckUserRight(&TUserRights::ManageRights))
        return;
    if (ManageUsers)
        ManageUsers();
}

void TConfigurationNoticeDlg::Translate()
{
    // Mnemonic and dots are removed for the title: a text such as &Setup... becomes Setup.
    setWindowTitle(m_store.GetText(705).remove(u'&').remove(QStringLiteral("...")));
    NoticeLabel->setText(m_store.GetText(90001));
    LanguageButton->setText(m_store.GetText(90002));
    UsersButton->setText(m_store.GetText(90003));
    CloseButton->setText(m_store.GetText(14006));
    // The notice wraps differently in each language, so its height is worked out again for the
    // fixed width of 440, after the text is set and before the window is resized.
    NoticeLabel->setMinimumHeight(NoticeLabel->heightForWidth(NoticeLabel->width()));
    adjustSize();
}

} // namespace lx
