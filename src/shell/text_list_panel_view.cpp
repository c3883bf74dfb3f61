/*
 * Connects the text list with its grid, the fields around it, the main window's commands and the
 * job's variable texts. Install finds the fields and registers the handlers at once, while the
 * grid may be made later and is then joined by WireGrid. Until then m_unbuilt holds the list size
 * and current cell last seen, so that a change of record is still noticed. A handler that changes
 * the list calls Refresh afterwards, which brings grid, cell field and print panel up to date. A
 * new current row goes through CurrentCellChanged to ShowRecord, which fills the variable texts; a
 * click ends in RowClicked.
 */
#include "shell/text_list_panel_view.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/selection_edit_hooks.h"
#include "editor/selection_properties.h"
#include "i18n/language_text_store.h"
#include "import/convert_text_dialog.h"
#include "import/import_convert_dialog.h"
#include "import/read_text_data_dialog.h"
#include "texts/table_sources.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/control_lines.h"
#include "output/output_services.h"
#include "output/output_state.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "settings/browse_folder_dialog.h"
#include "settings/color_choice_dialog.h"
#include "settings/program_option.h"
#include "shell/extra_print_runs_view.h"
#include "shell/file_commands.h"
#include "shell/file_dialog_service.h"
#include "shell/later_services.h"
#include "shell/main_window.h"
#include "shell/print_panel_view.h"
#include "shell/shell_state.h"
#include "shell/text_list_tools_view.h"
#include "texts/char_map_widget.h"
#include "texts/column_assignment_dialog.h"
#include "texts/column_list.h"
#include "texts/text_list_cell_tools.h"
#include "texts/text_list_commands.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_grid_view.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_fill.h"

namespace lx {

namespace {

// A font for a widget, set now when it shows and else when it is first
// shown: a font change lays out and measures the widget's texts, and a face
// that is not installed sends fontconfig looking for stand-ins, work a
// hidden widget can leave until someone sees it.
class TFontOnShow : public QObject {
public:
    explicit TFontOnShow(QWidget &widget) : QObject(&widget)
    {
        setObjectName(QStringLiteral("FontOnShow"));
        widget.installEventFilter(this);
    }

