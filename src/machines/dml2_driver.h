#pragma once
// Machines driven by an outside spooler: each sheet page is one command
// stream, copied into the send folder as <name>.PLT beside a 284-byte
// control record <name>.CTL, where the spooler (on this or another
// computer that watches the folder) takes it.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "machines/machine_path_writer.h"
#include "output/output_services.h"

namespace lx {

class MachineOutputWriter;
class TBMJob;
struct MachineSendSettings;

// "PA;VS..;ZS..;ZU..;ZD..;ZL..;" from the plate's parameters.
QByteArray Dml2PageStart(const TEngraveParameters &plate, std::int32_t zStepsPerInch);

// The path writer of these machines; its state lasts one send.
class Dml2PathWriter {
public:
    Dml2PathWriter(MachineSendState &state, MachineOutputWriter &out, std::int32_t stepsPerInch,
                   std::int32_t zStepsPerInch, bool inch);
    // The machine runs with the plate's values after each page start.
    void StartPage(const TEngraveParameters &plate);
    void OutputPath(const MachinePathObject &object);
    // Normal objects, then cut-outs (frames write nothing).
    void OutputPasses(const std::vector<MachinePathObject> &objects);

private:
    MachineSendState &m_state;
    MachineOutputWriter &m_out;
    std::int32_t m_spi, m_zspi;
    bool m_inch;
    std::int64_t m_lastX = 0, m_lastY = 0;
    bool m_lastDraw = false;
};

// The spool name of a job file: without folder and extension; an unnamed
// job, or a name that is no plain file name, gives "unbenannt".
QString Dml2SpoolBaseName(const QString &jobFileName);
// base, or base_1 .. base_999, whose .CTL is not yet in folder; none when
// all are taken.
std::optional<QString> Dml2MakeUniqueSpoolName(const QString &folder, const QString &base);
// The control record of <name>.PLT.
QByteArray Dml2ControlRecord(const QString &pltFileName, std::int32_t port, std::int32_t copies, std::int64_t size);
// The spool port of [MACHINE] PORT (0..3 COM1..COM4); other ports leave current.
std::int32_t Dml2SpoolerPort(int machinePort, std::int32_t current);

// One page's output file into the send folder as name.PLT and name.CTL.
// False with the message shown when it failed; nothing is left behind.
bool Dml2SpoolPage(const QString &outputFile, const QString &folder, const QString &name, std::int32_t port,
                   std::int32_t copies);

// The whole send of the current job (the send dialog first).
OutputResult Dml2SpoolJob(const MachineSendSettings &settings, TBMJob &job, std::int32_t totalCopies);

} // namespace lx
