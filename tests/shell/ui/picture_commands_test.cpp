// Commands of the running program that reach pictures and files: the laser
// menu's filters on the marked picture, the screen shot saved as a 32-bit
// bitmap, and the material database imported from a workbook.
#include <QFile>
#include <QPainter>
#include <QtEndian>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "import/import_filter.h"
#include "render/paint_flags.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "shell/printing_windows_view.h"
#include "shell_fixture.h"
#include "support/xls_test_workbook.h"

using namespace lx;

namespace {

// Runs program commands that change pictures or exchange files and checks the job, the written
// files and the notices. File dialogs are answered through fileDialogs, where a command run
// without a chosen name counts as cancelled, and messages are collected in notifier, which is
// cleared before a step whose messages are counted. The vectorizer is replaced by shell scripts so
// that its outcomes can be produced at will. The plate cut-out is also tested alone, without a
// window.
class PictureCommands : public test::ShellTest {
protected:
    // A stand-in for the vectorizer: a shell script in the program folder's
    // vector/ that takes the plot folder from its arguments and runs body.
    static void WriteStandIn(const QString &programDir, const QByteArray &body)
    {
        const QString path = QDir(programDir).filePath(QStringLiteral("vector/ludex-vectorize"));
        // The loop keeps the argument that follows --out-dir in out and skips the others, so body
        // can write to "$out" wherever the option stands. Each call overwrites the script of the
        // call before.
        Write(path, "#!/bin/sh\n"
                    "while [ $# -gt 0 ]; do case \"$1\" in --out-dir) out=\"$2\";; esac; shift; done\n"
                        + body);
        // Execute rights are added to those the file already has, since a freshly written file
        // normally cannot be started as a program.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
};

TEST_F(PictureCommands, LaserFiltersChangeTheMarkedPictureAndUndoTakesItBack)
{
    auto form = Start();
    ASSERT_TRUE(form);
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Picture;
    o->XL = o->UXL = 1000;
    o->YL = o->UYL = 1000;
    o->XR = o->UXR = 5000;
    o->YR = o->UYR = 3000;
    o->Width = 4000;
    o->Height = 2000;
    QImage bitmap(40, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    // One black corner pixel makes the picture asymmetric: mirrored top to bottom in 20 rows, it
    // moves from row 0 to row 19. A plain white picture would look the same after the filter.
    bitmap.setPixel(0, 0, qRgb(0, 0, 0));
    o->Bitmap = bitmap;
    CurrentJob->AddObject(std::move(o));
    TBMObject &picture = CurrentJob->Items(CurrentJob->Count() - 1);

    notifier.clear();
    form->RunCommand(QStringLiteral("LaserInvert"));
    ASSERT_EQ(notifier.count(), 1u) << "nothing marked";
    EXPECT_EQ(notifier.last().text, Text(45072));
    EXPECT_EQ(picture.Bitmap, bitmap);

    ObjectSelection->MarkAll();
    form->RunCommand(QStringLiteral("LaserMirrorHorizontally"));
    EXPECT_EQ(picture.Bitmap.pixel(0, 19), qRgb(0, 0, 0)) << "top and bottom exchanged";
    form->RunCommand(QStringLiteral("Undo"));
    // Looked up again instead of read through picture, so the check does not depend on undo
    // keeping the same object in the job.
    EXPECT_EQ(CurrentJob->Items(CurrentJob->Count() - 1).Bitmap, bitmap);
    // Still the one notice from the unmarked attempt: neither the filter on the marked picture nor
    // the undo reported anything.
    EXPECT_EQ(notifier.count(), 1u);
}

TEST(PlateArea, TakesTheSurfaceInsideTheOrigin)
{
    QImage frame(800, 600, QImage::Format_RGB32);
    // Red and green repeat every 256 pixels, while blue mixes both coordinates, so a cut-out taken
    // at a wrong offset does not match by accident.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            frame.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 251));
    const QImage area = PlateArea(frame, 20, 30);
    // The origin is taken off on both sides: 800 - 2 * 20 = 760 and 600 - 2 * 30 = 540.
    ASSERT_EQ(area.size(), QSize(760, 540));
    // A QRect made from two points includes both corners, so columns 20 to 779 are 760 wide and
    // rows 30 to 569 are 540 high.
    EXPECT_EQ(area, frame.copy(QRect(QPoint(20, 30), QPoint(779, 569))));
}

TEST_F(PictureCommands, ScreenShotIsA32BitBitmapOfThePlateArea)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TDrawingSurfaceWidget *surface = form->Zeichenflaeche();
    ASSERT_TRUE(surface);
    // Frames are switched on beforehand so that the checks can tell a restored setting from one
    // left at 0, after Cancel, after a save and after a failed save.
    CurrentJob->ShowTextFrames = 1;

    // Cancel writes nothing.
    form->RunCommand(QStringLiteral("SaveScreenShot"));
    ASSERT_EQ(fileDialogs.count(), 1u);
    EXPECT_EQ(fileDialogs.last().Filter, QStringLiteral("Bitmap |*.bmp"));
    EXPECT_EQ(CurrentJob->ShowTextFrames, 1) << "restored after Cancel";
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("shots"))).entryList(QDir::Files).isEmpty());

    // The folder has to exist before the save, because the command does not create it, as the last
    // part of this test shows.
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("shots"))));
    fileDialogs.choose(root.filePath(QStringLiteral("shots/plate")));
    form->RunCommand(QStringLiteral("SaveScreenShot"));
    EXPECT_EQ(CurrentJob->ShowTextFrames, 1);
    QFile file(root.filePath(QStringLiteral("shots/plate.bmp")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "\".bmp\" added to the bare name";
    const QByteArray bytes = file.readAll();
    // The two headers of a plain bitmap file take 14 + 40 = 54 bytes, so anything longer holds
    // pixel data as well.
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    // The bit count is a little-endian 16-bit field at offset 14 in the second header, hence byte
    // 28 of the file.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 32) << "bits per pixel";
    QImage saved;
    ASSERT_TRUE(saved.loadFromData(bytes, "BMP"));

    // The same surface drawn again without frames and marks.
    CurrentJob->ShowTextFrames = 0;
    ObjectSelection->UnmarkAll();
    ASSERT_TRUE(surface->RenderFrameNow());
    const QImage expected = PlateArea(surface->Frame(), ScreenFactors.OriginX, ScreenFactors.OriginY);
    EXPECT_EQ(saved.size(), QSize(surface->width() - 2 * ScreenFactors.OriginX,
                                  surface->height() - 2 * ScreenFactors.OriginY));
    // Both sides are brought to one format first, because QImage comparison also looks at the
    // format and the loaded file may come back in a different one.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));

    // A folder that is not there: the message, nothing written.
    notifier.clear();
    fileDialogs.choose(root.filePath(QStringLiteral("missing/plate.bmp")));
    CurrentJob->ShowTextFrames = 1;
    form->RunCommand(QStringLiteral("SaveScreenShot"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("missing"))) << notifier.last().text.toStdString();
    EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
    EXPECT_EQ(CurrentJob->ShowTextFrames, 1);
}

TEST_F(PictureCommands, MaterialDatabaseFromAWorkbook)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString book = root.filePath(QStringLiteral("colours.xls"));
    QString error;
    // The first row holds headings, two rows carry a colour key, and the last has an empty key
    // cell. The "ja" stands in the tenth column and is read back below as ShowHint "1".
    ASSERT_TRUE(test::WriteTestXls(book,
                                   {{QStringLiteral("Farben"),
                                     {{"Nr", "Name"},
                                      {"Color1", "Eiche", "", "", "", "", "", "", "", "ja"},
                                      {"Color2", "Buche"},
                                      {"", "x"}}}},
                                   &error))
        << error.toStdString();

    // Cancel: nothing.
    notifier.clear();
    form->RunCommand(QStringLiteral("ImportMaterialDatabase"));
    ASSERT_EQ(fileDialogs.count(), 1u);
    EXPECT_EQ(fileDialogs.last().Filter, Text(1602));
    EXPECT_EQ(notifier.count(), 0u);
    const QString colours = QDir(programDir).filePath(QStringLiteral("Material/KVLD_MATERIAL.ini"));
    EXPECT_FALSE(QFile::exists(colours));

    fileDialogs.choose(book);
    form->RunCommand(QStringLiteral("ImportMaterialDatabase"));
    ASSERT_EQ(notifier.count(), 1u);
    // The reported number is 2: neither the heading row nor the row without a key is counted, and
    // General/Num in the written file agrees.
    EXPECT_EQ(notifier.last().text, Text(45058) + QStringLiteral("2") + Text(45059));
    EXPECT_EQ(notifier.last().caption, Text(45060));
    EXPECT_EQ(notifier.last().icon, MessageIcon::None);
    const IniFile ini(colours);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Color1"), QStringLiteral("Name"), QString()), QStringLiteral("Eiche"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Color1"), QStringLiteral("ShowHint"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("Num"), QString()), QStringLiteral("2"));
}

