#pragma once
// "Automatische Jobkonvertierung": receives cab label data on the AUTOJOB
// serial port and prints it as jobs, and offers the test, send and
// configuration functions of the label printer on the same port. Created
// once; its port stays open while it is hidden.
#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include "autojob/serial_conversion.h"
#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace lx {

class TProgramOption;

class TAutoJobSerialDlg : public BaseDialog {
    Q_OBJECT

public:
    TAutoJobSerialDlg(TProgramOption &options, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                      QWidget *parent = nullptr);
    ~TAutoJobSerialDlg() override;

    // The file dialogs; tests replace them. Empty: cancelled.
    std::function<QString()> AskSaveFileName;
    std::function<QString()> AskOpenFileName;
    // The device of a port name ("COM1"); SerialDeviceForPortName by default.
    std::function<QString(const QString &port)> DeviceForPort;
    // Redraws the drawing surface after "Simulieren".
    std::function<void()> Redraw;
    // "Beenden": the main window back in front (maximised, the object
    // properties raised, redrawn); the port is closed and the window closes.
    std::function<void()> Finished;

    TSerialConversion &Conversion() { return m_conversion; }

    QTabWidget *const PageControl;
    QPlainTextEdit *const SerialStatusMemo;
    QPlainTextEdit *const ResponseMemo;
    QLabel *const WaitingLabel;
    QPushButton *const ClearButton;
    QPushButton *const SimulateButton;
    QPushButton *const SimulatePrintButton;
    QPushButton *const StartButton;
    QPushButton *const StopButton;
    QPushButton *const OpenPortButton;
    QComboBox *const PortComboBox;
    QComboBox *const BaudComboBox;
    QComboBox *const DataBitsComboBox;
    QComboBox *const StopBitsComboBox;
    QComboBox *const ParityComboBox;
    QComboBox *const HandShakeComboBox;
    QCheckBox *const AutoStartCheckBox;
    QPushButton *const SaveSettingsButton;
    QPlainTextEdit *const TextMemo;
    QPlainTextEdit *const OutputMemo;
    QPushButton *const TestLabelButton;
    QPushButton *const TextDataButton;
    QPushButton *const SaveOutputButton;
    QPushButton *const ConvertButton;
    QPushButton *const TestLabelButton2;
    QPushButton *const InquiryButton;
    QPushButton *const ShowContentButton;
    QCheckBox *const ExternalStartOffCheckBox;
    QLineEdit *const BarcodeValue1Edit;
    QLineEdit *const BarcodeValue2Edit;
    QPushButton *const SendConfigButton;
    QPushButton *const DownloadButton;
    QPushButton *const ExitButton;

    void Translate();
    // The serial settings of the choice boxes.
    TAutoJobSerialPort ChosenSettings() const;
    // "Serielle Verarbeitung starten": opens the port with the AUTOJOB
    // settings; false after the message.
    bool OpenSerialPort(bool processing = true);

protected:
    void LoadFromOptions() override;

private:
    void SaveSettings();
    void SendWithMessage(const QByteArray &bytes, int text, int caption);
    void Convert();
    void SaveOutput();
    QWidget *ReceivePage();
    QWidget *SettingsPage();
    QWidget *SendPage();
    QWidget *PrinterPage();

    TProgramOption &m_options;
    TLanguagePropertyDialog &m_store;
    TSerialConversion m_conversion;
    std::function<void()> m_afterSend;
    std::vector<std::pair<QWidget *, int>> m_captions;
    QWidget *Caption(QWidget *w, int text);
    // Last, so it goes first: no step reaches a half-destroyed window.
    TranslationStepRegistration m_translation;
};

} // namespace lx
