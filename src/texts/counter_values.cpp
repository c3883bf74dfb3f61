#include "texts/counter_values.h"

namespace lx {

std::int64_t CyclicCounterValue(std::int64_t start, std::int64_t end, std::int64_t step, std::int64_t steps)
{
    if (steps <= 0)
        return start;
    if (step <= 0 || start > end) {
        // The first step already leaves the range: every step goes back to start.
        if (start + step > end)
            return start;
        // Counting down (or standing still) never passes the end.
        return start + steps * step;
    }
    const std::int64_t period = (end - start) / step + 1;
    return start + (steps % period) * step;
}

QString LetterKindCounterValue(const QString &start, const QString &end, std::int64_t step, std::int64_t steps)
{
    QString out = start;
    for (qsizetype p = 0; p < start.size() && p < end.size(); ++p) {
        const std::int64_t v = CyclicCounterValue(start.at(p).unicode(), end.at(p).unicode(), step, steps);
        out[p] = QChar(char16_t(std::uint16_t(v)));
    }
    return out;
}

QString LetterCounterValue(const QString &letters, std::int64_t steps)
{
    QString out = letters;
    std::int64_t carry = steps;
    for (qsizetype p = 0; p < out.size() && carry > 0; ++p) {
        const char16_t c = out.at(p).unicode();
        // Anything above "Y" wraps at the next step, like "Z".
        const std::int64_t digit = c > u'Y' ? 25 : std::int64_t(c) - u'A';
        const std::int64_t total = digit + carry;
        if (total < 26) {
            out[p] = QChar(char16_t(u'A' + total));
            carry = 0;
        } else {
            out[p] = QChar(char16_t(u'A' + total % 26));
            carry = total / 26;
        }
    }
    return out;
}

} // namespace lx
