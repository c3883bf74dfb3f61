/*
 * Marks objects as made within the newest undo step, so that TMarkObj::Undo deletes them instead
 * of restoring them. BeginStepMakingObjects clears the change kinds and saves the marked objects
 * as generation 1; EndStepMakingObjects then records the objects that carry a change kind. These
 * records join generation 1, so SaveUndo has to run first or they would land in the step before.
 */
#include "editor/undo_steps.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"

namespace lx {

void RecordCreatedInUndoStep(TBMObject &o)
{
    if (!UndoJob)
        return;
    if (o.ObjectID == 0)
        o.ObjectID = NextUndoObjectId();
    auto copy = std::make_unique<TBMObject>();
    // Kind and id are enough: Undo finds the object by its id and deletes it without reading a
    // shape from the copy.
    copy->Kind = o.Kind;
    copy->ObjectID = o.ObjectID;
    copy->UndoGeneration = 1;
    copy->UndoChange = 1; // made in the step: the undo deletes it
    o.UndoChange = 0;     // a later step treats it as existing
    UndoJob->AddObject(std::move(copy));
    if (EditorHooks.SetUndoEnabled)
        EditorHooks.SetUndoEnabled(true);
}

void ForgetGoneFromUndoStep()
{
    if (!UndoJob || !CurrentJob)
        return;
    std::unordered_set<std::int32_t> present;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        present.insert(CurrentJob->Items(i).ObjectID);
    // With its object gone, Undo would take such a record for a deleted object and add the empty
    // copy to the job. Copies with change kind 0 stay, as they bring deleted objects back.
    const auto gone = [&](const TBMObject &c) {
        return c.UndoGeneration == 1 && c.UndoChange != 0 && !present.contains(c.ObjectID);
    };
    std::vector<std::unique_ptr<TBMObject>> kept;
    while (UndoJob->Count() > 1) {
        auto copy = UndoJob->TakeObject(UndoJob->Count() - 1);
        if (!gone(*copy))
            kept.push_back(std::move(copy));
    }
    const std::uint8_t saved = UndoJob->Saved;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        UndoJob->AddObject(std::move(*it));
    UndoJob->Saved = saved;
}

void BeginStepMakingObjects()
{
    if (!CurrentJob || !ObjectSelection)
        return;
    // Has to precede SaveUndo, which hands the change kind on to the copies: a leftover 1 would
    // make the undo delete the object.
    for (int i = 1; i < CurrentJob->Count(); ++i)
        CurrentJob->Items(i).UndoChange = 0;
    ObjectSelection->SaveUndo();
}

void EndStepMakingObjects()
{
    if (!CurrentJob || !ObjectSelection)
        return;
    // Objects are made with change kind 1, and Begin cleared it on all
    // the others.
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).UndoChange != 0)
            RecordCreatedInUndoStep(CurrentJob->Items(i));
}

} // namespace lx
