#pragma once
// Paths of a job as machine commands: the QXF and HPGL dialects (VBI writes
// nothing), the pass-change lines and the loop over the output passes.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "machines/nbf_file.h"
#include "model/bm_object.h"
#include "model/engrave_parameters.h"
#include "settings/machine_config.h"

namespace lx {

class MachineOutputWriter;
struct MachineRasterPicture;

enum MachineProtocol : std::uint8_t {
    ProtocolQxf = 0,
    ProtocolHpgl = 1,
    ProtocolDml2 = 2,
    ProtocolVbi = 3,
    ProtocolGgis = 4,
    ProtocolQxf2 = 5,
    ProtocolVevazoru = 6,
    ProtocolGcode = 7,
};

enum EngraveMode : std::uint8_t { EngraveNone = 0, EngraveNormal = 1, EngraveFrame = 2, EngraveCutOut = 3 };

// The language texts the dialects put on the machine's display.
struct MachineOutputTexts {
    QString FrameLine;     // 49
    QString CutOutLine;    // 50
    QString ToolChange;    // 234
    QString SecondLine;    // 235
    QString CutOutPass;    // 236
    QString BetweenPasses; // 237
    QString NormalTool;    // 245
    QString CutOutTool;    // 246
    QString FrameTool;     // 247
    QString Progress;      // 248
};

// One path object as the writer needs it: points already in plate
// coordinates (flag 1 draws to the point, 0 moves to it).
struct MachinePathObject {
    std::vector<TPolyPoint> Points;
    int FirstMark = -1;
    int SecondMark = -1;
    std::uint8_t Mode = EngraveNormal;
    std::int32_t Colour = 0;
    TEngraveParameters Params;
    bool MultiPass = false;
    std::uint8_t PassPromptMode = 0; // 0 none, 1 before every pass but the first, 2 before the last
    bool CleaningPass = false;       // one more pass, deeper by CleaningDepth
    std::int32_t CleaningDepth = 0;
    int Page = 0;                    // index into PageYOffsets when paged
    std::uint8_t CutterCompensation = 0; // G-code: 1 left (G41), 2 right (G42)
    // A picture engraved as raster lines in place of a path (no points).
    std::shared_ptr<const MachineRasterPicture> Raster;

    // The first point (1-based) of the path: behind a path-start marker.
    int FirstPathPoint() const { return FirstMark >= 0 ? FirstMark + 2 : SecondMark >= 0 ? SecondMark + 2 : 1; }
};

// Everything one send keeps between objects and pages.
struct MachineSendState {
    std::uint8_t ProtocolType = ProtocolQxf;
    bool MachineOutputActive = true;
    bool InchDisplay = false; // tool sizes shown as "0.000" instead of "0.00"
    TEngraveParameters LastParameterBlock;
    std::int32_t CurrentToolColour = 0;
    bool PenDown = false;
    std::int64_t MachineX = 0, MachineY = 0;
    std::int64_t LastMachineX = 0, LastMachineY = 0;
    std::int32_t OriginX = 0, OriginY = 0;
    double HpglUnitFactor = 1.0;
    bool PagedOutput = false;
    bool JobTurned = false; // the job is turned by 90 degrees for output
    std::vector<std::int32_t> PageYOffsets;
    TMachineToolArray Tools{};
    bool UseColorForToolChanger = false;

    // The machines that take tool changes and depth infeed (QXF2, VEVAZORU, G-code).
    bool ToolChanger = false;
    std::uint8_t CurrentMode = EngraveNormal;
    TEngraveParameters CurrentParams; // its TOOLWIDTH is the tool in the machine
    int OutputObjectCount = 0;
    int ObjectsOutput = 0;
    int LastProgressPercent = 0;
    bool ToolChangeWritten = false;
    // The binary machine file of a VEVAZORU send.
    std::optional<TDorvoBinaryFile> MachineFile;
    // G-code: the next block number, the last position moved to (the tool
    // change returns there) and whether the next drawn point must lower the
    // tool first.
    int GCodeLineNumber = 5;
    std::int64_t GCodeReturnX = 0, GCodeReturnY = 0;
    bool PlungePending = true;
    QByteArray GCodeToolUp, GCodeToolDown, GCodeFeed, GCodeLaserFeed, GCodePower, GCodeDwell;
};

// Plate point (px, py) of a page (split plates) as the step from the last
// machine position; the machine position moves by it. Whole coordinates:
// the step is exactly the difference, no rounding remainder to carry.
struct MachineStep {
    std::int64_t X = 0, Y = 0; // the point in machine coordinates
    std::int64_t Dx = 0, Dy = 0;
};
MachineStep StepToPoint(MachineSendState &state, std::int32_t px, std::int32_t py, int page);

// The QXF parameter block "P<height>,<depth>,<down speed>,<delay x 10>,<speed>,".
QByteArray QxfParameterBlock(std::int32_t height, std::int32_t depth, const TEngraveParameters &p);

// How OutputPasses spreads the points of a long job over worker threads.
struct MachineParallelOptions {
    int Workers = -1; // -1: as many as the machine gives (MachineOutputWriter::DefaultWorkers)
    std::size_t BatchPoints = 8192;
    std::size_t MinPoints = 65536; // fewer points in the objects: all on the calling thread
};

class MachinePathWriter {
public:
    MachinePathWriter(MachineSendState &state, MachineOutputWriter &out, const MachineOutputTexts &texts);
    void setParallel(const MachineParallelOptions &options) { m_parallel = options; }
    // Long runs are formatted with the processor's wide instructions where
    // it has them, the same bytes as without; off (process-wide) to compare
    // the two. Returns whether the processor has them.
    static bool AllowWideFormatting(bool allow);

    void OutputPath(const MachinePathObject &object);
    // Writes the frame or cut-out line when the kind of pass changes; returns kind.
    std::uint8_t SwitchPass(std::uint8_t kind, std::uint8_t previous);
    // Slot 1..8 whose tool width (or colour, when the machine chooses tools
    // by colour) matches; 1 when none does.
    int FindToolSlotForPath(std::int32_t toolWidth, std::int32_t colour);
    // Passes first..last (1 normal, 2 cut-outs, 3 frames) over the objects;
    // defaults are the parameters the first object is compared with.
    void OutputPasses(const std::vector<MachinePathObject> &objects, int first, int last,
                      const TEngraveParameters &defaults);

private:
    void writePassDefinitions(const MachinePathObject &object, std::int32_t passDepth);
    // A point in plate coordinates, as a step from the last one.
    void writePoint(const MachinePathObject &object, std::int32_t x, std::int32_t y, bool draw);
    // Points first..last (1-based), none of them the first two of the path.
    void writePoints(const MachinePathObject &object, int first, int last);

    // A run of points a worker formats (QXF or HPGL), from the send's
    // position as it was before the first point.
    struct PointRun {
        const TPolyPoint *Points = nullptr;
        std::int64_t OriginX = 0, OriginY = 0; // page offset included
        std::int64_t LastX = 0, LastY = 0;
        bool PenDown = false;
        bool Hpgl = false;
        double HpglFactor = 1.0;
    };
    static char *FormatPointRun(const void *run, std::size_t from, std::size_t to, char *p);

    MachineSendState &m_state;
    MachineOutputWriter &m_out;
    const MachineOutputTexts &m_texts;
    MachineParallelOptions m_parallel;
    // While the passes run in parallel: the runs handed to the writer, kept
    // in place until it has written them.
    bool m_deferRuns = false;
    std::deque<PointRun> m_runs;
};

} // namespace lx
