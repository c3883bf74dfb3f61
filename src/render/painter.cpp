// The passes of a paint over the job, the dispatch on object kind, the
// output filter, pictures, data objects and group bounds.
#include "render/painter.h"

#include <chrono>
#include <thread>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QScopedValueRollback>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/bm_job.h"
#include "model/character_font.h"
#include "render/debug_aids.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "i18n/language_text_store.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/engraving_font_path.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/paint_geometry.h"
#include "render/painter_internal.h"
#include "render/painter_settings.h"
#include "render/screen_bitmap.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"

namespace lx {

TEngrave *EngraveEngine = nullptr;
TPainterHooks PainterHooks;
std::int32_t DimensionBottomOffset = 0;
std::int32_t DimensionLeftOffset = 0;
std::int32_t DimExtraX = 0;
std::int32_t DimExtraY = 0;
std::int32_t DimExtraLeft = 0;
std::int32_t DimExtraTop = 0;
bool SketchPainted = false;

void ExtendDimensionExtra(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    const TBMJob *job = CurrentJob.get();
    if (!job || job->Count() == 0)
        return;
    const std::int32_t w = job->Plate().Width, h = job->Plate().Height;
    const std::int32_t outLeft = std::max({DimExtraLeft, -left, std::int32_t(0)});
    const std::int32_t outTop = std::max({DimExtraTop, -top, std::int32_t(0)});
    const std::int32_t outRight = std::max({DimExtraX - DimExtraLeft, right - w, std::int32_t(0)});
    const std::int32_t outBottom = std::max({DimExtraY - DimExtraTop, bottom - h, std::int32_t(0)});
    DimExtraLeft = outLeft;
    DimExtraTop = outTop;
    DimExtraX = outLeft + outRight;
    DimExtraY = outTop + outBottom;
}

namespace {

constexpr double Pi = std::numbers::pi;
constexpr TColor Black = 0x000000;

int g_paintDepth = 0;

// The text groups whose TrueType header draws their characters as text in
// its own font: every character TrueType in the header's font, style and
// height, none raised or lowered. The characters of the other texts are
// drawn one by one, each in its own font. Each with the turns its letters
// take from the groups the text was put in, after the text's own (none for a
// text standing alone).
std::unordered_map<std::int32_t, std::vector<TGroupTurn>> g_drawnByHeader;

// A variable text's own header holds the lines of every record: the copy
// pass 1 makes of it draws the record shown.
bool DrawsItsTextFilled(const TBMObject &h)
{
    return h.Kind == ObjectKind::DataHeader && h.TrueType && h.FontType == FontKind::TrueType && !h.VariableGraphic
           && !h.TextFlags.Has(0) && PainterSettings.TextRenderType == 0;
}

bool LooksLikeItsHeader(const TBMObject &c, const TBMObject &h)
{
    return IsTrueTypeCharacter(c) && c.Size == h.Size && c.FontStyle == h.FontStyle && !c.TextFlags.Has(15)
           && !c.TextFlags.Has(16) && c.FontName.compare(h.FontName, Qt::CaseInsensitive) == 0;
}

// The text a character belongs to: a text put into a group keeps its letters
// in that group, naming the text's own group first in their links.
std::int32_t TextGroupOf(const TBMObject &c)
{
    return c.Kind == ObjectKind::Character && !c.Links.empty() ? c.Links.front().LinkGroup : c.Group;
}

// What the groups a text was put in do to its letters after the text's own
// turn (the turns GroupsDrawnByHeader keeps for it), as a transform of model
// units: the same turns its letters' outlines take, so that the text drawn
// by its header stands where they do.
QTransform TextGroupTurn(const TBMObject &h)
{
    const auto found = h.Group != 0 ? g_drawnByHeader.find(h.Group) : g_drawnByHeader.end();
    if (found == g_drawnByHeader.end())
        return {};
    const std::vector<TGroupTurn> &turns = found->second;
    if (std::none_of(turns.begin(), turns.end(), [](const TGroupTurn &t) { return t.Slant != 0 || t.Rotation != 0; }))
        return {};
    // Three points far apart give the affine map of the turns.
    constexpr std::int32_t reach = 1000000;
    const std::int32_t cx = h.XL + (h.XR - h.XL) / 2;
    const std::int32_t cy = h.YL + (h.YR - h.YL) / 2;
    QPointF mapped[3];
    const std::int32_t from[3][2] = {{cx, cy}, {cx + reach, cy}, {cx, cy + reach}};
    for (int k = 0; k < 3; ++k) {
        std::int32_t x = from[k][0], y = from[k][1];
        for (const TGroupTurn &t : turns)
            TransformAbout(x, y, t.X, t.Y, t.Slant, t.Rotation);
        mapped[k] = QPointF(x, y);
    }
    const QPointF ex = (mapped[1] - mapped[0]) / reach;
    const QPointF ey = (mapped[2] - mapped[0]) / reach;
    const QPointF shift = mapped[0] - QPointF(ex.x() * cx + ey.x() * cy, ex.y() * cx + ey.y() * cy);
    return QTransform(ex.x(), ex.y(), ey.x(), ey.y(), shift.x(), shift.y());
}

std::unordered_map<std::int32_t, std::vector<TGroupTurn>> GroupsDrawnByHeader(const TBMJob &job)
{
    std::unordered_map<std::int32_t, const TBMObject *> headers;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Group != 0 && DrawsItsTextFilled(o))
            headers.emplace(o.Group, &o);
    }
    std::unordered_map<std::int32_t, std::vector<TGroupTurn>> drawn;
    if (headers.empty())
        return drawn;
    std::unordered_set<std::int32_t> mixed;
    // A letter of each text put into a group: its turns after its text's own.
    std::unordered_map<std::int32_t, const TBMObject *> grouped;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Kind != ObjectKind::Character)
            continue;
        const std::int32_t text = TextGroupOf(o);
        const auto h = headers.find(text);
        if (h == headers.end())
            continue;
        if (!LooksLikeItsHeader(o, *h->second))
            mixed.insert(text);
        if (text != o.Group)
            grouped.emplace(text, &o);
    }
    for (const auto &[group, header] : headers) {
        if (mixed.contains(group))
            continue;
        std::vector<TGroupTurn> &turns = drawn[group];
        if (const auto letter = grouped.find(group); letter != grouped.end()) {
            turns = GroupTurns(job, *letter->second);
            // The first is the text's own, which the header draws itself.
            if (!turns.empty())
                turns.erase(turns.begin());
        }
    }
    return drawn;
}

