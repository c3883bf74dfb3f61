/*
 * Reads and edits INI files while keeping the text of lines it does not touch, comments and blank
 * lines included. A file is parsed into a Document, whose lines are what gets written back and
 * whose index of sections and keys is derived from them. IniFile objects on the same path and code
 * page share one SharedFile under its mutex. A read first checks whether the file on disk changed;
 * a write edits a copy of the document, which replaces the shared one only after the file was
 * written. Between BeginUpdate and EndUpdate the edits gather in a copy private to one IniFile and
 * reach the disk together.
 */
#include "platform/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/user_file_read.h"

#include <QDir>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif


namespace lx {

bool IniIsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f';
}

QStringView IniTrimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IniIsBlank(s[begin]))
        ++begin;
    while (end > begin && IniIsBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

// Blanks are trimmed first, then one pair of equal quotes is removed, so blanks inside the quotes
// survive. A lone quote is no pair and stays. The cut to 2047 characters comes last and does not
// count the quotes.
QString IniValueFromRaw(QStringView raw)
{
    constexpr qsizetype kMaxValueLength = 2047;
    QStringView v = IniTrimBlanks(raw);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v.first(std::min(v.size(), kMaxValueLength)).toString();
}

namespace {

bool IsBlank(QChar c) { return IniIsBlank(c); }

QString TrimBlanks(const QString &s)
{
    const QStringView v = IniTrimBlanks(s);
    return v.size() == s.size() ? s : v.toString();
}

// Makes names compare without regard to case. What goes into the index and what is looked up there
// must both pass through here.
QString Fold(const QString &name) { return name.toCaseFolded(); }

QString ValueFromRaw(const QString &raw) { return IniValueFromRaw(raw); }

// Counterpart of IniValueFromRaw: a value that reading would trim or unquote gets one more pair of
// quotes, which reading takes off again. The value "x" with its quotes is stored as ""x"" and
// comes back as "x".
QString RawFromValue(QString value)
{
    // A line break would split the entry into two lines. This goes before the edge test, so that a
    // value ending in a line feed now ends in a blank and is quoted.
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    const bool blankAtEdge = !value.isEmpty() && (IsBlank(value.front()) || IsBlank(value.back()));
    const bool looksQuoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
                             && value.back() == value.front();
    if (blankAtEdge || looksQuoted)
        return u'"' + value + u'"';
    return value;
}

// Throws before any document is touched. A key a=b would be read back as key a, and one starting
// with a semicolon as a comment.
void CheckName(const QString &name, bool isSection)
{
    const QString trimmed = TrimBlanks(name);
    if (trimmed.isEmpty() || name.contains(u'\n') || name.contains(u'\r')
        || (isSection && name.contains(u']'))
        || (!isSection && (name.contains(u'=') || trimmed.startsWith(u';') || trimmed.startsWith(u'['))))
        throw std::invalid_argument("INI " + std::string(isSection ? "section" : "key")
                                    + " name not allowed: \"" + name.toStdString() + "\"");
}

// ---------------------------------------------------------------------------
// The parsed file: every line kept as written, plus an index for lookups.

struct Line {
    // Other stands for blank lines, comments and whatever ParseLine cannot make sense of: written
    // back as they are, never found by a lookup.
    enum Kind : unsigned char { Other, Section, Key };
    Kind kind = Other;
    QString text;   // the line as in the file, without its line end
    QString name;   // section or key name, trimmed
    QString folded; // name for comparisons
    // The value is cut out of text at each read, so text and valueStart must change together.
    qsizetype valueStart = 0; // keys: where the raw value begins in text
};

struct SectionInfo {
    QString name;                    // spelling of its first header
    std::vector<qsizetype> headers;  // header lines of every occurrence
    // The line numbers index Document::lines and go stale as soon as a line before them is
    // inserted or removed.
    QHash<QString, qsizetype> keys;  // folded key -> line, the first wins
    QStringList keyOrder;            // key names, first spelling, file order
};

// Whoever inserts or removes lines must bring sections and sectionOf back in step, by Reindex or
// as Write does for a line added at the end. Keys before the first header belong to no section and
// cannot be looked up.
struct Document {
    std::vector<Line> lines;
    QString eol = QStringLiteral("\r\n");
    std::vector<SectionInfo> sections;   // file order of first appearance
    QHash<QString, qsizetype> sectionOf; // folded name -> index in sections

    void Parse(const QString &text);
    QString Serialize() const;
    void Reindex();

    const SectionInfo *Find(const QString &section) const
    {
        auto it = sectionOf.constFind(Fold(section));
        return it == sectionOf.cend() ? nullptr : &sections[*it];
    }
    // The pointer leads into lines and holds only until the document changes, so callers use it
    // while they hold the mutex.
    const Line *FindKey(const QString &section, const QString &key) const
    {
        const SectionInfo *s = Find(section);
        if (!s)
            return nullptr;
        auto it = s->keys.constFind(Fold(key));
        return it == s->keys.cend() ? nullptr : &lines[*it];
    }
    // End (exclusive) of the block that begins with the header at line h.
    qsizetype BlockEnd(qsizetype h) const
    {
        qsizetype i = h + 1;
        while (i < qsizetype(lines.size()) && lines[i].kind != Line::Section)
            ++i;
        return i;
    }

    void Write(const QString &section, const QString &key, const QString &value);
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
};

// Sorts a line by its first character that is not blank. A line that is neither header, comment
// nor name=value stays Other, also one with nothing before the equals sign.
Line ParseLine(const QString &text)
{
    Line line;
    line.text = text;
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i == text.size())
        return line;
    if (text[i] == u'[') {
        // The last bracket closes the name: [a]b] is the section a]b. Text after that bracket is
        // no part of the name.
        const qsizetype close = text.lastIndexOf(u']');
        if (close > i) {
            line.kind = Line::Section;
            line.name = TrimBlanks(text.mid(i + 1, close - i - 1));
            line.folded = Fold(line.name);
        }
        return line;
    }
    if (text[i] == u';')
        return line;
    // Only the first equals sign splits: "path = a=b" has the name path, valueStart 6 and the raw
    // value " a=b", which is trimmed when read.
    const qsizetype eq = text.indexOf(u'=', i);
    if (eq < 0)
        return line;
    const QString name = TrimBlanks(text.mid(i, eq - i));
    if (name.isEmpty())
        return line;
    line.kind = Line::Key;
    line.name = name;
    line.folded = Fold(name);
    line.valueStart = eq + 1;
    return line;
}

void Document::Parse(const QString &text)
{
    lines.clear();
    eol = QStringLiteral("\r\n");
    // The first line end speaks for the whole file, and Serialize uses it for all lines. A text
    // without a line feed, or with one as its first character, keeps CR LF.
    const qsizetype firstLf = text.indexOf(u'\n');
    if (firstLf > 0 && text[firstLf - 1] != u'\r')
        eol = QStringLiteral("\n");
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        // Fixed before the carriage return is cut off below, since the next line begins behind the
        // line feed wherever this one's text ends.
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        if (end > start && text[end - 1] == u'\r')
            --end;
        lines.push_back(ParseLine(text.mid(start, end - start)));
        start = next;
    }
    Reindex();
}

