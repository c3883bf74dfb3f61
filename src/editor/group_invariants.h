#pragma once
// The rules the group structure of a job keeps, checked in one place so
// that every test (and a debugging session) can ask whether a sequence of
// edits left the job sound:
// - every group number other than 0 has at most one header (kind 2), and
//   every object grouped under a number has that header;
// - a group's header has an empty link list; a header with links is a
//   grouped single object (a text, a barcode, a PDF object), a member;
// - every group named in a member's link list still has its header, no link
//   list names a group twice or names the member's own group, and the
//   nesting the link lists describe has no cycle.
#include <QStringList>

namespace lx {

class TBMJob;

// One line per broken rule, naming the objects (list index) and groups; empty when sound.
QStringList GroupInvariantViolations(const TBMJob &job);

} // namespace lx
