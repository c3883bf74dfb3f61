#pragma once
// What every machine send changes in the program and gives back on every
// way out, and the point lists of the job's objects as the sends read them.
#include <cstdint>
#include <functional>
#include <vector>

#include "machines/machine_job_paths.h"
#include "model/sheet_matrix.h"
#include "output/output_services.h"

namespace lx {

class MachineOutputWriter;
class SplitPlate;
class TBMJob;
struct MachineSendSettings;

// Output flags, the composer's page range and hooks, and the job: generated
// copies and temporary objects removed, a turned job turned back, the split
// plate restored, the drawing surface repainted.
class MachineSendScope {
public:
    explicit MachineSendScope(TBMJob &job);
    ~MachineSendScope();
    MachineSendScope(const MachineSendScope &) = delete;
    MachineSendScope &operator=(const MachineSendScope &) = delete;

    bool turned = false;
    SplitPlate *split = nullptr;

private:
    TBMJob &m_job;
    bool m_running;
    bool m_machine;
    std::function<void()> m_passes;
    TMatrixObj m_matrix;
};

// Rebuilds the point lists of every object of the job on the reference
// device (no drawing).
void PaintJobPointLists();

// The path objects of the job's objects from fromIndex on that take part in
// the output (and pass filter, when given), their points built first. An
// object kind without paths is reported once each (text 214).
std::vector<MachinePathObject> OutputPathsFrom(TBMJob &job, int fromIndex, const MachinePathContext &context,
                                               const std::function<bool(const TBMObject &)> &filter = {});

// The path transform of a send: the job's output orientation on the
// composer's sheet and the settings' barcode and picture choices.
MachinePathContext SendPathContext(const MachineSendSettings &settings, const TBMJob &job, const TMatrixObj &m);

// A point of a path object on the machine: the send's origin added, the
// Y offset of its step taken off when the plate goes out in steps.
inline void MachinePoint(const MachineSendState &state, const MachinePathObject &o, const TPolyPoint &p,
                         std::int64_t &x, std::int64_t &y)
{
    x = std::int64_t(p.X) + state.OriginX;
    y = std::int64_t(p.Y) + state.OriginY;
    if (state.PagedOutput && o.Page >= 0 && std::size_t(o.Page) < state.PageYOffsets.size())
        y -= state.PageYOffsets[std::size_t(o.Page)];
}

// The page loop of the machines with drivers of their own: the output file
// opened, the origin set by the start point, then per sheet page the file
// emptied, head(page) written, the composer's copies handed to passes,
// tail(page, pages) written, delivered and checked. Anything but Done from
// a step, a failed write or a cancel ends the send with that result.
struct DriverPageSteps {
    std::function<void(int page)> head;
    std::function<void(const std::vector<MachinePathObject> &paths)> passes;
    std::function<OutputResult(int page, int pages)> tail;
};
OutputResult RunDriverPages(const MachineSendSettings &settings, TBMJob &job, std::int32_t totalCopies,
                            MachineSendState &state, MachineOutputWriter &out, const DriverPageSteps &steps);

} // namespace lx
