#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

namespace lx {

namespace {

QString Reason(const QString &what, int err)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err)));
}

// A link is replaced through its target, as an editor would; the link stays.
QString ResolvedTarget(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// A temporary file is ".<target name>.ludex-" and mkostemp's six letters
// and digits: only files that carry the mark are this program's. A user's
// ".thesis.pdf.backup" or another program's temporary file (which it may
// not lock) is never taken for one.
constexpr char kMark[] = "ludex-";
constexpr int kMarkSize = int(sizeof kMark) - 1;
constexpr int kRandomSize = 6;

QString TemporaryTemplate(const QString &targetName)
{
    return u'.' + targetName + u'.' + QLatin1String(kMark) + QString(kRandomSize, u'X');
}

// One file on its way: written in full to a temporary file beside the
// target (same folder, so the rename stays on one file system and replaces
// the old file in one step), or in a work folder inside the target's, not
// yet renamed.
struct Pending {
    QString path; // as the caller named it, for messages
    QString folder; // the temporary file's
    QString targetFolder;
    QByteArray finalName;
    QByteArray tempName;
    int fd = -1;
    // In a work folder: the folder as it was opened, and the file's name in
    // it. Whatever comes to stand under the folder's name later, the file
    // is reached through this one.
    int dir = -1;
    QByteArray inDir;
    // The file this process made, taken while it was open: only that one
    // is put under the target's name.
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;

    int Dir() const { return dir >= 0 ? dir : AT_FDCWD; }
    const char *Temporary() const { return (dir >= 0 ? inDir : tempName).constData(); }
    void Placed()
    {
        tempName.clear();
        inDir.clear();
    }

    void Identify()
    {
        struct stat st {};
        known = fd >= 0 && ::fstat(fd, &st) == 0;
        device = st.st_dev;
        inode = st.st_ino;
    }
    // Whether the temporary name still leads to the file made; where another
    // user swapped it for a file of their own, 0 and the name is let go
    // without removing theirs.
    bool StillOurs(QString *reason)
    {
        struct stat named {};
        if (!known || (::fstatat(Dir(), Temporary(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == device
                       && named.st_ino == inode))
            return true;
        *reason = Reason(path, ESTALE);
        Placed();
        Abandon();
        return false;
    }

    // Removed before it is let go: the name is still this file's.
    void Abandon()
    {
        if (!tempName.isEmpty())
            ::unlinkat(Dir(), Temporary(), 0);
        Placed();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (dir >= 0)
            ::close(dir);
        dir = -1;
    }
};

// Whoever writes through here gets "File too large" from a size limit
// instead of being killed by SIGXFSZ halfway through, with the temporary
// file left behind; a handler someone installed is left alone.
void KeepFileSizeLimitFromKilling()
{
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO)
        && current.sa_handler == SIG_DFL)
        IgnoreFileSizeLimitSignal();
}

std::function<void(const QString &)> &TemporaryMadeHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Whether the file just made under name is still ours once it is locked.
// Until the lock is taken a clean-up elsewhere may take the new file for a
// killed save's and remove it, and another writer may even have made a new
// file of that name since: the name must still name this very file.
bool ClaimTemporary(int fd, int dir, const char *name)
{
    // A clean-up holding the lock is about to remove the file. A file
    // system without locks lets no clean-up lock it either.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct stat mine {}, named {};
    return ::fstat(fd, &mine) == 0 && ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0
           && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

QString FolderOf(const QString &path)
{
    return QFileInfo(ResolvedTarget(path)).absolutePath();
}

constexpr int kFolderOpen = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The work folder as found under its name inside its parent, a link not
// followed: its descriptor, or -1 and the system's reason in err. Another
// user or program may have put anything there on a shared folder; only a
// real folder on the parent's file system is ours to write in and clean.
int OpenRealFolder(int parent, const QByteArray &name, int *err)
{
    const int fd = ::openat(parent, name.constData(), kFolderOpen | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A link gives ELOOP, a file or a pipe ENOTDIR: no folder either way.
        *err = errno == ELOOP ? ENOTDIR : errno;
        return -1;
    }
    struct stat mine {}, outer {};
    if (::fstat(fd, &mine) != 0 || ::fstat(parent, &outer) != 0 || mine.st_dev != outer.st_dev) {
        *err = EXDEV; // something mounted there: no rename would leave it
        ::close(fd);
        return -1;
    }
    return fd;
}

// The parent of work opened, for a look at work inside it; -1 and err.
int OpenParentOf(const QString &work, QByteArray *name, int *err)
{
    const QFileInfo info(QFileInfo(work).absoluteFilePath());
    *name = QFile::encodeName(info.fileName());
    const int parent = ::open(QFile::encodeName(info.absolutePath()).constData(), kFolderOpen);
    if (parent < 0)
        *err = errno;
    return parent;
}

// Whose files this process makes: the effective user, unless a thread
// works as another (setfsuid); asked without changing it.
uid_t FileSystemUser() { return uid_t(::setfsuid(uid_t(-1))); }

// Entries another user put into this user's work folder while it was open
// to them: not followed, and the folder's owner may remove them.
void RemoveForeignEntries(int dir)
{
    const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!d) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    QList<QByteArray> foreign;
    while (const dirent *e = ::readdir(d)) {
        struct stat st {};
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0
            && ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid != FileSystemUser())
            foreign.append(QByteArray(e->d_name));
    }
    ::closedir(d);
    for (const QByteArray &name : std::as_const(foreign))
        if (::unlinkat(dir, name.constData(), 0) != 0)
            ::unlinkat(dir, name.constData(), AT_REMOVEDIR); // an empty folder; a full one stays
}

