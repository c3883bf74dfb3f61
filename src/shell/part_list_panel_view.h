#pragma once
// The part-list tab of the main window ("Stückliste"): the job's PDF part
// list in a grid with its tools above it. Import of a part-list workbook,
// the sort modes, deleting a row or the whole list, the designation and
// date, and the previews of the labels.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace lx {

class TForm1;
class TPDFListTools;

class TPartListPanel : public QWidget {
    Q_OBJECT

public:
    TPartListPanel(TForm1 &form, QWidget *parent = nullptr);

    // Refills the grid from the job (nothing while a sign set is loaded or a
    // page appended); missing previews are drawn first.
    void RefreshPartList();
    void ImportPDFExcelSetSpeedButtonClick();
    void DeleteRowFromPDFListSpeedButtonClick();
    void DeletePDFListSpeedButtonClick();
    void ChangePLGlobalDataButtonClick();
    void TabSortModeComboBoxChange(int index);
    // Previews of the entries that ask for one, 96 dpi, kept in the job.
    void CreatePartListPreviews();

    // The page thumbnails beside the grid, one per page, while the check
    // box is on; a click goes to the page.
    void RefreshPagePreviews();
    void ClearPagePreviews();
    void DrawPageThumbnail(int page);
    void PDFPagePreviewClick(int index);

    QLabel *SetLabel;
    QToolButton *ImportPDFExcelSetSpeedButton, *DeleteRowFromPDFListSpeedButton, *DeletePDFListSpeedButton,
        *RefreshListButton, *ChangePLGlobalDataButton;
    QComboBox *TabSortModeComboBox;
    QLabel *NoOfOLObjectsLabel, *TotalNoOfPDFObjectsLabel;
    QTableView *ObjectList;
    QCheckBox *PDFPagePreviewCheckBox;
    QListWidget *PDFPagePreview;

    void Translate();

private:
    TForm1 &m_form;
    QStandardItemModel *m_model;
};

void InstallPartListPanel(TForm1 &form);
TPartListPanel *PartListPanel(const TForm1 &form);

} // namespace lx
