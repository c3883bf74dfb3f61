/*
 * Converts a stored delimiter into a list item plus edit text and back; DelimiterOf ignores the
 * edit for both TAB items and the line feed item.
 */
#include "settings/delimiter_choice.h"

namespace lx {

TDelimiterShown ShowDelimiter(const QString &delimiter)
{
    if (!delimiter.startsWith(u'\t'))
        return {DelimiterTyped, delimiter};
    return {delimiter.size() > 1 && delimiter[1] == u'\t' ? DelimiterTwoTabs : DelimiterTab, QString()};
}

QString DelimiterOf(int item, const QString &editText)
{
    switch (item) {
    case DelimiterTab: return QStringLiteral("\t");
    case DelimiterTwoTabs: return QStringLiteral("\t\t");
    case DelimiterLineFeed: return QStringLiteral("\n");
    default: return editText;
    }
}

} // namespace lx
