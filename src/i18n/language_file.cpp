#include "i18n/language_file.h"

#include <QFile>
#include <QStringView>

#include "platform/ini_file.h"

namespace lx {

namespace {

// As the settings reader: what C's isspace calls blank, values cut at 2047.
constexpr qsizetype kMaxValueLength = 2047;

bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f';
}

QStringView TrimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

QString ValueFromRaw(QStringView raw)
{
    QStringView v = TrimBlanks(raw);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v.first(std::min(v.size(), kMaxValueLength)).toString();
}

} // namespace

QHash<int, QString> ReadLanguageFile(const QString &path, CodePage codePage)
{
    QHash<int, QString> texts;
    QFile file(FindFileIgnoringCase(path));
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    const QString text = DecodeCodePage(codePage, file.readAll());
    const QStringView all(text);
    texts.reserve(all.count(u'\n') + 1);
    bool inTexts = false;
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? all.size() : end + 1;
        if (end < 0)
            end = all.size();
        if (end > start && all[end - 1] == u'\r')
            --end;
        const QStringView line = all.sliced(start, end - start);
        start = next;

        qsizetype i = 0;
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            continue;
        if (line[i] == u'[') {
            const qsizetype close = line.lastIndexOf(u']');
            if (close > i)
                inTexts = TrimBlanks(line.sliced(i + 1, close - i - 1)).compare(u"GEN", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inTexts || line[i] == u';')
            continue;
        const qsizetype eq = line.indexOf(u'=', i);
        if (eq < 0)
            continue;
        const QStringView key = TrimBlanks(line.sliced(i, eq - i));
        bool ok = false;
        const int number = key.toInt(&ok, 10);
        if (!ok || QString::number(number) != key || texts.contains(number))
            continue;
        texts.insert(number, ValueFromRaw(line.sliced(eq + 1)));
    }
    return texts;
}

} // namespace lx
