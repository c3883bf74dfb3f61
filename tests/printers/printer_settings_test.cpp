// The job's own printer settings without a print system: the blob, the
// printer block, old device modes, the size limit, the per-user driver
// settings and their checks, the label size.
#include "printers/printer_settings.h"

#include <QFile>
#include <QPrinter>
#include <QSettings>

#include "model/bm_job.h"
#include "output/output_fixture.h"
#include "platform/printer_service.h"

namespace lx::test {
namespace {

// The values are chosen so that a mistake shows: width and length differ, as do the two
// resolutions, the queue has an umlaut, one option value holds a character outside Latin-1, and
// another is empty.
TPrinterSettings Sample()
{
    TPrinterSettings s;
    s.Queue = QStringLiteral("Etiketten-Halle 3 ü");
    s.PageWidth = 10000;
    s.PageLength = 5000;
    s.Orientation = 1;
    s.DpiX = 600;
    s.DpiY = 300;
    s.Options = {{QStringLiteral("print-quality"), QStringLiteral("5")},
                 {QStringLiteral("Darkness"), QStringLiteral("Stufe ✓ 7")},
                 {QStringLiteral("empty"), QString()}};
    return s;
}

TEST(PrinterSettingsBlobTest, RoundTripsEveryFieldAndRefusesDamage)
{
    TPrinterSettings large = Sample();
    large.PageLength = 400000; // 4 m: beyond 16 bits, kept
    large.Options.clear();
    // The default-constructed settings are the third case, so a blob with an empty queue and no
    // options also has to come back as it went in.
    for (const TPrinterSettings &s : {Sample(), large, TPrinterSettings()}) {
        const std::optional<TPrinterSettings> back = DecodePrinterSettings(EncodePrinterSettings(s));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, s);
    }
    const QByteArray good = EncodePrinterSettings(Sample());
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';
    QByteArray wrongVersion = good;
    wrongVersion[4] = 9;
    QByteArray longField = good;
    longField[8] = char(0x7F); // the queue's length runs past the end
    QByteArray badOrientation = good;
    // A field is a two-byte number, a four-byte length with the low byte first, and then its
    // content. Looking for field 3 with length 1 finds the orientation, whose value follows six
    // bytes on. The length 6 is given because the literal contains zero bytes, at which the array
    // would otherwise end.
    const qsizetype o = good.indexOf(QByteArray("\x03\x00\x01\x00\x00\x00", 6));
    ASSERT_GT(o, 0);
    badOrientation[o + 6] = 7;
    // Damage of any of these kinds gives no settings at all instead of the fields read so far. The
    // list covers empty input, a blob cut within its first bytes, one that lacks its last byte,
    // and single bytes changed to wrong values.
    for (const QByteArray &bad : {QByteArray(), good.left(5), good.left(good.size() - 1), wrongMagic, wrongVersion,
                                  longField, badOrientation})
        EXPECT_FALSE(DecodePrinterSettings(bad).has_value());
    // A field of a later version is passed over.
    QByteArray later = good;
    // Field number 0x63 with length 2 and the content "zz". The reader can step over it because
    // the length tells where the next field would begin.
    later.append(QByteArray("\x63\x00\x02\x00\x00\x00zz", 8));
    EXPECT_EQ(DecodePrinterSettings(later), Sample());
}

TEST(PrinterSettingsBlobTest, TheBlockNamesTheDeviceAndLeavesOldDeviceModesAlone)
{
    QByteArray choice(PrinterChoiceSize, '\0');
    TPrinterSettings s = Sample();
    // The block holds the name twice: cut to 32 characters in the place of the device name, and in
    // full within the settings, so the long queue name still comes back complete.
    s.Queue = QStringLiteral("A-very-long-queue-name-of-more-than-32-characters");
    ASSERT_TRUE(StorePrinterSettings(choice, s));
    EXPECT_EQ(choice.size(), PrinterChoiceSize);
    EXPECT_EQ(PrinterChoiceDeviceName(choice), s.Queue.left(32));
    EXPECT_EQ(PrinterSettingsFromChoice(choice), s);

    // A Windows device mode: its device name is read, nothing else is taken.
    QByteArray old(PrinterChoiceSize, '\0');
    const QString name = QStringLiteral("HP LaserJet 4");
    // The device name is UTF-16 with the low byte first. The name is plain ASCII, so the zero high
    // bytes already in the block are correct.
    for (int i = 0; i < name.size(); ++i)
        old[2 * i] = char(name.at(i).unicode());
    // In a Windows DEVMODEW the structure's own size stands at offset 68 and the size of the
    // driver data at 70. The driver data follows the structure, which is why the loop below writes
    // from 220 on.
    old[68] = char(220);
    old[70] = char(0x40); // 64 bytes of driver data
    for (int i = 0; i < 64; ++i)
        old[220 + i] = char(i * 7);
    EXPECT_EQ(PrinterChoiceDeviceName(old), name);
    EXPECT_FALSE(PrinterSettingsFromChoice(old).has_value());
    EXPECT_FALSE(PrinterSettingsFromChoice(QByteArray(PrinterChoiceSize, '\0')).has_value());
}

TEST(PrinterSettingsBlobTest, ABlobLargerThanTheSlotIsRefusedAndTheBlockStays)
{
    TPrinterSettings s = Sample();
    for (int i = 0; i < 2000; ++i)
        s.Options.append({QStringLiteral("option-%1").arg(i), QString(20, QLatin1Char('x'))});
    // Makes sure the test has the case it is about: if the slot grew past this blob, the refusal
    // below would no longer be tested.
    ASSERT_GT(EncodePrinterSettings(s).size(), PrinterSettingsSlotSize);
    QByteArray choice(PrinterChoiceSize, '\0');
    ASSERT_TRUE(StorePrinterSettings(choice, Sample()));
    const QByteArray before = choice;
    // The size has to be checked before the block is written, since the earlier settings must
    // survive a refusal byte for byte.
    EXPECT_FALSE(StorePrinterSettings(choice, s));
    EXPECT_EQ(choice, before);
}

// A print system of two queues whose options the test sets.
class FakeQueues : public PrinterService {
public:
    // The same options are given for whichever queue is asked. The model, by contrast, is known
    // just for "Etiketten" and empty for the others.
    QList<std::pair<QString, QString>> options;
    QString model = QStringLiteral("cab SQUIX 4/300");
    QStringList PrinterNames() const override
    {
        return {QStringLiteral("Etiketten"), QStringLiteral("Buero"), QString::fromLatin1(PdfPrinterName)};
    }
    QString DefaultPrinterName() const override { return QStringLiteral("Etiketten"); }
    QString MakeAndModel(const QString &name) const override { return name == QLatin1String("Etiketten") ? model : QString(); }
    QList<std::pair<QString, QString>> QueueOptions(const QString &) const override { return options; }
};

class PrinterSettingsTest : public OutputFixture {
protected:
    FakeQueues queues;
    PrinterService *previous = nullptr;