// The last line gets a line end too: a file read as "a", CR LF, "b" is written with CR LF after b
// as well.
QString Document::Serialize() const
{
    QString out;
    for (const Line &line : lines) {
        out += line.text;
        out += eol;
    }
    return out;
}

// Builds the index anew from lines. Blocks with the same section name, whatever its case, share
// one SectionInfo; of equal keys in them the first keeps its place and later ones are left out.
void Document::Reindex()
{
    sections.clear();
    sectionOf.clear();
    SectionInfo *current = nullptr;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const Line &line = lines[i];
        if (line.kind == Line::Section) {
            auto it = sectionOf.constFind(line.folded);
            if (it == sectionOf.cend()) {
                sectionOf.insert(line.folded, qsizetype(sections.size()));
                sections.push_back(SectionInfo{line.name, {}, {}, {}});
                // push_back may move the vector's elements, so the pointer is taken again after
                // each one.
                current = &sections.back();
            } else {
                current = &sections[*it];
            }
            current->headers.push_back(i);
        } else if (line.kind == Line::Key && current && !current->keys.contains(line.folded)) {
            current->keys.insert(line.folded, i);
            current->keyOrder.append(line.name);
        }
    }
}

void Document::Write(const QString &section, const QString &key, const QString &value)
{
    const QString raw = RawFromValue(value);
    const SectionInfo *s = Find(section);
    if (s) {
        auto it = s->keys.constFind(Fold(key));
        if (it != s->keys.cend()) {
            Line &line = lines[*it];
            // The key keeps the spelling it has in the file, but blanks around it go: "  Width =
            // 5" set to 7 becomes "Width=7".
            line = ParseLine(line.name + u'=' + raw);
            return; // names and order unchanged: the index still holds
        }
        // New key behind the last key of the section's first block, so that
        // comments and blank lines that close the block stay after it.
        const qsizetype h = s->headers.front();
        const qsizetype end = BlockEnd(h);
        qsizetype at = h + 1;
        for (qsizetype i = h + 1; i < end; ++i)
            if (lines[i].kind == Line::Key)
                at = i + 1;
        lines.insert(lines.begin() + at, ParseLine(key + u'=' + raw));
        // Keys added one by one at the end of the file (a file written from
        // scratch) move no other line: the index grows instead of being
        // rebuilt, or thousands of keys would take minutes.
        const Line &added = lines[size_t(at)];
        if (at + 1 == qsizetype(lines.size()) && added.kind == Line::Key) {
            // s is a const pointer into sections, which the insertion into lines did not move; its
            // offset gives the same element for writing.
            SectionInfo &info = sections[size_t(s - sections.data())];
            if (!info.keys.contains(added.folded)) {
                info.keys.insert(added.folded, at);
                info.keyOrder.append(added.name);
            }
            return;
        }
    } else {
        // Sets the new section off with one blank line, unless the file is empty or already ends
        // with a blank one.
        if (!lines.empty() && !TrimBlanks(lines.back().text).isEmpty())
            lines.push_back(Line{});
        lines.push_back(ParseLine(u'[' + section + u']'));
        lines.push_back(ParseLine(key + u'=' + raw));
    }
    Reindex();
}

