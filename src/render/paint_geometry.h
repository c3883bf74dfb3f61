#pragma once
// Point-list builders and point transforms of the painter. They work on the
// object handed to them and draw nothing; flag 0 of a point moves the pen,
// flag 1 draws to the point.
#include <cstdint>

namespace lx {

class TBMObject;

inline constexpr std::uint8_t PointMove = 0;
inline constexpr std::uint8_t PointDraw = 1;

// Appends (x, y), truncated toward zero to 32-bit integers, with its flag.
void AppendPoint(TBMObject &object, double x, double y, std::uint8_t flag);

// Slants (keeping the distance above the line y = cy, leaning by slant) and
// then rotates about (cx, cy); angles in radians, results rounded halves to even.
void SlantRotatePoint(std::int32_t &x, std::int32_t &y, double slant, double rotation, std::int32_t cx,
                      std::int32_t cy);

// The job's print orientation on a sheet of w x h model units: 1 mirror in
// x, 2 mirror in y, 3 turn by 90 degrees, 4 both mirrors, 5 turn by 270
// degrees; other values leave the point or box alone.
void OrientPoint(std::uint8_t orientation, std::int32_t w, std::int32_t h, std::int32_t &x, std::int32_t &y);
void OrientBounds(std::uint8_t orientation, std::int32_t w, std::int32_t h, std::int32_t &left,
                  std::int32_t &top, std::int32_t &right, std::int32_t &bottom);

// Segments of a circular arc of radius r: trunc(2r / 15 + 15), at least 1.
int ArcSegmentCount(double r);

// The ellipse in the box (left, top, width, height): a move to its left
// end, then the closed outline as drawing points; curveStep model units per
// segment (OBJDEF CURVERESOLUTION).
void AppendEllipsePoints(TBMObject &object, std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height, double curveStep);

// An arc about (cx, cy) of radius r from angle a1 to a2 (tenths of a degree,
// 0 pointing to -x, growing clockwise on the page): the first point moves,
// the others draw.
void AppendArcPath(TBMObject &object, std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t a1,
                   std::int32_t a2);
// The same arc with every point drawn (the corners of rectangles).
void AppendArcPoints(TBMObject &object, std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t a1,
                     std::int32_t a2);

// The outline of the object's rectangle (x1, y1) - (x2, y2) with the
// object's corner radius (Radius: 0 square, above 0 rounded, below 0
// inward quarter circles); data headers always get square corners.
void AppendRectangleOutline(TBMObject &object, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                            std::int32_t y2);

} // namespace lx
