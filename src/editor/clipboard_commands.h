#pragma once
// Cut, copy and paste of drawing objects through the program's own
// clipboard. The system clipboard is only read (pictures, metafiles, text)
// and emptied by the window layer; these functions work on a job and a
// clipboard so that they can be tested without windows.
#include <QImage>

namespace lx {

class TBMJob;
class TInternalClipboard;

// The clipboard is emptied, then every marked object (from index 1, in job
// order) is copied into it with its group number and mark.
void CopyMarkedObjects(const TBMJob &job, TInternalClipboard &clipboard);
// Copy, then the marked objects leave the job (PDF objects lower their
// part-list placed count first); the job no longer counts as laid out by
// the layout wizard.
void CutMarkedObjects(TBMJob &job, TInternalClipboard &clipboard);
// Appends the clipboard's objects where they were copied, marked as they
// were: ungrouped ones first, then each group whose header is in the
// clipboard with its members and the header last. Every pasted group gets
// a fresh group number, and the link lists of nested groups follow the new
// numbers. PDF objects raise their placed counts. The job's other objects
// are unmarked first. Returns the number of objects pasted.
int PasteClipboardObjects(TBMJob &job, const TInternalClipboard &clipboard);
// A picture object from image at the plate's top-left margin corner, five
// pixels per millimetre; appended to the job. False for an empty image.
bool PasteImageObject(TBMJob &job, const QImage &image);

} // namespace lx