    // Keeps at most one waiting object per widget, found again by its object name among the direct
    // children. Several calls on a hidden widget overwrite the same m_font, so only the last font
    // is laid out when the widget shows.
    static void Set(QWidget &widget, const QFont &font)
    {
        auto *pending = dynamic_cast<TFontOnShow *>(
            widget.findChild<QObject *>(QStringLiteral("FontOnShow"), Qt::FindDirectChildrenOnly));
        if (widget.isVisible()) {
            // A font still waiting is older than the one given now. Left in place, it would
            // replace the new font at the next show event. Deleting a null pointer does nothing,
            // so no check is needed.
            delete pending;
            widget.setFont(font);
            return;
        }
        if (!pending)
            pending = new TFontOnShow(widget);
        pending->m_font = font;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // The filter takes itself off before it sets the font, so it acts once. It is still
            // inside its own event handler here, which is why it goes by deleteLater and not by
            // delete; until then the emptied name keeps Set from finding it.
            watched->removeEventFilter(this);
            setObjectName(QString()); // done: a later font is set anew
            static_cast<QWidget *>(watched)->setFont(m_font);
            deleteLater();
        }
        // False lets the widget handle the show event itself as usual.
        return false;
    }

private:
    QFont m_font;
};

QString Text(int number)
{
    return LanguagePropertyDialog().GetText(number);
}

bool OutputRunning()
{
    return PaintFlags.OutputRunning;
}

// Places a button at the lower right corner of a scroll area's viewport
// whenever the area resizes.
class CornerPlacer : public QObject {
public:
    // The host owns the placer, so it needs no cleanup of its own. Host and viewport are both
    // watched, because the viewport can change size while the host keeps its own, for example when
    // a scroll bar appears.
    CornerPlacer(QAbstractScrollArea *host, QWidget *button) : QObject(host), m_host(host), m_button(button)
    {
        host->installEventFilter(this);
        host->viewport()->installEventFilter(this);
    }
    void Place() const
    {
        // The viewport's geometry is given in the host's coordinates, which fit the button because
        // WireGrid makes it a child of the host. With a viewport of 300 by 200 at 0, 0 and a
        // button of 20 by 20, right is 299 and bottom 199, so the button goes to 277, 164. It is
        // raised because the viewport is its sibling and could cover it.
        const QRect view = m_host->viewport()->geometry();
        m_button->move(view.right() - m_button->width() - 2, view.bottom() - m_button->height() - 15);
        m_button->raise();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            Place();
        return false;
    }

private:
    QAbstractScrollArea *m_host;
    QWidget *m_button;
};

// The one selected variable text (bit 0) when exactly one object is
// selected; null otherwise.
TBMObject *SingleSelectedVariableText()
{
    if (!CurrentJob || !ObjectSelection || ObjectSelection->CountMarked() != 1)
        return nullptr;
    std::uint32_t flags = 0;
    GetCommonFlags(*CurrentJob, flags);
    // Bit 0 missing from the common flags settles the question without a walk through the objects.
    // Otherwise the loop looks for the marked object from the last item down to item 1; item 0 is
    // not looked at.
    if (!(flags & 1u))
        return nullptr;
    for (int i = CurrentJob->Count() - 1; i >= 1; --i) {
        TBMObject &o = CurrentJob->Items(i);
        if (o.Marked && o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(0))
            return &o;
    }
    return nullptr;
}

// A file in folder whose name equals name without regard to case.
QString FindFileNoCase(const QString &path)
{
    const QFileInfo info(path);
    // The name as given wins, so the folder is read only when there is no such file. The answer
    // then carries the spelling found on disk: asked for "PLATE.TXT" in a folder holding
    // "plate.txt", it ends in "plate.txt". Only the file name is compared loosely, the folder must
    // match as the file system wants it. An empty string means not found.
    if (info.isFile())
        return path;
    const QDir dir = info.dir();
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// Takes widget out of whichever layout below layout holds it.
bool RemoveFromLayouts(QLayout *layout, QWidget *widget)
{
    if (!layout)
        return false;
    // Taking a widget out of a layout neither deletes nor hides it; it keeps its parent, and the
    // caller puts it somewhere else or hides it. The search stops at the first layout that holds
    // the widget.
    if (layout->indexOf(widget) >= 0) {
        layout->removeWidget(widget);
        return true;
    }
    // An item that holds a widget or a spacer answers null for its layout, and the check at the
    // top ends the recursion there.
    for (int i = 0; i < layout->count(); ++i)
        if (RemoveFromLayouts(layout->itemAt(i)->layout(), widget))
            return true;
    return false;
}

} // namespace

TTextListPanel::TTextListPanel(TForm1 &form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("TextListPanelHandlers"));
    // Both questions to the outside are kept as replaceable functions. A cancelled input gives no
    // value, which differs from an accepted empty text; callers must test the optional and not the
    // string.
    AskValue = [&form](const QString &caption, const QString &prompt, const QString &start) -> std::optional<QString> {
        bool ok = false;
        const QString v = QInputDialog::getText(&form, caption, prompt, QLineEdit::Normal, start, &ok);
        if (!ok)
            return std::nullopt;
        return v;
    };
    OpenFolder = [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
}

TTextListPanel::~TTextListPanel() = default;

// Asking for the grid makes it. Code that can do without one tests m_grid instead, so that a
// hidden list does not cost a whole grid. The lookup reaches WireGrid through the callback
// registered at the end of Install, so this must not be called before that.
TTextListView &TTextListPanel::Grid() const
{
    // Made by the window's lookup, which wires it here.
    if (!m_grid)
        m_form.Component(QStringLiteral("TextList"));
    Q_ASSERT(m_grid);
    return *m_grid;
}

void TTextListPanel::RefreshGrid()
{
    if (m_grid) {
        m_grid->RefreshList();
        return;
    }
    // A grid not made yet reads the list when it is made; until then the
    // panel follows the list's current cell as the grid would: a new size
    // or another current cell is a change of the current record.
    const TTextListGrid &list = TextList();
    // After a change of size the remembered cell is set to 0, 0, which no valid cell equals. If
    // the list grows from 10 to 12 rows and the current cell stays 1, 1, ShowCurrentCell therefore
    // still reports 1, 1 as a change and the record is filled again.
    const bool resized = list.RowCount() != m_unbuilt.rows || list.ColCount() != m_unbuilt.cols;
    m_unbuilt.rows = list.RowCount();
    m_unbuilt.cols = list.ColCount();
    if (resized)
        m_unbuilt.col = m_unbuilt.row = 0;
    // The grid's model would announce its headers anew.
    FillColumnNameCombo(m_form);
    ShowCurrentCell();
}

void TTextListPanel::ShowCurrentCell()
{
    if (m_grid) {
        m_grid->ShowCurrentCell();
        return;
    }
    const TTextListGrid &list = TextList();
    const int col = list.CurrentCol();
    const int row = list.CurrentRow();
    // Row 0 holds the headers and column 0 lies outside the cells, so a cell counts from 1, 1 up
    // to one less than each count. With a RowCount of 5 the last valid row is 4.
    const bool valid = col >= 1 && row >= 1 && col < list.ColCount() && row < list.RowCount();
    if (!valid || (col == m_unbuilt.col && row == m_unbuilt.row))
        return;
    // The cell is remembered before the change is reported. Showing a record can repaint the
    // surface, whose hook calls RefreshGrid and so comes back here; the nested call then finds the
    // same cell and returns.
    m_unbuilt.col = col;
    m_unbuilt.row = row;
    CurrentCellChanged(col, row);
}

// Reached from the grid's own hook and, while there is no grid, from ShowCurrentCell, so both ways
// have the same effect on the cell field and the record.
void TTextListPanel::CurrentCellChanged(int col, int row)
{
    ShowCellContent(col, row);
    CurrentRowChanged(row);
}

// Made at first use, with the main window as its parent, and kept. The hooks are set once and look
// up CurrentJob at each call, so they follow a change of job.
TSelectLayoutOrder &TTextListPanel::LayoutOrderDialog()
{
    if (!m_layoutOrder) {
        m_layoutOrder = new TSelectLayoutOrder(LanguagePropertyDialog(), &m_form);
        m_layoutOrder->ReadSelection = [](TColumnSettings &s) {
            TColumnAssignment a;
            if (!CurrentJob || !GetColumnAssignment(*CurrentJob, a))
                return false;
            // Several objects can be marked; the one wanted is the variable text whose name equals
            // the column assignment just read. False means there is nothing to show: no job, no
            // assignment or no such object.
            for (int i = CurrentJob->Count() - 1; i >= 1; --i) {
                const TBMObject &o = CurrentJob->Items(i);
                if (o.Marked && o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(0) && o.Name == a.Columns) {
                    s = ReadColumnSettings(o);
                    return true;
                }
            }
            return false;
        };
        m_layoutOrder->WriteSelection = [](const TColumnSettings &s) {
            if (CurrentJob)
                WriteColumnSettingsToSelection(*CurrentJob, s);
        };
        m_layoutOrder->DivString = [this] { return DivString(); };
    }
    return *m_layoutOrder;
}

// The separator of the options, or " | " when there are no options or theirs is empty, so callers
// get a separator that is not empty.
QString TTextListPanel::DivString() const
{
    return ProgramOptions && !ProgramOptions->DivString.isEmpty() ? ProgramOptions->DivString : QStringLiteral(" | ");
}

void TTextListPanel::On(const char *command, std::function<void()> handler)
{
    m_form.SetCommandHandler(QLatin1String(command), std::move(handler));
}

// The common last step after a change of the list. It renews the display and leaves the job's
// variable texts as they are, unless RefreshGrid finds another current cell; a command that must
// show changed text in the drawing calls ApplyWholeTextListToJob as well.
void TTextListPanel::Refresh()
{
    RefreshGrid();
    ShowCellContent(TextList().CurrentCol(), TextList().CurrentRow());
    if (m_tableName && CurrentJob)
        m_tableName->setText(TextListTableName(*CurrentJob));
    // The print panel counts the rows and the marks; not every command
    // repaints the surface, which would refresh it too.
    if (!OutputRunning())
        RefreshPrintPanel();
}

void TTextListPanel::ShowCellContent(int col, int row)
{
    // A field that has the focus may hold text being typed, so it is left alone. Without focus it
    // shows the cell, or nothing for the header row and column 0.
    if (m_cellEdit && !m_cellEdit->hasFocus())
        m_cellEdit->setText(row > 0 && col > 0 ? TextList().Cell(col, row) : QString());
}

void TTextListPanel::WireGrid(TTextListView &grid)
{
    m_grid = &grid;
    TTextListViewHooks &h = grid.Hooks;
    h.OutputRunning = OutputRunning;
    // A length column that does not convert is the print's message to give;
    // clicks and paints on the list go on with what the cell says.
    const auto modulePrinting = [] {
        // A conversion error is answered with true, so the grid goes on as in module printing and
        // no exception passes through a paint or mouse event.
        try {
            return IsModulePrinting();
        } catch (const ControlLineError &) {
            return true;
        }
    };
    h.IsModulePrinting = modulePrinting;
    h.MarkModuleLabelRows = [](int row) { MarkModuleLabelRows(row); };
    h.UnmarkModuleLabelRows = [](int row) { UnmarkModuleLabelRows(row); };
    // Marks and print range go together: as soon as a row is marked the panel prints the
    // selection, and with the last mark gone it returns to the whole list.
    h.MarksChanged = [](bool any) { OutputServices().PanelRef().SetRange(any ? PrintRange::Selection : PrintRange::All); };
    h.RowAppended = [] { OutputServices().PanelRef().OutputModeChanged(); };
    h.CellEdited = [] { OutputServices().PanelRef().OutputModeChanged(); };
    h.Left = [] { OutputServices().PanelRef().OutputModeChanged(); };
    h.OpenJob = [this] { m_form.RunCommand(QStringLiteral("OpenJob")); };
    h.AppPasswordOn = [this] { m_form.RunCommand(QStringLiteral("LockProgram")); };
    h.Clicked = [this](int col, int row) { RowClicked(col, row); };
    // m_rowFilledByPress has three states: 0 for no press, -1 for a press that has not changed the
    // row, and a row number once the press has filled it. Pressing row 7 sets -1,
    // CurrentRowChanged turns it into 7 and fills the texts, and RowClicked then skips a second
    // fill and returns it to 0. A press on the row already current stays at -1, so the click does
    // the fill.
    h.Pressed = [this] {
        DrawingSurfaceActive = false;
        m_rowFilledByPress = -1;
    };
    h.CurrentChanged = [this](int col, int row) { CurrentCellChanged(col, row); };
    h.PaintContext = [modulePrinting](TCellPaintContext &ctx) {
        ctx.ModuleLengthColumn = LabelEndState().ModuleLengthColumn;
        // The marker's diameter column, red in marker mode while it is in use.
        const bool marker = CurrentJob && CurrentJob->OutputMode == OutputMode::Marker && Marker
                            && Marker->UseTextListDiameter;
        // 0 stands for no diameter column, as column 0 is not a column of cells.
        ctx.MarkerDiameterColumn = marker ? Marker->DiameterColumn : 0;
        ctx.ModulePrintingSeen = [modulePrinting] { modulePrinting(); };
    };
    if (m_cellEdit && m_panelLayout) {
        // The field is taken out first, so that the grid's index is counted without it. Inserting
        // at that index puts the field directly above the grid.
        RemoveFromLayouts(m_panelLayout, m_cellEdit);
        m_panelLayout->insertWidget(m_panelLayout->indexOf(&grid), m_cellEdit);
    }
    grid.setMinimumHeight(160);
    if (m_charMapButton) {
        // A change of parent hides a widget in Qt, hence the show call further down. The button
        // belongs to the grid from here on, which the placer's coordinates rely on.
        m_charMapButton->setParent(&grid);
        m_charMapButton->setText(QStringLiteral("+"));
        m_charMapButton->setAutoRaise(false);
        m_charMapButton->resize(20, 20);
        m_charMapButton->show();
        new CornerPlacer(&grid, m_charMapButton);
    }

    // The popup menu.
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    if (QMenu *popup = m_form.PopupMenu(QStringLiteral("TextlistPopUp"))) {
        connect(&grid, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint &at) {
            // The position comes in viewport coordinates, as scroll areas report it. The cell
            // under the pointer becomes the current one before the menu opens, so the menu's
            // commands and TextlistPopUpPopup work on the clicked cell; a click beside the cells
            // keeps the current one.
            const QModelIndex index = m_grid->indexAt(at);
            if (index.isValid())
                m_grid->setCurrentIndex(index);
            popup->popup(m_grid->viewport()->mapToGlobal(at));
        });
    }
    ApplyTextFonts();
    // The grid took the list's current cell silently when it was made.
    const QModelIndex current = grid.currentIndex();
    // Model indexes count from 0 without the headers, list cells from 1: index column 0, row 4 is
    // cell 1, 5. The cell is reported only if it differs from the one the panel followed while
    // there was no grid, which avoids filling the same record twice.
    if (current.isValid() && (current.column() + 1 != m_unbuilt.col || current.row() + 1 != m_unbuilt.row))
        CurrentCellChanged(current.column() + 1, current.row() + 1);
}

