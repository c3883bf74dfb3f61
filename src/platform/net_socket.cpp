/*
 * Runs a TCP or local socket through a table of functions from a module loaded on demand. The
 * first connect call makes the device through Device(), which also forwards its signals; reads and
 * writes then go straight to the QIODevice, the rest through the table. Before that, the other
 * methods do not load the module but answer as an unconnected socket would.
 */
#include "platform/net_socket.h"

#include <QIODevice>

#include "platform/network_calls.h"
#include "platform/program_module.h"

namespace lx {

namespace {

// The module's calls, opened once; null with why in *error.
const NetworkCalls *Calls(QString *error)
{
    // Declared before calls, whose initialiser fills it. That initialiser runs once, so a failed
    // load is not tried again and later callers get the same reason.
    static QString failure;
    static const NetworkCalls *calls = [] {
        using Entry = const NetworkCalls *(*)();
        const auto entry = reinterpret_cast<Entry>(
            OpenProgramModuleEntry(NetworkModuleName, NetworkModuleEntry, "network module", &failure));
        const NetworkCalls *c = entry ? entry() : nullptr;
        // The version is compared before a function pointer of the table is used, since another
        // version may order them differently.
        if (c && c->version != NetworkCallsVersion) {
            failure = QStringLiteral("The network module %1 is of another version").arg(QLatin1String(NetworkModuleName));
            c = nullptr;
        }
        return c;
    }();
    if (!calls && error)
        *error = failure;
    return calls;
}

} // namespace

NetSocket::NetSocket(Kind kind, QObject *parent) : QObject(parent), m_kind(kind) {}

NetSocket::~NetSocket() = default;

QIODevice *NetSocket::Device()
{
    // A socket that has failed to load the module stays failed and returns null here.
    if (m_device || !m_moduleError.isEmpty())
        return m_device;
    const NetworkCalls *calls = Calls(&m_moduleError);
    if (!calls)
        return nullptr;
    // This object becomes the parent and deletes the device, which is why the destructor has
    // nothing to do.
    m_device = m_kind == Kind::Tcp ? calls->newTcp(this) : calls->newLocal(this);
    if (m_readBufferSize > 0)
        calls->setReadBufferSize(m_device, m_readBufferSize);
    connect(m_device, &QIODevice::readyRead, this, &NetSocket::ReadyRead);
    // By name: the socket classes are the module's, not linked here.
    connect(m_device, SIGNAL(connected()), this, SIGNAL(Connected()));
    connect(m_device, SIGNAL(disconnected()), this, SIGNAL(Disconnected()));
    if (m_kind == Kind::Tcp)
        connect(m_device, SIGNAL(errorOccurred(QAbstractSocket::SocketError)), this, SIGNAL(ErrorOccurred()));
    else
        connect(m_device, SIGNAL(errorOccurred(QLocalSocket::LocalSocketError)), this, SIGNAL(ErrorOccurred()));
    return m_device;
}

// The signal goes out before the connect call returns, so a caller has to connect its slot first.
void NetSocket::FailWithoutModule()
{
    emit ErrorOccurred();
}

void NetSocket::ConnectToHost(const QString &host, quint16 port)
{
    // A device exists only if the table was loaded, so Calls(nullptr) is not null here or behind
    // the m_device checks below.
    if (QIODevice *device = Device())
        Calls(nullptr)->connectToHost(device, host, port);
    else
        FailWithoutModule();
}

void NetSocket::ConnectToServer(const QString &name)
{
    if (QIODevice *device = Device())
        Calls(nullptr)->connectToServer(device, name);
    else
        FailWithoutModule();
}

bool NetSocket::WaitForConnected(int ms)
{
    return m_device && Calls(nullptr)->waitForConnected(m_device, ms);
}

NetSocket::State NetSocket::GetState() const
{
    // The cast relies on State listing its values in the order of the module's numbers, 0 to 3.
    return m_device ? State(Calls(nullptr)->state(m_device)) : State::Unconnected;
}

void NetSocket::Abort()
{
    if (m_device)
        Calls(nullptr)->abort(m_device);
}

void NetSocket::Disconnect()
{
    if (m_device)
        Calls(nullptr)->disconnect(m_device);
}

qint64 NetSocket::Write(const QByteArray &data)
{
    return m_device ? m_device->write(data) : -1;
}

bool NetSocket::Flush()
{
    return m_device && Calls(nullptr)->flush(m_device);
}

void NetSocket::SetReadBufferSize(qint64 size)
{
    // Kept even without a device, so that Device() can apply the limit before the connection
    // starts.
    m_readBufferSize = size;
    if (m_device)
        Calls(nullptr)->setReadBufferSize(m_device, size);
}

qint64 NetSocket::BytesAvailable() const
{
    return m_device ? m_device->bytesAvailable() : 0;
}

QByteArray NetSocket::ReadAll()
{
    return m_device ? m_device->readAll() : QByteArray();
}

QByteArray NetSocket::Read(qint64 most)
{
    return m_device ? m_device->read(most) : QByteArray();
}

bool NetSocket::CanReadLine() const
{
    return m_device && m_device->canReadLine();
}

QByteArray NetSocket::ReadLine()
{
    return m_device ? m_device->readLine() : QByteArray();
}

QString NetSocket::ErrorString() const
{
    // Without a device this is the loader's reason, or empty when no connection has been tried.
    return m_device ? m_device->errorString() : m_moduleError;
}

} // namespace lx