// How far a TrueType character's outline is moved down to stand on its
// line's baseline: the outline alone stands one text height below the top of
// the character's box, which is the baseline only where the character is as
// high as its line. In a line laid out for an engraving font the baseline is
// the box's bottom; in a TrueType line it is the line's height below its top.
std::int32_t TrueTypeBaselineShift(const TBMJob &job, const TBMObject &c)
{
    const int index = c.Group != 0 ? LookupGroupHeader(job, c.Group) : -1;
    if (index < 0)
        return 0;
    const TBMObject &h = job.Items(index);
    double baseline = c.YR;
    if (h.TrueType || h.FontType == FontKind::TrueType) {
        const double spacing = h.LineCount() > 1 && h.LineSpacing > 0 ? h.LineSpacing : 1.0;
        baseline = c.YL + (double(c.YR) - c.YL) / spacing;
    }
    const double shift = baseline - (c.YL + c.ScaleY * c.Size);
    // Rounding of the layout is no shift: outlines stay where they were.
    return std::abs(shift) <= 1.0 ? 0 : std::int32_t(std::nearbyint(shift));
}

double TenthsToRadians(std::int32_t tenths) { return tenths * Pi / 1800.0; }

bool IsVariableHeader(const TBMObject &o)
{
    return o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(0) || o.TextFlags.Has(1));
}

// Index of the first object a pass paints: while a sheet is painted the job
// holds the sources followed by the copies, and only the copies are painted.
int FirstObjectIndex(bool sheet)
{
    if (!sheet)
        return 1;
    return PaintFlags.FirstCopyIndex < 1 ? 1 : PaintFlags.FirstCopyIndex;
}

bool SheetForPasses1To3()
{
    return PaintFlags.MatrixPreviewShown || PaintFlags.MatrixToGraphicCanvas || PaintFlags.MatrixToValentinBitmap
           || PaintFlags.MatrixToLaserImage || PaintFlags.MatrixToMarkerBitmap || PaintFlags.MatrixToRasterBitmap
           || PaintFlags.PreviewPainting;
}

bool SheetForPass5()
{
    return PaintFlags.MatrixPreviewShown || PaintFlags.MatrixToGraphicCanvas || PaintFlags.MatrixToValentinBitmap
           || PaintFlags.MatrixToMarkerBitmap || PaintFlags.MatrixToRasterBitmap || PaintFlags.PreviewPainting;
}

bool SheetOnPrinterOrLabel()
{
    return PaintFlags.MatrixToGraphicCanvas || PaintFlags.MatrixToValentinBitmap || PaintFlags.MatrixToMarkerBitmap;
}

void ProcessMessages()
{
    if (PainterHooks.ProcessPendingMessages)
        PainterHooks.ProcessPendingMessages();
}

void SetPaintTransform(const TBMObject &o)
{
    TPaintContext &c = PaintContext();
    c.PaintAngle = TenthsToRadians(o.Rotation);
    c.PaintSlant = TenthsToRadians(o.Slant);
    c.PaintScaleX = o.ScaleX;
    c.PaintScaleY = o.ScaleY;
}

// "Direct" drawing with smooth curves: printing or PDF output of an unturned shape.
// Not on a label printer's 1-bit page: its hairline outline would fall below
// the threshold and vanish; the pixel path draws it one dot wide. A shape
// slanted, or in a turned or slanted group, is drawn by its turned outline.
bool DrawDirect(const TBMObject &o)
{
    return (PaintFlags.PrinterOutputActive || PaintFlags.PdfOutputActive) && !PaintFlags.MatrixToValentinBitmap
           && !PainterSettings.DimensioningActive && o.Rotation == 0 && o.Slant == 0
           && !(o.Group != 0 && CurrentJob && TurnsWithGroup(*CurrentJob, o));
}

void ContourOffsets(TBMObject &o)
{
    if (PainterHooks.ApplyToolCompensation)
        PainterHooks.ApplyToolCompensation(o);
    if (PainterHooks.AddPocketContours)
        PainterHooks.AddPocketContours(o);
}

