// The engraving machine settings and the raster engraving settings over the
// shipped settings: machine list, start point and vice, lengths in the
// job's unit, Cancel, a field that is no number, and "save as default".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "i18n/language_text_store.h"
#include "machines/engraver_setup_dialog.h"
#include "machines/raster_output_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

// Drives the three machine settings dialogs directly, without user input, over the settings and
// language files found beside the test program. The fixture builds the global state each test
// needs: options, a current job with one plate, and a language. Tests either fill the widgets and
// call Load and Store themselves, or run Execute and let a zero timer press a button inside its
// event loop. What was taken over is then checked in the options, the job and the settings file,
// and rejected input is checked through the messages the notifier recorded.
constexpr int EnglishLanguage = 0;
constexpr int GermanLanguage = 1;

// Holds the state shared by the tests. The dialogs work on globals (CurrentJob, ProgramOptions,
// the language store, the folder overrides), so what SetUp changes there has to be undone in
// TearDown, or the next test would start from it.
class EngraverSetupTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TProgramOption> options;
    test::ScriptedNotifier notifier;
    int languageBefore = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The shipped settings and language files of the program folder.
        SetProgramDirOverride(QCoreApplication::applicationDirPath());
        // Only the program folder is the real one; the config and data folders lie in the
        // temporary directory, which is removed after each test.
        SetUserConfigDirOverride(dir.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(dir.filePath(QStringLiteral("data")));
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        store.PlainOptions().programFolder = QCoreApplication::applicationDirPath();
        // Remembered before the switch to English, so TearDown can give the store its earlier
        // language back.
        languageBefore = store.PlainOptions().languageIndex;
        UseLanguage(EnglishLanguage);
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        options->LoadSettings();
        options->LoadMachineList();
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        // Lengths are in hundredths of a millimetre: the plate is 100 mm by 50 mm.
        plate->Width = plate->XR = 10000;
        plate->Height = plate->YR = 5000;
        CurrentJob->AddObject(std::move(plate));
    }
    // Clears the global pointer before the options are freed, so that nothing can reach them
    // through it, and drops the job while they still exist. The language index needs ApplyLanguage
    // after it to take effect.
    void TearDown() override
    {
        CurrentJob.reset();
        ProgramOptions = nullptr;
        options.reset();
        LanguagePropertyDialog().PlainOptions().languageIndex = languageBefore;
        LanguagePropertyDialog().ApplyLanguage();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }
    // The index is a plain field, and ApplyLanguage brings the change into effect. Dialogs that
    // exist at that moment are expected to take the new texts, as the test of the closed dialog
    // checks.
    static void UseLanguage(int index)
    {
        LanguagePropertyDialog().PlainOptions().languageIndex = index;
        LanguagePropertyDialog().ApplyLanguage();
    }
    // Three machines, only the third active.
    void ThirdMachineOnly()
    {
        ASSERT_FALSE(options->MachineList.empty());
        // A copy, not a reference, because the next line replaces the list it comes from.
        TMachineConfigBlock m = options->MachineList.front();
        options->MachineList = {m, m, m};
        options->MachineList[0].Active = options->MachineList[1].Active = false;
        options->MachineList[2].Active = true;
        // The leading tab checks that the caption trims the name: the test expects " Third >3".
        options->MachineList[2].Name = QStringLiteral("\tThird");
        // Chosen to show both ways of writing a length: 30000 appears as "300 mm" and 20050 as
        // "200.50 mm".
        options->MachineList[2].XSize = 30000;
        options->MachineList[2].YSize = 20050;
        // The index counts from 1, so this names the first machine, which is inactive here. The
        // dialog has to cope with a current machine that it does not list.
        options->MachineDefaultIndex = 1;
    }
    // Saves a picture of the window only if LUDEX_SHOT_DIR is set, so an ordinary run writes no
    // pictures. grab renders the widget without showing it, which is why the size is adjusted
    // first.
    static void Shot(QWidget &w, const QString &name)
    {
        const QString folder = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (folder.isEmpty())
            return;
        w.adjustSize();
        w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

// The number after ">" is the machine's place in the full list, counted from 1. The only entry
// sits at index 0 of the box but has to read ">3" and be stored as 3.
TEST_F(EngraverSetupTest, OnlyActiveMachinesAreListedAndOkMakesTheChosenOneCurrent)
{
    ThirdMachineOnly();
    TEngraverSetupDialog w;
    w.Load(*CurrentJob, *options);
    ASSERT_EQ(w.MachineComboBox->count(), 1);
    EXPECT_TRUE(w.MachineComboBox->itemText(0).endsWith(QLatin1String(" >3"))) << w.MachineComboBox->itemText(0).toStdString();
    EXPECT_EQ(w.MachineComboBox->itemText(0), options->MachineList[2].Maker.trimmed() + QStringLiteral(" Third >3"));
    w.MachineComboBox->setCurrentIndex(0);
    // Called directly because setCurrentIndex sends no change signal when the index is already the
    // current one, as it may be in a list of one.
    w.MachineComboBoxChange();
    EXPECT_EQ(w.EngraveAreaLabel->text(), QStringLiteral("Engraving area: 300 mm x 200.50 mm"));
    EXPECT_EQ(options->MachineDefaultIndex, 1); // nothing taken over before OK
    // The caption is never parsed: a maker with ">" in its name changes nothing.
    options->MachineList[2].Maker = QStringLiteral("A>7 B");
    // Loading again rebuilds the caption with the new maker. Had Store read the number from the
    // text, it could have found 7; the right answer is still 3.
    w.Load(*CurrentJob, *options);
    ASSERT_TRUE(w.Store(*CurrentJob, *options));
    EXPECT_EQ(options->MachineDefaultIndex, 3);
}

TEST_F(EngraverSetupTest, ViceSwitchesTheStartPointAndLengthsAreStoredInModelUnits)
{
    TEngraverSetupDialog w;
    w.Load(*CurrentJob, *options);
    ASSERT_EQ(w.StartPointComboBox->count(), 9);
    // click goes the way of a user's click and sends the clicked signal, which setChecked would
    // not do. With the vice on, the choice moves to index 2 and the position field opens; the
    // second click takes both back.
    w.UseSCheckBox->click();
    EXPECT_TRUE(w.UseSCheckBox->isChecked());
    EXPECT_EQ(w.StartPointComboBox->currentIndex(), 2);
    EXPECT_EQ(w.StartPointComboBox->currentText(), QStringLiteral("Center"));
    EXPECT_TRUE(w.SXPosEdit->isEnabled());
    w.UseSCheckBox->click();
    EXPECT_EQ(w.StartPointComboBox->currentIndex(), 0);
    EXPECT_EQ(w.StartPointComboBox->currentText(), QStringLiteral("Left/Top"));
    EXPECT_FALSE(w.SXPosEdit->isEnabled());

    w.StartPointComboBox->setCurrentIndex(8);
    // The text is written by the same default locale that the dialog reads with, so the test does
    // not depend on the decimal sign. 12.5 mm is stored as 1250 and the radius of 3.25 mm as 325.
    w.MachineXOrigin->setText(QLocale().toString(12.5));
    w.RadiusEdit->setText(QLocale().toString(3.25));
    w.EngraveBorderCheckBox->setChecked(true);
    w.MultiMatrixBorderCutCheck->setChecked(true);
    w.PauseEngravingOnCutCheckBox->setChecked(true);
    w.UseSortColorCheckBoxes[2]->setChecked(false);
    CurrentJob->Items(0).Points = {{0, 0, 0}};
    ASSERT_TRUE(w.Store(*CurrentJob, *options));
    EXPECT_EQ(options->XOrigin, 1250);
    EXPECT_EQ(options->RotaryRadius, 325);
    // The start point is kept twice, on the plate of this job and in the program's options, and
    // Store has to update both.
    EXPECT_EQ(CurrentJob->Plate().EngraveParams.START, 8);
    EXPECT_EQ(options->EngraveParameters.START, 8);
    EXPECT_TRUE(options->EngBor);
    EXPECT_EQ(CurrentJob->Plate().EngraveBorder, 1);
    EXPECT_EQ(CurrentJob->PrinterLayout.MultiMatrixBorder, 1);
    EXPECT_TRUE(options->MultiMBor);
    EXPECT_TRUE(options->PauseEngravingOnCut);
    EXPECT_FALSE(options->SortColors[2].Use);
}

// Covers the two ways out without taking over. Both halves change the start point as well, so a
// Store that wrote valid fields before meeting the bad one would be caught.
TEST_F(EngraverSetupTest, CancelAndAFieldThatIsNoNumberChangeNothing)
{
    const std::int32_t origin = options->XOrigin;
    const int machine = options->MachineDefaultIndex;
    TEngraverSetupDialog w;
    // Execute blocks until the dialog closes, so the input has to be queued beforehand. A timer of
    // 0 fires as soon as the dialog's own event loop runs.
    QTimer::singleShot(0, &w, [&w] {
        w.StartPointComboBox->setCurrentIndex(5);
        w.MachineXOrigin->setText(QStringLiteral("99"));
        w.CancelButton->click();
    });
    EXPECT_FALSE(w.Execute(*CurrentJob, *options));
    EXPECT_EQ(CurrentJob->Plate().EngraveParams.START, 0);
    EXPECT_EQ(options->XOrigin, origin);
    EXPECT_EQ(options->MachineDefaultIndex, machine);

    w.Load(*CurrentJob, *options);
    w.StartPointComboBox->setCurrentIndex(5);
    // Text that is no number makes Store return false and report once, naming the field by its
    // label. START staying 0 shows that the valid choice of 5 was not stored either.
    w.MachineYOrigin->setText(QStringLiteral("zwölf"));
    EXPECT_FALSE(w.Store(*CurrentJob, *options));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QLatin1String("\"Origin Y\""))) << notifier.last().text.toStdString();
    EXPECT_EQ(CurrentJob->Plate().EngraveParams.START, 0);
}

