#pragma once
// A Windows metafile as a picture: libwmf plays it through its SVG device
// layer into memory and Qt's SVG renderer draws that into a bitmap. Nothing
// is written to disk.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

class QPicture;

namespace lx {

// The metafile's size in pixels at 96 dpi: from the placeable header, else
// as libwmf measures it. Empty when the data is no metafile.
QSize MetafilePictureSize(const QByteArray &metafile);

// The metafile drawn on white into a bitmap of its size times resolution
// (capped at 64 megapixels, proportions kept). ImportFileError (BadPicture)
// when libwmf cannot play it.
QImage RenderMetafilePicture(const QByteArray &metafile, int resolution);

// The metafile rastered at the smallest whole multiple of its size (at
// most 100) that fills box when fitted into it; null when it cannot be played.
QImage RenderMetafileFitting(const QByteArray &metafile, QSize box);

// The SVG text libwmf makes of the metafile (empty when it cannot).
QByteArray MetafileToSvg(const QByteArray &metafile);

// The metafile recorded as a picture of its size at 96 dpi, to be played
// at any scale without rastering. ImportFileError (BadPicture) when libwmf
// cannot play it.
std::shared_ptr<QPicture> RecordMetafilePicture(const QByteArray &metafile);

} // namespace lx
