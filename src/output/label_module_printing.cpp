// Module printing and control-line printing of the printers mode: the text
// list is printed block by block through the printer path, with the print
// panel's range edits set to each block.
#include "output/output_dispatcher.h"

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/control_lines.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

namespace lx {

namespace {

QString Text(int number)
{
    return LanguagePropertyDialog().GetText(number);
}

// The printer path is given no rows as arguments; they reach it through the panel's range edits.
// The panel is left on Area with these two numbers, so a caller needs a PanelRestore in place and
// must read the user's own range before its first call.
OutputResult PrintRangeOnce(int first, int last)
{
    TPrintPanel &panel = OutputServices().PanelRef();
    panel.SetStartValueText(QString::number(first));
    panel.SetLastValueText(QString::number(last));
    panel.SetRange(PrintRange::Area);
    OutputServices().Pump();
    PaintFlags.PrinterOutputActive = true;
    OutputResult result = OutputResult::Failed;
    try {
        result = RunOutputPath(OutputPaths().PrintJobToPrinter);
    } catch (...) {
        // The flag comes down on a throw as well, and the exception then goes on to the caller.
        PaintFlags.PrinterOutputActive = false;
        throw;
    }
    PaintFlags.PrinterOutputActive = false;
    return result;
}

// What the print panel shows and the material width, put back on every
// way out of a module or control-line print.
class PanelRestore {
public:
    PanelRestore()
        : m_panel(OutputServices().PanelRef()), m_start(m_panel.StartValueText()), m_last(m_panel.LastValueText()),
          m_range(m_panel.Range()), m_width(CurrentJob->PrinterLayout.MaterialWidth)
    {
    }
    ~PanelRestore()
    {
        // Runs on a throw too, so callers need no cleanup of their own for the panel, the width or
        // the module flag.
        OutputState().ModulePrintActive = false;
        m_panel.SetStartValueText(m_start);
        m_panel.SetLastValueText(m_last);
        m_panel.SetRange(m_range);
        // The job may be gone by the time the guard ends; the panel is still put back then.
        if (CurrentJob)
            CurrentJob->PrinterLayout.MaterialWidth = m_width;
        m_panel.RepaintTextList();
    }
    // A copy would put the panel and the width back a second time, at its own end.
    PanelRestore(const PanelRestore &) = delete;
    PanelRestore &operator=(const PanelRestore &) = delete;