// Called once after construction. The fields, the layout and the character map button are fetched
// first and the grid's callback is registered last, because WireGrid uses them all.
void TTextListPanel::Install()
{
    // The fields around the grid.
    m_tableName = qobject_cast<QLineEdit *>(m_form.Component(QStringLiteral("TabNameEdit")));
    if (m_tableName) {
        m_tableName->setMaximumWidth(220);
        m_tableName->setMinimumWidth(140);
    }
    if (m_tableName)
        connect(m_tableName, &QLineEdit::editingFinished, this, [this] {
            if (CurrentJob)
                SetTextListTableName(*CurrentJob, m_tableName->text());
        });
    m_cellEdit = qobject_cast<QLineEdit *>(m_form.Component(QStringLiteral("TLCellContentEdit")));
    auto *panelWidget = qobject_cast<QWidget *>(m_form.Component(QStringLiteral("TextListTabPanel")));
    auto *panelLayout = panelWidget ? qobject_cast<QVBoxLayout *>(panelWidget->layout()) : nullptr;
    if (m_cellEdit) {
        m_cellEdit->setMaximumWidth(QWIDGETSIZE_MAX);
        connect(m_cellEdit, &QLineEdit::returnPressed, this, [this] {
            // Enter writes the field into the list's current cell. During output, or with the
            // current cell in the header row or column 0, nothing is written and the typed text
            // stays in the field.
            if (OutputRunning())
                return;
            const int col = TextList().CurrentCol();
            const int row = TextList().CurrentRow();
            if (col > 0 && row > 0) {
                SetTextListCell(col, row, m_cellEdit->text());
                Refresh();
            }
        });
    }
    // The search bar gets a row of its own below the two text-list toolbars.
    if (auto *search = qobject_cast<QWidget *>(m_form.Component(QStringLiteral("TBXToolbar1"))); search && panelLayout) {
        // The bar must leave its old layout before it joins the new row, as a widget belongs to
        // one layout at a time. Index 2 counts on the two toolbars taking places 0 and 1. The
        // stretch keeps the bar at its own width on the left.
        RemoveFromLayouts(panelLayout, search);
        auto *row = new QHBoxLayout;
        row->addWidget(search);
        row->addStretch();
        panelLayout->insertLayout(2, row);
    }
    // A grid made here would take the list's size and current cell silently.
    {
        const TTextListGrid &list = TextList();
        // Size and current cell are noted as already seen. The Refresh at the end of Install then
        // finds no change and does not fill the job's texts merely because the panel was set up.
        m_unbuilt = {list.RowCount(), list.ColCount(), 0, 0};
        const int col = list.CurrentCol();
        const int row = list.CurrentRow();
        if (col >= 1 && row >= 1 && col < list.ColCount() && row < list.RowCount())
            m_unbuilt.col = col, m_unbuilt.row = row;
    }
    // The character map is made when first opened.
    m_panelLayout = panelLayout;
    // Its button sits in the grid's corner once the grid is made.
    m_charMapButton = qobject_cast<QToolButton *>(m_form.Component(QStringLiteral("CharmapSpeedButton")));
    if (m_charMapButton) {
        // Out of the layout, the button leaves no gap in its row. It stays hidden until WireGrid
        // gives it to the grid.
        RemoveFromLayouts(panelLayout, m_charMapButton);
        m_charMapButton->hide();
    }
    if (QMenu *popup = m_form.PopupMenu(QStringLiteral("TextlistPopUp")))
        connect(popup, &QMenu::aboutToShow, this, &TTextListPanel::TextlistPopUpPopup);

    // Handlers.
    const auto refreshAfter = [this](std::function<void()> f) {
        // Wraps a command in the two steps many of them share: nothing happens while output runs,
        // and the display is renewed afterwards. The function is moved into the returned handler,
        // which therefore owns it after Install has ended.
        return [this, f = std::move(f)] {
            if (OutputRunning())
                return;
            f();
            Refresh();
        };
    };
    On("TransferTexts", [this] { TBApplyTextButtonClick(); });
    On("LayoutOrder", [this] { TBLayoutOrderButtonClick(); });
    On("TextContents", [this] { TextContentButtonClick(); });
    On("TextListViewLarge", [this] { SetViewMode(1); });
    On("TextListViewShared", [this] { SetViewMode(0); });
    On("TextListViewSmall", [this] { SetViewMode(2); });
    On("TextListViewOff", [this] { HideTextListPanel(); });
    On("TextListInsertRow", refreshAfter([] {
        // The lowest place for a new row is 1, so the header row keeps its place: a current row of
        // 0 inserts at 1, a current row of 4 at 4. The module labels are numbered again because
        // the rows below have moved.
        InsertTextListRow(std::max(TextList().CurrentRow(), 1));
        NumberModuleLabels();
    }));
    On("TextListDeleteRow", refreshAfter([] {
        // Marked rows go before the current one: with rows 2 and 5 marked and row 8 current, 2 and
        // 5 are deleted and 8 is kept.
        if (AnyTextListRowMarked())
            DeleteMarkedTextListRows();
        else
            DeleteTextListRow(TextList().CurrentRow());
        NumberModuleLabels();
    }));
    On("TextListInsertColumn", refreshAfter([] {
        // As with rows, the lowest place is 1, so column 0 is not moved.
        InsertTextListColumn(std::max(TextList().CurrentCol(), 1));
        NumberModuleLabels();
    }));
    On("TextListDeleteColumn", refreshAfter([] {
        DeleteTextListColumn(TextList().CurrentCol());
        NumberModuleLabels();
    }));
    On("TextListDeleteAll", [this] { TBDeleteAllButtonClick(); });
    On("DeleteTextList", [this] { TBDeleteAllButtonClick(); });
    On("SaveTextList", [this] { TBSaveTextButtonClick(); });
    On("LoadTextList", [this] { TBLoadTextButtonClick(); });
    On("ImportTextList", [this] { TBLoadTextButtonClick(); });
    On("InsertTextList", [this] { TBInsertTextButtonClick(); });
    On("MergeTextLists", [this] { MergeTextListTBXItemClick(); });
    On("TextListMeasuringPoints", [this] { TBImportConvertButtonClick(); });
    On("ShowSelectedText", [this] {
        QAction *button = m_form.Action(QStringLiteral("TBShowSelectedTextButton"));
        if (OutputRunning())
            return;
        // A checkable button has already changed its state when the command runs, so its state is
        // the one wanted. Without such a button the command switches to the opposite of the
        // present view.
        const bool on = button && button->isCheckable() ? button->isChecked() : !SelectionViewActive;
        SetTextListSelectionView(on);
        Refresh();
        m_form.RepaintSurface();
    });
    On("TextListSelectAll", [this] {
        if (OutputRunning())
            return;
        SelectAllTextListRows();
        Refresh();
        // The print panel's choice and counts follow the marks.
        OutputServices().PanelRef().SetRange(AnyTextListRowMarked() ? PrintRange::Selection : PrintRange::All);
    });
    On("TextListDeselectAll", [this] {
        if (OutputRunning())
            return;
        DeselectAllTextListRows();
        if (QAction *button = m_form.Action(QStringLiteral("TBShowSelectedTextButton")))
            button->setChecked(false);
        Refresh();
        OutputServices().PanelRef().SetRange(PrintRange::All);
    });
    On("TextListCopy", refreshAfter([] { CopyMarkedTextListRows(QStringLiteral("tlcopy")); }));
    On("TextListCut", refreshAfter([] { CopyMarkedTextListRows(QStringLiteral("tlcut")); }));
    On("TextListPaste", [this] {
        if (PasteTextListRows())
            Refresh();
    });
    On("TextListDelete", refreshAfter([] {
        if (AnyTextListRowMarked()) {
            DeleteMarkedTextListRows();
            NumberModuleLabels();
        }
    }));
    On("CopiesFromColumn", [this] { CreateCopiesFromColTBXItemClick(); });
    On("TextListExplorer", [this] { ExplorerTBItemClick(); });
    On("TextListReplaceFolders", [this] { FolderEntries(0); });
    On("TextListRemoveFolders", [this] { FolderEntries(1); });
    On("TextListAddFolders", [this] { FolderEntries(2); });
    On("TextListSearch", [this] { Search(true); });
    On("TextListSearchBack", [this] { Search(false); });
    const auto colour = [this](std::function<void(std::int32_t)> apply) {
        return [this, apply = std::move(apply)] {
            // The question comes before any change. The functions passed in delete the old colour
            // first, so a cancelled choice must return before they run or the colour would be
            // lost.
            const std::optional<std::int32_t> c = ChooseColor(0, &m_form);
            if (!c)
                return;
            apply(*c);
            Refresh();
        };
    };
    On("TextListColumnColor", colour([](std::int32_t c) {
        DeleteColumnColor();
        SetColumnColor(TextList().CurrentCol(), c);
    }));
    On("TextListColumnColorOff", [this] {
        DeleteColumnColor();
        Refresh();
    });
    On("TextListRowColor", colour([](std::int32_t c) {
        DeleteRowColor();
        SetRowColor(TextList().CurrentRow(), c);
    }));
    On("TextListRowColorOff", [this] {
        DeleteRowColor();
        Refresh();
    });
    On("TextListTextColor", colour([this](std::int32_t c) {
        // Works on the cells selected in the grid, not on the marked rows, and makes the grid if
        // there is none. The tag is put into a copy of the text, which is then written back;
        // indexes are raised by 1 to list cells.
        for (const QModelIndex &i : Grid().selectionModel()->selectedIndexes()) {
            QString text = TextList().Cell(i.column() + 1, i.row() + 1);
            SetTextColorTag(text, c);
            SetTextListCell(i.column() + 1, i.row() + 1, text);
        }
    }));
    On("TextListCounterValue", [this] { ChangeCellCounterValMenuItemClick(); });
    On("TextListLabelCut", [this] {
        // Replaces the whole content of the cell. From the header row or column 0 it falls back to
        // row 1 or column 1, so a header is not overwritten.
        SetTextListCell(std::max(TextList().CurrentCol(), 1), std::max(TextList().CurrentRow(), 1),
                        QLatin1String(LabelCutCommand));
        Refresh();
    });
    On("TextListJobEnd", [this] {
        ToggleJobEndsOfMarkedRows();
        Refresh();
    });
    On("TextListDeleteJobEnds", [this] {
        ClearJobEndAtMarks();
        Refresh();
    });
    On("TextListCheckDigits", [this] {
        AppendCheckDigitColumn();
        Refresh();
    });
    On("CharMap", [this] { CharmapSpeedButtonClick(); });
    InstallTextListTools(m_form, *this);

    // Where the editor, the painter and the file commands reach the list.
    EditorHooks.ClearTextListColumnMarks = [this] {
        ClearTextListColumnMarks();
        RefreshGrid();
    };
    if (TDrawingSurfaceWidget *surface = m_form.Zeichenflaeche()) {
        surface->Tools().Hooks.MarkTextListColumns = [this](const QString &name) {
            // Old marks go first, so that the columns of the text selected before do not stay
            // marked beside those of the new one.
            ClearTextListColumnMarks();
            MarkReferencedTextListColumns(name);
            RefreshGrid();
        };
        surface->Renderer().Hooks.RefreshTextList = [this] { RefreshGrid(); };
    }
    SelectionEditHooks.RefillVariableTexts = [] {
        // The sign number is set before the fill, the same order as in ShowRecord and RowClicked.
        CurrentSignNumber = TextList().CurrentRow();
        ApplyWholeTextListToJob();
    };
    if (FileCommands) {
        FileCommands->Window.RefreshTextList = [this] { Refresh(); };
        FileCommands->Window.RefreshColumnChoice = [this] { RefreshGrid(); };
        // Gives the file commands access to the list through functions, so they need not know the
        // grid. AppendRow changes the list alone; the RefreshGrid in the next SetCell makes the
        // added row visible.
        FileCommands->Services.TextListDropTarget = [this] {
            TTextListDropTarget t;
            t.RowCount = [] { return TextList().RowCount(); };
            t.SetCurrentCell = [this](int col, int row) {
                TextList().SetCurrentCell(col, row);
                ShowCurrentCell();
            };
            t.SetCell = [this](int col, int row, const QString &text) {
                SetTextListCell(col, row, text);
                RefreshGrid();
            };
            t.AppendRow = [] { AppendTextListRow(); };
            return t;
        };
    }
    connect(this, &QObject::destroyed, [] {
        EditorHooks.ClearTextListColumnMarks = nullptr;
        SelectionEditHooks.RefillVariableTexts = nullptr;
    });
    ApplyTextFonts();
    Refresh();
    // The window keeps this callback, and the panel may be gone when it runs. The QPointer is null
    // by then and the call does nothing.
    m_form.WhenBuilt(QStringLiteral("TextList"), [self = QPointer<TTextListPanel>(this)](QObject *made) {
        if (auto *grid = qobject_cast<TTextListView *>(made); grid && self)
            self->WireGrid(*grid);
    });
}

