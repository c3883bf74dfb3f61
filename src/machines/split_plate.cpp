#include "machines/split_plate.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "machines/machine_path_writer.h"
#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx {
namespace {

constexpr TColor StepRed = 0x0000FF;
constexpr TColor StepBlue = 0xFF0000;
constexpr TColor StepGreen = 0x008000;
constexpr TColor StepPurple = 0x800080;

std::int32_t Top(const TBMObject &o) { return std::min(o.YL, o.YR); }
std::int32_t Bottom(const TBMObject &o) { return std::max(o.YL, o.YR); }

// Bounds of a cut part from its points; the anchor stays the object's, the
// centre of the angles its points still get.
void PartBounds(TBMObject &o)
{
    const std::int32_t x = o.AnchorX, y = o.AnchorY;
    o.BoundsFromPoints();
    o.AnchorX = x;
    o.AnchorY = y;
}

} // namespace

void InterpolateAtY(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t y,
                    std::int32_t &x)
{
    if (y1 == y0) {
        x = x0;
        return;
    }
    x = std::int32_t(std::trunc(double(std::int64_t(y) - y0) / double(std::int64_t(y1) - y0)
                                    * double(std::int64_t(x1) - x0)
                                + x0));
}

SplitPlate::~SplitPlate()
{
    Restore();
}

int SplitPlate::StepOf(const TBMObject &object) const
{
    const auto it = m_pages.find(&object);
    return it == m_pages.end() ? 0 : it->second;
}

void SplitPlate::ApplyTo(MachineSendState &state) const
{
    state.PagedOutput = m_stepCount > 0;
    state.PageYOffsets.assign(std::size_t(MaxSplitSteps) + 1, 0);
    for (int k = 1; k <= MaxSplitSteps; ++k)
        state.PageYOffsets[std::size_t(k)] = m_table[std::size_t(k - 1)].Start;
}

// page + 1 and the step count raised to it; false past the last step.
bool SplitPlate::Raise(int &page, TBMObject *colourOf)
{
    if (page >= MaxSplitSteps)
        return false;
    ++page;
    m_stepCount = std::max(m_stepCount, page);
    if (colourOf) {
        TColor colour = 0;
        switch (page) {
        case 2:
        case 6: colour = StepRed; break;
        case 3: colour = StepBlue; break;
        case 4: colour = StepGreen; break;
        case 5: colour = StepPurple; break;
        default: return true; // later steps keep the colour they have
        }
        m_savedColours.try_emplace(colourOf, colourOf->LineColor);
        colourOf->LineColor = colour;
    }
    return true;
}

// Two temporary polylines from the object, cut at y: the part above goes to
// step pageAbove, the part below to the step after it. The object drops out.
void SplitPlate::Cut(TBMObject &object, std::int32_t y, int pageAbove)
{
    auto above = std::make_unique<TBMObject>();
    auto below = std::make_unique<TBMObject>();
    for (TBMObject *part : {above.get(), below.get()}) {
        TBMJob::CopyObject(object, *part);
        part->Points.clear();
        part->PointMark1 = part->PointMark2 = -1;
        part->Kind = ObjectKind::Polyline;
        part->Temporary = 1;
    }
    above->LineColor = StepBlue;
    below->LineColor = StepRed;
    const bool character = object.Kind == ObjectKind::Character;
    if (character) {
        // A character's points are taken with its own and its text's transform
        // applied; the parts must not get them a second time.
        for (TBMObject *part : {above.get(), below.get()}) {
            part->Rotation = part->Slant = 0;
            part->Group = 0;
            part->ScaleX = part->ScaleY = 1.0;
        }
    }

    TPoint previous{0, 0};
    for (int i = 1; i <= object.PointCount(); ++i) {
        TPoint p;
        std::uint8_t flag = 0;
        if (character) {
            object.GetTransformedPoint(i, p, flag, m_job);
        } else {
            const TPolyPoint &q = object.Points[std::size_t(i - 1)];
            p = {q.X, q.Y};
            flag = q.Flag;
        }
        const bool pointBelow = p.Y > y;
        const bool previousBelow = previous.Y > y;
        if (pointBelow != previousBelow) {
            TPoint c{0, y};
            InterpolateAtY(previous.X, previous.Y, p.X, p.Y, y, c.X);
            if (pointBelow) {
                above->AddPoint(c, flag);
                below->AddPoint(c, 0);
                below->AddPoint(p, flag);
            } else {
                above->AddPoint(c, 0);
                above->AddPoint(p, flag);
                below->AddPoint(c, flag);
            }
        } else {
            (pointBelow ? below : above)->AddPoint(p, flag);
        }
        previous = p;
    }
    PartBounds(*above);
    PartBounds(*below);
    m_pages[&object] = 0;
    m_pages[above.get()] = pageAbove;
    m_pages[below.get()] = pageAbove + 1;
    m_parts.push_back(above.get());
    m_parts.push_back(below.get());
    // Plain list operations: the split must not mark the job as changed.
    m_job->InsertObject(m_job->Count(), std::move(above));
    m_job->InsertObject(m_job->Count(), std::move(below));
}