// A paint started while another runs keeps the running paint's state.
class NestedPaintGuard {
public:
    NestedPaintGuard()
    {
        if (g_paintDepth > 0)
            m_saved = PaintContext();
        ++g_paintDepth;
    }
    ~NestedPaintGuard()
    {
        --g_paintDepth;
        if (m_saved)
            PaintContext() = *m_saved;
    }
    NestedPaintGuard(const NestedPaintGuard &) = delete;
    NestedPaintGuard &operator=(const NestedPaintGuard &) = delete;

private:
    std::optional<TPaintContext> m_saved;
};

} // namespace

bool IsVariableTextHeader(const TBMObject &o)
{
    if (PainterHooks.IsGroupMemberText)
        return PainterHooks.IsGroupMemberText(o);
    return o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(0);
}

bool StartsWithAngleBracket(const TBMObject &o)
{
    if (PainterHooks.TextStartsWithAngleBracket)
        return PainterHooks.TextStartsWithAngleBracket(o);
    if (o.Kind != ObjectKind::Character || !PainterSettings.ManualKerning || o.Lines.isEmpty())
        return false;
    const QString &line = o.Lines.first();
    return line.startsWith(QLatin1Char('>')) || line.startsWith(QLatin1Char('<'));
}

// ---- construction ----

TEngrave::TEngrave()
{
    DebugDrawing() = {};
    RefreshPainterSettings();
    TPaintContext &c = PaintContext();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(400);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    c.PaintLogFont = font;
    c.PaintDC = &ReferenceMeasureDevice();

    // With TrueType as the default text font, the engraving font is a fixed one.
    const QString name = PainterSettings.UseTrueType ? QStringLiteral("Norm West 1L (1451-3).QV2")
                                                     : PainterSettings.DefaultFont;
    c.LastEngravingFontName = name;
    const QString path = EngravingFontPath(PainterSettings.FontFolder, name);
    if (PainterHooks.EngravingFont.LoadFont && !path.isEmpty())
        PainterHooks.EngravingFont.LoadFont(path);
    PaintFlags.PlateStepCount = 1;
    c.DataFilePath = PainterSettings.TempFolder + QStringLiteral("/Daten.pro");
}

void TEngrave::SlantRotatePoint(std::int32_t &x, std::int32_t &y, double slant, double rotation, std::int32_t cx,
                                std::int32_t cy)
{
    lx::SlantRotatePoint(x, y, slant, rotation, cx, cy);
}

QColor TEngrave::ColorFromRGB(TColor colour)
{
    return lx::ColorFromRGB(colour);
}

void TEngrave::AppendPoint(double x, double y, std::uint8_t flag)
{
    if (TBMObject *o = PaintContext().PaintObject)
        lx::AppendPoint(*o, x, y, flag);
}

// ---- the paint ----

void TEngrave::PaintJobOnCanvas(TPaintCanvas &canvas)
{
    PaintFlags.MachineOutputActive = false;
    TBMJob &job = RequireCurrentJob();
    TPaintContext &c = PaintContext();
    c.PaintObject = &job.Plate();
    // The canvas usually ends with the caller's scope: no later paint may find it.
    const QScopedValueRollback<TPaintCanvas *> restore(c.PaintCanvas, &canvas);
    PaintJob(&ReferenceMeasureDevice());
}

void TEngrave::PaintJob(QPaintDevice *dc)
{
    NestedPaintGuard guard;
    TBMJob &job = RequireCurrentJob();
    TPaintContext &c = PaintContext();
    RefreshPainterSettings();

    // 1. Fresh group lookups; where text is measured. A nested paint gives
    // the running paint back its texts drawn by their header.
    GroupLookupGroup = 0;
    GroupLookupIndex = 0;
    struct KeepDrawnByHeader {
        std::unordered_map<std::int32_t, std::vector<TGroupTurn>> saved;
        ~KeepDrawnByHeader() { g_drawnByHeader = std::move(saved); }
    } keepDrawnByHeader{g_drawnByHeader};
    c.PaintDC = dc ? dc : &ReferenceMeasureDevice();
    TPaintCanvas &canvas = CurrentCanvas();
    if (PainterHooks.SetStatusText)
        PainterHooks.SetStatusText(QString());

    // 2. Pass 1: variable data.
    int first = FirstObjectIndex(SheetForPasses1To3());
    const bool sheetOrMachine = PaintFlags.MachineOutputActive || PaintFlags.MatrixToGraphicCanvas
                                || PaintFlags.MatrixToValentinBitmap || PaintFlags.MatrixToLaserImage
                                || PaintFlags.MatrixToMarkerBitmap || PaintFlags.MatrixToRasterBitmap;
    if ((!sheetOrMachine || PainterSettings.DimensioningActive) && PainterHooks.ExpandVariableData)
        PainterHooks.ExpandVariableData(job, first);
    // Which texts their header draws, the copies pass 1 made among them.
    g_drawnByHeader = GroupsDrawnByHeader(job);

    // 3. Text bounds start empty when there is something to paint.
    if (first < job.Count() - 1)
        c.PaintTextBounds = {1000000, 1000000, 0, 0};

    // 4. Pass 2: PDF pages, below everything else.
    for (int i = first; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        c.PaintObject = &o;
        if (IsHiddenInOutput())
            continue;
        const std::int32_t page = o.PDFData.JobPage; // the job page the object lies on; 0: every page
        if (o.FontType == FontKind::PdfPage && (page == PaintFlags.CurrentTextRow || page == 0)
            && PainterHooks.DrawPdfObject)
            PainterHooks.DrawPdfObject(o);
    }

    // 5. Pass 3: objects by kind.
    for (int i = first; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        c.PaintObject = &o;
        if (IsHiddenInOutput())
            continue;
        SetPaintTransform(o);
        // The laser image takes one colour group per pass.
        const bool laserPass = !PaintFlags.MatrixToLaserImage
                               || (PaintFlags.LaserStandardPass && o.EngraveMode == 1)
                               || (PaintFlags.LaserFramePass && (o.EngraveMode == 2 || o.EngraveMode == 3));
        if (laserPass)
            PaintObjectByKind(o);
        if (DebugDrawing().SlowDrawing && !sheetOrMachine)
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }

    // 6. Pass 4: dimension lines.
    if (PainterSettings.DimensioningActive) {
        DimensionBottomOffset = 0;
        DimensionLeftOffset = 0;
        DimExtraX = DimExtraY = DimExtraLeft = DimExtraTop = 0;
        if (PainterHooks.DrawDimensionChains) {
            if (PainterSettings.DimensioningMode == 1)
                PainterHooks.DrawDimensionChains(false);
            else if (PainterSettings.DimensioningMode == 2)
                PainterHooks.DrawDimensionChains(true);
        }
        if (PainterSettings.DimensionPlateRadius && job.Plate().Radius != 0 && PainterHooks.DrawPlateRadiusDimension)
            PainterHooks.DrawPlateRadiusDimension();
    }

    // 7. Pass 5: data objects.
    first = FirstObjectIndex(SheetForPass5());
    for (int i = first; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        c.PaintObject = &o;
        if (IsHiddenInOutput())
            continue;
        SetPaintTransform(o);
        if (o.Kind == ObjectKind::DataHeader) {
            ProcessMessages();
            PaintDataObject(job, o);
        }
    }

    // 8. Kerned characters need a second paint.
    if (PainterSettings.Kerning && !PaintFlags.MachineOutputActive)
        KerningPaint(job);

    // 9.
    if (PainterHooks.RefreshDebugWindow)
        PainterHooks.RefreshDebugWindow();

    // 10.
    DeleteTemporaryObjects();
    canvas.ResetWorldTransform();
}

