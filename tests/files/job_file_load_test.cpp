// Opening jobs: every fixture through the program's loader, with what the
// header hands to the options, the sheet composer, the text list, the
// marker and the default object; refused files that change nothing.
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTemporaryDir>

#include "model/job_file_versions.h"
#include "model/job_trailing_blocks.h"
#include "files/job_file_fonts.h"
#include "files/symbol_file.h"
#include "render/truetype_face.h"
#include "render/truetype_font_list.h"
#include "support/font_list_fonts.h"
#include "support/hostile_files.h"
#include "texts/text_table_block.h"

#include "files/job_file_test_fixture.h"

using namespace lx;
using namespace lx::test;

namespace {

class JobFileLoad : public JobFileProgram {};

TEST_F(JobFileLoad, EveryFixtureOpensWithItsValuesAndMirrors)
{
    int fitted = 0, materialLoads = 0;
    JobFileHooks.FitPlateToScreen = [&](const TBMJob &) { ++fitted; };
    JobFileHooks.LoadMaterialColors = [&](std::int16_t, std::int16_t, bool) { ++materialLoads; };
    int opened = 0, withMaterial = 0;
    for (const JobFixture &f : LoadJobFixtures()) {
        if (f.refused())
            continue;
        const std::string where = f.name.toStdString();
        CurrentJob = NewJob();
        DefaultObject = std::make_unique<TBMObject>();
        TBMJob &job = *CurrentJob;
        job.FileName = CopyFixture(f);
        options->Kerning = true; // what files without field 51 take
        ASSERT_TRUE(LoadFromFile(job)) << where << ": " << notifier.last().text.toStdString();
        ++opened;
        const QJsonObject &e = f.expect;
        const int v = e.value("version").toInt();
        withMaterial += v >= JobVersion::Build194;

        EXPECT_EQ(job.FileName, QDir(work).filePath(f.name)) << where << ": the path opened, not the stored one";
        EXPECT_EQ(job.Saved, 1) << where;
        EXPECT_EQ(job.VersionTag, e.value("tag").toString()) << where;

        // The header's values without a job field are in the program now.
        TJobHeaderExtras x;
        for (int i = 0; i < 11; ++i)
            x.SheetFields[std::size_t(i)] = SheetMatrix.Member(SheetHeaderMembers[i]);
        x.GridX = options->GridXSize;
        x.GridY = options->GridYSize;
        x.GridOn = options->UseGrid ? 1 : 0;
        x.MeasuringSystem = options->MSystem;
        QJsonObject header = e.value("header").toObject();
        x.MaterialPresent = header.value("MaterialPresent").toBool();
        x.SheetColumnsRowsPresent = header.value("SheetColumnsRowsPresent").toBool();
        ExpectHeader(job, x, header, 1, where);

        ExpectObject(*DefaultObject, e.value("defaultObject").toObject(), where + " default object");
        const QJsonArray objects = e.value("objects").toArray();
        ASSERT_EQ(job.Count(), objects.size()) << where;
        for (int i = 0; i < job.Count(); ++i)
            ExpectObject(job.Items(i), objects.at(i).toObject(), where + " object " + std::to_string(i));

        // Mirrors into the options, then the job values a load hands over.
        EXPECT_EQ(options->NoFillMode, header["NoFillMode"].toInt() != 0) << where;
        EXPECT_EQ(options->Resolution, header["Resolution"].toInt()) << where;
        EXPECT_EQ(options->ColorBreach, header["BreachColor"].toInt()) << where;
        if (v >= JobVersion::Build194) {
            EXPECT_EQ(options->MaterialColor, header["MaterialColor"].toInt()) << where;
        }
        const QJsonValue machine = e.value("machine");
        const int xOrigin = machine.isObject() ? machine["XOrigin"].toInt() : header["XOrigin"].toInt();
        EXPECT_EQ(options->XOrigin, xOrigin) << where;
        if (machine.isObject()) {
            EXPECT_EQ(options->MachineDefaultIndex, 1) << where;
            EXPECT_EQ(options->SXPos, machine["SXPos"].toInt()) << where;
            EXPECT_EQ(options->RotaryRadius, machine["RotaryRadius"].toInt()) << where;
            EXPECT_EQ(options->UseAutoZ, machine["UseAutoZ"].toInt() != 0) << where;
        }
        EXPECT_EQ(options->PlateWidth, job.Plate().Width) << where;
        EXPECT_EQ(options->DMBottom, job.Plate().UYR) << where;
        EXPECT_EQ(options->EngraveParameters, job.Plate().EngraveParams) << where;
        EXPECT_EQ(options->Kerning, job.Kerning != 0) << where;
        EXPECT_EQ(options->IdealWidth, job.CondensingFactor) << where;
        EXPECT_EQ(options->TLine, job.LayoutLastLine) << where;

        const QJsonValue table = e.value("textTable");
        if (table.isObject()) {
            EXPECT_EQ(TLSaveList().ColCount(), 3) << where;
            EXPECT_EQ(TLSaveList().Cell(1, 0), QStringLiteral("Name:")) << where;
            EXPECT_EQ(TLSaveList().ColWidth(1), 120) << where;
            EXPECT_EQ(TLSaveList().Cell(2, 0), QStringLiteral("Ort;Stadt")) << where;
            EXPECT_EQ(TLSaveList().ColWidth(2), v == JobVersion::Current ? 90 : 75) << where;
            EXPECT_EQ(TLSaveList().Cell(2, 2), QStringLiteral("Ülm ✓")) << where;
        }
        if (v >= JobVersion::Build400) {
            EXPECT_EQ(KeptMarkerBlock1.toHex(), e.value("markerBlock1").toString().toLatin1()) << where;
        }
        if (v >= JobVersion::Build181) {
            EXPECT_EQ(JobPreviewImage.width(), e.value("previewSize").toInt()) << where;
        }
        EXPECT_EQ(JobHasBarcodes, e.value("hasBarcodes").toBool()) << where;
        // The blocks after the objects: the job's values, the marker's block
        // (a short one filled up) and the counter field.
        const QJsonObject t = e.value("trailing").toObject();
        ExpectTrailingJob(job, t, where);
        const QByteArray marker2 = QByteArray::fromHex(t.value("markerBlock2").toString().toLatin1());
        if (!marker2.isEmpty()) {
            EXPECT_EQ(KeptMarkerBlock2.size(), MarkerBlock2Size) << where;
            EXPECT_EQ(KeptMarkerBlock2.left(marker2.size()), marker2) << where;
        }
        const QJsonValue counter = t.value("counter");
        if (counter.isObject()) {
            EXPECT_EQ(options->StretchAlways, counter["StretchAlways"].toInt() != 0) << where;
            EXPECT_EQ(KeptCounterField.StartWith, QString::number(counter["StartWith"].toInt())) << where;
            if (!counter["RefreshStartWith"].isNull()) {
                EXPECT_EQ(KeptCounterField.RefreshAfterOutput, counter["RefreshStartWith"].toInt() != 0) << where;
            }
        }
        EXPECT_TRUE(MissingEngravingFonts.isEmpty() && MissingTrueTypeFonts.isEmpty()) << where;
    }
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(fitted, opened);
    EXPECT_EQ(materialLoads, withMaterial);
}

TEST_F(JobFileLoad, RefusedFileLeavesJobAndProgramAsTheyWere)
{
    // A program state that a load would change everywhere.
    const JobFixture good = Fixture(QStringLiteral("v37_LUDEX_BM3.0_BUILD-407.qxf"));
    CurrentJob->FileName = CopyFixture(good);
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    TBMJob &job = *CurrentJob;
    job.Saved = 0;

    int refused = 0;
    for (const JobFixture &f : LoadJobFixtures()) {
        if (!f.refused())
            continue;
        ++refused;
        const QJsonObject plateBefore = ObjectJson(job.Plate());
        QJsonArray headerBefore;
        for (const auto &[name, get] : HeaderFields())
            headerBefore.append(get(job, TJobHeaderExtras()));
        const int countBefore = job.Count();
        const std::size_t partListBefore = job.PDFPartList.size();
        const QStringList driverBefore = job.PrinterDriverSettings;
        const QByteArray marker2Before = KeptMarkerBlock2;
        const TCounterField counterBefore = KeptCounterField;
        const TProgramOptionValues optionsBefore = *options;
        const TMatrixObj sheetBefore = SheetMatrix;
        const TTextListGrid savedListBefore = TLSaveList();
        const QJsonObject defaultBefore = ObjectJson(*DefaultObject);
        const QByteArray markerBefore = KeptMarkerBlock1;
        const QImage previewBefore = JobPreviewImage;
        const bool barcodesBefore = JobHasBarcodes;

        notifier.clear();
        const QString path = CopyFixture(f);
        job.FileName = path;
        QString error;
        EXPECT_FALSE(LoadFromFile(job, &error)) << f.name.toStdString();
        ASSERT_EQ(notifier.count(), 1u) << f.name.toStdString();
        EXPECT_TRUE(notifier.last().text.startsWith(QStringLiteral("Keine Schilddatei.")));
        EXPECT_TRUE(notifier.last().text.contains(path));
        EXPECT_EQ(notifier.last().caption, QStringLiteral("Ludex"));
        EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
        EXPECT_EQ(error, notifier.last().text);

        EXPECT_EQ(ObjectJson(job.Plate()), plateBefore) << f.name.toStdString();
        QJsonArray headerAfter;
        for (const auto &[name, get] : HeaderFields())
            headerAfter.append(get(job, TJobHeaderExtras()));
        EXPECT_EQ(headerAfter, headerBefore) << f.name.toStdString();
        EXPECT_EQ(job.Count(), countBefore);
        EXPECT_EQ(job.Saved, 0);
        EXPECT_EQ(job.PDFPartList.size(), partListBefore);
        EXPECT_EQ(job.PrinterDriverSettings, driverBefore);
        EXPECT_EQ(KeptMarkerBlock2, marker2Before);
        EXPECT_EQ(KeptCounterField, counterBefore);
        EXPECT_TRUE(static_cast<const TProgramOptionValues &>(*options) == optionsBefore) << f.name.toStdString();
        EXPECT_EQ(SheetMatrix, sheetBefore);
        EXPECT_EQ(TLSaveList(), savedListBefore);
        EXPECT_EQ(ObjectJson(*DefaultObject), defaultBefore);
        EXPECT_EQ(KeptMarkerBlock1, markerBefore);
        EXPECT_EQ(JobPreviewImage, previewBefore);
        EXPECT_EQ(JobHasBarcodes, barcodesBefore);
    }
    EXPECT_GE(refused, 15);

    // A file that is not there is refused the same way.
    notifier.clear();
    job.FileName = QDir(work).filePath(QStringLiteral("fehlt.qxf"));
    EXPECT_FALSE(LoadFromFile(job));
    EXPECT_EQ(notifier.count(), 1u);

    // Without the table's text the message holds the file and the reason,
    // never a sentence of one fixed language.
    SetMessageText(5, QString());
    notifier.clear();
    EXPECT_FALSE(LoadFromFile(job));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.startsWith(job.FileName + QStringLiteral("\n("))) << notifier.last().text.toStdString();
}

