/*
 * Checks how program options are carried into a job: display unit, plate size and margins, sheet,
 * grid, the default object, a reset job and the texts of the file information. The fixture holds a
 * job whose object 0 is the plate, an empty default object and a filled set of options. Each test
 * changes an option or two, calls the function under test and reads the result from the job, the
 * default object or the sheet. Lengths are whole hundredths of a millimetre, so 21000 by 29700 is
 * a plate of 210 by 297 mm.
 */
#include <gtest/gtest.h>

#include "editor/graph_grid.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "settings/program_option.h"
#include "shell/file_info.h"
#include "shell/job_defaults.h"
#include "shell/later_services.h"

using namespace lx;

namespace {

// The four margins and most other option values differ from one another, so a value copied into
// the wrong field shows up as a wrong number.
class JobDefaults : public ::testing::Test {
protected:
    TBMJob job;
    TBMObject defaults;
    TProgramOptionValues options;

    void SetUp() override
    {
        // The plate has to be added first: job.Plate() is used by the tests, and the other objects
        // follow it in the list.
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job.AddObject(std::move(plate));
        options.MSystem = 1;
        options.PlateWidth = 21000;
        options.PlateHeight = 29700;
        options.DMLeft = 100;
        options.DMRight = 200;
        options.DMTop = 300;
        options.DMBottom = 400;
        options.FontSize = 700;
        options.RAng = 450;
        options.IAng = 50;
        options.UseTT = true;
        options.Font = QStringLiteral("Arial");
        options.LineDist = 120;
        options.CharDistance = 105;
        options.EType = 3;
        options.RefPoint = 5;
        options.FontStyle = FontBold | FontUnderline;
        options.EngraveParameters.TOOLWIDTH = 80;
        options.Condensing = 2;
        options.IdealWidth = 0.9;
    }

    // ApplyDisplayOptions also sets LengthFormat, which belongs to neither the job nor the
    // options, so program state is reset after each test.
    void TearDown() override { ResetProgramState(); }
};

} // namespace

TEST_F(JobDefaults, MeasuringSystemChoosesFactorUnitAndFormat)
{
    struct Case {
        int msystem;
        double factor;
        QString unit;
        QString format;
    };
    // The factor is the number of hundredths of a millimetre in one display unit: 1000 for a
    // centimetre, 2540 for an inch, 10000 for a metre. Inches get a third decimal.
    const Case cases[] = {
        {1, 100, MessageText(55), QStringLiteral("0.00")},
        {2, 1000, MessageText(56), QStringLiteral("0.00")},
        {3, 2540, MessageText(57), QStringLiteral("0.000")},
        {4, 10000, QStringLiteral("m"), QStringLiteral("0.00")},
    };
    for (const Case &c : cases) {
        options.MSystem = std::uint8_t(c.msystem);
        ApplyDisplayOptions(job, defaults, options, nullptr, nullptr);
        EXPECT_EQ(job.UnitFactor, c.factor) << c.msystem;
        EXPECT_EQ(job.UnitName, c.unit) << c.msystem;
        EXPECT_EQ(LengthFormat, c.format) << c.msystem;
    }
    // Another value leaves the unit as it was.
    options.MSystem = 7;
    // System 4 was the last one applied in the loop, so an unchanged factor is 10000 here.
    ApplyDisplayOptions(job, defaults, options, nullptr, nullptr);
    EXPECT_EQ(job.UnitFactor, 10000);
    EXPECT_FALSE(DisplayUnitFor(0));
}

TEST_F(JobDefaults, DisplayOptionsGiveThePlateItsDefaultsAndWidenTheSheet)
{
    TMatrixObj sheet;
    // The sheet starts narrower and longer than the plate. Both sides end at the plate's measures:
    // 10000 becomes 21000 and 50000 becomes 29700.
    sheet.SheetWidth = 10000;
    sheet.SheetLength = 50000;
    TGraphGrid grid;
    options.GridXSize = 250;
    options.UseGrid = true;
    ApplyDisplayOptions(job, defaults, options, &grid, &sheet);

    const TBMObject &plate = job.Plate();
    EXPECT_EQ(plate.Width, 21000);
    EXPECT_EQ(plate.Height, 29700);
    // The far corner equals the size, since the plate starts at the origin. The margins below
    // follow the order left, right, top, bottom.
    EXPECT_EQ(plate.XR, 21000);
    EXPECT_EQ(plate.YR, 29700);
    EXPECT_EQ(plate.UXL, 100);
    EXPECT_EQ(plate.UXR, 200);
    EXPECT_EQ(plate.UYL, 300);
    EXPECT_EQ(plate.UYR, 400);
    EXPECT_EQ(plate.EngraveParams.TOOLWIDTH, 80);
    // The sheet is made at least as large as the plate, never smaller.
    EXPECT_EQ(sheet.SheetWidth, 21000);
    EXPECT_EQ(sheet.SheetLength, 29700);
    EXPECT_EQ(grid.StepX, 250);
    EXPECT_EQ(grid.Snap, 1);
}

