#include "platform/printer_service.h"

#include <QPrinter>
#include <QPageLayout>
#include <QPrinterInfo>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/atomic_file.h"
#include "platform/cups_library.h"

namespace lx {

namespace {

PrinterService *gInstalled = nullptr;

bool IsPdfFileName(const QString &name) { return name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive); }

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

QString FreePdfFileName(const QString &folder, const QString &base, const std::function<bool(const QString &path)> &taken)
{
    // The numbers of the series in the folder (1 for "<base>.pdf"), read off
    // the names' bytes: no name is decoded. Letters are compared without
    // regard to case where they are ASCII.
    const QByteArray stem = QFile::encodeName(base);
    const auto sameLetters = [](const char *a, const char *b, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y)))
                return false;
        }
        return true;
    };
    std::vector<qint64> used;
    const auto note = [&](const char *name) {
        const std::size_t size = std::strlen(name);
        const std::size_t stemSize = std::size_t(stem.size());
        if (size < stemSize + 4 || !sameLetters(name + size - 4, ".pdf", 4)
            || !sameLetters(name, stem.constData(), stemSize))
            return;
        if (size == stemSize + 4) {
            used.push_back(1);
            return;
        }
        // " <number>" as the series writes it: "Schild 02.pdf" is another name.
        const char *digits = name + stemSize + 1;
        const std::size_t count = size - stemSize - 5;
        if (name[stemSize] != ' ' || count == 0 || count > 15 || digits[0] == '0')
            return;
        qint64 n = 0;
        for (std::size_t i = 0; i < count && n >= 0; ++i)
            n = digits[i] >= '0' && digits[i] <= '9' ? n * 10 + (digits[i] - '0') : -1;
        if (n >= 2)
            used.push_back(n);
    };
    // The same look removes what killed prints left there.
    RemoveStaleTemporariesIn(folder, IsPdfFileName, note);
    std::sort(used.begin(), used.end());
    auto next = used.cbegin();
    for (qint64 n = 1;; ++n) {
        while (next != used.cend() && *next < n)
            ++next;
        if (next != used.cend() && *next == n)
            continue;
        const QString path = QDir(folder).filePath(n == 1 ? base + QStringLiteral(".pdf")
                                                          : base + u' ' + QString::number(n) + QStringLiteral(".pdf"));
        if (!taken || !taken(path))
            return path;
    }
}

PdfPrinterDocument::PdfPrinterDocument(QPrinter &printer, std::function<QString()> nextName)
    : m_printer(printer), m_nextName(std::move(nextName))
{
}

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
    // A print under way holds its temporary and keeps it. A name chosen by
    // FreePdfFileName (nextName given) came with that look at the folder.
    if (!m_nextName)
        RemoveStaleTemporariesIn(QFileInfo(m_target).absolutePath(), IsPdfFileName);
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
    // Another print of the name (another program's, a second workstation's)
    // may have ended first: its file stays, this one takes the next name.
    const auto next = [this](const QString &) {
        if (m_nextName)
            return m_nextName();
        const QFileInfo first(m_target);
        QString base = first.fileName();
        if (base.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            base.chop(4);
        return FreePdfFileName(first.absolutePath(), base);
    };
    QString placed;
    if (!file->commitNew(next, &placed, reason))
        return Result::Failed;
    m_target = placed;
    m_printer.setOutputFileName(placed);
    return Result::Done;
}

} // namespace lx