// One dialog serves every program run, and the options it was opened on end
// with theirs: once closed it reads them no more, not on a language switch.
TEST_F(EngraverSetupTest, AClosedDialogNoLongerReadsTheOptionsItWasOpenedOn)
{
    ThirdMachineOnly();
    TEngraverSetupDialog w;
    QTimer::singleShot(0, &w, [&w] {
        EXPECT_EQ(w.EngraveAreaLabel->text(), QStringLiteral("Engraving area: 300 mm x 200.50 mm"));
        w.CancelButton->click();
    });
    EXPECT_FALSE(w.Execute(*CurrentJob, *options));
    // Changed after closing: a dialog still reading these options would show 777 mm once the
    // language switch refreshes its label.
    options->MachineList[2].XSize = 77700;
    UseLanguage(GermanLanguage);
    EXPECT_FALSE(w.EngraveAreaLabel->text().contains(QLatin1String("777"))) << w.EngraveAreaLabel->text().toStdString();
    ProgramOptions = nullptr;
    // The options are destroyed while the dialog lives on, so the next switch would read freed
    // memory if it had kept a pointer to them. The title must still follow the language.
    options.reset();
    UseLanguage(EnglishLanguage);
    EXPECT_EQ(w.windowTitle(), LanguagePropertyDialog().GetText(30500));
}