TEST_F(JobDefaults, ObjectDefaultsReachTheDefaultObjectAndTheJob)
{
    ApplyObjectDefaults(defaults, job, options);
    EXPECT_EQ(defaults.AnchorPos, 5);
    // The anchor is the middle of the plate: 21000 / 2 = 10500 and 29700 / 2 = 14850.
    EXPECT_EQ(defaults.AnchorX, 10500);
    EXPECT_EQ(defaults.AnchorY, 14850); // halves rounded towards zero
    EXPECT_EQ(defaults.Height, 700);
    EXPECT_EQ(defaults.Size, 700);
    EXPECT_EQ(defaults.Rotation, 450);
    EXPECT_EQ(defaults.Slant, 50);
    EXPECT_EQ(defaults.FontStyle, FontBold); // bold and italic only
    EXPECT_EQ(defaults.FontType, 1);
    EXPECT_EQ(defaults.TrueType, 1);
    // Spacings are stored in the options as whole per cent and in the object as factors, so 120
    // becomes 1.2 and 105 becomes 1.05.
    EXPECT_DOUBLE_EQ(defaults.LineSpacing, 1.2);
    EXPECT_DOUBLE_EQ(defaults.CharSpacing, 1.05);
    EXPECT_EQ(defaults.EngraveMode, 3);
    EXPECT_EQ(job.CondensingMode, 2);
    EXPECT_DOUBLE_EQ(job.CondensingFactor, 0.9);
}

// Every new object is made from the default one: it carries the text-fitting
// flags of the options and no text kind, or each rectangle and group would
// be taken for a text.
TEST_F(JobDefaults, TheDefaultObjectCarriesTheFittingFlagsAndNoTextKind)
{
    // The second value sets bits 2 to 5 and bit 8. Bits 0 and 1, which mark the text kind, are
    // clear in both values and must stay clear after the copy.
    for (const std::uint32_t frame : {0x0u, 0x3Cu | 0x100u}) {
        options.TextFrameFlags = frame;
        ApplyObjectDefaults(defaults, job, options);
        EXPECT_EQ(defaults.TextFlags.Bits, frame);
        EXPECT_FALSE(defaults.TextFlags.Has(0));
        EXPECT_FALSE(defaults.TextFlags.Has(1));
    }
}

TEST_F(JobDefaults, ResetKeepsThePlateInstanceAndDropsEverythingElse)
{
    // The address is taken before the reset, because the test compares instances and not just
    // contents: pointers to the plate held elsewhere must stay valid.
    TBMObject *plate = &job.Plate();
    auto shape = std::make_unique<TBMObject>();
    shape->Kind = ObjectKind::Rectangle;
    job.AddObject(std::move(shape));
    job.FileName = QStringLiteral("/jobs/old.qxf");
    job.Plate().UXL = 999;
    options.BorderRadius = 300;
    TMatrixObj sheet;

    ResetJobToDefaults(job, options, &sheet, QStringLiteral("Unbenannt.qxf"));
    EXPECT_EQ(job.Count(), 1);
    EXPECT_EQ(&job.Plate(), plate);
    EXPECT_EQ(job.FileName, QStringLiteral("Unbenannt.qxf"));
    EXPECT_EQ(job.Saved, 1);
    EXPECT_EQ(plate->Width, 21000);
    EXPECT_EQ(plate->Radius, 300);
    // The plate margin goes to 0 and not to the 100 of DMLeft. A reset takes size and corner
    // radius from the options but leaves the margins empty.
    EXPECT_EQ(plate->UXL, 0);
    EXPECT_EQ(sheet.SheetWidth, 21000);
}

TEST_F(JobDefaults, FileInfoInInchesAndMissingInfoLines)
{
    options.MSystem = 3;
    ApplyDisplayOptions(job, defaults, options, nullptr, nullptr);
    // Five lines are fewer than the texts need. The fifth is the material comment; the material
    // and the second comment are looked up further down the list and get message 169 instead. The
    // "m" in third place is not used as the material.
    job.JobInfo = {QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("m"), QStringLiteral("p"),
                   QStringLiteral("comment")};
    job.FileName = QStringLiteral("/jobs/Schild 1.qxf");
    const TFileInfoTexts t = FileInfoTexts(job, LengthFormat);
    // 21000 / 2540 = 8.2677 and 29700 / 2540 = 11.6929, rounded to the three decimals that the
    // inch format asks for.
    EXPECT_EQ(t.plateSize, QStringLiteral("8.268*11.693 ") + MessageText(57));
    EXPECT_EQ(t.fileName, QStringLiteral("Schild 1.qxf"));
    EXPECT_EQ(t.materialComment, QStringLiteral("comment"));
    EXPECT_EQ(t.materialComment2, MessageText(169));
    EXPECT_EQ(t.material, MessageText(169));
    EXPECT_EQ(t.multipleEngrave, MessageText(59));
    EXPECT_TRUE(t.textListEnabled);

    // The same job is asked again with three flags changed: the matrix flag swaps message 59 for
    // 58, and the password settings lock the job and switch the text list off.
    job.Plate().EngraveParams.MatrixFlag = 1;
    job.PasswordProtected = 1;
    job.PasswordLevel = 1;
    const TFileInfoTexts locked = FileInfoTexts(job, LengthFormat);
    EXPECT_EQ(locked.multipleEngrave, MessageText(58));
    EXPECT_TRUE(locked.passwordLocked);
    EXPECT_FALSE(locked.textListEnabled);
}
