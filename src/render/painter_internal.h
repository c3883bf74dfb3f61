#pragma once
// Shared between the painter's source files; not for other parts.
#include <QPoint>
#include <QPointF>
#include <QTransform>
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
// Model units to the device for the drawings in world units (filled texts,
// barcodes): on screen the zoom and the screen origin; while printing one
// page unit per model unit; during PDF output the screen scale without
// origin; under any other output scale 1.
struct PageMapping {
    double Zoom = 1.0;
    QPointF Origin;
    QTransform Page; // device transform below the model mapping
};
PageMapping MapPage(TPaintCanvas &canvas, bool pdf);
// A character whose text starts with an angle bracket under the bracket option.
bool StartsWithAngleBracket(const TBMObject &object);

} // namespace lx
