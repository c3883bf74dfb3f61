// The PDF page reader module: poppler behind the PdfPages interface, built
// as a module of its own and opened by the PDF layer on first use.
#include "pdf/pdf_pages.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QVariant>

#include <poppler-qt6.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <memory>
#include <vector>

namespace lx {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// Given to poppler as its abort callback and called once more by Render afterwards. The deadline
// is a moment on the clock in milliseconds since the epoch, not a duration.
bool RenderTooLong(const QVariant &deadline)
{
    return QDateTime::currentMSecsSinceEpoch() > deadline.toLongLong();
}

// The second modulo brings negative turns into 0 to 3, since C++ keeps the sign of the remainder:
// -1 becomes 3 and gives Rotate270, 5 becomes 1 and gives Rotate90.
Poppler::Page::Rotation RotationOf(int quarterTurns)
{
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1: return Poppler::Page::Rotate90;
    case 2: return Poppler::Page::Rotate180;
    case 3: return Poppler::Page::Rotate270;
    default: return Poppler::Page::Rotate0;
    }
}

// Callers count pages from 1 and poppler from 0, hence the page - 1 in the methods below. A page
// that poppler can't hand out comes back null and ends the call with false or a null image.
class PopplerPages final : public PdfPages {
public:
    // The document must not be null, because the hints are set on it at once; lx_open_pdf_pages
    // checks that first.
    PopplerPages(std::unique_ptr<Poppler::Document> doc, const QString &path, const QByteArray &bytes)
        : m_doc(std::move(doc)), m_path(path), m_bytes(bytes)
    {
        m_doc->setRenderHint(Poppler::Document::Antialiasing, true);
        m_doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
        m_doc->setPaperColor(Qt::white);
    }

    int PageCount() const override { return m_doc->numPages(); }

    bool PageSize(int page, QSizeF *size) override
    {
        std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
        if (!p)
            return false;
        *size = p->pageSizeF();
        return true;
    }

    QImage Render(int page, double dpi, int quarterTurns, qint64 deadlineMs) override
    {
        std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
        if (!p)
            return {};
        const QSizeF size = p->pageSizeF();
        // The size stays in doubles until the limit below has passed, so a huge page can't
        // overflow the later cast to int. A page 595 points wide at 144 dpi gives 1190 pixels.
        double w = std::nearbyint(size.width() * dpi / 72.0);
        double h = std::nearbyint(size.height() * dpi / 72.0);
        // An odd number of quarter turns lays the page on its side. The test is against 0 because
        // -1 % 2 is -1.
        if (quarterTurns % 2 != 0)
            std::swap(w, h);
        // A hostile page size would ask for gigabytes.
        if (!(dpi > 0) || !(w >= 1 && h >= 1) || w * h > 400e6)
            return {};
        const QVariant deadline(deadlineMs);
        QImage image = p->renderToImage(dpi, dpi, 0, 0, static_cast<int>(w), static_cast<int>(h),
                                        RotationOf(quarterTurns), nullptr, nullptr, RenderTooLong, deadline);
        // The clock is read again after rendering, so an image that was finished too late is
        // dropped as well.
        if (image.isNull() || RenderTooLong(deadline))
            return {};
        return image;
    }

    bool Draw(QPainter *painter, int page, const QRectF &target, int quarterTurns) override
    {
        std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
        if (!p || !painter)
            return false;
        // From here on the size is that of the turned page, which is what has to fill the target.
        QSizeF size = p->pageSizeF();
        if (quarterTurns % 2 != 0)
            size.transpose();
        if (size.isEmpty() || target.isEmpty())
            return false;
        // Backend and paper hint belong to the whole document, not to this call. Both are put back
        // below, as Render counts on the Splash backend and white paper; the early returns come
        // before this point so they leave nothing changed.
        m_doc->setRenderBackend(Poppler::Document::QPainterBackend);
        m_doc->setRenderHint(Poppler::Document::IgnorePaperColor, true);
        painter->save();
        // After the move and the scaling one painter unit is one page point. A page 200 points
        // wide on a target 400 wide is scaled by 2.
        painter->translate(target.topLeft());
        painter->scale(target.width() / size.width(), target.height() / size.height());
        // Set after the scaling, so the rectangle is in page points; intersecting keeps a clip the
        // caller already had.
        painter->setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
        // At 72 dpi one pixel is one point. Rounding up keeps a fractional edge, 595.28 becoming
        // 596, and the clip trims what goes beyond the page.
        const bool ok = p->renderToPainter(painter, 72.0, 72.0, 0, 0, static_cast<int>(std::ceil(size.width())),
                                           static_cast<int>(std::ceil(size.height())), RotationOf(quarterTurns));
        painter->restore();
        m_doc->setRenderHint(Poppler::Document::IgnorePaperColor, false);
        m_doc->setRenderBackend(Poppler::Document::SplashBackend);
        return ok;
    }

