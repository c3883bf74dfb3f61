/*
 * Shows the module editor's copy of the text list in a table and passes the user's actions on to
 * it. Editor.Grid holds the data: typed cells are written to it at once, while the buttons change
 * it through the editor and then rebuild the table from it. The table has no header cells of its
 * own grid, so its indices are one lower than the grid's. While code fills the table or moves the
 * current cell, m_showing keeps the table's signals from acting as user input. The calls belong in
 * the order LoadFromGrid, EditModules and, once accepted, SaveToGrid.
 */
#include "texts/module_editor_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "texts/right_to_left.h"
#include "texts/text_list_tool_dialog.h"

namespace lx {

// A command cell only looks like its caption; the item keeps the raw command text, which the
// editor's searches depend on.
void TModuleCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (!text.contains(QLatin1String(":#"))) {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // Has to follow initStyleOption, which fills in the stored text and would undo the
        // reordering.
        o.text = LogicalToVisual(text);
        QStyledItemDelegate::paint(painter, o, QModelIndex());
        return;
    }
    const QRect r = option.rect.adjusted(1, 1, -1, -1);
    painter->save();
    // Green marks the opening command and yellow any other cell with ":#"; one that is no end row
    // either gets an empty caption.
    painter->fillRect(r, text.contains(QLatin1String(ModulePrintingCommand)) ? QColor(Qt::green) : QColor(Qt::yellow));
    painter->setPen(Qt::black);
    painter->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ModuleCellCaption(text, m_store));
    painter->restore();
}

