/*
 * Runs the window in which the variable values of a text are typed, imported, numbered,
 * spell-checked and confirmed. The values live in the editor's Values; the grid is only a view of
 * them. Handlers that work on what the user typed call ReadGrid to bring cells into Values, change
 * Values, then call ShowGrid to rebuild the view, and skipping either step loses edits or leaves
 * old rows on screen. Showing the window loads the editor from the current job, accept hands the
 * values back to that job through Confirm, and reject resets them. The helper dialogs are created
 * on first use and kept for later clicks.
 */
#include "texts/variable_text_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <tuple>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"
#include "texts/column_assignment.h"
#include "texts/column_assignment_dialog.h"
#include "texts/column_list.h"
#include "texts/serial_number_dialog.h"
#include "texts/spell_check_dialog.h"
#include "texts/spell_checker.h"
#include "texts/system_variables_dialog.h"
#include "texts/text_import_dialog.h"

namespace lx {

namespace {

// The button is made without a parent; it gets one when the row layout holding it joins the
// window's layout.
QToolButton *Button(const char *name, const QString &text)
{
    auto *b = Named(new QToolButton, name);
    b->setText(text);
    b->setAutoRaise(false);
    b->setMinimumWidth(30);
    return b;
}

// The option is read at each call, so a changed separator applies at once; without program options
// " | " stands in.
QString DivString()
{
    return ProgramOptions ? ProgramOptions->DivString : QStringLiteral(" | ");
}

// Remembers the cell editor it made, so that the grid can take its text
// before anything reads the grid.
class TValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class makes the editor; only its pointer is noted. createEditor is const, which is
    // why Open is mutable.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        Open = editor;
        return editor;
    }
    // Enter in the cell editor: the grid view would keep it from the
    // window, so it is taken here.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Returning true keeps the key from the base class, whose own commit and close then do not
        // happen. The Enter callback must therefore take the typed text itself, as accept does
        // through ReadGrid. With no callback set, the key is handled the usual way.
        if (event->type() == QEvent::KeyPress && Enter) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Enter();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
    // A QPointer turns null once the view has deleted the editor, so it never dangles.
    mutable QPointer<QWidget> Open;
    std::function<void()> Enter;
};

// A class of its own is needed because state, commitData and closeEditor are protected members of
// the Qt view.
class TValueGrid : public QTableWidget {
public:
    TValueGrid(int rows, int cols)
        : QTableWidget(rows, cols)
    {
        // m_delegate is already set here, since member initialisers run before the constructor
        // body. setItemDelegate takes no ownership; the grid deletes the delegate as its parent.
        setItemDelegate(m_delegate);
    }
    // The text being typed goes into its cell and the typing ends; false
    // when no cell is being typed.
    bool CommitTyping()
    {
        QWidget *editor = m_delegate->Open;
        // Both tests are needed: a closed editor is deleted later from the event loop, so Open can
        // still be set when editing has already ended.
        if (state() != EditingState || !editor)
            return false;
        // The commit must come first, because closing the editor alone drops its text. NoHint
        // keeps the view from opening a neighbouring cell.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }
    void OnEnter(std::function<void()> enter) { m_delegate->Enter = std::move(enter); }

private:
    TValueDelegate *m_delegate = new TValueDelegate(this);
};

} // namespace

