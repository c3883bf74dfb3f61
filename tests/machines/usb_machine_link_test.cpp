// The exchange with the USB machine program over a local socket, against a
// peer written here: the messages' bytes, the replies, and no peer at all.
#include "machines/usb_machine_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

namespace lx {
namespace {

// The machine program's side: keeps every message and answers each file-ready
// message with the code it is given.
class Peer {
public:
    explicit Peer(const QString &name)
    {
        server.listen(name);
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            QLocalSocket *s = server.nextPendingConnection();
            QObject::connect(s, &QLocalSocket::readyRead, [this, s] {
                buffer += s->readAll();
                while (buffer.size() >= 4 + UsbMachineRecordSize) {
                    messages.push_back(buffer.left(4 + UsbMachineRecordSize));
                    buffer.remove(0, 4 + UsbMachineRecordSize);
                    if (qFromLittleEndian<quint32>(messages.back().constData()) == 10) {
                        QByteArray reply(4, '\0');
                        qToLittleEndian(answer, reply.data());
                        s->write(reply);
                    }
                }
            });
        });
    }
    QLocalServer server;
    QByteArray buffer;
    std::vector<QByteArray> messages;
    quint32 answer = 11;
};

class UsbMachineLinkTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Name() const { return dir.filePath(QStringLiteral("ludex-usb-machine")); }
};

TEST_F(UsbMachineLinkTest, MessagesAndReplies)
{
    Peer peer(Name());
    ASSERT_TRUE(peer.server.isListening());
    UsbMachineLink link(Name(), 2000);

    // Connect: code 0 and 284 zero bytes but the process id at 280..283.
    EXPECT_EQ(link.Send(0), UsbMachineAnswer::Success);
    const QString path = QStringLiteral("/tmp/ab/123456.nbf"); // 18 characters
    ASSERT_EQ(path.size(), 18);
    EXPECT_EQ(link.Send(1, path), UsbMachineAnswer::Success);
    ASSERT_EQ(peer.messages.size(), 2u);

    const QByteArray &connect = peer.messages[0];
    EXPECT_EQ(qFromLittleEndian<quint32>(connect.constData()), 0u);
    const QByteArray record = connect.mid(4);
    ASSERT_EQ(record.size(), 284);
    EXPECT_EQ(record.left(280), QByteArray(280, '\0'));
    EXPECT_EQ(qFromLittleEndian<quint32>(record.constData() + 280), quint32(QCoreApplication::applicationPid()));

    // File ready: code 10, the length, the path, nothing else.
    const QByteArray &ready = peer.messages[1];
    EXPECT_EQ(qFromLittleEndian<quint32>(ready.constData()), 10u);
    EXPECT_EQ(quint8(ready[4]), 18);
    EXPECT_EQ(ready.mid(5, 18), path.toLatin1());
    EXPECT_EQ(ready.mid(5 + 18), QByteArray(284 - 1 - 18, '\0'));

    const std::pair<quint32, UsbMachineAnswer> replies[] = {
        {11, UsbMachineAnswer::Success}, {1, UsbMachineAnswer::Success}, {12, UsbMachineAnswer::Failure},
        {2, UsbMachineAnswer::Failure},  {5, UsbMachineAnswer::NoAnswer}};
    for (const auto &[code, answer] : replies) {
        peer.answer = code;
        EXPECT_EQ(link.Send(1, path), answer) << code;
    }
}

TEST_F(UsbMachineLinkTest, SilentPeerIsNoAnswerAndNoPeerIsSaid)
{
    Peer peer(Name());
    peer.answer = 0;
    UsbMachineLink quiet(Name(), 100);
    ASSERT_EQ(quiet.Send(0), UsbMachineAnswer::Success);
    // A reply that names no answer; then none at all until the wait ends.
    EXPECT_EQ(quiet.Send(1, QStringLiteral("/x.nbf")), UsbMachineAnswer::NoAnswer);
    peer.server.close();
    UsbMachineLink nobody(dir.filePath(QStringLiteral("nobody-listens")), 100);
    EXPECT_EQ(nobody.Send(0), UsbMachineAnswer::NoPeer);
    EXPECT_EQ(nobody.Send(1, QStringLiteral("/x.nbf")), UsbMachineAnswer::NoPeer);
}

TEST(UsbMachineRecord, PathLimit)
{
    EXPECT_EQ(UsbMachineRecord(QByteArray(255, 'a')).size(), 284);
    EXPECT_EQ(quint8(UsbMachineRecord(QByteArray(255, 'a'))[0]), 255);
    EXPECT_TRUE(UsbMachineRecord(QByteArray(256, 'a')).isEmpty());
    UsbMachineLink link(QStringLiteral("/nonexistent/peer"), 10);
    EXPECT_EQ(link.Send(1, QString(300, QLatin1Char('a'))), UsbMachineAnswer::PathTooLong);
}

} // namespace
} // namespace lx
