/*
 * Turns job objects into transformed point lists with their engraving settings, and turns a whole
 * job by 90 degrees and back. MachinePathsOfObjects walks a range of objects and asks for a path
 * and a raster of each one that is engraved. MachinePathOfObject leaves the object alone and
 * transforms copies of its points, whereas TurnJobForOutput rewrites the job in place until
 * TurnJobBack restores it. While a job is turned, the context's JobTurned must say so, because the
 * two scales have changed places.
 */
#include "machines/machine_job_paths.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/character_font.h"
#include "model/group_lookup.h"
#include "render/paint_geometry.h"
#include "render/painter.h"

namespace lx {
namespace {

double TenthsToRadians(std::int32_t tenths)
{
    // Angles are stored in tenths of a degree: 900 gives 900 * pi / 1800, which is pi / 2.
    return tenths * std::numbers::pi / 1800.0;
}

std::int32_t Nearest(double v)
{
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::int32_t(std::nearbyint(v));
}

void TurnPoint(std::int32_t &x, std::int32_t &y, std::int32_t h)
{
    // The old x is still needed after x is overwritten. With h = 100, (10, 20) becomes (80, 10).
    const std::int32_t ox = x;
    x = h - y;
    y = ox;
}

void TurnPointBack(std::int32_t &x, std::int32_t &y, std::int32_t h)
{
    // The exact inverse of TurnPoint: with h = 100, (80, 10) becomes (10, 20) again.
    const std::int32_t ox = x;
    x = y;
    y = h - ox;
}

} // namespace

TPolyPoint OrientPoint(TPolyPoint p, std::uint8_t orientation, std::int32_t w, std::int32_t h)
{
    // p is a copy, so the caller's point stays as it is; the flag passes through unchanged.
    OrientPoint(orientation, w, h, p.X, p.Y);
    return p;
}

bool MachinePathOfObject(const TBMJob &job, const TBMObject &object, const MachinePathContext &context,
                         MachinePathObject &out)
{
    // Points either at the caller's object or at the local barcode, which is declared outside the
    // switch because it must live until the points are read.
    const TBMObject *source = &object;
    TBMObject barcode;
    switch (object.Kind) {
    case ObjectKind::Polyline:
    case ObjectKind::Circle:
    case ObjectKind::Rectangle:
    case ObjectKind::DrillHole:
    case ObjectKind::DrillMark:
    case ObjectKind::Character:
        break;
    case ObjectKind::DataHeader: {
        // Only a barcode that carries its own transform is written, as the
        // paths of its encoding; the job's object keeps its points.
        if (object.FontType != FontKind::Barcode || !context.BarcodesAsPaths
            || !(object.TextFlags.Has(0) || object.TextFlags.Has(1)))
            return false;
        TBMJob::CopyObject(object, barcode);
        barcode.Points.clear();
        barcode.BarcodeData = object.LineCount() > 0 ? object.GetLine(1) : QString();
        // A result of 0 from the encoder counts as success. No text, no encoder hook, an encoder
        // error or an empty encoding all return false before out is touched.
        if (barcode.BarcodeData.isEmpty() || !PainterHooks.EncodeBarcode || PainterHooks.EncodeBarcode(barcode) != 0
            || barcode.Points.empty())
            return false;
        barcode.Kind = ObjectKind::Polyline;
        source = &barcode;
        break;
    }
    default:
        return false;
    }
    const TBMObject &o = *source;

    // Clears whatever the caller's object held, so that no old points remain in front of the new
    // ones.
    out = MachinePathObject();
    out.FirstMark = o.PointMark1;
    out.SecondMark = o.PointMark2;
    out.Mode = o.EngraveMode;
    out.Colour = o.LineColor;
    out.Params = o.EngraveParams;
    out.MultiPass = o.MultiPass != 0;
    out.PassPromptMode = o.PauseMode;
    out.CleaningPass = o.CleaningPass != 0;
    out.CleaningDepth = o.CleaningDepth;
    if (o.Kind == ObjectKind::Character) {
        // A character takes the pass settings of its text.
        if (const TBMObject *h = GroupHeader(job, o.Group)) {
            out.MultiPass = h->MultiPass != 0;
            out.PassPromptMode = h->PauseMode;
            out.CleaningPass = h->CleaningPass != 0;
            out.CleaningDepth = h->CleaningDepth;
        }
    }

    // Angles: inside a group a member keeps its own, as the screen draws it;
    // a group's own header has none but the group's (a text's header keeps
    // those of its letters).
    double slant = TenthsToRadians(o.Slant);
    double rotation = TenthsToRadians(o.Rotation);
    // Then the turns of the groups it was put in with and of its own group,
    // by the rule the screen draws with.
    std::vector<TGroupTurn> turns;
    if (o.Group != 0) {
        // An object with text flag 0 or 1 keeps its own angles even when it is a header.
        if (IsGroupHeaderObject(o) && !o.TextFlags.Has(0) && !o.TextFlags.Has(1))
            slant = rotation = 0;
        turns = GroupTurns(job, o);
    }
    // Characters keep only the stretch along the text; an italic one leans 10 degrees more.
    double scaleX = o.ScaleX, scaleY = o.ScaleY;
    const bool engravingCharacter = o.Kind == ObjectKind::Character && !IsTrueTypeCharacter(o);
    if (o.Kind == ObjectKind::Character) {
        // TrueType characters take their points unscaled. For engraving characters the stretch
        // along the text is normally ScaleX; in a turned job TurnJobForOutput has swapped the
        // scales, so it is found in ScaleY.
        if (!engravingCharacter)
            scaleX = scaleY = 1;
        else if (context.JobTurned)
            scaleX = 1;
        else
            scaleY = 1;
        if (o.FontStyle == 2)
            slant += std::numbers::pi / 18;
    }

    out.Points.reserve(o.Points.size());
    for (const TPolyPoint &stored : o.Points) {
        std::int32_t x = stored.X, y = stored.Y;
        if (engravingCharacter) {
            // The stretch is measured from XL and YL, so that corner stays put: with XL = 100 and
            // a scale of 1.5, x = 140 becomes 160.
            x = Nearest((double(x) - o.XL) * scaleX + o.XL);
            y = Nearest((double(y) - o.YL) * scaleY + o.YL);
        }
        // The order matters, since turns about different points do not commute: first the object's
        // own angles about its anchor, then each group turn about its own point, and last the
        // orientation of the whole sheet.
        if (slant != 0 || rotation != 0)
            SlantRotatePoint(x, y, slant, rotation, o.AnchorX, o.AnchorY);
        for (const TGroupTurn &t : turns)
            if (t.Slant != 0 || t.Rotation != 0)
                SlantRotatePoint(x, y, t.Slant, t.Rotation, t.X, t.Y);
        out.Points.push_back(
            OrientPoint({x, y, stored.Flag}, context.Orientation, context.SheetWidth, context.SheetHeight));
    }
    return true;
}

std::vector<MachinePathObject> MachinePathsOfObjects(TBMJob &job, int first, int last, const MachinePathContext &context,
                                                     const std::function<void(int index)> &unsupported)
{
    std::vector<MachinePathObject> paths;
    // A negative first starts at 0 and a last beyond the job stops at its end, so callers may pass
    // a generous range.
    for (int i = std::max(first, 0); i <= last && i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.EngraveMode == EngraveNone)
            continue;
        MachinePathObject path;
        const bool hasPath = MachinePathOfObject(job, o, context, path);
        if (hasPath)
            paths.push_back(std::move(path));
        // Asked for even when there is a path, so one object can give two entries, the path before
        // the raster.
        MachinePathObject raster;
        const bool hasRaster = MachineRasterOfObject(job, o, context, raster);
        if (hasRaster)
            paths.push_back(std::move(raster));
        if (hasPath || hasRaster)
            continue;
        // These kinds may give nothing without being reported; any other engraved object without
        // output is passed to the callback, if there is one.
        const bool pathless = o.Kind == ObjectKind::DataHeader || o.Kind == ObjectKind::Picture
                              || o.Kind == ObjectKind::Outline;
        if (!pathless && unsupported)
            unsupported(i);
    }
    return paths;
}

