/*
 * Saves and gives back the state a machine send changes, turns the job into path objects and runs
 * the page loop of driver machines. RunDriverPages changes SheetMatrix, PaintFlags and the
 * composer's pass hook without restoring them, so a MachineSendScope has to stand around the call.
 * When the composer runs the hook for a page, OutputPathsFrom rebuilds the point lists first and
 * then reads the paths of the copies. Those go to the driver's passes, between its head and tail
 * steps.
 */
#include "machines/machine_send_scope.h"

#include "editor/group_operations.h"
#include "i18n/language_text_store.h"
#include "machines/machine_output_writer.h"
#include "machines/machine_send.h"
#include "machines/split_plate.h"
#include "model/bm_job.h"
#include "output/output_dispatcher.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/notifier.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"

namespace lx {

// The scope keeps only a reference to the job, so the job must outlive it.
MachineSendScope::MachineSendScope(TBMJob &job)
    : m_job(job), m_running(PaintFlags.OutputRunning.Load()), m_machine(PaintFlags.MachineOutputActive),
      m_passes(SheetComposerHooks().MachinePasses), m_matrix(SheetMatrix)
{
}

MachineSendScope::~MachineSendScope()
{
    // The hook left by RunDriverPages captures that function's locals by reference, so it must be
    // gone before a sheet is composed again.
    SheetComposerHooks().MachinePasses = m_passes;
    // The split's parts and colours go before anything else is deleted.
    if (split)
        split->Restore();
    if (m_job.Count() > 0) {
        RemoveGeneratedObjects(SheetMatrix);
        DeleteFlaggedObjects(m_job);
        // The turn comes after the generated and flagged objects are removed, so it works only on
        // what remains in the job.
        if (turned)
            TurnJobBack(m_job);
    }
    PaintFlags.MachineOutputActive = m_machine;
    PaintFlags.OutputRunning = m_running;
    // Only the page range and the object count go back; other fields of SheetMatrix keep what the
    // send gave them.
    SheetMatrix.FirstCopy = m_matrix.FirstCopy;
    SheetMatrix.LastCopy = m_matrix.LastCopy;
    SheetMatrix.ObjectCount = m_matrix.ObjectCount;
    if (PainterHooks.RepaintSurface)
        PainterHooks.RepaintSurface();
}

void PaintJobPointLists()
{
    TPaintContext &c = PaintContext();
    TPaintCanvas *const canvas = c.PaintCanvas;
    c.PaintCanvas = &NullCanvas();
    MachinePainter().PaintJob();
    c.PaintCanvas = canvas;
}

// Index 0 is never read, even when fromIndex is 0 or negative. With the item count from before the
// copies as fromIndex, only the copies are read: 5 items take indices 0 to 4, so a start at 5
// skips them.
std::vector<MachinePathObject> OutputPathsFrom(TBMJob &job, int fromIndex, const MachinePathContext &context,
                                               const std::function<bool(const TBMObject &)> &filter)
{
    PaintJobPointLists();
    std::vector<MachinePathObject> paths;
    for (int i = std::max(1, fromIndex); i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!ObjectInOutput(o) || (filter && !filter(o)))
            continue;
        std::vector<MachinePathObject> one = MachinePathsOfObjects(job, i, i, context, [](int) {
            ShowMessage({LanguagePropertyDialog().GetText(214), LanguagePropertyDialog().GetText(51),
                         MessageIcon::Error, MessageButton::Ok});
        });
        for (MachinePathObject &p : one)
            paths.push_back(std::move(p));
    }
    return paths;
}

MachinePathContext SendPathContext(const MachineSendSettings &s, const TBMJob &job, const TMatrixObj &m)
{
    MachinePathContext context;
    context.Orientation = job.SendOrientation;
    context.SheetWidth = m.SheetWidth;
    context.SheetHeight = m.SheetLength;
    context.BarcodesAsPaths = s.BarcodesAsPaths;
    context.PicturesAsRaster = s.PicturesAsRaster;
    context.BarcodeEngraveMode = s.BarcodeEngraveMode;
    context.RasterLines = s.RasterLines;
    return context;
}

OutputResult RunDriverPages(const MachineSendSettings &s, TBMJob &job, std::int32_t totalCopies,
                            MachineSendState &state, MachineOutputWriter &out, const DriverPageSteps &steps)
{
    TMatrixObj &m = SheetMatrix;
    const auto fail = [](int text, const QString &error) {
        ShowMessage({LanguagePropertyDialog().GetText(text) + QStringLiteral("\n") + error,
                     LanguagePropertyDialog().GetText(51), MessageIcon::Error, MessageButton::Ok});
        return OutputResult::Failed;
    };
    QString error;
    if (!out.open(&error))
        return fail(221, error);
    PaintFlags.MachineOutputActive = true;
    state.MachineOutputActive = true;
    const TPoint origin = OriginForStartPoint(job.Plate().EngraveParams.START, {job.XOrigin, job.YOrigin},
                                              m.SheetWidth, m.SheetLength);
    state.OriginX = origin.X;
    state.OriginY = origin.Y;

    // The product is made in 64 bits so that two large counts cannot overflow. A negative count
    // becomes 0, which ends the send as cancelled before a page is composed.
    const std::int64_t perPage = std::int64_t(std::max(0, m.CopiesAcross)) * std::max(0, m.CopiesDown);
    if (perPage <= 0 || totalCopies <= 0)
        return OutputResult::Cancelled;
    // Rounds up: 25 labels at 12 a page give (25 + 11) / 12 = 3 pages. The copies run 1 to 12, 13
    // to 24, then 25 to 25, as totalCopies caps the last range.
    const int pages = int((totalCopies + perPage - 1) / perPage);
    m.FirstCopy = 1;
    m.LastCopy = std::int32_t(std::min<std::int64_t>(perPage, totalCopies));
    const MachinePathContext context = SendPathContext(s, job, m);
    MachineSendHooks &hooks = MachineSendHooksRef();
    for (int page = 1; page <= pages; ++page) {
        // The file holds one page at a time, so tail has to deliver it before the next round
        // empties it.
        if (!out.truncate(&error))
            return fail(221, error);
        OutputServices().Pump();
        steps.head(page);
        m.ObjectCount = job.Count();
        // The composer hands the page's copies to the passes and removes them again.
        SheetComposerHooks().MachinePasses = [&] {
            steps.passes(OutputPathsFrom(job, SheetMatrix.ObjectCount, context));
        };
        if (BuildPageCopies(m) == OutputResult::Cancelled)
            return OutputResult::Cancelled;
        // FirstCopy moves on even after the last page, so the sum is made in 64 bits and capped.
        m.FirstCopy = std::int32_t(std::min<std::int64_t>(std::int64_t(m.FirstCopy) + perPage, INT32_MAX));
        m.LastCopy = std::int32_t(std::min<std::int64_t>(std::int64_t(m.FirstCopy) + perPage - 1, totalCopies));
        const OutputResult done = steps.tail(page, pages);
        if (done != OutputResult::Done)
            return done;
        state.MachineX = state.MachineY = state.LastMachineX = state.LastMachineY = 0;
        if (hooks.PageDone)
            hooks.PageDone(page, pages);
        // Asked after PageDone, so a cancel made there counts, though the finished page has
        // already gone through tail.
        if (OutputState().OutputCancelled)
            return OutputResult::Cancelled;
    }
    return OutputResult::Done;
}

} // namespace lx
