/*
 * Turns script files into lines and back, and resolves the paths that scripts name. Reading runs
 * from a size-limited file read through decoding to line splitting; saving encodes the lines in a
 * form the decoder recognises by its byte-order mark. Comment stripping works on one line at a
 * time, and the path check stands apart from both, touching the disk only to resolve names and
 * links.
 */
#include "autojob/script_text.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include <new>

#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/text_bytes.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"

namespace lx {

QString DecodeScriptBytes(const QByteArray &bytes) { return DecodeTextBytes(bytes, CodePage::Cp1252); }

QByteArray EncodeScriptLines(const QStringList &lines)
{
    // The line "A" becomes the eight bytes FF FE 41 00 0D 00 0A 00.
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

QString SaveScriptFile(const QString &name, const QStringList &lines, bool strict)
{
    const QString extension = QStringLiteral(".lpj");
    // "a.lpj.bak" is saved under that name when not strict, and as "a.lpj.bak.lpj" when strict.
    const bool has = strict ? name.endsWith(extension, Qt::CaseInsensitive) : name.contains(extension, Qt::CaseInsensitive);
    const QString path = has ? name : name + extension;
    QString error;
    if (!WriteFileAtomically(path, EncodeScriptLines(lines), &error)) {
        ShowError(error);
        return {};
    }
    return path;
}

QString StripScriptComments(QString line, bool removeTabs)
{
    // Tabs go first so that a comment indented by tabs still starts with "/" in the next test.
    if (removeTabs && !line.contains(QStringLiteral(":#separator")))
        line.remove(QLatin1Char('\t'));
    if (line.startsWith(QLatin1Char('/')))
        return {};
    int c;
    // Each pass shortens the line, so the loop ends; "a//b//c" becomes "ac".
    while ((c = line.indexOf(QStringLiteral("//"))) >= 0) {
        const int end = line.indexOf(QStringLiteral("//"), c + 2);
        line = end >= 0 ? line.left(c) + line.mid(end + 2) : line.left(c) + line.mid(c + 3);
    }
    return line;
}

bool IsScriptCommentLine(const QString &line)
{
    return line.contains(QLatin1Char('/')) && StripScriptComments(line, true).trimmed().isEmpty();
}

QStringList SplitScriptLines(const QString &text)
{
    QString t = text;
    // CR LF must go before the lone CR, or each CR LF would turn into two breaks and add an empty
    // line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QStringList> ReadScriptFileLines(const QString &path, TUserFileRead *refusal)
{
    TUserFileRead read = ReadUserFile(path, MaxScriptFileBytes);
    if (!read) {
        if (refusal)
            *refusal = std::move(read);
        return std::nullopt;
    }
    // Decoding can double the size, as one byte of plain text takes two in a QString, so running
    // out of memory is reported as a file too large.
    try {
        return SplitScriptLines(DecodeScriptBytes(read.Bytes));
    } catch (const std::bad_alloc &) {
        if (refusal)
            refusal->Problem = UserFileProblem::TooLarge;
        return std::nullopt;
    }
}

QString ConfineScriptPath(const QString &value, const QString &folder)
{
    QString n = value.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Tested before cleanPath below folds ".." away; a name like "a..b" is no climb and passes.
    if (n.isEmpty() || n.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return {};
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (folder.isEmpty() || root.isEmpty())
        return {};
    const QString joined = QDir::isAbsolutePath(n) ? QDir::cleanPath(n) : QDir(folder).absoluteFilePath(n);
    const QString found = FindFileIgnoringCase(joined);
    const QFileInfo info(found);
    // A link is followed to where it leads; a missing file is judged by
    // its folder.
    QString canonical = info.canonicalFilePath();
    // A link whose target is missing has no canonical path either, and must not be judged by its
    // own folder like a missing file.
    if (canonical.isEmpty() && info.isSymLink())
        return {};
    if (canonical.isEmpty()) {
        const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (dir.isEmpty())
            return {};
        canonical = dir + QLatin1Char('/') + info.fileName();
    }
    // The added slash keeps "/jobs2/a" from counting as inside "/jobs".
    if (!canonical.startsWith(root + QLatin1Char('/')))
        return {};
    return canonical;
}

} // namespace lx
