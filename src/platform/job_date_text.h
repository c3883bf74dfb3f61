#pragma once
// The job's date as the program shows and stores it: in the short format of
// the program's language, not the system's (a German program on an English
// system writes German dates).
#include <QString>

class QDate;

namespace lx {

// German until the language layer sets the language.
QString ShortDateText(const QDate &date);
// Locale name as QLocale takes it, e.g. "de_DE", "en_GB".
void SetDateLocale(const QString &name);

} // namespace lx
