// Symbol files: the marked objects saved with their preview and inserted
// again as one group; the older header; files that are no symbols or end
// early; the outline preview.
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/job_file_versions.h"
#include "model/object_record.h"
#include "files/symbol_file.h"
#include "platform/byte_stream.h"

#include "files/job_file_test_fixture.h"

using namespace lx;
using namespace lx::test;

namespace {

// Runs SaveSymbol, LoadSymbol and DrawSymbolPreview on real files in the fixture's work folder.
// Add puts objects straight into a job with their marks set, while SymbolBytes and WriteBytes
// compose files by hand, so that header, record version and count can disagree on purpose. The
// tests share program globals: CurrentJob is what is saved or inserted into, JobPreviewImage holds
// the picture, DefaultObject gives the engraving parameters, and the notifier counts messages over
// a whole test.
class SymbolFile : public JobFileProgram {
protected:
    void SetUp() override
    {
        JobFileProgram::SetUp();
        ObjectSelection = std::make_unique<TMarkObj>();
        // Differs from the 5 that Add writes, so an inserted object with 77 must have got it from
        // DefaultObject and not from the file.
        DefaultObject->EngraveParams.TOOLWIDTH = 77;
        DefaultObject->EngraveParams.SPEED = 1234;
    }
    void TearDown() override
    {
        ResetEditorState();
        JobFileProgram::TearDown();
    }

    QString Path(const char *name) const { return QDir(work).filePath(QString::fromLatin1(name)); }

    static TBMObject &Add(TBMJob &job, std::uint8_t kind, TRectL r, std::uint8_t marked)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = kind;
        o->XL = o->UXL = r.Left;
        o->YL = o->UYL = r.Top;
        o->XR = o->UXR = r.Right;
        o->YR = o->UYR = r.Bottom;
        o->Marked = marked;
        o->EngraveParams.TOOLWIDTH = 5;
        // Taken before the move empties o; the reference is good only while the job owns the
        // object.
        TBMObject &ref = *o;
        job.AddObject(std::move(o));
        return ref;
    }
};

TEST_F(SymbolFile, SavedSymbolInsertsAsOneGroupWithTheDefaultParameters)
{
    TBMJob &job = *CurrentJob;
    TBMObject &line = Add(job, ObjectKind::Polyline, {0, 0, 2000, 1000}, 1);
    line.Points = {{0, 0, 0}, {2000, 0, 1}, {2000, 1000, 1}};
    line.Name = QStringLiteral("Linie");
    // A copy, because replacing CurrentJob below destroys the first job, and with it both line and
    // its points.
    const std::vector<TPolyPoint> points = line.Points;
    Add(job, ObjectKind::Rectangle, {500, 200, 800, 600}, 1).Name = QStringLiteral("Rechteck");
    Add(job, ObjectKind::Circle, {5000, 5000, 6000, 6000}, 0);
    // Add sets Marked directly and does not tell the selection, so the bounds are brought up to
    // date before saving.
    ObjectSelection->RecalcBounds();
    const QString path = Path("Zeichen.bms");
    ASSERT_TRUE(SaveSymbol(path));

    const QByteArray file = FileBytes(path);
    ByteReader in(file);
    EXPECT_EQ(in.shortString(), QString::fromLatin1(SymbolFileHeader));
    // The header takes a fixed 256 bytes whatever its text length, then come 70 x 70 colours of 4
    // bytes, so the count stands at byte 19856.
    in.seek(256 + 70 * 70 * 4);
    EXPECT_EQ(in.i32(), 2) << "the marked objects only";
    EXPECT_EQ(JobPreviewImage.size(), QSize(70, 70));
    EXPECT_EQ(JobPreviewImage.pixelColor(69, 0), QColor(Qt::black)) << "the outline's top right corner";

    // Into another job that has a group 1 of its own.
    CurrentJob = NewJob();
    TBMJob &target = *CurrentJob;
    Add(target, ObjectKind::Rectangle, {0, 0, 10, 10}, 1).Group = 1;
    // An older tag, so that the check after loading can tell whether the insert replaced it.
    target.VersionTag = QStringLiteral("V1.0/GD115");
    ASSERT_EQ(LoadSymbol(path, false), SymbolLoadResult::Inserted);
    // The job's own first object, the rectangle of group 1, the two symbol objects and, last, the
    // header of the new group.
    ASSERT_EQ(target.Count(), 5);
    EXPECT_EQ(target.VersionTag, CurrentVersionTag);
    const TBMObject &header = target.Items(4);
    EXPECT_EQ(header.Kind, ObjectKind::DataHeader);
    // Group 1 is taken in this job, so the symbol gets the next number instead of merging with the
    // rectangle.
    EXPECT_EQ(header.Group, 2);
    for (int i : {2, 3}) {
        const TBMObject &o = target.Items(i);
        EXPECT_EQ(o.Group, 2);
        EXPECT_EQ(o.FromSymbol, 1);
        EXPECT_EQ(o.EngraveParams, DefaultObject->EngraveParams);
    }
    EXPECT_EQ(target.Items(2).Name, QStringLiteral("Linie"));
    EXPECT_EQ(target.Items(2).Points, points);
    EXPECT_EQ(target.Items(3).Name, QStringLiteral("Rechteck"));
    for (int i = 0; i < target.Count(); ++i)
        EXPECT_EQ(target.Items(i).Marked, 0) << i;
    EXPECT_EQ(target.Items(1).Group, 1);
    EXPECT_EQ(notifier.count(), 0u);

    // Nothing marked: a symbol with no objects.
    ASSERT_TRUE(SaveSymbol(Path("leer.bms")));
    ByteReader none(FileBytes(Path("leer.bms")));
    none.seek(256 + 70 * 70 * 4);
    EXPECT_EQ(none.i32(), 0);
    EXPECT_TRUE(none.atEnd());
}

