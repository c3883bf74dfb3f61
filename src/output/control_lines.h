#pragma once
// Control lines of label printing in the text list (TextList, texts/):
//
//   cell (1, 1)      ":#moduleprinting;" [":#DL" column ";"]   module printing
//   column 1         ":#labelend;" [":#copies" n ";"] [":#marker" size "," x "," y "," text ";"]
//                    and anywhere ":%cutlabel", ":#pause"       end of a module label
//   column 0         "#JE" (job end), "#JE@" (job end at a mark)
//   any data cell    ":%" with the words "cutlabel", "formfeed"  printer control line
//
// Keywords match as substrings, case-sensitive. The options of a label end
// are read by position: ":#copies" only directly after ":#labelend;",
// ":#marker" only as the next part. A number that does not convert throws
// ControlLineError naming its cell.
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "output/output_services.h"

namespace lx {

class ControlLineError : public std::runtime_error {
public:
    ControlLineError(int col, int row, const QString &text);
    int Column;
    int Row;
    QString Text; // the part that did not convert
    // "Row r, column c: "text" is not a number." in the current language.
    QString Message() const;
};

// Run state of the label output; overwritten by IsModulePrinting and
// ParseLabelEndLine.
struct TLabelEndState {
    std::int32_t ModuleLengthColumn = 0; // column of the row lengths in mm; 0 none
    std::int32_t Copies = 1;             // LabelEndCopies
    std::int32_t MarkerSize = 2;         // LabelEndMarker: font size, x, y, text
    std::int32_t MarkerX = 0;
    std::int32_t MarkerY = 0;
    QString MarkerText;                  // empty: no marker
    bool CutFlag = false;                // ":%cutlabel"
    bool PauseFlag = false;              // ":#pause"
};
TLabelEndState &LabelEndState();

// Cell (1, 1) holds ":#moduleprinting" (with at least one data row); sets
// ModuleLengthColumn from ":#DL". False leaves the state alone.
bool IsModulePrinting();
// Length of rows a to b - 1 in model units: with a length column the sum
// of its cells (mm, the user's decimal separator) times 100, rounded;
// without one the plate width times (b - a). The third argument is kept
// for the callers and not used.
std::int32_t SumModuleLabelLength(int a, int b, std::int32_t fallback);
// The first row from a with ":#labelend" in column 1, its options read
// into the state; 0 (state unchanged) when there is none.
int ParseLabelEndLine(int a);
// The nearest row at or above a whose column 1 holds ":#labelend" or
// ":#moduleprinting"; 0 when there is none or a lies beyond the last row.
int FindModuleLabelStartRow(int a);
// The first row from a with "#JE" in column 0, else the last row; a - 1
// when a lies beyond the last row.
int FindJobEndRow(int a);
// A row from 1 to the next-to-last has "#JE" in column 0.
bool TextListHasJobEnd();
void ClearJobEndAtMarks();
// Module printing only: label numbers into column 0 (label-end rows empty).
void NumberModuleLabels();
// "*" before (removed from) column 0 of each row of the module label that
// holds row a.
void MarkModuleLabelRows(int a);
void UnmarkModuleLabelRows(int a);
// Some cell of rows 1 and up, columns 1 and up, holds ":%".
bool TextListHasControlLines();
// The first row from n with a ":%" cell, else the last row.
int FindNextControlLineRow(int n);
// The first ":%" cell of row n (columns from 1); empty when none.
QString GetRowControlLine(int n);

// The RAW documents a control text stands for: "cutlabel" first, then
// "formfeed".
std::vector<TRawDocument> ControlLineDocuments(const QString &text);
// Sends them to the job's printer when it is an LSOffice printer (through
// OutputServices().Sink()). False when a document could not be sent (the
// sink told the user); the rest is not sent and the caller stops.
bool ExecutePrinterControlLine(const QString &text);

} // namespace lx