// ---- showing the panel ----

void TTextListPanel::ShowTextListPanel()
{
    auto *pages = qobject_cast<QWidget *>(m_form.Component(QStringLiteral("ListPageControl")));
    if (!pages)
        return;
    auto *splitter = qobject_cast<QSplitter *>(pages->parentWidget());
    // A width of 0 means work it out from the view mode; any other value is kept from before. For
    // a splitter 1200 wide, mode 1 gives 1200 / 3 * 2 - 1 = 799, mode 2 gives 399 and any other
    // mode 600.
    if (PanelWidth == 0) {
        const int w = splitter ? splitter->width() : m_form.width();
        PanelWidth = ViewMode == 1 ? w / 3 * 2 - 1 : ViewMode == 2 ? w / 3 - 1 : w / 2;
    }
    pages->setVisible(true);
    if (ProgramOptions)
        ProgramOptions->UseTextList = true;
    if (splitter && splitter->count() == 2) {
        const int total = splitter->width();
        // The drawing side is asked for at least 50. A panel width of 799 in a splitter that has
        // shrunk to 600 would give -199, so 50 is used, and the splitter scales both sizes to the
        // room it has.
        splitter->setSizes({std::max(total - PanelWidth, 50), PanelWidth});
    }
    if (m_grid)
        m_grid->ClearGestures();
    // A place of its own in the options (not 0, 0) keeps the window there.
    const bool placeFixed = ProgramOptions && (ProgramOptions->ObjPropWinX != 0 || ProgramOptions->ObjPropWinY != 0);
    if (QWidget *props = m_form.findChild<QWidget *>(QStringLiteral("ObjektSettings"));
        props && props->isVisible() && !placeFixed)
        props->move(pages->mapToGlobal(QPoint(0, 0)));
    Refresh();
}

