/*
 * Moves machine configurations between numbered sections and a list, and derives menu entries, a
 * selection and catalogue values from them. List position k stands for section k + 1, and that
 * 1-based number is also the menu tag and the index that selects a machine. Loading appends, so
 * saving fits the file only if the list was empty before loading and has kept its order. Protocols
 * and ports are texts in the file and small numbers in memory, converted through two tables.
 */
#include "settings/machine_list.h"

#include <algorithm>
#include <array>

#include "platform/ini_file.h"

namespace lx {

namespace {

// The position in the table is the protocol number held in TMachineConfigBlock, so reordering the
// names would change what existing numbers mean.
const std::array<const char *, 8> kProtocols = {"QXF", "HPGL", "DML2", "VBI", "GGIS", "QXF2", "VEVAZORU", "GCODE"};
const std::array<const char *, 4> kPorts = {"COM1", "COM2", "COM3", "COM4"};

// Counts beyond this come from a damaged file, not from a real installation.
constexpr int kMaxEntries = 256;

constexpr std::uint8_t kUsageBits = 1 | 2 | 4;

// A negative count becomes 0, so the loops using it simply do not run.
int BoundedCount(int n)
{
    return std::clamp(n, 0, kMaxEntries);
}

QString Key(const char *name, int i)
{
    return QString::fromLatin1(name) + QString::number(i);
}

// Goes through all makers and their types without stopping, so the last match wins. Type 3 of
// maker 2 is section "2/3". A matching section without the key gives 1000, while no match gives 0.
// Only the name asked for loses its leading TAB; the catalogue's name is compared as it stands.
std::int32_t CatalogueValue(const QString &machinesIni, const QString &maker, const QString &machineName,
                            const QString &key)
{
    const IniFile ini(machinesIni);
    const QString name = PlainMachineName(machineName);
    const QString makers = QStringLiteral("MANUFACTORS");
    std::int32_t result = 0;
    const int makerCount = BoundedCount(ini.ReadInteger(makers, makers, 1));
    for (int i = 1; i <= makerCount; ++i) {
        if (ini.ReadString(makers, Key("NAME", i), QString::fromLatin1(DefaultMachineMaker)) != maker)
            continue;
        const int types = BoundedCount(ini.ReadInteger(makers, Key("MACHINES", i), 1));
        for (int j = 1; j <= types; ++j) {
            const QString section = QStringLiteral("%1/%2").arg(i).arg(j);
            if (ini.ReadString(section, QStringLiteral("NAME"), QString::fromLatin1(DefaultMachineModel)) == name)
                result = ini.ReadInteger(section, key, 1000);
        }
    }
    return result;
}

} // namespace

// LoadMachineList takes part of its defaults from here and repeats those for port, protocol, flags
// and tools as literals, so a changed default has to be changed in both places.
TMachineConfigBlock DefaultMachineConfig()
{
    TMachineConfigBlock m;
    m.Maker = QString::fromLatin1(DefaultMachineMaker);
    m.Name = QString::fromLatin1(DefaultMachineModel);
    m.Port = 0;
    m.ProtocolType = 0;
    m.BaudRate = 9600;
    m.XSize = 25000;
    m.YSize = 20000;
    m.ZSize = 6000;
    m.Active = true;
    m.XYSpeed = 3000;
    m.ZSpeed = 3000;
    for (TMachineTool &t : m.Tools)
        t = TMachineTool{0, 1, 0};
    return m;
}

void LoadMachineList(const QString &machinesIni, TMachineList &list)
{
    const IniReadSession session; // one comparison with the disk for all the keys
    const IniFile ini(machinesIni);
    const TMachineConfigBlock d = DefaultMachineConfig();
    // A missing count means one machine, which then gets its values from the defaults; a stored 0
    // loads none.
    const int count = BoundedCount(ini.ReadInteger(QStringLiteral("GENERAL"), QStringLiteral("MACHINES"), 1));
    for (int n = 1; n <= count; ++n) {
        const QString s = Key("MACHINE", n);
        auto str = [&](const char *key, const QString &def) { return ini.ReadString(s, QString::fromLatin1(key), def); };
        auto num = [&](const char *key, int def) { return ini.ReadInteger(s, QString::fromLatin1(key), def); };
        auto flag = [&](const char *key, bool def) { return ini.ReadBool(s, QString::fromLatin1(key), def); };
        TMachineConfigBlock m;
        m.Maker = str("MANUFACTOR", d.Maker);
        m.Name = str("NAME", d.Name);
        m.Port = MachinePort(str("PORT", QStringLiteral("COM1")));
        m.BaudRate = num("BAUDRATE", d.BaudRate);
        m.XSize = num("XSIZE", d.XSize);
        m.YSize = num("YSIZE", d.YSize);
        m.ZSize = num("ZSIZE", d.ZSize);
        m.Active = flag("ACTIVE", true);
        m.Optimize = flag("OPTIMIZE", false);
        m.ProtocolType = MachineProtocolType(str("PROTOCOL", QStringLiteral("QXF")));
        m.XYSpeed = num("XYSPEED", d.XYSpeed);
        m.ZSpeed = num("ZSPEED", d.ZSpeed);
        m.SendToFile = flag("SENDTOFILE", false);
        m.UseNetwork = flag("USENETWORK", false);
        m.AutoFeeder = flag("AUTOFEEDER", false);
        m.ToolChanger = flag("TOOLCHANGER", false);
        m.UseColorForToolChanger = flag("USECOLORFORTOOLCHANGER", false);
        for (int i = 1; i <= MachineToolCount; ++i) {
            TMachineTool &t = m.Tools[i - 1];
            t.Size = ini.ReadInteger(s, Key("TOOLSIZE", i), 0);
            // Masking comes before the cast, so the value always fits the byte and unknown bits
            // are dropped: 9 becomes 1.
            t.Usage = std::uint8_t(ini.ReadInteger(s, Key("TOOLUSAGE", i), 1) & kUsageBits);
            t.Color = ini.ReadInteger(s, Key("TOOLCOLOR", i), 0);
        }
        list.push_back(std::move(m));
    }
}

// Sections are addressed by list position alone. A reordered or filtered list would put one
// machine's settings under the maker and name of another, since those two are not written.
void SaveMachineList(const QString &machinesIni, const TMachineList &list)
{
    IniFile ini(machinesIni);
    ini.BeginUpdate();
    try {
        for (std::size_t k = 0; k < list.size(); ++k) {
            const TMachineConfigBlock &m = list[k];
            const QString s = Key("MACHINE", int(k) + 1);
            auto num = [&](const char *key, int v) { ini.WriteInteger(s, QString::fromLatin1(key), v); };
            auto flag = [&](const char *key, bool v) { ini.WriteBool(s, QString::fromLatin1(key), v); };
            ini.WriteString(s, QStringLiteral("PORT"), MachinePortName(m.Port));
            num("BAUDRATE", m.BaudRate);
            num("ZSIZE", m.ZSize);
            flag("ACTIVE", m.Active);
            flag("OPTIMIZE", m.Optimize);
            ini.WriteString(s, QStringLiteral("PROTOCOL"), MachineProtocolName(m.ProtocolType));
            num("XYSPEED", m.XYSpeed);
            num("ZSPEED", m.ZSpeed);
            flag("SENDTOFILE", m.SendToFile);
            flag("USENETWORK", m.UseNetwork);
            flag("AUTOFEEDER", m.AutoFeeder);
            flag("TOOLCHANGER", m.ToolChanger);
            flag("USECOLORFORTOOLCHANGER", m.UseColorForToolChanger);
            for (int i = 1; i <= MachineToolCount; ++i) {
                const TMachineTool &t = m.Tools[i - 1];
                ini.WriteInteger(s, Key("TOOLSIZE", i), t.Size);
                ini.WriteInteger(s, Key("TOOLUSAGE", i), t.Usage & kUsageBits);
                ini.WriteInteger(s, Key("TOOLCOLOR", i), t.Color);
            }
        }
    } catch (...) {
        // The update has to be closed on the error path too. A failure of EndUpdate is swallowed
        // here so that the first exception is the one passed on.
        try {
            ini.EndUpdate();
        } catch (...) {
        }
        throw;
    }
    // Stands outside the try block, so that a failure here reaches the caller directly and
    // EndUpdate is not called a second time by the handler.
    ini.EndUpdate();
}

// The range check keeps the table access valid. A type of 8 gives an empty text, which
// MachineProtocolType turns back into 0.
QString MachineProtocolName(std::uint8_t protocolType)
{
    return protocolType < kProtocols.size() ? QString::fromLatin1(kProtocols[protocolType]) : QString();
}

std::uint8_t MachineProtocolType(const QString &name)
{
    for (std::size_t i = 0; i < kProtocols.size(); ++i)
        if (name == QLatin1String(kProtocols[i]))
            return std::uint8_t(i);
    return 0;
}

QString MachinePortName(std::uint8_t port)
{
    return QString::fromLatin1(kPorts[port < kPorts.size() ? port : 0]);
}

std::uint8_t MachinePort(const QString &name)
{
    for (std::size_t i = 0; i < kPorts.size(); ++i)
        if (name == QLatin1String(kPorts[i]))
            return std::uint8_t(i);
    return 0;
}

QString MachineTreeCaption(const TMachineConfigBlock &machine)
{
    return machine.Maker + QStringLiteral(" [") + machine.Name + u']';
}

int MachineTreeImageIndex(const TMachineConfigBlock &machine)
{
    return machine.Active ? 4 : 5;
}

// The later test overrides the earlier one: network goes before file, and file before port. A
// machine on port 2 with both flags set is shown with "Netzwerk".
QString MachineMenuCaption(const TMachineConfigBlock &machine)
{
    QString place = MachinePortName(machine.Port);
    if (machine.SendToFile)
        place = QStringLiteral("Datei");
    if (machine.UseNetwork)
        place = QStringLiteral("Netzwerk");
    return MachineTreeCaption(machine) + QStringLiteral(" mit ") + MachineProtocolName(machine.ProtocolType)
           + QStringLiteral(" an ") + place;
}

std::vector<MachineMenuEntry> MachineMenuEntries(const TMachineList &list, int defaultIndex)
{
    std::vector<MachineMenuEntry> entries;
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (!list[k].Active)
            continue;
        // The tag counts inactive machines as well, so it can be given to SelectMachine as it is.
        // If only machines 1 and 3 are active, the tags are 1 and 3. When the default machine is
        // inactive, no entry is checked.
        const int tag = int(k) + 1;
        entries.push_back({MachineMenuCaption(list[k]), tag, tag == defaultIndex});
    }
    return entries;
}