// The flag changes only at headers, so each block of that name goes with its comments and blank
// lines, while lines before the first header stay.
void Document::EraseSection(const QString &section)
{
    const QString folded = Fold(section);
    std::vector<Line> kept;
    kept.reserve(lines.size());
    bool erasing = false;
    for (Line &line : lines) {
        if (line.kind == Line::Section)
            erasing = line.folded == folded;
        if (!erasing)
            kept.push_back(std::move(line));
    }
    lines = std::move(kept);
    Reindex();
}

// Removes the key from all blocks of the section, duplicates included. If only the indexed line
// went, the next duplicate would become the first and its old value would show up.
void Document::DeleteKey(const QString &section, const QString &key)
{
    const QString folded = Fold(key);
    const SectionInfo *s = Find(section);
    if (!s)
        return;
    std::vector<qsizetype> doomed;
    for (qsizetype h : s->headers)
        for (qsizetype i = h + 1; i < BlockEnd(h); ++i)
            if (lines[i].kind == Line::Key && lines[i].folded == folded)
                doomed.push_back(i);
    // From the back, so that the positions still to be erased hold: with 3 and 7 doomed, erasing 3
    // first would move the other to 6.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        lines.erase(lines.begin() + *it);
    Reindex();
}

// ---------------------------------------------------------------------------
// What tells that a file changed on disk since we read it.

struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    // A file replaced by a rename has another inode as a rule, even where size and time agree.
    // Both numbers stay 0 where the Unix branch is not used.
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp &) const = default;
};

// A missing file and one that is not regular give the same empty stamp, so a file that stays
// missing compares equal and is not read again.
FileStamp StampOf(const QString &path)
{
    FileStamp s;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
#else
    const QFileInfo info(path);
    if (!info.isFile())
        return s;
    s.exists = true;
    s.size = info.size();
    s.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return s;
}

bool MayReplace(const QString &path)
{
#ifdef Q_OS_UNIX
    // A file the user marked read-only stays as it is, although the rename
    // into its folder would succeed.
    const QByteArray name = QFile::encodeName(path);
    return ::access(name.constData(), F_OK) != 0 || ::access(name.constData(), W_OK) == 0;
#else
    const QFileInfo info(path);
    return !info.exists() || info.isWritable();
#endif
}

// ---------------------------------------------------------------------------
// One parsed file shared by every IniFile on the same path and code page.

// A change within the file system's timestamp resolution (coarse clocks,
// 2 s on FAT) can leave size and time as they were. Until the file's time
// lies that far behind the moment we read it, each access reads the bytes
// again and compares them.
constexpr qint64 kTimestampDoubtNs = 2'000'000'000;

