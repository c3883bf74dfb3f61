// Orders from the ERP export: decoding, columns found by name, the order
// lines of one order with their production articles, and the ".ord" file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "order_fixture.h"
#include "production/fa_database.h"
#include "production/order_data.h"

namespace lx::test {
namespace {

// Adds to the base fixture a helper that reads an export which is expected to load.
class OrderDataTest : public FaTest {
protected:
    QStringList Load(const QString &path)
    {
        TLudexOrderData order;
        order.CsvFile = path;
        QStringList lines;
        QString error;
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns a list. After a failure the test goes on with whatever lines
        // there are.
        EXPECT_TRUE(order.LoadCsvFile(lines, &error)) << error.toStdString();
        return lines;
    }
};

TEST_F(OrderDataTest, EveryEncodingOfTheExportReadsTheSameOrder)
{
    const struct {
        ExportEncoding encoding;
        const char *name;
    } cases[] = {{ExportEncoding::Utf8, "utf8"}, {ExportEncoding::Utf8Bom, "bom"}, {ExportEncoding::Cp1252, "ansi"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList csv = Load(WriteExport(QString::fromLatin1(c.name) + ".csv",
                                                 EncodeExport(SampleExportRows(), c.encoding)));
        // The header and six sample rows make seven. The text ends with a line break, so a plain
        // split would add an empty eighth line.
        ASSERT_EQ(csv.size(), 7) << "a line end after the last line adds no line";
        // If the byte order mark stayed in the text, it would be part of the first header and the
        // column would not be found (-1).
        EXPECT_EQ(CsvColumnIndex(QStringLiteral("Vorgang Nr."), csv), 0) << "the mark is not part of the header";
        TLudexOrderData order;
        order.OrderNumber = QStringLiteral("815");
        TLudexFADataBase db;
        ASSERT_TRUE(order.ExtractOrderLines(csv, &db));
        // The second line of order 815 names Müller AG, K-78 and P-10. The head of the order must
        // come from the first matching line and not be overwritten by later ones.
        EXPECT_EQ(order.CustomerName, QStringLiteral("Müller GmbH")) << "the first line's customer";
        EXPECT_EQ(order.CustomerNumber, "K-77");
        EXPECT_EQ(order.ProjectNumber, "P-9");
        EXPECT_EQ(order.DeliveryDate, "01.02.2027");
        // The export has no column for the street, so the field stays empty.
        EXPECT_TRUE(order.Street.isEmpty());
        // An order line has eight fields separated by tabs, the last being the production article.
        // Article 999 has none, but its tab is still written, so the field positions do not shift.
        EXPECT_EQ(order.OrderLines,
                  (QStringList{QStringLiteral("815\t1001\t41234\t25\tSchild groß\t02.01.2027\t05.01.2027\tA1"),
                               QStringLiteral("815\t1002\t999\t3\tTür\t02.01.2027\t06.01.2027\t")}));
    }
}

TEST_F(OrderDataTest, OrderNumbersMatchAsTheExportWritesThem)
{
    const QStringList csv = Load(WriteExport("a.csv", EncodeExport(SampleExportRows(), ExportEncoding::Utf8)));
    TLudexFADataBase db;
    const struct {
        const char *number;
        QStringList fa;
    } cases[] = {
        {"IN-4711", {"4711"}},      // internal order: "0" and the FA number
        {"815", {"1001", "1002"}},  // blanks around the number
        {"0", {}},                  // "0" itself never matches
        {"900", {"2001"}},          // last field without ";" read to the line end
        {"IN-", {}},
    };
    // Each case compares only the FA numbers, the second field of every order line, to show which
    // rows were picked and in what order.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        TLudexOrderData order;
        order.OrderNumber = QString::fromLatin1(c.number);
        // The result is not checked, because some of the cases are meant to find no lines.
        order.ExtractOrderLines(csv, &db);
        QStringList fa;
        for (const QString &line : order.OrderLines)
            fa << line.section(QLatin1Char('\t'), 1, 1);
        EXPECT_EQ(fa, c.fa);
    }
    TLudexOrderData in;
    in.OrderNumber = QStringLiteral("IN-4711");
    in.ExtractOrderLines(csv, &db);
    // Field 7, counted from 0, is the production article. value(0) gives an empty text if no line
    // was found, so the check fails without reading past the list.
    EXPECT_EQ(in.OrderLines.value(0).section(QLatin1Char('\t'), 7), "A3") << "123 is linked to A3";
    TLudexOrderData last;
    last.OrderNumber = QStringLiteral("900");
    // Without a database the order lines are still built.
    last.ExtractOrderLines(csv, nullptr);
    // The end day is the last field of its row and has no ";" after it. The start day before it is
    // empty and must keep its place, or the date would move to field 5.
    EXPECT_EQ(last.OrderLines.value(0).section(QLatin1Char('\t'), 6, 6), "07.01.2027");
}

TEST_F(OrderDataTest, FieldsByHeader)
{
    // The rows cover a full line, an empty field in the middle and a line that ends after its
    // first field.
    const QStringList csv{QStringLiteral("A;B;C"), QStringLiteral("1;2;3"), QStringLiteral("x;;z"),
                          QStringLiteral("only")};
    EXPECT_EQ(CsvColumnIndex(QStringLiteral("C"), csv), 2);
    EXPECT_EQ(CsvColumnIndex(QStringLiteral("D"), csv), -1) << "a header line 1 lacks";
    // An unknown column, an empty field and a short line all read as empty, so CsvField alone does
    // not show whether a column exists.
    EXPECT_EQ(CsvField(QStringLiteral("D"), csv[1], csv), QString());
    EXPECT_EQ(CsvField(QStringLiteral("C"), csv[1], csv), "3");
    EXPECT_EQ(CsvField(QStringLiteral("B"), csv[2], csv), QString());
    EXPECT_EQ(CsvField(QStringLiteral("C"), csv[3], csv), QString()) << "a short line";
    EXPECT_EQ(CsvField(QStringLiteral("A"), csv[3], csv), "only");
    EXPECT_EQ(FindCsvRow(QStringLiteral("C"), QStringLiteral("z"), csv), "x;;z");
    EXPECT_EQ(FindCsvRow(QStringLiteral("A"), QStringLiteral("A"), csv), "A;B;C") << "line 1 included";
    // CsvField gives an empty text for an unknown column in every line, so a search for an empty
    // value could match the first line. The unknown column must give no row.
    EXPECT_EQ(FindCsvRow(QStringLiteral("D"), QString(), csv), QString());
}

TEST_F(OrderDataTest, ABadExportIsRefusedWithAMessage)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty.csv", QByteArray()},
        {"other.csv", EncodeExport({QStringLiteral("1;2")}, ExportEncoding::Utf8, QStringLiteral("Nummer;Name"))},
        {"comma.csv", QByteArray("Vorgang Nr.,FA Nr.\r\n815,1\r\n")},
    };
    // The three files are an empty one, one with other headers, and one split by commas. The last
    // does contain "Vorgang Nr.", but with ";" as separator its header is a single field, "Vorgang
    // Nr.,FA Nr.", and does not match.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLudexOrderData order;
        order.CsvFile = WriteExport(QString::fromLatin1(c.name), c.bytes);
        // The old line shows that a refused export also empties the caller's list, so no lines of
        // an earlier file can be taken for the new one.
        QStringList lines{QStringLiteral("old")};
        QString error;
        EXPECT_FALSE(order.LoadCsvFile(lines, &error));
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_TRUE(error.contains(QLatin1String(c.name))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("Vorgang Nr."))) << error.toStdString();
    }
    TLudexOrderData missing;
    missing.CsvFile = QDir(ErpCsvDir()).filePath("none.csv");
    QStringList lines;
    QString error;
    EXPECT_FALSE(missing.LoadCsvFile(lines, &error));
    EXPECT_TRUE(error.contains(QLatin1String("none.csv")));
}

