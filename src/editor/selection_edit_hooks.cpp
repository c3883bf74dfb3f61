/*
 * Holds the shared hook table and runs two optional refreshes: the object properties first, then
 * the print panel.
 */
#include "editor/selection_edit_hooks.h"

#include "editor/editor_state.h"

namespace lx {

TSelectionEditHooks SelectionEditHooks;

void RefreshAfterSelectionEdit()
{
    if (EditorHooks.RefreshObjectSettings)
        EditorHooks.RefreshObjectSettings(true);
    if (SelectionEditHooks.UpdatePrintPanel)
        SelectionEditHooks.UpdatePrintPanel();
}

} // namespace lx