// Composes a symbol file from its parts. The count is passed apart from the objects so that a test
// can announce more records than it writes.
QByteArray SymbolBytes(const char *header, const QImage &preview, const std::vector<TBMObject> &objects,
                       int version, std::int32_t count)
{
    ByteWriter out;
    out.shortString(QString::fromLatin1(header));
    // Row by row: pixel (3, 4) is colour number 4 * 70 + 3 = 283, counted from 0.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 70; ++x)
            out.i32(ColorFromRgb(preview.pixel(x, y)));
    out.i32(count);
    for (const TBMObject &o : objects)
        WriteObjectRecord(out, o, version, {});
    return out.take();
}

// Opening for writing empties an existing file, so a test may reuse a name. The file is closed on
// return, before LoadSymbol opens it.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST_F(SymbolFile, OldHeaderReadsBuild194Records)
{
    QImage preview(70, 70, QImage::Format_RGB32);
    preview.fill(Qt::white);
    // Unequal coordinates and three different channel values would show swapped axes or swapped
    // colours.
    preview.setPixel(3, 4, qRgb(10, 20, 30));
    TBMObject circle;
    circle.Kind = ObjectKind::Circle;
    circle.Radius = 450;
    circle.XR = 900;
    circle.Lines = {QStringLiteral("alt")};
    circle.Marked = 1;
    const QString path = Path("alt.bms");
    WriteBytes(path, SymbolBytes(OldSymbolFileHeader, preview, {circle}, JobVersion::Build194, 1));

    TBMJob &job = *CurrentJob;
    // The result is Inserted even for a preview-only read; the object count below shows that no
    // object was added.
    ASSERT_EQ(LoadSymbol(path, true), SymbolLoadResult::Inserted);
    EXPECT_EQ(job.VersionTag, QStringLiteral("V1.5/BUILD194")) << "also when only the preview is read";
    EXPECT_EQ(job.Count(), 1);
    EXPECT_EQ(JobPreviewImage.pixel(3, 4), qRgb(10, 20, 30));

    ASSERT_EQ(LoadSymbol(path, false), SymbolLoadResult::Inserted);
    // The job's first object, the circle and the group header; the preview-only call before left
    // nothing behind.
    ASSERT_EQ(job.Count(), 3);
    EXPECT_EQ(job.Items(1).Kind, ObjectKind::Circle);
    EXPECT_EQ(job.Items(1).Radius, 450);
    EXPECT_EQ(job.Items(1).Lines, QStringList{QStringLiteral("alt")});
    EXPECT_EQ(job.Items(1).Group, 1);
}