void TEngrave::KerningPaint(TBMJob &job)
{
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (IsVariableHeader(o) && o.Radius == 0 && o.Rotation == 0 && o.Slant == 0
            && PainterHooks.EngravingFont.LayoutKerning)
            PainterHooks.EngravingFont.LayoutKerning(o);
    }
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).ClearPoints();

    // The nested paint runs with kerning off, so it does not come back here.
    PainterSettings.Kerning = false;
    const bool optionKerning = ProgramOptions ? ProgramOptions->Kerning : false;
    if (ProgramOptions)
        ProgramOptions->Kerning = false;
    // The nested paint is a surface paint; an output that runs goes on
    // running after it.
    const bool outputRunning = PaintFlags.OutputRunning;
    PaintFlags.OutputRunning = false;
    const TPaintContext saved = PaintContext();
    TPaintCanvas *canvas = saved.PaintCanvas;
    if (PaintFlags.MatrixPreviewShown) {
        if (PainterHooks.SurfaceCanvas) {
            if (TPaintCanvas *surface = PainterHooks.SurfaceCanvas())
                PaintJobOnCanvas(*surface);
        }
    } else if (canvas && canvas->Kind() == CanvasKind::PrinterGraphic) {
        PaintJobOnCanvas(*canvas);
    } else if (PainterHooks.RepaintSurface) {
        PainterHooks.RepaintSurface();
    }
    PaintContext() = saved;
    PaintFlags.OutputRunning = outputRunning;
    PainterSettings.Kerning = true;
    if (ProgramOptions)
        ProgramOptions->Kerning = optionKerning;

    if (PainterHooks.CountMarked && PainterHooks.CountMarked() >= 1) {
        if (PainterHooks.RecalcMarkedBounds)
            PainterHooks.RecalcMarkedBounds();
        if (PainterHooks.RedrawMarked)
            PainterHooks.RedrawMarked();
    }
}

void TEngrave::PaintObjectByKind(TBMObject &o)
{
    switch (o.Kind) {
    case ObjectKind::DataHeader:
        break; // pass 5
    case ObjectKind::Polyline:
    case ObjectKind::DrillMark:
        ContourOffsets(o);
        DrawObjectPath(o.XL, o.YL, o.XR, o.YR);
        break;
    case ObjectKind::Circle:
        if (o.Name == QLatin1String(PrintMarkerName))
            DrawBlackMark(o, true);
        else if (DrawDirect(o))
            DrawEllipseGdiPlus(o);
        else
            DrawOutlineObject(o, true, false);
        break;
    case ObjectKind::Character:
        PaintCharacter(o);
        break;
    case ObjectKind::Rectangle:
        if (o.Name == QLatin1String(PrintMarkerName))
            DrawBlackMark(o, false);
        else if (DrawDirect(o))
            DrawRectangleGdiPlus(o);
        else
            DrawOutlineObject(o, false, true);
        break;
    case ObjectKind::Picture:
        PaintPicture(o);
        break;
    case ObjectKind::Outline:
        // Only the points: machine output cuts them, nothing is shown.
        if (o.Points.empty())
            BuildRectangleOutline(o.XL, o.YL, o.XR, o.YR);
        break;
    case ObjectKind::DrillHole:
        if (o.Width == o.Height) {
            if (DrawDirect(o))
                DrawEllipseGdiPlus(o);
            else
                DrawOutlineObject(o, true, false);
        } else {
            if (DrawDirect(o))
                DrawRectangleGdiPlus(o);
            else
                DrawOutlineObject(o, false, true);
        }
        break;
    default: {
        // Kinds 0, 1, 5 and 12 on cannot be drawn: say so and go on.
        MessageBoxRequest request;
        request.text = MessageText(238);
        request.caption = MessageText(51);
        request.icon = MessageIcon::Error;
        request.buttons = MessageButton::Ok;
        ShowMessage(request);
        break;
    }
    }
}