TEST_F(OrderDataTest, TheNewestExportWinsWhateverItsName)
{
    EXPECT_TRUE(FindNewestCsvFile(ErpCsvDir()).isEmpty());
    // One time is the base of all offsets, so the order of the files does not depend on how fast
    // the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    WriteExport("b_later.csv", "x", now);
    WriteExport("a_earlier.csv", "x", now.addSecs(-3600));
    // This file is the newest and the last by name, but it is no CSV and must be ignored.
    WriteExport("z_note.txt", "x", now.addSecs(3600));
    EXPECT_EQ(QFileInfo(FindNewestCsvFile(ErpCsvDir())).fileName(), "b_later.csv");
    // Only the time changes here, and the result flips to the other file. With the check before
    // it, this rules out a choice by name in either direction.
    WriteExport("a_earlier.csv", "x", now.addSecs(60));
    EXPECT_EQ(QFileInfo(FindNewestCsvFile(ErpCsvDir())).fileName(), "a_earlier.csv");
}

TEST_F(OrderDataTest, TheOrderFileRoundTripsAndBadNumbersAreRefused)
{
    TLudexOrderData order;
    order.OrderNumber = QStringLiteral("815");
    // The blanks must survive the file, and so must the "=" in the project number below, although
    // "=" also separates key and value there.
    order.CustomerName = QStringLiteral(" Müller GmbH ");
    order.Street = QStringLiteral("Hauptstraße 1");
    order.Place = QStringLiteral("Köln");
    order.CustomerNumber = QStringLiteral("K-77");
    order.ProjectNumber = QStringLiteral("P=9");
    order.DeliveryDate = QStringLiteral("01.02.2027");
    QString error;
    ASSERT_TRUE(order.SaveToFile(&error)) << error.toStdString();
    EXPECT_EQ(order.OrderFileName(), QDir(OrderFileDir()).filePath("815/815.ord"));
    // Exactly one file may be in the order's folder after saving.
    const QStringList leftovers = QDir(OrderFileDir() + "/815").entryList(QDir::Files);
    EXPECT_EQ(leftovers, QStringList{"815.ord"}) << "no temporary file is left";

    TLudexOrderData back;
    back.LoadFromFile(order.OrderFileName());
    // The fields are all strings, so member pointers let one loop compare them. A field added to
    // the file needs an entry here to be covered.
    for (auto field : {&TLudexOrderData::OrderNumber, &TLudexOrderData::CustomerName, &TLudexOrderData::Street,
                       &TLudexOrderData::Place, &TLudexOrderData::CustomerNumber, &TLudexOrderData::ProjectNumber,
                       &TLudexOrderData::DeliveryDate})
        EXPECT_EQ(back.*field, order.*field);

    // A file that does not exist empties the fields read before, unlike a file that is too large,
    // which leaves them alone.
    back.LoadFromFile(QDir(OrderFileDir()).filePath("none/none.ord"));
    EXPECT_TRUE(back.OrderNumber.isEmpty() && back.CustomerName.isEmpty());

    // The number becomes both a folder and a file name, so separators, dots and empty or blank
    // texts are refused. Line breaks and tabs are refused as well.
    for (const char *bad : {"../815", "a/b", "a\\b", "", "  ", "..", ".", " . ", "8\n15", "815\r", "8\t15"}) {
        SCOPED_TRACE(bad);
        // The copy differs from an order that was just saved only in its number, so the number
        // must be the reason for the refusal.
        TLudexOrderData b = order;
        b.OrderNumber = QString::fromLatin1(bad);
        QString message;
        EXPECT_FALSE(b.SaveToFile(&message));
        EXPECT_FALSE(message.isEmpty());
    }
    EXPECT_EQ(QDir(OrderFileDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"815"});
    // Order "." would lead to "./..ord", a file directly in the order folder. Its name starts with
    // a dot, which hides it from the listing above on Unix, so it is looked for by name.
    EXPECT_FALSE(QFileInfo::exists(QDir(OrderFileDir()).filePath("..ord"))) << "\".\" is no folder of its own";
}

