// Grouping, ungrouping and deleting the selection. A group is a header
// (kind 2) and the members that carry its number; grouping objects that
// already belong to groups remembers the old group in each member's link
// list, so that ungrouping goes back one level. A barcode, variable text or
// PDF object is a header of itself alone: grouped, it becomes a member and
// keeps its own number in its link list.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/editor_state.h"
#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "editor/pdf_placed_count.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"

namespace lx {

namespace {

// The header of a group; a grouped barcode, variable text or PDF object
// (a member header) is one of its members.
bool IsHeader(const TBMObject &o) { return IsGroupHeaderObject(o); }

void UniteEnclosing(TBMObject &into, const TBMObject &o)
{
    into.UXL = std::min(into.UXL, o.UXL);
    into.UXR = std::max(into.UXR, o.UXR);
    into.UYL = std::min(into.UYL, o.UYL);
    into.UYR = std::max(into.UYR, o.UYR);
}

void CopyEnclosing(TBMObject &into, const TBMObject &o)
{
    into.UXL = o.UXL;
    into.UXR = o.UXR;
    into.UYL = o.UYL;
    into.UYR = o.UYR;
}

// The first header of g from object 1, -1 when there is none.
int HeaderIndex(const TBMJob &job, std::int32_t group)
{
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (IsHeader(o) && o.Group == group)
            return i;
    }
    return -1;
}

} // namespace

void TMarkObj::GroupMarked(std::int32_t group, std::uint8_t userGroupFlag)
{
    if (group == 0) {
        Ungroup();
        return;
    }
    TBMJob *job = CurrentJob.get();
    // Nothing to group; and a number that already has a header would give
    // the group two headers.
    if (!job || CountMarkedObjects() == 0 || HeaderIndex(*job, group) >= 0)
        return;

    auto header = std::make_unique<TBMObject>();
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *header);
    header->Group = group;
    header->Kind = ObjectKind::DataHeader;
    // A group's header is never a text, whatever the default object says.
    header->TextFlags.Exclude(0);
    header->TextFlags.Exclude(1);
    header->Marked = 1;
    header->GroupOption = userGroupFlag;

    // Decided before any number changes: a header of a single object (a
    // barcode, a variable text, a PDF object) has nothing that could carry
    // the new number for it, so it joins as a member does.
    std::vector<bool> joins(std::size_t(job->Count()), false);
    for (int i = 1; i < job->Count(); ++i) {
        const TBMObject &o = job->Items(i);
        joins[std::size_t(i)] = o.Marked && (!IsHeader(o) || JoinsGroupAsMember(*job, o));
    }

    bool first = true;
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (!o.Marked)
            continue;
        // Members and headers of single objects take the new number; headers
        // of groups inside the selection keep theirs: their members name
        // them in their link lists.
        if (joins[std::size_t(i)]) {
            o.Links.push_back({o.Group, o.GroupIndex, o.GroupOption});
            o.Group = group;
        }
        o.GroupOption = userGroupFlag;
        if (first) {
            CopyEnclosing(*header, o);
            header->TrueType = o.TrueType;
            first = false;
        } else {
            UniteEnclosing(*header, o);
        }
    }
    header->XL = header->UXL;
    header->YL = header->UYL;
    header->XR = header->UXR;
    header->YR = header->UYR;
    header->UpdateAnchorPoint();
    header->Width = header->UXR - header->UXL;
    header->Height = header->UYR - header->UYL;
    header->UpdateAnchorPoint();
    job->AddObject(std::move(header));
    UpdateAllGroupBounds(*job);
}

void TMarkObj::Ungroup()
{
    TBMJob *job = CurrentJob.get();
    if (!job)
        return;
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (IsHeader(o))
            o.Marked = 0;
    }

    bool changed = false;
    // Marking a group's objects a second time in this pass marks nothing new.
    std::unordered_set<std::int32_t> markedGroups;
    // Member headers given back their own number head nothing to dissolve.
    std::unordered_set<const TBMObject *> restored;
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &p = job->Items(i);
        if (!p.Marked || IsHeader(p) || !p.GroupOption)
            continue;
        // The group being dissolved, its header included. An ungrouped
        // object has none: marking "group 0" would mark every loose object.
        if (p.Group != 0 && markedGroups.insert(p.Group).second) {
            for (int j = 1; j < job->Count(); ++j) {
                TBMObject &o = job->Items(j);
                if (o.Group == p.Group)
                    o.Marked = 1;
            }
        }
        if (!p.Links.empty()) {
            if (p.Kind == ObjectKind::DataHeader)
                restored.insert(&p);
            const TGroupData link = p.Links.back();
            p.Links.pop_back();
            p.Group = link.LinkGroup;
            p.GroupOption = link.LinkOption;
        } else {
            p.Group = 0;
            p.GroupIndex = 0;
            p.GroupOption = 1;
        }
        changed = true;
    }

    // The dissolved groups' headers; text headers carry flag 0 and stay.
    for (int i = job->Count() - 1; i >= 1; --i) {
        TBMObject &h = job->Items(i);
        if (h.Marked && IsHeader(h) && h.Group != 0 && h.GroupOption && !restored.contains(&h)) {
            CountPlacedPDFObject(*job, h, -1);
            Forget(&h);
            job->DeleteObject(i);
            changed = true;
        }
    }
    if (changed)
        job->Saved = 0;
    UpdateAllGroupBounds(*job);
}

