#pragma once
// The main window's commands on the selection: delete, group, ungroup,
// undo, select all, and splitting and joining texts. Each works on
// CurrentJob and ObjectSelection; the caller repaints the surface afterwards.
namespace lx {

// Deletes the marked objects as one undo step; the job no longer counts as
// made by the layout wizard. Nothing while an output runs.
void DeleteSelection();
// Groups the marked units under a new user group; with fewer than two
// marked units message 7 (none) or 8 (one) and nothing changes. False then.
bool GroupSelection();
// Each marked user-group member goes back to its previous group; the
// selection is cleared.
void UngroupSelection();
// Clears the selection, then restores the newest undo step; the objects
// that come back marked are the selection.
void UndoLastStep();
// Marks every object unless the job is locked by its password.
void SelectAllObjects();
// Splits the marked texts into one text per character (or outline); a
// header marked alone splits its whole text. Only fixed texts, characters
// and outlines may be marked, otherwise message 208; a text grouped with
// other objects is refused with message 99951. Nothing changes then, and
// the result is false.
bool SplitMarkedTexts();
// Joins the marked characters (and outlines) into one new fixed text in
// job order; their old headers go. The same checks, with message 209 (a
// header marked alone brings its whole text, a grouped text is refused).
bool MergeMarkedTexts();

} // namespace lx