void TurnJobForOutput(TBMJob &job)
{
    // Both turns use the plate height, so it must not change between them or the job comes back
    // displaced.
    const std::int32_t h = job.Plate().Height;
    // Item 0 is the plate and is left as it is.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        std::swap(o.ScaleX, o.ScaleY);
        const std::int32_t l = o.XL, t = o.YL, r = o.XR, b = o.YR;
        // The old bottom edge gives the new left one, which keeps left below right: with h = 100,
        // YL = 20 and YR = 30 become XL = 70 and XR = 80.
        o.XL = h - b;
        o.XR = h - t;
        o.YL = l;
        o.YR = r;
        for (TPolyPoint &p : o.Points)
            TurnPoint(p.X, p.Y, h);
        TurnPoint(o.AnchorX, o.AnchorY, h);
        TurnPoint(o.CenterX, o.CenterY, h);
    }
}

void TurnJobBack(TBMJob &job)
{
    const std::int32_t h = job.Plate().Height;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        std::swap(o.ScaleX, o.ScaleY);
        const std::int32_t l = o.XL, t = o.YL, r = o.XR, b = o.YR;
        o.XL = t;
        o.XR = b;
        // Edges cross over here as well: with h = 100, XL = 70 and XR = 80 give YL = 20 and YR =
        // 30 again.
        o.YL = h - r;
        o.YR = h - l;
        for (TPolyPoint &p : o.Points)
            TurnPointBack(p.X, p.Y, h);
        TurnPointBack(o.AnchorX, o.AnchorY, h);
        TurnPointBack(o.CenterX, o.CenterY, h);
    }
}

PlateFit ClassifyPlateSize(std::int32_t width, std::int32_t height, std::int32_t tx, std::int32_t ty)
{
    if (width <= tx && height <= ty)
        return PlateFit::Fits;
    // Reached when at least one side is too long. With a travel of 600 by 400, a plate of 300 by
    // 500 fits once turned and lands here, as does every plate wider than 600; one of 500 by 500
    // fits neither way and is split unturned.
    if (width > tx || (height < tx && width < ty))
        return PlateFit::TurnAndSplit;
    return PlateFit::Split;
}

} // namespace lx