void TMarkObj::UpdateGroupBounds(std::int32_t group)
{
    TBMJob *job = CurrentJob.get();
    if (!job || group == 0)
        return;
    TBMObject *header = nullptr;
    TBMObject bounds;
    bool any = false;
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (o.Group != group)
            continue;
        if (IsHeader(o)) {
            header = &o; // the last one
        } else if (!any) {
            CopyEnclosing(bounds, o);
            any = true;
        } else {
            UniteEnclosing(bounds, o);
        }
    }
    if (!header || !any)
        return;
    CopyEnclosing(*header, bounds);
    header->XL = bounds.UXL;
    header->YL = bounds.UYL;
    header->XR = bounds.UXR;
    header->YR = bounds.UYR;
    header->Width = bounds.UXR - bounds.UXL;
    header->Height = bounds.UYR - bounds.UYL;
    header->UpdateAnchorPoint();
}

void TMarkObj::DeleteMarked(bool saveUndo)
{
    TBMJob *job = CurrentJob.get();
    if (!job)
        return;
    // One walk in list order decides what goes, then the list closes up
    // once. A marked object takes the headers of the groups it had been
    // grouped from with it (newest link first), wherever they lie; a link
    // to group 0 only says that it was loose before. A group found without
    // a header gets none later in the walk.
    const TGroupIndex groups(*job);
    std::vector<bool> gone(std::size_t(job->Count()), false);
    std::unordered_map<std::int32_t, std::size_t> nextHeader; // per group: headers passed over
    std::unordered_set<std::int32_t> headerless;
    auto firstHeader = [&](std::int32_t g) {
        const std::vector<int> &headers = groups.Headers(g);
        std::size_t &k = nextHeader[g];
        while (k < headers.size() && gone[std::size_t(headers[k])])
            ++k;
        return k < headers.size() ? headers[k] : -1;
    };
    bool any = false;
    for (int i = 1; i < job->Count(); ++i) {
        const TBMObject *p = &job->Items(i);
        if (gone[std::size_t(i)] || !p->Marked)
            continue;
        any = true;
        bool pGone = false;
        for (auto link = p->Links.rbegin(); !pGone && link != p->Links.rend(); ++link) {
            const std::int32_t g = link->LinkGroup;
            if (g == 0 || headerless.contains(g))
                continue;
            const int h = firstHeader(g);
            if (h < 0) {
                headerless.insert(g);
                continue;
            }
            pGone = h == i; // only in a damaged job: a header with links
            gone[std::size_t(h)] = true;
        }
        gone[std::size_t(i)] = true;
    }
    if (any) {
        // The step holds the unmarked headers that go too, or an undo would
        // bring the members back without them.
        if (saveUndo)
            SaveUndoOf(gone);
        for (int i = 1; i < job->Count(); ++i) {
            if (!gone[std::size_t(i)])
                continue;
            CountPlacedPDFObject(*job, job->Items(i), -1);
            Forget(&job->Items(i));
        }
        job->Saved = 0;
        job->DeleteObjects(gone);
    }
    if (EditorHooks.RefreshObjectSettings)
        EditorHooks.RefreshObjectSettings(true);
}

TBMObject *TMarkObj::FindGroupHeader(std::int32_t group) const
{
    TBMJob *job = CurrentJob.get();
    if (!job)
        return nullptr;
    const int index = lx::FindGroupHeader(*job, group);
    return index >= 0 ? &job->Items(index) : nullptr;
}

TBMObject *TMarkObj::SelectTextGroup(int n)
{
    TBMJob *job = CurrentJob.get();
    if (!job || n < 1)
        return nullptr;
    int seen = 0;
    for (int i = 0; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (!IsTextGroupHeader(o))
            continue;
        if (EditorHooks.SetEditedTextGroup)
            EditorHooks.SetEditedTextGroup(o.Group);
        if (++seen == n)
            return &o;
    }
    return nullptr;
}

void TMarkObj::DeleteGroupTexts(std::int32_t group)
{
    if (TBMJob *job = CurrentJob.get()) {
        if (const TBMObject *hit = LastHit(); hit && hit->Kind == ObjectKind::Character && hit->Group == group)
            Forget(hit);
        DeleteTextObjectsOfGroup(*job, group);
    }
}

void TMarkObj::DeleteLettersOfText(std::int32_t text)
{
    if (TBMJob *job = CurrentJob.get()) {
        if (const TBMObject *hit = LastHit();
            hit && hit->Kind == ObjectKind::Character && text != 0 && OwnTextNumber(*hit) == text)
            Forget(hit);
        lx::DeleteLettersOfText(*job, text);
    }
}

TLetterPlace TMarkObj::TakeLettersOfText(TBMObject &header)
{
    TBMJob *job = CurrentJob.get();
    if (!job)
        return {};
    const std::int32_t text = OwnTextNumber(header);
    if (const TBMObject *hit = LastHit(); hit && hit->Kind == ObjectKind::Character && text != 0 && OwnTextNumber(*hit) == text)
        Forget(hit);
    return lx::TakeLettersOfText(*job, header);
}

} // namespace lx
