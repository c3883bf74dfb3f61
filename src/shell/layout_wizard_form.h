#pragma once
// The layout wizard's state and fields without a window: the plate size,
// the frame around the block of text rows (as shares of the plate or in
// lengths), the rows with their text heights, and the parts that a range
// of rows is split into. The window mirrors these texts and calls the
// handlers; writing a field's text runs its change handler exactly as
// typing would, but only when the text differs, so the fields stay coupled
// as they are on the screen.
//
// Lengths are model units (1/100 mm); fields show them in the job's unit.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "settings/length_fields.h"

namespace lx {

class TBMJob;
struct TProgramOptionValues;

enum class WizardField {
    Breite,       // plate width
    Hoehe,        // plate height
    LeftMargin,
    RightMargin,
    TopMargin,
    BottomMargin,
    BegrenzungX,  // side share in percent
    TBOffset,     // offset in percent of the plate height
    TBMultiplier, // top and bottom margin in row gaps
    AnzRow,       // rows
    Schwaerzung,  // text share in percent
    AnzCol,       // parts
    FirstRow,
    LastRow,
    ColSpace,
    Count
};
inline constexpr int WizardFieldCount = int(WizardField::Count);

class TLayoutWizardForm {
public:
    // ---- state ----
    std::int32_t PlateW = 0, PlateH = 0;
    std::int32_t Rows = 1;
    double TextShare = 0;
    std::int32_t AvgTextHeight = 0;
    QStringList RelativeSizes;
    bool SizesAbsolute = true;
    std::int32_t Cols = 1, FirstColRow = 0, LastColRow = 0;
    std::int32_t LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
    std::int32_t MinLeft = 0, MinRight = 0, MinTop = 0, MinBottom = 0;
    double SideShare = 0, MinSideShare = 0;
    double TBOffset = 0, TBMultiplier = 0;
    bool Ready = false;
    bool NewLayoutMode = true;

    // ---- what the window shows ----
    std::array<QString, WizardFieldCount> Text;
    bool PercentFrame = true;   // "Prozent" (else "Absolute Angaben")
    bool AbsoluteSizes = true;  // "Absolute Werte" (else "Relative Werte")
    bool VariableTexts = true;  // "Textfelder variabel"
    std::vector<QString> LineSizes;              // row r at r - 1
    std::vector<std::array<QString, 2>> ColGrid; // part i at i - 1: width, left edge
    int Page = 0;                                // 0..3

    // The job's unit, the largest plate and the stored defaults of a reset.
    TLengthUnit Unit;
    std::int32_t MaxPlateW = 500000, MaxPlateH = 500000;
    std::int32_t StoredRows = 5, StoredCols = 1, StoredFirstRow = 0, StoredLastRow = 0;

    // Fills everything from the job (its plate and, for a wizard layout,
    // its layout record) or the options.
    void Open(const TBMJob &job, const TProgramOptionValues &options);

    // Typing into a field: the text, then its change handler when it differs.
    void SetText(WizardField field, const QString &text);
    // Leaving a field: its exit handler. False when the text was refused
    // (the user was told and the field reset).
    bool Leave(WizardField field);
    // The frame buttons.
    void SetPercentFrame(bool percent);
    // The size buttons.
    void ShowAbsoluteSizes();
    void ShowRelativeSizes();
    // A row-size cell edited (row from 1). False when refused (cell reset).
    bool EditLineSize(int row, const QString &text);
    // A column-grid cell edited (part from 1, column 1 width, 2 left edge).
    bool EditColCell(int part, int column, const QString &text);

    // Page buttons.
    bool CanGoBack() const { return Page > 0; }
    bool CanGoOn() const { return Page < 3; }
    bool CanFinish() const { return Page == 1 || Page == 3; }

    void Recalculate(bool fromPercent);
    void RebuildLineSizes();
    // The column grid: equal parts without spacing, or with the spacing field.
    void FillColumns(bool withSpacing);

    // Row r's size as a multiple of AvgTextHeight, and its text height.
    double RowWeight(int row) const;
    std::int32_t RowHeight(int row) const;
    // A split row's part (1-based): left edge and width in model units.
    std::int32_t PartLeft(int part) const;
    std::int32_t PartWidth(int part) const;

private:
    void RunChange(WizardField field);
    void RunExit(WizardField field);
    void ShowMargins();
    void ShowSize();
    void ShowTextShare();
    QString Length(double value) const;
    double CellValue(const QString &text) const;

    int m_depth = 0; // guards the coupling of the fields against running away
    bool m_ignoreTextShare = false;
};

// Percent texts of the wizard: up to two decimals.
QString ShareText(double percent);

} // namespace lx
