// A new user's job from the shipped settings, in German and in English:
// texts, a variable text and a barcode made with the tools, a drawing and a
// picture brought in with the import command, a costing, an Auto-Job script
// written for it and run from the menu, and the job saved, the program
// closed and started again, the job opened: every object back and the same
// page printed as before.
#include <QAbstractButton>
#include <QAction>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

#include "autojob/auto_job_process.h"
#include "autojob/auto_job_process_dialog.h"
#include "autojob/auto_job_thread.h"
#include "shell/later_services.h"
#include "autojob/job_editor_dialog.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "files/job_file.h"
#include "import/import_filter_dialog.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "pdf/pdf_renderer.h"
#include "platform/message_texts.h"
#include "platform/printer_service.h"
#include "printers/full_screen_preview_window.h"
#include "production/calc_memo_dialog.h"
#include "render/screen_factors.h"
#include "plate_tool_steps.h"
#include "settings/program_option.h"
#include "shell_fixture.h"
#include "texts/text_entry_dialog.h"
#include "texts/variable_text_dialog.h"
#include "support/queued_events.h"

namespace lx::test {
namespace {

// Takes one job through making, costing, saving, printing, an Auto-Job run and a second start of
// the program, once in German and once in English. The object list and the first printed page,
// taken right after saving, are the references that the Auto-Job page and the reopened job are
// compared with. Pages reach the test as PDF files that are rendered to images, on which Dark
// looks for ink and Differing compares. This resolution is used both for rendering and for OnPage,
// which finds an object's place on the image, so the two must keep the same value.
constexpr double dpi = 150;

// The area is cut to the image first, so an object reaching over the page edge reads no pixel
// outside it; an area wholly outside gives 0.
int Dark(const QImage &image, const QRect &area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

// Pixels that differ by more than a shade between two pictures of one size.
int Differing(const QImage &a, const QImage &b)
{
    // Pictures of unequal size cannot be compared point by point; the result is then one more than
    // if every pixel of the first had differed.
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40;
    return n;
}

// What a user sees of each object: kind, place, texts, font and picture.
QStringList Objects()
{
    QStringList objects;
    // Index 0 is the plate, which is not one of the objects the user made.
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = CurrentJob->Items(i);
        // A header placed at 500,500 to 4500,2000 reads as its kind followed by 500,500-4500,2000,
        // then its lines joined by slashes, font, name and picture size. The name is listed for
        // headers alone, so a changed name on another kind does not count as a difference. An
        // object without a picture gives 0x0.
        objects << QStringLiteral("%1 %2,%3-%4,%5 %6 font %7 %8 picture %9x%10")
                       .arg(int(o.Kind))
                       .arg(o.XL)
                       .arg(o.YL)
                       .arg(o.XR)
                       .arg(o.YR)
                       .arg(o.Lines.join(u'/'))
                       .arg(o.FontType)
                       .arg(o.Kind == ObjectKind::DataHeader ? o.Name : QString())
                       .arg(o.Bitmap.width())
                       .arg(o.Bitmap.height());
    }
    return objects;
}

class NewUserRoadReopened : public ShippedStartTest, public ::testing::WithParamInterface<bool> {
protected:
    bool german = false;
    QString shots;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        // A failed assertion in the base leaves only the base's own SetUp, so it has to be asked
        // for here before going on.
        ASSERT_FALSE(HasFatalFailure());
        german = GetParam();
        // The PDF printer is the only one offered and also the default, and is set before the
        // program is launched, so printing ends in a file the test can read.
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
        shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!shots.isEmpty())
            QDir().mkpath(shots);
    }

    // The English run starts with no user settings at all. The German run first writes the shipped
    // settings with the language line added at the end, which must happen before Launch because
    // the settings are read at the start.
    std::unique_ptr<TForm1> FirstStart()
    {
        EXPECT_FALSE(QFile::exists(UserSettingsFile()));
        if (german) {
            QFile seed(QDir(programDir).filePath(QStringLiteral("Default/Settings/Ludex.ini")));
            EXPECT_TRUE(seed.open(QIODevice::ReadOnly));
            Write(UserSettingsFile(), seed.readAll() + "\r\n[PROGRAM]\r\nLANGUAGE=2\r\n");
        }
        return Shown(Launch());
    }

