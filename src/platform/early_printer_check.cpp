/*
 * Asks the print library for its queues on a separate thread and hands the answer to the start.
 * The constructor launches the query and registers the object in gRunning; StartPrinterList takes
 * it from there and joins the thread before reading the answer. When no check is registered, the
 * current printer service is asked instead.
 */
#include "platform/early_printer_check.h"

#include "platform/cups_library.h"
#include "platform/printer_service.h"

namespace lx {

namespace {

std::atomic<EarlyPrinterCheck *> gRunning{nullptr};

// A destination's name in Qt's printer list.
QString PrinterId(const cups_dest_t &dest)
{
    QString id = QString::fromLocal8Bit(dest.name);
    if (dest.instance)
        id += QLatin1Char('/') + QString::fromLocal8Bit(dest.instance);
    return id;
}

} // namespace

TPrinterList AskSystemPrinters()
{
    QStringList names;
    QString defaultName;
    const CupsLibrary &cups = Cups();
    if (cups.loaded) {
        cups_dest_t *dests = nullptr;
        const int count = cups.cupsGetDests(&dests);
        for (int i = 0; i < count; ++i) {
            names.append(PrinterId(dests[i]));
            // The first destination marked as default wins.
            if (dests[i].is_default && defaultName.isEmpty())
                defaultName = names.last();
        }
        cups.cupsFreeDests(count, dests);
    }
    return {WithPdfPrinter(names), DefaultOrPdfPrinter(defaultName)};
}

EarlyPrinterCheck::EarlyPrinterCheck()
{
    try {
        m_thread = std::thread([this] { m_answer = AskSystemPrinters(); });
    } catch (const std::system_error &) {
        // Without a thread the start asks the printer service itself.
        return;
    }
    gRunning = this;
}

EarlyPrinterCheck::~EarlyPrinterCheck()
{
    EarlyPrinterCheck *self = this;
    // Clears the registration only if it is still this object; one already taken, or a later
    // check's, stays as it is.
    gRunning.compare_exchange_strong(self, nullptr);
    // The thread writes m_answer, so it must end before the members go.
    Wait();
}

const TPrinterList &EarlyPrinterCheck::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_answer;
}

TPrinterList StartPrinterList()
{
    PrinterService &service = CurrentPrinterService();
    EarlyPrinterCheck *early = gRunning.exchange(nullptr);
    if (early && dynamic_cast<SystemPrinterService *>(&service))
        return early->Wait();
    return {service.PrinterNames(), service.DefaultPrinterName()};
}

} // namespace lx