// The work folder is its user's alone (a shared PDF folder's mode would let
// another user fill it, lock it or swap the files in it); under a
// set-group-ID folder it keeps the bit, so that its files keep the group.
mode_t PrivateFolderMode(const struct stat &parent) { return S_IRWXU | (parent.st_mode & S_ISGID); }

// An own work folder found open to others (made so by an earlier version)
// is closed to them, and what they put there goes. A folder of another
// user's is none of this user's to work in: EPERM.
bool KeepPrivate(int fd, int parent, int *err)
{
    struct stat st {}, outer {};
    if (::fstat(fd, &st) != 0 || ::fstat(parent, &outer) != 0) {
        *err = errno;
        return false;
    }
    if (st.st_uid != FileSystemUser()) {
        *err = EPERM;
        return false;
    }
    if ((st.st_mode & 07777) == PrivateFolderMode(outer))
        return true;
    if (::fchmod(fd, PrivateFolderMode(outer)) != 0) {
        *err = errno;
        return false;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        RemoveForeignEntries(fd);
    return true;
}

// The work folder, made on first use, this user's alone. Its descriptor,
// or -1 and the system's reason; inParent: the reason is the parent's (the
// folder could not be made there).
int OpenWorkFolder(const QString &work, int *err, bool *inParent)
{
    QByteArray name;
    const int parent = OpenParentOf(work, &name, err);
    *inParent = parent < 0;
    if (parent < 0)
        return -1;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 5; ++attempt) {
        fd = OpenRealFolder(parent, name, err);
        if (fd >= 0 && !KeepPrivate(fd, parent, err))
            fd = (::close(fd), -1);
        if (fd >= 0 || *err != ENOENT)
            break;
        if (::mkdirat(parent, name.constData(), S_IRWXU) == 0) {
            fd = OpenRealFolder(parent, name, err);
            if (fd >= 0 && !KeepPrivate(fd, parent, err))
                fd = (::close(fd), -1);
        } else if (errno != EEXIST) {
            *err = errno;
            *inParent = true;
            break;
        }
    }
    ::close(parent);
    return fd;
}

