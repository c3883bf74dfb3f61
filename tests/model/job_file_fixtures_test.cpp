// Every fixture the generator wrote reads back with the values written
// beside it; every damaged one is refused without touching the base job.
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/program_state.h"

#include <set>

#include "model/job_file_test_support.h"

using namespace lx;
using namespace lx::test;

namespace {

// Goes to the reader as its default and to ExpectHeader as the value to expect, so both must keep
// using this constant.
constexpr std::uint8_t OptionKerning = 1;

// The base job and its default object end with this call while the result lives on, so the tests
// rely on the returned content pointing at neither. A new base for each file also keeps one
// fixture from colouring the next.
std::unique_ptr<TJobFileContent> Read(const QByteArray &data)
{
    TBMJob base;
    const TBMObject baseDefault;
    TJobFileReadSettings settings;
    settings.DefaultKerning = OptionKerning;
    return ReadJobFile(data, base, baseDefault, settings);
}

TEST(JobFileFixtures, EveryVersionIsThere)
{
    std::set<int> versions;
    // Several fixtures may share a version; the set counts each version once, so its size equals
    // Count only when none is absent.
    for (const JobFixture &f : LoadJobFixtures())
        if (!f.refused())
            versions.insert(f.expect.value("version").toInt());
    EXPECT_EQ(versions.size(), std::size_t(JobVersion::Count));
}

TEST(JobFileFixtures, EachReadsBackWithTheValuesWritten)
{
    const std::vector<JobFixture> fixtures = LoadJobFixtures();
    // Without this check an empty or wrong fixture directory would pass, because the loop below
    // would not run at all. Refused fixtures count here too.
    ASSERT_GT(fixtures.size(), std::size_t(JobVersion::Count)) << "no fixtures in " << JobFixtureDir().toStdString();
    for (const JobFixture &f : fixtures) {
        if (f.refused())
            continue;
        const std::string where = f.name.toStdString();
        std::unique_ptr<TJobFileContent> c;
        // A file refused by mistake is reported and skipped, so the remaining fixtures are still
        // compared and c is not used while null.
        try {
            c = Read(f.data);
        } catch (const JobFileFormatError &e) {
            ADD_FAILURE() << where << " refused: " << e.what();
            continue;
        }
        const QJsonObject &e = f.expect;
        EXPECT_EQ(c->Job.VersionTag, e.value("tag").toString()) << where;
        EXPECT_EQ(c->Job.FileMagic, QStringLiteral("QXF")) << where;
        EXPECT_EQ(c->Version, e.value("version").toInt()) << where;
        EXPECT_EQ(c->PreviewSize, e.value("previewSize").toInt()) << where;
        ExpectHeader(c->Job, c->Header, e.value("header").toObject(), OptionKerning, where);

        // Each sample is [x, y, colour]. The null test comes before pixel(), which needs a valid
        // image, and one report is enough for all samples of a file. A fixture without samples
        // gives an empty array and skips the loop.
        for (const QJsonValue &sample : e.value("preview").toArray()) {
            const QJsonArray s = sample.toArray();
            if (c->Header.Preview.isNull()) {
                ADD_FAILURE() << where << " has no preview";
                break;
            }
            EXPECT_EQ(ColorFromRgb(c->Header.Preview.pixel(s.at(0).toInt(), s.at(1).toInt())), s.at(2).toInt())
                << where << " preview pixel " << s.at(0).toInt() << "," << s.at(1).toInt();
        }
        if (e.value("previewSize").toInt() == 0) {
            EXPECT_TRUE(c->Header.Preview.isNull()) << where;
        }

        const QJsonValue table = e.value("textTable");
        // A missing key gives an undefined value, for which isObject() is false, so fixtures
        // without a table also check that the flag stays false.
        EXPECT_EQ(c->Header.TextTablePresent, table.isObject()) << where;
        if (table.isObject()) {
            EXPECT_EQ(c->Header.TextTable.Rows, table["rows"].toInt()) << where;
            EXPECT_EQ(c->Header.TextTable.Columns, table["columns"].toInt()) << where;
            EXPECT_TRUE(SameJson(StringsJson(c->Header.TextTable.Cells), table["cells"])) << where;
        }
        const QJsonValue printer = e.value("printer");
        if (printer.isObject()) {
            ExpectPrinterChoice(c->Job.PrinterChoice, printer.toObject(), where);
            EXPECT_EQ(c->Header.PrinterNames.Device, printer["names"].toArray().at(0).toString()) << where;
        } else {
            // With no printer written beside the file, the choice must still have its full size,
            // filled with zero bytes.
            EXPECT_EQ(c->Job.PrinterChoice, QByteArray(PrinterChoiceSize, '\0')) << where;
        }
        // Where the fixture names no block, the expected text is empty and matches only an empty
        // block.
        EXPECT_EQ(c->Header.MarkerBlock1.toHex(), e.value("markerBlock1").toString().toLatin1()) << where;

        ExpectObject(c->DefaultObject, e.value("defaultObject").toObject(), where + " default object");
        const QJsonArray objects = e.value("objects").toArray();
        // An assertion, because with unequal counts the loop below would compare the wrong pairs.
        // It ends the whole test, so fixtures after this one are not looked at.
        ASSERT_EQ(c->Job.Count(), objects.size()) << where;
        for (int i = 0; i < c->Job.Count(); ++i)
            ExpectObject(c->Job.Items(i), objects.at(i).toObject(), where + " object " + std::to_string(i));

        const QJsonValue machine = e.value("machine");
        EXPECT_EQ(c->MachineGroupRead, machine.isObject()) << where;
        if (machine.isObject()) {
            const QJsonObject m = machine.toObject();
            // With no machines configured the index in force is 1, whatever number the file holds,
            // and the stored SXPos is expected back without a limit.
            EXPECT_EQ(c->Machine.DefaultIndex, 1) << where << ": no machines configured";
            EXPECT_EQ(c->Machine.XOrigin, m["XOrigin"].toInt()) << where;
            EXPECT_EQ(c->Machine.SXPos, m["SXPos"].toInt()) << where;
            EXPECT_EQ(c->Machine.RotaryRadius, m["RotaryRadius"].toInt()) << where;
            EXPECT_EQ(c->Machine.UseInsideRingMode, m["UseInsideRingMode"].toInt()) << where;
            EXPECT_EQ(c->Job.UseAutoZ, m["UseAutoZ"].toInt()) << where;
        }
        EXPECT_EQ(c->HasBarcodes, e.value("hasBarcodes").toBool()) << where;
        const QJsonObject t = e.value("trailing").toObject();
        ExpectTrailingJob(c->Job, t, where);
        EXPECT_EQ(c->Trailing.MarkerBlock2.toHex(), t.value("markerBlock2").toString().toLatin1()) << where;
        const QJsonObject counter = t.value("counter").toObject();
        // Absence has to match absence: an empty value read becomes JSON null, and a key missing
        // from the fixture, which would be undefined, is turned into null as well. A value that
        // was read is compared as a double, the number type of JSON.
        auto expectCounter = [&](const auto &got, const char *key) {
            const QJsonValue want = counter.value(QLatin1String(key));
            const QJsonValue read = got ? QJsonValue(double(*got)) : QJsonValue();
            EXPECT_TRUE(SameJson(read, want.isUndefined() ? QJsonValue() : want))
                << where << " " << key << ": read " << Show(read) << ", written " << Show(want);
        };
        expectCounter(c->Trailing.Counter.StretchAlways, "StretchAlways");
        expectCounter(c->Trailing.Counter.StartWith, "StartWith");
        expectCounter(c->Trailing.Counter.RefreshStartWith, "RefreshStartWith");
    }
}

TEST(JobFileFixtures, DamagedFilesAreRefused)
{
    int refused = 0;
    for (const JobFixture &f : LoadJobFixtures()) {
        if (!f.refused())
            continue;
        ++refused;
        // The base is built anew for every file, so a change made by one refused read cannot hide
        // in the next comparison. The line "kept" makes a cleared or replaced plate visible in the
        // JSON taken before the read.
        TBMJob base;
        base.AddObject(std::make_unique<TBMObject>());
        base.Plate().Kind = ObjectKind::Plate;
        base.Plate().Lines = {QStringLiteral("kept")};
        const QJsonObject before = ObjectJson(base.Plate());
        const TBMObject baseDefault;
        EXPECT_THROW(ReadJobFile(f.data, base, baseDefault, {}), JobFileFormatError)
            << f.name.toStdString() << " (" << f.expect.value("reason").toString().toStdString() << ")";
        EXPECT_EQ(ObjectJson(base.Plate()), before);
    }
    // Guards against a pass without any damaged file loaded, as the loop alone would then check
    // nothing.
    EXPECT_GE(refused, 15);
}

} // namespace
