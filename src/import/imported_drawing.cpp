/*
 * Makes empty objects from a defaults object and hands finished ones to the current job as one
 * group. Marks carry the work: the old selection is cleared first, so that counting, grouping and
 * turning apply to what is marked afterwards. Bounds and the undo step come last, once the
 * geometry is settled.
 */
#include "import/imported_drawing.h"

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/selection_transforms.h"
#include "render/text_group_layout.h"
#include "render/text_measure.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/painter.h"

namespace lx {

std::unique_ptr<TBMObject> NewImportObject(const TBMObject &defaults, std::uint8_t kind)
{
    auto o = std::make_unique<TBMObject>();
    TBMJob::CopyObject(defaults, *o);
    o->Kind = kind;
    // Set after CopyObject, so that the defaults' own mark and group cannot replace these values.
    o->Marked = 1;
    o->Group = 0;
    o->FreePoints();
    o->ClearLines();
    o->ClearQuantities();
    return o;
}

std::int32_t AddImportedDrawing(std::vector<std::unique_ptr<TBMObject>> &objects,
                                const std::vector<std::int32_t> &textGroups, std::int32_t rotation)
{
    if (!CurrentJob || !ObjectSelection || objects.empty())
        return 0;
    TBMJob &job = *CurrentJob;
    TMarkObj &selection = *ObjectSelection;
    selection.UnmarkAll();
    for (auto &o : objects)
        job.AddObject(std::move(o));
    objects.clear();
    for (const std::int32_t g : textGroups) {
        if (TBMObject *header = selection.FindGroupHeader(g)) {
            header->Width = GetGroupTextWidth(job, g);
            header->Height = header->Size;
        }
        RecalcGroupGeometry(job, g);
    }
    job.Saved = 0;
    // The painter finds the enclosing rectangles the group's bounds are made of.
    if (EngraveEngine)
        EngraveEngine->PaintJobOnCanvas(NullCanvas());
    std::int32_t group = 0;
    if (selection.CountMarked() > 0) {
        group = job.NextFreeGroup();
        selection.GroupMarked(group, 1);
        // A rotation of 900 turns the group by 90 degrees; it is painted again so that the bounds
        // below are those after turning.
        if (rotation != 0) {
            SetRotation(job, group, rotation, 1);
            if (EngraveEngine)
                EngraveEngine->PaintJobOnCanvas(NullCanvas());
        }
        selection.UpdateGroupBounds(group);
        selection.RecalcBounds();
        selection.SaveUndo();
    }
    return group;
}

} // namespace lx
