#include "printers/raw_print.h"

#include <QByteArray>
#include <QFile>

#include <cups/cups.h>

#include <memory>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/control_lines.h"
#include "platform/cups_library.h"
#include "platform/early_printer_check.h"
#include "platform/printer_service.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "support/private_cupsd.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

class RawPrint : public PrivateCupsdTest {
protected:
    void SetUp() override
    {
        PrivateCupsdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LanguagePropertyDialog().SetShowTextIds(true);
        CurrentJob = std::make_unique<TBMJob>();
        CurrentJob->PrinterName = QStringLiteral("labels");
        ResetOutputServices();
    }
    void TearDown() override
    {
        ResetOutputServices();
        CurrentJob.reset();
        LanguagePropertyDialog().SetShowTextIds(false);
        PrivateCupsdTest::TearDown();
    }

    // What the queue's file holds once the scheduler has handled every job.
    QByteArray Arrived(const QString &file)
    {
        EXPECT_TRUE(cupsd.WaitUntilIdle());
        return PrivateCupsd::ReadOutput(file);
    }

    // A queue of its own for one case.
    QString Queue(const QString &name)
    {
        QString error;
        const QString file = cupsd.AddRawQueue(name, &error);
        EXPECT_FALSE(file.isEmpty()) << error.toStdString();
        return file;
    }

    int Boxes(int textNumber) const
    {
        int n = 0;
        for (const MessageBoxRequest &r : notifier.boxes())
            if (r.text.startsWith(QStringLiteral("(%1)").arg(textNumber)))
                ++n;
        return n;
    }

    ScriptedNotifier notifier;
};

TEST(RawPrinterSinkTest, LSOfficePrintersAreTheOptionsList)
{
    TProgramOption options;
    options.LSOfficePrinters = {QStringLiteral("LABELS")};
    ProgramOptions = &options;
    TCupsRawPrinterSink sink;
    EXPECT_TRUE(sink.IsLSOfficePrinter(QStringLiteral("labels")));
    EXPECT_FALSE(sink.IsLSOfficePrinter(QStringLiteral("office")));
    EXPECT_FALSE(sink.IsLSOfficePrinter(QString()));
    ProgramOptions = nullptr;
    EXPECT_FALSE(sink.IsLSOfficePrinter(QStringLiteral("labels")));
}

TEST_F(RawPrint, EveryByteValueArrivesUnchangedAndTheBufferStays)
{
    TSpooler spooler;
    QByteArray expected;
    for (int i = 0; i < 256; ++i) {
        spooler.AddByte(std::uint8_t(i));
        expected.append(char(i));
    }
    // Text goes in as single bytes, above 127 too.
    spooler.AddString(QByteArray("\xe4\xf6\xfc\r\n"));
    expected.append("\xe4\xf6\xfc\r\n");

    ASSERT_TRUE(spooler.PrintRaw()) << LastRawPrintError().toStdString();
    EXPECT_EQ(Arrived(labelsFile), expected);
    EXPECT_EQ(spooler.Buffer(), expected);
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("labels")), 1);
}

TEST_F(RawPrint, LinesArriveFramedOrAsTheyStandWithoutSeparators)
{
    struct Case {
        const char *queue;
        QList<QByteArray> lines;
        bool frame;
        QByteArray expected;
    };
    const Case cases[] = {
        // SOH and ETB inside a line are not escaped.
        {"framed",
         {QByteArray("FCDD--r1"), QByteArray("a\x01" "b\x17" "c", 5), QByteArray(), QByteArray("\xff\x80", 2)},
         true,
         QByteArray(1, '\x01') + "FCDD--r1" + QByteArray(1, '\x17') + QByteArray(1, '\x01')
             + QByteArray("a\x01" "b\x17" "c", 5) + QByteArray(1, '\x17') + QByteArray(1, '\x01')
             + QByteArray(1, '\x17') + QByteArray(1, '\x01') + QByteArray("\xff\x80", 2) + QByteArray(1, '\x17')},
        {"plain", {QByteArray("one"), QByteArray("two")}, false, QByteArray("onetwo")},
        {"nolines", {}, true, QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.queue);
        const QString file = Queue(QString::fromLatin1(c.queue));
        ASSERT_TRUE(SendLinesToPrinterRaw(QString::fromLatin1(c.queue), c.lines, QStringLiteral("Dokument"), c.frame))
            << LastRawPrintError().toStdString();
        EXPECT_EQ(Arrived(file), c.expected);
        EXPECT_EQ(cupsd.CompletedJobs(QString::fromLatin1(c.queue)), c.expected.isEmpty() ? 0 : 1);
    }
    EXPECT_EQ(notifier.count(), 0u);
}

// CUPS refuses a document without data ("No file in print request"), so
// an empty buffer is a success that sends no job; the queue is still checked.
TEST_F(RawPrint, AnEmptyBufferSendsNothingAndSucceeds)
{
    TSpooler spooler;
    ASSERT_TRUE(spooler.PrintRaw(QStringLiteral("labels"))) << LastRawPrintError().toStdString();
    EXPECT_TRUE(Arrived(labelsFile).isEmpty());
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("labels")), 0);
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_FALSE(spooler.PrintRaw(QStringLiteral("no-such-queue")));
    EXPECT_EQ(Boxes(98250), 1);
}

