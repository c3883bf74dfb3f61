/*
 * Collects the depth settings of the marked objects into one set of optional fields and writes an
 * edited set back. Reading merges object by object and blanks a field at the first disagreement.
 * Writing checks the values first, then changes each marked object and recomputes its pass count.
 * Both directions pick the total by engrave mode, so cut-outs and engravings can be selected
 * together.
 */
#include "machines/engraving_depth.h"

#include <cmath>

#include "machines/machine_path_writer.h"
#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx {
namespace {

std::int32_t TotalOf(const TBMObject &o)
{
    return o.EngraveMode == EngraveCutOut ? o.EngraveParams.BTHICKNESS : o.EngraveParams.DEPTH;
}

// Only the first object may set a value, so a field blanked by a mismatch stays blank: totals of
// 20, 30, 20 end as nullopt.
template <typename T>
void Merge(std::optional<T> &field, const T &value, bool first)
{
    if (first)
        field = value;
    else if (field && *field != value)
        field.reset();
}

} // namespace

DepthFields DepthFieldsOfSelection(const TBMJob &job)
{
    DepthFields f;
    bool first = true;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked || o.Kind == ObjectKind::Character)
            continue;
        Merge(f.Total, TotalOf(o), first);
        Merge(f.PassDepth, o.EngraveParams.BGDEPTH, first);
        Merge(f.CleaningDepth, o.CleaningDepth, first);
        Merge(f.PromptMode, o.PauseMode, first);
        Merge(f.Cleaning, o.CleaningPass != 0, first);
        first = false;
    }
    return f;
}

void UpdatePassCount(TBMObject &o)
{
    TEngraveParameters &p = o.EngraveParams;
    // A cut-out's total is its thickness; the depth is the engraving's.
    const std::int32_t total = TotalOf(o);
    bool uneven = false;
    if (p.BGDEPTH > 0) {
        // 60 at 20 a pass gives 3 passes; 55 gives 2.75, which rounds to 3.
        const double ratio = double(total) / double(p.BGDEPTH);
        p.BNUMGRAV = std::int32_t(std::nearbyint(ratio));
        // Any total beyond one pass needs passes, also when the count rounds
        // down to 1 (0.25 at 0.20 a pass).
        uneven = std::trunc(ratio) != std::nearbyint(ratio) || total > p.BGDEPTH;
    } else {
        p.BNUMGRAV = 1; // no depth per pass: one pass at full depth
    }
    o.MultiPass = (p.BNUMGRAV > 1 || o.CleaningPass != 0 || uneven) ? 1 : 0;
}

bool ApplyDepthFields(TBMJob &job, const DepthFields &f)
{
    // Both checks come before the loop, so a refusal leaves no object half changed. A total or
    // cleaning depth of 0 is accepted.
    if (f.PassDepth && *f.PassDepth <= 0)
        return false;
    if ((f.Total && *f.Total < 0) || (f.CleaningDepth && *f.CleaningDepth < 0))
        return false;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        TEngraveParameters &p = o.EngraveParams;
        if (f.PassDepth)
            p.BGDEPTH = *f.PassDepth;
        if (f.Total)
            (o.EngraveMode == EngraveCutOut ? p.BTHICKNESS : p.DEPTH) = *f.Total;
        o.CleaningPass = f.Cleaning.value_or(false) ? 1 : 0;
        if (f.CleaningDepth)
            o.CleaningDepth = *f.CleaningDepth;
        if (f.PromptMode)
            o.PauseMode = *f.PromptMode;
        // Must come last: it reads the total, the depth per pass and the cleaning switch written
        // above.
        UpdatePassCount(o);
    }
    job.Saved = 0;
    return true;
}

} // namespace lx