// PanelWidth and ViewMode are kept, so the panel comes back as wide as it was when it is shown
// again. The choice is also noted in the options.
void TTextListPanel::HideTextListPanel()
{
    if (auto *pages = qobject_cast<QWidget *>(m_form.Component(QStringLiteral("ListPageControl"))))
        pages->setVisible(false);
    if (ProgramOptions)
        ProgramOptions->UseTextList = false;
    if (m_grid)
        m_grid->ClearGestures();
}

void TTextListPanel::TextContentButtonClick()
{
    // Waiting events run first, so the state of the output and the panel's visibility are read
    // after them and not before.
    QCoreApplication::processEvents();
    if (OutputRunning())
        return;
    auto *pages = qobject_cast<QWidget *>(m_form.Component(QStringLiteral("ListPageControl")));
    if (pages && pages->isVisible())
        HideTextListPanel();
    else
        ShowTextListPanel();
}

void TTextListPanel::SetViewMode(int mode)
{
    ViewMode = mode;
    // Dropping the width makes ShowTextListPanel work it out for the new mode. It also shows a
    // hidden panel, so choosing a view mode is a way to open it.
    PanelWidth = 0;
    ShowTextListPanel();
}

// ---- the click ----

void TTextListPanel::RowClicked(int col, int row)
{
    if (OutputRunning() || (m_grid && m_grid->CellFillMode))
        return;
    // Remembered before anything below can change it; the comparison near the end decides with it
    // whether the surface needs a repaint.
    const std::int32_t before = CurrentSignNumber;
    const int current = TextList().CurrentRow();
    // The header row counts only from column 1 on. A click there chooses a column and does not
    // load a variable print job.
    const bool header = row == 0 && col > 0;
    const bool mayLoadJob = !header && ProgramOptions && ProgramOptions->UseVariableTLPrint;
    if (mayLoadJob) {
        // A loaded job starts on its first record; the clicked row is the one shown.
        const int currentCol = TextList().CurrentCol();
        LoadVariablePrintJob(current);
        TextList().SetCurrentCell(currentCol, current);
    }
    CurrentSignNumber = current;
    // The shown sign number is at least 1, while CurrentSignNumber takes the list's row as it is,
    // even 0.
    OutputState().PresentSignNo = std::max(current, 1);
    OutputServices().PanelRef().ShowSignNumber(current);
    if (header) {
        const int selected = ObjectSelection ? ObjectSelection->CountMarked() : 0;
        // What a header click does depends on the objects marked in the drawing. With none, the
        // column is chosen for the commands that need one, such as the copies and the folder
        // entries. With exactly one variable text, the column is added to it or, if already
        // marked, removed. Any other selection leaves the columns alone.
        if (selected == 0) {
            Grid().SelectedHeaderColumn = col;
        } else if (TBMObject *text = SingleSelectedVariableText()) {
            if (IsTextListColumnMarked(col))
                RemoveColumnFromVariableText(text, col);
            else
                AddColumnToVariableText(text, col);
        }
    } else {
        // A click outside the headers drops the chosen column; -1 stands for none.
        if (m_grid)
            m_grid->SelectedHeaderColumn = -1;
    }
    // Filled once per click: the press that moved to this row filled them
    // already, unless a job was loaded or a column changed since.
    if (header || mayLoadJob || m_rowFilledByPress != current)
        ApplyWholeTextListToJob();
    m_rowFilledByPress = 0;
    // The surface shows the clicked record.
    PaintFlags.CurrentTextRow = CurrentSignNumber;
    PaintFlags.ShownTextRow = CurrentSignNumber;
    ShowCellContent(col, row);
    // If the press already moved to this row, ShowRecord has set CurrentSignNumber and the two are
    // equal. A header click repaints in any case, because it may have changed the columns of a
    // text.
    if (CurrentSignNumber != before || header)
        m_form.RepaintSurface();
    RefreshGrid();
}

