#pragma once
// "variabler Text": the values of a variable text, each with its quantity,
// typed, imported from a text file or the clipboard, numbered, built with
// the system-variable builder; OK creates the variable text in the drawn
// frame or rewrites the edited one. The logic is in variable_text_values.h.
#include <QDialog>

#include <functional>

#include "i18n/language_text_store.h"
#include "texts/variable_text_values.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace lx {

class TClipboardDlg;
class TComTxtImDlg;
class TSelectLayoutOrder;
class TSysVarConfigDlg;

// Where the value editor reaches the windows around it. Each is optional.
struct TVTextEingabeHooks {
    // A text file for "ASCII-Import": path and filter index (from 1); an
    // empty path after Cancel. Empty hook: the platform's file dialog.
    std::function<std::pair<QString, int>(const QString &filter, const QString &folder)> PickTextFile;
    // The serial texts of "Auto-No" (empty after Cancel). Empty hook: the
    // serial-number window.
    std::function<QStringList()> AutoNumbers;
    // After OK changed the job: repaint, the object-properties window.
    std::function<void()> AfterConfirm;
};

class TVTextEingabe : public QDialog {
    Q_OBJECT

public:
    explicit TVTextEingabe(TVariableTextEditor &editor = VTextEingabe(),
                           TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TVTextEingabe() override;

    TVTextEingabeHooks Hooks;
    // The windows it opens; made on first use when left empty.
    TSysVarConfigDlg *SysVarDialog = nullptr;
    TComTxtImDlg *TextReader = nullptr;
    TClipboardDlg *ClipboardDialog = nullptr;
    TSelectLayoutOrder *LayoutOrder = nullptr;
    // The options' text folder for "ASCII-Import".
    QString TextFolder;

    // FormShow, then the grid from the editor's values.
    void Prepare();
    // The grid's rows into the editor's values, and back.
    void ReadGrid();
    void ShowGrid();
    void Translate();

    QTableWidget *const VarTextGrid;
    QLabel *const NoOfElementsLabel;
    QLabel *const NoTextLabel;
    QCheckBox *const UseVGraphicCheckBox;
    QToolButton *const DeleteAllButton;
    QToolButton *const AutoNoSpeedButton;
    QToolButton *const ASCIISpeedButton;
    QToolButton *const ClipboardSpeedButton;
    QToolButton *const AddRowButton;
    QToolButton *const DeleteRowButton;
    QToolButton *const DelimiterSpeedButton;
    QToolButton *const LayoutOrderButton;
    QToolButton *const SysVarButton;
    QToolButton *const SpellCheckingButton;
    QPushButton *const OkButton;
    QPushButton *const CancelButton;

    void AddRowButtonClick();
    void DeleteRowButtonClick();
    void DeleteAllButtonClick();
    void ASCIIButtonClick();
    void ClipboardSpeedButtonClick();
    void AutoNoButtonClick();
    void SysVarButtonClick();
    void DelimiterSpeedButtonClick();
    void SpellCheckingButtonClick();
    void LayoutOrderButtonClick();

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The text of a cell being typed into its cell; false when none is.
    bool CommitTyping();
    void AppendLines(const QStringList &lines);
    TSysVarConfigDlg &SysVar();
    TComTxtImDlg &Reader();
    TClipboardDlg &Clipboard();
    TSelectLayoutOrder &Layout();

    TVariableTextEditor &m_editor;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
