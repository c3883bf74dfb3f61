#include "render/engraving_font_path.h"

#include <QDir>

namespace lx {

bool IsPlainFontFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Job files come from Windows: a backslash is a folder separator there.
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u'\0')
            return false;
    return true;
}

QString EngravingFontPath(const QString &folder, const QString &name)
{
    // Without a font folder a name would be looked up where the program
    // happens to run.
    if (folder.isEmpty() || !IsPlainFontFileName(name))
        return {};
    return QDir(folder).filePath(name);
}

} // namespace lx
