#pragma once
// Shared between the painter's source files; not for other parts.
#include <QPoint>
#include <QPointF>
#include <QTransform>
#include <cstdint>

#include "render/paint_canvas_state.h"

namespace lx {

class TBMObject;
class TPaintCanvas;

// The header of a variable text group (through the hook when one is set).
bool IsVariableTextHeader(const TBMObject &object);
// A character whose text starts with an angle bracket under the bracket option.
bool StartsWithAngleBracket(const TBMObject &object);

} // namespace lx
