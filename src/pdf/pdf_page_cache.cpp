#include "pdf/pdf_page_cache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <memory>
#include <utility>
#include <vector>

#include "pdf/pdf_document.h"

namespace lx {

namespace {

struct PageSizes {
    bool readable = false;
    std::vector<std::pair<double, double>> pages; // mm
};
using SizesPtr = std::shared_ptr<const PageSizes>;

// Enough for the documents of a job; beyond it the cache starts afresh.
constexpr int kMaxEntries = 256;

struct FileKey {
    QString path;
    qint64 size;
    qint64 mtime;
    bool operator==(const FileKey &) const = default;
};
size_t qHash(const FileKey &k, size_t seed = 0) { return qHashMulti(seed, k.path, k.size, k.mtime); }

struct State {
    QHash<FileKey, SizesPtr> files;
    // The QByteArray kept shares the caller's data, so its address cannot be
    // reused for other bytes while the entry lives.
    QHash<const char *, std::pair<QByteArray, SizesPtr>> byAddress;
    QHash<QByteArray, SizesPtr> byDigest;
};

State &TheState()
{
    static State state;
    return state;
}

SizesPtr Read(std::unique_ptr<PdfDocument> doc)
{
    auto sizes = std::make_shared<PageSizes>();
    if (!doc)
        return sizes;
    sizes->readable = true;
    const int n = doc->PageCount();
    for (int p = 1; p <= n; ++p) {
        double w = 0, h = 0;
        if (!doc->PageSizeMm(p, &w, &h))
            w = h = 0;
        sizes->pages.emplace_back(w, h);
    }
    return sizes;
}

void Trim(State &s)
{
    if (s.files.size() + s.byAddress.size() > kMaxEntries) {
        s.files.clear();
        s.byAddress.clear();
        s.byDigest.clear();
    }
}

} // namespace

PdfPageCache &PdfPageCache::Instance()
{
    static PdfPageCache cache;
    return cache;
}

namespace {

bool Lookup(const PageSizes &sizes, int page, double *width, double *height)
{
    if (!sizes.readable || page < 1 || page > int(sizes.pages.size()))
        return false;
    const auto &[w, h] = sizes.pages[size_t(page - 1)];
    if (!(w > 0 && h > 0))
        return false;
    *width = w;
    *height = h;
    return true;
}

SizesPtr FileSizes(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    State &s = TheState();
    const FileKey key{info.absoluteFilePath(), info.size(),
                      info.lastModified().toMSecsSinceEpoch()};
    auto it = s.files.constFind(key);
    if (it != s.files.constEnd())
        return *it;
    Trim(s);
    SizesPtr sizes = Read(PdfDocument::Open(path));
    s.files.insert(key, sizes);
    return sizes;
}

} // namespace

bool PdfPageCache::PageSizeMm(const QString &path, int page, double *width, double *height)
{
    SizesPtr sizes = FileSizes(path);
    return sizes && Lookup(*sizes, page, width, height);
}

int PdfPageCache::PageCount(const QString &path)
{
    SizesPtr sizes = FileSizes(path);
    return sizes ? int(sizes->pages.size()) : 0;
}

bool PdfPageCache::PageSizeMm(const QByteArray &bytes, int page, double *width, double *height)
{
    if (bytes.isEmpty())
        return false;
    State &s = TheState();
    SizesPtr sizes;
    auto it = s.byAddress.constFind(bytes.constData());
    if (it != s.byAddress.constEnd() && it->first.size() == bytes.size()
        && it->first.constData() == bytes.constData()) {
        sizes = it->second;
    } else {
        // Another copy of the same document (e.g. after reloading the job).
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        auto byDigest = s.byDigest.constFind(digest);
        if (byDigest != s.byDigest.constEnd()) {
            sizes = *byDigest;
        } else {
            Trim(s);
            sizes = Read(PdfDocument::OpenBytes(bytes, QString()));
            s.byDigest.insert(digest, sizes);
        }
        s.byAddress.insert(bytes.constData(), {bytes, sizes});
    }
    return Lookup(*sizes, page, width, height);
}

void PdfPageCache::Clear()
{
    State &s = TheState();
    s.files.clear();
    s.byAddress.clear();
    s.byDigest.clear();
}

int PdfPageCache::Entries() const
{
    const State &s = TheState();
    return int(s.files.size() + s.byDigest.size());
}

} // namespace lx
