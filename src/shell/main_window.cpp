/*
 * Carries the main window from its making to its end. The constructor builds the parts and
 * commands; FormCreate makes the services, hooks them to the window and prepares the first job;
 * the first show runs FormShow, which queues DeferredStart for the password and whatever the start
 * is to open. Parts are looked up by name through Component, which can make them on demand. The
 * methods share CurrentJob, ProgramOptions and the hook objects, so FormDestroy has to clear the
 * hooks before the window goes.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "editor/drawing_area_widget.h"
#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/selection_transforms.h"
#include "editor/graph_grid.h"
#include "editor/object_selection.h"
#include "i18n/language_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "output/output_services.h"
#include "output/print_layout_dialog.h"
#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "autojob/auto_job_process_dialog.h"
#include "platform/notifier.h"
#include "platform/early_printer_check.h"
#include "render/paint_flags.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/app_password.h"
#include "settings/app_password_dialog.h"
#include "settings/app_password_option_dialog.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/start_picture_dialog.h"
#include "settings/user_data.h"
#include "settings/users_login_dialog.h"
#include "settings/users_manager_window.h"
#include "shell/about_dialog.h"
#include "shell/auto_job_windows_view.h"
#include "shell/arrow_key_filter.h"
#include "shell/edition.h"
#include "shell/file_commands.h"
#include "shell/file_info.h"
#include "shell/command_rights.h"
#include "shell/job_defaults.h"
#include "shell/job_pages_view.h"
#include "shell/later_services.h"
#include "shell/layout_windows_view.h"
#include "shell/print_panel_view.h"
#include "shell/machine_menu_view.h"
#include "shell/main_window_layout.h"
#include "shell/main_window_texts.h"
#include "shell/production_windows_view.h"
#include "shell/settings_windows_view.h"
#include "settings/configuration_dialog.h"
#include "shell/shared_icons_style_view.h"
#include "shell/shell_hooks.h"
#include "shell/startup_services.h"
#include "shell/text_applier_view.h"
#include "shell/text_list_panel_view.h"
#include "texts/text_list_model.h"

namespace lx {

// The first main window made. A further window does not replace it, and it is null again once that
// first window is destroyed.
TForm1 *Form1 = nullptr;

namespace {

// The longest printer name the job keeps.
constexpr int kPrinterNameLength = 255;

// A dialog made when first needed gets the language in force.
template <typename Dialog>
void Translated(Dialog &dialog)
{
    dialog.Translate();
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
    , m_translation(LanguagePropertyDialog(), TranslationSlot::MainWindow, [this] { TranslateMainWindow(); })
{
    ShareStandardIcons();
    setObjectName(QStringLiteral("Form1"));
    CommandLine = QCoreApplication::arguments();
    setWindowTitle(ApplicationTitleForEdition(EditionState));
    BuildComponents();
    BuildCentralArea();
    BuildStatusBar();
    BuildTrayIcon();
    RegisterCommands();
    m_settingsWindows = std::make_unique<TSettingsWindows>(*this);
    m_settingsWindows->RegisterCommands();
    ApplyCommandKeys();
    resize(1200, 820);
    if (!Form1)
        Form1 = this;
}

TForm1::~TForm1()
{
    // Hidden while whole: hiding moves the focus, and the focus-out handlers
    // of the panels still reach into the window's parts.
    hide();
    FormDestroy();
    // Cleared only by the window it points to, so the end of another main window leaves the
    // pointer alone.
    if (Form1 == this)
        Form1 = nullptr;
}

// ---------------------------------------------------------------------------
// Creation

bool TForm1::FormCreate()
{
    // 1. Without a printer, or without a default printer, the program
    // cannot lay out labels. The language files are not open yet: the box
    // comes in the fallback language.
    const TPrinterList printers = StartPrinterList();
    // No printer at all picks texts 45002 and 45003; printers without a default one pick 45004 and
    // 45005.
    const bool noPrinter = printers.Names.isEmpty();
    if (noPrinter || printers.Default.isEmpty()) {
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        // A folder that is already set is kept; an empty one is filled here because the language
        // files are opened in the next step.
        if (store.PlainOptions().programFolder.isEmpty())
            store.PlainOptions().programFolder = ProgramDir();
        store.OpenLanguageFiles();
        ShowMessage({store.GetText(noPrinter ? 45002 : 45004), store.GetText(noPrinter ? 45003 : 45005),
                     MessageIcon::None, MessageButton::Ok});
        // FormClose returns at once for an aborted start, without asking about a job. As m_created
        // also stays false, showEvent skips FormShow and FormDestroy does not release the
        // services.
        StartupAborted = true;
        return false;
    }
    // Kept until FormShow, which writes it into the job after the print page is set up.
    m_startDefaultPrinter = printers.Default;

    // 2. The drawing cursors belong to the drawing surface.

    // 3. to 5.
    CreateBasicServices();
    CreateEditorServices();
    MainWindowClosing = false;
    // Scripts that arrive on their own never land in what the user is doing:
    // a command, a window of theirs, a press or drag on the drawing surface.
    AutoJobProcess->UserAtWork = [this] {
        // Three signs of work under way, any of which is enough. The surface is tested first
        // because its tools can be asked only while it exists.
        return m_userCommands > 0 || UserWindowIsModal() || (m_surface && m_surface->Tools().GestureUnderWay());
    };
    CreateCurrentJob(MessageText(90));

    // The painter, the selection and the options reach the window here.
    PainterHooks.RepaintSurface = [this] { RepaintSurface(); };
    PainterHooks.SetStatusText = [this](const QString &text) {
        if (m_statusText)
            m_statusText->setText(text);
    };
    PainterHooks.ProcessPendingMessages = [] { QCoreApplication::processEvents(); };
    EditorHooks.SetUndoEnabled = [this](bool enabled) {
        if (QAction *undo = Action(QStringLiteral("UndoMenuItem")))
            undo->setEnabled(enabled);
    };
    ProgramOptions->WindowHooks.saveToolbarPositions = [this](IniFile &ini) { SaveToolbarPositions(ini); };
    ProgramOptions->WindowHooks.takeWindowState = [this](TProgramOption &options) {
        if (QAction *show = Action(QStringLiteral("ShowObjEgu")))
            options.ShowObjPropWin = show->isChecked();
    };
    LanguagePropertyDialog().SetLanguageChooser(
        [this](int current) { return LanguageDialogWindow().ChooseLanguage(current); });

    // The surface keeps the main window's zoom history; the arrow keys and
    // the keypad move the selection through the selection's own move.
    m_surface->Tools().UseHistory(ZoomHistory.get());
    ShellHooks.MoveMarked = [](std::int32_t dx, std::int32_t dy) {
        if (ObjectSelection)
            MoveMarked(*ObjectSelection, dx, dy, 0, true);
    };

    // 6.
    ApplyDisplayOptions();
    m_surface->FitPlate();
    CurrentJob->SetPlateOutputMark(0);
    UpdateFileInfo();

    // 7.
    const TBMObject &plate = CurrentJob->Plate();
    // The sheet starts as a single plate: its size, one record, one copy each way and no offset.
    // Step 8 writes the same size and single copies into the job, so change both places together.
    SheetMatrix.SheetWidth = plate.Width;
    SheetMatrix.SheetLength = plate.Height;
    SheetMatrix.RecordCount = 1;
    SheetMatrix.CopiesAcross = 1;
    SheetMatrix.CopiesDown = 1;
    SheetMatrix.XOffset = 0;
    SheetMatrix.YOffset = 0;
    Action(QStringLiteral("ShowObjEgu"))->setChecked(ProgramOptions->ShowObjPropWin);
    ArrowKeyFilter::Context keys;
    keys.mainWindowActive = [this] { return WindowHasTheKeys(); };
    keys.arrowKeysActive = [this] { return DrawingHasTheArrowKeys(); };
    // A key that the focus widget does not accept travels on to its parents, and an
    // application-wide filter sees it again at each of them. Counting just the focus widget, or
    // this window when nothing has the focus, makes one key press one step.
    keys.isFirstReceiver = [this](QObject *watched) {
        QWidget *focus = QApplication::focusWidget();
        return watched->isWidgetType() && (focus ? watched == focus : watched == this);
    };
    keys.outputRunning = [] { return PaintFlags.OutputRunning; };
    // The steps are read anew at each request, so changed options work without a new filter.
    keys.steps = [] {
        return ProgramOptions ? TNudgeSteps{ProgramOptions->SStepX, ProgramOptions->SStepY, ProgramOptions->LStepX,
                                            ProgramOptions->LStepY}
                              : TNudgeSteps{};
    };
    keys.move = [this](std::int32_t dx, std::int32_t dy) {
        MoveSelection(dx, dy);
        RepaintSurface();
    };
    keys.otherKey = [this](QKeyEvent &event) { return FormKeyDown(event); };
    m_keyFilter = std::make_unique<ArrowKeyFilter>(std::move(keys));
    // Installed on the application, the filter sees the events of all its objects on this thread.
    // Its functions hold this window, which is why FormDestroy removes it.
    qApp->installEventFilter(m_keyFilter.get());
    LoadToolbarPositions(ProgramOptions->Settings());

    // 8.
    CurrentJob->SheetWidth = SheetMatrix.SheetWidth;
    CurrentJob->SheetHeight = SheetMatrix.SheetLength;
    CurrentJob->SheetCopiesX = 1;
    CurrentJob->SheetCopiesY = 1;
    CurrentJob->MatrixCopyCount = 1;
    CurrentJob->SheetPlacement = 1;

    // 9.
    ExportFileVersion = QStringLiteral("17");
    SetCurrentVersionTag(QLatin1String(ProgramVersionTag));
    TargetVersionTag = QLatin1String(ProgramVersionTag);

    // 10.
    OutputDeviceMask = 30;
    Component(QStringLiteral("LabelprinterButton"))->setProperty("enabled", true);
    // A button is enabled when its device's bit is in the mask. 30 is binary 11110, so the bits 2,
    // 4, 8 and 16 are set and bit 1 is not. The label printer's button above does not depend on
    // the mask.
    Component(QStringLiteral("EngraverButton"))->setProperty("enabled", (OutputDeviceMask & OutputDevice::Engraver) != 0);
    Component(QStringLiteral("LaserButton"))->setProperty("enabled", (OutputDeviceMask & OutputDevice::Laser) != 0);
    Component(QStringLiteral("MarkerButton"))->setProperty("enabled", (OutputDeviceMask & OutputDevice::Marker) != 0);

    // 11. The object toolbar's line width and colour boxes belong to the
    // drawing editor.

    // 12.
    CreateLateServices();
    MainWindowStrings.clear();
    NoteServiceCreated("MainWindowStrings");
    // Set after the services exist: from here on the first show runs FormShow, and FormDestroy
    // releases the services.
    m_created = true;
    return true;
}

// Edition 0 makes the engrave submenu visible. Any other edition shows and enables the marker
// button, whatever FormCreate decided from the device mask.
void TForm1::ApplyEdition(int edition)
{
    setWindowTitle(MainWindowCaptionForEdition(edition));
    if (AJCoolTrayIcon)
        AJCoolTrayIcon->setToolTip(ApplicationTitleForEdition(edition));
    auto *markerButton = qobject_cast<QWidget *>(Component(QStringLiteral("MarkerButton")));
    if (edition == 0) {
        Action(QStringLiteral("EngraveSubMenu"))->setVisible(true);
    } else if (markerButton) {
        markerButton->setVisible(true);
        markerButton->setEnabled(true);
    }
}

void TForm1::FinishStartup()
{
    LanguagePropertyDialog().ApplyLanguage();
    ApplyDisplayOptions();
    UpdateFileInfo();
    if (ProgramOptions->DirProgram.isEmpty()) {
        ShowMessage({MessageText(251), MessageText(252), MessageIcon::Error, MessageButton::Ok});
        // The close is queued, so it happens once control is back in the event loop and not inside
        // this method. The machine list stays unloaded in this case.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // The order matters: the default machine can be selected only from a loaded list, and the menu
    // is built from that list and the default index.
    ProgramOptions->LoadMachineList();
    ProgramOptions->SelectMachine(ProgramOptions->MachineDefaultIndex);
    RebuildMachineMenu(*this);
}

// ---------------------------------------------------------------------------
// First show and the deferred start

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event whenever the window reappears, for instance from the tray. m_shown
    // limits FormShow to the first one, and m_created keeps it away from a start that failed.
    if (!m_shown && m_created) {
        m_shown = true;
        FormShow();
    }
}

// The work of the first show, done once. It needs the job, options and lists that FormCreate made.
// DeferredStart is queued at the end, so the password question and the first dialogs come after
// this show event and not within it.
void TForm1::FormShow()
{
    // 1.
    if (m_listPages)
        if (QWidget *page = qobject_cast<QWidget *>(Component(QStringLiteral("VariableTLPrintPage"))))
            if (auto *tabs = qobject_cast<QTabWidget *>(Component(QStringLiteral("PrintOutputControl"))))
                tabs->setTabVisible(tabs->indexOf(page), true);
    SetToolInUse(0);

    // 2. The object-properties window belongs to the drawing editor.
    CurrentJob->FileName = MessageText(90);

    // 3.
    if (UserData && UserData->StartupLogin())
        SelectUserWin().show();

    // 4.
    const double factor = CurrentJob->UnitFactor != 0 ? CurrentJob->UnitFactor : 100;
    // The stored lengths are divided by the job's unit factor to get the shown unit: with a factor
    // of 100 a stored 250 becomes 2.5. A factor of 0 is replaced by 100 above, so there is no
    // division by zero.
    if (auto *edit = qobject_cast<QLineEdit *>(Component(QStringLiteral("DrillDiameterEdit"))))
        edit->setText(FormatLength(ProgramOptions->DrillDistance / factor, LengthFormat));
    if (auto *edit = qobject_cast<QLineEdit *>(Component(QStringLiteral("ToolWidthEdit"))))
        edit->setText(FormatLength(ProgramOptions->DrillMeas / factor, LengthFormat));

    // 5. The start window closes; the start picture, where there is one.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("SplashWin"))
            w->close();
    TStartBMPDlg::ShowIfPresent(ProgramOptions->DirProgram, this);

    // 6. Both lists start as a deletion leaves them: row 1 numbered, the
    // first column captioned.
    ResetTextList(false, TextList());
    ResetTextList(false, TLSaveList());
    if (TTextListPanel *panel = TextListPanelOf(*this))
        panel->Refresh();

    // 7. and 8.
    InitialisePrintPage(*CurrentJob, *ProgramOptions);
    // Written after InitialisePrintPage, so the default printer found at the start is the one that
    // stays. Names longer than 255 characters are cut.
    CurrentJob->PrinterName = m_startDefaultPrinter.left(kPrinterNameLength);
    Marker->LabelWidth = CurrentJob->Plate().Width;
    Marker->LabelLength = CurrentJob->Plate().Height;

    // 10. Dropped files are taken by the file commands (file_commands_view);
    // nothing is registered for messages from other processes.

    // 11.
    for (const char *name : {"POCPageStatistikSpeedbutton", "LudexPDFRadioButton"})
        if (auto *w = qobject_cast<QWidget *>(Component(QLatin1String(name))))
            w->setVisible(true);
    Action(QStringLiteral("ProgPropTBXItem"))->setVisible(true);
    Action(QStringLiteral("SM_PlaceHolderItem"))->setVisible(true);
    if (auto *page = qobject_cast<QWidget *>(Component(QStringLiteral("ObjectListTabSheet"))))
        m_listPages->setTabVisible(m_listPages->indexOf(page), true);

    // 13.
    QMetaObject::invokeMethod(this, &TForm1::DeferredStart, Qt::QueuedConnection);
}

// True when the start may go on. Without options, or with the protection off, nothing is asked.
bool TForm1::AskAppPassword()
{
    if (!ProgramOptions || !ProgramOptions->AppPassword.ProtectionOn)
        return true;
    return AppPasswordDlg().AskPassword(this);
}

void TForm1::DeferredStart()
{
    // Runs once, and not at all if the window was closed while the call was still queued.
    if (m_deferredStartDone || MainWindowClosing)
        return;
    // Set before the password is asked, so a refusal is final: a further call returns above and
    // opens nothing.
    m_deferredStartDone = true;

    // The application password comes first: nothing of a locked program
    // opens, not even a file named on its command line.
    if (!AskAppPassword())
        return;

    // 1.
    if (m_listPages)
        m_listPages->setVisible(ProgramOptions->UseTextList);

    // 2.
    const QStringList &arguments = CommandLine;
    const QString first = arguments.size() > 1 ? arguments.at(1) : QString();
    // Any first argument rules out the two other starts, even when no file can be read from it.
    // Without one, the Auto-Job start comes before the new-job dialog, so at most one of the three
    // runs.
    if (!first.isEmpty()) {
        const QString file = CommandLineFileArgument(arguments);
        if (!file.isEmpty())
            OpenCommandLineFile(file);
    } else if (ProgramOptions->AutoJobAutoStart) {
        StartAutoJobByMode();
    } else if (ProgramOptions->NewDlg) {
        NewJob();
    }

    // 3. and 4.
    activateWindow();
    // isVisible is also false when the page holding the button is not shown; the drawing surface
    // then gets the focus.
    if (auto *print = qobject_cast<QWidget *>(Component(QStringLiteral("PrintOutputButton"))); print && print->isVisible())
        print->setFocus();
    else
        m_surface->setFocus();
    if (auto *label = qobject_cast<QLabel *>(Component(QStringLiteral("PrinterNameLabel"))))
        label->setText(CurrentJob->PrinterName);
}

void TForm1::OpenCommandLineFile(const QString &path)
{
    // Something there that is no file (a pipe, a device) goes on to the
    // reader, which refuses it with its message; only nothing is ignored.
    if (!QFileInfo::exists(path))
        return;
    // Without the hook there is no reader, and the path is dropped without a message.
    if (!ShellHooks.OpenJobFile)
        return;
    // Callers reach this from the event loop, and Qt does not allow exceptions to pass through it.
    // The message is shown instead, and the window is still brought up to date below, whether the
    // file was opened or not.
    try {
        ShellHooks.OpenJobFile(QFileInfo(path).absoluteFilePath());
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    SetToolInUse(0);
    UpdateFileInfo();
    RepaintSurface();
}

// Mode 1 polls on its own, either minimised to the tray or through the AutoJobStart command. Modes
// 2 and 3 both open the manual windows and differ in the flag, which is true for 3. Other values
// start nothing.
void TForm1::StartAutoJobByMode()
{
    TProgramOption &o = *ProgramOptions;
    switch (o.AutoJobJobMode) {
    case 1:
        if (o.AutoJobMinimize) {
            // An unattended start polls at once, then goes to the tray.
            if (AutoJobThread && AutoJobProcess)
                AutoJobWindow().ResumeProcessing();
            MinimizeToTray();
        } else {
            RunCommand(QStringLiteral("AutoJobStart"), Action(QStringLiteral("StartAutoJobMenueItem"))->text());
        }
        break;
    case 2:
    case 3:
        if (o.AutoJobMinimize)
            showMinimized();
        if (auto *windows = findChild<TAutoJobWindows *>())
            windows->Manual(o.AutoJobJobMode == 3);
        break;
    default:
        break;
    }
}

// Brings the window to the front and, if an Auto-Job is marked as running, runs its start command
// again. Both ways back end here: the tray item calls it directly, the task bar through
// changeEvent.
void TForm1::ApplicationEvents1Restore()
{
    raise();
    activateWindow();
    if (ProgramOptions && ProgramOptions->AutoJobRunning)
        RunCommand(QStringLiteral("AutoJobStart"), Action(QStringLiteral("StartAutoJobMenueItem"))->text());
}

void TForm1::AJTrayIconOpenLudexMenuItemClick()
{
    if (AJCoolTrayIcon)
        AJCoolTrayIcon->hide();
    {
        // One restore per click, whether the window was minimised, hidden
        // or shown: the state change must not restore it as well.
        const QScopedValueRollback<bool> opening(m_openingFromTray, true);
        // Back as it was before: a maximised window stays maximised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    // Called directly, because m_openingFromTray kept changeEvent from doing so while the window
    // was opening.
    ApplicationEvents1Restore();
}

void TForm1::AJTrayIconSuspendMenuItemClick()
{
    // AutoJobWindow dereferences all three objects when it makes the dialog, so they have to be
    // tested before the call.
    if (AutoJobThread && AutoJobProcess && ProgramOptions)
        AutoJobWindow().SuspendProcessing();
}

void TForm1::AJTrayIconResumeMenuItemClick()
{
    if (AutoJobThread && AutoJobProcess && ProgramOptions)
        AutoJobWindow().ResumeProcessing();
}

void TForm1::MinimizeToTray()
{
    // Without a tray the program stays on the task bar, or nothing would
    // bring it back.
    if (AJCoolTrayIcon && QSystemTrayIcon::isSystemTrayAvailable()) {
        // The icon is shown before the window goes, so a way back exists by the time hide takes
        // the window off the task bar.
        AJCoolTrayIcon->show();
        showMinimized();
        if (ProgramOptions->AutoJobMinimizeAsIcon)
            hide();
    } else {
        showMinimized();
    }
}

// Makes the Auto-Job dialog on the first call and returns the same one afterwards. Callers make
// sure that the process, the thread and the options exist. The hooks are how the dialog reaches
// the tray, the job reader and the waiting text of this window.
TAutoJobProcessDlg &TForm1::AutoJobWindow()
{
    if (!m_autoJobWindow) {
        TAutoJobWindowHooks hooks;
        hooks.TrayImage = [this](int image) {
            if (!AJCoolTrayIcon)
                return;
            // 0 paused, 3 waiting, 4 a script runs.
            const QStyle::StandardPixmap picture = image == 0   ? QStyle::SP_MediaPause
                                                   : image == 4 ? QStyle::SP_BrowserReload
                                                                : QStyle::SP_MediaPlay;
            AJCoolTrayIcon->setIcon(style()->standardIcon(picture));
        };
        // One of the two items is enabled at a time: pause while the processing runs, resume while
        // it does not.
        hooks.TrayItems = [this](bool running) {
            if (QAction *pause = Action(QStringLiteral("AJTrayIconSuspendMenuItem")))
                pause->setEnabled(running);
            if (QAction *resume = Action(QStringLiteral("AJTrayIconResumeMenuItem")))
                resume->setEnabled(!running);
        };
        hooks.ToBackground = [this] { MinimizeToTray(); };
        hooks.OpenJob = [this](const QString &path) { OpenCommandLineFile(path); };
        hooks.WaitingForUser = [this](const QString &text) {
            if (!m_autoJobWait)
                return;
            m_autoJobWait->setText(text);
            // An empty text ends the waiting and hides the label.
            m_autoJobWait->setVisible(!text.isEmpty());
        };
        m_autoJobWindow = new TAutoJobProcessDlg(*AutoJobProcess, *AutoJobThread, *ProgramOptions, std::move(hooks),
                                                 LanguagePropertyDialog(), this);
    }
    return *m_autoJobWindow;
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // A restore is a change from minimised to not minimised, as when the user clicks the task
        // bar. Maximising an open window does not count, as its old state was not minimised.
        // Before the first show there is nothing to restore.
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized) && m_shown
            && !m_openingFromTray)
            ApplicationEvents1Restore();
    }
}

// ---------------------------------------------------------------------------
// New job

void TForm1::NewJob()
{
    // Without a start dialog the choice is 100, the plain new job. Choice 2 returns with the
    // present job untouched.
    const int choice = ShellHooks.RunStartDialog ? ShellHooks.RunStartDialog() : 100;
    if (choice == 2)
        return;
    NewJobChoice(choice);
}

// Choices 100, 101 and 104 replace the job here, so each first asks about unsaved changes and
// stops if the answer is no go-ahead. 102, 103 and 105 hand over to a registered command under the
// caption of its item. Unknown numbers do nothing.
void TForm1::NewJobChoice(int choice)
{
    switch (choice) {
    case 100:
        if (!AskSaveChanges())
            return;
        ResetJobToDefaults();
        RepaintSurface();
        // The plate dialog under the rights of its command.
        if (CheckCommandRights(QStringLiteral("PlateSettings")))
            EditPlate(true);
        UpdateFileInfo();
        break;
    case 101: {
        if (!AskSaveChanges())
            return;
        // The wizard starts from the settings of the previous wizard layout.
        TBMJob &job = *CurrentJob;
        // job refers to CurrentJob itself, which the reset refills in place. The values therefore
        // have to be copied out before the reset and written back after it; a wizard setting added
        // to the job needs both steps.
        const auto lines = job.LayoutLineCount, columns = job.LayoutColumnCount, first = job.LayoutFirstLine,
                   last = job.LayoutLastLine;
        const double share = job.LayoutTextPercent, offset = job.TextBlockOffset,
                     multiplier = job.TextBlockMultiplier, side = job.LayoutMargin;
        const auto frame = job.VariableTextFields, used = job.LayoutWizardUsed;
        const auto v1 = job.LayoutValue1, v2 = job.LayoutValue2, v3 = job.LayoutValue3, v4 = job.LayoutValue4;
        ResetJobToDefaults();
        job.LayoutLineCount = lines;
        job.LayoutColumnCount = columns;
        job.LayoutFirstLine = first;
        job.LayoutLastLine = last;
        job.LayoutTextPercent = share;
        job.TextBlockOffset = offset;
        job.TextBlockMultiplier = multiplier;
        job.LayoutMargin = side;
        job.VariableTextFields = frame;
        job.LayoutWizardUsed = used;
        job.LayoutValue1 = v1;
        job.LayoutValue2 = v2;
        job.LayoutValue3 = v3;
        job.LayoutValue4 = v4;
        // Cleared after the reset, so that no default background and no default UX or UY values of
        // the plate reach the wizard.
        job.BackgroundVisible = 0;
        job.BackgroundFileName.clear();
        TBMObject &plate = job.Plate();
        plate.UXL = plate.UXR = plate.UYL = plate.UYR = 0;
        RepaintSurface();
        RunLayoutWizard(*this, true, true);
        break;
    }
    case 104:
        if (!AskSaveChanges())
            return;
        ResetJobToDefaults();
        // In contrast to choice 101, no wizard settings are carried over, and the job no longer
        // counts as a wizard layout.
        CurrentJob->LayoutWizardUsed = 0;
        CurrentJob->BackgroundVisible = 0;
        CurrentJob->BackgroundFileName.clear();
        RunTemplateDialog(*this);
        break;
    case 102: RunCommand(QStringLiteral("LoadTextList"), Action(QStringLiteral("TBLoadTextButton"))->toolTip()); break;
    case 103: RunCommand(QStringLiteral("OpenJob"), Action(QStringLiteral("OpenJob"))->text()); break;
    case 105: RunCommand(QStringLiteral("OpenLayout"), Action(QStringLiteral("OpenLayout"))->text()); break;
    default: break;
    }
}

// True when the caller may replace the job: nothing is unsaved, the save succeeded, or the user
// chose No. A save that failed counts like Cancel and returns false, which leaves the job as it
// is.
bool TForm1::AskSaveChanges()
{
    if (!CurrentJob || CurrentJob->Saved)
        return true;
    switch (AskYesNoCancel(MessageText(41), MessageText(51))) {
    case MessageButton::Yes: return Speichern2Click();
    case MessageButton::No: return true;
    default: return false;
    }
}

// Refills the current job in place, then brings options, selection, print page and view into line
// with it. It does not ask about unsaved changes; NewJobChoice does that before calling.
void TForm1::ResetJobToDefaults()
{
    ::lx::ResetJobToDefaults(*CurrentJob, *ProgramOptions, &SheetMatrix, MessageText(90));
    if (auto *label = qobject_cast<QLabel *>(Component(QStringLiteral("FileNameLabel"))))
        label->setText(QFileInfo(CurrentJob->FileName).fileName());
    // The settings are loaded before the two calls below that apply them. A failed write to the
    // settings file is reported, and the reset still goes on, so the job is not left half
    // refilled.
    try {
        ProgramOptions->LoadSettings();
    } catch (const IniWriteError &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    ApplyDisplayOptions();
    ApplyObjectDefaults();
    if (ObjectSelection)
        ObjectSelection->UnmarkAll();
    // The object-properties window shows the new job's nothing marked, not
    // the last selection of the job before.
    if (EditorHooks.RefreshObjectSettings)
        EditorHooks.RefreshObjectSettings(true);
    // An untouched new job counts as saved, so replacing or closing it does not bring up the save
    // question.
    CurrentJob->Saved = 1;
    // A new job prints its plate as it is, not the sheet of the job before,
    // and all rows, not the range of the job before.
    InitialisePrintPage(*CurrentJob, *ProgramOptions);
    ShowAllRowsOfANewList(OutputServices().PanelRef(), true);
    // A new job starts with the whole plate in view.
    m_area->FullPage();
    SetToolInUse(0);
    UpdateFileInfo();
}

bool TForm1::Speichern2Click()
{
    // Without the file commands nothing was saved, and false keeps callers from discarding the
    // job.
    if (!FileCommands)
        return false;
    return FileCommands->Speichern2Click();
}

// ---------------------------------------------------------------------------
// Closing

void TForm1::closeEvent(QCloseEvent *event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// Decides whether the window may close; closeEvent accepts or ignores the event accordingly. An
// aborted start closes without a question. Otherwise Cancel and a failed save keep the window
// open, and an answer other than Yes or Cancel closes it without saving.
bool TForm1::FormClose()
{
    if (AutoJobThread) {
        if (ProgramOptions && ProgramOptions->AutoJobRunning) {
            AutoJobThread->Busy = false;
            ProgramOptions->AutoJobRunning = false;
            AutoJobThread->Pause();
        }
        AutoJobThread->Stop();
    }
    if (StartupAborted)
        return true;
    if (CurrentJob && !CurrentJob->Saved) {
        switch (AskYesNoCancel(MessageText(41), MessageText(51))) {
        case MessageButton::Cancel:
            return false;
        case MessageButton::Yes:
            // A save that did not happen keeps the window open rather than
            // losing the changes.
            if (!Speichern2Click())
                return false;
            break;
        default:
            break;
        }
    }
    // Set once the close is decided. A DeferredStart still in the queue and later resize events
    // look at it and do nothing more.
    MainWindowClosing = true;
    if (AJCoolTrayIcon)
        AJCoolTrayIcon->hide();
    return true;
}

// Takes back what FormCreate handed out, in this order: key filter, surface, hooks, then the
// services. It copes with a start that was aborted, which is why the parts are tested before use.
// m_destroyed lets it run once.
void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_keyFilter)
        qApp->removeEventFilter(m_keyFilter.get());
    if (m_surface) {
        // The history goes with the services.
        m_surface->Tools().EndActiveEditor();
        // The surface borrows the zoom history that FormCreate gave it and must let go of it
        // before the services are released. An open editor is ended first, while the services it
        // may need are still there.
        m_surface->Tools().UseHistory(nullptr);
    }
    // The hook objects are shared with code outside this window, and nearly all functions set in
    // FormCreate hold a pointer to it. Left in place, a late repaint or status text would reach a
    // destroyed window. A new hook that captures this belongs in this list too.
    PainterHooks.RepaintSurface = nullptr;
    PainterHooks.SetStatusText = nullptr;
    PainterHooks.ProcessPendingMessages = nullptr;
    EditorHooks.SetUndoEnabled = nullptr;
    if (ProgramOptions) {
        ProgramOptions->WindowHooks.saveToolbarPositions = nullptr;
        ProgramOptions->WindowHooks.takeWindowState = nullptr;
    }
    LanguagePropertyDialog().SetLanguageChooser(nullptr);
    if (AutoJobProcess)
        AutoJobProcess->UserAtWork = nullptr;
    // Only a FormCreate that ran to its end has the full set of services to release. This comes
    // after the hooks are cleared, so the release cannot call back into the window through them.
    if (m_created)
        ReleaseServicesAtShutdown();
    MainWindowStrings.clear();
}

// ---------------------------------------------------------------------------
// Frame

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The surface refits itself; a window being minimised keeps the mapping.
    if (MainWindowClosing || (height() < 300 && width() < 200))
        return;
    // Both limits must be undercut to count as minimised: a window 190 wide and 400 high still
    // gets its handles placed again, one 160 wide and 28 high does not.
    if (ObjectSelection)
        ObjectSelection->PlaceHandles();
}

void TForm1::RepaintSurface()
{
    // Either part may be missing, since the hooks can ask for a repaint at any time. The rulers
    // are refreshed along with the surface so that they agree with what is drawn.
    if (m_surface)
        m_surface->Invalidate();
    if (m_area)
        m_area->RefreshRulers();
}

void TForm1::UpdateFileInfo()
{
    // Without a job or its objects the labels keep their last texts.
    if (!CurrentJob || CurrentJob->Count() == 0)
        return;
    const TFileInfoTexts t = FileInfoTexts(*CurrentJob, LengthFormat);
    // A label that does not exist is skipped, so the window can do without some of them.
    const auto setLabel = [this](const char *name, const QString &text) {
        if (auto *label = qobject_cast<QLabel *>(Component(QLatin1String(name))))
            label->setText(text);
    };
    setLabel("PlateSizeLabel", t.plateSize);
    setLabel("MultipleEngrave", t.multipleEngrave);
    setLabel("FileNameLabel", t.fileName);
    setLabel("MaterialLabel", t.material);
    setLabel("MaterialCommentLabel", t.materialComment);
    setLabel("MaterialComment2Label", t.materialComment2);
    setLabel("LinesLabel", t.lines);
    setLabel("ColLabel", t.columns);
    Action(QStringLiteral("AdditionalCommentItem"))->setVisible(t.showAdditionalComment);
    if (QAction *lock = Action(QStringLiteral("PasswordControlTBItem")))
        lock->setChecked(t.passwordLocked);

    // A negative colour means that none is set, and the toolbars keep their look. Otherwise each
    // toolbar gets the colour in its own palette, and the automatic background fill makes Qt paint
    // it.
    if (ProgramOptions && ProgramOptions->ToolbarColor >= 0) {
        const QColor colour = ColorFromRGB(ProgramOptions->ToolbarColor);
        for (QToolBar *toolbar : findChildren<QToolBar *>()) {
            QPalette palette = toolbar->palette();
            palette.setColor(QPalette::Window, colour);
            toolbar->setPalette(palette);
            toolbar->setAutoFillBackground(true);
        }
    }
    if (auto *panel = qobject_cast<QWidget *>(Component(QStringLiteral("TextListTabPanel"))))
        panel->setEnabled(t.textListEnabled);
    // A locked job keeps its count of printed copies.
    if (auto *printed = qobject_cast<QWidget *>(Component(QStringLiteral("PrintedEdit"))))
        printed->setEnabled(!t.passwordLocked);
}

void TForm1::ApplyDisplayOptions()
{
    ::lx::ApplyDisplayOptions(*CurrentJob, *DefaultObject, *ProgramOptions, GraphGrid.get(), &SheetMatrix);
    if (auto *drill = qobject_cast<QComboBox *>(Component(QStringLiteral("DrillTypeComboBox"))))
        drill->setCurrentIndex(0);
    // The first record and page, shown: the grid's row and the sign edit.
    if (!PaintFlags.OutputRunning) {
        // Left out while an output runs, so applying options in the middle of a run does not throw
        // the current page back to 1.
        JobPages().CurrentPage = 1;
        if (TTextListPanel *panel = TextListPanelOf(*this))
            panel->ShowCurrentCell();
        OutputServices().PanelRef().ShowSignNumber(1);
    }
}

void TForm1::ApplyObjectDefaults()
{
    ::lx::ApplyObjectDefaults(*DefaultObject, *CurrentJob, *ProgramOptions);
}

void TForm1::ApplyOptionsToWindows()
{
    ApplyDisplayOptions();
    ApplyObjectDefaults();
    // Shown as the user chose it: a job loaded while an output runs (a
    // variable list print, an Auto-Job) must not hide it for good.
    if (m_listPages && ProgramOptions->UseTextList)
        m_listPages->setVisible(true);
    RepaintSurface();
}

TPrinterLayoutDef &TForm1::PrinterLayoutDef()
{
    if (!m_printerLayoutDef) {
        m_printerLayoutDef = new TPrinterLayoutDef(LanguagePropertyDialog(), this);
        // Wired before the dialog is first returned, so its commands go through this window's
        // RunCommand like those of the menus. The window is its parent and deletes it.
        m_printerLayoutDef->RunCommand = [this](const QString &command) { RunCommand(command); };
        InstallLayoutProduction(*this, *m_printerLayoutDef);
    }
    return *m_printerLayoutDef;
}

TPlateDefErrorList &TForm1::PlateDefErrorList()
{
    if (!m_plateDefErrorList) {
        m_plateDefErrorList = new TPlateDefErrorList(LanguagePropertyDialog(), this);
        // The error list works on the same layout dialog that PrinterLayoutDef returns, and this
        // call makes that dialog if nobody has asked for it yet.
        m_plateDefErrorList->LayoutDialog = &PrinterLayoutDef();
    }
    return *m_plateDefErrorList;
}

void TForm1::EditMaterialLayout()
{
    if (PaintFlags.OutputRunning || !CurrentJob)
        return;
    // The printer's margins and page as the window shows them.
    UpdateJobOutputArea(*CurrentJob);
    // The layout dialog comes first and the error list, which refers to it, second. Neither result
    // is looked at: the labels, the print panel and the surface are refreshed in any case.
    PrinterLayoutDef().Execute();
    PlateDefErrorList().Execute();
    UpdateFileInfo();
    RefreshPrintPanel();
    RepaintSurface();
}

// Called through m_translation for the main window's texts. It goes over the parts already made
// and must not make others, so it looks them up with BuiltComponent and not with Component.
void TForm1::TranslateMainWindow()
{
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    // Parts not made yet take their texts when they are made.
    ApplyTextAssignments(MainWindowTextAssignments(), MainWindowListAssignments(),
                         [this](const QString &name) { return BuiltComponent(name); }, store);
    // From now on MakeLazyComponent gives each new part its texts itself.
    m_translated = true;
    const std::pair<const char *, int> tray[] = {
        {"AJTrayIconOpenLudexMenuItem", 91551}, {"AJTrayIconSuspendMenuItem", 91552}, {"AJTrayIconResumeMenuItem", 91553}};
    for (const auto &[name, number] : tray)
        if (QAction *item = Action(QLatin1String(name)))
            item->setText(store.GetText(number));
    // The object-info bar's captions were just reset: the next update sets
    // them again in the new language.
    m_objectInfo = {};
}

// ---------------------------------------------------------------------------
// Parts and dialogs

QObject *TForm1::Component(const QString &name) const
{
    // Parts already made are found first. A lazy one is made by this very lookup, so even a test
    // for its existence builds it. Null means that the name is unknown or that its maker gave
    // nothing.
    if (QObject *made = m_components.value(name))
        return made;
    if (!m_lazyComponents.contains(name))
        return nullptr;
    // The lookup stays const for its callers although making the part changes the tables of the
    // window.
    return const_cast<TForm1 *>(this)->MakeLazyComponent(name);
}

void TForm1::AddLazyComponent(const QString &name, std::function<QObject *()> make)
{
    // A second maker under the same name replaces the first, as long as the part has not been
    // made.
    m_lazyComponents.insert(name, std::move(make));
}

QObject *TForm1::MakeLazyComponent(const QString &name)
{
    // take removes the maker before it runs. A lookup of the same name from inside the maker then
    // finds nothing and cannot start a second one, and a maker that returned null is not tried
    // again.
    const std::function<QObject *()> make = m_lazyComponents.take(name);
    QObject *made = make ? make() : nullptr;
    if (!made)
        return nullptr;
    // Registered before the texts and the waiting steps, so that those can already find the part
    // by its name.
    Register(name, made);
    // Before the first translation the part keeps its built-in texts, as
    // the parts made at start do.
    if (m_translated)
        ApplyTextAssignments(MainWindowTextAssignments(), MainWindowListAssignments(),
                             [&](const QString &part) { return part == name ? made : nullptr; },
                             LanguagePropertyDialog());
    // The steps left by WhenBuilt run in the order they were added, after the translation, and are
    // dropped from the table.
    for (const std::function<void(QObject *)> &step : m_whenBuilt.take(name))
        step(made);
    return made;
}

// Runs the step at once when the part exists and otherwise keeps it for MakeLazyComponent. In
// contrast to Component, this does not make the part.
void TForm1::WhenBuilt(const QString &name, std::function<void(QObject *)> step)
{
    if (QObject *made = m_components.value(name))
        step(made);
    else
        m_whenBuilt[name].push_back(std::move(step));
}

QAction *TForm1::Action(const QString &name) const
{
    // Also null when the name belongs to a part that is not an action.
    return qobject_cast<QAction *>(Component(name));
}

QToolBar *TForm1::Toolbar(const QString &name) const
{
    return m_toolbars.value(name);
}

QMenu *TForm1::PopupMenu(const QString &name) const
{
    return m_popups.value(name);
}

LanguageDialog &TForm1::LanguageDialogWindow()
{
    if (!m_languageDialog) {
        m_languageDialog = new LanguageDialog(LanguagePropertyDialog(), this);
        Translated(*m_languageDialog);
    }
    return *m_languageDialog;
}

TSelectUserWin &TForm1::SelectUserWin()
{
    if (!m_selectUserWin) {
        // UserData is dereferenced here, so it has to exist before the first call; FormShow tests
        // it for that reason.
        m_selectUserWin = new TSelectUserWin(*UserData, LanguagePropertyDialog(), this);
        Translated(*m_selectUserWin);
    }
    return *m_selectUserWin;
}

TUsrManWin &TForm1::UsrManWin()
{
    if (!m_usrManWin) {
        m_usrManWin = new TUsrManWin(*UserData, LanguagePropertyDialog(), this);
        Translated(*m_usrManWin);
    }
    return *m_usrManWin;
}

TAboutDlg &TForm1::AboutDlg()
{
    if (!m_aboutDlg) {
        m_aboutDlg = new TAboutDlg(LanguagePropertyDialog(), this);
        m_aboutDlg->SelectEditionPage(EditionState);
        Translated(*m_aboutDlg);
    }
    return *m_aboutDlg;
}

TAppPasswordDlg &TForm1::AppPasswordDlg()
{
    if (!m_appPasswordDlg)
        m_appPasswordDlg = new TAppPasswordDlg(ProgramOptions->AppPassword, this);
    return *m_appPasswordDlg;
}

TAppPasswordOptionDlg &TForm1::AppPasswordOptionDlg()
{
    if (!m_appPasswordOptionDlg)
        m_appPasswordOptionDlg = new TAppPasswordOptionDlg(ProgramOptions->AppPassword, {}, LanguagePropertyDialog(), this);
    return *m_appPasswordOptionDlg;
}

TPrgConfigDialog &TForm1::ConfigurationDlg()
{
    if (!m_configurationDlg) {
        m_configurationDlg = new TPrgConfigDialog(*ProgramOptions, LanguagePropertyDialog(), this);
        // The wiring is done once, when the dialog is made. Language choice and user management
        // lead back to this window, and the user manager itself is made only when its function is
        // called.
        m_settingsWindows->WireConfiguration(*m_configurationDlg);
        m_configurationDlg->SelectLanguage = [this] { SelectLanguageAndRefresh(); };
        m_configurationDlg->ManageUsers = [this] { UsrManWin().OpenUserManager(); };
    }
    return *m_configurationDlg;
}

} // namespace lx
