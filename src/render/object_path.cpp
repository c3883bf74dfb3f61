// Drawing an object's point list, and the shapes drawn directly with smooth
// curves on printer and PDF canvases.
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/bm_job.h"
#include "model/character_font.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/paint_geometry.h"
#include "render/painter.h"
#include "render/painter_internal.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"

namespace lx {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr TColor Black = 0x000000;
constexpr TColor Silver = 0xC0C0C0;
constexpr TColor Grey = 0x808080;
constexpr TColor Fuchsia = 0xFF00FF;
// The slant of italic text in a group.
constexpr double ItalicSlant = 0.2286;

// Object angles are in tenths of a degree: 900 gives 900 * Pi / 1800, a quarter turn.
double TenthsToRadians(std::int32_t tenths) { return tenths * Pi / 1800.0; }

// The arguments of one SlantRotatePoint call: a slant and a rotation in radians about the point
// (X, Y).
struct Turn {
    std::int32_t X;
    std::int32_t Y;
    double Slant;
    double Rotation;
};

// Everything one object's points go through on their way to the screen.
struct PathTransform {
    bool scaleCharacter = false; // engraving-font character: scaled about (XL, YL)
    double scaleX = 1.0;
    double scaleY = 1.0;
    std::int32_t scaleOriginX = 0;
    std::int32_t scaleOriginY = 0;
    double slant = 0;
    double rotation = 0;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    // Applied in this order to every point, after the object's own turn and before groupTurn.
    // Turns about different centres cannot be swapped without moving the result.
    std::vector<Turn> links;
    bool group = false;
    Turn groupTurn{0, 0, 0, 0};
    // The print orientation is the last step, applied when the outline box has already been taken.
    bool orient = false;
    std::uint8_t orientation = 0;
    std::int32_t sheetW = 0;
    std::int32_t sheetH = 0;
};

// The flag is that of the source point, except that the first point kept is always a move.
struct ScreenPoint {
    QPoint p;
    std::uint8_t flag;
};

// Transformed points in pixels, with the outline box of the model points.
std::vector<ScreenPoint> TransformPoints(TBMObject &o, const PathTransform &t, int start)
{
    std::vector<ScreenPoint> out;
    if (start < 0)
        start = 0;
    // A start at or behind the end gives an empty list and leaves the object's outline box as it
    // was.
    if (std::size_t(start) >= o.Points.size())
        return out;
    out.reserve(o.Points.size() - std::size_t(start));
    for (std::size_t i = std::size_t(start); i < o.Points.size(); ++i) {
        const TPolyPoint &pp = o.Points[i];
        std::int32_t x = pp.X;
        std::int32_t y = pp.Y;
        if (t.scaleCharacter) {
            // Scaling about the box's left and top edge keeps the character in its place: with the
            // origin at 100 and a factor of 0.5, x = 140 becomes 0.5 * 40 + 100 = 120.
            x = std::int32_t(std::nearbyint(t.scaleX * (double(x) - t.scaleOriginX) + t.scaleOriginX));
            y = std::int32_t(std::nearbyint(t.scaleY * (double(y) - t.scaleOriginY) + t.scaleOriginY));
        }
        if (t.slant != 0 || t.rotation != 0)
            SlantRotatePoint(x, y, t.slant, t.rotation, t.cx, t.cy);
        for (const Turn &l : t.links)
            SlantRotatePoint(x, y, l.Slant, l.Rotation, l.X, l.Y);
        if (t.group)
            SlantRotatePoint(x, y, t.groupTurn.Slant, t.groupTurn.Rotation, t.groupTurn.X, t.groupTurn.Y);
        const bool first = out.empty();
        if (first) {
            // The box starts from the first point and not from zero, otherwise a shape away from
            // the origin would get a box reaching back to it.
            o.UXL = o.UXR = x;
            o.UYL = o.UYR = y;
        } else {
            o.UXL = std::min(o.UXL, x);
            o.UXR = std::max(o.UXR, x);
            o.UYL = std::min(o.UYL, y);
            o.UYR = std::max(o.UYR, y);
        }
        // x and y change only after they went into the box, so UXL to UYR stay in model units and
        // unoriented whatever canvas is painted.
        if (t.orient)
            OrientPoint(t.orientation, t.sheetW, t.sheetH, x, y);
        // With a start above 0 the list may begin at a point flagged as drawn, which would have no
        // predecessor here. It is therefore turned into a move.
        out.push_back(ScreenPoint{ToScreen(x, y), first ? PointMove : pp.Flag});
    }
    return out;
}

// Sub-paths for the polygon calls: all points plus one count per sub-path.
struct Polygons {
    // The sub-paths lie one after the other, and the counts tell them apart: counts of 4 and 3 go
    // with seven points. The counts must add up to the number of points, as the polygon calls take
    // both.
    std::vector<QPoint> points;
    std::vector<int> counts;
    std::vector<std::pair<QPoint, QPoint>> segments; // an underline drawn as one line

