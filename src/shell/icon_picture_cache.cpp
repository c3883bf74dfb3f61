#include "shell/icon_picture_cache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <QThread>
#include <QtEndian>

#include <cstdio>
#include <cstring>

namespace lx {

namespace {

constexpr char kMagic[4] = {'L', 'X', 'I', 'P'};
constexpr quint32 kVersion = 1;

// What an entry stands for: the file's bytes (a copied or reinstalled
// program folder keeps its pictures; a changed file gets new ones), the
// pixel size and the Qt that drew it.
QByteArray KeySuffix(const QSize &size)
{
    return '|' + QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + '|' + qVersion();
}

QByteArray EntryKey(const QByteArray &svg, const QSize &size)
{
    return QCryptographicHash::hash(svg, QCryptographicHash::Sha1).toHex() + KeySuffix(size);
}

QByteArray Digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// magic, version, key, width, height, pixels (premultiplied ARGB, rows
// without padding), then the digest of all before it. A picture that does
// not draw is kept as 0 x 0, so a broken file is not parsed at every start.
QByteArray Encode(const QByteArray &key, const QImage &image)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.writeRawData(kMagic, 4);
        out << kVersion << key << quint32(image.width()) << quint32(image.height());
        for (int y = 0; y < image.height(); ++y)
            out.writeRawData(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
    }
    return bytes + Digest(bytes);
}

// False when the bytes are not a whole entry for key.
bool Decode(const QByteArray &bytes, const QByteArray &key, QImage &image)
{
    const int digestSize = 16;
    if (bytes.size() < digestSize + 4)
        return false;
    const QByteArray body = bytes.left(bytes.size() - digestSize);
    if (Digest(body) != bytes.right(digestSize))
        return false;
    QDataStream in(body);
    char magic[4];
    quint32 version = 0, width = 0, height = 0;
    QByteArray storedKey;
    if (in.readRawData(magic, 4) != 4 || memcmp(magic, kMagic, 4) != 0)
        return false;
    in >> version >> storedKey >> width >> height;
    if (in.status() != QDataStream::Ok || version != kVersion || storedKey != key || width > 4096 || height > 4096)
        return false;
    const qint64 rowBytes = qint64(width) * 4;
    if (body.size() - in.device()->pos() != rowBytes * height)
        return false;
    if (width == 0 || height == 0) {
        image = QImage();
        return true;
    }
    QImage read(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    for (quint32 y = 0; y < height; ++y)
        if (in.readRawData(reinterpret_cast<char *>(read.scanLine(int(y))), int(rowBytes)) != rowBytes)
            return false;
    image = read;
    return true;
}

// The file of one size: its magic, then each entry (as Encode writes it)
// behind its length. A damaged entry fails Decode; a length that runs past
// the end ends the list.
constexpr char kPackMagic[4] = {'L', 'X', 'I', 'S'};

// The key inside an entry (QDataStream's QByteArray: a big-endian length,
// then the bytes); empty when the entry is too short for one.
QByteArray KeyOfEntry(const QByteArray &entry)
{
    constexpr qsizetype at = 4 + 4;
    if (entry.size() < at + 4)
        return {};
    const quint32 length = qFromBigEndian<quint32>(entry.constData() + at);
    if (length == 0xFFFFFFFFu || qsizetype(length) > entry.size() - at - 4)
        return {};
    return entry.mid(at + 4, length);
}

// Written beside the entry and renamed over it: a reader sees the old
// entry, none, or the whole new one. A cache needs no sync; the digest
// catches an entry a crash left half written.
void Store(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush())
        return;
    temporary.close();
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
        temporary.setAutoRemove(false);
}

} // namespace

