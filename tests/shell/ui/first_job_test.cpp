// A new user's first job through the real main window: made, saved,
// opened again with the text list shown, and the configuration's machine
// and language windows closed with OK.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <QDirIterator>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>

#include "editor/drawing_surface_widget.h"
#include "editor/object_selection.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "files/job_file.h"
#include "files/job_file_fonts.h"
#include "files/material_database.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "render/engraving_font_preview.h"
#include "render/paint_canvas.h"
#include "render/screen_factors.h"
#include "settings/configuration_dialog.h"
#include "settings/machine_property_dialog.h"
#include "settings/program_option.h"
#include "output/material_refusal.h"
#include "output/output_device.h"
#include "shell/layout_template.h"
#include "shell/plate_dialog.h"
#include "shell/plate_settings.h"
#include "texts/text_entry.h"
#include "texts/text_entry_dialog.h"
#include "settings/program_texts.h"
#include "shell_fixture.h"
#include "support/time_bounds.h"
#include "support/queued_events.h"

namespace lx::test {
namespace {

// Fixture that lays out a program folder with the shipped machines and materials before the test
// body calls Start(). The static helpers work on the globals CurrentJob and ProgramOptions instead
// of taking a job, so they act on whichever job is current when they are called.
class FirstJobTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base set-up has to be called by hand, as gtest runs only the overriding SetUp.
        ShellTest::SetUp();
        // The shipped machines, as on a fresh install.
        const QString shipped = QStringLiteral(LUDEX_SOURCE_DIR "/data/Default/Settings/machines.ini");
        // QFile::copy creates no folders, so the target path has to exist first.
        ASSERT_TRUE(QDir().mkpath(QDir(programDir).filePath(QStringLiteral("Default/Settings"))));
        // QFile::copy does not overwrite: a machines.ini already at the target makes this fail,
        // and a fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QFile::copy(shipped, QDir(programDir).filePath(QStringLiteral("Default/Settings/machines.ini"))));
        // The shipped material database.
        const QDir materials(QStringLiteral(LUDEX_SOURCE_DIR "/data/Material"));
        const QDir material(QDir(programDir).filePath(QStringLiteral("Material")));
        ASSERT_TRUE(material.mkpath(QStringLiteral(".")));
        // Only the files directly in the folder are copied; subfolders are not followed.
        for (const QString &f : materials.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(materials.filePath(f), material.filePath(f)));
    }

    // The plate dialog's values for a yellow plate ("Gelb/Schwarz", the
    // fourth colour of the first material), applied to the current job.
    static void ApplyYellowPlate(const QString &width = {}, const QString &height = {})
    {
        // Bound at the call, so the plate goes to the job that is current now, and a job opened
        // later is not touched.
        TBMJob &job = *CurrentJob;
        const TMaterialDatabase db(MaterialProgramDir(*ProgramOptions));
        TPlateDialogValues v = OpenPlateSettings(job, *ProgramOptions, db);
        // An empty argument keeps the value that OpenPlateSettings took from the job, so a caller
        // can change the colour alone.
        if (!width.isEmpty())
            v.Field(PlateField::Width) = width;
        if (!height.isEmpty())
            v.Field(PlateField::Height) = height;
        // Both indexes count from 0 here, while the job stores them counting from 1: material 0
        // and colour 3 come back as MaterialType 1 and MaterialColor 4.
        ChoosePlateMaterial(v, 0, db);
        ChoosePlateColor(v, 3, db);
        // Guards against a changed material database. ASSERT leaves only this helper, not the
        // calling test, and it is allowed here because the helper returns void.
        ASSERT_EQ(v.Lists.Colors.value(3), QStringLiteral("Gelb/Schwarz"));
        ASSERT_TRUE(ApplyPlateSettings(v, job, *ProgramOptions, db));
    }

