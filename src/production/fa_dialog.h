#pragma once
// "Produktionsartikel": the editor of the current production article. It
// edits the article in place (identity, card layout with its preview, holes,
// work steps and their consumption) and saves it only through its two save
// buttons; every file and workbook goes through the article and the
// material database.
#include <QDialog>
#include <QImage>

#include <functional>

#include "i18n/language_text_store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

namespace lx {

class TLudexFAProject;
class TLudexFADataBase;

class TLudexFADlg : public QDialog {
    Q_OBJECT

public:
    TLudexFADlg(TLudexFAProject &article, TLudexFADataBase &db,
                TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Pages of WorkAreaPageControl.
    enum Page { ArticlePage, LayoutPage, HolesPage, WorkStepsPage, ConsumptionPage, ResourcePage, OrderPage };

    QTabWidget *WorkAreaPageControl;
    QPushButton *TopNextButton, *TopBackButton, *SavePAButton, *ALTSaveLudexArticleButton, *CancelButton;
    // "Artikel"
    QComboBox *PAType, *ResourceComboBox, *MaterialCodeComboBox;
    QLineEdit *IDNumberEdit, *VersionEdit, *ProductionArticleInfoTextEdit, *OrderQuantityEdit;
    QPlainTextEdit *FABezeichnungMemo, *RelatedArticleMemo, *LudexFAInfoMemo;
    QTableWidget *FAFileListStringGrid;
    QPushButton *AddFileNameToFAButton, *OpenFAFileButton, *LoadLudexJobButton;
    QLabel *LudexJobLabel;
    // "Layout"
    QLineEdit *LabelWidthEdit, *LabelLengthEdit, *MatrixWidthEdit, *MatrixLengthEdit, *BorderLeftEdit,
        *BorderTopEdit, *BorderBottomEdit, *BorderRightEdit, *RowDistanceEdit, *ColDistanceEdit, *EdgeRadiusEdit;
    QComboBox *FormComboBox;
    QWidget *EdgeRadiusPanel;
    QLabel *MaterialWidthLabel, *MaterialLengthLabel, *MatrixUsageRatioLabel;
    QWidget *PreviewPanel;
    QLabel *MatrixPreviewImageBox, *MaterialPreviewImageBox;
    // "Bohrungen/Loecher"
    QCheckBox *UseDrillsCheckBox, *UseStandardDrillsCheck;
    QComboBox *DrillModeComboBox, *DrillTypeComboBox;
    QWidget *StandardDrillRoundShapePanel, *StandardDrillSlotShapePanel;
    QLineEdit *DrillDistanceEdit, *DrillDistanceXEdit, *DrillDistanceYEdit, *DrillDiameterEdit, *DrillWidthEdit;
    QLabel *DrillWidthLabel, *DrillWidthUnitLabel;
    QTableWidget *DrillsPositionGrid;
    QWidget *DrillPreviewPanel;
    QLabel *MatrixPreviewImageBox2, *MaterialPreviewImageBox2;
    // "Arbeitsgänge"
    QTableWidget *WorkstepsGrid;
    QPlainTextEdit *SinglePosInfoMemo;
    QComboBox *WorkstepEditTypeComboBox;
    QCheckBox *UseMaterialCommentsCheckbox;
    QStackedWidget *WorkStepPageSheet;
    QListWidget *MaterialCodesListBox, *ResourceIDLinkedMaterialCodeListBox, *ResourceIDListbox;
    QPushButton *CreateNewWSButton, *DeleteSelectedWSButton;
    QToolButton *SpeedButton2, *SpeedButton1; // up, down
    // "Verbrauch"
    QPushButton *CalculateMaterialConsumptionButton;
    QTableWidget *ConsumptionStringGrid;
    // The order page: hidden fields.
    QLineEdit *RegisterDateEdit, *RegisterTimeEdit, *UsernameEdit, *ProductionDateEdit, *ProductionStartDateEdit,
        *ProductionFinishDateEdit;
    QPushButton *ImportPDFButton;

    // Replaceable for tests: the file chosen in an open dialog (empty when
    // none), and opening a file with the program the desktop assigns.
    std::function<QString(const QString &caption, const QString &filter, const QString &folder)> ChooseOpenFile;
    std::function<bool(const QString &path)> OpenExternally;
    // Asked before a job replaces the shown one (its unsaved changes);
    // false ends the load. Empty: nothing is asked.
    std::function<bool()> MayReplaceJob;
    // The main window shows the job after it was loaded.
    std::function<void()> JobLoaded;

    // Everything Execute does before showing the window.
    void Prepare();
    bool Execute();

    void LoadControls();
    void StoreControls();
    void ApplyAndRefresh();
    // Stores the controls and shows the article's name where it appears,
    // leaving the fields as they are.
    void RefreshIdentity();
    void FillLinkedResources();
    void FillConsumptionGrid();
    void PaintLayoutPreview(QLabel *sheetImage, QLabel *materialImage, QWidget *panel);

    void TopNextButtonClick();
    void TopBackButtonClick();
    void WorkstepEditTypeComboBoxChange(int index);
    void UseMaterialCommentsCheckboxClick();
    void CreateNewWSButtonClick();
    void DeleteSelectedWSButtonClick();
    void MoveWorkStep(int by);
    void CalculateMaterialConsumptionButtonClick();
    void ImportPDFButtonClick();
    void AddFileNameToFAButtonClick();
    void OpenFAFileButtonClick();
    void ALTSaveLudexArticleButtonClick();
    void SavePAButtonClick();
    void CancelButtonClick();
    void LoadLudexJobButtonClick();
    void Translate();

    bool Loading() const { return m_loading; }
    bool Comments() const { return m_comments; }
    const QImage &SheetPreview() const { return m_sheetPreview; }
    const QImage &MaterialPreview() const { return m_materialPreview; }

protected:
    void reject() override;

private:
    QString Text(int number) const;
    QStringList Items(int number) const;
    bool Save();
    void ShowSummary();
    void ShowWorkSteps();
    void ShowSelectedWorkStep();
    void AddMaterialConsumptionRow(int step);
    void AddResourceConsumptionRow(int step);
    int AppendConsumptionRow();

    TLudexFAProject &m_article;
    TLudexFADataBase &m_db;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QPair<QLabel *, int>> m_captions;
    bool m_loading = false;
    bool m_comments = true;
    QImage m_sheetPreview;
    QImage m_materialPreview;
};

} // namespace lx
