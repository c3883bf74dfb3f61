#pragma once
// Plain geometry operations on one object of the current job: resize about
// the anchor (keeping the object's place in its group), move or mirror the
// point list, set the alignment flags. They draw nothing.
#include <cstdint>

#include "model/bm_object.h"

namespace lx {

// The reference point that anchor position pos (1..9, row by row) picks on
// the box lo - hi; centres are halved toward zero. False for another position.
bool AnchorReference(TPoint lo, TPoint hi, std::uint8_t pos, TPoint &reference);

// Moves point relative to the reference point of anchorPosition on the box
// lo - hi by the two factors (rounded halves to even); another position
// leaves the point alone.
void ScalePointAboutAnchor(TPoint &point, TPoint lo, TPoint hi, double widthFactor, double heightFactor,
                           std::uint8_t anchorPosition);

// Resizes the object at index of CurrentJob by the factors about its anchor;
// a group member, and the header of a group put into another, keep their
// place in the box of the group holding them. The letters of a text in a
// group, and its header, take the height factor as their text height. The
// plate, rounded rectangles, texts on an arc and the letters a text's own
// layout places are left alone.
void ResizeObjectByFactors(int index, double widthFactor, double heightFactor);

// A letter of a text put into a group: no layout places it again, it is
// sized with the group as the group's other members are.
bool IsLetterInGroup(const TBMObject &object);

// Readies object for its width and height to take the factors: a letter
// takes its box as its width and height and keeps the width its layout gave
// it in proportion to its height; another object loses its stretch. With
// inGroup, the letters of a text in a group and that text's header take the
// height factor as their text height.
void PrepareScaleByFactors(TBMObject &object, bool inGroup, double widthFactor, double heightFactor);

// Moves the points of a polyline or drill mark; other kinds keep theirs.
void MoveObjectPoints(TBMObject &object, std::int32_t dx, std::int32_t dy);

// The first data header of group after the plate in CurrentJob, or null.
TBMObject *FindGroupHeader(std::int32_t group);
// The header of the outermost group that group was put into, or null for a
// group in no other.
TBMObject *FindEnclosingGroupHeader(std::int32_t group);

// Alignment types 1..3 (left, centre, right) and 4..6 (top, centre,
// bottom) set their flag and clear the other two of the axis; other types
// change nothing.
void SetObjectAlignmentFlags(TBMObject &object, int type);

// Mirror every point inside the object's bounds; the bounds stay.
void MirrorObjectPointsHorizontal(TBMObject &object);
void MirrorObjectPointsVertical(TBMObject &object);

} // namespace lx
