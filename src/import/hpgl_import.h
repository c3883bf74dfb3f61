#pragma once
// A plot file in HPGL read into drawing objects at its own coordinates:
// polylines for the pen-down moves, circles for CI, text groups for labels.
// The reader knows a small set of commands and passes over the numbers of
// every other one. Plotter y runs up, model y down: (x, y) becomes
// (x * F, -(y * F)).
#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/bm_object.h"

namespace lx {

class ProgressReporter;

struct THpglImportSettings {
    double UnitFactor = 2.54;       // model units per plotter unit (Other HPGLFactor / 1000)
    std::int32_t Rotation = 0;      // of the polylines, tenths of a degree
    TColor Color = 0;               // of the polylines (COLOR SUBSTRATE); ZM moves draw red
    std::int32_t FirstGroup = 1;    // the job's next free group number, for the labels
};

struct THpglImport {
    bool Started = false;   // the data had a start (an "I")
    bool Cancelled = false; // the progress window's Cancel stopped the reading
    std::vector<std::unique_ptr<TBMObject>> Objects; // every one marked
    std::vector<std::int32_t> TextGroups;            // the label groups, for their layout
};

// Reads the whole plot. Each object starts as a copy of defaults. A number
// that does not convert throws ImportFileError (BadNumber, with the byte
// offset); nothing is returned then. Polylines that get no point are left
// out. The progress (range: the data's size) is polled between commands.
THpglImport ReadHpglPlot(const QByteArray &plot, const TBMObject &defaults, const THpglImportSettings &settings,
                         ProgressReporter *progress = nullptr);

} // namespace lx