// A file of the header's start, then zeros up to size; sparse, so the test
// costs no disk.
QString Oversized(const QString &path, const QByteArray &start, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Resizing adds the zeros without writing them. An empty path reports a failure, so callers
    // check it before they use the file.
    if (!f.open(QIODevice::WriteOnly) || f.write(start) != start.size() || !f.resize(size))
        return QString();
    return path;
}

// Exports and order files beyond their limit are refused before they are
// read, with a message naming the file; nothing changes. At the limit
// they still read.
TEST_F(OrderDataTest, FilesBeyondTheirLimitAreRefusedWithAMessage)
{
    // The header and the row with its 11 fields are valid, so nothing but the size can be the
    // reason for a refusal.
    const QByteArray header = EncodeExport({QStringLiteral("815;1;A;;;;1;1;x;;")}, ExportEncoding::Utf8);
    {
        TLudexOrderData order;
        order.CsvFile = Oversized(QDir(ErpCsvDir()).filePath("riesig.csv"), header, MaxExportBytes + 1);
        ASSERT_FALSE(order.CsvFile.isEmpty());
        QStringList lines{QStringLiteral("alt")};
        QString error;
        EXPECT_FALSE(order.LoadCsvFile(lines, &error));
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(order.CsvFile))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("64 MB"))) << error.toStdString();
    }
    {
        TLudexOrderData order;
        // 4 MB is well below the limit. The zeros after the last line must not make the load fail.
        order.CsvFile = Oversized(QDir(ErpCsvDir()).filePath("gross.csv"), header, 4 * 1024 * 1024);
        QStringList lines;
        QString error;
        EXPECT_TRUE(order.LoadCsvFile(lines, &error)) << error.toStdString();
    }
    TLudexOrderData order;
    order.OrderNumber = QStringLiteral("815");
    order.CustomerName = QStringLiteral("bleibt");
    // The file holds a readable order with other values, so a load that wrongly went ahead would
    // show in the fields checked below.
    const QString ord = Oversized(QDir(OrderFileDir()).filePath("900/900.ord"),
                                  "[Auftrag]\r\nAuftragsnummer=900\r\nKundenname1=neu\r\n", MaxOrderFileBytes + 1);
    ASSERT_FALSE(ord.isEmpty());
    QString error;
    EXPECT_FALSE(order.LoadFromFile(ord, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(ord))) << error.toStdString();
    EXPECT_EQ(order.OrderNumber, "815");
    EXPECT_EQ(order.CustomerName, "bleibt");
    // One byte is cut off, from one above the limit to exactly the limit. The same file now loads,
    // so the limit itself is still allowed.
    ASSERT_TRUE(QFile(ord).resize(MaxOrderFileBytes));
    EXPECT_TRUE(order.LoadFromFile(ord, &error)) << error.toStdString();
    EXPECT_EQ(order.CustomerName, "neu");
}

} // namespace
} // namespace lx::test
