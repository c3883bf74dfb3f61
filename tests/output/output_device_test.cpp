/*
 * Checks the calculations that fit a job to its output device: how many plates the material takes,
 * whether a plate fits, the device's name, page size and margins, the reset to one plate and the
 * light barrier value of a material colour. Each test sets values in the shared CurrentJob and
 * options and calls functions that read them and partly write back into the job's layout. Printer
 * pages come from a fake service and material values from ini files written into the test's
 * folder.
 */
#include <QDir>
#include <QFile>

#include "output/output_device.h"
#include "output/output_fixture.h"
#include "platform/printer_service.h"

namespace lx::test {
namespace {

class OutputDeviceTest : public OutputFixture {
protected:
    // Starts from a new layout, so borders and margins of an earlier case do not leak in. The gap
    // serves for columns and rows alike.
    void Layout(std::uint8_t kind, std::int32_t matW, std::int32_t matL, std::int32_t plateW, std::int32_t plateH,
                std::int32_t gap)
    {
        TPrinterLayout &l = CurrentJob->PrinterLayout;
        l = TPrinterLayout();
        l.Orientation = kind;
        l.MaterialWidth = matW;
        l.MaterialLength = matL;
        l.ColDistance = gap;
        l.RowDistance = gap;
        CurrentJob->Plate().Width = plateW;
        CurrentJob->Plate().Height = plateH;
    }

    // Text numbers of the messages, in order.
    static QStringList Numbers(const QStringList &messages)
    {
        // A message starts with its number in brackets: in "(27711) ..." the closing bracket is at
        // 6, so five characters from position 1 give 27711.
        QStringList r;
        for (const QString &m : messages)
            r << m.mid(1, m.indexOf(QLatin1Char(')')) - 1);
        return r;
    }
};

// n plates need n plate sides and n - 1 gaps. Kinds 3 and 5 swap the sides: for kind 5, four
// heights of 20 with three gaps of 5 take 95 of the length 100, and one width of 30 fits into 50.
// An empty plate or negative material counts as 0.
TEST_F(OutputDeviceTest, PlatesAcrossAndDown)
{
    struct Case {
        std::uint8_t kind;
        std::int32_t matW, matL, plateW, plateH, gap;
        std::int32_t across, down;
    };
    const Case cases[] = {
        {0, 100, 50, 30, 20, 5, 3, 2},  // 3 x 30 + 2 x 5 = 100
        {0, 99, 50, 30, 20, 5, 2, 2},
        {0, 100, 50, 30, 20, 0, 3, 2},
        {3, 100, 50, 30, 20, 5, 2, 3},  // turned: across along the length with the plate height
        {5, 50, 100, 30, 20, 5, 4, 1},
        {4, 100, 50, 30, 20, 5, 3, 2},  // 180 degrees: not turned
        {0, 100, 50, 0, 20, 5, 0, 2},   // empty plate: nothing fits, nothing divides
        {0, 100, 50, 30, 0, 5, 3, 0},
        {0, 29, 19, 30, 20, 5, 0, 0},
        {0, -10, 50, 30, 20, 5, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.matW << "x" << c.matL << " plate " << c.plateW << "x" << c.plateH);
        Layout(c.kind, c.matW, c.matL, c.plateW, c.plateH, c.gap);
        EXPECT_EQ(CountPlatesAcross(*CurrentJob), c.across);
        EXPECT_EQ(CountPlatesDown(*CurrentJob), c.down);
    }
    // Borders narrow the material.
    Layout(0, 100, 50, 30, 20, 5);
    // 99 is left of the width 100, one short of the three plates.
    CurrentJob->PrinterLayout.BorderLeft = 1;
    EXPECT_EQ(CountPlatesAcross(*CurrentJob), 2);
}

// True means that something does not fit. The list is filled anew by each call; the numbers of an
// earlier check would otherwise appear in the next comparison.
TEST_F(OutputDeviceTest, FitCheckListsProblemsInOrder)
{
    Layout(0, 100, 50, 100, 50, 0);
    QStringList messages;
    EXPECT_FALSE(CheckPlateFitsMaterial(*CurrentJob, messages)); // exactly as large: fine
    EXPECT_TRUE(messages.isEmpty());

    Layout(0, 100, 50, 101, 50, 0);
    EXPECT_TRUE(CheckPlateFitsMaterial(*CurrentJob, messages));
    EXPECT_EQ(Numbers(messages), (QStringList{"27711", "96500"}));

    Layout(0, 100, 50, 200, 80, 0);
    SetPrinterMinMargin(CurrentJob->PrinterLayout, LayoutSide::Left, 5);
    SetPrinterMinMargin(CurrentJob->PrinterLayout, LayoutSide::Top, 5);
    // The plate is too large both ways and the borders of 0 lie below the minimum margins of 5, so
    // all four messages come, closed by 96500.
    EXPECT_TRUE(CheckPlateFitsMaterial(*CurrentJob, messages));
    EXPECT_EQ(Numbers(messages), (QStringList{"27711", "27712", "27713", "27714", "96500"}));

    // Margins at the printer's minimum are fine; the size message alone.
    Layout(0, 100, 50, 30, 60, 0);
    CurrentJob->PrinterLayout.MaterialLength = 100;
    CurrentJob->PrinterLayout.MaterialWidth = 25;
    EXPECT_TRUE(CheckPlateFitsMaterial(*CurrentJob, messages));
    EXPECT_EQ(Numbers(messages), (QStringList{"27711", "96500"}));
}

TEST_F(OutputDeviceTest, DeviceNamePerOutputMode)
{
    options->MachineManufactor = QStringLiteral("Acme");
    // The tab in front must not reach the device name: maker and machine are joined by a single
    // blank.
    options->MachineName = QStringLiteral("\tGX 40");
    options->LaserModelName = QStringLiteral("Beam 30");
    CurrentJob->PrinterName = QStringLiteral("Etiketten");
    const std::pair<std::uint8_t, QString> cases[] = {
        {0, QStringLiteral("Acme GX 40")}, {1, QStringLiteral("Beam 30")}, {2, QStringLiteral("Etiketten")},
        {3, QStringLiteral("(31505)")},    {4, QStringLiteral("(96501)")}, {5, QStringLiteral("(20701)")},
        {6, QStringLiteral("(96502)")},
    };
    // Only the beginning is compared, since from mode 3 on the name is a program text checked by
    // its number alone.
    for (const auto &[mode, name] : cases) {
        CurrentJob->OutputMode = mode;
        EXPECT_TRUE(GetOutputDeviceName(*CurrentJob).startsWith(name)) << int(mode) << " " << GetOutputDeviceName(*CurrentJob).toStdString();
    }
}

// Knows a single printer. Any other name has no page info, which lets a test ask for a printer
// that is not there.
class FakePrinters : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QStringLiteral("Bogen")}; }
    QString DefaultPrinterName() const override { return QStringLiteral("Bogen"); }
    std::optional<TPrinterPageInfo> PageInfo(const QString &name) const override
    {
        if (name != QLatin1String("Bogen"))
            return std::nullopt;
        return info;
    }
    TPrinterPageInfo info;
};

