// Frame selection and deletion of the marked objects walk the job once with
// a group index. The walks they replaced stand here as they were; both run
// over many random jobs of groups, headers, links (nested, to missing
// headers, to group 0, a header with links: a grouped barcode, variable text
// or PDF object, which is a member of its group, not its header) and marks.
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/program_state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <unordered_set>
#include <vector>

using namespace lx;
using namespace lx::test;

namespace {

// The same seed gives the same job, because mt19937's output is fixed by the standard and pick
// reduces it by modulo instead of through a distribution. Adding, dropping or reordering a pick
// call changes what follows it.
void FillRandomJob(TBMJob &job, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % std::uint32_t(n)); };
    const int count = 5 + pick(50);
    for (int i = 0; i < count; ++i) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = pick(10) < 3 ? ObjectKind::DataHeader : ObjectKind::Rectangle;
        // Groups run from 0 to 6 while the links below name 0 to 7, so a link to 7 finds no header
        // and a link to 0 names no group.
        o->Group = pick(3) == 0 ? 0 : 1 + pick(6);
        if (o->Kind == ObjectKind::DataHeader && pick(2) == 0)
            o->TextFlags.Include(pick(2));
        // A header goes without links seven times out of eight; otherwise it draws 0 to 3 of them,
        // as a rectangle does.
        const int links = o->Kind == ObjectKind::DataHeader && pick(8) != 0 ? 0 : pick(4);
        for (int k = 0; k < links; ++k)
            o->Links.push_back({pick(8), 1 + pick(5), 0});
        o->Marked = pick(10) < 3;
        const std::int32_t x = pick(1000);
        const std::int32_t y = pick(1000);
        o->UXL = o->XL = x;
        o->UYL = o->YL = y;
        o->UXR = o->XR = x + 1 + pick(300);
        o->UYR = o->YR = y + 1 + pick(300);
        o->SpareInt7 = i + 1; // the tag the comparison goes by
        job.AddObject(std::move(o));
    }
}

std::vector<std::int32_t> Tags(const TBMJob &job)
{
    std::vector<std::int32_t> tags;
    for (int i = 1; i < job.Count(); ++i)
        tags.push_back(job.Items(i).SpareInt7);
    return tags;
}

// Packs the tag and the mark number into one value: tag 12 with GroupIndex 3 gives 12003. With at
// most 54 filled objects the two parts cannot run into each other.
std::vector<std::int32_t> MarkedTags(const TBMJob &job)
{
    std::vector<std::int32_t> tags;
    for (int i = 1; i < job.Count(); ++i)
        if (job.Items(i).Marked)
            tags.push_back(job.Items(i).SpareInt7 * 1000 + job.Items(i).GroupIndex);
    return tags;
}

// ---- the earlier walks ----

// A group's own header; a header with links is a member of the group.
bool EarlierGroupHeader(const TBMObject &o) { return o.Kind == ObjectKind::DataHeader && o.Links.empty(); }

// heads: the group headers as the walk began (a member header whose links
// the walk takes away heads nothing).
int EarlierHeaderIndex(const TBMJob &job, std::int32_t group, const std::unordered_set<const TBMObject *> &heads)
{
    for (int i = 1; i < job.Count(); ++i)
        if (heads.contains(&job.Items(i)) && job.Items(i).Group == group)
            return i;
    return -1;
}

// Deletes the marked objects in one forward pass, and with an object that has links also the
// header of each group they name, whether that header is marked or not.
void EarlierDeleteMarked(TBMJob &job)
{
    // Kept by address because indexes shift with each deletion. Collected before the walk, since
    // popping links would otherwise turn a linked header into a group's own header halfway
    // through.
    std::unordered_set<const TBMObject *> heads;
    for (int i = 1; i < job.Count(); ++i)
        if (EarlierGroupHeader(job.Items(i)))
            heads.insert(&job.Items(i));
    // Groups already searched without success. The entry stays true because the walk creates no
    // headers.
    std::unordered_set<std::int32_t> headerless;
    int i = 1;
    while (i < job.Count()) {
        TBMObject *p = &job.Items(i);
        if (!p->Marked) {
            ++i;
            continue;
        }
        if (p->Links.empty()) {
            // i stays as it is, because the next object has moved into this place.
            job.DeleteObject(i);
            continue;
        }
        bool pGone = false;
        // Once the links are used up, the outer loop meets the same object again without links and
        // deletes it.
        while (!pGone && !p->Links.empty()) {
            const std::int32_t g = p->Links.back().LinkGroup;
            p->Links.pop_back();
            if (g == 0 || headerless.contains(g))
                continue;
            const int h = EarlierHeaderIndex(job, g, heads);
            if (h < 0) {
                headerless.insert(g);
                continue;
            }
            // Compared before the deletion, because afterwards index h stands for a different
            // object.
            pGone = &job.Items(h) == p;
            job.DeleteObject(h);
            // A header in front of p moves p down one place: with p at 5 and its header at 2, p is
            // at 4 afterwards.
            if (h < i)
                --i;
        }
    }
}

// The frame selection as it was: each group looked up in the whole job.
struct EarlierFrame {
    TRectL Rect;
    int Counter = 0;
};

// A header with links counts as a member, so a group consisting of just its own header has none.
bool EarlierHasMember(const TBMJob &job, std::int32_t g)
{
    for (int i = 1; i < job.Count(); ++i)
        if (job.Items(i).Group == g && !EarlierGroupHeader(job.Items(i)))
            return true;
    return false;
}

bool EarlierIsNested(const TBMJob &job, std::int32_t g)
{
    for (const auto &o : job.Objects())
        for (const TGroupData &link : o->Links)
            if (link.LinkGroup == g)
                return true;
    return false;
}

