/*
 * Answers page requests by checking the page number, passing the call to a reader object that a
 * separately loaded module supplies, and turning a failure into message text. An open call fetches
 * the module's entry function, hands it a path or bytes and wraps the object it returns. After
 * that, page calls run HasPage first, then the reader, then Failed if the reader reports trouble.
 * The message stays in m_error until a later failure replaces it, so LastError means something
 * only right after a failed call.
 */
#include "pdf/pdf_renderer.h"

#include <QDateTime>

#include "pdf/pdf_document.h"
#include "pdf/pdf_file_check.h"
#include "pdf/pdf_messages.h"
#include "platform/program_module.h"

namespace lx {

namespace {

// A page that takes longer than this to render is given up (hostile input).
constexpr qint64 kRenderLimitMs = 30000;

// Built beside the program (pdf/poppler_pages/CMakeLists.txt).
constexpr char kModuleName[] = "libludex-pdf-pages.so";

struct Module {
    PdfPagesOpenFunction open = nullptr;
    QString error;
};

const Module &LoadedModule()
{
    // The static is filled once, on the first call, and a failed load is kept as well: later calls
    // return the same null function and error text without trying again.
    static const Module module = [] {
        Module m;
        m.open = reinterpret_cast<PdfPagesOpenFunction>(
            OpenProgramModuleEntry(kModuleName, kPdfPagesEntry, "PDF page reader", &m.error));
        return m;
    }();
    return module;
}

} // namespace

PdfPagesOpenFunction OpenPdfPagesModule(const QString &file, QString *error)
{
    // Tries the given file on each call and leaves the module kept by LoadedModule as it is.
    return reinterpret_cast<PdfPagesOpenFunction>(
        OpenModuleEntry(file, kModuleName, kPdfPagesEntry, "PDF page reader", error));
}

PdfPagesOpenFunction PdfPagesModule(QString *error)
{
    const Module &module = LoadedModule();
    if (!module.open && error)
        *error = module.error;
    return module.open;
}

PdfRenderer::PdfRenderer(std::unique_ptr<PdfPages> pages, const QString &name)
    : m_pages(std::move(pages)), m_name(name)
{
}

PdfRenderer::~PdfRenderer() = default;

// One of path and bytes is set and the other is null, as the module's entry expects. The name
// serves the messages alone.
std::unique_ptr<PdfRenderer> PdfRenderer::OpenThroughModule(const QString *path, const QByteArray *bytes,
                                                            const QString &name, QString *error)
{
    QString why;
    const PdfPagesOpenFunction open = PdfPagesModule(&why);
    if (!open) {
        if (error)
            *error = PdfMessage(PdfText::CannotRead, name) + QLatin1Char('\n') + why;
        return nullptr;
    }
    PdfPagesFault fault = PdfPagesFault::None;
    // The entry returns a raw pointer that the caller owns, so it goes straight into a unique_ptr.
    std::unique_ptr<PdfPages> pages(open(kPdfPagesVersion, path, bytes, &fault));
    if (!pages) {
        if (error)
            *error = PdfMessage(fault == PdfPagesFault::Encrypted ? PdfText::Encrypted : PdfText::CannotRead, name);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<PdfRenderer>(new PdfRenderer(std::move(pages), name));
}

std::unique_ptr<PdfRenderer> PdfRenderer::Open(const QString &path, QString *error)
{
    // The file check comes first, so a refused file does not cause the module to be loaded.
    if (!CheckPdfFileToRead(path, error))
        return nullptr;
    return OpenThroughModule(&path, nullptr, path, error);
}

std::unique_ptr<PdfRenderer> PdfRenderer::OpenBytes(const QByteArray &bytes, const QString &name,
                                                    QString *error)
{
    return OpenThroughModule(nullptr, &bytes, name, error);
}

// Const, yet it records the error: m_error is mutable so that PageSize can stay const too.
bool PdfRenderer::HasPage(int page) const
{
    if (page < 1 || page > m_pages->PageCount()) {
        m_error = PdfMessage(PdfText::NoSuchPage, m_name, page);
        return false;
    }
    return true;
}

// Always returns false, which lets callers write "result || Failed(page)" or return it directly.
bool PdfRenderer::Failed(int page) const
{
    m_error = PdfMessage(PdfText::PageFailed, m_name, page);
    return false;
}

QString PdfRenderer::LastError() const { return m_error; }
int PdfRenderer::PageCount() const { return m_pages->PageCount(); }

bool PdfRenderer::PageSize(int page, double *width, double *height) const
{
    QSizeF size;
    if (!HasPage(page))
        return false;
    // On failure width and height keep the caller's values.
    if (!m_pages->PageSize(page, &size))
        return Failed(page);
    *width = size.width();
    *height = size.height();
    return true;
}

QImage PdfRenderer::Render(int page, double dpi, int quarterTurns)
{
    if (!HasPage(page))
        return {};
    // The reader takes a point in time, not a duration: now plus 30000 ms.
    QImage image =
        m_pages->Render(page, dpi, quarterTurns, QDateTime::currentMSecsSinceEpoch() + kRenderLimitMs);
    if (image.isNull())
        Failed(page);
    return image;
}

bool PdfRenderer::Draw(QPainter *painter, int page, const QRectF &target, int quarterTurns)
{
    if (!HasPage(page))
        return false;
    // These two cases return false without setting a message.
    if (!painter || target.isEmpty())
        return false;
    return m_pages->Draw(painter, page, target, quarterTurns) || Failed(page);
}

QString PdfRenderer::Text(int page, const QRectF &areaMm)
{
    if (!HasPage(page))
        return {};
    // The area comes in mm while the reader takes points, so 25.4 mm must arrive as 72.
    const double k = kPointsPerMm;
    QString text;
    if (!m_pages->Text(page, QRectF(areaMm.left() * k, areaMm.top() * k, areaMm.width() * k, areaMm.height() * k),
                       &text))
        Failed(page);
    return text;
}

QList<PdfTextBox> PdfRenderer::TextBoxes(int page)
{
    QList<PdfTextBox> boxes;
    if (HasPage(page) && !m_pages->TextBoxes(page, &boxes))
        Failed(page);
    return boxes;
}

QImage RenderPdfPage(const QString &path, int page, double dpi, int quarterTurns, QString *error)
{
    std::unique_ptr<PdfRenderer> view = PdfRenderer::Open(path, error);
    if (!view)
        return {};
    // A wrong page number and a failed render both give a null image, and LastError tells them
    // apart.
    QImage image = view->Render(page, dpi, quarterTurns);
    if (image.isNull() && error)
        *error = view->LastError();
    return image;
}

QImage RenderPdfBytes(const QByteArray &bytes, int page, double dpi, int quarterTurns, QString *error)
{
    std::unique_ptr<PdfRenderer> view = PdfRenderer::OpenBytes(bytes, QString(), error);
    if (!view)
        return {};
    QImage image = view->Render(page, dpi, quarterTurns);
    if (image.isNull() && error)
        *error = view->LastError();
    return image;
}

} // namespace lx
