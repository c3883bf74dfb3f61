// The main window's import command and the paste of a metafile.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>

#include <cstring>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "import/import_filter_dialog.h"
#include "import/import_options_dialog.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/internal_clipboard.h"
#include "model/program_state.h"
#include "settings/configuration_dialog.h"
#include "shell_fixture.h"
#include "support/logo_font_writer.h"
#include "support/hostile_files.h"

using namespace lx;
using lx::test::ShellTest;
using lx::test::ShippedStartTest;

namespace {

// A placeable metafile of 1440 units per inch holding one polyline and one
// rectangle.
QByteArray SmallMetafile()
{
    QByteArray d;
    // Metafiles store their words low byte first, so 0x0325 has to go out as 25 03. Both helpers
    // split by shifting, which keeps the bytes the same whatever the byte order of the machine
    // running the test.
    const auto w16 = [&d](int v) {
        d.append(char(v & 0xFF));
        d.append(char((v >> 8) & 0xFF));
    };
    const auto w32 = [&](int v) {
        w16(v & 0xFFFF);
        w16((v >> 16) & 0xFFFF);
    };
    // The placeable header: the key 0x9AC6CDD7 with its low word first, a handle, then the box as
    // left, top, right and bottom, and the units per inch. The box is 2880 by 1440 units, thus 2
    // by 1 inch.
    w16(0xCDD7), w16(0x9AC6), w16(0), w16(0), w16(0), w16(2880), w16(1440), w16(1440), w32(0), w16(0);
    w16(1), w16(9), w16(0x300), w32(0), w16(0), w32(9), w16(0); // standard header
    // A record's size counts 16-bit words and includes the size field itself: two for the size,
    // one for the function, one for the point count and four for the points make 8. The line runs
    // from (0,0) to (1440,720), so it supplies the left and top edges of the drawing.
    w32(8), w16(0x0325), w16(2), w16(0), w16(0), w16(1440), w16(720); // polyline
    // The rectangle ends at (2880,1440), so it supplies the right and bottom edges. Line and
    // rectangle together fill the box of the header exactly, and the bounds expected after a paste
    // can be worked out from the box.
    w32(7), w16(0x041B), w16(1440), w16(2880), w16(720), w16(1440);    // rectangle (b, r, t, l)
    w32(3), w16(0);
    return d;
}

TEST_F(ShellTest, PastedMetafileBecomesVectorsAtThePlateMargin)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // Two different margins, neither of them zero, so that a paste at the origin or one with x and
    // y exchanged fails the checks on Left and Top.
    CurrentJob->Plate().UXL = 1000;
    CurrentJob->Plate().UYL = 500;
    const int before = CurrentJob->Count();
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-openoffice-wmf;windows_formatname=\"Image WMF\""), SmallMetafile());
    // The clipboard takes ownership of the mime object, which is why the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(mime);
    form->RunCommand(QStringLiteral("Paste"));
    // The polyline, the rectangle and their group.
    ASSERT_EQ(CurrentJob->Count(), before + 3);
    int lines = 0, rects = 0;
    for (int i = before; i < CurrentJob->Count(); ++i) {
        // The comparison adds 0 or 1. Starting at the old count leaves out what the job held
        // before, and the group that comes with the paste is of neither kind.
        lines += CurrentJob->Items(i).Kind == ObjectKind::Polyline;
        rects += CurrentJob->Items(i).Kind == ObjectKind::Rectangle;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(rects, 1);
    // Nothing is marked by hand here: the bounds are those of the selection that the paste leaves
    // behind.
    ObjectSelection->RecalcBounds();
    EXPECT_EQ(ObjectSelection->Left, 1000);
    EXPECT_EQ(ObjectSelection->Top, 500);
    // Job coordinates are hundredths of a millimetre: 2880 units at 1440 per inch are 2 inches,
    // 50.8 mm, thus 5080.
    EXPECT_EQ(ObjectSelection->Right, 1000 + 5080);
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(ShellTest, PastedEnhancedMetafileIsRefusedWithAPlainMessageAndAWindowsOnePlacesVectors)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // A rectangle, marked and copied: the internal clipboard holds it.
    auto box = std::make_unique<TBMObject>();
    // The U fields get the same corners as the plain ones, and Width and Height must agree with
    // them: 3000 - 1000 = 2000 and 2000 - 1000 = 1000.
    box->Kind = ObjectKind::Rectangle;
    box->XL = box->UXL = 1000;
    box->YL = box->UYL = 1000;
    box->XR = box->UXR = 3000;
    box->YR = box->UYR = 2000;
    box->Width = 2000;
    box->Height = 1000;
    CurrentJob->AddObject(std::move(box));
    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkAll();
    form->RunCommand(QStringLiteral("Copy"));
    // One object and no more: the plate, which is also in the job, does not get onto the clipboard
    // with MarkAll and Copy.
    ASSERT_EQ(InternalClipboard->Count(), 1);
    // Puts kind, edges and mark of all objects and the job's Saved flag into one string. A single
    // comparison then shows an added or moved object, a changed selection or a job that became
    // modified.
    const auto state = [] {
        QStringList objects;
        for (int i = 0; i < CurrentJob->Count(); ++i) {
            const TBMObject &o = CurrentJob->Items(i);
            objects << QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(int(o.Kind)).arg(o.XL).arg(o.YL).arg(o.XR).arg(o.YR).arg(int(o.Marked));
        }
        return objects.join(QLatin1Char('|')) + QStringLiteral(" saved %1").arg(int(CurrentJob->Saved));
    };
    const QString before = state();

    struct Case {
        const char *format;
        QByteArray bytes;
    };
    // The two cases differ in the format name alone. Their 64 bytes of 0x01 are no readable
    // picture, so the answer has to be the message and not a drawing.
    const Case refused[] = {
        {"image/x-emf", QByteArray(64, '\x01')},
        {"application/x-qt-windows-mime;value=\"Enhanced Metafile\"", QByteArray(64, '\x01')},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.format);
        auto *mime = new QMimeData;
        mime->setData(QString::fromLatin1(c.format), c.bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
        // Emptied for each case, so that the one message counted below belongs to this paste.
        notifier.clear();
        form->RunCommand(QStringLiteral("Paste"));
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().text, Text(89820));
        // The internal clipboard still holds the rectangle. A paste that fell back on it after the
        // refusal would add an object and change this string.
        EXPECT_EQ(state(), before);
        EXPECT_EQ(InternalClipboard->Count(), 1);
    }

    // A Windows metafile: its polyline, rectangle and their group.
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/x-wmf"), SmallMetafile());
    QGuiApplication::clipboard()->setMimeData(mime);
    notifier.clear();
    const int count = CurrentJob->Count();
    form->RunCommand(QStringLiteral("Paste"));
    EXPECT_EQ(notifier.count(), 0u);
    ASSERT_EQ(CurrentJob->Count(), count + 3);
    // The polyline tells where the objects came from: the internal clipboard has just a rectangle
    // to offer, so a line can come from the metafile alone.
    int lines = 0;
    for (int i = count; i < CurrentJob->Count(); ++i)
        lines += CurrentJob->Items(i).Kind == ObjectKind::Polyline;
    EXPECT_EQ(lines, 1);
}

