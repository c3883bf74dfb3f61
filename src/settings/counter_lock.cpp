#include "settings/counter_lock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include "i18n/language_text_store.h"
#include "platform/atomic_file.h"
#include "platform/user_file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lx {

namespace {

using Clock = std::chrono::steady_clock;

// A temporary file older than this belongs to a writer that was killed
// (a writer renames its own in milliseconds).
constexpr auto kTemporaryStaleAfter = std::chrono::seconds(60);
// A lock file is written whole before it is linked into place; one without
// a holder that is older than this was left by a kill or a power cut (or
// written by a program that wrote it in two steps and died between them).
constexpr auto kHolderlessStaleAfter = std::chrono::seconds(3);

// The system's own files (/proc): never a pipe, never endless.
QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A holder is a few short lines; a larger file is no lock of ours.
constexpr qint64 kMaxLockFileBytes = 64 * 1024;

// Reads a lock file; a file that is not there (released meanwhile, perhaps
// already taken again by someone else) is told apart from one that cannot be
// read, so a waiter retries instead of failing the output. The folder is
// shared: a pipe, a device or a huge file in the lock's place is refused
// unread instead of holding the program up.
enum class LockRead { Read, Missing, Unreadable };

LockRead ReadLockFile(const QString &path, QByteArray *contents)
{
    TUserFileRead read = ReadUserFile(path, kMaxLockFileBytes);
    if (read) {
        *contents = std::move(read.Bytes);
        return LockRead::Read;
    }
    contents->clear();
    // The reader words the system's reason; "no such file" is the one that
    // means gone.
    const bool missing = read.Problem == UserFileProblem::Unreadable
                         && read.Reason == QString::fromLocal8Bit(std::strerror(ENOENT));
    return missing ? LockRead::Missing : LockRead::Unreadable;
}

// The lock file's contents; ok when it was read.
QByteArray ReadLock(const QString &path, bool *ok)
{
    QByteArray contents;
    *ok = ReadLockFile(path, &contents) == LockRead::Read;
    return contents;
}

qint64 ModifiedMs(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
}

QString NewToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

QString BootId()
{
    static const QString id = QString::fromLatin1(
        ReadWholeFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
    return id;
}

// Boot id and start time of a process: a pid that is reused later (or after
// a restart of the host) gives another value. Empty where /proc is missing.
QString ProcessStart(qint64 pid)
{
    const QByteArray stat = ReadWholeFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || BootId().isEmpty())
        return {};
    // Fields after the command name; the start time is field 22 of the line,
    // the 20th after ")".
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20)
        return {};
    return BootId() + u':' + QString::fromLatin1(fields[19]);
}

bool ProcessRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0)
        return true; // cannot tell: treat as alive
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // A killed process whose parent has not collected it yet still answers
    // kill(); its state in /proc says it is dead.
    const QByteArray stat = ReadWholeFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close > 0 && close + 2 < stat.size()) {
        const char state = stat[close + 2];
        if (state == 'Z' || state == 'X')
            return false;
    }
    return true;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

QByteArray HolderContents(const CounterLockHolder &h)
{
    return "host=" + h.host.toUtf8() + "\npid=" + QByteArray::number(h.pid) + "\nstart=" + h.start.toUtf8()
           + "\ntoken=" + h.token.toUtf8() + "\n";
}

enum class CreateResult { Created, Exists, Failed };

// The lock file appears whole and synced, or not at all: a kill or a power
// cut never leaves one without its holder.
CreateResult CreateExclusively(const QString &path, const QByteArray &contents, QString *error)
{
    switch (WriteNewFileAtomically(path, contents, error)) {
    case NewFileResult::Written: return CreateResult::Created;
    case NewFileResult::Exists: return CreateResult::Exists;
    case NewFileResult::Failed: break;
    }
    return CreateResult::Failed;
}

QString CannotRemove(const QString &path, int err)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(err));
    const QString text = LanguagePropertyDialog().GetText(45068);
    // Without the language files (a tool) the file is named all the same.
    return text.isEmpty() ? QStringLiteral("%1: %2").arg(path, reason) : text.arg(path, reason);
}