    void SetUp() override
    {
        OutputFixture::SetUp();
        QDir().mkpath(root.filePath(QStringLiteral("config")));
        // The fake replaces the print system for the whole process, and the call returns the
        // service that was there before, which TearDown needs.
        previous = SetPrinterService(&queues);
    }
    void TearDown() override
    {
        // The former service goes back first, while the fake still exists and before the base
        // fixture is taken down, so nothing can reach the fake after the test.
        SetPrinterService(previous);
        OutputFixture::TearDown();
    }
};

TEST_F(PrinterSettingsTest, CaptureTakesTheQueueOptionsButNotItsDescription)
{
    // The first two entries describe the queue and its device and are no settings, so they are
    // left out. The other two keep their order.
    queues.options = {{QStringLiteral("printer-make-and-model"), QStringLiteral("x")},
                      {QStringLiteral("device-uri"), QStringLiteral("file:/dev/null")},
                      {QStringLiteral("Darkness"), QStringLiteral("12")},
                      {QStringLiteral("media"), QStringLiteral("Custom.100x50mm")}};
    QByteArray choice(PrinterChoiceSize, '\0');
    // The old entry shows that a successful capture replaces the list, here with an empty one. The
    // printer that is not found below leaves the list as it was.
    QStringList driver{QStringLiteral("old")};
    ASSERT_EQ(CapturePrinterSettings(QStringLiteral("Etiketten"), choice, driver), CaptureResult::Done);
    const std::optional<TPrinterSettings> s = PrinterSettingsFromChoice(choice);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->Queue, QStringLiteral("Etiketten"));
    const QList<std::pair<QString, QString>> expected = {{QStringLiteral("Darkness"), QStringLiteral("12")},
                                                         {QStringLiteral("media"), QStringLiteral("Custom.100x50mm")}};
    EXPECT_EQ(s->Options, expected);
    EXPECT_GT(s->PageWidth, 0);
    EXPECT_TRUE(driver.isEmpty()); // no cab settings stored for it

