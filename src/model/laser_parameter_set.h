/*
 * Carries one set of raster and vector laser settings as a value that is copied and compared
 * whole, starting either from usable defaults or, through Zeroed(), from an empty state.
 */
#pragma once
#include <QString>
#include <cstdint>

namespace lx {

// One laser parameter set (laserpara.ini); a plain value. Defaults are the
// ones a set takes for missing keys; a job's copy starts zeroed (Zeroed()).
struct TLaserParameterSet {
    QString Name = QStringLiteral("NONAME");
    std::uint8_t ColorMode = 1;
    std::uint8_t StampSlope = 10;
    std::uint8_t RasterDpi = 1;
    std::int32_t MaxVectorSpeed = 100;
    std::int32_t MaxRasterSpeed = 200;
    std::int32_t RasterPower = 20;
    std::int32_t RasterSpeed = 80;
    std::int32_t VectorPower = 20;
    std::int32_t VectorSpeed = 40;
    std::int32_t VectorFrequency = 8;
    std::int32_t RasterFrequency = 8;
    std::int32_t Passes = 1;
    std::int32_t RasterFocusCorrection = 0;
    std::int32_t VectorFocusCorrection = 0;
    bool RasterOn = false;
    bool VectorOn = false;
    bool AutoFocus = false;
    std::int16_t Copies = 1;
    std::uint8_t PowerCorrection = 0;
    std::int32_t SpoolSize = 10000000;

    static TLaserParameterSet Zeroed()
    {
        // Starts from the defaults and clears them field by field. The three switches are not
        // listed because they already start as false; a new field with another default has to be
        // cleared here too.
        TLaserParameterSet s;
        s.Name.clear();
        s.ColorMode = s.StampSlope = s.RasterDpi = s.PowerCorrection = 0;
        s.MaxVectorSpeed = s.MaxRasterSpeed = s.RasterPower = s.RasterSpeed = 0;
        s.VectorPower = s.VectorSpeed = s.VectorFrequency = s.RasterFrequency = 0;
        s.Passes = s.RasterFocusCorrection = s.VectorFocusCorrection = s.SpoolSize = 0;
        s.Copies = 0;
        return s;
    }

    // Name takes part in the comparison, so two sets with equal values but different names are
    // unequal.
    bool operator==(const TLaserParameterSet &) const = default;
};

} // namespace lx
