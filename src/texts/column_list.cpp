/*
 * Recognises the no-columns text in any language, turns it into the current one for display, and
 * checks the items of a column list.
 */
#include "texts/column_list.h"

#include <QStringList>

#include "i18n/language_text_store.h"
#include "texts/variable_fields.h"

namespace lx {

QString NoColumnsText()
{
    return LanguagePropertyDialog().GetText(990);
}

bool IsNoColumnsText(const QString &list)
{
    return list == NoColumnsText() || LanguagePropertyDialog().IsTextInAnyLanguage(990, list);
}

QString ShownColumnList(const QString &list)
{
    return IsNoColumnsText(list) ? NoColumnsText() : list;
}

bool IsValidColumnList(const QString &list, bool acceptNone)
{
    if (acceptNone && IsNoColumnsText(list))
        return true;
    const QStringList items = list.split(QLatin1Char(','));
    for (QString item : items) {
        // Cuts off prefix and suffix in either order: "3}No{mm" and "3{mm}No" both leave "3". An
        // "@" within them therefore does not count as a header reference.
        if (const qsizetype b = item.indexOf(QLatin1Char('}')); b >= 0)
            item.truncate(b);
        if (const qsizetype b = item.indexOf(QLatin1Char('{')); b >= 0)
            item.truncate(b);
        if (item.contains(QLatin1Char('@')))
            continue;
        try {
            // Called only for its exception; the number itself is not needed.
            ParseFieldNumber(item);
        } catch (const FieldNumberError &) {
            return false;
        }
    }
    return true;
}

} // namespace lx
