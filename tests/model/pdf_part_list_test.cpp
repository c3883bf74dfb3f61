// The PDF part list of a job: lookups by position and file, adding and
// sorted insertion, placed counts, deletion with the objects placed from
// a position, previews and the info string.
#include <QBuffer>
#include <QDate>

#include <gtest/gtest.h>

#include "model/bm_job.h"

using namespace lx;

namespace {

TPDFListEntry Entry(const QString &position, const QString &path = QString(), std::uint16_t quantity = 1)
{
    TPDFListEntry e;
    e.PositionName = position;
    e.FilePath = path;
    e.Quantity = quantity;
    return e;
}

QStringList Names(const TBMJob &job)
{
    QStringList names;
    for (const TPDFListEntry &e : job.PDFPartList)
        names << e.PositionName;
    return names;
}

void JobWith(TBMJob &job, std::initializer_list<TPDFListEntry> entries)
{
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    job.PDFPartList = entries;
}

TEST(PdfPartList, NextPositionReadsTheNumberBeforeTheHash)
{
    struct Case {
        QStringList names;
        std::int32_t next;
    } const cases[] = {
        {{}, 1},
        {{"3#1", "12", "7#2"}, 13},
        {{"A1"}, 1},
        {{"12#1000"}, 13},
        {{"--", "", "5#x"}, 6},
    };
    for (const Case &c : cases) {
        TBMJob job;
        for (const QString &n : c.names)
            job.PDFPartList.push_back(Entry(n));
        EXPECT_EQ(job.NextPDFPosition(), c.next) << c.names.join(u',').toStdString();
    }
}

TEST(PdfPartList, LookupsByPositionAndFile)
{
    TBMJob empty;
    EXPECT_EQ(empty.IndexOfPDFName(QStringLiteral("1")), -1);
    EXPECT_EQ(empty.PDFEntryIndexByName(QStringLiteral("1")), -1);
    EXPECT_EQ(empty.IndexOfPDFFileName(QStringLiteral("a.pdf")), -1);

    TBMJob job;
    JobWith(job, {Entry("A1", "C:\\x\\a.pdf", 2), Entry("12#3", "C:\\x\\a.pdf", 2), Entry("7", "/y/B.pdf", 1)});
    job.PDFPartList[1].PlacedCount = 2;
    EXPECT_EQ(job.PDFNameIndex(QStringLiteral("012#3")), 1);
    EXPECT_EQ(job.PDFNameIndex(QStringLiteral("7#0")), 2);
    EXPECT_EQ(job.PDFNameIndex(QStringLiteral("A1")), -1) << "a name that is no number matches nothing";
    EXPECT_EQ(job.PDFNameIndex(QStringLiteral("12")), -1);
    EXPECT_EQ(job.IndexOfPDFPath(QStringLiteral("/y/B.pdf")), 2);
    EXPECT_EQ(job.IndexOfPDFPath(QStringLiteral("/y/b.pdf")), -1) << "paths compare exactly";
    EXPECT_EQ(job.IndexOfPDFFileName(QStringLiteral("a.pdf")), 0);
    EXPECT_EQ(job.IndexOfOpenPDFFile(QStringLiteral("a.pdf")), 0);
    job.PDFPartList[0].PlacedCount = 2;
    EXPECT_EQ(job.IndexOfOpenPDFFile(QStringLiteral("a.pdf")), -1);
    EXPECT_EQ(job.TotalPDFQuantity(), 5);
    EXPECT_TRUE(job.PDFEntryComplete(1));

    TPDFListEntry found;
    EXPECT_FALSE(job.FindPDFEntryByNameAndFile(QStringLiteral("--"), QStringLiteral("a.pdf"), found));
    EXPECT_TRUE(job.FindPDFEntryByNameAndFile(QStringLiteral("12#3"), QStringLiteral("/other/a.pdf"), found));
    EXPECT_EQ(found.PositionName, QStringLiteral("12#3"));
    EXPECT_FALSE(job.FindPDFEntryByNameAndFile(QStringLiteral("7"), QStringLiteral("a.pdf"), found));
    EXPECT_TRUE(job.FindPDFEntryByFileName(QStringLiteral("B.pdf"), found));
    EXPECT_EQ(found.PositionName, QStringLiteral("7"));
    int zero = -1;
    EXPECT_FALSE(job.FindZeroQuantityPDFEntry(zero));
    EXPECT_EQ(zero, 3);
    EXPECT_THROW(job.GetPDFEntry(3, found), std::out_of_range);
}

TEST(PdfPartList, AddEntryByNameOrPath)
{
    TBMJob job;
    job.AddPDFEntry(QStringLiteral("a.pdf"), 2, true, QStringLiteral("V1"), QStringLiteral("Alu"),
                    QStringLiteral("5"), QStringLiteral("Schild"));
    ASSERT_EQ(job.PDFPartList.size(), 1u);
    const TPDFListEntry &e = job.PDFPartList[0];
    EXPECT_EQ(e.SubNumber, 1);
    EXPECT_EQ(e.PreviewDirty, 1);
    EXPECT_EQ(e.MaterialName, QStringLiteral("Alu"));
    EXPECT_EQ(e.Designation, QStringLiteral("Schild"));
    job.AddPDFEntry(QStringLiteral("b.pdf"), 1, false, {}, {}, QStringLiteral("5#3"), {});
    EXPECT_EQ(job.PDFPartList[1].SubNumber, 3);

    // "--": by path; with the flag the quantity grows, without it a second entry follows.
    job.AddPDFEntry(QStringLiteral("c.pdf"), 65535, false, {}, {}, QStringLiteral("--"), {});
    job.AddPDFEntry(QStringLiteral("c.pdf"), 3, true, {}, {}, QStringLiteral("--"), {});
    EXPECT_EQ(job.PDFPartList.size(), 3u);
    EXPECT_EQ(job.PDFPartList[2].Quantity, 2) << "16 bits, wrapping";
    job.AddPDFEntry(QStringLiteral("c.pdf"), 3, false, {}, {}, QStringLiteral("--"), {});
    EXPECT_EQ(job.PDFPartList.size(), 4u);
    job.AddPDFEntry(QStringLiteral("x.pdf"), 4, true, {}, {}, QStringLiteral("05"), {});
    EXPECT_EQ(job.PDFPartList[0].Quantity, 6) << "position 05 is position 5";

    EXPECT_THROW(job.AddPDFEntry(QStringLiteral("d.pdf"), 1, false, {}, {}, QStringLiteral("6#a"), {}),
                 std::invalid_argument);
    EXPECT_EQ(job.PDFPartList.size(), 4u);
}

TEST(PdfPartList, SortedInsertKeepsAscendingPositions)
{
    struct Case {
        QStringList before;
        const char *insert;
        QStringList after;
    } const cases[] = {
        {{}, "4", {"4"}},
        {{"1", "2", "3"}, "2#1", {"1", "2", "2#1", "3"}},
        {{"1", "2"}, "0", {"0", "1", "2"}},
        {{"1", "2", "2"}, "2", {"1", "2", "2", "2"}},
        {{"1", "X", "3"}, "2", {"1", "X", "2", "3"}},
        {{"1"}, "", {"1"}},
    };
    for (const Case &c : cases) {
        TBMJob job;
        for (const QString &n : c.before)
            job.PDFPartList.push_back(Entry(n));
        TPDFListEntry e = Entry(QString::fromLatin1(c.insert));
        e.Designation = QStringLiteral("neu");
        job.InsertPDFEntrySorted(e);
        EXPECT_EQ(Names(job), c.after) << c.insert;
        for (const TPDFListEntry &x : job.PDFPartList)
            if (x.Designation != QLatin1String("neu"))
                EXPECT_EQ(x.PreviewDirty, c.after.size() > c.before.size() ? 1 : 0);
    }
}

TEST(PdfPartList, PlacedCountsAndChangeMarks)
{
    TBMJob job;
    JobWith(job, {Entry("1", "a.pdf", 3), Entry("2", "a.pdf", 3), Entry("3", "b.pdf", 1)});
    job.IncPDFPlacedCount(QStringLiteral("a.pdf"), QStringLiteral("2"));
    job.IncPDFPlacedCount(QStringLiteral("a.pdf"), QStringLiteral("--"));
    job.IncPDFPlacedCount(QStringLiteral("b.pdf"), QStringLiteral("2"));
    EXPECT_EQ(job.PDFPartList[0].PlacedCount, 1) << "no number: the first entry of the path";
    EXPECT_EQ(job.PDFPartList[1].PlacedCount, 1);
    EXPECT_EQ(job.PDFPartList[2].PlacedCount, 0) << "position 2 has another file";
    job.DecPDFPlacedCount(QStringLiteral("a.pdf"), QStringLiteral("2"));
    job.DecPDFPlacedCount(QStringLiteral("a.pdf"), QStringLiteral("2"));
    EXPECT_EQ(job.PDFPartList[1].PlacedCount, 0) << "never below 0";
    job.PDFPartList[2].PlacedCount = 65535;
    job.IncPDFPlacedCount(QStringLiteral("b.pdf"), QStringLiteral("3"));
    EXPECT_EQ(job.PDFPartList[2].PlacedCount, 0);

    job.SetPDFEntryFile(QStringLiteral("1"), QStringLiteral("n.pdf"));
    job.SetPDFEntryQuantity(QStringLiteral("2"), 0);
    job.SetPDFEntryTextB(QStringLiteral("3"), QStringLiteral("Stahl"));
    job.SetPDFEntryTextC(QStringLiteral("9"), QStringLiteral("nirgends"));
    EXPECT_EQ(job.PDFPartList[0].FilePath, QStringLiteral("n.pdf"));
    EXPECT_EQ(job.PDFPartList[0].ChangeKind, 1);
    EXPECT_EQ(job.PDFPartList[1].ChangeKind, 2);
    EXPECT_EQ(job.PDFPartList[2].MaterialName, QStringLiteral("Stahl"));
    EXPECT_EQ(job.PDFPartList[2].ChangeKind, 3);
    job.ReplacePDFEntryFile(QStringLiteral("3"), QStringLiteral("r.pdf"));
    EXPECT_EQ(job.PDFPartList[2].ChangeKind, 5);
    job.SetPDFEntryTextC(QStringLiteral("3"), QStringLiteral("B"));
    EXPECT_EQ(job.PDFPartList[2].ChangeKind, 4);

    job.PDFPartList[0].PlacedCount = 2;
    job.ResetPDFPlacedCounts();
    EXPECT_EQ(job.PDFPartList[0].PlacedCount, 0);
    job.DeleteZeroQuantityPDFEntries();
    EXPECT_EQ(Names(job), (QStringList{"1", "3"}));
}

TEST(PdfPartList, DeletingAnEntryRemovesItsObjectsAndMovesTheRestUp)
{
    TBMJob job;
    JobWith(job, {Entry("1", "a.pdf"), Entry("2#1", "b.pdf"), Entry("3", "c.pdf")});
    job.Plate().PDFData.PositionName = QStringLiteral("1");
    for (const char *position : {"1", "2#1", "1", "01"}) {
        auto o = std::make_unique<TBMObject>();
        o->PDFData.PositionName = QString::fromLatin1(position);
        job.AddObject(std::move(o));
    }
    job.PDFPartList[1].SubNumber = 1;
    job.PDFPartList[2].SubNumber = 7;
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    job.SetPDFPreview(0, red);
    job.SetPDFPreview(1, QImage(2, 2, QImage::Format_RGB32));
    EXPECT_EQ(job.PDFPartList[0].PreviewDirty, 0);

    job.DeletePDFEntry(0);
    EXPECT_EQ(Names(job), (QStringList{"2#1", "3"}));
    EXPECT_EQ(job.PDFPartList[0].SubNumber, 1);
    EXPECT_EQ(job.PDFPartList[1].SubNumber, 7);
    EXPECT_EQ(job.PDFPartList[0].PreviewDirty, 1);
    EXPECT_EQ(job.PDFPartList[1].PreviewDirty, 1);
    EXPECT_EQ(job.PDFPartList[0].Preview.size(), QSize(4, 3)) << "previews stay in their slots";
    ASSERT_EQ(job.Count(), 3) << "the plate and the objects of other positions stay";
    EXPECT_EQ(job.Items(1).PDFData.PositionName, QStringLiteral("2#1"));
    EXPECT_EQ(job.Items(2).PDFData.PositionName, QStringLiteral("01")) << "positions compare exactly here";

    job.DeletePDFEntry(5);
    EXPECT_EQ(job.PDFPartList.size(), 2u);
    job.ClearPDFList();
    EXPECT_TRUE(job.PDFPartList.empty());
    EXPECT_EQ(job.Count(), 2) << "the object of position 01 names no entry exactly";
    job.DeletePDFEntry(0);
}

TEST(PdfPartList, PreviewsAndInfoString)
{
    TBMJob job;
    JobWith(job, {Entry("1#2", "C:\\Teile\\a.pdf"), Entry("X", "/b.pdf")});
    job.PDFPartList[0].Designation = QStringLiteral("Blech");
    EXPECT_FALSE(job.HasPDFPreview(0));
    EXPECT_FALSE(job.HasPDFPreview(7));
    QImage preview(3, 2, QImage::Format_RGB32);
    preview.fill(Qt::blue);
    job.SetPDFPreview(0, preview);
    job.SetPDFPreview(1, preview);
    preview.fill(Qt::red);
    EXPECT_EQ(job.PDFPartList[0].Preview.pixelColor(0, 0), QColor(Qt::blue)) << "the entry keeps a copy";
    EXPECT_TRUE(job.HasPDFPreviewByName(QStringLiteral("01#2")));
    EXPECT_FALSE(job.HasPDFPreviewByName(QStringLiteral("X")));
    EXPECT_FALSE(job.HasPDFPreviewByName(QStringLiteral("2")));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(job.SavePDFPreviewToStream(QStringLiteral("9"), buffer));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(job.SavePDFPreviewToStream(QStringLiteral("1#2"), buffer));
    EXPECT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(QImage::fromData(bytes, "BMP").size(), QSize(3, 2));

    job.SNumber = QStringLiteral("S-1");
    job.FileName = QStringLiteral("/jobs/Schild.qxf");
    const QDate day(2024, 3, 5);
    const QString date = QStringLiteral("05.03.24");
    EXPECT_EQ(job.BuildPDFInfoString(day),
              QStringLiteral("SNummer#S-1\tDatei#Schild.qxf\tDatum#%1\tPDFName0#Blech\tPDFFileName0#a.pdf\t"
                             "PDFName1#\tPDFFileName1#b.pdf\t")
                  .arg(date));
    TBMJob none;
    EXPECT_EQ(none.BuildPDFInfoString(day).count(QLatin1Char('\t')), 3);
    for (int i = 0; i < 40; ++i)
        job.PDFPartList.push_back(Entry(QString::number(i), QStringLiteral("/lang/datei-mit-namen.pdf")));
    EXPECT_EQ(job.BuildPDFInfoString(day).size(), 255);
}

} // namespace