// The widgets are made without a parent. Installing the layouts on the groups and the dialog gives
// them one, which also deletes them.
TModuleEditorDlg::TModuleEditorDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , Editor(store.GetText(39423))
    , ModuleTextList(Named(new QTableWidget, "ModuleTextList"))
    , TextCellsGroup(Named(new QGroupBox, "TextCellsGroup"))
    , ModulesGroup(Named(new QGroupBox, "ModulesGroup"))
    , InsertTextRowButton(Named(new QToolButton, "InsertTextRowButton"))
    , DeleteTextRowButton(Named(new QToolButton, "DeleteTextRowButton"))
    , InsertTextColButton(Named(new QToolButton, "InsertTextColButton"))
    , DeleteTextColButton(Named(new QToolButton, "DeleteTextColButton"))
    , CopiesLabel(Named(new QLabel, "CopiesLabel"))
    , NoOfModuleCopiesEdit(Named(new QLineEdit, "NoOfModuleCopiesEdit"))
    , ShowCommentCheck(Named(new QCheckBox, "ShowCommentCheck"))
    , CommentRadio(Named(new QRadioButton, "CommentRadio"))
    , MarkerTextEdit(Named(new QLineEdit, "MarkerTextEdit"))
    , RunningNumberRadio(Named(new QRadioButton, "RunningNumberRadio"))
    , SizeLabel(Named(new QLabel, "SizeLabel"))
    , MarkerTextSizeEdit(Named(new QLineEdit, "MarkerTextSizeEdit"))
    , XPosLabel(Named(new QLabel, "XPosLabel"))
    , MarkerXPosEdit(Named(new QLineEdit, "MarkerXPosEdit"))
    , YPosLabel(Named(new QLabel, "YPosLabel"))
    , MarkerYPosEdit(Named(new QLineEdit, "MarkerYPosEdit"))
    , LabelCutCheck(Named(new QCheckBox, "LabelCutCheck"))
    , PauseCheck(Named(new QCheckBox, "PauseCheck"))
    , InsertModuleEndButton(Named(new QPushButton, "InsertModuleEndButton"))
    , DeleteModuleButton(Named(new QPushButton, "DeleteModuleButton"))
    , ChangeModuleSettingsButton(Named(new QPushButton, "ChangeModuleSettingsButton"))
    , VarSizeCheck(Named(new QCheckBox, "VarSizeCheck"))
    , VarSizeColEdit(Named(new QLineEdit, "VarSizeColEdit"))
    , OKButton(Named(new QPushButton, "OKButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::ModuleEditorDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ModuleEditorDlg"));
    // setItemDelegate takes no ownership, so the table is made the delegate's parent.
    ModuleTextList->setItemDelegate(new TModuleCellDelegate(store, ModuleTextList));
    // Lets eventFilter see the keys before the table handles them.
    ModuleTextList->installEventFilter(this);
    ModuleTextList->setMinimumSize(460, 320);
    ModuleTextList->verticalHeader()->setDefaultSectionSize(20);

    auto *cells = new QVBoxLayout(TextCellsGroup);
    auto *speed = new QHBoxLayout;
    InsertTextRowButton->setText(QStringLiteral("+≡"));
    DeleteTextRowButton->setText(QStringLiteral("−≡"));
    InsertTextColButton->setText(QStringLiteral("+‖"));
    DeleteTextColButton->setText(QStringLiteral("−‖"));
    for (QToolButton *b : {InsertTextRowButton, DeleteTextRowButton, InsertTextColButton, DeleteTextColButton})
        speed->addWidget(b);
    speed->addStretch();
    cells->addLayout(speed);
    cells->addWidget(ModuleTextList);

    auto *mod = new QGridLayout(ModulesGroup);
    // row advances only with the last widget of a line, so a label and its field share a row.
    int row = 0;
    mod->addWidget(CopiesLabel, row, 0);
    mod->addWidget(NoOfModuleCopiesEdit, row++, 1);
    mod->addWidget(ShowCommentCheck, row++, 0, 1, 2);
    mod->addWidget(CommentRadio, row, 0);
    mod->addWidget(MarkerTextEdit, row++, 1);
    mod->addWidget(RunningNumberRadio, row++, 0, 1, 2);
    mod->addWidget(SizeLabel, row, 0);
    mod->addWidget(MarkerTextSizeEdit, row++, 1);
    mod->addWidget(XPosLabel, row, 0);
    mod->addWidget(MarkerXPosEdit, row++, 1);
    mod->addWidget(YPosLabel, row, 0);
    mod->addWidget(MarkerYPosEdit, row++, 1);
    mod->addWidget(LabelCutCheck, row++, 0, 1, 2);
    mod->addWidget(PauseCheck, row++, 0, 1, 2);
    mod->setRowMinimumHeight(row++, 10);
    mod->addWidget(InsertModuleEndButton, row++, 0, 1, 2);
    mod->addWidget(DeleteModuleButton, row++, 0, 1, 2);
    mod->addWidget(ChangeModuleSettingsButton, row++, 0, 1, 2);
    mod->setRowStretch(row, 1);
    for (QLineEdit *e : {NoOfModuleCopiesEdit, MarkerTextSizeEdit, MarkerXPosEdit, MarkerYPosEdit, VarSizeColEdit})
        e->setMaximumWidth(70);
    CopiesLabel->setBuddy(NoOfModuleCopiesEdit);
    SizeLabel->setBuddy(MarkerTextSizeEdit);
    XPosLabel->setBuddy(MarkerXPosEdit);
    YPosLabel->setBuddy(MarkerYPosEdit);

    auto *top = new QHBoxLayout;
    top->addWidget(TextCellsGroup, 1);
    top->addWidget(ModulesGroup);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(VarSizeCheck);
    bottom->addWidget(VarSizeColEdit);
    bottom->addStretch();
    bottom->addWidget(OKButton);
    bottom->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    ShowSettings(TModuleSettings());
    VarSizeColEdit->setText(QStringLiteral("1"));
    // Push buttons in a dialog are auto-default, so Return in one of the fields would otherwise
    // press a button, possibly one that changes modules.
    for (QPushButton *b : {InsertModuleEndButton, DeleteModuleButton, ChangeModuleSettingsButton, OKButton, CancelButton})
        b->setAutoDefault(false);

    connect(InsertTextRowButton, &QToolButton::clicked, this, &TModuleEditorDlg::InsertTextRowButtonClick);
    connect(DeleteTextRowButton, &QToolButton::clicked, this, &TModuleEditorDlg::DeleteTextRowButtonClick);
    connect(InsertTextColButton, &QToolButton::clicked, this, &TModuleEditorDlg::InsertTextColButtonClick);
    connect(DeleteTextColButton, &QToolButton::clicked, this, &TModuleEditorDlg::DeleteTextColButtonClick);
    connect(InsertModuleEndButton, &QPushButton::clicked, this, &TModuleEditorDlg::InsertModuleEndButtonClick);
    connect(DeleteModuleButton, &QPushButton::clicked, this, &TModuleEditorDlg::DeleteModuleButtonClick);
    connect(ChangeModuleSettingsButton, &QPushButton::clicked, this, &TModuleEditorDlg::ChangeModuleSettingsButtonClick);
    // The signal also comes when code moves the current cell; only a move by the user may load the
    // fields, as loading overwrites what was typed there.
    connect(ModuleTextList, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_showing)
            ModuleTextListClick();
    });
    connect(ModuleTextList, &QTableWidget::cellChanged, this, &TModuleEditorDlg::CellEdited);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TModuleEditorDlg::Translate()
{
    setWindowTitle(m_store.GetText(39400));
    OKButton->setText(m_store.GetText(39401));
    CancelButton->setText(m_store.GetText(179));
    TextCellsGroup->setTitle(m_store.GetText(39405));
    ModulesGroup->setTitle(m_store.GetText(39406));
    CopiesLabel->setText(m_store.GetText(39410));
    ShowCommentCheck->setText(m_store.GetText(39411));
    CommentRadio->setText(m_store.GetText(39412));
    SizeLabel->setText(m_store.GetText(39413));
    XPosLabel->setText(m_store.GetText(39414));
    YPosLabel->setText(m_store.GetText(39415));
    LabelCutCheck->setText(m_store.GetText(39416));
    PauseCheck->setText(m_store.GetText(39417));
    InsertModuleEndButton->setText(m_store.GetText(39418));
    DeleteModuleButton->setText(m_store.GetText(39419));
    ChangeModuleSettingsButton->setText(m_store.GetText(39420));
    VarSizeCheck->setText(m_store.GetText(39421));
    RunningNumberRadio->setText(m_store.GetText(39422));
    InsertTextRowButton->setToolTip(m_store.GetText(39424));
    DeleteTextRowButton->setToolTip(m_store.GetText(39425));
    InsertTextColButton->setToolTip(m_store.GetText(39426));
    DeleteTextColButton->setToolTip(m_store.GetText(39427));
    // Affects rows inserted from now on; rows already in the grid keep the text they were given.
    Editor.NewRowText = m_store.GetText(39423);
    // The captions of command cells are looked up while painting, so a repaint is enough to change
    // their language.
    ModuleTextList->viewport()->update();
}

