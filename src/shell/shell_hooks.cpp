/*
 * Shifts the marked objects of the current job, through the installed hook or, while that is
 * empty, through the plain move here.
 */
#include "shell/shell_hooks.h"

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/object_transforms.h"

namespace lx {

TShellHooks ShellHooks;

void MoveMarkedObjects(std::int32_t dx, std::int32_t dy)
{
    if (!CurrentJob)
        return;
    if (ObjectSelection)
        ObjectSelection->SaveUndo();
    TBMJob &job = *CurrentJob;
    // Object 0, the plate, stays where it is even if marked.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        // Edges, anchor, centre and outline points must all shift by the same amount, or the
        // object falls apart.
        o.XL += dx;
        o.XR += dx;
        o.YL += dy;
        o.YR += dy;
        o.AnchorX += dx;
        o.AnchorY += dy;
        o.CenterX += dx;
        o.CenterY += dy;
        MoveObjectPoints(o, dx, dy);
        o.NeedsRefresh = 1;
    }
    job.Saved = 0;
    if (ObjectSelection)
        ObjectSelection->RecalcBounds();
}

void MoveSelection(std::int32_t dx, std::int32_t dy)
{
    if (ShellHooks.MoveMarked)
        ShellHooks.MoveMarked(dx, dy);
    else
        MoveMarkedObjects(dx, dy);
}

} // namespace lx
