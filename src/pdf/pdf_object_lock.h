#pragma once
// Placeholders fixed on the drawing surface: a locked one is no longer
// picked by frame selection.
namespace lx {

class TBMJob;

// The first marked text header (data header with flag 0 or 1) is locked;
// then every mark goes. True when one was locked.
bool LockFirstMarkedPlaceholder(TBMJob &job);
// Every lock of the job is cleared; the number cleared.
int UnlockPlaceholders(TBMJob &job);

} // namespace lx
