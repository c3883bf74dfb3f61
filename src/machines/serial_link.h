#pragma once
// Delivery of a finished output file over a serial line. The line sits
// behind a small interface so that sends can be checked on a fake line.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace lx {

class SerialLink {
public:
    virtual ~SerialLink() = default;
    virtual bool open(QString *error) = 0;
    virtual void setRequestToSend(bool on) = 0;
    virtual bool writeByte(char byte) = 0;
    virtual qint64 bytesToWrite() const = 0;
    // Lets queued bytes go out for up to ms milliseconds.
    virtual void waitForWritten(int ms) = 0;
    // Bytes not yet gone out: the queue and what the system still holds.
    virtual qint64 unsentBytes() const { return bytesToWrite(); }
    // Drops the bytes queued and not yet taken by the far end.
    virtual void discardPending() {}
    // Empty while the line is sound.
    virtual QString errorText() const = 0;
    virtual void close() = 0;
};

// Why a serial line failed: the text number for "the far end closed the
// line" or "the device is gone", 0 for neither (the system's reason holds).
int SerialLineLostTextNumber(const QString &device, int serialPortError);
// The same in the user's language, the device named.
QString SerialLineLostText(const QString &device, int serialPortError, const QString &systemReason = {});

// How a line is set up: 8 data bits and 1 stop bit always.
struct SerialLineSettings {
    enum class Flow { RtsCts, XonXoff, None };
    enum class Parity { None, Even, Odd };
    std::int32_t Baud = 9600;
    Flow Handshake = Flow::RtsCts;
    Parity LineParity = Parity::None;
};

// A real device: 9600 baud, 8 data bits, no parity, 1 stop bit, CTS flow control.
std::unique_ptr<SerialLink> MakeSerialPortLink(const QString &deviceName);
std::unique_ptr<SerialLink> MakeSerialPortLink(const QString &deviceName, const SerialLineSettings &line);

// The device of COM1..COM4 (index 0..3) from the names in the settings; empty
// for an index outside 0..3.
QString SerialDeviceForPort(int portIndex, const QStringList &deviceNames);

enum class SerialSendResult { Done, Cancelled, Failed };

struct SerialSendHooks {
    std::function<std::int64_t()> nowMs;          // monotonic clock
    std::function<void()> pumpEvents;             // keeps the window alive while waiting
    std::function<bool()> cancelled;              // the progress window's cancel button
    std::function<void(qint64 sent)> progress;
};

// Sends data byte by byte with at most 512 bytes queued on the line. For
// QXF the line's RTS drops 500 ms after opening, before the first byte. A
// cancel sends one ";" so that the machine ends its current command, lets
// the queue go out for at most a quarter of a second, drops the rest and releases
// the port: a far end that reads nothing does not hold the send.
SerialSendResult SendOverSerialLink(SerialLink &link, const QByteArray &data, bool dropRtsAfterOpen,
                                    const SerialSendHooks &hooks, QString *error = nullptr);

} // namespace lx
