/*
 * Turns the drill settings into hole frames, and the frames into objects of a job, in two steps
 * linked by TDrillLayout. The first step scales the typed lengths by u, shrinks the frames by the
 * tool and picks the mode and colour, without touching the job. The second builds one object per
 * frame from the default object and hands it over to the job.
 */
#include "editor/drill_layout.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
std::int32_t Round(double v) { return std::int32_t(std::nearbyint(v)); }

} // namespace

TDrillLayout ComputeDrillLayout(const TDrillWizardInput &in, double u, std::int32_t w, std::int32_t h)
{
    TDrillLayout out;
    out.Shape = in.Shape;
    switch (in.Type) {
    case 1:
        out.EngraveMode = 3;
        out.Colour = ProgramOptions ? ProgramOptions->ColorBreach : 0x800000;
        break;
    case 2:
        out.EngraveMode = 2;
        out.Colour = ProgramOptions ? ProgramOptions->EngBorColor : 0;
        break;
    default:
        out.EngraveMode = 1;
        out.Colour = ProgramOptions ? ProgramOptions->ColorSubstrate : 0;
        break;
    }
    std::int32_t t = 0;
    // t is half the tool, taken off at both sides, so that a tool centred on the frame line
    // reaches the typed size. With u 1000, a slot width of 10 and a tool of 2, t is 1000 and sw
    // 8000. Type 0 leaves t at 0 and ToolWidth at its initial 1.
    if (in.Type != 0 && in.UseToolWidth) {
        t = Round(in.Tool / 2 * u);
        out.ToolWidth = Round(in.Tool * u);
    }

    if (in.Shape == DrillShape::Slot) {
        const std::int32_t sw = Round(in.SlotWidth * u) - 2 * t;
        const std::int32_t sh = Round(in.SlotHeight * u) - 2 * t;
        const std::int32_t mx = Round(in.DistanceX * u);
        const std::int32_t my = Round(in.DistanceY * u);
        const std::int32_t hw = Round(sw / 2.0);
        const std::int32_t hh = Round(sh / 2.0);
        std::vector<std::pair<std::int32_t, std::int32_t>> centres;
        switch (in.Layout) {
        case 1: centres = {{mx, my}, {w - mx, my}, {w - mx, h - my}, {mx, h - my}}; break;
        case 2: centres = {{mx, my}, {w - mx, my}}; break;
        case 3: centres = {{mx, h / 2}, {w - mx, h / 2}}; break;
        case 4: centres = {{w / 2, my}, {w / 2, h - my}}; break;
        case 5: centres = {{w / 2, my}}; break;
        default: break;
        }
        for (const auto &[cx, cy] : centres)
            out.Frames.push_back({cx - hw, cy - hh, cx + hw, cy + hh});
        // Half the shorter side, so the ends of the slot are fully round: hw 4000 and hh 1500 give
        // 1500.
        out.CornerRadius = sh > sw ? (2 * hw) / 2 : (2 * hh) / 2;
        return out;
    }

    const std::int32_t d = in.Shape == DrillShape::Circle ? Round(in.Diameter * u) : 1;
    // Integer division: an odd diameter loses one unit, so d 5 gives r 2 and, without a tool, a
    // frame 4 wide.
    const std::int32_t r = in.Shape == DrillShape::Circle ? d / 2 : 0;
    const auto hole = [&](std::int32_t cx, std::int32_t cy) {
        out.Frames.push_back({cx - r + t, cy - r + t, cx + r - t, cy + r - t});
    };
    if (!in.AutoLayout) {
        for (const auto &[x, y] : in.Positions)
            hole(Round(x * u), Round(y * u));
        return out;
    }
    const std::int32_t m = Round(in.Distance * u);
    switch (in.Layout) {
    case 1:
        hole(m, m);
        hole(w - m, m);
        hole(m, h - m);
        hole(w - m, h - m);
        break;
    case 2:
        hole(m, m);
        hole(w - m, m);
        break;
    case 3:
        hole(m, h / 2);
        hole(w - m, h / 2);
        break;
    case 4:
        hole(w / 2, m);
        hole(w / 2, h - m);
        break;
    case 5: hole(w / 2, m); break;
    case kDrillCircleLayout: {
        const int n = in.CircleCount;
        if (n <= 0)
            break;
        const double radius = in.CircleRadius * u;
        const double step = 2 * M_PI / n;
        double a = 0;
        // The angle advances before the first hole, so the last one lands at angle 0. With n 4,
        // radius 1000 and a plate of 10000 by 10000 the centres are (5000, 6000), (4000, 5000),
        // (5000, 4000) and (6000, 5000).
        for (int k = 1; k <= n; ++k) {
            a += step;
            hole(Round(radius * std::cos(a) + w / 2), Round(radius * std::sin(a) + h / 2));
        }
        break;
    }
    default: break;
    }
    return out;
}

int CreateDrillObjects(TBMJob &job, const TDrillLayout &layout)
{
    int made = 0;
    for (const TDrillObject &f : layout.Frames) {
        auto o = std::make_unique<TBMObject>();
        if (DefaultObject)
            TBMJob::CopyObject(*DefaultObject, *o);
        // Group and links copied from the default object must not carry over to the new one.
        o->Group = 0;
        o->Links.clear();
        o->XL = f.X1;
        o->YL = f.Y1;
        o->XR = f.X2;
        o->YR = f.Y2;
        o->UseFillColor = 0;
        if (layout.Shape == DrillShape::Point) {
            o->Kind = ObjectKind::DrillMark;
            o->Width = 1;
            o->Height = 1;
            o->FreePoints();
            o->AddPoint({f.X1, f.Y1}, 0);
            o->AddPoint({f.X1, f.Y1}, 1);
        } else {
            o->Kind = layout.Shape == DrillShape::Slot ? ObjectKind::Rectangle : ObjectKind::DrillHole;
            o->EngraveMode = layout.EngraveMode;
            o->FillColor = layout.Colour;
            o->LineColor = layout.Colour;
            o->EngraveParams.TOOLWIDTH = layout.ToolWidth;
            o->Width = std::abs(f.X2 - f.X1);
            o->Height = std::abs(f.Y2 - f.Y1);
            if (layout.Shape == DrillShape::Slot)
                o->Radius = layout.CornerRadius;
        }
        o->Marked = 1;
        o->Name = QStringLiteral("Drill");
        // o must not be used after the move, so the reference to the object is taken before it.
        TBMObject &added = *o;
        job.AddObject(std::move(o));
        added.UpdateAnchorPoint();
        ++made;
    }
    return made;
}

} // namespace lx
