#pragma once
// Where the data header of a group lies, and whether a group is nested.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lx {

class TBMJob;
class TBMObject;

// 0-based index of the first data header (kind 2) of group g in list
// order, -1 when the group has none.
int FindGroupHeader(const TBMJob &job, std::int32_t group);

// The same result, starting from the remembered lookup when it still fits;
// remembers the group and index when a header is found.
int LookupGroupHeader(const TBMJob &job, std::int32_t group);

// The data header of group g, or null.
const TBMObject *GroupHeader(const TBMJob &job, std::int32_t group);

// True when g occurs as LinkGroup in some object's Links.
bool IsNestedGroup(const TBMJob &job, std::int32_t group);

// Every group's objects by place, gathered in one walk over the job, for
// work on many groups at once (frame selection, deletion). Valid while no
// object is added to, removed from or moved in the job.
class TGroupIndex {
public:
    explicit TGroupIndex(const TBMJob &job);
    // 0-based places of the group's objects after the plate, in list order;
    // empty for group 0 and for a group without objects.
    const std::vector<int> &Members(std::int32_t group) const;
    // 0-based places of its data headers after the plate, in list order.
    const std::vector<int> &Headers(std::int32_t group) const;
    // True when an object of the group is not a data header.
    bool HasMember(std::int32_t group) const;
    // True when g occurs as LinkGroup in some object's Links (IsNestedGroup).
    bool IsNested(std::int32_t group) const { return m_linked.contains(group); }

private:
    struct Entry {
        std::vector<int> Members;
        std::vector<int> Headers;
        bool HasMember = false;
    };
    const Entry *Find(std::int32_t group) const;
    std::unordered_map<std::int32_t, Entry> m_groups;
    std::unordered_set<std::int32_t> m_linked;
};

} // namespace lx