    // A text typed into the text entry window that the fixed-text tool opens.
    static void DrawText(TSurfaceTools &tools, const QString &text, int x, int y)
    {
        // Queued before the mouse gesture, because a modal entry window holds up the call that
        // opens it until it is closed. The timer fires inside that window's event loop, fills in
        // the text and presses OK. The text is captured by value, as the lambda runs later.
        QTimer::singleShot(0, [text] {
            TTexteingabe &dialog = TexteingabeDialog();
            dialog.TextEingabeMemo->setPlainText(text);
            dialog.OKButton->click();
        });
        tools.ChooseTool(Tool::FixedText, false);
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, x, y);
        // The drag spans a box of 200 x 60 pixels. From (60, 60) it ends at (260, 120), so the
        // boxes of the three texts in the first test do not overlap.
        tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, x + 200, y + 60);
        // On release the button is named as the cause but is missing from the held buttons, just
        // as Qt reports it in a real release event.
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, x + 200, y + 60);
    }

    // With LUDEX_SHOT_DIR set, the window is saved there as a picture.
    static void Shot(QWidget *w, const QString &name)
    {
        // An unset variable gives an empty string, and then nothing is grabbed or written.
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!dir.isEmpty() && w)
            w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    // Counts the header items of TrueType texts, so a text counts once however many other items
    // belong to it. Item 0 is left out.
    static int TrueTypeTexts()
    {
        int n = 0;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            n += CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).FontType == FontKind::TrueType;
        return n;
    }

    // Finds the button that stands for an action on one of the window's toolbars. A bar without
    // the action gives a null widget, the cast keeps it null and the search goes on; the result is
    // null if no bar has it.
    static QToolButton *ToolbarButton(TForm1 &form, const char *action)
    {
        QAction *a = form.Action(QLatin1String(action));
        for (QToolBar *bar : form.findChildren<QToolBar *>())
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
                return button;
        return nullptr;
    }
};

// Draws three texts through the tools, saves them, then opens the file three times while toggling
// the text list. The header count shows that no text is lost or doubled, and the last frame shows
// that painting kept up with the size changes.
TEST_F(FirstJobTest, AJobWithTrueTypeTextsOpensAgainAndTheTextListShows)
{
    // TrueType as the text font: each text is a TrueType text.
    settings.append("[OBJDEF]\r\nUSETT=1\r\nFONT=DejaVu Sans\r\n");
    // Start() comes after the settings text was extended, so that the program comes up with
    // TrueType as its text font.
    auto form = Start();
    ASSERT_TRUE(form);
    TDrawingSurfaceWidget *surface = form->Zeichenflaeche();
    TSurfaceTools &tools = surface->Tools();
    DrawText(tools, QStringLiteral("Ludex"), 60, 60);
    DrawText(tools, QStringLiteral("Zweite Zeile"), 60, 200);
    DrawText(tools, QStringLiteral("Dritte"), 300, 120);
    // Leaves the text tool, so that it is no longer active while the job is saved and reopened.
    tools.ChooseTool(Tool::Mark, false);
    ASSERT_EQ(TrueTypeTexts(), 3);
    const QString file = QDir(root.path()).filePath(QStringLiteral("first.qxf"));
    // The job carries the same path that the file dialog is told to return below, so the saved
    // file is the one opened again.
    CurrentJob->FileName = file;
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString()));

    auto *pages = qobject_cast<QWidget *>(form->Component(QStringLiteral("ListPageControl")));
    ASSERT_TRUE(pages);
    // Opened again and the text list shown and hidden while the surface is
    // drawn: the surface changes size under a running paint each time.
    for (int round = 0; round < 3; ++round) {
        // The answer has to be in place before the action runs, because the action asks for the
        // file.
        fileDialogs.choose(file);
        form->Action(QStringLiteral("OpenJob"))->trigger();
        // Still 3 in each round: opening replaces the job's contents, where adding to them would
        // give 6 after the first round.
        ASSERT_EQ(TrueTypeTexts(), 3);
        // The list is compared with its state before the click, not with a fixed one, since each
        // round flips it. After three rounds it is the opposite of what it was at first.
        const bool shown = pages->isVisible();
        form->Action(QStringLiteral("TextContentButton"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pages->isVisible() != shown; }, kWaitMs));
    }
    form->RepaintSurface();
    // The frame may still belong to an earlier size right after the request, so its size is
    // compared only once it is valid.
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface->FrameValid(); }, kWaitMs));
    EXPECT_EQ(surface->Frame().size(), surface->size()) << "the last picture is of the surface's final size";
    Shot(form.get(), QStringLiteral("first-job-reopened"));
}

