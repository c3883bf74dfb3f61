#include "pdf/pdf_renderer.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QVariant>

#include <poppler-qt6.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_messages.h"

namespace lx {

namespace {

// A page that takes longer than this to render is given up (hostile input).
constexpr qint64 kRenderLimitMs = 30000;

bool RenderTooLong(const QVariant &deadline)
{
    return QDateTime::currentMSecsSinceEpoch() > deadline.toLongLong();
}

Poppler::Page::Rotation RotationOf(int quarterTurns)
{
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1: return Poppler::Page::Rotate90;
    case 2: return Poppler::Page::Rotate180;
    case 3: return Poppler::Page::Rotate270;
    default: return Poppler::Page::Rotate0;
    }
}

} // namespace

struct PdfRenderer::Impl {
    QString name;
    QString path;     // the file, when opened from one
    QByteArray bytes; // the document's bytes, when opened from them
    std::unique_ptr<Poppler::Document> doc;
    // poppler's C++ interface, only for what the Qt one does not tell:
    // the fonts of the text boxes. Opened on first use.
    std::unique_ptr<poppler::document> fontDoc;
    bool fontDocTried = false;
    QString error;

    poppler::document *FontDocument()
    {
        if (!fontDocTried) {
            fontDocTried = true;
            poppler::document *opened =
                path.isEmpty() ? poppler::document::load_from_raw_data(bytes.constData(), int(bytes.size()))
                               : poppler::document::load_from_file(QFile::encodeName(path).toStdString());
            fontDoc.reset(opened);
            if (fontDoc && fontDoc->is_locked())
                fontDoc.reset();
        }
        return fontDoc.get();
    }

    std::unique_ptr<Poppler::Page> Page(int page)
    {
        if (page < 1 || page > doc->numPages()) {
            error = PdfMessage(PdfText::NoSuchPage, name, page);
            return nullptr;
        }
        std::unique_ptr<Poppler::Page> p = doc->page(page - 1);
        if (!p)
            error = PdfMessage(PdfText::PageFailed, name, page);
        return p;
    }

    static std::unique_ptr<PdfRenderer> Make(std::unique_ptr<Poppler::Document> doc, const QString &name,
                                         QString *error)
    {
        if (!doc || doc->isLocked()) {
            if (error)
                *error = PdfMessage(doc ? PdfText::Encrypted : PdfText::CannotRead, name);
            return nullptr;
        }
        doc->setRenderHint(Poppler::Document::Antialiasing, true);
        doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
        doc->setPaperColor(Qt::white);
        auto impl = std::make_unique<Impl>();
        impl->name = name;
        impl->doc = std::move(doc);
        return std::unique_ptr<PdfRenderer>(new PdfRenderer(std::move(impl)));
    }
};

PdfRenderer::PdfRenderer(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
PdfRenderer::~PdfRenderer() = default;

std::unique_ptr<PdfRenderer> PdfRenderer::Open(const QString &path, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = PdfMessage(PdfText::CannotRead, path);
        return nullptr;
    }
    std::unique_ptr<PdfRenderer> view = Impl::Make(Poppler::Document::load(path), path, error);
    if (view)
        view->d->path = path;
    return view;
}

std::unique_ptr<PdfRenderer> PdfRenderer::OpenBytes(const QByteArray &bytes, const QString &name,
                                            QString *error)
{
    std::unique_ptr<PdfRenderer> view = Impl::Make(Poppler::Document::loadFromData(bytes), name, error);
    if (view)
        view->d->bytes = bytes; // shared, not copied; the C++ interface reads it in place
    return view;
}

QString PdfRenderer::LastError() const { return d->error; }
int PdfRenderer::PageCount() const { return d->doc->numPages(); }

bool PdfRenderer::PageSize(int page, double *width, double *height) const
{
    std::unique_ptr<Poppler::Page> p = d->Page(page);
    if (!p)
        return false;
    const QSizeF size = p->pageSizeF();
    *width = size.width();
    *height = size.height();
    return true;
}