// A break file is only ever a regular file, put in place whole. A pipe, a
// folder, a link or a device under its name is none of ours: no program is
// breaking the lock with it, and left there it would keep every waiter
// from breaking a stale lock for good. It goes at once; what cannot go
// (a folder with files in it) is named. False with error then.
bool ClearForeignBreakFile(const QString &breakFile, QString *error)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(breakFile);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || S_ISREG(st.st_mode))
        return true;
    if ((S_ISDIR(st.st_mode) ? ::rmdir(name.constData()) : ::unlink(name.constData())) == 0 || errno == ENOENT)
        return true;
    *error = CannotRemove(breakFile, errno);
    return false;
#else
    Q_UNUSED(breakFile);
    Q_UNUSED(error);
    return true;
#endif
}

// Temporary files of writers killed before they renamed them into place
// (with the mark of this program's temporary files) beside the counter
// file, its lock and its break file. Only old ones go; a writer at work
// renames its own in milliseconds.
void RemoveLeftTemporaries(const QString &lockFile)
{
    const QFileInfo lock(lockFile);
    const QString lockName = lock.fileName();
    const QString counterName = lockName.chopped(5); // ".lock"
    const QDir folder = lock.dir();
    const QStringList found = folder.entryList(
        {TemporaryNameFilter(counterName), TemporaryNameFilter(lockName),
         TemporaryNameFilter(lockName + QStringLiteral(".break"))},
        QDir::Files | QDir::Hidden | QDir::System);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QString &name : found) {
        const QString path = folder.filePath(name);
        if (now - ModifiedMs(path) > std::chrono::milliseconds(kTemporaryStaleAfter).count())
            QFile::remove(path);
    }
}

} // namespace

// Removes the lock file when it still holds exactly the stale contents. A
// second file, created exclusively, keeps two programs from breaking at
// once: the one that comes second must not remove the fresh lock of a third.
// False with m_error when the lock can never be broken here.
bool CounterFileLock::BreakStaleLock(const QString &lockFile, const QByteArray &staleContents,
                                     const CounterLockOptions &options)
{
    const QString breakFile = lockFile + QStringLiteral(".break");
    if (!ClearForeignBreakFile(breakFile, &m_error))
        return false;
    const CreateResult r = CreateExclusively(breakFile, HolderContents(CounterFileLock::ThisProcess()), nullptr);
    if (r != CreateResult::Created) {
        if (r == CreateResult::Exists && BreakFileIsStale(breakFile, options) && !QFile::remove(breakFile)
            && QFileInfo::exists(breakFile)) {
            m_error = CannotRemove(breakFile, errno);
            return false;
        }
        return true;
    }
    m_breakSeenSince = Clock::time_point{};
    bool ok = false;
    const QByteArray now = ReadLock(lockFile, &ok);
    if (ok && now == staleContents)
        QFile::remove(lockFile);
    QFile::remove(breakFile);
    return true;
}

// Whether a break file in the way was left by a program that died while
// breaking. Its date alone cannot tell: written by a host whose clock is
// ahead, its age is negative for as long as that clock stays ahead.
bool CounterFileLock::BreakFileIsStale(const QString &breakFile, const CounterLockOptions &options)
{
    QByteArray contents;
    if (ReadLockFile(breakFile, &contents) != LockRead::Read)
        return false; // gone meanwhile, or to be judged at the next look
    const qint64 modified = ModifiedMs(breakFile);
    const auto now = Clock::now();
    if (contents != m_breakSeenContents || modified != m_breakSeenModified || m_breakSeenSince == Clock::time_point{}) {
        m_breakSeenContents = contents;
        m_breakSeenModified = modified;
        m_breakSeenSince = now;
    }
    const CounterLockHolder breaker = ParseHolder(contents);
    if (breaker.pid > 0 && breaker.host.compare(ThisProcess().host, Qt::CaseInsensitive) == 0) {
        if (!ProcessRuns(breaker.pid))
            return true;
        const QString start = breaker.start.isEmpty() ? QString() : ProcessStart(breaker.pid);
        if (!start.isEmpty() && start != breaker.start)
            return true;
    }
    const qint64 age = QDateTime::currentMSecsSinceEpoch() - modified;
    return (modified > 0 && age >= qint64(options.breakStaleAfter.count()))
           || now - m_breakSeenSince >= options.breakStaleAfter;
}

