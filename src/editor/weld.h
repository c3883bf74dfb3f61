#pragma once
// Weld: marked outlines whose areas overlap become one outline each (their
// union), so the tool does not cut where they touch.
namespace lx {

class TBMJob;
class ProgressReporter;

// On the marked objects of job: deletes the marked data headers, then
// replaces each group of overlapping outlines (polylines, circles,
// characters, rectangles) by one polyline where its first member was.
// Characters whose header went and that stay apart become polylines.
// Advances the progress once per merge. True when anything besides
// headers was marked.
bool WeldMarkedObjects(TBMJob &job, ProgressReporter &progress);

// The Weld command on CurrentJob: one undo step that brings back the
// objects and headers and removes the result.
bool WeldSelectedObjects();

} // namespace lx
