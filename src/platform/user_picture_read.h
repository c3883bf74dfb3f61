#pragma once
// A picture from a file that a user or a peer named, read through
// ReadUserFile: a pipe or a device is never opened for it, a file beyond the
// caller's limit never read, and the picture is decoded from the bytes read.
#include <QImage>
#include <QString>

#include "platform/user_file_read.h"

namespace lx {

// Null when the file is refused (refusal says why) or holds no picture
// (refusal's Problem None). autoTransform turns the picture as its EXIF
// orientation says.
QImage ReadUserPicture(const QString &path, qint64 maxBytes, bool autoTransform = false,
                       TUserFileRead *refusal = nullptr);

} // namespace lx
