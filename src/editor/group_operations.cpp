/*
 * Finds, counts and deletes a job's objects by group number, and lets a text's letters be replaced
 * without losing the text's place in outer groups. An object's Group is its current, outermost
 * group, while its links name the inner ones, so a grouped letter is traced to its text through
 * its first link. To replace letters, TakeLettersOfText comes first, then new letters are made
 * under the text's own number, and ReturnLettersOfText moves them back into the outer group.
 * UpdateAllGroupBounds works separately, on the current group numbers alone.
 */
#include "editor/group_operations.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"

namespace lx {

namespace {

bool IsHeader(const TBMObject &o) { return o.Kind == ObjectKind::DataHeader; }

bool LinksHold(const TBMObject &o, std::int32_t group)
{
    return std::any_of(o.Links.begin(), o.Links.end(), [group](const TGroupData &l) { return l.LinkGroup == group; });
}

} // namespace

// Links are not looked at, so a text whose header has itself become a member of a group still
// counts as a text.
bool IsTextGroupHeader(const TBMObject &o)
{
    return IsHeader(o) && (o.TextFlags.Has(0) || o.TextFlags.Has(1));
}

TBMObject *FindGroupMemberObject(TBMJob &job, std::int32_t group)
{
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        // Matching the links too finds nested objects: a letter of text 5 inside group 9 is found
        // for 5 and for 9.
        if (!IsGroupHeaderObject(o) && (o.Group == group || LinksHold(o, group)))
            return &o;
    }
    return nullptr;
}

TBMObject *FindObjectByGroupAndNumber(TBMJob &job, std::int32_t group, std::int32_t number)
{
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (!IsHeader(o) && o.Group == group && o.GroupIndex == number)
            return &o;
    }
    return nullptr;
}

int CountGroupMembers(const TBMJob &job, std::int32_t group)
{
    int n = 0;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        // Only the current group counts here: once text 5 is grouped under 9, its letters add to 9
        // and no longer to 5.
        if (!IsGroupHeaderObject(o) && o.Group == group)
            ++n;
    }
    return n;
}

int CountTextGroups(const TBMJob &job)
{
    int n = 0;
    for (int i = 1; i < job.Count(); ++i) {
        if (IsTextGroupHeader(job.Items(i)))
            ++n;
    }
    return n;
}

TBMObject *FindLayoutText(TBMJob &job, std::int32_t row, std::int32_t part)
{
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (IsTextGroupHeader(o) && o.LayoutLine == row && o.LayoutField == part)
            return &o;
    }
    return nullptr;
}

// Compares the current group only, so the letters of a text that sits in an outer group are not
// found under the text's own number; DeleteLettersOfText reaches those.
void DeleteTextObjectsOfGroup(TBMJob &job, std::int32_t group)
{
    for (int i = 0; i < job.Count();) {
        const TBMObject &o = job.Items(i);
        // The index stays put after a deletion because the next object moves into this place.
        if (o.Kind == ObjectKind::Character && o.Group == group)
            job.DeleteObject(i);
        else
            ++i;
    }
}

// Grouping leaves the text's number in the first link: a letter with Group 9 and first link 5
// belongs to text 5. Without links, Group is the number itself.
std::int32_t OwnTextNumber(const TBMObject &o)
{
    return o.Links.empty() ? o.Group : o.Links.front().LinkGroup;
}

namespace {

void DeleteLetters(TBMJob &job, std::int32_t text)
{
    for (int i = 1; i < job.Count();) {
        const TBMObject &o = job.Items(i);
        if (o.Kind == ObjectKind::Character && OwnTextNumber(o) == text)
            job.DeleteObject(i);
        else
            ++i;
    }
}

} // namespace

void DeleteLettersOfText(TBMJob &job, std::int32_t text)
{
    // Ungrouped objects carry 0, so going on would delete letters that belong to no text.
    if (text == 0)
        return;
    // A text put into a group stays in it without its letters: its header
    // takes their place as a member, as a grouped barcode is one.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Kind == ObjectKind::DataHeader && OwnTextNumber(o) == text) {
            // The inner call removes the letters first, so the outer one finds none and makes the
            // header the member. For an ungrouped text the place comes back empty and only the
            // deletion takes effect.
            ReturnLettersOfText(job, o, TakeLettersOfText(job, o));
            return;
        }
    }
    DeleteLetters(job, text);
}

