#pragma once
// The legend of the dimensioning sketches: texts at fixed places of the
// page, read from "LegendTextPosLabel.xlsx" or "LegendTextPosMaterial.xlsx"
// in the template folder, one column set per paper ("A4-H", "A4-Q", "A3-H",
// "A3-Q"), and the place of the comment field (key "#memo").
#include <QString>

#include <vector>

namespace lx {

// One grid row: key as shown, text, X and Y (mm from the top-left corner),
// text size; the cells stay text as the user may type into them.
struct TLegendRow {
    QString Key, Text, X, Y, Size;
};

// The comment field's edits: X, Y, text size, width and height.
struct TLegendMemo {
    QString X, Y, Size, Width, Height;
};

// A legend text ready to draw: page position and size in 1/100 mm.
struct TLegendText {
    QString Text;
    int X = 0, Y = 0, Size = 0;
};

QString LegendPaperKey(int paperIndex);
QString LegendWorkbook(const QString &templateFolder, bool labelSketch);

// Fills grid (row 0 is the header) and memo from the workbook for the paper.
// Key, X, Y and size are written for every entry; the text only when the
// sheet has one, so typed texts survive a reload; the "#" keys show their
// language texts with an empty text. A column whose header is missing
// leaves its cells empty. False, nothing changed, when the file is missing
// or no workbook (error tells which).
bool LoadLegend(const QString &workbook, int paperIndex, std::vector<TLegendRow> &grid, TLegendMemo &memo,
                QString *error = nullptr);

// The rows to draw: from the second on, with a key and X and Y that are
// numbers; a size that is no whole number gives 0.
std::vector<TLegendText> LegendTexts(const std::vector<TLegendRow> &grid);

} // namespace lx