TEST_F(OutputDeviceTest, PrinterPageLayoutInTenthsOfAMillimetre)
{
    FakePrinters printers;
    // In this order: resolution, page size, printable size and offset of the printable area, each
    // across and then down. The two resolutions differ so that a mix-up of the axes shows.
    printers.info = TPrinterPageInfo{600, 300, 4960, 3508, 4800, 3400, 80, 30, };
    // The service is global. The former one is put back at the end, or later tests would be left
    // with a pointer to a local object that is gone.
    PrinterService *previous = SetPrinterService(&printers);
    CurrentJob->PrinterName = QStringLiteral("Bogen");
    CurrentJob->OutputMode = OutputMode::Printers;
    UpdateJobOutputArea(*CurrentJob);
    const TPrinterLayout &l = CurrentJob->PrinterLayout;
    EXPECT_EQ(OutputAreaWidth(l), 2100);  // 4960 / 600 x 254 = 2099.7
    EXPECT_EQ(OutputAreaHeight(l), 2970); // 3508 / 300 x 254 = 2970.1
    EXPECT_EQ(PrinterMinMargin(l, LayoutSide::Left), 34);  // 33.9
    EXPECT_EQ(PrinterMinMargin(l, LayoutSide::Top), 25);   // 25.4
    EXPECT_EQ(PrinterMinMargin(l, LayoutSide::Right), 34); // 2099.7 - 2032 - 33.9 = 33.9
    EXPECT_EQ(PrinterMinMargin(l, LayoutSide::Bottom), 66); // 2970.1 - 2878.7 - 25.4 = 66.0
    // The unrounded width is kept beside the rounded 2100.
    EXPECT_NEAR(LayoutRealValue(l, LayoutReal::PageWidth), 2099.73, 0.01);
    EXPECT_DOUBLE_EQ(LayoutRealValue(l, LayoutReal::ResolutionY), 300);

    // An unknown printer leaves the record alone.
    const TPrinterLayout before = l;
    CurrentJob->PrinterName = QStringLiteral("weg");
    EXPECT_FALSE(ReadPrinterPageLayout(*CurrentJob));
    EXPECT_EQ(CurrentJob->PrinterLayout, before);

    // The laser and the engraver have areas of their own and no margins.
    CurrentJob->OutputMode = OutputMode::Laser;
    UpdateJobOutputArea(*CurrentJob);
    EXPECT_EQ(OutputAreaWidth(l), 400);
    EXPECT_EQ(PrinterMinMargin(l, LayoutSide::Bottom), 0);
    // A tenth of 60015 is 6001.5 and goes up to the even 6002; a tenth of 40025 is 4002.5 and goes
    // down to the even 4002.
    options->MaxWorkingWidth = 60015;
    options->MaxWorkingHeight = 40025;
    CurrentJob->OutputMode = OutputMode::Engraving;
    UpdateJobOutputArea(*CurrentJob);
    EXPECT_EQ(OutputAreaWidth(l), 6002); // halves to even
    EXPECT_EQ(OutputAreaHeight(l), 4002);
    SetPrinterService(previous);
}

