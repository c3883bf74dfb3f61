#pragma once
// Shared between the painter's source files; not for other parts.
#include <QPoint>
#include <cstdint>

namespace lx {

class TBMObject;
class TPaintCanvas;

// The paint context's canvas, or the null canvas when none is set.
TPaintCanvas &CurrentCanvas();
// A model point in pixels of the screen mapping, origin added.
QPoint ToScreen(std::int32_t x, std::int32_t y);
// The header of a variable text group (through the hook when one is set).
bool IsVariableTextHeader(const TBMObject &object);
// A character whose text starts with an angle bracket under the bracket option.
bool StartsWithAngleBracket(const TBMObject &object);

} // namespace lx
