#pragma once
// "PDF erstellen": the options of PDF and print-and-cut output on eight
// pages, the named option sets of PDFOptions.ini and the job's own
// print-and-cut fields.
//
// The dialog shows a working copy of the options: choosing a set or
// "Standard" and changing the mark kind fill that copy, and only OK or an
// explicit save ("Als Standard speichern", saving a set) carries it into the
// program's options. Every store reads all fields first; a field that is no
// number is named in a message and nothing is stored.
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lx {

struct TProgramOptionValues;

class TPDFPrintPropDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TPDFPrintPropDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TPDFPrintPropDlg() override;

    // Modal; stores on OK. True on OK, false on Cancel (nothing changed).
    bool Execute();

    // Off while the printer-settings buttons of the main window run the
    // dialog: then an empty file name is accepted.
    bool FileNameRequired = true;

    // What "Als Standard speichern" and set saving store: the folder into
    // the PDF output folder, the job's allowance; neither the optimisation
    // levels nor the plate, card cut, headline switch or S-number.
    // Purpose Output: what OK stores. False (after a message) stores nothing.
    enum class StorePurpose { Output, Settings };
    bool StoreToOptions(StorePurpose purpose);

    void FillDialog();
    // The set combo gets "Standard" and the sets, the list box the sets;
    // the combo selects name ("Standard": the first entry).
    void LoadSetLists(const QString &name);
    static bool SetExists(const QString &name);

    // The form's handlers, public for the tests.
    bool OKButtonClick();
    void DirLabelClick();
    void SelectFileButtonClick();
    void PrintMarkShapeComboBoxChange();
    void CreateCutDataCheckboxClick();
    void MarkSwitchingCheckBoxClick(QCheckBox *box);
    void SaveAsDefaultButtonClick();
    void PDFParameterSetsComboBoxChange();
    void SavePDFOptionSetButtonClick();
    void ErasePDFSetButtonClick();
    void PDFParameterListBoxClick();

    // The folder of the output as the dialog holds it.
    QString Folder() const { return m_folder; }

    // The folder dialog and the save dialog; no value when cancelled.
    std::function<std::optional<QString>(const QString &folder)> ChooseFolder;
    std::function<std::optional<QString>(const QString &folder, const QString &filter)> ChooseSaveFile;

    QComboBox *PDFParameterSetsComboBox;
    QLineEdit *SNummerEdit;
    QTabWidget *OptionPageSheet;
    QPushButton *SaveAsDefaultButton;
    // Druckausgabe
    QLabel *DirLabel;
    QPushButton *SelectFileButton;
    QComboBox *FileNameComboBox;
    QCheckBox *CreateSubFolderCheckBox, *CreatePrintDataCheckBox, *PrintUmrandungToPrintDataCheckBox,
        *PrintCutContourToCutDataCheckBox, *UseDeGridFrameInPrintCheckBox, *UseCutPosNoFrameInPrintCheckBox,
        *CreateCutDataCheckbox, *PrintUmrandungToCutDataCheckBox, *ExtractCutContourToCutDataCheckBox,
        *UseDeGridFrameInCutCheckBox, *UseDegridInnerFrameCheckBox, *CreateCardCutCheckBox,
        *UsePDFObjFrameInCardCheckBox, *UseCutPosNoFrameInCutCheckBox, *UsePrintMarkCheckBox;
    // Passmarken
    QComboBox *PrintMarkShapeComboBox, *PrintPageMarksDirectionComboBox;
    QLineEdit *PrintMarkSizeEdit, *BorderAllowanceEdit, *PrintMarksFixedYDistanceEdit, *PrintMarkNoInYEdit,
        *DegridFrameXDistanceEdit, *DegridFrameYDistanceEdit, *OverPrintingSizeFilledCutContourEdit;
    QRadioButton *PMStandardRB, *PMFixedDYRB, *PMFixedNoInYRB;
    QFrame *BorderCutColorPanel;
    QCheckBox *UseOverPrintingFilledCutContourCheckBox;
    // Kopfzeile
    QCheckBox *PrintMarksHeaderTextCheckBox;
    QLineEdit *PrintMarksHeadLineHeightEdit, *PrintMarksHeadLineTextDistanceYEdit, *PrintMarksHeadlineTextHeightEdit,
        *PrintMarksHeadlineTextWidthEdit, *PrintMarksHeadlineBCHeightEdit, *PrintMarksHeadlineBCWidthEdit,
        *PrintMarksHeadlineObjDistanceXEdit;
    QComboBox *PrintMarksHeadlineBCTypeComboBox;
    // Perforation
    QComboBox *CardLineTypeComboBox, *BorderLineTypeComboBox, *DotLine_LineDirHorizComboBox,
        *DotLine_LineDirVertComboBox;
    QLineEdit *OverlaySizeEdit, *BridgeSizeEdit, *DistanceSizeEdit;
    // PDF-Optionen
    QComboBox *OutputFormatComboBox;
    QCheckBox *UseCutContourCheckBox, *EmbedFontToPDFCheckBox, *EmbedCompleteFontCheckBox;
    // Optimierung
    QCheckBox *DrawOptimizingCheckBox, *CutOptimizingCheckBox;
    // Parameter
    QLineEdit *OptionsSetNameEdit;
    QListWidget *PDFParameterListBox;
    QPushButton *SavePDFOptionSetButton, *ErasePDFSetButton;
    // Anzeige
    QCheckBox *OpenReaderAfterPrintCheckBox, *OpenReaderAfterCheckCheckBox, *UseCheckFileCreationCheckBox,
        *CreateMergedPDFOutPutCheckBox, *MergeDeleteSingleFilesCheckBox, *MergeOpenCheckBox;
    QComboBox *OpenReaderAfterPrintOptionsComboBox, *CheckfileCreationOptionsComboBox;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override { return OKButtonClick(); }
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Fields;
    std::optional<Fields> ReadFields();
    void Apply(const Fields &fields, StorePurpose purpose);
    // Stores for a save and runs write; on a failed write the options come
    // back and the error is shown. True when written.
    bool StoreAndWrite(const std::function<void()> &write);
    void Translate();
    void ShowFolder();
    void ShowMarkSize();
    QString Text(int id) const;
    QString ShownSet() const;

    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TProgramOptionValues> m_work;
    QString m_folder;
    // The set the options last took ("Standard": the main file's); the combo shows it at opening.
    QString m_appliedSet = QStringLiteral("Standard");
    bool m_filling = false;
    std::vector<QLabel *> m_unitLabels; // the length unit beside each length field
    // The field with the length unit beside it (edits only).
    QLayout *WithUnit(QWidget *field);
    // Caption and field per row of a new grid.
    void AddFieldRows(QGridLayout *grid, std::initializer_list<std::pair<QLabel *, QWidget *>> rows);
    bool m_skipFileNameTest = false;
    QLabel *m_setLabel, *m_sNumberLabel, *m_dirCaption, *m_fileCaption, *m_shapeLabel, *m_directionLabel,
        *m_sizeLabel, *m_allowanceLabel, *m_degridXLabel, *m_degridYLabel, *m_colourLabel, *m_overprintLabel,
        *m_headHeightLabel, *m_headTextDistanceLabel, *m_headTextHeightLabel, *m_headTextWidthLabel,
        *m_headBCHeightLabel, *m_headBCWidthLabel, *m_headObjDistanceLabel, *m_headBCTypeLabel, *m_cardLineLabel,
        *m_borderLineLabel, *m_dirHorizLabel, *m_dirVertLabel, *m_overlayLabel, *m_bridgeLabel, *m_distanceLabel,
        *m_formatLabel, *m_setNameLabel;
    QGroupBox *m_printGroup, *m_cutGroup, *m_arrangementGroup;
};

// The program's one PDF options dialog, made at first use.
TPDFPrintPropDlg &PDFPrintPropDlg();

} // namespace lx
