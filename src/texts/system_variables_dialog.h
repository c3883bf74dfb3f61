#pragma once
// "Systemvariable erstellen": builds a line of variable fields without
// typing the tags, for a text-list cell (text-list mode, with the row-count
// and copies directives) or for the first value of a variable text (value
// mode). The logic is in system_variables.h; the window shows a
// TBuilderState and writes its controls back before each step.
#include <QDialog>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "i18n/language_text_store.h"
#include "texts/system_variables.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

namespace lx {

class TSysVarConfigDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSysVarConfigDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TSysVarConfigDlg() override;

    // Set by the caller before Execute (text list: true; value editor: false).
    bool AppendRowDirectives = false;
    // The global counters' names; empty: from the program's options.
    QStringList GlobalCounterNames;
    // Shows the window; empty: modally.
    std::function<bool(TSysVarConfigDlg &)> ShowModal;

    // Shows the builder on text; true after OK, when text is the result.
    // After Cancel text is given back exactly as passed in.
    bool Execute(QString &text, int listMode);
    // Opening without showing (Execute's steps before the window shows).
    void Begin(const QString &text, int listMode);
    // OK's result; empty after a message when a number is no whole number.
    std::optional<QString> Result();

    const TBuilderState &State() const { return m_state; }
    void Translate();

    QTableWidget *const SystemVarGrid;
    QListWidget *const SystemVarListBox;
    QListWidget *const TypesListBox;
    QListWidget *const FormatListBox;
    QStackedWidget *const KindPanels;
    QLabel *const OutputLabel;
    QLabel *const PreviewStrLabel;
    QPushButton *const AddToSystemVarButton;
    QPushButton *const InsertColButton;
    QPushButton *const DeleteColButton;
    QPushButton *const AddSepButton;
    QPushButton *const DeleteSepButton;
    QLineEdit *const SeparatorEdit;
    QPushButton *const DeleteAllButton;
    QCheckBox *const DayIncCheck;
    QLineEdit *const DayIncEdit;
    QLabel *const DayLabel;
    QCheckBox *const UseTotalPrintedCheckBox;
    QCheckBox *const UseNoCounterLimitCheckBox;
    QCheckBox *const CountCopiesCheckBox;
    QLabel *const CopyLabel;
    QLineEdit *const NoOfCopiesEdit;
    QCheckBox *const SortPrintOutputCheck;
    // The kinds' panels.
    QWidget *const CounterPanel;
    QLineEdit *const StartValueEdit;
    QLineEdit *const EndValueEdit;
    QLineEdit *const StepSizeEdit;
    QWidget *const CombinedCounterPanel;
    QLineEdit *const PraefixEdit;
    QLineEdit *const SuffixEdit;
    QWidget *const FormatedCounterPanel;
    QLineEdit *const DigitsEdit;
    QLineEdit *const TextEdit;
    QLineEdit *const TlColNoEdit;
    QLineEdit *const FixedRowEdit;
    QCheckBox *const UseFixedRowNoCheckBox;
    QLineEdit *const ANStartValEdit;
    QListWidget *const GlobalCounterListBox;
    QLineEdit *const CounterNoEdit;
    QComboBox *const HourComboBox;
    QComboBox *const MinComboBox;
    QComboBox *const DayOfWeekComboBox;
    QComboBox *const DayComboBox;
    QComboBox *const MonthComboBox;
    QComboBox *const YearComboBox;
    QLineEdit *const ResetValEdit;
    QLineEdit *const ConStartValueEdit;
    QLineEdit *const ConStepSizeEdit;
    QListWidget *const VarNameListBox;
    QLineEdit *const CellCounterValEdit;
    QPushButton *const OkButton;
    QPushButton *const CancelButton;

    void accept() override;

private:
    void ReadControls();
    void ShowState();
    void SetupPanels();
    void UpdatePreview();
    void Step(const std::function<void(TBuilderState &)> &step);
    void KindChosen(int kind);
    void TypeChosen(int type);

    TLanguagePropertyDialog &m_store;
    TBuilderState m_state;
    QString m_result;
    bool m_showing = false;
    // Labels and the numbers of their texts.
    std::vector<std::pair<QLabel *, int>> m_captions;
    TranslationStepRegistration m_translation;
};

} // namespace lx
