/*
 * Sends a block of bytes over a serial line through the SerialLink interface, with QSerialPort
 * underneath. SendOverSerialLink opens the link, can hold RTS on for a moment and then drop it,
 * queues the data byte by byte and waits for the queue to empty. Its hooks keep events flowing,
 * report progress and tell of a cancel. Failure texts come from errorText, where
 * SerialLineLostText replaces the system's wording if the line itself is gone. Once opened, the
 * link is closed before each return.
 */
#include "machines/serial_link.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>

#include "i18n/language_text_store.h"

#include <sys/ioctl.h>

namespace lx {
namespace {

// Bytes the link may hold before the sender waits. A small queue keeps the progress close to the
// real output and leaves little to drain on a cancel.
constexpr qint64 MaxQueued = 512;
constexpr std::int64_t RtsDropDelayMs = 500;
constexpr std::int64_t CancelDrainMs = 250;

class SerialPortLink final : public SerialLink {
public:
    SerialPortLink(const QString &deviceName, const SerialLineSettings &line) : m_line(line)
    {
        m_port.setPortName(deviceName);
    }

    bool open(QString *error) override
    {
        if (!m_port.open(QIODevice::ReadWrite)) {
            if (error)
                *error = m_port.portName() + QStringLiteral(": ") + m_port.errorString();
            return false;
        }
        // Pseudo-terminals refuse some of these; the line then stays as it is.
        using F = SerialLineSettings::Flow;
        using P = SerialLineSettings::Parity;
        m_port.setBaudRate(m_line.Baud);
        m_port.setDataBits(QSerialPort::Data8);
        m_port.setParity(m_line.LineParity == P::Even  ? QSerialPort::EvenParity
                         : m_line.LineParity == P::Odd ? QSerialPort::OddParity
                                                       : QSerialPort::NoParity);
        m_port.setStopBits(QSerialPort::OneStop);
        m_port.setFlowControl(m_line.Handshake == F::RtsCts    ? QSerialPort::HardwareControl
                              : m_line.Handshake == F::XonXoff ? QSerialPort::SoftwareControl
                                                               : QSerialPort::NoFlowControl);
        // A setting the device refused leaves an error behind; without this reset errorText would
        // report it and the send would fail.
        m_port.clearError();
        return true;
    }
    void setRequestToSend(bool on) override
    {
        // With hardware flow control the driver owns RTS; switch it off to drop the line.
        if (!on)
            m_port.setFlowControl(QSerialPort::NoFlowControl);
        m_port.setRequestToSend(on);
        m_port.clearError();
    }
    bool writeByte(char byte) override { return m_port.write(&byte, 1) == 1; }
    qint64 bytesToWrite() const override { return m_port.bytesToWrite(); }
    // Adds the bytes the driver still holds (TIOCOUTQ) to those in Qt's buffer, so it can be above
    // 0 when bytesToWrite is already 0. If the query fails, the driver's share counts as 0.
    qint64 unsentBytes() const override
    {
        int held = 0;
        if (m_port.handle() < 0 || ::ioctl(m_port.handle(), TIOCOUTQ, &held) != 0)
            held = 0;
        return m_port.bytesToWrite() + held;
    }
    void discardPending() override
    {
        m_port.clear(QSerialPort::Output);
        m_port.clearError();
    }
    void waitForWritten(int ms) override { m_port.waitForBytesWritten(ms); }
    QString errorText() const override
    {
        const auto e = m_port.error();
        // A wait that runs out of time sets TimeoutError. That is normal while the far end is
        // slow, so it does not count as a failure.
        if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError)
            return {};
        return SerialLineLostText(m_port.portName(), e, m_port.errorString());
    }
    void close() override
    {
        if (m_port.isOpen())
            m_port.close();
    }

private:
    SerialLineSettings m_line;
    QSerialPort m_port;
};

} // namespace