// A FIFO, a link to /dev/zero or a sparse file of tens of GB named as a job
// or a symbol is refused unread within a second, with a message naming
// it; the open job stays as it was.
TEST_F(JobFileLoad, PipesDevicesAndHugeFilesAreRefusedUnread)
{
    const JobFixture good = Fixture(QStringLiteral("v37_LUDEX_BM3.0_BUILD-407.qxf"));
    CurrentJob->FileName = CopyFixture(good);
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    TBMJob &job = *CurrentJob;
    const QString goodName = job.FileName;
    const QJsonObject plateBefore = ObjectJson(job.Plate());
    const int countBefore = job.Count();
    for (const HostileCase &c : kHostileCases) {
        for (const QString &suffix : {QStringLiteral("qxf"), QStringLiteral("bms")}) {
            SCOPED_TRACE(std::string(c.name) + " " + suffix.toStdString());
            const QString path =
                QDir(work).filePath(QStringLiteral("hostile %1.%2").arg(QLatin1String(c.name), suffix));
            HostileFile file(path, c.kind);
            ASSERT_TRUE(file.Made());
            notifier.clear();
            QString error;
            QElapsedTimer clock;
            clock.start();
            if (suffix == QLatin1String("qxf")) {
                job.FileName = path;
                EXPECT_FALSE(LoadFromFile(job, &error));
                job.FileName = goodName;
            } else {
                EXPECT_EQ(LoadSymbol(path, false, &error), SymbolLoadResult::Failed);
            }
            EXPECT_LT(clock.elapsed(), kAtOnceMs);
            ASSERT_EQ(notifier.count(), 1u);
            EXPECT_TRUE(notifier.last().text.contains(path)) << notifier.last().text.toStdString();
            EXPECT_EQ(error, notifier.last().text);
            EXPECT_EQ(ObjectJson(job.Plate()), plateBefore);
            EXPECT_EQ(job.Count(), countBefore);
        }
    }
}

