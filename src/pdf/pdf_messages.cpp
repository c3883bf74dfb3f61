/*
 * Picks a text from the language table by PdfText and fills in the file name and the page number.
 */
#include "pdf/pdf_messages.h"

#include <QDir>

#include "i18n/language_text_store.h"

namespace lx {

QString PdfMessage(PdfText text, const QString &file, int page)
{
    const TLanguagePropertyDialog &texts = LanguagePropertyDialog();
    QString message;
    switch (text) {
    case PdfText::CannotRead: message = texts.GetText(95500); break;
    case PdfText::Encrypted: message = texts.GetText(95501); break;
    case PdfText::NoSuchPage: message = texts.GetText(95502); break;
    case PdfText::CannotWrite: message = texts.GetText(95503); break;
    // Page 0, the default, means no single page is concerned and selects a text of its own.
    case PdfText::PageFailed:
        message = page > 0 ? texts.GetText(95504) : texts.GetText(95505);
        break;
    case PdfText::BadArea: message = texts.GetText(95506); break;
    }
    const QString name = file.isEmpty() ? QStringLiteral("-") : QDir::toNativeSeparators(file);
    // CannotRead for a.pdf with the default page then reads: PDF "a.pdf" (0).
    if (message.isEmpty()) // no language files loaded (tools, tests)
        message = QStringLiteral("PDF \"%1\" (%2)");
    message.replace(QLatin1String("%1"), name);
    message.replace(QLatin1String("%2"), QString::number(page));
    return message;
}

} // namespace lx
