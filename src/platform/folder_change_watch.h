#pragma once
// Whether anything in one folder may have changed since an earlier look, for
// caches of files read from it: a look drains the kernel's change queue of
// the folder (one read) instead of a stat of every cached file. Where that
// queue cannot be trusted (no such queue, a network or user-space file
// system that others change behind this kernel's back, a folder reached
// through a link, the folder itself moved or deleted) every look counts as a
// change, so the caller falls back to looking at its files.
//
// What the queue does not see: writes through a shared memory mapping, a
// file changed through a hard link in another folder or reached through a
// symbolic link. Callers trust it only for plain files with one link.
#include <QString>

#include <cstdint>

namespace lx {

class TFolderChangeWatch {
public:
    TFolderChangeWatch() = default;
    ~TFolderChangeWatch();
    TFolderChangeWatch(const TFolderChangeWatch &) = delete;
    TFolderChangeWatch &operator=(const TFolderChangeWatch &) = delete;

    // Watches this folder (the path as found on disk) instead of the one
    // before; the same folder is kept as it is. False when it cannot be watched.
    bool Watch(const QString &folder);
    const QString &Folder() const { return m_folder; }
    bool Watching() const { return m_watch >= 0; }

    // A number that stays the same from look to look while nothing in the
    // watched folder changed, and moves on with any change, with another
    // folder, or at every look while nothing is watched; never 0. A file
    // looked at after a look that gave n is as it was while looks give n.
    std::uint64_t Look();

private:
    void Stop();
    int m_queue = -1;
    int m_watch = -1;
    QString m_folder;
    std::uint64_t m_count = 0;
};

} // namespace lx
