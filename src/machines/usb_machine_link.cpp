#include "machines/usb_machine_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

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
    QByteArray record(UsbMachineRecordSize, '\0');
    record[0] = char(quint8(path.size()));
    std::copy(path.begin(), path.end(), record.begin() + 1);
    qToLittleEndian(processId, record.data() + ProcessIdOffset);
    return record;
}

QByteArray UsbMachineMessage(int kind, const QByteArray &record)
{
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
    : m_name(std::move(serverName)), m_timeoutMs(replyTimeoutMs), m_socket(std::make_unique<QLocalSocket>())
{
}

UsbMachineLink::~UsbMachineLink() = default;

UsbMachineAnswer UsbMachineLink::Send(int kind, const QString &path)
{
    QByteArray record;
    if (kind == 0) {
        // A program started since the last send is found again.
        m_socket->abort();
        m_socket->connectToServer(m_name);
        if (!m_socket->waitForConnected(1000))
            return UsbMachineAnswer::NoPeer;
        record = UsbMachineRecord({}, quint32(QCoreApplication::applicationPid()));
    } else {
        record = UsbMachineRecord(QFile::encodeName(path));
        if (record.isEmpty())
            return UsbMachineAnswer::PathTooLong;
    }
    if (m_socket->state() != QLocalSocket::ConnectedState)
        return UsbMachineAnswer::NoPeer;
    m_socket->readAll(); // replies nobody waited for
    m_socket->write(UsbMachineMessage(kind, record));
    if (!m_socket->flush() && m_socket->state() != QLocalSocket::ConnectedState)
        return UsbMachineAnswer::NoPeer;
    // The connect message is announced, not answered.
    return kind == 0 ? UsbMachineAnswer::Success : AwaitReply();
}

UsbMachineAnswer UsbMachineLink::AwaitReply()
{
    QLocalSocket &socket = *m_socket;
    if (socket.bytesAvailable() < 4 && socket.state() == QLocalSocket::ConnectedState) {
        // The window stays alive while the program decides.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
            if (socket.bytesAvailable() >= 4)
                loop.quit();
        });
        QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        timer.start(m_timeoutMs);
        loop.exec();
    }
    if (socket.bytesAvailable() < 4)
        return UsbMachineAnswer::NoAnswer;
    const QByteArray reply = socket.read(4);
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