TEST_F(JobFileLoad, HeaderAndPlateOnlyReadsThePlatesLeadingFieldsSilently)
{
    const JobFixture f = Fixture(QStringLiteral("v38_LUDEX_BM3.0_BUILD-408.qxf"));
    TBMJob &job = *CurrentJob;
    job.FileName = CopyFixture(f);
    ASSERT_TRUE(LoadHeaderAndPlate(job));
    const QJsonObject plate = f.expect["objects"].toArray().at(0).toObject();
    EXPECT_EQ(job.Count(), 1);
    EXPECT_EQ(job.Plate().Width, plate["Width"].toInt());
    EXPECT_EQ(job.Plate().FontName, plate["FontName"].toString());
    EXPECT_EQ(job.Plate().Rotation, TBMObject().Rotation) << "beyond Size nothing of the plate is read";
    EXPECT_EQ(job.PrinterName, f.expect["header"]["PrinterName"].toString());
    EXPECT_EQ(DefaultObject->Name, QStringLiteral("Vorgabe"));
    EXPECT_TRUE(job.PDFPartList.empty()) << "the blocks after the objects are not read";
    EXPECT_TRUE(KeptMarkerBlock2.isEmpty());

    job.FileName = CopyFixture(Fixture(QStringLiteral("odd_wrong_magic.qxf")));
    EXPECT_FALSE(LoadHeaderAndPlate(job));
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(JobFileLoad, MissingFontsAreListedOnceAndTrueTypeNamesKept)
{
    QFile ini(QDir(programDir).filePath(QStringLiteral("FNTREP.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[QV2]\r\nGone.QV2=Helvet1.qv2\r\n");
    ini.close();

    TBMJob &job = *CurrentJob;
    auto text = [&](bool trueType, const QString &font) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Character;
        o->TrueType = trueType ? 1 : 0;
        o->FontName = font;
        job.AddObject(std::move(o));
    };
    text(true, QStringLiteral("Nirgends Sans"));
    text(true, QStringLiteral("Nirgends Sans"));
    text(true, QStringLiteral("Arial"));
    text(false, QStringLiteral("Gone.QV2"));
    text(false, QStringLiteral("Lost.QV2"));
    text(false, QStringLiteral("Lost.QV2"));
    text(false, QStringLiteral("helvet1.QV2")); // found without regard to case
    text(false, QString());
    const QString path = QDir(work).filePath(QStringLiteral("fonts.qxf"));
    job.FileName = path;
    ASSERT_TRUE(SaveToFile(job, {}));

    QStringList shownEngraving, shownTrueType;
    int shown = 0;
    JobFileHooks.ShowMissingFontsWindow = [&](const QStringList &e, const QStringList &t) {
        ++shown;
        shownEngraving = e;
        shownTrueType = t;
    };
    CurrentJob = NewJob();
    CurrentJob->FileName = path;
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    const TBMJob &read = *CurrentJob;
    EXPECT_EQ(read.Items(1).FontName, QStringLiteral("Nirgends Sans"));
    EXPECT_EQ(read.Items(1).TrueType, 1);
    EXPECT_EQ(read.Items(3).FontName, QStringLiteral("Arial"));
    EXPECT_EQ(read.Items(4).FontName, QStringLiteral("Helvet1.qv2"));
    EXPECT_EQ(read.Items(5).FontName, QStringLiteral("Norm West 1L (1451-3).QV2"));
    EXPECT_EQ(read.Items(7).FontName, QStringLiteral("helvet1.QV2"));
    EXPECT_EQ(read.Items(8).FontName, QStringLiteral("Norm West 1L (1451-3).QV2"));
    EXPECT_EQ(read.Items(8).TrueType, 0);
    EXPECT_EQ(MissingTrueTypeFonts, QStringList{QStringLiteral("Nirgends Sans => Liberation Sans")});
    EXPECT_EQ(MissingEngravingFonts, (QStringList{QStringLiteral("Gone.QV2 => Helvet1.qv2"),
                                                  QStringLiteral("Lost.QV2 => Norm West 1L (1451-3).QV2")}));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownTrueType, MissingTrueTypeFonts);
    EXPECT_EQ(shownEngraving, MissingEngravingFonts);

    ShowMissingFonts = false;
    CurrentJob = NewJob();
    CurrentJob->FileName = path;
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    EXPECT_EQ(shown, 1);
}

// What the font lists offer is what a job may name: every entry loads as
// present and keeps its name. A name the lists gave before (with the
// foundry) still finds the same file, and a missing family keeps its name
// and is listed once with the family drawn in its place.
TEST_F(JobFileLoad, EveryListedFamilyLoadsAsPresentAndAMissingOneKeepsItsName)
{
    if (!FontListFonts::Available())
        GTEST_SKIP() << "Liberation Sans is not installed";
    QTemporaryDir dir;
    FontListFonts fonts;
    QString why;
    ASSERT_TRUE(fonts.Install(dir.path(), why)) << why.toStdString();
    JobFileHooks.TrueTypeResolves = {}; // the system's own matching

    const QStringList listed = TrueTypeFontList();
    ASSERT_TRUE(listed.contains(fonts.Family));
    const QString earlier = fonts.Family + QStringLiteral(" [LXBB]");
    const QString missing = QStringLiteral("Nirgends Sans 4711");
    const QStringList named = listed + QStringList{earlier, missing, missing};
    TBMJob &job = *CurrentJob;
    for (const QString &font : named) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Character;
        o->TrueType = 1;
        o->FontType = FontKind::TrueType;
        o->FontName = font;
        job.AddObject(std::move(o));
    }
    const QString path = QDir(work).filePath(QStringLiteral("listed.qxf"));
    job.FileName = path;
    ASSERT_TRUE(SaveToFile(job, {}));

    QStringList shown;
    JobFileHooks.ShowMissingFontsWindow = [&](const QStringList &, const QStringList &t) { shown = t; };
    CurrentJob = NewJob();
    CurrentJob->FileName = path;
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    ASSERT_EQ(CurrentJob->Count(), int(named.size()) + 1);
    for (int i = 0; i < named.size(); ++i) {
        EXPECT_EQ(CurrentJob->Items(i + 1).FontName, named[i]);
        EXPECT_EQ(CurrentJob->Items(i + 1).TrueType, 1);
    }
    QString drawnAs;
    EXPECT_FALSE(TrueTypeFamilyResolves(missing, &drawnAs));
    EXPECT_EQ(MissingTrueTypeFonts, QStringList{missing + QStringLiteral(" => ") + drawnAs});
    EXPECT_EQ(shown, MissingTrueTypeFonts);
    EXPECT_EQ(MatchTrueTypeFont(earlier, 1).File, fonts.BoldFile);
    EXPECT_EQ(MatchTrueTypeFont(earlier, 0).File, fonts.BoldFile) << "the foundry's own file, as before";
}