// Saves a plate with a colour, a TrueType text and a barcode, opens it again and compares the job,
// the layout window's preselection and the drawn picture with what was saved. A message box during
// opening also counts as a failure.
TEST_F(FirstJobTest, ReopeningAJobChangesNothingByItself)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TBMJob &job = *CurrentJob;

    // A yellow plate of 150 x 50 mm ...
    ApplyYellowPlate(QStringLiteral("150"), QStringLiteral("50"));
    // Kept as a value before saving; both the reopened job and the pixels on screen are compared
    // with it.
    const TColor yellow = job.SurfaceColor;
    // ... with a TrueType text in a family the font lists name with its
    // foundry, and a barcode made here.
    QString family = QStringLiteral("DejaVu Sans");
    // Qt lists a family as "Name [Foundry]" when several foundries supply the same name. The last
    // such entry wins; without one the plain name stays.
    for (const QString &f : QFontDatabase::families())
        if (f.contains(u'['))
            family = f;
    TTextEntryInput text;
    text.Lines = QStringList{QStringLiteral("Schild")};
    text.Choice = TextRenderChoice::TrueType;
    text.FontName = family;
    // Coordinates are in hundredths of a millimetre, so on the 150 x 50 mm plate the text box runs
    // from 10 to 80 mm across and from 10 to 25 mm down.
    CreateTextGroup(job, TRectL{1000, 1000, 8000, 2500}, text, *DefaultObject, false);
    TTextEntryInput code;
    code.Lines = QStringList{QStringLiteral("12345")};
    code.Choice = TextRenderChoice::Barcode;
    // A template of its own, so that setting the symbology leaves the shared DefaultObject as it
    // is.
    TBMObject barcodeTemplate;
    barcodeTemplate.Symbology = 34;
    CreateTextGroup(job, TRectL{9000, 1000, 13000, 4500}, code, barcodeTemplate, false);
    const QString file = QDir(root.path()).filePath(QStringLiteral("yellow.qxf"));
    job.FileName = file;
    ASSERT_TRUE(SaveToFile(job, QString()));
    // Counted after saving, so that only boxes raised by opening are reported below.
    const std::size_t boxesBefore = notifier.count();

    fileDialogs.choose(file);
    form->Action(QStringLiteral("OpenJob"))->trigger();
    // CurrentJob is read again after opening, and the earlier reference is not used from here on.
    TBMJob &opened = *CurrentJob;
    ASSERT_EQ(opened.FileName, file);
    // No question and no message: no font replaced, no barcode converted.
    for (std::size_t i = boxesBefore; i < notifier.count(); ++i)
        ADD_FAILURE() << "unexpected message: " << notifier.boxes()[i].text.toStdString();
    EXPECT_TRUE(MissingTrueTypeFonts.isEmpty()) << MissingTrueTypeFonts.join(u' ').toStdString();
    // Without this flag the loop would also pass for a job that had lost its text.
    bool sawText = false;
    for (int i = 1; i < opened.Count(); ++i)
        if (opened.Items(i).Kind == ObjectKind::DataHeader && opened.Items(i).FontType == FontKind::TrueType) {
            sawText = true;
            EXPECT_EQ(opened.Items(i).FontName, family);
        }
    EXPECT_TRUE(sawText);
    // The material, its colour and the plate's surface are the job's.
    EXPECT_EQ(opened.MaterialType, 1);
    // Stored counting from 1, whereas the layout window's lists below count from 0: colour 4 here
    // is index 3 there.
    EXPECT_EQ(opened.MaterialColor, 4);
    EXPECT_EQ(opened.SurfaceColor, yellow);
    const TLayoutTemplateValues shown =
        OpenLayoutTemplate(opened, *ProgramOptions, TMaterialDatabase(MaterialProgramDir(*ProgramOptions)));
    EXPECT_EQ(shown.Lists.MaterialIndex, 0);
    EXPECT_EQ(shown.Lists.ColorIndex, 3) << "the material window preselects the job's colour";
    // The surface draws the plate yellow.
    TDrawingSurfaceWidget *surface = form->Zeichenflaeche();
    form->RepaintSurface();
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface->FrameValid(); }, kWaitMs));
    const QImage frame = surface->Frame();
    // The lower half of the plate, where nothing stands: mostly the plate's colour.
    const QRect lower(ScreenFactors.OriginX + ModelToPixels(200), ScreenFactors.OriginY + ModelToPixels(3000),
                      ModelToPixels(7000), ModelToPixels(1800));
    // The rectangle covers 2 to 72 mm across and 30 to 48 mm down, below the text that ends at 25
    // mm and left of the barcode that starts at 90 mm. Should the screen scale shrink it to
    // nothing, the pixel count would say nothing about the colour.
    ASSERT_FALSE(lower.isEmpty());
    int plateColoured = 0;
    for (int y = lower.top(); y <= lower.bottom(); ++y)
        for (int x = lower.left(); x <= lower.right(); ++x)
            plateColoured += frame.pixelColor(x, y) == ColorFromRGB(yellow);
    // More than half is enough, which leaves room for other things drawn on the plate. A region of
    // 140 x 36 pixels, for example, needs more than 2520 in the plate's colour.
    EXPECT_GT(plateColoured, lower.width() * lower.height() / 2) << "the plate is drawn in the job's colour";
    Shot(form.get(), QStringLiteral("first-job-yellow-reopened"));
}

