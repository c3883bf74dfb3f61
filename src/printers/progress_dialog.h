#pragma once
// The progress window of the print and PDF runs (ProgressDlg): a headline,
// an action line and a bar, shown without blocking. Its cancel button,
// Escape and the window's close button ask the run to stop after the page
// it is printing. A message box hides it (a completion or an error message
// is not shown above a Cancel that does nothing any more).
#include <QDialog>

#include "i18n/language_text_store.h"
#include "platform/before_message_box.h"
#include "printers/print_progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace lx {

class TProgressDlg : public QDialog, public TPrintProgress {
    Q_OBJECT

public:
    explicit TProgressDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QLabel *const HeadLineLabel;
    QLabel *const ActionLabel;
    QProgressBar *const ProgressBar;
    QPushButton *const CancelButton;

    void Start(int position, int maximum, const QString &headline, const QString &caption) override;
    void SetPosition(int position) override;
    int GetPosition() const override;
    void SetAction(const QString &text) override;
    void SetHeadline(const QString &text) override;
    void ShowProgress() override;
    void CloseProgress() override;
    bool CancelRequested() override;

    void Translate();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // A message box hides the window; the run reporting on shows it again.
    void ShowAgainAfterMessage();

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    bool m_cancel = false;
    bool m_hiddenForMessage = false;
    BeforeMessageBox m_beforeMessage;
};

} // namespace lx
