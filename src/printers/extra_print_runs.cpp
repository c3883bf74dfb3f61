/*
 * Runs three special kinds of printing: counter values with copies taken from order lines,
 * text-list rows that name their own layout file, and one page per row, as wide as the row's text.
 * A run refuses to start while output is running, reads and checks its input, and only then
 * changes the state that printing shares: the panel's range, the current job, the paint flags and
 * the program options. Local objects save that state beforehand and put it back in their
 * destructors, on every way out. They are destroyed in reverse order, so the order of their
 * declarations matters.
 */
#include "printers/extra_print_runs.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include "files/job_file.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/control_lines.h"
#include "output/earlier_output_files.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/keep_value.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"
#include "printers/print_run.h"
#include "render/barcode_objects.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "settings/program_option.h"
#include "texts/text_list_commands.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"
#include "texts/variable_text_fill.h"

namespace lx {

namespace {

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

// Spaces around the number are allowed: " 12 " gives 12. Empty text, "1.5" and values beyond 64
// bits give none.
std::optional<std::int64_t> WholeNumber(const QString &text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::int64_t(v);
}

// "The value in the field ... is no number" with the field's name.
void FieldIsNoNumber(int fieldText)
{
    const QString message = Text(97001);
    const QString field = Text(fieldText);
    // A message without a place for the field's name gets the name appended instead.
    ShowError(message.contains(QLatin1String("%1")) ? message.arg(field) : message + field, Text(45050));
}

} // namespace

// ---- counter printing ----

std::optional<std::vector<TOrderLine>> ParseOrderLines(const QStringList &memo, QString *badLine)
{
    // A line is "value;copies" or "from-to;copies": "5-8;3" gives From 5, To 8 and Copies 3. Empty
    // lines are skipped, and the first bad one ends the parsing. A range written backwards is
    // accepted here, but FindOrderLine finds no value in it.
    std::vector<TOrderLine> lines;
    for (const QString &raw : memo) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        const qsizetype dash = line.indexOf(QLatin1Char('-'));
        TOrderLine l;
        l.Text = line;
        std::optional<std::int64_t> from, to;
        // Without a semicolon, or with one at the very start, from and to stay unset and the line
        // is refused below.
        if (semicolon > 0) {
            // Only a dash before the semicolon makes a range. "-5;2" has an empty left side and is
            // refused, so a line cannot name a negative value.
            if (dash >= 0 && dash < semicolon) {
                from = WholeNumber(line.left(dash));
                to = WholeNumber(line.mid(dash + 1, semicolon - dash - 1));
            } else {
                from = to = WholeNumber(line.left(semicolon));
            }
        }
        if (!from || !to) {
            if (badLine)
                *badLine = line;
            return std::nullopt;
        }
        l.From = *from;
        l.To = *to;
        // The copies are read leniently, unlike the values: a "#" anywhere means none, and text
        // that is no count from 0 to INT32_MAX means one.
        const QString copies = line.mid(semicolon + 1).trimmed();
        if (copies.contains(QLatin1Char('#')))
            l.Copies = 0;
        else if (const std::optional<std::int64_t> c = WholeNumber(copies); c && *c >= 0 && *c <= INT32_MAX)
            l.Copies = std::int32_t(*c);
        else
            l.Copies = 1;
        lines.push_back(l);
    }
    return lines;
}

