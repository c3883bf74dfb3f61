#pragma once
// The calls the network module (libludex-network.so beside the program)
// offers: Qt's network library and the Kerberos and proxy libraries it
// brings are loaded with the first socket, not at every start. The sockets
// come back as the QIODevice they are; what QIODevice lacks goes through
// here. Shared by the module and NetSocket only.
#include <QtGlobal>

class QIODevice;
class QObject;
class QString;

namespace lx {

struct NetworkCalls {
    int version;
    QIODevice *(*newTcp)(QObject *parent);
    QIODevice *(*newLocal)(QObject *parent);
    void (*connectToHost)(QIODevice *tcp, const QString &host, quint16 port);
    void (*connectToServer)(QIODevice *local, const QString &name);
    bool (*waitForConnected)(QIODevice *socket, int ms);
    // 0 unconnected, 1 connecting (the host looked up included), 2 connected, 3 closing
    int (*state)(QIODevice *socket);
    void (*abort)(QIODevice *socket);
    bool (*flush)(QIODevice *socket);
    // Closes once what is written has gone.
    void (*disconnect)(QIODevice *socket);
    // The most the socket takes in before the program reads (0: no limit).
    void (*setReadBufferSize)(QIODevice *socket, qint64 size);
};

inline constexpr int NetworkCallsVersion = 2;
inline constexpr char NetworkModuleName[] = "libludex-network.so";
inline constexpr char NetworkModuleEntry[] = "lx_network_calls";

} // namespace lx