void TTextListPanel::CurrentRowChanged(int row)
{
    // The row already shown is passed over, so moving sideways within a row does not fill the
    // texts again. Row 0 is not a record, and in cell fill mode a moving current cell is not a
    // choice of record.
    if (OutputRunning() || (m_grid && m_grid->CellFillMode) || row < 1 || row == CurrentSignNumber)
        return;
    // Outside a press the value is 0 and stays 0, so moving by keyboard does not make a later
    // click skip its fill.
    if (m_rowFilledByPress != 0)
        m_rowFilledByPress = row;
    ShowRecord(row);
}

// Keeps the row numbers used by list, painter and output in step; set one alone and they would
// show different records. The row must be 1 or more: CurrentRowChanged turns lower ones away and
// the import raises them to 1.
void TTextListPanel::ShowRecord(int row)
{
    CurrentSignNumber = row;
    PaintFlags.CurrentTextRow = row;
    PaintFlags.ShownTextRow = row;
    OutputState().PresentSignNo = row;
    // The variable texts may still hold an earlier list: filled from the
    // list as it is now, before the sign number's display repaints the surface.
    ApplyWholeTextListToJob();
    OutputServices().PanelRef().ShowSignNumber(row);
}

void TTextListPanel::LoadVariablePrintJob(int row)
{
    // The caller must have made sure that ProgramOptions exists, as RowClicked does. Without a
    // layout column, a job or a file name in the cell there is nothing to load, and the method
    // returns without a message; a name that leads to no file is reported.
    const int col = FindLayoutColumn(ProgramOptions->LayoutFileNameCol);
    if (col < 0 || !CurrentJob)
        return;
    const QString cell = TextList().Cell(col, row);
    if (cell.isEmpty())
        return;
    const QString path = VariablePrintJobPath(ProgramOptions->PrintVarDir, cell);
    if (path.isEmpty()) {
        ShowError(Text(89042) + u' ' + cell, Text(45042));
        return;
    }
    const QString found = FindFileNoCase(path);
    if (found.isEmpty()) {
        ShowMessage({Text(45040) + u' ' + cell + u' ' + Text(45041), Text(45042), MessageIcon::Warning,
                     MessageButton::Ok});
        return;
    }
    // A changed job is offered for saving first; a failed load keeps the job.
    if (!m_form.AskSaveChanges())
        return;
    if (FileCommands) {
        // The name is copied because loading may replace the job. An unchanged name afterwards
        // means that the load failed, unless the row names the file that was open already; the
        // comparison of the two files keeps that case from being reported.
        const QString was = CurrentJob->FileName;
        FileCommands->OpenCommandLineFile(found);
        if (CurrentJob && CurrentJob->FileName == was && QFileInfo(was) != QFileInfo(found))
            ShowError(Text(89043), Text(45042));
    }
}

// ---- the commands ----

void TTextListPanel::TBApplyTextButtonClick()
{
    if (OutputRunning())
        return;
    // Only marks set in the full list are cleared here. In the selection view the list and its
    // marks stay, and the texts are filled from the rows shown.
    if (!SelectionViewActive && AnyTextListRowMarked()) {
        RestoreTextList();
        UnmarkAllTextListRows();
        if (QAction *button = m_form.Action(QStringLiteral("TBShowSelectedTextButton")))
            button->setChecked(false);
    }
    Refresh();
    ApplyWholeTextListToJob();
    m_form.RepaintSurface();
}

void TTextListPanel::TBLayoutOrderButtonClick()
{
    if (OutputRunning())
        return;
    TColumnAssignment a;
    if (!CurrentJob || !GetColumnAssignment(*CurrentJob, a)) {
        ShowMessage({Text(27717), Text(27718), MessageIcon::Information, MessageButton::Ok});
        return;
    }
    TSelectLayoutOrder &dialog = LayoutOrderDialog();
    dialog.Logic.ApplyToSelection = true;
    dialog.Execute();
    // The fill runs however the dialog was closed, since its result is not looked at.
    ApplyWholeTextListToJob();
    QCoreApplication::processEvents();
    // The assignment may have changed in the dialog, so the marks are built anew from the one
    // selected variable text. With no such text, or with several objects selected, no column stays
    // marked.
    ClearTextListColumnMarks();
    if (TBMObject *text = SingleSelectedVariableText())
        MarkReferencedTextListColumns(text->Name);
    RefreshGrid();
    m_form.RepaintSurface();
}

void TTextListPanel::TBSaveTextButtonClick()
{
    if (OutputRunning() || !CurrentJob)
        return;
    TFileDialogRequest r;
    r.Kind = FileDialogKind::Save;
    r.Name = QStringLiteral("SaveTextDialog");
    r.Title = m_form.Action(QStringLiteral("TBSaveTextButton")) ? m_form.Action(QStringLiteral("TBSaveTextButton"))->toolTip()
                                                                 : QString();
    r.Filter = Text(159).left(30) + u'|' + Text(278).left(30);
    r.DefaultExtension = QStringLiteral("txt");
    // Only the last extension is dropped: "plate.v2.job" is offered as "plate.v2.txt".
    r.FileName = QFileInfo(CurrentJob->FileName).completeBaseName() + QStringLiteral(".txt");
    r.FilterIndex = 1;
    r.OverwritePrompt = true;
    // The current folder is used if the options ask for it and the file commands exist; next comes
    // the text folder of the options, and without options the folder is left open.
    r.InitialFolder = ProgramOptions && ProgramOptions->UseCurrentDir && FileCommands ? FileCommands->CurrentFolder
                      : ProgramOptions                                                ? ProgramOptions->DirText
                                                                                      : QString();
    const TFileDialogAnswer a = FileDialogs().Run(r);
    if (!a.Accepted)
        return;
    QString problem;
    // Filter numbers start at 1, as the preset above shows; the second filter is the raw form.
    const bool raw = a.FilterIndex == 2;
    if (!ExportTextList(a.FileName, raw, DivString(), &problem)) {
        // The export reports only that it failed. The list is searched again to tell a cell that
        // cannot be written from any other failure, and the message follows from that.
        const bool cell = !FindUnwritableExportCell(raw, DivString()).isEmpty();
        ShowError(Text(cell ? 89015 : 89016) + u' ' + problem);
    }
}

// This dialog and the two below are made when first needed and then kept as children of the main
// window. Since one dialog serves several imports, callers set the target, the delimiter and the
// workbook number again before each run.
TConvertTextDialog &TTextListPanel::ConvertTextDialog()
{
    if (!m_convertText)
        m_convertText = new TConvertTextDialog(LanguagePropertyDialog(), &m_form);
    return *m_convertText;
}