    void Keep(const std::vector<QPoint> &path)
    {
        points.insert(points.end(), path.begin(), path.end());
        counts.push_back(int(path.size()));
    }
    void Start(QPoint p)
    {
        points.push_back(p);
        counts.push_back(1);
    }
    // Needs a Start or Keep before it, since it raises the count of the last sub-path and there is
    // none in an empty list. PointDrawer meets this by calling Start for its first point.
    void Append(QPoint p)
    {
        points.push_back(p);
        ++counts.back();
    }
};

// Cuts the points into sub-paths at their moves. In a variable text header the moves count as
// ordinary points, so the whole list becomes one polygon that can be hatched as a single area.
Polygons CollectPolygons(const std::vector<ScreenPoint> &pts, bool variableTextHeader, bool lastAsSegment)
{
    Polygons poly;
    std::vector<QPoint> current;
    QPoint lastMove;
    // Every sub-path starts at its move: one of a single point is a move
    // followed by another and draws nothing.
    auto close = [&] {
        if (current.size() > 1)
            poly.Keep(current);
        current.clear();
    };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const ScreenPoint &sp = pts[i];
        if (i == 0) {
            current.push_back(sp.p);
            lastMove = sp.p;
        } else if (sp.flag != PointMove || variableTextHeader) {
            current.push_back(sp.p);
        } else {
            // A move ends the sub-path and starts the next, also after a
            // move of its own (a line joined from several objects, each
            // starting with a move): the next stroke starts where it moved.
            close();
            current.push_back(sp.p);
            lastMove = sp.p;
        }
    }
    if (lastAsSegment && !current.empty()) {
        // The underline of a character: the last sub-path as one line.
        const QPoint last = current.back();
        current.clear();
        poly.segments.emplace_back(lastMove, last);
    } else {
        close();
    }
    return poly;
}

