// The network module: Qt's sockets behind the plain calls of
// platform/network_calls.h.
#include <QLocalSocket>
#include <QTcpSocket>

#include "platform/network_calls.h"

namespace {

// Folds Qt's states into the numbers 0 to 3 that the table hands out. Host lookup already counts
// as connecting (1) and a bound socket as connected (2); unconnected and listening fall to 0.
int StateOf(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState: return 1;
    case QAbstractSocket::ConnectedState:
    case QAbstractSocket::BoundState: return 2;
    case QAbstractSocket::ClosingState: return 3;
    default: return 0;
    }
}

int StateOf(QLocalSocket::LocalSocketState state)
{
    switch (state) {
    case QLocalSocket::ConnectingState: return 1;
    case QLocalSocket::ConnectedState: return 2;
    case QLocalSocket::ClosingState: return 3;
    default: return 0;
    }
}

// Filled by position, so the entries must keep the field order of lx::NetworkCalls. Callers hold
// plain QIODevice pointers; each call finds the real socket class by qobject_cast, and for null or
// another device does nothing or returns false or 0.
const lx::NetworkCalls Calls = {
    lx::NetworkCallsVersion,
    [](QObject *parent) -> QIODevice * { return new QTcpSocket(parent); },
    [](QObject *parent) -> QIODevice * { return new QLocalSocket(parent); },
    [](QIODevice *socket, const QString &host, quint16 port) {
        if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
            tcp->connectToHost(host, port);
    },
    [](QIODevice *socket, const QString &name) {
        if (auto *local = qobject_cast<QLocalSocket *>(socket))
            local->connectToServer(name);
    },
    [](QIODevice *socket, int ms) {
        // Blocks the calling thread for up to ms milliseconds; -1 waits without a limit.
        if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
            return tcp->waitForConnected(ms);
        auto *local = qobject_cast<QLocalSocket *>(socket);
        return local && local->waitForConnected(ms);
    },
    [](QIODevice *socket) {
        if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
            return StateOf(tcp->state());
        auto *local = qobject_cast<QLocalSocket *>(socket);
        return local ? StateOf(local->state()) : 0;
    },
    [](QIODevice *socket) {
        // Drops data not yet sent, unlike the disconnect call below, which lets pending writes go
        // out first.
        if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
            tcp->abort();
        else if (auto *local = qobject_cast<QLocalSocket *>(socket))
            local->abort();
    },
    [](QIODevice *socket) {
        // False also when nothing was waiting to be written, so it does not by itself mean an
        // error.
        if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
            return tcp->flush();
        auto *local = qobject_cast<QLocalSocket *>(socket);
        return local && local->flush();
    },
    [](QIODevice *socket) {
        if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
            tcp->disconnectFromHost();
        else if (auto *local = qobject_cast<QLocalSocket *>(socket))
            local->disconnectFromServer();
    },
    [](QIODevice *socket, qint64 size) {
        // A size of 0 lifts the limit.
        if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
            tcp->setReadBufferSize(size);
        else if (auto *local = qobject_cast<QLocalSocket *>(socket))
            local->setReadBufferSize(size);
    },
};

} // namespace

// C linkage keeps the symbol name unmangled, so it can be looked up by that name.
extern "C" __attribute__((visibility("default"))) const lx::NetworkCalls *lx_network_calls()
{
    return &Calls;
}
