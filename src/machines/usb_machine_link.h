#pragma once
// The exchange with the USB machine program, which drives the engravers of
// the binary machine file, over a local socket: each message is a 4-byte
// little-endian kind code (0 connect, 10 file ready, 20 second command)
// followed by a 284-byte record: byte 0 the path length, bytes 1..255 the
// path, bytes 280..283 the process id in the connect message. The program
// answers with a 4-byte code: 1 or 11 success, 2 or 12 failure.
#include <QByteArray>
#include <QString>

#include <memory>

#include "machines/nbf_file.h"


namespace lx {

class NetSocket;

inline constexpr int UsbMachineRecordSize = 284;

// "ludex-usb-machine" in the user's runtime folder.
QString UsbMachineSocketName();

// The record of one message; path longer than 255 bytes gives an empty result.
QByteArray UsbMachineRecord(const QByteArray &path, quint32 processId = 0);
// Kind 0, 1 or 2 as its code and the record.
QByteArray UsbMachineMessage(int kind, const QByteArray &record);
// The answer a reply code stands for.
UsbMachineAnswer UsbMachineReply(quint32 code);

class UsbMachineLink {
public:
    explicit UsbMachineLink(QString serverName = UsbMachineSocketName(), int replyTimeoutMs = 10000);
    ~UsbMachineLink();
    UsbMachineLink(const UsbMachineLink &) = delete;
    UsbMachineLink &operator=(const UsbMachineLink &) = delete;

    // Kind 0 connects (again) and announces this process; kind 1 hands over
    // path. The reply is awaited with the window's events running.
    UsbMachineAnswer Send(int kind, const QString &path = QString());

private:
    UsbMachineAnswer AwaitReply();

    QString m_name;
    int m_timeoutMs;
    std::unique_ptr<NetSocket> m_socket;
};

// The program's link: NbfOutputHooks.SendToUsbMachine goes through it.
void InstallUsbMachineLink();

} // namespace lx
