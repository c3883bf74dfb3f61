#pragma once
// An HPGL plot file (".plt") read into the point list of one drawing
// object, for variable graphic fields: the plot is fitted into the
// object's bounds. The reader knows the commands that carry geometry
// (PA, PR, PU, PD and the three-coordinate move ZM), passes over the
// parameters of every other command and draws nothing for arcs.
#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace lx {

class TBMObject;

// A parameter that should be a number but is none.
class HpglFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// IMPORT SCALEVARGRAFIKIMPORT and IMPORT SCALEVARGRAFIKMAX.
struct THpglFitOptions {
    bool Fit = true;                   // scale the plot into the object's bounds
    bool FitAxesIndependently = false; // both axes to the full bounds instead of keeping the proportions
};

// The longest plot file read.
inline constexpr qint64 PlotFileMaxBytes = qint64(64) << 20;

// False when the file does not exist, is no regular file (a pipe or a
// device, never opened) or is longer than PlotFileMaxBytes (never read):
// the object is unchanged. Otherwise
// the object becomes a polyline (group 0) whose points are the plot, moved
// to the top-left corner of its bounds and fitted into them, with the
// anchor in the middle of the bounds; true also for a file without HPGL.
// Throws HpglFormatError for a damaged plot; the object is then unchanged.
bool ImportHPGL(TBMObject &object, const QString &fileName, const THpglFitOptions &options = {});

// The same for the bytes of a plot.
void ImportHPGLData(TBMObject &object, const QByteArray &plot, const THpglFitOptions &options = {});

} // namespace lx
