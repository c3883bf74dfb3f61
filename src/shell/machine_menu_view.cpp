/*
 * Connects the output menu's send items to the job and the machines. InstallSendCommands registers
 * the handlers, makes the transform items checkable and fills the machine menu. Choosing a
 * transform writes it into CurrentJob and moves the check mark; a send disables the window, sends,
 * and leaves the clean-up to AfterSend. The machine entries are made from the program options, so
 * RebuildMachineMenu has to run again whenever the list changes.
 */
#include "shell/machine_menu_view.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "i18n/language_text_store.h"
#include "machines/machine_menu_send.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_services.h"
#include "output/output_state.h"
#include "platform/notifier.h"
#include "settings/machine_list.h"
#include "settings/program_option.h"
#include "shell/main_window.h"

namespace lx {

namespace {

// Ties a command to the menu item that shows its check mark and to the value stored in the job.
struct TSendTransform {
    const char *command;
    const char *item;
    std::uint8_t transform;
};
// The values are compared with the job's orientation and are not list positions: 4 is not in the
// table, so an orientation of 4 leaves all five items unchecked.
constexpr TSendTransform kTransforms[] = {{"SendNormal", "normal1", 0},
                                          {"SendMirroredHorizontally", "horizontalgespiegeltsenden1", 1},
                                          {"SendMirroredVertically", "Vertikalgespiegeltsenden1", 2},
                                          {"SendTurnedLeft", "linksgedreht901", 3},
                                          {"SendTurnedRight", "rechtsgedreht901", 5}};

void ShowTransform(TForm1 &form, std::uint8_t transform)
{
    for (const TSendTransform &t : kTransforms)
        if (auto *action = qobject_cast<QAction *>(form.Component(QLatin1String(t.item))))
            action->setChecked(t.transform == transform);
}

// After a send: the window back as the user left it.
void AfterSend(TForm1 &form)
{
    form.setEnabled(true);
    QApplication::restoreOverrideCursor();
    OutputServices().PanelRef().OutputModeChanged();
    form.RepaintSurface();
}

// Null when the menu item is missing or carries no menu; RebuildMachineMenu then does nothing.
QMenu *MachineMenu(const TForm1 &form)
{
    auto *action = qobject_cast<QAction *>(form.Component(QStringLiteral("TBSubmenuItem3")));
    return action ? action->menu() : nullptr;
}

} // namespace

void RebuildMachineMenu(TForm1 &form)
{
    QMenu *menu = MachineMenu(form);
    if (!menu || !ProgramOptions)
        return;
    menu->clear();
    // Every machine shows the machine menu's picture.
    const QIcon picture = menu->menuAction()->icon();
    for (const MachineMenuEntry &e : MachineMenuEntries(ProgramOptions->MachineList, ProgramOptions->MachineDefaultIndex)) {
        QAction *action = menu->addAction(picture, e.caption);
        action->setCheckable(true);
        action->setChecked(e.checked);
        // The handler keeps its own copy of the tag, since the loop's entry is gone by the time of
        // a click.
        const int tag = e.tag;
        QObject::connect(action, &QAction::triggered, menu, [&form, tag, menu] {
            form.setEnabled(false);
            SendToMenuMachine(tag);
            AfterSend(form);
            // Only the default machine is checked; the send chose another for its run only.
            RebuildMachineMenu(form);
        });
    }
}

void InstallSendCommands(TForm1 &form)
{
    // Both commands get the same handler and send to the default machine.
    for (const char *command : {"SendToMachine", "SendToLaser"})
        form.SetCommandHandler(QLatin1String(command), [&form] {
            if (!CurrentJob)
                return;
            if (CurrentJob->OutputMode != OutputMode::Engraving) {
                // A send that silently did nothing left new users waiting for a machine.
                const TLanguagePropertyDialog &t = LanguagePropertyDialog();
                ShowMessage({t.GetText(99900), t.GetText(89417), MessageIcon::Information, MessageButton::Ok});
                return;
            }
            form.setEnabled(false);
            SendToDefaultMachine();
            AfterSend(form);
        });
    for (const TSendTransform &t : kTransforms) {
        if (auto *action = qobject_cast<QAction *>(form.Component(QLatin1String(t.item))))
            action->setCheckable(true);
        const std::uint8_t transform = t.transform;
        form.SetCommandHandler(QLatin1String(t.command), [&form, transform] {
            if (!CurrentJob)
                return;
            SetSendTransform(*CurrentJob, transform);
            // The transform is part of the job, so choosing one marks the job as changed and
            // closing will ask about saving.
            CurrentJob->Saved = 0;
            ShowTransform(form, transform);
        });
    }
    // Shows the orientation the job already has, before any command was used.
    if (CurrentJob)
        ShowTransform(form, CurrentJob->PrinterLayout.Orientation);
    RebuildMachineMenu(form);
}

} // namespace lx
