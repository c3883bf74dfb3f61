#pragma once
// Saves go to a temporary file beside the target and are renamed over it,
// so a failed save leaves the old file as it was.
#include <QByteArray>
#include <QString>

namespace lx {

// Returns false and fills error (when given) on failure; the target is untouched then.
bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

} // namespace lx