void TEngrave::DrawOutlineObject(TBMObject &o, bool buildCircle, bool buildRectangle)
{
    if (o.Points.empty()) {
        if (buildCircle)
            EllipseToPoints(o.XL, o.YL, o.Width, o.Height);
        else if (buildRectangle)
            BuildRectangleOutline(o.XL, o.YL, o.XR, o.YR);
    }
    ContourOffsets(o);
    DrawObjectPath(o.XL, o.YL, o.XR, o.YR);
}

void TEngrave::DrawBlackMark(const TBMObject &o, bool ellipse)
{
    TPaintCanvas &canvas = CurrentCanvas();
    canvas.SetRasterOp(RasterOp::Copy);
    canvas.SetPen(Black, 0, PenStyle::Solid);
    canvas.SetBrush(Black, BrushStyle::Solid);
    const QPoint a = ToScreen(o.XL, o.YL);
    const QPoint b = ToScreen(o.XR, o.YR);
    if (ellipse)
        canvas.Ellipse(a.x(), a.y(), b.x(), b.y());
    else
        canvas.Rectangle(a.x(), a.y(), b.x(), b.y());
}

void TEngrave::PaintCharacter(TBMObject &o)
{
    TPaintContext &c = PaintContext();
    const bool sheetRule = !o.SheetOutputOnly || SheetOnPrinterOrLabel();
    const bool drawnByHeader =
        o.TrueType && PainterSettings.TextRenderType != 1 && g_drawnByHeader.contains(TextGroupOf(o));
    const auto buildOutline = [&o] {
        if (o.Points.empty() && PainterHooks.BuildTrueTypeOutline) {
            const std::int32_t shift = CurrentJob ? TrueTypeBaselineShift(*CurrentJob, o) : 0;
            o.YL += shift;
            o.YR += shift;
            PainterHooks.BuildTrueTypeOutline(o);
            o.YL -= shift;
            o.YR -= shift;
        }
    };
    if (o.FontType >= 2 || drawnByHeader) {
        // Barcode and PDF characters draw nothing themselves, nor those
        // their TrueType header draws as text. A grouped text's letters
        // still have their outline, which a group made a line of or
        // mirrored takes.
        if (drawnByHeader && TextGroupOf(o) != o.Group && o.FontType < 2 && IsTrueTypeCharacter(o))
            buildOutline();
        o.UXL = o.XL;
        o.UXR = o.XR;
        o.UYL = o.YL;
        o.UYR = o.YR;
    } else if (IsTrueTypeCharacter(o)) {
        buildOutline();
        c.PaintScaleX = 1.0;
        c.PaintScaleY = 1.0;
        ContourOffsets(o);
        if (sheetRule)
            DrawObjectPath(o.XL, o.YL, o.XR, o.YR);
    } else {
        const bool singleSpace = !o.Lines.isEmpty() && o.Lines.first() == QLatin1String(" ");
        if (o.Points.empty() && !singleSpace && PainterHooks.EngravingFont.BuildCharacterStrokes)
            PainterHooks.EngravingFont.BuildCharacterStrokes(o);
        c.PaintScaleY = 1.0;
        if (o.FontStyle == 2)
            c.PaintSlant += 0.17453292519943295; // 10 degrees
        const int major = PainterHooks.EngravingFont.FontMajorVersion ? PainterHooks.EngravingFont.FontMajorVersion()
                                                                       : 0;
        // Kerned fonts are drawn by the second paint, at their kerned places.
        if (!(PainterSettings.Kerning && major >= 4) && sheetRule)
            DrawObjectPath(o.XL, o.YL, o.XR, o.YR);
    }
    auto &b = c.PaintTextBounds;
    b[0] = std::min(b[0], o.UXL);
    b[1] = std::min(b[1], o.UYL);
    b[2] = std::max(b[2], o.UXR);
    b[3] = std::max(b[3], o.UYR);
}

