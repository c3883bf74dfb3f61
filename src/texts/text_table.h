#pragma once
// The text table editor without its window: every text object of the
// current job as one row of five parallel grids (texts; layout; engraving
// parameters; effects; arc), the write-back of the rows into the objects,
// adding and deleting rows, the plate number of variable texts, the
// arrangement commands and Easy-Layout, the multi-selection of rows and the
// choices of the small panels.
//
// Row n is the n-th text header of CurrentJob (TMarkObj::SelectTextGroup);
// no object list is kept between two operations. Lengths are shown in the
// job's display unit with LengthFormat and read in the user's locale;
// stored values are rounded halves to even.
//
// Every numeric cell is checked before anything is written: a cell that is
// no number, or a number outside its column's range (heights and widths
// above 0, depths and the arc radius not negative), leaves every object as
// it was and names page, row and column. What is written is laid out at
// once: no fixed text is left with its characters on one spot.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "i18n/language_text_store.h"

namespace lx {

class TBMJob;
class TBMObject;

// The five grids; their pages are 0 (text grid), 1 (layout), 2 (parameters)
// and 3 (effects and arc).
enum class TextGrid { Text = 0, Layout = 1, Parameter = 2, Effects = 3, Arc = 4 };
inline constexpr int TextGridCount = 5;
int TextGridColumnCount(TextGrid grid);
int TextGridPage(TextGrid grid);
// The grid whose column holds a choice panel instead of typing.
bool IsChoiceColumn(TextGrid grid, int column);

// Text flag bits of a text header.
namespace TextTableFlag {
inline constexpr std::uint32_t Variable = 0x1;
inline constexpr std::uint32_t Fixed = 0x2;
inline constexpr std::uint32_t StretchX = 0x4;
inline constexpr std::uint32_t LimitX = 0x8;
inline constexpr std::uint32_t StretchY = 0x10;
inline constexpr std::uint32_t LimitY = 0x20;
inline constexpr std::uint32_t FitMask = 0x3c;
inline constexpr std::uint32_t Centred = 0x100;
inline constexpr std::uint32_t Left = 0x200;
inline constexpr std::uint32_t Right = 0x400;
inline constexpr std::uint32_t Block = 0x800;
inline constexpr std::uint32_t AlignMask = 0xf00;
} // namespace TextTableFlag

// A cell that is no number or out of its range: where it is and the
// message naming it.
struct TTextTableCellError {
    TextGrid Grid = TextGrid::Text;
    int Column = 0;
    int Row = 0;
    QString Message;
};

enum class HorizontalPlacement { Left, Centre, Right };

// What selecting a cell opens next to it.
enum class ChoicePanel { None, Font, Kind, Anchor, Alignment, Fit, Cleaning, Pause, Mirror, ArcSide };

class TTextTable {
public:
    explicit TTextTable(TLanguagePropertyDialog &store = LanguagePropertyDialog());

    // ---- the grids ----
    int RowCount() const { return int(m_grids[0].size()); } // header row included
    QString Cell(TextGrid grid, int column, int row) const;
    // A plain cell change, as the grid makes it; no copying, no write-back.
    void SetCell(TextGrid grid, int column, int row, const QString &text);
    // Number of text rows; 0 with the one empty row of a job without texts.
    int TextCount = 0;
    bool TextGridEnabled = false;
    int CurrentRow = 1;
    int CurrentCol = 1;
    int PlateNumber = 1;
    // The row whose selection marked a text when loading (0: none).
    int ScrollRow = 0;

    // Settings the window shows: text fit (mode 1, 2 or 0) and ideal width
    // (percent, text), Easy-Layout (on, option 1 proportional, 2 constant,
    // 3 typographic, factor in percent as text), and the source of the
    // font list. The window's controls write into these as they change;
    // only LoadSettings (the window's show) reads them from the job.
    QString IdealWidthText;
    int TextFitMode = 1;
    bool UseEasyLayout = false;
    int EasyLayoutOption = 1;
    QString EasyLayoutFactorText;
    bool TrueTypeFonts = true;

    // The job's settings and every grid (the window's show).
    void Load();
    // The settings above from CurrentJob and the options.
    void LoadSettings();
    // Fills every grid from CurrentJob; the first marked text becomes the
    // selected row and only its group stays marked. The settings stay.
    void LoadRows();
    // The names the choice cells show (kind, anchor, alignment, fit,
    // cleaning, pause, mirror, arc side) and the column titles in the
    // language now in use: each cell keeps the choice it showed, which the
    // write-back reads by the new words. A name the table does not know
    // stays as typed.
    void TranslateNames();
    // The row's object (null outside 1..TextCount).
    TBMObject *RowObject(int row) const;
    // Marks the row's text on the drawing and makes it the current object.
    void SelectRow(int row);
    TBMObject *CurrentTextObject() const { return RowObject(CurrentRow); }
    // After the job was given back whole: marks the text of that row (or of
    // the last row when the job has fewer texts now).
    void SelectRowOfRestoredJob(int row);

    // ---- write-back ----
    // The lower bound of a numeric column; every number is at most
    // MaxModelUnits in model units (tenths for angles).
    enum class CellBound { Any, NotNegative, AboveZero };
    // The first cell that is no number or out of its range.
    std::optional<TTextTableCellError> CheckRows() const;
    // Writes every row back and lays the fixed texts out; nothing when a
    // cell is refused (the error then tells which).
    bool StoreRows(std::optional<TTextTableCellError> *error = nullptr);
    // The cell text of a fixed text as its lines and character objects.
    void StoreFixedText(TBMObject &header, QString text) const;
    // The cell text as line PlateNumber of a variable text.
    void StoreVariableLine(TBMObject &header, const QString &text) const;

