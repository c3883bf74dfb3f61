/*
 * Tests the dialog for one machine's properties, together with the smaller one for the GGIS serial
 * settings. The fixture puts two machines into the options and keeps a single dialog, which the
 * tests open for one machine after the other; this also shows whether anything is left over from
 * the previous one. Values go from the options into the widgets on opening and return with OK,
 * provided they can all be read.
 */
#include "settings/machine_property_dialog.h"

#include <QLabel>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "settings/machine_list.h"
#include "settings/program_option.h"
#include "settings/ui/settings_job_fixture.h"

namespace lx {
namespace {

class MachineDialogTest : public test::SettingsJobTest {
protected:
    // Declared before the dialog that is built on it, so it is still there when the dialog is
    // destroyed.
    TProgramOptionValues options;
    std::unique_ptr<TMachinePropertyDialog> dialog;

    void SetUp() override
    {
        SettingsJobTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            TMachineConfigBlock m = DefaultMachineConfig();
            m.Maker = QStringLiteral("Maker");
            m.Name = QStringLiteral("M%1").arg(i + 1);
            options.MachineList.push_back(m);
        }
        // The default machine is counted from 1, unlike MachineIndex: 1 means MachineList[0],
        // "M1".
        options.MachineDefaultIndex = 1;
        dialog = std::make_unique<TMachinePropertyDialog>(options, store);
    }
    void TearDown() override
    {
        dialog.reset();
        SettingsJobTest::TearDown();
    }
    // The index counts from 0 and has to be set before show, which fills the widgets from that
    // machine.
    void Open(int index)
    {
        dialog->MachineIndex = index;
        dialog->show();
    }
};

TEST_F(MachineDialogTest, ProtocolItemsMapBothWays)
{
    // Protocol type 3 is left out because the box has no item for it; the listed types must
    // survive the way to an item and back.
    for (std::uint8_t type : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_EQ(ProtocolTypeOfItem(ProtocolItemOfType(type)), type);
    EXPECT_EQ(ProtocolItemOfType(3), -1);
    // Items do not follow the order of the types: type 2 comes first, and type 4 is item 6.
    EXPECT_EQ(ProtocolItemOfType(2), 0);
    EXPECT_EQ(ProtocolItemOfType(4), 6);
}

TEST_F(MachineDialogTest, AnUnlistedProtocolIsKept)
{
    options.MachineList[0].ProtocolType = 1; // HPGL: the combo shows item 1
    // Opened and cancelled just to leave item 1 selected in the box. The next machine has no item
    // to select, so the old selection must be cleared.
    Open(0);
    dialog->CancelButton->click();
    options.MachineList[1].ProtocolType = 3; // VBI
    Open(1);
    EXPECT_EQ(dialog->ProtocolComboBox->currentIndex(), -1);
    // With no item selected, OK keeps the stored type 3 instead of converting -1.
    dialog->OKButton->click();
    EXPECT_EQ(options.MachineList[1].ProtocolType, 3) << "the previous machine's protocol must not leak in";
    Open(1);
    // Item 5 stands for type 7. The handler is called directly after the index is set, and for
    // this protocol it disables the tool changer.
    dialog->ProtocolComboBox->setCurrentIndex(5);
    dialog->ProtocolComboBoxChange();
    EXPECT_FALSE(dialog->ToolChangerCheckBox->isEnabled());
    dialog->OKButton->click();
    EXPECT_EQ(options.MachineList[1].ProtocolType, 7);
}

TEST_F(MachineDialogTest, ValuesAndToolTableRoundTrip)
{
    // A reference into the list, so the checks after OK see what the dialog wrote. It stays valid
    // as long as no machine is added.
    TMachineConfigBlock &m = options.MachineList[1];
    // Lengths are in hundredths of a millimetre. The size label cuts off the fraction: 25050 gives
    // 250, and 19999 gives 199, not 200.
    m.XSize = 25050;
    m.YSize = 19999;
    m.ZSize = 6000;
    m.XYSpeed = 3000;
    m.BaudRate = 19200;
    m.Port = 2;
    m.SendToFile = true;
    // Size, usage and colour of a tool. Usage is a set of bits: 1 is "Gravur", 2 "Durchbruch" and
    // 4 "Rand", so 1 | 4 reads "Gravur,Rand".
    m.Tools[0] = {150, 1 | 4, 0x0000FF};
    Open(1);
    EXPECT_EQ(dialog->windowTitle(), store.GetText(25500) + QStringLiteral("Maker [M2]"));
    EXPECT_EQ(dialog->XYSizeLabel->text(), QStringLiteral("250x199 mm"));
    EXPECT_EQ(dialog->ZSizeEdit->text(), QStringLiteral("60.00"));
    EXPECT_FALSE(dialog->PortComboBox->isEnabled()) << "output to a file leaves the port unused";
    EXPECT_FALSE(dialog->UseAsDefaultCheckBox->isChecked());
    EXPECT_EQ(dialog->ToolSizeGrid->item(0, 1)->text(), QStringLiteral("1.50"));
    EXPECT_EQ(dialog->ToolSizeGrid->item(0, 2)->text(), QStringLiteral("Gravur,Rand"));

    // Usage through the panel, colour through the colour dialog.
    dialog->ToolSizeGridSelectCell(1, 2);
    EXPECT_FALSE(dialog->ToolUsePanel->isHidden());
    // The tool already has the "Gravur" bit, so ticking this adds 2 to 1; unticking the normal use
    // below leaves 2 alone.
    dialog->CutOutCheckBox->setChecked(true);
    EXPECT_EQ(dialog->ToolSizeGrid->item(1, 2)->text(), QStringLiteral("Gravur,Durchbruch"));
    dialog->NormalCheckBox->setChecked(false);
    EXPECT_EQ(dialog->ToolSizeGrid->item(1, 2)->text(), QStringLiteral("Durchbruch"));
    // The answer must be queued before the cell is selected, because selecting it opens the colour
    // dialog at once.
    AnswerColor(0x00FF00);
    dialog->ToolSizeGridSelectCell(1, 3);
    // The colour dialog starts from the tool's current colour, here 0.
    EXPECT_EQ(colorStarts, std::vector<std::int32_t>{0});
    dialog->ToolSizeGrid->item(1, 1)->setText(QStringLiteral("2.349"));
    // Has one decimal too many: 45.678 is stored as 4567, where rounding would give 4568.
    dialog->ZSizeEdit->setText(QStringLiteral("45.678"));
    dialog->UseAsDefaultCheckBox->setChecked(true);
    dialog->OKButton->click();

    EXPECT_EQ(m.Tools[1].Usage, 2);
    EXPECT_EQ(m.Tools[1].Color, 0x00FF00);
    EXPECT_EQ(m.Tools[1].Size, 234) << "sizes are truncated";
    // The first tool was shown but not edited, so it must come back unchanged, with usage 1 | 4 =
    // 5.
    EXPECT_EQ(m.Tools[0], (TMachineTool{150, 5, 0x0000FF}));
    EXPECT_EQ(m.ZSize, 4567);
    // The port box was disabled because output goes to a file, yet OK keeps the stored port and
    // baud rate.
    EXPECT_EQ(m.BaudRate, 19200);
    EXPECT_EQ(m.Port, 2);
    EXPECT_EQ(options.MachineDefaultIndex, 2);

    // The default machine's box opens checked and disabled.
    Open(1);
    EXPECT_TRUE(dialog->UseAsDefaultCheckBox->isChecked());
    EXPECT_FALSE(dialog->UseAsDefaultCheckBox->isEnabled());
}

TEST_F(MachineDialogTest, AMalformedNumberStoresNothing)
{
    Open(0);
    const TMachineConfigBlock before = options.MachineList[0];
    // A valid change next to the malformed speed. If OK stored field by field, this one could get
    // through; comparing the whole block shows that it did not.
    dialog->UseDriverCheckBox->setChecked(!before.Active);
    dialog->XYSpeedEdit->setText(QStringLiteral("fast"));
    dialog->OKButton->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(boxes.last().text, MessageText(1));
    EXPECT_TRUE(options.MachineList[0] == before);
}

TEST_F(MachineDialogTest, GgisSerialSettings)
{
    // The stored numbers choose the radio buttons: handshake 2 is XON/XOFF and 1 is RTS/CTS,
    // parity 3 is odd and 2 is even.
    options.GgisHandshake = 2;
    options.GgisParity = 3;
    TGGISPropertyDialog ggis(options, store);
    ggis.show();
    EXPECT_TRUE(ggis.XONXOFFRadioButton->isChecked());
    EXPECT_TRUE(ggis.OddParityRadioButton->isChecked());
    ggis.RTSCTSRadioButton->setChecked(true);
    ggis.EvenParityRadioButton->setChecked(true);
    ggis.OKButton->click();
    EXPECT_EQ(options.GgisHandshake, 1);
    EXPECT_EQ(options.GgisParity, 2);
}

// Port and baud rate are for the port alone: output to a file or to the
// network leaves them disabled, on opening as after a click, whichever box
// came last.
TEST_F(MachineDialogTest, PortAndBaudAreDisabledWhileOutputGoesToAFileOrTheNetwork)
{
    struct Case {
        bool toFile, network;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "file " << c.toFile << ", network " << c.network);
        options.MachineList[0].SendToFile = c.toFile;
        options.MachineList[0].UseNetwork = c.network;
        Open(0);
        // Makes sure that the boxes show the case at all before the port is judged by it.
        ASSERT_EQ(dialog->SendToFileCheckBox->isChecked(), c.toFile);
        ASSERT_EQ(dialog->UseNetworkCheckBox->isChecked(), c.network);
        const bool port = !c.toFile && !c.network;
        EXPECT_EQ(dialog->PortComboBox->isEnabled(), port) << "opened";
        EXPECT_EQ(dialog->BaudRateComboBox->isEnabled(), port) << "opened";
        // Either box clicked twice comes back to where it was.
        for (QCheckBox *box : {dialog->UseNetworkCheckBox, dialog->SendToFileCheckBox}) {
            box->click();
            // Worked out from both boxes, not just the one clicked. With file output on and
            // network off, a click on the network box keeps the port disabled, while a click on
            // the file box enables it.
            const bool clickedPort = !dialog->SendToFileCheckBox->isChecked() && !dialog->UseNetworkCheckBox->isChecked();
            EXPECT_EQ(dialog->PortComboBox->isEnabled(), clickedPort) << box->objectName().toStdString();
            EXPECT_EQ(dialog->BaudRateComboBox->isEnabled(), clickedPort) << box->objectName().toStdString();
            box->click();
            EXPECT_EQ(dialog->PortComboBox->isEnabled(), port) << box->objectName().toStdString();
        }
        // Cancel keeps these clicks out of the options; the next case sets both flags itself.
        dialog->CancelButton->click();
    }
    // Ticked and kept with OK: reopened, the port stays disabled.
    options.MachineList[1].SendToFile = false;
    options.MachineList[1].UseNetwork = false;
    Open(1);
    dialog->SendToFileCheckBox->click();
    dialog->OKButton->click();
    ASSERT_TRUE(options.MachineList[1].SendToFile);
    Open(1);
    EXPECT_TRUE(dialog->SendToFileCheckBox->isChecked());
    EXPECT_FALSE(dialog->PortComboBox->isEnabled());
    EXPECT_FALSE(dialog->BaudRateComboBox->isEnabled());
    dialog->CancelButton->click();
}

} // namespace
} // namespace lx
