/*
 * Builds the records sent to a label printer and runs the serial port in both directions. Arriving
 * bytes collect in one buffer; the first CR starts a single-shot timer, and when it fires the
 * buffer is split into lines, shown through a callback and, if processing is on, imported into the
 * current job and output. Sending counts queued bytes down until the port has written them all.
 * Everything runs on the event loop, so callbacks may be entered while a reception or send is
 * still under way.
 */
#include "autojob/serial_conversion.h"

#include <QFileInfo>

#include "autojob/serial_job_receiver.h"
#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "import/cab_import.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/code_page.h"
#include "platform/user_file_read.h"

namespace lx {

namespace {

// Label data is a few kilobytes; more than this is no label printer's.
constexpr qsizetype kMaxReceptionBytes = 1024 * 1024;

} // namespace

QByteArray SohEtbFramed(const QByteArray &text) { return '\x01' + text + '\x17'; }

namespace SerialRecords {

QByteArray TestLabel() { return SohEtbFramed("FF----r--------"); }

QByteArray Inquiry() { return SohEtbFramed("FCRBA-wpppppppp"); }

QByteArray ShowContent() { return SohEtbFramed("TD"); }

QByteArray FramedLines(const QStringList &lines)
{
    // The records follow each other without a line break: "A" and "B" give 01 41 17 01 42 17.
    QByteArray all;
    for (const QString &line : lines)
        all += SohEtbFramed(ToAnsi(line));
    return all;
}

QByteArray Configuration(const QString &baud, const QString &dataBits, const QString &stopBits, int barcodeValue1,
                         int barcodeValue2, bool externalStartOff)
{
    // The first arg call fills %1 to %3 in one pass, and each later one fills the lowest number
    // left, so their order matters. 9600, 8, 1, 10, 4 and false give
    // "#b,9600;#d,8;#s,1;#V1,10;#V2,4;#S,0;#X;".
    return QStringLiteral("#b,%1;#d,%2;#s,%3;#V1,%4;#V2,%5;#S,%6;#X;")
        .arg(baud, dataBits, stopBits)
        .arg(barcodeValue1)
        .arg(barcodeValue2)
        .arg(externalStartOff ? 1 : 0)
        .toLatin1();
}

std::optional<QByteArray> FileDownload(const QString &path, const TLanguagePropertyDialog &language, QString *error)
{
    TUserFileRead read = ReadUserFile(path, MaxDownloadBytes);
    if (!read) {
        if (error) {
            if (read.Problem == UserFileProblem::TooLarge)
                *error = language.GetText(38470).arg(path).arg(MaxDownloadBytes / (1024 * 1024));
            else if (read.Problem == UserFileProblem::NotRegular)
                *error = UserFileRefusalText(path, read, MaxDownloadBytes);
            else
                *error = language.GetText(38469).arg(path, read.Reason);
        }
        return std::nullopt;
    }
    const QByteArray &data = read.Bytes;
    // The size counts the file's bytes alone, not the header: a five-byte a.txt starts with
    // "#F,5,a.txt;".
    return "#F," + QByteArray::number(data.size()) + ',' + ToAnsi(QFileInfo(path).fileName()) + ';' + data;
}

} // namespace SerialRecords

TSerialConversion::TSerialConversion(const TLanguagePropertyDialog &language, QObject *parent)
    : QObject(parent)
    , m_language(language)
{
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &TSerialConversion::OnWaitOver);
    connect(&m_port, &QSerialPort::readyRead, this, &TSerialConversion::OnReadyRead);
    connect(&m_port, &QSerialPort::bytesWritten, this, &TSerialConversion::OnBytesWritten);
    connect(&m_port, &QSerialPort::errorOccurred, this, &TSerialConversion::OnError);
}

TSerialConversion::~TSerialConversion() = default;

