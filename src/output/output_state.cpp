/*
 * Keeps the output state and the earlier-file list in function-local statics, built on first use
 * and reset together by ResetOutputState.
 */
#include "output/output_state.h"

#include "output/earlier_output_files.h"

namespace lx {

std::uint8_t OutputDeviceMask = 30;

TOutputState &OutputState()
{
    static TOutputState state;
    return state;
}

TFileNameList &EarlierOutputFiles()
{
    static TFileNameList files;
    return files;
}

void ResetOutputState()
{
    OutputState() = TOutputState();
    EarlierOutputFiles().clear();
}

} // namespace lx
