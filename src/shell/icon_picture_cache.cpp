#include "shell/icon_picture_cache.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>

namespace lx {

namespace {

constexpr char kMagic[4] = {'L', 'X', 'I', 'P'};
constexpr quint32 kVersion = 1;

// What an entry stands for: the file's bytes (a copied or reinstalled
// program folder keeps its pictures; a changed file gets new ones), the
// pixel size and the Qt that drew it.
QByteArray EntryKey(const QByteArray &svg, const QSize &size)
{
    return QCryptographicHash::hash(svg, QCryptographicHash::Sha1).toHex() + '|' + QByteArray::number(size.width())
           + 'x' + QByteArray::number(size.height()) + '|' + qVersion();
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

QString TIconPictureCache::EntryPath(const QString &svgFile, const QSize &size) const
{
    if (m_folder.isEmpty())
        return {};
    QFile file(svgFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return EntryPathForKey(EntryKey(file.readAll(), size));
}

QString TIconPictureCache::EntryPathForKey(const QByteArray &key) const
{
    const QByteArray name = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
    return QDir(m_folder).filePath(QString::fromLatin1(name) + QStringLiteral(".pic"));
}

QImage TIconPictureCache::Picture(const QString &svgFile, const QSize &size) const
{
    QFile file(svgFile);
    if (m_folder.isEmpty() || !file.open(QIODevice::ReadOnly))
        return DrawSvgPicture(svgFile, size);
    const QByteArray key = EntryKey(file.readAll(), size);
    file.close();
    const QString path = EntryPathForKey(key);
    QFile entry(path);
    QImage image;
    if (entry.open(QIODevice::ReadOnly) && Decode(entry.readAll(), key, image))
        return image;
    entry.close();
    image = DrawSvgPicture(svgFile, size);
    Store(path, Encode(key, image));
    return image;
}

QString DefaultIconPictureFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("ToolbarPictures"));
}

} // namespace lx
