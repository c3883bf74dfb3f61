// The options of the current machine and its drivers, of the printers and
// of Auto-Job processing: sections MACHINE, GGIS, GCODE, LASERCONTROL,
// RASTERENGRAVE, EXPORT, PRINTER, RV2, CONTROLPRINT and AUTOJOB.
#include "settings/program_option.h"

#include <QByteArray>
#include <QFileInfo>
#include <optional>

#include "platform/ini_file.h"
#include "settings/machine_list.h"
#include "settings/program_option_io.h"

namespace lx {

using namespace option_io;

namespace {

// Both halves of a load and save pair take the section name from the same constant, so they cannot
// drift apart. MACHINE is also shared by the spooler keys.
const QString kMachine = QStringLiteral("MACHINE");
const QString kGgis = QStringLiteral("GGIS");
const QString kPrinter = QStringLiteral("PRINTER");
const QString kLaserControl = QStringLiteral("LASERCONTROL");
const QString kGCode = QStringLiteral("GCODE");
const QString kAutoJob = QStringLiteral("AUTOJOB");
const QString kRasterEngrave = QStringLiteral("RASTERENGRAVE");

// Stands in front of the machine name in memory: LoadMachineSection adds it and SaveMachineSection
// takes it off again, so the file holds the bare name.
constexpr QChar kTab(9);

// MACHINE PROTOKOLL by protocol type. Type 5 has no name in this file: a
// save with it leaves the key as the file holds it.
const char *const kProtocolNames[] = {"QXF", "HPGL", "DML2", "VBI", "GGIS", nullptr, "VEVAZORU", "GCODE"};
// MACHINE PORT by port index.
const char *const kPortNames[] = {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};

// The index of a name, compared exactly; nothing for an unknown name.
template <std::size_t N>
std::optional<std::uint8_t> IndexOfName(const char *const (&names)[N], const QString &value)
{
    // The test for null comes first because kProtocolNames has an empty slot, which must never
    // count as a match. For the protocols "DML2" gives 2 and "GCODE" gives 7, while "gcode" gives
    // nothing. The index is returned as a byte, which is ample for these short tables.
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] && value == QLatin1String(names[i]))
            return std::uint8_t(i);
    return std::nullopt;
}

// The reverse of IndexOfName. The result is null both for an index past the end and for a slot
// without a name, so callers have to test it before they build a string from it. With
// kProtocolNames, 4 gives "GGIS", while 5 and 8 both give null.
template <std::size_t N>
const char *NameOfIndex(const char *const (&names)[N], std::uint8_t index)
{
    return index < N ? names[index] : nullptr;
}

// GGIS HANDSHAKE codes 1..2 and PARITY codes 1..3 stand for the indices from 0.
std::optional<std::uint8_t> IndexOfCode(int code, int codes)
{
    // With three codes, 1 becomes index 0 and 3 becomes index 2; 0, 4 or a negative number gives
    // nothing, and the caller then keeps its old value.
    if (code >= 1 && code <= codes)
        return std::uint8_t(code - 1);
    return std::nullopt;
}

// Builds the key of a numbered entry, such as "KEY1" from "KEY" and 1. The result owns its text,
// so a pointer from constData() on the temporary is good only until the end of the statement that
// made the call.
QByteArray Numbered(const char *key, int i)
{
    return QByteArray(key) + QByteArray::number(i);
}

} // namespace

// ---------------------------------------------------------------------------

