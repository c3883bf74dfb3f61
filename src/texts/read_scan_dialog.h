#pragma once
// "Scannerwert einlesen": a barcode scanner is a keyboard that types a value
// and Enter. Mode 1 adds each scanned line as a text-list row, mode 2 hands
// one value to its caller (modal), mode 3 marks the rows holding the value
// and prints them on request (non-modal: scan, print, scan again).
//
// A USB scanner types through the keyboard layout of the desktop: it must
// be set to the same layout (a German layout swaps Y and Z).
#include <QDialog>

#include <functional>

#include "i18n/language_text_store.h"

class QLineEdit;
class QPushButton;

namespace lx {

class TReadScanDlg : public QDialog {
    Q_OBJECT

public:
    explicit TReadScanDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TReadScanDlg() override;

    int ScanMode = 1;
    QString ScanValue;
    bool ScanStopped = false;
    bool PrintingRunning = false;

    // Mode 1: one scanned line into the text list, cut at separator.
    std::function<void(const QString &line, const QString &separator)> AddScanRow;
    // The column separator of the options (PROGRAM VARTEXTDIV).
    std::function<QString()> VarTextDiv;
    // Mode 3: prints the marked rows (the print panel's "selection").
    std::function<void()> PrintSelection;
    // The text list or its marks changed: grid and surface repaint.
    std::function<void()> Changed;

    // Sets up for ScanMode and shows the window: modal in modes 1 and 2,
    // non-modal in mode 3. Always false.
    bool StartScan();
    void Translate();

    QLineEdit *const ScanEdit;
    QPushButton *const CancelButton;
    QPushButton *const PrintSelectionButton;

    // "Beenden", Esc and the title bar's close: scanning stopped.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ScanEntered();
    void PrintSelectionButtonClick();

    TLanguagePropertyDialog &m_store;
    bool m_busyNoticeShown = false;
    TranslationStepRegistration m_translation;
};

} // namespace lx