// Follows the material size through three steps: a new job takes it from its plate, a later plate
// change leaves a sheet set by hand alone, and the next new job takes it from its plate again.
TEST_F(FirstJobTest, ANewJobPrintsOnePlateOnMaterialOfItsSize)
{
    // The material layout window that follows the plate dialog has tests of its own.
    settings.append("[PROGRAM]\r\nSHOWMATERIALLAYOUTSETUP=0\r\n");
    auto form = Start();
    ASSERT_TRUE(form);
    // The second step depends on this option being off, so a changed default is reported here and
    // not as a wrong size further down.
    ASSERT_FALSE(ProgramOptions->AdjustMaterialSizeToPlateSize) << "the shipped default";
    // Arms a handler for the next plate dialog. It must be called before the step that opens the
    // dialog, because that step does not return until the dialog is closed.
    const auto plate = [](const char *width, const char *height) {
        OnModal<TPlateDialog>([width, height](TPlateDialog *dialog) {
            Shot(dialog, QStringLiteral("first-job-plate-dialog"));
            dialog->BreiteEdit->setText(QLatin1String(width));
            dialog->HoeheEdit->setText(QLatin1String(height));
            dialog->OKButton->click();
        });
    };
    // File > New, the empty plate: the plate dialog comes up and sets 150 x 50 mm.
    plate("150", "50");
    form->NewJobChoice(100);
    const TBMJob &job = *CurrentJob;
    // The dialog takes millimetres and the job keeps hundredths: 150 becomes 15000.
    ASSERT_EQ(job.Plate().Width, 15000);
    ASSERT_EQ(job.Plate().Height, 5000);
    // A reference, not a copy, so the checks further down see the values as they are after each
    // step.
    const TPrinterLayout &l = job.PrinterLayout;
    EXPECT_EQ(l.MaterialWidth, 15000);
    EXPECT_EQ(l.MaterialLength, 5000);
    EXPECT_EQ(l.MatrixPerPageX, 1);
    EXPECT_EQ(l.MatrixPerPageY, 1);
    EXPECT_EQ(CountPlatesAcross(job), 1);
    EXPECT_EQ(CountPlatesDown(job), 1);
    QStringList problems;
    // The result is true when there is a problem, so false means that the plate fits; the reasons
    // are collected in the list.
    EXPECT_FALSE(CheckPlateFitsMaterial(job, problems)) << problems.join(u' ').toStdString();

    // A sheet the user lays out stays when the plate changes later.
    CurrentJob->PrinterLayout.MaterialWidth = 30000;
    CurrentJob->PrinterLayout.MaterialLength = 20000;
    // Two plates across still fit after the change below: 2 x 120 mm is 240 mm on a sheet 300 mm
    // wide.
    CurrentJob->PrinterLayout.MatrixPerPageX = 2;
    plate("120", "40");
    form->Action(QStringLiteral("PlateSettingsMenuItem"))->trigger();
    EXPECT_EQ(job.Plate().Width, 12000);
    EXPECT_EQ(l.MaterialWidth, 30000);
    EXPECT_EQ(l.MaterialLength, 20000);
    EXPECT_EQ(l.MatrixPerPageX, 2);

    // The next new job starts from its own plate again, once the changed
    // plate is given up.
    notifier.clear();
    // The question about the changed job comes up inside NewJobChoice, so its answer is set
    // beforehand. The earlier boxes were cleared so that the count of exactly one below holds.
    notifier.answer(MessageButton::No);
    plate("80", "30");
    form->NewJobChoice(100);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(41));
    // The plate dialog has just set 80 x 30 mm, yet the job must still count as saved, or the next
    // new job would ask again.
    EXPECT_EQ(CurrentJob->Saved, 1) << "a new job's own plate is nothing to save";
    EXPECT_EQ(l.MaterialWidth, 8000);
    EXPECT_EQ(l.MaterialLength, 3000);
    EXPECT_EQ(l.MatrixPerPageX, 1);
}

