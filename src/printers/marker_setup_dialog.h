#pragma once
// "2 - Farben Druck / Rolam": the set-up of the two-colour cable marker and
// its Rolam cable transport. Works on a private marker and a private copy of
// the marker settings; the caller copies the live values in
// (LoadMarkerGen2, LoadFromMarker), runs Execute and, when confirmed, copies
// them back (StoreToMarker, StoreMarkerGen2). A small console talks to the
// transport over TCP for testing.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"
#include "printers/marker.h"
#include "printers/reply_lines.h"
#include "settings/marker_gen2.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace lx {

class NetSocket;

class TMarkerSetup2Dlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TMarkerSetup2Dlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TMarkerSetup2Dlg() override;

    void LoadMarkerGen2(const TMarkerGen2 &settings);
    // Also the marker the dialog checks the label length of and builds the
    // command lists of on OK.
    void LoadFromMarker(TMarker &marker);
    // Runs the dialog modally with the picture of the job; true on OK.
    bool Execute(const QImage &jobPicture);
    void StoreToMarker(TMarker &marker);
    // The controls into the private copy, then into settings; the serial and
    // printer addresses, the limits and diameter sets 1, 2 and 26 to 30 of
    // settings stay.
    void StoreMarkerGen2(TMarkerGen2 &settings);
    // Selects the cable diameter item with this text and reads the controls.
    void SelectCableDiameter(const QString &text);
    // All five tabs, or only "Optionen".
    bool ExpertMode = false;
    // The test console keeps this many of the latest lines; a line the
    // transport sends is shown up to this many characters.
    static constexpr int ConsoleLogLines = 500;
    static constexpr int ConsoleLongestLine = 1024;

    void Translate();
    void UpdateControls();
    // False (after a message naming the field) when a field holds no number;
    // nothing is taken then.
    bool ReadControls(bool refresh);
    // Empty when text is a number the field takes; otherwise the message
    // naming the field.
    QString FieldError(const QLineEdit *edit, const QString &text) const;

    // The schematic of the marker at this size.
    QImage DrawMarkerPreview(int width, int height);

    const TMarker &PrivateMarker() const { return m_marker; }
    const TMarkerGen2 &PrivateSettings() const { return m_settings; }
    // The picture of the job the caller gave Execute.
    const QImage &JobPicture() const { return m_jobPicture; }

    // The file dialogs of the configuration buttons and the label printer
    // set-up; tests replace them.
    std::function<QString(const QString &filter)> AskSaveFile;
    std::function<QString(const QString &filter)> AskOpenFile;
    std::function<void()> RunPrinterSetup;

    // Controls, named as the set-up form names them.
    QTabWidget *Tabs;
    QWidget *OptionsTab, *PrintParameterTab, *ParameterTab, *InternTab, *RolamIpTab;
    QCheckBox *PrintLabelModeCheckBox;
    QComboBox *PrintRolamBaseModeComboBox, *PrintLabelBaseModeComboBox;
    QLineEdit *PrinterOffSetEdit, *ExtraCoverLengthFactorEdit;
    QSlider *PrinterOffSetTrackBar, *ExtraCoverLengthFactorTrackBar;
    QComboBox *SpendModeComboBox;
    QRadioButton *UseNoRotationButton, *UseRotationButton;
    QWidget *MarkerOptionPanel, *ConstantDiameterPanel, *TextListDiameterPanel;
    QComboBox *PrinterDiameterCMComboBox, *DiameterComboBox, *CoverFactorComboBox;
    // ">>": the measuring console (hidden).
    QPushButton *SpeedButton1;
    QLineEdit *DiameterColEdit, *NoOfTextCopiesEdit;
    QLabel *MaxCopiesLabel;
    QCheckBox *UseRolamCheckBox, *UseTLColAsDiameterCheckBox;
    QLabel *CompleteLengthLabel, *LabelLengthLabel, *CoverLengthLabel, *PrinterOffSetLabel, *ExtraCoverLengthLabel,
        *CoverCorrLabel, *CurrentPrinterLabel;
    QLabel *MarkerImage;
    QPushButton *PrinterSetupButton, *PropertiesButton, *SaveDefaultButton, *SaveConfigButton, *LoadConfigButton;

    QLineEdit *PrinterHeadSizeEdit, *DistanceYPrinterHeadsEdit, *DistanceXPrinterHeadsEdit,
        *PrinterLengthCorrectionEdit, *SpendDelayEdit, *FSKeyValEdit;
    QComboBox *PosLabelComboBox;
    QLabel *Head1ColorPreviewPanel, *Head2ColorPreviewPanel;
    QPushButton *ChangeHead1ColorButton, *ChangeHead2ColorButton;
    QCheckBox *UseFootSwitchCheckBox, *UseContinuousPrintCheckBox;
    QRadioButton *FSEnterKeyRadioButton, *FSFreeKeyValueRadioButton;
    QWidget *HiddenPanel;
    QCheckBox *UsePassMarkCheckBox, *UseCutLabelOptionCheckBox, *UseSendFixedLabelCheckBox;
    QLineEdit *PassMarkWidthEdit, *PassMarkXCenterEdit, *RolamPrinterSpendOffsetEdit, *RolamPrinterRetreatEdit;
    QLineEdit *OffsetLabelXEdit, *OffsetLabelYEdit, *OffsetBaseXEdit, *OffsetBaseYEdit;

    QTableWidget *RolamDiameterOptionsGrid;

    QGroupBox *Step1Group, *Step2Group, *Step3Group;
    QPlainTextEdit *Step1Memo, *Step2Memo, *Step3Memo;
    QCheckBox *UseStep1CheckBox, *UseStep2CheckBox, *UseStep3CheckBox;
    QCheckBox *UseStep1PauseCheckBox, *UseStep2PauseCheckBox, *UseStep3PauseCheckBox;
    QLineEdit *MaxLabelLengthEdit, *MinMarkerLengthEdit, *NoOfRotationKorrEdit;

    QLineEdit *IPEdit, *PortEdit, *SendCMDEdit;
    QPushButton *ConnectButton, *DisconnectButton, *SendButton;
    QPlainTextEdit *Memo1;

    void ConnectButtonClick();
    void DisconnectButtonClick();
    void SendButtonClick();
    void SaveDefaultButtonClick();
    void SaveConfigButtonClick();
    void LoadConfigButtonClick();
    void CancelButtonClick();

