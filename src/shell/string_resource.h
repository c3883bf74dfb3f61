#pragma once
// "Strring Resource erstellen" (a hidden tool of the Help menu): the
// language texts as rows of the text list.
namespace lx {

class TLanguagePropertyDialog;
class TTextListGrid;

// Appends one row per text number from 1 to 40000 that has a text, with the
// number in column 1 and the text in column 2; returns the rows appended.
int AppendStringResource(TTextListGrid &grid, const TLanguagePropertyDialog &texts);

} // namespace lx
