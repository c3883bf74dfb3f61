/*
 * Shows the shared TextList() grid in a Qt table and turns keys and mouse gestures into changes of
 * it. Model indexes start at the first data cell, so view and grid coordinates differ by one in
 * both directions. Cells and headers are both painted by DrawCell, which takes its colours and
 * text from CellPaint. After a gesture changes marks or counts, RefreshList brings the model,
 * widths and cursor back in line with the grid. The cursor travels both ways: MoveTo pushes the
 * grid's cell into the selection, and currentChanged writes the view's cell into the grid.
 */
#include "texts/text_list_grid_view.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "render/paint_flags.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"

namespace lx {

// ---- model ----

int TTextListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives 0. A grid of 2 rows, one of them the
    // header, gives 1.
    return parent.isValid() ? 0 : TextList().RowCount() - 1;
}

int TTextListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TextList().ColCount() - 1;
}

QVariant TTextListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (role == Qt::DisplayRole)
        return ShownTextListCellText(col, row);
    // An editor starts from the stored string, not from the text shown, so display text is not
    // written back into the grid.
    if (role == Qt::EditRole)
        return TextList().Cell(col, row);
    return {};
}

bool TTextListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Output in progress refuses the write, even from an editor that was already open.
    if (!index.isValid() || role != Qt::EditRole || PaintFlags.OutputRunning)
        return false;
    SetTextListCell(index.column() + 1, index.row() + 1, value.toString());
    emit dataChanged(index, index);
    // Sent after the text is stored, so a listener that reads the grid finds the new value.
    emit CellEdited();
    return true;
}

QVariant TTextListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? GetTextListCellText(section + 1, 0) : GetTextListCellText(0, section + 1);
}

Qt::ItemFlags TTextListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells stay editable whatever the output state; setData is the place that refuses the write.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void TTextListModel::Refresh()
{
    const int rows = TextList().RowCount();
    const int cols = TextList().ColCount();
    // Row and column counts are read live from the grid; these copies only detect a change since
    // the last call. They start at -1, so the first call resets the model.
    if (rows != m_rows || cols != m_cols) {
        beginResetModel();
        m_rows = rows;
        m_cols = cols;
        endResetModel();
        return;
    }
    // The last section is the count less 2: a grid of 5 columns has sections 0 to 3.
    emit headerDataChanged(Qt::Horizontal, 0, cols - 2);
    emit headerDataChanged(Qt::Vertical, 0, rows - 2);
    emit dataChanged(index(0, 0), index(rows - 2, cols - 2));
}

// ---- delegate ----

TTextListDelegate::TTextListDelegate(TTextListView &view) : QStyledItemDelegate(&view), m_view(view) {}

void TTextListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    m_view.DrawCell(*painter, option.rect, index.column() + 1, index.row() + 1);
    // Alpha 90 of 255 keeps the cell's own colour and text visible under the selection.
    if (option.state & QStyle::State_Selected) {
        painter->save();
        QColor frame = option.palette.highlight().color();
        frame.setAlpha(90);
        painter->fillRect(option.rect.adjusted(1, 1, -1, -1), frame);
        painter->restore();
    }
    if (index == m_view.currentIndex()) {
        painter->save();
        painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
        // An outline one pixel wide covers one pixel more than the rectangle's width and height,
        // hence -2 on the right and bottom against -1 for the fill above.
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
}

void TTextListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The raw text is edited, fields and tags included.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

// ---- headers ----

TTextListHeader::TTextListHeader(Qt::Orientation orientation, TTextListView &view)
    : QHeaderView(orientation, &view), m_view(view)
{
    // Qt's own section clicks would select whole rows or columns; the mouse handlers below give
    // presses their meaning instead.
    setSectionsClickable(false);
    setHighlightSections(false);
}

void TTextListHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    // The background has to be laid first, because DrawCell leaves a header cell unfilled when its
    // paint colour is white.
    painter->fillRect(rect, QColor(CellColors::ButtonFace));
    if (orientation() == Qt::Horizontal)
        m_view.DrawCell(*painter, rect, logicalIndex + 1, 0);
    else
        m_view.DrawCell(*painter, rect, 0, logicalIndex + 1);
    painter->setPen(QColor(CellColors::Grey));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->restore();
}

void TTextListHeader::mousePressEvent(QMouseEvent *event)
{
    if (orientation() == Qt::Horizontal) {
        QHeaderView::mousePressEvent(event); // column widths are dragged here
        if (m_view.Hooks.Pressed)
            m_view.Hooks.Pressed();
        return;
    }
    // A row header press is not passed to the base class; the view's marking gesture takes its
    // place.
    if (m_view.Hooks.Pressed)
        m_view.Hooks.Pressed();
    const int section = logicalIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && section >= 0)
        m_view.RowHeaderPressed(section + 1);
}

void TTextListHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (orientation() == Qt::Horizontal) {
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    const int section = logicalIndexAt(event->position().toPoint());
    // Moves without a running drag also end up here; RowHeaderDragged ignores them by checking
    // RowDragMarking.
    if (section >= 0)
        m_view.RowHeaderDragged(section + 1);
}

void TTextListHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // The split cursor shows that a column border is being dragged, so the end of a resize is not
    // taken for a click on the header.
    const bool resizing = orientation() == Qt::Horizontal && cursor().shape() == Qt::SplitHCursor;
    if (orientation() == Qt::Horizontal)
        QHeaderView::mouseReleaseEvent(event);
    // Cleared ahead of the early returns, so that a release of another button or outside the
    // sections also ends the drag.
    m_view.RowDragMarking = false;
    if (event->button() != Qt::LeftButton || resizing)
        return;
    const int section = logicalIndexAt(event->position().toPoint());
    if (section < 0)
        return;
    // A column header reports row 0, while a row header reports its row together with the current
    // column.
    if (orientation() == Qt::Horizontal)
        m_view.HeaderReleased(section + 1, 0);
    else
        m_view.HeaderReleased(TextList().CurrentCol(), section + 1);
}

// ---- view ----

TTextListView::TTextListView(QWidget *parent) : QTableView(parent), m_model(new TTextListModel(this))
{
    setObjectName(QStringLiteral("TextList"));
    setHorizontalHeader(new TTextListHeader(Qt::Horizontal, *this));
    setVerticalHeader(new TTextListHeader(Qt::Vertical, *this));
    setModel(m_model);
    setItemDelegate(new TTextListDelegate(*this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setFixedWidth(DefaultTextListColumnWidth);
    horizontalHeader()->setDefaultSectionSize(DefaultTextListColumnWidth);
    horizontalHeader()->setMinimumSectionSize(10);
    connect(m_model, &TTextListModel::CellEdited, this, [this] {
        if (Hooks.CellEdited)
            Hooks.CellEdited();
    });
    // A dragged width is stored in the grid, where RefreshList reads it back. The check skips
    // sections the grid no longer has, for which SetColWidth would throw.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [](int section, int, int size) {
        if (section + 1 < TextList().ColCount())
            TextList().SetColWidth(section + 1, size);
    });
    RefreshList();
}

bool TTextListView::Blocked() const
{
    // Once the hook is set, its answer alone counts; the global flag is the fallback.
    return Hooks.OutputRunning ? Hooks.OutputRunning() : bool(PaintFlags.OutputRunning);
}

