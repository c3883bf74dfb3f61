#pragma once
// A text laid out along a circle: its header carries the radius (Radius,
// nonzero), the circle's centre (CenterX, CenterY), the range of angles it
// may use (ArcStart to ArcEnd, tenths of a degree; an end below the start
// passes 360 degrees) and the reading direction (ArcMode 4 and above:
// reversed, every character turned by a further 180 degrees). Only line 1
// is placed. Alignment elements of the header's TextFlags: 9 start of the
// range, 8 centre, 10 end (a later one overrides); with none, the start.
//
// Angle phi of the range points along theta = phi - 1800 in model
// coordinates (theta 0 along +x, 900 along +y, down the screen).
#include <cstdint>

namespace lx {

class TBMJob;
class TBMObject;
class TTextGroupChars;

// Places the characters of the header's group (numbers 1 .. length of
// line 1) on the circle and makes the header's frame the circle's square.
void LayoutTextOnArc(TBMJob &job, TBMObject &header);
// The same with the group's characters already found.
void LayoutTextOnArc(TBMObject &header, const TTextGroupChars &chars);

} // namespace lx