TEST_F(PictureCommands, VectorizeImportsThePlotTheProgramLeaves)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // The plot folder is "vector" below the configured temporary folder, or below TEMP in the user
    // data when none is set.
    const QString folder =
        QDir(ProgramOptions->DirTemp.isEmpty() ? QDir(UserDataDir()).filePath(QStringLiteral("TEMP"))
                                               : ProgramOptions->DirTemp)
            .filePath(QStringLiteral("vector"));
    const QString plot = QDir(folder).filePath(QStringLiteral("BRAKMEL.PLT"));
    const int objects = CurrentJob->Count();
    // Run after each outcome, whether failure, empty result or import: the window must be enabled
    // again, the output flag cleared, the import's progress texts back on and no wait cursor left.
    auto settled = [&] {
        EXPECT_TRUE(form->isEnabled());
        EXPECT_FALSE(PaintFlags.OutputRunning);
        EXPECT_TRUE(ImportFilter().ImportShowProgressTexts);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    };

    // No program.
    notifier.clear();
    form->RunCommand(QStringLiteral("Vectorize"));
    ASSERT_EQ(notifier.count(), 1u);
    // Only the text before the %1 placeholder is compared, as the part filled in varies.
    EXPECT_TRUE(notifier.last().text.startsWith(Text(45066).section(QStringLiteral("%1"), 0, 0)))
        << notifier.last().text.toStdString();
    EXPECT_EQ(notifier.last().caption, Text(268));
    settled();

    // A program closed without a result: nothing comes back and nothing is
    // said; an old plot is not taken instead.
    WriteStandIn(programDir, "sleep 0.3\nexit 0\n");
    Write(plot, "IN;PU0,0;PD400,0,400,400;");
    bool disabledMeanwhile = false;
    QTimer probe;
    // The timer fires only if events are processed during the wait, so seeing the window disabled
    // once proves both things. The flag stays set after that.
    QObject::connect(&probe, &QTimer::timeout, [&] { disabledMeanwhile = disabledMeanwhile || !form->isEnabled(); });
    probe.start(20);
    notifier.clear();
    form->RunCommand(QStringLiteral("Vectorize"));
    probe.stop();
    EXPECT_TRUE(disabledMeanwhile) << "the main window waits disabled, its events running";
    EXPECT_EQ(notifier.count(), 0u) << notifier.last().text.toStdString();
    // The plot written above is gone although the script never touched it, so the command itself
    // removes an old result.
    EXPECT_FALSE(QFile::exists(plot));
    EXPECT_EQ(CurrentJob->Count(), objects);
    settled();

    // The vectorizer's own plot of a picture, made without its window: the
    // traced square arrives marked through the import.
    QImage square(100, 100, QImage::Format_RGB32);
    square.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is saved.
    QPainter(&square).fillRect(QRect(20, 20, 60, 60), Qt::black);
    const QString png = root.filePath(QStringLiteral("square.png"));
    ASSERT_TRUE(square.save(png));
    const QString real = QDir(QStringLiteral(LUDEX_PROGRAM_DIR)).filePath(QStringLiteral("vector/ludex-vectorize"));
    ASSERT_TRUE(QFileInfo(real).isExecutable()) << real.toStdString();
    // The script hands over to the real vectorizer with fixed arguments and sends its plot to the
    // folder and name the command looks for.
    WriteStandIn(programDir, "exec '" + real.toUtf8() + "' --trace '" + png.toUtf8()
                                 + "' --threshold 128 --out \"$out/BRAKMEL.PLT\"\n");
    notifier.clear();
    form->RunCommand(QStringLiteral("Vectorize"));
    EXPECT_EQ(notifier.count(), 0u) << notifier.last().text.toStdString();
    // Must hold before the last object is examined; otherwise that could be one that was there
    // before the import.
    ASSERT_GT(CurrentJob->Count(), objects);
    const TBMObject &last = CurrentJob->Items(CurrentJob->Count() - 1);
    EXPECT_TRUE(last.Marked);
    // 60 pixels at 96 dpi: 15.9 mm.
    EXPECT_NEAR((last.XR - last.XL) / 100.0, 60 * 25.4 / 96, 0.3);
    EXPECT_NEAR((last.YR - last.YL) / 100.0, 60 * 25.4 / 96, 0.3);
    settled();

    // A plot the import cannot read: its message, nothing added.
    WriteStandIn(programDir, "printf 'IN;PU10-20,5;' > \"$out/BRAKMEL.PLT\"\n");
    // Counted anew because the traced square has been added since the first count.
    const int before = CurrentJob->Count();
    notifier.clear();
    form->RunCommand(QStringLiteral("Vectorize"));
    EXPECT_EQ(notifier.count(), 1u) << "the import's error is shown";
    EXPECT_EQ(CurrentJob->Count(), before);
    settled();
}

} // namespace