TEST_F(ShellTest, ImportCommandSendsPlotsToTheDialogAndDrawingsToTheirImports)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString plot = QDir(root.path()).filePath(QStringLiteral("teil.plt"));
    Write(plot, "IN;PU0,0;PD1000,0,1000,1000;");
    const int before = CurrentJob->Count();
    // The answers to the file dialog and to the import dialog have to be in place before
    // RunCommand, because the command does not return until its modal dialogs are closed.
    fileDialogs.choose(plot);
    bool shown = false;
    lx::test::OnModal<TImportFilterDialog>([&shown](TImportFilterDialog *dialog) {
        shown = true;
        dialog->EditPositionX->setText(QStringLiteral("10"));
        dialog->OKButton->click();
    });
    form->RunCommand(QStringLiteral("Import"));
    EXPECT_TRUE(shown);
    EXPECT_GT(CurrentJob->Count(), before);
    ObjectSelection->RecalcBounds();
    // The position typed into the dialog is in millimetres: 10 becomes 1000 hundredths.
    EXPECT_EQ(ObjectSelection->Left, 1000);
    if (const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR"); !shots.isEmpty()) {
        form->show();
        QTest::qWait(200);
        form->grab().save(shots + QStringLiteral("/import_main_window.png"));
    }

    // A drawing goes to the DXF import: one group more, no message.
    notifier.clear();
    const QString drawing = QDir(root.path()).filePath(QStringLiteral("plan.dxf"));
    // One line from (1,-2) to (11,-2) in an ENTITIES section, with no header section at all.
    Write(drawing, "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n1.0\n 20\n-2.0\n 11\n11.0\n 21\n-2.0\n"
                   "  0\nENDSEC\n  0\nEOF\n");
    const int count = CurrentJob->Count();
    fileDialogs.choose(drawing);
    form->RunCommand(QStringLiteral("Import"));
    // last() is asked for its text only when there is a message, since without one there would be
    // nothing to read.
    EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
    EXPECT_EQ(CurrentJob->Count(), count + 2); // the line and its group
    // One that is missing says so and adds nothing.
    fileDialogs.choose(QDir(root.path()).filePath(QStringLiteral("fehlt.dxf")));
    form->RunCommand(QStringLiteral("Import"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("fehlt.dxf")));
    EXPECT_EQ(CurrentJob->Count(), count + 2);

    // An EPS goes to its import (through Ghostscript): one that is missing says so.
    notifier.clear();
    fileDialogs.choose(QDir(root.path()).filePath(QStringLiteral("bild.EPS")));
    form->RunCommand(QStringLiteral("Import"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("bild.EPS")));
    EXPECT_EQ(CurrentJob->Count(), count + 2);
    // One that draws goes in as a group.
    const QString eps = QDir(root.path()).filePath(QStringLiteral("linie.eps"));
    Write(eps, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\nnewpath 10 10 moveto 90 10 lineto stroke\n");
    notifier.clear();
    fileDialogs.choose(eps);
    form->RunCommand(QStringLiteral("Import"));
    EXPECT_EQ(notifier.count(), 0u);
    // Two of the four came with the DXF drawing. The other two are the single stroke of this EPS
    // and its group.
    EXPECT_EQ(CurrentJob->Count(), count + 4);
    if (const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR"); !shots.isEmpty()) {
        form->show();
        QTest::qWait(200);
        form->grab().save(shots + QStringLiteral("/import_drawings.png"));
    }
}

