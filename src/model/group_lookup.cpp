#include "model/group_lookup.h"

#include "model/bm_job.h"
#include "model/program_state.h"

namespace lx {

namespace {

bool IsHeaderOf(const TBMObject &o, std::int32_t group)
{
    return o.Kind == ObjectKind::DataHeader && o.Group == group;
}

} // namespace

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
        for (const TGroupData &link : o.Links)
            m_linked.insert(link.LinkGroup);
        if (i == 0 || o.Group == 0)
            continue;
        Entry &e = m_groups[o.Group];
        e.Members.push_back(i);
        if (o.Kind == ObjectKind::DataHeader)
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