// Draws point by point; the sub-paths are gathered for the hatch.
Polygons PointDrawer(TPaintCanvas &canvas, const TBMObject &o, const std::vector<ScreenPoint> &pts,
                     bool variableTextHeader)
{
    Polygons poly;
    canvas.SetRasterOp(RasterOp::Copy);
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetPenColor(o.LineColor);
    if ((canvas.Kind() == CanvasKind::FullScreenPreview || PaintFlags.MatrixPreviewShown)
        && o.Kind == ObjectKind::DataHeader && !variableTextHeader)
        canvas.SetPenStyle(PenStyle::Clear);
    const PenStyle lineStyle = canvas.GetPenStyle();
    // During machine output nothing is drawn here, but the sub-paths are collected and returned
    // all the same.
    const bool draw = !PaintFlags.MachineOutputActive;
    const bool outline = o.UseLineColor != 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const ScreenPoint &sp = pts[i];
        if (i == 0) {
            if (draw && outline)
                canvas.MoveTo(sp.p);
            poly.Start(sp.p);
        } else if (sp.flag != PointMove) {
            if (draw && outline)
                canvas.LineTo(sp.p);
            poly.Append(sp.p);
        } else if (variableTextHeader && !PaintFlags.SheetPainting()) {
            // The pieces of a variable text are joined by a dashed line.
            if (draw && outline) {
                // The dashed joint replaces colour, width and style of the pen, so all three are
                // put back for the next stroke. lineStyle may be Clear, which is why it is not
                // simply set to solid.
                const int width = canvas.PenWidth();
                canvas.SetPen(PainterSettings.ProgramColor, 1, PenStyle::Dash);
                canvas.LineTo(sp.p);
                canvas.SetPen(o.LineColor, width, lineStyle);
            }
            // The joined pieces count as one sub-path, matching the dashed line between them. When
            // a sheet is painted, the branch below starts a new sub-path for each piece instead.
            poly.Append(sp.p);
        } else {
            if (draw && outline)
                canvas.MoveTo(sp.p);
            poly.Start(sp.p);
        }
    }
    return poly;
}

// Keeps the caller's raster operation: the selection draws outlines in XOR.
void Outliner(TPaintCanvas &canvas, const TBMObject &o, const Polygons &poly)
{
    canvas.SetPenStyle(PenStyle::Solid);
    if (o.UseLineColor) {
        canvas.SetPenColor(o.LineColor);
        // This one colour works as a marker: objects carrying it are drawn in LineTypeOutColor
        // with the chosen dash pattern and width 1. A line type of 4 or more falls back to solid,
        // as the table has four styles.
        if (o.LineColor == PainterSettings.LineTypeInColor) {
            static constexpr PenStyle Styles[] = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot, PenStyle::DashDot};
            canvas.SetPen(PainterSettings.LineTypeOutColor, 1,
                          PainterSettings.LineType < 4 ? Styles[PainterSettings.LineType] : PenStyle::Solid);
        }
    } else {
        // An object without a line colour still gets a grey dotted outline, so that it can be
        // seen.
        canvas.SetPen(Grey, canvas.PenWidth(), PenStyle::Dot);
    }
    const bool engravingCharacter = o.Kind == ObjectKind::Character && o.FontType == FontKind::Engraving;
    if (o.UseFillColor && !engravingCharacter) {
        // Characters of another font are filled only as TrueType outlines.
        if (o.Kind == ObjectKind::Character && !IsTrueTypeCharacter(o))
            return;
        canvas.SetBrush(o.FillColor, BrushStyle::Solid);
        canvas.PolyPolygon(poly.points, poly.counts);
    } else {
        canvas.SetBrushStyle(BrushStyle::Clear);
        canvas.PolyPolyline(poly.points, poly.counts);
    }
}

void SegmentDrawer(TPaintCanvas &canvas, const TBMObject &o, const Polygons &poly)
{
    canvas.SetPen(o.LineColor, canvas.PenWidth(), PenStyle::Solid);
    for (const auto &s : poly.segments) {
        canvas.MoveTo(s.first);
        canvas.LineTo(s.second);
    }
}

std::int32_t FrameLineWidth(const TBMObject &o)
{
    // Element 23 is tested first, so thick wins when both elements are set; with neither of them
    // the line is thin.
    if (o.TextFlags.Has(23))
        return PainterSettings.BorderThickLineWidth;
    if (o.TextFlags.Has(22))
        return PainterSettings.BorderMiddleLineWidth;
    return PainterSettings.BorderThinLineWidth;
}

