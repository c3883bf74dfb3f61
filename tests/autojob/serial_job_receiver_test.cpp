/*
 * Checks how bytes from a serial line are cut into scripts. In each test a sender thread writes to
 * end b while the receiver reads end a, and its callbacks arrive while PumpUntil runs the events.
 * A script is complete at its ":#eof#;" line or, without one, after SilenceMs of quiet; one that
 * grows too large is refused as a whole. After each of these the receiver must be idle and ready
 * for the next script.
 */
#include "autojob/serial_job_receiver.h"
#include "autojob/pty_pair.h"
#include "support/time_bounds.h"

using namespace lx;
using namespace lx::test;

TEST_F(PtyPair, ChunksHalfASecondApartArriveAsOneScript)
{
    TSerialJobReceiver receiver;
    std::vector<QByteArray> got;
    receiver.ScriptReceived = [&](const QByteArray &s) { got.push_back(s); };
    QString error;
    ASSERT_TRUE(receiver.Open(a, Settings(), &error)) << error.toStdString();
    const std::vector<QByteArray> chunks = {":#layoutfile#label.qxf;\r\n", ":@Name@M\xC3\xBCller;\r\n",
                                            "\x01", ":#print#;\r\n:#eof#;\r\n"};
    // SilenceMs keeps its default here, which has to be longer than the 500 ms between the chunks,
    // or the script would fall apart.
    std::thread sender = Sender(b, chunks, 500);
    ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }, 10000));
    sender.join();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], chunks[0] + chunks[1] + chunks[2] + chunks[3]); // byte for byte, the single byte too
    EXPECT_FALSE(receiver.Receiving());
}

TEST_F(PtyPair, SilenceEndsAScriptWithoutEof)
{
    TSerialJobReceiver receiver;
    // Far longer than the sender's pause, however late a loaded machine
    // wakes it.
    receiver.SilenceMs = kAtOnceMs;
    std::vector<QByteArray> got;
    receiver.ScriptReceived = [&](const QByteArray &s) { got.push_back(s); };
    ASSERT_TRUE(receiver.Open(a, Settings()));
    std::thread sender = Sender(b, {":@Name@x;\r\n", ":#print#;\r\n"}, 500);
    // Receiving turns true with the first bytes. No end line follows, so the second wait has to
    // allow for the full silence as well.
    ASSERT_TRUE(PumpUntil([&] { return receiver.Receiving(); }, kWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }, kAtOnceMs + kWaitMs));
    sender.join();
    // Both chunks in one script show that the pause between them did not end it.
    EXPECT_EQ(got[0], QByteArray(":@Name@x;\r\n:#print#;\r\n"));
    EXPECT_FALSE(receiver.Receiving());
}

TEST_F(PtyPair, TwoMebibytesAreRefused)
{
    TSerialJobReceiver receiver;
    receiver.SilenceMs = kAtOnceMs;
    int scripts = 0, refused = 0;
    receiver.ScriptReceived = [&](const QByteArray &) { ++scripts; };
    receiver.ScriptRefused = [&] { ++refused; };
    ASSERT_TRUE(receiver.Open(a, Settings()));
    // 32 chunks of 64 KiB make 2 MiB without a single line end; the end line comes only after
    // that.
    std::vector<QByteArray> chunks(32, QByteArray(64 * 1024, 'x'));
    chunks.push_back(":#eof#;\r\n");
    std::thread sender = Sender(b, chunks, 0);
    ASSERT_TRUE(PumpUntil([&] { return refused > 0; }, kAtOnceMs + kWaitMs));
    sender.join();
    EXPECT_EQ(scripts, 0);
    // One refusal for the whole flood: neither the remaining bytes nor the end line may lead to
    // another refusal or to a script.
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(receiver.Receiving());
    // The next script comes through again.
    std::thread next = Sender(b, {":#print#;\r\n:#eof#;\r\n"}, 0);
    ASSERT_TRUE(PumpUntil([&] { return scripts == 1; }, 10000));
    next.join();
}

TEST_F(PtyPair, ScriptsSentBackToBackStaySeparate)
{
    TSerialJobReceiver receiver;
    receiver.SilenceMs = kAtOnceMs;
    std::vector<QByteArray> got;
    receiver.ScriptReceived = [&](const QByteArray &s) { got.push_back(s); };
    ASSERT_TRUE(receiver.Open(a, Settings()));
    const QByteArray first = ":@Name@1;\r\n:#print#;\r\n:#eof#;\r\n";
    const QByteArray second = ":@Name@2;\r\n:#print#;\r\n:#eof#;\r\n";
    // Both scripts go out in one chunk, so a read may hold the end of the first and the start of
    // the second. The rest after the first end line must be kept and not dropped.
    std::thread sender = Sender(b, {first + second}, 0);
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= 2; }, 10000)) << got.size();
    sender.join();
    EXPECT_EQ(got[0], first);
    EXPECT_EQ(got[1], second);
    EXPECT_FALSE(receiver.Receiving());
}

TEST_F(PtyPair, ALineFeedAfterTheClosingCarriageReturnIsNoScript)
{
    TSerialJobReceiver receiver;
    receiver.SilenceMs = 500;
    std::vector<QByteArray> got;
    receiver.ScriptReceived = [&](const QByteArray &s) { got.push_back(s); };
    ASSERT_TRUE(receiver.Open(a, Settings()));
    // The end line closes with a bare carriage return, and its line feed follows 200 ms later,
    // when the script may already have been handed over.
    const QByteArray script = ":#print#;\r\n:#eof#;\r";
    std::thread sender = Sender(b, {script, "\n"}, 200);
    ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }, 10000));
    sender.join();
    // Longer than the silence that would end a script of its own.
    PumpUntil([] { return false; }, 1500);
    ASSERT_EQ(got.size(), 1u);
    // Either form is accepted, as it depends on timing whether the line feed still joins the
    // script; it must only not become a second one.
    EXPECT_TRUE(got[0] == script || got[0] == script + "\n");
    EXPECT_FALSE(receiver.Receiving());
}
