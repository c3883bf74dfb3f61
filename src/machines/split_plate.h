#pragma once
// A plate longer than the machine's Y travel is engraved in steps along Y.
// SplitPlate gives every object a step, moves a step up to the top of an
// object that would otherwise cross its start, and cuts objects that cross
// a boundary into two temporary polylines. Everything it changes in the job
// (the cut parts, the step colours) lasts only until Restore, which the
// destructor also runs: the send owns one for its duration.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace lx {

class TBMJob;
class TBMObject;
struct MachineSendState;

inline constexpr int MaxSplitSteps = 255;

struct SplitStep {
    std::int32_t Start = 0; // Y where the step begins, model units
    std::int32_t End = 0;
};

struct SplitOptions {
    bool SplitCharacters = false; // characters crossing a boundary are cut
    bool SplitGraphics = true;    // other objects crossing a boundary are cut
};

class SplitPlate {
public:
    enum class Result { Done, TooManySteps, NoTravel };

    SplitPlate() = default;
    ~SplitPlate();
    SplitPlate(const SplitPlate &) = delete;
    SplitPlate &operator=(const SplitPlate &) = delete;

    // Divides the job (its plate excluded) into steps of at most travelY.
    // TooManySteps (more than MaxSplitSteps needed) and NoTravel leave the
    // job as it was and no steps.
    Result Split(TBMJob &job, std::int32_t travelY, const SplitOptions &options);
    // Takes the cut parts out of the job and gives the objects their own
    // colours back; the steps are forgotten. Safe to call twice.
    void Restore();

    int StepCount() const { return m_stepCount; }
    // Step k, 1..MaxSplitSteps.
    SplitStep Step(int k) const { return m_table[std::size_t(k - 1)]; }
    // The step an object of the job is engraved in; 0: not engraved (an
    // object that was cut, or one the split never saw).
    int StepOf(const TBMObject &object) const;
    // The send's per-step filter: the object belongs to step k.
    bool OnStep(const TBMObject &object, int k) const { return k >= 1 && StepOf(object) == k; }
    // The objects the split appended (both parts of each cut object).
    const std::vector<TBMObject *> &Parts() const { return m_parts; }
    // Paged output for the path writers: entry k of PageYOffsets is the start of step k.
    void ApplyTo(MachineSendState &state) const;

private:
    bool Raise(int &page, TBMObject *colourOf);
    void Cut(TBMObject &object, std::int32_t y, int pageAbove);

    TBMJob *m_job = nullptr;
    std::array<SplitStep, MaxSplitSteps> m_table{};
    int m_stepCount = 0;
    std::unordered_map<const TBMObject *, int> m_pages;
    std::unordered_map<TBMObject *, std::int32_t> m_savedColours;
    std::vector<TBMObject *> m_parts;
};

// The point on the segment (x0, y0)-(x1, y1) at y; x truncated toward zero.
void InterpolateAtY(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t y,
                    std::int32_t &x);

} // namespace lx
