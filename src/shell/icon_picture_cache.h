#pragma once
// The toolbar pictures drawn from the program's SVG icons, kept in the
// user's cache folder: a start then reads a few thousand bytes per picture
// instead of parsing every SVG again. An entry belongs to the file's bytes
// and one pixel size; a missing or damaged entry is drawn afresh, and a folder that cannot be written only costs
// the drawing.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace lx {

// The picture as Qt's SVG icon engine draws it for a pixmap of size: the
// drawing's own proportions kept, on a transparent premultiplied image.
// Null when the file does not draw.
QImage DrawSvgPicture(const QString &svgFile, const QSize &size);

class TIconPictureCache {
public:
    // An empty folder keeps nothing: every picture is drawn.
    explicit TIconPictureCache(QString folder) : m_folder(std::move(folder)) {}

    // The picture of svgFile at size, from the cache when it holds the
    // file's present bytes, else drawn (and stored).
    QImage Picture(const QString &svgFile, const QSize &size) const;
    // Where the picture of svgFile at size is kept; empty without a folder
    // or when the file cannot be read.
    QString EntryPath(const QString &svgFile, const QSize &size) const;

private:
    QString EntryPathForKey(const QByteArray &key) const;

    QString m_folder;
};

// The folder below the user's cache folder that keeps the pictures.
QString DefaultIconPictureFolder();

} // namespace lx