// Wall clock since the epoch, on the same scale as mtimeNs; a steady clock could not be compared
// with file times.
qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The read session of this thread; 0 outside one. Numbers are never
// reused, so a file checked in one session is checked again in the next.
std::atomic<quint64> lastReadSession{0};
// One per thread, so a session on one thread does not spare another thread its checks, and no lock
// is needed.
thread_local quint64 threadReadSession = 0;
thread_local int threadReadSessionDepth = 0;

struct SharedFile {
    QMutex mutex;
    QString path;
    CodePage codePage = CodePage::Cp1252;
    Document doc;
    // Lets a repeated read that finds the same bytes keep doc without parsing again.
    QByteArray bytes; // as parsed into doc
    FileStamp stamp;
    bool loaded = false;
    bool doubtful = false; // stamp too recent to prove that nothing changed
    // The file is there but was not read (too large, or swapped for a pipe):
    // a write would replace what was never seen.
    bool refused = false;
    // Why a file that is there was not read, for callers that must tell.
    UserFileProblem problem = UserFileProblem::None;
    QString problemReason;
    quint64 checkedInSession = 0;

    // Caller holds the mutex. A read inside a read session that already
    // compared the file takes what it found.
    void RefreshForRead()
    {
        const quint64 session = threadReadSession;
        // Outside a session the number is 0, and so is checkedInSession at first. Without the test
        // for 0 the two would match and a loaded file would not be checked again.
        if (session != 0 && loaded && checkedInSession == session)
            return;
        Refresh();
        checkedInSession = session;
    }

    // Caller holds the mutex.
    void Refresh()
    {
        // Taken before the read, so that a slow read cannot make a fresh file time look old enough
        // to rely on.
        const qint64 now = NowNs();
        const FileStamp current = StampOf(path);
        if (loaded && current == stamp && !doubtful)
            return;
        // The stamp is taken before the read: a change during the read is
        // then seen as a change the next time.
        QByteArray read;
        refused = false;
        problem = UserFileProblem::None;
        problemReason.clear();
        // If the file is missing or the read fails, read stays empty and the document is parsed as
        // an empty one: lookups give their defaults, and problem tells the cause of a failure.
        if (current.exists) {
            TUserFileRead got = ReadUserFile(path, MaxIniFileBytes);
            if (got)
                read = std::move(got.Bytes);
            else
                refused = got.Problem == UserFileProblem::TooLarge || got.Problem == UserFileProblem::NotRegular;
            problem = got.Problem;
            problemReason = got.Reason;
        }
        if (!loaded || read != bytes) {
            doc.Parse(DecodeCodePage(codePage, read));
            bytes = std::move(read);
        }
        Remember(current, now);
    }

    void Remember(const FileStamp &current, qint64 now)
    {
        stamp = current;
        // Read at 10.0 s, a file time of 8.5 is doubtful (later than 8.0) and one of 7.0 is not. A
        // missing file needs no doubt, as its appearance changes the stamp.
        doubtful = current.exists && current.mtimeNs > now - kTimestampDoubtNs;
        loaded = true;
    }

    // Caller holds the mutex. Writes next and, on success, takes it as the
    // file's contents; on failure nothing changes.
    void Commit(Document next)
    {
        QByteArray written = EncodeCodePage(codePage, next.Serialize());
        // The tests run in this order and stop at the first that fails, so WriteFileAtomically is
        // reached only for a file that was not refused and may be replaced.
        if (refused || !MayReplace(path) || !WriteFileAtomically(path, written))
            throw IniWriteError(path);
        const qint64 now = NowNs();
        doc = std::move(next);
        bytes = std::move(written);
        // The new file's time is close to now, so it normally counts as doubtful and is compared
        // again by accesses during the next two seconds.
        Remember(StampOf(path), now);
    }
};

QString CacheKey(const QString &path, CodePage page)
{
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    // canonicalFilePath gives an empty string for a file that does not exist yet; the cleaned
    // absolute path then serves as the key.
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(info.absoluteFilePath());
    // The code page is part of the key because the same bytes parse to different text under
    // another page.
    return canonical + u'|' + QString::number(int(page));
}

