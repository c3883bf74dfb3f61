/*
 * Checks where the laser parameter dialog puts its values. Save and Delete work on the numbered
 * sets in laserpara.ini, while OK writes to CurrentJob and, if the question is answered with Yes,
 * to the job's objects as well. The fixture fills a temporary program folder with three sets and
 * gives the job a set of its own that is not in the file. The tests then operate the widgets and
 * read the file and the job back.
 */
#include "settings/laser_parameter_dialog.h"

#include <QLabel>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include "platform/ini_file.h"
#include "settings/laser_parameter_sets.h"
#include "settings/program_option.h"
#include "settings/ui/settings_job_fixture.h"

namespace lx {
namespace {

// The text store, the recorded message boxes and the job come from the base fixture; this class
// adds the file with the sets and the dialog.
class LaserDialogTest : public test::SettingsJobTest {
protected:
    QTemporaryDir program;
    TProgramOptionValues options;
    std::unique_ptr<TLaserparameter> dialog;

    void SetUp() override
    {
        // Must run first: CurrentJob is used further down.
        SettingsJobTest::SetUp();
        options.DirProgram = program.path();
        IniFile ini(program.filePath(QStringLiteral("laserpara.ini")));
        for (const char *name : {"Standard", "Holz", "Glas"}) {
            TLaserParameterSet s;
            s.Name = QLatin1String(name);
            // Derives the power from the length of the name: "Standard" gets 80, "Holz" and "Glas"
            // get 40 each. A test recognises a loaded set by it.
            s.VectorPower = int(std::strlen(name)) * 10;
            SaveLaserParameterSet(ini, s);
        }
        CurrentJob->LaserParameters = TLaserParameterSet{};
        CurrentJob->LaserParameters.Name = QStringLiteral("Job");
        // Both values are chosen to need adjusting on display: 250 is no whole number of
        // millimetres and 500 lies beyond the end of the scroll bar.
        CurrentJob->LaserParameters.RasterFocusCorrection = 250;
        CurrentJob->LaserParameters.RasterPower = 500;
        dialog = std::make_unique<TLaserparameter>(options, store);
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture takes down what it was built on.
        dialog.reset();
        SettingsJobTest::TearDown();
    }
    // Opens the file anew on every call, so the checks look at the stored sets and not at the
    // dialog's working copy.
    IniFile Sets() const { return IniFile(program.filePath(QStringLiteral("laserpara.ini"))); }
};

TEST_F(LaserDialogTest, ShowsTheJobsSetAndSavesWithTheOverwriteQuestion)
{
    dialog->show();
    EXPECT_EQ(dialog->LaserMat_ComboBox->count(), 3);
    // The job's set is shown by name although the list holds just the three sets from the file.
    EXPECT_EQ(dialog->LaserMat_ComboBox->currentText(), QStringLiteral("Job"));
    // Stored in hundredths of a millimetre and shown in whole ones: 250 becomes 2. Saving turns
    // that into 200, so the half millimetre is lost.
    EXPECT_EQ(dialog->EditRasterFocusKorr->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog->Raster_PowerScrollBar->value(), 100) << "out of range: the nearest end";
    EXPECT_EQ(dialog->Raster_PowerLabel->text(), QStringLiteral("100"));

    // Saving under an existing name asks; No keeps the file.
    dialog->LaserMat_ComboBox->setEditText(QStringLiteral("Holz"));
    dialog->KorrEdit->setText(QStringLiteral("7"));
    boxes.answer(MessageButton::No);
    dialog->SaveButton->click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, store.GetText(93150));
    // Sets are numbered from 1 in the file, so set 2 is "Holz". It still has its default
    // correction after the No.
    EXPECT_EQ(ReadLaserParameterSet(Sets(), 2).PowerCorrection, 0);
    boxes.answer(MessageButton::Yes);
    dialog->SaveButton->click();
    EXPECT_EQ(ReadLaserParameterSet(Sets(), 2).PowerCorrection, 7);
    EXPECT_EQ(ReadLaserParameterSet(Sets(), 2).RasterFocusCorrection, 200) << "whole millimetres";
    EXPECT_EQ(LaserParameterSetCount(Sets()), 3);

