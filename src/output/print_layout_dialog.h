#pragma once
// "Drucklayout": how copies of the plate are laid out on the material — its
// size, borders and gaps, the layout's turn or mirror on the printer, the
// printer offsets, label shape and outline, fill order, the multi-matrix
// page with its card positions, the header line and the drill holes. Every
// change goes into the current job at once (leaving a field, a click);
// Cancel puts back what the job, its plate and the options held at opening.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "output/print_layout.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace lx {

class TColorPanel;

// The preview of the layout: the material with every label cell.
class TLayoutPreviewWidget : public QWidget {
    Q_OBJECT

public:
    explicit TLayoutPreviewWidget(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(320, 240); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Draws the layout preview of the current job into the image.
void PaintLayoutPreview(QImage &image);

// A machine resource as the production page lists it: "B" marks it
// prints or engraves, "S" cuts or routs, "R" anything else.
struct TLayoutResource {
    QString Id, Name, Processing;
};

// A material of the list with what the production page shows of it.
struct TLayoutMaterial {
    bool Known = false; // the code has a row in the material list
    QString Description, Colour, Size;
    std::vector<TLayoutResource> Resources; // those the material allows
};

// The entries of the resource box for a treatment filter: 0 all, 1 the
// printing and engraving ones ("B"), 2 cutting and routing ("S"), 3 the
// others ("R"); each as id, a blank and name.
QStringList ResourceEntries(const std::vector<TLayoutResource> &resources, int treatment);

// The production windows live in a later folder; the main window installs
// them. Empty, or no material list: the "Fertigung" page is not offered.
struct TLayoutProductionHooks {
    // Every code of the material list with its description; false when
    // there is no list.
    std::function<bool(QStringList &codes, QStringList &descriptions)> MaterialCodes;
    // The row of a code and the resources it allows.
    std::function<TLayoutMaterial(const QString &code)> Material;
    // "Aus Liste wählen" and the material editor: true with the chosen code.
    std::function<bool(QString &code)> ChooseMaterial, EditMaterial;
    // "Arbeitsgänge bearbeiten" on the job's production texts and steps;
    // true when the job took the edited ones.
    std::function<bool(TBMJob &job)> EditWorksteps;
    // Writes the job's production article.
    std::function<void(TBMJob &job)> CreateProductionArticle;
};

class TPrinterLayoutDef : public BaseDialog {
    Q_OBJECT

public:
    explicit TPrinterLayoutDef(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Shows the dialog modally on the "Layout" page; true for OK.
    bool Execute();
    // Reads every control into the job and refills the dialog.
    void Apply();
    void Translate();

    // The main window's commands (the drill wizard); empty: nothing.
    std::function<void(const QString &command)> RunCommand;
    TLayoutProductionHooks Production;

    void SelectMaterialCodeFromListButtonClick();
    void POCMaterialEditorSpeedbuttonClick();
    void EditWorkstepsButtonClick();
    void CreateProductionArticleButtonClick();
    // The entry index of the material list chosen.
    void MaterialCodeComboBoxChange(int index);
    // Leaving the box: a text that is no code of the list is refused with
    // a message and the first entry is taken.
    void MaterialCodeComboBoxExit();
    void MaterialTreatmentComboBoxChange();
    void ResourceComboBoxChange(int index);
    // The production page from the dialog's material, resource and the job.
    void FillProduction();
    // The page's texts into the job (at most 255 characters each).
    void StoreProduction();
    QString MaterialCode, MaterialDescription, ResourceId;
    QComboBox *MaterialCodeComboBox, *MaterialTreatmentComboBox, *ResourceComboBox;
    QLineEdit *ProductionIDArticleNoEdit, *ProductionIDVersionEdit;
    QLabel *MaterialNameLabel, *MaterialColourLabel, *MaterialSizeLabel, *ProductionArticleNoLabel,
        *ProductionNoNameLabel;
    QTableWidget *WSStringGrid;
    QPlainTextEdit *ProductionNotesMemo;
    QPushButton *SelectMaterialCodeFromListButton, *POCMaterialEditorSpeedbutton, *EditWorkstepsButton,
        *CreateProductionArticleButton;

    void UseMultiMatrixCheckClick();
    void CountMultiMatrixPosEditExit();
    void AutoPositionClick(AutoPositionMode mode);
    void RectRadioButtonClick();
    void ElliRadioButtonClick();
    void UmrandungsRadiusEditExit();
    void OpenDrillWizardButtonClick();
    void DeleteDrillButtonClick();
    void TurnButtonClick(std::uint8_t kind);

    QTabWidget *PageControl;
    QWidget *LayoutPage, *MultiMatrixPage, *ProductionPage;
    QGroupBox *MaterialGroup, *BorderGroup, *DistanceGroup, *OffsetGroup, *TurnGroup, *ShapeGroup, *OrderGroup,
        *HeaderGroup, *DrillGroup, *InfoGroup, *PageGroup, *PositionGroup, *AutoGroup;
    QLineEdit *MaterialWidthEdit, *MaterialLengthEdit, *BorderLeftEdit, *BorderTopEdit, *BorderRightEdit,
        *BorderBottomEdit, *RowDistanceEdit, *ColDistanceEdit, *PrinterXOffSetEdit, *PrinterYOffSetEdit,
        *UmrandungsRadiusEdit, *PrintMarksHeadLineHeightEdit, *MultiMatrixWidthEdit, *MultiMatrixLengthEdit,
        *CountMultiMatrixPosEdit, *OuterDistanceEdit, *InnerDistanceEdit;
    std::array<QToolButton *, 6> TurnButtons; // SMNormalButton .. SM270Button, kinds 0..5
    QRadioButton *RectRadioButton, *ElliRadioButton;
    QCheckBox *UmrandungCheckBox, *PrintMarksHeaderTextCheckBox, *UseMultiMatrixCheck, *MultiMatrixBorderCutCheck;
    TColorPanel *UmrandungColorPanel, *MutliMatrixBorderColorPanel;
    QComboBox *LabelOrderComboBox;
    QLabel *LabelOrderLabel, *RadiusLabel, *PrinterNameLabel, *PrinterBorderLabel, *PresentPrinterPageSizeLabel,
        *MaterialInXInYLabel, *MatMaxLabel, *PageInXInYLabel, *PageMaxLabel, *MaterialInXInYLabel2, *MatMaxLabel2,
        *PageMaxLabel2, *PageInXInYLabel2;
    QPushButton *OpenDrillWizardButton, *DeleteDrillButton, *RefreshPreviewButton, *AutoNoGapPosButton,
        *AutoGapPosButton, *AutoGapCenterPosButton, *POCPageStatistikSpeedbutton, *CreateOrderButton;
    QTableWidget *MultiMatrixPosGrid;
    TLayoutPreviewWidget *PrevPaintBox;

    // The cards of the multi-matrix page as last computed.
    TCardFit Cards() const { return m_cards; }

    // Cancel: the job, its plate and the options as at opening.
    void reject() override;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;
    void showEvent(QShowEvent *event) override;

private:
    struct Snapshot {
        TPrinterLayout Layout;
        std::uint8_t Outline = 0, BorderKind = 0;
        std::int32_t Radius = 0;
        TColor OutlineColor = 0;
        std::uint8_t HeaderLine = 0;
        QStringList XPositions, YPositions;
        std::uint8_t LabelOrder = 0;
        std::int32_t HeadlineHeight = 0;
        QString MaterialCode, MaterialCodeName, ResourceId, ArticleNo, ArticleVersion, CustomerName, CustomerID,
            ResourceName;
        QStringList Worksteps, Notes;
    };
    void Fill();
    void FillInfo();
    void FillPositionGrid(const std::vector<TPoint> &rows);
    std::vector<TPoint> GridPositions() const;
    // The edit's length in model units; a text that is no number, or a
    // length the model cannot hold, gets the last good value back and a
    // message that names the field.
    std::int32_t Length(QLineEdit *edit);
    // The same for a whole number within [min, max].
    std::int32_t Whole(QLineEdit *edit, std::int32_t min, std::int32_t max);
    static constexpr std::int32_t MaxMultiMatrixPositions = 10000;
    void SetLength(QLineEdit *edit, std::int32_t value);
    std::uint8_t CheckedKind() const;
    void TakeSnapshot();
    void RestoreSnapshot();
    // What the job keeps of the window's work differs from the opening.
    bool JobDiffersFromSnapshot();
    // The material list into the code box; false when there is none.
    bool LoadMaterialCodes();
    // Takes code (and its description from the list), shows the material
    // and refills the resources.
    void TakeMaterialCode(const QString &code);
    void ShowMaterial();
    void FillResources();

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    Snapshot m_snapshot;
    TCardFit m_cards;
    bool m_filling = false;
    QHash<QLineEdit *, QString> m_lastGood;
    QStringList m_codes, m_descriptions;
    TLayoutMaterial m_material;
};

// "Hinweise zur Materialdefinition": the problems of the layout.
class TPlateDefErrorList : public QDialog {
    Q_OBJECT

public:
    explicit TPlateDefErrorList(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Shows the list modally when there is a problem; true when closed with OK.
    bool Execute();
    void FillMemo();
    void BackButtonClick();
    void Translate();

    // The layout window "<<< Zurück" opens; empty: none.
    TPrinterLayoutDef *LayoutDialog = nullptr;

    QPlainTextEdit *ErrorListMemo;
    QPushButton *OKButton, *BackButton;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