// Picks the text number for a lost line, or 0 if the error is of another kind. A missing device
// node is tested first and decides the result whatever the error code says.
int SerialLineLostTextNumber(const QString &device, int serialPortError)
{
    // Bare names get the directory: ttyUSB0 becomes /dev/ttyUSB0.
    const QString name = device.startsWith(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device;
    // A pseudo-terminal's node goes with its other side; any other device
    // that vanished was unplugged.
    const bool pseudoTerminal = QFileInfo(name).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"))
                                || name.startsWith(QLatin1String("/dev/pts/"));
    if (!QFileInfo::exists(name))
        return pseudoTerminal ? 99140 : 99141;
    // A line whose other side went away (a pseudo-terminal closed, a modem
    // hung up) fails with these; the system's words for it mislead.
    if (serialPortError == QSerialPort::ResourceError || serialPortError == QSerialPort::ReadError
        || serialPortError == QSerialPort::WriteError)
        return 99140;
    return 0;
}

QString SerialLineLostText(const QString &device, int serialPortError, const QString &systemReason)
{
    if (const int number = SerialLineLostTextNumber(device, serialPortError))
        return LanguagePropertyDialog().GetText(number) + QLatin1Char(' ') + device;
    return systemReason.isEmpty() ? device : device + QStringLiteral(": ") + systemReason;
}

std::unique_ptr<SerialLink> MakeSerialPortLink(const QString &deviceName)
{
    return std::make_unique<SerialPortLink>(deviceName, SerialLineSettings());
}

std::unique_ptr<SerialLink> MakeSerialPortLink(const QString &deviceName, const SerialLineSettings &line)
{
    return std::make_unique<SerialPortLink>(deviceName, line);
}

QString SerialDeviceForPort(int portIndex, const QStringList &deviceNames)
{
    if (portIndex < 0 || portIndex > 3)
        return {};
    // A blank or absent entry falls back to the standard name: with a single name configured,
    // index 1 gives /dev/ttyS1.
    if (portIndex < deviceNames.size() && !deviceNames[portIndex].trimmed().isEmpty())
        return deviceNames[portIndex].trimmed();
    return QStringLiteral("/dev/ttyS%1").arg(portIndex);
}

SerialSendResult SendOverSerialLink(SerialLink &link, const QByteArray &data, bool dropRtsAfterOpen,
                                    const SerialSendHooks &hooks, QString *error)
{
    auto pump = [&] {
        if (hooks.pumpEvents)
            hooks.pumpEvents();
    };
    auto isCancelled = [&] { return hooks.cancelled && hooks.cancelled(); };
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        link.close();
        return SerialSendResult::Failed;
    };

    if (!link.open(error))
        return SerialSendResult::Failed;
    if (dropRtsAfterOpen) {
        link.setRequestToSend(true);
        // RTS stays on for 500 ms and then goes off. hooks.nowMs times this wait and must be set
        // in this case; endCancelled can fall back on its own clock.
        const std::int64_t opened = hooks.nowMs();
        while (hooks.nowMs() - opened < RtsDropDelayMs) {
            pump();
            link.waitForWritten(10);
        }
        link.setRequestToSend(false);
    }

    auto endCancelled = [&] {
        // The semicolon goes behind the bytes already queued, so those are still sent if the line
        // takes them within 250 ms.
        link.writeByte(';');
        QElapsedTimer clock;
        clock.start();
        auto now = [&] { return hooks.nowMs ? hooks.nowMs() : clock.elapsed(); };
        const std::int64_t since = now();
        while (link.unsentBytes() > 0 && now() - since < CancelDrainMs && link.errorText().isEmpty()) {
            link.waitForWritten(20);
            pump();
        }
        // What the far end has not taken by now it will not take.
        if (link.unsentBytes() > 0)
            link.discardPending();
        link.close();
        return SerialSendResult::Cancelled;
    };

    for (qsizetype i = 0; i < data.size(); ++i) {
        // A cancel also ends this wait, so a stalled line cannot hold it up; the check after the
        // loop then handles it.
        while (link.bytesToWrite() >= MaxQueued && !isCancelled()) {
            link.waitForWritten(20);
            pump();
            if (const QString e = link.errorText(); !e.isEmpty())
                return fail(e);
        }
        if (isCancelled())
            return endCancelled();
        if (!link.writeByte(data[i]))
            return fail(link.errorText().isEmpty() ? QStringLiteral("write refused") : link.errorText());
        // Counts bytes the link has accepted; up to 512 of them may still be queued.
        if (hooks.progress)
            hooks.progress(i + 1);
        // A fast line may never fill the queue and so never enter the wait above. Events and
        // errors are therefore also looked at after every 64th byte (i = 63, 127 and so on).
        if ((i & 63) == 63) {
            pump();
            if (const QString e = link.errorText(); !e.isEmpty())
                return fail(e);
        }
    }
    // All bytes are accepted by now, but some may still be queued; a cancel or a line error counts
    // until the queue is empty.
    while (link.bytesToWrite() > 0) {
        if (isCancelled())
            return endCancelled();
        link.waitForWritten(20);
        pump();
        if (const QString e = link.errorText(); !e.isEmpty())
            return fail(e);
    }
    link.close();
    return SerialSendResult::Done;
}

} // namespace lx