void TModuleEditorDlg::LoadFromGrid(const TTextListGrid &grid)
{
    Editor.LoadFromGrid(grid);
    ShowGrid();
}

void TModuleEditorDlg::SaveToGrid(TTextListGrid &grid) const
{
    Editor.SaveToGrid(grid);
}

void TModuleEditorDlg::ShowGrid()
{
    // Read before the table is cleared, because the rebuild loses the current cell.
    const int col = CurrentCol();
    const int row = CurrentRow();
    const TTextListGrid &g = Editor.Grid;
    // Filling the cells emits cellChanged, which would write every cell back to the grid, and
    // moving the current cell would reload the fields.
    m_showing = true;
    ModuleTextList->clear();
    // The grid counts its header column and row, the table does not: a grid of 4 columns and 6
    // rows gives 3 by 5 cells.
    ModuleTextList->setColumnCount(g.ColCount() - 1);
    ModuleTextList->setRowCount(g.RowCount() - 1);
    for (int c = 1; c < g.ColCount(); ++c) {
        ModuleTextList->setHorizontalHeaderItem(c - 1, new QTableWidgetItem(g.Cell(c, 0)));
        ModuleTextList->setColumnWidth(c - 1, g.ColWidth(c));
    }
    for (int r = 1; r < g.RowCount(); ++r) {
        ModuleTextList->setVerticalHeaderItem(r - 1, new QTableWidgetItem(g.Cell(0, r)));
        for (int c = 1; c < g.ColCount(); ++c)
            ModuleTextList->setItem(r - 1, c - 1, new QTableWidgetItem(g.Cell(c, r)));
    }
    SetCurrent(std::max(col, 1), std::max(row, 1));
    m_showing = false;
}

