#pragma once
// A TCP or local socket for the few places that talk over one (the marker
// printer, the USB machine program). Qt's network library lives in a module
// opened with the first connection, so it costs a start nothing; without
// the module a connection fails at once with the loader's reason.
#include <QByteArray>
#include <QObject>
#include <QString>

class QIODevice;

namespace lx {

class NetSocket : public QObject {
    Q_OBJECT
public:
    enum class Kind { Tcp, Local };
    enum class State { Unconnected, Connecting, Connected, Closing };

    explicit NetSocket(Kind kind, QObject *parent = nullptr);
    ~NetSocket() override;

    // Tcp: host and port; Local: a server name or socket path, as QLocalSocket takes it.
    void ConnectToHost(const QString &host, quint16 port);
    void ConnectToServer(const QString &name);
    bool WaitForConnected(int ms);
    State GetState() const;
    void Abort();
    // Closes once what is written has gone.
    void Disconnect();
    qint64 Write(const QByteArray &data);
    bool Flush();
    // The most the socket holds unread; a peer that sends faster waits
    // (its sends block) until the program has read. 0: no limit.
    void SetReadBufferSize(qint64 size);
    qint64 BytesAvailable() const;
    QByteArray ReadAll();
    QByteArray Read(qint64 most);
    bool CanReadLine() const;
    QByteArray ReadLine();
    QString ErrorString() const;

signals:
    void Connected();
    void Disconnected();
    void ErrorOccurred();
    void ReadyRead();

private:
    // The socket, made through the module on first use; null (and
    // m_moduleError set) when the module cannot be loaded.
    QIODevice *Device();
    void FailWithoutModule();

    Kind m_kind;
    QIODevice *m_device = nullptr; // a child of this
    QString m_moduleError;
    qint64 m_readBufferSize = 0;
};

} // namespace lx