void TextFrameDrawer(TPaintCanvas &canvas, const TBMObject &o, const Polygons &poly)
{
    const bool dims = PainterSettings.DimensioningActive;
    // The hatched placeholder belongs to the working surface. Other canvases show it only while
    // dimensioning is active with text frames switched on, and the matrix preview does not show it
    // at all.
    if (!(canvas.Kind() == CanvasKind::Surface || (dims && PainterSettings.DimensionTextFrames))
        || PaintFlags.MatrixPreviewShown)
        return;
    canvas.SetRasterOp(RasterOp::Copy);
    canvas.SetPen(o.Marked ? Fuchsia : Black, 1, PenStyle::Dash);
    BrushStyle hatch = BrushStyle::BDiagonal;
    if (o.VariableGraphic)
        hatch = BrushStyle::DiagCross;
    else if (o.FontType == FontKind::PdfPage)
        hatch = BrushStyle::Vertical;
    canvas.SetBrush(Silver, dims ? BrushStyle::Solid : hatch);
    canvas.PolyPolygon(poly.points, poly.counts);
    canvas.SetPenStyle(PenStyle::Solid);

    // From here on the border lines are drawn, each side only if its own element is set. They lie
    // over the dashed box and use the frame's line width instead of 1.
    canvas.SetPen(o.LineColor, ModelToPixels(FrameLineWidth(o)), PenStyle::Solid);
    const double rotation = TenthsToRadians(o.Rotation);
    const bool orient = PaintFlags.OutputJobActive || PaintFlags.MatrixPreviewShown;
    const std::uint8_t orientation = CurrentJob ? CurrentJob->SendOrientation : 0;
    auto corner = [&](std::int32_t x, std::int32_t y) {
        // The points in poly are already pixels, so each corner is worked out again from the model
        // bounds: first the turn about the anchor, then the print orientation, then the step to
        // the screen. This is the same order as in TransformPoints.
        SlantRotatePoint(x, y, 0, rotation, o.AnchorX, o.AnchorY);
        if (orient)
            OrientPoint(orientation, PaintFlags.SheetWidth, PaintFlags.SheetHeight, x, y);
        return ToScreen(x, y);
    };
    auto side = [&](int element, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        if (!o.TextFlags.Has(element))
            return;
        canvas.MoveTo(corner(x1, y1));
        canvas.LineTo(corner(x2, y2));
    };
    // The elements 18 to 21 stand for left, top, right and bottom. Every line runs clockwise round
    // the box, here starting at the top.
    side(19, o.XL, o.YL, o.XR, o.YL);
    side(20, o.XR, o.YL, o.XR, o.YR);
    side(21, o.XR, o.YR, o.XL, o.YR);
    side(18, o.XL, o.YR, o.XL, o.YL);
}

// The label, inner and card frames the sheet output adds carry their colour
// as fill colour and their line width as tool width: they are lines, and a
// filled box would cover the labels on the page and in the cut data.
bool IsAddedFrame(const TBMObject &o)
{
    // All the conditions are needed: an object of the same name that is not Generated, or one with
    // a line colour, is drawn with its normal fill.
    return o.Generated && o.UseFillColor && !o.UseLineColor
           && (o.Name == QLatin1String("BORDERFRAME") || o.Name == QLatin1String("INNERFRAME")
               || o.Name == QLatin1String("Cardframe"));
}

// The model-to-device mapping of the shapes drawn with smooth curves, and
// the zoom their coordinates are multiplied by.
double BeginSmoothShape(TPaintCanvas &canvas)
{
    double zoom = 1.0;
    QTransform transform;
    if (!PaintFlags.OutputJobActive) {
        // On screen the zoom goes into the coordinates and the transform only shifts: with a
        // factor of 0.5 and an origin of 20, model 100 lands at 0.5 * 100 + 20 = 70. The printer
        // gets plain model units and a transform that does the scaling, PDF output the zoom
        // without a shift.
        zoom = ScreenFactors.ScaleFactor;
        transform = QTransform::fromTranslate(ScreenFactors.OriginX, ScreenFactors.OriginY);
    } else if (PaintFlags.PrinterOutputActive) {
        transform = canvas.ModelUnitTransform();
    } else if (PaintFlags.PdfOutputActive) {
        zoom = ScreenFactors.ScaleFactor;
    }
    // Stays in force until EndSmoothShape. A caller that returned without it would leave the
    // mapping on the canvas for whatever is drawn next.
    canvas.SetWorldTransform(transform);
    canvas.SetSmoothing(true);
    return zoom;
}