TEST(JobFileFonts, SystemMatchingResolvesAliasesButNotUnknownNames)
{
    QString drawnAs;
    EXPECT_FALSE(TrueTypeFamilyResolves(QStringLiteral("Nirgends Sans 4711"), &drawnAs));
    EXPECT_FALSE(drawnAs.isEmpty()) << "the system still names what it draws with";
    EXPECT_FALSE(TrueTypeFamilyResolves(QString()));
    if (!TrueTypeFamilyResolves(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "Liberation Sans is not installed";
    EXPECT_TRUE(TrueTypeFamilyResolves(QStringLiteral("Liberation Sans")));
    EXPECT_TRUE(TrueTypeFamilyResolves(QStringLiteral("Arial"), &drawnAs));
    EXPECT_EQ(drawnAs, QStringLiteral("Liberation Sans"));
}

TEST(JobFileFonts, AFamilyTheFontListsNameWithItsFoundryIsFound)
{
    // Qt lists a family that two foundries make as "Family [Foundry]"; the
    // program's own default "C059" comes so on Debian.
    QString foundry;
    EXPECT_EQ(TrueTypeFamilyOfName(QStringLiteral("C059 [UKWN]"), &foundry), QStringLiteral("C059"));
    EXPECT_EQ(foundry, QStringLiteral("UKWN"));
    EXPECT_EQ(TrueTypeFamilyOfName(QStringLiteral("DejaVu Sans"), &foundry), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(foundry.isEmpty());
    EXPECT_EQ(TrueTypeFamilyOfName(QStringLiteral("[odd]")), QStringLiteral("[odd]"));

    QStringList bracketed;
    for (const QString &family : QFontDatabase::families())
        if (family.endsWith(u']'))
            bracketed << family;
    if (bracketed.isEmpty())
        GTEST_SKIP() << "no family here comes from two foundries";
    for (const QString &family : bracketed) {
        QString drawnAs;
        EXPECT_TRUE(TrueTypeFamilyResolves(family, &drawnAs)) << family.toStdString();
        EXPECT_EQ(drawnAs, TrueTypeFamilyOfName(family)) << family.toStdString();
    }
}

TEST(JobFileFonts, EngravingFontsAreTheFontFilesOfTheFolder)
{
    QTemporaryDir dir;
    for (const char *name : {"b.QV2", "a.qv2", "c.zvf", "readme.txt", "Norm West 1L (1451-3).QV2"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList fonts = InstalledEngravingFonts(dir.path());
    EXPECT_EQ(fonts, (QStringList{"a.qv2", "b.QV2", "c.zvf", "Norm West 1L (1451-3).QV2"}));
    EXPECT_EQ(DefaultEngravingFont(fonts), QStringLiteral("Norm West 1L (1451-3).QV2"));
    EXPECT_EQ(DefaultEngravingFont({"a.qv2", "z.qv2"}), QStringLiteral("z.qv2"));
    EXPECT_EQ(DefaultEngravingFont({}), QString());
    EXPECT_TRUE(InstalledEngravingFonts(dir.filePath(QStringLiteral("none"))).isEmpty());
}

} // namespace

namespace {

// Loads run one after another: a file shorter than the one before must
// not read on into that one's bytes, and a cut-off copy stays refused.
TEST_F(JobFileLoad, EachLoadReadsItsOwnFileOnly)
{
    auto jobOf = [](int objects, const QString &path) {
        std::unique_ptr<TBMJob> job = NewJob();
        for (int i = 0; i < objects; ++i) {
            auto o = std::make_unique<TBMObject>();
            o->Kind = ObjectKind::Polyline;
            o->XL = i;
            o->XR = i + 100;
            for (int p = 0; p < 20; ++p)
                o->Points.push_back({i + p, i - p, std::uint8_t(p % 2)});
            job->AddObject(std::move(o));
        }
        job->FileName = path;
        return job;
    };
    const QString big = QDir(work).filePath(QStringLiteral("gross.qxf"));
    const QString small = QDir(work).filePath(QStringLiteral("klein.qxf"));
    ASSERT_TRUE(SaveToFile(*jobOf(400, big), {}));
    ASSERT_TRUE(SaveToFile(*jobOf(2, small), {}));
    const QByteArray bigBytes = FileBytes(big);
    const QString cut = QDir(work).filePath(QStringLiteral("abgeschnitten.qxf"));
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bigBytes.left(bigBytes.size() * 2 / 3));
    }
    for (const auto &[path, objects] : {std::pair{big, 401}, std::pair{small, 3}, std::pair{cut, -1},
                                        std::pair{big, 401}, std::pair{small, 3}}) {
        SCOPED_TRACE(path.toStdString());
        std::unique_ptr<TBMJob> job = NewJob();
        job->FileName = path;
        if (objects < 0) {
            EXPECT_FALSE(LoadFromFile(*job));
            continue;
        }
        ASSERT_TRUE(LoadFromFile(*job)) << notifier.last().text.toStdString();
        ASSERT_EQ(job->Count(), objects);
        EXPECT_EQ(job->Items(objects - 1).XL, objects - 2);
        EXPECT_EQ(job->Items(objects - 1).Points.size(), 20u);
    }
}

} // namespace