// Testing n >= 1 first keeps a negative n from turning into a huge std::size_t. For a list of 3
// machines, 3 stays 3, while 0, -1 and 4 give 1.
int ValidMachineIndex(const TMachineList &list, int n)
{
    if (list.empty())
        return 0;
    return n >= 1 && std::size_t(n) <= list.size() ? n : 1;
}

// Active is not looked at, so an inactive machine can be selected by its number. The returned
// index may differ from n and is the one to keep. The tool table is copied, so later changes to
// the list do not reach the selection.
std::optional<TMachineSelection> SelectMachine(const TMachineList &list, int n)
{
    const int index = ValidMachineIndex(list, n);
    if (index == 0)
        return std::nullopt;
    const TMachineConfigBlock &m = list[std::size_t(index) - 1];
    TMachineSelection s;
    s.index = index;
    s.Name = PlainMachineName(m.Name);
    s.Maker = m.Maker;
    s.ProtocolType = m.ProtocolType;
    s.BaudRate = m.BaudRate;
    s.Port = m.Port;
    s.SendToFile = m.SendToFile;
    s.UseNetwork = m.UseNetwork;
    s.SortCutterWidth = m.Optimize;
    s.XYSpeed = m.XYSpeed;
    s.ZSpeed = m.ZSpeed;
    s.ZTravel = m.ZSize;
    s.AutoFeeder = m.AutoFeeder;
    s.ToolChanger = m.ToolChanger;
    s.UseColorForToolChanger = m.UseColorForToolChanger;
    s.Tools = m.Tools;
    return s;
}

// Removes a single TAB; a second one would stay in the name.
QString PlainMachineName(const QString &name)
{
    return name.startsWith(u'\t') ? name.mid(1) : name;
}

// Opens and scans the file on every call. The result is 0 for an unknown machine, so a caller must
// test it before dividing by it.
std::int32_t GetStepsPerInch(const QString &machinesIni, const QString &maker, const QString &machineName)
{
    return CatalogueValue(machinesIni, maker, machineName, QStringLiteral("SPI"));
}

std::int32_t GetZStepsPerInch(const QString &machinesIni, const QString &maker, const QString &machineName)
{
    return CatalogueValue(machinesIni, maker, machineName, QStringLiteral("ZSPI"));
}

} // namespace lx
