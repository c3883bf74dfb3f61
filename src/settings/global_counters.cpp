#include "settings/global_counters.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/password_hash.h"
#include "platform/user_file_read.h"
#include "platform/notifier.h"
#include "i18n/language_text_store.h"
#include "settings/program_option.h"

namespace lx {

namespace {

constexpr const char *kSection = "GLOBALCOUNTERS";

// ---------------------------------------------------------------------------
// Counter files are small; they are read from disk on every read, with the
// rules of the program's INI files: names without regard to case, the first
// of equal keys wins, blanks and one pair of enclosing quotes dropped.

using IniValues = QHash<QString, QHash<QString, QString>>; // folded section -> folded key -> value

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

QString TrimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

IniValues ParseIni(const QString &text)
{
    IniValues values;
    QHash<QString, QString> *section = nullptr;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = TrimBlanks(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            if (close > 0)
                section = &values[TrimBlanks(line.mid(1, close - 1)).toCaseFolded()];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!section || eq <= 0)
            continue;
        const QString key = TrimBlanks(line.left(eq)).toCaseFolded();
        if (key.isEmpty() || section->contains(key))
            continue;
        QString value = TrimBlanks(line.mid(eq + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        section->insert(key, value);
    }
    return values;
}

std::optional<QString> Value(const IniValues &ini, const char *section, const char *key)
{
    const auto s = ini.constFind(QString::fromLatin1(section).toCaseFolded());
    if (s == ini.cend())
        return std::nullopt;
    const auto k = s->constFind(QString::fromLatin1(key).toCaseFolded());
    if (k == s->cend())
        return std::nullopt;
    return *k;
}

int IntValue(const IniValues &ini, const char *section, const char *key, int defaultValue)
{
    const auto text = Value(ini, section, key);
    bool ok = false;
    const int v = text ? text->toInt(&ok, 10) : 0;
    return ok ? v : defaultValue;
}

// The text of a counter file: the program writes it in the 8-bit code page;
// another editor may have saved it as Unicode with a byte-order mark.
// Nothing when the bytes are no text in the encoding the mark names.
std::optional<QString> CounterFileText(const QByteArray &bytes)
{
    const auto decode = [](QStringConverter::Encoding encoding, QByteArrayView data) -> std::optional<QString> {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(data);
        if (decoder.hasError() || !QStringView(text).isValidUtf16())
            return std::nullopt;
        return text;
    };
    if (bytes.startsWith("\xFF\xFE"))
        return decode(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decode(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decode(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    return DecodeCodePage(CodePage::Cp1252, bytes);
}

// Reads the counter file; false when it does not exist. Leaves counter as it
// was when the file is damaged.
bool ReadCounterFile(TGlobalCounterValues &counter, bool startAhead)
{
    const QString path = GlobalCounterFileName(counter);
    TGlobalCounterValues next = counter;
    // Anything in the counter's place counts as there: a pipe, a folder or a
    // link that leads nowhere or round in a circle (a share not mounted)
    // must not restart the counter at 1. Only a name that is surely free is
    // a new counter; where that cannot be told, the counter is not read.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    const bool exists = ::lstat(name.constData(), &st) == 0;
    const int err = exists ? 0 : errno;
    if (!exists && err != ENOENT)
        throw CounterFileError(QStringLiteral("The counter file %1 cannot be read: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(err)))
                                   .toStdString());
    if (!exists) {
        next.StoredValue = 1;
        next.NoOfDigits = 1;
        next.Password.clear();
        next.CountCopies = false;
    } else {
        // On a shared folder: a peer's pipe or device there is refused unread.
        const TUserFileRead read = ReadUserFile(path, MaxCounterFileBytes);
        if (!read) {
            const QString why = read.Problem == UserFileProblem::NotRegular ? QStringLiteral("not a regular file")
                                : read.Problem == UserFileProblem::TooLarge ? QStringLiteral("larger than 1 MB")
                                                                            : read.Reason;
            throw CounterFileError(
                QStringLiteral("The counter file %1 cannot be read: %2").arg(path, why).toStdString());
        }
        const std::optional<QString> text = CounterFileText(read.Bytes);
        const IniValues ini = text ? ParseIni(*text) : IniValues();
        // A file that is there but holds no readable value (emptied by a
        // full disk, cut short, written by another editor) must not quietly
        // restart the counter at 1: numbers already issued would be issued
        // again. Only a missing file is a new counter.
        const auto value = Value(ini, "COUNTER", "COUNTER");
        bool ok = false;
        next.StoredValue = value ? value->toInt(&ok, 10) : 0;
        // The number conversion stops at a NUL: "12" and NUL bytes (a write
        // cut short, padded by the file system) would read as 12.
        if (ok && std::any_of(value->cbegin(), value->cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
            ok = false;
        if (!ok) {
            QString shown = value.value_or(QString());
            for (QChar &c : shown)
                if (c.category() == QChar::Other_Control)
                    c = QChar::ReplacementCharacter; // a NUL would end the message
            throw CounterFileError(
                QStringLiteral("The counter file %1 holds no valid value (COUNTER=%2)").arg(path, shown).toStdString());
        }
        next.NoOfDigits = IntValue(ini, "OPTIONS", "NOOFDIGITS", 1);
        next.Password = Value(ini, "OPTIONS", "PASSWORD").value_or(QString());
        if (!next.Password.isEmpty() && !IsCounterPasswordHash(next.Password))
            next.Password = HashCounterPassword(next.Password);
        next.CountCopies = IntValue(ini, "OPTIONS", "COUNTCOPIES", 0) != 0;
    }
    // Only a counter that shares its number among a label's copies starts
    // ahead: one that counts copies counts its first label itself.
    next.RunningValue = startAhead && !next.CountCopies ? NextCounterValue(next.StoredValue) : next.StoredValue;
    next.Loaded = true;
    counter = std::move(next);
    return exists;
}

bool IsForbiddenNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
        return true;
    return QStringView(u"/\\:*?\"<>|").contains(c);
}

QString CounterFolder(const QString &folder)
{
    QString f = folder;
    f.replace(u'\\', u'/');
    return f;
}

} // namespace

// ---------------------------------------------------------------------------

bool IsValidCounterName(const QString &name)
{
    if (TrimBlanks(name).isEmpty() || name.size() > 200 || name.contains(QLatin1String("..")))
        return false;
    return std::none_of(name.cbegin(), name.cend(), IsForbiddenNameChar);
}

QString GlobalCounterFileName(const TGlobalCounterValues &counter)
{
    if (!IsValidCounterName(counter.Name))
        throw CounterFileError(
            QStringLiteral("\"%1\" cannot be the name of a counter file").arg(counter.Name).toStdString());
    if (TrimBlanks(counter.Folder).isEmpty())
        throw CounterFileError(QStringLiteral("The counter \"%1\" has no folder").arg(counter.Name).toStdString());
    return FindFileIgnoringCase(QDir(CounterFolder(counter.Folder)).filePath(counter.Name + QStringLiteral(".ini")));
}

void ReadGlobalCounterList(const IniFile &settings, const QString &defaultFolder, TGlobalCounterArray &counters)
{
    const QString section = QString::fromLatin1(kSection);
    for (int i = 0; i < GlobalCounterCount; ++i) {
        TGlobalCounterValues &c = counters[i];
        c.Name = settings.ReadString(section, QStringLiteral("COUNTERNAME%1").arg(i), QString());
        if (c.Name.isEmpty())
            c.Name = i == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("Counter %1").arg(i);
        c.Folder = settings.ReadString(section, QStringLiteral("COUNTERDIR%1").arg(i), QString());
        if (c.Folder.isEmpty())
            c.Folder = defaultFolder;
    }
}

void WriteGlobalCounterList(IniFile &settings, const TGlobalCounterArray &counters)
{
    const QString section = QString::fromLatin1(kSection);
    settings.BeginUpdate();
    try {
        for (int i = 0; i < GlobalCounterCount; ++i) {
            settings.WriteString(section, QStringLiteral("COUNTERNAME%1").arg(i), counters[i].Name);
            settings.WriteString(section, QStringLiteral("COUNTERDIR%1").arg(i), counters[i].Folder);
        }
    } catch (...) {
        try {
            settings.EndUpdate();
        } catch (...) {
        }
        throw;
    }
    settings.EndUpdate();
}

int FindGlobalCounter(const TGlobalCounterArray &counters, const QString &name)
{
    for (int i = 0; i < GlobalCounterCount; ++i)
        if (counters[i].Name == name)
            return i;
    return -1;
}

void SetGlobalCountersLoaded(TGlobalCounterArray &counters, bool value)
{
    for (auto &c : counters)
        c.Loaded = value;
}

void IncrementGlobalCounters(TGlobalCounterArray &counters)
{
    for (auto &c : counters)
        c.RunningValue = NextCounterValue(c.RunningValue);
}

void RestoreGlobalCounterValues(TGlobalCounterArray &counters)
{
    for (auto &c : counters)
        c.RunningValue = c.StoredValue;
}

void CommitGlobalCounterValues(TGlobalCounterArray &counters)
{
    for (auto &c : counters)
        c.StoredValue = c.RunningValue;
}

void ReadGlobalCounterFile(TGlobalCounterValues &counter, bool startAhead)
{
    ReadCounterFile(counter, startAhead);
}

void WriteGlobalCounterFile(const TGlobalCounterValues &counter, bool inUse)
{
    const QString path = GlobalCounterFileName(counter);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder); // one level, as the folder dialog expects
    QString password = counter.Password;
    if (!password.isEmpty() && !IsCounterPasswordHash(password))
        password = HashCounterPassword(password);
    const QString text = QStringLiteral("[COUNTER]\r\nCOUNTER=%1\r\nINUSE=%2\r\n\r\n"
                                        "[OPTIONS]\r\nNOOFDIGITS=%3\r\nPASSWORD=%4\r\nCOUNTCOPIES=%5\r\n")
                             .arg(counter.StoredValue)
                             .arg(inUse ? 1 : 0)
                             .arg(counter.NoOfDigits)
                             .arg(password)
                             .arg(counter.CountCopies ? 1 : 0);
    if (!WriteFileAtomically(path, EncodeCodePage(CodePage::Cp1252, text)))
        throw IniWriteError(path);
}

bool DeleteGlobalCounterFile(const TGlobalCounterValues &counter)
{
    const QString path = GlobalCounterFileName(counter);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

CounterLockResult SaveGlobalCounter(const TGlobalCounterValues &counter, const CounterWaitCallback &keepWaiting,
                                    const CounterLockOptions &options)
{
    const QString path = GlobalCounterFileName(counter);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    CounterFileLock lock;
    const CounterLockResult r = lock.Acquire(path, keepWaiting, options);
    if (r == CounterLockResult::Acquired)
        WriteGlobalCounterFile(counter, false);
    return r;
}

QString HashCounterPassword(const QString &plain)
{
    return plain.isEmpty() ? QString() : HashPassword(plain);
}

bool IsCounterPasswordHash(const QString &value)
{
    return IsPasswordHash(value);
}

bool CheckCounterPassword(const QString &stored, const QString &typed)
{
    // A plain value set in memory and not saved yet compares as it is.
    return stored.isEmpty() || VerifyPassword(typed, stored);
}

// ---------------------------------------------------------------------------

struct GlobalCounterOutput::HeldLock {
    CounterFileLock lock;
};

struct GlobalCounterOutput::Timer {
    QTimer timer;
};

GlobalCounterOutput::GlobalCounterOutput(TGlobalCounterArray &counters)
    : m_counters(counters)
{
}

GlobalCounterOutput::~GlobalCounterOutput()
{
    Abort();
}

void GlobalCounterOutput::Begin()
{
    Abort();
    SetGlobalCountersLoaded(m_counters, false);
    m_error.clear();
    m_open = true;
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        if (!m_timer) {
            m_timer = std::make_unique<Timer>();
            QObject::connect(&m_timer->timer, &QTimer::timeout, [this] { Heartbeat(); });
        }
        const auto interval = std::max<std::chrono::milliseconds>(m_options.remoteStaleAfter / 10,
                                                                 std::chrono::seconds(1));
        m_timer->timer.start(interval);
    }
}

GlobalCounterOutput::HeldLock *GlobalCounterOutput::LockFor(const QString &counterFile)
{
    const QString lockFile = CounterFileLock::LockFileName(counterFile);
    for (auto &held : m_locks)
        if (held->lock.lockFile() == lockFile)
            return held.get();
    return nullptr;
}

CounterLockResult GlobalCounterOutput::Use(int index, bool startAhead)
{
    if (index < 0 || index >= GlobalCounterCount) {
        m_error = QStringLiteral("There is no global counter %1").arg(index);
        return CounterLockResult::Failed;
    }
    if (!m_open)
        Begin();
    if (IsUsed(index))
        return CounterLockResult::Acquired;

    TGlobalCounterValues &counter = m_counters[index];
    QString path;
    try {
        path = GlobalCounterFileName(counter);
    } catch (const CounterFileError &e) {
        m_error = QString::fromStdString(e.what());
        return CounterLockResult::Failed;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
        m_error = QStringLiteral("The counter folder %1 cannot be created").arg(folder);
        return CounterLockResult::Failed;
    }

    // Two counters may name one file; the lock taken for the first serves both.
    HeldLock *held = LockFor(path);
    std::unique_ptr<HeldLock> fresh;
    if (!held) {
        fresh = std::make_unique<HeldLock>();
        const CounterLockResult r = fresh->lock.Acquire(path, m_keepWaiting, m_options);
        if (r != CounterLockResult::Acquired) {
            m_error = fresh->lock.errorString();
            return r;
        }
    }

    TGlobalCounterValues next = counter;
    bool existed = false;
    std::int32_t reserved = 0;
    try {
        existed = ReadCounterFile(next, startAhead);
        reserved = next.StoredValue;
        if (existed) {
            // The in-use mark carries the numbers the output said it needs:
            // one durable write for both. They are the ones after the value
            // read, whether the running value starts ahead or not.
            TGlobalCounterValues mark = next;
            if (const std::int32_t expected = Expected(next); expected > 0)
                mark.StoredValue = reserved = std::int32_t(quint32(next.StoredValue) + quint32(expected));
            WriteGlobalCounterFile(mark, true);
        }
    } catch (const std::exception &e) {
        m_error = QString::fromStdString(e.what());
        return CounterLockResult::Failed; // a fresh lock is released with it
    }
    if (fresh)
        m_locks.push_back(std::move(fresh));
    counter = next;
    m_used[index] = UsedCounter{next, existed, reserved, 1, next.StoredValue};
    return CounterLockResult::Acquired;
}

namespace {

// How far a is ahead of b, the way the counters wrap at 32 bits.
std::int32_t Ahead(std::int32_t a, std::int32_t b) { return std::int32_t(quint32(a) - quint32(b)); }

constexpr std::int32_t kMaxReserveBlock = 32;
// A kill leaves at most this gap; far below the half of the 32-bit circle
// that Ahead can tell apart.
constexpr std::int32_t kMaxExpectedNumbers = 100000;

} // namespace

void GlobalCounterOutput::ExpectNumbers(std::int64_t withCopies, std::int64_t labels)
{
    m_expectedWithCopies = std::int32_t(std::clamp<std::int64_t>(withCopies, 0, kMaxExpectedNumbers));
    m_expectedLabels = std::int32_t(std::clamp<std::int64_t>(labels, 0, kMaxExpectedNumbers));
}

bool GlobalCounterOutput::Reserve(int index)
{
    const auto it = m_used.find(index);
    if (it == m_used.end())
        return true; // not read under a lock in this output: nothing to keep
    UsedCounter &used = it->second;
    const TGlobalCounterValues &counter = m_counters[index];
    if (Ahead(counter.RunningValue, used.reserved) > 0) {
        // Each reservation is a durable write (file, rename, folder): a
        // print that said how many it needs takes them at once.
        const std::int32_t expected = Expected(counter);
        const std::int32_t block = std::max(used.block, expected);
        TGlobalCounterValues reservation = counter;
        reservation.StoredValue = std::int32_t(quint32(counter.RunningValue) + quint32(block - 1));
        try {
            WriteGlobalCounterFile(reservation, true);
        } catch (const std::exception &e) {
            m_error = QString::fromUtf8(e.what());
            return false;
        }
        used.reserved = reservation.StoredValue;
        used.fileExisted = true;
        // Long outputs write less often; a kill then leaves a larger gap.
        used.block = std::min(block * 2, std::max(kMaxReserveBlock, expected));
    }
    if (Ahead(counter.RunningValue, used.issued) > 0)
        used.issued = counter.RunningValue;
    return true;
}

void GlobalCounterOutput::WriteBack(int index, const UsedCounter &used, std::int32_t value)
{
    TGlobalCounterValues c = m_counters[index];
    c.StoredValue = value;
    if (used.reserved != used.asRead.StoredValue) {
        // Only a file that still holds this output's reservation is set back.
        TGlobalCounterValues now = c;
        try {
            ReadCounterFile(now, false);
        } catch (const CounterFileError &) {
            return;
        }
        if (now.StoredValue != used.reserved)
            return;
    }
    WriteGlobalCounterFile(c, false);
}

void GlobalCounterOutput::ReleaseAll()
{
    if (m_timer)
        m_timer->timer.stop();
    m_locks.clear(); // each lock removes its file
    m_used.clear();
    m_expectedWithCopies = m_expectedLabels = 0;
    m_sent = Sent::Untold;
    m_open = false;
}

void GlobalCounterOutput::NoteSent(bool anything)
{
    if (anything)
        m_sent = Sent::Something;
    else if (m_sent == Sent::Untold)
        m_sent = Sent::Nothing;
}

void GlobalCounterOutput::Commit()
{
    if (!m_open)
        return;
    std::optional<IniWriteError> failure;
    for (const auto &entry : m_used) {
        TGlobalCounterValues &c = m_counters[entry.first];
        c.StoredValue = c.RunningValue;
        try {
            WriteBack(entry.first, entry.second, c.StoredValue);
        } catch (const IniWriteError &e) {
            if (!failure)
                failure = e;
        } catch (const CounterFileError &e) {
            if (!failure)
                failure = IniWriteError(QString::fromStdString(e.what()));
        }
    }
    ReleaseAll();
    if (failure)
        throw *failure;
}

void GlobalCounterOutput::Abort()
{
    if (!m_open)
        return;
    for (const auto &[index, used] : m_used) {
        TGlobalCounterValues &c = m_counters[index];
        // Unless the output told that nothing went out, a number issued may
        // be on a page a queue keeps: it stays used, a gap rather than a
        // second label with it.
        const bool issued = m_sent != Sent::Nothing && Ahead(used.issued, used.asRead.StoredValue) > 0;
        c.StoredValue = issued ? used.issued : used.asRead.StoredValue;
        c.RunningValue = c.StoredValue;
        if (used.fileExisted) {
            try {
                WriteBack(index, used, c.StoredValue); // clears the in-use mark
            } catch (const std::exception &) {
                // The value in the file is safe (reserved); only the mark stays.
            }
        }
    }
    ReleaseAll();
}

void GlobalCounterOutput::Heartbeat()
{
    for (auto &held : m_locks)
        held->lock.Heartbeat();
}

// ---------------------------------------------------------------------------

CounterWaitCallback CounterWaitBox(const QString &text, const QString &caption, std::chrono::milliseconds quiet)
{
    using Clock = std::chrono::steady_clock;
    struct State {
        bool started = false;
        std::chrono::milliseconds lastWaited{0};
        Clock::time_point showAt{};
        // One window for the whole wait, however long the holder keeps the
        // counter: a box asked again every few seconds piles up.
        std::unique_ptr<WaitWindow> window;
    };
    auto state = std::make_shared<State>();
    return [state, text, caption, quiet](const CounterLockWait &wait) {
        if (wait.ended) {
            *state = State();
            return true;
        }
        const auto now = Clock::now();
        if (!state->started || wait.waited < state->lastWaited) { // a new wait
            state->window.reset();
            state->started = true;
            state->showAt = now - wait.waited + quiet;
        }
        state->lastWaited = wait.waited;
        QString shown = text;
        if (!wait.holder.host.isEmpty())
            shown += QStringLiteral("\n\n%1 (%2)").arg(wait.holder.host).arg(wait.holder.pid);
        if (!state->window) {
            if (now < state->showAt)
                return true;
            MessageBoxRequest request;
            request.text = shown;
            request.caption = caption;
            request.icon = MessageIcon::Warning;
            request.buttons = MessageButton::Ok | MessageButton::Cancel;
            request.defaultButton = MessageButton::Ok;
            state->window = OpenWaitWindow(request);
        } else {
            state->window->SetText(shown);
        }
        if (!state->window->Cancelled())
            return true;
        state->window.reset();
        return false;
    };
}

CounterWaitCallback CounterWaitBox(const TLanguagePropertyDialog &store, std::chrono::milliseconds quiet)
{
    return CounterWaitBox(store.GetText(45069), store.GetText(45025), quiet);
}

bool CounterStartsAhead(std::uint8_t printSortMode, std::int32_t copyCount)
{
    return printSortMode != 0 && copyCount > 1;
}

bool CounterStartsAhead(const TProgramOption &options)
{
    return CounterStartsAhead(options.PrintSortMode, options.CopyCount);
}

} // namespace lx
