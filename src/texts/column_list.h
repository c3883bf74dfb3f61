#pragma once
// The column list of a variable text: kept in the object's name, either the
// no-columns text (language text 990) or items separated by ",", each a
// column number or "@" and a column header, optionally followed by "}"
// and a prefix and by "{" and a suffix.
#include <QString>

namespace lx {

// Language text 990.
QString NoColumnsText();
// The no-columns text of any language: a job made in another language
// keeps the text of that language.
bool IsNoColumnsText(const QString &list);
// The list as the user sees it: the no-columns text in the language in force.
QString ShownColumnList(const QString &list);

// True when every item's reference (before its "}" and "{") is a header
// reference or a whole number; the no-columns text counts only with
// acceptNone.
bool IsValidColumnList(const QString &list, bool acceptNone);

} // namespace lx