TEST_F(ShellTest, EngravingDataCommandAsksTheImportOptionsThenReadsTheFile)
{
    UseShippedProgramFolder();
    // An ASSERT inside a helper ends just the helper, not the test. This check stops here if the
    // program folder could not be set up.
    ASSERT_FALSE(HasFatalFailure());
    auto form = Start();
    ASSERT_TRUE(form);
    const QString data = QDir(root.path()).filePath(QStringLiteral("schild.plt"));
    // The pen starts at (1000,1000) and the pairs after it are relative steps: 2000,0 leads to x
    // 3000 and 0,2000 leaves x there. After c2 the step -2000,0 goes back to x 1000, so the second
    // object spans 1000 to 3000. The closing \x03 is the ETX that ends the data.
    Write(data, ":P200,50,1500,100,1500,M1000,1000,2000,0,0,2000,c2,-2000,0,\x03");
    const int before = CurrentJob->Count();

    // Cancel in the options: nothing is read.
    fileDialogs.choose(data);
    lx::test::OnModal<TImportFilterDlg>([](TImportFilterDlg *dialog) { dialog->CancelButton->click(); });
    form->RunCommand(QStringLiteral("ImportEngravingData"));
    EXPECT_EQ(CurrentJob->Count(), before);
    EXPECT_EQ(fileDialogs.last().Filter, Text(1600));

    // OK with tool 2 as cut-out: two objects, the second a cut-out.
    fileDialogs.choose(data);
    QString machine;
    lx::test::OnModal<TImportFilterDlg>([&machine](TImportFilterDlg *dialog) {
        machine = dialog->MachineComboBox->currentText();
        // The boxes count from zero, so index 1 belongs to tool 2. Its entry 1 must give the
        // second object EngraveMode 3, while the first tool is left alone and keeps mode 1.
        dialog->ToolModeComboBoxes[1]->setCurrentIndex(1);
        dialog->OKButton->click();
    });
    form->RunCommand(QStringLiteral("ImportEngravingData"));
    EXPECT_EQ(machine, QStringLiteral("Ludex LX Engraver >1"));
    EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
    ASSERT_EQ(CurrentJob->Count(), before + 2);
    EXPECT_EQ(CurrentJob->Items(before).EngraveMode, 1);
    EXPECT_EQ(CurrentJob->Items(before + 1).EngraveMode, 3);
    EXPECT_EQ(CurrentJob->Items(before + 1).XL, 1000);
    EXPECT_EQ(CurrentJob->Items(before + 1).XR, 3000);
    if (const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR"); !shots.isEmpty()) {
        form->show();
        QTest::qWait(200);
        form->grab().save(shots + QStringLiteral("/engraving_data_main_window.png"));
    }

    // A file without ETX: the message names it, nothing is added.
    const QString cut = QDir(root.path()).filePath(QStringLiteral("abgebrochen.plt"));
    // The start point and one whole step stand before the break, so there would be something to
    // draw. The count below shows that a partial reading does not reach the job.
    Write(cut, ":M1000,1000,2000,0,");
    fileDialogs.choose(cut);
    lx::test::OnModal<TImportFilterDlg>([](TImportFilterDlg *dialog) { dialog->OKButton->click(); });
    form->RunCommand(QStringLiteral("ImportEngravingData"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("abgebrochen.plt")));
    EXPECT_EQ(CurrentJob->Count(), before + 2);
}

