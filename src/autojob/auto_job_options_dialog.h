#pragma once
// "Auto-Job Einstellungen": the start mode, the standard script for manual
// entry, the archive and protocol switches, the polling thread's three
// delays in whole seconds, the reaction to a failed script and the tab
// handling. OK keeps the values in the options (JOBMODE and MANUALFILE
// excepted); "Optionen speichern" sets its subset, JOBMODE and MANUALFILE
// included, and writes the settings file. Delays are checked before
// anything is stored.
#include <QString>

#include <functional>
#include <optional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lx {

struct TProgramOptionValues;

class TAutoJobPropDlg : public BaseDialog {
    Q_OBJECT

public:
    // saveSettings writes the options file (throws on failure); empty: the
    // program options' save. chooseScript is the file dialog of ">>" (its
    // start folder given); empty: the system file dialog.
    explicit TAutoJobPropDlg(TProgramOptionValues &options, std::function<void()> saveSettings = {},
                             std::function<std::optional<QString>(const QString &folder)> chooseScript = {},
                             TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QTabWidget *const PageControl;
    QLabel *const ManualFileLabel;
    QPushButton *const ChooseManualFileButton;
    QRadioButton *const AutoModeRadio;
    QRadioButton *const ManualModeRadio;
    QRadioButton *const ScannerModeRadio;
    QCheckBox *const CreateProtocolCheckBox;
    QCheckBox *const CreateJobFileCheckBox;
    QCheckBox *const AutoStartCheckBox;
    QCheckBox *const DeleteJobFileCheckBox;
    QCheckBox *const MinimizeCheckBox;
    QCheckBox *const MinimizeAsIconCheckBox;
    QLineEdit *const StartDelayEdit;
    QLineEdit *const IntervalEdit;
    QLineEdit *const RestartEdit;
    QRadioButton *const HaltOnErrorRadio;
    QRadioButton *const ContinueOnErrorRadio;
    QCheckBox *const UseTabCommentCheckBox;
    QPushButton *const SaveOptionsButton;

    // Fills, shows modally, stores on OK.
    bool Execute();
    void SaveOptionsButtonClick();
    void ChooseManualFileClick();

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    void Translate();
    // The three delays in milliseconds; none (after telling the user) when
    // one is not a whole number of seconds from 0 to 3600.
    std::optional<std::array<int, 3>> Delays();

    TProgramOptionValues &m_options;
    std::function<void()> m_saveSettings;
    std::function<std::optional<QString>(const QString &)> m_chooseScript;
    TLanguagePropertyDialog &m_store;
    QGroupBox *m_controlGroup = nullptr;
    QGroupBox *m_modeGroup = nullptr;
    QGroupBox *m_runGroup = nullptr;
    QGroupBox *m_errorGroup = nullptr;
    QGroupBox *m_otherGroup = nullptr;
    QLabel *m_manualCaption = nullptr;
    QLabel *m_startDelayLabel = nullptr;
    QLabel *m_intervalLabel = nullptr;
    QLabel *m_restartLabel = nullptr;
    QList<QLabel *> m_secLabels;
    TranslationStepRegistration m_translation;
};

} // namespace lx
