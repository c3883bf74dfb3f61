#pragma once
// Where the editing commands on the selection reach windows outside the
// editor that TEditorHooks does not cover. Each hook is optional.
#include <functional>

namespace lx {

struct TSelectionEditHooks {
    // The main window's print panel: recount and show labels and pages.
    std::function<void()> UpdatePrintPanel;
    // The variable texts filled again from the text list: the sign shown
    // becomes the text list's current row, then rows 1 .. count - 1 go into
    // the job's variable texts.
    std::function<void()> RefillVariableTexts;
};

extern TSelectionEditHooks SelectionEditHooks;

// After a command changed the selection's objects: the object-properties
// window loads the selection again, and the print panel is updated.
void RefreshAfterSelectionEdit();

} // namespace lx