// A pipe, a link to /dev/zero and a sparse file of 64 GB named as a
// metafile or a picture: the Import command refuses each at once with a
// message naming it, opens no dialog and leaves the job as it was.
TEST_F(ShellTest, ImportCommandRefusesPipesDevicesAndHugeFilesAtOnce)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // The marks are left out here, unlike in the paste test: kinds, edges, order and the Saved
    // flag are what must stay.
    const auto state = [] {
        QStringList objects;
        for (int i = 0; i < CurrentJob->Count(); ++i) {
            const TBMObject &o = CurrentJob->Items(i);
            objects << QStringLiteral("%1 %2 %3 %4 %5").arg(int(o.Kind)).arg(o.XL).arg(o.YL).arg(o.XR).arg(o.YR);
        }
        return objects.join(QLatin1Char('|')) + QStringLiteral(" saved %1").arg(int(CurrentJob->Saved));
    };
    const QString before = state();
    std::vector<lx::test::RefusedFileKind> files;
    for (const char *suffix : {"wmf", "bmp", "jpg"}) {
        const auto made = lx::test::MakeRefusedFiles(root.path(), QStringLiteral("bild"), QLatin1String(suffix));
        files.insert(files.end(), made.begin(), made.end());
    }
    std::vector<QString> fifos;
    for (const auto &f : files)
        if (QLatin1String(f.Kind) == QLatin1String("pipe"))
            fifos.push_back(f.Path);
    // Opening a pipe for reading waits until a writer opens it, so a command that tried would
    // block the whole test. The object gets the paths of all pipes and stays in place for the
    // entire loop.
    lx::test::FifoWatchdog unblocker(fifos);
    // A dialog that opens all the same is cancelled and counted.
    int dialogs = 0;
    // A modal dialog runs its own event loop, in which this timer still fires. Without it a dialog
    // opened by mistake would hold RunCommand for good instead of giving a failed check.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
        if (auto *d = qobject_cast<TImportFilterDialog *>(QApplication::activeModalWidget())) {
            ++dialogs;
            d->CancelButton->click();
        }
    });
    closer.start(20);
    for (const auto &f : files) {
        const QString name = QFileInfo(f.Path).fileName();
        SCOPED_TRACE(name.toStdString());
        notifier.clear();
        fileDialogs.choose(f.Path);
        const lx::test::HangGuard hang(f.Path.toStdString());
        QElapsedTimer clock;
        // Started right before the command, so that preparing the files and the guards does not
        // count towards the limit.
        clock.start();
        form->RunCommand(QStringLiteral("Import"));
        EXPECT_LT(clock.elapsed(), lx::test::kAtOnceMs);
        EXPECT_EQ(notifier.count(), 1u);
        // The message for a sparse file takes a second argument. Passing both to one arg call
        // fills them in a single pass, so a percent sign in the name could not be taken for a
        // placeholder.
        const QString expected = QLatin1String(f.Kind) == QLatin1String("sparse")
                                     ? Text(99871).arg(name, QStringLiteral("288"))
                                     : Text(99870).arg(name);
        // The check on the count above does not end the test, so last() needs this guard. The
        // remaining files are still tried after a failure.
        if (notifier.count() > 0)
            EXPECT_EQ(notifier.last().text, expected);
        // The counter is not reset between files: a dialog that opened for one file also fails
        // this check for those after it.
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(state(), before);
    }
}

