#pragma once
#include <cstdint>

namespace lx {

// Engraving and cut-out values; lengths in model units, speeds in model
// units per second, delays in 1/100 s. Copied whole, never shared.
struct TEngraveParameters {
    std::int32_t TOOLWIDTH = 0;
    std::int32_t SPEED = 0;
    std::int32_t DOWNSPEED = 0;
    std::int32_t HEIGHT = 0;
    std::int32_t DEPTH = 0;
    std::int32_t DELAY = 0;
    std::uint8_t MatrixFlag = 0;
    std::int16_t START = 0;
    std::int32_t BNUMGRAV = 0;
    std::int32_t BTHICKNESS = 0;
    std::int32_t BHEIGHT = 0;
    std::int32_t BGDEPTH = 0;
    std::int32_t BDOWNSPEED = 0;
    std::int32_t BDELAY = 0;
    std::int32_t BSPEED = 0;

    bool operator==(const TEngraveParameters &) const = default;
};

// Equality of two records as the program means it everywhere (parameter
// sets, objects against the plate, the machine output's "new parameters
// due" check): the start point and the matrix flag take no part.
inline bool SameParameterBlock(const TEngraveParameters &a, const TEngraveParameters &b)
{
    return a.TOOLWIDTH == b.TOOLWIDTH && a.SPEED == b.SPEED && a.DOWNSPEED == b.DOWNSPEED && a.HEIGHT == b.HEIGHT
           && a.DEPTH == b.DEPTH && a.DELAY == b.DELAY && a.BNUMGRAV == b.BNUMGRAV && a.BTHICKNESS == b.BTHICKNESS
           && a.BHEIGHT == b.BHEIGHT && a.BGDEPTH == b.BGDEPTH && a.BDOWNSPEED == b.BDOWNSPEED && a.BDELAY == b.BDELAY
           && a.BSPEED == b.BSPEED;
}

} // namespace lx
