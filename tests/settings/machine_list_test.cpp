/*
 * Exercises the machine list kept in an INI file and the lookup of steps per inch for a machine.
 * Loading turns each numbered machine section into one entry; selecting picks an entry by its
 * number from 1 up, and the entry's maker and name then lead to the rate in the catalogue sections
 * of the same file. Fixture tests write their own copy of the sample text first, so changes saved
 * by one do not reach another. The last test walks the catalogue delivered with the program.
 */
#include "settings/machine_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ini_file.h"

using namespace lx;

namespace {

// Two parts share the file: [MACHINEn] holds the configured machines, and [MANUFACTORS] with the
// [maker/type] sections holds the catalogue. Nordwerk is maker 1, so its second type is [1/2]. The
// name NW 600 Plus stands twice there, and [1/3] has no ZSPI, which the lookup test relies on.
const char kThreeMachines[] = R"([GENERAL]
MACHINES=3

[MACHINE1]
MANUFACTOR=Nordwerk
NAME=NW 300
PORT=COM2
BAUDRATE=19200
XSIZE=30000
YSIZE=20000
ZSIZE=5000
ACTIVE=1
PROTOCOL=QXF
TOOLSIZE1=50
TOOLUSAGE1=15
TOOLCOLOR1=255

[MACHINE2]
MANUFACTOR=Nordwerk
NAME=NW 600 Plus
PORT=COM9
ACTIVE=0
PROTOCOL=VBI

[MACHINE3]
MANUFACTOR=Alpenfraese
NAME=AF Compact
PORT=COM1
PROTOCOL=GCODE
SENDTOFILE=1
OPTIMIZE=1
AUTOFEEDER=1

[MANUFACTORS]
MANUFACTORS=2
NAME1=Nordwerk
MACHINES1=3
NAME2=Alpenfraese
MACHINES2=1

[1/1]
NAME=NW 300
SPI=1270
ZSPI=1000

[1/2]
NAME=NW 600 Plus
SPI=2540
ZSPI=1270

[1/3]
NAME=NW 600 Plus
SPI=5080

[2/1]
NAME=AF Compact
SPI=4000
ZSPI=2000
)";

class MachineListTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("machines.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kThreeMachines);
    }
};

TEST_F(MachineListTest, ReadsMachinesWithTheirFields)
{
    TMachineList list;
    LoadMachineList(path, list);
    ASSERT_EQ(list.size(), 3u);
    const TMachineConfigBlock &m1 = list[0];
    EXPECT_EQ(m1.Maker, QStringLiteral("Nordwerk"));
    // Ports count from 0: COM2 is stored as 1.
    EXPECT_EQ(m1.Port, 1);
    EXPECT_EQ(m1.BaudRate, 19200);
    EXPECT_EQ(m1.XSize, 30000);
    EXPECT_EQ(m1.ZSize, 5000);
    EXPECT_EQ(m1.XYSpeed, 3000);
    EXPECT_EQ(m1.Tools[0], (TMachineTool{50, 7, 255})); // usage bits beyond 1, 2, 4 dropped
    EXPECT_EQ(m1.Tools[1], (TMachineTool{0, 1, 0}));
    EXPECT_EQ(list[1].Port, 0); // "COM9" reads as COM1
    EXPECT_EQ(list[1].ProtocolType, 3);
    EXPECT_FALSE(list[1].Active);
    EXPECT_EQ(list[2].ProtocolType, 7);
    EXPECT_TRUE(list[2].AutoFeeder);
    EXPECT_TRUE(list[2].Optimize);

    EXPECT_EQ(MachineTreeCaption(m1), QStringLiteral("Nordwerk [NW 300]"));
    EXPECT_EQ(MachineTreeImageIndex(list[0]), 4);
    EXPECT_EQ(MachineTreeImageIndex(list[1]), 5);

    // Appends; a missing file is one machine with the defaults.
    LoadMachineList(dir.filePath(QStringLiteral("none.ini")), list);
    // Three machines from before plus one; a caller that wants a fresh list must pass an empty
    // one.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3], DefaultMachineConfig());
}

TEST_F(MachineListTest, MenuListsActiveMachinesWithTheirPlace)
{
    TMachineList list;
    LoadMachineList(path, list);
    list[0].UseNetwork = true;
    list[0].SendToFile = true; // the network wins
    // The copy of machine 3 differs only in SendToFile, so the last two entries show file against
    // port, and only the one whose number is passed in is checked.
    list.push_back(list[2]);
    list[3].SendToFile = false;

    const auto entries = MachineMenuEntries(list, 3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].caption, QStringLiteral("Nordwerk [NW 300] mit QXF an Netzwerk"));
    EXPECT_EQ(entries[0].tag, 1);
    EXPECT_EQ(entries[1].caption, QStringLiteral("Alpenfraese [AF Compact] mit GCODE an Datei"));
    EXPECT_EQ(entries[1].tag, 3); // the inactive machine 2 leaves a gap
    EXPECT_TRUE(entries[1].checked);
    EXPECT_EQ(entries[2].caption, QStringLiteral("Alpenfraese [AF Compact] mit GCODE an COM1"));
    EXPECT_FALSE(entries[2].checked);
}

