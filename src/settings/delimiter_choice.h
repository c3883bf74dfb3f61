#pragma once
// The delimiters of variable texts (PROGRAM DIVSTRING, VARTEXTDIV) as the
// editor options show them: a choice of "individuell" (the typed text),
// one TAB, two TABs or "Alt-Enter" (one line feed) beside an edit.
#include <QString>

namespace lx {

enum DelimiterItem { DelimiterTyped = 0, DelimiterTab = 1, DelimiterTwoTabs = 2, DelimiterLineFeed = 3 };

struct TDelimiterShown {
    int item = DelimiterTyped;
    QString editText;
};

// A delimiter beginning with TAB shows as item 1 (item 2 with a second TAB)
// and an empty edit; any other shows as typed text.
TDelimiterShown ShowDelimiter(const QString &delimiter);
// The delimiter the item and the edit stand for.
QString DelimiterOf(int item, const QString &editText);

} // namespace lx
