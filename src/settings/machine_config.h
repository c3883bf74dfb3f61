#pragma once
// A configured engraving machine of machines.ini and its tool table.
#include <QString>
#include <array>
#include <cstdint>

namespace lx {

// Maker and model that stand for "no machine configured yet".
inline constexpr const char *DefaultMachineMaker = "Ludex";
inline constexpr const char *DefaultMachineModel = "LX Engraver";

struct TMachineTool {
    std::int32_t Size = 0;  // cutter width, model units
    std::uint8_t Usage = 0; // bits: 1 normal engraving, 2 cut-out, 4 margin
    std::int32_t Color = 0;

    bool operator==(const TMachineTool &) const = default;
};

inline constexpr int MachineToolCount = 8;
using TMachineToolArray = std::array<TMachineTool, MachineToolCount>; // tools 1..8 at 0..7

struct TMachineConfigBlock {
    QString Name;
    QString Maker;
    std::uint8_t Port = 0;         // 0..3: COM1..COM4
    std::uint8_t ProtocolType = 0; // 0 QXF, 1 HPGL, 2 DML2, 3 VBI, 4 GGIS, 5 QXF2, 6 VEVAZORU, 7 GCODE
    std::int32_t BaudRate = 0;
    bool Active = false;
    bool Optimize = false;
    bool SendToFile = false;
    bool AutoFeeder = false;
    bool ToolChanger = false;
    bool UseNetwork = false;
    bool UseColorForToolChanger = false;
    std::int32_t XSize = 0;
    std::int32_t YSize = 0;
    std::int32_t ZSize = 0;
    std::int32_t XYSpeed = 0;
    std::int32_t ZSpeed = 0;
    TMachineToolArray Tools{};

    bool operator==(const TMachineConfigBlock &) const = default;
};

} // namespace lx