// A logo font through the Import command and the Import dialog, from the
// shipped settings seed, in German and in English: each import adds the
// font's drawn runs as one group at the chosen position, and they show.
class LogoFontImport : public ShippedStartTest {
protected:
    // Clears the selection before the picture is taken, so that selection handles do not count as
    // changed pixels. Bounds of the selection must therefore be read before this is called.
    static QImage Surface(TForm1 &form)
    {
        ObjectSelection->UnmarkAll();
        return SurfaceImage(form);
    }
};

TEST_F(LogoFontImport, FontIsMeasuredThenPlacedAsOneGroupThatShows)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    const QString font = QDir(root.path()).filePath(QStringLiteral("LOGO.FT9"));
    Write(font, lx::test::Ft9File("LOGO", lx::test::SampleLogo()));
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    // The first font stays in the job, so the second goes 30 mm lower, at 50 instead of 20. With a
    // height of 12.7 mm the two do not overlap, and the second one's pixels still show as changes.
    int y = 20;
    for (const auto &[language, name] : {std::pair{1, "de"}, std::pair{0, "en"}}) {
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
        QCoreApplication::processEvents();
        // Taken after the language switch and with the earlier font already drawn, so that the
        // difference is down to this import.
        const QImage before = Surface(*form);
        const int count = CurrentJob->Count();
        notifier.clear();
        fileDialogs.choose(font);
        QString width;
        lx::test::OnModal<TImportFilterDialog>([&, name = QString::fromLatin1(name)](TImportFilterDialog *dialog) {
            width = dialog->EditBreiteGr->text();
            dialog->EditPositionX->setText(QStringLiteral("20"));
            dialog->EditPositionY->setText(QString::number(y));
            if (!shots.isEmpty())
                dialog->grab().save(QDir(shots).filePath(QStringLiteral("logo-font-dialog-%1.png").arg(name)));
            dialog->OKButton->click();
        });
        form->RunCommand(QStringLiteral("Import"));
        EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
        // 2100 by 500 thousandths of an inch, measured on opening.
        EXPECT_EQ(width.toStdString(), "53.34") << name;
        // "^", the two runs of "A", "L", "O", "^" and their group.
        ASSERT_EQ(CurrentJob->Count(), count + 7) << name;
        // Has to come before the second Surface call, which unmarks the imported group.
        ObjectSelection->RecalcBounds();
        EXPECT_NEAR(ObjectSelection->Left, 2000, 30) << name;
        EXPECT_NEAR(ObjectSelection->Top, y * 100, 30) << name;
        EXPECT_NEAR(ObjectSelection->Right - ObjectSelection->Left, 5334, 60) << name;
        const QImage after = Surface(*form);
        int changed = 0;
        for (int py = 0; py < after.height(); ++py)
            for (int px = 0; px < after.width(); ++px)
                changed += after.pixel(px, py) != before.pixel(px, py);
        // The threshold keeps a few stray pixels from passing as a visible font.
        EXPECT_GT(changed, 300) << name;
        if (!shots.isEmpty())
            form->grab().save(QDir(shots).filePath(QStringLiteral("logo-font-main-window-%1.png").arg(name)));
        y += 30;
    }
}

