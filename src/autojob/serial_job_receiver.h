#pragma once
// Auto-Job scripts received on a serial port. A script ends with its
// ":#eof" line or after two seconds without a byte; a script larger than
// 1 MiB is refused whole. The bytes are handed on exactly as received;
// bytes after the ":#eof" line begin the next script.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <functional>

#include "settings/auto_job_settings.h"

namespace lx {

// COM1..COM4 as this machine's devices: section "SERIALDEVICES", keys
// "COM1".."COM4" of the main settings (e.g. "/dev/ttyUSB0"); without an
// entry /dev/ttyS0../dev/ttyS3. Any other port name is used as it stands.
QString SerialDeviceForPortName(const QString &port);

// The port settings as stored (BAUD "9600"/"19200", DATABITS "5".."8",
// STOPBITS "1", "1,5", "2", PARITY "N", HANDSHAKE "Hardware", "XON/XOFF",
// "NONE"); a value that matches none leaves the port's setting.
void ApplySerialSettings(QSerialPort &port, const TAutoJobSerialPort &settings);

class TSerialJobReceiver : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 MaxScriptBytes = 1024 * 1024;

    explicit TSerialJobReceiver(QObject *parent = nullptr);
    ~TSerialJobReceiver() override;

    // Opens the device (a path) with the settings; false with the reason.
    bool Open(const QString &device, const TAutoJobSerialPort &settings, QString *error = nullptr);
    void Close();
    bool IsOpen() const { return m_port.isOpen(); }
    // A script is being received.
    bool Receiving() const { return m_receiving; }

    // Milliseconds without a byte that end a script.
    int SilenceMs = 2000;

    // A whole script; the handler may run it (it is called from the event loop).
    std::function<void(const QByteArray &script)> ScriptReceived;
    // A script over the limit was dropped.
    std::function<void()> ScriptRefused;
    // The port failed (the far end closed the line, the device went away)
    // and was closed; what had arrived of a script was handed on first.
    // textNumber says why (see SerialLineLostTextNumber; 0: systemReason).
    std::function<void(int textNumber, const QString &device, const QString &systemReason)> PortLost;

private:
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);
    void Finish();

    QSerialPort m_port;
    QTimer m_silence;
    QByteArray m_buffer;
    qint64 m_total = 0;
    bool m_receiving = false;
    bool m_overflow = false;
    bool m_dropLineFeed = false;
};

} // namespace lx
