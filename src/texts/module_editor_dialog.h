#pragma once
// "Moduldruck Editor": edits the modules of a copy of the text list (the
// model is TModuleEditor, module_editor.h). Nothing reaches the text list
// unless the window ends with "Übernehmen".
#include <QDialog>
#include <QStyledItemDelegate>

#include "i18n/language_text_store.h"
#include "texts/module_editor.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace lx {

// Command cells filled green (module printing) or yellow (other commands)
// with their caption instead of the command text.
class TModuleCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TModuleCellDelegate(TLanguagePropertyDialog &store, QObject *parent)
        : QStyledItemDelegate(parent), m_store(store)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TLanguagePropertyDialog &m_store;
};

class TModuleEditorDlg : public QDialog {
    Q_OBJECT

public:
    explicit TModuleEditorDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    TModuleEditor Editor;

    void LoadFromGrid(const TTextListGrid &grid);
    void SaveToGrid(TTextListGrid &grid) const;
    // Prepares the grid, shows the window modally, writes the label-width
    // setting; true on "Übernehmen".
    bool EditModules();
    // The steps around the window, for EditModules and tests.
    void PrepareModules();
    void FinishModules();

    // The settings fields as the model reads them; nothing for a copies
    // field that is no whole number (after the message).
    std::optional<QString> SettingsText();
    void ShowSettings(const TModuleSettings &settings);
    TModuleSettings Settings() const;

    // The handlers on the grid's current cell.
    void InsertModuleEndButtonClick();
    void DeleteModuleButtonClick();
    void ChangeModuleSettingsButtonClick();
    void ModuleTextListClick();
    void InsertTextRowButtonClick();
    void DeleteTextRowButtonClick();
    void InsertTextColButtonClick();
    void DeleteTextColButtonClick();
    void Translate();

    // The grid shows the model (after a change of the model).
    void ShowGrid();
    int CurrentRow() const; // grid rows from 1, as the model counts
    int CurrentCol() const;
    void SetCurrent(int col, int row);

    QTableWidget *const ModuleTextList;
    QGroupBox *const TextCellsGroup;
    QGroupBox *const ModulesGroup;
    QToolButton *const InsertTextRowButton;
    QToolButton *const DeleteTextRowButton;
    QToolButton *const InsertTextColButton;
    QToolButton *const DeleteTextColButton;
    QLabel *const CopiesLabel;
    QLineEdit *const NoOfModuleCopiesEdit;
    QCheckBox *const ShowCommentCheck;
    QRadioButton *const CommentRadio;
    QLineEdit *const MarkerTextEdit;
    QRadioButton *const RunningNumberRadio;
    QLabel *const SizeLabel;
    QLineEdit *const MarkerTextSizeEdit;
    QLabel *const XPosLabel;
    QLineEdit *const MarkerXPosEdit;
    QLabel *const YPosLabel;
    QLineEdit *const MarkerYPosEdit;
    QCheckBox *const LabelCutCheck;
    QCheckBox *const PauseCheck;
    QPushButton *const InsertModuleEndButton;
    QPushButton *const DeleteModuleButton;
    QPushButton *const ChangeModuleSettingsButton;
    QCheckBox *const VarSizeCheck;
    QLineEdit *const VarSizeColEdit;
    QPushButton *const OKButton;
    QPushButton *const CancelButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CellEdited(int row, int col);

    TLanguagePropertyDialog &m_store;
    bool m_showing = false;
    TranslationStepRegistration m_translation;
};

} // namespace lx