void TProgramOption::LoadMachineSection()
{
    // SettingsIni is dereferenced at once, here and in the other section methods, so it must be
    // set before any of them is called.
    const Reader r(*SettingsIni);
    const QString &m = kMachine;
    MachineManufactor = r.Str(m, "MANUFACTOR", QLatin1String(DefaultMachineMaker));
    MachineName = kTab + r.Str(m, "MACHINE", QLatin1String(DefaultMachineModel));
    // An unknown name leaves MachineProtocol at the value it had before the load; it does not fall
    // back to QXF. The port below is treated the same way.
    if (const auto type = IndexOfName(kProtocolNames, r.Str(m, "PROTOKOLL", QStringLiteral("QXF"))))
        MachineProtocol = *type;
    if (const auto port = IndexOfName(kPortNames, r.Str(m, "PORT", QStringLiteral("COM1"))))
        MachinePort = *port;
    MachineBaud = r.Int(m, "BAUD", 9600);
    MachineSpeed1 = r.Int(m, "SPEED1", 2000);
    MachineSpeed2 = r.Int(m, "SPEED2", 10000);
    MachineSendToFile = r.Bool(m, "SENDTOFILE", false);
    MachineUseNetwork = r.Bool(m, "USENETWORK", false);
    MachineSortCutterWidth = r.Bool(m, "SORTCUTTERWIDTH", false);
    // Kept as the file holds it, also beyond the machine list: SelectMachine
    // takes the first machine for a number the list lacks.
    MachineDefaultIndex = r.Int(m, "DEFAULTINDEX", 3);
}

// Writes the MACHINE keys from the current fields, whether they came from LoadMachineSection or
// from SelectMachine.
void TProgramOption::SaveMachineSection()
{
    Writer w(*SettingsIni);
    const QString &m = kMachine;
    w.Str(m, "MANUFACTOR", MachineManufactor);
    // Takes off one leading tab at most. Without this, each round of save and load would put one
    // more tab in front of the name. A name without a tab is written as it is.
    w.Str(m, "MACHINE", MachineName.startsWith(kTab) ? MachineName.mid(1) : MachineName);
    if (const char *protocol = NameOfIndex(kProtocolNames, MachineProtocol))
        w.Str(m, "PROTOKOLL", QLatin1String(protocol));
    w.Int(m, "BAUD", MachineBaud);
    // An index above 6 has no port name, so PORT is then not written at all.
    if (const char *port = NameOfIndex(kPortNames, MachinePort))
        w.Str(m, "PORT", QLatin1String(port));
    w.Bool(m, "SENDTOFILE", MachineSendToFile);
    w.Bool(m, "USENETWORK", MachineUseNetwork);
    w.Bool(m, "SORTCUTTERWIDTH", MachineSortCutterWidth);
    w.Int(m, "DEFAULTINDEX", MachineDefaultIndex);
    // The spooler keys live in the same MACHINE section and go out with every save of it. Loading
    // is separate: LoadMachineSection does not read them, so LoadSpoolerKeys needs its own call.
    SaveSpoolerKeys();
}

void TProgramOption::LoadSpoolerKeys()
{
    const Reader r(*SettingsIni);
    const QString &m = kMachine;
    SpoolerCom = r.Int(m, "SpoolerCom", 1);
    MachineKeepCopy = r.Bool(m, "KEEPCOPY", true);
    MachineNotify = r.Bool(m, "NOTIFY", true);
    SpoolerCopies = r.Int(m, "SpoolerCopies", 1);
}

// Can also be called alone, to store these four keys without touching the rest of the section.
void TProgramOption::SaveSpoolerKeys()
{
    Writer w(*SettingsIni);
    const QString &m = kMachine;
    w.Int(m, "SpoolerCom", SpoolerCom);
    w.Bool(m, "KEEPCOPY", MachineKeepCopy);
    w.Bool(m, "NOTIFY", MachineNotify);
    w.Int(m, "SpoolerCopies", SpoolerCopies);
}

void TProgramOption::LoadGgisSection()
{
    const Reader r(*SettingsIni);
    // The default code 1 stands for index 0. A code outside 1..2 leaves GgisHandshake unchanged,
    // and PARITY behaves alike with 1..3.
    if (const auto handshake = IndexOfCode(r.Int(kGgis, "HANDSHAKE", 1), 2))
        GgisHandshake = *handshake;
    if (const auto parity = IndexOfCode(r.Int(kGgis, "PARITY", 1), 3))
        GgisParity = *parity;
}

