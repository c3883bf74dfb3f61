#pragma once
// The main window: menus, toolbars, information bars, the drawing surface,
// the text-list tab with its print pages, and the life cycle of the
// program around it (creation of the services, first show, the deferred
// start, the new-job flow, the save question when closing).
//
// Every menu item and toolbar button is a QAction whose objectName is the
// component's name; Component() finds any named part of the window. The
// window is built from the component table (main_window_layout.h).
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "i18n/language_text_store.h"

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QSystemTrayIcon;
namespace lx {
class TAutoJobProcessDlg;
}
class QTabWidget;
class QToolBar;

namespace lx {

class ArrowKeyFilter;
enum class KeyScope : std::uint8_t;
class IniFile;
class LanguageDialog;
class TAboutDlg;
class TAppPasswordDlg;
class TAppPasswordOptionDlg;
class TDrawingAreaWidget;
class TPrgConfigDialog;
class TPrinterLayoutDef;
class TPlateDefErrorList;
class TDrawingSurfaceWidget;
class TSelectUserWin;
class TSettingsWindows;
class TUsrManWin;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window's parts; creates no service.
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // ---- life cycle ----
    // The printer check and the services in their order. False when the
    // start stopped (no printer, or no default printer); the box was shown.
    bool FormCreate();
    // The edition's caption, and the items only some editions show.
    void ApplyEdition(int edition);
    // The language on every window, the display options, the machine list.
    void FinishStartup();
    // Run once, after the first show: the application password, then a
    // file of the command line, Auto-Job or the new-job flow.
    void DeferredStart();
    void StartAutoJobByMode();
    // The new-job flow: the start dialog's choice, acted on.
    void NewJob();
    void NewJobChoice(int choice);
    // Asks whether to save an unsaved job. False when the user cancelled or
    // the save did not happen: the caller then leaves the job as it is.
    bool AskSaveChanges();
    void ResetJobToDefaults();
    // Saves the job (asking for a name when it has none); true when saved.
    bool Speichern2Click();
    // A file named on the command line; one that does not exist opens nothing.
    void OpenCommandLineFile(const QString &path);

    // ---- frame ----
    void UpdateFileInfo();
    void ApplyDisplayOptions();
    void ApplyObjectDefaults();
    void ApplyOptionsToWindows();
    void EditMaterialLayout();
    // The print layout window and the plate error list, made on first use.
    TPrinterLayoutDef &PrinterLayoutDef();
    TPlateDefErrorList &PlateDefErrorList();
    void RepaintSurface();
    // The main window's translation step.
    void TranslateMainWindow();

    // ---- commands ----
    // Runs a command by name: nothing while an output runs, then the gate
    // of its user rights, then its handler (or the notice of a window that
    // is not in the program yet, naming caption).
    void RunCommand(const QString &command, const QString &caption = {});
    // Gives a command its handler (the file commands install theirs).
    void SetCommandHandler(const QString &command, std::function<void()> handler);
    // The main window's keys; true when one was used.
    bool FormKeyDown(QKeyEvent &event);
    // Stores the tool (ending a node editor) and checks its buttons.
    void SetToolInUse(int tool);
    int ToolInUse() const;
    // A tool command: the tool, its cursor, and the selection by the tool's kind.
    void ChooseTool(int tool);
    // The object-info toolbar from the measure line or the selection.
    void UpdateObjectInfo();

    // ---- parts ----
    // A part that is made when first needed is made by this lookup.
    QObject *Component(const QString &name) const;
    // The part as it is now: nullptr for one not made yet.
    QObject *BuiltComponent(const QString &name) const { return m_components.value(name); }
    // A part hidden at start, made by make on its first lookup (and named
    // and translated then like the others).
    void AddLazyComponent(const QString &name, std::function<QObject *()> make);
    // Runs step with the part once it is made: now when it is.
    void WhenBuilt(const QString &name, std::function<void(QObject *)> step);
    // A part made outside the component table, found by Component like the others.
    void AddComponent(const QString &name, QObject *object) { Register(name, object); }
    QAction *Action(const QString &name) const;
    QToolBar *Toolbar(const QString &name) const;
    QStringList ComponentNames() const { return m_components.keys(); }
    TDrawingSurfaceWidget *Zeichenflaeche() const { return m_surface; }
    TDrawingAreaWidget *DrawingArea() const { return m_area; }
    QMenu *PopupMenu(const QString &name) const;

    // Toolbar positions, sections "TOOLBARS" + toolbar name.
    void LoadToolbarPositions(const IniFile &ini);
    void SaveToolbarPositions(IniFile &ini) const;

    // ---- the program's dialogs, each made once, when first needed ----
    LanguageDialog &LanguageDialogWindow();
    TSelectUserWin &SelectUserWin();
    TUsrManWin &UsrManWin();
    TAboutDlg &AboutDlg();
    TAppPasswordDlg &AppPasswordDlg();
    TAppPasswordOptionDlg &AppPasswordOptionDlg();
    TPrgConfigDialog &ConfigurationDlg();

    // Asks the application password when it is switched on; false when the
    // program is to end (the window is then closing).
    bool AskAppPassword();