// Marks a group and the groups reached through its members' links, with a stack in place of
// recursion; visited ends link cycles. Headers are numbered in the order of the visit, so that
// order is part of the result compared.
void EarlierMarkGroups(TBMJob &job, std::int32_t group, EarlierFrame &f)
{
    std::unordered_set<std::int32_t> visited;
    std::vector<std::int32_t> pending{group};
    std::vector<std::int32_t> inner;
    while (!pending.empty()) {
        const std::int32_t g = pending.back();
        pending.pop_back();
        if (g == 0 || !visited.insert(g).second)
            continue;
        inner.clear();
        for (int i = 1; i < job.Count(); ++i) {
            TBMObject &o = job.Items(i);
            if (o.Group != g)
                continue;
            if (EarlierGroupHeader(o)) {
                if (!o.Marked) {
                    o.Marked = 1;
                    o.GroupIndex = ++f.Counter;
                    f.Rect.Left = std::min(f.Rect.Left, o.UXL);
                    f.Rect.Right = std::max(f.Rect.Right, o.UXR);
                    f.Rect.Top = std::min(f.Rect.Top, o.UYL);
                    f.Rect.Bottom = std::max(f.Rect.Bottom, o.UYR);
                }
            } else {
                // Members are marked without a number: their GroupIndex stays as it was.
                o.Marked = 1;
                for (const TGroupData &link : o.Links)
                    if (link.LinkGroup != 0)
                        inner.push_back(link.LinkGroup);
            }
        }
        // Pushed in reverse so that the first link is taken first: for links to 2 and 3 the stack
        // ends in 3, 2, and group 2 is numbered before group 3.
        pending.insert(pending.end(), inner.rbegin(), inner.rend());
    }
}

EarlierFrame EarlierMarkObjectsInFrame(TBMJob &job, const TRectL &frame)
{
    EarlierFrame f;
    f.Rect = frame; // the selection rectangle, extended by the headers marked
    TRectL found = frame;
    bool first = true;
    // The first object found replaces the frame as the rectangle; later ones widen it.
    auto add = [&](const TBMObject &o) {
        const TRectL r = NormalizeRect(o.UXL, o.UYL, o.UXR, o.UYR);
        if (first) {
            found = r;
            first = false;
        } else {
            found = {std::min(found.Left, r.Left), std::min(found.Top, r.Top), std::max(found.Right, r.Right),
                     std::max(found.Bottom, r.Bottom)};
        }
    };
    std::unordered_set<std::int32_t> markedGroups;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (!(o.UXL >= frame.Left && o.UXR <= frame.Right && o.UYL >= frame.Top && o.UYR <= frame.Bottom))
            continue;
        if (o.Group > 0) {
            if (!markedGroups.contains(o.Group)) {
                const bool textHeader =
                    o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(0) || o.TextFlags.Has(1));
                bool marks = textHeader || EarlierHasMember(job, o.Group);
                // A text header nested in another group marks nothing itself. Its group is not
                // remembered either, so a later member inside the frame can still mark it.
                if (textHeader && EarlierIsNested(job, o.Group))
                    marks = false;
                if (marks) {
                    EarlierMarkGroups(job, o.Group, f);
                    markedGroups.insert(o.Group);
                }
            }
            // A grouped object inside the frame counts for the rectangle even when its group was
            // marked earlier or not at all.
            add(o);
            continue;
        }
        o.Marked = 1;
        o.GroupIndex = ++f.Counter;
        add(o);
    }
    // Drops the rectangle that EarlierMarkGroups widened by headers. The result spans the objects
    // inside the frame, or is the frame itself when there were none.
    f.Rect = found;
    return f;
}

} // namespace

TEST(OnePassSelection, DeletionLeavesWhatTheEarlierWalkLeft)
{
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        NewEditor();
        FillRandomJob(Job(), seed);
        TBMJob earlier;
        // Fills index 0, which the walks skip, so that the random objects start at index 1.
        earlier.AddObject(std::make_unique<TBMObject>());
        FillRandomJob(earlier, seed);
        ObjectSelection->DeleteMarked();
        EarlierDeleteMarked(earlier);
        ASSERT_EQ(Tags(Job()), Tags(earlier)) << "seed " << seed;
    }
    ResetEditor();
}

TEST(OnePassSelection, FrameSelectionMarksWhatTheEarlierWalkMarked)
{
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        std::mt19937 rng(seed * 7u);
        const std::int32_t l = std::int32_t(rng() % 700), t = std::int32_t(rng() % 700);
        const TRectL frame{l, t, l + 200 + std::int32_t(rng() % 800), t + 200 + std::int32_t(rng() % 800)};

        NewEditor();
        FillRandomJob(Job(), seed);
        ObjectSelection->SetRect(frame.Left, frame.Top, frame.Right, frame.Bottom);
        ObjectSelection->MarkObjectsInFrame(false);
        const std::vector<std::int32_t> marked = MarkedTags(Job());
        const TRectL rect = ObjectSelection->Rect();
        const int counter = ObjectSelection->MarkCounter;

        TBMJob earlier;
        earlier.AddObject(std::make_unique<TBMObject>());
        FillRandomJob(earlier, seed);
        // The earlier walk does not clear old marks and gives no number to a header already
        // marked, so the random marks have to go first.
        for (int i = 1; i < earlier.Count(); ++i)
            earlier.Items(i).Marked = 0;
        const EarlierFrame result = EarlierMarkObjectsInFrame(earlier, frame);
        ASSERT_EQ(marked, MarkedTags(earlier)) << "seed " << seed;
        ASSERT_EQ(rect, result.Rect) << "seed " << seed;
        ASSERT_EQ(counter, result.Counter) << "seed " << seed;
    }
    ResetEditor();
}
