/*
 * Shows text 90000 with the command's name two lines below it; "&Cut ..." appears as "Cut", the
 * trim removing the blank left over.
 */
#include "i18n/later_window_notice.h"

#include "i18n/language_text_store.h"
#include "platform/notifier.h"

namespace lx {

void ShowLaterWindowNotice(const QString &commandCaption)
{
    QString caption = commandCaption;
    caption.remove(u'&');
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    ShowInfo(LanguagePropertyDialog().GetText(90000) + QStringLiteral("\n\n") + caption.trimmed());
}

} // namespace lx
