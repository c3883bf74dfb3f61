#include "model/number_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

#include "model/program_state.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"

namespace lx {

namespace {

// A decimal integer as position names hold it: leading blanks, an optional
// sign, digits, nothing after them; within 32 bits.
bool ParseInt32(QStringView text, std::int32_t &value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return false;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int32_t>::max())
        return false;
    value = std::int32_t(signedValue);
    return true;
}

// Number and sub-number of a position name; false when either is no integer.
bool SplitPositionName(const QString &text, std::int32_t &number, std::int32_t &sub)
{
    QStringView main(text);
    sub = 0;
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0) {
        if (!ParseInt32(main.mid(hash + 1), sub))
            return false;
        main = main.left(hash);
    }
    return ParseInt32(main, number);
}

// Upper case letter by letter, so that positions stay those of the original.
QString UpperSameLength(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = c.toUpper();
    return out;
}

void QuickSortRange(QStringList &list, std::vector<QByteArray> &keys, int lo, int hi)
{
    // Recurse into the smaller part and loop over the larger one, so deep
    // lists cannot exhaust the stack; the partitions are those of the plain
    // recursive form.
    while (lo < hi) {
        const QByteArray pivot = keys[std::size_t((lo + hi) / 2)];
        int i = lo;
        int j = hi;
        do {
            while (keys[std::size_t(i)] < pivot)
                ++i;
            while (pivot < keys[std::size_t(j)])
                --j;
            if (i <= j) {
                std::swap(keys[std::size_t(i)], keys[std::size_t(j)]);
                list.swapItemsAt(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j)
                QuickSortRange(list, keys, lo, j);
            lo = i;
        } else {
            if (i < hi)
                QuickSortRange(list, keys, i, hi);
            hi = j;
        }
    }
}

bool HasWildcards(const QString &name)
{
    return name.contains(u'*') || name.contains(u'?');
}

} // namespace

namespace {

// The info file of a file in a trash: "<trash>/info/<name>.trashinfo".
QString TrashInfoOf(const QString &inTrash)
{
    const QFileInfo file(inTrash);
    return QDir::cleanPath(file.path() + QStringLiteral("/../info/") + file.fileName() + QStringLiteral(".trashinfo"));
}

// Whether an info file holds what the desktop needs to restore the file:
// the header, the file's place (original, read as the desktop unescapes
// it) and the time it was moved.
bool TrashInfoComplete(const QString &info, const QString &original)
{
    QFile f(info);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.read(1 << 16);
    const QList<QByteArray> lines = data.split('\n');
    if (!data.endsWith('\n') || lines.value(0).trimmed() != "[Trash Info]")
        return false;
    bool path = false, date = false;
    for (const QByteArray &line : lines) {
        if (line.startsWith("Path="))
            path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5))) == original;
        else if (line.startsWith("DeletionDate="))
            date = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate).isValid();
    }
    return path && date;
}

// Renames from to to only where nothing stands under to.
bool RenameAsNew(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    ::unlink(a.constData());
    return true;
}

} // namespace

// Qt takes the home trash below the user's data folder; when it cannot make
// that trash it makes "files" and "info" in the working folder, moves the
// file there and reports success. So the trash is made here first, and
// without it nothing is moved. Qt also writes the info file after the move
// without looking whether the write went through: on a full disk the file
// sat in the trash beside an empty info file, which no desktop can restore
// from. Such an info file is written again, and where that cannot be done
// either the file goes back.
bool MoveToTrash(const QString &path, QString *inTrashPath)
{
    if (inTrashPath)
        inTrashPath->clear();
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty() || QDir::isRelativePath(dataFolder) || !QDir().mkpath(dataFolder))
        return false;
    const QDir data(dataFolder);
    const QString trash = QStringLiteral("Trash");
    if (!data.exists(trash))
        data.mkdir(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QFileInfo(data.filePath(trash)).isDir())
        return false;
    const QString original = QFileInfo(path).absoluteFilePath();
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    // The trash gone in between: Qt fell back to the working folder.
    if (QDir::isRelativePath(inTrash)) {
        QFile::rename(inTrash, path);
        QFile::remove(QFileInfo(inTrash).path() + QStringLiteral("/../info/") +
                      QFileInfo(inTrash).fileName() + QStringLiteral(".trashinfo"));
        return false;
    }
    const QString info = TrashInfoOf(inTrash);
    if (!TrashInfoComplete(info, original)) {
        const QByteArray content = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(original, "/") + "\nDeletionDate="
                                   + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
                                   + "\n";
        if (!WriteFileAtomically(info, content)) {
            if (RenameAsNew(inTrash, original))
                QFile::remove(info);
            return false;
        }
    }
    if (inTrashPath)
        *inTrashPath = inTrash;
    return true;
}

