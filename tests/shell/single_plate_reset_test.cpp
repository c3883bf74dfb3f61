// With ADJUSTMATERIALSIZETOPLATESIZE the plate dialog's OK and the layout
// wizard's end put the print layout back to one plate of the plate's size:
// multi-matrix and automatic grid off, so the next output does not place
// copies on a sheet the user no longer has.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "settings/program_option.h"
#include "shell/layout_generation.h"
#include "shell/layout_wizard_form.h"
#include "shell/plate_settings.h"
#include "support/scripted_notifier.h"

using namespace lx;

namespace {

// Both routes work on global state (`CurrentJob`, `DefaultObject`, `LengthFormat`), so `SetUp`
// builds a job whose sheet differs from one plate in each value the tests later compare. The
// members are public because the case table's lambdas call the helpers through a `SinglePlateReset
// &`, which protected access would refuse from the derived test class.
class SinglePlateReset : public ::testing::Test {
public:
    QTemporaryDir dir;
    TProgramOptionValues options;
    test::ScriptedNotifier boxes;

    // Also called by hand for each table row, so it starts by clearing the program state and
    // builds a new job. It leaves `AdjustMaterialSizeToPlateSize` alone; each test sets that
    // itself.
    void SetUp() override
    {
        ResetProgramState();
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        // Lengths are hundredths of a millimetre: 20000 is 200 mm at a unit factor of 100.
        plate->Width = plate->XR = 20000;
        plate->Height = plate->YR = 10000;
        CurrentJob->AddObject(std::move(plate));
        UndoJob = std::make_unique<TBMJob>();
        UndoJob->AddObject(std::make_unique<TBMObject>());
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->Kind = ObjectKind::Default;
        options.NumLines = 2;
        options.TxtPerA = 45;
        options.NumCol = 1;
        options.TBMultiplier = 180;
        options.LRMargin = 5;
        options.MEqual = 30;
        options.MWidthPercent = options.MHeightPercent = 1000;
        // A sheet of copies: twelve on a grid of a larger multi-matrix sheet.
        TPrinterLayout &l = CurrentJob->PrinterLayout;
        l.MaterialWidth = 60000;
        l.MaterialLength = 40000;
        l.MultiMatrixWidth = 120000;
        l.MultiMatrixLength = 80000;
        // Anything but 1 here and in the per-page counts, so the expected ones can only come from
        // the reset.
        l.MultiMatrixPos = 4;
        l.MatrixPerPageX = 2;
        l.MatrixPerPageY = 2;
        l.ColDistance = l.RowDistance = 500;
        SetMultiMatrixSwitch(l, true);
        SetAutoGridSwitch(l, true);
        // The lists start with the sheet's own size, 60000 / 100 = "600.00", so an added plate
        // size shows up as a second entry.
        CurrentJob->MatrixTextList3 = QStringList{"600.00"};
        CurrentJob->MatrixTextList4 = QStringList{"400.00"};
    }
    void TearDown() override { ResetProgramState(); }

    // The plate dialog's OK with a new plate size typed (in the job's unit).
    void PlateDialog(const QString &width, const QString &height)
    {
        TPlateDialogValues v = OpenPlateSettings(*CurrentJob, options, TMaterialDatabase(dir.path()));
        v.Fields[int(PlateField::Width)] = width;
        v.Fields[int(PlateField::Height)] = height;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(ApplyPlateSettings(v, *CurrentJob, options, TMaterialDatabase(dir.path())));
    }
    // "Fertigstellen" of the layout wizard with a new plate size.
    void WizardEnd(const QString &width, const QString &height)
    {
        TLayoutWizardForm w;
        w.Open(*CurrentJob, options);
        w.NewLayoutMode = true;
        w.SetText(WizardField::Breite, width);
        w.Leave(WizardField::Breite);
        w.SetText(WizardField::Hoehe, height);
        w.Leave(WizardField::Hoehe);
        // Checked before finishing, so a box raised by the typed sizes stops the helper here. The
        // message is streamed only on failure, so `last()` is not called on an empty list.
        ASSERT_EQ(boxes.count(), 0u) << boxes.last().text.toStdString();
        FinishLayout(*CurrentJob, w, *DefaultObject, options);
    }
};

} // namespace

