#pragma once
// Program-wide state of the drawing editor: the selection, the dot grid,
// the sign shown in the editor, and where the editor reaches the windows
// around it. Everything lives on the main thread.
#include <cstdint>
#include <functional>
#include <memory>

namespace lx {

class TMarkObj;
class TGraphGrid;

// The selection and the dot grid; the main window makes them at start-up.
extern std::unique_ptr<TMarkObj> ObjectSelection;
extern std::unique_ptr<TGraphGrid> GraphGrid;

// The sign (text-list row) shown in the editor. PDF objects placed on
// another sign, and not on 0 (every sign), cannot be picked with the mouse.
extern std::int32_t CurrentSignNumber;

// The next id that pairs an object with its undo copies. Ids are 32 bits
// wide in memory and handed out once per run, so they never wrap to 0 and
// never repeat, whatever happens to the undo job.
std::int32_t NextUndoObjectId();

// Where the selection reaches the windows around it. Each hook is optional.
struct TEditorHooks {
    // The main window's undo command.
    std::function<void(bool enabled)> SetUndoEnabled;
    // The object-properties window: forget what it loaded, load it again
    // from the selection when asked, then show the tool in use.
    std::function<void(bool loadSelection)> RefreshObjectSettings;
    // The text list: clear its column marks and repaint it.
    std::function<void()> ClearTextListColumnMarks;
    // The group the text entry and the variable-text dialogs edit.
    std::function<void(std::int32_t group)> SetEditedTextGroup;
};

extern TEditorHooks EditorHooks;

// Lets the painter count, recompute and redraw the selection through its
// hooks (after a kerned repaint) — through ObjectSelection while there is one.
void ConnectSelectionToPainter();

// Frees the selection and the grid and sets everything here back.
void ResetEditorState();

} // namespace lx