void EndSmoothShape(TPaintCanvas &canvas)
{
    canvas.SetSmoothing(false);
    canvas.ResetWorldTransform();
}

// The object's bounds as the print orientation places them, and whether
// the orientation swaps the axes.
bool OrientedBounds(const TBMObject &o, std::int32_t &l, std::int32_t &t, std::int32_t &r, std::int32_t &b)
{
    // The plain bounds are filled in before the early return, so the caller can use all four in
    // either case.
    l = o.XL;
    t = o.YL;
    r = o.XR;
    b = o.YR;
    const std::uint8_t orientation = CurrentJob ? CurrentJob->SendOrientation : 0;
    if (!(PaintFlags.OutputJobActive || PaintFlags.MatrixPreviewShown) || orientation == 0)
        return false;
    OrientBounds(orientation, PaintFlags.SheetWidth, PaintFlags.SheetHeight, l, t, r, b);
    // Only orientations 3 and 5 exchange width and height. A false result does not mean that the
    // bounds were left unchanged.
    return orientation == 3 || orientation == 5;
}

} // namespace

// Draws the paint context's object: collects its turns, moves its points to pixels with
// TransformPoints, then draws them either point by point or as polygons. The outline box is
// renewed on the way. The four arguments serve only as that box when the object has no points.
void TEngrave::DrawObjectPath(std::int32_t xl, std::int32_t yl, std::int32_t xr, std::int32_t yr)
{
    TPaintContext &c = PaintContext();
    if (!c.PaintObject)
        return;
    TBMObject &o = *c.PaintObject;
    TPaintCanvas &canvas = CurrentCanvas();
    const TBMJob *job = CurrentJob.get();

    // 2. The transforms: own, links, group.
    PathTransform t;
    c.PaintAngle = TenthsToRadians(o.Rotation);
    c.PaintSlant = TenthsToRadians(o.Slant);
    if (o.Group != 0 && job) {
        // GroupTurns delivers the group's turn for a header as well, so its own angle is cleared
        // first; otherwise the header would be turned twice.
        if (IsGroupHeaderObject(o)) {
            // A header's turn is its group's; a grouped barcode or variable
            // text (a member header) keeps its own, as any member does.
            c.PaintAngle = 0;
            c.PaintSlant = 0;
            // Leaves before the canvas or the outline box has been touched, so the header of a
            // nested text changes nothing here.
            if (o.TextFlags.Has(1) && IsNestedGroup(*job, o.Group))
                return;
        }
        // Turns that are not of the object's own group are queued as links in the order given. The
        // object's own group is kept apart, because italics and ring-like headers change its
        // values.
        for (const TGroupTurn &turn : GroupTurns(*job, o)) {
            if (!turn.OwnGroup) {
                t.links.push_back({turn.X, turn.Y, turn.Slant, turn.Rotation});
                continue;
            }
            double gs = turn.Slant;
            double gr = turn.Rotation;
            const bool italic = (o.FontStyle & 0x02) != 0;
            // Italic text leans by 0.2286 radians, about 13 degrees, on top of any slant of the
            // group. The amount is added to the group's turn, so all characters lean about the
            // same point and stay in line.
            if (italic && (o.Kind == ObjectKind::Character
                           || (o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(1))))
                gs += ItalicSlant;
            // Has to come after the italic slant, as it clears that too: a data header with a
            // radius is not turned by its group at all.
            if (o.Kind == ObjectKind::DataHeader && o.Radius != 0)
                gs = gr = 0;
            t.group = gs != 0 || gr != 0;
            t.groupTurn = {turn.X, turn.Y, gs, gr};
        }
    }
    t.slant = c.PaintSlant;
    t.rotation = c.PaintAngle;
    t.cx = o.AnchorX;
    t.cy = o.AnchorY;
    // TrueType characters are left out, so PaintScaleX and PaintScaleY act on the glyph strokes of
    // the other fonts only.
    if (o.Kind == ObjectKind::Character && !IsTrueTypeCharacter(o)) {
        t.scaleCharacter = true;
        t.scaleX = c.PaintScaleX;
        t.scaleY = c.PaintScaleY;
        t.scaleOriginX = o.XL;
        t.scaleOriginY = o.YL;
    }
    const bool printCanvas = canvas.Kind() == CanvasKind::FullScreenPreview || PaintFlags.MatrixPreviewShown
                             || canvas.Kind() == CanvasKind::PrinterGraphic;
    if (printCanvas && job) {
        t.orient = true;
        t.orientation = job->SendOrientation;
        // The full-screen preview orients within the job's own plate, the other print canvases
        // within the sheet being put out. A job without objects gives a size of 0 by 0, as there
        // is no plate to ask.
        if (canvas.Kind() == CanvasKind::FullScreenPreview) {
            t.sheetW = job->Count() > 0 ? job->Plate().Width : 0;
            t.sheetH = job->Count() > 0 ? job->Plate().Height : 0;
        } else {
            t.sheetW = PaintFlags.SheetWidth;
            t.sheetH = PaintFlags.SheetHeight;
        }
    }

    if (o.Points.empty()) {
        // 3. Nothing to draw: the outline box is the bounds.
        o.UXL = xl;
        o.UYL = yl;
        o.UXR = xr;
        o.UYR = yr;
    } else {
        // 4. Pen width: the tool's width while tool simulation is on.
        const int savedWidth = canvas.PenWidth();
        const bool variableTextHeader = IsVariableTextHeader(o);
        canvas.SetPenColor(o.LineColor);
        int width = 0;
        // Without tool simulation the width stays 0. With it, lines get the tool's width in
        // pixels, while a variable text header takes the width of its frame lines.
        if (job && job->ToolSimulation) {
            if (variableTextHeader)
                width = ModelToPixels(FrameLineWidth(o));
            else if (o.UseLineColor)
                width = ModelToPixels(o.EngraveParams.TOOLWIDTH);
        }
        canvas.SetPenWidth(width);
        // 5.
        const TColor brushColor = canvas.BrushColor();
        const BrushStyle brushStyle = canvas.GetBrushStyle();

        // 6. Offset contours alone on print canvases.
        int start = 0;
        // Points up to and including PointMark1 are skipped: a mark of 9 starts at point 10. A
        // negative mark means there is nothing to skip. The outline box then covers the remaining
        // points only.
        if (printCanvas && o.PointMark1 >= 0)
            start = o.PointMark1 + 1;
        const std::vector<ScreenPoint> pts = TransformPoints(o, t, start);

        Polygons poly;
        // PointDrawer never fills. Print markers are therefore kept out of it even in mode 2 and
        // go through Outliner, which can fill them.
        const bool byPoint = (o.EngraveMode == 2 && o.Name != QLatin1String(PrintMarkerName))
                             || (o.Kind == ObjectKind::Character && o.FontType == FontKind::Engraving);
        if (byPoint) {
            poly = PointDrawer(canvas, o, pts, variableTextHeader);
        } else {
            poly = CollectPolygons(pts, variableTextHeader, (o.FontStyle & 0x04) != 0);
            // The list can be empty although the object has points, namely when PointMark1 is the
            // last of them.
            if (!pts.empty() && !PaintFlags.MachineOutputActive
                && !(o.Kind == ObjectKind::Character && StartsWithAngleBracket(o))) {
                if (variableTextHeader) {
                    TextFrameDrawer(canvas, o, poly);
                } else {
                    Outliner(canvas, o, poly);
                    if (poly.segments.size() >= 2)
                        SegmentDrawer(canvas, o, poly);
                }
            }
        }
        // The drawers above set brushes of their own, so the caller's brush is put back before the
        // hatch and again after it.
        canvas.SetBrush(brushColor, brushStyle);
        const bool variableData = o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(0);
        if (variableData && !PaintFlags.MachineOutputActive && !PaintFlags.MatrixToGraphicCanvas
            && !PaintFlags.MatrixToValentinBitmap && !PaintFlags.MatrixPreviewShown && !PaintFlags.PreviewPainting) {
            // Variable data is marked with a hatch over what was just drawn, for the working view
            // only. The pen is cleared before the polygon call, so that the hatch adds no outline
            // of its own.
            canvas.SetPen(Black, 0, PenStyle::Solid);
            canvas.SetBrush(Silver, o.VariableGraphic ? BrushStyle::DiagCross : BrushStyle::BDiagonal);
            canvas.SetPenStyle(PenStyle::Clear);
            canvas.PolyPolygon(poly.points, poly.counts);
            canvas.SetPenStyle(PenStyle::Solid);
            canvas.SetBrush(brushColor, brushStyle);
        }
        // 7.
        canvas.SetPenWidth(savedWidth);
    }

    // A polyline has no size of its own: it follows from the outline box of the turned points, so
    // 100 to 350 gives a width of 250. Without points it comes from the bounds passed in. A drill
    // mark always counts as 1 by 1.
    if (o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::DrillMark) {
        if (o.Kind == ObjectKind::Polyline) {
            o.Width = std::abs(o.UXR - o.UXL);
            o.Height = std::abs(o.UYR - o.UYL);
        } else {
            o.Width = 1;
            o.Height = 1;
        }
        o.UpdateAnchorPoint();
        o.BoundsFromAnchor();
    }
    // 8.
    canvas.SetRasterOp(RasterOp::Copy);
    // Black, solid and copying is the state every normal end of this method leaves behind, so a
    // dash or XOR mode does not carry over to the next object. The width is the one set on entry.
    canvas.SetPen(Black, canvas.PenWidth(), PenStyle::Solid);
}

