#pragma once
// The picture of the drawing surface, drawn afresh into an image: the
// workspace background, the plate with its shadow, material picture,
// background picture and margin line, the job's objects through the
// painter, crosses over drill objects, and the dot grid. The selection
// handles, rubber bands and node squares are not part of it: the surface
// draws them over the picture.
#include <QImage>
#include <QRect>
#include <QString>
#include <QDateTime>
#include <cstdint>
#include <functional>
#include <vector>

namespace lx {

class TPaintCanvas;

// Where the picture reaches other windows. Each hook is optional.
struct TSurfaceRenderHooks {
    std::function<void()> UpdateObjectInfo;
    // A line written at the surface's top left on white (none when empty).
    std::function<QString()> Caption;
    // The sheet preview in place of the job.
    std::function<void(TPaintCanvas &canvas)> PaintMatrixPreview;
    std::function<void()> RefreshTextList;
    std::function<void()> UpdatePrintPanel;
    std::function<void(bool busy)> SetBusyCursor;
};

// One tile of the material picture: where it goes and which part of the
// picture it takes.
struct TTile {
    QRect Target;
    QRect Source;
};

// The tiles covering the plate rectangle (left, top up to right, bottom)
// with a picture of pw x ph pixels; the last row and column are cut at the
// plate's edge.
std::vector<TTile> MaterialTiles(const QRect &plate, int pw, int ph);

class TSurfaceRenderer {
public:
    TSurfaceRenderHooks Hooks;

    // Draws the surface's picture into frame (its size is the surface's).
    // fitPlate: the plate is fitted into the surface first (not while the
    // zoom-in tool is in use; never while a zoom step is held).
    // suppressed: nothing at all is drawn (an output or Auto-Job runs, the
    // window is closing). False when nothing was drawn: a repaint was
    // already running, or it was suppressed.
    bool Render(QImage &frame, bool fitPlate, bool suppressed);

    // The canvas of the repaint that is running; null between repaints.
    TPaintCanvas *ActiveCanvas() const { return m_canvas; }

private:
    void DrawPlate(QImage &frame);
    void DrawDrillCrosses(TPaintCanvas &canvas) const;
    void DrawGrid(TPaintCanvas &canvas, const QImage &frame) const;
    const QImage *MaterialPicture();
    const QImage *BackgroundPicture();

    TPaintCanvas *m_canvas = nullptr;
    // The material picture, loaded again when its file changes.
    QString m_materialPath;
    QDateTime m_materialTime;
    QImage m_material;
    // The background picture blended over white, for one picture and alpha.
    qint64 m_backgroundKey = 0;
    int m_backgroundAlpha = -1;
    QImage m_background;
};

} // namespace lx
