/*
 * Checks how the plate dialog's values are filled from a job and written back to the job and the
 * program options. The tests share one path: change the fixture's job, open a set of dialog values
 * from it, edit those values, apply them, then compare job and options. Opening has to come after
 * the job is set up, because the values are taken from the job at that moment. Lengths are whole
 * hundredths of a millimetre in the job but text in the chosen unit in the dialog fields, so many
 * checks are about that conversion.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "settings/program_option.h"
#include "shell/later_services.h"
#include "settings/number_field_check.h"
#include "shell/plate_settings.h"

using namespace lx;
using PF = PlateField;

namespace {

// Creates the folder of the file first, as the material files lie one level below the temporary
// folder. A failed assertion here leaves only this helper, while the calling test goes on.
void Write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A 200 x 100 mm plate in mm and a database of one material with two
// colours and one with an empty colour file.
class PlateSettings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TBMJob job;
    TProgramOptionValues options;

    void SetUp() override
    {
        Write(dir.path() + "/Material/Material.INI",
              "[General]\nNUM=2\n[Material1]\nName=Acryl\nINI=acryl.ini\n[Material2]\nName=Leer\nINI=leer.ini\n");
        Write(dir.path() + "/Material/acryl.ini",
              "[General]\nNUM=2\n[Color1]\nName=Weiss\nComment=hell\nComment2=AC-W\nCoreColor=255\n"
              "SurfaceType=Color\nSurfaceColor=16777215\n"
              "[Color2]\nName=Rot\nComment=rot\nComment2=AC-R\nShowHint=1\nCoreColor=65280\nSurfaceType=Color\n"
              "SurfaceColor=200\n");
        // The second material has a colour file without a single entry, for the tests of missing
        // colours.
        Write(dir.path() + "/Material/leer.ini", "");
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        // 200 mm times 100 gives 20000. The plate's XR and YR are set along with its width and
        // height, so tests that change a side by hand set both.
        plate->Width = plate->XR = 20000;
        plate->Height = plate->YR = 10000;
        job.AddObject(std::move(plate));
        // The number of job units in one dialog unit: 100 for millimetres, 2540 where a test
        // switches to inches.
        job.UnitFactor = 100;
        job.UnitName = QStringLiteral("mm");
        // The tests rely on these positions: 0 is the customer, 4 the colour's comment, 5 its
        // name, 6 its code, and from 7 on come the memo lines.
        job.JobInfo = QStringList{"Kunde", "1.1.2026", "Mat", "12,50", "c", "Weiss", "code", "Zeile A", "Zeile B"};
        // Percentages are kept times 100, so 1000 stands for 10 %. The equal margin is a length,
        // 30 being 0.30 mm.
        options.MWidthPercent = 1000;
        options.MHeightPercent = 1000;
        options.MEqual = 30;
    }

    // Resets state that lies outside the fixture, so that one test cannot influence the next.
    void TearDown() override { ResetProgramState(); }

    TMaterialDatabase db() const { return TMaterialDatabase(dir.path()); }
    // The result stands apart from the job: edits to it reach the job only through
    // ApplyPlateSettings.
    TPlateDialogValues open() { return OpenPlateSettings(job, options, db()); }
    // Takes the sides as left, right, top, bottom, in hundredths of a millimetre.
    void margins(int l, int r, int t, int b)
    {
        job.Plate().UXL = l;
        job.Plate().UXR = r;
        job.Plate().UYL = t;
        job.Plate().UYR = b;
    }
};

} // namespace

TEST_F(PlateSettings, OpensEqualOnlyForFourEqualMargins)
{
    // One side that differs is enough for absolute mode, and the equal field then shows the stored
    // option, 30 as "0.30". Four zero margins still count as equal.
    const struct {
        int l, r, t, b;
        int mode;
        const char *equal;
    } cases[] = {
        {300, 300, 300, 300, MarginMode::Equal, "3.00"},
        {300, 400, 300, 300, MarginMode::Absolute, "0.30"}, // MEQUAL stays in the field
        {0, 0, 0, 0, MarginMode::Equal, "0.00"},
    };
    for (const auto &c : cases) {
        margins(c.l, c.r, c.t, c.b);
        const TPlateDialogValues v = open();
        EXPECT_EQ(v.Mode, c.mode) << c.r;
        EXPECT_EQ(v.Field(PF::Equal), c.equal);
        EXPECT_EQ(v.Field(PF::Right), QString::number(c.r / 100.0, 'f', 2));
    }
}

TEST_F(PlateSettings, PercentMarginsApplyPerSide)
{
    TPlateDialogValues v = open();
    // The mode has to be set as well, since percent fields are ignored while another mode is
    // chosen.
    v.Mode = MarginMode::Percent;
    v.Field(PF::WidthPercent) = "10";
    v.Field(PF::HeightPercent) = "20";
    ASSERT_TRUE(ApplyPlateSettings(v, job, options, db()));
    const TBMObject &p = job.Plate();
    // The width percentage sets left and right, the height percentage top and bottom: 10 % of
    // 20000 and 20 % of 10000 both give 2000.
    EXPECT_EQ(p.UXL, 2000);
    EXPECT_EQ(p.UXR, 2000);
    EXPECT_EQ(p.UYL, 2000);
    EXPECT_EQ(p.UYR, 2000);
    // The percentages typed go into the options times 100, and the resulting top margin is stored
    // there as a length.
    EXPECT_EQ(options.MWidthPercent, 1000);
    EXPECT_EQ(options.MHeightPercent, 2000);
    EXPECT_EQ(options.MarginEditType, MarginMode::Percent);
    EXPECT_EQ(options.DMTop, 2000);
}

TEST_F(PlateSettings, CornerRadiusChoosesTheShape)
{
    // A rectangle without a radius gives shape 0 and with one shape 3, while an ellipse gives 1
    // and still keeps its radius. "2.5" is stored as 250.
    const struct {
        const char *radius;
        bool ellipse;
        int arc, shape, plateType;
    } cases[] = {{"0", false, 0, 0, 0}, {"2.5", false, 250, 3, 3}, {"2.5", true, 250, 1, 1}};
    for (const auto &c : cases) {
        TPlateDialogValues v = open();
        v.Field(PF::Radius) = c.radius;
        // The two choices are separate flags, so both are set to keep them opposite.
        v.Rectangle = !c.ellipse;
        v.Ellipse = c.ellipse;
        ASSERT_TRUE(ApplyPlateSettings(v, job, options, db()));
        EXPECT_EQ(job.Plate().Radius, c.arc) << c.radius;
        EXPECT_EQ(job.Plate().BorderKind, c.shape);
        EXPECT_EQ(options.PlateType, c.plateType);
        EXPECT_EQ(options.BorderRadius, c.arc);
    }
}

TEST_F(PlateSettings, InchLengthsButMillimetreStrokeAndRadius)
{
    // Only the plate's lengths follow the unit: 4 inches times 2540 is 10160. Stroke width and
    // radius are still multiplied by 100, so "1.5" becomes 150 and "2" becomes 200.
    job.UnitFactor = 2540;
    job.UnitName = QStringLiteral("inch");
    TPlateDialogValues v = open();
    EXPECT_EQ(v.Unit.format, "0.000");
    v.Field(PF::Width) = "4";
    v.Field(PF::StrokeWidth) = "1.5";
    v.Field(PF::Radius) = "2";
    ASSERT_TRUE(ApplyPlateSettings(v, job, options, db()));
    EXPECT_EQ(job.Plate().Width, 10160);
    EXPECT_EQ(options.PlateWidth, 10160);
    EXPECT_EQ(job.EngraveBorderTolerance, 150);
    EXPECT_EQ(job.Plate().Radius, 200);
}

TEST_F(PlateSettings, NonNumericFieldChangesNothing)
{
    job.Saved = 1;
    const TProgramOptionValues before = options;
    const QStringList info = job.JobInfo;
    // Walks the enumeration by number up to Count, so a new field is covered without a change
    // here. Fields of a margin mode that is not chosen are checked too and block the apply as
    // well.
    for (int f = 0; f < int(PF::Count); ++f) {
        TPlateDialogValues v = open();
        // A valid new width goes in beside the bad field. If values were written before all fields
        // had been checked, the plate would show 15000 instead of 20000.
        v.Field(PF::Width) = "150";
        v.Field(PlateField(f)) = "zwölf";
        EXPECT_EQ(FirstInvalidPlateField(v), PlateField(f));
        EXPECT_FALSE(ApplyPlateSettings(v, job, options, db()));
        EXPECT_EQ(job.Plate().Width, 20000) << f;
        EXPECT_EQ(job.JobInfo, info);
        EXPECT_TRUE(options == before);
        EXPECT_EQ(job.Saved, 1);
    }
}

TEST_F(PlateSettings, ValuesOutsideAFieldsRangeChangeNothing)
{
    // A width of 99999999999 mm once became a negative 32-bit plate.
    job.Saved = 1;
    const TProgramOptionValues before = options;
    for (int f = 0; f < int(PF::Count); ++f) {
        // These values are refused in every field: negative, far too large, not a number, and
        // empty.
        QStringList bad{"-1", "99999999999", "1e300", "zwölf", ""};
        // A plate side must be greater than zero, and a percentage may not exceed 100.
        if (PlateField(f) == PF::Width || PlateField(f) == PF::Height)
            bad << "0";
        if (PlateField(f) == PF::WidthPercent || PlateField(f) == PF::HeightPercent)
            bad << "100.01";
        for (const QString &value : bad) {
            TPlateDialogValues v = open();
            v.Field(PF::Width) = "150";
            v.Field(PlateField(f)) = value;
            EXPECT_EQ(FirstInvalidPlateField(v), PlateField(f)) << f << " " << value.toStdString();
            EXPECT_FALSE(ApplyPlateSettings(v, job, options, db()));
            EXPECT_EQ(job.Plate().Width, 20000);
            EXPECT_TRUE(options == before);
            EXPECT_EQ(job.Saved, 1);
        }
    }
    // The limits themselves are taken; a plate side and a margin add up
    // within 32 bits.
    TPlateDialogValues v = open();
    // The largest side is 1073741823 units, or 2^30 - 1. Two such values add up to 2147483646, one
    // below the largest signed 32-bit number.
    const TPlateFieldRange width = PlateFieldRange(PF::Width, v.Unit);
    EXPECT_EQ(FormatFloat(width.Format, width.Min), "0.01");
    EXPECT_EQ(FormatFloat(width.Format, width.Max), "10737418.23");
    // Absolute mode is needed for the left and right fields to count.
    v.Mode = MarginMode::Absolute;
    v.Field(PF::Width) = FormatFloat(width.Format, width.Max);
    v.Field(PF::Left) = FormatFloat(width.Format, width.Max);
    v.Field(PF::Right) = FormatFloat(width.Format, width.Max);
    v.Field(PF::Height) = "0.01";
    ASSERT_TRUE(ApplyPlateSettings(v, job, options, db()));
    EXPECT_EQ(job.Plate().Width, 1073741823);
    EXPECT_EQ(job.Plate().Height, 1);
    EXPECT_EQ(job.Plate().SpareInt1, 2147483646);
    // One hundredth above the limit is already refused, which shows that the maximum is exact.
    v.Field(PF::Width) = "10737418.24";
    EXPECT_EQ(FirstInvalidPlateField(v), PF::Width);
}

TEST_F(PlateSettings, InfoLinesMaterialAndColours)
{
    // Material and colour count from 1 in the job, so this is Acryl with its second colour, Rot.
    job.MaterialType = 1;
    job.MaterialColor = 2;
    TPlateDialogValues v = open();
    // The list holds the two materials of the database followed by one further entry, which
    // belongs to no colour file.
    EXPECT_EQ(v.Lists.Materials, (QStringList{"Acryl", "Leer", "Materialcode Auftragswesen"}));
    EXPECT_EQ(v.Comment, "rot");
    EXPECT_EQ(v.LayoutCode, "AC-R");
    EXPECT_TRUE(v.ShowHint);
    EXPECT_EQ(v.Memo, (QStringList{"Zeile A", "Zeile B"}));
    v.Memo = QStringList{"neu"};
    ASSERT_TRUE(ApplyPlateSettings(v, job, options, db()));
    // The first four lines stay. The next three take the comment, name and code of the chosen
    // colour, replacing "c", "Weiss" and "code", and the single new memo line replaces both old
    // ones.
    EXPECT_EQ(job.JobInfo, (QStringList{"Kunde", "1.1.2026", "Mat", "12,50", "rot", "Rot", "AC-R", "neu"}));
    // The substrate comes from the colour's CoreColor and the surface from its SurfaceColor. Both
    // go into the job and the options.
    EXPECT_EQ(job.SubstrateColor, 65280);
    EXPECT_EQ(job.SurfaceColor, 200);
    EXPECT_EQ(options.ColorSurface, 200);
    EXPECT_EQ(options.FillCol, 65280);
    EXPECT_EQ(options.MaterialColor, 2);
    EXPECT_EQ(job.ShowCommentHint, 1);

    // Choosing a material always takes its first colour.
    ChoosePlateMaterial(v, 0, db());
    // The material was passed as a list index from 0, while the colour number counts from 1. The
    // values showed the second colour before, so this proves that the choice was reset.
    EXPECT_EQ(v.MaterialColorNo, 1);
    EXPECT_EQ(v.Comment, "hell");
}

TEST_F(PlateSettings, MissingColourEntriesGiveAnEmptyName)
{
    // The costing entry, an empty colour file and material 12.
    const struct {
        // Material 3 is the entry after the two of the database, 2 has the empty colour file, and
        // 12 lies beyond the list.
        int material;
        const char *line5;
        const char *comment;
    } cases[] = {{3, "", ""}, {2, "", ""}, {12, "Kalkulation", "Kalkulation"}};
    for (const auto &c : cases) {
        job.MaterialType = std::int16_t(c.material);
        job.MaterialColor = 1;
        TPlateDialogValues v = open();
        EXPECT_EQ(v.Comment, c.comment) << c.material;
        ASSERT_TRUE(ApplyPlateSettings(v, job, options, db()));
        // Guards the indexed reads below, which need at least seven lines.
        ASSERT_GE(job.JobInfo.size(), 7);
        EXPECT_EQ(job.JobInfo.at(5), c.line5) << c.material;
        EXPECT_EQ(job.JobInfo.at(4), c.comment);
    }
}

TEST_F(PlateSettings, ShortInfoListsOpenWithoutTheMissingLines)
{
    // Lines that are missing open as empty texts. Applying fills the list up to the seven fixed
    // lines, and the empty memo adds none.
    job.JobInfo = QStringList{"Kunde", "Datum"};
    TPlateDialogValues v = open();
    EXPECT_EQ(v.Customer, "Kunde");
    EXPECT_TRUE(v.MaterialText.isEmpty());
    EXPECT_TRUE(v.Memo.isEmpty());
    ASSERT_TRUE(ApplyPlateSettings(v, job, options, db()));
    EXPECT_EQ(job.JobInfo.size(), 7);

    // Exactly seven lines is the boundary: no memo yet, and two memo lines then make nine.
    job.JobInfo = QStringList{"a", "b", "c", "d", "e", "f", "g"};
    TPlateDialogValues seven = open();
    EXPECT_TRUE(seven.Memo.isEmpty());
    seven.Memo = QStringList{"1", "2"};
    ASSERT_TRUE(ApplyPlateSettings(seven, job, options, db()));
    EXPECT_EQ(job.JobInfo.size(), 9);
}

TEST_F(PlateSettings, BackgroundPictureReachesTheJobOnlyOnOk)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    TPlateDialogValues v = open();
    v.Background = picture;
    v.BackgroundName = "bild.jpg";
    v.BackgroundLoaded = true;
    v.UseBackground = true;
    v.Alpha = 120;
    // Nothing reaches the job before OK (a cancelled dialog drops v).
    EXPECT_TRUE(job.BackgroundBitmap.isNull());
    ASSERT_TRUE(ApplyPlateSettings(v, job, options, db()));
    EXPECT_EQ(job.BackgroundBitmap.size(), QSize(4, 3));
    EXPECT_EQ(job.BackgroundFileName, "bild.jpg");
    EXPECT_EQ(job.BackgroundAlpha, 120);
    EXPECT_EQ(job.BackgroundVisible, 1);

    // Opened again from the job that now has the picture. Switching the background off drops the
    // bitmap but keeps its file name.
    TPlateDialogValues off = open();
    off.UseBackground = false;
    ASSERT_TRUE(ApplyPlateSettings(off, job, options, db()));
    EXPECT_TRUE(job.BackgroundBitmap.isNull());
    EXPECT_EQ(job.BackgroundFileName, "bild.jpg");
}

TEST_F(PlateSettings, SheetAndMarkerFollowThePlate)
{
    TMatrixObj sheet;
    // The sheet only grows where the plate would not fit: 30000 is wide enough for 20000 and
    // stays, while the length of 5000 is raised to 10000.
    sheet.SheetWidth = 30000;
    sheet.SheetLength = 5000;
    TMarker marker;
    TPlateDialogValues v = open();
    v.Field(PF::Height) = "100";
    ASSERT_TRUE(ApplyPlateSettings(v, job, options, db(), {&sheet, &marker}));
    EXPECT_EQ(sheet.SheetWidth, 30000);
    EXPECT_EQ(sheet.SheetLength, 10000);
    // The marker takes the plate's size for its label. Its diameter follows from the label length
    // as a circumference, 10000 / pi = 3183, before the limit applies.
    EXPECT_EQ(marker.LabelWidth, 20000);
    EXPECT_EQ(marker.LabelLength, 10000);
    EXPECT_EQ(marker.Diameter, 3000); // 31.83 mm, limited to 30
}

TEST_F(PlateSettings, OkMarksTheJobChangedOnlyForOtherValues)
{
    margins(300, 300, 300, 300);
    // Each edit is made on freshly opened values. The comparison goes by the resulting values and
    // not by the text, so "200" equals "200.00", and a percentage has no effect while the mode is
    // another one.
    const struct {
        const char *name;
        std::function<void(TPlateDialogValues &)> edit;
        bool changed;
    } cases[] = {
        {"nothing", [](TPlateDialogValues &) {}, false},
        {"width spelt otherwise", [](TPlateDialogValues &v) { v.Field(PF::Width) = "200"; }, false},
        {"the same margins shown per side", [](TPlateDialogValues &v) { v.Mode = MarginMode::Absolute; }, false},
        {"a field of another margin mode", [](TPlateDialogValues &v) { v.Field(PF::HeightPercent) = "30"; }, false},
        {"height", [](TPlateDialogValues &v) { v.Field(PF::Height) = "60"; }, true},
        {"margins in percent", [](TPlateDialogValues &v) { v.Mode = MarginMode::Percent; }, true},
        {"ellipse", [](TPlateDialogValues &v) { v.Rectangle = false, v.Ellipse = true; }, true},
        {"customer", [](TPlateDialogValues &v) { v.Customer = "Hofmann"; }, true},
        {"memo line", [](TPlateDialogValues &v) { v.Memo << "Zeile C"; }, true},
        {"colour", [this](TPlateDialogValues &v) { ChoosePlateColor(v, 1, db()); }, true},
        {"picture's opacity", [](TPlateDialogValues &v) { v.Alpha = 100; }, true},
    };
    for (const auto &c : cases) {
        // Set again in each round, because a case that changes something leaves it at 0.
        job.Saved = 1;
        TPlateDialogValues v = open();
        c.edit(v);
        ASSERT_TRUE(ApplyPlateSettings(v, job, options, db())) << c.name;
        EXPECT_EQ(job.Saved, c.changed ? 0 : 1) << c.name;
        // The next case starts from the job as it was.
        job.Plate().Height = job.Plate().YR = 10000;
        // Together these lines undo what the edits above can change. A new case that touches
        // another value of the job needs its reset here too, or later cases start from a different
        // job. The options are not reset and carry over from case to case.
        margins(300, 300, 300, 300);
        job.Plate().BorderKind = 0;
        job.JobInfo = QStringList{"Kunde", "1.1.2026", "Mat", "12,50", "c", "Weiss", "code", "Zeile A", "Zeile B"};
        job.MaterialColor = 1;
        job.BackgroundAlpha = 255;
    }
}

TEST_F(PlateSettings, OkUnchangedInInchLeavesTheJobSaved)
{
    // 100.01 mm shows as 3.937 inch, which OK reads back as 100.00 mm.
    job.UnitFactor = 2540;
    job.UnitName = QStringLiteral("inch");
    job.Plate().Width = job.Plate().XR = 10001;
    job.Saved = 1;
    // The values go back unedited. 3.937 times 2540 is 9999.98, which rounds to 10000 and not to
    // the stored 10001, so comparing the text converted back would wrongly mark the job as
    // changed.
    ASSERT_TRUE(ApplyPlateSettings(open(), job, options, db()));
    EXPECT_EQ(job.Saved, 1);
}