QImage PdfRenderer::Render(int page, double dpi, int quarterTurns)
{
    std::unique_ptr<Poppler::Page> p = d->Page(page);
    if (!p)
        return {};
    const QSizeF size = p->pageSizeF();
    double w = std::nearbyint(size.width() * dpi / 72.0);
    double h = std::nearbyint(size.height() * dpi / 72.0);
    if (quarterTurns % 2 != 0)
        std::swap(w, h);
    // A hostile page size would ask for gigabytes.
    if (!(dpi > 0) || !(w >= 1 && h >= 1) || w * h > 400e6) {
        d->error = PdfMessage(PdfText::PageFailed, d->name, page);
        return {};
    }
    const QVariant deadline(QDateTime::currentMSecsSinceEpoch() + kRenderLimitMs);
    QImage image = p->renderToImage(dpi, dpi, 0, 0, static_cast<int>(w), static_cast<int>(h),
                                    RotationOf(quarterTurns), nullptr, nullptr, RenderTooLong,
                                    deadline);
    if (image.isNull() || RenderTooLong(deadline)) {
        d->error = PdfMessage(PdfText::PageFailed, d->name, page);
        return {};
    }
    return image;
}

bool PdfRenderer::Draw(QPainter *painter, int page, const QRectF &target, int quarterTurns)
{
    std::unique_ptr<Poppler::Page> p = d->Page(page);
    if (!p || !painter)
        return false;
    QSizeF size = p->pageSizeF();
    if (quarterTurns % 2 != 0)
        size.transpose();
    if (size.isEmpty() || target.isEmpty())
        return false;
    d->doc->setRenderBackend(Poppler::Document::QPainterBackend);
    d->doc->setRenderHint(Poppler::Document::IgnorePaperColor, true);
    painter->save();
    painter->translate(target.topLeft());
    painter->scale(target.width() / size.width(), target.height() / size.height());
    painter->setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    const bool ok = p->renderToPainter(painter, 72.0, 72.0, 0, 0, static_cast<int>(std::ceil(size.width())),
                                       static_cast<int>(std::ceil(size.height())),
                                       RotationOf(quarterTurns));
    painter->restore();
    d->doc->setRenderHint(Poppler::Document::IgnorePaperColor, false);
    d->doc->setRenderBackend(Poppler::Document::SplashBackend);
    if (!ok)
        d->error = PdfMessage(PdfText::PageFailed, d->name, page);
    return ok;
}

QString PdfRenderer::Text(int page, const QRectF &areaMm)
{
    std::unique_ptr<Poppler::Page> p = d->Page(page);
    if (!p)
        return {};
    const double k = kPointsPerMm;
    const QRectF area(areaMm.left() * k, areaMm.top() * k, areaMm.width() * k, areaMm.height() * k);
    return p->text(area);
}

QList<PdfTextBox> PdfRenderer::TextBoxes(int page)
{
    QList<PdfTextBox> out;
    std::unique_ptr<Poppler::Page> p = d->Page(page);
    if (!p)
        return out;
    const double k = kPointsPerMm;
    for (const std::unique_ptr<Poppler::TextBox> &box : p->textList()) {
        const QRectF r = box->boundingBox();
        out.push_back({box->text(), QRectF(r.left() / k, r.top() / k, r.width() / k, r.height() / k), {}});
    }

    // The same words from the C++ interface, which names their fonts. Both
    // come from one text extraction, so the lists agree; a word is still
    // only named when its text and place match.
    poppler::document *fonts = d->FontDocument();
    if (!fonts || page > fonts->pages())
        return out;
    const std::unique_ptr<poppler::page> cppPage(fonts->create_page(page - 1));
    if (!cppPage)
        return out;
    const std::vector<poppler::text_box> named = cppPage->text_list(poppler::page::text_list_include_font);
    auto matches = [&](const PdfTextBox &box, const poppler::text_box &word) {
        const poppler::rectf b = word.bbox();
        const std::vector<char> utf8 = word.text().to_utf8();
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())) == box.text &&
               std::abs(b.x() / k - box.rectMm.left()) < 0.2 && std::abs(b.y() / k - box.rectMm.top()) < 0.2;
    };
    std::size_t next = 0;
    for (PdfTextBox &box : out) {
        std::size_t at = next;
        if (at >= named.size() || !matches(box, named[at])) {
            at = 0;
            while (at < named.size() && !matches(box, named[at]))
                ++at;
        }
        if (at < named.size()) {
            box.fontName = QString::fromStdString(named[at].get_font_name());
            next = at + 1;
        }
    }
    return out;
}

QImage RenderPdfPage(const QString &path, int page, double dpi, int quarterTurns, QString *error)
{
    std::unique_ptr<PdfRenderer> view = PdfRenderer::Open(path, error);
    if (!view)
        return {};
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
