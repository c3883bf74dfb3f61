#pragma once
// Where the data header of a group lies, and whether a group is nested.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lx {

class TBMJob;
class TBMObject;

// A data header of a single object (a barcode, a variable text, a PDF
// object) that was grouped: it belongs to its group as any member does, and
// its link list keeps the number it had before. A group's own header never
// has links.
bool IsMemberHeader(const TBMObject &o);
// A data header that heads its group (kind 2, not a member).
bool IsGroupHeaderObject(const TBMObject &o);

// Whether a header of group g joins a new group as a member when it is
// grouped: a member already, a header of group 0, or a header whose group
// has nothing else in it (no other object carries its number, no link list
// names it).
bool JoinsGroupAsMember(const TBMJob &job, const TBMObject &header);

// A header saved with a text flag that heads a plain group (objects other
// than letters of a text of its own: a group made while the default object
// carried the fixed-text flag) is a group's header: its text flags 0 and 1
// are dropped. A named header is an Auto-Job field and keeps them. Only the
// objects from index first on are looked at (those just read). Gives the
// number of headers changed.
int DropTextFlagsOfGroupHeaders(TBMJob &job, int first = 1);

// The same rule for a reader: each object is noted once as it is read, while
// it is still at hand, and Apply then changes the headers of the job (the
// places noted) and gives their number.
class TGroupHeaderFlagCheck {
public:
    void Note(int index, const TBMObject &o);
    int Apply(TBMJob &job);

private:
    std::vector<int> m_headers;                             // places of headers that may lose their flags
    std::vector<std::pair<std::int32_t, bool>> m_members;  // group, a letter of a text of its own
};

// For each group number that objects carry or name in their links, the
// smallest number from 1 up that the job neither uses nor remembers and
// that was not given before, in order of appearance.
std::unordered_map<std::int32_t, std::int32_t>
FreshGroupNumbers(const TBMJob &job, const std::vector<const TBMObject *> &objects);
// The objects' groups and links renumbered by the map; numbers it lacks stay.
void RenumberGroups(TBMObject &o, const std::unordered_map<std::int32_t, std::int32_t> &numbers);

// 0-based index of the first data header (kind 2) of group g in list
// order, -1 when the group has none. Member headers are not the group's.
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
    // 0-based places of its data headers after the plate, in list order
    // (member headers are members).
    const std::vector<int> &Headers(std::int32_t group) const;
    // True when an object of the group is not its data header.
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
