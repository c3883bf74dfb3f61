#pragma once
// The placed counts of the job's PDF part list, kept right while the editor
// deletes, re-adds and undoes PDF objects.

namespace lx {

class TBMJob;
class TBMObject;

// For a PDF object (font type 10) of the job: its entry's count one up or
// down (the job's IncPDFPlacedCount/DecPDFPlacedCount). Other objects change
// nothing.
void CountPlacedPDFObject(TBMJob &job, const TBMObject &object, int delta);

} // namespace lx
