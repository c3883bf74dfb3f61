#include "autojob/serial_job_receiver.h"

#include "machines/serial_link.h"
#include "platform/ini_file.h"
#include "settings/program_option.h"

namespace lx {

QString SerialDeviceForPortName(const QString &port)
{
    static const QStringList names{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                                   QStringLiteral("COM4")};
    const int index = int(names.indexOf(port.trimmed().toUpper()));
    if (index < 0)
        return port.trimmed();
    QStringList devices;
    if (ProgramOptions)
        for (const QString &n : names)
            devices.append(ProgramOptions->Settings().ReadString(QStringLiteral("SERIALDEVICES"), n, QString()));
    return SerialDeviceForPort(index, devices);
}

void ApplySerialSettings(QSerialPort &port, const TAutoJobSerialPort &s)
{
    if (s.BAUD == u"9600")
        port.setBaudRate(9600);
    else if (s.BAUD == u"19200")
        port.setBaudRate(19200);
    bool ok = false;
    const int bits = s.DATABITS.toInt(&ok);
    if (ok && bits >= 5 && bits <= 8)
        port.setDataBits(QSerialPort::DataBits(bits));
    if (s.STOPBITS == u"1")
        port.setStopBits(QSerialPort::OneStop);
    else if (s.STOPBITS == u"1,5")
        port.setStopBits(QSerialPort::OneAndHalfStop);
    else if (s.STOPBITS == u"2")
        port.setStopBits(QSerialPort::TwoStop);
    if (s.PARITY == u"N")
        port.setParity(QSerialPort::NoParity);
    if (s.HANDSHAKE == u"Hardware")
        port.setFlowControl(QSerialPort::HardwareControl);
    else if (s.HANDSHAKE == u"XON/XOFF")
        port.setFlowControl(QSerialPort::SoftwareControl);
    else if (s.HANDSHAKE == u"NONE")
        port.setFlowControl(QSerialPort::NoFlowControl);
}

TSerialJobReceiver::TSerialJobReceiver(QObject *parent)
    : QObject(parent)
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] { Finish(); });
    connect(&m_port, &QSerialPort::readyRead, this, [this] { OnReadyRead(); });
    // Queued: the port is closed outside its own notifier.
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { OnError(e); },
            Qt::QueuedConnection);
}

void TSerialJobReceiver::OnError(QSerialPort::SerialPortError error)
{
    // Without closing, a port whose far end is gone reports readiness over
    // and over and the reception spins on it.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !m_port.isOpen())
        return;
    const QString device = m_port.portName();
    const int textNumber = SerialLineLostTextNumber(device, error);
    const QString systemReason = m_port.errorString();
    if (!m_buffer.isEmpty() && !m_overflow)
        Finish(); // a part without its end is filed, never printed
    Close();
    if (PortLost)
        PortLost(textNumber, device, systemReason);
}

TSerialJobReceiver::~TSerialJobReceiver() { Close(); }

bool TSerialJobReceiver::Open(const QString &device, const TAutoJobSerialPort &settings, QString *error)
{
    Close();
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (error)
            *error = device + QStringLiteral(": ") + m_port.errorString();
        return false;
    }
    ApplySerialSettings(m_port, settings);
    m_port.setReadBufferSize(0);
    m_receiving = false;
    return true;
}

void TSerialJobReceiver::Close()
{
    m_silence.stop();
    if (m_port.isOpen())
        m_port.close();
    m_buffer.clear();
    m_total = 0;
    m_receiving = false;
    m_overflow = false;
    m_dropLineFeed = false;
}

namespace {

// The length of the script at the start of buffer: through the line break
// of its ":#eof" line (CR, LF or CR LF); -1 while that line is incomplete.
qsizetype ScriptLength(const QByteArray &buffer)
{
    const qsizetype eof = buffer.indexOf(":#eof");
    if (eof < 0)
        return -1;
    for (qsizetype i = eof; i < buffer.size(); ++i) {
        if (buffer[i] == '\n')
            return i + 1;
        if (buffer[i] == '\r')
            return i + 1 < buffer.size() && buffer[i + 1] == '\n' ? i + 2 : i + 1;
    }
    return -1;
}

} // namespace

void TSerialJobReceiver::OnReadyRead()
{
    QByteArray bytes = m_port.readAll();
    // The line feed of a CR LF whose CR already ended the last script.
    if (m_dropLineFeed && !bytes.isEmpty()) {
        m_dropLineFeed = false;
        if (bytes.startsWith('\n'))
            bytes.remove(0, 1);
    }
    if (bytes.isEmpty())
        return;
    m_receiving = true;
    m_total += bytes.size();
    if (m_total > MaxScriptBytes) {
        // Too large: dropped whole; the rest is read and dropped until silence.
        m_overflow = true;
        m_buffer.clear();
    } else {
        m_buffer.append(bytes);
    }
    m_silence.start(SilenceMs);
    // A script ends with its ":#eof" line once that line is complete; what
    // follows in the same read is the start of the next one.
    while (!m_overflow) {
        const qsizetype length = ScriptLength(m_buffer);
        if (length < 0)
            break;
        QByteArray next = m_buffer.mid(length);
        m_buffer.truncate(length);
        const bool endsWithCr = next.isEmpty() && m_buffer.endsWith('\r');
        Finish();
        m_dropLineFeed = endsWithCr;
        if (next.isEmpty() || !m_port.isOpen())
            break;
        m_buffer = std::move(next);
        m_total = m_buffer.size();
        m_receiving = true;
        m_silence.start(SilenceMs);
    }
}

void TSerialJobReceiver::Finish()
{
    m_silence.stop();
    const QByteArray script = m_buffer;
    const bool refused = m_overflow;
    m_buffer.clear();
    m_total = 0;
    m_overflow = false;
    // Cleared on every path before anything runs.
    m_receiving = false;
    if (refused) {
        if (ScriptRefused)
            ScriptRefused();
        return;
    }
    if (!script.isEmpty() && ScriptReceived)
        ScriptReceived(script);
}

} // namespace lx
