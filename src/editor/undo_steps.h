#pragma once
// Commands that make new objects in one undo step with changes to existing
// ones: after SaveUndo, each new object is recorded in the same step, so
// the undo removes it again.
namespace lx {

class TBMObject;

// Adds a copy of o, as made in the newest undo step, to UndoJob.
void RecordCreatedInUndoStep(TBMObject &o);

} // namespace lx
