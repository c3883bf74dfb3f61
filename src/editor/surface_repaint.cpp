/*
 * Draws the drawing surface into an image in a fixed order: workspace colour, plate, job objects,
 * drill crosses, grid. Render is the entry; it refuses to start while an output or another repaint
 * runs, and fits the plate first when asked, because the later steps convert model units through
 * the shared ScreenFactors. The material and background pictures are kept between repaints and
 * rebuilt when their source changes. Objects are drawn by EngraveEngine on a canvas that exists
 * only for that part of the repaint.
 */
#include "editor/surface_repaint.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "editor/editor_state.h"
#include "editor/graph_grid.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_bitmap.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"

namespace lx {

namespace {

constexpr TColor DefaultWorkspace = 0x808080;
constexpr TColor DefaultProgramColour = 0x0000FF; // red

QColor Colour(TColor c, const QColor &systemColour = Qt::gray)
{
    // A system colour (negative value) has no RGB of its own here.
    return c >= 0 ? ColorFromRGB(c) : systemColour;
}

TColor AsTColor(const QColor &c)
{
    // Red goes into the low byte and blue into bits 16 to 23, so pure red (255, 0, 0) gives
    // 0x0000FF, the value of DefaultProgramColour.
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Sets a flag for the lifetime of the guard.
template <class Flag>
class FlagGuard {
public:
    explicit FlagGuard(Flag &flag) : m_flag(flag) { m_flag = true; }
    // Clears the flag instead of restoring its earlier value, so a guard must not be set on a flag
    // that is already true. Render returns early when OutputRunning is set, which keeps this rule
    // for that flag.
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    Flag &m_flag;
};

} // namespace

std::vector<TTile> MaterialTiles(const QRect &plate, int pw, int ph)
{
    std::vector<TTile> tiles;
    const int left = plate.left();
    const int top = plate.top();
    // QRect::right() is left + width - 1. The loops need the edge just past the last pixel, hence
    // the sum.
    const int right = plate.left() + plate.width();
    const int bottom = plate.top() + plate.height();
    if (pw <= 0 || ph <= 0 || right <= left || bottom <= top)
        return tiles;
    // columns is the index of the last column. A plate 300 wide with pw 100 gives 3, lowered to 2,
    // for tiles 0 to 2; without that a fourth tile of width 0 would follow. A width of 250 gives
    // 2, and the last tile is 50 wide. Rows work the same way.
    int columns = (right - left) / pw;
    if ((right - left) % pw == 0)
        --columns;
    int rows = (bottom - top) / ph;
    if ((bottom - top) % ph == 0)
        --rows;
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const int x = left + c * pw;
            const int y = top + r * ph;
            // Target and source get the same cut size, so a tile at the edge is cropped and not
            // squeezed.
            const int w = std::min(pw, right - x);
            const int h = std::min(ph, bottom - y);
            tiles.push_back({QRect(x, y, w, h), QRect(0, 0, w, h)});
        }
    }
    return tiles;
}

// Returns a pointer to the member m_material, or null when no name is set, the file is missing or
// it cannot be read as a picture. A later call may load another picture into the same member.
const QImage *TSurfaceRenderer::MaterialPicture()
{
    const TBMJob &job = *CurrentJob;
    QString path = job.SurfaceBitmapName;
    if (path.isEmpty())
        return nullptr;
    if (QFileInfo(path).isRelative() && ProgramOptions && !ProgramOptions->DirProgram.isEmpty())
        path = QDir(ProgramOptions->DirProgram).filePath(path);
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    // A file that could not be decoded is remembered as well: m_material stays null and is not
    // read again until the path or the file time changes.
    if (path != m_materialPath || info.lastModified() != m_materialTime) {
        m_materialPath = path;
        m_materialTime = info.lastModified();
        m_material = QImage(path).convertToFormat(QImage::Format_RGB32);
    }
    return m_material.isNull() ? nullptr : &m_material;
}

const QImage *TSurfaceRenderer::BackgroundPicture()
{
    const TBMJob &job = *CurrentJob;
    if (!job.BackgroundVisible || job.BackgroundBitmap.isNull())
        return nullptr;
    // cacheKey changes when the picture's pixels do, so the blending runs again for a new or
    // edited picture or another alpha, and not on each repaint.
    if (job.BackgroundBitmap.cacheKey() != m_backgroundKey || job.BackgroundAlpha != m_backgroundAlpha) {
        TScreenBitmap picture(job.BackgroundBitmap);
        picture.BlendOverWhite(job.BackgroundAlpha);
        m_background = picture.Bitmap;
        m_backgroundKey = job.BackgroundBitmap.cacheKey();
        m_backgroundAlpha = job.BackgroundAlpha;
    }
    return &m_background;
}

