/*
 * Turns a file's bytes into text, settling the encoding by byte-order mark, then by a trial UTF-8
 * decoding, then by the caller's code page.
 */
#include "platform/text_bytes.h"

#include <QStringDecoder>

namespace lx {

QString DecodeTextBytes(const QByteArray &bytes, CodePage fallback)
{
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom, QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder.decode(bytes);
        // A mark written twice goes too.
        qsizetype marks = 0;
        while (marks < text.size() && (text[marks] == QChar(0xFEFF) || text[marks] == QChar(0xFFFE)))
            ++marks;
        return text.mid(marks);
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held for
    // more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeCodePage(fallback, bytes);
}

} // namespace lx
