#pragma once
// The texts of one language file: section GEN, the key a number in decimal
// without leading zeros (a key like "012" is no text), the first of equal
// keys wins, values read as the settings reader reads them. One pass over
// the file, since every start reads it.
#include <QHash>
#include <QString>

#include "platform/code_page.h"

namespace lx {

QHash<int, QString> ReadLanguageFile(const QString &path, CodePage codePage);

} // namespace lx