QByteArray RandomLetters()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray letters(kRandomSize, '\0');
    for (char &c : letters)
        c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return letters;
}

// The temporary file of p made in its work folder, through the folder's
// descriptor: an empty new file under a free random name.
bool CreateInWorkFolder(Pending &p, const QString &targetName, QString *reason)
{
    QByteArray pattern = QFile::encodeName(TemporaryTemplate(targetName));
    pattern.chop(kRandomSize);
    for (int attempt = 0, claims = 0, opened = 0;;) {
        if (p.dir < 0) {
            int err = 0;
            bool inParent = false;
            p.dir = OpenWorkFolder(p.folder, &err, &inParent);
            if (p.dir < 0) {
                *reason = Reason(inParent ? p.targetFolder : p.folder, err);
                return false;
            }
        }
        const QByteArray name = pattern + RandomLetters();
        const int fd = ::openat(p.dir, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int err = errno;
            if (err == EEXIST && ++attempt < 100)
                continue;
            // Another program may remove the folder, empty, at any moment
            // after it was opened: it is made again.
            if (err == ENOENT && ++opened < 5) {
                ::close(std::exchange(p.dir, -1));
                continue;
            }
            *reason = Reason(p.folder, err);
            ::close(std::exchange(p.dir, -1));
            return false;
        }
        const QByteArray path = QFile::encodeName(p.folder) + '/' + name;
        if (TemporaryMadeHook())
            TemporaryMadeHook()(QFile::decodeName(path));
        if (ClaimTemporary(fd, p.dir, name.constData())) {
            p.fd = fd;
            p.tempName = path;
            p.inDir = name;
            return true;
        }
        ::close(fd);
        if (++claims == 16) {
            *reason = Reason(p.folder, EAGAIN);
            ::close(std::exchange(p.dir, -1));
            return false;
        }
    }
}

