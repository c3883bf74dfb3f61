#pragma once
// The laser spool list: the laser job files waiting in the send folder for
// the laser's own spooler, recorded in "spool.ini" of that folder. Entry 1
// is the top of the list. A job file is "<spool name>.plt"; a long job goes
// on in "<spool name>.2", ".3", ...
#include <QString>
#include <QTime>

#include <memory>

namespace lx {

class IniFile;

struct LaserSpoolEntry {
    QString JobName;  // the job's file name without folder
    QString Created;  // date " - " time
    QString FileName; // spool name + ".plt"
    bool operator==(const LaserSpoolEntry &) const = default;
};

class TLaserSpoolList {
public:
    // The list of spool.ini in sendFolder; the path is fixed from here on.
    explicit TLaserSpoolList(QString sendFolder);
    ~TLaserSpoolList();
    TLaserSpoolList(const TLaserSpoolList &) = delete;
    TLaserSpoolList &operator=(const TLaserSpoolList &) = delete;

    const QString &Folder() const { return m_folder; }
    int EntryCount() const;
    // Entry i (1-based); a missing key reads as missing.
    LaserSpoolEntry Entry(int i, const QString &missing) const;

    // A fresh spool name from the time ("hhmmss", then "hhmmss-2", ...),
    // claimed by creating its empty job file. Empty (and error) when the
    // folder is missing or not writable.
    QString NewSpoolName(const QTime &now, QString *error = nullptr);

    // The writers throw IniWriteError when spool.ini cannot be written.
    void AddEntry(const LaserSpoolEntry &entry);
    // Entry a becomes entry t; entries t .. a-1 move one place down.
    void MoveEntry(int a, int t);
    // Deletes entry r with its job file and continuation files; the
    // entries below move up. False when there is no entry r.
    bool DeleteEntry(int r);
    // Deletes every entry's files and empties the list (the keys stay).
    void DeleteAll();

    // The job and continuation files of a file name from spool.ini, only
    // when the name is a plain name of this folder: no separators, no "..".
    void DeleteJobFiles(const QString &fileName) const;

private:
    void WriteEntry(int i, const LaserSpoolEntry &entry);

    QString m_folder;
    std::unique_ptr<IniFile> m_ini;
};

// Claims base + suffix in folder, or base "-2", "-3", ... when taken, by
// creating the empty file; the name without suffix. Empty when the folder
// is empty or not writable (error says why).
QString ClaimFreeName(const QString &folder, const QString &base, const QString &suffix, QString *error = nullptr);

// The job file and continuation file k (k >= 2) of a spool name in folder.
QString LaserJobFilePath(const QString &folder, const QString &spoolName);
QString LaserContinuationPath(const QString &folder, const QString &spoolName, int k);

} // namespace lx