TEST_F(SymbolFile, OtherOrDamagedFilesInsertNothing)
{
    TBMJob &job = *CurrentJob;
    Add(job, ObjectKind::Rectangle, {0, 0, 10, 10}, 1);
    job.VersionTag = QStringLiteral("LUDEX/BM3.0/BUILD-405");
    QImage preview(70, 70, QImage::Format_RGB32);
    preview.fill(Qt::red);
    TBMObject rect;
    rect.Kind = ObjectKind::Rectangle;

    // Another header: no message, no preview, nothing inserted; the marks are cleared.
    const QString other = Path("anders.bms");
    // Apart from its header this file is complete, with a preview and a matching count, so the
    // header alone decides the result.
    WriteBytes(other, SymbolBytes("BRAKMEL98|SYMBOL|VERSION1.0|25", preview, {rect}, JobVersion::Current, 1));
    EXPECT_EQ(LoadSymbol(other, false), SymbolLoadResult::NotASymbol);
    EXPECT_EQ(job.Count(), 2);
    EXPECT_EQ(job.Items(1).Marked, 0);
    EXPECT_TRUE(JobPreviewImage.isNull());
    EXPECT_EQ(notifier.count(), 0u);

    // Three records announced, one there: nothing of it is inserted.
    const QString broken = Path("kaputt.bms");
    WriteBytes(broken, SymbolBytes(SymbolFileHeader, preview, {rect}, JobVersion::Current, 3));
    QString error;
    EXPECT_EQ(LoadSymbol(broken, false, &error), SymbolLoadResult::Failed);
    EXPECT_EQ(job.Count(), 2);
    // A failed load must leave the job's tag alone as well as its objects.
    EXPECT_EQ(job.VersionTag, QStringLiteral("LUDEX/BM3.0/BUILD-405"));
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(error.contains(broken));

    // Ends inside the second record.
    QByteArray cut = SymbolBytes(SymbolFileHeader, preview, {rect, rect}, JobVersion::Current, 2);
    // Here the count is right and the first record is whole, yet that record must not be inserted
    // either.
    cut.chop(30);
    WriteBytes(broken, cut);
    EXPECT_EQ(LoadSymbol(broken, false), SymbolLoadResult::Failed);
    EXPECT_EQ(job.Count(), 2);
    EXPECT_EQ(LoadSymbol(Path("fehlt.bms"), false), SymbolLoadResult::Failed);
    // One message for each failed load: the short count, the cut record and the missing file.
    // Leaving out the error argument does not silence it.
    EXPECT_EQ(notifier.count(), 3u);
}

TEST_F(SymbolFile, PreviewKeepsProportionsAndSurvivesFlatSelections)
{
    TBMJob &job = *CurrentJob;
    TBMObject &wide = Add(job, ObjectKind::Polyline, {0, 0, 2000, 1000}, 1);
    wide.Points = {{0, 0, 0}, {2000, 0, 1}, {2000, 1000, 1}, {0, 1000, 1}, {0, 0, 1}};
    const QImage image = DrawSymbolPreview(job, {0, 0, 2000, 1000});
    auto black = [&](const QImage &i, int x, int y) { return i.pixelColor(x, y) == QColor(Qt::black); };
    EXPECT_TRUE(black(image, 0, 0));
    EXPECT_TRUE(black(image, 69, 0)) << "the full width";
    // Width 2000 spans columns 0 to 69, a scale of 69 / 2000; height 1000 then comes to 34.5,
    // drawn in row 35.
    EXPECT_TRUE(black(image, 35, 35)) << "half the height";
    EXPECT_FALSE(black(image, 35, 40));
    EXPECT_FALSE(black(image, 35, 20)) << "inside the outline";

    // A vertical line: the width is 0, the height gives the scale.
    wide.Points = {{100, 0, 0}, {100, 700, 1}};
    const QImage flat = DrawSymbolPreview(job, {100, 0, 100, 700});
    EXPECT_TRUE(black(flat, 0, 0));
    EXPECT_TRUE(black(flat, 0, 69));
    EXPECT_FALSE(black(flat, 1, 35));
    // A point: nothing to scale, a white picture.
    const QImage dot = DrawSymbolPreview(job, {5, 5, 5, 5});
    // Both extents are 0, so neither gives a scale; the marked polyline is still in the job but is
    // not drawn.
    EXPECT_EQ(dot.size(), QSize(70, 70));
    EXPECT_EQ(dot.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(dot.pixelColor(35, 35), QColor(Qt::white));
}

} // namespace
