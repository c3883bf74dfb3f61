/*
 * Finds the data headers of groups in a job and tells what belongs to which group. Everything
 * rests on one split: a data header with an empty link list heads its group, one with links is a
 * member. Single questions walk the job's list; LookupGroupHeader shortens that with a remembered
 * group and index, and TGroupIndex answers from one walk made beforehand. To renumber,
 * FreshGroupNumbers builds a map that RenumberGroups then applies to one object at a time.
 */
#include "model/group_lookup.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/bm_job.h"
#include "model/program_state.h"

namespace lx {

namespace {

bool IsHeaderOf(const TBMObject &o, std::int32_t group)
{
    return IsGroupHeaderObject(o) && o.Group == group;
}

} // namespace

bool IsMemberHeader(const TBMObject &o)
{
    return o.Kind == ObjectKind::DataHeader && !o.Links.empty();
}

bool IsGroupHeaderObject(const TBMObject &o)
{
    return o.Kind == ObjectKind::DataHeader && o.Links.empty();
}

bool JoinsGroupAsMember(const TBMJob &job, const TBMObject &header)
{
    if (header.Kind != ObjectKind::DataHeader)
        return false;
    if (IsMemberHeader(header) || header.Group == 0)
        return true;
    // Group 0 and member headers are settled above, so one find is enough here: another object
    // with the number, or a link that names it. The plate may carry the number without counting,
    // but its links do count.
    for (const auto &o : job.Objects()) {
        if (o.get() != &header && o->Group == header.Group && o->Kind != ObjectKind::Plate)
            return false;
        for (const TGroupData &link : o->Links) {
            if (link.LinkGroup == header.Group)
                return false;
        }
    }
    return true;
}

void TGroupHeaderFlagCheck::Note(int index, const TBMObject &o)
{
    if (o.Group == 0)
        return;
    const bool noLinks = o.Links.empty();
    if (o.Kind == ObjectKind::DataHeader && noLinks) {
        if ((o.TextFlags.Has(0) || o.TextFlags.Has(1)) && o.Name.isEmpty())
            m_headers.push_back(index);
        return;
    }
    // A letter of a text of its own, or anything else (a letter that came
    // from a text grouped in remembers that text in its links). A group's
    // objects stand together, so a run of them gives one entry.
    const std::pair<std::int32_t, bool> member{o.Group, o.Kind == ObjectKind::Character && noLinks};
    if (m_members.empty() || m_members.back() != member)
        m_members.push_back(member);
}

int TGroupHeaderFlagCheck::Apply(TBMJob &job)
{
    if (m_headers.empty())
        return 0;
    std::sort(m_members.begin(), m_members.end());
    m_members.erase(std::unique(m_members.begin(), m_members.end()), m_members.end());
    const auto has = [this](std::int32_t group, bool letter) {
        return std::binary_search(m_members.begin(), m_members.end(), std::pair{group, letter});
    };
    int changed = 0;
    // The places must still be those given to Note: an object inserted or removed in between would
    // shift them onto other objects.
    for (int i : m_headers) {
        TBMObject &o = job.Items(i);
        // With only {5, false} noted, a header of group 5 loses its flags; with {5, true} noted as
        // well, or nothing for group 5, it keeps them.
        if (has(o.Group, false) && !has(o.Group, true)) {
            o.TextFlags.Exclude(0);
            o.TextFlags.Exclude(1);
            ++changed;
        }
    }
    m_headers.clear();
    m_members.clear();
    return changed;
}

int DropTextFlagsOfGroupHeaders(TBMJob &job, int first)
{
    TGroupHeaderFlagCheck check;
    for (int i = std::max(first, 1); i < job.Count(); ++i)
        check.Note(i, job.Items(i));
    return check.Apply(job);
}

std::unordered_map<std::int32_t, std::int32_t>
FreshGroupNumbers(const TBMJob &job, const std::vector<const TBMObject *> &objects)
{
    std::unordered_set<std::int32_t> used;
    for (int i = 1; i < job.Count(); ++i) {
        used.insert(job.Items(i).Group);
        for (const TGroupData &link : job.Items(i).Links)
            used.insert(link.LinkGroup);
    }
    std::unordered_map<std::int32_t, std::int32_t> fresh;
    std::int32_t next = 1;
    auto give = [&](std::int32_t group) {
        // Group 0 means no group and gets no entry, so RenumberGroups leaves ungrouped objects
        // ungrouped.
        if (group == 0 || fresh.contains(group))
            return;
        // next never has to go back, since the numbers below it are all taken. With 1, 2 and 4 in
        // use, groups 7 and 9, met in that order, become 3 and 5.
        while (used.contains(next))
            ++next;
        fresh[group] = next;
        used.insert(next);
    };
    for (const TBMObject *o : objects) {
        give(o->Group);
        for (const TGroupData &link : o->Links)
            give(link.LinkGroup);
    }
    return fresh;
}

// Each number is looked up once, in its old form: a map of 1 to 2 and 2 to 3 turns 1 into 2 and
// does not go on to 3.
void RenumberGroups(TBMObject &o, const std::unordered_map<std::int32_t, std::int32_t> &numbers)
{
    if (const auto it = numbers.find(o.Group); it != numbers.end())
        o.Group = it->second;
    for (TGroupData &link : o.Links)
        if (const auto it = numbers.find(link.LinkGroup); it != numbers.end())
            link.LinkGroup = it->second;
}

// Group 0 is not refused: a data header with no links and no group matches it, so a caller that
// means a real group has to exclude 0.
int FindGroupHeader(const TBMJob &job, std::int32_t group)
{
    for (int i = 0; i < job.Count(); ++i) {
        if (IsHeaderOf(job.Items(i), group))
            return i;
    }
    return -1;
}

int LookupGroupHeader(const TBMJob &job, std::int32_t group)
{
    // Fast path: the header usually sits where it was found last time, or one
    // place earlier after an object before it was deleted. A group has one
    // header, so a hit there is the header wherever the full scan would find it.
    if (group == GroupLookupGroup) {
        // Each guess is checked against the job, so a stale index costs only the full scan. A
        // header last found at 7 sits at 6 after one deletion before it; 6 is tried first and then
        // remembered.
        for (int i : {GroupLookupIndex - 1, GroupLookupIndex}) {
            if (i >= 0 && i < job.Count() && IsHeaderOf(job.Items(i), group)) {
                GroupLookupIndex = i;
                return i;
            }
        }
    }
    const int index = FindGroupHeader(job, group);
    if (index >= 0) {
        GroupLookupGroup = group;
        GroupLookupIndex = index;
    }
    return index;
}

const TBMObject *GroupHeader(const TBMJob &job, std::int32_t group)
{
    const int index = FindGroupHeader(job, group);
    return index >= 0 ? &job.Items(index) : nullptr;
}

bool IsNestedGroup(const TBMJob &job, std::int32_t group)
{
    for (const auto &o : job.Objects()) {
        for (const TGroupData &link : o->Links) {
            if (link.LinkGroup == group)
                return true;
        }
    }
    return false;
}

TGroupIndex::TGroupIndex(const TBMJob &job)
{
    for (int i = 0; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        // Links are gathered before the plate and ungrouped objects are skipped, so that IsNested
        // agrees with IsNestedGroup.
        for (const TGroupData &link : o.Links)
            m_linked.insert(link.LinkGroup);
        if (i == 0 || o.Group == 0)
            continue;
        Entry &e = m_groups[o.Group];
        // The group's own header goes into Members too; HasMember is what tells a lone header from
        // a group with content.
        e.Members.push_back(i);
        if (IsGroupHeaderObject(o))
            e.Headers.push_back(i);
        else
            e.HasMember = true;
    }
}

const TGroupIndex::Entry *TGroupIndex::Find(std::int32_t group) const
{
    const auto it = m_groups.find(group);
    return it != m_groups.end() ? &it->second : nullptr;
}

const std::vector<int> &TGroupIndex::Members(std::int32_t group) const
{
    static const std::vector<int> none;
    const Entry *e = Find(group);
    return e ? e->Members : none;
}

const std::vector<int> &TGroupIndex::Headers(std::int32_t group) const
{
    static const std::vector<int> none;
    const Entry *e = Find(group);
    return e ? e->Headers : none;
}

bool TGroupIndex::HasMember(std::int32_t group) const
{
    const Entry *e = Find(group);
    return e && e->HasMember;
}

} // namespace lx