    // The area is in points, while TextBoxes reports its rectangles in millimetres.
    bool Text(int page, const QRectF &areaPoints, QString *text) override
    {
        std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
        if (!p)
            return false;
        *text = p->text(areaPoints);
        return true;
    }

    // Appends to the list and adds font names where they can be found. Missing fonts are no
    // failure: the boxes then keep an empty name and the result is still true.
    bool TextBoxes(int page, QList<PdfTextBox> *out) override
    {
        std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
        if (!p)
            return false;
        const double k = kPointsPerMm;
        for (const std::unique_ptr<Poppler::TextBox> &box : p->textList()) {
            const QRectF r = box->boundingBox();
            out->push_back({box->text(), QRectF(r.left() / k, r.top() / k, r.width() / k, r.height() / k), {}});
        }

        // The same words from the C++ interface, which names their fonts. Both
        // come from one text extraction, so the lists agree; a word is still
        // only named when its text and place match.
        poppler::document *fonts = FontDocument();
        if (!fonts || page > fonts->pages())
            return true;
        const std::unique_ptr<poppler::page> cppPage(fonts->create_page(page - 1));
        if (!cppPage)
            return true;
        // Font names are only collected when this flag asks for them.
        const std::vector<poppler::text_box> named = cppPage->text_list(poppler::page::text_list_include_font);
        // A word matches when its text is equal and its left and top edges are each less than 0.2
        // mm away. The word's box is in points, hence the division.
        auto matches = [&](const PdfTextBox &box, const poppler::text_box &word) {
            const poppler::rectf b = word.bbox();
            const std::vector<char> utf8 = word.text().to_utf8();
            return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())) == box.text &&
                   std::abs(b.x() / k - box.rectMm.left()) < 0.2 && std::abs(b.y() / k - box.rectMm.top()) < 0.2;
        };
        // The word expected for the next box, which makes the usual case one comparison per box.
        // With boxes A B C and words A X B C, B fails at 1, is found at 2 by the search from the
        // start, and C then matches at 3 directly. A box without a match leaves the position as it
        // was.
        std::size_t next = 0;
        for (PdfTextBox &box : *out) {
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
        return true;
    }

private:
    // poppler's C++ interface, only for what the Qt one does not tell: the
    // fonts of the text boxes. Opened on first use.
    poppler::document *FontDocument()
    {
        // Set before the attempt, so a document that can't be opened is tried once and not again
        // for every page.
        if (!m_fontDocTried) {
            m_fontDocTried = true;
            poppler::document *opened =
                m_path.isEmpty() ? poppler::document::load_from_raw_data(m_bytes.constData(), int(m_bytes.size()))
                                 : poppler::document::load_from_file(QFile::encodeName(m_path).toStdString());
            m_fontDoc.reset(opened);
            // A locked document gives no text, so it is dropped and the boxes stay without font
            // names.
            if (m_fontDoc && m_fontDoc->is_locked())
                m_fontDoc.reset();
        }
        return m_fontDoc.get();
    }

    std::unique_ptr<Poppler::Document> m_doc;
    QString m_path;     // the file, when opened from one
    QByteArray m_bytes; // the document's bytes, when opened from them; read in place
    // Declared after m_bytes and so destroyed before it, which matters because it may still read
    // from those bytes.
    std::unique_ptr<poppler::document> m_fontDoc;
    bool m_fontDocTried = false;
};

} // namespace

} // namespace lx

// The module's entry point, with C linkage so that it can be looked up by its plain name. The
// fault is written on every path, so it must not be null.
extern "C" __attribute__((visibility("default"))) lx::PdfPages *lx_open_pdf_pages(int version, const QString *path,
                                                                               const QByteArray *bytes,
                                                                               lx::PdfPagesFault *fault)
{
    using namespace lx;
    *fault = PdfPagesFault::CannotRead;
    // Exactly one of path and bytes has to be given; both or neither is refused, as is a caller
    // with another interface version. The fault is already CannotRead here.
    if (version != kPdfPagesVersion || (path == nullptr) == (bytes == nullptr))
        return nullptr;
    std::unique_ptr<Poppler::Document> doc = path ? Poppler::Document::load(*path) : Poppler::Document::loadFromData(*bytes);
    if (!doc)
        return nullptr;
    if (doc->isLocked()) {
        *fault = PdfPagesFault::Encrypted;
        return nullptr;
    }
    *fault = PdfPagesFault::None;
    // The object is handed over as a raw pointer and nothing here keeps hold of it, so the caller
    // has to delete it.
    return new PopplerPages(std::move(doc), path ? *path : QString(), bytes ? *bytes : QByteArray());
}
