/*
 * Defines the globals that the job model shares, with their start values. RequireCurrentJob is the
 * checked way to reach the job, and ResetProgramState writes the start values out a second time,
 * so a changed initializer here needs the same change there.
 */
#include "model/program_state.h"

#include <stdexcept>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/internal_clipboard.h"

namespace lx {

// The header only forward-declares these types; the includes above complete them, which unique_ptr
// needs in order to delete the objects.
std::unique_ptr<TBMJob> CurrentJob;
std::unique_ptr<TBMJob> UndoJob;
std::unique_ptr<TBMObject> DefaultObject;
std::unique_ptr<TInternalClipboard> InternalClipboard;

bool EditorBusy = false;
bool ShortTextTable = false;
// ProgramVersionTag is a compile-time constant, so this initializer doesn't depend on the order in
// which other globals are built.
QString CurrentVersionTag = QString::fromLatin1(ProgramVersionTag);
QString TargetVersionTag;
QString LengthFormat = QStringLiteral("0.00");
std::int32_t FieldPageNumber = 0;
std::int32_t FieldPageCount = 0;

bool MarkerOutputActive = false;
std::int32_t MarkerColor = 0;

// A blank, "|" and a blank: the option's own default.
QString DivStringDefault = QStringLiteral(" | ");

std::int32_t GroupLookupGroup = 0;
std::int32_t GroupLookupIndex = 0;

void SetCurrentVersionTag(const QString &tag)
{
    CurrentVersionTag = tag;
}

TBMJob &RequireCurrentJob()
{
    if (!CurrentJob)
        throw std::logic_error("no current job");
    return *CurrentJob;
}

void ResetProgramState()
{
    InternalClipboard.reset();
    DefaultObject.reset();
    UndoJob.reset();
    CurrentJob.reset();
    EditorBusy = false;
    ShortTextTable = false;
    CurrentVersionTag = QString::fromLatin1(ProgramVersionTag);
    TargetVersionTag.clear();
    LengthFormat = QStringLiteral("0.00");
    FieldPageNumber = 0;
    FieldPageCount = 0;
    MarkerOutputActive = false;
    MarkerColor = 0;
    DivStringDefault = QStringLiteral(" | ");
    GroupLookupGroup = 0;
    GroupLookupIndex = 0;
}

} // namespace lx
