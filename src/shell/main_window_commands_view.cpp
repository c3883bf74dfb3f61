// The commands of the main window's menus and toolbars, and its keys.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QUrl>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>

#include <cstdlib>

#include "editor/debug_window.h"
#include "editor/drawing_area_widget.h"
#include "shell/auto_job_windows_view.h"
#include "editor/drawing_surface_widget.h"
#include "editor/edit_commands.h"
#include "editor/editor_state.h"
#include "editor/object_info.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "editor/object_selection.h"
#include "editor/selection_edit_hooks.h"
#include "editor/optimize_curve_dialog.h"
#include "i18n/language_text_store.h"
#include "i18n/later_window_notice.h"
#include "model/bm_job.h"
#include "model/internal_clipboard.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "printers/printer_script_editor_dialog.h"
#include "autojob/serial_conversion_dialog.h"
#include "render/paint_flags.h"
#include "render/debug_aids.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/app_password.h"
#include "settings/app_password_dialog.h"
#include "settings/global_counter_dialog.h"
#include "settings/app_password_option_dialog.h"
#include "settings/program_option.h"
#include "settings/users_login_dialog.h"
#include "shell/about_dialog.h"
#include "shell/command_keys.h"
#include "shell/command_rights.h"
#include "settings/configuration_dialog.h"
#include "shell/job_defaults.h"
#include "shell/job_pages_view.h"
#include "shell/main_window.h"
#include "autojob/auto_job_options_dialog.h"
#include "autojob/auto_job_process_dialog.h"
#include "autojob/auto_job_thread.h"
#include "shell/later_services.h"
#include "editor/properties/object_properties_window.h"
#include "shell/object_properties_view.h"
#include "shell/main_window_layout.h"
#include "shell/plate_dialog.h"
#include "shell/print_panel_view.h"
#include "editor/job_password_dialog.h"
#include "shell/shell_hooks.h"
#include "shell/shell_state.h"
#include "shell/string_resource.h"
#include "shell/text_list_panel_view.h"
#include "texts/text_list_grid.h"

