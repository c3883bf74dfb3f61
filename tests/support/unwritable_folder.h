#pragma once
// A folder nothing can be made in, for tests of what a program says when
// its temporary folder cannot be written: the folder is made read-only,
// and where the test runs as root (who writes into any folder) this
// thread's file accesses are made as an ordinary user while the object
// lives (the file-system id is per thread). The folders from top down to
// it are opened to every user for that, so that the files a test reads
// there stay readable.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/fsuid.h>
#include <unistd.h>

namespace lx::test {

class UnwritableFolder {
public:
    // top: a folder above path (the test's own); path is made below it.
    UnwritableFolder(const QString &top, const QString &path) : m_path(path)
    {
        QDir().mkpath(path);
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        for (QString f = QFileInfo(path).absolutePath(); f.startsWith(top) && f.size() >= top.size();
             f = QFileInfo(f).absolutePath()) {
            QFile::setPermissions(f, open);
            if (f.size() == top.size())
                break;
        }
        QFile::setPermissions(path, open & ~QFile::WriteOwner);
        if (::geteuid() == 0)
            m_previous = ::setfsuid(65534);
        QFile probe(QDir(path).filePath(QStringLiteral(".probe")));
        m_unwritable = !probe.open(QIODevice::WriteOnly);
        if (!m_unwritable)
            probe.remove();
    }
    ~UnwritableFolder()
    {
        if (m_previous >= 0)
            ::setfsuid(uid_t(m_previous));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    // False where the folder could be written all the same (a test skips).
    bool Unwritable() const { return m_unwritable; }

private:
    QString m_path;
    int m_previous = -1;
    bool m_unwritable = false;
};

} // namespace lx::test
