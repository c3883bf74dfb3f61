#include "platform/printer_service.h"

#include <QPrinter>
#include <QPageLayout>
#include <QPrinterInfo>

#include <cerrno>
#include <cmath>
#include <cstring>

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

std::function<void(const QString &)> &PdfWorkFolderLookHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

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
// no such end. Read from the file held open, not from whatever its name
// leads to now.
bool EndsAsPdf(int fd)
{
    struct stat st {};
    QByteArray tail(64, '\0');
    ssize_t got = -1;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const off_t from = st.st_size > tail.size() ? st.st_size - tail.size() : 0;
        got = ::pread(fd, tail.data(), size_t(st.st_size - from), from);
    }
    if (got <= 0)
        return false;
    tail.truncate(got);
    return tail.trimmed().endsWith("%%EOF");
}

QString ErrnoReason(const QString &path, int error)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// A name the PDF engine opens (it takes no descriptor) that leads to the
// open file fd itself, not through its folder's name, which another user
// of a shared folder may swap for a link meanwhile. Empty (reason given)
// where the system has no such name for this very file.
QString HeldFileName(int fd, QString *reason)
{
    const QString name = QStringLiteral("/proc/self/fd/%1").arg(fd);
    struct stat held {}, reached {};
    if (fd < 0 || ::fstat(fd, &held) != 0) {
        *reason = ErrnoReason(name, EBADF);
        return {};
    }
    if (::stat(QFile::encodeName(name).constData(), &reached) != 0) {
        *reason = ErrnoReason(name, errno);
        return {};
    }
    if (reached.st_dev != held.st_dev || reached.st_ino != held.st_ino) {
        *reason = ErrnoReason(name, ESTALE);
        return {};
    }
    return name;
}

} // namespace

void SetPdfWorkFolderLookHook(std::function<void(const QString &work)> hook)
{
    PdfWorkFolderLookHook() = std::move(hook);
}

QString PdfPrinterWorkFolder(const QString &folder, uid_t user)
{
    // One per user: a folder another user's killed print left (theirs to
    // write in and clean up) never stands in this user's way.
    return QDir(folder).filePath(QStringLiteral(".ludex-pdf-work-%1").arg(user));
}

QString PdfPrinterWorkFolder(const QString &folder)
{
    return PdfPrinterWorkFolder(folder, ::geteuid());
}

QString FreePdfFileName(const QString &folder, const QString &base, const std::function<bool(const QString &path)> &taken)
{
    const QDir dir(folder);
    const auto nameOf = [&](qint64 n) {
        return dir.filePath(n == 1 ? base + QStringLiteral(".pdf")
                                   : base + u' ' + QString::number(n) + QStringLiteral(".pdf"));
    };
    // Anything under the name is taken, a link that leads nowhere too, and
    // so is a name that cannot be looked at.
    const auto isTaken = [&](qint64 n) {
        const QString path = nameOf(n);
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT || (taken && taken(path));
    };
    if (!isTaken(1))
        return nameOf(1);
    // No listing of the folder, which costs with every earlier print: the
    // numbers 2, 4, 8, ... until one is free, then between the last taken
    // and that one a free number whose predecessor is taken. Without gaps in
    // the series that is the first free name; where earlier files were
    // deleted it may be a free one after a taken one. The commit never
    // replaces a file and, on a clash, asks again.
    constexpr qint64 last = qint64(1) << 40;
    qint64 lo = 1, hi = 2;
    while (hi < last && isTaken(hi)) {
        lo = hi;
        hi *= 2;
    }
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (isTaken(mid) ? lo : hi) = mid;
    }
    return nameOf(hi);
}

PdfPrinterDocument::PdfPrinterDocument(QPrinter &printer, std::function<QString()> nextName)
    : m_printer(printer), m_nextName(std::move(nextName))
{
}

PdfPrinterDocument::~PdfPrinterDocument()
{
    // Not committed: the file is dropped, the printer names its target again.
    if (m_file) {
        m_printer.setOutputFileName(m_target);
        m_file.reset();
        LeaveWorkFolder();
    }
}

