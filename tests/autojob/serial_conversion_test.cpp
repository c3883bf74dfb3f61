// The serial job conversion over a socat pseudo-terminal pair: label data
// sent in pieces is one reception and one output, a bad line prints
// nothing, and the printer records and downloads reach the far end whole.
#include "autojob/serial_conversion.h"

#include <QFile>

#include <memory>

#include "autojob/auto_job_process.h"
#include "editor_test_job.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "autojob/pty_pair.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"

namespace lx::test {
namespace {

// Runs the conversion on end a of the pair while the tests write to or read from end b. Output
// ends in a recording function instead of a printer, so a test can count the outputs and see the
// job as it was at that moment.
class SerialConversionTest : public PtyPair {
protected:
    TLanguagePropertyDialog language;
    std::unique_ptr<TProgramOption> options;
    TAutoJobProcess process;
    int outputs = 0;
    std::vector<std::int32_t> plateWidthAtOutput;
    QStringList messages;

    void SetUp() override
    {
        PtyPair::SetUp();
        // A skip or failed ASSERT in the base SetUp only returns from that function, so it has to
        // be asked for here. TearDown runs even then and must cope with a fixture that was never
        // filled.
        if (IsSkipped() || HasFatalFailure())
            return;
        UseProgramLanguage(language, GermanLanguage);
        // The plate starts 10000 wide, so a test can tell a converted label from an untouched job.
        NewEditor(10000, 10000);
        options = std::make_unique<TProgramOption>();
        // Switched on so that the output function can see it off during the output, and the test
        // can see it on again afterwards.
        options->SaveJobOnPrinting = true;
        ProgramOptions = options.get();
        // The recording output path: what the job is when it is output,
        // and that saving is off meanwhile.
        process.Services.Output = [this] {
            ++outputs;
            // Noted during the call, as the job may look different once the test gets to compare
            // it.
            plateWidthAtOutput.push_back(CurrentJob->Plate().Width);
            EXPECT_FALSE(ProgramOptions->SaveJobOnPrinting);
            return OutputResult::Done;
        };
    }
    void TearDown() override
    {
        // ProgramOptions points into options, which goes away with the fixture, so it is cleared
        // first.
        ProgramOptions = nullptr;
        ResetEditor();
        PtyPair::TearDown();
    }
    // The output takes the way through OutputWithoutSaving, which ends in the recording function
    // set in SetUp. The callbacks refer to the fixture, so c must not outlive it.
    void Wire(TSerialConversion &c)
    {
        c.Output = [this] { return process.OutputWithoutSaving(); };
        c.Message = [this](const QString &m) { messages << m; };
    }
};

TEST_F(SerialConversionTest, DataInTwoPiecesIsOneReceptionAndOneOutput)
{
    TSerialConversion c(language);
    Wire(c);
    std::vector<QStringList> receptions;
    c.LinesReceived = [&](const QStringList &lines) { receptions.push_back(lines); };
    QString error;
    ASSERT_TRUE(c.Open(a, Settings(), &error)) << error.toStdString();
    std::thread sender = Sender(b,
                                {"mm\r\nJ\r\nSl1;0.0,0.0,18.0,21.0,50.0,50.0,1\r\n",
                                 "T4.5,10,0,5,3;Teil 1\r\nA1\r\n"},
                                300);
    ASSERT_TRUE(PumpUntil([&] { return outputs > 0; }, 10000));
    sender.join();
    // The condition is never met, so this just runs events for 900 ms; a second reception or
    // output would show up in the counts below.
    PumpUntil([] { return false; }, 900); // nothing more comes
    ASSERT_EQ(receptions.size(), 1u);
    EXPECT_EQ(receptions[0], (QStringList{"mm", "J", "Sl1;0.0,0.0,18.0,21.0,50.0,50.0,1", "T4.5,10,0,5,3;Teil 1", "A1"}));
    EXPECT_EQ(outputs, 1);
    // The 50.0 of the S line, in millimetres after "mm", arrives as 5000 hundredths.
    EXPECT_EQ(plateWidthAtOutput, std::vector<std::int32_t>{5000});
    EXPECT_TRUE(ProgramOptions->SaveJobOnPrinting);
    EXPECT_FALSE(c.Receiving());
    EXPECT_TRUE(messages.isEmpty());

    // A line that does not convert: the message, no output, the job as it was.
    const int objects = CurrentJob->Count();
    // The "x" stands where the good T line had the number 10. The S line before it must leave no
    // trace either: the plate stays at 5000.
    std::thread bad = Sender(b, {"Sl1;0,0,9,10,20\r\nT1,x,0,5,3;A\r\n"}, 0);
    ASSERT_TRUE(PumpUntil([&] { return !messages.isEmpty(); }, 10000));
    bad.join();
    EXPECT_EQ(outputs, 1);
    EXPECT_EQ(CurrentJob->Count(), objects);
    EXPECT_EQ(CurrentJob->Plate().Width, 5000);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("T1,x,0,5,3;A")));
}