// Translate and ShowGrid come last because they write to widgets that must exist by then. The cell
// editor's Enter is wired separately from the OK button, since the key never reaches the window
// while a cell is typed.
TVTextEingabe::TVTextEingabe(TVariableTextEditor &editor, TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , VarTextGrid(Named(new TValueGrid(1, 3), "VarTextGrid"))
    , NoOfElementsLabel(Named(new QLabel, "NoOfElementsLabel"))
    , NoTextLabel(Named(new QLabel, "NoTextLabel"))
    , UseVGraphicCheckBox(Named(new QCheckBox, "UseVGraphicCheckBox"))
    , DeleteAllButton(Button("DeleteAllButton", QStringLiteral("\u2715")))
    , AutoNoSpeedButton(Button("AutoNoSpeedButton", QStringLiteral("1..n")))
    , ASCIISpeedButton(Button("ASCIISpeedButton", QStringLiteral("TXT")))
    , ClipboardSpeedButton(Button("ClipboardSpeedButton", QStringLiteral("Clip")))
    , AddRowButton(Button("AddRowButton", QStringLiteral("+")))
    , DeleteRowButton(Button("DeleteRowButton", QStringLiteral("-")))
    , DelimiterSpeedButton(Button("DelimiterSpeedButton", QStringLiteral("|\u2190")))
    , LayoutOrderButton(Button("LayoutOrderButton", QStringLiteral("\u2637")))
    , SysVarButton(Button("SysVarButton", QStringLiteral("Var")))
    , SpellCheckingButton(Button("SpellCheckingButton", QStringLiteral("ABC")))
    , OkButton(Named(new QPushButton, "OkButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_editor(editor)
    , m_store(store)
    , m_translation(store, TranslationSlot::VTextEingabe, [this] { Translate(); })
{
    setObjectName(QStringLiteral("VTextEingabe"));
    VarTextGrid->verticalHeader()->hide();
    VarTextGrid->setColumnWidth(0, 48);
    VarTextGrid->setColumnWidth(1, 229);
    VarTextGrid->setColumnWidth(2, 49);
    // The last column takes the width that is left, so its 49 is only a start value: at the
    // minimum width of 360, the first two columns use 277 and the third gets the rest, less the
    // frame.
    VarTextGrid->horizontalHeader()->setStretchLastSection(true);
    VarTextGrid->setMinimumSize(360, 260);
    VarTextGrid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    for (QToolButton *b : {DeleteAllButton, AutoNoSpeedButton, ASCIISpeedButton, ClipboardSpeedButton, AddRowButton,
                           DeleteRowButton, DelimiterSpeedButton, LayoutOrderButton, SysVarButton,
                           SpellCheckingButton})
        tools->addWidget(b);
    tools->addStretch();
    layout->addLayout(tools);
    layout->addWidget(VarTextGrid);
    auto *count = new QHBoxLayout;
    count->addWidget(NoOfElementsLabel);
    count->addWidget(NoTextLabel);
    count->addStretch();
    count->addWidget(UseVGraphicCheckBox);
    layout->addLayout(count);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    // This covers Enter while no cell editor is open: the view ignores the key and the window
    // presses its default button.
    OkButton->setDefault(true);

    connect(AddRowButton, &QToolButton::clicked, this, &TVTextEingabe::AddRowButtonClick);
    connect(DeleteRowButton, &QToolButton::clicked, this, &TVTextEingabe::DeleteRowButtonClick);
    connect(DeleteAllButton, &QToolButton::clicked, this, &TVTextEingabe::DeleteAllButtonClick);
    connect(ASCIISpeedButton, &QToolButton::clicked, this, &TVTextEingabe::ASCIIButtonClick);
    connect(ClipboardSpeedButton, &QToolButton::clicked, this, &TVTextEingabe::ClipboardSpeedButtonClick);
    connect(AutoNoSpeedButton, &QToolButton::clicked, this, &TVTextEingabe::AutoNoButtonClick);
    connect(SysVarButton, &QToolButton::clicked, this, &TVTextEingabe::SysVarButtonClick);
    connect(DelimiterSpeedButton, &QToolButton::clicked, this, &TVTextEingabe::DelimiterSpeedButtonClick);
    connect(SpellCheckingButton, &QToolButton::clicked, this, &TVTextEingabe::SpellCheckingButtonClick);
    connect(LayoutOrderButton, &QToolButton::clicked, this, &TVTextEingabe::LayoutOrderButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &TVTextEingabe::accept);
    connect(CancelButton, &QPushButton::clicked, this, &TVTextEingabe::reject);
    // Enter while a cell is typed is OK, with the typed text.
    static_cast<TValueGrid *>(VarTextGrid)->OnEnter([this] { accept(); });
    Translate();
    ShowGrid();
}

TVTextEingabe::~TVTextEingabe() = default;

// Also serves as the callback given to m_translation, so it replaces captions only and leaves the
// values in the grid alone.
void TVTextEingabe::Translate()
{
    setWindowTitle(m_store.GetText(18501));
    AutoNoSpeedButton->setToolTip(m_store.GetText(18502));
    ASCIISpeedButton->setToolTip(m_store.GetText(18503));
    AddRowButton->setToolTip(m_store.GetText(18504));
    DeleteRowButton->setToolTip(m_store.GetText(18505));
    VarTextGrid->setHorizontalHeaderLabels({m_store.GetText(18506), m_store.GetText(18507), m_store.GetText(18508)});
    DeleteAllButton->setToolTip(m_store.GetText(18510));
    UseVGraphicCheckBox->setText(m_store.GetText(18511));
    SysVarButton->setToolTip(m_store.GetText(18512));
    NoOfElementsLabel->setText(m_store.GetText(18516));
    LayoutOrderButton->setToolTip(m_store.GetText(20601));
    ClipboardSpeedButton->setToolTip(m_store.GetText(20622));
    DelimiterSpeedButton->setToolTip(m_store.GetText(20623));
    SpellCheckingButton->setToolTip(m_store.GetText(276));
    OkButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    // With values present, NoTextLabel shows their number and must not be overwritten; only the
    // empty state has texts to translate here.
    if (m_editor.Values.ValueCount() == 0) {
        NoTextLabel->setText(m_store.GetText(18515));
        // The cell has no item yet when the constructor calls this ahead of the first ShowGrid.
        if (QTableWidgetItem *empty = VarTextGrid->item(0, 1))
            empty->setText(m_store.GetText(138));
    }
}

void TVTextEingabe::Prepare()
{
    // One empty job stands in while no job is open. It is static, so later calls get the same
    // object.
    static TBMJob none;
    // The check box and the grid are filled from the editor, so FormShow has to run before both.
    m_editor.FormShow(CurrentJob ? *CurrentJob : none, NoColumnsText());
    UseVGraphicCheckBox->setChecked(m_editor.VariableGraphic);
    ShowGrid();
}

// Loading at each showing lets the same window object be opened again for another text.
void TVTextEingabe::showEvent(QShowEvent *event)
{
    Prepare();
    QDialog::showEvent(event);
}

// The cast holds because the constructor makes VarTextGrid as a TValueGrid.
bool TVTextEingabe::CommitTyping() { return static_cast<TValueGrid *>(VarTextGrid)->CommitTyping(); }

// Clicking a tool button does not take the focus from a cell, so an editor may still be open when
// a handler runs. CommitTyping therefore comes before the cells are read.
void TVTextEingabe::ReadGrid()
{
    CommitTyping();
    TVarTextValues &v = m_editor.Values;
    // Bounded by both counts. In the empty state the grid has one placeholder row but ValueCount
    // is 0, so the placeholder text never becomes a value.
    for (int i = 0; i < v.ValueCount() && i < VarTextGrid->rowCount(); ++i) {
        const QTableWidgetItem *value = VarTextGrid->item(i, 1);
        const QTableWidgetItem *quantity = VarTextGrid->item(i, 2);
        // A cell without an item reads as an empty text.
        v.Rows[std::size_t(i)].Value = value ? value->text() : QString();
        v.Rows[std::size_t(i)].Quantity = quantity ? quantity->text() : QString();
    }
    m_editor.VariableGraphic = UseVGraphicCheckBox->isChecked();
}

// Rebuilds the whole grid from Values. Cell texts not yet taken over by ReadGrid are lost, so
// callers that want to keep them read first.
void TVTextEingabe::ShowGrid()
{
    const TVarTextValues &v = m_editor.Values;
    const int current = VarTextGrid->currentRow();
    VarTextGrid->clearContents();
    if (v.ValueCount() == 0) {
        // The empty grid: one row that cannot be edited and says so.
        VarTextGrid->setRowCount(1);
        VarTextGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto *empty = new QTableWidgetItem(m_store.GetText(138));
        empty->setFlags(empty->flags() & ~Qt::ItemIsEditable);
        VarTextGrid->setItem(0, 1, empty);
        NoTextLabel->setText(m_store.GetText(18515));
        return;
    }
    // Needed after the empty state, which turned editing off.
    VarTextGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    VarTextGrid->setRowCount(v.ValueCount());
    for (int i = 0; i < v.ValueCount(); ++i) {
        auto *number = new QTableWidgetItem(QString::number(i + 1));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        VarTextGrid->setItem(i, 0, number);
        VarTextGrid->setItem(i, 1, new QTableWidgetItem(v.Rows[std::size_t(i)].Value));
        VarTextGrid->setItem(i, 2, new QTableWidgetItem(v.Rows[std::size_t(i)].Quantity));
    }
    NoTextLabel->setText(QString::number(v.ValueCount()));
    // The cursor returns to its row, or to the last one if rows have gone: with row index 4
    // current and 4 values left, min(4, 3) selects index 3. A current row of -1 means no cell was
    // current, and none is chosen.
    if (current >= 0)
        VarTextGrid->setCurrentCell(std::min(current, v.ValueCount() - 1), 1);
}

// Shared end of the file, clipboard and numbering imports. Each line becomes a new last row with
// quantity 1, as ValueCount is asked again for every insert; an empty list adds nothing.
void TVTextEingabe::AppendLines(const QStringList &lines)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReadGrid();
    for (const QString &line : lines)
        m_editor.Values.InsertRow(m_editor.Values.ValueCount(), line, QStringLiteral("1"));
    ShowGrid();
    QApplication::restoreOverrideCursor();
}

void TVTextEingabe::AddRowButtonClick()
{
    ReadGrid();
    // The new row takes the place of the current one. With no current cell, -1 becomes 0; in the
    // empty grid the upper bound is 0 as well, so the placeholder row does no harm.
    const int row = std::clamp(VarTextGrid->currentRow(), 0, m_editor.Values.ValueCount());
    m_editor.Values.InsertRow(row, QString(), QStringLiteral("1"));
    ShowGrid();
    // What is typed next goes into the new row's value: its cell becomes
    // current (the first key opens it, no empty editor is left open).
    const QAbstractItemView::EditTriggers triggers = VarTextGrid->editTriggers();
    // The triggers include CurrentChanged, by which moving the cursor would itself open an editor.
    // It is taken out for the move and put back right after.
    VarTextGrid->setEditTriggers(triggers & ~QAbstractItemView::CurrentChanged);
    VarTextGrid->setCurrentCell(row, 1);
    VarTextGrid->setEditTriggers(triggers);
    VarTextGrid->setFocus();
}

void TVTextEingabe::DeleteRowButtonClick()
{
    ReadGrid();
    m_editor.Values.DeleteRow(std::max(VarTextGrid->currentRow(), 0));
    ShowGrid();
}

// No ReadGrid here: values about to be reset need not be brought up to date.
void TVTextEingabe::DeleteAllButtonClick()
{
    m_editor.Values.ResetGrid();
    ShowGrid();
}

void TVTextEingabe::ASCIIButtonClick()
{
    const QString filter = m_store.GetText(18509);
    QString path;
    int type = 1;
    if (Hooks.PickTextFile)
        std::tie(path, type) = Hooks.PickTextFile(filter, TextFolder);
    else
        std::tie(path, type) = PickOpenFile(this, windowTitle(), filter, 1, TextFolder);
    // An empty path means no file was chosen, and the values stay as they are.
    if (path.isEmpty())
        return;
    TComTxtImDlg &reader = Reader();
    // The type is the number of the chosen file filter, counted from 1: 2 reads a column, any
    // other reads lines.
    reader.ImportMode = type == 2 ? TextImportMode::AnsiColumn : TextImportMode::AnsiLines;
    reader.ImportFileName = path;
    if (reader.Execute())
        AppendLines(reader.AnsiLines);
}

void TVTextEingabe::ClipboardSpeedButtonClick()
{
    TClipboardDlg &dialog = Clipboard();
    if (dialog.Execute())
        AppendLines(dialog.Lines);
}

// The exec result is not asked; SerialTexts alone decides what is added. The texts are copied out
// before the local dialog is destroyed.
void TVTextEingabe::AutoNoButtonClick()
{
    QStringList texts;
    if (Hooks.AutoNumbers) {
        texts = Hooks.AutoNumbers();
    } else {
        TAutoNoDialog dialog(m_store, this);
        dialog.exec();
        texts = dialog.SerialTexts;
    }
    AppendLines(texts);
}

// The text goes from the values to the builder and back again, whatever Execute returns.
void TVTextEingabe::SysVarButtonClick()
{
    ReadGrid();
    QString text = m_editor.Values.TakeBuilderText();
    TSysVarConfigDlg &builder = SysVar();
    // The builder is kept between calls, so this switch is set anew before each run.
    builder.AppendRowDirectives = false;
    builder.Execute(text, 0);
    m_editor.Values.SetOnlyValue(text);
    ShowGrid();
}

void TVTextEingabe::DelimiterSpeedButtonClick()
{
    ReadGrid();
    m_editor.Values.CleanSeparators(DivString());
    ShowGrid();
}

void TVTextEingabe::SpellCheckingButtonClick()
{
    ReadGrid();
    TSpellChecker checker;
    const QString name = CurrentSpellDictionaryName();
    // Without an opened dictionary the user is told and the values stay unchanged.
    if (!OpenUserSpellChecker(checker)) {
        ShowMessage({m_store.GetText(95000) + u' ' + name, m_store.GetText(276), MessageIcon::Warning,
                     MessageButton::Ok});
        return;
    }
    TSpellCheckDialog question(this, m_store);
    // One line per value; a value never holds a line break of its own.
    const QString memo = m_editor.Values.ValueTexts().join(u'\n');
    const QString checked = CheckText(memo, checker, [&](const TSpellQuestion &q) { return question.Ask(q); });
    // The lines go back by position: three values make two line breaks, and splitting gives three
    // texts again.
    m_editor.Values.TakeCheckedTexts(checked.split(u'\n'));
    ShowGrid();
}

// Works in two ways: for an edited group the dialog reads and writes the header object in the job
// through callbacks; otherwise it works on a copy of the editor's Assignment. Both branches set
// ApplyToSelection because Layout returns the same dialog each time.
void TVTextEingabe::LayoutOrderButtonClick()
{
    ReadGrid();
    TSelectLayoutOrder &dialog = Layout();
    if (m_editor.EditGroup != 0) {
        // The edited text reads and writes its own assignment.
        const std::int32_t group = m_editor.EditGroup;
        dialog.Logic.ApplyToSelection = true;
        const TBMObject *header = m_editor.EditHeader;
        // Captured by value, since the callbacks stay in the kept dialog after this method
        // returns. The header's index is looked up at each call instead of being captured, so a
        // shift in the job's object order does no harm.
        dialog.ReadSelection = [group, header](TColumnSettings &s) {
            if (!CurrentJob)
                return false;
            const int h = EditedTextHeaderIndex(*CurrentJob, group, header);
            if (h < 0)
                return false;
            s = ReadColumnSettings(CurrentJob->Items(h));
            return true;
        };
        dialog.WriteSelection = [group, header](const TColumnSettings &s) {
            if (!CurrentJob)
                return;
            // A header that is no longer found gives a negative index, and nothing is written.
            const int h = EditedTextHeaderIndex(*CurrentJob, group, header);
            if (h >= 0)
                WriteColumnSettings(CurrentJob->Items(h), s);
        };
        dialog.Execute();
    } else {
        dialog.Logic.ApplyToSelection = false;
        dialog.Logic.Settings.Columns = m_editor.Assignment.Columns;
        dialog.Logic.Settings.SeparatorText = m_editor.Assignment.SeparatorText;
        dialog.Logic.Settings.Separator = m_editor.Assignment.Separator;
        dialog.Logic.Settings.LineBreak = m_editor.Assignment.LineBreak;
        dialog.Logic.Settings.LineBreakText = m_editor.Assignment.LineBreakText;
        // The editor's assignment changes only when Execute reports success.
        if (dialog.Execute())
            m_editor.Assignment = dialog.Logic.Settings;
    }
    ShowGrid();
}

// Closes the window only if Confirm returns 0. Without a job there is nothing to write to, so it
// ends as a cancel and the values are reset.
void TVTextEingabe::accept()
{
    ReadGrid();
    if (!CurrentJob) {
        reject();
        return;
    }
    if (const int bad = m_editor.Confirm(*CurrentJob)) {
        // The header keeps its values; the window stays open on the row.
        ShowMessage({m_store.GetText(18517).arg(bad), QString(), MessageIcon::Warning, MessageButton::Ok});
        // Confirm counts rows from 1 and the grid from 0: a result of 3 selects row index 2, in
        // the quantity column.
        VarTextGrid->setCurrentCell(bad - 1, 2);
        return;
    }
    ShowGrid();
    // Runs after the job has taken the values but before the dialog reports its result.
    if (Hooks.AfterConfirm)
        Hooks.AfterConfirm();
    QDialog::accept();
}

// Cancel, Esc and the window's close button all end here, so the values are reset in each case.
void TVTextEingabe::reject()
{
    m_editor.Values.ResetGrid();
    ShowGrid();
    QDialog::reject();
}

// Made on the first call and owned by this window as its parent. Settings made on it last until
// the next use; the three getters below work the same way.
TSysVarConfigDlg &TVTextEingabe::SysVar()
{
    if (!SysVarDialog)
        SysVarDialog = new TSysVarConfigDlg(m_store, this);
    return *SysVarDialog;
}

TComTxtImDlg &TVTextEingabe::Reader()
{
    if (!TextReader)
        TextReader = new TComTxtImDlg(m_store, this);
    return *TextReader;
}

TClipboardDlg &TVTextEingabe::Clipboard()
{
    if (!ClipboardDialog)
        ClipboardDialog = new TClipboardDlg(m_store, this);
    return *ClipboardDialog;
}

TSelectLayoutOrder &TVTextEingabe::Layout()
{
    if (!LayoutOrder) {
        LayoutOrder = new TSelectLayoutOrder(m_store, this);
        // Passed as a function so that the dialog can ask for the separator when it needs it,
        // rather than keep the one from its creation.
        LayoutOrder->DivString = [] { return DivString(); };
    }
    return *LayoutOrder;
}

} // namespace lx