namespace lx {

namespace {

// The buttons and menu items that choose a tool, with their tool.
struct TToolItem {
    // The component name by which Action() finds the item; SyncToolButtons and SetUpToolButtons
    // skip a name that has no action.
    const char *name;
    int tool;
};
// One tool may stand under several names: MarkTBXItem and SM_MarkItem both carry Tool::Mark, so
// SyncToolButtons checks or unchecks the two together.
constexpr TToolItem kToolItems[] = {
    {"MarkTBXItem", Tool::Mark},           {"NodeEditTBXItem", Tool::NodeEdit},
    {"MeasureTBXItem", Tool::Measure},     {"PaintbrushTBXItem", Tool::Freehand},
    {"PolylineTBXItem", Tool::Polyline},   {"RectangleTBXItem", Tool::Rectangle},
    {"CircleTBXItem", Tool::Circle},       {"FixedTextTBXItem", Tool::FixedText},
    {"VariableTextTBXItem", Tool::VariableText}, {"DrillTBXItem", Tool::Drill},
    {"ZoomInTBXItem", Tool::ZoomIn},       {"SM_MarkItem", Tool::Mark},
    {"SM_LineItem", Tool::Polyline},       {"SM_RectangleItem", Tool::Rectangle},
    {"SM_CircleItem", Tool::Circle},       {"SM_TextItem", Tool::FixedText},
    {"SM_VTextItem", Tool::VariableText},  {"SM_PlaceHolderItem", Tool::Placeholder},
    {"SM_ZoomInButton", Tool::ZoomIn},
};

// The tool commands and their tools.
struct TToolCommand {
    // The key in m_commands under which RegisterCommands stores a handler that calls ChooseTool
    // with the tool beside it.
    const char *command;
    int tool;
};
constexpr TToolCommand kToolCommands[] = {
    {"ToolMark", Tool::Mark},         {"ToolNodeEdit", Tool::NodeEdit},   {"ToolMeasure", Tool::Measure},
    {"ToolPaintBrush", Tool::Freehand}, {"ToolPolyline", Tool::Polyline}, {"ToolRectangle", Tool::Rectangle},
    {"ToolCircle", Tool::Circle},     {"ToolText", Tool::FixedText},      {"ToolVariableText", Tool::VariableText},
    {"ToolDrill", Tool::Drill},       {"Placeholder", Tool::Placeholder}, {"ZoomIn", Tool::ZoomIn},
};

// Typing into a field is not a command of the main window.
bool IsTextInput(const QWidget *widget)
{
    // The callers pass QApplication::focusWidget(), which is null while no widget has the focus.
    if (!widget)
        return false;
    // The class alone decides, so a read-only field counts as text input too.
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    // A combo box takes typed text if it is editable; a plain drop-down list leaves the window's
    // keys to FormKeyDown.
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

// Memory in use, in percent of the machine's memory; -1 when unknown.
int MemoryLoadPercent()
{
    // This is the Linux kernel's memory table. Where it cannot be opened the load is unknown and
    // the result is -1.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    // Starting at -1 tells a missing MemAvailable line from a real value of 0.
    qint64 available = -1;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        // simplified() folds the padding, so "MemTotal:   16000000 kB" splits into the name, the
        // number and the unit; shorter lines are skipped.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "MemTotal:")
            total = parts[1].toLongLong();
        else if (parts[0] == "MemAvailable:")
            available = parts[1].toLongLong();
    }
    // A total of 0 would divide by zero below, so it counts as unknown, as does a missing
    // available value.
    if (total <= 0 || available < 0)
        return -1;
    // With a total of 16000000 and 4000000 available this is 12000000 * 100 / 16000000 = 75. The
    // fraction is cut off, and the 64-bit product leaves room for large machines.
    return int((total - available) * 100 / total);
}

} // namespace

// Fills m_commands, which RunCommand searches by command name. Inserting a name a second time
// replaces its handler, so SetCommandHandler can later put another one in place of any set here.
void TForm1::RegisterCommands()
{
    // This only fills the map. The shortcuts shown on the actions come from ApplyCommandKeys, or
    // from SetCommandHandler for a single command.
    const auto on = [this](const char *command, Handler handler) {
        m_commands.insert(QLatin1String(command), std::move(handler));
    };
    on("NewJob", [this] { NewJob(); });
    on("NewEmptyPlate", [this] { NewJobChoice(100); });
    on("NewLayout", [this] { NewJobChoice(101); });
    on("Save", [this] { Speichern2Click(); });
    // Without UserData the command is still known to RunCommand but does nothing, so no notice
    // appears.
    on("SelectUser", [this] {
        if (UserData)
            SelectUserWin().SelectUser();
    });
    on("Exit", [this] { Beenden2Click(); });
    on("Undo", [this] {
        UndoLastStep();
        RepaintSurface();
    });
    on("Delete", [this] {
        DeleteSelection();
        RepaintSurface();
    });
    on("SelectAll", [this] {
        SelectAllObjects();
        RepaintSurface();
    });
    // Unlike its neighbours it repaints only when GroupSelection reports success.
    on("Group", [this] {
        if (GroupSelection())
            RepaintSurface();
    });
    on("Ungroup", [this] {
        UngroupSelection();
        RepaintSurface();
    });
    on("SplitText", [this] {
        SplitMarkedTexts();
        RepaintSurface();
    });
    on("MergeTexts", [this] {
        MergeMarkedTexts();
        RepaintSurface();
    });
    // The tool number is copied into each handler, so it stays valid after the loop has moved on.
    for (const TToolCommand &c : kToolCommands)
        on(c.command, [this, tool = c.tool] { ChooseTool(tool); });
    on("ZoomOut", [this] {
        // When zoom-in is the tool in use, -1 is passed to stand for no tool, so that its button
        // does not stay checked. Any other tool keeps its button. Only the check marks change
        // here, not the tool itself.
        SyncToolButtons(ToolInUse() == Tool::ZoomIn ? -1 : ToolInUse());
        m_area->ZoomOut();
    });
    on("ZoomFullPage", [this] {
        SyncToolButtons(ToolInUse() == Tool::ZoomIn ? -1 : ToolInUse());
        m_area->FullPage();
    });
    on("ZoomAllObjects", [this] {
        SyncToolButtons(ToolInUse() == Tool::ZoomIn ? -1 : ToolInUse());
        m_area->AllObjectsMax();
    });
    on("Preview", [this] { PreviewTBXItemClick(); });
    on("StopPolyline", [this] { m_surface->Tools().StopPolyline(); });
    on("ClosePolyline", [this] { m_surface->Tools().ClosePolyline(); });
    // The empty handler makes the command known: RunCommand finds an entry and does not fall
    // through to the notice at its end. SetCommandHandler can replace it.
    on("ShowObjectProperties", [] {});
    on("PlateSettings", [this] { PlateSettingsMenuItemClick(); });
    on("PlateSize", [this] { PlateSettingsMenuItemClick(); });
    on("Configuration", [this] {
        ConfigurationDlg().ShowConfiguration();
        RepaintSurface();
    });
    on("PasswordOptions", [this] { AppPasswordOptionDlg().EditSettings(); });
    on("JobPassword", [this] {
        // The marks are taken off before the dialog opens; the repaint and the new file info
        // follow whether or not the dialog changed anything.
        if (ObjectSelection)
            ObjectSelection->UnmarkAll();
        if (CurrentJob)
            SignPasswordDialog(this).Execute(*CurrentJob);
        RepaintSurface();
        UpdateFileInfo();
    });
    on("SaveAsStandard", [this] { AlsStandardS1Click(); });
    on("LockProgram", [this] { ActivatePasswordToolBarClick(); });
    on("MaterialLayout", [this] { EditMaterialLayout(); });
    on("MemoryLoad", [this] { SpeedButton5Click(); });
    on("HelpContents", [this] { Inhalt1Click(); });
    on("About", [this] { AboutDlg().Execute(); });
    on("ToggleTextIds", [this] { TBXItem5Click(); });
    on("OptimizeCurves", [this] {
        TOptimizeCurveDlg dialog(LanguagePropertyDialog(), this);
        // The dialog is modal and lives on the stack, so exec() returns before it is destroyed; a
        // cancelled dialog causes no repaint.
        if (dialog.exec() == QDialog::Accepted)
            RepaintSurface();
    });
    on("StringResource", [this] {
        AppendStringResource(TextList(), LanguagePropertyDialog());
        // The list has grown whether or not a panel shows it, so a missing panel is no error.
        if (TTextListPanel *panel = TextListPanelOf(*this))
            panel->Refresh();
    });
    on("FileNameClick", [this] { FileNameLabelClick(); });
    // The layout wizard, the layout-template and matrix-template windows:
    // layout_windows_view.cpp.
    on("DebugWindow", [this] {
        QAction *button = Action(QStringLiteral("ToolbarButton972"));
        // The window is created at the first call and kept. QPointer turns null when the window is
        // destroyed, so a later call would build a new one instead of using a dead pointer.
        static QPointer<TDebugFenster> window;
        if (!window) {
            window = new TDebugFenster(this);
            // Closing the window by its own frame must also release the button, or the next click
            // would uncheck it and hide a window that is already gone from the screen.
            connect(window, &TDebugFenster::Closed, this, [button] {
                if (button)
                    button->setChecked(false);
            });
            // Every repaint of the surface shows the job as it is now.
            PainterHooks.RefreshDebugWindow = [w = QPointer<TDebugFenster>(window)] {
                // The hook outlives this call and may outlive the window, hence its own QPointer.
                // A hidden window is not refreshed, which spares the work at each repaint.
                if (w && w->isVisible())
                    w->FormShow();
            };
        }
        // The button's check mark decides between showing and hiding; without a button the window
        // is shown.
        if (!button || button->isChecked()) {
            window->show();
            window->raise();
        } else {
            window->hide();
        }
    });
    on("GlobalCounter", [this] {
        static QPointer<TGlobalCounterPropDlg> dialog;
        if (!ProgramOptions)
            return;
        // The dialog holds on to the main window as its parent and is built from *ProgramOptions,
        // so the options are tested before it is created. It is kept and merely shown again at
        // later calls.
        if (!dialog)
            dialog = new TGlobalCounterPropDlg(*ProgramOptions, this);
        dialog->show();
        dialog->raise();
    });
    // The debug tool bar: rebuild every object, slow drawing, test counter.
    const auto rebuild = [this] {
        if (!CurrentJob)
            return;
        // Objects count from 1, so a job whose Count() is 1 has none and the loop does not run.
        for (int i = 1; i < CurrentJob->Count(); ++i)
            CurrentJob->Items(i).ClearPoints();
        RepaintSurface();
    };
    on("DebugRebuild", rebuild);
    on("DebugSlowDrawing", [rebuild] {
        // The switch flips even with no job open; rebuild then returns at once, and the setting
        // holds for the next drawing.
        DebugDrawing().SlowDrawing = !DebugDrawing().SlowDrawing;
        rebuild();
    });
    // One body registers two commands; step is captured by value, so Up keeps 1 and Down keeps -1.
    for (const int step : {1, -1}) {
        on(step > 0 ? "DebugCounterUp" : "DebugCounterDown", [this, rebuild, step] {
            if (!CurrentJob)
                return;
            DebugDrawing().TestCounter += step;
            // The label shows the width with the counter added: TOOLWIDTH 30 and a counter raised
            // from 2 to 3 give 33. The plate's own value is not changed.
            if (auto *label = qobject_cast<QLabel *>(Component(QStringLiteral("Label2"))))
                label->setText(QString::number(CurrentJob->Plate().EngraveParams.TOOLWIDTH
                                               + DebugDrawing().TestCounter));
            rebuild();
        });
    }
    new TAutoJobWindows(*this);
    on("AutoJobStart", [this] {
        // The first script's layout replaces the open job: changes are saved
        // or given up first, as for a new job.
        if (CurrentJob && !CurrentJob->Saved && CurrentJob->Count() > 1 && !AskSaveChanges())
            return;
        if (ObjectSelection)
            ObjectSelection->UnmarkAll();
        // All three must exist before the window is run. AutoJobReset follows in either case, so
        // the output flags end up cleared even when nothing was started.
        if (AutoJobThread && AutoJobProcess && ProgramOptions)
            AutoJobWindow().Execute();
        AutoJobReset();
    });
    on("PrinterScriptEditor", [this] {
        // One editor for the run: its script stays between shows.
        static QPointer<TPrinterScriptEditorDlg> editor;
        if (!editor)
            editor = new TPrinterScriptEditorDlg(LanguagePropertyDialog(), this);
        editor->show();
        editor->raise();
    });
    on("AutoJobDataConversion", [this] {
        if (!ProgramOptions)
            return;
        // One window for the run: its port stays open while it is hidden.
        static QPointer<TAutoJobSerialDlg> conversion;
        if (!conversion) {
            conversion = new TAutoJobSerialDlg(*ProgramOptions, LanguagePropertyDialog(), this);
            // The three callbacks are set once, when the window is made. AutoJobProcess is looked
            // up at each call, so its absence is reported as a failed output.
            conversion->Conversion().Output = [] {
                return AutoJobProcess ? AutoJobProcess->OutputWithoutSaving() : OutputResult::Failed;
            };
            conversion->Redraw = [this] { RepaintSurface(); };
            conversion->Finished = [this] {
                showMaximized();
                // Maximizing the main window could cover the properties window, so that one is
                // raised afterwards, if it is open.
                if (QWidget *properties = ObjectPropertiesOf(*this); properties && properties->isVisible())
                    properties->raise();
                RepaintSurface();
            };
        }
        conversion->show();
        conversion->raise();
    });
    on("AutoJobOptions", [this] {
        if (!ProgramOptions)
            return;
        TAutoJobPropDlg dialog(*ProgramOptions, {}, {}, LanguagePropertyDialog(), this);
        // The thread takes the new delays at once.
        if (dialog.Execute() && AutoJobThread)
            AutoJobThread->SetControl(AutoJobControlFromOptions(*ProgramOptions));
    });
}

// Stores a handler after the start and brings the shortcuts of that command's items up to date.
// The handler goes in first; the true passed to CommandKeys says the command has one, where
// ApplyCommandKeys asks m_commands.
void TForm1::SetCommandHandler(const QString &command, std::function<void()> handler)
{
    m_commands.insert(command, std::move(handler));
    // A command's keys depend on that command alone: only its own items
    // change, and walking every item per handler slowed the start.
    const QList<QKeySequence> keys = CommandKeys(command, true);
    // The loop does not stop at the first match, since several items may carry the same command.
    for (const TComponentSpec &c : MainWindowComponents()) {
        if (!c.command || (c.kind != ComponentKind::Item && c.kind != ComponentKind::CheckItem)
            || command != QLatin1String(c.command))
            continue;
        QAction *action = Action(QLatin1String(c.name));
        if (!action || action->shortcuts() == keys)
            continue;
        // The context is the same as in ApplyCommandKeys, so a late handler does not make its
        // action compete with FormKeyDown for the key.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcuts(keys);
    }
}

// The order of the tests matters: running output blocks everything, toolbar toggles are handled
// before the rights are looked at, then the rights are checked, and only then is the handler run.
// The caption is used just for the notice shown when no handler exists.
void TForm1::RunCommand(const QString &command, const QString &caption)
{
    if (PaintFlags.OutputRunning)
        return;
    if (command.startsWith(QLatin1String(ToggleToolbarCommand))) {
        // What follows the prefix is the name of the toolbar.
        ToggleToolbar(command.mid(int(qstrlen(ToggleToolbarCommand))));
        return;
    }
    if (!CheckCommandRights(command))
        return;
    const auto it = m_commands.constFind(command);
    if (it != m_commands.constEnd()) {
        // Scripts arriving meanwhile wait for the user's command to end; the
        // Auto-Job commands' windows are where scripts run.
        const int users = command.startsWith(QLatin1String("AutoJob")) ? 0 : 1;
        // The destructor takes the count back on every way out, also when the handler throws. A
        // count is used rather than a flag because commands nest: FileNameClick raises it to 1,
        // the save command it runs raises it to 2, and the end of the inner one leaves 1 for the
        // outer.
        struct Running {
            int &count;
            int users;
            ~Running() { count -= users; }
        } running{m_userCommands, users};
        // For an Auto-Job command users is 0, so both the raise and the return leave the count as
        // it was.
        m_userCommands += users;
        it.value()();
        return;
    }
    ShowLaterWindowNotice(caption.isEmpty() ? command : caption);
}

void TForm1::SetToolInUse(int tool)
{
    m_surface->Tools().SetToolInUse(tool);
}

int TForm1::ToolInUse() const
{
    return m_surface->Tools().ToolInUse();
}

// Passes the choice on with the state of the output. The focus then goes to the main window, so
// that keys no longer land in a field; it stays where it was when zoom-in was asked for but did
// not become the tool in use.
void TForm1::ChooseTool(int tool)
{
    TSurfaceTools &tools = m_surface->Tools();
    tools.ChooseTool(tool, PaintFlags.OutputRunning);
    if (tool != Tool::ZoomIn || tools.ToolInUse() == Tool::ZoomIn)
        setFocus();
}

// Makes the check marks of all tool items follow one tool. It does not choose a tool, so it can
// answer the ToolChanged hook without starting another change.
void TForm1::SyncToolButtons(int tool)
{
    for (const TToolItem &item : kToolItems) {
        QAction *action = Action(QLatin1String(item.name));
        if (!action)
            continue;
        // Unchecking needs a group that allows none checked.
        if (QActionGroup *group = action->actionGroup())
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        // setChecked emits toggled but not triggered, so a slot on triggered is not called by
        // this.
        action->setChecked(item.tool == tool);
    }
}

void TForm1::SetUpToolButtons()
{
    // The items are made checkable first, because a check mark only has effect on a checkable
    // action.
    for (const TToolItem &item : kToolItems)
        if (QAction *action = Action(QLatin1String(item.name)))
            action->setCheckable(true);
    SyncToolButtons(Tool::Mark);

    if (auto *type = qobject_cast<QComboBox *>(Component(QStringLiteral("DrillTypeComboBox"))))
        connect(type, &QComboBox::currentIndexChanged, this, [this] { DrillTypeComboBoxChange(); });
    // editingFinished comes on Enter and when the field loses the focus, not at each typed
    // character, so half-typed numbers are not checked.
    if (auto *edit = qobject_cast<QLineEdit *>(Component(QStringLiteral("DrillDiameterEdit"))))
        connect(edit, &QLineEdit::editingFinished, this, [this] { DrillDiameterEditExit(); });
    if (auto *edit = qobject_cast<QLineEdit *>(Component(QStringLiteral("ToolWidthEdit"))))
        connect(edit, &QLineEdit::editingFinished, this, [this] { ToolWidthEditExit(); });
    // No change has been signalled yet, so the fields are matched to the initial selection by
    // hand.
    DrillTypeComboBoxChange();
}

void TForm1::DrillTypeComboBoxChange()
{
    auto *type = qobject_cast<QComboBox *>(Component(QStringLiteral("DrillTypeComboBox")));
    auto *diameter = qobject_cast<QWidget *>(Component(QStringLiteral("DrillDiameterEdit")));
    auto *toolWidth = qobject_cast<QWidget *>(Component(QStringLiteral("ToolWidthEdit")));
    if (!type || !diameter || !toolWidth)
        return;
    // Index 0 disables both fields, 1 enables the diameter, and 2 or more enables the tool width
    // as well. With nothing selected the index is -1 and both are disabled.
    diameter->setEnabled(type->currentIndex() >= 1);
    toolWidth->setEnabled(type->currentIndex() >= 2);
}

namespace {

// Writes back both texts, since the check returns a pair and may have changed either. setText does
// not emit editingFinished, so this does not call the check again.
void ApplyDrillCheck(QLineEdit *diameter, QLineEdit *toolWidth, const TDrillEditCheck &check)
{
    diameter->setText(check.Diameter);
    toolWidth->setText(check.ToolWidth);
    // A message number of 0 means there is nothing to say. The fields are set before the box
    // opens: it takes the focus, and a field that loses it then already holds the checked text.
    if (check.Message != 0)
        ShowMessage({MessageText(check.Message), MessageText(51), MessageIcon::Warning, MessageButton::Ok});
}

} // namespace

void TForm1::DrillDiameterEditExit()
{
    auto *diameter = qobject_cast<QLineEdit *>(Component(QStringLiteral("DrillDiameterEdit")));
    auto *toolWidth = qobject_cast<QLineEdit *>(Component(QStringLiteral("ToolWidthEdit")));
    // The free function does the checking and needs both texts; this method only carries them
    // between the fields and the check.
    if (diameter && toolWidth)
        ApplyDrillCheck(diameter, toolWidth, lx::DrillDiameterExit(diameter->text(), toolWidth->text()));
}

void TForm1::ToolWidthEditExit()
{
    auto *diameter = qobject_cast<QLineEdit *>(Component(QStringLiteral("DrillDiameterEdit")));
    auto *toolWidth = qobject_cast<QLineEdit *>(Component(QStringLiteral("ToolWidthEdit")));
    if (diameter && toolWidth)
        ApplyDrillCheck(diameter, toolWidth, lx::ToolWidthExit(diameter->text(), toolWidth->text()));
}

// Shows either the measured line or the selection in the five caption and value labels. The
// surface tools and the renderer both call it through their hooks, so it must be cheap when
// nothing has changed.
void TForm1::UpdateObjectInfo()
{
    if (!CurrentJob || CurrentJob->Count() == 0 || !ObjectSelection)
        return;
    const TSurfaceTools &tools = m_surface->Tools();
    TObjectInfoTexts info;
    if (tools.Measuring()) {
        const TBand line = tools.RubberBand();
        // The band's ends are pixels and may lie in any order: dragging from X 300 to X 120 gives
        // a width of 180 pixels, which is then converted to model units.
        info = MeasureInfo(PixelsToModel(std::abs(line.X2 - line.X1)), PixelsToModel(std::abs(line.Y2 - line.Y1)),
                           CurrentJob->UnitFactor);
    } else {
        info = SelectionInfo(*ObjectSelection, *CurrentJob);
    }
    static const char *const captions[] = {"FieldLabel1", "FieldLabel2", "FieldLabel3", "FieldLabel4", "Fieldlabel5"};
    static const char *const values[] = {"DataLabel1", "DataLabel2", "DataLabel3", "DataLabel4", "DataLabel5"};
    // Set only when the texts change: repaints call this often, and the
    // bar keeps its captions until it has shown something.
    std::array<QString, 10> texts;
    // Captions fill places 0 to 4 and values 5 to 9, so i = 2 uses places 2 and 7. One array
    // comparison then covers all ten.
    for (std::size_t i = 0; i < 5; ++i) {
        texts[i] = info.Captions[i];
        texts[i + 5] = info.Values[i];
    }
    if (texts == m_objectInfo)
        return;
    m_objectInfo = texts;
    for (int i = 0; i < 5; ++i) {
        if (auto *label = qobject_cast<QLabel *>(Component(QLatin1String(captions[i]))))
            label->setText(info.Captions[std::size_t(i)]);
        if (auto *label = qobject_cast<QLabel *>(Component(QLatin1String(values[i]))))
            label->setText(info.Values[std::size_t(i)]);
    }
}

// Gives the surface, its tools and its renderer their ways back into the window, so that they
// reach fields, cursor and menus through callbacks and not through the widgets. The callbacks hold
// this and must not be called after the window is gone.
void TForm1::ConnectDrawingSurface()
{
    TSurfaceTools &tools = m_surface->Tools();
    TSurfaceToolHooks &hooks = tools.Hooks;
    hooks.SetStatusText = [this](int panel, const QString &text) {
        // Numbers other than 0 and 1, and panels that were not created, are ignored.
        if (panel >= 0 && panel < 2 && m_statusPanels[panel])
            m_statusPanels[panel]->setText(text);
    };
    // The notice disappears after 8000 milliseconds, that is 8 seconds.
    hooks.ShowNotice = [this](const QString &text) { statusBar()->showMessage(text, 8000); };
    hooks.UpdateObjectInfo = [this] { UpdateObjectInfo(); };
    hooks.SetBusyCursor = [this](bool busy) {
        // Qt stacks override cursors, so each set needs one restore. This flag keeps at most one
        // on the stack: busy twice and then idle once makes one set and one restore.
        static bool shown = false;
        // The paints of the start come before anyone points at the window;
        // the wait cursor costs a cursor-theme read the first time.
        if (busy && !m_deferredStartDone)
            return;
        // This also catches the idle call that follows a busy call skipped during the start: shown
        // is still false, so no cursor is restored that was never set.
        if (busy == shown)
            return;
        shown = busy;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    hooks.ShowPopupMenu = [this](const QString &menu, int x, int y) {
        if (QMenu *popup = PopupMenu(menu))
            popup->popup(m_surface->mapToGlobal(QPoint(x, y)));
    };
    hooks.DrillInput = [this] {
        // A field that does not exist leaves the default of TDrillInput in place.
        TDrillInput input;
        if (auto *type = qobject_cast<QComboBox *>(Component(QStringLiteral("DrillTypeComboBox"))))
            input.Type = type->currentIndex();
        if (auto *edit = qobject_cast<QLineEdit *>(Component(QStringLiteral("DrillDiameterEdit"))))
            input.Diameter = edit->text();
        if (auto *edit = qobject_cast<QLineEdit *>(Component(QStringLiteral("ToolWidthEdit"))))
            input.ToolWidth = edit->text();
        return input;
    };
    hooks.SetDrillDiameterText = [this](const QString &text) {
        if (auto *edit = qobject_cast<QLineEdit *>(Component(QStringLiteral("DrillDiameterEdit"))))
            edit->setText(text);
    };
    hooks.SetToolWidthText = [this](const QString &text) {
        if (auto *edit = qobject_cast<QLineEdit *>(Component(QStringLiteral("ToolWidthEdit"))))
            edit->setText(text);
    };
    // A tool changed from within the tools reaches the buttons this way, without the window having
    // asked for it.
    hooks.ToolChanged = [this](int tool) { SyncToolButtons(tool); };
    // While the text list is in use, FormKeyDown and DrawingHasTheArrowKeys leave keys alone until
    // this flag is set, so a press on the surface gives the drawing its keys.
    hooks.SurfacePressed = [] { DrawingSurfaceActive = true; };
    TSurfaceRenderer &renderer = m_surface->Renderer();
    renderer.Hooks.UpdateObjectInfo = [this] { UpdateObjectInfo(); };
    // The copy shares the static flag inside the lambda, so tools and renderer together still keep
    // no more than one wait cursor.
    renderer.Hooks.SetBusyCursor = hooks.SetBusyCursor;
    // Whatever changed the picture (plate, layout, job, text list) may have
    // changed the panel's counts too.
    renderer.Hooks.UpdatePrintPanel = [] { RefreshPrintPanel(); };
    // Edits of the selection refresh the panel as well, except while output is running.
    SelectionEditHooks.UpdatePrintPanel = [] {
        if (!PaintFlags.OutputRunning)
            RefreshPrintPanel();
    };
    // The flag is read at each call, so a change of MainWindowClosing counts at once; AutoJobReset
    // sets it back to false.
    m_surface->Suppressed = [] { return MainWindowClosing; };
    SetUpToolButtons();
}

void TForm1::Beenden2Click()
{
    close();
}

// Brings the enabled state of undo and paste up to date from what is there now.
void TForm1::EditMenuItemClick()
{
    if (QAction *undo = Action(QStringLiteral("UndoMenuItem")))
        undo->setEnabled(UndoJob && UndoJob->Count() > 1);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // mimeData() may be null. A picture from any program enables paste, and so does a filled
    // internal clipboard.
    const bool picture = data && data->hasImage();
    if (QAction *paste = Action(QStringLiteral("InsertMenuItem")))
        paste->setEnabled(picture || (InternalClipboard && !InternalClipboard->Empty()));
}

void TForm1::PlateSettingsMenuItemClick()
{
    EditPlate(false);
}

// Runs the plate dialog and brings page, rulers, picture and material layout in line with the
// result. A job must be open. With newJob set, the print page is set up and the saved state
// restored whether the dialog was accepted or cancelled.
void TForm1::EditPlate(bool newJob)
{
    // A new job's plate and sheet, chosen as it is made, are how it starts:
    // nothing to save yet.
    const std::uint8_t savedBefore = CurrentJob->Saved;
    if (PlateDialog(this).Execute()) {
        ApplyObjectDefaults();
        UpdateFileInfo();
    }
    // A new job prints its plate one to a sheet of the plate's size, and the
    // layout window starts from that. A job's sheet, once laid out, stays
    // when only its plate changes.
    if (newJob)
        InitialisePrintPage(*CurrentJob, *ProgramOptions);
    m_area->RefreshRulers();
    RepaintSurface();
    // The material layout follows the plate, also after Cancel.
    if (ProgramOptions && ProgramOptions->ShowMaterialLayoutSetup)
        EditMaterialLayout();
    // This comes last because the steps above, the material layout included, may mark the job as
    // changed.
    if (newJob)
        CurrentJob->Saved = savedBefore;
}

void TForm1::AlsStandardS1Click()
{
    // Saving as standard is how the user gives the object-properties window a
    // place of its own: where it stands now, also over a 0.
    if (TObjektSettings *window = ObjectPropertiesOf(*this)) {
        ProgramOptions->ObjPropWinX = window->x();
        ProgramOptions->ObjPropWinY = window->y();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ProgramOptions->SaveSettings();
    } catch (const IniWriteError &e) {
        QApplication::restoreOverrideCursor();
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    // The wait cursor is taken off before a message box opens, here and in the error branch, so
    // the user does not answer it under a wait cursor.
    QApplication::restoreOverrideCursor();
    ShowMessage({MessageText(224), MessageText(51), MessageIcon::Information, MessageButton::Ok});
}

void TForm1::ActivatePasswordToolBarClick()
{
    TAppPassword &password = ProgramOptions->AppPassword;
    // Locking with the shipped password would shut the user out with a
    // password nobody told them: one is chosen first, or nothing is locked.
    if (IsDefaultAppPassword(password)) {
        AppPasswordOptionDlg().EditSettings();
        // If the password is still the shipped one after the dialog, none was chosen and the lock
        // is given up.
        if (IsDefaultAppPassword(password))
            return;
    }
    EnableAppPassword(password);
    AppPasswordDlg().AskPassword(this);
}

// The view is fitted and the properties window closed before the full-screen preview opens. A hook
// that is not set is passed over.
void TForm1::PreviewTBXItemClick()
{
    SyncToolButtons(ToolInUse() == Tool::ZoomIn ? -1 : ToolInUse());
    m_area->PreviewFit();
    if (ShellHooks.CloseObjectProperties)
        ShellHooks.CloseObjectProperties();
    if (ShellHooks.ShowFullScreenPreview)
        ShellHooks.ShowFullScreenPreview();
}

void TForm1::SpeedButton5Click()
{
    const int load = MemoryLoadPercent();
    // A load of 75 shows as "75 %", an unknown one as "?".
    if (m_memLabel)
        m_memLabel->setText(load < 0 ? QStringLiteral("?") : QString::number(load) + QStringLiteral(" %"));
}

void TForm1::Inhalt1Click()
{
    const QString help = QDir(ProgramOptions->DirProgram).filePath(QStringLiteral("help.pdf"));
    // A missing file and a failed start of the viewer end in the same error, which names the path.
    // openUrl is not tried when the file does not exist.
    if (!QFileInfo::exists(help) || !QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        ShowError(LanguagePropertyDialog().GetText(90004) + help);
}

void TForm1::TBXItem5Click()
{
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    store.SetShowTextIds(!store.ShowTextIds());
    // The switch alone changes only the store; ApplyLanguage carries it to the texts, and the file
    // info is written afterwards.
    store.ApplyLanguage();
    UpdateFileInfo();
}

void TForm1::SelectLanguageAndRefresh()
{
    if (LanguagePropertyDialog().SelectLanguage()) {
        UpdateFileInfo();
        RepaintSurface();
    }
}

// Clears the output flags after an Auto-Job run. While OutputRunning is set, RunCommand and
// FormKeyDown refuse their work, so leaving it set would lock the window.
void TForm1::AutoJobReset()
{
    PaintFlags.OutputRunning = false;
    PaintFlags.MatrixPreviewShown = false;
    PaintFlags.MatrixToGraphicCanvas = false;
    PaintFlags.MatrixToValentinBitmap = false;
    PaintFlags.MatrixToLaserImage = false;
    MainWindowClosing = false;
    // The repaint must follow the resets, because the surface asks MainWindowClosing through its
    // Suppressed callback.
    RepaintSurface();
}

void TForm1::FileNameLabelClick()
{
    // Each test looks at the name as the command before it left it.
    const auto extension = [] { return QFileInfo(CurrentJob->FileName).suffix(); };
    if (extension() == QLatin1String("qxf") || extension() == QLatin1String("QXF"))
        RunCommand(QStringLiteral("SaveAsJob"), Action(QStringLiteral("SaveAsJob"))->text());
    if (extension() == QLatin1String("tlf") || extension() == QLatin1String("TLF"))
        RunCommand(QStringLiteral("SaveAsLayout"), Action(QStringLiteral("SaveAsLayout"))->text());
    if (extension() == QLatin1String("txt") || extension() == QLatin1String("TXT"))
        RunCommand(QStringLiteral("SaveAsText"), Action(QStringLiteral("SaveAsText"))->text());
}

// Runs the first command of the given scope whose standard key fits the event. Qt's matches() uses
// the key bindings of the platform. True means the key is used up, also when RunCommand then
// refuses the command.
bool TForm1::RunStandardKey(QKeyEvent &event, KeyScope scope)
{
    for (const TStandardCommandKey &k : StandardCommandKeys()) {
        // Entries marked shownOnly are not run from here.
        if (k.scope != scope || k.shownOnly || !event.matches(k.key))
            continue;
        const QString command = QLatin1String(k.command);
        // A command without a handler is passed over, so its key goes on to whatever else can use
        // it and no notice appears.
        if (!m_commands.contains(command))
            continue;
        RunCommand(command, CommandCaption(command));
        return true;
    }
    return false;
}

// Takes the caption from the first component with this command that has an action. An action
// without text gives its tooltip, and with no action at all the command name itself is returned.
QString TForm1::CommandCaption(const QString &command) const
{
    for (const TComponentSpec &c : MainWindowComponents()) {
        if (!c.command || command != QLatin1String(c.command))
            continue;
        if (QAction *action = Action(QLatin1String(c.name)))
            return action->text().isEmpty() ? action->toolTip() : action->text();
    }
    return command;
}

// Puts the shortcuts on every menu item in one walk. The keys depend on which commands have
// handlers, so it has to run after RegisterCommands; handlers set later through SetCommandHandler
// update their own items.
void TForm1::ApplyCommandKeys()
{
    for (const TComponentSpec &c : MainWindowComponents()) {
        if (!c.command || (c.kind != ComponentKind::Item && c.kind != ComponentKind::CheckItem))
            continue;
        QAction *action = Action(QLatin1String(c.name));
        if (!action)
            continue;
        const QString command = QLatin1String(c.command);
        const QList<QKeySequence> keys = CommandKeys(command, m_commands.contains(command));
        if (action->shortcuts() == keys)
            continue;
        // The keys are run by FormKeyDown, which knows when the drawing has
        // them; the action only shows them (and runs them while its own
        // menu has the focus).
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcuts(keys);
    }
}

bool TForm1::WindowHasTheKeys() const
{
    // A popup is never the active window: the main window stays active
    // while a menu, a combo box's list or a completer is open.
    if (QApplication::activeWindow() != this || QApplication::activePopupWidget())
        return false;
    // After Alt (or with a menu just closed by Escape) the menu bar has the
    // focus and walks its menus with the keys.
    return !qobject_cast<const QMenuBar *>(QApplication::focusWidget());
}

// The arrows belong to the drawing if the window has the keys, no text field has the focus and,
// when the text list is in use, the surface was made active. Without ProgramOptions the text list
// counts as not in use.
bool TForm1::DrawingHasTheArrowKeys() const
{
    return WindowHasTheKeys() && !IsTextInput(QApplication::focusWidget())
           && (!ProgramOptions || !ProgramOptions->UseTextList || DrawingSurfaceActive);
}

// Tries the keys from the widest reach to the narrowest: window keys and the lock first, then,
// once text list and text fields are ruled out, the keys of the drawing. True means the key is
// used up; false leaves it to the widget with the focus.
bool TForm1::FormKeyDown(QKeyEvent &event)
{
    if (PaintFlags.OutputRunning || !ProgramOptions)
        return false;
    // These come before the text-field test, so they also work while the user is typing.
    if (RunStandardKey(event, KeyScope::Window))
        return true;
    // The lock works wherever the keys are, also in a field or the text list.
    if ((event.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier && event.key() == Qt::Key_F11) {
        ActivatePasswordToolBarClick();
        return true;
    }
    // While the text list is in use and the surface is not active, the remaining keys are the
    // list's.
    if (ProgramOptions->UseTextList && !DrawingSurfaceActive)
        return false;
    if (IsTextInput(QApplication::focusWidget()))
        return false;

    TProgramOption &o = *ProgramOptions;
    // The keypad flag is taken out so that a keypad key still compares equal to NoModifier or
    // ControlModifier; it is kept apart in keypad for the keys where it matters.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    const int key = event.key();
    // Runs a command with its item's caption and reports the key as used, even when RunCommand
    // refuses it or shows its notice.
    const auto command = [this](const char *name, const char *item) {
        QAction *action = Action(QLatin1String(item));
        RunCommand(QLatin1String(name), action ? (action->text().isEmpty() ? action->toolTip() : action->text())
                                               : QString());
        return true;
    };

    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_F1: return command("DocumentCenter", "DocumentCenterTBXItem");
        case Qt::Key_F2:
            o.ShowTextFrames = !o.ShowTextFrames;
            // The job has its own copy of the setting, so both must be switched together.
            CurrentJob->ShowTextFrames = o.ShowTextFrames;
            RepaintSurface();
            return true;
        case Qt::Key_F3:
            o.ToolSim = !o.ToolSim;
            CurrentJob->ToolSimulation = o.ToolSim;
            // Unlike the text frames, this switch also drops the points of the objects before the
            // repaint.
            CurrentJob->ClearAllPoints();
            RepaintSurface();
            return true;
        case Qt::Key_F4: return command("MatrixPrevious", "MatrixPreviousButton");
        case Qt::Key_F5:
            AddNewPageToJob(*this);
            return true;
        case Qt::Key_F6: return command("MatrixNext", "MatrixNextButton");
        case Qt::Key_F9: return command("SendToMachine", "Senden1");
        case Qt::Key_Delete:
            if (ObjectSelection && ObjectSelection->CountMarked() >= 1) {
                DeleteSelection();
                RepaintSurface();
                return true;
            }
            // With nothing marked the key is left to the widget that has the focus.
            return false;
        case Qt::Key_Tab:
            // The next object is marked; the key still goes on to the focus.
            if (ObjectSelection && StepSelection(*ObjectSelection, *CurrentJob))
                RepaintSurface();
            return false;
        case Qt::Key_Plus:
            // The plus key of the main keyboard has no keypad flag and is left to the focus.
            if (keypad && ObjectSelection && CurrentJob->Count() > 1) {
                // The object after the first selected one; after the last
                // (or with none selected) object 1. index is the first
                // selected object's position + 1, the next one's index.
                int index = 0;
                ObjectSelection->GetMarkedByNumber(1, index);
                // With Count() 4 the objects are 1 to 3. If object 2 is selected, index is 3 and
                // object 3 is next; if object 3 is selected, index is 4, which is past the end,
                // and the step wraps to 1.
                const int next = index < CurrentJob->Count() ? index : 1;
                ObjectSelection->UnmarkAll();
                TBMObject &object = CurrentJob->Items(next);
                // A group number of 0 means the object stands alone; otherwise the whole group is
                // marked, so that its members stay together.
                if (object.Group != 0)
                    ObjectSelection->MarkGroupAndBounds(object.Group);
                else
                    ObjectSelection->MarkObject(object);
                ObjectSelection->RecalcBounds();
                RepaintSurface();
                return true;
            }
            return false;
        default:
            break;
        }
    }

    // These are the digits sent with Num Lock on; with it off Qt reports arrow keys, which this
    // test does not match.
    if (keypad && (key == Qt::Key_4 || key == Qt::Key_6 || key == Qt::Key_8 || key == Qt::Key_2)
        && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        const bool small = mods == Qt::ControlModifier;
        // Control chooses the SStep pair, no modifier the LStep pair. With LStepX at 100, key 4
        // alone gives dx = -100 and dy = 0.
        const std::int32_t x = small ? o.SStepX : o.LStepX;
        const std::int32_t y = small ? o.SStepY : o.LStepY;
        const std::int32_t dx = key == Qt::Key_4 ? -x : key == Qt::Key_6 ? x : 0;
        // Key 8 subtracts from Y and key 2 adds to it, and 4 and 6 do the same for X, so each key
        // moves along one axis.
        const std::int32_t dy = key == Qt::Key_8 ? -y : key == Qt::Key_2 ? y : 0;
        MoveSelection(dx, dy);
        RepaintSurface();
        return true;
    }
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_G: return command("Preview", "PreviewTBXItem");
        case Qt::Key_O: return command("OpenJob", "OpenJob");
        case Qt::Key_F3: return command("ZoomOut", "ZoomOutMI");
        case Qt::Key_F4: return command("ZoomAllObjects", "AlleObjektemaximal1");
        // Other Control keys are not finished here: they go on to the surface keys at the end.
        default: break;
        }
    }
    if (mods == Qt::AltModifier && key == Qt::Key_F2) {
        // The grid is switched in the options alone; no copy in the job has to follow, as it does
        // for F2 and F3.
        o.ShowGrid = !o.ShowGrid;
        RepaintSurface();
        return true;
    }
    // The surface keys come last, behind the tests for text list and text fields, so a field keeps
    // its own use of the same keys.
    return RunStandardKey(event, KeyScope::Surface);
}

} // namespace lx
