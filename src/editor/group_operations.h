#pragma once
// Look-ups and bulk operations by group number on a job, for the editor,
// the text layout, the layout wizard and the output code. Walks start at
// object 1 unless said otherwise; look-ups that find nothing return null.
// The header of a group and whether a group is nested: model/group_lookup.h.
#include <cstdint>
#include <vector>

#include "model/bm_object.h"

namespace lx {

class TBMJob;
class TBMObject;

// The first non-header object whose group number is g or whose link list
// holds g; a member header (model/group_lookup.h) is a member here.
TBMObject *FindGroupMemberObject(TBMJob &job, std::int32_t group);
// The first non-header object of group g with mark number `number` (the
// character with that number of a text).
TBMObject *FindObjectByGroupAndNumber(TBMJob &job, std::int32_t group, std::int32_t number);
// Non-header objects of group g, member headers included.
int CountGroupMembers(const TBMJob &job, std::int32_t group);
// Text headers: kind 2 with the variable or the fixed text flag.
int CountTextGroups(const TBMJob &job);
bool IsTextGroupHeader(const TBMObject &o);
// The first text header placed by the layout wizard in that row and part.
TBMObject *FindLayoutText(TBMJob &job, std::int32_t row, std::int32_t part);
// Deletes the characters (kind 6) of group g.
void DeleteTextObjectsOfGroup(TBMJob &job, std::int32_t group);
// The number of the text a letter (kind 6) or a text header belongs to: its
// group, or for one put into a group the number it had before (the first of
// its links).
std::int32_t OwnTextNumber(const TBMObject &o);
// Deletes the letters (kind 6) of text t, those put into a group with it;
// a text whose letters were in a group stays in it, its header a member.
void DeleteLettersOfText(TBMJob &job, std::int32_t text);
// Where the letters of a text lay in the groups it was put into: the group
// they carry and their links (the text's own number first). Group 0: in
// the text's own group.
struct TLetterPlace {
    std::int32_t Group = 0;
    std::uint8_t GroupOption = 0;
    std::vector<TGroupData> Links;
};
// Deletes the letters of the text this header heads, by its own number,
// also where they were put into a group, for new ones to be made with the
// header's group number; a header that stood in the group for them heads
// its own number again meanwhile. Gives where they lay.
TLetterPlace TakeLettersOfText(TBMJob &job, TBMObject &header);
// The letters made since then (those of the header's group number without
// links) go where the old ones lay; a text left without letters stays in
// the group by its header, as a grouped barcode does.
void ReturnLettersOfText(TBMJob &job, TBMObject &header, const TLetterPlace &place);
// Deletes every object whose temporary flag is set, from the last one down
// to object 1.
void DeleteFlaggedObjects(TBMJob &job);
// Every header's enclosing rectangle := the union over its group (itself
// included); its frame is rebuilt from its anchor point and size.
// Ungrouped headers (group 0) are left alone.
void UpdateAllGroupBounds(TBMJob &job);

} // namespace lx
