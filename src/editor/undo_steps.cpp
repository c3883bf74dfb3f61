#include "editor/undo_steps.h"

#include <memory>

#include "editor/editor_state.h"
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
    copy->Kind = o.Kind;
    copy->ObjectID = o.ObjectID;
    copy->UndoGeneration = 1;
    copy->UndoChange = 1; // made in the step: the undo deletes it
    o.UndoChange = 0;     // a later step treats it as existing
    UndoJob->AddObject(std::move(copy));
    if (EditorHooks.SetUndoEnabled)
        EditorHooks.SetUndoEnabled(true);
}

} // namespace lx
