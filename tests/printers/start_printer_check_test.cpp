// The start's printer check asks the print system's library on a thread of
// its own: its answer must be the one Qt's printer list gives.
#include "platform/early_printer_check.h"

#include <cups/cups.h>

#include <thread>

#include "platform/printer_service.h"
#include "support/private_cupsd.h"

namespace lx::test {
namespace {

const QString kPdf = QString::fromLatin1(PdfPrinterName);

// What the start asked before: Qt's printer list, through the system service.
TPrinterList ThroughQtsPrinterList()
{
    SystemPrinterService system;
    return {system.PrinterNames(), system.DefaultPrinterName()};
}

// Asked on a thread of its own, as the start asks.
TPrinterList AskedOnAThread()
{
    TPrinterList answer;
    std::thread([&answer] { answer = AskSystemPrinters(); }).join();
    return answer;
}

class OnePrinterOnly : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QStringLiteral("only")}; }
    QString DefaultPrinterName() const override { return QStringLiteral("only"); }
};

class EarlyPrinterCheckTest : public PrivateCupsdTest {
protected:
    void AddQueue(const QString &name)
    {
        QString error;
        ASSERT_FALSE(cupsd.AddRawQueue(name, &error).isEmpty()) << error.toStdString();
    }
};

// Whatever print system this machine has (often none running).
TEST(EarlyPrinterCheck, AnswersAsQtsPrinterListOnThisMachine)
{
    const TPrinterList early = AskedOnAThread();
    EXPECT_EQ(early, ThroughQtsPrinterList());
    ASSERT_FALSE(early.Names.isEmpty());
    EXPECT_EQ(early.Names.last(), kPdf);
    EXPECT_TRUE(early.Names.contains(early.Default));
}

TEST_F(EarlyPrinterCheckTest, AnswersAsQtsPrinterListWhateverTheQueues)
{
    {
        SCOPED_TRACE("one queue");
        const TPrinterList early = AskedOnAThread();
        EXPECT_EQ(early, ThroughQtsPrinterList());
        EXPECT_EQ(early.Names, (QStringList{QStringLiteral("labels"), kPdf}));
    }
    {
        SCOPED_TRACE("a second queue, the default");
        AddQueue(QStringLiteral("office"));
        ASSERT_TRUE(cupsd.Lpadmin({QStringLiteral("-d"), QStringLiteral("office")}));
        const TPrinterList early = AskedOnAThread();
        EXPECT_EQ(early, ThroughQtsPrinterList());
        EXPECT_EQ(early, (TPrinterList{{QStringLiteral("labels"), QStringLiteral("office"), kPdf}, QStringLiteral("office")}));
    }
    {
        SCOPED_TRACE("no print server answers");
        const QByteArray server = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", QByteArrayLiteral("127.0.0.1:9")); // the discard port: nobody answers
        cupsSetServer("127.0.0.1:9");
        const TPrinterList early = AskedOnAThread();
        const TPrinterList qt = ThroughQtsPrinterList();
        qputenv("CUPS_SERVER", server);
        cupsSetServer(server.constData());
        EXPECT_EQ(early, qt);
        EXPECT_EQ(early, (TPrinterList{{kPdf}, kPdf}));
    }
}

TEST_F(EarlyPrinterCheckTest, TheStartTakesTheEarlyAnswerOnceUnlessAnotherServiceIsInstalled)
{
    AddQueue(QStringLiteral("office"));
    const TPrinterList both{{QStringLiteral("labels"), QStringLiteral("office"), kPdf}, kPdf};
    {
        EarlyPrinterCheck early;
        ASSERT_EQ(early.Wait(), both);
        // A queue gone after the check: the start sees the check's answer,
        // a later question the print system's.
        ASSERT_TRUE(cupsd.RemoveQueue(QStringLiteral("office")));
        EXPECT_EQ(StartPrinterList(), both);
        EXPECT_EQ(StartPrinterList(), (TPrinterList{{QStringLiteral("labels"), kPdf}, kPdf}));
    }
    {
        EarlyPrinterCheck early;
        OnePrinterOnly only;
        PrinterService *previous = SetPrinterService(&only);
        const TPrinterList started = StartPrinterList();
        SetPrinterService(previous);
        EXPECT_EQ(started, (TPrinterList{{QStringLiteral("only")}, QStringLiteral("only")}));
    }
    // No check running: the service is asked.
    EXPECT_EQ(StartPrinterList(), (TPrinterList{{QStringLiteral("labels"), kPdf}, kPdf}));
}

} // namespace
} // namespace lx::test