std::shared_ptr<SharedFile> SharedFileFor(const QString &path, CodePage page)
{
    static QMutex registryMutex;
    static std::map<QString, std::shared_ptr<SharedFile>> registry;
    const QString key = CacheKey(path, page);
    QMutexLocker lock(&registryMutex);
    // A new key gets an empty pointer, filled under the same lock, so two threads cannot each make
    // a SharedFile for one key. Entries are not removed: a parsed file stays cached until the
    // program ends.
    std::shared_ptr<SharedFile> &entry = registry[key];
    if (!entry) {
        entry = std::make_shared<SharedFile>();
        entry->path = path;
        entry->codePage = page;
    }
    return entry;
}

} // namespace

// ---------------------------------------------------------------------------

IniReadSession::IniReadSession()
{
    // Only the outermost session on a thread takes a number; nested ones share it. fetch_add
    // returns the old value, so the first number is 1 and 0 stays free for "no session".
    if (threadReadSessionDepth++ == 0)
        threadReadSession = lastReadSession.fetch_add(1, std::memory_order_relaxed) + 1;
}

IniReadSession::~IniReadSession()
{
    // Counts the depth of the current thread, so a session must end on the thread where it began.
    if (--threadReadSessionDepth == 0)
        threadReadSession = 0;
}

IniWriteError::IniWriteError(const QString &path)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(path).toStdString())
    , m_path(path)
{
}

struct IniFile::Impl {
    std::shared_ptr<SharedFile> shared;
    int updateDepth = 0;
    std::unique_ptr<Document> pending; // writes held back between BeginUpdate and EndUpdate

    // Caller holds shared->mutex.
    const Document &Current()
    {
        // During an update this IniFile reads its own held-back writes; other IniFile objects
        // still see the shared document.
        if (pending)
            return *pending;
        shared->RefreshForRead();
        return shared->doc;
    }

    template <typename Change>
    void Modify(Change change)
    {
        QMutexLocker lock(&shared->mutex);
        if (pending) {
            change(*pending);
            return;
        }
        // Not RefreshForRead: even within a read session a write must start from what the file
        // holds now, or it would put back old contents over a change made elsewhere.
        shared->Refresh();
        // The change is made on a copy, so an exception from it or from Commit leaves the shared
        // document as it was.
        Document next = shared->doc;
        change(next);
        shared->Commit(std::move(next));
    }
};

IniFile::IniFile(QString path, CodePage codePage)
    : m_path(FindFileIgnoringCase(path))
    , m_codePage(codePage)
    , m_impl(new Impl)
{
    m_impl->shared = SharedFileFor(m_path, m_codePage);
}

IniFile::~IniFile()
{
    // Writes still held back by an open update are dropped here, not stored; EndUpdate has to come
    // first.
    delete m_impl;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    QMutexLocker lock(&m_impl->shared->mutex);
    const Line *line = m_impl->Current().FindKey(section, key);
    // The default stands in only for a missing key; a key with nothing after the equals sign gives
    // an empty string.
    return line ? ValueFromRaw(line->text.mid(line->valueStart)) : defaultValue;
}

