#pragma once
// The placed counts of the job's PDF part list, kept right while the editor
// deletes, re-adds and undoes PDF objects.
#include <QString>

namespace lx {

class TBMJob;
class TBMObject;
struct TPDFListEntry;

// The entry that a PDF object was placed from: with a numeric position name
// the first entry of that position (number compare) and exactly that file,
// otherwise the first entry of exactly that file. Null when none matches.
const TPDFListEntry *FindPlacedPDFEntry(const TBMJob &job, const QString &path, const QString &position);

// Raises the entry's placed count by one (16-bit, wrapping).
void IncreasePDFPlacedCount(TBMJob &job, const QString &path, const QString &position);
// Lowers it by one, never below 0.
void DecreasePDFPlacedCount(TBMJob &job, const QString &path, const QString &position);

// For a PDF object (font type 10) of the job: its entry's count one up or
// down. Other objects change nothing.
void CountPlacedPDFObject(TBMJob &job, const TBMObject &object, int delta);

} // namespace lx
