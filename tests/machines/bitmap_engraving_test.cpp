// Pictures engraved as raster lines: the black-and-white reduction, the
// line plan, the dialects that take a raster and those that do not, and a
// whole send of a job with a picture from the shipped settings.
#include "machines/bitmap_engraving.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "machines/machine_job_paths.h"
#include "machines/machine_output_writer.h"
#include "machines/machine_send.h"
#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "render/barcode_objects.h"
#include "render/painter.h"
#include "settings/program_paths.h"

namespace lx::test {
namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Rows of '#' (black) and '.' (white).
QImage Picture(const QStringList &rows)
{
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x] == QLatin1Char('#') ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

QByteArray Engrave(std::uint8_t protocol, const MachineRasterPicture &picture, MachineSendState *end = nullptr)
{
    MachineOutputWriter out;
    EXPECT_TRUE(out.open());
    MachineSendState state;
    state.ProtocolType = protocol;
    state.HpglUnitFactor = 2.54;
    OutputBitmapObject(out, state, picture, 0);
    EXPECT_TRUE(out.flush());
    if (end)
        *end = state;
    return ReadAll(out.fileName());
}

TEST(BitmapEngraving, GreyLevelsAndTransparency)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(128, 128, 128)); // middle tone, both even: black
    image.setPixel(1, 0, qRgb(128, 128, 128)); // odd column, even row: white
    image.setPixel(2, 0, qRgb(85, 85, 85));    // dark
    image.setPixel(3, 0, qRgb(171, 171, 171)); // light
    image.setPixel(0, 1, qRgb(255, 0, 0));     // grey 85: dark
    image.setPixel(1, 1, qRgb(128, 128, 128)); // both odd: black
    image.setPixel(2, 1, qRgba(0, 0, 0, 0));   // transparent: white, as on the plate
    image.setPixel(3, 1, qRgb(255, 255, 255));
    const QImage bw = ConvertBitmapForEngraving(image);
    ASSERT_EQ(bw.format(), QImage::Format_Grayscale8);
    const int expected[2][4] = {{0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bw.constScanLine(y)[x], expected[y][x]) << x << "," << y;
}

TEST(BitmapEngraving, LinePlans)
{
    struct Case {
        int rows;
        std::int32_t objectHeight, toolWidth;
        RasterLineSettings settings;
        int lines, step;
    };
    const Case cases[] = {
        {8, 400, 100, {1, 100}, 8, 1},  // every pixel row
        {8, 400, 100, {2, 100}, 4, 2},  // tool width 1 mm on 4 mm: 4 lines
        {8, 400, 50, {3, 200}, 2, 4},   // preset 2 mm: 2 lines
        {8, 400, 0, {2, 100}, 8, 1},    // tool width 0: every row, no division by zero
        {8, 400, 50, {3, 0}, 8, 1},     // preset 0: the same
        {8, 400, 10, {2, 100}, 8, 1},   // more lines than rows: one per row
        {10, 1000, 167, {2, 100}, 5, 2}, // 6 lines, but the rounded step puts the sixth below the picture
        {8, 10, 100, {2, 100}, 1, 8},   // a line distance above the height: one line
    };
    for (const Case &c : cases) {
        const RasterLinePlan plan = PlanRasterLines(c.rows, c.objectHeight, c.toolWidth, c.settings);
        EXPECT_EQ(plan.Lines, c.lines) << c.rows << " " << c.objectHeight << " " << c.toolWidth;
        EXPECT_EQ(plan.RowStep, c.step) << c.rows << " " << c.objectHeight << " " << c.toolWidth;
        EXPECT_LT((plan.Lines - 1) * plan.RowStep, c.rows);
    }
}

TEST(BitmapEngraving, OnlyQxfQxf2AndHpglTakeARaster)
{
    MachineRasterPicture p;
    p.Bitmap = Picture({"##..", ".###"});
    p.Left = 1000;
    p.Top = 500;
    p.Width = 4000;
    p.Height = 1000;
    MachineSendState end;
    const QByteArray qxf = Engrave(ProtocolQxf, p, &end);
    EXPECT_EQ(qxf, "M1000,500,M2000,0,M2000,0,M0,500,-3000,0,M-1000,0,M0,500,");
    EXPECT_EQ(end.MachineX, 1000);
    EXPECT_EQ(end.MachineY, 1500);
    EXPECT_EQ(end.LastMachineX, 1000);
    EXPECT_EQ(Engrave(ProtocolQxf2, p), qxf);
    // Absolute plot units (2.54 model units each), Y negated.
    EXPECT_EQ(Engrave(ProtocolHpgl, p), "PU394,-197,PU1181,-197,PU1969,-197,PU1969,-394,PD787,-394,PU394,-394,"
                                        "PU394,-591,");
    for (std::uint8_t protocol : {ProtocolDml2, ProtocolVbi, ProtocolGgis, ProtocolVevazoru, ProtocolGcode})
        EXPECT_EQ(Engrave(protocol, p), QByteArray()) << int(protocol);
}

TEST(BitmapEngraving, WhitePicturesAndInversion)
{
    MachineRasterPicture p;
    p.Bitmap = Picture({"....", "...."});
    p.Width = 400;
    p.Height = 200;
    EXPECT_EQ(Engrave(ProtocolQxf, p), "M400,0,M0,100,M-400,0,M0,100,");
    p.Invert = true;
    EXPECT_EQ(Engrave(ProtocolQxf, p), "M400,0,M0,100,-400,0,M0,100,");
}

// A job with a picture between two lines, sent with the shipped settings.
class PictureSendTest : public OutputFixture {
protected:
    QString target;
    std::unique_ptr<TBMObject> savedDefault;