void TTextListView::RefreshList()
{
    m_folders.Clear();
    // The model goes first: the header sections must exist before they are resized, and the
    // current cell needs a valid index before it can be selected.
    m_model->Refresh();
    const TTextListGrid &g = TextList();
    verticalHeader()->setFixedWidth(g.ColWidth(0));
    for (int c = 1; c < g.ColCount(); ++c)
        if (horizontalHeader()->sectionSize(c - 1) != g.ColWidth(c))
            horizontalHeader()->resizeSection(c - 1, g.ColWidth(c));
    ShowCurrentCell();
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void TTextListView::ShowCurrentCell()
{
    // A cursor on row 0 or column 0 gives an invalid index, and the selection then stays as it is.
    const QModelIndex want = m_model->index(TextList().CurrentRow() - 1, TextList().CurrentCol() - 1);
    // Selecting the index that is already current would collapse a selection of several cells to
    // one, so it is left alone.
    if (want.isValid() && want != currentIndex())
        selectionModel()->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect);
}

void TTextListView::ClearGestures()
{
    // The anchor numbers may stay, since the handlers read them only while the matching flag is
    // set.
    RowRangeAnchorPending = false;
    RowDragMarking = false;
    CellFillMode = false;
    m_ctrlAlone = false;
}

TCellPaint TTextListView::CellPaint(int col, int row) const
{
    TCellPaintContext ctx;
    ctx.SelectionView = SelectionViewActive;
    ctx.SelectedHeaderColumn = SelectedHeaderColumn;
    ctx.FolderExists = [this](const QString &folder) { return m_folders(folder); };
    // The hook runs last, so it can add to or replace the values set above.
    if (Hooks.PaintContext)
        Hooks.PaintContext(ctx);
    return TextListCellPaint(col, row, ctx);
}

void TTextListView::DrawCell(QPainter &painter, const QRect &rect, int col, int row) const
{
    const TCellPaint p = CellPaint(col, row);
    const QRect r = rect.adjusted(1, 1, -1, -1);
    painter.save();
    // Data cells are always filled. A white header cell is skipped to keep the button face that
    // paintSection drew.
    if (!(row == 0 || col == 0) || p.Fill != CellColors::White)
        painter.fillRect(r, QColor::fromRgb(p.Fill));
    painter.setPen(QColor::fromRgb(p.TextColor));
    painter.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, p.Text);
    // Drawn last, over the fill, across the three lowest pixel rows: in a cell from y = 0 to 19 it
    // covers 17 to 19.
    if (p.JobEndLine)
        painter.fillRect(QRect(rect.left(), rect.bottom() - 2, rect.width(), 3), QColor(Qt::red));
    painter.restore();
}

void TTextListView::ReportMarks()
{
    if (Hooks.MarksChanged)
        Hooks.MarksChanged(AnyTextListRowMarked());
}

void TTextListView::MoveTo(int col, int row)
{
    // SetCurrentCell clamps the position first. If the view's cell then changes, currentChanged
    // stores the same position again and calls the CurrentChanged hook.
    TextList().SetCurrentCell(col, row);
    ShowCurrentCell();
}

void TTextListView::ToggleCurrentRowMark()
{
    const int row = TextList().CurrentRow();
    if (IsTextListRowMarked(row))
        UnmarkTextListRow(row);
    else
        MarkTextListRow(row);
    ReportMarks();
    RefreshList();
}

void TTextListView::RowHeaderPressed(int row)
{
    if (Blocked() || CellFillMode || SelectionViewActive || row < 1 || row >= TextList().RowCount())
        return;
    m_ctrlAlone = false;
    // With a pending anchor the click only adds marks and never removes them: anchor 7 and a click
    // on 3 mark rows 3 to 7. The anchor is clamped because the grid may have shrunk since it was
    // set, and it serves one click.
    if (RowRangeAnchorPending) {
        const int anchor = std::clamp(RowRangeAnchor, 1, TextList().RowCount() - 1);
        for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
            if (!IsTextListRowMarked(r))
                MarkTextListRow(r);
        RowRangeAnchorPending = false;
    } else {
        // A plain press toggles the row and starts a drag from it; in module printing the hooks,
        // when set, do the toggling for the whole label.
        RowRangeAnchor = row;
        RowDragLastRow = row;
        MoveTo(TextList().CurrentCol(), row);
        RowDragMarking = true;
        const bool module = Hooks.IsModulePrinting && Hooks.IsModulePrinting();
        if (IsTextListRowMarked(row)) {
            if (module && Hooks.UnmarkModuleLabelRows)
                Hooks.UnmarkModuleLabelRows(row);
            else
                UnmarkTextListRow(row);
        } else {
            if (module && Hooks.MarkModuleLabelRows)
                Hooks.MarkModuleLabelRows(row);
            else
                MarkTextListRow(row);
        }
    }
    ReportMarks();
    RefreshList();
}

