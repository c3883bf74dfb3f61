#include "shell/edition.h"

namespace lx {

int EditionFromArguments(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return 1;
    const QString &first = arguments.at(1);
    if (first == QLatin1String("OEM0"))
        return 0;
    if (first == QLatin1String("OEM2"))
        return 2;
    return 1;
}

QString ApplicationTitleForEdition(int edition)
{
    switch (edition) {
    case 0: return QStringLiteral("BRAKMEL 3.0");
    case 2: return QStringLiteral("Ludex");
    default: return QStringLiteral("Ludex");
    }
}

} // namespace lx
