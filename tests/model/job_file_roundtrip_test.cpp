// Writing and reading back: the current fixture rewrites to its own bytes,
// every version reads back what was written for it, and the older targets
// drop exactly the fields they lack.
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/program_state.h"
#include "platform/byte_stream.h"

#include "model/job_file_test_support.h"

using namespace lx;
using namespace lx::test;

namespace {

// The result keeps the defaultObject pointer itself, so that object must outlive the sources. Null
// is accepted, for tests that need no default object.
TJobFileSources SourcesFor(const TBMJob &job, const TBMObject *defaultObject)
{
    TJobFileSources s;
    TJobHeaderExtras &h = s.Header;
    h.Preview = QImage(PreviewSize, PreviewSize, QImage::Format_RGB32);
    h.Preview.fill(Qt::white);
    // One odd pixel off the diagonal shows up rows and columns that were swapped or flipped, which
    // the plain white fill would not.
    h.Preview.setPixel(3, 1, qRgb(1, 2, 3));
    for (int i = 0; i < 11; ++i)
        h.SheetFields[std::size_t(i)] = 40 + i;
    // The fields count 40 to 50, but 4, 5 and 6 repeat numbers the job holds too. Both places are
    // kept equal, so the later comparisons hold for either; the origins and UseAutoZ in the
    // machine group below are copied from the job for the same reason.
    h.SheetFields[4] = job.MatrixCopyCount;
    h.SheetFields[5] = job.MatrixColumns;
    h.SheetFields[6] = job.MatrixRows;
    h.GridX = 250;
    h.GridY = 125;
    h.GridOn = 1;
    h.MeasuringSystem = 2;
    h.MaterialPresent = true;
    h.TextTablePresent = true;
    h.TextTable.Rows = 2;
    h.TextTable.Columns = 3;
    // Six cells for 2 rows of 3 columns: the number must fit, since the writer refuses a table
    // whose cells do not match its size. The last cell carries non-ASCII text.
    h.TextTable.Cells = {":#75;", "1", "A:#80;", "x", "B;C:#90;", "ü ✓"};
    h.PrinterNames = {QStringLiteral("Drucker"), QStringLiteral("winspool"), QStringLiteral("LPT1:")};
    // The length matters: with one byte less the current version refuses to write, as the last
    // test here shows.
    h.MarkerBlock1 = QByteArray(28, '\x05');
    s.StoredFileName = QStringLiteral("C:\\Jobs\\rich.qxf");
    s.Machine.XOrigin = job.XOrigin;
    s.Machine.YOrigin = job.YOrigin;
    s.Machine.SXPos = 10;
    s.Machine.UseAutoZ = job.UseAutoZ;
    s.Machine.RotaryRadius = 9;
    s.DefaultObject = defaultObject;
    return s;
}

std::unique_ptr<TJobFileContent> ReadBack(const QByteArray &data)
{
    TBMJob base;
    const TBMObject baseDefault;
    return ReadJobFile(data, base, baseDefault, {});
}

TEST(JobFileRoundTrip, CurrentFixtureRewritesToItsOwnBytes)
{
    for (const JobFixture &f : LoadJobFixtures()) {
        // Other versions cannot give the same bytes when written as the current one, and neither
        // can files with another preview size, because the writer stores PreviewSize only.
        if (f.refused() || f.expect.value("version").toInt() != JobVersion::Current ||
            f.expect.value("previewSize").toInt() != PreviewSize)
            continue;
        const std::unique_ptr<TJobFileContent> c = ReadBack(f.data);
        TJobFileSources s;
        s.Header = c->Header;
        s.StoredFileName = c->Job.StoredFileName;
        s.Machine = c->Machine;
        // Points into c, which lives until the end of this pass and so outlasts the write.
        s.DefaultObject = &c->DefaultObject;
        s.Trailing = c->Trailing;
        // Only an explicit null turns the blocks off. A missing key is undefined, not null, and
        // leaves them on.
        const bool blocks = !f.expect["trailing"]["printLayout"].isNull(); // not the backup twin
        const QByteArray again = WriteJobFile(c->Job, s, JobVersion::Current, blocks);
        EXPECT_EQ(again.size(), f.data.size()) << f.name.toStdString();
        // Compared as a plain bool so that a failure prints the offset of the first difference and
        // not two whole files. The four-iterator mismatch stops at the shorter end, so unequal
        // sizes are no problem.
        EXPECT_TRUE(again == f.data) << f.name.toStdString() << " differs from byte "
                                     << std::mismatch(again.begin(), again.end(), f.data.begin(), f.data.end()).first -
                                            again.begin();
    }
}

// Object fields each target lacks, which read back as a fresh object's.
QStringList FieldsAbsentIn(int version)
{
    // The conditions add up, as an older target lacks all that the newer ones lack. BUILD-405
    // gives ColumnOption2 and PDFData, BUILD-403 adds the group from Symbology to BarHeight, and
    // BUILD327 passes all four tests. The names must match those in ObjectFields, or the field is
    // compared as if it were stored.
    QStringList absent;
    if (version < JobVersion::Build407)
        absent << "ColumnOption2";
    if (version < JobVersion::Build406)
        absent << "PDFData";
    if (version < JobVersion::Build404)
        absent << "Symbology" << "ShowBarcodeText" << "ModuleSize" << "ModuleSize2" << "FillColorCopy"
               << "LineColorCopy" << "BarcodeByte" << "BarcodeFontName" << "BarcodeValue1" << "ModuleChoice"
               << "SymbolVersion" << "BarHeight";
    if (version < JobVersion::Build402)
        absent << "SpareWord2" << "SpareText" << "SpareInt7" << "SpareWord3" << "BarcodeInputMode"
               << "SeparatorText" << "SeparatorKind" << "DividerText";
    return absent;
}

TEST(JobFileRoundTrip, TargetsInUseReadBackWithEqualValues)
{
    for (int v : {JobVersion::Build408, JobVersion::Build405, JobVersion::Build403, JobVersion::Build327}) {
        const std::string where = JobVersionTag(v).toStdString();
        TBMJob job;
        FillRichJob(job);
        TBMObject defaults = *RichObject(ObjectKind::Default, 9);
        const TJobFileSources sources = SourcesFor(job, &defaults);
        const QByteArray data = WriteJobFile(job, sources, v, true);
        const std::unique_ptr<TJobFileContent> c = ReadBack(data);

        EXPECT_EQ(c->Version, v);
        const QStringList absent = FieldsAbsentIn(v);
        const TBMObject fresh;
        ASSERT_EQ(c->Job.Count(), job.Count()) << where;
        // Runs one step past the last object: at i == Count() both references bind to the default
        // objects, which are compared by the same rules.
        for (int i = 0; i <= job.Count(); ++i) {
            const TBMObject &written = i < job.Count() ? job.Items(i) : defaults;
            const TBMObject &read = i < job.Count() ? c->Job.Items(i) : c->DefaultObject;
            for (const auto &[name, get] : ObjectFields()) {
                // A dropped field is expected to equal a new object's value, so this also catches
                // a reader that leaves something else in it.
                const QJsonValue want = absent.contains(name) ? get(fresh) : get(written);
                EXPECT_TRUE(SameJson(get(read), want))
                    << where << " object " << i << " field " << name.toStdString() << ": " << Show(get(read))
                    << " instead of " << Show(want);
            }
        }
        for (const auto &[name, get] : HeaderFields()) {
            // The writer takes the name from the sources, not from the job, so it is compared with
            // the sources after this loop.
            if (name == QLatin1String("StoredFileName"))
                continue;
            QJsonValue want = get(job, sources.Header);
            // Targets before BUILD-401 have no place for the two border fields; they must come
            // back as in a new job.
            if (v < JobVersion::Build401 &&
                (name == QLatin1String("EngraveBorderColor") || name == QLatin1String("EngraveBorderTolerance")))
                want = get(TBMJob(), TJobHeaderExtras());
            EXPECT_TRUE(SameJson(get(c->Job, c->Header), want))
                << where << " header field " << name.toStdString() << ": " << Show(get(c->Job, c->Header))
                << " instead of " << Show(want);
        }
        EXPECT_EQ(c->Job.StoredFileName, sources.StoredFileName);
        EXPECT_EQ(c->Job.PrinterChoice, job.PrinterChoice) << where;
        EXPECT_EQ(c->Header.TextTable, sources.Header.TextTable) << where;
        // Of the four targets only BUILD327 lies before BUILD-400, so there the block must read as
        // empty.
        EXPECT_EQ(c->Header.MarkerBlock1, v >= JobVersion::Build400 ? sources.Header.MarkerBlock1 : QByteArray())
            << where;
        // ReadBack configures no machines, so the index comes out as 1 and SXPos is not limited.
        // Setting another DefaultIndex in SourcesFor would make this fail.
        EXPECT_EQ(c->Machine, sources.Machine) << where;
    }
}

// The writer always stores a 70-pixel preview, whatever the stored name
// suggests to the reader's guess; what it writes must read back.
TEST(JobFileRoundTrip, AnyStoredNameReadsBack)
{
    // No name, a name without extension, and two with different extensions, to lead the reader's
    // guess each way it might go.
    const QString names[] = {QString(), QStringLiteral("Schild"), QStringLiteral("C:\\Jobs\\Schild.xyz"),
                             QStringLiteral("C:\\Jobs\\Schild.job")};
    for (int v : {JobVersion::Current, JobVersion::Build403, JobVersion::Build327, JobVersion::Build194}) {
        for (const QString &name : names) {
            const std::string where = JobVersionTag(v).toStdString() + " \"" + name.toStdString() + "\"";
            TBMJob job;
            FillRichJob(job);
            TBMObject defaults = *RichObject(ObjectKind::Default, 9);
            TJobFileSources sources = SourcesFor(job, &defaults);
            sources.StoredFileName = name;
            const QByteArray data = WriteJobFile(job, sources, v, true);
            std::unique_ptr<TJobFileContent> c;
            try {
                c = ReadBack(data);
            } catch (const JobFileFormatError &e) {
                ADD_FAILURE() << where << " refused: " << e.what();
                continue;
            }
            EXPECT_EQ(c->PreviewSize, PreviewSize) << where;
            EXPECT_EQ(c->Job.Count(), job.Count()) << where;
            EXPECT_EQ(c->Job.StoredFileName, name) << where;
            // BUILD194 stands before BUILD303 in the version list, so its table is not compared.
            if (v >= JobVersion::Build303)
                EXPECT_EQ(c->Header.TextTable, sources.Header.TextTable) << where;
        }
    }
}

// Needs no list of absent fields: what a version drops reads back as a default and is dropped
// again by the second write, so the two byte strings must agree for each version from 1 to Count.
TEST(JobFileRoundTrip, EveryVersionRewritesToTheSameBytes)
{
    TBMJob job;
    FillRichJob(job);
    TBMObject defaults = *RichObject(ObjectKind::Default, 9);
    const TJobFileSources sources = SourcesFor(job, &defaults);
    for (int v = 1; v <= JobVersion::Count; ++v) {
        // Changes the job and the defaults themselves, not copies. GD115 is version 1, the first
        // pass, so the later versions are written with 1.0 in these fields too.
        if (v == JobVersion::GD115) {
            // The oldest files have no room for these two: they read as 1.0.
            for (const auto &o : job.Objects())
                o->CharSpacing = o->SpareReal = 1.0;
            defaults.CharSpacing = defaults.SpareReal = 1.0;
        }
        const QByteArray first = WriteJobFile(job, sources, v, true);
        const std::unique_ptr<TJobFileContent> c = ReadBack(first);
        // Starts from the first sources and replaces what was read back; the trailing part stays
        // the one first written with.
        TJobFileSources again = sources;
        again.Header = c->Header;
        again.DefaultObject = &c->DefaultObject;
        again.Machine = c->Machine;
        again.StoredFileName = c->Job.StoredFileName;
        // Where no preview came back, the original image is used again, so that both writes start
        // from the same picture.
        if (c->Header.Preview.isNull())
            again.Header.Preview = sources.Header.Preview;
        EXPECT_TRUE(WriteJobFile(c->Job, again, v, true) == first) << JobVersionTag(v).toStdString();
    }
}

// The bytes begin with the version tag, followed by the header fields; marker block 1 is not among
// them, only WriteJobFileHeader adds it.
QByteArray HeaderBytes(const TBMJob &job, const TJobFileSources &s, int version)
{
    ByteWriter w;
    WriteJobHeaderFields(w, job, s.Header, version, s.StoredFileName);
    return w.take();
}

// Compares neighbouring targets from byte 260 on, past the tag, which differs by design. Each
// older header must be the newer one with bytes missing at its end and nothing else changed.
TEST(JobFileRoundTrip, OlderTargetsLeaveOutOnlyTheNewerHeaderFields)
{
    TBMJob job;
    FillRichJob(job);
    const TJobFileSources s = SourcesFor(job, nullptr);
    const QByteArray h408 = HeaderBytes(job, s, JobVersion::Build408);
    const QByteArray h405 = HeaderBytes(job, s, JobVersion::Build405);
    const QByteArray h403 = HeaderBytes(job, s, JobVersion::Build403);
    const QByteArray h327 = HeaderBytes(job, s, JobVersion::Build327);
    // Same length tags; field 101 is the word 0 at the end.
    EXPECT_EQ(h405.mid(260), h408.mid(260));
    // The length leaves out 260 bytes in front and 2 at the end, so BUILD-403 equals BUILD-405
    // without its final word.
    EXPECT_EQ(h403.mid(260), h405.mid(260, h405.size() - 262));
    EXPECT_EQ(h405.right(2), QByteArray(2, '\0'));
    // Fields 99 and 100 are two int32 before field 101.
    EXPECT_EQ(h327.mid(260), h403.mid(260, h403.size() - 260 - 8));

    // Marker block 1 only from BUILD-400 on.
    ByteWriter full, old;
    WriteJobFileHeader(full, job, s, JobVersion::Build403);
    WriteJobFileHeader(old, job, s, JobVersion::Build327);
    EXPECT_TRUE(full.data().endsWith(s.Header.MarkerBlock1));
    EXPECT_FALSE(old.data().endsWith(s.Header.MarkerBlock1));
}

TEST(JobFileRoundTrip, PasswordLevelTravelsAsSuffix)
{
    // The stored text is cut at the first bar, and any bar at all gives level 1: "a|b|c" reads as
    // "a" with level 1 although "b|c" is no number, and "|" alone gives an empty password with
    // level 1. Without a bar the level is 0.
    struct Case {
        QString stored;
        QString password;
        int level;
    } const cases[] = {{"geheim|1", "geheim", 1}, {"geheim", "geheim", 0}, {"a|b|c", "a", 1}, {"|", "", 1}};
    for (const Case &c : cases) {
        TBMJob job;
        TJobHeaderExtras x;
        ByteWriter w;
        job.Password = c.stored;
        // Level 0 keeps the writer from adding a suffix, so the text reaches the reader exactly as
        // listed.
        job.PasswordLevel = 0;
        WriteJobHeaderFields(w, job, x, JobVersion::Current, QString());
        TBMJob read;
        TJobHeaderExtras rx;
        ByteReader r(w.take());
        // The tag stands first in the bytes and ReadJobHeaderFields starts after it, so this call
        // must come first.
        ReadJobTag(r, read);
        ReadJobHeaderFields(r, read, rx, JobVersion::Current, PreviewSize, 0);
        EXPECT_EQ(read.Password, c.password) << c.stored.toStdString();
        EXPECT_EQ(read.PasswordLevel, c.level) << c.stored.toStdString();
    }
    TBMJob job;
    job.Password = QStringLiteral("pw");
    job.PasswordLevel = 1;
    ByteWriter w;
    WriteJobHeaderFields(w, job, TJobHeaderExtras(), JobVersion::Current, QString());
    // The length byte 4 counts the suffix as well: "pw|1" has four characters, five bytes with the
    // length.
    EXPECT_TRUE(w.data().contains(QByteArray("\x04pw|1", 5)));
}

TEST(JobFileVersions, TagsStandInListOrder)
{
    EXPECT_EQ(JobVersionIndex("V1.0/GD115"), 1);
    EXPECT_EQ(JobVersionIndex("V1.5/BUILD194"), 9);
    EXPECT_EQ(JobVersionIndex("V1.5/BUILD195"), 10);
    EXPECT_EQ(JobVersionIndex("SE/BUILD224"), 11);
    EXPECT_EQ(JobVersionIndex("LUDEX/BM2.0/BUILD321"), 26);
    EXPECT_EQ(JobVersionIndex("LUDEX/BM3.0/BUILD-408"), 38);
    // 0 stands for an unknown tag, which is why positions start at 1. The match is exact, so lower
    // case is unknown as well.
    EXPECT_EQ(JobVersionIndex("LUDEX/BM3.0/BUILD-409"), 0);
    EXPECT_EQ(JobVersionIndex("ludex/bm3.0/build-408"), 0);
    // No tag means the current version, while an unknown one gives 0 and does not fall back to it.
    EXPECT_EQ(JobTargetVersion(QString()), JobVersion::Current);
    EXPECT_EQ(JobTargetVersion("LUDEX/BM2.0/BUILD327"), 29);
    EXPECT_EQ(JobTargetVersion("nonsense"), 0);
    for (int v = 1; v <= JobVersion::Count; ++v)
        EXPECT_EQ(JobVersionIndex(JobVersionTag(v)), v);

    TBMJob job;
    // An empty tag is accepted and filled in with BUILD-405, not with the current version as
    // JobTargetVersion would choose.
    job.VersionTag.clear();
    EXPECT_TRUE(CheckVersionTag(job));
    EXPECT_EQ(job.VersionTag, QStringLiteral("LUDEX/BM3.0/BUILD-405"));
    job.VersionTag = QStringLiteral("V1.0/GD999");
    EXPECT_FALSE(CheckVersionTag(job));
}

TEST(JobFileRoundTrip, WriterRefusesWhatTheFormatCannotHold)
{
    // Each call changes a freshly filled job, so no case inherits the damage of another.
    auto writes = [](const std::function<void(TBMJob &)> &change) {
        TBMJob job;
        FillRichJob(job);
        change(job);
        TBMObject defaults;
        WriteJobFile(job, SourcesFor(job, &defaults), JobVersion::Current, true);
    };
    // The control case: the unchanged job can be written, so each throw below comes from the
    // change made to it.
    EXPECT_NO_THROW(writes([](TBMJob &) {}));
    // 32768 is one more than a signed 16-bit count can hold; the quantity 40000 and the picture
    // width 40000 below pass that limit as well.
    EXPECT_THROW(writes([](TBMJob &j) {
                     j.Items(1).Lines.clear();
                     for (int i = 0; i < 32768; ++i)
                         j.Items(1).Lines.append(QString());
                 }),
                 JobFileWriteError);
    EXPECT_THROW(writes([](TBMJob &j) { j.Items(1).Quantities = {QStringLiteral("40000")}; }), JobFileWriteError);
    // A perfectly valid double, so it is the range of the field in the file that refuses it.
    EXPECT_THROW(writes([](TBMJob &j) { j.Items(2).ScaleX = 1e300; }), JobFileWriteError);
    EXPECT_THROW(writes([](TBMJob &j) { j.Items(4).Bitmap = QImage(40000, 1, QImage::Format_RGB32); }),
                 JobFileWriteError);
    EXPECT_THROW(writes([](TBMJob &j) {
                     for (int i = 0; i < 70000; ++i)
                         j.JobInfo.append(QString());
                 }),
                 JobFileWriteError);

    TBMJob empty;
    EXPECT_THROW(WriteJobFile(empty, TJobFileSources(), JobVersion::Current, true), JobFileWriteError);
    TBMJob job;
    FillRichJob(job);
    // The same sources fail for the current version and pass for BUILD327, which does not write
    // marker block 1. That also shows that the null default object is not what causes the throw.
    TJobFileSources shortMarker = SourcesFor(job, nullptr);
    shortMarker.Header.MarkerBlock1.chop(1);
    EXPECT_THROW(WriteJobFile(job, shortMarker, JobVersion::Current, true), JobFileWriteError);
    EXPECT_NO_THROW(WriteJobFile(job, shortMarker, JobVersion::Build327, true));
}

} // namespace
