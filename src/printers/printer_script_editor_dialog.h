#pragma once
// "Editor - Druckersprache": builds Valentin command lines from the command
// catalogue, inserts generated field lines and command sets into an
// editable script, and produces the script for a print queue or a file,
// optionally one script per text-list row. The script stays between shows;
// the catalogue is read on each show and released by "Schließen".
#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"
#include "printers/printer_script.h"
#include "printers/printer_script_editor.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lx {

class TPrinterScriptEditorDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TPrinterScriptEditorDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                     QWidget *parent = nullptr);
    ~TPrinterScriptEditorDlg() override;

    // The file dialogs and the queue chooser; tests replace them. Empty: cancelled.
    std::function<QString()> AskSaveFileName;
    std::function<QString()> AskOpenFileName;
    std::function<QString(const QString &current)> AskPrinter;
    // The program folder the catalogue is read from (the program's when empty).
    QString ProgramFolder;

    QPlainTextEdit *const ScriptMemo;
    QToolButton *const LineUpButton;
    QToolButton *const LineDownButton;
    QToolButton *const LineDeleteButton;
    QTabWidget *const PageControl;
    QTreeWidget *const CMDTree;
    QLabel *const CommentLabel;
    QStackedWidget *const Panels;
    QPushButton *const CopyCMDToScriptMemoButton;
    QPushButton *const CloseButton;

    // Font set panel
    QComboBox *const FontSetComboBox;
    QComboBox *const FontComboBox;
    QLineEdit *const FieldIndexEdit;
    QLabel *const FieldIndexDimLabel;
    QTableWidget *const FontOptionGrid;
    // Counter panel
    QComboBox *const CounterSetComboBox;
    QLineEdit *const CounterIndexEdit;
    QTableWidget *const CounterOptionGrid;
    // The chooser of an option cell, and the nine reference points.
    QListWidget *const OptionChooser;
    QWidget *const ReferencePointChooser;
    // Chain panel
    QLineEdit *const ChainIndexEdit;
    QLineEdit *const ChainFieldEdit;
    QLineEdit *const ChainTextEdit;
    QToolButton *const ChainAddFieldButton;
    QToolButton *const ChainAddTextButton;
    QToolButton *const ChainClearButton;
    QLineEdit *const ChainEdit;
    // Two-value panel
    QLabel *const Value1Label;
    QLineEdit *const Value1Edit;
    QLabel *const Value1DimLabel;
    QLabel *const Value2Label;
    QLineEdit *const Value2Edit;
    QLabel *const Value2DimLabel;
    // Option panel with its value field
    QLabel *const OptionValueLabel;
    QLineEdit *const OptionValueEdit;
    QLabel *const OptionValueDimLabel;
    QComboBox *const OptionValueComboBox;
    // Number panel (N and n)
    QLabel *const NumberLabel;
    QLineEdit *const NumberEdit;
    QLabel *const NumberDimLabel;
    // Option list (S)
    QLabel *const OptionListLabel;
    QComboBox *const OptionListComboBox;
    // Port panel (P)
    QLabel *const PortLabel;
    QComboBox *const PortComboBox;
    QComboBox *const PortFunctionComboBox;

    // Command sets
    QLabel *const LayoutSetLabel;
    QComboBox *const Ludex_SetLayout_ComboBox;
    QPushButton *const LayoutSetButton;
    QLabel *const IOSetLabel;
    QComboBox *const IO_Set_ComboBox;
    QPushButton *const IOSetButton;
    QLabel *const TextfieldSetLabel;
    QComboBox *const Ludex_SetTextfield_ComboBox;
    QPushButton *const TextfieldSetButton;
    QLabel *const DemoSetLabel;
    QComboBox *const DemoComboBox;
    QPushButton *const DemoSetButton;
    QLabel *const PrintJobSetLabel;
    QComboBox *const Ludex_PrintJob_ComboBox;
    QPushButton *const PrintJobSetButton;

    // Producing
    QLabel *const ControlCodeLabel;
    QComboBox *const ControlCodeComboBox;
    QRadioButton *const OutputFileRadio;
    QRadioButton *const OutputPrinterRadio;
    QPushButton *const PrinterSetupButton;
    QLabel *const PrinterNameLabel;
    QRadioButton *const SourceEditorRadio;
    QRadioButton *const SourceTextListRadio;
    QCheckBox *const KeepLayoutCheckBox;
    QCheckBox *const SingleJobsCheckBox;
    QPushButton *const OutputScriptButton;

    // Tools
    QPushButton *const LoadFileButton;
    QTableWidget *const HexGrid;

    void Translate();
    // The panel shown for the chosen command.
    ScriptPanel CurrentPanel() const { return m_panel; }
    const TPrinterScript &Script() const { return m_script; }
    QString PrinterName() const { return m_printer; }
    void SetPrinterName(const QString &name);

    // The handlers, callable from tests.
    void CMDTreeClick(QTreeWidgetItem *item);
    void CopyCMDToScriptMemoButtonClick();
    void OutputScriptButtonClick();
    void InsertCommandSet(QComboBox *box);
    void LoadHexFile();
    void MoveLine(int delta);
    void DeleteLine();
    // Opens the chooser of option row `row` of grid (the value cell).
    void OpenOptionChooser(QTableWidget *grid, int row);

protected:
    void LoadFromOptions() override;

private:
    void BuildCommandTree();
    void LoadFontSet(int k);
    void LoadCounterSet(int k);
    void FillOptionGrid(QTableWidget *grid, const std::vector<TScriptOption> &options);
    std::vector<TScriptOption> GridOptions(const QTableWidget *grid) const;
    void ShowPanel(ScriptPanel panel);
    void InsertLines(const QStringList &lines);
    QString Value(const QString &suffix, const QString &defaultValue = {}) const;
    void ChooseOption(const QString &choice);
    // A fixed label of a panel, captioned with text number `text`.
    QLabel *Caption(int text);

    TLanguagePropertyDialog &m_store;
    TScriptCatalogue m_catalogue;
    TPrinterScript m_script;
    std::vector<TScriptDemo> m_demos;
    TScriptSet m_fontSet;
    TScriptSet m_counterSet;
    ScriptPanel m_panel = ScriptPanel::None;
    int m_section = 0;
    int m_command = 0;
    QString m_template;
    bool m_showing = false;
    QString m_printer;
    QTableWidget *m_chooserGrid = nullptr;
    int m_chooserRow = -1;
    std::vector<std::pair<QLabel *, int>> m_captions;
    // Last, so it goes first: no step reaches a half-destroyed window.
    TranslationStepRegistration m_translation;
};

} // namespace lx
