#pragma once
// The configured engraving machines of machines.ini (sections MACHINE<n>)
// and the catalogue of makers and machine types in the same file, which
// gives each type its steps per inch. The catalogue, GENERAL MACHINES and the
// maker, name and X/Y size of a machine are maintained outside the program
// and only read.
//
// The current machine's name is kept in one form, without a leading TAB:
// SelectMachine hands it over so, and the steps lookup takes either form.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "settings/machine_config.h"

namespace lx {

using TMachineList = std::vector<TMachineConfigBlock>;

// A machine with every default of machines.ini.
TMachineConfigBlock DefaultMachineConfig();

// Appends the machines of the file to list (it is not cleared). A missing
// file gives one machine with all defaults.
void LoadMachineList(const QString &machinesIni, TMachineList &list);
// Writes the keys the program owns into MACHINE1 ... MACHINE<n>, as one
// replacement of the file. Throws IniWriteError when it cannot be written.
void SaveMachineList(const QString &machinesIni, const TMachineList &list);

// "QXF", "HPGL", "DML2", "VBI", "GGIS", "QXF2", "VEVAZORU", "GCODE" by type;
// empty for another type.
QString MachineProtocolName(std::uint8_t protocolType);
// The type of a PROTOCOL value (exact text); 0 (QXF) for any other text.
std::uint8_t MachineProtocolType(const QString &name);
// "COM1" ... "COM4" by port 0..3; "COM1" for another port.
QString MachinePortName(std::uint8_t port);
// The port of a PORT value (exact text); 0 (COM1) for any other text.
std::uint8_t MachinePort(const QString &name);

// Maker + " [" + name + "]": the machine's node in the configuration tree.
QString MachineTreeCaption(const TMachineConfigBlock &machine);
// Image of that node: 4 for an active machine, 5 otherwise.
int MachineTreeImageIndex(const TMachineConfigBlock &machine);

// Caption of the machine's item in the machine menu:
// maker [name] mit <protocol> an <COMn | Datei | Netzwerk>.
QString MachineMenuCaption(const TMachineConfigBlock &machine);

struct MachineMenuEntry {
    QString caption;
    int tag = 0;          // the machine's list position, 1-based
    bool checked = false; // the default machine
};
// One entry per active machine, in list order.
std::vector<MachineMenuEntry> MachineMenuEntries(const TMachineList &list, int defaultIndex);

// The 1-based index n when the list has that machine, else 1 (the first
// machine); 0 for an empty list. MACHINE DEFAULTINDEX goes through this.
int ValidMachineIndex(const TMachineList &list, int n);

// What SelectMachine copies into the options.
struct TMachineSelection {
    int index = 0;           // 1-based, after ValidMachineIndex
    QString Name;            // MACHINE MACHINE, without a leading TAB
    QString Maker;           // MACHINE MANUFACTOR
    std::uint8_t ProtocolType = 0; // MACHINE PROTOKOLL
    std::int32_t BaudRate = 0;     // MACHINE BAUD
    std::uint8_t Port = 0;         // MACHINE PORT
    bool SendToFile = false;       // MACHINE SENDTOFILE
    bool UseNetwork = false;       // MACHINE USENETWORK
    bool SortCutterWidth = false;  // MACHINE SORTCUTTERWIDTH (Optimize)
    std::int32_t XYSpeed = 0;
    std::int32_t ZSpeed = 0;
    std::int32_t ZTravel = 0;      // ZSize
    bool AutoFeeder = false;
    bool ToolChanger = false;
    bool UseColorForToolChanger = false;
    TMachineToolArray Tools{};
    // The working area is not limited by the machine's X and Y size.
    std::int32_t MaxWorkingWidth = 500000;
    std::int32_t MaxWorkingHeight = 500000;
};
// Machine n (1-based; a number outside the list selects the first machine);
// nothing for an empty list.
std::optional<TMachineSelection> SelectMachine(const TMachineList &list, int n);

// The machine name without a leading TAB (the main settings file has
// carried one).
QString PlainMachineName(const QString &name);

// SPI (ZSPI) of the catalogue type of that maker and name; a later equal
// entry wins, no entry gives 0. The name may carry a leading TAB.
std::int32_t GetStepsPerInch(const QString &machinesIni, const QString &maker, const QString &machineName);
std::int32_t GetZStepsPerInch(const QString &machinesIni, const QString &maker, const QString &machineName);

} // namespace lx