void TEngrave::PaintPicture(TBMObject &o)
{
    TPaintContext &c = PaintContext();
    TPaintCanvas &canvas = CurrentCanvas();
    const TBMJob &job = RequireCurrentJob();
    if (PainterHooks.SetBusyCursor)
        PainterHooks.SetBusyCursor(true);

    TScreenBitmap bitmap(o.Bitmap, ColorFromRGB(job.SurfaceColor));
    const std::int32_t sheetW = PaintFlags.SheetWidth;
    const std::int32_t sheetH = PaintFlags.SheetHeight;
    o.UXL = o.XL;
    o.UYL = o.YL;
    std::int32_t w = o.Width;
    std::int32_t h = o.Height;

    // A picture of a turned group takes its own angles and the group's as
    // one map of its pixels, its centre carried as each of its points is.
    const std::vector<TGroupTurn> turns =
        o.Group != 0 && TurnsWithGroup(job, o) ? GroupTurns(job, o) : std::vector<TGroupTurn>{};
    if (!turns.empty()) {
        const auto turnOf = [](double slant, double rotation) {
            // TransformAbout's linear part: a slant about the reference
            // line, then a turn counter-clockwise on the page.
            const double c = std::cos(rotation), s = std::sin(rotation);
            return QTransform(1, 0, -std::sin(slant), std::cos(slant), 0, 0) * QTransform(c, -s, s, c, 0, 0);
        };
        const double ownSlant = TenthsToRadians(o.Slant);
        const double ownRotation = TenthsToRadians(o.Rotation);
        QTransform linear = turnOf(ownSlant, ownRotation);
        std::int32_t mx = o.XL + o.Width / 2;
        std::int32_t my = o.YL + o.Height / 2;
        if (ownSlant != 0 || ownRotation != 0)
            lx::SlantRotatePoint(mx, my, ownSlant, ownRotation, o.AnchorX, o.AnchorY);
        for (const TGroupTurn &t : turns) {
            linear *= turnOf(t.Slant, t.Rotation);
            lx::SlantRotatePoint(mx, my, t.Slant, t.Rotation, t.X, t.Y);
        }
        bitmap.ResampleTo(ModelToPixels(o.Width), ModelToPixels(o.Height));
        bitmap.Map(linear);
        w = PixelsToModel(bitmap.Bitmap.width());
        h = PixelsToModel(bitmap.Bitmap.height());
        o.UXL = mx - w / 2;
        o.UYL = my - h / 2;
    } else if (o.Rotation != 0) {
        bitmap.ResampleTo(ModelToPixels(o.Width), ModelToPixels(o.Height));
        bitmap.Rotate(o.Rotation / 10.0);
        w = PixelsToModel(bitmap.Bitmap.width());
        h = PixelsToModel(bitmap.Bitmap.height());
        // The centre, halves truncated, turns about the anchor.
        std::int32_t mx = o.XL + o.Width / 2;
        std::int32_t my = o.YL + o.Height / 2;
        lx::SlantRotatePoint(mx, my, 0, c.PaintAngle, o.AnchorX, o.AnchorY);
        o.UXL = mx - w / 2;
        o.UYL = my - h / 2;
    }
    if (turns.empty() && o.Slant != 0)
        bitmap.Slant(o.Slant / 10.0);

    const bool oriented = canvas.Kind() == CanvasKind::PrinterGraphic || PaintFlags.MatrixPreviewShown;
    const std::uint8_t orientation = job.SendOrientation;
    auto turn = [&](double degrees) {
        bitmap.ResampleTo(ModelToPixels(w), ModelToPixels(h));
        bitmap.Rotate(degrees);
        w = PixelsToModel(bitmap.Bitmap.width());
        h = PixelsToModel(bitmap.Bitmap.height());
    };
    if (oriented) {
        const std::int32_t ux = o.UXL;
        const std::int32_t uy = o.UYL;
        switch (orientation) {
        case 1: o.UXL = sheetW - w - ux; break;
        case 2: o.UYL = sheetH - h - uy; break;
        case 3:
            turn(90);
            o.UXL = uy;
            o.UYL = sheetH - h - ux;
            break;
        case 4:
            turn(180);
            o.UXL = sheetW - w - ux;
            o.UYL = sheetH - h - uy;
            break;
        case 5:
            turn(270);
            o.UXL = sheetW - w - uy;
            o.UYL = ux;
            break;
        default: break;
        }
    }
    o.UXR = o.UXL + w;
    o.UYR = o.UYL + h;

    QImage image = bitmap.Bitmap;
    if (oriented && orientation == 1)
        image = image.mirrored(true, false);
    else if (oriented && orientation == 2)
        image = image.mirrored(false, true);

    // The recorded metafile plays at any size; turned, slanted or mirrored
    // it goes the bitmap's way.
    const bool played = o.IsMetafile && o.Metafile && o.Rotation == 0 && o.Slant == 0 && turns.empty()
                        && !(oriented && orientation != 0);
    auto draw = [&](const QRect &target) {
        if (played)
            canvas.DrawPicture(target, *o.Metafile);
        else
            canvas.DrawImage(target, image);
    };
    if (canvas.Kind() != CanvasKind::PrinterGraphic || PaintFlags.PdfOutputActive) {
        const QPoint a = ToScreen(o.UXL, o.UYL);
        const QPoint b = ToScreen(o.UXR, o.UYR);
        canvas.SetSmoothing(true);
        draw(QRect(a, QSize(b.x() - a.x(), b.y() - a.y())));
        canvas.SetSmoothing(false);
    } else {
        // One page unit is one model unit.
        std::int32_t x = o.UXL;
        std::int32_t y = o.UYL;
        if (PaintFlags.DimensionSketchActive) {
            x += PixelsToModel(ScreenFactors.OriginX);
            y += PixelsToModel(ScreenFactors.OriginY);
        }
        canvas.SetWorldTransform(canvas.ModelUnitTransform());
        canvas.SetSmoothing(true);
        draw(QRect(x, y, w, h));
        canvas.SetSmoothing(false);
        canvas.ResetWorldTransform();
    }
    if (PainterHooks.SetBusyCursor)
        PainterHooks.SetBusyCursor(false);
}