    // Takes the form over and hands it back, a null one included, so that the caller can assert on
    // it. The fixed size and the handled events settle the layout before anything is dragged or
    // grabbed.
    static std::unique_ptr<TForm1> Shown(std::unique_ptr<TForm1> form)
    {
        if (form) {
            form->resize(1200, 900);
            QCoreApplication::processEvents();
        }
        return form;
    }

    QString Lang() const { return german ? QStringLiteral("de") : QStringLiteral("en"); }

    // Does nothing unless a picture folder is set. The name 1-surface gives road-1-surface-en.png
    // in the English run.
    void Shot(const QImage &image, const QString &name) const
    {
        if (!shots.isEmpty())
            image.save(QDir(shots).filePath(QStringLiteral("road-%1-%2.png").arg(name, Lang())));
    }

    QString DataDir() const { return QDir(root.path()).filePath(QStringLiteral("data")); }

    // Searches the data folder with its subfolders, so the test need not know where the output is
    // filed. The list is sorted because a directory walk promises no order.
    QStringList Pdfs() const
    {
        QStringList pdfs;
        QDirIterator it(DataDir(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            pdfs << it.next();
        std::sort(pdfs.begin(), pdfs.end());
        return pdfs;
    }

    // Called before a print, so that the single PDF found afterwards can only come from that
    // print. The list is complete before the first file goes, so deleting does not disturb the
    // directory walk.
    void RemovePdfs() const
    {
        for (const QString &pdf : Pdfs())
            QFile::remove(pdf);
    }

    // The dash makes pdftotext write to standard output. Runs of spaces and line breaks are
    // reduced to one space, so only the words count. A tool that cannot start or takes over a
    // minute gives the text in brackets, not an empty page text.
    static QString PdfText(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (!p.waitForFinished(60000))
            return QStringLiteral("(pdftotext did not finish)");
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }

    // Left empty, with a null page, when a print did not give exactly one PDF.
    struct Printed {
        QString text;
        QImage page;
    };

    // The job on the PDF printer, as the print panel's button prints it.
    Printed Print(TForm1 &form, const QString &name)
    {
        RemovePdfs();
        auto *device = qobject_cast<QAbstractButton *>(form.Component(QStringLiteral("LabelprinterButton")));
        EXPECT_TRUE(device);
        if (device)
            device->click();
        // The printer is named after the device button is pressed, so it holds whatever the press
        // has chosen.
        CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
        notifier.clear();
        form.RunCommand(QStringLiteral("Print"));
        const QStringList pdfs = Pdfs();
        EXPECT_EQ(pdfs.size(), 1) << pdfs.join(u' ').toStdString();
        if (pdfs.size() != 1)
            return {};
        Printed p{PdfText(pdfs.first()), RenderPdfPage(pdfs.first(), 1, dpi)};
        Shot(p.page, name);
        return p;
    }

    // Where an object lies on a page of one plate.
    static QRect OnPage(const TBMObject &o)
    {
        const TPrinterLayout &l = CurrentJob->PrinterLayout;
        // Model units are hundredths of a millimetre: 2540 is one inch and gives 150 pixels, while
        // 500 gives 29.5, cut to 29. Callers that look for ink widen the rectangle by two pixels
        // to make up for this cutting.
        const auto px = [](std::int32_t model) { return int(model / 100.0 / 25.4 * dpi); };
        return QRect(QPoint(px(o.XL + l.BorderLeft), px(o.YL + l.BorderTop)),
                     QPoint(px(o.XR + l.BorderLeft), px(o.YR + l.BorderTop)));
    }

    // The full-screen preview as the toolbar's Preview shows it; closed again.
    QImage FullScreenPreview(TForm1 &form, const QString &name)
    {
        form.RunCommand(QStringLiteral("Preview"));
        auto *preview = form.findChild<TFullScreenPreview *>(QStringLiteral("FullScreenPreview"));
        EXPECT_TRUE(preview && preview->isVisible());
        if (!preview)
            return {};
        // The window is up before its picture is ready. Grabbing it without this wait and without
        // running the queued events could catch an empty window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->Picture().isNull(); }, test::kWaitMs));
        EXPECT_TRUE(test::RunQueuedEvents());
        const QImage shown = preview->grab().toImage();
        Shot(shown, name);
        preview->CloseButton->click();
        return shown;
    }

    // The plate's middle in the preview is not black.
    static void ExpectPlateShows(const QImage &preview, const char *when)
    {
        ASSERT_FALSE(preview.isNull()) << when;
        int dark = 0, all = 0;
        // Only the middle third in each direction is sampled, every fourth pixel, which leaves out
        // the surroundings of the plate. Texts and bars may be dark there, so the limit is half of
        // the samples.
        for (int y = preview.height() / 3; y < preview.height() * 2 / 3; y += 4)
            for (int x = preview.width() / 3; x < preview.width() * 2 / 3; x += 4, ++all)
                dark += qGray(preview.pixel(x, y)) < 40;
        EXPECT_LT(dark, all / 2) << when << ": the preview shows a black plate";
    }
};

// A drawing with a rectangle, a circle, an open polyline and a text, saved
// by ezdxf as a drawing program writes it.
void WriteDrawing(const QString &path)
{
    // The closed outline measures 60 x 30 mm, the circle has a radius of 10, and each leg of the
    // open polyline is 25 long (15 across, 20 up). The costing below counts on these lengths. A
    // missing Python or ezdxf fails the assertions after the run, and callers have to check for
    // that because an assertion leaves only this function.
    QProcess ezdxf;
    ezdxf.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, ezdxf\n"
                                "d = ezdxf.new('R2000'); m = d.modelspace()\n"
                                "m.add_lwpolyline([(0, 0), (60, 0), (60, 30), (0, 30)], close=True)\n"
                                "m.add_circle((30, 15), 10)\n"
                                "m.add_lwpolyline([(5, 5), (20, 25), (35, 5)])\n"
                                "m.add_text('DXF', dxfattribs={'height': 5, 'insert': (42, 3)})\n"
                                "d.saveas(sys.argv[1])\n"),
                 path});
    ASSERT_TRUE(ezdxf.waitForFinished(60000));
    ASSERT_EQ(ezdxf.exitCode(), 0) << ezdxf.readAllStandardError().toStdString();
}

