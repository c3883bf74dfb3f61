#include "import/metafile_picture.h"

#include <QPainter>
#include <QPicture>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <vector>

#include <libwmf/api.h>
#include <libwmf/svg.h>

#include "import/import_error.h"
#include "import/metafile_vectors.h"
#include "platform/library_on_first_use.h"

namespace lx {

namespace {

constexpr double kMaxPixels = 64.0 * 1024 * 1024;

// libwmf is opened with the first metafile, not at every start of the
// program (import/CMakeLists.txt names the library its headers belong to).
#define LX_WMF_FUNCTIONS(X)                                                                                        \
    X(wmf_api_create) X(wmf_api_destroy) X(wmf_mem_open) X(wmf_scan) X(wmf_display_size) X(wmf_stream_create)    \
    X(wmf_stream_destroy) X(wmf_play) X(wmf_svg_function)

struct WmfLibrary {
    LX_WMF_FUNCTIONS(LX_LIBRARY_POINTER)
    bool loaded = false;
};

const WmfLibrary &Wmf()
{
    static const WmfLibrary library = [] {
        WmfLibrary lib = OpenLibraryOnFirstUse<WmfLibrary>(LX_WMF_SONAME, [](WmfLibrary &lib, auto symbol) {
            bool all = true;
            LX_WMF_FUNCTIONS(LX_LIBRARY_RESOLVE)
            return all;
        });
        // The import says only that the picture does not decode; the log says why.
        if (!lib.loaded)
            qWarning("%s is not installed: metafiles cannot be read", LX_WMF_SONAME);
        return lib;
    }();
    return library;
}

std::uint16_t Word(const QByteArray &d, qsizetype at)
{
    return std::uint16_t(std::uint8_t(d[at]) | (std::uint8_t(d[at + 1]) << 8));
}

std::uint32_t DWord(const QByteArray &d, qsizetype at) { return Word(d, at) | (std::uint32_t(Word(d, at + 2)) << 16); }

// The bitmaps of the records that carry one pass the import's own checks
// (libwmf allocates by their headers): parameter words before the bitmap,
// and the parameter count of the same record without one.
bool BitmapFits(const QByteArray &d, qsizetype record, std::uint32_t words, std::uint16_t function)
{
    struct Carrier {
        std::uint16_t function;
        std::uint32_t before;
        std::uint32_t withoutBitmap;
    };
    static constexpr Carrier carriers[] = {
        {0x0F43, 11, 0}, // StretchDIBits
        {0x0B41, 10, 11}, // DibStretchBlt
        {0x0940, 8, 9},   // DibBitBlt
        {0x0D33, 9, 0},   // SetDIBitsToDevice
        {0x0142, 2, 0},   // DibCreatePatternBrush
    };
    const std::uint32_t params = words - 3;
    for (const Carrier &c : carriers) {
        if (c.function != function || params == c.withoutBitmap)
            continue;
        if (params <= c.before)
            return false;
        try {
            CheckDib(d.mid(record + 6 + 2 * qsizetype(c.before), 2 * qsizetype(params - c.before)), record);
        } catch (const ImportFileError &) {
            return false;
        }
    }
    return true;
}

// A standard header (type 1 or 2, nine words), after a placeable one or
// not, whose records all end inside the file and are no longer than its
// largest-record field: libwmf allocates by that field and reads by it.
bool LooksLikeMetafile(const QByteArray &d)
{
    const qsizetype base = d.size() >= 4 && Word(d, 0) == 0xCDD7 && Word(d, 2) == 0x9AC6 ? 22 : 0;
    if (d.size() < base + 18 || (Word(d, base) != 1 && Word(d, base) != 2) || Word(d, base + 2) != 9)
        return false;
    const std::uint32_t largest = DWord(d, base + 12);
    if (largest < 3 || std::int64_t(largest) * 2 > d.size() - base)
        return false;
    for (qsizetype at = base + 18; at + 6 <= d.size();) {
        const std::uint32_t words = DWord(d, at);
        if (words < 3 || words > largest || std::int64_t(words) * 2 > d.size() - at)
            return false;
        const std::uint16_t function = Word(d, at + 4);
        if (function == 0)
            break;
        if (!BitmapFits(d, at, words, function))
            return false;
        at += qsizetype(words) * 2;
    }
    return true;
}

// The placeable header's box in points, libwmf's unit; else the box found.
wmfD_Rect PlaceableBox(const QByteArray &d, wmfD_Rect found)
{
    if (d.size() < 22 || Word(d, 0) != 0xCDD7 || Word(d, 2) != 0x9AC6 || Word(d, 14) == 0)
        return found;
    const double toPoints = 72.0 / Word(d, 14);
    wmfD_Rect box;
    box.TL.x = float(std::int16_t(Word(d, 6)) * toPoints);
    box.TL.y = float(std::int16_t(Word(d, 8)) * toPoints);
    box.BR.x = float(std::int16_t(Word(d, 10)) * toPoints);
    box.BR.y = float(std::int16_t(Word(d, 12)) * toPoints);
    if (!(box.BR.x > box.TL.x && box.BR.y > box.TL.y))
        return found;
    return box;
}

// One libwmf session over the bytes; its memory is freed with it.
class WmfSession {
public:
    explicit WmfSession(const QByteArray &data) : m_data(data), m_copy(data.begin(), data.end())
    {
        if (!Wmf().loaded)
            return;
        wmfAPI_Options options{};
        options.function = Wmf().wmf_svg_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (Wmf().wmf_api_create(&m_api, flags, &options) != wmf_E_None) {
            Close();
            return;
        }
        if (Wmf().wmf_mem_open(m_api, m_copy.data(), long(m_copy.size())) != wmf_E_None
            || Wmf().wmf_scan(m_api, 0, &m_box) != wmf_E_None)
            Close();
    }
    ~WmfSession() { Close(); }
    WmfSession(const WmfSession &) = delete;
    WmfSession &operator=(const WmfSession &) = delete;