TReadTextDataDlg &TTextListPanel::ReadTextDataDialog()
{
    if (!m_readTextData)
        m_readTextData = new TReadTextDataDlg(LanguagePropertyDialog(), &m_form);
    return *m_readTextData;
}

TImportConvertDlg &TTextListPanel::ImportConvertDialog()
{
    if (!m_importConvert)
        m_importConvert = new TImportConvertDlg(LanguagePropertyDialog(), &m_form);
    return *m_importConvert;
}

// After an import: the twin takes the new list, labels are renumbered, the
// panel and the surface show it. The current row need not have moved (a
// replaced list starts on row 1 again), so no row change fills the
// variable texts from the new list: its record is shown here.
void TTextListPanel::AfterTextListImport()
{
    // The job keeps its list: a list imported is work to save.
    if (CurrentJob)
        CurrentJob->Saved = 0;
    // Every import sets the range to All, as the file import does: a
    // Selection or a row range kept from the list before would name rows
    // of another list.
    ShowAllRowsOfANewList(OutputServices().PanelRef(), false);
    // The flag is cleared directly before the backup, here and in TBLoadTextButtonClick. Keep the
    // two together, and keep them after the new list is in place.
    TextListBackupHeld = false;
    BackupTextList();
    NumberModuleLabels();
    // A list whose current row is 0 is shown from record 1, as ShowRecord needs a real row.
    ShowRecord(std::max(TextList().CurrentRow(), 1));
}

void TTextListPanel::TBLoadTextButtonClick()
{
    if (OutputRunning() || !CurrentJob)
        return;
    // Range and backup are set before the file is chosen, so they apply after a cancelled dialog
    // as well.
    OutputServices().PanelRef().SetRange(PrintRange::All);
    TextListBackupHeld = false;
    BackupTextList();
    TFileDialogRequest r;
    r.Kind = FileDialogKind::Open;
    r.Name = QStringLiteral("OpenTextDialog");
    r.Title = m_form.Action(QStringLiteral("TBLoadTextButton")) ? m_form.Action(QStringLiteral("TBLoadTextButton"))->toolTip()
                                                                 : QString();
    r.Filter = Text(1601);
    r.InitialFolder = ProgramOptions ? ProgramOptions->DirText : QString();
    const TFileDialogAnswer a = FileDialogs().Run(r);
    if (a.Accepted) {
        TConvertTextDialog &d = ConvertTextDialog();
        d.TargetGrid = &TextList();
        d.FileName = a.FileName;
        d.WorkbookNumber = 1;
        bool loaded = false;
        // Each kind of file has its own loading call, and the delimiter has to be set before it.
        // Workbooks and plain text use the separator of the options, the other two a fixed one.
        switch (ReaderForFile(a.FileName)) {
        case TextListReader::Excel:
            d.Delimiter = DivString();
            loaded = d.OpenWorkbook();
            break;
        case TextListReader::Table:
            d.Delimiter = QString(QChar(16));
            loaded = d.LoadTableFile();
            break;
        case TextListReader::Word:
            d.Delimiter = WordCellSeparator;
            loaded = d.LoadWordDocument();
            break;
        case TextListReader::Text:
            d.Delimiter = DivString();
            loaded = d.LoadTextFile();
            break;
        }
        // The dialog is opened only for a file that could be read. Table name and follow-up work
        // wait for its acceptance, so a cancelled import does not rename the list.
        if (loaded && d.Execute()) {
            SetTextListTableName(*CurrentJob, QFileInfo(a.FileName).fileName());
            AfterTextListImport();
        }
    }
    Refresh();
    m_form.RepaintSurface();
}

// Answers whether the list was replaced. The caller gives the table its name, since that depends
// on where the command came from; the display is renewed in both cases.
bool TTextListPanel::ImportClipboardText()
{
    TConvertTextDialog &d = ConvertTextDialog();
    d.TargetGrid = &TextList();
    d.WorkbookNumber = 1;
    d.Delimiter = DivString();
    d.ImportFromClipboard();
    const bool imported = d.Execute();
    if (imported)
        AfterTextListImport();
    Refresh();
    return imported;
}

void TTextListPanel::TBInsertTextButtonClick()
{
    if (OutputRunning() || !CurrentJob)
        return;
    if (ImportClipboardText()) {
        // "Clipboard" in the language in force, as the window of that name says.
        SetTextListTableName(*CurrentJob, Text(40900));
        // The import has refreshed already, but before the table name was set; this second call
        // brings the name into its field.
        Refresh();
    }
    m_form.RepaintSurface();
}

void TTextListPanel::MergeTextListTBXItemClick()
{
    TReadTextDataDlg &d = ReadTextDataDialog();
    if (!d.Execute())
        return;
    // Only now the text list gives way: reading left the job and the list alone.
    ResetTextList(true, TextList());
    // The twin and the row map describe rows of the old list, so they are emptied together with
    // it. Left as they were, they would point at rows that no longer exist.
    ResetTextList(true, TLSaveList());
    SelectionRowMap().clear();
    // An empty first cell means nothing was collected; the copy is skipped and the list stays as
    // the reset left it.
    if (!d.Collected().Cell(0, 1).isEmpty())
        d.CopyToGrid(TextList());
    AfterTextListImport();
    Refresh();
    m_form.RepaintSurface();
}

void TTextListPanel::TBImportConvertButtonClick()
{
    ResetTextList(true, TextList());
    ResetTextList(true, TLSaveList());
    SelectionRowMap().clear();
    TextList().SetColCount(12);
    // The 12 columns include column 0, so the last one is 11. The loop writes the headers of
    // columns 2 to 11 and leaves those of 0 and 1 as the reset made them.
    for (int c = 2; c < 12; ++c)
        TextList().SetCell(c, 0, DefaultColumnHeader(c));
    TextList().SetCurrentCell(1, 1);
    TImportConvertDlg &d = ImportConvertDialog();
    d.TargetGrid = &TextList();
    d.Execute();
    AfterTextListImport();
    Refresh();
    m_form.RepaintSurface();
}

void TTextListPanel::TBDeleteAllButtonClick()
{
    if (OutputRunning())
        return;
    if (ShowMessage({Text(27719), Text(27720), MessageIcon::Question, MessageButton::Ok | MessageButton::Cancel})
        == MessageButton::Ok) {
        ResetTextList(true, TextList());
        ResetTextList(true, TLSaveList());
        SelectionRowMap().clear();
        if (CurrentJob) {
            // The count of printed labels starts again at 0 only if the options ask for it;
            // otherwise it runs on over the deleted list.
            if (ProgramOptions && ProgramOptions->ResetPrintCounterOnDelete)
                CurrentJob->MovePrintedCount(0);
            SetTextListTableName(*CurrentJob, QLatin1String(EmptyTableName));
            // The job keeps its list: an empty one is a change to save.
            CurrentJob->Saved = 0;
        }
        // The chosen column belonged to the deleted list, so the commands that work on a chosen
        // column find none until a header is clicked again.
        if (m_grid)
            m_grid->SelectedHeaderColumn = -1;
        m_form.RepaintSurface();
    }
    Refresh();
}

