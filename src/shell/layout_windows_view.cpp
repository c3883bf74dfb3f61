/*
 * Connects the layout wizard, the template dialog and the material dialog to the main window's
 * commands. InstallLayoutWindows stores handlers that look up their dialog when the command runs,
 * then update the main window after a modal dialog closes. The wizard reports a finished layout
 * through AfterCreate, which ShowWizard sets before each opening. The file commands and the
 * job-file reader come in from the other side, through global hooks.
 */
#include "shell/layout_windows_view.h"

#include <QAction>

#include "editor/drawing_area_widget.h"
#include "files/job_file.h"
#include "files/material_database.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/program_option.h"
#include "shell/file_commands.h"
#include "shell/job_defaults.h"
#include "shell/layout_template_dialog.h"
#include "shell/layout_wizard_dialog.h"
#include "shell/main_window.h"
#include "shell/plate_dialog.h"
#include "shell/template_open_dialog.h"

namespace lx {

namespace {

// The wizard object is shared, so AfterCreate is replaced on each opening and holds this call's
// newJob by value. An opening from a label thus drops the print-page step left by an earlier new
// job.
void ShowWizard(TForm1 &form, bool modal, bool newJob = false)
{
    TLayoAs &wizard = LayoAs(&form);
    wizard.AfterCreate = [&form, newJob] {
        if (newJob && CurrentJob && ProgramOptions)
            InitialisePrintPage(*CurrentJob, *ProgramOptions);
        if (TDrawingAreaWidget *area = form.DrawingArea()) {
            area->FullPage();
            area->RefreshRulers();
        }
        form.RepaintSurface();
        if (ProgramOptions && ProgramOptions->ShowMaterialLayoutSetup)
            form.EditMaterialLayout();
    };
    if (modal) {
        wizard.exec();
        form.RepaintSurface();
    } else {
        wizard.show();
        wizard.raise();
    }
}

} // namespace

void RunLayoutWizard(TForm1 &form, bool newLayout, bool newJob)
{
    // Set before the wizard is shown, because its showEvent copies the mode into a fresh form.
    LayoAs(&form).NewLayoutMode = newLayout;
    ShowWizard(form, true, newJob);
    form.UpdateFileInfo();
}

void RunTemplateDialog(TForm1 &form)
{
    OpenTemplateDlg(&form).Execute();
    form.UpdateFileInfo();
    form.RepaintSurface();
}

void InstallLayoutWindows(TForm1 &form)
{
    // The dialogs are made when first opened, as children of the main window.
    // The layout command: an update of a wizard layout, else a new one.
    form.SetCommandHandler(QStringLiteral("LayoutWizard"), [&form] {
        if (!CurrentJob)
            return;
        // A caption set this way stays: Translate no longer replaces it when the language changes.
        LayoAs(&form).SetCancelCaption(MessageText(71).isEmpty() ? QStringLiteral("&Abbrechen") : MessageText(71));
        RunLayoutWizard(form, CurrentJob->LayoutWizardUsed == 0);
    });
    // The row and column labels show it without waiting and keep its mode.
    for (const char *command : {"LayoutLines", "LayoutColumns"}) {
        form.SetCommandHandler(QLatin1String(command), [&form] {
            LayoAs(&form).SetCancelCaption(MessageText(71).isEmpty() ? QStringLiteral("&Abbrechen")
                                                                     : MessageText(71));
            ShowWizard(form, false);
        });
    }
    form.SetCommandHandler(QStringLiteral("OpenTemplate"), [&form] { RunTemplateDialog(form); });
    form.SetCommandHandler(QStringLiteral("MaterialClick"), [&form] {
        LayoutDatabaseDialog(&form).exec();
        form.UpdateFileInfo();
        form.RepaintSurface();
    });
    // FileCommands must exist by the time this runs, otherwise its hook stays unset.
    if (FileCommands) {
        FileCommands->Services.ShowLayoutTemplateWindow = [&form] {
            TLayoutDatabaseDialog &dialog = LayoutDatabaseDialog(&form);
            dialog.show();
            dialog.raise();
        };
    }
    JobFileHooks.LoadMaterialColors = [](std::int16_t color, std::int16_t type, bool) {
        if (!CurrentJob || !ProgramOptions)
            return;
        const TMaterialDatabase db(MaterialProgramDir(*ProgramOptions));
        // The hook delivers colour before type, but LoadMaterialColors takes type first.
        const QString refused = LoadMaterialColors(*CurrentJob, *ProgramOptions, db, type, color);
        if (!refused.isEmpty())
            ShowError(RefusedMaterialFileMessage(refused));
    };
    // The hook is global and would outlive the window, so it is cleared together with it.
    QObject::connect(&form, &QObject::destroyed, [] { JobFileHooks.LoadMaterialColors = nullptr; });
}

} // namespace lx
