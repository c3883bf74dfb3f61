#include "printers/raw_print.h"

#include <algorithm>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "platform/cups_library.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"
#include "printers/printer_settings.h"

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

QString CupsError() { return QString::fromUtf8(Cups().cupsLastErrorString()); }

// Set when the last raw document failed because the print server could
// not be reached or its library is missing: the user is told that, not
// that the printer is missing.
bool &NoPrintSystem()
{
    static bool none = false;
    return none;
}

// Why a queue was not found: CUPS answers "does not exist" even when it
// never reached the print server, so the server is tried once itself.
QString QueueNotFoundReason(const QString &printerName)
{
    const QString missing = QStringLiteral("no queue \"%1\": %2").arg(printerName, CupsError());
    const CupsLibrary &cups = Cups();
    const char *server = cups.cupsServer();
    http_t *http = cups.httpConnect2(server, cups.ippPort(), nullptr, AF_UNSPEC, cups.cupsEncryption(), 1, 3000, nullptr);
    if (http) {
        cups.httpClose(http);
        return missing;
    }
    NoPrintSystem() = true;
    const QString where = server && server[0] == '/' ? QString::fromLocal8Bit(server)
                                                     : QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(server)).arg(cups.ippPort());
    return LanguagePropertyDialog().GetText(98259) + QLatin1Char(' ') + where;
}

// One raw document on one queue: find the queue, create the job, start
// the document, write, finish. A step that fails ends the job on the
// server and returns false with the step in LastError(). CUPS refuses a
// document without data, so empty data sends no job once the queue is
// known to be there.
bool SendRawDocument(const QString &printerName, const QString &documentName, const QByteArray &data)
{
    LastError().clear();
    NoPrintSystem() = false;
    const CupsLibrary &cups = Cups();
    if (!cups.loaded) {
        // The language files name the library by a placeholder; without
        // them the message stays in English.
        const QString text = LanguagePropertyDialog().GetText(88950);
        LastError() = text.contains(QLatin1String("%1")) ? text.arg(CupsLibraryName()) : NoCupsLibrary();
        NoPrintSystem() = true;
        return false;
    }
    // No name is no printer (CUPS would answer with its default queue).
    cups_dest_t *dest = printerName.trimmed().isEmpty()
                            ? nullptr
                            : cups.cupsGetNamedDest(CUPS_HTTP_DEFAULT, printerName.toUtf8().constData(), nullptr);
    if (!dest) {
        LastError() = QueueNotFoundReason(printerName);
        return false;
    }
    const QByteArray queue(dest->name);
    cups.cupsFreeDests(1, dest);
    if (data.isEmpty())
        return true;
    const QByteArray title = documentName.toUtf8();
    const int job = cups.cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(), 0, nullptr);
    if (job <= 0) {
        LastError() = QStringLiteral("create job: ") + CupsError();
        return false;
    }
    auto fail = [&](const char *step) {
        LastError() = QLatin1String(step) + QStringLiteral(": ") + CupsError();
        cups.cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        return false;
    };
    if (cups.cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE)
        return fail("start document");
    for (qsizetype at = 0; at < data.size(); at += 65536) {
        const qsizetype chunk = std::min<qsizetype>(65536, data.size() - at);
        if (cups.cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData() + at, size_t(chunk)) != HTTP_STATUS_CONTINUE) {
            // The request is finished before the job is cancelled.
            const QString error = CupsError();
            cups.cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
            LastError() = QStringLiteral("write: ") + error;
            cups.cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
            return false;
        }
    }
    if (cups.cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) > IPP_STATUS_OK_CONFLICTING)
        return fail("finish document");
    return true;
}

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
    ShowError(NoPrintSystem() ? LastError() : LanguagePropertyDialog().GetText(kPrinterNotFoundText));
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
    return SendRawDocument(printerName, QString(), m_buffer) || Failed();
}

bool SendLinesToPrinterRaw(const QString &printerName, const QList<QByteArray> &lines, const QString &documentName,
                           bool frame)
{
    if (RefusePdfPrinter(printerName))
        return false;
    QByteArray data;
    for (const QByteArray &line : lines) {
        if (frame)
            data.append('\x01');
        data.append(line);
        if (frame)
            data.append('\x17');
    }
    return SendRawDocument(printerName, documentName, data) || Failed();
}

bool TCupsRawPrinterSink::IsLSOfficePrinter(const QString &printerName)
{
    return LSOfficePrinterTest ? LSOfficePrinterTest(printerName) : lx::IsLSOfficePrinter(printerName);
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
