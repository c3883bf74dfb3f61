/*
 * Builds the one FileCommands object out of callbacks that act on the main window, and routes the
 * window's menu commands, tab changes and file drops back into it. InstallFileCommands does the
 * wiring, and the window's destroyed signal triggers Uninstall, which reads the static Installed
 * record to tell which hooks and services are its own to remove. Many callbacks hold a plain
 * reference to the form, so they must not be callable once the form is gone. Callbacks that
 * outlive a command test FileCommands at the moment they run, because it becomes null on
 * Uninstall.
 */
#include "shell/file_commands_view.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>

#include "editor/drawing_area_widget.h"
#include "editor/graph_grid.h"
#include "editor/object_selection.h"
#include "editor/editor_state.h"
#include "i18n/language_text_store.h"
#include "import/import_filter_dialog.h"
#include "import/import_options_dialog.h"
#include "import/import_tools.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "files/job_file.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "render/engraving_fonts_missing_window.h"
#include "shell/file_commands.h"
#include "shell/later_services.h"
#include "shell/main_window.h"
#include "shell/print_panel_view.h"
#include "shell/open_dialog.h"
#include "shell/shell_hooks.h"
#include "shell/start_dialog.h"

namespace lx {

namespace {

// What the installation set up, so that it is taken down with its window.
struct Installed {
    // Owned here, while the dialog service registry only holds a plain pointer to it. It therefore
    // has to be unregistered before it is destroyed.
    std::unique_ptr<TQtFileDialogService> dialogs;
    // Turns null by itself when the dialog is deleted elsewhere, so a stale pointer is never run.
    QPointer<TNewDialog> startDialog;
    // True only if InstallFileCommands found the hook empty and filled it. Uninstall leaves a hook
    // alone that somebody else had set.
    bool openJobFileHook = false;
    bool startDialogHook = false;
};

Installed &State()
{
    // Outlives the form on purpose: Uninstall still needs the record while the form is being
    // destroyed.
    static Installed installed;
    return installed;
}

// The hourglass, set once however often it is asked for.
void SetBusyCursor(bool busy)
{
    // Qt stacks override cursors, so each set needs exactly one restore. Remembering the state
    // turns two calls with true into one push, and a call with false before any true pops nothing.
    static bool shown = false;
    if (busy == shown)
        return;
    shown = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Tries the component as an action first, then as a page of ListPageControl, whose caption belongs
// to the tab bar and not to the page. Anything else, including a name the form does not know,
// comes back as the name itself, so the caller has some text to show.
QString ComponentCaption(const TForm1 &form, const QString &name)
{
    QObject *component = form.Component(name);
    if (auto *action = qobject_cast<QAction *>(component))
        return action->text().isEmpty() ? action->toolTip() : action->text();
    if (auto *page = qobject_cast<QWidget *>(component))
        if (auto *tabs = qobject_cast<QTabWidget *>(form.Component(QStringLiteral("ListPageControl"))))
            if (tabs->indexOf(page) >= 0)
                return tabs->tabText(tabs->indexOf(page));
    return name;
}

// "name => replacement" as the job reader lists its replacements.
std::pair<QString, QString> SplitReplacement(const QString &entry)
{
    // For "A => B" the arrow is found at 1, which gives "A" on the left and, from 1 + 4, "B" on
    // the right. Only the first arrow splits. An entry without one is all font name, with an empty
    // replacement.
    const qsizetype arrow = entry.indexOf(QLatin1String(" => "));
    if (arrow < 0)
        return {entry, QString()};
    return {entry.left(arrow), entry.mid(arrow + 4)};
}

// Files dropped on the main window go to the text list or the PDF part list.
class DropFilter : public QObject {
public:
    // The form is also the parent, so the filter is deleted together with the window it refers to.
    explicit DropFilter(TForm1 &form) : QObject(&form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only events sent to the form itself are handled; returning false lets others go on as
        // usual.
        if (watched != &m_form)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves
            // both cases. Returning true ends the handling here, which keeps the form's own
            // handlers from overruling the acceptance.
            auto *drag = static_cast<QDropEvent *>(event);
            if (!drag->mimeData()->hasUrls())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            // Web addresses and other non-local URLs are left out, so the list can be empty when
            // it reaches HandleDropFiles.
            QStringList files;
            for (const QUrl &url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    files << url.toLocalFile();
            drop->acceptProposedAction();
            // While output is running the drop is swallowed without effect. The test for
            // FileCommands also protects PlaceAt, which uses it unchecked.
            if (FileCommands && !PaintFlags.OutputRunning)
                FileCommands->HandleDropFiles(files, PlaceAt(m_form.mapToGlobal(drop->position().toPoint())));
            return true;
        }
        default: return false;
        }
    }

private:
    // Must only be called while FileCommands exists. Takes a global point because each candidate
    // widget needs it in its own coordinates. A drop that hits neither list returns the place with
    // Col and Row at their defaults.
    TDropPlace PlaceAt(const QPoint &global) const
    {
        TDropPlace place;
        place.TextList = FileCommands->TextListTabActive;
        if (place.TextList) {
            auto *grid = qobject_cast<QTableView *>(m_form.BuiltComponent(QStringLiteral("TextList")));
            if (!grid || !grid->isVisible())
                return place;
            // rowAt and columnAt expect viewport coordinates. Mapping to the grid instead would
            // shift the result by the size of its headers.
            const QPoint at = grid->viewport()->mapFromGlobal(global);
            if (!grid->viewport()->rect().contains(at))
                return place;
            // Both return -1 beside the last row or column, and the place then keeps its defaults.
            // A drop on the very first data cell yields 0 and 0 here and is reported as Col 1, Row
            // 1.
            const int row = grid->rowAt(at.y());
            const int col = grid->columnAt(at.x());
            // The grid's fixed row and column are its headers: data cells
            // count from 1.
            if (row >= 0 && col >= 0) {
                place.Col = col + 1;
                place.Row = row + 1;
            }
            return place;
        }
        auto *page = qobject_cast<QWidget *>(m_form.Component(QStringLiteral("ObjectListTabSheet")));
        if (page && page->isVisible() && page->rect().contains(page->mapFromGlobal(global))) {
            // The object list has no cells to aim at: 0, 0 just says that the drop landed on its
            // page.
            place.Col = 0;
            place.Row = 0;
        }
        return place;
    }

    TForm1 &m_form;
};

// Gives the commands their window steps as callbacks, so that they need no knowledge of widgets.
// Components are looked up by name on each call instead of being stored, and a missing one makes
// the step do nothing.
TFileCommandWindow WindowOf(TForm1 &form)
{
    TFileCommandWindow w;
    w.FitWholePlate = [&form] {
        if (TDrawingAreaWidget *area = form.DrawingArea())
            area->FullPage();
    };
    w.UpdateFileInfo = [&form] { form.UpdateFileInfo(); };
    w.UpdatePrintPanel = RefreshPrintPanel;
    w.Repaint = [&form] { form.RepaintSurface(); };
    w.RefreshRulers = [&form] {
        if (TDrawingAreaWidget *area = form.DrawingArea())
            area->RefreshRulers();
    };
    w.ShowFileName = [&form](const QString &name) {
        if (auto *label = qobject_cast<QLabel *>(form.Component(QStringLiteral("FileNameLabel"))))
            label->setText(name);
    };
    w.ReloadObjectProperties = [] {
        // The bounds are recalculated first so that the settings refreshed afterwards are based on
        // the current selection.
        if (ObjectSelection)
            ObjectSelection->RecalcBounds();
        if (EditorHooks.RefreshObjectSettings)
            EditorHooks.RefreshObjectSettings(true);
    };
    w.ShowPrinterName = [&form](const QString &printer) {
        if (auto *label = qobject_cast<QLabel *>(form.Component(QStringLiteral("PrinterNameLabel"))))
            label->setText(printer);
    };
    w.UnmarkAll = [] {
        if (ObjectSelection)
            ObjectSelection->UnmarkAll();
    };
    w.SetBusyCursor = SetBusyCursor;
    // Input and timers are handled inside this call, so another command can start before the
    // calling one has finished.
    w.ProcessPendingMessages = [] { QCoreApplication::processEvents(); };
    w.Caption = [&form](const QString &name) { return ComponentCaption(form, name); };
    return w;
}

void RegisterCommands(TForm1 &form)
{
    // Wraps each handler so that it fetches FileCommands when the command is triggered. The form
    // keeps these handlers after Uninstall, where they then do nothing.
    const auto on = [&form](const char *command, std::function<void(TFileCommands &)> handler) {
        form.SetCommandHandler(QLatin1String(command), [handler = std::move(handler)] {
            if (FileCommands)
                handler(*FileCommands);
        });
    };
    on("Save", [](TFileCommands &c) { c.Speichern2Click(); });
    on("SaveToolbar", [](TFileCommands &c) { c.SaveTBXItemClick(); });
    on("SaveAsJob", [](TFileCommands &c) { c.SaveAsJobClick(); });
    on("SaveAsLayout", [](TFileCommands &c) { c.SaveAsLayoutClick(); });
    on("SaveAsText", [](TFileCommands &c) { c.SaveAsTextClick(); });
    on("Export", [](TFileCommands &c) { c.ExportItemClick(); });
    on("SaveSymbol", [](TFileCommands &c) { c.SaveSymbolFileMenuItemClick(); });
    on("OpenJob", [](TFileCommands &c) { c.OpenTBXItemClick(); });
    on("OpenLayout", [](TFileCommands &c) { c.OpenLayoutClick(); });
    on("LoadBackup", [](TFileCommands &c) { c.LoadBackupTBXItemClick(); });
    on("OpenSymbol", [](TFileCommands &c) { c.OpenSymbolFileMenuItemClick(); });
    on("Import", [](TFileCommands &c) { c.ImportTBXItemClick(); });
    on("ImportEngravingData", [](TFileCommands &c) { c.ImportEngravingDataTBXItemClick(); });
}

// Every hook set here must also be cleared in Uninstall, since most of them refer to the form.
void InstallJobFileHooks(TForm1 &form)
{
    JobFileHooks.DrawPreview = DrawJobPreview;
    JobFileHooks.GridValues = [] {
        // Without a grid the reader of these values gets the defaults of TGridValues.
        TGridValues g;
        if (GraphGrid) {
            g.StepX = GraphGrid->StepX;
            g.StepY = GraphGrid->StepY;
            g.Snap = GraphGrid->Snap;
        }
        return g;
    };
    JobFileHooks.SetGrid = [](const TGridValues &g) {
        if (!GraphGrid)
            return;
        GraphGrid->StepX = g.StepX;
        GraphGrid->StepY = g.StepY;
        GraphGrid->Snap = g.Snap;
    };
    JobFileHooks.UpdateFileInfo = [&form] { form.UpdateFileInfo(); };
    JobFileHooks.FitPlateToScreen = [&form](const TBMJob &) {
        if (TDrawingAreaWidget *area = form.DrawingArea())
            area->FullPage();
    };
    JobFileHooks.OptionsTakenFromJob = [&form](const TBMJob &job) {
        form.ApplyOptionsToWindows();
        // The two actions show opposite states of one setting: Kerning 1 checks the first and
        // unchecks the second, Kerning 0 the reverse. Both are set so that they cannot disagree
        // after a job is loaded.
        if (QAction *kerning = form.Action(QStringLiteral("KerningTBXItem")))
            kerning->setChecked(job.Kerning != 0);
        if (QAction *undo = form.Action(QStringLiteral("UndoKerningTBXItem")))
            undo->setChecked(job.Kerning == 0);
        form.SetToolInUse(0);
    };
    JobFileHooks.ShowMissingFontsWindow = [&form](const QStringList &engraving, const QStringList &trueType) {
        // Lives only for this call. Both lists are filled in before ShowIfNeeded, which decides
        // from them whether to appear.
        TFontsMissingWin window(LanguagePropertyDialog(), &form);
        for (const QString &entry : engraving) {
            const auto [font, replacement] = SplitReplacement(entry);
            window.AddEngravingReplacement(font, replacement);
        }
        for (const QString &entry : trueType) {
            const auto [font, replacement] = SplitReplacement(entry);
            window.AddTrueTypeReplacement(font, replacement);
        }
        window.ShowIfNeeded();
    };
}

// Runs from the form's destroyed signal, when only the QObject part of the form is left. It takes
// no form and must not reach for one.
void Uninstall()
{
    Installed &s = State();
    FileCommands.reset();
    JobFileHooks.UpdateFileInfo = nullptr;
    JobFileHooks.DrawPreview = nullptr;
    JobFileHooks.GridValues = nullptr;
    JobFileHooks.SetGrid = nullptr;
    JobFileHooks.FitPlateToScreen = nullptr;
    JobFileHooks.OptionsTakenFromJob = nullptr;
    JobFileHooks.ShowMissingFontsWindow = nullptr;
    // The automatic job process may not exist or may already be gone, hence the test.
    if (AutoJobProcess)
        AutoJobProcess->Services.RunEnded = nullptr;
    if (s.openJobFileHook)
        ShellHooks.OpenJobFile = nullptr;
    if (s.startDialogHook)
        ShellHooks.RunStartDialog = nullptr;
    s.openJobFileHook = false;
    s.startDialogHook = false;
    // Compares addresses, because another service may have been in use all along or may have taken
    // over since. This has to come before the reset below, or the registry would point to a
    // deleted service.
    if (s.dialogs && &FileDialogs() == s.dialogs.get())
        SetFileDialogService(nullptr);
    s.dialogs.reset();
    // A command interrupted by the window's end may have left the hourglass on, and the override
    // cursor belongs to the whole application.
    SetBusyCursor(false);
}

} // namespace

void InstallFileCommands(TForm1 &form)
{
    Installed &s = State();
    // Comes first, because the services below are stored in this object.
    FileCommands = std::make_unique<TFileCommands>(WindowOf(form));
    FileCommands->Services.ImportGraphics = [&form](const QString &path) {
        ImportGraphicsFile(path, &form);
        if (FileCommands && FileCommands->Window.Repaint)
            FileCommands->Window.Repaint();
    };
    FileCommands->Services.ImportEngravingData = [&form](const QString &path) {
        // The import goes ahead only after the filter dialog's Execute returned true. Otherwise
        // the file is not touched and the caller gets false.
        if (!ImportTools || !ProgramOptions || !ImportFilterDlg(&form).Execute(*ImportTools, *ProgramOptions))
            return false;
        ImportTools->ImportEngravingDataFile(path);
        return true;
    };
    RegisterCommands(form);
    InstallJobFileHooks(form);
    // A script's run replaces or fills the job behind the window: shown
    // afterwards as an open shows it.
    if (AutoJobProcess)
        AutoJobProcess->Services.RunEnded = [] {
            if (FileCommands)
                FileCommands->ShowCurrentJob();
        };

    // A service installed before (a test's) stays.
    s.dialogs = std::make_unique<TQtFileDialogService>(&form);
    // Installing returns the service that was there. Null means ours may stay; anything else is
    // put straight back, and s.dialogs then exists without being in use.
    if (TFileDialogService *previous = SetFileDialogService(s.dialogs.get()))
        SetFileDialogService(previous);

    if (!ShellHooks.OpenJobFile) {
        ShellHooks.OpenJobFile = [](const QString &path) {
            if (FileCommands)
                FileCommands->OpenCommandLineFile(path);
        };
        s.openJobFileHook = true;
    }
    if (!ShellHooks.RunStartDialog) {
        ShellHooks.RunStartDialog = [&form] {
            // The dialog is created at the first request and reused afterwards, so later runs
            // start from the same object.
            Installed &state = State();
            if (!state.startDialog)
                state.startDialog = new TNewDialog(LanguagePropertyDialog(), &form);
            return state.startDialog->Execute();
        };
        s.startDialogHook = true;
    }

    if (auto *tabs = qobject_cast<QTabWidget *>(form.Component(QStringLiteral("ListPageControl")))) {
        // Keeps TextListTabActive in step with the visible tab; PlaceAt relies on it to choose
        // between the two lists.
        QObject::connect(tabs, &QTabWidget::currentChanged, &form, [&form, tabs] {
            if (FileCommands)
                FileCommands->TextListTabActive =
                    tabs->currentWidget() == form.Component(QStringLiteral("TextListTabSheet"));
        });
    }
    // Qt sends no drag or drop events to a widget that does not accept drops, so the filter below
    // depends on this.
    form.setAcceptDrops(true);
    form.installEventFilter(new DropFilter(form));
    QObject::connect(&form, &QObject::destroyed, [] { Uninstall(); });
}

} // namespace lx
