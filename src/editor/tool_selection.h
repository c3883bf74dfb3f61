#pragma once
// The drawing tools of the surface: their numbers, the cursor each shows,
// the name the status bar gives it, what choosing it does to the
// selection, the drill toolbar's checks, and the Tab key that steps the
// selection through the objects.
#include <QString>
#include <cstdint>

namespace lx {

class TBMJob;
class TMarkObj;

// ToolInUse values. 1 and 5..13 are set by the mouse handling only, 24
// while a part-list entry is dragged onto the surface.
namespace Tool {
inline constexpr int Mark = 0;
inline constexpr int Move = 1;
inline constexpr int Freehand = 3;
inline constexpr int Rectangle = 4;
inline constexpr int FirstHandle = 5; // handle 3
inline constexpr int LastHandle = 13; // handle 11
inline constexpr int Polyline = 15;
inline constexpr int Circle = 16;
inline constexpr int FixedText = 17;
inline constexpr int VariableText = 18;
inline constexpr int Measure = 19;
inline constexpr int ZoomIn = 20;
inline constexpr int Drill = 21;
inline constexpr int NodeEdit = 22;
inline constexpr int Placeholder = 23;
inline constexpr int PartListDrag = 24;
} // namespace Tool

inline bool IsHandleTool(int tool) { return tool >= Tool::FirstHandle && tool <= Tool::LastHandle; }

// Cursors of the surface. 10..18 are the program's own drawing cursors
// under their registered numbers; the others are standard shapes.
enum class SurfaceCursor : std::uint8_t {
    Arrow = 0,
    Cross = 1,
    SizeAll = 2,
    SizeNS = 3,
    SizeWE = 4,
    SizeNWSE = 5,
    SizeNESW = 6,
    Drag = 7,
    Measure = 10,
    PaintBrush = 11,
    Polyline = 12,
    Rectangle = 13,
    Circle = 14,
    Text = 15,
    VText = 16,
    Drill = 17,
    Zoom = 18,
};

// The cursor a chosen tool shows.
SurfaceCursor ToolCursor(int tool);
// The cursor while dragging handle 3..11.
SurfaceCursor HandleDragCursor(int handle);
// The hover cursor of the mark tool over what HitTest answered.
// Unchanged (false) over the centre handle.
bool HoverCursor(std::uint8_t hit, SurfaceCursor &cursor);

// The name the status bar shows while the button is down.
QString ToolStatusName(int tool);

// How a tool command treats the selection and the object-properties
// window: marking tools keep the selection, drawing tools clear it and
// enable the window's controls, the drill keeps it and disables them.
enum class ToolKind : std::uint8_t { Marking, Drawing, Drill, Zoom };
ToolKind KindOfTool(int tool);

// ---- drill toolbar ----

// The drill diameter and tool width as the edits hold them: millimetres as
// decimal text in the user's locale (a point is accepted as well).
bool ParseDrillValue(const QString &text, double &value);

// Leaving an edit keeps diameter >= tool width. The edit named is the one
// the user left; the other may be rewritten. Message: 0 none, else the
// message number to show as a warning.
struct TDrillEditCheck {
    QString Diameter;
    QString ToolWidth;
    int Message = 0;
};
TDrillEditCheck DrillDiameterExit(const QString &diameter, const QString &toolWidth);
TDrillEditCheck ToolWidthExit(const QString &diameter, const QString &toolWidth);

// ---- Tab ----

// Marks the object after the first marked one (object 1 after the last,
// or with nothing marked) and its whole group. False when the job holds
// nothing but the plate.
bool StepSelection(TMarkObj &selection, TBMJob &job);

} // namespace lx