    // The program's command line (the program's name first), as the
    // deferred start reads it.
    QStringList CommandLine;

    // Service 30: the window's Unicode string list.
    QStringList MainWindowStrings;

    QSystemTrayIcon *AJCoolTrayIcon = nullptr;
    void ApplicationEvents1Restore();
    void AJTrayIconOpenLudexMenuItemClick();
    void AJTrayIconSuspendMenuItemClick();
    void AJTrayIconResumeMenuItemClick();
    // The Auto-Job window, made on first use; lives as long as the main window.
    TAutoJobProcessDlg &AutoJobWindow();
    void MinimizeToTray();

    bool FormShowDone() const { return m_shown; }
    bool DeferredStartDone() const { return m_deferredStartDone; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    QMenu *createPopupMenu() override;

private:
    TAutoJobProcessDlg *m_autoJobWindow = nullptr;
    void FormShow();
    // False: stay open.
    bool FormClose();
    void FormDestroy();

    // Building (main_window_menus_view.cpp).
    void BuildComponents();
    void BuildCentralArea();
    void BuildStatusBar();
    void BuildTrayIcon();
    void Register(const QString &name, QObject *object);
    QObject *MakeLazyComponent(const QString &name);
    void ConnectCommand(QAction *action, const QString &command);
    void TBPopupMenu1Popup();
    void ToggleToolbar(const QString &toolbar);

    // Commands (main_window_commands_view.cpp).
    void RegisterCommands();
    // Shows each command's keys on its menu items and buttons.
    void ApplyCommandKeys();
    bool RunStandardKey(QKeyEvent &event, KeyScope scope);
    // The window is active and no open menu or list, nor the menu bar
    // walked with the keys, has them.
    bool WindowHasTheKeys() const;
    // Besides: no field being typed into, and the text list (when shown)
    // gave them to the drawing.
    bool DrawingHasTheArrowKeys() const;
    QString CommandCaption(const QString &command) const;
    void EditMenuItemClick();
    void PlateSettingsMenuItemClick();
    // The plate dialog, then the material layout when the options ask for
    // it; a new job's sheet is made for its plate in between.
    void EditPlate(bool newJob);
    void AlsStandardS1Click();
    void ActivatePasswordToolBarClick();
    // Ctrl+G: the zoom history emptied, the plate fitted, the full-screen preview.
    void PreviewTBXItemClick();
    void SpeedButton5Click();
    void Inhalt1Click();
    void TBXItem5Click();
    void AutoJobReset();
    void FileNameLabelClick();
    void Beenden2Click();
    void SelectLanguageAndRefresh();
    void ConnectDrawingSurface();
    void SetUpToolButtons();
    void SyncToolButtons(int tool);
    void DrillTypeComboBoxChange();
    void DrillDiameterEditExit();
    void ToolWidthEditExit();

    using Handler = std::function<void()>;
    QHash<QString, Handler> m_commands;
    // The user's commands in progress (nested ones counted each).
    int m_userCommands = 0;
    QHash<QString, QObject *> m_components;
    QHash<QString, std::function<QObject *()>> m_lazyComponents;
    QHash<QString, std::vector<std::function<void(QObject *)>>> m_whenBuilt;
    QHash<QString, QPointer<QToolBar>> m_toolbars;
    QHash<QString, QMenu *> m_popups;

    TDrawingAreaWidget *m_area = nullptr;
    TDrawingSurfaceWidget *m_surface = nullptr;
    QTabWidget *m_listPages = nullptr;
    QLabel *m_memLabel = nullptr;
    // Says that an Auto-Job script waits for the user; hidden otherwise.
    QLabel *m_autoJobWait = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_statusPanels[2] = {nullptr, nullptr};
    // The object-info bar's texts as last set; the bar keeps its captions
    // until there is something to show.
    std::array<QString, 10> m_objectInfo;
    std::unique_ptr<ArrowKeyFilter> m_keyFilter;
    TranslationStepRegistration m_translation;

    QPointer<LanguageDialog> m_languageDialog;
    QPointer<TSelectUserWin> m_selectUserWin;
    QPointer<TUsrManWin> m_usrManWin;
    QPointer<TAboutDlg> m_aboutDlg;
    QPointer<TAppPasswordDlg> m_appPasswordDlg;
    QPointer<TAppPasswordOptionDlg> m_appPasswordOptionDlg;
    QPointer<TPrgConfigDialog> m_configurationDlg;
    QPointer<TPrinterLayoutDef> m_printerLayoutDef;
    QPointer<TPlateDefErrorList> m_plateDefErrorList;
    std::unique_ptr<TSettingsWindows> m_settingsWindows;

    // The default printer the start's printer check found, for the job the
    // first show makes.
    QString m_startDefaultPrinter;
    bool m_created = false;
    bool m_translated = false;
    bool m_shown = false;
    // Set while the tray's open item brings the window back: the state
    // change it makes is not a restore of its own.
    bool m_openingFromTray = false;
    bool m_deferredStartDone = false;
    bool m_destroyed = false;
};

// The main window of the program.
extern TForm1 *Form1;

} // namespace lx