SplitPlate::Result SplitPlate::Split(TBMJob &job, std::int32_t travelY, const SplitOptions &options)
{
    Restore();
    if (travelY <= 0)
        return Result::NoTravel;
    m_job = &job;
    const auto boundary = [travelY](int n) {
        return std::int32_t(std::min<std::int64_t>(std::int64_t(n) * travelY, INT32_MAX));
    };
    for (int k = 1; k <= MaxSplitSteps; ++k)
        m_table[std::size_t(k - 1)] = {boundary(k - 1), boundary(k)};
    m_stepCount = 1;
    const auto fail = [this] {
        Restore();
        return Result::TooManySteps;
    };

    // Objects crossing a boundary are cut. An object fits its step when its
    // bottom lies at or above the step's end.
    const int present = job.Count();
    for (int i = 1; i < present; ++i) {
        TBMObject *o = &job.Items(i);
        m_pages[o] = 1;
        if (o->Kind == ObjectKind::DataHeader || o->EngraveMode == EngraveNone)
            continue;
        const bool character = o->Kind == ObjectKind::Character;
        const bool cut = (character && options.SplitCharacters) || (!character && options.SplitGraphics)
                         || std::int64_t(Bottom(*o)) - Top(*o) > travelY;
        if (!cut || o->Temporary)
            continue;
        int page = 1;
        // The part below a cut may cross the next boundary too: it is cut again.
        while (m_table[std::size_t(page - 1)].End < Bottom(*o)) {
            if (!Raise(page, nullptr))
                return fail();
            m_pages[o] = page;
            const std::int32_t start = m_table[std::size_t(page - 1)].Start;
            if (start > Top(*o)) {
                Cut(*o, start, page - 1);
                o = m_parts.back();
            }
        }
    }

    // Three rounds settle the steps: a step that would start inside an
    // object moves up to the object's top, and every later step with it.
    for (int round = 0; round < 3; ++round) {
        for (int i = 1; i < job.Count(); ++i) {
            TBMObject &o = job.Items(i);
            auto it = m_pages.find(&o);
            if (o.Temporary || it == m_pages.end() || it->second == 0
                || (o.EngraveMode != EngraveNormal && o.EngraveMode != EngraveCutOut)
                || o.Kind == ObjectKind::DataHeader)
                continue;
            int page = 1;
            while (m_table[std::size_t(page - 1)].End < Bottom(o)) {
                if (!Raise(page, &o))
                    return fail();
                const std::int32_t start = m_table[std::size_t(page - 1)].Start;
                if (start > Top(o)) {
                    const std::int32_t shift = start - Top(o);
                    for (int k = page; k <= MaxSplitSteps; ++k) {
                        m_table[std::size_t(k - 1)].Start -= shift;
                        m_table[std::size_t(k - 1)].End -= shift;
                    }
                }
            }
            it->second = page;
        }
    }
    return Result::Done;
}

void SplitPlate::Restore()
{
    if (m_job) {
        // One walk from the end, where the parts were appended.
        std::unordered_set<const TBMObject *> parts(m_parts.begin(), m_parts.end());
        for (int i = m_job->Count() - 1; i >= 0 && !parts.empty(); --i)
            if (parts.erase(&m_job->Items(i)) > 0)
                m_job->TakeObject(i); // freed here
        std::unordered_set<const TBMObject *> present;
        present.reserve(std::size_t(m_job->Count()));
        for (const auto &object : m_job->Objects())
            present.insert(object.get());
        for (const auto &[object, colour] : m_savedColours)
            if (present.count(object) > 0)
                object->LineColor = colour;
    }
    m_parts.clear();
    m_savedColours.clear();
    m_pages.clear();
    m_stepCount = 0;
    m_job = nullptr;
}

} // namespace lx
