#pragma once
// One value per property for the whole selection, and writing a value into
// every marked object: what the property windows and toolbars show and set.
//
// Filters (objects 1 .. count - 1 of the job):
// - marked: every marked object;
// - top-level: marked objects that are ungrouped or group headers (kind 2);
// - outer units: marked ungrouped objects and marked headers of groups not
//   nested in another group.
// Setters with a group number g work on the marked objects for g = 0 and
// on every object of group g, marked or not, otherwise. "Points" means a
// changed object drops its generated points so that the painter rebuilds it.
//
// Getters walk their filter in list order and answer whether every object
// agrees; the value is the last object's (or what the table in each comment
// says). With no object in the filter they answer true with the default.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "model/engrave_parameters.h"

namespace lx {

class TBMJob;
class TBMObject;

// ---- setters ----

// Engraving mode; modes 0, 1 and 3 also colour border and fill with the
// colours COLOR NOENGRAVE, SUBSTRATE and BREACH; mode 2 keeps the colours.
void SetEngravingMode(TBMJob &job, std::uint8_t mode);
void SetUseFillColor(TBMJob &job, std::uint8_t use);
void SetUseBorderColor(TBMJob &job, std::uint8_t use);
// Border colour (and its copy); a barcode's bars take it too.
void SetLineColor(TBMJob &job, std::int32_t colour);
// Fill colour (and its copy); a barcode's background takes it too.
void SetFillColor(TBMJob &job, std::int32_t colour);
void SetBarcodeForeground(TBMJob &job, std::int32_t colour);
void SetBarcodeBackground(TBMJob &job, std::int32_t colour);
// The anchor point itself stays where it is.
void SetAnchorPosition(TBMJob &job, std::uint8_t position);
// Font name (cut to 255 characters) and font-kind flag (TrueType); points.
void SetFontName(TBMJob &job, std::int32_t group, std::uint8_t trueType, const QString &name);
void SetTextSize(TBMJob &job, std::int32_t group, std::int32_t size);       // points
void SetFontStyle(TBMJob &job, std::int32_t group, std::uint8_t style);     // points
// Font type; the font-kind flag is set for every type but 0.
void SetFontType(TBMJob &job, std::int32_t type);
// Text-border elements 18..23 of the marked text headers := those of value; points.
void SetTextBorderFlags(TBMJob &job, std::uint32_t value);
void SetToolPathCorrection(TBMJob &job, std::uint8_t correction); // points
void SetMillingDirection(TBMJob &job, std::uint8_t direction);    // points
void SetFillType(TBMJob &job, std::uint8_t fillType);
// The parameter fields whose mask bit is set (bits as in GetCommonParameterBlock).
void SetParameterBlock(TBMJob &job, const TEngraveParameters &record, std::uint16_t mask);
// Object name, cut to 255 characters.
void SetMarkedName(TBMJob &job, const QString &name);
void ClearMarkedTextLines(TBMJob &job);
void ClearMarkedPoints(TBMJob &job);
// Lays out again every marked text header whose group is not nested.
void RecalcMarkedTextGroups(TBMJob &job);
// Alignment 1 left, 2 centre, 3 right, 4 top, 5 middle, 6 bottom on every
// marked header and its group, which is laid out again; then the
// object-properties window is refreshed, the variable texts are filled
// again (SelectionEditHooks.RefillVariableTexts) and the surface repainted.
void SetMarkedTextAlignment(TBMJob &job, int alignment);
// Every object from index 1: engraving mode 0 gets the border colour
// NOENGRAVE, mode 3 BREACH.
void ApplyEngravingModeColors(TBMJob &job);

// ---- common values ----

// Marked; while they differ the first object's value stays.
bool GetCommonEngravingMode(const TBMJob &job, std::uint8_t &mode);
bool GetCommonLineColor(const TBMJob &job, std::int32_t &colour);       // marked, default 0
bool GetCommonFillColor(const TBMJob &job, std::int32_t &colour);       // marked, default 0
bool GetCommonUseFillColor(const TBMJob &job, std::uint8_t &use);       // marked, default 0
bool GetCommonUseBorderColor(const TBMJob &job, std::uint8_t &use);     // marked, default 0
bool GetCommonToolPathCorrection(const TBMJob &job, std::uint8_t &v);   // marked, default 0
bool GetCommonMillingDirection(const TBMJob &job, std::uint8_t &v);     // marked, default 0
bool GetCommonFillType(const TBMJob &job, std::uint8_t &v);             // marked headers left out, default 0
bool GetCommonAnchorPointX(const TBMJob &job, std::int32_t &x);         // top-level, default 0
bool GetCommonAnchorPointY(const TBMJob &job, std::int32_t &y);         // top-level, default 0
bool GetCommonRotation(const TBMJob &job, std::int32_t &rotation);      // outer units, default 0
bool GetCommonSlant(const TBMJob &job, std::int32_t &slant);            // outer units, default 0
bool GetCommonWidth(const TBMJob &job, std::int32_t &width);            // outer units, default 0
bool GetCommonHeight(const TBMJob &job, std::int32_t &height);          // outer units, default 0
bool GetCommonCornerRadius(const TBMJob &job, std::int32_t &radius);    // marked rectangles, default 0
// Marked, default -1; also false when nothing is marked.
bool GetCommonFontType(const TBMJob &job, std::int32_t &type);
bool GetCommonTextSize(const TBMJob &job, std::int32_t &size);          // top-level, default 0
bool GetCommonLineCount(const TBMJob &job, std::int32_t &count);        // top-level, default 0
bool GetCommonLineSpacing(const TBMJob &job, double &spacing);          // top-level, default 0
bool GetCommonLetterSpacing(const TBMJob &job, double &spacing);        // top-level, default 0
bool GetCommonIdealWidth(const TBMJob &job, double &width);             // top-level, default 0
bool GetCommonLinesValue(const TBMJob &job, std::int32_t &lines);       // top-level, default 0
bool GetCommonArcRadius(const TBMJob &job, std::int32_t &radius);       // top-level, default 0
// Top-level; 0 when they differ.
bool GetCommonAnchorPosition(const TBMJob &job, std::uint8_t &position);
// Top-level; empty when they differ. trueType: the font-kind flag of the
// last top-level object (unchanged when there is none).
bool GetCommonFontName(const TBMJob &job, QString &name, std::uint8_t &trueType);
bool GetCommonFontStyle(const TBMJob &job, std::uint8_t &style);        // top-level; 0 when they differ
bool GetCommonFlags(const TBMJob &job, std::uint32_t &flags);           // top-level; 0 when they differ
// The first marked object's parameters, and mask bits 0..12 (TOOLWIDTH,
// SPEED, DOWNSPEED, HEIGHT, DEPTH, DELAY, BNUMGRAV, BTHICKNESS, BHEIGHT,
// BGDEPTH, BDOWNSPEED, BDELAY, BSPEED) cleared for each field in which a
// later marked object differs; bits 13 and 14 stay set. False, and both
// unchanged, when nothing is marked.
bool GetCommonParameterBlock(const TBMJob &job, TEngraveParameters &record, std::uint16_t &mask);

// ---- further queries ----

// True unless two top-level objects differ in kind; kind := the first
// top-level object's (unchanged when there is none).
bool GetCommonKind(const TBMJob &job, std::uint8_t &kind);
// The last marked object is a character, an outline-points object or a
// text header.
bool IsLastMarkedText(const TBMJob &job);
// The name of the last marked object; false, and name unchanged, when
// nothing is marked.
bool GetMarkedName(const TBMJob &job, QString &name);

// The column assignment of a variable text as the text-list code reads it.
struct TColumnAssignment {
    QString Columns;         // the object name: the column list
    QString SeparatorText;
    QString FurtherText;     // DividerText
    std::uint8_t Option1 = 0; // ColumnOption1
    std::uint8_t Option2 = 0; // ColumnOption2
    std::uint8_t SeparatorChoice = 0; // SeparatorKind
};
// From the last marked top-level variable text header; false, and the
// assignment unchanged, when there is none.
bool GetColumnAssignment(const TBMJob &job, TColumnAssignment &assignment);

// One line of the list equals the text exactly (case-sensitive).
bool IsInStringList(const QString &text, const QStringList &list);

} // namespace lx
