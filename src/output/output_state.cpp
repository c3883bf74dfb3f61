#include "output/output_state.h"

namespace lx {

std::uint8_t OutputDeviceMask = 30;

TOutputState &OutputState()
{
    static TOutputState state;
    return state;
}

void ResetOutputState()
{
    OutputState() = TOutputState();
}

} // namespace lx