void TEngrave::EllipseToPoints(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    // Points are added to the current paint object, and with none set the call does nothing. The
    // curve step from the settings decides how finely the ellipse is divided.
    if (TBMObject *o = PaintContext().PaintObject)
        AppendEllipsePoints(*o, left, top, width, height, PainterSettings.CurveStep());
}

void TEngrave::ArcToPoints(TBMObject &object, std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t a1,
                           std::int32_t a2)
{
    AppendArcPath(object, cx, cy, r, a1, a2);
}

void TEngrave::BuildRectangleOutline(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    if (TBMObject *o = PaintContext().PaintObject)
        AppendRectangleOutline(*o, x1, y1, x2, y2);
}

void TEngrave::DrawEllipseGdiPlus(const TBMObject &o)
{
    TPaintCanvas &canvas = CurrentCanvas();
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    std::int32_t l, t, r, b;
    const bool swapped = OrientedBounds(o, l, t, r, b);
    // Width and Height belong to the unturned object, so they change places when the orientation
    // swaps the axes: an ellipse of 300 by 100 is drawn 100 wide and 300 high under orientation 3.
    const double w = swapped ? o.Height : o.Width;
    const double h = swapped ? o.Width : o.Height;
    const double f = BeginSmoothShape(canvas);
    const QRectF box(l * f, t * f, w * f, h * f);
    // Saved after the smooth mapping was set and restored before it is reset, so the two pairs
    // nest. It protects the painter's pen and brush, which the branches below replace.
    p->save();
    if (IsAddedFrame(o)) {
        p->setPen(QPen(ColorFromRGB(o.FillColor), double(o.EngraveParams.TOOLWIDTH)));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(box);
    } else if (o.UseFillColor) {
        p->setPen(Qt::NoPen);
        p->setBrush(ColorFromRGB(o.FillColor));
        p->drawEllipse(box);
    }
    // Drawn after the fill so that the line lies on top. An added frame has no line colour and is
    // not outlined a second time here.
    if (o.UseLineColor) {
        p->setPen(QPen(ColorFromRGB(o.LineColor), 1.0));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(box);
    }
    p->restore();
    EndSmoothShape(canvas);
}

