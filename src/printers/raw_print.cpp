#include "printers/raw_print.h"

#include <cups/cups.h>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"

namespace lx {

std::unique_ptr<TSpooler> Spooler;

namespace {

constexpr int kPrinterNotFoundText = 98250;
constexpr int kPdfPrinterNoRawText = 98251;

QString &LastError()
{
    static QString error;
    return error;
}

QString CupsError() { return QString::fromUtf8(cupsLastErrorString()); }

// One raw document on one queue: create the job, start the document,
// write, finish. Any step that fails ends the job on the server and
// returns false with the step in LastError().
class RawDocumentWriter {
public:
    RawDocumentWriter(const QString &printerName, const QString &documentName)
    {
        LastError().clear();
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printerName.toUtf8().constData(), nullptr);
        if (!dest) {
            LastError() = QStringLiteral("no queue \"%1\": %2").arg(printerName, CupsError());
            return;
        }
        m_queue = QByteArray(dest->name);
        cupsFreeDests(1, dest);
        const QByteArray title = documentName.toUtf8();
        m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_queue.constData(), title.constData(), 0, nullptr);
        if (m_job <= 0) {
            LastError() = QStringLiteral("create job: ") + CupsError();
            return;
        }
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, m_queue.constData(), m_job, title.constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE) {
            LastError() = QStringLiteral("start document: ") + CupsError();
            Cancel();
            return;
        }
        m_started = true;
    }

    ~RawDocumentWriter()
    {
        // A document left open is finished and its job cancelled.
        if (m_started) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, m_queue.constData());
            Cancel();
        }
    }

    bool Started() const { return m_started; }

    bool Write(const char *data, qsizetype size)
    {
        while (m_started && m_ok && size > 0) {
            const size_t chunk = size_t(std::min<qsizetype>(size, 65536));
            if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, chunk) != HTTP_STATUS_CONTINUE) {
                LastError() = QStringLiteral("write: ") + CupsError();
                m_ok = false;
            }
            data += chunk;
            size -= qsizetype(chunk);
        }
        return m_ok;
    }
    bool Write(const QByteArray &bytes) { return Write(bytes.constData(), bytes.size()); }

    bool Finish()
    {
        if (!m_started || !m_ok)
            return false;
        m_started = false;
        const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_queue.constData());
        if (status > IPP_STATUS_OK_CONFLICTING) {
            LastError() = QStringLiteral("finish document: ") + CupsError();
            Cancel();
            return false;
        }
        return true;
    }

private:
    void Cancel()
    {
        if (m_job > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, m_queue.constData(), m_job, 0);
        m_job = 0;
        m_started = false;
    }

    QByteArray m_queue;
    int m_job = 0;
    bool m_started = false;
    bool m_ok = true;
};

// The PDF printer writes PDF files: raw bytes have no place there.
bool RefusePdfPrinter(const QString &printerName)
{
    if (!IsPdfPrinter(printerName))
        return false;
    LastError() = QStringLiteral("the PDF printer takes no raw data");
    ShowError(LanguagePropertyDialog().GetText(kPdfPrinterNoRawText));
    return true;
}

bool Failed()
{
    ShowError(LanguagePropertyDialog().GetText(kPrinterNotFoundText));
    return false;
}

} // namespace

QString LastRawPrintError() { return LastError(); }

bool TSpooler::PrintRaw() const
{
    if (!CurrentJob)
        return Failed();
    return PrintRaw(CurrentJob->PrinterName);
}

bool TSpooler::PrintRaw(const QString &printerName) const
{
    if (RefusePdfPrinter(printerName))
        return false;
    RawDocumentWriter writer(printerName, QString());
    if (!writer.Started() || !writer.Write(m_buffer) || !writer.Finish())
        return Failed();
    return true;
}

bool SendLinesToPrinterRaw(const QString &printerName, const QList<QByteArray> &lines, const QString &documentName,
                           bool frame)
{
    if (RefusePdfPrinter(printerName))
        return false;
    RawDocumentWriter writer(printerName, documentName);
    if (!writer.Started())
        return Failed();
    static const char soh = 0x01, etb = 0x17;
    for (const QByteArray &line : lines) {
        const bool written = frame ? writer.Write(&soh, 1) && writer.Write(line) && writer.Write(&etb, 1)
                                   : writer.Write(line);
        if (!written)
            return Failed();
    }
    if (!writer.Finish())
        return Failed();
    return true;
}

bool TCupsRawPrinterSink::IsLSOfficePrinter(const QString &printerName)
{
    return LSOfficePrinterTest && LSOfficePrinterTest(printerName);
}

bool TCupsRawPrinterSink::SendLinesToPrinterRaw(const QString &printerName, const TRawDocument &document)
{
    // The control lines carry their own SOH and ETB.
    return lx::SendLinesToPrinterRaw(printerName, document.Lines, document.Name, false);
}

void TCupsRawPrinterSink::LoadMaterialColorLS()
{
    if (CurrentJob)
        lx::LoadMaterialColorLS(*CurrentJob);
}

void TCupsRawPrinterSink::ClearSpooler()
{
    if (Spooler)
        Spooler->Clear();
}

TCupsRawPrinterSink &InstallRawPrinterOutput()
{
    static TCupsRawPrinterSink sink;
    OutputServices().RawSink = &sink;
    return sink;
}

} // namespace lx