    // A new name appends without a question.
    boxes.clear();
    dialog->LaserMat_ComboBox->setEditText(QStringLiteral("Leder"));
    dialog->SaveButton->click();
    EXPECT_EQ(boxes.count(), 1u) << "only the saved box";
    EXPECT_EQ(FindLaserParameterSet(Sets(), QStringLiteral("Leder")), 4);
}

TEST_F(LaserDialogTest, StandardCannotBeDeletedOthersRenumber)
{
    dialog->show();
    dialog->LaserMat_ComboBox->setCurrentIndex(0);
    // The index is set by code, so the handler for a choice is called directly to load the set
    // into the fields.
    dialog->LaserMat_ComboBoxSelect();
    EXPECT_EQ(dialog->LaserMat_ComboBox->currentText(), QStringLiteral("Standard"));
    dialog->DeleteButton->click();
    EXPECT_EQ(boxes.last().text, store.GetText(93153));
    EXPECT_EQ(LaserParameterSetCount(Sets()), 3);

    dialog->LaserMat_ComboBox->setCurrentIndex(1);
    dialog->LaserMat_ComboBoxSelect();
    // The box counts from 0, so index 1 is "Holz", with 4 letters times 10.
    EXPECT_EQ(dialog->Vektor_PowerScrollBar->value(), 40);
    dialog->DeleteButton->click();
    EXPECT_EQ(LaserParameterSetCount(Sets()), 2);
    // Deleting closes the gap: "Glas" moves from number 3 to 2. The dialog then falls back to
    // "Standard", the set that cannot be deleted.
    EXPECT_EQ(ReadLaserParameterSet(Sets(), 2).Name, QStringLiteral("Glas"));
    EXPECT_EQ(dialog->WorkingSet().Name, QStringLiteral("Standard"));
    EXPECT_EQ(boxes.last().text, store.GetText(93155));
}

TEST_F(LaserDialogTest, OkGivesTheVectorValuesToTheObjectsOnlyWhenAllowed)
{
    // The job takes ownership of the object. Items counts from 1, so the first one added is
    // Items(1).
    auto add = [](std::int32_t speed) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Rectangle;
        o->EngraveParams.SPEED = speed;
        CurrentJob->AddObject(std::move(o));
    };
    add(0);
    add(999); // parameters of its own
    dialog->show();
    dialog->Vektor_SpeedScrollBar->setValue(55);
    dialog->Vektor_PowerScrollBar->setValue(66);
    // The No concerns the objects alone: the job receives the new speed of 55 while the first
    // object keeps 0.
    boxes.answer(MessageButton::No);
    dialog->OKButton->click();
    EXPECT_EQ(boxes.last().text, store.GetText(93156));
    EXPECT_EQ(CurrentJob->LaserParameters.VectorSpeed, 55);
    EXPECT_EQ(CurrentJob->Items(1).EngraveParams.SPEED, 0);

    dialog->show();
    boxes.answer(MessageButton::Yes);
    dialog->OKButton->click();
    EXPECT_EQ(CurrentJob->Items(1).EngraveParams.SPEED, 55);
    // The vector power arrives in BGDEPTH. The second object started with a speed of its own and
    // is updated as well.
    EXPECT_EQ(CurrentJob->Items(2).EngraveParams.BGDEPTH, 66);

    // A field that is no integer changes nothing.
    dialog->show();
    // A number, but not in integer notation, so OK is refused as a whole: the dialog stays open
    // and the speed of 10 set beside it is not stored either.
    dialog->SpoolSizeEdit->setText(QStringLiteral("1e3"));
    dialog->Vektor_SpeedScrollBar->setValue(10);
    dialog->OKButton->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(CurrentJob->LaserParameters.VectorSpeed, 55);
}

} // namespace
} // namespace lx
