#include "pdf/pdf_page_cache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>

#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>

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

// What tells one file's contents from another's: a replaced file (saved
// through a rename) gets a new inode, a file written in place a new time.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileId &) const = default;
};
size_t qHash(const FileId &k, size_t seed = 0) { return qHashMulti(seed, k.device, k.inode, k.size, k.mtimeNs); }

// The last stat of a path: within one repaint it stands for the file.
struct PathStat {
    quint64 repaint = 0;
    bool isFile = false;
    SizesPtr sizes;
};

struct State {
    QHash<FileId, SizesPtr> files;
    QHash<QString, PathStat> paths;
    int repaintDepth = 0;
    quint64 repaint = 0; // the running repaint's number; 0 outside any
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
    if (s.files.size() + s.byAddress.size() > kMaxEntries || s.paths.size() > kMaxEntries) {
        s.files.clear();
        s.paths.clear();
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
    State &s = TheState();
    // Within a repaint a path is looked at once; outside one, every call
    // looks, so nothing stale is served after the file changed.
    if (s.repaint != 0) {
        auto it = s.paths.constFind(path);
        if (it != s.paths.constEnd() && it->repaint == s.repaint)
            return it->isFile ? it->sizes : nullptr;
    }
    struct stat st;
    const bool isFile = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    SizesPtr sizes;
    if (isFile) {
        const FileId id{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
        auto it = s.files.constFind(id);
        if (it != s.files.constEnd()) {
            sizes = *it;
        } else {
            Trim(s);
            sizes = Read(PdfDocument::Open(path));
            s.files.insert(id, sizes);
        }
    }
    if (s.repaint != 0) {
        Trim(s);
        s.paths.insert(path, PathStat{s.repaint, isFile, sizes});
    }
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
    s.paths.clear();
    s.byAddress.clear();
    s.byDigest.clear();
}

PdfPageCache::RepaintScope::RepaintScope()
{
    State &s = TheState();
    static quint64 counter = 0;
    if (s.repaintDepth++ == 0)
        s.repaint = ++counter;
}

PdfPageCache::RepaintScope::~RepaintScope()
{
    State &s = TheState();
    if (--s.repaintDepth == 0)
        s.repaint = 0;
}

int PdfPageCache::Entries() const
{
    const State &s = TheState();
    return int(s.files.size() + s.byDigest.size());
}

} // namespace lx
