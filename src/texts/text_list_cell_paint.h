#pragma once
// How a text-list cell is drawn: the fill, the text and its colour, and the
// job-end line, from the cell, its headers and the panel's state. Rules in
// order, each later one painting over the earlier:
//   column colour tag, row colour tag, marker diameter column, "#P" column,
//   command cells (":#"), text colour tag ("#TC"), printer commands (":%"),
//   module length column, file paths in an existing folder (file name in
//   grey), job end ("#JE@"), and outside the selection view the variable
//   and counter cells, the selected column (silver), marked rows and
//   marked columns (sky blue).
#include <QHash>
#include <QRgb>
#include <QString>

#include <functional>

namespace lx {

struct TCellPaintContext {
    bool SelectionView = false;
    int SelectedHeaderColumn = -1;
    int ModuleLengthColumn = 0;   // 0: none
    int MarkerDiameterColumn = 0; // 0: none (or not in use, or no marker output)
    // Whether a folder exists; the panel answers from a cache emptied once
    // per repaint. Empty: no folder exists.
    std::function<bool(const QString &folder)> FolderExists;
    // A module-printing command cell was drawn: its settings are read again.
    std::function<void()> ModulePrintingSeen;
};

struct TCellPaint {
    QRgb Fill = 0xFFFFFFFF;
    QRgb TextColor = 0xFF000000;
    QString Text;
    bool JobEndLine = false; // a red line 3 pixels wide along the bottom
};

namespace CellColors {
inline constexpr QRgb White = 0xFFFFFFFF;
inline constexpr QRgb Black = 0xFF000000;
inline constexpr QRgb Red = 0xFFFF0000;
inline constexpr QRgb Green = 0xFF008000;
inline constexpr QRgb Yellow = 0xFFFFFF00;
inline constexpr QRgb Silver = 0xFFC0C0C0;
inline constexpr QRgb SkyBlue = 0xFFA6CAF0;
inline constexpr QRgb Grey = 0xFF808080;
inline constexpr QRgb ButtonFace = 0xFFF0F0F0;
} // namespace CellColors

// A cell of TextList (headers included: row 0, column 0).
TCellPaint TextListCellPaint(int col, int row, const TCellPaintContext &context);

// A folder-exists answer that asks the file system once per folder until
// Clear (the panel clears it before each repaint).
class TFolderExistsCache {
public:
    bool operator()(const QString &folder);
    void Clear() { m_known.clear(); }
    int Size() const { return int(m_known.size()); }

private:
    QHash<QString, bool> m_known;
};

} // namespace lx
