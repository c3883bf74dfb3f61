#pragma once
// The painter's contour and dimension hooks: tool compensation and pocket
// contours of the paint object, and the dimension lines of pass 4.
#include <cstdint>

namespace lx {

class TBMObject;

// Offset contour half a tool width inside (compensation 1) or outside (2)
// the object's outline, appended after its own points (PointMark1 marks
// the last own point). Nothing on a G-code machine or when one is there.
void ApplyToolCompensation(TBMObject &object);
// Island fill: concentric contours every 0.75 tool widths inward until
// nothing is left (PointMark2 marks the last point before them). A tool
// narrower than one unit fills nothing and says so in the status bar.
void AddPocketContours(TBMObject &object);

// Installs both, and the dimension drawers, as the painter's hooks.
void InstallContourPainterHooks();

} // namespace lx