TEST_F(EngraverSetupTest, RasterSettingsTakeOverOnOkAndSaveAsDefaultWritesTheSection)
{
    TEngraveRasterPropDlg w;
    w.Load(*options);
    EXPECT_TRUE(w.BMPEngraveAsRasterCheckbox->isChecked()); // shipped: pictures as raster
    EXPECT_TRUE(w.RasterBlockRadioButton->isChecked());
    EXPECT_FALSE(w.RasterPolyineRadioButton->isVisibleTo(&w));
    w.RasterHorzRadioButton->setChecked(true);
    w.RasterResolutionPresetCheckbox->setChecked(true);
    w.ResolutionEdit->setText(QLocale().toString(0.1));
    // The entries are made again inside the open dialog, so OK takes them over whatever Execute
    // put into the fields first.
    QTimer::singleShot(0, &w, [&w] {
        w.RasterHorzRadioButton->setChecked(true);
        w.RasterResolutionPresetCheckbox->setChecked(true);
        w.ResolutionEdit->setText(QLocale().toString(0.1));
        w.Button2->click();
    });
    ASSERT_TRUE(w.Execute(*options));
    // The expected values follow from the entries: the horizontal button stores mode 2, the preset
    // box resolution mode 3, and 0.1 mm becomes 10 hundredths.
    EXPECT_EQ(options->BarcodeEngraveMode, 2);
    EXPECT_EQ(options->EngraveRasterResMode, 3);
    EXPECT_EQ(options->EngraveRasterResolution, 10);
    // OK alone writes nothing.
    const QString ini = SettingsFileName;
    // Reads the file anew on each call, so it shows what is on disk at that moment. A file that
    // cannot be opened gives an empty text, so the check below also passes when no settings file
    // has been written yet.
    const auto fileText = [&ini] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    EXPECT_FALSE(fileText().contains(QLatin1String("BARCODEENGRAVEMODE=2")));

    w.Load(*options);
    // A resolution that is no number is refused with one message, and the 10 from the earlier OK
    // stays in place.
    w.ResolutionEdit->setText(QStringLiteral("x"));
    EXPECT_FALSE(w.Store(*options));
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(options->EngraveRasterResolution, 10);

    w.ResolutionEdit->setText(QLocale().toString(0.25));
    // Takes the fields over and writes them as well: 0.25 mm appears in the file as 25.
    ASSERT_TRUE(w.SaveAsDefault(*options));
    const QString text = fileText();
    EXPECT_TRUE(text.contains(QLatin1String("[RASTERENGRAVE]")));
    EXPECT_TRUE(text.contains(QLatin1String("BARCODEENGRAVEMODE=2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("ENGRAVERASTERRESOLUTION=25")));
    // A second options object, filled only from the file, proves that the saved values can be read
    // back and do not just survive in memory.
    TProgramOption reread;
    reread.LoadSettings();
    EXPECT_EQ(reread.BarcodeEngraveMode, 2);
    EXPECT_EQ(reread.EngraveRasterResMode, 3);
    EXPECT_EQ(reread.EngraveRasterResolution, 25);
}

TEST_F(EngraverSetupTest, RasterFactorIsReadInTheUsersLocale)
{
    TRasterOutputDlg w;
    // A default-constructed QLocale copies the current default, so this saves the setting for the
    // last line. The checks in between are EXPECT, which go on after a failure, so the restore is
    // still reached.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    w.ScaleMMPTEdit->setText(QStringLiteral("0,25"));
    // With the German locale the comma is the decimal sign. Factor gives the number for valid
    // text, and no value, plus a message, for text that is no number and also for 0; hence two
    // messages for three calls.
    EXPECT_EQ(w.Factor(), 0.25);
    w.ScaleMMPTEdit->setText(QStringLiteral("abc"));
    EXPECT_FALSE(w.Factor());
    w.ScaleMMPTEdit->setText(QStringLiteral("0"));
    EXPECT_FALSE(w.Factor());
    EXPECT_EQ(notifier.count(), 2u);
    EXPECT_TRUE(notifier.last().text.contains(QLatin1String("Raster factor")));
    QLocale::setDefault(before);
}

// With LUDEX_SHOT_DIR set, the three windows in German and English.
TEST_F(EngraverSetupTest, WindowsInBothLanguages)
{
    ThirdMachineOnly();
    // Selects the third machine, the only active one, so the setup window opens on a machine that
    // it lists.
    options->MachineDefaultIndex = 3;
    // English comes last on purpose, because the check after the loop expects the English title to
    // be in effect.
    for (const int language : {GermanLanguage, EnglishLanguage}) {
        UseLanguage(language);
        const QString suffix = language == GermanLanguage ? QStringLiteral("_de") : QStringLiteral("_en");
        // The dialogs are built anew in each round, after the language switch, so they start out
        // with that language's texts. The title checks run even when no pictures are saved.
        TEngraverSetupDialog setup;
        setup.Load(*CurrentJob, *options);
        EXPECT_FALSE(setup.windowTitle().isEmpty());
        EXPECT_EQ(setup.windowTitle(), LanguagePropertyDialog().GetText(30500));
        Shot(setup, QStringLiteral("engraver_setup") + suffix);
        TEngraveRasterPropDlg raster;
        raster.Load(*options);
        Shot(raster, QStringLiteral("engrave_raster_settings") + suffix);
        TRasterOutputDlg output;
        Shot(output, QStringLiteral("raster_output") + suffix);
    }
    EXPECT_EQ(LanguagePropertyDialog().GetText(30500), QStringLiteral("Engraving machine settings"));
}

} // namespace
} // namespace lx