TEST_F(MachineListTest, SelectedMachineFindsItsStepsPerInch)
{
    TMachineList list;
    LoadMachineList(path, list);
    // For machine 2 the section [1/3] is used as a whole: its 5080 replaces the 2540 of [1/2], and
    // its missing ZSPI gives 1000 rather than the 1270 of [1/2].
    const struct {
        int n;
        int spi;
        int zspi;
    } cases[] = {{1, 1270, 1000}, {2, 5080, 1000} /* later equal type wins */, {3, 4000, 2000}};
    for (const auto &c : cases) {
        const auto sel = SelectMachine(list, c.n);
        ASSERT_TRUE(sel);
        EXPECT_EQ(GetStepsPerInch(path, sel->Maker, sel->Name), c.spi) << c.n;
        EXPECT_EQ(GetZStepsPerInch(path, sel->Maker, sel->Name), c.zspi) << c.n;
        // The form with the TAB of older settings files finds the same.
        EXPECT_EQ(GetStepsPerInch(path, sel->Maker, u'\t' + sel->Name), c.spi) << c.n;
    }
    // Maker names compare with case. A result of 0 reports that nothing matched, so it must not be
    // used as a rate.
    EXPECT_EQ(GetStepsPerInch(path, QStringLiteral("nordwerk"), QStringLiteral("NW 300")), 0);
    EXPECT_EQ(GetStepsPerInch(path, QStringLiteral("Nordwerk"), QStringLiteral("NW 999")), 0);

    const auto sel = SelectMachine(list, 3);
    EXPECT_TRUE(sel->SendToFile);
    EXPECT_TRUE(sel->SortCutterWidth);
    EXPECT_EQ(sel->MaxWorkingWidth, 500000);
}

TEST_F(MachineListTest, DefaultIndexBeyondTheListFallsBackToTheFirstMachine)
{
    TMachineList single;
    LoadMachineList(dir.filePath(QStringLiteral("none.ini")), single);
    for (int n : {3, 0, -1, 2}) {
        EXPECT_EQ(ValidMachineIndex(single, n), 1) << n;
        ASSERT_TRUE(SelectMachine(single, n));
        EXPECT_EQ(SelectMachine(single, n)->index, 1);
    }
    // An empty list has no first machine to fall back on, so the result must be tested before use.
    EXPECT_FALSE(SelectMachine(TMachineList{}, 1));
}

TEST_F(MachineListTest, SaveWritesTheProgramsKeysOnly)
{
    TMachineList list;
    LoadMachineList(path, list);
    // Name and XSize are changed in memory to show that saving leaves their keys alone; the port,
    // baud rate, tool and active flag below must reach the file.
    list[0].Name = QStringLiteral("renamed in memory");
    list[0].XSize = 1;
    list[0].Port = 3;
    list[0].BaudRate = 9600;
    list[0].UseColorForToolChanger = true;
    // Tools count from 0 here and from 1 in the keys. Usage 6 is 2 + 4, within the three bits kept
    // on loading.
    list[0].Tools[7] = TMachineTool{120, 6, 0x00ff00};
    list[1].Active = true;
    SaveMachineList(path, list);

    TMachineList back;
    LoadMachineList(path, back);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].Name, QStringLiteral("NW 300")); // maintained outside the program
    EXPECT_EQ(back[0].XSize, 30000);
    EXPECT_EQ(back[0].Port, 3);
    EXPECT_EQ(back[0].BaudRate, 9600);
    EXPECT_TRUE(back[0].UseColorForToolChanger);
    EXPECT_EQ(back[0].Tools[7], (TMachineTool{120, 6, 0x00ff00}));
    EXPECT_EQ(back[1].ProtocolType, 3); // VBI survives
    EXPECT_TRUE(back[1].Active);
    EXPECT_EQ(back[2], list[2]);
    // Saving must leave the catalogue sections in place, or the machines would no longer find
    // their rates.
    EXPECT_EQ(GetStepsPerInch(path, QStringLiteral("Alpenfraese"), QStringLiteral("AF Compact")), 4000);
}

TEST(ShippedMachines, EveryCatalogueTypeAndTheDefaultMachineHaveStepsPerInch)
{
    const QString path = QDir(qEnvironmentVariable("LUDEX_TEST_DATA")).filePath(QStringLiteral("../../data/Default/Settings/machines.ini"));
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    TMachineList list;
    LoadMachineList(path, list);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].Maker, QString::fromLatin1(DefaultMachineMaker));
    EXPECT_EQ(list[0].Name, QString::fromLatin1(DefaultMachineModel));
    // If the file has fewer than three machines, number 3 falls back to the first; the list is
    // known not to be empty, so there is a result.
    const auto sel = SelectMachine(list, 3);
    EXPECT_GT(GetStepsPerInch(path, sel->Maker, sel->Name), 0);

    const IniFile ini(path);
    const int makers = ini.ReadInteger(QStringLiteral("MANUFACTORS"), QStringLiteral("MANUFACTORS"), 0);
    EXPECT_GE(makers, 2);
    for (int i = 1; i <= makers; ++i) {
        const QString maker = ini.ReadString(QStringLiteral("MANUFACTORS"), QStringLiteral("NAME%1").arg(i), QString());
        const int types = ini.ReadInteger(QStringLiteral("MANUFACTORS"), QStringLiteral("MACHINES%1").arg(i), 0);
        EXPECT_GE(types, 1) << maker.toStdString();
        // Type numbers restart at 1 for each maker, so the section name needs both numbers, as in
        // 1/2.
        for (int j = 1; j <= types; ++j) {
            const QString section = QStringLiteral("%1/%2").arg(i).arg(j);
            ASSERT_TRUE(ini.SectionExists(section)) << section.toStdString();
            const QString name = ini.ReadString(section, QStringLiteral("NAME"), QString());
            EXPECT_GT(GetStepsPerInch(path, maker, name), 0) << section.toStdString();
            EXPECT_GT(GetZStepsPerInch(path, maker, name), 0) << section.toStdString();
        }
    }
}

} // namespace
