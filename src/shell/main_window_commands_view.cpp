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
#include <QTextEdit>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QUrl>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/internal_clipboard.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "settings/app_password.h"
#include "settings/app_password_dialog.h"
#include "settings/app_password_option_dialog.h"
#include "settings/program_option.h"
#include "settings/users_login_dialog.h"
#include "shell/about_dialog.h"
#include "shell/command_rights.h"
#include "shell/configuration_notice_dialog.h"
#include "shell/main_window.h"
#include "shell/main_window_layout.h"
#include "shell/shell_hooks.h"
#include "shell/shell_state.h"

namespace lx {

namespace {

// The drawing tools of the tool bar, by tool number.
const char *const kToolItems[] = {"MarkTBXItem", "NodeEditTBXItem", "MeasureTBXItem", "PaintbrushTBXItem",
                                  "PolylineTBXItem", "RectangleTBXItem", "CircleTBXItem", "FixedTextTBXItem",
                                  "VariableTextTBXItem", "DrillTBXItem"};

// Typing into a field is not a command of the main window.
bool IsTextInput(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

// Memory in use, in percent of the machine's memory; -1 when unknown.
int MemoryLoadPercent()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    qint64 available = -1;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "MemTotal:")
            total = parts[1].toLongLong();
        else if (parts[0] == "MemAvailable:")
            available = parts[1].toLongLong();
    }
    if (total <= 0 || available < 0)
        return -1;
    return int((total - available) * 100 / total);
}

} // namespace

void TForm1::RegisterCommands()
{
    const auto on = [this](const char *command, Handler handler) {
        m_commands.insert(QLatin1String(command), std::move(handler));
    };
    on("NewJob", [this] { NewJob(); });
    on("NewEmptyPlate", [this] { NewJobChoice(100); });
    on("NewLayout", [this] { NewJobChoice(101); });
    on("Save", [this] { Speichern2Click(); });
    on("SelectUser", [this] {
        if (UserData)
            SelectUserWin().SelectUser();
    });
    on("Exit", [this] { Beenden2Click(); });
    on("Undo", [this] {
        if (ObjectSelection)
            ObjectSelection->Undo();
        RepaintSurface();
    });
    on("Delete", [this] {
        if (ObjectSelection && ObjectSelection->CountMarked() > 0)
            ObjectSelection->DeleteMarked();
        RepaintSurface();
    });
    on("SelectAll", [this] {
        if (ObjectSelection) {
            ObjectSelection->MarkAll();
            ObjectSelection->PlaceHandles();
        }
        RepaintSurface();
    });
    on("ToolMark", [this] { SetToolInUse(0); });
    on("ShowObjectProperties", [] {});
    on("PlateSettings", [this] { PlateSettingsMenuItemClick(); });
    on("PlateSize", [this] { PlateSettingsMenuItemClick(); });
    on("Configuration", [this] {
        ConfigurationDlg().exec();
        RepaintSurface();
    });
    on("PasswordOptions", [this] { AppPasswordOptionDlg().EditSettings(); });
    on("SaveAsStandard", [this] { AlsStandardS1Click(); });
    on("LockProgram", [this] { ActivatePasswordToolBarClick(); });
    on("MaterialLayout", [this] { EditMaterialLayout(); });
    on("MemoryLoad", [this] { SpeedButton5Click(); });
    on("HelpContents", [this] { Inhalt1Click(); });
    on("About", [this] { AboutDlg().Execute(); });
    on("ToggleTextIds", [this] { TBXItem5Click(); });
    on("FileNameClick", [this] { FileNameLabelClick(); });
    // The layout wizard and the layout-template window come with their own
    // windows.
    for (const char *command : {"LayoutLines", "LayoutColumns"})
        on(command, [this] { ShowLaterWindowNotice(Action(QStringLiteral("LayoutMenuItem"))->text()); });
    on("MaterialClick", [] { ShowLaterWindowNotice(LanguagePropertyDialog().GetText(36511)); });
    on("DebugWindow", [this] {
        // The debug window belongs to the drawing editor.
        QAction *button = Action(QStringLiteral("ToolbarButton972"));
        if (button && button->isChecked()) {
            button->setChecked(false);
            ShowLaterWindowNotice(button->toolTip());
        }
    });
    for (const char *command : {"AutoJobManual", "AutoJobStart", "AutoJobEditor"}) {
        on(command, [this, command] {
            const char *item = qstrcmp(command, "AutoJobManual") == 0  ? "AutoJobManualITBXItem"
                               : qstrcmp(command, "AutoJobStart") == 0 ? "StartAutoJobMenueItem"
                                                                       : "JobEditorPropTBXItem";
            if (qstrcmp(command, "AutoJobStart") == 0 && ObjectSelection)
                ObjectSelection->UnmarkAll();
            ShowLaterWindowNotice(Action(QLatin1String(item))->text());
            AutoJobReset();
        });
    }
}