void TTextListView::RowHeaderDragged(int row)
{
    if (Blocked() || !RowDragMarking || row < 1 || row >= TextList().RowCount())
        return;
    // A row toggles once on entry; without this each small mouse move inside it would flip the
    // mark again. After a press on 3, moves over 4, 4 and 5 toggle 4 once and 5 once. The anchor
    // row keeps what the press gave it.
    if (row == RowRangeAnchor || row == RowDragLastRow)
        return;
    MoveTo(TextList().CurrentCol(), row);
    if (IsTextListRowMarked(row))
        UnmarkTextListRow(row);
    else
        MarkTextListRow(row);
    RowDragLastRow = row;
    ReportMarks();
    RefreshList();
}

void TTextListView::HeaderReleased(int col, int row)
{
    RowDragMarking = false;
    if (Blocked() || CellFillMode)
        return;
    // Only a column header moves the cursor here, and before the Clicked hook, which can then rely
    // on the current column.
    if (row == 0 && col > 0 && col < TextList().ColCount())
        TextList().SetCurrentCell(col, TextList().CurrentRow());
    if (Hooks.Clicked)
        Hooks.Clicked(col, row);
}

void TTextListView::keyPressEvent(QKeyEvent *event)
{
    if (Blocked()) {
        // Accepting the event keeps the key from travelling on to the parent widget.
        event->accept();
        return;
    }
    // Ctrl+O opens a job also from a cell being edited: its editor passes
    // the key on, and the cell keeps what was typed.
    if (event->key() == Qt::Key_O && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier
        && state() == QAbstractItemView::EditingState) {
        // The commit must come before the close, which by itself would drop the typed text, and
        // before the OpenJob hook runs.
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        if (Hooks.OpenJob)
            Hooks.OpenJob();
        return;
    }
    // The base class moves the cursor during a fill, so an arrow key at the last row or column
    // does not append one.
    if (CellFillMode || state() == QAbstractItemView::EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    TTextListGrid &g = TextList();
    const int col = g.CurrentCol();
    const int row = g.CurrentRow();
    if (key == Qt::Key_Control) {
        // A fresh press arms the toggle. An auto-repeat only keeps the present state, so it cannot
        // arm it again after another key or a click has cleared it.
        m_ctrlAlone = !event->isAutoRepeat() || m_ctrlAlone;
        return;
    }
    m_ctrlAlone = false;
    // Ctrl combinations end in this block, so Ctrl+Down, for example, does not append a row.
    if (event->modifiers() & Qt::ControlModifier) {
        if (key == Qt::Key_O) {
            if (Hooks.OpenJob)
                Hooks.OpenJob();
            return;
        }
        QTableView::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Shift:
        // The current row becomes the anchor for the next row header click, and a running drag is
        // cancelled.
        RowRangeAnchorPending = true;
        RowDragMarking = false;
        RowRangeAnchor = row;
        return;
    case Qt::Key_Alt:
        if (col > 0 && row > 0) {
            CellFillMode = true;
            CellFillAnchorCol = col;
            CellFillAnchorRow = row;
        }
        return;
    case Qt::Key_F11:
        if ((event->modifiers() & Qt::ShiftModifier) && Hooks.AppPasswordOn) {
            Hooks.AppPasswordOn();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        // The refresh comes before the move because the new row needs a model index to be
        // selected. In a grid of 4 rows with the cursor on row 3, a row is appended and the cursor
        // goes to row 4. The minimum below keeps the target inside the grid.
        if (row == g.RowCount() - 1) {
            AppendTextListRow();
            RefreshList();
            if (Hooks.RowAppended)
                Hooks.RowAppended();
        }
        MoveTo(col, std::min(row + 1, g.RowCount() - 1));
        return;
    case Qt::Key_Right:
        if (col == g.ColCount() - 1) {
            AppendTextListColumn();
            RefreshList();
        }
        MoveTo(std::min(col + 1, g.ColCount() - 1), row);
        return;
    case Qt::Key_Delete:
        // Only a cell containing "@#" is cleared as a run; for other cells the key goes on to the
        // base class.
        if (g.Cell(col, row).contains(QLatin1String("@#"))) {
            ClearVariableCellRun(col, row);
            RefreshList();
            return;
        }
        break;
    default: break;
    }
    QTableView::keyPressEvent(event);
}

void TTextListView::keyReleaseEvent(QKeyEvent *event)
{
    if (Blocked() || event->isAutoRepeat()) {
        QTableView::keyReleaseEvent(event);
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Control) {
        // Still set only if no other key or mouse press came while Ctrl was held, so a shortcut
        // such as Ctrl+C does not toggle a mark.
        if (m_ctrlAlone && state() != QAbstractItemView::EditingState)
            ToggleCurrentRowMark();
        m_ctrlAlone = false;
        return;
    }
    if (CellFillMode && key == Qt::Key_Alt) {
        const int col = TextList().CurrentCol();
        const int row = TextList().CurrentRow();
        // The fill works upwards as well as downwards, but needs the cursor in the anchor's column
        // and on another row. Otherwise releasing Alt just ends the mode.
        if (col == CellFillAnchorCol && row != CellFillAnchorRow && row > 0) {
            FillTextListRange(CellFillAnchorCol, CellFillAnchorRow, col, row);
            RefreshList();
        }
        CellFillMode = false;
    }
    // A Shift anchor waits for its click while Shift is held (and its own
    // release keeps it).
    if (key != Qt::Key_Shift && !SelectionViewActive && !(event->modifiers() & Qt::ShiftModifier))
        RowRangeAnchorPending = false;
    QTableView::keyReleaseEvent(event);
}

void TTextListView::mousePressEvent(QMouseEvent *event)
{
    // Ctrl with a click is a different gesture from Ctrl alone.
    m_ctrlAlone = false;
    // Called before the blocking check, so the press is reported even while output runs.
    if (Hooks.Pressed)
        Hooks.Pressed();
    if (Blocked())
        return;
    QTableView::mousePressEvent(event);
}

void TTextListView::mouseReleaseEvent(QMouseEvent *event)
{
    RowDragMarking = false;
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || Blocked() || CellFillMode)
        return;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid())
        return;
    // The cursor is set before the Clicked hook, which may read the current cell from the grid.
    MoveTo(at.column() + 1, at.row() + 1);
    if (Hooks.Clicked)
        Hooks.Clicked(at.column() + 1, at.row() + 1);
}

void TTextListView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    if (!Blocked() && Hooks.Left)
        Hooks.Left();
}

void TTextListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Without a current index the grid keeps its own cursor, from which ShowCurrentCell can
    // restore the selection.
    if (!current.isValid())
        return;
    TextList().SetCurrentCell(current.column() + 1, current.row() + 1);
    if (Hooks.CurrentChanged)
        Hooks.CurrentChanged(current.column() + 1, current.row() + 1);
}

void TTextListView::paintEvent(QPaintEvent *event)
{
    // Folders are looked up once per repaint.
    m_folders.Clear();
    QTableView::paintEvent(event);
}

} // namespace lx
