/*
 * Searches and bulk-edits the cells of TextList and collects the texts of a job into a separate
 * grid. The edits read each data cell, work out its new text and pass only real changes to
 * SetTextListCell, which keeps the twin list in step; their results count changed cells. Header
 * row 0 and header column 0 are left out.
 */
#include "texts/text_list_tools.h"

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "texts/text_list_commands.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"

namespace lx {

// Ignores case by comparing upper-case forms: "art" is found in "PART 7", but not with wholeCell.
// An empty text matches nothing.
bool CellMatchesSearch(const QString &cell, const QString &text, bool wholeCell)
{
    if (text.isEmpty())
        return false;
    // UpperLatin keeps the length, so positions stay comparable.
    const QString wanted = UpperLatin(text);
    const QString upper = UpperLatin(cell);
    return wholeCell ? upper == wanted : upper.contains(wanted);
}

bool SearchTextListCells(const QString &text, bool wholeCell, bool forward,
                         const std::function<void(int, int)> &visit)
{
    return SearchTextListBy(
        forward, [&](const QString &cell) { return CellMatchesSearch(cell, text, wholeCell); }, visit);
}

int ReplaceAllInTextList(const QString &search, const QString &replacement, bool wholeCell)
{
    if (search.isEmpty())
        return 0;
    int changed = 0;
    for (int r = 1; r < TextList().RowCount(); ++r)
        for (int c = 1; c < TextList().ColCount(); ++c) {
            const QString cell = TextList().Cell(c, r);
            if (!CellMatchesSearch(cell, search, wholeCell))
                continue;
            // Matching ignores case, but replacing part of a cell does not: "abc" to "x" turns
            // "ABC abc" into "ABC x". A cell holding just "ABC" stays equal and is skipped below.
            // With wholeCell the replacement takes the place of the entire cell.
            QString text = cell;
            if (wholeCell)
                text = replacement;
            else
                text.replace(search, replacement, Qt::CaseSensitive);
            if (text == cell)
                continue;
            SetTextListCell(c, r, text);
            ++changed;
        }
    return changed;
}

QString SeparatorOf(SeparatorChoice choice, const QString &typed)
{
    switch (choice) {
    case SeparatorChoice::Tab:
        return QStringLiteral("\t");
    case SeparatorChoice::TwoTabs:
        return QStringLiteral("\t\t");
    case SeparatorChoice::LineFeed:
        return QStringLiteral("\n");
    case SeparatorChoice::Individual:
        break;
    }
    return typed;
}

int ClearSeparatorsInTextList(const QString &separator, bool trimBlanks)
{
    int changed = 0;
    for (int r = 1; r < TextList().RowCount(); ++r)
        for (int c = 1; c < TextList().ColCount(); ++c) {
            const QString cell = TextList().Cell(c, r);
            if (cell.isEmpty())
                continue;
            QString text = cell;
            // Only blanks at the two ends go, not tabs or line feeds. This runs before the
            // separator is removed, so "; a" without ";" becomes " a". A cell of blanks alone
            // becomes empty.
            if (trimBlanks) {
                qsizetype from = 0;
                qsizetype to = text.size();
                while (from < to && text.at(from) == u' ')
                    ++from;
                while (to > from && text.at(to - 1) == u' ')
                    --to;
                text = text.mid(from, to - from);
            }
            if (!separator.isEmpty())
                text.remove(separator, Qt::CaseSensitive);
            // An unchanged cell is not written: in the selection view the
            // shown text would replace the stored fields of the full list.
            if (text == cell)
                continue;
            SetTextListCell(c, r, text);
            ++changed;
        }
    return changed;
}

} // namespace lx

namespace lx {

void FillTextContentGrid(const TBMJob &job, bool selectedOnly, TTextListGrid &grid)
{
    grid.ClearCells();
    grid.SetSize(2, 2);
    int col = 0;
    // Item 0 of the job is not looked at.
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Kind != ObjectKind::DataHeader || (selectedOnly && !o.Marked))
            continue;
        QStringList lines;
        // Flag 0 takes all lines, even none; flag 1 alone takes just the first line. Other objects
        // get no column, as col advances only after this choice.
        if (o.TextFlags.Has(0))
            lines = o.Lines;
        else if (o.TextFlags.Has(1) && !o.Lines.isEmpty())
            lines = QStringList{o.Lines.first()};
        else
            continue;
        ++col;
        // The grid only grows: texts of 3 and then 1 lines give 3 columns and 4 rows, headers
        // included.
        grid.SetSize(std::max(grid.ColCount(), col + 1), std::max<int>(grid.RowCount(), int(lines.size()) + 1));
        for (int k = 0; k < lines.size(); ++k)
            grid.SetCell(col, k + 1, lines.at(k));
    }
    // Numbered last, when the longest text has fixed the row count.
    for (int r = 1; r < grid.RowCount(); ++r)
        grid.SetCell(0, r, QString::number(r));
}

} // namespace lx
