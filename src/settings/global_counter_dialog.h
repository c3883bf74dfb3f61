#pragma once
// "Einstellungen Globaler Zähler": the stored state of one of the eleven
// global counters, and, with the counter's password, a new value, digit
// count, copy counting, name, folder and password (global_counter_changes.h).
#include <QDialog>

#include <functional>
#include <memory>

#include "i18n/language_text_store.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace lx {

class TProgramOption;

class TGlobalCounterPropDlg : public QDialog {
    Q_OBJECT

public:
    explicit TGlobalCounterPropDlg(TProgramOption &options, QWidget *parent = nullptr,
                                   TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TGlobalCounterPropDlg() override;

    QTabWidget *PageControl;
    QLabel *CountKindLabel, *CounterLabel, *NoOfDigitsLabel, *FormatedCounterLabel;
    QListWidget *GlobalCounterListBox;
    QPushButton *RefreshButton;
    QLabel *NewCounterValLabel, *NoDigitLabel, *CounterNameLabel, *CounterDirLabel, *PasswortGroupLabel,
        *PasswordLabel, *NewPasswordLabel;
    QLineEdit *NewCounterEdit, *NewDigitsEdit, *CounterNameEdit, *PasswordEdit, *NewPasswordEdit;
    QCheckBox *CountCopyCheckBox;
    QPushButton *ChangeCounterDirButton, *ChangePasswordButton, *ChangeCounterButton, *OkButton;

    // The folder chooser of ">>>"; a dialog unless a test sets it. Empty: none chosen.
    std::function<QString(const QString &caption)> ChooseFolder;

    void FormShow();
    void Translate();
    // Reads the chosen counter's file and shows it.
    void ShowGlobalCounter();
    // Applies the fields; true when the counter was written.
    bool ChangeProperties();
    void ChangePasswordButtonClick();
    void RefreshButtonClick();
    void OkButtonClick();
    void ChangeCounterDirButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillList();

    QString CounterFileOf(int index) const;

    TProgramOption &m_options;
    TLanguagePropertyDialog &m_store;
    // Why the shown counter's file did not read; empty when it did.
    QString m_unread;
    std::unique_ptr<TranslationStepRegistration> m_translation;
};

} // namespace lx
