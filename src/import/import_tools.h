#pragma once
// Engraving data: the command text an engraving machine receives (":" at
// the start, one-letter commands with comma-separated integers, relative
// strokes, ETX at the end) read back into polylines. Every stretch between
// two tool changes, parameter commands or object breaks becomes one object
// with its tool's mode, colour and width. Coordinates are model units as
// they stand.
//
// The whole file is read before anything reaches the job: a number without
// digits, a file that is not engraving data or that ends without ETX gives
// a message naming the file and the byte, and the job stays as it was.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/bm_object.h"
#include "settings/machine_config.h"

namespace lx {

class TProgramOption;

// What one reading takes from the program: the current machine's tool
// table and the colours of normal engraving and cut-outs.
struct TEngravingDataSettings {
    TMachineToolArray Tools{};
    TColor SubstrateColor = 0; // COLOR SUBSTRATE
    TColor BreachColor = 0;    // COLOR BREACH
};

struct TImportToolEntry {
    std::uint8_t Mode = 1; // 1 engraving, 2 cut-out; anything else counts as 1
    bool Enabled = true;   // objects of a disabled tool are left out
};

class TImportTools {
public:
    static constexpr int ToolCount = 10;

    // Every tool enabled, engraving.
    TImportTools() = default;

    void SetToolMode(int tool, bool enabled, std::uint8_t mode);
    // Entry 1..10; tool 0 and beyond 10 count as tool 1.
    const TImportToolEntry &Tool(int tool) const;

    // Reads the whole file into objects aside (not marked, not grouped).
    // Throws ImportFileError with the byte offset for a file that does not
    // start with ":", a number without digits, an offset beyond the model's
    // range, or a file that ends without ETX.
    std::vector<std::unique_ptr<TBMObject>> ReadEngravingData(const QByteArray &data, const TBMObject &defaults,
                                                              const TEngravingDataSettings &settings) const;

    // The main window's import into CurrentJob. False (after the message
    // naming the file) when the file could not be read whole; the job is
    // then unchanged.
    bool ImportEngravingDataFile(const QString &fileName);

private:
    std::array<TImportToolEntry, ToolCount> m_tools{};
};

// The tool table and colours of the options.
TEngravingDataSettings EngravingDataSettings(const TProgramOption &options);

// The machine list of the import options: the active machines as
// "maker name >n", and the item to preselect (-1: none).
struct TImportMachineChoice {
    std::vector<QString> Texts;
    std::vector<int> Numbers; // 1-based machine numbers, parallel to Texts
    int Selected = -1;
};
// The current machine when it is active; otherwise the active one listed
// before it (none when there is none); the first item when the current
// number names no machine of the list.
TImportMachineChoice ImportMachineChoice(const TProgramOption &options);

} // namespace lx
