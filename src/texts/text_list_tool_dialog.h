#pragma once
// The small windows of the text-list tools: search and replace, cleaning
// separators, a column caption, the module-printing command to insert, the
// divider lines between modules, and the texts of the job's text objects.
// Each works on TextList through the model (text_list_tools.h), so the
// full list keeps every change also in the selection view.
#include <QDialog>

#include <functional>

#include "i18n/language_text_store.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;

namespace lx {

struct TProgramOptionValues;
class TBMJob;

// The program's not-a-number message naming the field by its caption; the
// field gets the focus with its text selected.
void RefuseNumberField(TLanguagePropertyDialog &store, QLineEdit *field, const QString &caption);

// "Suchen und ersetzen": stays on top of the other windows, non-blocking.
class TSearchDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSearchDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // The list changed or its current cell moved: the grid follows.
    std::function<void()> Changed;

    // Shows the window modally; always false.
    bool Execute();
    void SearchForwardButtonClick();
    void SearchBackwardButtonClick();
    void ReplaceAllButtonClick();
    void Translate();

    QLabel *const SearchForLabel;
    QLineEdit *const SearchForEdit;
    QLabel *const ReplaceWidthLabel;
    QLineEdit *const ReplaceWidthEdit;
    QCheckBox *const CompleteStrCheck;
    QToolButton *const SearchForwardButton;
    QToolButton *const SearchBackwardButton;
    QPushButton *const ReplaceAllButton;
    QPushButton *const OKButton;

private:
    void Search(bool forward);

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

// "Trennzeichen bereinigen".
class TClearSepDialog : public QDialog {
    Q_OBJECT

public:
    explicit TClearSepDialog(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    std::function<void()> Changed;

    // Empties the separator field and shows the window modally; always false.
    bool Execute();
    void StartClearSepButtonClick();
    void Translate();

    QComboBox *const LFDelimiterComboBox;
    QLabel *const SepLabel;
    QLineEdit *const SepEdit;
    QCheckBox *const ClearSpaceRadioButton;
    QPushButton *const StartClearSepButton;
    QPushButton *const CancelButton;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

// "Spaltenbeschriftung ändern".
class TColPropDlg : public QDialog {
    Q_OBJECT

public:
    explicit TColPropDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Shows text; on OK text becomes the field's text and the result is true.
    bool EditColumnName(QString &text);
    void Translate();

    QLabel *const ColNameLabel;
    QLineEdit *const ColNameEdit;
    QPushButton *const OKButton;
    QPushButton *const CancelButton;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

// "Kommando einfügen": which module-printing command row to insert.
class TInsertCMDDLG : public QDialog {
    Q_OBJECT

public:
    explicit TInsertCMDDLG(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Kept from the last call.
    QString CommandText;
    QString OptionText;
    bool CommandChosen = false;

    // True when "Einfügen" closed the window; the title bar's close counts
    // as "&Abbrechen".
    bool Execute();
    void Translate();

    QComboBox *const CMDComboBox;
    QLabel *const OptionLabel;
    QLineEdit *const OptionEdit;
    QPushButton *const InsertButton;
    QPushButton *const CancelButton;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

// "Tabelle - Funktionen und Eigenschaften": the divider lines printed
// between modules (MODULEPRINTING options).
class TSheetPropDlg : public QDialog {
    Q_OBJECT

public:
    TSheetPropDlg(TProgramOptionValues &options, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                  QWidget *parent = nullptr);

    void FormShow();
    // Stores the fields and closes; a field that is no number is named in a
    // message and nothing is stored.
    bool OkButtonClick();
    void Translate();

    QTabWidget *const Pages;
    QGroupBox *const LineGroup;
    QCheckBox *const LineAtStartCheck;
    QCheckBox *const MiddleLineCheck;
    QCheckBox *const LineAtEndCheck;
    QLabel *const LineThicknessLabel;
    QLineEdit *const LineThicknessEdit;
    QLabel *const LineHeightLabel;
    QLineEdit *const LineHeightEdit;
    QPushButton *const OkButton;
    QPushButton *const CancelButton;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TProgramOptionValues &m_options;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

// "Texte": the texts of the job's text objects, one column each.
class TTextContentList : public QDialog {
    Q_OBJECT

public:
    explicit TTextContentList(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    std::function<TBMJob *()> Job;
    bool SelectedOnly = false;

    void FillTextContentList();
    void Translate();

    QTableWidget *const TextListGrid;
    QPushButton *const AllButton;
    QPushButton *const SelectionButton;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
