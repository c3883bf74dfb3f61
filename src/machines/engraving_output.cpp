/*
 * Sends the current job to an engraving machine and undoes the temporary changes afterwards. The
 * output function sets up its guards, has the run planned, fills the texts for the planned rows
 * and copies, selects the machine and hands over to the send. The plan's figures also go into the
 * shared sheet run state and sheet matrix, so they have to be set before the send starts. The
 * print counter moves only after a completed send.
 */
#include "machines/engraving_output.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "editor/selection_transforms.h"
#include "i18n/language_text_store.h"
#include "machines/machine_send.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/notifier.h"
#include "printers/print_run.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "texts/variable_text_fill.h"

namespace lx {
namespace {

// Shifts the objects by d in both directions by marking them all and using the move for marked
// objects. Afterwards no object is marked, whatever was selected before. The Saved state is put
// back, so the shift does not count as an edit.
void MoveAllObjects(TBMJob &job, std::int32_t d)
{
    if (d == 0 || job.Count() < 2)
        return;
    const std::uint8_t saved = job.Saved;
    TMarkObj selection;
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 1;
    MoveMarkedWithoutUndo(selection, d, d);
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 0;
    job.Saved = saved;
}

// The options and the plate as the engraving output changes them, given
// back on every way out.
class EngravingRestore {
public:
    explicit EngravingRestore(TBMJob &job) : m_job(job), m_running(PaintFlags.OutputRunning.Load())
    {
        if (ProgramOptions) {
            m_lineType = ProgramOptions->BorderLineType;
            m_printMarks = ProgramOptions->UsePrintMarks;
            ProgramOptions->BorderLineType = 0;
            ProgramOptions->UsePrintMarks = false;
        }
        CardLines().Clear();
        TBMObject &plate = job.Plate();
        if (plate.ToolpathCorrection != 0) {
            // The plate grows by the full tool width and the objects move by half of it, which
            // keeps them centred: a width of 30 adds 30 to the plate and shifts the objects by 15.
            m_correction = plate.EngraveParams.TOOLWIDTH;
            Grow(m_correction);
            MoveAllObjects(job, m_correction / 2);
        }
    }
    ~EngravingRestore()
    {
        if (m_job.Count() > 0) {
            // Generated and flagged objects go first, so that the move back touches only objects
            // that stay in the job.
            RemoveGeneratedObjects(SheetMatrix);
            DeleteFlaggedObjects(m_job);
            if (m_correction != 0) {
                // Uses the same integer half as the constructor, so an odd width also returns
                // exactly: 31 moves by 15 and back by 15.
                MoveAllObjects(m_job, -(m_correction / 2));
                Grow(-m_correction);
            }
        }
        if (ProgramOptions) {
            ProgramOptions->BorderLineType = m_lineType;
            ProgramOptions->UsePrintMarks = m_printMarks;
        }
        CardLines().Clear();
        PaintFlags.OutputRunning = m_running;
    }

private:
    void Grow(std::int32_t d)
    {
        TBMObject &plate = m_job.Plate();
        plate.Width += d;
        plate.Height += d;
        plate.XR += d;
        plate.YR += d;
    }

    TBMJob &m_job;
    bool m_running;
    std::uint8_t m_lineType = 0;
    bool m_printMarks = false;
    std::int32_t m_correction = 0;
};

} // namespace

OutputResult OutputEngravingData(int machineIndex)
{
    if (!CurrentJob || !ProgramOptions)
        return OutputResult::Cancelled;
    TBMJob &job = *CurrentJob;
    // The guards end in reverse order: the job's lines come back first,
    // then the plate and the options.
    EngravingRestore engraving(job);
    TPrintRunGuard run(job);
    const std::optional<TSheetOutputRun> prepared = PrepareSheetOutputRun(job, true);
    if (!prepared)
        return OutputResult::Cancelled;
    const TPrintRunInput *const input = &prepared->Input;
    const TPrintRunPlan &plan = prepared->Plan;
    TMatrixObj &m = SheetMatrix;

    SheetRunState().StartLabelNo = std::max<std::int32_t>(1, input->StartLabel);
    PaintFlags.VariableFieldsEnabled = true;
    PaintFlags.CopiesCounterUsed = false;
    PaintFlags.LabelCounterUsed = false;
    ApplyTextListToJob(job, plan.FirstRow, plan.LastRow, plan.SkippedLabels);
    ProgramOptions->CopyCount = plan.Copies;
    if (plan.Copies > 1)
        ExpandVariableTextCopies(job, input->StartLabel > 1);
    // A run with a single copy leaves this at 0; otherwise it is at least 1.
    SheetRunState().CopiedLabels = plan.Copies > 1 ? std::max<std::int32_t>(1, plan.TotalCopies) : 0;
    m.RecordCount = plan.TotalCopies;

    // Has to happen before the send, whose settings are built from these options. An index of 0 or
    // below takes the default machine.
    ProgramOptions->SelectMachine(machineIndex > 0 ? machineIndex : ProgramOptions->MachineDefaultIndex);
    // The texts are filled: each one's lines and quantities are read once for all plates.
    TSheetTextRun texts;
    const OutputResult result =
        SendJobToMachine(MachineSendSettingsFromOptions(*ProgramOptions), plan.LastCopyLimit);
    if (result == OutputResult::Done) {
        // Skipped start positions are no labels.
        const std::int64_t grown = PrintCounterGrowth(plan, std::int64_t(plan.TotalCopies) * plan.Copies, true);
        // The sum is formed in 64 bits and capped, so the counter stops at 2147483647 instead of
        // wrapping to a negative number.
        job.MovePrintedCount(std::int32_t(std::min<std::int64_t>(job.PrintedCount + grown, INT32_MAX)));
    }
    return result;
}

void InstallEngravingOutput()
{
    OutputPaths().EngravingData = [] { return OutputEngravingData(); };
}

} // namespace lx
