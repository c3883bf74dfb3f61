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
        options.MachineDefaultIndex = 1;
        dialog = std::make_unique<TMachinePropertyDialog>(options, store);
    }
    void TearDown() override
    {
        dialog.reset();
        SettingsJobTest::TearDown();
    }
    void Open(int index)
    {
        dialog->MachineIndex = index;
        dialog->show();
    }
};

TEST_F(MachineDialogTest, ProtocolItemsMapBothWays)
{
    for (std::uint8_t type : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_EQ(ProtocolTypeOfItem(ProtocolItemOfType(type)), type);
    EXPECT_EQ(ProtocolItemOfType(3), -1);
    EXPECT_EQ(ProtocolItemOfType(2), 0);
    EXPECT_EQ(ProtocolItemOfType(4), 6);
}

TEST_F(MachineDialogTest, AnUnlistedProtocolIsKept)
{
    options.MachineList[0].ProtocolType = 1; // HPGL: the combo shows item 1
    Open(0);
    dialog->CancelButton->click();
    options.MachineList[1].ProtocolType = 3; // VBI
    Open(1);
    EXPECT_EQ(dialog->ProtocolComboBox->currentIndex(), -1);
    dialog->OKButton->click();
    EXPECT_EQ(options.MachineList[1].ProtocolType, 3) << "the previous machine's protocol must not leak in";
    Open(1);
    dialog->ProtocolComboBox->setCurrentIndex(5);
    dialog->ProtocolComboBoxChange();
    EXPECT_FALSE(dialog->ToolChangerCheckBox->isEnabled());
    dialog->OKButton->click();
    EXPECT_EQ(options.MachineList[1].ProtocolType, 7);
}

TEST_F(MachineDialogTest, ValuesAndToolTableRoundTrip)
{
    TMachineConfigBlock &m = options.MachineList[1];
    m.XSize = 25050;
    m.YSize = 19999;
    m.ZSize = 6000;
    m.XYSpeed = 3000;
    m.BaudRate = 19200;
    m.Port = 2;
    m.SendToFile = true;
    m.Tools[0] = {150, 1 | 4, 0x0000FF};
    Open(1);
    EXPECT_EQ(dialog->windowTitle(), store.GetText(25500) + QStringLiteral("Maker [M2]"));
    EXPECT_EQ(dialog->XYSizeLabel->text(), QStringLiteral("250x199 mm"));
    EXPECT_EQ(dialog->ZSizeEdit->text(), QStringLiteral("60.00"));
    EXPECT_TRUE(dialog->PortComboBox->isEnabled()) << "at opening the network flag alone decides";
    EXPECT_FALSE(dialog->UseAsDefaultCheckBox->isChecked());
    EXPECT_EQ(dialog->ToolSizeGrid->item(0, 1)->text(), QStringLiteral("1.50"));
    EXPECT_EQ(dialog->ToolSizeGrid->item(0, 2)->text(), QStringLiteral("Gravur,Rand"));

    // Usage through the panel, colour through the colour dialog.
    dialog->ToolSizeGridSelectCell(1, 2);
    EXPECT_FALSE(dialog->ToolUsePanel->isHidden());
    dialog->CutOutCheckBox->setChecked(true);
    EXPECT_EQ(dialog->ToolSizeGrid->item(1, 2)->text(), QStringLiteral("Gravur,Durchbruch"));
    dialog->NormalCheckBox->setChecked(false);
    EXPECT_EQ(dialog->ToolSizeGrid->item(1, 2)->text(), QStringLiteral("Durchbruch"));
    AnswerColor(0x00FF00);
    dialog->ToolSizeGridSelectCell(1, 3);
    EXPECT_EQ(colorStarts, std::vector<std::int32_t>{0});
    dialog->ToolSizeGrid->item(1, 1)->setText(QStringLiteral("2.349"));
    dialog->ZSizeEdit->setText(QStringLiteral("45.678"));
    dialog->UseAsDefaultCheckBox->setChecked(true);
    dialog->OKButton->click();

    EXPECT_EQ(m.Tools[1].Usage, 2);
    EXPECT_EQ(m.Tools[1].Color, 0x00FF00);
    EXPECT_EQ(m.Tools[1].Size, 234) << "sizes are truncated";
    EXPECT_EQ(m.Tools[0], (TMachineTool{150, 5, 0x0000FF}));
    EXPECT_EQ(m.ZSize, 4567);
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
    dialog->UseDriverCheckBox->setChecked(!before.Active);
    dialog->XYSpeedEdit->setText(QStringLiteral("fast"));
    dialog->OKButton->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(boxes.last().text, MessageText(1));
    EXPECT_TRUE(options.MachineList[0] == before);
}

TEST_F(MachineDialogTest, GgisSerialSettings)
{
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

} // namespace
} // namespace lx
