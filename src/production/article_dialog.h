#pragma once
// The production article's forms: "Produktionsartikel bearbeiten" edits
// the work steps of the job's article (material and resource of each
// step), the order form shows a copy of the job's objects with its
// production data and steps, and "Arbeitsschritt" shows one step.
#include <QDialog>
#include <QString>

#include <memory>

#include "i18n/language_text_store.h"
#include "production/material_forms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace lx {

class TBMJob;
class TMaterialParameter;

class TProductionArticleEditDlg : public QDialog {
    Q_OBJECT

public:
    explicit TProductionArticleEditDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                       QWidget *parent = nullptr);

    TMaterialParameter *Material = nullptr; // set before Execute; not owned
    TArticleData Article;                   // in and out

    bool Execute();
    // What Execute shows, without showing it.
    void Prepare();
    void MaterialGridClick();
    void ShowAllResCheckBoxClick();
    void ResourceGridClick();
    void CreateNewWSButtonClick();
    void DeleteSelectedWSButtonClick();
    void ChangeWSButtonClick();
    void MoveWSButtonClick(int direction); // -1 up, +1 down
    void ShowResources();
    void ShowWorkStepCode();
    void FillWorkSteps();
    void Translate();

    QTableWidget *ResourceGrid, *MaterialGrid, *WorkstepsGrid;
    QCheckBox *ShowAllResCheckBox, *CommentsCheckBox;
    QComboBox *MaterialTreatmentComboBox, *ResourceComboBox;
    QLineEdit *WSHintForProductionEdit, *WSVersionEdit;
    QLabel *ProductionNoLabel, *WSEditMaterialCodeLabel;
    QPushButton *CreateNewWSButton, *DeleteSelectedWSButton, *ChangeWSButton, *MoveWSUpButton, *MoveWSDownButton,
        *OKButton, *CancelButton;

    QString SelectedResourceId, SelectedResourceName, SelectedMaterialCode, SelectedMaterialName;

private:
    QString CurrentStepLine() const;

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QPair<QLabel *, int>> m_captions;
    bool m_filling = false;
};

class TWorkStepDlg : public QDialog {
    Q_OBJECT

public:
    explicit TWorkStepDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Position, material, name and version of the step; the rest "---".
    void ShowStep(int position, const QString &line);
    void Translate();

    // Position, material, quantity, name, version, data type, document
    // number, validity, error.
    QList<QLineEdit *> Fields;
    QPushButton *OpenPathButton, *OpenFileButton, *OKButton;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QLabel *> m_labels;
};

class TOrderFormDlg : public QDialog {
    Q_OBJECT

public:
    explicit TOrderFormDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TOrderFormDlg() override;

    TMaterialParameter *Material = nullptr; // set before Execute; not owned
    // The form's own job; the caller copies the current job's objects in.
    TBMJob &Job() { return *m_job; }
    QString MaterialCode;

    // Always false; "Übernehmen" takes the article number into the form's job.
    bool Execute();
    void Prepare();
    void FillOrderForm();
    void WSStringGridMouseDown(int row);
    void Translate();

    // The page panel draws the form's job (DrawOrderFormPage).
    QWidget *DataPanel, *PagePanel;
    QComboBox *MaterialCodeComboBox;
    QLineEdit *ProductionIDArticleNoEdit, *ProductionIDVersionEdit;
    QPlainTextEdit *ProductionArticleNotes;
    QTableWidget *WSStringGrid;
    QPushButton *OKButton, *CancelButton;
    TWorkStepDlg *WorkStepDlg;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QPair<QLabel *, int>> m_captions;
    std::unique_ptr<TBMJob> m_job;
};

} // namespace lx
