#include "i18n/language_file.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringView>

#include <array>

#include "platform/ini_file.h"

namespace lx {

namespace {

// A number in decimal as QString::number writes it: no sign but '-', no
// leading zeros, no "-0".
bool IsPlainNumber(QStringView key)
{
    const QStringView digits = key.startsWith(u'-') ? key.sliced(1) : key;
    if (digits.isEmpty() || (digits[0] == u'0' && (digits.size() > 1 || digits.size() != key.size())))
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QHash<int, QString> ParseLanguageFile(const QByteArray &bytes, CodePage codePage)
{
    QHash<int, QString> texts;
    const QString text = DecodeCodePage(codePage, bytes);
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
        while (i < line.size() && IniIsBlank(line[i]))
            ++i;
        if (i == line.size())
            continue;
        if (line[i] == u'[') {
            const qsizetype close = line.lastIndexOf(u']');
            if (close > i)
                inTexts = IniTrimBlanks(line.sliced(i + 1, close - i - 1)).compare(u"GEN", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inTexts || line[i] == u';')
            continue;
        const qsizetype eq = line.indexOf(u'=', i);
        if (eq < 0)
            continue;
        const QStringView key = IniTrimBlanks(line.sliced(i, eq - i));
        if (!IsPlainNumber(key))
            continue;
        bool ok = false;
        const int number = key.toInt(&ok, 10);
        if (!ok || texts.contains(number))
            continue;
        texts.insert(number, IniValueFromRaw(line.sliced(eq + 1)));
    }
    return texts;
}

// The start reads the English file and the chosen one twice: the texts of
// the last two files read are kept with their bytes and handed out again
// while the bytes are the same.
struct ReadFile {
    QString path;
    CodePage codePage = CodePage::Cp1252;
    QByteArray bytes;
    QHash<int, QString> texts;
};

QMutex readFilesMutex;
std::array<ReadFile, 2> readFiles;
std::size_t nextReadFile = 0;

} // namespace

QHash<int, QString> ReadLanguageFile(const QString &path, CodePage codePage)
{
    QFile file(FindFileIgnoringCase(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QMutexLocker lock(&readFilesMutex);
    for (const ReadFile &read : readFiles)
        if (read.path == file.fileName() && read.codePage == codePage && read.bytes == bytes)
            return read.texts;
    lock.unlock();
    QHash<int, QString> texts = ParseLanguageFile(bytes, codePage);
    lock.relock();
    readFiles[nextReadFile] = ReadFile{file.fileName(), codePage, bytes, texts};
    nextReadFile = (nextReadFile + 1) % readFiles.size();
    return texts;
}

} // namespace lx