void TTextListPanel::Search(bool forward)
{
    auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QStringLiteral("SearchForEdit")));
    if (!edit)
        return;
    // A hit is taken from the list's current cell, which ShowCurrentCell brings into the grid or,
    // without a grid, reports to the panel.
    if (SearchTextList(edit->text(), forward))
        ShowCurrentCell();
    else
        ShowMessage({Text(45018), Text(45019), MessageIcon::Information, MessageButton::Ok});
    Refresh();
}

void TTextListPanel::CreateCopiesFromColTBXItemClick()
{
    // Needs a column chosen by a click on its header while no object was selected. Without a grid
    // no header can have been clicked, so the value is -1 and the command ends here.
    if (OutputRunning() || (m_grid ? m_grid->SelectedHeaderColumn : -1) < 1)
        return;
    CreateCopiesFromColumn((m_grid ? m_grid->SelectedHeaderColumn : -1));
    Refresh();
}

void TTextListPanel::ChangeCellCounterValMenuItemClick()
{
    const int col = TextList().CurrentCol();
    const int row = TextList().CurrentRow();
    QString cell = TextList().Cell(col, row);
    TCellCounterParts parts;
    // Only a cell with "@+" that also splits into its parts holds a counter; for any other cell
    // the command does nothing.
    if (!cell.contains(QLatin1String("@+")) || !SplitCellCounterValue(cell, parts))
        return;
    // The new value is put into a copy of the cell. A cancelled question or a value that
    // SetCellCounterValue refuses leaves the list as it was.
    if (const std::optional<QString> answer = AskValue(Text(89020), Text(89021), parts.Value))
        if (SetCellCounterValue(cell, *answer))
            SetTextListCell(col, row, cell);
    ApplyWholeTextListToJob();
    m_form.RunCommand(QStringLiteral("ZoomFullPage"));
    Refresh();
}

void TTextListPanel::ExplorerTBItemClick()
{
    if (OutputRunning() || !ProgramOptions)
        return;
    const QString folder = ProgramOptions->DirGraphics;
    if (OpenFolder && !folder.isEmpty())
        OpenFolder(folder);
}

void TTextListPanel::FolderEntries(int kind)
{
    const int col = (m_grid ? m_grid->SelectedHeaderColumn : -1);
    // Kind 0 replaces folders, 1 removes them and 2 adds them. Removing needs no folder, so it
    // asks nothing; for the other two a cancelled choice ends the command with the cells
    // unchanged.
    if (kind == 1) {
        RemoveCellFolderInfo(col);
    } else {
        const std::optional<QString> folder =
            ChooseFolder(Text(kind == 0 ? 89038 : 89039), ProgramOptions ? ProgramOptions->DirText : QString(), &m_form);
        if (!folder)
            return;
        if (kind == 0)
            ReplaceCellFolders(*folder, col);
        else
            AddCellFolders(*folder, col);
    }
    Refresh();
}

TCharMapPanel &TTextListPanel::CharMap()
{
    if (m_charMap)
        return *m_charMap;
    m_charMap = new TCharMapPanel(LanguagePropertyDialog());
    m_charMap->setMaximumHeight(230);
    m_charMap->hide();
    // Read at each call, so a change of the option takes effect later on; 20 is used when the
    // option is missing or not above 0.
    m_charMap->CellSize = [] { return ProgramOptions && ProgramOptions->TLCharMapCellSize > 0 ? int(ProgramOptions->TLCharMapCellSize) : 20; };
    m_charMap->CharacterChosen = [this](const QString &ch) {
        const int col = TextList().CurrentCol();
        const int row = TextList().CurrentRow();
        if (col < 1 || row < 1)
            return;
        // The character goes to the end of the cell's text, wherever the cursor stands in the cell
        // field. Without a valid current cell it is dropped.
        SetTextListCell(col, row, TextList().Cell(col, row) + ch);
        Refresh();
    };
    m_form.AddComponent(QStringLiteral("CharMapPanel"), m_charMap);
    // One place after the grid puts the map directly below it. The call to Grid makes the grid if
    // needed, so its index exists.
    if (m_panelLayout)
        m_panelLayout->insertWidget(m_panelLayout->indexOf(&Grid()) + 1, m_charMap);
    return *m_charMap;
}

void TTextListPanel::CharmapSpeedButtonClick()
{
    if (!m_charMapButton)
        return;
    TCharMapPanel &map = CharMap();
    // isHidden tells whether the map itself was hidden. Unlike isVisible, it does not change when
    // the whole panel is out of sight, so the button's "+" and "-" keep matching the map.
    if (map.isHidden()) {
        map.show();
        // The events caused by showing the map are handled before its content is built.
        QCoreApplication::processEvents();
        map.BuildCharMap();
        m_charMapButton->setText(QStringLiteral("-"));
    } else {
        // Closing cuts the model down to the range 0000..0000, so the hidden map does not keep its
        // full content; the next opening builds it again.
        map.Model->Fill(QStringLiteral("0000..0000"), 1, QFont());
        map.hide();
        m_charMapButton->setText(QStringLiteral("+"));
    }
}

void TTextListPanel::TextlistPopUpPopup()
{
    // Runs just before the menu appears, after a right click has moved the current cell. The
    // counter entry uses the same "@+" test as its command, and pasting is offered only when there
    // are copied rows.
    const QString cell = TextList().Cell(TextList().CurrentCol(), TextList().CurrentRow());
    if (QAction *counter = m_form.Action(QStringLiteral("ChangeCellCounterValMenuItem")))
        counter->setEnabled(cell.contains(QLatin1String("@+")));
    if (QAction *paste = m_form.Action(QStringLiteral("PasteItem")))
        paste->setEnabled(!TextListClipboard().isEmpty());
}

void TTextListPanel::ApplyTextFonts()
{
    if (!ProgramOptions)
        return;
    // A name with "@" in front is the vertical variant of the face.
    QString name = ProgramOptions->DisplayUnicode;
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    if (name.isEmpty())
        return;
    // The cell field takes the grid's font; a grid not made yet sets both
    // again when it is made.
    QFont font = m_grid ? m_grid->font() : m_cellEdit ? m_cellEdit->font() : QFont();
    font.setFamily(name);
    // Both go through TFontOnShow, so a list on a hidden page does not measure its texts until it
    // is shown.
    if (m_grid)
        TFontOnShow::Set(*m_grid, font);
    if (m_cellEdit)
        TFontOnShow::Set(*m_cellEdit, font);
}

void InstallTextListPanel(TForm1 &form)
{
    // A window whose list panel has not been built gets no handlers, and a second call finds the
    // first panel and leaves it, so the commands are not registered twice. The new panel belongs
    // to the main window.
    if (!form.BuiltComponent(QStringLiteral("TextListTabPanel")) || form.findChild<TTextListPanel *>())
        return;
    auto *panel = new TTextListPanel(form);
    panel->Install();
}

TTextListPanel *TextListPanelOf(const TForm1 &form)
{
    // Null as long as InstallTextListPanel has not set up a panel for this window, so callers must
    // test the answer.
    return form.findChild<TTextListPanel *>();
}

} // namespace lx