void TEngrave::PaintDataObject(TBMJob &job, TBMObject &o)
{
    TPaintContext &c = PaintContext();
    TPaintCanvas &canvas = CurrentCanvas();
    const bool variable = IsVariableHeader(o);

    // 1. Black box.
    if (variable && o.Radius == 0 && o.FilledBox) {
        canvas.SetRasterOp(RasterOp::Copy);
        canvas.SetPen(Black, 0, PenStyle::Solid);
        canvas.SetBrush(Black, BrushStyle::Solid);
        const QPoint a = ToScreen(o.XL, o.YL);
        const QPoint b = ToScreen(o.XR, o.YR);
        canvas.Rectangle(a.x(), a.y(), b.x(), b.y());
        ProcessMessages();
    }

    // 2. TrueType text drawn filled.
    if (DrawsItsTextFilled(o) && (o.Group == 0 || g_drawnByHeader.contains(o.Group)) && PainterHooks.DrawTrueTypeText) {
        const QScopedValueRollback<QTransform> turned(c.TextGroupTurn, TextGroupTurn(o));
        PainterHooks.DrawTrueTypeText(o, PaintFlags.PdfOutputActive);
    }

    // 3. Barcodes and dot-matrix texts.
    if (variable && o.FontType == FontKind::Barcode && !PaintFlags.MachineOutputActive)
        PaintBarcode(o);

    // 4. Frame.
    if ((job.ShowTextFrames || PainterSettings.DimensioningActive) && variable && o.Radius == 0 && !o.DrawnFlag) {
        o.ClearPoints();
        const std::uint8_t anchorPos = o.AnchorPos;
        if (o.FontType == FontKind::Barcode) {
            o.AnchorPos = 5;
            o.UpdateAnchorPoint();
        }
        auto side = [&](int element) { return o.TextFlags.Has(element) ? PointDraw : PointMove; };
        lx::AppendPoint(o, o.XL, o.YL, PointMove);
        lx::AppendPoint(o, o.XR, o.YL, side(19));
        lx::AppendPoint(o, o.XR, o.YR, side(20));
        lx::AppendPoint(o, o.XL, o.YR, side(21));
        lx::AppendPoint(o, o.XL, o.YL, side(18));
        const std::int32_t page = o.PDFData.JobPage;
        if (o.FontType != FontKind::PdfPage || page == PaintFlags.ShownTextRow || page == 0)
            DrawObjectPath(o.XL, o.YL, o.XR, o.YR);
        o.AnchorPos = anchorPos;
        o.UpdateAnchorPoint();
    }

    // 5. Labels and group boxes.
    if (!job.ShowTextFrames || !(!o.SheetOutputOnly || SheetOnPrinterOrLabel()))
        return;
    const bool isPdf = o.FontType == FontKind::PdfPage;
    const bool nameLabel =
        canvas.NameLabels()
        && ((!o.Name.isEmpty() && o.Radius == 0 && !isPdf && o.Name != QLatin1String(PrintMarkerName))
            || (isPdf && !o.Name.isEmpty() && o.Radius == 0 && o.PDFData.JobPage == PaintFlags.CurrentTextRow));
    if (nameLabel) {
        std::int32_t x = o.XL;
        std::int32_t y = o.YL;
        lx::SlantRotatePoint(x, y, c.PaintSlant, c.PaintAngle, o.AnchorX, o.AnchorY);
        // A grouped variable text's label goes with its group's turn.
        if (!o.Links.empty())
            for (const TGroupTurn &t : GroupTurns(job, o))
                if (t.Slant != 0 || t.Rotation != 0)
                    lx::SlantRotatePoint(x, y, t.Slant, t.Rotation, t.X, t.Y);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        // A variable text without columns is named so in the language it was
        // made in; the label shows the language in force.
        const TLanguagePropertyDialog &store = LanguagePropertyDialog();
        const QString label =
            variable && store.IsTextInAnyLanguage(990, o.Name) ? store.GetText(990) : o.Name;
        const QPoint p = ToScreen(x, y);
        canvas.TextOut(p.x() + 2, p.y() + 2, label, font, Black);
    }
    if (!o.TextFlags.Has(0) && !o.TextFlags.Has(1)) {
        GroupBounds(o.Group);
    } else if (o.Radius != 0) {
        // A text on an arc: its guide band.
        c.PaintAngle = 0;
        c.PaintSlant = 0;
        const bool fitted = o.TextFlags.Has(2) || o.TextFlags.Has(3) || o.TextFlags.Has(4) || o.TextFlags.Has(5);
        if (!fitted)
            GroupBounds(o.Group);
        o.ClearPoints();
        if ((o.ShowArcGuide && job.ShowTextFrames)
            || (o.TextFlags.Has(0) && canvas.Kind() == CanvasKind::Surface)) {
            const std::int32_t r = o.Radius;
            const std::int32_t cx = o.CenterX;
            const std::int32_t cy = o.CenterY;
            auto onCircle = [&](std::int32_t a, std::int64_t radius, std::uint8_t flag) {
                const double t = a * Pi / 1800.0 + Pi / 2.0;
                lx::AppendPoint(o, std::nearbyint(cx - std::sin(t) * double(radius)),
                                std::nearbyint(cy + std::cos(t) * double(radius)), flag);
            };
            onCircle(o.ArcStart, r, PointMove);
            AppendArcPath(o, cx, cy, std::int32_t(std::int64_t(r) + o.Size), o.ArcStart, o.ArcEnd);
            onCircle(o.ArcEnd, r, PointMove);
            AppendArcPath(o, cx, cy, r, o.ArcStart, o.ArcEnd);
            o.LineColor = PainterSettings.ProgramColor;
            DrawObjectPath(o.XL, o.YL, o.XR, o.YR);
        } else {
            GroupBounds(o.Group);
        }
        o.LineColor = PainterSettings.ProgramColor;
    }
}

