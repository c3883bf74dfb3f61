#pragma once
// Program-wide message texts by number. The language layer fills them from
// the language files; code everywhere reads them through MessageText(n).
#include <QString>

namespace lx {

// The current text N; empty when nothing set it and it has no built-in value.
QString MessageText(int number);
void SetMessageText(int number, const QString &text);
// Two column titles derived from message texts 164 and 160 (font and font
// height of the text table and the job report); built-in "Schrift", "Höhe".
QString FontColumnTitle();
QString HeightColumnTitle();
void SetDerivedColumnTitles(const QString &font, const QString &height);
// Back to the built-in values (used by tests and before the first load).
void ResetMessageTexts();

} // namespace lx