    // A printer that is not there: block zeroed, list kept.
    driver = {QStringLiteral("kept")};
    EXPECT_EQ(CapturePrinterSettings(QStringLiteral("weg"), choice, driver), CaptureResult::NoPrinter);
    EXPECT_EQ(choice, QByteArray(PrinterChoiceSize, '\0'));
    EXPECT_EQ(driver, QStringList{QStringLiteral("kept")});
}

TEST_F(PrinterSettingsTest, AnOversizeCaptureIsRefusedWithAMessage)
{
    // With 2500 options the settings outgrow the slot. Unlike a missing printer, which zeroes the
    // block, this refusal leaves both the block and the driver list unchanged and shows one
    // message.
    for (int i = 0; i < 2500; ++i)
        queues.options.append({QStringLiteral("opt%1").arg(i), QString(20, QLatin1Char('v'))});
    QByteArray choice(PrinterChoiceSize, '\0');
    TPrinterSettings before = Sample();
    before.Queue = QStringLiteral("Etiketten");
    ASSERT_TRUE(StorePrinterSettings(choice, before));
    const QByteArray kept = choice;
    QStringList driver{QStringLiteral("KEY#Stocks\\StockItem000#")};
    EXPECT_EQ(CapturePrinterSettings(QStringLiteral("Etiketten"), choice, driver), CaptureResult::TooLarge);
    EXPECT_EQ(choice, kept);
    EXPECT_EQ(driver, QStringList{QStringLiteral("KEY#Stocks\\StockItem000#")});
    ASSERT_EQ(notifier.boxes().size(), 1u);
    EXPECT_TRUE(notifier.boxes()[0].text.contains(QLatin1String("97100")));
}

TEST_F(PrinterSettingsTest, LabelSizeIsAppliedOnlyWithSetPaperSizeAndTurnedForKinds3And5)
{
    struct Case {
        bool setPaperSize;
        std::uint8_t kind;
        std::int32_t width, length, expectWidth, expectLength;
    };
    // Kinds 3 and 5 swap the sides, so 10000 by 5000 becomes 5000 by 10000, while 4 does not. In
    // the first case the option is off, and the page keeps the 21000 by 29700 it is given below.
    const Case cases[] = {
        {false, 0, 10000, 5000, 21000, 29700},
        {true, 0, 10000, 5000, 10000, 5000},
        {true, 3, 10000, 5000, 5000, 10000},
        {true, 5, 10000, 5000, 5000, 10000},
        {true, 4, 10000, 5000, 10000, 5000},
        {true, 0, 10000, 400000, 10000, 400000}, // longer than 327.67 mm: kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.setPaperSize << " kind " << int(c.kind) << " " << c.length);
        options->SetPaperSize = c.setPaperSize;
        TPrinterSettings s;
        s.Queue = QStringLiteral("Buero");
        s.PageWidth = 21000;
        s.PageLength = 29700;
        ApplyJobPrinterSettings(s.Queue, s, c.width, c.kind, {}, c.length);
        EXPECT_EQ(s.PageWidth, c.expectWidth);
        EXPECT_EQ(s.PageLength, c.expectLength);
        QByteArray choice(PrinterChoiceSize, '\0');
        // Sends the size through the block as well, since a length beyond 16 bits could also be
        // lost in storing and not just in applying.
        ASSERT_TRUE(StorePrinterSettings(choice, s));
        EXPECT_EQ(PrinterSettingsFromChoice(choice)->PageLength, c.expectLength);
    }
}

