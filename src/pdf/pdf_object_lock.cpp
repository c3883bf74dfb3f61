/*
 * Walks the job's items to lock one placeholder or to clear the locks, changing the objects in
 * place.
 */
#include "pdf/pdf_object_lock.h"

#include "model/bm_job.h"

namespace lx {

bool LockFirstMarkedPlaceholder(TBMJob &job)
{
    bool locked = false;
    // Item 0 is neither locked nor unmarked here. The loop runs on after a lock, because the
    // remaining marks must still go.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (!locked && o.Marked && o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(0) || o.TextFlags.Has(1))) {
            o.PDFData.Locked = 1;
            locked = true;
        }
        o.Marked = 0;
    }
    return locked;
}

int UnlockPlaceholders(TBMJob &job)
{
    int cleared = 0;
    for (int i = 0; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.PDFData.Locked) {
            o.PDFData.Locked = 0;
            ++cleared;
        }
    }
    return cleared;
}

} // namespace lx
