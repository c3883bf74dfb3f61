#pragma once
// The serial job conversion: the program stands in for a cab label printer
// on a serial line. Label data arriving on the port is read once a line end
// (CR) has come and the line has been quiet for WaitMs, so that the rest of
// a transmission is there; then it becomes the current job (TImportCAB) and
// is output without saving the job. One reception runs at a time; the
// window never waits for the line.
//
// The same port sends the Valentin test and configuration records; every
// byte of a send goes out, however long it is.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

#include "output/output_services.h"
#include "settings/auto_job_settings.h"

namespace lx {

class TLanguagePropertyDialog;

// SOH, text, ETB.
QByteArray SohEtbFramed(const QByteArray &text);

namespace SerialRecords {
// The test label: SOH "FF----r--------" ETB (17 bytes).
QByteArray TestLabel();
// The printer inquiry: SOH "FCRBA-w" eight "p" ETB (17 bytes).
QByteArray Inquiry();
// SOH "TD" ETB.
QByteArray ShowContent();
// Each line framed, one after the other.
QByteArray FramedLines(const QStringList &lines);
// "#b,baud;#d,bits;#s,stop;#V1,v1;#V2,v2;#S,0|1;#X;"
QByteArray Configuration(const QString &baud, const QString &dataBits, const QString &stopBits, int barcodeValue1,
                         int barcodeValue2, bool externalStartOff);
// "#F,size,name;" and the file's bytes; no value and *error when the file
// cannot be read or is over MaxDownloadBytes.
inline constexpr qint64 MaxDownloadBytes = qint64(64) * 1024 * 1024;
std::optional<QByteArray> FileDownload(const QString &path, const TLanguagePropertyDialog &language,
                                       QString *error);
} // namespace SerialRecords

class TSerialConversion : public QObject {
    Q_OBJECT

public:
    explicit TSerialConversion(const TLanguagePropertyDialog &language, QObject *parent = nullptr);
    ~TSerialConversion() override;

    // Milliseconds after the first CR before the data is taken.
    int WaitMs = 500;
    // Whole receptions are turned into jobs and output (else only shown).
    bool Processing = true;

    // The job's output without saving it (the Auto-Job interpreter's).
    std::function<OutputResult()> Output;
    // A reception's lines, for the status memo (called before processing).
    std::function<void(const QStringList &lines)> LinesReceived;
    // A message for the user (a bad line, a failed send, a lost port).
    std::function<void(const QString &message)> Message;
    // All bytes of the last send went out.
    std::function<void()> SendDone;

    // The port with the AUTOJOB settings. Stop bits "1,5" and a device that
    // does not open are refused with the message in *error.
    bool Open(const QString &device, const TAutoJobSerialPort &settings, QString *error);
    void Close();
    bool IsOpen() const { return m_port.isOpen(); }
    bool Receiving() const { return m_receiving; }
    QString Device() const { return m_port.portName(); }

    // The lines into the current job (from the default object), then the
    // output when output is set. False after a message: the job unchanged.
    bool ProcessLines(const QStringList &lines, bool output);

    // Queues every byte for the port; false (and the message) when the
    // port is not open.
    bool Send(const QByteArray &bytes);
    qint64 PendingBytes() const { return m_pending; }

private:
    void OnReadyRead();
    void OnWaitOver();
    void OnBytesWritten(qint64 n);
    void OnError(QSerialPort::SerialPortError error);

    const TLanguagePropertyDialog &m_language;
    QSerialPort m_port;
    QTimer m_wait;
    QByteArray m_buffer;
    qint64 m_pending = 0;
    bool m_receiving = false;
};

} // namespace lx