bool TSerialConversion::Open(const QString &device, const TAutoJobSerialPort &settings, QString *error)
{
    // A port already open is closed even if the new settings are then refused.
    Close();
    // Linux serial lines know one or two stop bits only.
    if (settings.STOPBITS == QLatin1String("1,5")) {
        if (error)
            *error = m_language.GetText(38464);
        return false;
    }
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (error)
            *error = m_language.GetText(38465).arg(device, m_port.errorString());
        return false;
    }
    ApplySerialSettings(m_port, settings);
    // Bytes left in the port's buffers must not become the start of the first reception.
    m_port.clear();
    return true;
}

void TSerialConversion::Close()
{
    // The timer must stop too, or OnWaitOver would still deliver a reception after the port is
    // closed.
    m_wait.stop();
    m_receiving = false;
    m_buffer.clear();
    m_pending = 0;
    if (m_port.isOpen())
        m_port.close();
}

bool TSerialConversion::ProcessLines(const QStringList &lines, bool output)
{
    // Without a current job or default object there is nothing to import into, and this false
    // comes without a message.
    if (!CurrentJob || !DefaultObject)
        return false;
    QString message;
    if (!TImportCAB::ProcessLines(*CurrentJob, lines, *DefaultObject, m_language, &message)) {
        if (Message)
            Message(message);
        return false;
    }
    if (output && Output)
        Output();
    return true;
}

bool TSerialConversion::Send(const QByteArray &bytes)
{
    if (!m_port.isOpen()) {
        if (Message)
            Message(m_language.GetText(38468));
        return false;
    }
    // Sends add up: two 17-byte records queued together leave 34 pending, and SendDone comes once
    // for both.
    m_pending += bytes.size();
    if (m_port.write(bytes) != bytes.size()) {
        m_pending = 0;
        if (Message)
            Message(m_language.GetText(38467).arg(m_port.errorString()));
        return false;
    }
    // The port reports no written bytes for an empty send, so its end is announced here.
    if (bytes.isEmpty() && SendDone)
        SendDone();
    return true;
}

void TSerialConversion::OnBytesWritten(qint64 n)
{
    m_pending = std::max<qint64>(0, m_pending - n);
    if (m_pending == 0 && SendDone)
        SendDone();
}

void TSerialConversion::OnReadyRead()
{
    m_buffer += m_port.readAll();
    // The limit also covers data that never brings a CR; the whole buffer is dropped, not just the
    // excess.
    if (m_buffer.size() > kMaxReceptionBytes) {
        m_buffer.clear();
        m_wait.stop();
        m_receiving = false;
        if (Message)
            Message(m_language.GetText(38471).arg(kMaxReceptionBytes / 1024));
        return;
    }
    // A CR starts the reception; more CRs meanwhile belong to it.
    if (!m_receiving && m_buffer.contains('\r')) {
        m_receiving = true;
        // The timer is not restarted by later data. With WaitMs at 500, bytes arriving 400 ms
        // after the first CR still belong to the reception, and it is taken at 500 ms.
        m_wait.start(WaitMs);
    }
}

void TSerialConversion::OnWaitOver()
{
    m_buffer += m_port.readAll();
    const QStringList lines = SplitCabLines(m_buffer);
    // Emptied before the callbacks, so that bytes arriving while they run form the next reception.
    // m_receiving stays set until they return, which keeps OnReadyRead from starting the timer
    // meanwhile.
    m_buffer.clear();
    if (LinesReceived)
        LinesReceived(lines);
    if (Processing)
        ProcessLines(lines, true);
    m_receiving = false;
    // What came during the output waits for its own CR.
    if (m_buffer.contains('\r')) {
        m_receiving = true;
        m_wait.start(WaitMs);
    }
}

void TSerialConversion::OnError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    // Read before Close, which clears the port's error text. Closing comes before the message so
    // that its receiver already finds the port closed.
    const QString reason = m_port.errorString();
    const QString device = m_port.portName();
    if (error == QSerialPort::ResourceError || error == QSerialPort::PermissionError) {
        Close();
        if (Message)
            Message(m_language.GetText(38465).arg(device, reason));
        return;
    }
    if (error == QSerialPort::WriteError && Message) {
        m_pending = 0;
        Message(m_language.GetText(38467).arg(reason));
    }
}

} // namespace lx
