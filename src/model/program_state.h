#pragma once
// Program-wide state of the job model, in one place so tests can reset it.
// The application shell creates the job, undo job, default object and
// clipboard at start-up; everything here lives on the main thread.
#include <QString>
#include <cstdint>
#include <memory>

namespace lx {

class TBMJob;
class TBMObject;
class TInternalClipboard;

// The job-file version the running program writes.
inline constexpr const char *ProgramVersionTag = "LUDEX/BM3.0/BUILD-408";

extern std::unique_ptr<TBMJob> CurrentJob;
extern std::unique_ptr<TBMJob> UndoJob;
extern std::unique_ptr<TBMObject> DefaultObject; // kind 1: the values new objects copy
extern std::unique_ptr<TInternalClipboard> InternalClipboard;

// Set while the job is saved; the drawing surface ignores input meanwhile.
extern bool EditorBusy;
// A plain flag for the job-file code (short text-table form of the backup twin).
extern bool ShortTextTable;
extern QString CurrentVersionTag;  // "LUDEX/BM3.0/BUILD-408"
extern QString TargetVersionTag;   // version the next save writes; empty: the current one
extern QString LengthFormat;       // "0.00", or "0.000" for inch
extern std::int32_t FieldPageNumber;
extern std::int32_t FieldPageCount;

// Set by the output dispatcher for the duration of a marker output;
// CopyObject then drops line and fill colours equal to MarkerColor.
extern bool MarkerOutputActive;
extern std::int32_t MarkerColor;

// The DIVSTRING option that new objects take as DividerText, until the
// options object sets it.
extern QString DivStringDefault;

// Search aid of the group-header lookup: the last group found and its index.
extern std::int32_t GroupLookupGroup;
extern std::int32_t GroupLookupIndex;

void SetCurrentVersionTag(const QString &tag);

// CurrentJob; throws std::logic_error when there is none.
TBMJob &RequireCurrentJob();

// Frees the global objects and sets every value back to its start value.
void ResetProgramState();

} // namespace lx
