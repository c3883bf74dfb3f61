// Object-wise undo: before a step changes the marked objects, copies of
// them go into UndoJob as generation 1; an undo puts generation 1 back and
// the older ones move up. Copies find their objects by id, not by place.
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/pdf_placed_count.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"

namespace lx {

namespace {

// Generations 1 to 10 can be undone.
constexpr std::int16_t DroppedGeneration = 11;

void EnableUndo()
{
    if (EditorHooks.SetUndoEnabled)
        EditorHooks.SetUndoEnabled(true);
}

// Removes the copies after item 0 for which drop holds, keeping the order
// of the rest; one pass, however many go.
template <typename Pred>
void DropCopies(TBMJob &undo, Pred drop)
{
    bool any = false;
    for (int i = 1; i < undo.Count() && !any; ++i)
        any = drop(undo.Items(i));
    if (!any)
        return;
    std::vector<std::unique_ptr<TBMObject>> kept;
    kept.reserve(std::size_t(undo.Count()));
    while (undo.Count() > 0)
        kept.push_back(undo.TakeObject(undo.Count() - 1));
    const std::uint8_t saved = undo.Saved;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const bool first = it == kept.rbegin();
        if (first || !drop(**it))
            undo.AddObject(std::move(*it));
    }
    undo.Saved = saved;
}

// What CopyObject leaves out but an undo step must carry: the group links
// and the enclosing rectangle, so that an object comes back as it was.
void CopyUndoExtras(const TBMObject &from, TBMObject &to)
{
    to.Links = from.Links;
    to.UXL = from.UXL;
    to.UXR = from.UXR;
    to.UYL = from.UYL;
    to.UYR = from.UYR;
}

// Puts the copy's properties back into an object that still exists.
void RestoreInto(const TBMObject &copy, TBMObject &o)
{
    // CopyObject appends points and keeps lines when the copy has none:
    // empty them first, or a drill mark or polyline doubles its points.
    o.FreePoints();
    if (copy.Lines.isEmpty())
        o.ClearLines();
    if (copy.Quantities.isEmpty())
        o.ClearQuantities();
    TBMJob::CopyObject(copy, o);
    CopyUndoExtras(copy, o);
    o.ClearPoints();
}

} // namespace

void TMarkObj::SaveUndo()
{
    std::vector<bool> marked;
    if (const TBMJob *job = CurrentJob.get()) {
        marked.resize(std::size_t(job->Count()), false);
        for (int i = 1; i < job->Count(); ++i)
            marked[std::size_t(i)] = job->Items(i).Marked != 0;
    }
    SaveUndoOf(marked);
}

void TMarkObj::SaveUndoOf(const std::vector<bool> &taken)
{
    TBMJob *job = CurrentJob.get();
    TBMJob *undo = UndoJob.get();
    if (!job || !undo)
        return;
    // Ageing; the oldest generation goes.
    for (int i = 1; i < undo->Count(); ++i)
        ++undo->Items(i).UndoGeneration;
    DropCopies(*undo, [](const TBMObject &c) { return c.UndoGeneration >= DroppedGeneration; });

    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (std::size_t(i) >= taken.size() || !taken[std::size_t(i)] || o.Kind == ObjectKind::Plate)
            continue;
        auto copy = std::make_unique<TBMObject>();
        TBMJob::CopyObject(o, *copy);
        CopyUndoExtras(o, *copy);
        if (o.ObjectID == 0)
            o.ObjectID = NextUndoObjectId();
        copy->ObjectID = o.ObjectID;
        copy->UndoGeneration = 1;
        copy->UndoChange = o.UndoChange;
        o.UndoChange = 0;
        undo->AddObject(std::move(copy));
    }
    EnableUndo();
}

void TMarkObj::Undo()
{
    TBMJob *job = CurrentJob.get();
    TBMJob *undo = UndoJob.get();
    if (!job || !undo || undo->Count() <= 1)
        return;

    // Objects by id, the first in list order for each.
    std::unordered_map<std::int32_t, TBMObject *> byId;
    for (int i = 0; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (o.ObjectID != 0)
            byId.try_emplace(o.ObjectID, &o);
    }
    std::unordered_set<const TBMObject *> created;
    bool changed = false;
    for (int i = 1; i < undo->Count(); ++i) {
        const TBMObject &copy = undo->Items(i);
        if (copy.UndoGeneration != 1)
            continue;
        changed = true;
        const auto found = byId.find(copy.ObjectID);
        if (found != byId.end() && copy.UndoChange == 0) {
            RestoreInto(copy, *found->second);
        } else if (found != byId.end()) {
            // Made in the step: it goes again.
            CountPlacedPDFObject(*job, *found->second, -1);
            created.insert(found->second);
            byId.erase(found);
        } else {
            // Deleted since: it comes back at the end with its old id, as
            // an object that existed, so that older steps find it and a
            // later undo restores it instead of deleting it.
            auto o = std::make_unique<TBMObject>();
            TBMJob::CopyObject(copy, *o);
            CopyUndoExtras(copy, *o);
            o->ClearPoints();
            o->ObjectID = copy.ObjectID;
            o->UndoChange = 0;
            CountPlacedPDFObject(*job, *o, +1);
            byId.emplace(o->ObjectID, o.get());
            job->AddObject(std::move(o));
        }
    }
    if (!created.empty()) {
        std::vector<bool> gone(std::size_t(job->Count()), false);
        for (int i = 1; i < job->Count(); ++i) {
            const TBMObject *o = &job->Items(i);
            if (created.contains(o)) {
                Forget(o);
                gone[std::size_t(i)] = true;
            }
        }
        job->DeleteObjects(gone);
    }

    // The job is no longer what was saved, whichever way the step went.
    if (changed)
        job->Saved = 0;

    DropCopies(*undo, [](const TBMObject &c) { return c.UndoGeneration == 1; });
    for (int i = 1; i < undo->Count(); ++i)
        --undo->Items(i).UndoGeneration;
    EnableUndo();
}

} // namespace lx
