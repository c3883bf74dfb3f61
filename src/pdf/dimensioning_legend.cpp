/*
 * Reads legend rows and comment field values from an Excel workbook and turns the finished grid
 * into texts with positions. The template folder and sketch kind select the workbook, and the
 * paper selects the columns in its first sheet. LoadLegend merges the sheet into a grid the user
 * can edit, and LegendTexts later converts that grid to numbers.
 */
#include "pdf/dimensioning_legend.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

#include "i18n/language_text_store.h"
#include "platform/workbook_reader.h"
#include "settings/number_field_check.h"

namespace lx {

namespace {

// The keys whose text the user types, with the language text shown as key.
struct FreeKey {
    const char *key;
    int text;
};
constexpr FreeKey kFreeKeys[] = {
    {"#art", 38883}, {"#matnr", 38884}, {"#snr", 38885}, {"#date", 38886}, {"#user", 38887},
};

} // namespace

// An index outside 0 to 3 gives the first key, so a combo box without a selection (-1) still names
// a valid paper.
QString LegendPaperKey(int paperIndex)
{
    static const char *const keys[] = {"A4-H", "A4-Q", "A3-H", "A3-Q"};
    return QLatin1String(keys[paperIndex >= 0 && paperIndex < 4 ? paperIndex : 0]);
}

QString LegendWorkbook(const QString &templateFolder, bool labelSketch)
{
    const QString name = labelSketch ? QStringLiteral("LegendTextPosLabel.xlsx")
                                     : QStringLiteral("LegendTextPosMaterial.xlsx");
    // Template folders brought over from Windows: the file in any case.
    const QDir dir(templateFolder);
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    // With no match the plain path is still returned, and LoadLegend then names it as missing.
    return dir.filePath(name);
}

bool LoadLegend(const QString &workbook, int paperIndex, std::vector<TLegendRow> &grid, TLegendMemo &memo,
                QString *error)
{
    if (!QFileInfo::exists(workbook)) {
        if (error)
            *error = QDir::toNativeSeparators(workbook);
        return false;
    }
    const std::optional<TWorkbookSheet> sheet = ReadFirstWorkbookSheet(workbook, error);
    if (!sheet)
        return false;
    const QString paper = LegendPaperKey(paperIndex);
    // Columns by header from the second on; the last of equal headers counts.
    auto column = [&](const char *prefix) {
        int found = -1;
        for (int c = 1; c <= sheet->LastCol; ++c)
            if (sheet->Cell(0, c) == QLatin1String(prefix) + paper)
                found = c;
        return found;
    };
    const int text = column("I-"), x = column("X-"), y = column("Y-"), size = column("T-"), width = column("b-"),
              height = column("h-");
    auto cell = [&](int row, int col) { return col < 0 ? QString() : sheet->Cell(row, col).trimmed(); };

    // Grid rows share their numbers with sheet rows, and at least the heading row remains.
    grid.resize(std::size_t(std::max(1, sheet->LastRow + 1)));
    for (int r = 1; r <= sheet->LastRow; ++r) {
        const QString key = sheet->Cell(r, 0).trimmed();
        if (key.isEmpty())
            continue;
        if (key == QLatin1String("#memo")) {
            memo = {cell(r, x), cell(r, y), cell(r, size), cell(r, width), cell(r, height)};
            continue;
        }
        TLegendRow &row = grid[std::size_t(r)];
        row.Key = key;
        row.X = cell(r, x);
        row.Y = cell(r, y);
        row.Size = cell(r, size);
        const QString sheetText = cell(r, text);
        // An empty sheet cell keeps the text already in the grid.
        if (!sheetText.isEmpty())
            row.Text = sheetText;
        for (const FreeKey &free : kFreeKeys) {
            if (key == QLatin1String(free.key)) {
                row.Key = LanguagePropertyDialog().GetText(free.text);
                // The user types this text, so a reload empties it.
                row.Text.clear();
            }
        }
    }
    return true;
}

std::vector<TLegendText> LegendTexts(const std::vector<TLegendRow> &grid)
{
    std::vector<TLegendText> out;
    for (std::size_t r = 1; r < grid.size(); ++r) {
        const TLegendRow &row = grid[r];
        const std::optional<double> x = ReadFloatText(row.X), y = ReadFloatText(row.Y);
        // Rows without a key or with an unreadable coordinate are left out.
        if (row.Key.isEmpty() || !x || !y)
            continue;
        bool whole = false;
        const int size = row.Size.trimmed().toInt(&whole);
        // Values are scaled by 100: X "12.5" becomes 1250 and size "8" becomes 800, while an empty
        // or fractional size gives 0.
        out.push_back({row.Text, int(std::nearbyint(*x * 100)), int(std::nearbyint(*y * 100)), whole ? size * 100 : 0});
    }
    return out;
}

} // namespace lx