void TEngrave::DrawRectangleGdiPlus(const TBMObject &o)
{
    TPaintCanvas &canvas = CurrentCanvas();
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    std::int32_t l, t, r, b;
    OrientedBounds(o, l, t, r, b);
    const double zoom = BeginSmoothShape(canvas);
    QPen pen(ColorFromRGB(o.LineColor), double(o.EngraveParams.TOOLWIDTH));
    // Flat caps and mitred joins keep the corners of a wide line square; rounded ones would show
    // at the corners of a plain rectangle.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const QBrush brush(ColorFromRGB(o.FillColor));
    const double x1 = l * zoom, y1 = t * zoom, x2 = r * zoom, y2 = b * zoom;
    QPainterPath path;
    if (o.Radius == 0) {
        path.addRect(QRectF(x1, y1, x2 - x1, y2 - y1));
    } else {
        // Angles as on the page: 0 along +x, growing clockwise; Qt counts the other way.
        const double rr = std::fabs(double(o.Radius)) * zoom;
        bool first = true;
        auto arc = [&](double x, double y, double start, double sweep) {
            const QRectF square(x, y, 2 * rr, 2 * rr);
            // Only the first arc moves to its start point. Without that the path would begin with
            // a line from (0, 0).
            if (first)
                path.arcMoveTo(square, -start);
            first = false;
            path.arcTo(square, -start, -sweep);
        };
        auto line = [&](double ax, double ay, double bx, double by) {
            path.lineTo(ax, ay);
            path.lineTo(bx, by);
        };
        // A positive radius rounds the corners outwards, going clockwise from the left edge. The
        // first arc runs from 180 degrees, the point (x1, y1 + rr), to the top edge at (x1 + rr,
        // y1), where the next line starts.
        if (o.Radius > 0) {
            arc(x1, y1, 180, 90);
            line(x1 + rr, y1, x2 - rr, y1);
            arc(x2 - 2 * rr, y1, 270, 90);
            line(x2, y1 + rr, x2, y2 - rr);
            arc(x2 - 2 * rr, y2 - 2 * rr, 0, 90);
            line(x2 - rr, y2, x1 + rr, y2);
            arc(x1, y2 - 2 * rr, 90, 90);
            line(x1, y2 - rr, x1, y1 + rr);
        } else {
            // A negative radius cuts the corners inwards: each square is centred on a corner of
            // the rectangle. With that corner at (0, 0) and rr = 10 the arc goes from (10, 0) to
            // (0, 10), so the path runs down the left side first, anticlockwise.
            arc(x1 - rr, y1 - rr, 0, 90);
            line(x1, y1 + rr, x1, y2 - rr);
            arc(x1 - rr, y2 - rr, 270, 90);
            line(x1 + rr, y2, x2 - rr, y2);
            arc(x2 - rr, y2 - rr, 180, 90);
            line(x2, y2 - rr, x2, y1 + rr);
            arc(x2 - rr, y1 - rr, 90, 90);
            line(x2 - rr, y1, x1 + rr, y1);
        }
        // Closing joins the last line to the first arc; left open, a wide stroke would show two
        // flat ends there.
        path.closeSubpath();
    }
    if (IsAddedFrame(o)) {
        pen.setColor(ColorFromRGB(o.FillColor));
        // strokePath and fillPath take pen and brush as arguments and leave the painter's own
        // alone, so no save and restore is needed as for the ellipse.
        p->strokePath(path, pen);
    } else {
        if (o.UseFillColor)
            p->fillPath(path, brush);
        if (o.UseLineColor)
            p->strokePath(path, pen);
    }
    EndSmoothShape(canvas);
}

} // namespace lx
