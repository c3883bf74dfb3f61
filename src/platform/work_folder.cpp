#include "platform/work_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lx {

namespace {

// The folder opened and locked (operation: LOCK_SH or LOCK_EX). Fails when
// the name no longer names the folder opened: a clean-up elsewhere may have
// taken it between its making and the lock. locked is false where the file
// system has no locks: there no clean-up can tell a killed run's folder
// either.
int HoldFolder(const QString &folder, int operation, bool *locked = nullptr)
{
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const bool lock = ::flock(fd, operation | LOCK_NB) == 0;
    struct stat held {}, named {};
    if ((lock || errno != EWOULDBLOCK) && ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        if (locked)
            *locked = lock;
        return fd;
    }
    ::close(fd);
    return -1;
}

void RemoveKilledRunFolders(const QString &parent, const QString &prefix)
{
    const QDir dir(parent);
    const QStringList names =
        dir.entryList({prefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString folder = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        bool locked = false;
        const int fd = HoldFolder(folder, LOCK_EX, &locked);
        if (fd < 0)
            continue; // a run under way
        if (locked)
            QDir(folder).removeRecursively();
        ::close(fd);
    }
}

} // namespace

TWorkFolder::TWorkFolder(const QString &parent, const QString &prefix) : m_parent(parent)
{
    RemoveKilledRunFolders(parent, prefix);
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_dir = std::make_unique<QTemporaryDir>(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
        if (!m_dir->isValid() || (m_held = HoldFolder(m_dir->path(), LOCK_SH)) >= 0)
            break;
    }
}

TWorkFolder::~TWorkFolder()
{
    m_dir.reset(); // removed while still held
    if (m_held >= 0)
        ::close(m_held);
}

bool TWorkFolder::IsValid() const { return m_dir->isValid() && m_held >= 0; }

QString TWorkFolder::ErrorString() const
{
    // The system's reason alone ("Read-only file system") does not say where.
    return m_dir->isValid() ? QStringLiteral("%1: the folder was taken away").arg(QDir::toNativeSeparators(m_dir->path()))
                            : QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_parent), m_dir->errorString());
}

QString TWorkFolder::Path() const { return m_dir->path(); }

QString TWorkFolder::FilePath(const QString &name) const { return m_dir->filePath(name); }

} // namespace lx
