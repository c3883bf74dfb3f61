/*
 * Reads text files, .TBL files, Word documents, workbook sheets and clipboard text into a flat
 * list of entries for a table import. The file readers share one route: the path is checked
 * against the byte limit, the content is decoded or parsed, and the number of entries is checked
 * before the list is returned. Failure travels as std::nullopt, with the cause written through an
 * optional TSourceRefusal pointer that SourceProblemMessage can word for the user. Guarded wraps
 * these readers, so running out of memory ends as a refusal too. SheetEntries and ClipboardEntries
 * work on data already in memory and refuse nothing.
 */
#include "texts/table_sources.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "platform/tool_arguments.h"
#include "platform/code_page.h"
#include "platform/text_bytes.h"
#include "platform/user_file_read.h"
#include "platform/workbook_reader.h"
#include "platform/zip_archive.h"

namespace lx {

namespace {

// Numbers passed to LanguagePropertyDialog().GetText by SourceProblemMessage; TCannotRead is the
// one used when no other case fits.
constexpr int TCannotRead = 27620;
constexpr int TTooLarge = 27621;
constexpr int TNoWorkbook = 27622;
constexpr int TNoDocument = 27623;
constexpr int TNoAntiword = 27624;
constexpr int TAntiwordFailed = 27625;
constexpr int TEmpty = 99481;
constexpr int TNotText = 99482;

// Lets a failing branch be a single return statement in functions with different optional results.
// A successful read does not reset the refusal, so callers must judge by the returned optional and
// not by what the refusal holds.
std::nullopt_t Refuse(TSourceRefusal *refusal, SourceProblem problem, const QString &detail)
{
    if (refusal)
        *refusal = {problem, detail};
    return std::nullopt;
}

// The reader's refusal as the table's own: the file is named by the
// message, the detail says why.
std::nullopt_t Refuse(TSourceRefusal *refusal, const QString &path, UserFileProblem problem, const QString &reason,
                      qint64 maxBytes)
{
    if (problem == UserFileProblem::TooLarge)
        return Refuse(refusal, SourceProblem::TooLarge, QStringLiteral("%1 bytes").arg(QFileInfo(path).size()));
    // UserFileRefusalText words this case in full; for the remaining problems the bare reason is
    // passed on as the detail.
    if (problem == UserFileProblem::NotRegular)
        return Refuse(refusal, SourceProblem::Unreadable, UserFileRefusalText(path, problem, reason, maxBytes));
    return Refuse(refusal, SourceProblem::Unreadable, reason);
}

// A file within the limits can still hold more than the memory takes once
// decoded and split: refused like one over them, never thrown at the caller.
template <class Read>
std::optional<QStringList> Guarded(TSourceRefusal *refusal, Read read)
{
    try {
        // Only std::bad_alloc is turned into a refusal, other exceptions pass through. The lists
        // built inside read() are already destroyed when this handler runs, which frees memory for
        // the detail text.
        return read();
    } catch (const std::bad_alloc &) {
        return Refuse(refusal, SourceProblem::TooLarge, QStringLiteral("not enough memory"));
    }
}

std::optional<QStringList> Capped(QStringList entries, TSourceRefusal *refusal, const TTableSourceLimits &limits)
{
    // Exactly MaxEntries entries still pass. The count is known only after splitting, so this
    // bounds what the caller receives and not the memory used on the way.
    if (entries.size() > limits.MaxEntries)
        return Refuse(refusal, SourceProblem::TooLarge, QStringLiteral("%1 lines").arg(entries.size()));
    return entries;
}

// The lines of a text or of bytes: breaks at CR LF, LF or CR; a final
// break adds no empty line.
template <class Text>
QList<Text> Lines(const Text &text)
{
    // For "a\r\nb\r" the CR at index 1 closes "a" and the LF after it is skipped, so start becomes
    // 3; the CR at index 4 closes "b" and start becomes 5, the size, so no third line follows. The
    // order LF CR is two breaks, not one.
    QList<Text> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line as well. Empty text gives an empty list, not one empty
    // line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// The little-endian UTF-32 mark FF FE 00 00 begins with the UTF-16 one and needs no test of its
// own. The big-endian one begins with NULs, so its length of 4 must be given or the literal would
// end before its first byte.
bool HasWideTextMark(const QByteArray &b)
{
    return b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF") || b.startsWith(QByteArray("\0\0\xFE\xFF", 4));
}

bool IsBlank(const QString &text)
{
    // Empty text counts as blank, since all_of over nothing is true. U+FEFF is no space to
    // isSpace, so it is named here; a NUL is not blank.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); });
}

// Characters no text file holds: control characters other than tab, line
// breaks, form feed and the old end-of-file mark, and undecodable bytes.
qsizetype ForeignCharacters(const QString &text)
{
    qsizetype n = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v' || u == 0x1A)
            continue;
        // The condition adds 0 or 1. U+FFFD is what a decoder puts where bytes made no character.
        // UTF-16 units are counted, the same measure as text.size(), so the two can be compared.
        n += u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0xFFFD;
    }
    return n;
}

// antiword's text of a .doc, as UTF-8, one paragraph per line.
std::optional<QStringList> AntiwordEntries(const QString &path, TSourceRefusal *refusal,
                                          const TTableSourceLimits &limits)
{
    // A value with a slash is taken as a path as it stands; a bare name is searched for on the
    // path.
    const QString program = limits.Antiword.contains(QLatin1Char('/'))
                                ? limits.Antiword
                                : QStandardPaths::findExecutable(limits.Antiword);
    if (program.isEmpty() || !QFile::exists(program))
        return Refuse(refusal, SourceProblem::ToolMissing, limits.Antiword);
    QProcess p;
    p.setProgram(program);
    // Arguments as a list: the file name never passes a shell; absolute,
    // it is never read as a switch either.
    p.setArguments({QStringLiteral("-m"), QStringLiteral("UTF-8.txt"), QStringLiteral("-w"), QStringLiteral("0"),
                    QStringLiteral("--"), ToolFileArgument(path)});
    // With the null device as input, a program that reads standard input meets its end at once
    // instead of waiting until the time limit.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    // Starting has its own wait; the clock below is started afterwards and times the run alone.
    if (!p.waitForStarted(limits.ToolTimeoutMs))
        return Refuse(refusal, SourceProblem::ToolMissing, p.errorString());
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    bool tooMuch = false;
    bool late = false;
    // Output is fetched while the program runs, so a long text does not pile up unchecked until
    // the end. Waits last at most 200 ms, so both limits are looked at again even when nothing
    // arrives; with 90 ms left the wait is 90 ms.
    while (p.state() != QProcess::NotRunning) {
        const qint64 left = limits.ToolTimeoutMs - clock.elapsed();
        if (left <= 0) {
            late = true;
            break;
        }
        p.waitForReadyRead(int(std::min<qint64>(left, 200)));
        out += p.readAllStandardOutput();
        if (out.size() > limits.MaxToolOutputBytes) {
            tooMuch = true;
            break;
        }
    }
    if (late || tooMuch) {
        // Text cut short by either limit is refused, not imported as if it were whole. The wait
        // gives the killed process up to two seconds to end before p is destroyed.
        p.kill();
        p.waitForFinished(2000);
        return Refuse(refusal, late ? SourceProblem::ToolFailed : SourceProblem::TooLarge,
                      late ? QStringLiteral("antiword took longer than %1 s").arg(limits.ToolTimeoutMs / 1000)
                           : QStringLiteral("antiword's output is larger than %1 bytes").arg(limits.MaxToolOutputBytes));
    }
    // Output that arrived between the last read and the program's end is still buffered, so it is
    // fetched here and the size checked once more.
    out += p.readAllStandardOutput();
    if (out.size() > limits.MaxToolOutputBytes)
        return Refuse(refusal, SourceProblem::TooLarge, QStringLiteral("antiword's output too large"));
    // A crash and a nonzero exit code are treated alike. Standard error was not read during the
    // run, so the program's own message is still there for the detail.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return Refuse(refusal, SourceProblem::ToolFailed,
                      QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return Capped(SplitTextLines(QString::fromUtf8(out)), refusal, limits);
}

// The text of a paragraph or a table cell's paragraphs.
void AppendRunText(QXmlStreamReader &xml, QString &text)
{
    // name() leaves out the namespace prefix, so w:t matches "t". readElementText moves the reader
    // on to the closing tag of that element, so the caller's loop does not meet it. Elements not
    // named here leave both reader and text as they were.
    const auto n = xml.name();
    if (n == u"t")
        text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    else if (n == u"tab")
        text += QLatin1Char('\t');
    else if (n == u"br" || n == u"cr")
        text += QLatin1Char('\v'); // Word's manual line break
}

} // namespace

QString SourceProblemMessage(const QString &path, const TSourceRefusal &refusal)
{
    // The table's text only: an English copy here would show whatever
    // language is chosen.
    int number = TCannotRead;
    // Unreadable and None take the default branch and keep TCannotRead.
    switch (refusal.Problem) {
    case SourceProblem::TooLarge: number = TTooLarge; break;
    case SourceProblem::NotAWorkbook: number = TNoWorkbook; break;
    case SourceProblem::NotADocument: number = TNoDocument; break;
    case SourceProblem::ToolMissing: number = TNoAntiword; break;
    case SourceProblem::ToolFailed: number = TAntiwordFailed; break;
    case SourceProblem::Empty: number = TEmpty; break;
    case SourceProblem::NotText: number = TNotText; break;
    default: break;
    }
    QString text = LanguagePropertyDialog().GetText(number);
    // Without a %1 the path follows the text after a blank, and trimmed() leaves just the path if
    // the text is empty. The detail is appended after arg(), so a percent sign in it is not taken
    // for a placeholder.
    text = text.contains(QLatin1String("%1")) ? text.arg(path) : (text + QLatin1Char(' ') + path).trimmed();
    if (!refusal.Detail.isEmpty())
        text += QStringLiteral("\n\n") + refusal.Detail;
    return text;
}

QStringList SplitTextLines(const QString &text) { return Lines(text); }

std::optional<QByteArray> ReadSourceBytes(const QString &path, TSourceRefusal *refusal,
                                          const TTableSourceLimits &limits)
{
    TUserFileRead read = ReadUserFile(path, limits.MaxFileBytes);
    if (!read)
        return Refuse(refusal, path, read.Problem, read.Reason, limits.MaxFileBytes);
    // Bytes is a member of a local, which a plain return would copy rather than move.
    return std::move(read.Bytes);
}

std::optional<QStringList> ReadTextFileEntries(const QString &path, TSourceRefusal *refusal,
                                               const TTableSourceLimits &limits)
{
    // The checks go from cheap to costly: kind and size of the file, NUL bytes, decoding, blank
    // text, share of foreign characters, number of lines.
    return Guarded(refusal, [&]() -> std::optional<QStringList> {
        const auto bytes = ReadSourceBytes(path, refusal, limits);
        // ReadSourceBytes has already filled in the refusal; calling Refuse again would overwrite
        // its reason.
        if (!bytes)
            return std::nullopt;
        // A NUL byte is no text unless a mark says UTF-16 or UTF-32; looked for
        // first, so a large binary file is not decoded at all.
        if (!HasWideTextMark(*bytes) && bytes->contains('\0'))
            return Refuse(refusal, SourceProblem::NotText, QStringLiteral("NUL bytes"));
        const QString text = DecodeTextBytes(*bytes, AnsiCodePage());
        // An empty file would pass the next test, as 0 is not greater than 0, and come back as an
        // empty list instead of a refusal.
        if (IsBlank(text))
            return Refuse(refusal, SourceProblem::Empty, {});
        // Of 200 characters 10 may be foreign, since 10 * 20 is not more than 200; 11 are refused.
        if (const qsizetype bad = ForeignCharacters(text); bad * 20 > text.size())
            return Refuse(refusal, SourceProblem::NotText,
                          QStringLiteral("%1 of %2 characters are control characters").arg(bad).arg(text.size()));
        return Capped(SplitTextLines(text), refusal, limits);
    });
}

std::optional<QStringList> ReadTableFileEntries(const QString &path, TSourceRefusal *refusal,
                                                const TTableSourceLimits &limits)
{
    return Guarded(refusal, [&]() -> std::optional<QStringList> {
        const auto bytes = ReadSourceBytes(path, refusal, limits);
        if (!bytes)
            return std::nullopt;
        const QString text = DecodeTextBytes(*bytes, AnsiCodePage());
        QStringList lines = SplitTextLines(text);
        if (!lines.isEmpty()) {
            // A first line of x, NUL, y, NUL, abc has its last NUL at index 3 and becomes "abc".
            // If nothing follows the NUL, the line stays as an empty entry, so the lines below
            // keep their positions.
            const qsizetype nul = lines[0].lastIndexOf(QChar(0));
            if (nul >= 0)
                lines[0] = lines[0].mid(nul + 1);
        }
        // Tested after the cut, so text before the last NUL of the first line does not keep a file
        // from being refused as Empty.
        if (std::all_of(lines.cbegin(), lines.cend(), [](const QString &l) { return IsBlank(l); }))
            return Refuse(refusal, SourceProblem::Empty, {});
        return Capped(std::move(lines), refusal, limits);
    });
}

QString DelimiterOfEntries(const QStringList &entries, const QString &preferred)
{
    // At most 50 lines with content are looked at; blank ones would only lower the share of lines
    // holding a delimiter.
    QStringList sample;
    for (const QString &e : entries) {
        if (!e.trimmed().isEmpty())
            sample << e;
        if (sample.size() == 50)
            break;
    }
    if (sample.isEmpty() || preferred.isEmpty())
        return preferred;
    // Counts the lines that contain d, not how often it occurs in them.
    const auto holding = [&sample](const QString &d) {
        return std::count_if(sample.cbegin(), sample.cend(), [&d](const QString &e) { return e.contains(d); });
    };
    if (holding(preferred) > 0)
        return preferred;
    for (const QString d : {QStringLiteral(";"), QStringLiteral("\t"), QStringLiteral(",")})
        if (holding(d) * 2 > sample.size())
            return d;
    return preferred;
}

// One pass over the XML, steered by tableDepth: at 0 text goes to paragraph, above 0 to cell. On
// failure the entries read so far are dropped. error is written without a test and must not be
// null.
std::optional<QStringList> WordDocumentXmlEntries(const QByteArray &data, QString *error, qint64 maxEntries)
{
    QStringList entries;
    QXmlStreamReader xml(data);
    int tableDepth = 0;
    QString paragraph;  // the paragraph being read outside tables
    QStringList cells;  // the cells of the outermost table row being read
    QString cell;       // its cell being read
    bool inParagraph = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto n = xml.name();
            if (n == u"tbl") {
                // Rows and cells are opened and closed only at depth 1. The text of a nested table
                // therefore flows into the outer cell holding it and makes no entry of its own.
                ++tableDepth;
            } else if (tableDepth == 1 && n == u"tr") {
                cells.clear();
            } else if (tableDepth == 1 && n == u"tc") {
                cell.clear();
            } else if (n == u"p") {
                // Paragraphs A and B of a cell become "A B". While the cell is still empty no
                // blank is put in, so empty paragraphs before the text leave nothing behind.
                if (tableDepth > 0 && !cell.isEmpty())
                    cell += QLatin1Char(' '); // the paragraphs of a cell stay in one cell
                inParagraph = tableDepth == 0;
                if (inParagraph)
                    paragraph.clear();
            } else if (tableDepth > 0) {
                AppendRunText(xml, cell);
            } else if (inParagraph) {
                AppendRunText(xml, paragraph);
            }
        } else if (xml.isEndElement()) {
            const auto n = xml.name();
            if (n == u"tbl") {
                --tableDepth;
            } else if (tableDepth == 1 && n == u"tc") {
                cells.append(cell);
            } else if (tableDepth == 1 && n == u"tr") {
                entries.append(cells.join(WordCellSeparator));
            } else if (n == u"p" && tableDepth == 0 && inParagraph) {
                // An empty paragraph outside tables is an entry too, so blank lines of the
                // document are kept.
                entries.append(paragraph);
                inParagraph = false;
            }
            // Checked at the end tags during the pass, so a huge document is given up early and
            // not after it has been read whole.
            if (entries.size() > maxEntries) {
                *error = QStringLiteral("more than %1 paragraphs").arg(maxEntries);
                return std::nullopt;
            }
        }
    }
    // atEnd() is also true after a parse error, so only this test tells a damaged or cut-off
    // document from a complete one.
    if (xml.hasError()) {
        *error = QStringLiteral("damaged document: %1").arg(xml.errorString());
        return std::nullopt;
    }
    return entries;
}

