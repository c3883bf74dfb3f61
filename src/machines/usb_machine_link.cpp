/*
 * Hands files to the USB machine program over a local socket and turns its reply codes into
 * results. Send puts a kind code in front of a fixed-size record and writes both; for kinds other
 * than 0, AwaitReply then runs an event loop until four bytes, a disconnect or the timeout ends
 * the wait. Kind 0 has to come first, since it alone opens the connection that later sends reuse.
 * After InstallUsbMachineLink, one shared link serves the output hook.
 */
#include "machines/usb_machine_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include "platform/net_socket.h"

namespace lx {
namespace {

constexpr int PathLimit = UsbMachinePathLimit;
constexpr int ProcessIdOffset = 280;

QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

} // namespace

QString UsbMachineSocketName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("ludex-usb-machine"));
}

QByteArray UsbMachineRecord(const QByteArray &path, quint32 processId)
{
    if (path.size() > PathLimit)
        return {};
    // Zero filled, so the bytes behind the path are defined: the path "a.b" gives 3, its three
    // characters, then zeros up to the process id.
    QByteArray record(UsbMachineRecordSize, '\0');
    record[0] = char(quint8(path.size()));
    std::copy(path.begin(), path.end(), record.begin() + 1);
    qToLittleEndian(processId, record.data() + ProcessIdOffset);
    return record;
}

QByteArray UsbMachineMessage(int kind, const QByteArray &record)
{
    // Kind 1 becomes 10 and goes out as 0A 00 00 00; a kind other than 0 and 1 becomes 20.
    const quint32 code = kind == 0 ? 0 : kind == 1 ? 10 : 20;
    return Le32(code) + record;
}

UsbMachineAnswer UsbMachineReply(quint32 code)
{
    switch (code) {
    case 1:
    case 11: return UsbMachineAnswer::Success;
    case 2:
    case 12: return UsbMachineAnswer::Failure;
    default: return UsbMachineAnswer::NoAnswer;
    }
}

UsbMachineLink::UsbMachineLink(QString serverName, int replyTimeoutMs)
    : m_name(std::move(serverName)), m_timeoutMs(replyTimeoutMs), m_socket(std::make_unique<NetSocket>(NetSocket::Kind::Local))
{
}

UsbMachineLink::~UsbMachineLink() = default;

UsbMachineAnswer UsbMachineLink::Send(int kind, const QString &path)
{
    QByteArray record;
    if (kind == 0) {
        // A program started since the last send is found again.
        m_socket->Abort();
        m_socket->ConnectToServer(m_name);
        if (!m_socket->WaitForConnected(1000))
            return UsbMachineAnswer::NoPeer;
        record = UsbMachineRecord({}, quint32(QCoreApplication::applicationPid()));
    } else {
        // The path is encoded and measured before the connection is checked, so an overlong one
        // gives PathTooLong even with no peer.
        record = UsbMachineRecord(QFile::encodeName(path));
        if (record.isEmpty())
            return UsbMachineAnswer::PathTooLong;
    }
    if (m_socket->GetState() != NetSocket::State::Connected)
        return UsbMachineAnswer::NoPeer;
    // A reply that came after an earlier timeout would otherwise be read as the answer to this
    // message.
    m_socket->ReadAll(); // replies nobody waited for
    m_socket->Write(UsbMachineMessage(kind, record));
    if (!m_socket->Flush() && m_socket->GetState() != NetSocket::State::Connected)
        return UsbMachineAnswer::NoPeer;
    // The connect message is announced, not answered.
    return kind == 0 ? UsbMachineAnswer::Success : AwaitReply();
}

UsbMachineAnswer UsbMachineLink::AwaitReply()
{
    NetSocket &socket = *m_socket;
    if (socket.BytesAvailable() < 4 && socket.GetState() == NetSocket::State::Connected) {
        // The window stays alive while the program decides.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // A reply can arrive in pieces, so two bytes alone keep the loop waiting.
        QObject::connect(&socket, &NetSocket::ReadyRead, &loop, [&] {
            if (socket.BytesAvailable() >= 4)
                loop.quit();
        });
        QObject::connect(&socket, &NetSocket::Disconnected, &loop, &QEventLoop::quit);
        timer.start(m_timeoutMs);
        loop.exec();
    }
    // Checked again because the timeout and a disconnect end the loop too; a peer that replied and
    // then closed is still heard.
    if (socket.BytesAvailable() < 4)
        return UsbMachineAnswer::NoAnswer;
    const QByteArray reply = socket.Read(4);
    return UsbMachineReply(qFromLittleEndian<quint32>(reply.constData()));
}

void InstallUsbMachineLink()
{
    static UsbMachineLink *link = nullptr;
    if (!link)
        link = new UsbMachineLink(); // lives as long as the program
    NbfOutputHooks.SendToUsbMachine = [](int code, const QString &path) { return link->Send(code, path); };
}

} // namespace lx
