#pragma once
// "Textlisten zusammenführen": collects the texts of many files of one
// folder (job files, Word documents or workbooks) into the dialog's own
// grid, then takes them into the text list or saves them as a text file
// (text_list_merge.h). Reading touches neither the current job nor the text
// list; only "Texte in Ludex übernehmen" does, through the caller.
#include <QDialog>

#include "i18n/language_text_store.h"
#include "texts/text_list_grid.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace lx {

class TGridTableModel;

class TReadTextDataDlg : public QDialog {
    Q_OBJECT

public:
    explicit TReadTextDataDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Shows the dialog; true after "&Übernehmen" with "Texte in Ludex
    // übernehmen" (the caller then resets the text lists and copies).
    bool Execute();
    // Execute's step before the modal show, and "&Übernehmen": false when
    // the texts were saved as a file or could not be.
    void Prepare();
    bool Apply();
    void Translate();

    // The collection into grid: size, every cell, every width.
    void CopyToGrid(TTextListGrid &grid) const;
    const TTextListGrid &Collected() const { return m_grid; }

    void LoadTextDataButtonClick();
    void ChangeSearchDirButtonClick();
    void SaveDirAsDefaultButtonClick();
    void FileTypeComboBoxChange();

    QLabel *const FileTypeLabel;
    QComboBox *const FileTypeComboBox;
    QLabel *const SearchDirCaption;
    QLabel *const SearchDirLabel;
    QPushButton *const ChangeSearchDirButton;
    QPushButton *const SaveDirAsDefaultButton;
    QCheckBox *const LookSubDirsCheckBox;
    QPushButton *const LoadTextDataButton;
    QLabel *const StatusLabel;
    QGroupBox *const WordOptionPanel;
    QRadioButton *const ImportWordRowRadioButton;
    QRadioButton *const ImportWordColRadioButton;
    QCheckBox *const TrimSpaceCheckButton;
    QCheckBox *const LastEntryAsHeadLineCheck;
    QTableView *const ImportTextList;
    QRadioButton *const CopyTexttoTLRadioButton;
    QRadioButton *const CreateNewTextfileRadioButton;
    QLabel *const TextFileNameLabel;
    QLineEdit *const TextFileNameEdit;
    QPushButton *const ApplyButton;
    QPushButton *const CancelButton;

private:
    QString Text(int number) const { return m_store.GetText(number); }

    TLanguagePropertyDialog &m_store;
    TTextListGrid m_grid;
    TGridTableModel *m_model;
    bool m_saved = false;
    TranslationStepRegistration m_translation;
};

} // namespace lx
