#pragma once
#include <QString>
#include <QStringList>

namespace lx {

// 0 "OEM0", 1 "OEM1" (also when the parameter is absent or anything else), 2 "OEM2".
int EditionFromArguments(const QStringList &arguments);
QString ApplicationTitleForEdition(int edition);

} // namespace lx
