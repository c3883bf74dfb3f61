/*
 * Saves a job as a layout: the header, a record count, then the object records without characters
 * and outlines, the plate and text headers stripped of their contents. SaveAsLayout builds all of
 * it in memory and replaces the file in one step. Only after that does it strip the open job's own
 * objects and mark the job saved. Every failure runs into the one message at the end.
 */
#include "files/layout_file.h"

#include <vector>

#include "model/bm_job.h"
#include "model/job_file_errors.h"
#include "model/job_file_versions.h"
#include "model/object_record.h"
#include "files/job_file.h"
#include "platform/atomic_file.h"
#include "platform/byte_stream.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"

namespace lx {

namespace {

// The counting pass and the writing pass must both use this test, or the count would not match the
// records behind it.
bool Written(const TBMObject &o) { return o.Kind != ObjectKind::Character && o.Kind != ObjectKind::Outline; }

// The plate and every text header go out without their texts and points.
bool Emptied(const TBMObject &o)
{
    return o.Kind == ObjectKind::Plate ||
           (o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(0) || o.TextFlags.Has(1)));
}

void Empty(TBMObject &o)
{
    o.ClearLines();
    o.ClearQuantities();
    o.ClearPoints();
}

} // namespace

bool SaveAsLayout(TBMJob &job, const QString &targetTag, QString *error)
{
    QString reason;
    const int version = JobTargetVersion(targetTag);
    // Item 0 must be the plate: a layout without one cannot be read back.
    const bool hasPlate = job.Count() > 0 && job.Plate().Kind == ObjectKind::Plate;
    // An unknown target tag shows as version 0.
    if (hasPlate && version != 0) {
        job.LayoutPlateWidth = job.Plate().Width;
        job.LayoutPlateHeight = job.Plate().Height;
        const std::uint8_t showTextFrames = job.ShowTextFrames;
        try {
            ByteWriter out;
            // Switched on for the header only; the job's own value returns straight afterwards.
            job.ShowTextFrames = 1;
            WriteHeader(out, job, targetTag, job.FileName);
            job.ShowTextFrames = showTextFrames;
            int count = 0;
            for (const auto &o : job.Objects())
                count += Written(*o) ? 1 : 0;
            // A plate, one text header and five characters give a count of 2.
            out.i32(count);
            const TMachineGroupValues machine = MachineValuesForSave(job);
            for (const auto &o : job.Objects()) {
                if (!Written(*o))
                    continue;
                if (Emptied(*o)) {
                    // Stripped on a copy, because the save can still fail and the open job must
                    // then keep its texts.
                    TBMObject copy = *o;
                    Empty(copy);
                    WriteObjectRecord(out, copy, version, machine);
                } else {
                    WriteObjectRecord(out, *o, version, machine);
                }
            }
            if (WriteFileAtomically(job.FileName, out.data(), &reason)) {
                // The new file is in place, so the same objects are now emptied in the open job
                // too.
                for (const auto &o : job.Objects())
                    if (Emptied(*o))
                        Empty(*o);
                job.Saved = 1;
                if (JobFileHooks.UpdateFileInfo)
                    JobFileHooks.UpdateFileInfo();
                return true;
            }
        } catch (const JobFileWriteError &e) {
            reason = QString::fromStdString(e.what());
        }
        // Needed when WriteHeader threw before the value was put back; after a failed file write
        // it changes nothing.
        job.ShowTextFrames = showTextFrames;
    } else {
        // The version is tested first: an unknown tag is the reason given even when the plate is
        // missing as well.
        reason = version == 0 ? FileMessageText(88004, u"Unknown job-file version \"%1\".").arg(targetTag)
                              : FileMessageText(88005, u"The job has no plate.");
    }
    const QString text = FileMessageText(88006, u"The layout could not be saved as %1; the file was not changed.")
                             .arg(job.FileName)
                         + QStringLiteral("\n\n") + reason;
    ShowError(text, MessageText(51));
    if (error)
        *error = text;
    return false;
}

} // namespace lx
