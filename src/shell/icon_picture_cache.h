#pragma once
// The toolbar pictures drawn from the program's SVG icons, kept in the
// user's cache folder: a start then reads one file per pixel size, holding
// every picture of that size, instead of parsing every SVG again. An entry
// belongs to the file's bytes and one pixel size; a missing or damaged
// entry is drawn afresh (and the file written again with it), and a folder
// that cannot be written only costs the drawing.
#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace lx {

// The picture as Qt's SVG icon engine draws it for a pixmap of size: the
// drawing's own proportions kept, on a transparent premultiplied image.
// Null when the file does not draw.
QImage DrawSvgPicture(const QString &svgFile, const QSize &size);

class TIconPictureCache {
public:
    // An empty folder keeps nothing: every picture is drawn.
    explicit TIconPictureCache(QString folder);
    ~TIconPictureCache();
    TIconPictureCache(const TIconPictureCache &) = delete;
    TIconPictureCache &operator=(const TIconPictureCache &) = delete;

    // The picture of svgFile at size, from the cache when it holds the
    // file's present bytes, else drawn (and stored).
    QImage Picture(const QString &svgFile, const QSize &size) const;
    // A picture the program draws itself, kept under the bytes that decide
    // how it looks (source) and size; draw makes it when it is not kept.
    QImage Picture(const QByteArray &source, const QSize &size, const std::function<QImage()> &draw) const;
    // The file that keeps the pictures of size (the file's is one of them);
    // empty without a folder or when the file cannot be read.
    QString EntryPath(const QString &svgFile, const QSize &size) const;

private:
    struct Pack;
    QImage Cached(const QByteArray &key, const QSize &size, const std::function<QImage()> &draw) const;
    QString PackPath(const QSize &size) const;
    // The pictures of size, read from their file at the first request.
    std::shared_ptr<Pack> PackOf(const QSize &size) const;

    QString m_folder;
    mutable QMutex m_mutex; // guards m_packs
    mutable std::map<std::pair<int, int>, std::shared_ptr<Pack>> m_packs;
};

// The folder below the user's cache folder that keeps the pictures.
QString DefaultIconPictureFolder();

} // namespace lx