QImage DrawSvgPicture(const QString &svgFile, const QSize &size)
{
    QSvgRenderer renderer(svgFile);
    if (!renderer.isValid())
        return {};
    QSize drawn = renderer.defaultSize();
    if (!drawn.isNull())
        drawn.scale(size, Qt::KeepAspectRatio);
    if (drawn.isEmpty())
        return {};
    QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

struct TIconPictureCache::Pack {
    struct Entry {
        QByteArray bytes;
        bool whole = false; // decoded or written by us
    };
    QMutex mutex; // guards all below
    QString path;
    bool loaded = false;
    bool dirty = false;       // holds pictures the file lacks
    bool writeQueued = false; // a write waits for the event loop
    std::map<QByteArray, Entry> entries; // by key, so the file's order is fixed

    void Load(const QSize &size);
    // The file again with every entry that is whole; one that is not would
    // be drawn again anyway.
    void Write();
};

void TIconPictureCache::Pack::Load(const QSize &size)
{
    loaded = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 4 || memcmp(bytes.constData(), kPackMagic, 4) != 0)
        return;
    // Entries of another size or Qt are not this file's.
    const QByteArray suffix = KeySuffix(size);
    for (qsizetype at = 4; at + 4 <= bytes.size();) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at);
        at += 4;
        if (qsizetype(length) > bytes.size() - at)
            break;
        QByteArray entry = bytes.mid(at, length);
        at += length;
        QByteArray key = KeyOfEntry(entry);
        if (key.endsWith(suffix))
            entries.emplace(std::move(key), Entry{std::move(entry), false});
    }
}

void TIconPictureCache::Pack::Write()
{
    dirty = false;
    QByteArray bytes(kPackMagic, 4);
    for (auto it = entries.begin(); it != entries.end();) {
        QImage check;
        if (!it->second.whole && !Decode(it->second.bytes, it->first, check)) {
            it = entries.erase(it);
            continue;
        }
        it->second.whole = true;
        char length[4];
        qToLittleEndian<quint32>(quint32(it->second.bytes.size()), length);
        bytes.append(length, 4).append(it->second.bytes);
        ++it;
    }
    Store(path, bytes);
}

TIconPictureCache::TIconPictureCache(QString folder) : m_folder(std::move(folder)) {}

TIconPictureCache::~TIconPictureCache()
{
    for (auto &[size, pack] : m_packs) {
        QMutexLocker lock(&pack->mutex);
        if (pack->dirty)
            pack->Write();
    }
}

QString TIconPictureCache::PackPath(const QSize &size) const
{
    return QDir(m_folder).filePath(QStringLiteral("%1x%2.pictures").arg(size.width()).arg(size.height()));
}

QString TIconPictureCache::EntryPath(const QString &svgFile, const QSize &size) const
{
    if (m_folder.isEmpty() || !QFile(svgFile).open(QIODevice::ReadOnly))
        return {};
    return PackPath(size);
}

std::shared_ptr<TIconPictureCache::Pack> TIconPictureCache::PackOf(const QSize &size) const
{
    QMutexLocker lock(&m_mutex);
    std::shared_ptr<Pack> &pack = m_packs[{size.width(), size.height()}];
    if (!pack) {
        pack = std::make_shared<Pack>();
        pack->path = PackPath(size);
    }
    return pack;
}

QImage TIconPictureCache::Picture(const QString &svgFile, const QSize &size) const
{
    QFile file(svgFile);
    if (m_folder.isEmpty() || !file.open(QIODevice::ReadOnly))
        return DrawSvgPicture(svgFile, size);
    const QByteArray key = EntryKey(file.readAll(), size);
    file.close();
    return Cached(key, size, [&] { return DrawSvgPicture(svgFile, size); });
}

QImage TIconPictureCache::Picture(const QByteArray &source, const QSize &size,
                                  const std::function<QImage()> &draw) const
{
    if (m_folder.isEmpty())
        return draw();
    return Cached(EntryKey("drawn\n" + source, size), size, draw);
}

QImage TIconPictureCache::Cached(const QByteArray &key, const QSize &size, const std::function<QImage()> &draw) const
{
    const std::shared_ptr<Pack> pack = PackOf(size);
    QMutexLocker lock(&pack->mutex);
    if (!pack->loaded)
        pack->Load(size);
    QImage image;
    if (const auto it = pack->entries.find(key); it != pack->entries.end() && Decode(it->second.bytes, key, image)) {
        it->second.whole = true;
        return image;
    }
    image = draw();
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pack->entries[key] = Pack::Entry{Encode(key, image), true};
    pack->dirty = true;
    // The pictures a start draws are written together once the event loop
    // runs again, not the whole file once per picture.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        pack->Write();
    } else if (!pack->writeQueued) {
        pack->writeQueued = true;
        QMetaObject::invokeMethod(
            app,
            [pack] {
                QMutexLocker lock(&pack->mutex);
                pack->writeQueued = false;
                if (pack->dirty)
                    pack->Write();
            },
            Qt::QueuedConnection);
    }
    return image;
}

QString DefaultIconPictureFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("ToolbarPictures"));
}

} // namespace lx
