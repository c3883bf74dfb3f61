#pragma once
// The part-list tab of the main window ("Stückliste"): the job's PDF part
// list in a grid with its tools above it. Import of a part-list workbook,
// sign sets, the sort modes, deleting a row or the whole list, the
// designation and date, the previews of the labels, and placing labels by
// dragging a row onto the drawing surface or all at once.
#include <QPoint>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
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
    // Beside the preview boxes: a page appended behind the last one, and
    // the current page deleted.
    QToolButton *AddNewPageButton, *SpeedButton9;

    // Sign sets, rotating, placing and removing, PDF output.
    void LoadPDFSetSpeedButtonClick();
    void SavePDFSetSpeedButtonClick();
    void RotateMarkedPDFObjects(int step); // -1 left, +1 right
    void PasteAllPDFFromOLToPageButtonClick();
    void RemoveAllPDFFromPageButtonClick();
    void QuickPrintLudexPDFSpeedButtonClick();
    // The placement frame and the snapping gap, checked when left.
    void PDFFrameEditExit(QLineEdit *edit);
    void PDFAdjustLockDistanceEditExit();
    // Column widths and font size from the options.
    void ArrangePartListPanel();
    // The text of cell (row, col) to the clipboard; empty off the cells.
    void CopyCellToClipboard(int row, int col);
    // Shift + right click: the position editor for the row's entry.
    void EditPosition(int row);

    // Dragging a row onto the drawing surface. The start prepares the
    // frame (false when the row has nothing left to place); over and drop
    // take points in pixels of the surface.
    bool ObjectListMouseDown(int row);
    QMimeData *RowMimeData(int row) const;
    bool ZeichenflaecheDragOver(QPoint point, const QMimeData *data);
    void ZeichenflaecheDragDrop(QPoint point, const QMimeData *data);
    void ZeichenflaecheDragLeave();
    // The outline drawn over the surface while dragging, in its pixels.
    QRect DragFrameRect() const;

    QToolButton *LoadPDFSetSpeedButton, *SavePDFSetSpeedButton, *RotatePDFAntiClockWiseSpeedButton,
        *RotatePDFClockWiseSpeedButton, *QuickPrintLudexPDFSpeedButton, *PasteAllPDFFromOLToPageButton,
        *RemoveAllPDFFromPageButton;
    QLineEdit *PDFFramePosXEdit, *PDFFramePosYEdit, *PDFFrameWidthEdit, *PDFFrameHeightEdit;
    QCheckBox *UnlockPDFAdjustmentCheckBox;
    QLineEdit *PDFAdjustLockDistanceEdit;
    QCheckBox *PDFSideBindingCheckButton, *PDFShowPositionNoCheckBox, *PDFScaleToPageCheckBox,
        *PDFSelectedFilePreviewCheckBox, *PDFFilePreviewCheckBox;
    QLabel *FrameLabels[4];
    QLabel *GapLabel;

    void Translate();

    // The drag's state, from its start to the drop.
    int DragLastX = -1, DragLastY = -1;
    int DragFrameWidthPx = 0, DragFrameHeightPx = 0;
    double DragPageWidth = 0, DragPageHeight = 0; // mm

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void StartRowDrag(int row);
    void EndDrag();
    void ShowDragFrame(QPoint centre);
    void LoadPlacementFrame();
    void ShowControlsFromTools();

    TForm1 &m_form;
    QStandardItemModel *m_model;
    QWidget *m_overlay = nullptr;
    QPoint m_pressPoint;
    int m_pressRow = -1;
};

// The hooks of the tab; the panel itself is made when first needed.
void InstallPartListPanel(TForm1 &form);
// The panel, made on the first call; null without the part-list tab.
TPartListPanel *PartListPanel(TForm1 &form);

} // namespace lx
