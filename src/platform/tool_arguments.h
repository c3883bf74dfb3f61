#pragma once
// File names handed to outside programs (Ghostscript, antiword) as
// arguments: made absolute, so that a name beginning with "-" is never
// taken as one of the program's switches.
#include <QFileInfo>
#include <QString>

namespace lx {

inline QString ToolFileArgument(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return absolute.startsWith(QLatin1Char('/')) ? absolute : QStringLiteral("./") + path;
}

} // namespace lx