TLetterPlace TakeLettersOfText(TBMJob &job, TBMObject &header)
{
    TLetterPlace place;
    const std::int32_t text = OwnTextNumber(header);
    if (text == 0)
        return place;
    if (IsMemberHeader(header)) {
        // A text without letters stood in its group by its header.
        place.Group = header.Group;
        place.GroupOption = header.GroupOption;
        place.Links = header.Links;
        // The header stands alone again under the text's number, with the index and option its
        // first link kept. The links may be cleared only after these are read.
        header.Group = text;
        header.GroupIndex = header.Links.front().LinkIndex;
        header.GroupOption = header.Links.front().LinkOption;
        header.Links.clear();
    } else {
        for (int i = 1; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            // The first grouped letter speaks for the whole text. Its place must be copied before
            // the letters are deleted below.
            if (o.Kind == ObjectKind::Character && !o.Links.empty() && o.Links.front().LinkGroup == text) {
                place.Group = o.Group;
                place.GroupOption = o.GroupOption;
                place.Links = o.Links;
                break;
            }
        }
    }
    DeleteLetters(job, text);
    return place;
}

void ReturnLettersOfText(TBMJob &job, TBMObject &header, const TLetterPlace &place)
{
    // Nothing to do for a text that was in no outer group, or when the header is already a member.
    if (place.Group == 0 || place.Links.empty() || !IsGroupHeaderObject(header))
        return;
    const std::int32_t text = header.Group;
    bool any = false;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        // Only fresh letters qualify: they carry the text's own number and have no links yet.
        if (o.Kind != ObjectKind::Character || o.Group != text || !o.Links.empty())
            continue;
        // Each link keeps the letter's number, as grouping gave it.
        o.Links = place.Links;
        for (TGroupData &l : o.Links)
            l.LinkIndex = o.GroupIndex;
        o.Group = place.Group;
        o.GroupOption = place.GroupOption;
        any = true;
    }
    if (!any) {
        // The reverse of what TakeLettersOfText does to a member header: index and option go into
        // the first link before the outer group's option overwrites the header's own.
        std::vector<TGroupData> links = place.Links;
        links.front().LinkIndex = header.GroupIndex;
        links.front().LinkOption = header.GroupOption;
        header.Group = place.Group;
        header.GroupOption = place.GroupOption;
        header.Links = std::move(links);
    }
}

void DeleteFlaggedObjects(TBMJob &job)
{
    // Running backwards, a deletion shifts only objects that were already checked.
    for (int i = job.Count() - 1; i >= 1; --i) {
        if (job.Items(i).Temporary)
            job.DeleteObject(i);
    }
}

void UpdateAllGroupBounds(TBMJob &job)
{
    // The objects of each group in list order, found in one pass.
    // Group 0 is no group: an ungrouped data header (a PDF page, say)
    // keeps its own bounds.
    std::unordered_map<std::int32_t, std::vector<TBMObject *>> byGroup;
    std::vector<TBMObject *> headers;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Group == 0)
            continue;
        byGroup[o.Group].push_back(&o);
        if (IsGroupHeaderObject(o))
            headers.push_back(&o);
    }
    // Each header grows to the union of its group: members spanning XL 10 to XR 30 and 4 to 25
    // give 4 to 30.
    for (TBMObject *h : headers) {
        bool first = true;
        for (const TBMObject *o : byGroup[h->Group]) {
            if (first) {
                h->UXL = o->UXL;
                h->UXR = o->UXR;
                h->UYL = o->UYL;
                h->UYR = o->UYR;
                h->XL = o->XL;
                h->YL = o->YL;
                h->XR = o->XR;
                h->YR = o->YR;
                first = false;
            } else {
                h->UXL = std::min(h->UXL, o->UXL);
                h->UXR = std::max(h->UXR, o->UXR);
                h->UYL = std::min(h->UYL, o->UYL);
                h->UYR = std::max(h->UYR, o->UYR);
                h->XL = std::min(h->XL, o->XL);
                h->YL = std::min(h->YL, o->YL);
                h->XR = std::max(h->XR, o->XR);
                h->YR = std::max(h->YR, o->YR);
            }
            h->BoundsFromAnchor();
        }
    }
}

} // namespace lx