std::optional<QStringList> ReadWordEntries(const QString &path, TSourceRefusal *refusal,
                                           const TTableSourceLimits &limits)
{
    return Guarded(refusal, [&]() -> std::optional<QStringList> {
        // The archive library and antiword open the file by its name: it is
        // looked at here first.
        TUserFile f;
        if (!f.Open(path, limits.MaxFileBytes))
            return Refuse(refusal, path, f.Problem(), f.Reason(), limits.MaxFileBytes);
        // Eight bytes are the length of the longest signature compared below. A shorter file
        // yields fewer and matches only a signature that fits.
        const QByteArray magic = f.File().read(8);
        f.File().close();
        // This signature only says zip archive; whether it is a Word document shows when its
        // word/document.xml is asked for. The limit is passed on for that part, since a small
        // archive can hold a large one.
        if (magic.startsWith("PK\x03\x04")) {
            QString error;
            const auto xml = TZipArchive(path).Part(QStringLiteral("word/document.xml"), limits.MaxFileBytes, &error);
            // The kind of refusal is taken from the wording: an error containing "too large"
            // becomes TooLarge, anything else NotADocument. Changing that wording in the archive
            // reader changes the result here.
            if (!xml)
                return Refuse(refusal, error.contains(QLatin1String("too large")) ? SourceProblem::TooLarge
                                                                                   : SourceProblem::NotADocument,
                              error);
            auto entries = WordDocumentXmlEntries(*xml, &error, limits.MaxEntries);
            if (!entries)
                return Refuse(refusal, SourceProblem::NotADocument, error);
            return entries;
        }
        // Other old Office files carry the same compound file signature, so the decision whether
        // this is a Word document is left to antiword.
        if (magic == QByteArray::fromHex("d0cf11e0a1b11ae1"))
            return AntiwordEntries(path, refusal, limits);
        if (magic.startsWith("{\\rtf"))
            return Refuse(refusal, SourceProblem::NotADocument,
                          QStringLiteral("Rich Text Format; saved as .docx it can be imported"));
        return Refuse(refusal, SourceProblem::NotADocument, QStringLiteral("neither .docx nor .doc"));
    });
}

