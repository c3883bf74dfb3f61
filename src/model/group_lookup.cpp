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

} // namespace lx