protected:
    // OK: the controls and the diameter table are read; a field without a
    // number keeps the dialog open.
    bool StoreToOptions() override;

private:
    void Log(const QString &who, const QString &text);
    // What the transport sent since the last call, logged line by line.
    void ReadServerLines();
    // One read buffer of it into the pending log; false when there was nothing.
    bool ReadServerBuffer();
    void QueueLog(QString line);
    void ClientConnected();
    // Logs the close, and says so when the transport hung up.
    void ClientDisconnected();
    // Disconnect and Send only while connected.
    void UpdateConsoleButtons();
    // The server lines not yet in the log, into it.
    void FlushLog();
    void FillDiameterTable();
    bool ReadDiameterTable();
    void StoreToOptions(TMarkerGen2 &target);
    void StoreMemos();
    bool WriteSettingsFile(const QString &fileName, const TMarkerGen2 &settings);
    void ShowExpertTabs();

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    TMarker m_marker;
    TMarkerGen2 m_settings;
    TMarker *m_global = nullptr;
    QImage m_jobPicture;
    QImage m_preview;
    bool m_filling = false;
    bool m_saving = false;
    QPointer<NetSocket> m_client;
    // The console closes the connection itself (not the transport).
    bool m_closingByUser = false;
    // "host:port" of the open connection.
    QString m_peer;
    TReplyLineReader m_serverLines{ConsoleLongestLine};
    bool m_readQueued = false;
    std::deque<QString> m_pendingLog;
    QTimer m_logTimer;
};

} // namespace lx