CounterFileLock::~CounterFileLock()
{
    Release();
}

CounterFileLock::CounterFileLock(CounterFileLock &&other) noexcept
{
    *this = std::move(other);
}

CounterFileLock &CounterFileLock::operator=(CounterFileLock &&other) noexcept
{
    if (this != &other) {
        Release();
        m_counterFile = std::move(other.m_counterFile);
        m_lockFile = std::move(other.m_lockFile);
        m_token = std::move(other.m_token);
        m_error = std::move(other.m_error);
        m_held = std::exchange(other.m_held, false);
        m_seenContents = std::move(other.m_seenContents);
        m_seenModified = other.m_seenModified;
        m_seenSince = other.m_seenSince;
        m_breakSeenContents = std::move(other.m_breakSeenContents);
        m_breakSeenModified = other.m_breakSeenModified;
        m_breakSeenSince = other.m_breakSeenSince;
    }
    return *this;
}

QString CounterFileLock::LockFileName(const QString &counterFile)
{
    const QFileInfo info(counterFile);
    return info.dir().filePath(info.fileName().toLower() + QStringLiteral(".lock"));
}

CounterLockHolder CounterFileLock::ThisProcess()
{
    CounterLockHolder h;
    h.host = QSysInfo::machineHostName();
    h.pid = QCoreApplication::applicationPid();
    h.start = ProcessStart(h.pid);
    return h;
}

CounterLockHolder CounterFileLock::ParseHolder(const QByteArray &contents)
{
    CounterLockHolder h;
    for (const QByteArray &line : contents.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "host")
            h.host = value;
        else if (key == "pid")
            h.pid = value.toLongLong();
        else if (key == "start")
            h.start = value;
        else if (key == "token")
            h.token = value;
    }
    return h;
}

CounterFileLock::Attempt CounterFileLock::TryOnce(const QString &lockFile, const CounterLockOptions &options,
                                                  CounterLockHolder *holderOut)
{
    // A few rounds: after breaking a stale lock the next attempt comes at once.
    for (int round = 0; round < 3; ++round) {
        CounterLockHolder me = ThisProcess();
        me.token = NewToken();
        QString error;
        switch (CreateExclusively(lockFile, HolderContents(me), &error)) {
        case CreateResult::Created:
            RemoveLeftTemporaries(lockFile);
            m_lockFile = lockFile;
            m_token = me.token;
            m_held = true;
            m_error.clear();
            m_seenContents.clear();
            m_seenModified = 0;
            return Attempt::Acquired;
        case CreateResult::Failed:
            m_error = error;
            return Attempt::Failed;
        case CreateResult::Exists:
            break;
        }

        QByteArray contents;
        switch (ReadLockFile(lockFile, &contents)) {
        case LockRead::Read:
            break;
        case LockRead::Missing:
            continue; // released meanwhile
        case LockRead::Unreadable:
            m_error = QStringLiteral("%1: the lock file cannot be read").arg(lockFile);
            return Attempt::Failed;
        }
        const qint64 modified = ModifiedMs(lockFile);
        const CounterLockHolder holder = ParseHolder(contents);
        if (holderOut)
            *holderOut = holder;

        const auto now = Clock::now();
        if (contents != m_seenContents || modified != m_seenModified || m_seenSince == Clock::time_point{}) {
            m_seenContents = contents;
            m_seenModified = modified;
            m_seenSince = now;
        }

        bool stale = false;
        // The file's own date, not when this program first saw it: a lock
        // left days ago is stale at the first look.
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - modified;
        const bool oldFile = modified > 0 && age >= qint64(options.remoteStaleAfter.count());
        const bool holderless = holder.host.isEmpty() || holder.pid <= 0;
        const bool sameHost = !holder.host.isEmpty() && holder.pid > 0
                              && holder.host.compare(ThisProcess().host, Qt::CaseInsensitive) == 0;
        if (sameHost) {
            if (!ProcessRuns(holder.pid))
                stale = true;
            else if (!holder.start.isEmpty()) {
                const QString start = ProcessStart(holder.pid);
                stale = !start.isEmpty() && start != holder.start;
            } else {
                // Without a start time a reused pid looks alive: the
                // holder's heartbeat keeps a live lock fresh.
                stale = oldFile;
            }
        } else if (holderless) {
            stale = age >= std::chrono::milliseconds(kHolderlessStaleAfter).count()
                    || now - m_seenSince >= kHolderlessStaleAfter;
        } else {
            stale = oldFile || now - m_seenSince >= options.remoteStaleAfter;
        }
        if (!stale)
            return Attempt::Busy;
        if (!BreakStaleLock(lockFile, contents, options))
            return Attempt::Failed;
        m_seenSince = Clock::time_point{};
    }
    return Attempt::Busy;
}

