// The machine, device and Auto-Job sections beyond what the key table
// covers: names that do not map, what a save leaves out, key order, and the
// start-up machine.
#include <QDir>

#include "platform/ini_file.h"
#include "settings/program_option.h"
#include "settings_fixture.h"

namespace lx::test {
namespace {

class ProgramOptionDevices : public SettingsFolders {
protected:
    void SetUp() override
    {
        SettingsFolders::SetUp();
        WriteFactoryFile();
    }
    void WriteSettings(const QByteArray &text) const { WriteFile(UserSettingsFile(), text); }
};

TEST_F(ProgramOptionDevices, NamesAndCodesWithoutAMappingKeepTheValueInForce)
{
    TProgramOption options;
    options.MachineProtocol = 7;
    options.MachinePort = 2;
    options.GgisHandshake = 1;
    options.GgisParity = 2;
    // Lower case, the protocol that has no name here, a port of another spelling, codes out of range.
    WriteSettings("[MACHINE]\nPROTOKOLL=qxf\nPORT=com1\n[GGIS]\nHANDSHAKE=3\nPARITY=0\n");
    options.LoadSettings();
    WriteSettings("[MACHINE]\nPROTOKOLL=QXF2\nPORT=LPT4\n[GGIS]\nHANDSHAKE=0\nPARITY=4\n");
    options.LoadSettings();
    EXPECT_EQ(options.MachineProtocol, 7);
    EXPECT_EQ(options.MachinePort, 2);
    EXPECT_EQ(options.GgisHandshake, 1);
    EXPECT_EQ(options.GgisParity, 2);

    WriteSettings("[MACHINE]\nPROTOKOLL=GCODE\nPORT=LPT3\n[GGIS]\nHANDSHAKE=2\nPARITY=3\n");
    options.LoadSettings();
    EXPECT_EQ(options.MachineProtocol, 7);
    EXPECT_EQ(options.MachinePort, 6);
    EXPECT_EQ(options.GgisHandshake, 1);
    EXPECT_EQ(options.GgisParity, 2);
}

TEST_F(ProgramOptionDevices, ASaveLeavesOutWhatHasNoNameAndWritesTheMachineWithoutItsTab)
{
    WriteSettings("[MACHINE]\nPROTOKOLL=GCODE\nPORT=COM3\nSPEED1=77\n");
    TProgramOption options;
    options.LoadSettings();
    options.MachineProtocol = 5; // QXF2 has no name in this file
    options.MachinePort = 7;     // beyond LPT3
    options.MachineName = QStringLiteral("Router"); // as the machine selection sets it
    options.SaveSettings();

    const IniFile file(UserSettingsFile());
    EXPECT_EQ(file.ReadString("MACHINE", "PROTOKOLL", {}), QStringLiteral("GCODE"));
    EXPECT_EQ(file.ReadString("MACHINE", "PORT", {}), QStringLiteral("COM3"));
    EXPECT_EQ(file.ReadString("MACHINE", "MACHINE", {}), QStringLiteral("Router"));
    EXPECT_EQ(options.MachineName, QStringLiteral("Router"));
    EXPECT_EQ(file.ReadString("MACHINE", "SPEED1", {}), QStringLiteral("77")); // never written, kept

    options.LoadSettings();
    EXPECT_EQ(options.MachineName, QChar(9) + QStringLiteral("Router"));
    options.SaveSettings();
    EXPECT_EQ(IniFile(UserSettingsFile()).ReadString("MACHINE", "MACHINE", {}), QStringLiteral("Router"));
}

TEST_F(ProgramOptionDevices, AFreshFileTakesTheKeysInTheirOrder)
{
    TProgramOption options;
    options.LoadSettings();
    options.SaveSettings();
    const IniFile file(UserSettingsFile());
    EXPECT_EQ(file.ReadSection("MACHINE"),
              QStringList({"MANUFACTOR", "MACHINE", "PROTOKOLL", "BAUD", "PORT", "SENDTOFILE", "USENETWORK",
                           "SORTCUTTERWIDTH", "DEFAULTINDEX", "SpoolerCom", "KEEPCOPY", "NOTIFY", "SpoolerCopies",
                           "UseAdvancedMachineCommands"}));
    QStringList autoJob = {"CREATEPROTOCOLFILE", "DELETEJOBFILE", "CREATEJOBFILE", "AUTOSTART", "MINIZMIZE",
                           "MINIZMIZEASICON", "JOBMODE", "USETABCOMMENT", "MANUALFILE", "STARTDELAY", "INTERVAL",
                           "RESTART", "HALTONERROR", "PORT", "BAUD", "DATABITS", "STOPBITS", "PARITY", "HANDSHAKE",
                           "AUTOSOURCE"};
    for (int i = 1; i <= 50; ++i)
        autoJob << QStringLiteral("KEY%1").arg(i) << QStringLiteral("VAL%1").arg(i);
    EXPECT_EQ(file.ReadSection("AUTOJOB"), autoJob);
    EXPECT_EQ(file.ReadSection("GGIS"), QStringList({"HANDSHAKE", "PARITY"}));
    EXPECT_EQ(file.ReadString("GGIS", "HANDSHAKE", {}), QStringLiteral("1"));
    EXPECT_EQ(file.ReadSection("PRINTER"),
              QStringList({"SetPaperSize", "UseCABPrintSpec", "UseCABDriverGen2", "ConfirmFilePrintermode",
                           "UseCABBorderCorr", "CABBorderXCorr", "UsePrinterBorder", "UseRV2PrinterSettings", "LSOfficePrinters"}));
    // The password is stored as a hash, the master password never written.
    EXPECT_EQ(file.ReadSection("APW"), QStringList({"AP", "AC", "VAL"}));
}

// The factory default DEFAULTINDEX is 3, also with a single machine: the
// start-up selection takes the first machine instead of reading past the list.
TEST_F(ProgramOptionDevices, ADefaultIndexBeyondTheListSelectsTheFirstMachine)
{
    WriteFile(QDir(configDir).filePath("machines.ini"),
              "[GENERAL]\nMACHINES=1\n[MACHINE1]\nMANUFACTOR=Acme\nNAME=Router\nPROTOCOL=GGIS\nPORT=COM2\n"
              "XYSPEED=1234\nZSIZE=77\nTOOLCHANGER=1\nTOOLSIZE3=250\n");
    TProgramOption options;
    options.LoadSettings();
    ASSERT_EQ(options.MachineDefaultIndex, 3);
    options.LoadMachineList();
    ASSERT_EQ(options.MachineList.size(), 1u);

    EXPECT_EQ(options.SelectMachine(options.MachineDefaultIndex), 1);
    EXPECT_EQ(options.MachineName, QStringLiteral("Router"));
    EXPECT_EQ(options.MachineManufactor, QStringLiteral("Acme"));
    EXPECT_EQ(options.MachineProtocol, 4);
    EXPECT_EQ(options.MachinePort, 1);
    EXPECT_EQ(options.MachineXYSpeed, 1234);
    EXPECT_EQ(options.MachineZTravel, 77);
    EXPECT_TRUE(options.MachineToolChanger);
    EXPECT_EQ(options.MachineTools[2].Size, 250);
    EXPECT_EQ(options.MaxWorkingWidth, 500000);
    // The stored number stays as the user set it.
    EXPECT_EQ(options.MachineDefaultIndex, 3);

    options.MachineList.clear();
    EXPECT_EQ(options.SelectMachine(1), 0);
    EXPECT_EQ(options.MachineName, QStringLiteral("Router")); // nothing to select: unchanged
}

TEST_F(ProgramOptionDevices, TheSaveWritesTheMachineListAndTheMarkerSettingsBesideTheFile)
{
    TProgramOption options;
    options.LoadSettings();
    options.LoadMachineList(); // no file: one machine with the defaults
    ASSERT_EQ(options.MachineList.size(), 1u);
    options.MachineList[0].XYSpeed = 4321;
    options.MarkerGen2.HEADSIZE = 987;
    options.SaveSettings();

    TProgramOption reloaded;
    reloaded.LoadSettings();
    reloaded.LoadMachineList();
    ASSERT_EQ(reloaded.MachineList.size(), 1u);
    EXPECT_EQ(reloaded.MachineList[0].XYSpeed, 4321);
    EXPECT_EQ(reloaded.MarkerGen2.HEADSIZE, 987);
}

TEST_F(ProgramOptionDevices, LoadTakesTheStandardLaserSetAndTheCounterListFromTheirPlaces)
{
    const QString program = root.filePath(QStringLiteral("prog"));
    WriteFile(QDir(program).filePath("LASERPARA.INI"), // found without regard to case
              "[LASERPARA]\nNOOFSETS=2\n[LASERPARA1]\nNAME=Acryl\nRASTERPOWER=11\n"
              "[LASERPARA2]\nNAME=Standard\nRASTERPOWER=42\n");
    WriteSettings("[DIR]\nPROGRAM=" + program.toUtf8() + "\nGLOBALCOUNTER=/srv/counters\n"
                  "[GLOBALCOUNTERS]\nCOUNTERNAME1=Serial\n");
    TProgramOption options;
    options.LoadSettings();
    EXPECT_EQ(options.LaserParameters.Name, QStringLiteral("Standard"));
    EXPECT_EQ(options.LaserParameters.RasterPower, 42);
    EXPECT_EQ(options.GlobalCounters[1].Name, QStringLiteral("Serial"));
    EXPECT_EQ(options.GlobalCounters[1].Folder, QStringLiteral("/srv/counters"));

    // Without a program folder the set in memory stays.
    WriteSettings("[DIR]\nPROGRAM=\n");
    options.LaserParameters.RasterPower = 7;
    options.LoadSettings();
    EXPECT_EQ(options.LaserParameters.RasterPower, 7);
}

} // namespace
} // namespace lx::test
