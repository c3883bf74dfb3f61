#pragma once
// The job as the unsaved-job check compares it: the bytes a save writes,
// with zeros where they hold what only the display changes (the selection's
// marks and mark numbers, the outline boxes the last paint left, the
// switches for text frames and tool simulation). Never for a file.
#include "model/job_file_format.h"

namespace lx {

// Header, records and the blocks after them, as WriteJobFile writes them.
void WriteJobFileContent(ByteWriter &out, const TBMJob &job, const TJobFileSources &sources, int version);

// One record of it.
void WriteObjectRecordContent(ByteWriter &out, const TBMObject &object, int version,
                              const TMachineGroupValues &machine);

} // namespace lx