bool CreateTemporary(const QString &path, Pending &p, QString *reason, const QString &workFolder = {},
                     bool placesNew = false)
{
    KeepFileSizeLimitFromKilling();
    // A file put in place as new goes under the name as given: a link
    // there is a name taken, not a way to another file.
    const QFileInfo target(placesNew ? QFileInfo(path).absoluteFilePath() : ResolvedTarget(path));
    p.path = path;
    p.targetFolder = target.absolutePath();
    p.folder = workFolder.isEmpty() ? p.targetFolder : QFileInfo(workFolder).absoluteFilePath();
    p.finalName = QFile::encodeName(target.absoluteFilePath());
    // A name that stands for a pipe, a device or a folder is no file to
    // replace: the temporary would go beside it (into /dev for a link to
    // /dev/zero) and the rename would put a file in its place. A file
    // placed as new passes whatever stands there, as it passes a file.
    struct stat existing {};
    const bool there = !placesNew && ::stat(p.finalName.constData(), &existing) == 0;
    if (there && !S_ISREG(existing.st_mode)) {
        *reason = S_ISDIR(existing.st_mode) ? Reason(path, EISDIR)
                                            : QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    // Links that lead round in a circle name no file either: the rename
    // would put a file in place of the last link followed.
    if (!placesNew && !there && errno == ELOOP) {
        *reason = Reason(path, ELOOP);
        return false;
    }
    if (!workFolder.isEmpty()) {
        if (!CreateInWorkFolder(p, target.fileName(), reason))
            return false;
    } else {
        const QByteArray pattern = QFile::encodeName(p.folder + u'/' + TemporaryTemplate(target.fileName()));
        for (int attempt = 0;; ++attempt) {
            QByteArray name = pattern;
            const int fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd < 0) {
                *reason = Reason(p.folder, errno);
                return false;
            }
            if (TemporaryMadeHook())
                TemporaryMadeHook()(QFile::decodeName(name));
            // Held while the file is ours: RemoveStaleTemporaries leaves it
            // alone. The lock goes with the descriptor, also when the
            // program is killed.
            if (ClaimTemporary(fd, AT_FDCWD, name.constData())) {
                p.fd = fd;
                p.tempName = name;
                break;
            }
            ::close(fd);
            if (attempt == 15) {
                *reason = Reason(p.folder, EAGAIN);
                return false;
            }
        }
    }

    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones for the user's umask.
    struct stat old {};
    mode_t mode;
    if (!placesNew && ::stat(p.finalName.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(p.fd, mode);
    p.Identify();
    return true;
}

// Files closed before they are renamed (a batch holds no descriptor per
// file; a save closes its file just before) have no lock of their own: a
// shared lock on their folder keeps the clean-up away from them until they
// are renamed or removed.
class FolderHolds {
    // Two seconds in all: a clean-up's look at a folder is over long before.
    static constexpr int kHoldTries = 200;
    static constexpr useconds_t kHoldPause = 10000;

public:
    FolderHolds() = default;
    FolderHolds(const FolderHolds &) = delete;
    FolderHolds &operator=(const FolderHolds &) = delete;
    ~FolderHolds() { Release(); }
    // at: the folder already open (a work folder), held as it was opened.
    void Hold(const QString &folder, int at = -1)
    {
        if (m_held.contains(folder))
            return;
        const int fd = at >= 0 ? ::openat(at, ".", kFolderOpen)
                               : ::open(QFile::encodeName(folder).constData(), kFolderOpen);
        if (fd < 0)
            return; // no file can be made there either
        // Waits out a clean-up looking at the folder just now, which takes
        // a moment. Anyone who may open the folder (another user, on a
        // shared one) may lock it too, for as long as they like: the file
        // goes on without the hold then. While that lock stands no clean-up
        // of this program's gets the folder either.
        for (int tries = 0; tries < kHoldTries; ++tries) {
            if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
                break;
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            ::usleep(kHoldPause);
        }
        m_held.insert(folder, fd);
    }
    void Release()
    {
        for (const int fd : std::as_const(m_held))
            ::close(fd);
        m_held.clear();
    }

private:
    QHash<QString, int> m_held;
};

bool WriteAll(Pending &p, const char *at, qsizetype left, QString *reason)
{
    while (left > 0) {
        const ssize_t n = ::write(p.fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *reason = Reason(p.path, n < 0 ? errno : ENOSPC);
            p.Abandon();
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

bool WriteTemporary(const QString &path, const QByteArray &data, Pending &p, QString *reason)
{
    return CreateTemporary(path, p, reason) && WriteAll(p, data.constData(), data.size(), reason);
}

// Closed, then renamed: a folder watcher sees the whole file arrive under
// its name, no write closed there. Between the two the file has no lock of
// its own; its folder is held instead.
bool CloseAndRename(Pending &p, QString *reason)
{
    FolderHolds held;
    held.Hold(p.folder, p.dir);
    const int fd = std::exchange(p.fd, -1);
    if (::close(fd) != 0) {
        *reason = Reason(p.path, errno);
        p.Abandon();
        return false;
    }
    if (!p.StillOurs(reason))
        return false;
    if (::renameat(p.Dir(), p.Temporary(), AT_FDCWD, p.finalName.constData()) != 0) {
        *reason = Reason(p.path, errno);
        p.Abandon();
        return false;
    }
    p.Placed();
    return true;
}

// The renames themselves must survive a power cut. A folder that cannot be
// synced (some network file systems) is no failure: the files are written.
void SyncFolder(const QString &folder)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Everything written to the file systems of these folders reaches the disk.
bool SyncFileSystems(const QSet<QString> &folders, QString *reason)
{
    for (const QString &folder : folders) {
        const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = dir >= 0 && ::syncfs(dir) == 0;
        const int err = errno;
        if (dir >= 0)
            ::close(dir);
        if (!synced) {
            *reason = Reason(folder, err);
            return false;
        }
    }
    return true;
}

bool Fail(const QString &reason, QString *error)
{
    if (error)
        *error = reason;
    return false;
}

// Written, synced, renamed, and the rename itself made durable.
bool Finish(Pending &p, QString *reason)
{
    if (::fsync(p.fd) != 0) {
        *reason = Reason(p.path, errno);
        p.Abandon();
        return false;
    }
    if (!CloseAndRename(p, reason))
        return false;
    SyncFolder(p.targetFolder);
    return true;
}

// Puts the closed temporary file under final only where nothing is under
// that name: 0, or the system's reason (EEXIST: the name is taken).
int PlaceAsNew(int dir, const char *temporary, const QByteArray &final)
{
    if (::renameat2(dir, temporary, AT_FDCWD, final.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    int err = errno;
    if (err != EINVAL && err != ENOSYS)
        return err;
    // A file system without that rename: a second link, which fails where
    // the name is taken, then the temporary name goes.
    if (::linkat(dir, temporary, AT_FDCWD, final.constData(), 0) == 0) {
        ::unlinkat(dir, temporary, 0);
        return 0;
    }
    err = errno;
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != ENOSYS)
        return err;
    // Neither: the name is taken by an empty file made exclusively, which
    // the whole file then replaces.
    const int fd = ::open(final.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (::renameat(dir, temporary, AT_FDCWD, final.constData()) == 0)
        return 0;
    err = errno;
    ::unlink(final.constData()); // ours: made above
    return err;
}

} // namespace

void IgnoreFileSizeLimitSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

namespace {

const QRegularExpression &TemporaryName()
{
    static const QRegularExpression name(QStringLiteral("^\\.(.+)\\.") + QLatin1String(kMark)
                                         + QStringLiteral("[A-Za-z0-9]{6}$"));
    return name;
}

// Cheap look at a name read from the folder before it is decoded: hidden
// and ending in ".ludex-" and six characters.
bool MayBeTemporary(const char *name)
{
    const std::size_t size = std::strlen(name);
    const std::size_t tail = 1 + kMarkSize + kRandomSize;
    return name[0] == '.' && size > tail + 1 && name[size - tail] == '.'
           && std::memcmp(name + size - tail + 1, kMark, kMarkSize) == 0;
}

// In the folder dir, which is closed at the end.
int RemoveTemporaries(const int dir, const std::function<bool(const QString &targetName)> &isTarget)
{
    if (dir < 0)
        return 0;
    int removed = 0;
    // Held for the look: a batch under way keeps its files, none starts
    // meanwhile, and two clean-ups do not look at once.
    const bool cleaning = ::flock(dir, LOCK_EX | LOCK_NB) == 0;
    // One pass over the names, none looked at more closely unless it carries
    // the mark: a folder of many files costs little. No name filter of the
    // target's: its name may hold wildcards.
    QStringList candidates;
    if (cleaning) {
        const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (DIR *d = listing >= 0 ? ::fdopendir(listing) : nullptr) {
            while (const dirent *e = ::readdir(d))
                if ((e->d_type == DT_REG || e->d_type == DT_UNKNOWN) && MayBeTemporary(e->d_name))
                    candidates.append(QFile::decodeName(e->d_name));
            ::closedir(d);
        } else if (listing >= 0) {
            ::close(listing);
        }
    }
    for (const QString &name : std::as_const(candidates)) {
        const QRegularExpressionMatch match = TemporaryName().match(name);
        if (!match.hasMatch() || !isTarget(match.captured(1)))
            continue;
        const QByteArray file = QFile::encodeName(name);
        const int fd = ::openat(dir, file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {}, named {};
        // Only our own plain files not locked by a writer (in this or
        // another process), and still under that name once locked.
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
                           && ::flock(fd, LOCK_EX | LOCK_NB) == 0
                           && ::fstatat(dir, file.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
                           && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
        if (stale && ::unlinkat(dir, file.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::close(dir);
    return removed;
}

} // namespace

int RemoveStaleTemporaries(const QString &path)
{
    const QFileInfo target(ResolvedTarget(path));
    const QString name = target.fileName();
    return RemoveTemporaries(::open(QFile::encodeName(target.absolutePath()).constData(), kFolderOpen),
                             [&name](const QString &of) { return of == name; });
}

int RemoveStaleTemporariesIn(const QString &folder, const std::function<bool(const QString &targetName)> &isTarget)
{
    return RemoveTemporaries(::open(QFile::encodeName(QFileInfo(folder).absoluteFilePath()).constData(), kFolderOpen),
                             isTarget);
}

int RemoveStaleTemporariesInWorkFolder(const QString &workFolder,
                                       const std::function<bool(const QString &targetName)> &isTarget)
{
    QByteArray name;
    int err = 0;
    const int parent = OpenParentOf(workFolder, &name, &err);
    if (parent < 0)
        return 0;
    const int dir = OpenRealFolder(parent, name, &err);
    ::close(parent);
    return RemoveTemporaries(dir, isTarget);
}

void SetTemporaryMadeHook(std::function<void(const QString &temporary)> hook)
{
    TemporaryMadeHook() = std::move(hook);
}

QString TemporaryNameFilter(const QString &targetName)
{
    return u'.' + targetName + u'.' + QLatin1String(kMark) + QString(kRandomSize, u'?');
}

// Written on the system calls rather than with QSaveFile: its commit renames
// even when the final flush failed, and a full disk or a size limit came out
// as "Unknown error". Here every step reports the system's own reason, and
// nothing is renamed unless every byte reached the disk.
bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    Pending p;
    QString reason;
    if (!WriteTemporary(path, data, p, &reason) || !Finish(p, &reason))
        return Fail(reason, error);
    return true;
}

NewFileResult WriteNewFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    Pending p;
    QString reason;
    if (!WriteTemporary(path, data, p, &reason))
        return Fail(reason, error), NewFileResult::Failed;
    FolderHolds held; // from the close to the rename, as in CloseAndRename
    held.Hold(p.folder);
    if (::fsync(p.fd) != 0 || ::close(std::exchange(p.fd, -1)) != 0) {
        reason = Reason(p.path, errno);
        p.Abandon();
        return Fail(reason, error), NewFileResult::Failed;
    }
    if (!p.StillOurs(&reason))
        return Fail(reason, error), NewFileResult::Failed;
    // Put in place only when the name is free; nothing ever stands under it
    // half written.
    int placed = ::renameat2(AT_FDCWD, p.tempName.constData(), AT_FDCWD, p.finalName.constData(), RENAME_NOREPLACE);
    if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
        placed = ::link(p.tempName.constData(), p.finalName.constData());
        if (placed == 0)
            ::unlink(p.tempName.constData());
    }
    if (placed == 0) {
        p.tempName.clear();
        SyncFolder(p.folder);
        return NewFileResult::Written;
    }
    const int err = errno;
    p.Abandon();
    if (err == EEXIST)
        return NewFileResult::Exists;
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != ENOSYS)
        return Fail(Reason(path, err), error), NewFileResult::Failed;
    // A file system with neither: created exclusively, written in place.
    const int fd = ::open(p.finalName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? NewFileResult::Exists : (Fail(Reason(path, errno), error), NewFileResult::Failed);
    p.fd = fd;
    if (!WriteAll(p, data.constData(), data.size(), &reason)) {
        ::unlink(p.finalName.constData()); // ours: created above
        return Fail(reason, error), NewFileResult::Failed;
    }
    ::fsync(fd);
    ::close(std::exchange(p.fd, -1));
    SyncFolder(p.folder);
    return NewFileResult::Written;
}

bool WriteFilesAtomically(const QList<QPair<QString, QByteArray>> &files, QString *error, qsizetype *failed)
{
    if (failed)
        *failed = -1;
    std::vector<Pending> pending(size_t(files.size()));
    FolderHolds held; // the files are closed before they are renamed
    QString reason;
    auto abandonAll = [&] {
        for (Pending &p : pending)
            p.Abandon();
        return Fail(reason, error);
    };
    QSet<QString> folders;
    for (qsizetype i = 0; i < files.size(); ++i) {
        Pending &p = pending[size_t(i)];
        if (failed)
            *failed = i;
        held.Hold(FolderOf(files[i].first));
        if (!WriteTemporary(files[i].first, files[i].second, p, &reason))
            return abandonAll();
        // Closed at once, so a long list holds no more than one descriptor.
        if (::close(std::exchange(p.fd, -1)) != 0) {
            reason = Reason(p.path, errno);
            return abandonAll();
        }
        folders.insert(p.folder);
    }
    // One flush per file system instead of one per file.
    if (failed)
        *failed = -1;
    if (!SyncFileSystems(folders, &reason))
        return abandonAll();
    for (Pending &p : pending) {
        if (failed)
            *failed = &p - pending.data();
        if (!p.StillOurs(&reason))
            return abandonAll();
        if (::rename(p.tempName.constData(), p.finalName.constData()) != 0) {
            reason = Reason(p.path, errno);
            return abandonAll(); // the files renamed before stay written
        }
        p.tempName.clear();
    }
    for (const QString &folder : folders)
        SyncFolder(folder);
    if (failed)
        *failed = -1;
    return true;
}

struct StagedFileBatch::State {
    std::vector<Pending> pending;
    FolderHolds held; // declared after pending: released once the files are gone
};

StagedFileBatch::StagedFileBatch() : m_state(std::make_unique<State>()) {}

StagedFileBatch::~StagedFileBatch()
{
    for (Pending &p : m_state->pending)
        p.Abandon();
}

QString StagedFileBatch::Stage(const QString &target, QString *error)
{
    Pending p;
    QString reason;
    m_state->held.Hold(FolderOf(target));
    if (!CreateTemporary(target, p, &reason)) {
        Fail(reason, error);
        return QString();
    }
    // The writer opens the file by its name; no descriptor is held per file.
    ::close(std::exchange(p.fd, -1));
    const QString staged = QFile::decodeName(p.tempName);
    m_state->pending.push_back(std::move(p));
    return staged;
}

void StagedFileBatch::Discard(const QString &staged)
{
    const QByteArray name = QFile::encodeName(staged);
    std::vector<Pending> &all = m_state->pending;
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->tempName == name) {
            it->Abandon();
            all.erase(it);
            return;
        }
}

bool StagedFileBatch::Empty() const { return m_state->pending.empty(); }

bool StagedFileBatch::Commit(QStringList *committed, QString *error)
{
    std::vector<Pending> all = std::exchange(m_state->pending, {});
    QString reason;
    auto abandonAll = [&] {
        for (Pending &p : all)
            p.Abandon();
        m_state->held.Release();
        return Fail(reason, error);
    };
    QSet<QString> folders;
    for (const Pending &p : all)
        folders.insert(p.folder);
    if (!SyncFileSystems(folders, &reason))
        return abandonAll();
    for (Pending &p : all) {
        if (::rename(p.tempName.constData(), p.finalName.constData()) != 0) {
            reason = Reason(p.path, errno);
            return abandonAll(); // the files renamed before stay written
        }
        p.tempName.clear();
        if (committed)
            committed->append(p.path);
    }
    m_state->held.Release();
    for (const QString &folder : folders)
        SyncFolder(folder);
    return true;
}

struct AtomicFileWriter::State {
    QString path;
    QString workFolder; // of the temporary file; empty: beside the target
    bool placesNew = false;
    Pending pending;
    QString reason; // of the first failure
    bool failed = false;
    qint64 written = 0;
    qint64 handedToDisk = 0; // bytes whose write to the disk has been started
};

namespace {

// A large file's bytes start on their way to the disk while the rest is
// still being made, so that the sync at the end waits for the last few MB
// only, not for the whole file.
constexpr qint64 WriteBehind = 4 << 20;

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString &path, const QString &workFolder, bool placesNew)
    : m_state(std::make_unique<State>())
{
    m_state->path = path;
    m_state->workFolder = workFolder;
    m_state->placesNew = placesNew;
}

AtomicFileWriter::~AtomicFileWriter()
{
    m_state->pending.Abandon();
}

bool AtomicFileWriter::open(QString *error)
{
    State &s = *m_state;
    if (s.failed)
        return Fail(s.reason, error);
    if (s.pending.fd >= 0 || CreateTemporary(s.path, s.pending, &s.reason, s.workFolder, s.placesNew))
        return true;
    s.failed = true;
    return Fail(s.reason, error);
}

void AtomicFileWriter::write(const char *data, qsizetype size)
{
    State &s = *m_state;
    if (s.failed)
        return;
    if (s.pending.fd < 0) {
        s.failed = true;
        s.reason = QStringLiteral("%1: not open for writing").arg(s.path);
        return;
    }
    if (!WriteAll(s.pending, data, size, &s.reason)) {
        s.failed = true;
        return;
    }
    s.written += size;
    if (s.written - s.handedToDisk >= WriteBehind) {
        // Only starts the write; a failure shows in the sync of commit().
        ::sync_file_range(s.pending.fd, s.handedToDisk, s.written - s.handedToDisk, SYNC_FILE_RANGE_WRITE);
        s.handedToDisk = s.written;
    }
}

QString AtomicFileWriter::temporaryPath() const
{
    return QFile::decodeName(m_state->pending.tempName);
}

int AtomicFileWriter::descriptor() const { return m_state->pending.fd; }

bool AtomicFileWriter::commitNew(const std::function<QString(const QString &taken)> &next, QString *placed,
                                 QString *error)
{
    State &s = *m_state;
    Pending &p = s.pending;
    if (!s.failed && p.fd < 0) {
        s.failed = true;
        s.reason = QStringLiteral("%1: not open for writing").arg(s.path);
    }
    const auto fail = [&](const QString &reason) {
        s.failed = true;
        s.reason = reason;
        p.Abandon();
        return Fail(s.reason, error);
    };
    if (s.failed)
        return fail(s.reason);
    if (::fsync(p.fd) != 0)
        return fail(Reason(s.path, errno));
    FolderHolds held; // from the close to the rename, as in CloseAndRename
    held.Hold(p.folder, p.dir);
    if (::close(std::exchange(p.fd, -1)) != 0)
        return fail(Reason(s.path, errno));
    // Each name found taken was taken by a file that came meanwhile (another
    // program's print of the same name); a few hundred of those in a row
    // mean that next names nothing free.
    QString name = s.path;
    for (int attempt = 0;; ++attempt) {
        if (!p.StillOurs(&s.reason))
            return fail(s.reason);
        const int err = PlaceAsNew(p.Dir(), p.Temporary(), QFile::encodeName(QFileInfo(name).absoluteFilePath()));
        if (err == 0)
            break;
        QString other;
        if (err != EEXIST || attempt == 500 || (other = next ? next(name) : QString()).isEmpty() || other == name)
            return fail(Reason(name, err));
        name = other;
    }
    p.Placed();
    SyncFolder(p.targetFolder);
    if (placed)
        *placed = name;
    return true;
}

bool AtomicFileWriter::commit(QString *error)
{
    State &s = *m_state;
    if (!s.failed && s.pending.fd < 0) {
        s.failed = true;
        s.reason = QStringLiteral("%1: not open for writing").arg(s.path);
    }
    if (s.failed || !Finish(s.pending, &s.reason)) {
        s.failed = true;
        s.pending.Abandon();
        return Fail(s.reason, error);
    }
    return true;
}

} // namespace lx