// Returns the difference the lines make, not the number of labels: a covered value adds its copies
// less the one label it has anyway. For values 1 to 10 and the line "3-5;4" the cuts are 1, 3, 6
// and 11, and the part from 3 to 5 adds (4 - 1) * 3 = 9, making 19 labels with the 10 values. The
// result is negative when lines take labels away.
std::int64_t CountOrderLabels(const std::vector<TOrderLine> &lines, std::int64_t first, std::int64_t last)
{
    if (last < first)
        return 0;
    // The values where the covering line may change; between two of them
    // every value takes the same copies.
    std::vector<std::int64_t> cuts{first, last + 1};
    for (const TOrderLine &l : lines) {
        if (l.From > first && l.From <= last)
            cuts.push_back(l.From);
        // Testing To against last first also keeps To + 1 from overflowing.
        if (l.To >= first && l.To < last)
            cuts.push_back(l.To + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    // Lines that meet produce the same cut twice. With duplicates gone, each neighbouring pair
    // bounds a stretch with at least one value.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::int64_t n = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        if (const std::optional<std::int32_t> k = FindOrderLine(lines, cuts[i]))
            n += (std::int64_t(*k) - 1) * (cuts[i + 1] - cuts[i]);
    return n;
}

std::optional<std::int32_t> FindOrderLine(const std::vector<TOrderLine> &lines, std::int64_t v)
{
    // Where lines overlap, the first one wins, both for counting and for building the value list.
    for (const TOrderLine &l : lines)
        if (l.From <= v && v <= l.To)
            return l.Copies;
    return std::nullopt;
}

QString CheckOrderRanges(const std::vector<TOrderLine> &lines, std::int64_t first, std::int64_t last)
{
    QString text;
    // One line can add both messages when it sticks out at either end. Empty text means that the
    // lines lie within the run.
    for (const TOrderLine &l : lines) {
        if (l.From < first)
            text += Text(45052) + l.Text + Text(45053);
        if (l.To > last)
            text += Text(45054) + l.Text + Text(45055);
    }
    return text;
}

// Turns the entered texts into a checked plan, or shows an error and returns none. Nothing but the
// plan is changed, so a refusal needs no undoing.
std::optional<TCounterOrderPlan> PlanCounterOrder(std::int32_t printCounter, const TCounterOrderInput &input)
{
    TCounterOrderPlan plan;
    QString bad;
    std::optional<std::vector<TOrderLine>> lines = ParseOrderLines(input.OrderLines, &bad);
    if (!lines) {
        ShowError(Text(45048) + u' ' + bad + u' ' + Text(45049), Text(45050));
        return std::nullopt;
    }
    plan.Lines = std::move(*lines);
    const std::optional<std::int64_t> copies = WholeNumber(input.CopiesText);
    if (!copies || *copies < 1 || *copies > INT32_MAX) {
        FieldIsNoNumber(89703);
        return std::nullopt;
    }
    plan.Copies = std::int32_t(*copies);
    // Added in 64 bits, as a counter already at INT32_MAX would overflow; such a run is refused
    // further down.
    plan.First = std::int64_t(printCounter) + 1;
    // The counter is 32-bit: a count or end beyond it is no number it can reach.
    if (input.UpToValue) {
        const std::optional<std::int64_t> upTo = WholeNumber(input.UpToText);
        if (!upTo || *upTo > INT32_MAX) {
            FieldIsNoNumber(89702);
            return std::nullopt;
        }
        plan.Last = *upTo;
    } else {
        const std::optional<std::int64_t> count = WholeNumber(input.CountText);
        if (!count || *count > INT32_MAX || *count < INT32_MIN) {
            FieldIsNoNumber(89701);
            return std::nullopt;
        }
        // With a counter of 4 and a count of 10 the run goes from 5 to 14. A count of 0 or less
        // puts Last before First, which makes zero values.
        plan.Last = plan.First + *count - 1;
    }
    // The lines name values of the run; one outside it is refused before
    // anything is counted.
    const QString outside = CheckOrderRanges(plan.Lines, plan.First, plan.Last);
    if (!outside.isEmpty()) {
        ShowError(outside, Text(45056));
        return std::nullopt;
    }
    // Each value of the run is one label; a line gives the values it covers
    // its copies in place of that one.
    const std::int64_t values = std::max<std::int64_t>(0, plan.Last - plan.First + 1);
    const std::int64_t labels = values + CountOrderLabels(plan.Lines, plan.First, plan.Last);
    // Lines can take away every label: values 1 to 3 with "1-3;0" leave 3 + (0 - 1) * 3 = 0.
    if (labels < 1) {
        ShowError(Text(99370).arg(printCounter), Text(45050));
        return std::nullopt;
    }
    // The print counter is 32-bit; more labels than it can count are refused.
    if (labels > INT32_MAX / plan.Copies || plan.Last > INT32_MAX) {
        FieldIsNoNumber(input.UpToValue ? 89702 : 89701);
        return std::nullopt;
    }
    plan.Total = plan.Copies * labels;
    return plan;
}

// Writes out the values label by label, by the same rule that gave Total. First 5, Last 7, two
// copies and the line "6;3" give 5, 5, then 6 six times, then 7, 7: ten entries, as planned.
QStringList BuildCounterValueList(const TCounterOrderPlan &plan)
{
    QStringList values;
    std::int64_t v = plan.First;
    // The highest value named by a line; above it a value counts once per copy.
    std::int64_t maxTo = v;
    for (const TOrderLine &l : plan.Lines)
        maxTo = std::max(maxTo, l.To);
    // Values beyond every line always add, so the walk ends.
    while (values.size() < plan.Total) {
        for (std::int32_t c = 0; c < plan.Copies && values.size() < plan.Total; ++c) {
            const std::optional<std::int32_t> k = FindOrderLine(plan.Lines, v);
            const std::int64_t times = k ? *k : 1;
            for (std::int64_t i = 0; i < times && values.size() < plan.Total; ++i)
                values << QString::number(v);
        }
        ++v;
        // Past maxTo a value adds at least one entry for a plan with copies, so Total is reached
        // before this bound. It ends the walk for a plan that has none.
        if (v > maxTo + plan.Total + 1)
            break;
    }
    return values;
}

// ---- what every run puts back ----

namespace {

// The panel's range, its edits, the copies, the plate and material sizes,
// the sheet, the output flags and the window, as they were.
class PanelRestore {
public:
    // Saves the state and disables the main window. The hooks are held by reference, so they must
    // outlive this object.
    explicit PanelRestore(const TSpecialRunHooks &hooks) : m_hooks(hooks)
    {
        TPrintPanel &panel = OutputServices().PanelRef();
        m_range = panel.Range();
        m_start = panel.StartValueText();
        m_last = panel.LastValueText();
        m_copies = ProgramOptions ? ProgramOptions->CopyCount : 1;
        m_sheet = SheetMatrix;
        m_running = PaintFlags.OutputRunning;
        m_jobActive = PaintFlags.OutputJobActive;
        m_printerActive = PaintFlags.PrinterOutputActive;
        m_shownRow = PaintFlags.CurrentTextRow;
        // The sizes are saved only for a job that has objects. The raw pointer serves to recognise
        // that job later and owns nothing.
        if (CurrentJob && CurrentJob->Count() > 0) {
            m_job = CurrentJob.get();
            m_plateWidth = CurrentJob->Plate().Width;
            m_plateXR = CurrentJob->Plate().XR;
            m_materialWidth = CurrentJob->PrinterLayout.MaterialWidth;
            m_materialLength = CurrentJob->PrinterLayout.MaterialLength;
        }
        if (m_hooks.EnableMainWindow)
            m_hooks.EnableMainWindow(false);
    }
    ~PanelRestore()
    {
        TPrintPanel &panel = OutputServices().PanelRef();
        panel.SetRange(m_range);
        panel.SetStartValueText(m_start);
        panel.SetLastValueText(m_last);
        if (ProgramOptions)
            ProgramOptions->CopyCount = m_copies;
        SheetMatrix = m_sheet;
        // The sizes go back only into the job they came from. While another job is current, the
        // saved pointer is compared but not followed.
        if (m_job && CurrentJob.get() == m_job && m_job->Count() > 0) {
            m_job->Plate().Width = m_plateWidth;
            m_job->Plate().XR = m_plateXR;
            m_job->PrinterLayout.MaterialWidth = m_materialWidth;
            m_job->PrinterLayout.MaterialLength = m_materialLength;
        }
        PaintFlags.OutputRunning = m_running;
        PaintFlags.OutputJobActive = m_jobActive;
        PaintFlags.PrinterOutputActive = m_printerActive;
        PaintFlags.CurrentTextRow = m_shownRow;
        OutputServices().Pump();
        if (m_hooks.EnableMainWindow)
            m_hooks.EnableMainWindow(true);
        panel.RepaintTextList();
        if (m_hooks.RefreshPanel)
            m_hooks.RefreshPanel();
    }
    PanelRestore(const PanelRestore &) = delete;
    PanelRestore &operator=(const PanelRestore &) = delete;

private:
    const TSpecialRunHooks &m_hooks;
    PrintRange m_range = PrintRange::All;
    QString m_start, m_last;
    std::int32_t m_copies = 1;
    TMatrixObj m_sheet;
    bool m_running = false, m_jobActive = false, m_printerActive = false;
    std::int32_t m_shownRow = 1;
    TBMJob *m_job = nullptr;
    std::int32_t m_plateWidth = 0, m_plateXR = 0, m_materialWidth = 0, m_materialLength = 0;
};

// The job open before a variable print, with what loading the layouts
// changes: the options a job file sets and the text list's backup.
class JobRestore {
public:
    JobRestore()
    {
        if (ProgramOptions)
            m_options = *ProgramOptions;
        m_saveList = TLSaveList();
    }
    ~JobRestore()
    {
        // Nothing to undo when no layout was loaded: a refused Load has already put back the job
        // and the text list's backup.
        if (!m_loaded)
            return;
        if (m_before)
            CurrentJob = std::move(m_before);
        if (ProgramOptions) {
            // Global counters were written while printing; the rest is the user's.
            TProgramOptionValues after = *ProgramOptions;
            // The cast assigns only the TProgramOptionValues part; whatever else TProgramOption
            // holds is left alone.
            static_cast<TProgramOptionValues &>(*ProgramOptions) = m_options;
            ProgramOptions->GlobalCounters = after.GlobalCounters;
        }
        TLSaveList() = m_saveList;
        // The windows show the options of the job that is back.
        if (CurrentJob && JobFileHooks.OptionsTakenFromJob)
            JobFileHooks.OptionsTakenFromJob(*CurrentJob);
    }
    JobRestore(const JobRestore &) = delete;
    JobRestore &operator=(const JobRestore &) = delete;

    // Loads path as the current job; false when it is refused, with the
    // job open before current again. The new job is current while it
    // loads: loading applies the file's display options to the current job.
    bool Load(const QString &path)
    {
        // Only the job open before the run is set aside. Later loads find m_before filled and
        // simply replace the previous layout. After a refused load that job is current again and
        // m_before is empty, so the next call sets it aside once more.
        if (!m_before)
            m_before = std::move(CurrentJob);
        CurrentJob = std::make_unique<TBMJob>();
        CurrentJob->FileName = path;
        const bool loaded = LoadFromFile(*CurrentJob);
        TLSaveList() = m_saveList;
        if (!loaded) {
            CurrentJob = std::move(m_before);
            return false;
        }
        CurrentJob->Saved = false;
        m_loaded = true;
        return true;
    }

private:
    bool m_loaded = false;
    std::unique_ptr<TBMJob> m_before;
    TProgramOptionValues m_options;
    TTextListGrid m_saveList;
};

// The printers path, its refusals as the dispatcher shows them.
OutputResult PrintOnPrinter()
{
    const OutputPath &path = OutputPaths().PrintJobToPrinter;
    try {
        return path ? path() : PrintJobToPrinter();
    } catch (const ControlLineError &e) {
        ShowError(e.Message());
        return OutputResult::Failed;
    } catch (const FieldCounterError &e) {
        // A cancelled field counter is the user's own choice and shows no message.
        if (!e.Cancelled)
            ShowError(QString::fromUtf8(e.what()));
        return e.Cancelled ? OutputResult::Cancelled : OutputResult::Failed;
    }
}

} // namespace

// ---- variable text-list printing ----

std::vector<TVariableRun> VariablePrintRuns(PrintRange range, int first, int last, int layoutCol, int printerCol)
{
    std::vector<TVariableRun> runs;
    const TTextListGrid &g = TextList();
    auto runOf = [&](int a, int b) {
        TVariableRun run;
        run.First = a;
        run.Last = b;
        run.Layout = g.Cell(layoutCol, a);
        if (printerCol >= 0)
            run.Printer = g.Cell(printerCol, a);
        return run;
    };
    const int rows = g.RowCount() - 1;
    // Each marked row becomes a run of its own, even next to one with the same layout; first and
    // last are not used.
    if (range == PrintRange::Selection) {
        for (int r = 1; r <= rows; ++r)
            if (IsTextListRowMarked(r))
                runs.push_back(runOf(r, r));
        return runs;
    }
    first = std::max(1, first);
    last = std::min(last, rows);
    for (int r = first; r <= last;) {
        int e = FindTextListRunEnd(layoutCol, r);
        if (printerCol >= 0)
            e = std::min(e, FindTextListRunEnd(printerCol, r));
        // At least r + 1, so that the loop moves on, and at most last + 1, so that a run does not
        // reach past the chosen rows.
        e = std::min(std::max(e, r + 1), last + 1);
        runs.push_back(runOf(r, e - 1));
        r = e;
    }
    return runs;
}

// The cell holds a number counted from 1 into the printer table: "2" takes the entry at index 1.
// Empty text comes back when the number, the entry or the printer itself cannot be found, and the
// caller then stays with the job's printer.
QString PrinterOfCell(const QString &cell)
{
    bool ok = false;
    const int n = cell.trimmed().toInt(&ok);
    if (!ok || !ProgramOptions || n < 1 || n > int(ProgramOptions->AutoJobPrinterTab.size()))
        return {};
    const QString name = ProgramOptions->AutoJobPrinterTab[std::size_t(n - 1)].Value.trimmed();
    if (name.isEmpty() || !CurrentPrinterService().PrinterNames().contains(name))
        return {};
    return name;
}

TVariablePrintResult PrintVariableTextList(const TVariablePrintRequest &request, const TSpecialRunHooks &hooks)
{
    TVariablePrintResult result;
    if (!CurrentJob || PaintFlags.OutputRunning)
        return result;
    const int layoutCol = FindLayoutColumn(request.LayoutColumn);
    if (layoutCol < 0) {
        ShowError(Text(89704).arg(request.LayoutColumn), Text(45042));
        return result;
    }
    // -1 stands for printing without a printer column. It decides below how rows are sorted and
    // grouped and whether the printer setup is offered.
    const int printerCol = request.UsePrinterColumn ? FindPrinterColumn() : -1;
    TPrintPanel &panel = OutputServices().PanelRef();
    const PrintRange range = panel.Range();
    int first = 1, last = TextList().RowCount() - 1;
    if (range == PrintRange::Area) {
        const std::optional<std::int64_t> a = WholeNumber(panel.StartValueText());
        const std::optional<std::int64_t> b = WholeNumber(panel.LastValueText());
        if (!a || !b) {
            const QString message = Text(97001);
            const QString field = Text(!a ? 97003 : 97004);
            ShowError(message.contains(QLatin1String("%1")) ? message.arg(field) : message + field, Text(45042));
            return result;
        }
        // Limited in 64 bits before narrowing to int. A start beyond the end is allowed and gives
        // no runs.
        first = int(std::clamp<std::int64_t>(*a, 1, INT32_MAX));
        last = int(std::clamp<std::int64_t>(*b, 0, last));
    }
    // Sorting brings equal layouts together, which makes fewer runs and loads. It reorders the
    // text list itself, and nothing here puts the old order back. An area's row numbers therefore
    // mean positions after the sort. Marked rows are printed in the order they stand.
    if (request.Sort && range != PrintRange::Selection) {
        if (printerCol >= 0)
            SortTextListByTwoColumns(layoutCol, printerCol);
        else
            SortTextListByColumn(layoutCol);
        panel.RepaintTextList();
    }
    // A hook that returns true stops the run. This comes before any state is saved, so there is
    // nothing to put back.
    if (printerCol < 0 && hooks.LabelPrinterSetup && hooks.LabelPrinterSetup())
        return result;
    // Copied now, because the first load replaces the job it is read from.
    const QString printer = CurrentJob->PrinterName;
    const std::vector<TVariableRun> runs = VariablePrintRuns(range, first, last, layoutCol, printerCol);

    // The order of these two matters: jobBack is destroyed first and brings back the original job,
    // and only then does panelBack find it current and restore its plate and material sizes.
    PanelRestore panelBack(hooks);
    JobRestore jobBack;
    PaintFlags.OutputJobActive = true;
    PaintFlags.OutputRunning = true;
    // Emptied here and read after the loop, so the result does not report files or targets of an
    // earlier output.
    OutputState().WrittenFiles.clear();
    OutputState().SentTo.clear();
    BarcodeRefusals().Clear();
    // Stays Done even when no layout could be loaded; such rows show up in Missing.
    result.Result = OutputResult::Done;
    for (const TVariableRun &run : runs) {
        const QString path = VariablePrintJobPath(request.Folder, run.Layout);
        // Checked from left to right, so only an existing file is loaded. A layout that fails is
        // noted and the next run goes on.
        if (path.isEmpty() || !QFileInfo(path).isFile() || !jobBack.Load(path)) {
            result.Missing << run.Layout;
            continue;
        }
        // Taken anew in each pass, since Load has just replaced the object behind CurrentJob.
        TBMJob &job = *CurrentJob;
        // The printer chosen before the run replaces the one from the layout file; a usable entry
        // in the row's printer column goes before both.
        job.PrinterName = printer;
        if (printerCol >= 0)
            if (const QString named = PrinterOfCell(run.Printer); !named.isEmpty())
                job.PrinterName = named;
        UpdateJobOutputArea(job);
        // The run's rows are handed to the output through the panel's range and its two edits,
        // which panelBack resets at the end.
        panel.SetRange(PrintRange::Area);
        panel.SetStartValueText(QString::number(run.First));
        panel.SetLastValueText(QString::number(run.Last));
        OutputServices().Pump();
        PaintFlags.PrinterOutputActive = true;
        OutputResult printed = PrintOnPrinter();
        // The control print repeats the same rows once the first print is done. Its result
        // replaces the first one, so a failed control print ends the loop too.
        if (printed == OutputResult::Done && ProgramOptions && ProgramOptions->UseControlPrint) {
            OutputState().ControlPrintRun = true;
            printed = PrintOnPrinter();
            OutputState().ControlPrintRun = false;
        }
        PaintFlags.PrinterOutputActive = false;
        // The failed run is not listed in Printed, while the runs before it stay there.
        if (printed != OutputResult::Done) {
            result.Result = printed;
            break;
        }
        result.Printed.push_back(run);
    }
    result.Written = OutputState().WrittenFiles;
    result.SentTo = OutputState().SentTo;
    return result;
}

// ---- counter printing ----

OutputResult PrintWithOrder(const TCounterOrderInput &input, const TSpecialRunHooks &hooks)
{
    if (!CurrentJob || PaintFlags.OutputRunning)
        return OutputResult::Cancelled;
    // The plan continues from the job's own count of printed labels. PlanCounterOrder has already
    // shown the reason when there is none.
    const std::optional<TCounterOrderPlan> plan = PlanCounterOrder(CurrentJob->PrintedCount, input);
    if (!plan)
        return OutputResult::Cancelled;
    if (ProgramOptions && ProgramOptions->ShowPrinterSettings && hooks.PrinterSetup && hooks.PrinterSetup())
        return OutputResult::Cancelled;
    const QStringList values = BuildCounterValueList(*plan);
    if (values.isEmpty())
        return OutputResult::Cancelled;

    PanelRestore panelBack(hooks);
    // Clears the marks of the objects from index 1 on; PanelRestore does not keep them, so they
    // stay cleared after the run.
    for (int i = 1; i < CurrentJob->Count(); ++i)
        CurrentJob->Items(i).Marked = 0;
    // Resets the counter state to its defaults instead of to saved values. It is declared before
    // the state is set, so it also covers the return below when no copies are given.
    struct CounterBack {
        ~CounterBack()
        {
            CounterPrintState() = TCounterPrintState();
            PaintFlags.CounterValueListActive = false;
            FieldContext().CounterValueList.clear();
            OutputState().OutputCancelled = false;
        }
    } counterBack;
    FieldContext().CounterValueList = values;
    PaintFlags.CounterValueListActive = true;
    TCounterPrintState &state = CounterPrintState();
    state.Active = true;
    state.Total = std::int32_t(values.size());
    // Fits an int, because the plan has refused a Last beyond 32 bits.
    state.LastValue = values.back().toInt();
    // The copies the print spreads the values over the text list with. A
    // global counter counts by the values themselves (one a value, or one
    // a copy where it counts copies), not by these.
    const std::optional<std::int32_t> copies = CounterPrintCopies();
    if (!copies)
        return OutputResult::Cancelled;
    if (ProgramOptions)
        ProgramOptions->CopyCount = *copies;
    // The labels' print side, as the print command's run (PDF runs choose their sides themselves).
    Keep<bool> printSide(SheetRunState().PdfPrintSide);
    if (CurrentJob->OutputMode != OutputMode::Pdf)
        SheetRunState().PdfPrintSide = true;
    // The output runs to its end before the local objects are destroyed, so it sees the value
    // list, the copies and the counter state set above.
    return OutputJob(true);
}

// ---- variable page size ----

std::int32_t RowTextExtent(int row)
{
    if (!CurrentJob)
        return 0;
    PaintFlags.CurrentTextRow = row;
    OutputState().PresentSignNo = row;
    TPaintContext &c = PaintContext();
    // The bounds start inverted, left at 1000000 and right at 0. If no text is painted they stay
    // so, and the test below returns 0.
    c.PaintTextBounds = {1000000, 1000000, 0, 0};
    TEngrave().PaintJobOnCanvas(NullCanvas());
    const std::int32_t right = c.PaintTextBounds[2];
    return right > 0 && c.PaintTextBounds[0] <= right ? right : 0;
}

TVariablePageResult PrintWithVariablePageSize(const TSpecialRunHooks &hooks)
{
    TVariablePageResult result;
    if (!CurrentJob || CurrentJob->Count() == 0 || PaintFlags.OutputRunning)
        return result;
    TPrintPanel &panel = OutputServices().PanelRef();
    const PrintRange range = panel.Range();
    const int rows = TextListRecordCount();
    // The rows are collected before anything changes, as the loop overwrites the panel's range for
    // each row it prints.
    std::vector<int> wanted;
    if (range == PrintRange::Selection) {
        for (int r = 1; r <= rows; ++r)
            if (IsTextListRowMarked(r))
                wanted.push_back(r);
    } else {
        int first = 1, last = rows;
        if (range == PrintRange::Area || range == PrintRange::Pages) {
            const std::optional<std::int64_t> a = WholeNumber(panel.StartValueText());
            const std::optional<std::int64_t> b = WholeNumber(panel.LastValueText());
            if (!a || !b) {
                const QString message = Text(97001);
                const QString field = Text(!a ? 97003 : 97004);
                ShowError(message.contains(QLatin1String("%1")) ? message.arg(field) : message + field);
                return result;
            }
            // The start is raised to 1 and the end limited to the last record; a start after the
            // end leaves wanted empty.
            first = int(std::clamp<std::int64_t>(*a, 1, INT32_MAX));
            last = int(std::clamp<std::int64_t>(*b, 0, rows));
        }
        for (int r = first; r <= last; ++r)
            wanted.push_back(r);
    }

    PanelRestore back(hooks);
    TBMJob &job = *CurrentJob;
    // Takes the two values when it is built and writes them back on every exit, as the loop
    // changes both.
    struct DataBack {
        bool createPrintData = ProgramOptions ? ProgramOptions->CreatePrintData : false;
        std::uint8_t numberingCheck = OutputState().PdfNumberingCheck;
        ~DataBack()
        {
            if (ProgramOptions)
                ProgramOptions->CreatePrintData = createPrintData;
            OutputState().PdfNumberingCheck = numberingCheck;
        }
    } dataBack;
    // Each row is an output of its own: the PDF printer's file of a row
    // must not be replaced by the next row's.
    struct Forget {
        Forget() { EarlierOutputFiles().clear(); }
        ~Forget() { EarlierOutputFiles().clear(); }
    } forget;
    // Read once before the first output, so that the pages get the same margins whatever the
    // outputs do to the sheet.
    const std::int32_t margins = SheetMatrix.LeftBorder + SheetMatrix.RightBorder;
    // Counts rows with text rather than printed pages, so a failed output does not also bring the
    // warning about missing text.
    int withText = 0;
    // Measuring a row's texts looks its line up: each text's quantities are
    // read once for all rows (every refill gives them the same ones).
    TSheetTextRun texts;
    for (int r : wanted) {
        // Points and texts are set up again for each row, as measuring and printing the previous
        // one worked on the same job.
        job.ClearAllPoints();
        ApplyTextListToJob(job, 1, rows, 0);
        const std::int32_t extent = RowTextExtent(r);
        OutputServices().Pump();
        if (extent <= 0)
            continue;
        ++withText;
        // The material takes the margins in addition, the plate does not. With an extent of 400,
        // margins of 30 and XL at 10, the material is 430 wide, the plate 400, and XR is 410.
        job.PrinterLayout.MaterialWidth = extent + margins;
        job.Plate().Width = extent;
        job.Plate().XR = job.Plate().XL + extent;
        // The area is narrowed to this single row, so that the output makes just the page that was
        // measured.
        panel.SetRange(PrintRange::Area);
        panel.SetStartValueText(QString::number(r));
        panel.SetLastValueText(QString::number(r));
        if (ProgramOptions)
            ProgramOptions->CreatePrintData = true;
        const OutputResult done = OutputJob(false);
        result.Result = done;
        // The output has told why it stopped; the next rows would only say it again.
        if (done != OutputResult::Done)
            break;
        ++result.Printed;
        result.Written << OutputState().WrittenFiles;
        result.SentTo << OutputState().SentTo;
        // Collects the files of the rows so far, so that the next output knows them as earlier
        // ones.
        EarlierOutputFiles() << OutputState().WrittenFiles;
        // The next row's PDF files follow these instead of replacing them.
        if (job.OutputMode == OutputMode::Pdf) {
            // The highest number at the end of a file name leads to the next: "label - 7.pdf"
            // makes the following row start at 8. Without such a name the numbering is left as it
            // is.
            std::int32_t highest = 0;
            static const QRegularExpression number(QStringLiteral(" - (\\d+)\\.pdf$"));
            for (const QString &file : OutputState().WrittenFiles)
                if (const QRegularExpressionMatch m = number.match(file); m.hasMatch())
                    highest = std::max(highest, m.captured(1).toInt());
            if (highest > 0) {
                OutputState().PdfNumberingCheck = 0;
                OutputState().PdfOutputNumber = highest + 1;
            }
        }
    }
    // Sets the job's points and texts up once more after the last row, also when the loop was left
    // early. The sizes follow when back is destroyed.
    job.ClearAllPoints();
    ApplyTextListToJob(job, 1, rows, 0);
    // A page is as wide as its row's text: without text there is no page.
    if (withText == 0)
        ShowWarning(Text(27706), Text(27702));
    return result;
}

} // namespace lx
