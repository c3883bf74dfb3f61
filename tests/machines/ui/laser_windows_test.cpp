// The laser control window during a laser send and the laser spooler window,
// with the shipped language texts in German and English.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "i18n/language_table.h"
#include "machines/laser_control_window.h"
#include "machines/laser_send.h"
#include "machines/laser_spool_list.h"
#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"

namespace lx::test {
namespace {

// Position of German among the shipped languages; the last check of the first test reads German
// text after choosing it.
constexpr int GermanLanguage = 1;

// Gives each test its own send folder, a fixed clock and newly installed laser windows over a
// visible main window. The hooks, the sheet matrix and the language setting live outside the
// fixture, so TearDown has to put them back.
class LaserWindowsTest : public OutputFixture {
protected:
    QMainWindow main;
    QString send;
    int languageBefore = 0;
    // When this is empty Shot saves no picture, and the checks run just the same.
    QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");

    void SetUp() override
    {
        OutputFixture::SetUp();
        LanguagePropertyDialog().SetShowTextIds(false);
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        store.PlainOptions().programFolder = QCoreApplication::applicationDirPath();
        // Kept before a test switches languages, so that TearDown can return to it.
        languageBefore = store.PlainOptions().languageIndex;
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        send = root.filePath(QStringLiteral("send"));
        QDir().mkpath(send);
        options->DirSend = send;
        main.resize(300, 200);
        main.show();
        InstallLaserWindows(&main);
        // Only the clock is assigned. The other hooks keep what they held, and the first test
        // relies on BandDone being callable.
        LaserSendHooksRef().Now = [] { return QTime(9, 15, 0); };
    }
    void TearDown() override
    {
        // The windows go while the main window still exists: it is a fixture member and is
        // destroyed only after TearDown.
        UninstallLaserWindows();
        LaserSendHooksRef() = LaserSendHooks();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        LanguagePropertyDialog().PlainOptions().languageIndex = languageBefore;
        LanguagePropertyDialog().ApplyLanguage();
        OutputFixture::TearDown();
    }
    // Sets the index and then applies it, so that later GetText calls give the texts of the chosen
    // language.
    void UseLanguage(int index)
    {
        LanguagePropertyDialog().PlainOptions().languageIndex = index;
        LanguagePropertyDialog().ApplyLanguage();
    }
    void Shot(QWidget *w, const QString &name) const
    {
        if (!shots.isEmpty())
            w->grab().save(QDir(shots).filePath(name));
    }
    // A plate with a filled black box, raster and vector on.
    void Job()
    {
        // Lengths are hundredths of a millimetre: a height of 5000 is 50 mm, which at 40 pixels/mm
        // gives the 2,000 rows the first test counts in bands.
        TBMJob &job = *CurrentJob;
        TBMObject &plate = job.Plate();
        plate.Width = plate.XR = 8000;
        plate.Height = plate.YR = 5000;
        job.PrinterLayout.MaterialWidth = 8000;
        job.PrinterLayout.MaterialLength = 5000;
        job.FileName = QStringLiteral("/jobs/Tuerschild.lxj");
        TBMObject &box = AddObject(ObjectKind::Polyline, 1000, 6000, 1);
        box.YL = 1000;
        box.YR = 4000;
        box.FilledBox = 1;
        box.LineColor = 0;
        // Five points for four corners: the last repeats the first, so the outline is closed. The
        // third number is 0 at the start and 1 at the points after it.
        box.Points = {{1000, 1000, 0}, {6000, 1000, 1}, {6000, 4000, 1}, {1000, 4000, 1}, {1000, 1000, 1}};
        TLaserParameterSet &l = job.LaserParameters;
        // Starts from default parameters, so nothing left in the job's own set affects the run.
        l = TLaserParameterSet();
        l.RasterOn = true;
        l.ColorMode = 0;
        l.Copies = 1;
    }
};

TEST_F(LaserWindowsTest, TheControlWindowShowsTheRunAndTheSpoolerTheResult)
{
    Job();
    // Both rounds share one fixture, so the second send meets the windows and the folder as the
    // first round left them.
    for (const int language : {GermanLanguage, EnglishLanguage}) {
        UseLanguage(language);
        const QString suffix = language == GermanLanguage ? QStringLiteral("_de.png") : QStringLiteral("_en.png");
        bool locked = false;
        QString label;
        int bands = 0;
        LaserSendHooks &h = LaserSendHooksRef();
        // A copy of the installed hook: the wrapper calls it, and it is put back after the send.
        // Otherwise the second round would wrap a lambda whose references point to variables of
        // the finished first round.
        const auto band = h.BandDone;
        h.BandDone = [&](const QImage &image, int done, int rows) {
            // The installed hook runs first, so the window has taken in this band before its state
            // and label are read.
            band(image, done, rows);
            ++bands;
            TLasercontrol *w = LaserControlWindow();
            // Overwritten at each band, so the checks after the send see the state at the last
            // one.
            locked = !main.isEnabled() && w->isVisible();
            label = w->Label10->text();
            Shot(w, QStringLiteral("laser_control") + suffix);
        };
        LoadLayout(SheetMatrix);
        ASSERT_EQ(SendJobToLaser(LaserSendSettingsFromOptions(*options), 1), OutputResult::Done);
        h.BandDone = band;
        EXPECT_EQ(bands, 4); // 2,000 rows at 40 pixels/mm, 500 a band
        EXPECT_TRUE(locked);
        // Compared with the table and not with a literal, so the same line serves both languages.
        EXPECT_EQ(label, LanguagePropertyDialog().GetText(97640));
        // The preview strip shows the box's outline in the first band's strip.
        const QImage preview = LaserControlWindow()->Preview();
        int drawn = 0;
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x)
                drawn += qGray(preview.pixel(x, y)) < 255;
        // Counts pixels darker than white. The bound is low on purpose of scale: it asks for a
        // visible outline, not for an exact number of pixels.
        EXPECT_GT(drawn, 40);
        EXPECT_FALSE(LaserControlWindow()->isVisible());
        EXPECT_TRUE(main.isEnabled());

        // The spooler window comes up with the new job on top.
        TLaserSpooler *spooler = ShowLaserSpooler();
        ASSERT_TRUE(spooler->isVisible());
        // Row 0 holds the headings, so the entries start at row 1. Only the last part of the job's
        // path is shown.
        EXPECT_EQ(spooler->SpoolList->item(1, 0)->text(), QStringLiteral("Tuerschild.lxj"));
        EXPECT_EQ(spooler->SpoolList->item(0, 0)->text(), LanguagePropertyDialog().GetText(97646));
        EXPECT_EQ(spooler->DeleteAll_Button->text(), LanguagePropertyDialog().GetText(97649));
        Shot(spooler, QStringLiteral("laser_spooler") + suffix);
        spooler->close();
    }
    // The loop ended with English, so no switch is needed here. The ampersand marks the shortcut
    // letter and is part of the stored text.
    EXPECT_EQ(LanguagePropertyDialog().GetText(97649), QStringLiteral("Delete &all"));
    UseLanguage(GermanLanguage);
    EXPECT_EQ(LanguagePropertyDialog().GetText(97649), QStringLiteral("All&es Löschen"));
}

TEST_F(LaserWindowsTest, SpoolerButtonsChangeTheListAndTheFolder)
{
    UseLanguage(GermanLanguage);
    TLaserSpoolList list(send);
    // The entries are made through a separate list over the same folder, and the window is shown
    // afterwards. Rows 1 to 3 then read a, b, c; choosing row 3 gives c, a, b, and deleting row 2
    // leaves c, b.
    for (const char *n : {"a", "b", "c"}) {
        QFile f(QDir(send).filePath(QLatin1String(n) + QStringLiteral(".plt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        list.AddEntry({QLatin1String(n), QStringLiteral("heute"), QLatin1String(n) + QStringLiteral(".plt")});
    }
    TLaserSpooler *w = ShowLaserSpooler();
    // "&Auswahl" on row 3 brings c to the top.
    w->SpoolList->setCurrentCell(3, 0);
    // click() runs the button's handler before it returns, so the table can be checked on the next
    // line.
    w->SetJobButton->click();
    EXPECT_EQ(w->SpoolList->item(1, 0)->text(), QStringLiteral("c"));
    // "Job &Löschen" on row 2 removes a and its file.
    w->SpoolList->setCurrentCell(2, 0);
    w->Button1->click();
    EXPECT_EQ(w->List().EntryCount(), 2);
    EXPECT_FALSE(QFile::exists(QDir(send).filePath(QStringLiteral("a.plt"))));
    EXPECT_EQ(w->SpoolList->item(2, 0)->text(), QStringLiteral("b"));
    // The heading row is no entry.
    w->SpoolList->setCurrentCell(0, 0);
    w->Button1->click();
    EXPECT_EQ(w->List().EntryCount(), 2);
    w->DeleteAll_Button->click();
    EXPECT_EQ(w->List().EntryCount(), 0);
    // A null item, not an empty text: row 1 has no cell content left once the list is empty.
    EXPECT_EQ(w->SpoolList->item(1, 0), nullptr);
    EXPECT_TRUE(QDir(send).entryList({QStringLiteral("*.plt")}, QDir::Files).isEmpty());
}

} // namespace
} // namespace lx::test
