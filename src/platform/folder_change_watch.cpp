#include "platform/folder_change_watch.h"

#include <QFile>

#ifdef __linux__
#include <cerrno>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace lx {

#ifdef __linux__

namespace {

// File systems changed only through this kernel, so its queue misses
// nothing; a share, a user-space or a layered file system may be changed
// elsewhere.
bool IsLocalFileSystem(const QByteArray &folder)
{
    struct statfs fs {};
    if (::statfs(folder.constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

constexpr std::uint32_t Changes = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                                  IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

TFolderChangeWatch::~TFolderChangeWatch()
{
    if (m_queue >= 0)
        ::close(m_queue);
}

void TFolderChangeWatch::Stop()
{
    if (m_watch >= 0)
        ::inotify_rm_watch(m_queue, m_watch);
    m_watch = -1;
}

bool TFolderChangeWatch::Watch(const QString &folder)
{
    if (folder == m_folder && Watching())
        return true;
    Stop();
    m_folder = folder;
    ++m_count; // what was looked at under another folder says nothing about this one
    const QByteArray name = QFile::encodeName(folder);
    if (folder.isEmpty() || !IsLocalFileSystem(name))
        return false;
    if (m_queue < 0)
        m_queue = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_queue < 0)
        return false;
    // Not through a link: a link turned to another folder would tell nothing.
    m_watch = ::inotify_add_watch(m_queue, name.constData(), Changes | IN_ONLYDIR | IN_DONT_FOLLOW);
    return m_watch >= 0;
}

std::uint64_t TFolderChangeWatch::Look()
{
    if (!Watching())
        return ++m_count;
    bool changed = false;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = ::read(m_queue, events, sizeof events);
        if (n > 0) {
            changed = true;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(events + at);
                // The folder itself gone or moved: its path may name another
                // folder now. (A folder watched before leaves its own end here.)
                if (e->wd == m_watch && (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)))
                    Stop();
                at += ssize_t(sizeof(inotify_event)) + ssize_t(e->len);
            }
            if (!Watching())
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        Stop(); // a queue that cannot be read tells nothing
        break;
    }
    if (changed || !Watching())
        ++m_count;
    return m_count;
}

#else

TFolderChangeWatch::~TFolderChangeWatch() = default;
void TFolderChangeWatch::Stop() {}
bool TFolderChangeWatch::Watch(const QString &folder)
{
    m_folder = folder;
    ++m_count;
    return false;
}
std::uint64_t TFolderChangeWatch::Look() { return ++m_count; }

#endif

} // namespace lx