void TProgramOption::SaveGgisSection()
{
    Writer w(*SettingsIni);
    // Adding 1 undoes the shift made by IndexOfCode: index 0 is stored as 1. Changing one side
    // alone would shift the setting at every load.
    w.Int(kGgis, "HANDSHAKE", GgisHandshake + 1);
    w.Int(kGgis, "PARITY", GgisParity + 1);
}

void TProgramOption::LoadPrinterSection()
{
    const Reader r(*SettingsIni);
    const QString &p = kPrinter;
    SetPaperSize = r.Bool(p, "SetPaperSize", false);
    UseCABPrintSpec = r.Bool(p, "UseCABPrintSpec", false);
    UseCABDriverGen2 = r.Bool(p, "UseCABDriverGen2", false);
    // The key has a small m in "Printermode", unlike the field. The save uses the same spelling,
    // and the two must stay equal.
    ConfirmFilePrinterMode = r.Bool(p, "ConfirmFilePrintermode", false);
    UseCABBorderCorr = r.Bool(p, "UseCABBorderCorr", false);
    CABBorderXCorr = r.Int(p, "CABBorderXCorr", 200);
    UsePrinterBorder = r.Bool(p, "UsePrinterBorder", false);
    UseRV2PrinterSettings = r.Bool(p, "UseRV2PrinterSettings", true);
    // The names are appended below, so without clearing, a second load would list every printer
    // twice.
    LSOfficePrinters.clear();
    // Empty parts are dropped by the split and parts of blanks alone by the test below. "A; ;B;"
    // therefore gives the two names A and B, trimmed.
    for (const QString &name : r.Str(p, "LSOfficePrinters", QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            LSOfficePrinters.append(name.trimmed());
    }
}

void TProgramOption::SavePrinterSection()
{
    Writer w(*SettingsIni);
    const QString &p = kPrinter;
    w.Bool(p, "SetPaperSize", SetPaperSize);
    w.Bool(p, "UseCABPrintSpec", UseCABPrintSpec);
    w.Bool(p, "UseCABDriverGen2", UseCABDriverGen2);
    w.Bool(p, "ConfirmFilePrintermode", ConfirmFilePrinterMode);
    w.Bool(p, "UseCABBorderCorr", UseCABBorderCorr);
    w.Int(p, "CABBorderXCorr", CABBorderXCorr);
    w.Bool(p, "UsePrinterBorder", UsePrinterBorder);
    w.Bool(p, "UseRV2PrinterSettings", UseRV2PrinterSettings);
    // Joined with the separator that LoadPrinterSection splits at, so a semicolon cannot be part
    // of a printer name.
    w.Str(p, "LSOfficePrinters", LSOfficePrinters.join(QLatin1Char(';')));
}

void TProgramOption::LoadLaserControlSection()
{
    const Reader r(*SettingsIni);
    UseProtocolFile = r.Bool(kLaserControl, "USEPROTOCOLFILE", false);
    LaserStepRes = r.Int(kLaserControl, "LASERSTEPRES", 40);
}

void TProgramOption::SaveLaserControlSection()
{
    Writer w(*SettingsIni);
    w.Bool(kLaserControl, "USEPROTOCOLFILE", UseProtocolFile);
    w.Int(kLaserControl, "LASERSTEPRES", LaserStepRes);
}

void TProgramOption::LoadGCodeSection()
{
    const Reader r(*SettingsIni);
    const QString &g = kGCode;
    GCodeTableWidth = r.Int(g, "GCODETABLEWIDTH", 10000);
    GCodeTableHeight = r.Int(g, "GCODETABLEHEIGHT", 10000);
    GCodeCoor = r.Byte(g, "GCODECOOR", 1);
    GCodeToolChangeMode = r.Byte(g, "GCODETOOLCHANGEMODE", 0);
    GCodeCooling = r.Bool(g, "GCODECOOLING", false);
    GCodeSprayCooling = r.Bool(g, "GCODESPRAYCOOLING", false);
    GCodeSwarfRemoval = r.Bool(g, "GCODESWARFREMOVAL", false);
    GCodeMoveXYFirst = r.Bool(g, "GCODEMOVEXYFIRST", false);
    // This key lacks the GCODE prefix that the other keys of the section carry; the save uses the
    // same short form.
    GCodeUseZForPower = r.Bool(g, "USEZFORPOWER", false);
}

void TProgramOption::SaveGCodeSection()
{
    Writer w(*SettingsIni);
    const QString &g = kGCode;
    w.Int(g, "GCODETABLEWIDTH", GCodeTableWidth);
    w.Int(g, "GCODETABLEHEIGHT", GCodeTableHeight);
    w.Int(g, "GCODECOOR", GCodeCoor);
    w.Int(g, "GCODETOOLCHANGEMODE", GCodeToolChangeMode);
    w.Bool(g, "GCODECOOLING", GCodeCooling);
    w.Bool(g, "GCODESPRAYCOOLING", GCodeSprayCooling);
    w.Bool(g, "GCODESWARFREMOVAL", GCodeSwarfRemoval);
    w.Bool(g, "GCODEMOVEXYFIRST", GCodeMoveXYFirst);
    w.Bool(g, "USEZFORPOWER", GCodeUseZForPower);
}

void TProgramOption::LoadAutoJobSection()
{
    const Reader r(*SettingsIni);
    const QString &a = kAutoJob;
    AutoJobCreateProtocolFile = r.Bool(a, "CREATEPROTOCOLFILE", false);
    AutoJobDeleteJobFile = r.Bool(a, "DELETEJOBFILE", false);
    AutoJobCreateJobFile = r.Bool(a, "CREATEJOBFILE", false);
    AutoJobAutoStart = r.Bool(a, "AUTOSTART", false);
    // MINIZMIZE is the spelling of the key in the file, here and in the next line. Load and save
    // have to agree on it, or the stored setting would no longer be found.
    AutoJobMinimize = r.Bool(a, "MINIZMIZE", true);
    AutoJobMinimizeAsIcon = r.Bool(a, "MINIZMIZEASICON", false);
    AutoJobUseTabComment = r.Bool(a, "USETABCOMMENT", true);
    AutoJobJobMode = r.Int(a, "JOBMODE", 1);
    AutoJobStartDelay = r.Int(a, "STARTDELAY", 2000);
    AutoJobInterval = r.Int(a, "INTERVAL", 1000);
    AutoJobRestart = r.Int(a, "RESTART", 10000);
    AutoJobHaltOnError = r.Bool(a, "HALTONERROR", true);
    AutoJobManualFile = r.Str(a, "MANUALFILE", QString());
    // The port settings are kept as text, the numeric ones too, unlike MachineBaud, which is a
    // number.
    AutoJobSerialPort.PORT = r.Str(a, "PORT", QStringLiteral("COM1"));
    AutoJobSerialPort.BAUD = r.Str(a, "BAUD", QStringLiteral("9600"));
    AutoJobSerialPort.DATABITS = r.Str(a, "DATABITS", QStringLiteral("8"));
    AutoJobSerialPort.STOPBITS = r.Str(a, "STOPBITS", QStringLiteral("1"));
    AutoJobSerialPort.PARITY = r.Str(a, "PARITY", QStringLiteral("N"));
    AutoJobSerialPort.HANDSHAKE = r.Str(a, "HANDSHAKE", QStringLiteral("NONE"));
    AutoJobAutoSource = r.Byte(a, "AUTOSOURCE", 1);
    // Keys count from 1 and the table from 0: KEY1 and VAL1 fill slot 0, and the last pair fills
    // slot AutoJobPrinterCount - 1.
    for (int i = 1; i <= AutoJobPrinterCount; ++i) {
        AutoJobPrinterTab[i - 1].Key = r.Str(a, Numbered("KEY", i).constData(), QString());
        AutoJobPrinterTab[i - 1].Value = r.Str(a, Numbered("VAL", i).constData(), QString());
    }
}

void TProgramOption::SaveAutoJobSection()
{
    Writer w(*SettingsIni);
    const QString &a = kAutoJob;
    w.Bool(a, "CREATEPROTOCOLFILE", AutoJobCreateProtocolFile);
    w.Bool(a, "DELETEJOBFILE", AutoJobDeleteJobFile);
    w.Bool(a, "CREATEJOBFILE", AutoJobCreateJobFile);
    w.Bool(a, "AUTOSTART", AutoJobAutoStart);
    w.Bool(a, "MINIZMIZE", AutoJobMinimize);
    w.Bool(a, "MINIZMIZEASICON", AutoJobMinimizeAsIcon);
    w.Int(a, "JOBMODE", AutoJobJobMode);
    w.Bool(a, "USETABCOMMENT", AutoJobUseTabComment);
    w.Str(a, "MANUALFILE", AutoJobManualFile);
    w.Int(a, "STARTDELAY", AutoJobStartDelay);
    w.Int(a, "INTERVAL", AutoJobInterval);
    w.Int(a, "RESTART", AutoJobRestart);
    w.Bool(a, "HALTONERROR", AutoJobHaltOnError);
    w.Str(a, "PORT", AutoJobSerialPort.PORT);
    w.Str(a, "BAUD", AutoJobSerialPort.BAUD);
    w.Str(a, "DATABITS", AutoJobSerialPort.DATABITS);
    w.Str(a, "STOPBITS", AutoJobSerialPort.STOPBITS);
    w.Str(a, "PARITY", AutoJobSerialPort.PARITY);
    w.Str(a, "HANDSHAKE", AutoJobSerialPort.HANDSHAKE);
    w.Int(a, "AUTOSOURCE", AutoJobAutoSource);
    // Goes through every slot, including those with empty text, with the same numbering as the
    // load.
    for (int i = 1; i <= AutoJobPrinterCount; ++i) {
        w.Str(a, Numbered("KEY", i).constData(), AutoJobPrinterTab[i - 1].Key);
        w.Str(a, Numbered("VAL", i).constData(), AutoJobPrinterTab[i - 1].Value);
    }
}

void TProgramOption::LoadRasterEngraveSection()
{
    const Reader r(*SettingsIni);
    const QString &e = kRasterEngrave;
    BmpEngraveAsRaster = r.Bool(e, "BMPENGRAVEASRASTER", true);
    BarcodeEngraveAsVector = r.Bool(e, "BARCODEENGRAVEASVECTOR", true);
    BarcodeEngraveMode = r.Byte(e, "BARCODEENGRAVEMODE", 1);
    EngraveRasterResMode = r.Byte(e, "ENGRAVERASTERRESMODE", 1);
    EngraveRasterResolution = r.Int(e, "ENGRAVERASTERRESOLUTION", 100);
}

void TProgramOption::SaveRasterEngraveSection()
{
    Writer w(*SettingsIni);
    const QString &e = kRasterEngrave;
    w.Bool(e, "BMPENGRAVEASRASTER", BmpEngraveAsRaster);
    w.Bool(e, "BARCODEENGRAVEASVECTOR", BarcodeEngraveAsVector);
    w.Int(e, "BARCODEENGRAVEMODE", BarcodeEngraveMode);
    w.Int(e, "ENGRAVERASTERRESMODE", EngraveRasterResMode);
    w.Int(e, "ENGRAVERASTERRESOLUTION", EngraveRasterResolution);
}

// Gathers single keys from several small sections: CONTROLPRINT, RV2, LASER and EXPORT. LASER is a
// section of its own, apart from LASERCONTROL.
void TProgramOption::LoadOutputDeviceKeys()
{
    const Reader r(*SettingsIni);
    const QString controlPrint = QStringLiteral("CONTROLPRINT");
    UseControlPrint = r.Bool(controlPrint, "USECONTROLPRINT", false);
    ControlPrintToFile = r.Bool(controlPrint, "CONTROLPRINTTOFILE", true);
    ControlPrinterName = r.Str(controlPrint, "CONTROLPRINTERNAME", QString());
    RV2SendLBVal = r.Bool(QStringLiteral("RV2"), "SENDLBVAL", false);
    // Not read from the file and not saved: each load puts it back to -1.
    LightBarrierValue = -1;
    LaserModelName = r.Str(QStringLiteral("LASER"), "MODELNAME", QStringLiteral("LX Laser"));
    // The factor 10000.0 must match the one in SaveOutputDeviceKeys, because the two calls convert
    // the same key in opposite directions.
    TrumpfScale = r.Scaled(QStringLiteral("EXPORT"), "TRUMPFSCALE", 10000, 10000.0);
}

void TProgramOption::SaveOutputDeviceKeys()
{
    Writer w(*SettingsIni);
    const QString controlPrint = QStringLiteral("CONTROLPRINT");
    w.Bool(controlPrint, "USECONTROLPRINT", UseControlPrint);
    w.Bool(controlPrint, "CONTROLPRINTTOFILE", ControlPrintToFile);
    w.Str(controlPrint, "CONTROLPRINTERNAME", ControlPrinterName);
    w.Bool(QStringLiteral("RV2"), "SENDLBVAL", RV2SendLBVal);
    w.Str(QStringLiteral("LASER"), "MODELNAME", LaserModelName);
    w.Scaled(QStringLiteral("EXPORT"), "TRUMPFSCALE", TrumpfScale, 10000.0);
}

// ---------------------------------------------------------------------------

namespace {

// The file name is appended directly, so SettingsDir has to end with a separator. Loading and
// saving the machine list both resolve the path here.
QString MachinesIniPath()
{
    return FindFileIgnoringCase(SettingsDir + QStringLiteral("machines.ini"));
}

} // namespace

// The call inside needs its ::lx:: prefix: within the class the plain name would find this member,
// which hides the free function of the same name.
void TProgramOption::LoadMachineList()
{
    ::lx::LoadMachineList(MachinesIniPath(), MachineList);
}

void TProgramOption::SaveMachineList()
{
    ::lx::SaveMachineList(MachinesIniPath(), MachineList);
}

// Copies one entry of MachineList into the current machine fields, so the list must be loaded
// first. Without a selection it returns 0 and leaves every field as it was. Nothing is written to
// the settings here; that takes a call of SaveMachineSection.
int TProgramOption::SelectMachine(int n)
{
    const std::optional<TMachineSelection> s = ::lx::SelectMachine(MachineList, n);
    if (!s)
        return 0;
    // Replaces what LoadMachineSection read, so whichever of the two runs last decides the current
    // machine. No tab is added here, which is one reason the save accepts names with and without
    // it.
    MachineName = s->Name;
    MachineManufactor = s->Maker;
    MachineProtocol = s->ProtocolType;
    MachineBaud = s->BaudRate;
    MachinePort = s->Port;
    MachineSendToFile = s->SendToFile;
    MachineUseNetwork = s->UseNetwork;
    MachineSortCutterWidth = s->SortCutterWidth;
    // From this field on, SaveMachineSection has no key for the values; they come from the machine
    // list.
    MachineXYSpeed = s->XYSpeed;
    MachineZSpeed = s->ZSpeed;
    MachineZTravel = s->ZTravel;
    MachineAutoFeeder = s->AutoFeeder;
    MachineToolChanger = s->ToolChanger;
    MachineColorForToolChanger = s->UseColorForToolChanger;
    MachineTools = s->Tools;
    MaxWorkingWidth = s->MaxWorkingWidth;
    MaxWorkingHeight = s->MaxWorkingHeight;
    // The index of the entry really taken, which can differ from n when the list lacks that
    // number. MachineDefaultIndex is not changed, so a caller that wants to keep the choice has to
    // store it there.
    return s->index;
}

} // namespace lx
