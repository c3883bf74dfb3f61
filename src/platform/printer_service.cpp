#include "platform/printer_service.h"

#include <QPrinter>
#include <QPageLayout>
#include <QPrinterInfo>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "platform/atomic_file.h"
#include "platform/cups_library.h"

namespace lx {

namespace {

PrinterService *gInstalled = nullptr;

} // namespace

QStringList WithPdfPrinter(QStringList systemNames)
{
    systemNames.removeAll(QLatin1String(PdfPrinterName));
    systemNames.append(QLatin1String(PdfPrinterName));
    return systemNames;
}

QString DefaultOrPdfPrinter(const QString &systemDefault)
{
    return systemDefault.isEmpty() ? QString::fromLatin1(PdfPrinterName) : systemDefault;
}

QStringList SystemPrinterService::PrinterNames() const
{
    return WithPdfPrinter(QPrinterInfo::availablePrinterNames());
}

QString SystemPrinterService::DefaultPrinterName() const
{
    return DefaultOrPdfPrinter(QPrinterInfo::defaultPrinterName());
}

std::optional<TPrinterPageInfo> PrinterService::PageInfo(const QString &name) const
{
    QPrinter printer(QPrinter::HighResolution);
    if (!SelectPrinter(printer, name))
        return std::nullopt;
    // The device's own limits, not the margins Qt starts a page with: a PDF
    // file can be printed to its edge, though Qt gives it 10 pt all round.
    QPageLayout layout = printer.pageLayout();
    layout.setMargins(layout.minimumMargins());
    const int dpi = printer.resolution();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    TPrinterPageInfo info;
    info.DpiX = info.DpiY = dpi;
    info.PageWidth = full.width();
    info.PageHeight = full.height();
    info.PrintableWidth = paint.width();
    info.PrintableHeight = paint.height();
    info.OffsetLeft = paint.left() - full.left();
    info.OffsetTop = paint.top() - full.top();
    return info;
}

namespace {

// The named destination of the print system; freed when it goes.
struct NamedDest {
    explicit NamedDest(const QString &name)
    {
        if (!name.isEmpty() && !IsPdfPrinter(name) && Cups().loaded)
            dest = Cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    }
    ~NamedDest()
    {
        if (dest)
            Cups().cupsFreeDests(1, dest);
    }
    NamedDest(const NamedDest &) = delete;
    NamedDest &operator=(const NamedDest &) = delete;
    cups_dest_t *dest = nullptr;
};

} // namespace

QString PrinterService::MakeAndModel(const QString &name) const
{
    const NamedDest d(name);
    if (!d.dest)
        return {};
    return QString::fromUtf8(Cups().cupsGetOption("printer-make-and-model", d.dest->num_options, d.dest->options));
}

QList<std::pair<QString, QString>> PrinterService::QueueOptions(const QString &name) const
{
    QList<std::pair<QString, QString>> options;
    const NamedDest d(name);
    if (!d.dest)
        return options;
    for (int i = 0; i < d.dest->num_options; ++i)
        options.append({QString::fromUtf8(d.dest->options[i].name), QString::fromUtf8(d.dest->options[i].value)});
    return options;
}

std::optional<std::pair<int, int>> PrinterService::Resolution(const QString &name) const
{
    const NamedDest d(name);
    if (!d.dest)
        return std::nullopt;
    cups_dinfo_t *info = Cups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d.dest);
    if (!info)
        return std::nullopt;
    std::optional<std::pair<int, int>> dpi;
    if (ipp_attribute_t *a = Cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, d.dest, info, "printer-resolution");
        a && Cups().ippGetValueTag(a) == IPP_TAG_RESOLUTION) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = Cups().ippGetResolution(a, 0, &y, &units);
        if (units == IPP_RES_PER_CM)
            dpi = std::pair{int(std::lround(x * 2.54)), int(std::lround(y * 2.54))};
        else
            dpi = std::pair{x, y};
        if (dpi->first <= 0 || dpi->second <= 0)
            dpi.reset();
    }
    Cups().cupsFreeDestInfo(info);
    return dpi;
}

PrinterService &CurrentPrinterService()
{
    static SystemPrinterService system;
    return gInstalled ? *gInstalled : system;
}

PrinterService *SetPrinterService(PrinterService *service)
{
    PrinterService *previous = gInstalled;
    gInstalled = service;
    return previous;
}

bool IsPdfPrinter(const QString &name)
{
    return name == QLatin1String(PdfPrinterName);
}

bool SelectPrinter(QPrinter &printer, const QString &name, const QString &pdfFile)
{
    if (!CurrentPrinterService().PrinterNames().contains(name))
        return false;
    if (IsPdfPrinter(name)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFile);
        return true;
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    return true;
}

namespace {

// A PDF file ends with its "%%EOF" line; a writer stopped half way leaves
// no such end.
bool EndsAsPdf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    QByteArray tail(64, '\0');
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const off_t from = st.st_size > tail.size() ? st.st_size - tail.size() : 0;
        got = ::pread(fd, tail.data(), size_t(st.st_size - from), from);
    }
    ::close(fd);
    if (got <= 0)
        return false;
    tail.truncate(got);
    return tail.trimmed().endsWith("%%EOF");
}

} // namespace

PdfPrinterDocument::PdfPrinterDocument(QPrinter &printer) : m_printer(printer) {}

PdfPrinterDocument::~PdfPrinterDocument()
{
    // Not committed: the file is dropped, the printer names its target again.
    if (m_file)
        m_printer.setOutputFileName(m_target);
}

bool PdfPrinterDocument::Start(QString *reason)
{
    if (m_printer.outputFormat() != QPrinter::PdfFormat || m_printer.outputFileName().isEmpty())
        return true;
    m_target = m_printer.outputFileName();
    // What killed prints left in this folder goes now, whatever file they
    // were writing: a later run's numbered name is seldom printed to again.
    // A print under way holds its temporary and keeps it.
    RemoveStaleTemporariesIn(QFileInfo(m_target).absolutePath(), [](const QString &target) {
        return target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    });
    auto file = std::make_unique<AtomicFileWriter>(m_target);
    if (!file->open(reason))
        return false;
    m_file = std::move(file);
    m_printer.setOutputFileName(m_file->temporaryPath());
    return true;
}

PdfPrinterDocument::Result PdfPrinterDocument::Commit(QString *reason)
{
    if (!m_file)
        return Result::Done;
    std::unique_ptr<AtomicFileWriter> file = std::move(m_file);
    const QString written = m_printer.outputFileName();
    m_printer.setOutputFileName(m_target);
    if (!EndsAsPdf(written))
        return Result::Incomplete;
    return file->commit(reason) ? Result::Done : Result::Failed;
}

} // namespace lx
