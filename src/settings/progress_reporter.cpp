/*
 * Holds one program-wide pointer without taking ownership; null stands for the static quiet
 * reporter, so callers get a usable reference either way.
 */
#include "settings/progress_reporter.h"

namespace lx {

namespace {

QuietProgressReporter gQuiet;
ProgressReporter *gCurrent = nullptr;

} // namespace

ProgressReporter &CurrentProgress()
{
    return gCurrent ? *gCurrent : gQuiet;
}

ProgressReporter *SetProgressReporter(ProgressReporter *reporter)
{
    ProgressReporter *previous = gCurrent;
    gCurrent = reporter;
    return previous;
}

} // namespace lx
