#pragma once
// What the character overview (TCharOverviewDlg) lists, without the window:
// every character of a TrueType face (U+0020 to U+FFFE), or every code unit
// for which an engraving font holds a glyph, nine to a row; a double click
// appends the character under it to the picked text.
//
// Engraving fonts are opened only by a name of the program's engraving-font
// list and only inside the engraving-font folder: a name typed into the font
// box never becomes a path.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace lx {

class TEngravingFontV2;

inline constexpr int CharOverviewColumns = 9;
inline constexpr char16_t FirstTrueTypeChar = 0x0020;
inline constexpr char16_t LastTrueTypeChar = 0xFFFE;

class TCharOverview {
public:
    TCharOverview();
    ~TCharOverview();

    // The TrueType face name, or the engraving font's file name.
    QString FontName;
    bool TrueTypeMode = false;
    // The text picked so far (SelectedTextEdit) and, after "Apply", the result.
    QString SelectedText;
    QString ResultText;

    // Fills the list for the font. An engraving font not in knownFonts
    // (compared without regard to case) or not readable in folder leaves
    // the list empty and gives the reason in error.
    bool Load(const QString &folder, const QStringList &knownFonts, QString *error = nullptr);
    // The list and font are freed.
    void Release();

    int CharCount() const { return int(m_codes.size()); }
    int RowCount() const { return (CharCount() + CharOverviewColumns - 1) / CharOverviewColumns; }
    // The code unit of cell (column, row); -1 past the end of the list.
    int CharAt(int column, int row) const;
    // A double click on a cell: its character is appended to SelectedText;
    // false (nothing changes) for a cell past the end.
    bool Pick(int column, int row);
    // The engraving font loaded (null in TrueType mode or before Load).
    const TEngravingFontV2 *Font() const { return m_font.get(); }

private:
    std::vector<char16_t> m_codes;
    std::unique_ptr<TEngravingFontV2> m_font;
};

} // namespace lx
