/*
 * Moves engraving settings between the job, the program options and plain value structs whose
 * lengths are text in the user's unit. Each Read function fills a struct for a dialog, and the
 * matching Apply function parses the text first and writes only when that succeeds, so a rejected
 * entry leaves job and options untouched. Some settings live twice, in the job or its plate and in
 * the options; reading takes the job's copy and applying writes both.
 */
#include "machines/engraver_setup.h"

#include <optional>

#include "model/bm_job.h"
#include "settings/program_option.h"

namespace lx {
namespace {

// Model units are hundredths of a millimetre. Whole millimetres lose their decimals: 30000 gives
// 300, 30050 gives 300.50.
QString MillimetreText(std::int32_t modelUnits)
{
    return QString::number(modelUnits / 100.0, 'f', modelUnits % 100 == 0 ? 0 : 2);
}

} // namespace

std::vector<EngraverMachineItem> ActiveMachineItems(const std::vector<TMachineConfigBlock> &machines)
{
    std::vector<EngraverMachineItem> items;
    for (std::size_t i = 0; i < machines.size(); ++i) {
        const TMachineConfigBlock &m = machines[i];
        if (!m.Active)
            continue;
        // The file keeps a leading tab before some names.
        const QString text = m.Maker.trimmed() + u' ' + m.Name.trimmed() + QStringLiteral(" >") + QString::number(i + 1);
        // The number is the place in the full list, not among the active machines: with the second
        // of three inactive, the items carry 1 and 3. SelectMachine gets this number later.
        items.push_back({text, int(i + 1)});
    }
    return items;
}

QString EngraveAreaText(const QString &prefix, const TMachineConfigBlock &machine)
{
    return prefix + u' ' + MillimetreText(machine.XSize) + QStringLiteral(" mm x ") + MillimetreText(machine.YSize)
           + QStringLiteral(" mm");
}

EngraverSetupValues ReadEngraverSetup(const TBMJob &job, const TProgramOption &o, const TLengthUnit &unit)
{
    EngraverSetupValues v;
    const TBMObject &plate = job.Plate();
    v.Machine = o.MachineDefaultIndex;
    v.Start = std::clamp<int>(plate.EngraveParams.START, 0, 8);
    // Must keep the order of EngraverField, because the index ties each length to its field here,
    // in ApplyEngraverSetup and in the dialog.
    const std::int32_t lengths[] = {o.XOrigin, o.YOrigin, o.SXPos, o.SYPos, o.RotaryRadius};
    for (std::size_t i = 0; i < v.Lengths.size(); ++i)
        v.Lengths[i] = LengthText(lengths[i], unit);
    v.UseVice = o.UseST;
    v.EngraveBorder = plate.EngraveBorder != 0;
    v.BufferedMultiple = o.MachineBufferedMultiple;
    v.VertCondensing = o.VertCondensing;
    v.AutoZ = o.UseAutoZ;
    v.RotaryUnit = o.UseRotaryUnit;
    v.InsideRing = o.UseInsideRingMode;
    v.SortCutOuts = o.SortUseCutout;
    for (std::size_t k = 0; k < v.UseSortColour.size() && k < o.SortColors.size(); ++k)
        v.UseSortColour[k] = o.SortColors[k].Use;
    v.PauseOnCutOut = o.PauseEngravingOnCut;
    v.CardBorder = job.PrinterLayout.MultiMatrixBorder != 0;
    v.CardBorderColour = job.PrinterLayout.MultiMatrixBorderColor;
    v.SplitJob = o.SplitEngravingOutput;
    return v;
}

bool ApplyEngraverSetup(const EngraverSetupValues &v, TBMJob &job, TProgramOption &o, const TLengthUnit &unit,
                        EngraverField *bad)
{
    // All lengths are parsed into this array before the first assignment; the first one that fails
    // is reported through bad.
    std::array<std::int32_t, std::size_t(EngraverField::Count)> lengths{};
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const std::optional<std::int32_t> n = LengthFromText(v.Lengths[i], unit);
        if (!n) {
            if (bad)
                *bad = EngraverField(i);
            return false;
        }
        lengths[i] = *n;
    }
    TBMObject &plate = job.Plate();
    plate.EngraveParams.START = std::int16_t(std::clamp(v.Start, 0, 8));
    // 0 means that no machine was chosen, and the current one stays.
    if (v.Machine > 0) {
        o.MachineDefaultIndex = v.Machine;
        o.SelectMachine(v.Machine);
    }
    // Copied after START is set, so the options receive the new start point as well.
    o.EngraveParameters = plate.EngraveParams;
    o.XOrigin = lengths[std::size_t(EngraverField::XOrigin)];
    o.YOrigin = lengths[std::size_t(EngraverField::YOrigin)];
    o.SXPos = lengths[std::size_t(EngraverField::ViceX)];
    o.SYPos = lengths[std::size_t(EngraverField::ViceY)];
    o.UseST = v.UseVice;
    // The card border and its colour go to the job, which ReadEngraverSetup reads, and to the
    // options below.
    job.PrinterLayout.MultiMatrixBorder = v.CardBorder ? 1 : 0;
    job.PrinterLayout.MultiMatrixBorderColor = v.CardBorderColour;
    o.MultiMBor = v.CardBorder;
    o.MultiMBorColor = v.CardBorderColour;
    plate.EngraveBorder = v.EngraveBorder ? 1 : 0;
    o.EngBor = v.EngraveBorder;
    o.MachineBufferedMultiple = v.BufferedMultiple;
    o.VertCondensing = v.VertCondensing;
    o.UseAutoZ = v.AutoZ;
    o.UseRotaryUnit = v.RotaryUnit;
    o.UseInsideRingMode = v.InsideRing;
    o.RotaryRadius = lengths[std::size_t(EngraverField::Radius)];
    o.SortUseCutout = v.SortCutOuts;
    for (std::size_t k = 0; k < v.UseSortColour.size() && k < o.SortColors.size(); ++k)
        o.SortColors[k].Use = v.UseSortColour[k];
    o.PauseEngravingOnCut = v.PauseOnCutOut;
    o.SplitEngravingOutput = v.SplitJob;
    job.ClearAllPoints();
    return true;
}