// The current row as a grid index; the table reports -1 without a current cell, which becomes 0,
// the header row.
int TModuleEditorDlg::CurrentRow() const
{
    return ModuleTextList->currentRow() + 1;
}

int TModuleEditorDlg::CurrentCol() const
{
    return ModuleTextList->currentColumn() + 1;
}

// Takes grid indices and limits them to the table: with 5 table rows, row 7 becomes 5, table index
// 4. The move is silent, so a caller that wants the fields to follow must call
// ModuleTextListClick. The flag is restored rather than cleared, since ShowGrid calls this during
// its own rebuild.
void TModuleEditorDlg::SetCurrent(int col, int row)
{
    const bool was = m_showing;
    m_showing = true;
    // The inner max keeps the upper limit at 1 for an empty table; std::clamp is undefined when
    // the limits cross.
    ModuleTextList->setCurrentCell(std::clamp(row, 1, std::max(ModuleTextList->rowCount(), 1)) - 1,
                                   std::clamp(col, 1, std::max(ModuleTextList->columnCount(), 1)) - 1);
    m_showing = was;
}

// Table cells come as row and column from 0, the grid takes column and row from 1: table cell 1, 0
// is written to grid column 1, row 2. Module numbers are not renewed here.
void TModuleEditorDlg::CellEdited(int row, int col)
{
    if (m_showing)
        return;
    if (QTableWidgetItem *item = ModuleTextList->item(row, col))
        Editor.Grid.SetCell(col + 1, row + 1, item->text());
}

TModuleSettings TModuleEditorDlg::Settings() const
{
    TModuleSettings s;
    s.Copies = NoOfModuleCopiesEdit->text();
    s.ShowComment = ShowCommentCheck->isChecked();
    s.CommentText = CommentRadio->isChecked();
    s.Size = MarkerTextSizeEdit->text();
    s.X = MarkerXPosEdit->text();
    s.Y = MarkerYPosEdit->text();
    s.Comment = MarkerTextEdit->text();
    s.LabelCut = LabelCutCheck->isChecked();
    s.Pause = PauseCheck->isChecked();
    return s;
}

void TModuleEditorDlg::ShowSettings(const TModuleSettings &s)
{
    NoOfModuleCopiesEdit->setText(s.Copies);
    ShowCommentCheck->setChecked(s.ShowComment);
    CommentRadio->setChecked(s.CommentText);
    // Qt does not uncheck the chosen button of an exclusive pair, so without CommentText it is
    // this call that moves the choice away from CommentRadio.
    RunningNumberRadio->setChecked(!s.CommentText);
    MarkerTextSizeEdit->setText(s.Size);
    MarkerXPosEdit->setText(s.X);
    MarkerYPosEdit->setText(s.Y);
    MarkerTextEdit->setText(s.Comment);
    LabelCutCheck->setChecked(s.LabelCut);
    PauseCheck->setChecked(s.Pause);
}

// An empty result means the copies field was refused, and the callers then leave the editor
// unchanged.
std::optional<QString> TModuleEditorDlg::SettingsText()
{
    const std::optional<QString> text = BuildModuleSettings(Settings());
    if (!text)
        RefuseNumberField(m_store, NoOfModuleCopiesEdit, CopiesLabel->text());
    return text;
}

// Prepare can insert the command rows, so the table is rebuilt after it. The move to the first
// cell is silent and leaves the settings fields as they are.
void TModuleEditorDlg::PrepareModules()
{
    const TModuleEditor::TWidthColumn width = Editor.Prepare();
    VarSizeCheck->setChecked(width.Used);
    if (width.Used)
        VarSizeColEdit->setText(width.Column);
    ShowGrid();
    SetCurrent(1, 1);
}

void TModuleEditorDlg::FinishModules()
{
    Editor.Finish(VarSizeCheck->isChecked(), VarSizeColEdit->text());
}