// The material takes the plate's size, 30000 by 20000, and a UnitFactor of 100 turns this into the
// texts 300.00 and 200.00. The border correction is not cleared but taken from the options.
TEST_F(OutputDeviceTest, ResetToOnePlate)
{
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.MaterialWidth = 9;
    l.BorderLeft = l.RowDistance = 7;
    l.Orientation = 3;
    SetMultiMatrixSwitch(l, true);
    SetAutoGridSwitch(l, true);
    options->UseCABBorderCorr = true;
    options->CABBorderXCorr = 12;
    CurrentJob->UnitFactor = 100;
    ResetLayoutToSinglePlate(*CurrentJob);
    EXPECT_EQ(l.MaterialWidth, 30000);
    EXPECT_EQ(l.MultiMatrixLength, 20000);
    EXPECT_EQ(l.MultiMatrixPos, 1);
    EXPECT_EQ(l.BorderLeft, 0);
    EXPECT_EQ(l.RowDistance, 0);
    EXPECT_EQ(l.Orientation, 0);
    EXPECT_FALSE(MultiMatrixSwitch(l));
    EXPECT_FALSE(AutoGridSwitch(l));
    EXPECT_EQ(l.UseCabBorder, 1);
    EXPECT_EQ(l.CabBorderXCorr, 12);
    EXPECT_EQ(CurrentJob->MatrixTextList3.last(), QStringLiteral("300.00"));
    EXPECT_EQ(CurrentJob->MatrixTextList4.last(), QStringLiteral("200.00"));
}

// The value is found in two steps: section Material3 of MATERIAL.ini names alu.ini, whose section
// Color2 holds 417. A colour without a section gives -1, a value that is no number throws.
TEST_F(OutputDeviceTest, MaterialColourLightBarrierValue)
{
    const QString dir = root.filePath(QStringLiteral("program/material"));
    QDir().mkpath(dir);
    auto write = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(dir + QStringLiteral("/MATERIAL.ini"), "[Material3]\r\nINI=alu.ini\r\n[Material4]\r\nINI=../x.ini\r\n");
    // The index says alu.ini, the file is Alu.INI: the lookup must ignore case even where the file
    // system does not.
    write(dir + QStringLiteral("/Alu.INI"), "[Color2]\r\nLS=417\r\n[Color5]\r\nLS=viel\r\n");
    CurrentJob->MaterialType = 3;
    CurrentJob->MaterialColor = 2;
    LoadMaterialColorLS(*CurrentJob);
    EXPECT_EQ(options->LightBarrierValue, 417);
    CurrentJob->MaterialColor = 9;
    EXPECT_EQ(ReadMaterialColorLS(*CurrentJob), -1);
    CurrentJob->MaterialColor = 5;
    EXPECT_THROW(ReadMaterialColorLS(*CurrentJob), std::invalid_argument);
    CurrentJob->MaterialType = 4; // a name climbing out of the folder
    EXPECT_EQ(ReadMaterialColorLS(*CurrentJob), -1);
}

} // namespace
} // namespace lx::test