// Builds a job whose plate is too wide for its material and checks the refusal text in both
// languages.
TEST_F(FirstJobTest, APrintThatDoesNotFitNamesBothSizesAndTheMaterialWindow)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TBMJob &job = *CurrentJob;
    job.Plate().Width = job.Plate().XR = 15000;
    job.Plate().Height = job.Plate().YR = 5000;
    // The sheet is 100 x 100 mm: the plate's height of 50 mm fits, its width of 150 mm does not.
    job.PrinterLayout.MaterialWidth = 10000;
    job.PrinterLayout.MaterialLength = 10000;
    for (int language : {GermanLanguage, EnglishLanguage}) {
        // The chooser stands in for the language window and returns the wanted language at once,
        // so SelectLanguage runs without a user.
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        ASSERT_TRUE(LanguagePropertyDialog().SelectLanguage());
        const QString message = MaterialRefusalMessage(job, LanguagePropertyDialog());
        // Text() is looked up after the switch, so the expected opening is in the same language as
        // the message.
        EXPECT_TRUE(message.startsWith(Text(27700))) << message.toStdString();
        // Sizes appear in millimetres with two decimals: 15000 in the job reads "150.00".
        for (const char *size : {"150.00", "50.00", "100.00"})
            EXPECT_TRUE(message.contains(QLatin1String(size))) << message.toStdString();
        EXPECT_TRUE(message.contains(language == GermanLanguage ? QStringLiteral("„Material / Layout“")
                                                                : QStringLiteral("\"Material / layout\"")))
            << message.toStdString();
    }
}