TEST_F(PrinterSettingsTest, SelectJobPrinterLeavesAnOldDeviceModeUntouched)
{
    // The option is switched on so that a label size would be applied if the block could be read
    // as settings. The old block must still be left alone.
    options->SetPaperSize = true;
    CurrentJob->PrinterName = QStringLiteral("Buero");
    QByteArray old(PrinterChoiceSize, '\0');
    old[0] = 'H';
    old[68] = char(220);
    old[70] = 16;
    for (int i = 0; i < 16; ++i)
        old[220 + i] = char(0xA0 + i);
    CurrentJob->PrinterChoice = old;
    QPrinter printer;
    // Starts as true, so the false expected below must have been written by the call. The printer
    // itself is found, hence the true result and check value 0; just its settings were not
    // applied.
    bool applied = true;
    EXPECT_TRUE(SelectJobPrinter(printer, true, {}, {}, &applied));
    EXPECT_FALSE(applied);
    EXPECT_EQ(CurrentJob->PrinterChoice, old);
    EXPECT_EQ(PrinterCheckResult(), 0);

    CurrentJob->PrinterName = QStringLiteral("weg");
    EXPECT_FALSE(SelectJobPrinter(printer, true));
    EXPECT_EQ(PrinterCheckResult(), 1);
    ASSERT_EQ(notifier.boxes().size(), 1u);
    EXPECT_TRUE(notifier.boxes()[0].text.contains(QLatin1String("97000")));
}

TEST_F(PrinterSettingsTest, DriverSettingsStayInThePrintersGroupAndUnsafeNamesAreSkipped)
{
    struct Case {
        const char *subkey;
        bool safe;
    };
    // A subkey is a row of names joined by backslashes. Refused are an empty name anywhere, which
    // covers a leading or trailing backslash, the names "." and "..", and the characters slash,
    // colon and closing bracket. Blanks within a name are accepted.
    const Case subkeys[] = {
        {"Stocks\\StockItem000", true}, {"Options\\Media\\Roll 2", true}, {"..\\x", false},
        {"Options\\..\\..\\evil", false}, {"\\Stocks", false}, {"C:\\Windows", false}, {"a/b", false},
        {"Stocks\\", false}, {"", false}, {"a\\.\\b", false}, {"x]y", false},
    };
    for (const Case &c : subkeys)
        EXPECT_EQ(IsSafeDriverSubkey(QString::fromUtf8(c.subkey)), c.safe) << c.subkey;
    EXPECT_TRUE(IsSafeDriverValueName(QStringLiteral("PaperWidth")));
    for (const char *bad : {"", "..", "a\\b", "a/b", "k=v", " lead"})
        EXPECT_FALSE(IsSafeDriverValueName(QString::fromUtf8(bad))) << bad;

    // Blanks, slashes and backslashes are taken out of both parts, so the one slash left separates
    // model and queue. Other signs such as brackets and plus stay.
    EXPECT_EQ(CabKeyName(QStringLiteral("cab SQUIX 4/300"), QStringLiteral("Halle\\1 (links)+2")),
              QStringLiteral("cabSQUIX4300/Halle1(links)+2"));

    const QString group = CabKeyName(queues.model, QStringLiteral("Etiketten"));
    // A KEY# line opens a subkey, and the values after it belong there until the next KEY# line.
    // The number that is none and the value name with a slash are dropped singly. The refused KEY#
    // takes its value "Escaped" with it, which must not end up under the subkey before it.
    const QStringList lines = {
        QStringLiteral("KEY#Stocks\\StockItem000#"), QStringLiteral("INT#PaperWidth#5"), QStringLiteral("INT#PaperLength#6"),
        QStringLiteral("STR#Name#Rolle"), QStringLiteral("INT#Bad#notanumber"), QStringLiteral("STR#a/b#x"),
        QStringLiteral("KEY#..\\..\\Evil#"), QStringLiteral("STR#Escaped#1"),
        QStringLiteral("KEY#Options\\Cut\\Mode#"), QStringLiteral("INT#Every#3"),
    };
    // The label size passed here wins over the sizes in the list and is stored tenfold: width 5
    // becomes 100000 and length 6 becomes 50000. Other numbers, such as Every with 3, stay as they
    // are.
    WriteCabSettings(group, lines, 10000, 5000);
    QSettings s(PrinterSettingsFile(), QSettings::IniFormat);
    const QStringList keys = s.allKeys();
    const QStringList expected = {group + QStringLiteral("/Options/Cut/Mode/Every"),
                                  group + QStringLiteral("/Stocks/StockItem000/Name"),
                                  group + QStringLiteral("/Stocks/StockItem000/PaperLength"),
                                  group + QStringLiteral("/Stocks/StockItem000/PaperWidth")};
    // The keys are sorted before the comparison because the test is about which keys exist and not
    // about the order in which QSettings lists them.
    QStringList sorted = keys;
    sorted.sort();
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(s.value(group + QStringLiteral("/Stocks/StockItem000/PaperWidth")).toString(), QStringLiteral("100000"));
    EXPECT_EQ(s.value(group + QStringLiteral("/Stocks/StockItem000/PaperLength")).toString(), QStringLiteral("50000"));

    // Read back as the job keeps them; with the option on, a capture takes them.
    const QStringList back = ReadCabSettings(group);
    // Here the order does count. It is not the one written: Stocks comes before Options, and
    // within Stocks the values now run Name, PaperLength, PaperWidth.
    EXPECT_EQ(back, (QStringList{QStringLiteral("KEY#Stocks\\StockItem000#"), QStringLiteral("STR#Name#Rolle"),
                                 QStringLiteral("INT#PaperLength#50000"), QStringLiteral("INT#PaperWidth#100000"),
                                 QStringLiteral("KEY#Options\\Cut\\Mode#"), QStringLiteral("INT#Every#3")}));
    options->UseCABDriverGen2 = true;
    QByteArray choice(PrinterChoiceSize, '\0');
    QStringList driver;
    ASSERT_EQ(CapturePrinterSettings(QStringLiteral("Etiketten"), choice, driver), CaptureResult::Done);
    EXPECT_EQ(driver, back);

    // A list without any KEY# line writes nothing.
    const QString other = CabKeyName(queues.model, QStringLiteral("Buero"));
    // Without a KEY# line there is no subkey to put the values under, so even the well-formed
    // PaperWidth is dropped and the group stays empty.
    WriteCabSettings(other, {QStringLiteral("STR#Name#x"), QStringLiteral("INT#PaperWidth#1")}, 10000, 5000);
    QSettings again(PrinterSettingsFile(), QSettings::IniFormat);
    again.beginGroup(CabKeyName(queues.model, QStringLiteral("Buero")));
    EXPECT_TRUE(again.allKeys().isEmpty());
}

