#pragma once
// "Drucker": the printer for label output with the job's own settings for it,
// the copies per label, the material background and the separate cut and
// registration mark print. "&Eigenschaften" opens the system's print dialog
// on the chosen queue and takes what it leaves into the job's settings.
// Layout 2 only asks whether the cut output follows. The dialog works on
// copies: Cancel changes nothing (settings, printer block, printer name).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QWidget;

namespace lx {

class TLudexPrinterDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TLudexPrinterDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Runs the dialog; true when it was cancelled. On OK the printer name,
    // the printer block and the driver settings below hold the choice.
    bool EditPrinterSettings();
    void Translate();

    // 1 the standard layout, 2 the cut-output question; set before each run.
    std::uint8_t Layout = 1;
    // In and out around a run (the caller copies the job's values).
    QString PrinterName;
    QByteArray DeviceMode;
    QStringList DriverSettings;

    // Shows the system's print dialog on printer; true when confirmed.
    // Tests replace it.
    std::function<bool(QPrinter &printer, QWidget *parent)> RunPrintDialog;

    // "&Eigenschaften": the print dialog on the chosen queue, then its settings captured.
    void PropertiesButtonClick();

    QLabel *PrintNameLabel;
    QComboBox *PrinterComboBox;
    QPushButton *PropertiesButton;
    QWidget *StandardDlgPanel, *CutterPrintSettingsPanel, *PrintPageMarksPanel;
    QLabel *CutterQuestionLabel;
    QLineEdit *NoOfCopiesEdit;
    QCheckBox *UsePrintPageSizeCheck, *UsePrintMarkCheckBox;
    QLabel *ModeLabel;
    QComboBox *PrintMarkShapeComboBox;
    QLineEdit *PrintMarkSizeEdit, *BorderAllowanceEdit, *FixedDYDistanceEdit;
    QCheckBox *FixedDYCheckBox;
    QLabel *PrintMarkSizeUnit, *AddonUnit, *FixedDYUnit;
    QPushButton *SaveAsDefaultButton;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;
    void reject() override;

private:
    struct Values {
        std::int32_t copies = 1, markSize = 0, allowance = 0, fixedDistance = 0;
    };
    // The fields as numbers; false after a message naming the field.
    bool ReadFields(Values &v);
    void PrinterChanged(int index);
    void ShapeChanged(int index);
    void TakeOptions(const Values &v, bool withAllowance);

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    // Working copies of the run; the shape chosen at opening.
    QByteArray m_mode;
    QStringList m_driver;
    std::uint8_t m_openedShape = 1;
    bool m_loading = false;
};

// The label printer's output dialog for the current job: its printer block,
// driver settings and printer go in and, on OK, come back into the job
// (with its output area brought up to date). mode 1 set-up before output,
// 2 the question before the cut output. True when cancelled.
bool ProcessLabelPrinterSetup(int mode, TLudexPrinterDlg &dialog);
// The program's one dialog.
TLudexPrinterDlg &LudexPrinterDlg();

} // namespace lx
