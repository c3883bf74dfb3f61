#pragma once
// The properties of one configured machine (protocol, port, speeds, tool
// table, accessories) and the serial settings of the GGIS machine. Both
// edit the options in place; the machine list reaches machines.ini when
// the settings are saved.
#include <QString>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"
#include "settings/machine_config.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace lx {

struct TProgramOptionValues;

// Protocol item of the dialog for a protocol type, -1 for a type it does
// not list (VBI), and back.
int ProtocolItemOfType(std::uint8_t protocolType);
std::uint8_t ProtocolTypeOfItem(int item);

class TMachinePropertyDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit TMachinePropertyDialog(TProgramOptionValues &options,
                                    TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                    QWidget *parent = nullptr);

    // The machine edited (0-based), set before EditMachine.
    int MachineIndex = 0;
    // Modal; true when closed with OK (the machine is then changed).
    bool EditMachine();
    void ShowToolTable();
    void EnablePortSettings();
    // A click into the tool grid: column 2 opens the usage panel, column 3
    // the colour dialog.
    void ToolSizeGridSelectCell(int row, int column);
    void ToolUsageCheckBoxClick();
    void ProtocolComboBoxChange();
    const TMachineToolArray &WorkingTools() const { return m_tools; }
    void Translate();

    QTabWidget *PageControl;
    QWidget *GeneralSheet, *PortSheet, *ToolSheet, *ExtrasSheet;
    QCheckBox *UseAsDefaultCheckBox, *UseDriverCheckBox, *SortCuttersCheckBox, *SendToFileCheckBox,
        *UseNetworkCheckBox, *AutoFeederCheckBox, *ToolChangerCheckBox, *UseColorForToolChangerCheckBox,
        *NormalCheckBox, *CutOutCheckBox, *MarginCheckBox;
    QComboBox *ProtocolComboBox, *PortComboBox, *BaudRateComboBox;
    QLabel *ProtocolLabel, *PortLabel, *BaudRateLabel, *XYSizeCaptionLabel, *XYSizeLabel, *ZSizeLabel, *XYSpeedLabel,
        *ZSpeedLabel, *ZSizeUnitLabel, *XYSpeedUnitLabel, *ZSpeedUnitLabel, *ToolHintLabel;
    QLineEdit *ZSizeEdit, *XYSpeedEdit, *ZSpeedEdit;
    QTableWidget *ToolSizeGrid;
    QFrame *ToolUsePanel;
    QGroupBox *ToolGroupLabel, *AccessoryGroupLabel;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    TMachineConfigBlock &Machine();

    TProgramOptionValues &m_options;
    TLanguagePropertyDialog &m_store;
    TMachineToolArray m_tools{};
    int m_toolRow = 0;
    bool m_usageWriting = true;
    TranslationStepRegistration m_translation;
};

class TGGISPropertyDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit TGGISPropertyDialog(TProgramOptionValues &options, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                 QWidget *parent = nullptr);

    bool EditSerialSettings();
    void Translate();

    QRadioButton *RTSCTSRadioButton, *XONXOFFRadioButton, *NoParityRadioButton, *EvenParityRadioButton,
        *OddParityRadioButton;
    QGroupBox *HandshakeGroupBox, *ParityGroupBox;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    TProgramOptionValues &m_options;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
