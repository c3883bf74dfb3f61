#pragma once
// Commands that make new objects in one undo step with changes to existing
// ones: after SaveUndo, each new object is recorded in the same step, so
// the undo removes it again.
namespace lx {

class TBMObject;

// Adds a copy of o, as made in the newest undo step, to UndoJob.
void RecordCreatedInUndoStep(TBMObject &o);
// Objects recorded as made in the newest step that are gone from CurrentJob
// again before the step ended (a later stage of the same command took them
// in): the undo has nothing of them to take away or to bring back.
void ForgetGoneFromUndoStep();

// A command that makes objects as one undo step. Before it: every object
// of the job counts as one that existed before the step (an object made
// by an earlier command that saved no step must not be taken for one made
// in this one), and the marked objects are saved. After it: the objects it
// made are recorded as made in the step, so the undo removes them again.
void BeginStepMakingObjects();
void EndStepMakingObjects();

} // namespace lx
