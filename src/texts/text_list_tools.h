#pragma once
// Whole-table tools of the text list apart from their windows: search and
// replace, and the cleaning of separators. Every change is written through
// SetTextListCell, so the full list hears of it also in the selection view.
#include <QString>

#include <functional>

namespace lx {

// ---- search and replace ----
// A cell passes when it equals text as a whole (wholeCell) or contains it;
// letters a to z are compared without regard to case, everything else as
// it stands. An empty text passes no cell.
bool CellMatchesSearch(const QString &cell, const QString &text, bool wholeCell);
// The walk of SearchTextList with this test: from the current cell of
// TextList, the current cell compared last; the match becomes current.
bool SearchTextListCells(const QString &text, bool wholeCell, bool forward,
                         const std::function<void(int col, int row)> &visit = {});
// Every data cell row by row: with wholeCell a passing cell becomes
// replacement; otherwise in a passing cell every occurrence of search as
// typed (case included) is replaced. The number of cells changed; an empty
// search changes nothing.
int ReplaceAllInTextList(const QString &search, const QString &replacement, bool wholeCell);

// ---- separators ----
// The choices of the separator list.
enum class SeparatorChoice { Individual, Tab, TwoTabs, LineFeed };
// The separator a choice stands for; typed for Individual.
QString SeparatorOf(SeparatorChoice choice, const QString &typed);
// Every non-empty data cell: blanks (spaces only) cut from both ends first
// when trimBlanks is set, then every occurrence of separator removed (an
// empty one removes nothing). Only changed cells are written; their number.
int ClearSeparatorsInTextList(const QString &separator, bool trimBlanks);

} // namespace lx

namespace lx {

class TBMJob;
class TTextListGrid;

// ---- texts of the job ----
// One column per text object after the plate (only the marked ones with
// selectedOnly): a fixed text its first line in row 1, a variable text all
// its lines from row 1 down. Row headers 1, 2, ...; at least 2 x 2.
void FillTextContentGrid(const TBMJob &job, bool selectedOnly, TTextListGrid &grid);

} // namespace lx
