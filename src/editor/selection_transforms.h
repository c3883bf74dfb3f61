#pragma once
// Geometry changes of the marked objects of CurrentJob as a whole: moving,
// scaling about one of nine anchor points (also by dragging a handle),
// turning the selection on the plate, aligning marked objects to each other
// or to the plate, setting rotations, and the anchor most marked objects use.
//
// Anchors 1..9 name points of a rectangle row by row: columns left (1, 4, 7),
// centre (2, 5, 8), right (3, 6, 9); rows top (1-3), middle (4-6), bottom
// (7-9). "refresh" makes an operation reload the object-properties window
// and the print panel at its end (RefreshAfterSelectionEdit).
//
// Only MoveMarked saves an undo step; the other operations expect their
// caller to have saved one. Walks run over objects 1 .. count - 1.
#include <cstdint>

namespace lx {

class TBMJob;
class TMarkObj;
struct TPoint;

// Moves the selection rectangle and every marked object (only object
// `object` when it is not 0, and only if it is marked) by (dx, dy) model
// units: frame, arc centre and points; a header's enclosing rectangle
// follows its frame. Saves an undo step first.
void MoveMarked(TMarkObj &selection, std::int32_t dx, std::int32_t dy, int object = 0, bool refresh = false);
// The same without the undo step, for commands that saved one for all
// their changes.
void MoveMarkedWithoutUndo(TMarkObj &selection, std::int32_t dx, std::int32_t dy, int object = 0,
                           bool refresh = false);

// Scales the marked objects (or object `object`) by fx, fy about anchor
// `anchor` of the selection rectangle. Texts on an arc and the letters a
// text's own layout places are left alone; the letters of a text in a group,
// and its header, take the height factor as their text height. With
// refresh, scaled text groups are laid out again and other groups repainted
// and rebounded.
void ScaleMarked(TMarkObj &selection, std::uint8_t anchor, bool refresh, double fx, double fy, int object = 0);

// After a handle drag: (x1, y1)-(x2, y2) is the dragged rectangle in
// pixels; tool 5..13 is the drawing tool the mouse handling set for
// handles 3..11. Scales about the opposite handle; the centre handle
// (tool 9) and other tools do nothing. An axis on which the selection has
// no extent keeps its size.
void ScaleByHandleDrag(TMarkObj &selection, int tool, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                       std::int32_t y2);

// Turns the marked top-level units about the plate centre: rotation +=
// angle and the frame mirrored through the centre. Fixed texts are laid
// out again.
void TurnMarkedOnPlate(TMarkObj &selection, std::int32_t angle);

// Aligns the marked units to the reference, the marked top-level unit with
// mark number 1 (the first marked one when none has that number).
// horizontal: 0 none, 1 left edges, 2 centres, 3 right edges; vertical: 0
// none, 1 top, 2 middle, 3 bottom. plateCentre first centres the reference
// on the plate, and with mode 0 centres every unit on that axis.
void AlignMarked(TMarkObj &selection, std::uint8_t horizontal, std::uint8_t vertical, bool plateCentre);

// Rotation := value for the marked objects (group 0) or every object of the
// group; mode 0 group members only, mode 1 top-level objects only.
void SetRotation(TBMJob &job, std::int32_t group, std::int32_t value, int mode);

// Moves every marked object by (dx, dy): no undo step, no selection
// rectangle, no handles; then the drawing surface is repainted.
void ShiftMarkedObjects(TBMJob &job, std::int32_t dx, std::int32_t dy);

// The anchor position most marked objects use: the fullest row (a tie
// going to the later row), within it the most used anchor (a tie going to
// the higher number). 9 when nothing is marked.
std::uint8_t GetPredominantAnchor(const TBMJob &job);
// That anchor's coordinate on the selection rectangle; 0 for anchor 0.
std::int32_t GetAnchorX(const TMarkObj &selection, const TBMJob &job);
std::int32_t GetAnchorY(const TMarkObj &selection, const TBMJob &job);

// The point at height y on the line through p1 and p2, x truncated toward
// zero. False, and result unchanged, for a horizontal line (p1.y = p2.y).
bool InterpolateXAtY(const TPoint &p1, const TPoint &p2, std::int32_t y, TPoint &result);

} // namespace lx
