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

// A slant, then a rotation (radians), about a point.
struct TGroupTurn {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    double Slant = 0;
    double Rotation = 0;
    // The turn of the object's own group (its header's angles and mirror),
    // not one of a group it was put in with.
    bool OwnGroup = false;
};

// The turns an object of a group takes after its own angles, in order: those
// of the groups its links name (a letter's all, another object's from the
// second on: a member header's first link is its own old number), then its
// group's. Every drawing and every output takes them from here, so that a
// group turns as one whatever its members are. None for an object of no
// group; a group's own header gets its own angles as its group's.
std::vector<TGroupTurn> GroupTurns(const TBMJob &job, const TBMObject &o);
// Whether any of those turns turns or slants.
bool TurnsWithGroup(const TBMJob &job, const TBMObject &o);
// Whether the group's own header turns or slants its members.
bool GroupIsTurned(const TBMJob &job, std::int32_t group);
// The box of an object's frame with its own angles and those of the groups
// its links name, its own group's turn left out: what it takes of its
// group's frame, the same however the group is turned and whether or not its
// outline was drawn yet.
void UnturnedBounds(const TBMJob &job, const TBMObject &o, std::int32_t &left, std::int32_t &top,
                    std::int32_t &right, std::int32_t &bottom);
// The header of the group that group g was put into, or null.
const TBMObject *EnclosingGroupHeader(const TBMJob &job, std::int32_t group);
// The header whose frame holds the object: its group's for a member (a
// member header among them), the enclosing group's for the header of a group
// put into another; null for an object of no group and a group's header
// standing alone.
const TBMObject *HoldingGroupHeader(const TBMJob &job, const TBMObject &o);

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