TEST_F(SerialConversionTest, WatchingOnlyShowsTheLinesAndOutputsNothing)
{
    TSerialConversion c(language);
    Wire(c);
    // With processing off the lines are still handed to LinesReceived, but they are neither
    // converted nor output.
    c.Processing = false;
    // Quiet for longer than a loaded machine may hold the two lines apart
    // on their way through the pseudo terminals.
    c.WaitMs = int(kAtOnceMs);
    QStringList shown;
    c.LinesReceived = [&](const QStringList &lines) { shown = lines; };
    ASSERT_TRUE(c.Open(a, Settings(), nullptr));
    // These lines end in a bare carriage return, those of the test above in carriage return and
    // line feed; both ways are split.
    std::thread sender = Sender(b, {"e\rS0,0,10,12,30\r"}, 0);
    // The lines are shown only after WaitMs of quiet, so that time is added to the usual limit.
    ASSERT_TRUE(PumpUntil([&] { return !shown.isEmpty(); }, kAtOnceMs + kWaitMs));
    sender.join();
    EXPECT_EQ(shown, (QStringList{"e", "S0,0,10,12,30"}));
    EXPECT_EQ(outputs, 0);
    EXPECT_EQ(CurrentJob->Plate().Width, 10000);
}

TEST_F(SerialConversionTest, RecordsAndDownloadsReachTheFarEndWhole)
{
    TSerialConversion c(language);
    Wire(c);
    int done = 0;
    c.SendDone = [&] { ++done; };
    ASSERT_TRUE(c.Open(a, Settings(), nullptr));

    QByteArray got;
    // Receiver opens the device before it returns, so the far end is already open when Send is
    // called.
    std::thread reader = Receiver(b, 17, 10000, &got);
    ASSERT_TRUE(c.Send(SerialRecords::TestLabel()));
    ASSERT_TRUE(PumpUntil([&] { return done == 1; }, 10000));
    reader.join();
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the two F would belong to it. One byte, 15 characters and one byte make 17.
    EXPECT_EQ(got, QByteArray("\x01" "FF----r--------\x17"));
    EXPECT_EQ(got.size(), 17);
    EXPECT_EQ(SerialRecords::Inquiry(), QByteArray("\x01" "FCRBA-wpppppppp\x17"));
    EXPECT_EQ(SerialRecords::Inquiry().size(), 17);

    // A configuration and a 300 kB file: no byte is cut off.
    const QByteArray config = SerialRecords::Configuration("19200", "8", "2", 10, 4, true);
    EXPECT_EQ(config, QByteArray("#b,19200;#d,8;#s,2;#V1,10;#V2,4;#S,1;#X;"));
    QByteArray file(300 * 1024, '\0');
    // Every byte value occurs, zero and the control characters included, and the shift after each
    // 251 bytes keeps the pattern from lining up with itself if a piece is lost.
    for (qsizetype i = 0; i < file.size(); ++i)
        file[i] = char(i * 7 + i / 251);
    QFile f(dir.filePath(QStringLiteral("bild.pcx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    const std::optional<QByteArray> download = SerialRecords::FileDownload(f.fileName(), language, nullptr);
    ASSERT_TRUE(download);
    // The download's header holds the size, 300 * 1024 = 307200, and the file name without its
    // folder; the raw bytes follow directly.
    const QByteArray expected = config + "#F,307200,bild.pcx;" + file;
    got.clear();
    // A std::thread may only be assigned to after it has been joined, as was done above; otherwise
    // the program ends.
    reader = Receiver(b, expected.size(), 30000, &got);
    // The second Send does not wait for the first to finish, so the bytes must keep the order of
    // the calls.
    ASSERT_TRUE(c.Send(config));
    ASSERT_TRUE(c.Send(*download));
    ASSERT_TRUE(PumpUntil([&] { return c.PendingBytes() == 0 && got.size() >= expected.size(); }, 30000))
        << got.size();
    reader.join();
    // EXPECT_TRUE keeps a mismatch from dumping 300 kB into the log; the two sizes are told
    // instead.
    EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size();

    QString error;
    EXPECT_FALSE(SerialRecords::FileDownload(dir.filePath(QStringLiteral("fehlt.pcx")), language, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("fehlt.pcx")));
}

TEST_F(SerialConversionTest, PortsThatCannotBeUsedAreRefusedWithTheirName)
{
    TSerialConversion c(language);
    Wire(c);
    TAutoJobSerialPort s = Settings();
    s.STOPBITS = QStringLiteral("1,5");
    QString error;
    // These stop bits are refused with a language text, though the device itself exists.
    EXPECT_FALSE(c.Open(a, s, &error));
    EXPECT_EQ(error, language.GetText(38464));
    EXPECT_FALSE(c.IsOpen());
    const QString missing = dir.filePath(QStringLiteral("ttyMissing"));
    EXPECT_FALSE(c.Open(missing, Settings(), &error));
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    // Sending without a port says so.
    EXPECT_FALSE(c.Send(SerialRecords::TestLabel()));
    // Just one: the refused Open calls gave their reason in error and not through Message.
    EXPECT_EQ(messages.size(), 1);
    // It still opens afterwards.
    EXPECT_TRUE(c.Open(a, Settings(), &error)) << error.toStdString();
}

} // namespace
} // namespace lx::test