bool PutBackFromTrash(const QString &inTrash, const QString &path)
{
    if (inTrash.isEmpty() || !RenameAsNew(inTrash, path))
        return false;
    QFile::remove(TrashInfoOf(inTrash));
    return true;
}

QString NormalizeNumberText(const QString &text, const QString &decimalSeparator)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-')
            out += c;
        else
            out += decimalSeparator;
    }
    return out;
}

QString NormalizeNumberText(const QString &text)
{
    return NormalizeNumberText(text, QLocale::system().decimalPoint());
}

bool CompareHashNumbers(const QString &a, const QString &b, std::uint8_t mode)
{
    std::int32_t numberA = 0, subA = 0, numberB = 0, subB = 0;
    if (!SplitPositionName(a, numberA, subA) || !SplitPositionName(b, numberB, subB))
        return false;
    switch (mode) {
    case HashEqual:
        return numberA == numberB && subA == subB;
    case HashGreater:
        return numberA > numberB || (numberA == numberB && subA > subB);
    case HashLess:
        return numberA < numberB || (numberA == numberB && subA < subB);
    default:
        return false;
    }
}

bool SplitHashNumbers(const QString &text, std::int32_t &number, std::int32_t &sub)
{
    return SplitPositionName(text, number, sub);
}

bool ParseHashNumber(const QString &text, std::int32_t &number)
{
    number = -1;
    const qsizetype hash = text.indexOf(u'#');
    std::int32_t value = 0;
    if (!ParseInt32(hash >= 0 ? QStringView(text).left(hash) : QStringView(text), value))
        return false;
    number = value;
    return true;
}

std::vector<QString> SplitHashFields(const QString &text, QChar separator, int fieldCount)
{
    std::vector<QString> fields(std::size_t(std::max(fieldCount, 1)));
    qsizetype from = 0;
    std::size_t k = 0;
    for (; k + 1 < fields.size(); ++k) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        fields[k] = text.mid(from, at - from);
        from = at + 1;
    }
    fields[k] = text.mid(from);
    return fields;
}

QString WideStringReplace(const QString &source, const QString &search, const QString &replacement,
                          std::uint8_t flags)
{
    if (search.isEmpty())
        return source;
    const bool all = flags & ReplaceAll;
    const bool ignoreCase = flags & ReplaceIgnoreCase;
    const QString work = ignoreCase ? UpperSameLength(source) : source;
    const QString pattern = ignoreCase ? UpperSameLength(search) : search;

    QString result;
    qsizetype from = 0;
    while (from < work.size()) {
        const qsizetype at = work.indexOf(pattern, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result += QStringView(source).mid(from, at - from);
        result += replacement;
        from = at + pattern.size();
        if (!all)
            break;
    }
    result += QStringView(source).mid(from);
    return result;
}

void SortStringList(QStringList *list)
{
    if (list && list->size() > 1)
        QuickSortStrings(*list, 0, int(list->size()) - 1);
}

void QuickSortStrings(QStringList &list, int first, int last)
{
    first = std::max(first, 0);
    last = std::min<qsizetype>(last, list.size() - 1);
    if (first >= last)
        return;
    std::vector<QByteArray> keys;
    keys.reserve(list.size());
    for (const QString &line : list)
        keys.push_back(ToAnsi(line));
    QuickSortRange(list, keys, first, last);
}

bool ShellDeleteFile(const QString &path)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    if (!HasWildcards(name)) {
        if (!info.exists() && !info.isSymLink())
            return false;
        return MoveToTrash(path);
    }
    if (name == QLatin1String("*.*"))
        name = QStringLiteral("*"); // also the names without a dot
    const QDir dir = info.dir();
    bool ok = true;
    // Masks take files only; a folder is never trashed by a pattern.
    const QStringList matches =
        dir.entryList({name}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &match : matches)
        ok = MoveToTrash(dir.filePath(match)) && ok;
    return ok;
}

QByteArray StringToStaticPChar(const QString &text)
{
    return ToAnsi(text.left(255));
}

void WaitWithMessages(std::int32_t ms)
{
    if (ms <= 0)
        return;
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    if (QCoreApplication::closingDown())
        return;
    // A nested loop sleeps until an event or the timer comes; quitting the
    // application ends every running loop, this one included, and a loop
    // started after the quit returns at once.
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void SetPageNumbers(std::int32_t pageNumber, std::int32_t pageCount)
{
    FieldPageNumber = pageNumber;
    FieldPageCount = pageCount;
}

} // namespace lx
