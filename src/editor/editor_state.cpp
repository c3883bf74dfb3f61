#include "editor/editor_state.h"

#include <limits>
#include <stdexcept>

#include "editor/graph_grid.h"
#include "editor/object_selection.h"
#include "render/painter.h"

namespace lx {

std::unique_ptr<TMarkObj> ObjectSelection;
std::unique_ptr<TGraphGrid> GraphGrid;
std::int32_t CurrentSignNumber = 1;
TEditorHooks EditorHooks;

namespace {
std::int32_t LastUndoObjectId = 0;
}

std::int32_t NextUndoObjectId()
{
    // Two thousand million undo copies in one run cannot be reached; should
    // it ever be, failing loudly beats pairing an object with a stranger.
    if (LastUndoObjectId == std::numeric_limits<std::int32_t>::max())
        throw std::overflow_error("undo object ids exhausted");
    return ++LastUndoObjectId;
}

void ConnectSelectionToPainter()
{
    PainterHooks.CountMarked = [] { return ObjectSelection ? ObjectSelection->CountMarked() : 0; };
    PainterHooks.RecalcMarkedBounds = [] {
        if (ObjectSelection)
            ObjectSelection->RecalcBounds();
    };
    PainterHooks.RedrawMarked = [] {
        if (ObjectSelection)
            ObjectSelection->RedrawMarked();
    };
}

void ResetEditorState()
{
    ObjectSelection.reset();
    GraphGrid.reset();
    CurrentSignNumber = 1;
    EditorHooks = TEditorHooks{};
    LastUndoObjectId = 0;
}

} // namespace lx
