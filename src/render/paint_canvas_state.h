#pragma once
// The canvas the running paint draws on and how model units map onto it:
// shared by the painter and the text, barcode and path drawing it calls, so
// that none of them has to call back into another for it.
#include <QPoint>
#include <QPointF>
#include <QTransform>
#include <cstdint>

namespace lx {

class TPaintCanvas;

// The paint context's canvas, or the null canvas when none is set.
TPaintCanvas &CurrentCanvas();
// A model point in pixels of the screen mapping, origin added.
QPoint ToScreen(std::int32_t x, std::int32_t y);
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

} // namespace lx
