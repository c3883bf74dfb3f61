#pragma once
// "2-Farbendrucker / Rolam": the small window beside a two-colour print. A
// status line with a busy bar, stop, break, proceed, repeat and step
// buttons, the preview of the current label during a Rolam run, and the
// two timers of the sequence. Enter is the foot switch when the marker
// settings say so. The run (printers/marker_print.h) steers it through
// TMarkerConsole and gets the buttons through its actions.
#include <QDialog>

#include "i18n/language_text_store.h"
#include "printers/marker_print.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace lx {

class TZavEdeviConsoleDlg : public QDialog, public TMarkerConsole {
    Q_OBJECT

public:
    explicit TZavEdeviConsoleDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TZavEdeviConsoleDlg() override;

    void SetMode(int mode) override;
    void SetStatus(const QString &text) override;
    QString Status() const override;
    void OpenConsole(bool modal) override;
    void CloseConsole() override;
    bool ConsoleOpen() const override { return isVisible(); }
    void SetPreview(const QImage &image) override;
    QSize PreviewSize() const override;
    const QImage &Preview() const { return m_preview; }
    QTimer &RolamTimer() override { return *m_rolamTimer; }
    QTimer &MarkerTimer() override { return *m_markerTimer; }

    void StartWorking();
    void StopWorking();
    bool Working() const;
    void Translate();

    QPushButton *StartMeassureButton, *StopMeassureButton, *ProceedRolamButton, *RepeatRolamButton, *StepBackButton,
        *StepForwardButton, *BreakRolamButton, *CancelRolamPrintButton;
    QWidget *PreviewPanel, *Panel1;
    QLabel *PrevPaintBox, *WorkingModeLabel;
    QProgressBar *WorkingThrobber;

    void StopClick();
    void CancelClick();
    void BreakClick();
    void ProceedClick();
    void RepeatClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void SetClientSize(int width, int height);
    void ShowStatusText(int number);
    void Resume();

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QTimer *m_rolamTimer;
    QTimer *m_markerTimer;
    QImage m_preview;
    int m_counter = 0;
    int m_statusNumber = 0; // the status line's text number; 0: a text of the run
};

// The program's one console (created with the main window) for the runs.
void InstallMarkerConsole(TZavEdeviConsoleDlg *console);

} // namespace lx
