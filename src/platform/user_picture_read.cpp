/*
 * Reads a picture's file whole into memory under the limit, then lets Qt decode it from there.
 */
#include "platform/user_picture_read.h"

#include <QBuffer>
#include <QImageReader>

#include <new>

namespace lx {

QImage ReadUserPicture(const QString &path, qint64 maxBytes, bool autoTransform, TUserFileRead *refusal)
{
    TUserFileRead read = ReadUserFile(path, maxBytes);
    if (!read) {
        if (refusal)
            *refusal = std::move(read);
        return {};
    }
    // Clears what an earlier call left, so that a null picture with Problem None means the bytes
    // could not be decoded.
    if (refusal)
        *refusal = {};
    try {
        QBuffer buffer(&read.Bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(autoTransform);
        return reader.read();
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace lx
