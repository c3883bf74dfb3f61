#pragma once
// "Job - Editor": writes an Auto-Job script for the open job from a few
// choices, shows it after every change, saves it or runs it at once.
#include <QDialog>
#include <QString>

#include <functional>

#include "i18n/language_text_store.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace lx {

class TAutoJobProcess;
struct TProgramOptionValues;

struct TJobEditorHooks {
    // A save or open dialog starting in folder with the filter ("text|*.x");
    // the chosen path, empty when cancelled.
    std::function<QString(const QString &folder, const QString &filter)> AskSaveName;
    std::function<QString(const QString &folder, const QString &filter)> AskOpenName;
};

class TJobEditorDlg : public QDialog {
    Q_OBJECT

public:
    TJobEditorDlg(TAutoJobProcess &process, TProgramOptionValues &options, TJobEditorHooks hooks = {},
                  TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QPlainTextEdit *const AutoJobEditMemo;
    QPushButton *const SaveButton;
    QPushButton *const RunButton;
    QPushButton *const OkButton;
    QCheckBox *const CommentsCheckBox;
    QCheckBox *const TabFormatCheckBox;
    QCheckBox *const LayoutCheckBox;
    QCheckBox *const CopiesCheckBox;
    QLineEdit *const CopiesEdit;
    QCheckBox *const PrinterCheckBox;
    QComboBox *const PrinterCombo;
    QCheckBox *const SeparatorCheckBox;
    QComboBox *const SeparatorCombo;
    QLineEdit *const SeparatorEdit;
    QCheckBox *const SymbolFileCheckBox;
    QLabel *const SymbolFileLabel;
    QCheckBox *const TextListCheckBox;
    QRadioButton *const JobDataRadio;
    QRadioButton *const PlaceholderRadio;
    QLineEdit *const PlaceholderEdit;
    QCheckBox *const ScanColumnCheckBox;
    QLineEdit *const ScanColumnEdit;
    QListWidget *const TextFieldList;
    QLineEdit *const TextContentEdit;
    QListWidget *const GraphicFieldList;
    QLineEdit *const GraphicFileEdit;
    QPushButton *const GraphicButton;
    QListWidget *const SymbolFieldList;
    QLineEdit *const SymbolFileEdit;
    QPushButton *const SymbolButton;
    QListWidget *const ScanFieldList;
    QCheckBox *const LoopModeCheckBox;
    QLabel *const StatusPanel;
    // Shown while the script names a layout no Auto-Job loads.
    QLabel *const LayoutNotice;
    // "Textfeld" / "Grafikfeld": which kind of field was chosen last.
    QRadioButton *TextFieldRadio = nullptr;
    QRadioButton *GraphicFieldRadio = nullptr;
    // Selects the first field of that kind and shows its content.
    void FieldKindRadioClick(bool graphic);

    // Fills the controls, shows the script and the window modally.
    void Execute();
    // Fills the controls from the settings and shows the script (Execute
    // does it first).
    void FillControls();
    // The controls into the settings and the script regenerated; a copies
    // or column field that is no whole number is named in a message and
    // the script stays as it was.
    void ReadEditorSettings();
    QString GetFieldContent(const QString &name) const;
    void SetFieldContent(const QString &name, const QString &value);
    void SaveScript();
    void RunScript();

private:
    void Translate();
    void FillFieldLists();
    void ShowScript();
    // Whether the script names a layout outside the folders Auto-Jobs load from.
    bool LayoutOutsideFolders() const;
    void ChooseSymbolFile(bool ticked);
    void ChooseFieldFile(QListWidget *list, QLineEdit *edit, int filter, const QString &folder);
    // The script view's lines as a file; the path, empty when not saved.
    QString SaveScriptAs(bool appendAlways);

    TAutoJobProcess &m_process;
    TProgramOptionValues &m_options;
    TJobEditorHooks m_hooks;
    TLanguagePropertyDialog &m_store;
    bool m_updating = false;
    QString m_symbolPath; // the chosen symbol file, the label may show its name only
    QLabel *m_textsCaption;
    QLabel *m_graphicsCaption;
    QLabel *m_symbolsCaption;
    QLabel *m_scanCaption;
    QGroupBox *m_generalGroup;
    QGroupBox *m_textGroup;
    QGroupBox *m_fieldsGroup;
    TranslationStepRegistration m_translation;
};

} // namespace lx
