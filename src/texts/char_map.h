#pragma once
// The character map below the text list: the 164 blocks of the Basic
// Multilingual Plane, a grid of the characters of one block, and the code
// text of a character. Block names are language texts.
#include <QString>

#include <cstdint>
#include <vector>

namespace lx {

inline constexpr int UnicodeBlockCount = 164;
inline constexpr int CharMapAllText = 89100;        // "Alle"
inline constexpr int CharMapFirstBlockText = 89101; // names of blocks 1..164

struct TUnicodeBlock {
    char16_t First;
    char16_t Last;
};
// Block n (1..164); anything else: the whole range 0000..FFFF.
TUnicodeBlock UnicodeBlock(int item);
// "0000..007F": four hexadecimal digits, "..", four digits.
QString GetUnicodeBlockRange(int item);
// The choice's items: "Alle" and the block names, in the language shown.
QString UnicodeBlockName(int item);

// Columns of a grid width pixels wide with cells of cellSize: width div
// cellSize - 3, one less when width is a multiple of cellSize; at least 1.
int CharMapColumnCount(int width, int cellSize);

// The cells of a range text in reading order over columns columns: one
// code per cell, a surrogate code (D800..DFFF) an empty cell, the last row
// padded with blanks.
class TCharGrid {
public:
    void Fill(const QString &range, int columns);
    int Columns() const { return m_columns; }
    int Rows() const { return m_columns > 0 ? int((m_cells.size() + m_columns - 1) / m_columns) : 0; }
    int CellCount() const { return int(m_cells.size()); }
    // The cell's text: the character, or empty (surrogate, padding, outside).
    QString Cell(int col, int row) const;
    // The code of a cell; -1 for an empty one.
    int Code(int col, int row) const;

private:
    int m_columns = 1;
    std::vector<std::int32_t> m_cells; // code, or -1 for empty, -2 for a blank
};

// "196/$00C4".
QString CharCodeText(int code);

} // namespace lx