bool CounterFileLock::TryAcquire(const QString &counterFile, const CounterLockOptions &options)
{
    Release();
    m_counterFile = counterFile;
    return TryOnce(LockFileName(counterFile), options, nullptr) == Attempt::Acquired;
}

CounterLockResult CounterFileLock::Acquire(const QString &counterFile, const CounterWaitCallback &keepWaiting,
                                           const CounterLockOptions &options)
{
    Release();
    m_counterFile = counterFile;
    const QString lockFile = LockFileName(counterFile);
    const auto begin = Clock::now();
    auto interval = std::chrono::milliseconds(1);
    bool asked = false;
    CounterLockHolder lastHolder; // the holder the waiter was last told of
    const auto over = [&](CounterLockResult result) {
        if (asked) {
            CounterLockWait end;
            end.lockFile = lockFile;
            end.holder = lastHolder;
            end.waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin);
            end.ended = true;
            keepWaiting(end);
        }
        return result;
    };
    for (;;) {
        CounterLockWait wait;
        wait.lockFile = lockFile;
        switch (TryOnce(lockFile, options, &wait.holder)) {
        case Attempt::Acquired:
            return over(CounterLockResult::Acquired);
        case Attempt::Failed:
            return over(CounterLockResult::Failed);
        case Attempt::Busy:
            break;
        }
        wait.waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin);
        if (keepWaiting) {
            asked = true;
            lastHolder = wait.holder;
            if (!keepWaiting(wait)) {
                m_error = QStringLiteral("%1: waiting for the lock was cancelled").arg(lockFile);
                return over(CounterLockResult::Cancelled);
            }
        }
        // Backing off with a little jitter keeps two waiters out of step.
        const auto jitter = std::chrono::milliseconds(QRandomGenerator::global()->bounded(int(interval.count()) + 1));
        std::this_thread::sleep_for(interval + jitter);
        interval = std::min(interval * 2, std::max(options.maxPollInterval, std::chrono::milliseconds(1)));
    }
}

void CounterFileLock::Release()
{
    if (!m_held)
        return;
    m_held = false;
    bool ok = false;
    const CounterLockHolder now = ParseHolder(ReadLock(m_lockFile, &ok));
    // A lock that another program broke as stale is that program's now.
    if (ok && now.token == m_token)
        QFile::remove(m_lockFile);
    m_token.clear();
}

void CounterFileLock::Heartbeat()
{
    if (!m_held)
        return;
    bool ok = false;
    if (ParseHolder(ReadLock(m_lockFile, &ok)).token != m_token || !ok)
        return;
#ifdef Q_OS_UNIX
    ::utimensat(AT_FDCWD, QFile::encodeName(m_lockFile).constData(), nullptr, 0);
#else
    QFile file(m_lockFile);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
#endif
}

bool CanOpenFile(const QString &fileName)
{
    return CheckUserFile(fileName, std::numeric_limits<qint64>::max()) == UserFileProblem::None;
}

} // namespace lx
