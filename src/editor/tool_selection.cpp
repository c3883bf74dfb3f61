/*
 * Holds the decisions behind the drawing tools, mostly as lookups from a tool, handle or hit
 * number with a default for numbers not listed. The two drill checks share ParseDrillValue and
 * return corrected texts with a message number, leaving the edits themselves to the caller.
 * StepSelection is the one function here that changes the model: it moves the marks in the job and
 * has the selection recompute its bounds.
 */
#include "editor/tool_selection.h"

#include "platform/message_texts.h"

#include <QLocale>

#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx {

SurfaceCursor ToolCursor(int tool)
{
    switch (tool) {
    case Tool::Freehand: return SurfaceCursor::PaintBrush;
    case Tool::Rectangle: return SurfaceCursor::Rectangle;
    case Tool::Polyline: return SurfaceCursor::Polyline;
    case Tool::Circle: return SurfaceCursor::Circle;
    case Tool::FixedText: return SurfaceCursor::Text;
    case Tool::VariableText: return SurfaceCursor::VText;
    case Tool::Measure: return SurfaceCursor::Measure;
    case Tool::ZoomIn: return SurfaceCursor::Zoom;
    case Tool::Drill: return SurfaceCursor::Drill;
    default: return SurfaceCursor::Cross;
    }
}

SurfaceCursor HandleDragCursor(int handle)
{
    switch (handle) {
    case 3: return SurfaceCursor::SizeNS;
    case 4: return SurfaceCursor::SizeNWSE;
    case 5: return SurfaceCursor::SizeAll;
    case 6: return SurfaceCursor::SizeWE;
    case 7: return SurfaceCursor::SizeAll;
    case 8: return SurfaceCursor::SizeWE;
    case 9: return SurfaceCursor::SizeNESW;
    case 10: return SurfaceCursor::SizeNS;
    case 11: return SurfaceCursor::SizeNWSE;
    default: return SurfaceCursor::Cross;
    }
}

// cursor is written for every hit but 7, so the caller must have a valid value in it beforehand.
bool HoverCursor(std::uint8_t hit, SurfaceCursor &cursor)
{
    switch (hit) {
    case 0:
    case 1: cursor = SurfaceCursor::SizeAll; return true;
    case 3:
    case 11: cursor = SurfaceCursor::SizeNWSE; return true;
    case 4:
    case 10: cursor = SurfaceCursor::SizeNS; return true;
    case 5:
    case 9: cursor = SurfaceCursor::SizeNESW; return true;
    case 6:
    case 8: cursor = SurfaceCursor::SizeWE; return true;
    case 7: return false;
    default: cursor = SurfaceCursor::Cross; return true;
    }
}

QString ToolStatusName(int tool)
{
    switch (tool) {
    case Tool::Freehand: return MessageText(78);
    case Tool::Rectangle: return MessageText(75);
    case Tool::Polyline: return MessageText(77);
    case Tool::Circle: return MessageText(76);
    case Tool::FixedText: return MessageText(79);
    case Tool::VariableText: return MessageText(80);
    case Tool::ZoomIn: return MessageText(81);
    default: return MessageText(82);
    }
}

ToolKind KindOfTool(int tool)
{
    switch (tool) {
    case Tool::Mark:
    case Tool::NodeEdit: return ToolKind::Marking;
    case Tool::Drill: return ToolKind::Drill;
    case Tool::ZoomIn: return ToolKind::Zoom;
    default: return ToolKind::Drawing;
    }
}

bool ParseDrillValue(const QString &text, double &value)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The locale goes first so that a decimal comma counts where the user writes one; only text it
    // refuses is read with a point. Both calls write value, so after false it holds no usable
    // number.
    value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    return ok;
}

TDrillEditCheck DrillDiameterExit(const QString &diameter, const QString &toolWidth)
{
    TDrillEditCheck out{diameter, toolWidth, 0};
    double d = 0;
    double w = 0;
    // If either text is unreadable, the diameter falls back to the tool width's text. Otherwise
    // diameter 0.5 with width 0.8 sets the width to 0.5 and gives 229; equal values pass. Texts
    // are copied, not reformatted, so the user's notation stays.
    if (!ParseDrillValue(diameter, d) || !ParseDrillValue(toolWidth, w)) {
        out.Diameter = toolWidth;
        out.Message = 228;
    } else if (d < w) {
        out.ToolWidth = diameter;
        out.Message = 229;
    }
    return out;
}

TDrillEditCheck ToolWidthExit(const QString &diameter, const QString &toolWidth)
{
    TDrillEditCheck out{diameter, toolWidth, 0};
    double d = 0;
    double w = 0;
    // The mirror case: width 1.2 with diameter 1.0 raises the diameter to 1.2 and gives 228. In
    // both functions 228 goes with a rewritten diameter and 229 with a rewritten width.
    if (!ParseDrillValue(toolWidth, w) || !ParseDrillValue(diameter, d)) {
        out.ToolWidth = diameter;
        out.Message = 229;
    } else if (w > d) {
        out.Diameter = toolWidth;
        out.Message = 228;
    }
    return out;
}

bool StepSelection(TMarkObj &selection, TBMJob &job)
{
    if (job.Count() < 2)
        return false;
    int index = 0;
    // index: the first marked object's place + 1, i.e. the next object.
    const TBMObject *first = selection.GetMarkedByNumber(1, index);
    // Must be worked out before UnmarkAll clears the marks. With Count() 4 and object 3 marked,
    // index is 4, past the end, so next wraps to 1; place 0 is the plate and is never chosen.
    int next = first ? index : 1;
    if (next >= job.Count())
        next = 1;
    selection.UnmarkAll();
    TBMObject &o = job.Items(next);
    o.Marked = 1;
    if (o.Group != 0)
        selection.MarkGroup(o.Group);
    selection.RecalcBounds();
    return true;
}

} // namespace lx