void PdfPrinterDocument::LeaveWorkFolder()
{
    // Removed when empty; another print's file in it keeps it (ENOTEMPTY),
    // and a print about to write there makes it again. A link there is not
    // removed (ENOTDIR).
    if (!m_work.isEmpty())
        ::rmdir(QFile::encodeName(m_work).constData());
}

bool PdfPrinterDocument::Start(QString *reason)
{
    if (m_printer.outputFormat() != QPrinter::PdfFormat || m_printer.outputFileName().isEmpty())
        return true;
    m_target = m_printer.outputFileName();
    const QString own = PdfPrinterWorkFolder(QFileInfo(m_target).absolutePath());
    m_workRefused = false;
    // Another user may put anything under the name between the look at it
    // and its opening, and take it away again: what the opening finds there
    // is looked at once more and taken as if it had been there at the look.
    std::unique_ptr<AtomicFileWriter> file;
    QByteArray work;
    bool wasThere = false;
    for (int attempt = 0;; ++attempt) {
        m_work = own;
        work = QFile::encodeName(m_work);
        struct stat found {};
        wasThere = ::lstat(work.constData(), &found) == 0;
        const bool ownFolder = wasThere && S_ISDIR(found.st_mode) && found.st_uid == ::geteuid();
        if (PdfWorkFolderLookHook())
            PdfWorkFolderLookHook()(m_work);
        if (wasThere && !ownFolder) {
            // Not this user's own folder: another user's (which the sticky bit
            // of a shared folder keeps this user from removing), or a link, a
            // file or a pipe. It is left as it is; this print works in a
            // private folder of its own beside it, which goes with the print.
            QByteArray fresh = work + "-XXXXXX";
            if (!::mkdtemp(fresh.data())) {
                if (reason)
                    *reason = ErrnoReason(QFileInfo(m_target).absolutePath(), errno);
                m_work.clear();
                return false;
            }
            m_work = QFile::decodeName(fresh);
            work = fresh;
            wasThere = false;
        } else if (ownFolder) {
            // What killed prints left in the work folder goes now, whatever
            // file they were writing: a later run's numbered name is seldom
            // printed to again. A print under way holds its temporary and
            // keeps it. Only that small folder is looked at; the PDF folder
            // itself is left alone.
            RemoveStaleTemporariesInWorkFolder(m_work, IsPdfFileName);
        }
        // The name was free a moment ago; whatever took it meanwhile is
        // passed at the commit like a file.
        file = std::make_unique<AtomicFileWriter>(m_target, m_work, true);
        if (file->open(reason))
            break;
        file.reset();
        const bool privateFolder = m_work != own;
        // Left as it was found: only a folder this print made goes.
        if (!wasThere)
            LeaveWorkFolder();
        // Its own folder as it was found failed, or a private one did: that
        // is the reason. Else something came under the name meanwhile.
        struct stat now {};
        const bool ownNow = ::lstat(QFile::encodeName(own).constData(), &now) == 0 && S_ISDIR(now.st_mode)
                            && now.st_uid == ::geteuid();
        if (privateFolder || ownNow || attempt == 3) {
            m_workRefused = ::lstat(work.constData(), &found) == 0 && !S_ISDIR(found.st_mode);
            return false;
        }
    }
    QString why;
    const QString name = HeldFileName(file->descriptor(), &why);
    if (name.isEmpty()) {
        file.reset();
        if (!wasThere)
            LeaveWorkFolder();
        if (reason)
            *reason = why;
        return false;
    }
    m_file = std::move(file);
    m_printer.setOutputFileName(name);
    return true;
}

PdfPrinterDocument::Result PdfPrinterDocument::Commit(QString *reason)
{
    if (!m_file)
        return Result::Done;
    std::unique_ptr<AtomicFileWriter> file = std::move(m_file);
    m_printer.setOutputFileName(m_target);
    Result result = Result::Incomplete;
    if (EndsAsPdf(file->descriptor())) {
        // Another print of the name (another program's, a second
        // workstation's) may have ended first: its file stays, this one
        // takes the next name.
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
        result = file->commitNew(next, &placed, reason) ? Result::Done : Result::Failed;
        if (result == Result::Done) {
            m_target = placed;
            m_printer.setOutputFileName(placed);
        }
    }
    file.reset(); // a temporary file not placed goes before its folder
    LeaveWorkFolder();
    return result;
}

} // namespace lx
