#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace lx {

// A folder of one piece of work (an import, an output), named prefix and six
// letters under parent and removed with everything in it when the object
// goes. While it lives the process holds it with a shared lock, as writers
// of files in it do (atomic_file.cpp); the lock goes with the process, also
// a killed one. So making one first removes the folders that killed runs
// left under parent: those of this user with that prefix that nobody holds.
class TWorkFolder {
public:
    TWorkFolder(const QString &parent, const QString &prefix);
    ~TWorkFolder();
    TWorkFolder(const TWorkFolder &) = delete;
    TWorkFolder &operator=(const TWorkFolder &) = delete;

    bool IsValid() const;
    // "<parent>: <the system's reason>": the folder in which none could be made.
    QString ErrorString() const;
    QString Path() const;
    QString FilePath(const QString &name) const;

private:
    QString m_parent;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_held = -1; // the folder, locked
};

} // namespace lx
