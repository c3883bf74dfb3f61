#pragma once
// The material windows of costing: "Einstellungen Material" chooses a
// material code from the material list, "Materialcode" edits a material's
// row of the list and the resources it may use with their values (its
// ".mc" file), "Materialeditor" edits the material sections of
// MaterialCalc.ini. Workbook and ".mc" go through TMaterialParameter.
#include <QDialog>
#include <QString>

#include "i18n/language_text_store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace lx {

class TMaterialParameter;
class TCalcMaterialDataDlg;

class TCalcSettingsDlg : public QDialog {
    Q_OBJECT

public:
    explicit TCalcSettingsDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Set before Execute; not owned.
    TMaterialParameter *Material = nullptr;
    TCalcMaterialDataDlg *MaterialDataDlg = nullptr; // "Material bearbeiten"
    int Mode = 2;          // 1 offers "Material bearbeiten"
    QString MaterialCode;  // in and out

    // True when closed with OK; false without showing when the material
    // list is missing (after saying so).
    bool Execute();
    // What Execute shows, without showing it; false as Execute.
    bool Prepare();
    void MaterialListBoxClick();
    void EditMaterialCodeButtonClick();
    void ShowMaterialSummary();
    void Translate();

    QListWidget *MaterialListBox;
    QLineEdit *MCMaterialWidthEdit, *MCMaterialLengthEdit, *MCMaterialDepthsEdit, *MCColorEdit;
    QPushButton *EditMaterialCodeButton, *OKButton, *CancelButton;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QPair<QLabel *, int>> m_captions;
    bool m_filling = false;
};

class TCalcMaterialDataDlg : public QDialog {
    Q_OBJECT

public:
    explicit TCalcMaterialDataDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                  QWidget *parent = nullptr);

    TMaterialParameter *Material = nullptr; // set before Execute; not owned
    QString MaterialCode;                   // in and out
    bool Changed = false;

    bool Execute();
    bool Prepare();
    void MaterialListBoxClick();
    void ResourceCheckListClick();
    void ResVARParaGridSetEditText();
    void SetSelectedResToDefaultButtonClick();
    void SaveMaterialButtonClick();
    void MaterialEditorButtonClick();
    void ShowMaterialData();
    // The row's texts into the material; false after naming a bad number.
    bool StoreMaterialData();
    bool SaveMaterialData();
    void ShowResourceValues(const QString &resourceId);
    void StoreResourceValues();
    void Translate();

    QListWidget *MaterialListBox, *ResourceCheckList;
    QLineEdit *MCMaterialWidthEdit, *MCMaterialLengthEdit, *MCColorEdit, *MCMaterialDepthsEdit, *MCCostPerUnitEdit;
    QComboBox *MaterialTypeComboBox, *MCCostUnitComboBox;
    QLabel *LengthUnitLabel;
    QTableWidget *ResFIXParaGrid, *ResVARParaGrid;
    QPushButton *SetSelectedResToDefaultButton, *SaveMaterialButton, *MaterialEditorButton, *OKButton,
        *CancelButton;

private:
    QString SelectedResourceId() const;
    QString ListLine(int index) const;

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QPair<QLabel *, int>> m_captions;
    bool m_filling = false;
    int m_listRow = -1; // the list line of MaterialCode
};

class TMaterialCodeEditorDlg : public QDialog {
    Q_OBJECT

public:
    explicit TMaterialCodeEditorDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                    QWidget *parent = nullptr);

    void FillMaterialSections();
    void MaterialResComboBoxSelect();
    void ShowMaterialSection();
    void SaveMaterialButtonClick();
    void Translate();

    QComboBox *MaterialResComboBox, *MachineTypeComboBox, *KleberComboBox;
    // In the order of MaterialCalcKeys.
    QList<QLineEdit *> ValueEdits;
    QPushButton *SaveMaterialButton, *Button1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QPair<QLabel *, int>> m_captions;
};

} // namespace lx