TEST_F(SinglePlateReset, PlateDialogAndWizardEndResetToOnePlateOfThePlateSize)
{
    struct Case {
        const char *route;
        std::function<void(SinglePlateReset &)> apply;
        int unitFactor;
        const char *format;
        // Expected sizes are the typed value times `unitFactor`: 75.5 * 100 = 7550 and 4 * 2540 =
        // 10160.
        std::int32_t w, h;
        const char *listedW, *listedH;
    };
    const Case cases[] = {
        {"plate dialog, mm", [](SinglePlateReset &t) { t.PlateDialog("150", "75.5"); }, 100, "0.00", 15000, 7550,
         "150.00", "75.50"},
        {"plate dialog, inch", [](SinglePlateReset &t) { t.PlateDialog("4", "2"); }, 2540, "0.000", 10160, 5080,
         "4.000", "2.000"},
        {"wizard end, mm", [](SinglePlateReset &t) { t.WizardEnd("150", "75.5"); }, 100, "0.00", 15000, 7550,
         "150.00", "75.50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        // The previous row left a single-plate layout, so each row needs the full sheet again. The
        // unit is set afterwards because this replaces the job.
        SetUp();
        CurrentJob->UnitFactor = c.unitFactor;
        CurrentJob->UnitName = c.unitFactor == 100 ? QStringLiteral("mm") : QStringLiteral("inch");
        LengthFormat = QLatin1String(c.format);
        options.AdjustMaterialSizeToPlateSize = true;
        c.apply(*this);
        const TBMObject &plate = CurrentJob->Plate();
        // ASSERT, because the sheet checks below mean nothing if the plate did not take the typed
        // size.
        ASSERT_EQ(plate.Width, c.w);
        ASSERT_EQ(plate.Height, c.h);
        const TPrinterLayout &l = CurrentJob->PrinterLayout;
        EXPECT_FALSE(MultiMatrixSwitch(l));
        EXPECT_FALSE(AutoGridSwitch(l));
        EXPECT_EQ(l.MatrixPerPageX, 1);
        EXPECT_EQ(l.MatrixPerPageY, 1);
        EXPECT_EQ(l.MultiMatrixPos, 1);
        EXPECT_EQ(l.MaterialWidth, c.w);
        EXPECT_EQ(l.MaterialLength, c.h);
        EXPECT_EQ(CountPlatesAcross(*CurrentJob), 1);
        EXPECT_EQ(CountPlatesDown(*CurrentJob), 1);
        // The old entry stays first and the plate size follows, written in the job's unit and
        // format: 10160 / 2540 gives "4.000".
        EXPECT_EQ(CurrentJob->MatrixTextList3, (QStringList{"600.00", c.listedW}));
        EXPECT_EQ(CurrentJob->MatrixTextList4, (QStringList{"400.00", c.listedH}));
        // If an ASSERT above returns early, the framework's own `TearDown` still clears the state.
        TearDown();
    }
}

// Both routes run in turn on the same job, so the checks at the end hold only if neither of them
// touched the sheet.
TEST_F(SinglePlateReset, WithoutTheOptionTheSheetStays)
{
    LengthFormat = QStringLiteral("0.00");
    CurrentJob->UnitFactor = 100;
    options.AdjustMaterialSizeToPlateSize = false;
    PlateDialog("150", "75");
    WizardEnd("150", "75");
    const TPrinterLayout &l = CurrentJob->PrinterLayout;
    EXPECT_TRUE(MultiMatrixSwitch(l));
    EXPECT_TRUE(AutoGridSwitch(l));
    EXPECT_EQ(l.MaterialWidth, 60000);
    EXPECT_EQ(CurrentJob->MatrixTextList3, QStringList{"600.00"});
}