    void SetUp() override
    {
        OutputFixture::SetUp();
        // The shipped settings: the program folder of the build.
        SetProgramDirOverride(QCoreApplication::applicationDirPath());
        ProgramOptions = nullptr;
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        options->LoadSettings();
        options->LoadMachineList();
        options->SelectMachine(options->MachineDefaultIndex);
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        MachineSendHooksRef() = MachineSendHooks();
        savedDefault = std::move(DefaultObject);
        DefaultObject = std::make_unique<TBMObject>();
        TBMJob &job = *CurrentJob;
        TBMObject &plate = job.Plate();
        plate.Width = plate.XR = 10000;
        plate.Height = plate.YR = 5000;
        job.PrinterLayout.MaterialWidth = 10000;
        job.PrinterLayout.MaterialLength = 5000;
        TBMObject &first = AddObject(ObjectKind::Polyline, 1000, 3000, 1);
        first.Points = {{1000, 1000, 0}, {3000, 1000, 1}};
        TBMObject &picture = AddObject(ObjectKind::Picture, 4000, 8000, 1);
        picture.Bitmap = Picture({"##..", ".###"});
        picture.Height = 1000;
        TBMObject &second = AddObject(ObjectKind::Polyline, 1000, 3000, 1);
        second.Points = {{1000, 4000, 0}, {3000, 4000, 1}};
        for (int i = 1; i < job.Count(); ++i)
            job.Items(i).EngraveParams = DefaultObject->EngraveParams;
        target = root.filePath(QStringLiteral("x.plt"));
        OutputState().ForcedOutputFileName = target;
    }
    void TearDown() override
    {
        MachineSendHooksRef() = MachineSendHooks();
        DefaultObject = std::move(savedDefault);
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    QByteArray Send(std::uint8_t protocol)
    {
        MachineSendSettings s = MachineSendSettingsFromOptions(*options);
        s.Protocol = protocol;
        s.SendToFile = true;
        options->MachineProtocol = protocol;
        LoadLayout(SheetMatrix);
        EXPECT_EQ(SendJobToMachine(s, 1), OutputResult::Done);
        EXPECT_EQ(CurrentJob->Count(), 4); // the copies are gone again
        return ReadAll(target);
    }
};

TEST_F(PictureSendTest, TheRasterComesBetweenTheOtherPaths)
{
    ASSERT_TRUE(options->BmpEngraveAsRaster);
    const QByteArray qxf = Send(ProtocolQxf);
    // First line to (3000, 1000); the picture from (4000, 1000) in steps of
    // 1000 x 500; back to the second line from the picture's end (4000, 2000).
    const QByteArray raster = "2000,0,M1000,0,M2000,0,M2000,0,M0,500,-3000,0,M-1000,0,M0,500,M-3000,2000,2000,0,";
    EXPECT_TRUE(qxf.contains(raster)) << qxf.toStdString();

    const QByteArray hpgl = Send(ProtocolHpgl);
    const QByteArray plot = "PD1181 -393;PU1575,-394,PU2362,-394,PU3150,-394,PU3150,-591,PD1969,-591,PU1575,-591,"
                            "PU1575,-787,PU393 -1574;";
    EXPECT_TRUE(hpgl.contains(plot)) << hpgl.toStdString();

    // Switched off: the picture adds nothing.
    options->BmpEngraveAsRaster = false;
    const QByteArray without = Send(ProtocolQxf);
    EXPECT_FALSE(without.contains("M0,500,")) << without.toStdString();
    EXPECT_TRUE(without.contains("2000,0,M-2000,3000,2000,0,")) << without.toStdString();
}

TEST_F(PictureSendTest, AnInvertedPictureEngravesItsLightPixels)
{
    CurrentJob->Items(2).ImageMode = 1;
    const QByteArray qxf = Send(ProtocolQxf);
    EXPECT_TRUE(qxf.contains("M1000,0,M2000,0,2000,0,M0,500,M-3000,0,-1000,0,M0,500,")) << qxf.toStdString();
}

// Barcode mode 2: the encoded symbol as a raster of one pixel per model
// unit (the module size stretches it), centred in the barcode's bounds.
TEST_F(PictureSendTest, ABarcodeInRasterModeIsEngravedAsItsSymbol)
{
    CurrentJob->DeleteObject(2); // no picture
    TBMObject &code = AddObject(ObjectKind::DataHeader, 4000, 9000, 1);
    code.FontType = FontKind::Barcode;
    code.TextFlags.Include(0);
    code.Lines = {QStringLiteral("LUDEX")};
    code.Symbology = 11; // Code 128
    code.ModuleSize = 20;
    code.EngraveParams = DefaultObject->EngraveParams;
    const auto previous = PainterHooks.EncodeBarcode;
    InstallBarcodeHooks();
    options->BarcodeEngraveMode = 1;
    const QByteArray vector = Send(ProtocolQxf);
    EXPECT_FALSE(vector.contains("M0,1,")) << vector.left(300).toStdString();
    EXPECT_GT(vector.size(), 400) << "the symbol's outlines";
    options->BarcodeEngraveMode = 2;
    const QByteArray raster = Send(ProtocolQxf);
    // Rows one model unit apart, strokes in whole modules of 20 units.
    EXPECT_GT(raster.count("M0,1,"), 10) << raster.left(300).toStdString();
    EXPECT_TRUE(raster.contains("20,0,") || raster.contains("40,0,")) << raster.left(300).toStdString();
    options->BarcodeEngraveAsVector = false;
    const QByteArray none = Send(ProtocolQxf);
    EXPECT_FALSE(none.contains("M0,1,"));
    PainterHooks.EncodeBarcode = previous;
}

} // namespace
} // namespace lx::test
