#pragma once
// "Ressourcen Editor": which machine resources a material code of the
// material workbook may use, and each resource's parameter set
// (calculation type, cost per unit, speeds, depth and times). Changes go
// into the database's copy of the workbook and reach the file only through
// "Ressourcenliste speichern" or a confirmed "OK".
#include <QDialog>

#include "i18n/language_text_store.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace lx {

class TLudexFADataBase;

class TLudexResourceEditorDlg : public QDialog {
    Q_OBJECT

public:
    explicit TLudexResourceEditorDlg(TLudexFADataBase &db, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                     QWidget *parent = nullptr);

    // What Execute does before showing; false (after saying so) when the
    // material workbook cannot be read.
    bool Prepare();
    bool Execute();

    void ShowMaterial();
    void ShowResourceParameters(const QString &parameterId = QString());
    // Checks every typed value first: a value that is no number is named
    // and nothing changes. Then the set and its link are stored together.
    bool StoreResourceParameters();
    void ResourceListClick();
    void GetExistingResParameterButtonClick();
    void SetParaButtonToResTabButtonClick();
    void SaveResXLSButtonClick();
    void OKButtonClick();
    void Translate();

    bool Changed() const { return m_changed; }

    QComboBox *MaterialCodeComboBox, *ResTypeComboBox;
    QLineEdit *MaterialNameEdit, *MaterialColorEdit, *MaterialWidthEdit, *MaterialLengthEdit, *MaterialThicknessEdit,
        *MaterialTypeEdit, *MaterialCostEdit, *MaterialCodeUnitEdit, *ResParameterIDEdit, *CostPerUnitEdit;
    QListWidget *ResourceIDLinkedMaterialCodeListBox, *ExistingResourceParameterListBox;
    QTableWidget *ResParaEditGrid;
    QPushButton *GetExistingResParameterButton, *SetParaButtonToResTabButton, *SaveResXLSButton, *OKButton;

private:
    QString Text(int number) const { return m_store.GetText(number); }
    void FillResourceList(const QString &select = QString());
    void FillParameterSets();

    TLudexFADataBase &m_db;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QPair<QLabel *, int>> m_captions;
    bool m_loading = false;
    bool m_changed = false;
};

} // namespace lx