RasterEngraveValues ReadRasterEngraveValues(const TProgramOption &o, const TLengthUnit &unit)
{
    RasterEngraveValues v;
    v.PicturesAsRaster = o.BmpEngraveAsRaster;
    v.BarcodesAsVector = o.BarcodeEngraveAsVector;
    // Modes out of range become 1. The raster dialog uses mode - 1 as an array index, so it relies
    // on this.
    v.BarcodeMode = o.BarcodeEngraveMode >= 1 && o.BarcodeEngraveMode <= 4 ? o.BarcodeEngraveMode : 1;
    v.ResolutionMode = o.EngraveRasterResMode >= 1 && o.EngraveRasterResMode <= 3 ? o.EngraveRasterResMode : 1;
    v.Resolution = LengthText(o.EngraveRasterResolution, unit);
    return v;
}

bool ApplyRasterEngraveValues(const RasterEngraveValues &v, TProgramOption &o, const TLengthUnit &unit)
{
    // The preset has to parse even when another line distance mode is chosen.
    const std::optional<std::int32_t> resolution = LengthFromText(v.Resolution, unit);
    if (!resolution)
        return false;
    o.BmpEngraveAsRaster = v.PicturesAsRaster;
    o.BarcodeEngraveAsVector = v.BarcodesAsVector;
    o.BarcodeEngraveMode = v.BarcodeMode;
    o.EngraveRasterResMode = v.ResolutionMode;
    o.EngraveRasterResolution = *resolution;
    return true;
}

} // namespace lx