    std::int32_t MaterialWidth() const { return m_width; }

private:
    // Declared first because members are initialised in this order and the ones below read their
    // values through it.
    TPrintPanel &m_panel;
    QString m_start;
    QString m_last;
    PrintRange m_range;
    std::int32_t m_width;
};

// Reads every label end and block length once, so that a number that does
// not convert stops the print before anything is printed.
void CheckModuleBlocks(std::int32_t materialWidth)
{
    // Walks the blocks just as PrintLabelModules does: with label ends in rows 6 and 9, the blocks
    // start at rows 2 and 7, and the next search starts at row 10. A result of 0 or less ends the
    // walk. The sums are thrown away; only a conversion failure matters here.
    int start = 2;
    int end = ParseLabelEndLine(start);
    while (end > 0) {
        SumModuleLabelLength(start, end, materialWidth);
        start = end + 1;
        end = ParseLabelEndLine(start);
    }
}

// Combines the results of the single prints: Done when every print was
// done and there was at least one.
class PrintTally {
public:
    // False when the walk must stop.
    bool Add(OutputResult result)
    {
        // Set for a failed print as well, so that Result gives Cancelled only when nothing was
        // tried.
        m_printed = true;
        // The first result other than Done is kept; later ones do not replace it.
        if (result != OutputResult::Done && m_result == OutputResult::Done)
            m_result = result;
        return result == OutputResult::Done;
    }
    OutputResult Result() const { return m_printed ? m_result : OutputResult::Cancelled; }

private:
    bool m_printed = false;
    OutputResult m_result = OutputResult::Done;
};

// Blanks around the number are accepted, so " 7 " gives 7. An empty text, "7a" or a number too
// large for an int gives the fallback.
std::int32_t NumberOr(const QString &text, std::int32_t fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

OutputResult PrintLabelModules()
{
    // Walks the list block by block, each block being the rows up to its label end line. All
    // prints every block with its copies, pauses and cuts; Selection prints the blocks marked with
    // a star in column 0; Area prints the blocks whose numbers follow one another from the start
    // value to the last value. A range that matches no block gives Cancelled.
    TOutputState &state = OutputState();
    TPrintPanel &panel = OutputServices().PanelRef();
    TPrinterLayout &layout = CurrentJob->PrinterLayout;
    PanelRestore restore;
    const std::int32_t savedWidth = restore.MaterialWidth();

    // Runs after the restore is set up, so a throw here still leaves the panel as it was.
    CheckModuleBlocks(savedWidth);
    // 1.
    state.ModuleLabelNumber = 1;
    TLabelEndState &labelEnd = LabelEndState();
    labelEnd.Copies = 1;
    labelEnd.MarkerText.clear();
    labelEnd.CutFlag = false;
    labelEnd.MarkerSize = 2;

    // 2.
    PrintTally tally;
    // Read before the first block, because PrintRangeOnce switches the panel to Area.
    const PrintRange range = panel.Range();
    state.ModulePrintActive = true;
    auto printBlock = [&](int start, int end) {
        // The strip holds the block's labels (rows start to end - 1).
        SheetRunState().ModuleRunStart = start;
        SheetRunState().ModuleRunEnd = end;
        // The width is the block's own length only while it prints. Each sum starts from the saved
        // width, never from the width of the block before.
        layout.MaterialWidth = SumModuleLabelLength(start, end, savedWidth);
        const OutputResult result = PrintRangeOnce(start, end - 1);
        layout.MaterialWidth = savedWidth;
        return tally.Add(result);
    };
    int start = 2;
    int end = ParseLabelEndLine(start);
    if (range == PrintRange::All) {
        state.LastModuleLabel = false;
        bool go = true;
        while (go && end > 0) {
            // Taken for this block before its first print, so all its copies run under the same
            // three settings even if labelEnd changes meanwhile.
            const std::int32_t copies = labelEnd.Copies;
            const bool pause = labelEnd.PauseFlag;
            const bool cut = labelEnd.CutFlag;
            for (std::int32_t copy = 0; go && copy < copies; ++copy) {
                go = printBlock(start, end);
                if (!go)
                    break;
                // Comes after every copy that was printed, the last one included, and before the
                // cut.
                if (pause)
                    ShowMessage({cut ? Text(45010) : Text(45012), cut ? Text(45011) : Text(45013),
                                 MessageIcon::Information, MessageButton::Ok});
                if (cut) {
                    OutputServices().Pump();
                    ShowMessage({Text(45014), Text(45015), MessageIcon::Information, MessageButton::Ok});
                    // A cut that did not reach the printer ends the run.
                    go = tally.Add(ExecutePrinterControlLine(QStringLiteral("cutlabel")) ? OutputResult::Done
                                                                                          : OutputResult::Failed);
                }
            }
            // Back to one copy before the next label end line is parsed, so a count does not carry
            // over to the next block.
            labelEnd.Copies = 1;
            ++state.ModuleLabelNumber;
            start = end + 1;
            end = ParseLabelEndLine(start);
        }
    } else if (range == PrintRange::Selection) {
        bool go = true;
        while (go && end > 0) {
            if (TextList().Cell(0, start).contains(QLatin1Char('*')))
                go = printBlock(start, end);
            ++state.ModuleLabelNumber;
            start = end + 1;
            end = ParseLabelEndLine(start);
        }
    } else if (range == PrintRange::Area) {
        // Both edits are read before the walk, since printBlock overwrites them. Texts that are no
        // numbers give 0.
        std::int32_t wanted = NumberOr(panel.StartValueText(), 0);
        const std::int32_t last = NumberOr(panel.LastValueText(), 0);
        bool go = true;
        while (go && end > 0 && wanted <= last) {
            // The fallback wanted - 1 can never equal wanted, so a block without a number is
            // passed over. For 3 to 5, the walk looks for 3, then 4, then 5, in list order; a
            // block numbered 4 that stands before block 3 is not printed.
            if (NumberOr(TextList().Cell(0, start), wanted - 1) == wanted) {
                state.LastModuleLabel = wanted == last;
                go = printBlock(start, end);
                ++wanted;
            }
            ++state.ModuleLabelNumber;
            start = end + 1;
            end = ParseLabelEndLine(start);
        }
    }
    // 3. (the restore)
    return tally.Result();
}

// Cuts the list into sections that each end at a control line row, and prints them one after the
// other. The first result other than Done stops the walk and becomes the result.
OutputResult PrintControlLineSections()
{
    TPrintPanel &panel = OutputServices().PanelRef();
    PanelRestore restore;
    const int lastRow = TextListRecordCount();
    PrintTally tally;
    const PrintRange range = panel.Range();
    if (range == PrintRange::All) {
        int first = 1;
        int end = FindNextControlLineRow(first);
        while (first <= lastRow) {
            if (!tally.Add(PrintRangeOnce(first, end)))
                break;
            // The control line is carried out only after its section was printed, so a failed
            // section never triggers it.
            if (!tally.Add(ExecutePrinterControlLine(GetRowControlLine(end)) ? OutputResult::Done : OutputResult::Failed))
                break;
            first = end + 1;
            end = FindNextControlLineRow(first);
        }
    } else if (range == PrintRange::Area) {
        // A start that is no number means row 1. A last value that is no number becomes 0, which
        // no section can reach, so nothing is printed and the result is Cancelled.
        int first = NumberOr(panel.StartValueText(), 1);
        const int last = NumberOr(panel.LastValueText(), 0);
        int end = FindNextControlLineRow(first);
        // Past the list's end there is no next section.
        while (first <= lastRow && end <= last && end >= first) {
            if (!tally.Add(PrintRangeOnce(first, end)))
                break;
            first = end + 1;
            end = FindNextControlLineRow(first);
        }
    }
    return tally.Result();
}

} // namespace lx