UserFileProblem IniFile::ReadProblem(QString *reason) const
{
    QMutexLocker lock(&m_impl->shared->mutex);
    // Reads now come from the held-back copy, so the state of the file does not matter; reason is
    // left untouched.
    if (m_impl->pending)
        return UserFileProblem::None;
    m_impl->shared->RefreshForRead();
    if (reason)
        *reason = m_impl->shared->problemReason;
    // What is no regular file reads as a missing one; only here is it told apart.
    if (m_impl->shared->problem == UserFileProblem::None && !m_impl->shared->stamp.exists) {
        const QFileInfo info(m_path);
        if (info.exists() && !info.isFile())
            return UserFileProblem::NotRegular;
    }
    return m_impl->shared->problem;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    // Missing, empty, malformed and overflowing numbers all fail in toInt and end in the default;
    // "12abc" is not read as 12.
    const QString text = ReadString(section, key, QString());
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any number but 0 is true. A word such as "yes" is no number and gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString &section, const QString &key, double defaultValue) const
{
    QString text = ReadString(section, key, QString());
    // Accepts a decimal comma: "2,5" reads as 2.5. With a thousands point, "1.234,5" turns into
    // "1.234.5", which is no number and gives the default.
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    CheckName(section, true);
    CheckName(key, false);
    // Outside an update each call writes the whole file, so a series of writes belongs between
    // BeginUpdate and EndUpdate.
    m_impl->Modify([&](Document &doc) { doc.Write(section, key, value); });
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    // The shortest text that reads back as the same double: 0.1 is written as 0.1, without a tail
    // of digits.
    WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void IniFile::EraseSection(const QString &section)
{
    // Modify commits in any case, also when the section was not there.
    m_impl->Modify([&](Document &doc) { doc.EraseSection(section); });
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    m_impl->Modify([&](Document &doc) { doc.DeleteKey(section, key); });
}

bool IniFile::SectionExists(const QString &section) const
{
    QMutexLocker lock(&m_impl->shared->mutex);
    return m_impl->Current().Find(section) != nullptr;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    QMutexLocker lock(&m_impl->shared->mutex);
    return m_impl->Current().FindKey(section, key) != nullptr;
}

QStringList IniFile::ReadSections() const
{
    QMutexLocker lock(&m_impl->shared->mutex);
    QStringList names;
    for (const SectionInfo &s : m_impl->Current().sections)
        names.append(s.name);
    return names;
}

QStringList IniFile::ReadSection(const QString &section) const
{
    QMutexLocker lock(&m_impl->shared->mutex);
    const SectionInfo *s = m_impl->Current().Find(section);
    return s ? s->keyOrder : QStringList();
}

QList<std::pair<QString, QString>> IniFile::ReadSectionValues(const QString &section) const
{
    QMutexLocker lock(&m_impl->shared->mutex);
    const Document &doc = m_impl->Current();
    QList<std::pair<QString, QString>> values;
    const SectionInfo *s = doc.Find(section);
    if (!s)
        return values;
    values.reserve(s->keyOrder.size());
    for (const QString &name : s->keyOrder) {
        // keys and keyOrder are filled together, so each name is found; value() would otherwise
        // give 0 and so the first line of the file.
        const Line &line = doc.lines[s->keys.value(Fold(name))];
        values.append({name, ValueFromRaw(line.text.mid(line.valueStart))});
    }
    return values;
}

void IniFile::BeginUpdate()
{
    QMutexLocker lock(&m_impl->shared->mutex);
    // Updates nest: only the outermost call copies the document, and only its matching EndUpdate
    // writes.
    if (m_impl->updateDepth++ == 0) {
        m_impl->shared->Refresh();
        m_impl->pending = std::make_unique<Document>(m_impl->shared->doc);
    }
}

void IniFile::EndUpdate()
{
    QMutexLocker lock(&m_impl->shared->mutex);
    // A call without a matching BeginUpdate does nothing.
    if (m_impl->updateDepth == 0 || --m_impl->updateDepth > 0)
        return;
    // Taken out before Commit, so that a failed write still ends the update: the held-back writes
    // are gone and reads show the shared document again.
    std::unique_ptr<Document> pending = std::move(m_impl->pending);
    m_impl->shared->Commit(std::move(*pending));
}

CodePage CodePageForIniFile(const QString &fileName)
{
    // Only the last part of the path counts, in any case of letters.
    return QFileInfo(fileName).fileName().compare(QLatin1String("POLISH.INI"), Qt::CaseInsensitive) == 0
               ? CodePage::Cp1250
               : CodePage::Cp1252;
}

// Follows the path from part to part, taking the spelling found on disk. If some part has no match
// the path comes back as given, so a new file gets the name the caller chose.
QString FindFileIgnoringCase(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    QString normal = path;
    normal.replace(u'\\', u'/');
    if (QFileInfo::exists(normal))
        return normal;
    const QStringList parts = normal.split(u'/', Qt::KeepEmptyParts);
    QString found = normal.startsWith(u'/') ? QStringLiteral("/") : QString();
    for (const QString &part : parts) {
        if (part.isEmpty() || part == u'.')
            continue;
        const QString candidate = found + part;
        // An exact name wins over one that differs in case. The parent folder is taken as it is,
        // since the listing below leaves it out.
        if (part == QLatin1String("..") || QFileInfo::exists(candidate)) {
            found = candidate + u'/';
            continue;
        }
        const QDir dir(found.isEmpty() ? QStringLiteral(".") : found);
        // Sorted by name, so that among entries differing only in case the choice does not depend
        // on the order in which the folder lists them.
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        auto match = std::find_if(entries.cbegin(), entries.cend(), [&](const QString &e) {
            return e.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == entries.cend())
            return path;
        found += *match + u'/';
    }
    // Each part was added with a slash behind it: "Data\Lang.ini" may have grown to
    // "data/lang.ini/", and the last slash goes.
    found.chop(1);
    return found;
}

} // namespace lx