// A photo of 60 x 30 pixels: a black bar on white.
void WritePicture(const QString &path)
{
    // The bar leaves a white margin of 5 pixels on all four sides. The painter is ended before
    // saving so that it has let go of the image.
    QImage picture(60, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.fillRect(5, 5, 50, 20, Qt::black);
    p.end();
    ASSERT_TRUE(picture.save(path, "JPG", 95));
}

TEST_P(NewUserRoadReopened, TheJobIsMadeCostedRunAsAutoJobSavedAndReopenedUnchanged)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    // The reference points into the job of this first start, so it is used only up to the costing,
    // well before the program is closed.
    TBMObject &plate = CurrentJob->Plate();
    ASSERT_EQ(plate.Width, 10000) << "the shipped plate";
    ASSERT_EQ(plate.Height, 10000);

    // Texts and a barcode with the tools.
    TextToolOnPlate(*form, QRect(QPoint(500, 500), QPoint(4500, 2000)), QStringLiteral("Ludex 44"), {});
    // The three boxes made with the tools do not overlap, and they end above 70 mm, where the 30
    // mm high drawing on the 100 mm plate will begin. Ink found in one place therefore belongs to
    // one object.
    VariableTextToolOnPlate(*form, QRect(QPoint(500, 2500), QPoint(4500, 4000)), QStringLiteral("HELLO"));
    TextToolOnPlate(*form, QRect(QPoint(5000, 500), QPoint(9500, 3500)), QStringLiteral("LUDEX44"), [](TTexteingabe &d) {
        d.BCButton->click();
        d.Entry().TemplateObject().Symbology = 11;
    });
    // A text is a header followed by objects for its characters, so headers are counted and not
    // objects.
    std::vector<std::int32_t> groups;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
            groups.push_back(CurrentJob->Items(i).Group);
    ASSERT_EQ(groups.size(), 3u) << "engraving text, variable text, barcode";

    // The drawing through the import command: on the plate's lower-left corner.
    const QString drawing = QDir(root.path()).filePath(QStringLiteral("plan.dxf"));
    ASSERT_NO_FATAL_FAILURE(WriteDrawing(drawing));
    // Imported objects are added at the end of the job, so this count is the index of the first
    // new one.
    const int beforeDrawing = CurrentJob->Count();
    notifier.clear();
    // The file is chosen beforehand because the command opens its file dialog and goes on with the
    // answer before it returns.
    fileDialogs.choose(drawing);
    form->RunCommand(QStringLiteral("Import"));
    ASSERT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
    int rectangles = 0, circles = 0, lines = 0, others = 0;
    for (int i = beforeDrawing; i < CurrentJob->Count(); ++i) {
        // The closed outline may arrive as a rectangle or as a polyline, so only the sum of the
        // line kinds is checked later.
        const std::uint8_t kind = CurrentJob->Items(i).Kind;
        (kind == ObjectKind::Polyline    ? lines
         : kind == ObjectKind::Circle    ? circles
         : kind == ObjectKind::Rectangle ? rectangles
                                         : others)++;
    }
    EXPECT_GE(lines + rectangles + circles, 3) << "the rectangle, the circle and the open polyline";
    EXPECT_GE(others, 4) << "the text: its header and three characters";
    // The import leaves its objects selected, so the bounds of the selection are those of the
    // drawing. Y grows downwards: a bottom edge equal to the plate's height is the lower edge, and
    // 60 x 30 mm must come out as 6000 x 3000, give or take 0.6 mm.
    ObjectSelection->RecalcBounds();
    const QRect drawn(QPoint(ObjectSelection->Left, ObjectSelection->Top),
                      QPoint(ObjectSelection->Right, ObjectSelection->Bottom));
    EXPECT_EQ(drawn.left(), 0);
    EXPECT_EQ(drawn.bottom(), plate.Height);
    EXPECT_NEAR(drawn.width(), 6000, 60);
    EXPECT_NEAR(drawn.height(), 3000, 60);

    // The picture through the same command and its dialog, placed at 65, 45 mm.
    const QString photo = QDir(root.path()).filePath(QStringLiteral("foto.jpg"));
    ASSERT_NO_FATAL_FAILURE(WritePicture(photo));
    // Shows that the dialog really came up; without it, an import that skipped the question would
    // go unnoticed until the position is checked.
    bool asked = false;
    OnModal<TImportFilterDialog>([&asked](TImportFilterDialog *d) {
        asked = true;
        d->EditPositionX->setText(QStringLiteral("65"));
        d->EditPositionY->setText(QStringLiteral("45"));
        d->OKButton->click();
    });
    fileDialogs.choose(photo);
    form->RunCommand(QStringLiteral("Import"));
    ASSERT_TRUE(asked);
    ASSERT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
    const TBMObject *picture = nullptr;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::Picture)
            picture = &CurrentJob->Items(i);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->XL, 6500);
    EXPECT_EQ(picture->YL, 4500);
    EXPECT_EQ(picture->Bitmap.size(), QSize(60, 30));
    // Without a selection the picture of the surface shows no marks around the objects.
    ObjectSelection->UnmarkAll();
    Shot(SurfaceImage(*form), QStringLiteral("1-surface"));

    // Costed: the plate's size, every object counted, the drawing's lines
    // measured at least (rectangle 180 mm, circle 62.8 mm, polyline 50 mm).
    double engraved = -1;
    QString width, length, objects;
    OnModal<TCalcMemoDlg>([&](TCalcMemoDlg *w) {
        width = w->BMLabelWidthEdit->text();
        length = w->BMLabelLengthEdit->text();
        objects = w->CompleteNoOfObjectEdit->text();
        engraved = w->CompleteVecStdEdit->text().section(u' ', 0, 0).toDouble();
        Shot(w->grab().toImage(), QStringLiteral("2-costing"));
        w->close();
    });
    form->RunCommand(QStringLiteral("PrintStatistics"));
    EXPECT_EQ(width.toStdString(), QStringLiteral("%1 mm").arg(plate.Width / 100.0, 0, 'f', 2).toStdString());
    EXPECT_EQ(length.toStdString(), QStringLiteral("%1 mm").arg(plate.Height / 100.0, 0, 'f', 2).toStdString());
    EXPECT_GE(objects.toInt(), 6) << objects.toStdString();
    EXPECT_GT(engraved, 180 + 62.8 + 50) << "the drawing's lines";
    EXPECT_LT(engraved, 20000) << "no more than a few metres for this plate";

    // Saved under a name of its own, printed.
    const QString file = QDir(ProgramOptions->DirJobs).filePath(QStringLiteral("road.qxf"));
    fileDialogs.choose(file);
    form->Action(QStringLiteral("SaveAsJob"))->trigger();
    ASSERT_EQ(CurrentJob->FileName, file);
    ASSERT_EQ(CurrentJob->Saved, 1);
    // Taken after saving and before the rectangle added further down, so the reopened job is
    // compared with what went into the file.
    const QStringList made = Objects();
    // This place and the one of the drawing's text are kept as plain rectangles, because they are
    // needed again when the objects they come from are gone.
    QRect variableText;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).TextFlags.Has(0))
            variableText = OnPage(CurrentJob->Items(i));
    ASSERT_FALSE(variableText.isEmpty());
    QRect drawingText;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).Lines == QStringList{"DXF"})
            drawingText = OnPage(CurrentJob->Items(i)).adjusted(-2, -2, 2, 2);
    ASSERT_FALSE(drawingText.isEmpty()) << "the drawing's text";
    const Printed first = Print(*form, QStringLiteral("3-printed"));
    ASSERT_FALSE(first.page.isNull());
    // The text may be written into the PDF as characters or as drawn shapes, so either readable
    // words or enough ink will do.
    EXPECT_TRUE(first.text.contains(QStringLiteral("HELLO")) || Dark(first.page, OnPage(*LastTextHeader())) > 100);
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = CurrentJob->Items(i);
        if (o.Kind == ObjectKind::DataHeader || o.Kind == ObjectKind::Picture || o.Kind == ObjectKind::Circle) {
            EXPECT_GT(Dark(first.page, OnPage(o).adjusted(-2, -2, 2, 2)), 20)
                << "object " << i << " (kind " << int(o.Kind) << ") on the page";
        }
    }
    ExpectPlateShows(FullScreenPreview(*form, QStringLiteral("4-preview")), "before saving");

    // Automatik > Erstellen: the script names the job; saved into the
    // watched folder.
    const QString watched = ProgramOptions->DirAutoJob;
    ASSERT_FALSE(watched.isEmpty());
    // A new user's watched folder need not exist yet, and the script is about to be saved there.
    QDir().mkpath(watched);
    QString script;
    OnModal<TJobEditorDlg>([&](TJobEditorDlg *d) {
        // The script is read as the editor proposes it, before saving. The file name is chosen
        // ahead of the Save button because its file dialog opens during the click.
        script = d->AutoJobEditMemo->toPlainText();
        Shot(d->grab().toImage(), QStringLiteral("5-script-editor"));
        fileDialogs.choose(QDir(watched).filePath(QStringLiteral("road.lpj")));
        d->SaveButton->click();
        d->OkButton->click();
    });
    form->RunCommand(QStringLiteral("AutoJobEditor"));
    EXPECT_TRUE(script.contains(QStringLiteral("road.qxf"))) << script.toStdString();
    ASSERT_TRUE(QFileInfo::exists(QDir(watched).filePath(QStringLiteral("road.lpj"))));

    // A change the user has not saved, then Automatik > Ausführen: asked,
    // answered No, the change is kept as a recovery copy all the same and
    // the job on disk prints.
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    // The rectangle goes into the free lower right part of the plate, and the marking tool is put
    // back afterwards. It makes the job count as unsaved, which is what brings up the question.
    tools.ChooseTool(Tool::Rectangle, false);
    DragOnSurface(tools, OnSurface(7500, 7000), OnSurface(9500, 9000));
    tools.ChooseTool(Tool::Mark, false);
    ASSERT_EQ(CurrentJob->Saved, 0);
    const int withChange = CurrentJob->Count();
    RemovePdfs();
    notifier.clear();
    // The answer is laid ready beforehand, since the question comes up inside the command below.
    notifier.answer(MessageButton::No);
    // Started with its button; closed once the script is filed as printed.
    // The check returns at once: the window's preview paint lets timers in.
    const QDir printed(QDir(watched).filePath(QStringLiteral("Printed")));
    QStringList status;
    QTimer closer;
    int waited = 0;
    // The command does not return while its window is open, so this timer works the window from
    // inside. The first tick that finds it presses Start, and later ticks wait for a file in the
    // Printed folder. After 3000 ticks of 10 ms, about 30 seconds, the window is closed anyway, so
    // a stuck run ends in a failed check and not in a hang.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<TAutoJobProcessDlg *>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (waited++ == 0) {
            d->ProcessStartStopButton->click();
            return;
        }
        if (printed.entryList(QDir::Files).isEmpty() && waited < 3000)
            return;
        // Stopped before the grab, whose painting could let another tick in and run this part
        // twice.
        closer.stop();
        status = AutoJobProcess->StatusLines();
        Shot(d->grab().toImage(), QStringLiteral("6-autojob"));
        d->CloseButton->click();
    });
    closer.start(10);
    form->RunCommand(QStringLiteral("AutoJobStart"));
    // The worker is paused so that it does not go on handling files while the results are
    // examined.
    if (AutoJobThread)
        AutoJobThread->Pause();
    ASSERT_GE(notifier.count(), 1u);
    EXPECT_EQ(notifier.boxes().front().text, MessageText(41));
    EXPECT_EQ(printed.entryList(QDir::Files).size(), 1) << status.join(u'\n').toStdString();
    // The PDFs of the first print were removed before the run, so the one found here is the
    // Auto-Job's.
    const QStringList autoPdfs = Pdfs();
    ASSERT_EQ(autoPdfs.size(), 1) << status.join(u'\n').toStdString();
    const QImage autoPage = RenderPdfPage(autoPdfs.first(), 1, dpi);
    Shot(autoPage, QStringLiteral("7-autojob-page"));
    // The script brings no rows, so the variable text prints empty; every
    // other object, the drawing's text too, prints as before.
    QImage masked = first.page;
    {
        // The same area is painted white on both pages, with four pixels to spare, so it cannot
        // count as a difference. The work is done on a copy because the first page is needed whole
        // for the comparison after reopening, and the braces end the painter before the image is
        // read.
        QPainter p(&masked);
        p.fillRect(variableText.adjusted(-4, -4, 4, 4), Qt::white);
    }
    QImage autoMasked = autoPage;
    {
        QPainter p(&autoMasked);
        p.fillRect(variableText.adjusted(-4, -4, 4, 4), Qt::white);
    }
    EXPECT_LT(Differing(autoMasked, masked), 200) << "the Auto-Job prints the saved job";
    EXPECT_GT(Dark(autoPage, drawingText), 30) << "the drawing's text in the Auto-Job's print";
    // The folder has the same German name in both language runs.
    const QDir recovery(QDir(DataDir()).filePath(QStringLiteral("Wiederherstellung")));
    const QStringList kept = recovery.entryList({QStringLiteral("*.qxf")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << "the unsaved change is kept: " << status.join(u'\n').toStdString();
    {
        // Loaded into a job of its own, so the current one stays untouched. The count includes the
        // rectangle, which the job on disk does not have.
        TBMJob copy;
        copy.FileName = recovery.filePath(kept.first());
        QString error;
        ASSERT_TRUE(LoadFromFile(copy, &error)) << error.toStdString();
        EXPECT_EQ(copy.Count(), withChange);
    }

    // Closed, started again on the same settings, the job opened.
    CurrentJob->Saved = 1;
    // With the job marked as saved, closing has no reason to ask about the rectangle, which is
    // dropped on purpose. The form goes before the services it works with are reset, and only then
    // can a new start build them afresh.
    form->close();
    form.reset();
    ResetAllServices();
    // FirstStart cannot be used here, since it expects that no user settings exist; this start has
    // to read those left by the first one.
    form = Shown(Launch());
    ASSERT_TRUE(form);
    fileDialogs.choose(file);
    form->Action(QStringLiteral("OpenJob"))->trigger();
    ASSERT_EQ(CurrentJob->FileName, file);
    // Equality with the earlier list also shows that the dropped rectangle did not find its way
    // into the saved file, neither through the Auto-Job nor on closing.
    EXPECT_EQ(Objects().join(u'\n').toStdString(), made.join(u'\n').toStdString());
    ObjectSelection->UnmarkAll();
    Shot(SurfaceImage(*form), QStringLiteral("8-reopened"));
    const Printed again = Print(*form, QStringLiteral("9-printed-again"));
    EXPECT_EQ(again.text.toStdString(), first.text.toStdString());
    // This time the whole page is compared, the variable text included, because the reopened job
    // prints it with its content again.
    EXPECT_LT(Differing(again.page, first.page), 200) << "the same page as before the save";
    EXPECT_GT(Dark(again.page, drawingText), 30) << "the drawing's text after reopening";
    ExpectPlateShows(FullScreenPreview(*form, QStringLiteral("10-preview-reopened")), "after reopening");
}

// The parameter is true for German, and the function below turns it into a readable ending for the
// test's name.
INSTANTIATE_TEST_SUITE_P(Languages, NewUserRoadReopened, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("German") : std::string("English");
                         });

} // namespace
} // namespace lx::test