    bool Ok() const { return m_api != nullptr; }

    QSize Size96()
    {
        unsigned int w = 0, h = 0;
        if (!m_api || Wmf().wmf_display_size(m_api, &w, &h, 96, 96) != wmf_E_None)
            return {};
        return QSize(int(w), int(h));
    }

    QByteArray Svg()
    {
        if (!m_api)
            return {};
        wmf_svg_t *svg = WMF_SVG_GetData(m_api);
        svg->out = Wmf().wmf_stream_create(m_api, nullptr);
        svg->Description = const_cast<char *>("Ludex");
        // libwmf fits the drawing's own extent into the picture; a placeable
        // file's box keeps the drawing where it lies on its page.
        svg->bbox = PlaceableBox(m_data, m_box);
        const QSize size = Size96();
        svg->width = unsigned(std::max(1, size.width()));
        svg->height = unsigned(std::max(1, size.height()));
        svg->flags |= WMF_SVG_INLINE_IMAGES;
        const wmf_error_t played = Wmf().wmf_play(m_api, 0, &m_box);
        char *text = nullptr;
        unsigned long length = 0;
        Wmf().wmf_stream_destroy(m_api, svg->out, &text, &length);
        svg->out = nullptr;
        if (played != wmf_E_None || !text)
            return {};
        // Its pictures carry a transform that places them a second time; their
        // x, y, width and height alone are right.
        static const QRegularExpression imageTransform(QStringLiteral("(<image[^>]*?)\\s+transform=\"[^\"]*\""));
        return QString::fromUtf8(text, qsizetype(length)).replace(imageTransform, QStringLiteral("\\1")).toUtf8();
    }

private:
    void Close()
    {
        if (m_api)
            Wmf().wmf_api_destroy(m_api);
        m_api = nullptr;
    }

    const QByteArray &m_data;
    std::vector<unsigned char> m_copy;
    wmfAPI *m_api = nullptr;
    wmfD_Rect m_box{};
};

} // namespace

QSize MetafilePictureSize(const QByteArray &metafile)
{
    if (!LooksLikeMetafile(metafile))
        return {};
    std::int32_t w = 0, h = 0;
    if (PlaceableMetafileSize(metafile, w, h)) {
        // Model units (1/100 mm) to pixels at 96 dpi.
        return QSize(int(std::lround(w / 2540.0 * 96)), int(std::lround(h / 2540.0 * 96)));
    }
    WmfSession session(metafile);
    return session.Size96();
}

QByteArray MetafileToSvg(const QByteArray &metafile)
{
    if (!LooksLikeMetafile(metafile))
        return {};
    WmfSession session(metafile);
    return session.Svg();
}

namespace {

// libwmf's picture of every record is held as text, then drawn by draw with
// the metafile's frame size; a metafile it cannot play is a bad picture.
template <class Draw> auto DrawMetafileSvg(const QByteArray &metafile, Draw draw)
{
    CheckMetafileBudget(metafile);
    const QSize size = MetafilePictureSize(metafile);
    if (size.width() <= 0 || size.height() <= 0)
        throw ImportFileError(ImportFileError::Reason::BadPicture);
    const QByteArray svg = MetafileToSvg(metafile);
    QSvgRenderer renderer(svg);
    if (svg.isEmpty() || !renderer.isValid())
        throw ImportFileError(ImportFileError::Reason::BadPicture);
    return draw(renderer, size);
}

} // namespace

QImage RenderMetafilePicture(const QByteArray &metafile, int resolution)
{
    return DrawMetafileSvg(metafile, [resolution](QSvgRenderer &renderer, QSize size) {
        double w = double(size.width()) * std::max(1, resolution);
        double h = double(size.height()) * std::max(1, resolution);
        if (w * h > kMaxPixels) {
            const double f = std::sqrt(kMaxPixels / (w * h));
            w *= f;
            h *= f;
        }
        QImage image(std::max(1, int(w)), std::max(1, int(h)), QImage::Format_RGB32);
        if (image.isNull())
            throw ImportFileError(ImportFileError::Reason::TooLarge);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
        painter.end();
        return image;
    });
}

QImage RenderMetafileFitting(const QByteArray &metafile, QSize box)
{
    const QSize size = MetafilePictureSize(metafile);
    if (size.isEmpty() || box.isEmpty())
        return {};
    const double fit = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    // No more than a hundred times: the bitmap is capped anyway.
    const int resolution = int(std::clamp(std::ceil(fit), 1.0, 100.0));
    try {
        return RenderMetafilePicture(metafile, resolution);
    } catch (const ImportFileError &) {
        return {};
    }
}

std::shared_ptr<QPicture> RecordMetafilePicture(const QByteArray &metafile)
{
    return DrawMetafileSvg(metafile, [](QSvgRenderer &renderer, QSize size) {
        auto picture = std::make_shared<QPicture>();
        QPainter painter(picture.get());
        renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
        painter.end();
        // The frame is the metafile's, not only where its ink lies.
        picture->setBoundingRect(QRect(QPoint(0, 0), size));
        return picture;
    });
}

} // namespace lx
