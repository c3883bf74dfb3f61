#pragma once
// Layout files (".tlf"): a job saved as a template. The job-file header
// (with text frames shown), then the objects without characters of texts
// (kind 6) and outline points (kind 9); the plate and every text header
// lose their lines, quantities and generated points, in the file and in
// the open job. A layout file has no blocks after the objects and is read
// like a job file.
#include <QString>

namespace lx {

class TBMJob;

// Writes the job as a layout file under its FileName in the version of
// targetTag (empty: the current one), then marks it saved and calls
// JobFileHooks.UpdateFileInfo. A file that cannot be written shows the
// reason and gives false; the old file and the open job's texts stay.
bool SaveAsLayout(TBMJob &job, const QString &targetTag, QString *error = nullptr);

} // namespace lx