// Runs a first start with the font folder locked and compares the file list before and after. The
// font previews must turn up in the cache folder instead.
TEST_F(FirstJobTest, TheFirstStartWritesNothingIntoTheProgramFolder)
{
    // The engraving fonts in the program folder, which an installation may
    // make read-only; the user's cache folder of this test.
    const QDir built(QStringLiteral(LUDEX_PROGRAM_DIR "/fonts"));
    const QDir fonts(QDir(programDir).filePath(QStringLiteral("fonts")));
    ASSERT_TRUE(fonts.mkpath(QStringLiteral(".")));
    int copied = 0;
    // The copy result adds 1 for each success, so the check below fails if there were no fonts to
    // make previews of.
    for (const QString &f : built.entryList({QStringLiteral("*.QV2")}, QDir::Files))
        copied += QFile::copy(built.filePath(f), fonts.filePath(f));
    ASSERT_GT(copied, 0);
    // The environment belongs to the whole test process, so the old value is kept and put back at
    // the end.
    const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
    // Set before Start(), so that previews made during the start already go to this test's folder.
    qputenv("XDG_CACHE_HOME", QDir(root.path()).filePath(QStringLiteral("cache")).toUtf8());
    // Lists the paths of all files below the program folder. Sorting is needed because
    // QDirIterator promises no order. Comparing paths shows added or removed files, not changed
    // contents.
    const auto listing = [this] {
        QStringList all;
        QDirIterator it(programDir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        all.sort();
        return all;
    };
    const QStringList before = listing();
    for (const QString &f : before)
        QFile::setPermissions(f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // Without the write bit no file can be created in the folder; the execute bit stays because
    // the fonts inside could not be reached without it. The other program folders stay writable
    // and are covered by the listing alone.
    QFile::setPermissions(fonts.path(), QFile::ReadOwner | QFile::ExeOwner);

    // Put in front of the existing text, since an appended line without a heading would fall into
    // whichever section comes last.
    settings.prepend("QUVIAN=%PROGRAM%/fonts\r\n");
    auto form = Start();
    ASSERT_TRUE(form);
    // Write access is given back because the folder's contents could not be deleted afterwards
    // without it.
    QFile::setPermissions(fonts.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(listing(), before) << "nothing new in the program folder";
    // The previews are in the user's cache, where the font lists find them.
    const QString cache = DefaultFontPreviewCacheFolder();
    EXPECT_TRUE(cache.startsWith(QDir(root.path()).filePath(QStringLiteral("cache")))) << cache.toStdString();
    const QString first = fonts.entryList({QStringLiteral("*.QV2")}, QDir::Files).value(0);
    // Both folders are searched, so a result below the cache path shows where the preview really
    // lies.
    const QString preview = FindFontPreview({fonts.path(), cache}, first);
    EXPECT_TRUE(preview.startsWith(cache)) << preview.toStdString();
    EXPECT_FALSE(QImage(preview).isNull());
    // A null array means the variable was not set at all, which differs from set but empty; only
    // then is it removed.
    if (cacheBefore.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", cacheBefore);
}

// Switches the language through the configuration's language node and reads the information bar
// after each switch. The test itself does not refresh the bar again, so the switch has to do it.
TEST_F(FirstJobTest, AfterALanguageSwitchTheInformationBarShowsTheJobInTheNewLanguage)
{
    auto form = Start();
    ASSERT_TRUE(form);
    ApplyYellowPlate();
    // ApplyYellowPlate changes the job without the window's dialog, so the bar is brought up to
    // date by hand for the starting check.
    form->UpdateFileInfo();
    // Looks the label up by name on each call and so reads its present text.
    const auto label = [&form](const char *name) {
        return qobject_cast<QLabel *>(form->Component(QLatin1String(name)))->text();
    };
    ASSERT_EQ(label("MaterialLabel"), QStringLiteral("Gelb/Schwarz"));
    // The print page's preview draws the job as a sheet meanwhile.
    form->RepaintSurface();
    EXPECT_TRUE(RunQueuedEvents());
    // With two different languages in turn, the second pass is a real switch whatever the language
    // was at the start.
    for (int language : {EnglishLanguage, GermanLanguage}) {
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        // The language node comes after the machine nodes, so its number moves with them: with two
        // machines it is 10.
        form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
        EXPECT_EQ(label("MaterialLabel"), QStringLiteral("Gelb/Schwarz")) << language;
        // The expected word is fetched after the switch; the line below pins it to "no" or "nein",
        // so that both sides cannot be stale together.
        EXPECT_EQ(label("MultipleEngrave"), MessageText(59)) << "no matrix";
        EXPECT_EQ(MessageText(59), language == EnglishLanguage ? QStringLiteral("no") : QStringLiteral("nein"));
        Shot(form.get(), QStringLiteral("first-job-language-%1").arg(language));
    }
}

// Opens the configuration twice, goes through the machine window and then the language window, and
// closes it with OK. Afterwards the main window must take real mouse input, and the machine's new
// speed must be in the file.
TEST_F(FirstJobTest, ConfigurationClosesWithOkAfterItsMachineAndLanguageWindows)
{
    auto form = Start();
    ASSERT_TRUE(form);
    ASSERT_GE(ProgramOptions->MachineList.size(), 1u);
    // Returns the current language, so the language window is passed through without a change.
    LanguagePropertyDialog().SetLanguageChooser([](int current) { return current; });
    QAction *configuration = form->Action(QStringLiteral("Konfirguration1"));
    const QString machines = QDir(configDir).filePath(QStringLiteral("machines.ini"));

    struct Case {
        const char *what;
        int node; // from the first machine's node on, 0: the language node
        // Also selects the branch: an empty speed means the language case, which has nothing to
        // look up in the file.
        QString speed;
    };
    for (const Case &c : {Case{"machine", 2, QStringLiteral("45")}, Case{"language", 0, QString()}}) {
        SCOPED_TRACE(c.what);
        bool subWindowSeen = false;
        bool okPressed = false;
        // Armed before the action is triggered, because a modal dialog blocks the trigger until it
        // closes. The inner handler is armed before OpenNode for the same reason.
        OnModal<TPrgConfigDialog>([&](TPrgConfigDialog *dialog) {
            if (!c.speed.isEmpty()) {
                OnModal<TMachinePropertyDialog>([&](TMachinePropertyDialog *machine) {
                    subWindowSeen = true;
                    machine->XYSpeedEdit->setText(c.speed);
                    machine->OKButton->click();
                });
                dialog->OpenNode(c.node);
            } else {
                dialog->OpenNode(dialog->MachineCount() + 8);
                // The chooser answers without a window to catch, so the return from OpenNode is
                // what counts as seen.
                subWindowSeen = true;
            }
            // OK comes as the user's next click, once what the sub-window
            // left queued has run.
            QTimer::singleShot(0, dialog, [&okPressed, dialog] {
                EXPECT_TRUE(dialog->isVisible()) << "the configuration is still open after its sub-window";
                okPressed = true;
                dialog->OKButton->click();
            });
        });
        configuration->trigger();
        // The result is not needed here, since okPressed is checked below and a timeout shows up
        // there.
        QTest::qWaitFor([&] { return okPressed; }, kWaitMs);
        EXPECT_TRUE(subWindowSeen);
        EXPECT_TRUE(okPressed);

        // Nothing modal is left, the window takes input, and a toolbar
        // button does what it says.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(form->ConfigurationDlg().isVisible());
        EXPECT_TRUE(form->isEnabled());
        QToolButton *textList = ToolbarButton(*form, "TextContentButton");
        ASSERT_TRUE(textList);
        auto *pages = qobject_cast<QWidget *>(form->Component(QStringLiteral("ListPageControl")));
        const bool shown = pages->isVisible();
        // A mouse click instead of triggering the action: it goes through the button widget, so a
        // disabled window would not react to it.
        QTest::mouseClick(textList, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_NE(pages->isVisible(), shown) << "the toolbar button reacted";
        if (!c.speed.isEmpty()) {
            // Read from the file itself and not from ProgramOptions, which shows that OK really
            // saved it. The 45 typed in is stored as 4500.
            IniFile ini(machines);
            EXPECT_EQ(ini.ReadString(QStringLiteral("MACHINE1"), QStringLiteral("XYSPEED"), QString()),
                      QStringLiteral("4500"));
        }
    }
}

} // namespace
} // namespace lx::test
