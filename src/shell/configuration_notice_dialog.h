#pragma once
// "Konfiguration" until the configuration dialog is in the program: it says
// so, and offers what of it is there already, the language and the users,
// each behind its user right.
#include <QDialog>
#include <functional>

#include "i18n/language_text_store.h"

class QLabel;
class QPushButton;

namespace lx {

class TConfigurationNoticeDlg : public QDialog {
    Q_OBJECT

public:
    explicit TConfigurationNoticeDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                     QWidget *parent = nullptr);

    QLabel *const NoticeLabel;
    QPushButton *const LanguageButton;
    QPushButton *const UsersButton;
    QPushButton *const CloseButton;

    // Run by the buttons after their rights were checked.
    std::function<void()> SelectLanguage;
    std::function<void()> ManageUsers;

    void LanguageButtonClick();
    void UsersButtonClick();
    void Translate();

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
