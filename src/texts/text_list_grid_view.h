#pragma once
// The text list on screen: a table model over TextList (no item per cell;
// row 0 and column 0 of the grid are the view's headers), a delegate that
// paints each cell by the text list's paint rules, and the view with the
// keys and mouse gestures of the panel: marking rows by header clicks, a
// range from a Shift anchor and by dragging; Ctrl pressed and released
// alone toggles the current row's mark; Alt held while the cursor moves
// fills the column from the anchor cell when Alt is released.
//
// What the gestures reach outside the text list goes through
// TTextListViewHooks; the click on a cell or header ends in RowClicked.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

#include "texts/text_list_cell_paint.h"

namespace lx {

class TTextListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // TextList changed: a reset when its size changed, else a repaint.
    void Refresh();

signals:
    // The user's edit of a cell reached the text list.
    void CellEdited();

private:
    int m_rows = -1;
    int m_cols = -1;
};

struct TTextListViewHooks {
    std::function<bool()> OutputRunning;
    // Module printing: whole labels are marked together.
    std::function<bool()> IsModulePrinting;
    std::function<void(int row)> MarkModuleLabelRows;
    std::function<void(int row)> UnmarkModuleLabelRows;
    // Any row marked or not: the print panel's choice follows.
    std::function<void(bool anyMarked)> MarksChanged;
    std::function<void()> RowAppended;  // the print panel counts the rows again
    std::function<void()> CellEdited;   // so does a cell typed into (a row may count now)
    std::function<void()> OpenJob;      // Ctrl+O
    std::function<void()> AppPasswordOn; // Shift+F11
    // The left button released on a cell (col, row >= 1) or a column header
    // (row 0); the current cell is already (col, row) for a cell.
    std::function<void(int col, int row)> Clicked;
    std::function<void()> Pressed;      // the text list took the last click
    std::function<void()> Left;         // the focus left the grid
    // The current cell changed (the cell content field follows).
    std::function<void(int col, int row)> CurrentChanged;
    // Values of the paint rules that live outside the text list.
    std::function<void(TCellPaintContext &context)> PaintContext;
};

class TTextListView;

class TTextListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TTextListDelegate(TTextListView &view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

private:
    TTextListView &m_view;
};

class TTextListHeader : public QHeaderView {
    Q_OBJECT
public:
    TTextListHeader(Qt::Orientation orientation, TTextListView &view);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TTextListView &m_view;
};

class TTextListView : public QTableView {
    Q_OBJECT
public:
    explicit TTextListView(QWidget *parent = nullptr);

    TTextListViewHooks Hooks;
    TTextListModel *ListModel() const { return m_model; }

    // Panel state (see the gestures above).
    int SelectedHeaderColumn = -1;
    bool RowRangeAnchorPending = false;
    int RowRangeAnchor = 0;
    bool RowDragMarking = false;
    int RowDragLastRow = 0;
    bool CellFillMode = false;
    int CellFillAnchorCol = 0;
    int CellFillAnchorRow = 0;

    // TextList changed: the view follows it and repaints; the folder cache
    // of the paint rules starts afresh.
    void RefreshList();
    // The grid's current cell shown (TextList's current cell).
    void ShowCurrentCell();
    void ClearGestures();
    // The paint of a grid cell (headers included) with the hooks' values.
    TCellPaint CellPaint(int col, int row) const;
    void DrawCell(QPainter &painter, const QRect &rect, int col, int row) const;

    // Row-header gestures (grid rows from 1).
    void RowHeaderPressed(int row);
    void RowHeaderDragged(int row);
    void HeaderReleased(int col, int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool Blocked() const;
    void ToggleCurrentRowMark();
    void ReportMarks();
    void MoveTo(int col, int row);

    TTextListModel *m_model = nullptr;
    bool m_ctrlAlone = false;
    mutable TFolderExistsCache m_folders;
};

} // namespace lx
