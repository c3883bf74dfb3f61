/*
 * Sends the current job either to the default machine under a fixed file name or to a machine
 * picked by its list position. Both ways return Cancelled when there is nothing to send or an
 * output is already running, then select the machine and hand over to the output code. Local guard
 * objects undo the temporary state on return, so a new exit needs no cleanup of its own.
 */
#include "machines/machine_menu_send.h"

#include <QDir>

#include "i18n/language_text_store.h"
#include "machines/engraving_output.h"
#include "machines/laser_send.h"
#include "machines/tool_run_time.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Puts the default machine back and clears the running flag on every way out.
class DefaultMachineBack {
public:
    ~DefaultMachineBack()
    {
        // The index is read on the way out, so a default changed during the send is the one
        // selected.
        if (ProgramOptions)
            ProgramOptions->SelectMachine(ProgramOptions->MachineDefaultIndex);
        PaintFlags.OutputRunning = false;
    }
};

class ForcedNameBack {
public:
    ~ForcedNameBack() { OutputState().ForcedOutputFileName.clear(); }
};

} // namespace

QString MachineLaserCode()
{
    const QString fallback = QStringLiteral("LS");
    if (!ProgramOptions)
        return fallback;
    return ProgramOptions->Settings().ReadString(QStringLiteral("MACHINE"), QStringLiteral("LASERCODE"), fallback);
}

bool IsLaserMachineName(const QString &machineName, const QString &code)
{
    // Every string contains the empty one, so without the first test an empty code would make each
    // machine a laser. The comparison is case-sensitive.
    return !code.isEmpty() && machineName.contains(code);
}

OutputResult SendToDefaultMachine()
{
    // This check must stay ahead of the guards: their cleanup would clear the running flag of the
    // send in progress.
    if (!CurrentJob || !ProgramOptions || CurrentJob->OutputMode != OutputMode::Engraving || PaintFlags.OutputRunning)
        return OutputResult::Cancelled;
    TProgramOption &o = *ProgramOptions;
    DefaultMachineBack machine;
    ForcedNameBack name;
    o.SelectMachine(o.MachineDefaultIndex);
    OutputState().ForcedOutputFileName = QDir(o.DirSend).filePath(QStringLiteral("Gravur.plt"));
    const OutputResult result = OutputEngravingData();
    if (result == OutputResult::Done) {
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        ShowMessage({t.GetText(89416), t.GetText(89417), MessageIcon::Information, MessageButton::Ok});
    }
    return result;
}

void SetSendTransform(TBMJob &job, std::uint8_t transform)
{
    // The transform is held in two places, which have to agree.
    job.SendOrientation = transform;
    job.PrinterLayout.Orientation = transform;
}

OutputResult SendToMenuMachine(int machineIndex)
{
    if (!CurrentJob || !ProgramOptions || PaintFlags.OutputRunning)
        return OutputResult::Cancelled;
    TProgramOption &o = *ProgramOptions;
    TBMJob &job = *CurrentJob;
    if (machineIndex < 1 || machineIndex > int(o.MachineList.size()))
        return OutputResult::Cancelled;
    // Set up before the selection, so that a failed one also ends with the default machine.
    DefaultMachineBack back;
    if (o.SelectMachine(machineIndex) != machineIndex)
        return OutputResult::Cancelled;
    // Created after the guard and so destroyed before it: the sorting ends before the default
    // machine is selected again.
    ScopedToolSort sort(job, o.MachineSortCutterWidth);
    if (IsLaserMachineName(o.MachineName, MachineLaserCode()))
        return OutputLaser();
    return OutputEngravingData(machineIndex);
}

} // namespace lx
