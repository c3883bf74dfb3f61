#include "i18n/language_file.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <iterator>

#include "platform/ini_file.h"
#include "platform/user_file_read.h"

namespace lx {

namespace {

// The settings reader's blanks: what C's isspace calls blank.
inline bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A number in decimal as QString::number writes it (no sign but '-', no
// leading zeros, no "-0") that fits an int.
bool PlainNumber(const char *begin, const char *end, int &number)
{
    const bool negative = begin < end && *begin == '-';
    const char *digits = negative ? begin + 1 : begin;
    if (digits == end || (*digits == '0' && (end - digits > 1 || negative)) || end - digits > 10)
        return false;
    long long value = 0;
    for (const char *c = digits; c < end; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + (*c - '0');
    }
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return false;
    number = int(value);
    return true;
}

// The settings reader's value rules: trimmed, one pair of enclosing quotes
// dropped, cut at 2,047 characters.
constexpr qsizetype kMaxValueLength = 2047;

} // namespace

// The file's structure (line ends, blanks, brackets, '=', digits, quotes)
// is ASCII, which every code page keeps as it is and no other byte decodes
// to: it is found in the bytes, and the texts are views at the same
// offsets into the decoded text.
LanguageTexts ParseLanguageTexts(const QByteArray &bytes, CodePage codePage)
{
    auto data = std::make_shared<LanguageTexts::Data>();
    data->text = DecodeCodePage(codePage, bytes);
    const QStringView decoded(data->text);
    const char *const all = bytes.constData();
    const char *const stop = all + bytes.size();
    std::vector<LanguageTexts::Entry> &entries = data->entries;
    // Lines of a language file are rarely shorter than this.
    entries.reserve(std::size_t(bytes.size() / 16) + 16);
    bool inTexts = false;
    std::vector<std::size_t> runs{0}; // where each ascending block begins
    for (const char *start = all; start < stop;) {
        const char *end = static_cast<const char *>(std::memchr(start, '\n', std::size_t(stop - start)));
        if (!end)
            end = stop;
        const char *const next = end == stop ? stop : end + 1;
        if (end > start && end[-1] == '\r')
            --end;
        const char *i = start;
        start = next;

        while (i < end && Blank(*i))
            ++i;
        if (i == end)
            continue;
        if (*i == '[') {
            const char *close = end;
            while (close > i && close[-1] != ']')
                --close;
            // close is one past the line's last ']'.
            if (close > i + 1)
                inTexts = IniTrimBlanks(decoded.sliced(i + 1 - all, close - 1 - (i + 1)))
                              .compare(u"GEN", Qt::CaseInsensitive)
                          == 0;
            continue;
        }
        if (!inTexts || *i == ';')
            continue;
        const char *const eq = static_cast<const char *>(std::memchr(i, '=', std::size_t(end - i)));
        if (!eq)
            continue;
        const char *keyEnd = eq;
        while (keyEnd > i && Blank(keyEnd[-1]))
            --keyEnd;
        int number = 0;
        if (!PlainNumber(i, keyEnd, number))
            continue;
        const char *v = eq + 1;
        const char *vEnd = end;
        while (v < vEnd && Blank(*v))
            ++v;
        while (vEnd > v && Blank(vEnd[-1]))
            --vEnd;
        if (vEnd - v >= 2 && (*v == '"' || *v == '\'') && vEnd[-1] == *v) {
            ++v;
            --vEnd;
        }
        if (vEnd - v > kMaxValueLength)
            vEnd = v + kMaxValueLength;
        if (!entries.empty() && entries.back().number >= number)
            runs.push_back(entries.size());
        entries.push_back({number, std::uint32_t(v - all), std::uint32_t(vEnd - v)});
    }
    if (runs.size() > 1) {
        // The file comes in blocks, each in order: merged pairwise, by
        // number, then by place in the file, so that the first of equal
        // numbers wins.
        const auto before = [](const LanguageTexts::Entry &a, const LanguageTexts::Entry &b) {
            return a.number != b.number ? a.number < b.number : a.begin < b.begin;
        };
        runs.push_back(entries.size());
        std::vector<LanguageTexts::Entry> merged(entries.size());
        while (runs.size() > 2) {
            std::vector<std::size_t> next;
            std::size_t r = 0;
            for (; r + 2 < runs.size(); r += 2) {
                std::merge(entries.begin() + runs[r], entries.begin() + runs[r + 1], entries.begin() + runs[r + 1],
                           entries.begin() + runs[r + 2], merged.begin() + runs[r], before);
                next.push_back(runs[r]);
            }
            if (r + 1 < runs.size()) {
                std::copy(entries.begin() + runs[r], entries.begin() + runs[r + 1], merged.begin() + runs[r]);
                next.push_back(runs[r]);
            }
            next.push_back(entries.size());
            runs = std::move(next);
            entries.swap(merged);
        }
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const auto &a, const auto &b) { return a.number == b.number; }),
                      entries.end());
    }
    LanguageTexts texts;
    texts.m_data = std::move(data);
    return texts;
}

const LanguageTexts::Entry *LanguageTexts::Find(int number) const
{
    if (!m_data)
        return nullptr;
    const std::vector<Entry> &entries = m_data->entries;
    const auto it = std::lower_bound(entries.begin(), entries.end(), number,
                                     [](const Entry &e, int n) { return e.number < n; });
    return it != entries.end() && it->number == number ? &*it : nullptr;
}

QStringView LanguageTexts::View(int number) const
{
    const Entry *e = Find(number);
    return e ? QStringView(m_data->text).sliced(e->begin, e->length) : QStringView();
}

bool LanguageTexts::Contains(int number) const
{
    return Find(number) != nullptr;
}

QList<int> LanguageTexts::Numbers() const
{
    QList<int> numbers;
    if (!m_data)
        return numbers;
    numbers.reserve(qsizetype(m_data->entries.size()));
    for (const Entry &e : m_data->entries)
        numbers.append(e.number);
    return numbers;
}

namespace {

// The start reads the English file and the chosen one twice: the texts of
// the last two files read are kept with their bytes and handed out again
// while the bytes are the same.
struct ReadFile {
    QString path;
    CodePage codePage = CodePage::Cp1252;
    QByteArray bytes;
    LanguageTexts texts;
};

QMutex readFilesMutex;
std::array<ReadFile, 2> readFiles;
std::size_t nextReadFile = 0;

} // namespace

LanguageTexts ReadLanguageFile(const QString &path, CodePage codePage)
{
    // Some ten thousand texts take a few hundred KB.
    constexpr qint64 kMaxLanguageFileBytes = 64ll * 1024 * 1024;
    const QString name = FindFileIgnoringCase(path);
    TUserFileRead got = ReadUserFile(name, kMaxLanguageFileBytes);
    if (!got)
        return {};
    const QByteArray bytes = std::move(got.Bytes);
    QMutexLocker lock(&readFilesMutex);
    for (const ReadFile &read : readFiles)
        if (read.path == name && read.codePage == codePage && read.bytes == bytes)
            return read.texts;
    lock.unlock();
    LanguageTexts texts = ParseLanguageTexts(bytes, codePage);
    lock.relock();
    readFiles[nextReadFile] = ReadFile{name, codePage, bytes, texts};
    nextReadFile = (nextReadFile + 1) % readFiles.size();
    return texts;
}

} // namespace lx
