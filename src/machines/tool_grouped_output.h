#pragma once
// Output for the machines that change tools and cut in depth passes (QXF2,
// the binary machine file of VEVAZORU machines, G-code): the objects of a
// pass grouped by tool width (or cut-outs by sort colour), a tool record
// whenever tool, mode or colour change, then the object's depth passes.
#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "machines/machine_path_writer.h"

namespace lx {

class MachineOutputWriter;
class TBMJob;
class TBMObject;
struct MachinePathContext;

struct ToolGroupedOptions {
    struct SortColour {
        std::int32_t Colour = 0;
        bool Use = true;
    };
    bool SortByToolWidth = false;     // [MACHINE] SORTCUTTERWIDTH
    bool PauseBeforeCutOut = false;   // [PROGRAM] PAUSEENGRAVINGONCUT
    bool SortCutOutsByColour = false; // [SORTCOLOR] USECUTOUT
    std::array<SortColour, 5> SortColours{};
    bool MultiMatrix = false;         // the print layout's multi-matrix switch
    // G-code ([GCODE] of the settings)
    std::uint8_t GCodeToolChangeMode = 0; // 0 only with a changer, 1 always, 2 as if there were one
    std::uint8_t GCodeCoor = 1;           // 0..3: which table sizes are added
    std::int32_t GCodeTableWidth = 10000;
    std::int32_t GCodeTableHeight = 10000;
    bool UseZForPower = false;
    double DisplayUnitFactor = 100; // model units per display unit of the job
    // The vector part of a laser job: cut-outs and frames take the job's
    // laser passes and speed, every pass at the depth of one step.
    bool LaserVector = false;
    int LaserPasses = 1;
    std::int32_t LaserSpeed = 0;
};

// The objects from index from on as the grouped output takes them:
// every object with an engraving mode that gives a path (barcodes as
// their encoded paths). outputCount gets the number of objects that
// count for the progress shown on the machine.
// take (may be empty) picks the objects of a step of a split plate.
std::vector<MachinePathObject> ToolGroupedObjects(TBMJob &job, int from, const MachinePathContext &context,
                                                  int *outputCount,
                                                  const std::function<bool(const TBMObject &)> &take = {});

// "0.00" of hundredths, with a point whatever the locale.
QByteArray HundredthsText(std::int64_t hundredths);

class ToolGroupedWriter {
public:
    ToolGroupedWriter(MachineSendState &state, MachineOutputWriter &out, const MachineOutputTexts &texts,
                      const ToolGroupedOptions &options);

    // Passes first..last (1 normal, 2 cut-outs, 3 frames). defaults: the
    // default object's parameters. Returns how many cut-outs were left out
    // because their colour is in no sort colour in use.
    int OutputByToolAndDepth(const std::vector<MachinePathObject> &objects, int first, int last,
                             const TEngraveParameters &defaults, int outputObjectCount);

    // The distinct tool widths above 0 of mode 1 (index 0) and mode 3 (index 1), ascending.
    static std::array<std::vector<std::int32_t>, 2> CollectToolWidths(const std::vector<MachinePathObject> &objects);
    void OutputGroupedObject(const MachinePathObject &object);
    void OutputToolObject(const MachinePathObject &object);
    // Slot 2..8 of that width serving the mode; 1 when none does.
    int FindToolSlotForMode(std::int32_t width, std::uint8_t mode) const;
    // Slot 1..8 of that width (or colour, when the machine chooses by colour); 1 when none.
    int FindToolSlot(std::int32_t width, std::int32_t colour);
    // Point index (1-based) of the object, as a step from the last one.
    void OutputPoint(const MachinePathObject &object, int index);
    void OutputDepthPasses(const MachinePathObject &object);

    // The G-code header of a new file; sets the block number behind it.
    QByteArray GCodeHeader(std::int32_t spindleSpeed, bool cooling, bool sprayCooling, bool swarfRemoval);
    // A G-code block "N<n>" + text; the number goes up by one.
    void WriteGCodeBlock(const QByteArray &text);
    void WriteGCodeBlock(const char *text, std::size_t size);
    // "X<a> Y<b>\r\n" of a machine position under GCODECOOR.
    QByteArray GCodePosition(std::int64_t machineX, std::int64_t machineY) const;

private:
    void WriteToolRecord(const MachinePathObject &object);
    void WriteParameterCommand(const MachinePathObject &object, std::int32_t depth);
    void OutputObjectPoints(const MachinePathObject &object);
    void WriteGCodeRun(const MachinePathObject &object, int first, int last);
    void WriteMachineFileRun(const MachinePathObject &object, int first, int last);
    // The pause before pass (of passes), or before the last one.
    void WritePause(int pass, int passes, bool last);
    void WriteProgress(int percent, int pass, int passes);
    void WriteGCodePoint(const MachinePathObject &object, bool draw);
    // The texts of lifting and plunging follow the current parameters and mode.
    std::array<std::int64_t, 7> RunKey(const MachinePathObject &object) const;
    bool RunTextsStale(const MachinePathObject &object) const;
    void BuildRunTexts(const MachinePathObject &object);
    // code + the position of (mx, my) as one block; the position is kept.
    void WriteGCodeMove(bool rapid, std::int64_t mx, std::int64_t my);
    char *PutGCodePosition(char *p, std::int64_t mx, std::int64_t my) const;
    // "N<n>" of the next block number, which goes up by one; up to 12 bytes at p.
    char *PutBlockNumber(char *p);
    std::uint8_t Protocol() const { return m_state.ProtocolType; }

    MachineSendState &m_state;
    MachineOutputWriter &m_out;
    const MachineOutputTexts &m_texts;
    const ToolGroupedOptions &m_options;
    std::array<std::int64_t, 7> m_runKey{};
};

} // namespace lx