void TForm1::RunCommand(const QString &command, const QString &caption)
{
    if (PaintFlags.OutputRunning)
        return;
    if (command.startsWith(QLatin1String(ToggleToolbarCommand))) {
        ToggleToolbar(command.mid(int(qstrlen(ToggleToolbarCommand))));
        return;
    }
    if (!CheckCommandRights(command))
        return;
    const auto it = m_commands.constFind(command);
    if (it != m_commands.constEnd()) {
        it.value()();
        return;
    }
    // Tools other than marking need the drawing surface proper.
    if (command.startsWith(QLatin1String("Tool")))
        SetToolInUse(0);
    ShowLaterWindowNotice(caption.isEmpty() ? command : caption);
}

void TForm1::SetToolInUse(int tool)
{
    m_toolInUse = tool;
    if (tool >= 0 && tool < int(std::size(kToolItems)))
        if (QAction *item = Action(QLatin1String(kToolItems[tool])))
            item->setChecked(true);
}

void TForm1::Beenden2Click()
{
    close();
}

void TForm1::EditMenuItemClick()
{
    if (QAction *undo = Action(QStringLiteral("UndoMenuItem")))
        undo->setEnabled(UndoJob && UndoJob->Count() > 1);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const bool picture = data && data->hasImage();
    if (QAction *paste = Action(QStringLiteral("InsertMenuItem")))
        paste->setEnabled(picture || (InternalClipboard && !InternalClipboard->Empty()));
}

void TForm1::PlateSettingsMenuItemClick()
{
    // The plate dialog comes with its own window.
    ShowLaterWindowNotice(Action(QStringLiteral("PlateSettingsMenuItem"))->text());
}

void TForm1::AlsStandardS1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ProgramOptions->SaveSettings();
    } catch (const IniWriteError &e) {
        QApplication::restoreOverrideCursor();
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    QApplication::restoreOverrideCursor();
    ShowMessage({MessageText(224), MessageText(51), MessageIcon::Information, MessageButton::Ok});
}

void TForm1::ActivatePasswordToolBarClick()
{
    EnableAppPassword(ProgramOptions->AppPassword);
    AppPasswordDlg().AskPassword(this);
}

void TForm1::SpeedButton5Click()
{
    const int load = MemoryLoadPercent();
    if (m_memLabel)
        m_memLabel->setText(load < 0 ? QStringLiteral("?") : QString::number(load) + QStringLiteral(" %"));
}

void TForm1::Inhalt1Click()
{
    const QString help = QDir(ProgramOptions->DirProgram).filePath(QStringLiteral("help.pdf"));
    if (!QFileInfo::exists(help) || !QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        ShowError(LanguagePropertyDialog().GetText(90004) + help);
}

void TForm1::TBXItem5Click()
{
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    store.SetShowTextIds(!store.ShowTextIds());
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

void TForm1::AutoJobReset()
{
    PaintFlags.OutputRunning = false;
    PaintFlags.MatrixPreviewShown = false;
    PaintFlags.MatrixToGraphicCanvas = false;
    PaintFlags.MatrixToValentinBitmap = false;
    PaintFlags.MatrixToLaserImage = false;
    MainWindowClosing = false;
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

bool TForm1::FormKeyDown(QKeyEvent &event)
{
    if (PaintFlags.OutputRunning || !ProgramOptions)
        return false;
    if (ProgramOptions->UseTextList && !DrawingSurfaceActive)
        return false;
    if (IsTextInput(QApplication::focusWidget()))
        return false;

    TProgramOption &o = *ProgramOptions;
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    const int key = event.key();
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
            CurrentJob->ShowTextFrames = o.ShowTextFrames;
            RepaintSurface();
            return true;
        case Qt::Key_F3:
            o.ToolSim = !o.ToolSim;
            CurrentJob->ToolSimulation = o.ToolSim;
            CurrentJob->ClearAllPoints();
            RepaintSurface();
            return true;
        case Qt::Key_F9: return command("SendToMachine", "Senden1");
        case Qt::Key_Delete:
            if (ObjectSelection && ObjectSelection->CountMarked() >= 1) {
                ObjectSelection->DeleteMarked();
                RepaintSurface();
                return true;
            }
            return false;
        case Qt::Key_Plus:
            if (keypad && ObjectSelection && CurrentJob->Count() > 1) {
                // The object after the first selected one; after the last
                // (or with none selected) object 1. index is the first
                // selected object's position + 1, the next one's index.
                int index = 0;
                ObjectSelection->GetMarkedByNumber(1, index);
                const int next = index < CurrentJob->Count() ? index : 1;
                ObjectSelection->UnmarkAll();
                TBMObject &object = CurrentJob->Items(next);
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

    if (keypad && (key == Qt::Key_4 || key == Qt::Key_6 || key == Qt::Key_8 || key == Qt::Key_2)
        && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        const bool small = mods == Qt::ControlModifier;
        const std::int32_t x = small ? o.SStepX : o.LStepX;
        const std::int32_t y = small ? o.SStepY : o.LStepY;
        const std::int32_t dx = key == Qt::Key_4 ? -x : key == Qt::Key_6 ? x : 0;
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
        default: break;
        }
    }
    if (mods == Qt::AltModifier && key == Qt::Key_F2) {
        o.ShowGrid = !o.ShowGrid;
        RepaintSurface();
        return true;
    }
    if (mods == Qt::ShiftModifier && key == Qt::Key_F11) {
        ActivatePasswordToolBarClick();
        return true;
    }
    return false;
}

} // namespace lx