void TEngrave::PaintBarcode(TBMObject &o)
{
    if (o.BarcodeFontName == QLatin1String("MatrixFont")) {
        if (PainterHooks.BuildBarcodeText)
            o.BarcodeData = PainterHooks.BuildBarcodeText(o);
        if (PainterHooks.DrawMatrixFontText)
            PainterHooks.DrawMatrixFontText(o);
        return;
    }
    if (!PainterHooks.EncodeBarcode)
        return; // no barcode engine: nothing to draw
    // The object is restored from this copy after drawing, whatever encoding did.
    TBMObject scratch;
    TBMJob::CopyObject(o, scratch);
    o.ClearPoints();
    if (PainterHooks.BuildBarcodeText)
        o.BarcodeData = PainterHooks.BuildBarcodeText(o);
    const int result = PainterHooks.EncodeBarcode(o);
    if (result == 0) {
        if (PainterHooks.BuildBarcodeText)
            o.BarcodeData = PainterHooks.BuildBarcodeText(o);
        o.Kind = ObjectKind::Polyline;
        if (PainterHooks.DrawBarcodeObject)
            PainterHooks.DrawBarcodeObject(o);
    } else {
        // The rejected content is shown as an error text.
        o.TextFlags.Bits = 0x1128;
        o.Size = 200;
        o.FontName = QStringLiteral("Arial");
        o.TrueType = 1;
        o.FontType = FontKind::TrueType;
        if (PainterSettings.BarcodeUseErrorBitmap && PainterHooks.DrawTrueTypeText)
            PainterHooks.DrawTrueTypeText(o, PaintFlags.PdfOutputActive);
    }
    // Copying appends points: start from none so the copy's are the result.
    o.Points.clear();
    TBMJob::CopyObject(scratch, o);
    o.Kind = ObjectKind::DataHeader;
    ProcessMessages();
}

// ---- output filter, group bounds, clean-up ----

bool TEngrave::IsHiddenInOutput() const
{
    const TBMObject *p = PaintContext().PaintObject;
    if (!p || !PaintFlags.MatrixToGraphicCanvas)
        return false;
    const TBMObject &o = *p;
    const bool variableHeader = IsVariableHeader(o);
    if (variableHeader && o.EngraveParams.TOOLWIDTH == 1 && o.FillColor != o.LineColor)
        return false;
    const bool printMarker = o.Name == QLatin1String(PrintMarkerName);
    if ((variableHeader || o.Kind == ObjectKind::Character) && printMarker)
        return false;
    bool hidden = o.EngraveMode == 0;
    if (!PainterSettings.CreateCutData)
        return hidden;
    const bool frameName = o.Name == QLatin1String("BORDERFRAME") || o.Name == QLatin1String("DEGRID");
    if (!PaintFlags.PrintingFlag) {
        // The label and weeding frames are cut-outs for most machines, and
        // their contours are what the cut side is for.
        if ((o.EngraveMode == 1 || o.EngraveMode == 3) && !frameName)
            hidden = true;
    } else if (o.EngraveMode == 2 && !frameName) {
        hidden = true;
    }
    if (PaintFlags.CardFrameFlag && o.Name != QLatin1String("BORDERFRAME") && o.Name != QLatin1String("Cardframe"))
        hidden = true;
    if ((o.Kind == ObjectKind::Rectangle || o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::Circle)
        && printMarker)
        hidden = false;
    return hidden;
}

void TEngrave::GroupBounds(std::int32_t group)
{
    TBMJob &job = RequireCurrentJob();
    if (IsNestedGroup(job, group))
        return;
    TBMObject *header = nullptr;
    std::int32_t minX = 1000000, minY = 1000000, maxX = -1000000, maxY = -1000000;
    // From the members' frames, not their drawn boxes: those of a turned
    // group are turned, and its frame, with the point it turns about, would
    // move at every paint.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        // The letters a paint makes for a grouped variable text are no part
        // of its frame: the text's own frame is.
        if (o.Group != group || o.Temporary)
            continue;
        // A grouped barcode or variable text is a member: its box counts.
        if (IsGroupHeaderObject(o) && !header) {
            header = &o;
            continue;
        }
        std::int32_t l = 0, t = 0, r = 0, b = 0;
        UnturnedBounds(job, o, l, t, r, b);
        minX = std::min({minX, l, r});
        minY = std::min({minY, t, b});
        maxX = std::max({maxX, l, r});
        maxY = std::max({maxY, t, b});
    }
    if (!header)
        return;
    header->UXL = header->XL = minX;
    header->UYL = header->YL = minY;
    header->UXR = header->XR = maxX;
    header->UYR = header->YR = maxY;
    header->Width = std::abs(maxX - minX);
    header->Height = std::abs(minY - maxY);
    header->UpdateAnchorPoint();
}

void TEngrave::DeleteTemporaryObjects()
{
    TBMJob &job = RequireCurrentJob();
    TPaintContext &c = PaintContext();
    for (int i = job.Count() - 1; i >= 1; --i) {
        if (!job.Items(i).DrawnFlag)
            continue;
        if (c.PaintObject == &job.Items(i))
            c.PaintObject = nullptr;
        job.DeleteObject(i);
    }
}

} // namespace lx
