/*
 * Takes one press of the output button from the first clean-up to the refreshed window. Other
 * modes than PDF run either section by section over the text list or as a plain run with an
 * optional cut run, while PDF runs once and then works on the files produced. Every path ends in
 * OutputJob, which is steered through the panel's range, the program options and the shared output
 * state. What is switched for a run is held by guard objects, so it comes back after a cancel or
 * an exception too.
 */
#include "pdf/print_output_button.h"

#include <optional>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/control_lines.h"
#include "output/earlier_output_files.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "pdf/pdf_object_painter.h"
#include "pdf/pdf_tools.h"
#include "pdf/print_and_cut.h"
#include "platform/keep_value.h"
#include "platform/notifier.h"
#include "printers/print_progress.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_fill.h"

namespace lx {

namespace {

QString Text(int number)
{
    return LanguagePropertyDialog().GetText(number);
}

TPDFTools *Tools()
{
    return PdfPaintHooks.Tools ? PdfPaintHooks.Tools() : nullptr;
}

// Called before a run, after it and when one throws. Besides the files it drops the recorded
// output pages, and without PDF tools it does nothing.
void CleanWork()
{
    if (TPDFTools *tools = Tools()) {
        CleanOutputFolders(*tools);
        tools->ClearOutPages();
    }
}

// The print panel's range edits and choice, put back on every way out.
class PanelRange {
public:
    // Reads the panel when built and writes the same values back when destroyed, so it has to be
    // created before JobEndLoop changes the range.
    explicit PanelRange(TPrintPanel &panel)
        : m_panel(panel), m_range(panel.Range()), m_start(panel.StartValueText()), m_last(panel.LastValueText())
    {
    }
    ~PanelRange()
    {
        m_panel.SetRange(m_range);
        m_panel.SetStartValueText(m_start);
        m_panel.SetLastValueText(m_last);
    }
    PanelRange(const PanelRange &) = delete;
    PanelRange &operator=(const PanelRange &) = delete;

private:
    TPrintPanel &m_panel;
    PrintRange m_range;
    QString m_start, m_last;
};

// Each section of the text list that ends at a job end mark is an output
// of its own; only the one that reaches the last row reports its end.
OutputResult JobEndLoop(TPrintPanel &panel)
{
    // Empties the list on every way out, an exception included, so the next output does not meet
    // files of this one.
    struct Forget {
        ~Forget() { EarlierOutputFiles().clear(); }
    } forget;
    EarlierOutputFiles().clear();
    OutputResult result = OutputResult::Cancelled;
    const int last = TextListRecordCount();
    // With 10 rows and job ends at rows 4 and 10 this outputs rows 1 to 4 with the flag false,
    // then rows 5 to 10 with it true. An empty list never enters the loop and returns Cancelled.
    for (int first = 1; first <= last && !OutputState().OutputCancelled;) {
        const int end = FindJobEndRow(first);
        // A job end before the section's start would not move first forward, and the loop would
        // not finish.
        if (end < first)
            break;
        panel.SetRange(PrintRange::Area);
        panel.SetStartValueText(QString::number(first));
        panel.SetLastValueText(QString::number(end));
        result = OutputJob(end >= last);
        // The first section that is not Done ends the loop, and its result is the one returned.
        // Sections already output stay as they are.
        if (result != OutputResult::Done)
            break;
        // Collected after each finished section, so the following ones can see which files this
        // press has already written.
        EarlierOutputFiles() << OutputState().WrittenFiles;
        first = end + 1;
    }
    return result;
}

// With print marks a second run follows for the cut data of the same
// labels: from the same first label and copies, on the cut side (which
// counts nothing).
OutputResult PlainRun(const TPrintOutputHooks &hooks, TPrintPanel &panel, std::int32_t copies,
                      const QString &firstLabel)
{
    TProgramOption &o = *ProgramOptions;
    TBMJob &job = *CurrentJob;
    if (!o.UsePrintMarks)
        return OutputJob(true);
    // The argument tells whether this run reports the end of the output. MultiMatrixSwitch decides
    // that for the print run, while the cut run below always reports it.
    OutputResult result = OutputJob(MultiMatrixSwitch(job.PrinterLayout));
    if (result != OutputResult::Done)
        return result;
    // The printer name and PDF options are only remembered, as the set-up below may change them.
    // The print side and print data are also switched off for the cut run. All four return when
    // the function ends.
    Keep<QString> printer(job.PrinterName);
    Keep<TPDFOptions> pdf(o.PdfOptions);
    Keep<bool> side(SheetRunState().PdfPrintSide, false);
    Keep<bool> printData(o.CreatePrintData, false);
    // Only the Printers mode asks for this set-up. Cancelling it returns Cancelled although the
    // print run before it is complete.
    if (job.OutputMode == OutputMode::Printers && hooks.CutDataPrinterSetup && hooks.CutDataPrinterSetup())
        return OutputResult::Cancelled;
    // Both values were read by the caller before the print run, so the cut data starts from the
    // same place even if that run moved them on.
    o.CopyCount = copies;
    panel.SetStartLabelText(firstLabel);
    return OutputJob(true);
}

// The PDF run, then the check copies, the merged file and the opening of
// the produced files as the options ask.
OutputResult PdfRun(const TPrintOutputHooks &hooks, TPrintProgress &progress)
{
    TProgramOption &o = *ProgramOptions;
    const OutputResult result = OutputJob(true);
    TPDFTools *tools = Tools();
    // The steps below work on the files held by the tools, so they need a finished run and
    // existing tools.
    if (result != OutputResult::Done || !tools)
        return result;
    QString error;
    if (o.UseCheckFileCreation) {
        progress.Start(0, 1, Text(89412), Text(89411));
        // A failure is shown when it has a text, but it neither stops the next steps nor changes
        // the result of the output.
        if (!MakeCheckCopies(*tools, &error) && !error.isEmpty())
            ShowError(error);
        progress.SetPosition(1);
    }
    if (o.CreateMergedPdf) {
        // Merging is one call, so the progress jumps from 0 to the number of files when it
        // returns.
        const int files = int(tools->ProducedFiles.size());
        progress.Start(0, files, Text(89413), Text(89411));
        error.clear();
        if (!MergePrintFiles(*tools, PrintAndCutOptionsFrom(o), &error) && !error.isEmpty())
            ShowError(error);
        progress.SetPosition(files);
    }
    OpenProducedFiles(*tools, PrintAndCutOptionsFrom(o), hooks.OpenFile);
    return result;
}

} // namespace

OutputResult RunPrintOutputButton(const TPrintOutputHooks &hooks)
{
    if (!CurrentJob || !ProgramOptions)
        return OutputResult::Cancelled;
    TBMJob &job = *CurrentJob;
    TProgramOption &o = *ProgramOptions;
    TPrintPanel &panel = OutputServices().PanelRef();
    // A running output keeps its work files.
    if (PaintFlags.OutputRunning)
        return OutputResult::Cancelled;
    CleanWork();
    const std::int32_t copies = o.CopyCount;
    const QString firstLabel = panel.StartLabelText();
    OutputResult result = OutputResult::Cancelled;
    {
        // What the runs switch comes back on every way out.
        PanelRange range(panel);
        // This block closes before the window and text list are refreshed, so they already see the
        // restored plate and material sizes.
        Keep<std::int32_t> plateWidth(job.Plate().Width), plateHeight(job.Plate().Height);
        Keep<std::int32_t> plateRight(job.Plate().XR), plateBottom(job.Plate().YR);
        Keep<std::int32_t> materialWidth(job.PrinterLayout.MaterialWidth);
        Keep<std::int32_t> materialLength(job.PrinterLayout.MaterialLength);
        Keep<bool> printData(o.CreatePrintData);
        Keep<bool> printSide(SheetRunState().PdfPrintSide);
        // Declared last and therefore destroyed first: the running flag drops before the guards
        // above put their values back.
        struct RunningBack {
            ~RunningBack() { PaintFlags.OutputRunning = false; }
        } running;
        for (int i = 1; i < job.Count(); ++i)
            job.Items(i).Marked = 0;
        // Clears a cancel left by an earlier run. The set-up below can raise it again, which is
        // why it is tested once more before the output starts.
        OutputState().OutputCancelled = false;
        job.ClearAllPoints();
        const bool cancelled = o.ShowPrinterSettings && hooks.SetupPrinterAndMarker && hooks.SetupPrinterAndMarker();
        if (hooks.EnableWindow)
            hooks.EnableWindow(false);
        // Outside PDF the first run is always the print side. PlainRun switches both off again for
        // its cut run.
        if (job.OutputMode != OutputMode::Pdf) {
            o.CreatePrintData = true;
            SheetRunState().PdfPrintSide = true;
        }
        // A cancelled set-up skips the output and leaves the result at Cancelled, but the clean-up
        // and refresh below still take place.
        if (!cancelled && !OutputState().OutputCancelled) {
            TPrintProgress &progress = ProgressDlg();
            try {
                if (job.OutputMode != OutputMode::Pdf) {
                    progress.Start(0, 1, Text(89408), Text(89409));
                    // Job ends in the text list take precedence. The second run for cut data
                    // belongs to PlainRun and so to lists without them.
                    result = TextListHasJobEnd() ? JobEndLoop(panel) : PlainRun(hooks, panel, copies, firstLabel);
                } else {
                    progress.Start(0, 1, Text(89410), Text(89411));
                    result = PdfRun(hooks, progress);
                }
            } catch (...) {
                // The code after the block is not reached when an exception passes, so the
                // progress window, the main window and the work files are dealt with here before
                // it goes on.
                progress.CloseProgress();
                if (hooks.EnableWindow)
                    hooks.EnableWindow(true);
                CleanWork();
                throw;
            }
            progress.CloseProgress();
        }
    }
    OutputState().OutputCancelled = false;
    CleanWork();
    PaintFlags.OutputJobActive = false;
    PaintFlags.PdfOutputActive = false;
    if (hooks.EnableWindow)
        hooks.EnableWindow(true);
    if (hooks.RefreshTextList)
        hooks.RefreshTextList();
    ApplyTextListToJob(1, TextListRecordCount(), 0);
    panel.OutputModeChanged();
    if (hooks.ShowWholeDocument)
        hooks.ShowWholeDocument();
    // Comes last, when the window is enabled and refreshed, and does not depend on the result: a
    // cancelled output asks for the password as well.
    if (o.AppPassword.ProtectionOn && o.AppPassword.LockAfterPrint && hooks.AskAppPassword)
        hooks.AskAppPassword();
    return result;
}

} // namespace lx
