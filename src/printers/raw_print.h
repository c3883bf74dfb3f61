#pragma once
// Raw documents for label printers: their command languages must reach the
// printer unchanged, past any filter, so the bytes go to the print queue as
// one document of format "application/vnd.cups-raw" through the CUPS API.
//
// TSpooler is a byte buffer that producers fill (the Valentin converter,
// "Datei übertragen") and that goes as one document to the job's printer.
// SendLinesToPrinterRaw hands a list of lines to a printer as one
// document. Both report a queue that is missing or a step that fails
// ("Drucker nicht gefunden!") and return false, so that callers stop; a
// print server out of reach, or the print system's library not installed,
// is named as such instead.
// The built-in PDF printer takes no raw data: a message, false. CUPS takes
// no document without data: empty data sends no job (true) once the queue
// is known to be there.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "output/output_services.h"

namespace lx {

class TSpooler {
public:
    void AddByte(std::uint8_t byte) { m_buffer.append(char(byte)); }
    // 8-bit text, one byte per character, nothing added.
    void AddString(const QByteArray &text) { m_buffer.append(text); }
    void Clear() { m_buffer.clear(); }
    const QByteArray &Buffer() const { return m_buffer; }

    // The whole buffer as one document to the current job's printer; the
    // buffer is kept on every path.
    bool PrintRaw() const;
    bool PrintRaw(const QString &printerName) const;

private:
    QByteArray m_buffer;
};

// The program's one spooler, created by the start-up.
extern std::unique_ptr<TSpooler> Spooler;

// The lines as one document to the printer, in list order; with frame each
// line goes as SOH, the line, ETB. No separators are written. True when the
// document was completed. Nothing is read back from the printer.
bool SendLinesToPrinterRaw(const QString &printerName, const QList<QByteArray> &lines,
                           const QString &documentName, bool frame);

// Where the failing step of the last raw document stopped (empty after a
// success); for logs and tests.
QString LastRawPrintError();

// The dispatcher's raw output through the functions above.
class TCupsRawPrinterSink : public TRawPrinterSink {
public:
    // Which queues are LSOffice printers; empty: the options' LSOffice list.
    std::function<bool(const QString &printerName)> LSOfficePrinterTest;

    bool IsLSOfficePrinter(const QString &printerName) override;
    bool SendLinesToPrinterRaw(const QString &printerName, const TRawDocument &document) override;
    void LoadMaterialColorLS() override;
    void ClearSpooler() override;
};

// Installs the CUPS sink into OutputServices() and returns it.
TCupsRawPrinterSink &InstallRawPrinterOutput();

} // namespace lx