    // ---- rows ----
    // Appends a fixed text made from DefaultObject and its row.
    void AddRow();
    // Deletes the text of the current row and reloads.
    void DeleteRow();

    // ---- plate number ----
    // Empty and PlateNumber set (then the grids reloaded) when text is a
    // whole number of at least 1; otherwise the message, PlateNumber kept.
    QString SetPlateNumberText(const QString &text);
    // "<" and ">": write back, then one plate down (not below 1) or up. False
    // (with the message) when the write-back was refused.
    bool PreviousPlate(std::optional<TTextTableCellError> *error = nullptr);
    bool NextPlate(std::optional<TTextTableCellError> *error = nullptr);

    // ---- arrangement ----
    bool PlaceHorizontally(HorizontalPlacement placement, std::optional<TTextTableCellError> *error = nullptr);
    bool SpreadVertically();
    // Gaps between consecutive rows (R - 1 of them) by the Easy-Layout
    // metric with the factor; sum receives their sum.
    std::vector<std::int32_t> ComputeEasyLayoutGaps(double factor, std::int32_t &sum) const;
    // Writes the "Y-Achse" column by Easy-Layout; the factor shrinks (and
    // its text changes) when the stack does not fit.
    void ApplyEasyLayout();
    // Anchor name (texts 125 to 133) to 1..9; 0 for any other text.
    int AnchorNameToPosition(const QString &name) const;

    // ---- multi-selection ----
    bool ShiftDown = false;
    bool CtrlDown = false;
    bool CopyBlocked = false;
    bool Loading = false;
    int PreviousRow = 1;
    int MarkColumn = 0;
    TextGrid MarkGrid = TextGrid::Text;
    static constexpr int MaxMarkedRow = 1000;
    bool IsRowMarked(int row) const;
    void ClearRowMarks();
    // A cell selected in a grid (with the Shift and Ctrl state set before):
    // marks rows, selects the row, returns the panel to show.
    ChoicePanel SelectCell(TextGrid grid, int column, int row);
    // The user changed a cell: copies it into the marked rows and writes
    // the text and layout grids back. False when the write-back refused a
    // cell (error tells which); the cells stay as typed.
    bool EditCell(TextGrid grid, int column, int row, const QString &text,
                  std::optional<TTextTableCellError> *error = nullptr);

    // ---- choice panels ----
    QString AnchorName(int position) const;         // 1..9
    QString AlignmentName(int index) const;          // 0 left, 1 centred, 2 right, 3 block
    QString FitName(std::uint32_t flags) const;
    QString MirrorName(int mirror) const;            // 0..3
    QString ArcSideName(bool inside) const;
    QString CleaningName(bool on) const;
    QString PauseName(int mode) const;               // 0..2
    bool ChooseAnchor(int position, std::optional<TTextTableCellError> *error = nullptr);
    bool ChooseAlignment(int index, std::optional<TTextTableCellError> *error = nullptr);
    void ToggleFit(std::uint32_t bit, bool on);
    void ChooseMirror(int mirror);
    void ChooseArcSide(bool inside);
    void ChooseCleaning(bool on);
    void ChoosePause(int mode);
    void ChooseFont(const QString &name);
    void MakeVariable();
    void MakeFixed();
    // The fonts the list offers, sorted (TrueType or engraving fonts).
    QStringList FontChoices() const;
    std::function<QStringList()> ScreenFonts; // empty: TrueTypeFontList()

    // ---- tool bar ----
    // Leading and trailing separators off every text line of the job; reloads.
    void CleanSeparators();
    // The text cells of rows 1..RowCount()-1, one per line; and back, each
    // changed line into its cell only.
    QStringList TextColumn() const;
    void TakeTextColumn(const QStringList &lines);

    // ---- Apply ----
    enum class ApplyResult { Done, Locked, Refused };
    ApplyResult Apply(std::optional<TTextTableCellError> *error = nullptr);

    // Headers and names come from here.
    TLanguagePropertyDialog &Texts() const { return m_store; }

private:
    QString &CellRef(TextGrid grid, int column, int row);
    void WriteHeaders();
    void FillRow(int row, TBMObject &o);
    // Every caption a choice cell may hold, by text number, in the
    // language the cells were written in.
    std::vector<std::pair<int, QString>> NameCaptions() const;
    bool StoreRow(int row, TBMObject &o);
    // Every row into its object, unchecked and not laid out.
    void WriteRows();
    // The characters of the fixed texts of these rows placed (none given:
    // every row).
    void LayOutRows(const std::vector<int> &rows = {});
    void StoreFixedLines(TBMObject &header, const QStringList &lines) const;
    double Unit() const;
    QString Length(double modelUnits) const;
    QString Angle(double tenths) const;
    QString HeightText(const TBMObject &o) const;
    std::int32_t CellModel(TextGrid grid, int column, int row) const;
    double CellNumber(TextGrid grid, int column, int row) const;
    void Mark(int row);
    void CopyIntoMarked(TextGrid grid, int column, int row);
    bool IsEngravingFont(const QString &name) const;
    TTextTableCellError CellError(TextGrid grid, int column, int row) const;
    TTextTableCellError CellError(TextGrid grid, int column, int row, int message) const;

    TLanguagePropertyDialog &m_store;
    std::array<std::vector<QStringList>, TextGridCount> m_grids;
    std::vector<bool> m_marks;
    std::vector<std::pair<int, QString>> m_names;
    TranslationStepRegistration m_translation;
};

} // namespace lx