QStringList SheetEntries(const TWorkbookSheet &sheet, const QString &delimiter, bool cells)
{
    QStringList entries;
    // LastCol and LastRow are indexes, so the counts are one higher. A LastRow of -1 makes no
    // entries, and the max() below keeps a negative column count from sizing the vector.
    const int cols = sheet.LastCol + 1;
    entries.reserve(qsizetype(sheet.LastRow + 1) * (cells ? cols : 1));
    // A row's cells are looked up once and its entry made at its final size.
    std::vector<const QString *> row(size_t(std::max(cols, 0)));
    const QString none;
    for (int r = 0; r <= sheet.LastRow; ++r) {
        qsizetype size = qsizetype(cols) * delimiter.size();
        for (int c = 0; c < cols; ++c) {
            // Unused cells are absent from Cells and point to the empty string none, so a row has
            // an element for each column. The pointers lead into the sheet and are used before the
            // next row replaces them.
            const QString *cell = sheet.Cells.find(TWorkbookSheet::Key(r, c));
            row[size_t(c)] = cell ? cell : &none;
            size += row[size_t(c)]->size();
        }
        // Cells go row by row, empty ones included, so the cell at row r and column c is entry r *
        // cols + c: with 4 columns, row 2 and column 1 is entry 9.
        if (cells) {
            for (const QString *cell : row)
                entries.append(*cell);
            continue;
        }
        // The delimiter also follows the last cell: "A", an empty cell and "C" with ";" give
        // "A;;C;", five characters, as size was reckoned: three delimiters plus two letters.
        QString entry;
        entry.reserve(size);
        for (const QString *cell : row) {
            entry.append(*cell);
            entry.append(delimiter);
        }
        entries.append(std::move(entry));
    }
    return entries;
}

QStringList ClipboardEntries(const QString &text, const QString &delimiter, bool removeQuote, bool cells)
{
    QStringList entries;
    for (QString line : SplitTextLines(text)) {
        // A trailing quote goes only if a leading one was removed. A line of a single quote is
        // empty after the first step, so the second finds nothing to chop.
        if (removeQuote && line.startsWith(QLatin1Char('"'))) {
            line.remove(0, 1);
            if (line.endsWith(QLatin1Char('"')))
                line.chop(1);
        }
        // An empty delimiter must not reach split(), which would cut between all characters.
        // "a;;b" gives three entries, the middle one empty.
        if (cells && !delimiter.isEmpty())
            entries.append(line.split(delimiter));
        else
            entries.append(line);
    }
    return entries;
}

} // namespace lx
