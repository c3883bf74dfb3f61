#pragma once
// The job-level set-up of engraving output: the current machine, the start
// point of the plate, machine origin and vice, and the switches the send
// and the output passes read; and the raster engraving settings of
// pictures and barcodes. Values are taken over only when every length
// field holds a number.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "settings/length_fields.h"
#include "settings/machine_config.h"

namespace lx {

class TBMJob;
class TProgramOption;

// One item of the machine list: maker, name and " >" with its number.
struct EngraverMachineItem {
    QString Text;
    int Number = 0; // 1-based position in the machine list
};
// The active machines of the list, in list order.
std::vector<EngraverMachineItem> ActiveMachineItems(const std::vector<TMachineConfigBlock> &machines);
// "<prefix> <x> mm x <y> mm" of a machine's travel.
QString EngraveAreaText(const QString &prefix, const TMachineConfigBlock &machine);

// The lengths of the dialog, in the order their fields come.
enum class EngraverField { XOrigin, YOrigin, ViceX, ViceY, Radius, Count };

struct EngraverSetupValues {
    int Machine = 0; // number of the machine made current ([MACHINE] DEFAULTINDEX)
    int Start = 0;   // start point 0..8 of the plate
    std::array<QString, std::size_t(EngraverField::Count)> Lengths;
    bool UseVice = false, EngraveBorder = false, BufferedMultiple = false, VertCondensing = false;
    bool AutoZ = false, RotaryUnit = false, InsideRing = false;
    bool SortCutOuts = false;
    std::array<bool, 5> UseSortColour{};
    bool PauseOnCutOut = false;
    bool CardBorder = false;
    std::int32_t CardBorderColour = 0;
    bool SplitJob = false;
};

EngraverSetupValues ReadEngraverSetup(const TBMJob &job, const TProgramOption &options, const TLengthUnit &unit);
// Takes the values over into the plate, the job and the options. A length
// that is no number gives its field, and nothing changes.
bool ApplyEngraverSetup(const EngraverSetupValues &values, TBMJob &job, TProgramOption &options,
                        const TLengthUnit &unit, EngraverField *bad = nullptr);

// [RASTERENGRAVE]: pictures as raster, barcodes as vectors, the barcode
// mode (1 block, 2 horizontal raster, 3 polyline, 4 dots), the line
// distance mode (1 bitmap, 2 tool width, 3 preset) and the preset.
struct RasterEngraveValues {
    bool PicturesAsRaster = true;
    bool BarcodesAsVector = true;
    std::uint8_t BarcodeMode = 1;
    std::uint8_t ResolutionMode = 1;
    QString Resolution;
};
RasterEngraveValues ReadRasterEngraveValues(const TProgramOption &options, const TLengthUnit &unit);
// False (nothing changed) when the preset is no number.
bool ApplyRasterEngraveValues(const RasterEngraveValues &values, TProgramOption &options, const TLengthUnit &unit);

} // namespace lx