// A drawing saved by ezdxf has no extent in its header ($EXTMIN unset):
// its own lower-left corner lands on the plate's, wherever it was drawn,
// and it shows there.
class DrawingImport : public LogoFontImport {};

TEST_F(DrawingImport, DrawingWithoutAnExtentLandsOnThePlate)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    const QString drawing = QDir(root.path()).filePath(QStringLiteral("plan.dxf"));
    QProcess ezdxf;
    // The arguments go to Python without a shell, so the path needs no quoting; with -c it arrives
    // as sys.argv[1]. The circle reaches from 520 to 540 and from 805 to 825, inside the 60 by 30
    // rectangle, and does not widen the extent.
    ezdxf.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, ezdxf\n"
                                "d = ezdxf.new('R2000'); m = d.modelspace()\n"
                                "m.add_lwpolyline([(500, 800), (560, 800), (560, 830), (500, 830)], close=True)\n"
                                "m.add_circle((530, 815), 10)\n"
                                "d.saveas(sys.argv[1])\n"),
                 drawing});
    ASSERT_TRUE(ezdxf.waitForFinished(60000));
    ASSERT_EQ(ezdxf.exitCode(), 0) << ezdxf.readAllStandardError().toStdString();
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    for (const auto &[language, name] : {std::pair{1, "de"}, std::pair{0, "en"}}) {
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
        QCoreApplication::processEvents();
        // Removes the drawing of the first language; the plate stays. Otherwise the second import
        // would land exactly on the first and hardly a pixel would change.
        if (CurrentJob->Count() > 1) {
            ObjectSelection->MarkAll();
            ObjectSelection->DeleteMarked();
        }
        const QImage before = Surface(*form);
        notifier.clear();
        fileDialogs.choose(drawing);
        form->RunCommand(QStringLiteral("Import"));
        EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
        const TBMObject &plate = CurrentJob->Plate();
        ObjectSelection->RecalcBounds();
        // 60 by 30 mm, its lower-left corner on the plate's.
        EXPECT_EQ(ObjectSelection->Left, 0) << name;
        // Job y grows downwards while DXF y grows upwards, so the lower edge lies at the plate's
        // height and the upper edge 30 mm, or 3000, less. The drawn position (500,800) must not
        // show in any of the four edges.
        EXPECT_EQ(ObjectSelection->Bottom, plate.Height) << name;
        EXPECT_EQ(ObjectSelection->Right, 6000) << name;
        EXPECT_EQ(ObjectSelection->Top, plate.Height - 3000) << name;
        const QImage after = Surface(*form);
        int changed = 0;
        for (int py = 0; py < after.height(); ++py)
            for (int px = 0; px < after.width(); ++px)
                changed += after.pixel(px, py) != before.pixel(px, py);
        EXPECT_GT(changed, 300) << name;
        if (!shots.isEmpty())
            form->grab().save(QDir(shots).filePath(QStringLiteral("dxf-on-plate-%1.png").arg(name)));
    }
}

} // namespace
