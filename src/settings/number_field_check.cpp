/*
 * Turns numbers into field text and typed text back into numbers, and tests them against a range.
 * FormatFloat writes values and bounds, ReadFloatText parses, and CheckFloatText sorts a text into
 * valid, malformed or out of range. FieldValueError turns that result into a returned message,
 * ValidateFloatText into an error box and a reset text, so both agree on what is valid.
 */
#include "settings/number_field_check.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "i18n/language_text_store.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "platform/real6.h"

namespace lx {

namespace {

constexpr int kMessageCapacity = 255;

} // namespace

QString FormatFloat(const QString &format, double value)
{
    // A format without a point gives -1: each "0" then counts as an integer digit and no decimals
    // are written.
    const qsizetype point = format.indexOf(u'.');
    int required = 0;
    int optional = 0;
    int integerDigits = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (point >= 0 && i > point) {
            if (c == u'0') {
                required += 1 + optional; // a "0" after "#" makes those digits required
                optional = 0;
            } else if (c == u'#') {
                ++optional;
            }
        } else if (c == u'0') {
            ++integerDigits;
        }
    }
    // QString::number writes "." in every locale, so the trimming below can rely on it. With
    // "0.##", 0.5 starts as "0.50" and ends as "0.5".
    QString text = QString::number(value, 'f', required + optional);
    if (optional > 0) {
        // Optional digits are dropped when they are zero.
        qsizetype end = text.size();
        for (int i = 0; i < optional && text.at(end - 1) == u'0'; ++i)
            --end;
        text.truncate(end);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // In "0.00", -0.004 is written as "-0.00" and leaves here as "0.00".
    if (text.startsWith(u'-')
        && std::all_of(text.begin() + 1, text.end(), [](QChar c) { return c == u'0' || c == u'.'; }))
        text.remove(0, 1); // no minus before a value that shows as zero
    // A format such as ".00" has no integer digit: "-0.50" becomes "-.50".
    if (integerDigits == 0 && (text.startsWith(QLatin1String("0.")) || text.startsWith(QLatin1String("-0."))))
        text.remove(text.indexOf(u'0'), 1);
    const QString separator = QLocale().decimalPoint();
    if (separator != QLatin1String("."))
        text.replace(u'.', separator);
    return text;
}

std::optional<double> ReadFloatText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The user's locale comes first, then "." as decimal point. Refusing group separators keeps
    // "1.234" from reading as 1234 where "." groups thousands; the second pass reads it as 1.234.
    for (QLocale locale : {QLocale(), QLocale::c()}) {
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double value = locale.toDouble(trimmed, &ok);
        if (ok)
            return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    return std::nullopt;
}

QString FloatRangeMessage(double min, double max)
{
    const QString message = MessageText(2) + FormatFloat(LengthFormat, min) + MessageText(3)
                            + FormatFloat(LengthFormat, max) + MessageText(4);
    return message.left(kMessageCapacity);
}

FloatCheck CheckFloatText(const QString &text, double min, double max)
{
    const std::optional<double> read = ReadFloatText(text);
    if (!read)
        return FloatCheck::Malformed;
    // Beyond the 6-byte real no range of the program reaches.
    if (std::fabs(*read) > MaxReal6())
        return FloatCheck::OutOfRange;
    const double value = RoundToReal6(*read);
    // The bounds as the same real: a bound typed in is within the range.
    const auto bound = [](double b) { return std::fabs(b) > MaxReal6() ? b : RoundToReal6(b); };
    return value < bound(min) || value > bound(max) ? FloatCheck::OutOfRange : FloatCheck::Valid;
}

QString FieldValueError(const QString &field, const QString &text, const QString &format, double min, double max)
{
    return FieldValueError(field, text, format, min, max, LanguagePropertyDialog());
}

QString FieldValueError(const QString &field, const QString &text, const QString &format, double min, double max,
                        const TLanguagePropertyDialog &texts)
{
    switch (CheckFloatText(text, min, max)) {
    case FloatCheck::Valid: return {};
    case FloatCheck::Malformed: return texts.GetText(97125).arg(field);
    case FloatCheck::OutOfRange: break;
    }
    // The bounds are shown in the field's own format, whereas FloatRangeMessage uses LengthFormat.
    return texts.GetText(97126).arg(field, FormatFloat(format, min), FormatFloat(format, max));
}

bool ValidateFloatText(QString &text, const QString &format, double def, double min, double max)
{
    switch (CheckFloatText(text, min, max)) {
    case FloatCheck::Valid:
        return true;
    case FloatCheck::Malformed:
        ShowError(MessageText(1));
        break;
    case FloatCheck::OutOfRange:
        ShowError(FloatRangeMessage(min, max));
        break;
    }
    // Both failures end here, after the box; the caller has to put the default into its widget.
    text = FormatFloat(format, def);
    return false;
}

} // namespace lx