// Finish runs only after OK and writes to the editor's grid, so the result has to be fetched with
// SaveToGrid afterwards. On cancel that grid still holds the command rows and edits made so far.
bool TModuleEditorDlg::EditModules()
{
    PrepareModules();
    if (exec() != QDialog::Accepted)
        return false;
    FinishModules();
    return true;
}

void TModuleEditorDlg::ModuleTextListClick()
{
    // Starts from the fields as they stand, because an end row without a marker names no size,
    // position or comment; those then stay on screen instead of going blank.
    TModuleSettings s = Settings();
    if (Editor.ReadModuleAt(CurrentRow(), s))
        ShowSettings(s);
}

// Writes the fields to the first end row at or below the current row, the same one
// ModuleTextListClick reads from.
void TModuleEditorDlg::ChangeModuleSettingsButtonClick()
{
    const std::optional<QString> text = SettingsText();
    if (text && Editor.ChangeModule(CurrentRow(), *text))
        ShowGrid();
}

void TModuleEditorDlg::InsertModuleEndButtonClick()
{
    // Checked before the fields are read, so that no refusal of the copies field appears where
    // nothing can be inserted anyway.
    if (CurrentRow() <= 1)
        return;
    const std::optional<QString> text = SettingsText();
    if (text && Editor.InsertModuleEnd(CurrentRow(), *text))
        ShowGrid();
}

void TModuleEditorDlg::DeleteModuleButtonClick()
{
    int row = CurrentRow();
    if (Editor.DeleteModule(row, &row)) {
        ShowGrid();
        // The module's rows are gone, so the current cell goes to the row DeleteModule reported,
        // in the same column.
        SetCurrent(CurrentCol(), row);
    }
}

void TModuleEditorDlg::InsertTextRowButtonClick()
{
    if (Editor.InsertTextRow(CurrentRow()))
        ShowGrid();
}

void TModuleEditorDlg::DeleteTextRowButtonClick()
{
    // The table is rebuilt even when nothing was deleted, since the editor renews the module
    // numbers in either case.
    Editor.DeleteTextRow(CurrentRow());
    ShowGrid();
}

void TModuleEditorDlg::InsertTextColButtonClick()
{
    // Without a current cell this counts as column 1, where the grid grows at the right end.
    Editor.InsertTextColumn(std::max(CurrentCol(), 1));
    ShowGrid();
}

void TModuleEditorDlg::DeleteTextColButtonClick()
{
    Editor.DeleteTextColumn(CurrentCol());
    ShowGrid();
}

// Lets the grid grow from the keyboard: Return, Enter or Down on the last row appends a row, and
// Right in the last column appends a column. Handled keys return true, or the table would act on
// them a second time.
bool TModuleEditorDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Keys of an open cell editor are the editor's.
    const QWidget *focus = QApplication::focusWidget();
    const bool editing = focus && focus != ModuleTextList && ModuleTextList->isAncestorOf(focus);
    if (watched == ModuleTextList && event->type() == QEvent::KeyPress && !editing) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int lastRow = Editor.Grid.RowCount() - 1;
        const int lastCol = Editor.Grid.ColCount() - 1;
        const int col = std::max(CurrentCol(), 1);
        const int row = CurrentRow();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down) {
            const bool enter = key->key() != Qt::Key_Down;
            // In a grid of 6 rows the last is row 5; the new one is inserted at 6, and SetCurrent
            // below moves there.
            if (row == lastRow) {
                Editor.InsertModuleRow(Editor.Grid.RowCount());
                ShowGrid();
            } else if (!enter) {
                // Down above the last row is left to the table, whose currentCellChanged then
                // loads the fields.
                return QDialog::eventFilter(watched, event);
            }
            SetCurrent(col, row + 1);
            // SetCurrent suppresses the signal that normally loads the fields, so it is done
            // directly.
            ModuleTextListClick();
            return true;
        }
        if (key->key() == Qt::Key_Right && col == lastCol) {
            Editor.InsertModuleColumn(Editor.Grid.ColCount());
            ShowGrid();
            // col was read before the insertion, so col + 1 is the new column.
            SetCurrent(col + 1, row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lx