TEST_F(RawPrint, AMissingQueueOrThePdfPrinterGivesTheMessageAndFalse)
{
    TSpooler spooler;
    spooler.AddString("data");
    EXPECT_FALSE(spooler.PrintRaw(QStringLiteral("no-such-queue")));
    EXPECT_EQ(Boxes(98250), 1);
    EXPECT_EQ(spooler.Buffer(), QByteArray("data"));

    EXPECT_FALSE(SendLinesToPrinterRaw(QStringLiteral("no-such-queue"), {"x"}, QStringLiteral("d"), true));
    EXPECT_EQ(Boxes(98250), 2);
    // A job without a printer does not reach the default queue.
    ASSERT_EQ(cupsd.Lpadmin({"-d", "labels"}), true);
    EXPECT_FALSE(spooler.PrintRaw(QString()));
    EXPECT_EQ(Boxes(98250), 3);

    // A queue removed after the job chose it.
    ASSERT_TRUE(cupsd.RemoveQueue(QStringLiteral("labels")));
    EXPECT_FALSE(spooler.PrintRaw());
    EXPECT_EQ(Boxes(98250), 4);

    EXPECT_FALSE(spooler.PrintRaw(QString::fromLatin1(PdfPrinterName)));
    EXPECT_FALSE(SendLinesToPrinterRaw(QString::fromLatin1(PdfPrinterName), {"x"}, QStringLiteral("d"), false));
    EXPECT_EQ(Boxes(98251), 2);
    EXPECT_EQ(Boxes(98250), 4);
    EXPECT_TRUE(Arrived(labelsFile).isEmpty());
}

// A print server that refuses the connection is named as unreachable, at
// its address; it is not reported as a missing printer.
TEST_F(RawPrint, AnUnreachablePrintServerIsNamedAsSuch)
{
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QByteArrayLiteral("127.0.0.1:9")); // the discard port: nobody answers
    cupsSetServer("127.0.0.1:9");
    TSpooler spooler;
    spooler.AddString("data");
    const bool printed = spooler.PrintRaw(QStringLiteral("Etiketten"));
    qputenv("CUPS_SERVER", server);
    cupsSetServer(server.constData());
    EXPECT_FALSE(printed);
    EXPECT_EQ(Boxes(98250), 0);
    EXPECT_EQ(Boxes(98259), 1);
    ASSERT_GT(notifier.count(), 0u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("127.0.0.1:9"))) << notifier.last().text.toStdString();
    EXPECT_FALSE(LastRawPrintError().contains(QStringLiteral("does not exist")));
    // The server back: a missing queue is a missing printer again.
    EXPECT_FALSE(spooler.PrintRaw(QStringLiteral("Etiketten")));
    EXPECT_EQ(Boxes(98250), 1);
}

// Without the print system's library nothing can reach a queue: the user
// is told which library is missing, not that the printer is; the queues'
// own settings are unknown and the system lists only the PDF printer.
TEST_F(RawPrint, AMissingPrintSystemLibraryIsNamedAsSuch)
{
    ASSERT_FALSE(CurrentPrinterService().QueueOptions(QStringLiteral("labels")).isEmpty());
    const CupsLibrary missing;
    const CupsLibrary *previous = SetCupsLibrary(&missing);
    TSpooler spooler;
    spooler.AddString("data");
    const bool printed = spooler.PrintRaw(QStringLiteral("labels"));
    const bool sent = SendLinesToPrinterRaw(QStringLiteral("labels"), {"x"}, QStringLiteral("d"), false);
    const auto options = CurrentPrinterService().QueueOptions(QStringLiteral("labels"));
    const TPrinterList system = AskSystemPrinters();
    SetCupsLibrary(previous);
    EXPECT_FALSE(printed);
    EXPECT_FALSE(sent);
    EXPECT_EQ(Boxes(98250), 0);
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_TRUE(notifier.last().text.contains(QLatin1String("libcups"))) << notifier.last().text.toStdString();
    EXPECT_TRUE(options.isEmpty());
    const QString pdf = QString::fromLatin1(PdfPrinterName);
    EXPECT_EQ(system, (TPrinterList{{pdf}, pdf}));
    // With the language files read, the message is in the user's language.
    LanguagePropertyDialog().SetShowTextIds(false);
    UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    SetCupsLibrary(&missing);
    EXPECT_FALSE(SendLinesToPrinterRaw(QStringLiteral("labels"), {"x"}, QStringLiteral("d"), false));
    SetCupsLibrary(previous);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Drucksystems (libcups.so.2)")))
        << notifier.last().text.toStdString();
    // The library back: the queue takes documents again.
    EXPECT_TRUE(SendLinesToPrinterRaw(QStringLiteral("labels"), {"x"}, QStringLiteral("d"), false));
    EXPECT_EQ(Arrived(labelsFile), QByteArray("x"));
}

TEST_F(RawPrint, ControlLinesReachAnLSOfficeQueueThroughTheInstalledSink)
{
    TCupsRawPrinterSink &sink = InstallRawPrinterOutput();
    sink.LSOfficePrinterTest = [](const QString &name) { return name == QLatin1String("labels"); };
    EXPECT_TRUE(ExecutePrinterControlLine(QStringLiteral(":%cutlabel")));
    EXPECT_EQ(Arrived(labelsFile), QByteArray("\x01" "FCDD--r1-------\x17"));
    // Two documents, the cut first; the queue's file holds the last job.
    EXPECT_TRUE(ExecutePrinterControlLine(QStringLiteral(":%formfeed cutlabel")));
    EXPECT_EQ(Arrived(labelsFile), QByteArray("\x01" "FCCL--r0003000-\x17"
                                              "\x01" "FE----r--------\x17"));
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("labels")), 3);

    // Gone: the message, false, and the second document is not tried.
    ASSERT_TRUE(cupsd.RemoveQueue(QStringLiteral("labels")));
    sink.LSOfficePrinterTest = [](const QString &) { return true; };
    EXPECT_FALSE(ExecutePrinterControlLine(QStringLiteral(":%cutlabel formfeed")));
    EXPECT_EQ(Boxes(98250), 1);
    sink.LSOfficePrinterTest = nullptr;
}

} // namespace
} // namespace lx::test