void TSurfaceRenderer::DrawPlate(QImage &frame)
{
    TBMJob &job = *CurrentJob;
    const TBMObject &plate = job.Plate();
    const int left = ScreenFactors.OriginX;
    const int top = ScreenFactors.OriginY;
    const int right = left + ModelToPixels(plate.Width);
    const int bottom = top + ModelToPixels(plate.Height);
    // The outline of a box from (l, t) up to (r, b), as a one-pixel pen draws it.
    const QRect box(left, top, right - left - 1, bottom - top - 1);
    // area is the filled plate and box its outline. box is one pixel less in width and height
    // because a one-pixel pen draws the right and bottom lines just past a rectangle's size.
    const QRect area(left, top, right - left, bottom - top);
    const QColor surface = Colour(job.SurfaceColor, Qt::white);
    const QColor programColour = Colour(ProgramOptions ? ProgramOptions->ColorProgram : DefaultProgramColour, Qt::red);
    // For the plate, UXL, UYL, UXR and UYR are used as margin widths measured inwards from the
    // four edges, not as coordinates.
    const QRect margin(left + ModelToPixels(plate.UXL), top + ModelToPixels(plate.UYL),
                       right - ModelToPixels(plate.UXR) - (left + ModelToPixels(plate.UXL)) - 1,
                       bottom - ModelToPixels(plate.UYR) - (top + ModelToPixels(plate.UYL)) - 1);
    const int radius = ModelToPixels(plate.Radius);

    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPen black(Qt::black, 0);
    // Covers the plate with the material picture, cut to the clip path if one is given. False
    // means there was no picture, and the caller then fills the shape with the surface colour.
    const auto tile = [&](const QPainterPath *clip) {
        const QImage *picture = MaterialPicture();
        if (!picture)
            return false;
        if (clip)
            p.setClipPath(*clip);
        for (const TTile &t : MaterialTiles(area, picture->width(), picture->height()))
            p.drawImage(t.Target, *picture, t.Source);
        if (clip)
            p.setClipping(false);
        return true;
    };
    const auto drawBackground = [&] {
        if (const QImage *background = BackgroundPicture())
            p.drawImage(area.adjusted(1, 1, -1, -1), *background);
    };
    const auto marginLine = [&](auto draw) {
        p.save();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(programColour, 0, Qt::DotLine));
        // The pen colour is combined with the pixels below by a bitwise AND: on white the dots
        // show in their own colour, on black they stay black.
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        draw();
        p.restore();
    };

    switch (plate.BorderKind) {
    case 0: {
        // The shadow: an L along the right and bottom edges.
        p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::SquareCap));
        // A pen 5 wide centred on right + 2 covers right to right + 4, so the shadow begins
        // directly beside the outline, whose last pixel is right - 1.
        p.drawLine(right + 2, top + 5, right + 2, bottom + 2);
        p.drawLine(right + 2, bottom + 2, left + 5, bottom + 2);
        bool picture = false;
        if (job.SurfaceIsBitmap) {
            if (const QImage *material = MaterialPicture()) {
                // The picture's corner colour is the background of new barcodes.
                if (DefaultObject && material->width() > 1 && material->height() > 1)
                    DefaultObject->BarBackColor = AsTColor(material->pixelColor(1, 1));
                picture = tile(nullptr);
            }
        }
        p.setPen(black);
        // With the picture already drawn the shape must have no brush, or its fill would cover the
        // tiles.
        p.setBrush(picture ? QBrush(Qt::NoBrush) : QBrush(surface));
        p.drawRect(box);
        drawBackground();
        marginLine([&] { p.drawRect(margin); });
        break;
    }
    case 1: {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(box.translated(5, 5));
        QPainterPath clip;
        clip.addEllipse(QRectF(area));
        const bool picture = job.SurfaceIsBitmap && tile(&clip);
        p.setPen(black);
        p.setBrush(picture ? QBrush(Qt::NoBrush) : QBrush(surface));
        p.drawEllipse(box);
        marginLine([&] { p.drawEllipse(margin); });
        break;
    }
    case 3: {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(box.translated(5, 5), radius, radius);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(area), radius, radius);
        const bool picture = job.SurfaceIsBitmap && tile(&clip);
        p.setPen(black);
        p.setBrush(picture ? QBrush(Qt::NoBrush) : QBrush(surface));
        p.drawRoundedRect(box, radius, radius);
        drawBackground();
        marginLine([&] { p.drawRoundedRect(margin, radius, radius); });
        break;
    }
    default:
        // Another shape has no outline of its own.
        break;
    }

    const QString caption = Hooks.Caption ? Hooks.Caption() : QString();
    if (!caption.isEmpty()) {
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::white);
        p.setPen(Qt::black);
        // drawText takes the baseline; adding the ascent puts the top of the letters 5 pixels
        // below the upper edge.
        p.drawText(QPoint(5, 5 + p.fontMetrics().ascent()), caption);
    }
}

