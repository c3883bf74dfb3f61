#pragma once
// Machines that take an HPGL-like plot file with "!" commands: the page
// file (speeds, tool prompts, depth lines, absolute "PA" positions in
// machine steps from GGIS.INI) and its delivery over the serial port with
// the machine's own handshake and parity.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "machines/machine_path_writer.h"
#include "machines/serial_link.h"
#include "output/output_services.h"

namespace lx {

class MachineOutputWriter;
class TBMJob;
struct MachineSendSettings;

// The machine's section of GGIS.INI: steps per millimetre and the edges
// (model units) that place the plate on the machine.
struct GgisIni {
    std::int32_t Spmx = 40, Spmy = 40;
    std::int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
};
// GGIS.INI of the program folder (found without regard to case), section
// machineName; missing file, section or keys give the defaults (RIGHT and
// TOP the machine's travel). The file is only read.
GgisIni ReadGgisIni(const QString &programFolder, const QString &machineName, std::int32_t travelX,
                    std::int32_t travelY);

// The serial line of the GGIS machine from the options: baud 9600 or 19200
// (any other value keeps the speed the port had), handshake 0 RTS/CTS,
// 1 XON/XOFF, 2 none; parity 0 none, 1 even, 2 odd.
SerialLineSettings GgisSerialLine(std::int32_t baud, std::uint8_t handshake, std::uint8_t parity);

QByteArray GgisPageStart(const TEngraveParameters &plate);
QByteArray GgisPageEnd();

// The texts the tool prompts put on the machine's display.
struct GgisTexts {
    QString ToolChange; // 234
    QString Tool;       // 259
    QString CutOut;     // 260
};
GgisTexts GgisTextsFromLanguage();

class GgisPathWriter {
public:
    GgisPathWriter(MachineSendState &state, MachineOutputWriter &out, const GgisIni &ini, const GgisTexts &texts,
                   bool inchDisplay);
    // The machine runs with the plate's values after each page start.
    void StartPage(const TEngraveParameters &plate);
    void OutputObject(const MachinePathObject &object);
    // Normal objects, then cut-outs, then frames (engraved like cut-outs).
    void OutputPasses(const std::vector<MachinePathObject> &objects);
    // The tool prompts.
    QByteArray EngravingPrompt(std::int32_t toolWidth) const;
    QByteArray CutOutPrompt(std::int32_t toolWidth) const;

private:
    QByteArray Width(std::int32_t toolWidth) const;

    MachineSendState &m_state;
    MachineOutputWriter &m_out;
    GgisIni m_ini;
    GgisTexts m_texts;
    bool m_inch;
    TEngraveParameters m_current;
    bool m_pen = false;
};

// The whole send of the current job; destination is the chosen file of a
// file output (numbered for later pages).
OutputResult GgisSendJob(const MachineSendSettings &settings, TBMJob &job, std::int32_t totalCopies,
                         const QString &destination);

} // namespace lx
