#pragma once
// The shared progress window of long operations: what is being done, how
// far it got, a progress bar and a cancel button. Created once, shown
// without blocking; Cancel, Escape and the window's close button set
// CancelRequested, which the working code polls. A message box hides it.
#include <QDialog>

#include "i18n/language_text_store.h"
#include "platform/before_message_box.h"
#include "settings/progress_reporter.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace lx {

class TSendProgressWin : public QDialog, public ProgressReporter {
    Q_OBJECT

public:
    explicit TSendProgressWin(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                              QWidget *parent = nullptr);

    QLabel *const Label1; // the current action
    QLabel *const Label2; // a progress text
    QProgressBar *const ProgressBar;
    QPushButton *const CancelButton;
    bool CancelRequested = false;

    // Sets CancelRequested and closes the window.
    void CancelButtonClick();
    // The translation step.
    void Translate();

    void Begin(const QString &action, const QString &progress, int maximum) override;
    void SetAction(const QString &action) override;
    void SetProgressText(const QString &progress) override;
    void SetPosition(int position) override;
    void SetCancelAllowed(bool allowed) override;
    bool PollCancel() override;
    void End() override;

    // Escape, like the dialog's default reject, cancels.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // A message box hides the window; the work reporting on shows it again.
    void ShowAgainAfterMessage();

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    bool m_hiddenForMessage = false;
    BeforeMessageBox m_beforeMessage;
};

// Makes the shared window the current reporter of every long operation
// (imports, vectorising, hatching, welding). It is made on its first use,
// blocks input to the other windows while shown (they still repaint), and
// one showing spans operations nested in one another. It takes a new
// position, and lets the pending messages run, at most once every
// kProgressStepMs of work.
inline constexpr int kProgressStepMs = 40;
void InstallProgressWindow();
// Deletes the window and puts the reporter installed before back.
void UninstallProgressWindow();
// The shared window, or null before its first use.
TSendProgressWin *ProgressWindow();

} // namespace lx