void TSurfaceRenderer::DrawDrillCrosses(TPaintCanvas &canvas) const
{
    const TBMJob &job = *CurrentJob;
    canvas.SetRasterOp(RasterOp::Copy);
    canvas.SetPen(ProgramOptions ? ProgramOptions->ColorProgram : DefaultProgramColour, 0, PenStyle::Dot);
    const auto line = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        canvas.MoveTo(QPoint(ModelToPixels(x1) + ScreenFactors.OriginX, ModelToPixels(y1) + ScreenFactors.OriginY));
        canvas.LineTo(QPoint(ModelToPixels(x2) + ScreenFactors.OriginX, ModelToPixels(y2) + ScreenFactors.OriginY));
    };
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Kind == ObjectKind::DrillHole) {
            // Each line twice the hole's size.
            const std::int32_t w = o.Width;
            // Half the size is added at both ends: a hole from 1000 to 1400 with Width 400 gets a
            // line from 800 to 1600.
            const std::int32_t h = o.Height;
            const std::int32_t cx = (o.XL + o.XR) / 2;
            const std::int32_t cy = (o.YL + o.YR) / 2;
            line(o.XL - w / 2, cy, o.XR + w / 2, cy);
            line(cx, o.YL - h / 2, cx, o.YR + h / 2);
        } else if (o.Kind == ObjectKind::DrillMark) {
            // A mark is a single point without a size to go by, so its cross reaches a fixed 300
            // model units each way.
            line(o.XL - 300, o.YL, o.XL + 300, o.YL);
            line(o.XL, o.YL - 300, o.XL, o.YL + 300);
        }
    }
    canvas.SetPenStyle(PenStyle::Solid);
}

void TSurfaceRenderer::DrawGrid(TPaintCanvas &canvas, const QImage &frame) const
{
    if (!GraphGrid)
        return;
    TGraphGrid &grid = *GraphGrid;
    // Origin and size are written before the ShowGrid test, so the shared GraphGrid follows the
    // view even when no dots are drawn.
    grid.OriginX = ScreenFactors.OriginX;
    grid.OriginY = ScreenFactors.OriginY;
    if (grid.RulerOrigin == 7)
        grid.OriginY += ModelToPixels(CurrentJob->Plate().Height);
    grid.Width = frame.width();
    grid.Height = frame.height();
    if (!ProgramOptions || !ProgramOptions->ShowGrid)
        return;
    grid.Canvas = &canvas;
    grid.DrawGrid();
    // The canvas is a local of Render, and GraphGrid outlives it, so the pointer is taken back at
    // once.
    grid.Canvas = nullptr;
}

bool TSurfaceRenderer::Render(QImage &frame, bool fitPlate, bool suppressed)
{
    if (suppressed || PaintFlags.OutputJobActive || PaintFlags.PrinterOutputActive
        || PaintFlags.PdfOutputActive)
        return false;
    if (!CurrentJob || CurrentJob->Count() == 0 || frame.isNull())
        return false;
    const QColor workspace = Colour(ProgramOptions ? ProgramOptions->WorkspaceColor : DefaultWorkspace, Qt::gray);

    if (PaintFlags.MatrixPreviewShown) {
        if (PaintFlags.OutputRunning)
            return false;
        frame.fill(workspace);
        TPaintCanvas canvas(frame, CanvasKind::Surface);
        if (Hooks.PaintMatrixPreview)
            Hooks.PaintMatrixPreview(canvas);
        if (Hooks.RefreshTextList)
            Hooks.RefreshTextList();
        // The sheets shown and the panel's counts come from the same rows.
        if (Hooks.UpdatePrintPanel)
            Hooks.UpdatePrintPanel();
        return true;
    }
    // A repaint asked for while one runs (from a message pump inside the
    // painter) draws nothing.
    if (PaintFlags.OutputRunning)
        return false;

    // Both flags are cleared on each way out of Render. While OutputRunning is set, a nested
    // Render returns false and the mouse handlers of TSurfaceTools do not act on presses and
    // moves.
    FlagGuard active(PaintFlags.SurfacePaintActive);
    FlagGuard busy(PaintFlags.OutputRunning);
    frame.fill(workspace);
    if (Hooks.SetBusyCursor)
        Hooks.SetBusyCursor(true);
    if (Hooks.UpdateObjectInfo)
        Hooks.UpdateObjectInfo();
    // Must come before DrawPlate, which already reads the origin and scale set here.
    if (fitPlate) {
        const TBMObject &plate = CurrentJob->Plate();
        ScreenFactors.FitPlateToScreen(plate.Width, plate.Height, frame.width(), frame.height());
    }
    DrawPlate(frame);
    {
        TPaintCanvas canvas(frame, CanvasKind::Surface);
        m_canvas = &canvas;
        if (EngraveEngine)
            EngraveEngine->PaintJobOnCanvas(canvas);
        // The painter may have replaced or freed objects: the job is read afresh.
        if (CurrentJob && CurrentJob->Count() > 0) {
            DrawDrillCrosses(canvas);
            // Done after the painter has run, since painting may have changed the objects from
            // which the bounds are taken.
            if (ObjectSelection && ObjectSelection->CountMarked() > 0)
                ObjectSelection->RecalcBounds();
            DrawGrid(canvas, frame);
        }
        m_canvas = nullptr;
    }
    if (Hooks.SetBusyCursor)
        Hooks.SetBusyCursor(false);
    if (Hooks.UpdatePrintPanel)
        Hooks.UpdatePrintPanel();
    return true;
}

} // namespace lx