TEST_F(PrinterSettingsTest, LSOfficeQueuesKeepTheirSettingsPerUser)
{
    // The entry is in small letters and the queue is not, so the list is matched without regard to
    // case.
    options->LSOfficePrinters = {QStringLiteral("etiketten")};
    EXPECT_TRUE(IsLSOfficePrinter(QStringLiteral("Etiketten")));
    EXPECT_FALSE(IsLSOfficePrinter(QStringLiteral("Buero")));
    options->SetPaperSize = true;
    TPrinterSettings s;
    s.Queue = QStringLiteral("Etiketten");
    // For a queue on that list the call also keeps the settings for the user, so the capture below
    // can return this label size.
    ApplyJobPrinterSettings(s.Queue, s, 10000, 0, {}, 5000);
    // The next capture takes the per-user settings, not the queue's.
    queues.options = {{QStringLiteral("Darkness"), QStringLiteral("1")}};
    QByteArray choice(PrinterChoiceSize, '\0');
    QStringList driver;
    ASSERT_EQ(CapturePrinterSettings(QStringLiteral("Etiketten"), choice, driver), CaptureResult::Done);
    const std::optional<TPrinterSettings> captured = PrinterSettingsFromChoice(choice);
    ASSERT_TRUE(captured.has_value());
    EXPECT_EQ(captured->PageWidth, 10000);
    EXPECT_EQ(captured->PageLength, 5000);
    // The queue now offers Darkness, but the kept settings had no options. An empty list therefore
    // shows that the capture did not mix the two sources.
    EXPECT_TRUE(captured->Options.isEmpty());
}

} // namespace
} // namespace lx::test
