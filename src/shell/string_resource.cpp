/*
 * Collects the non-empty language texts first and then grows the grid once, so that without texts
 * the grid stays untouched.
 */
#include "shell/string_resource.h"

#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

#include "i18n/language_text_store.h"
#include "texts/text_list_grid.h"

namespace lx {

int AppendStringResource(TTextListGrid &grid, const TLanguagePropertyDialog &texts)
{
    constexpr int LastTextNumber = 40000;
    std::vector<std::pair<int, QString>> rows;
    for (int n = 1; n <= LastTextNumber; ++n) {
        // With numbers shown, the digits and three more characters go: for 178 that is 3 + 3 = 6.
        QString text = texts.GetText(n);
        // The list holds the texts themselves, not the number shown in front.
        if (texts.ShowTextIds())
            text.remove(0, QString::number(n).size() + 3);
        if (!text.isEmpty())
            rows.emplace_back(n, text);
    }
    if (rows.empty())
        return 0;
    // New rows go below the old ones: with 5 rows and 2 texts found, rows 5 and 6 are filled.
    const int first = grid.RowCount();
    grid.SetSize(std::max(grid.ColCount(), 3), first + int(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        grid.SetCell(1, first + int(i), QString::number(rows[i].first));
        grid.SetCell(2, first + int(i), rows[i].second);
    }
    return int(rows.size());
}

} // namespace lx
