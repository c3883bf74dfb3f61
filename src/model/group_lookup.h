#pragma once
// Where the data header of a group lies, and whether a group is nested.
#include <cstdint>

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

} // namespace lx
