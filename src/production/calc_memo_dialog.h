#pragma once
// "Kalkulation": the result of a usage calculation of the current job on
// eight pages: sizes, object counts, path lengths and areas per engraving
// mode, the material needed with its price, the time and cost of one usable
// resource, and the total cost with the job's work steps. It measures
// nothing itself: the figures come from the statistics, the material and
// their evaluations. Lengths are shown in a unit of the window's own; the
// job and the program's number format stay as they are.
#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "i18n/language_text_store.h"
#include "production/calc_report.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace lx {

class TCalcTools;

class TCalcMemoDlg : public QDialog {
    Q_OBJECT

public:
    explicit TCalcMemoDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Not owned; set before Execute.
    TCalcTools *Tools = nullptr;
    const QStringList *StatisticsList = nullptr; // kept for the caller, not shown

    QTabWidget *PageControl;
    // "Abmessungen"
    QLineEdit *BMLabelWidthEdit, *BMLabelLengthEdit, *BMMatrixWidthEdit, *BMMatrixLengthEdit,
        *BMMaterialWidthEdit, *BMMaterialLengthEdit, *MCWidthEdit, *MCLengthEdit;
    QRadioButton *MaterialTypePlateRadioButton, *MaterialTypeEndlessRadioButton;
    QComboBox *UnitComboBox;
    // "Anzahl Objekte"
    QLineEdit *VecNormNoOfObjEdit, *PDFNoOfObjEdit, *CONoOfObjEdit, *FrameNoOfObjEdit;
    // "Druck/Gravur"
    QLineEdit *VecNormEdit, *VecNormMoveEdit, *VecNormZEdit, *VecNormNoOfZEdit, *VecNormNoOfTextObjEdit,
        *AreaBMObjNormSqrMMEdit, *AreaBMObjNormSqrMEdit, *AreaPDFNormSqrMMEdit, *AreaPDFNormSqrMEdit,
        *VecNormCutContourLengthEdit;
    QPlainTextEdit *VecNormFontSizeMemo;
    // "Durchbrüche/Rahmen/CutContour"
    QLineEdit *VecCOEdit, *VecCOMoveEdit, *VecCOZEdit, *VecCONoOfZEdit, *VecCONoOfTextObjEdit, *VecFrameEdit,
        *VecFrameMoveEdit, *VecFrameZEdit, *VecFrameNoOfZEdit, *VecFrameNoOfTextObjEdit, *VecCOCutContourLengthEdit;
    QPlainTextEdit *VecCOFontSizeMemo, *VecFrameFontSizeMemo;
    // "Gesamt"
    QLineEdit *CompleteNoOfObjectEdit, *CompleteVecMoveEdit, *CompleteVecStdEdit, *CompleteVecDBEdit,
        *CompleteVecFrameEdit, *CompleteVecZStdEdit, *CompleteVecZDBEdit, *CompleteVecZFrameEdit,
        *CompleteVecCutContourEdit, *CompleteAreaSqrMMEdit, *CompleteAreaSqrMEdit, *CompleteNormNoOfTextObjEdit,
        *CompleteCONoOfTextObjEdit, *CompleteNoOfSTDLetterEdit, *CompleteNoOfCOLetterEdit;
    QPlainTextEdit *CompleteSTDFontSizeMemo, *CompleteCOFontSizeMemo;
    // "Materialaufwand"
    QLabel *MEVMaterialCodeLabel, *MaterialErrorLabel;
    QTableWidget *MEVGrid;
    // "Auswertung Zeit"
    QComboBox *MCResInUseComboBox;
    QTableWidget *ProcessingEVGrid;
    QPushButton *CalcRessourceButton;
    // "Gesamtkosten"
    QLabel *LabelCount;
    QPushButton *CalcCompleteCostButton;
    QTableWidget *JobCompleteCostGrid;
    QPushButton *OKButton, *SaveCalcButton;

    // Fills the pages for the current job in millimetres and shows the
    // window modally.
    void Execute();
    // What Execute shows, without showing it.
    void Prepare();
    void UnitComboBoxChange(int index);
    void SaveCalcButtonClick();
    void CalcRessourceButtonClick();
    void CalcCompleteCostButtonClick();
    const TCalcUnit &Unit() const { return m_unit; }
    void Translate();

private:
    void FillDimensions();
    void FillStatistics();
    void FillGrid(QTableWidget *grid, const TCalcGrid &rows);

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    TCalcUnit m_unit;
    QList<QPair<QLabel *, int>> m_captions;
    std::optional<std::int32_t> m_countShown; // the copies "Anzahl:" shows
};

// The program's one calculation window.
TCalcMemoDlg &CalcMemoDlg(QWidget *parent = nullptr);

// The end of the usage calculation: loads the job's material codes and
// resources, builds the statistics text and shows the window.
void ShowUsageCalculation(TCalcTools &tools);

} // namespace lx
