#include "platform/atomic_file.h"

#include <QSaveFile>

namespace lx {

bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    // QSaveFile::commit() renames even when its own final flush fails, so a
    // cut-off file could replace a good one: flush and check first.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush() ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace lx
