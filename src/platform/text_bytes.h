#pragma once
// The bytes of a text file as text.
#include <QByteArray>
#include <QString>

#include "platform/code_page.h"

namespace lx {

// A byte-order mark decides (every mark at the start dropped); without one,
// UTF-8 when the bytes are valid UTF-8, else the fallback page, so that
// files of the old code page read as before.
QString DecodeTextBytes(const QByteArray &bytes, CodePage fallback);

} // namespace lx
