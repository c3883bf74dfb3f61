/*
 * Keeps a numbered job list in spool.ini and manages the job files beside it in the same folder.
 * One key holds the count and three numbered keys hold each entry, so moving and deleting work by
 * copying entries from number to number. The count alone decides what belongs to the list; keys
 * above it stay in the file and are ignored. NewSpoolName only claims a name by creating its file,
 * and AddEntry records the job as a separate step.
 */
#include "machines/laser_spool_list.h"

#include <QDir>
#include <QFile>

#include "platform/ini_file.h"

namespace lx {
namespace {

const QString General = QStringLiteral("GENERAL");
const QString Files = QStringLiteral("spoolfiles");

QString Key(const char *name, int i)
{
    return QLatin1String(name) + QString::number(i);
}

// A name from spool.ini that names a file of the send folder and nothing else.
bool PlainFileName(const QString &name)
{
    // The test for ".." looks anywhere in the name, so "a..b.plt" is refused too.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String("..")) && !name.contains(QLatin1Char(':'));
}

} // namespace

QString LaserJobFilePath(const QString &folder, const QString &spoolName)
{
    return QDir(folder).filePath(spoolName + QStringLiteral(".plt"));
}

QString LaserContinuationPath(const QString &folder, const QString &spoolName, int k)
{
    return QDir(folder).filePath(spoolName + QLatin1Char('.') + QString::number(k));
}

TLaserSpoolList::TLaserSpoolList(QString sendFolder)
    : m_folder(std::move(sendFolder)), m_ini(std::make_unique<IniFile>(QDir(m_folder).filePath(QStringLiteral("spool.ini"))))
{
}

TLaserSpoolList::~TLaserSpoolList() = default;

int TLaserSpoolList::EntryCount() const
{
    // A missing key reads as 0 and a negative number is raised to 0, so callers can use the result
    // as a loop bound.
    return std::max(0, m_ini->ReadInteger(General, QStringLiteral("filenumber"), 0));
}

LaserSpoolEntry TLaserSpoolList::Entry(int i, const QString &missing) const
{
    return {m_ini->ReadString(Files, Key("name", i), missing), m_ini->ReadString(Files, Key("created", i), missing),
            m_ini->ReadString(Files, Key("filename", i), missing)};
}

void TLaserSpoolList::WriteEntry(int i, const LaserSpoolEntry &e)
{
    m_ini->WriteString(Files, Key("name", i), e.JobName);
    m_ini->WriteString(Files, Key("created", i), e.Created);
    m_ini->WriteString(Files, Key("filename", i), e.FileName);
}

QString ClaimFreeName(const QString &folder, const QString &base, const QString &suffix, QString *error)
{
    if (folder.isEmpty())
        return QString();
    // With "101530.plt" and "101530-2.plt" present, base "101530" gives "101530-3".
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        QFile file(QDir(folder).filePath(name + suffix));
        if (file.exists())
            continue;
        // NewOnly makes the open fail when the file exists, so two callers after one name cannot
        // both get it. The empty file stays behind as the claim.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        // The open failed although no such file exists, so the folder itself is the obstacle and
        // further numbers would not help. If the file has appeared meanwhile, somebody else took
        // the name and the loop goes on.
        if (!file.exists()) {
            if (error)
                *error = file.errorString();
            return QString();
        }
    }
    if (error)
        *error = QStringLiteral("%1: no free name").arg(folder);
    return QString();
}

QString TLaserSpoolList::NewSpoolName(const QTime &now, QString *error)
{
    // Two jobs in one second must not share a file.
    return ClaimFreeName(m_folder, now.toString(QStringLiteral("HHmmss")), QStringLiteral(".plt"), error);
}

void TLaserSpoolList::AddEntry(const LaserSpoolEntry &entry)
{
    const int n = EntryCount() + 1;
    // The entry goes in before the count, so a write that throws here leaves the old list valid.
    WriteEntry(n, entry);
    m_ini->WriteInteger(General, QStringLiteral("filenumber"), n);
}

void TLaserSpoolList::MoveEntry(int a, int t)
{
    const int n = EntryCount();
    if (n <= 1 || a > n || a < 1 || t < 1 || t >= a)
        return;
    const LaserSpoolEntry moved = Entry(a, QString());
    // Runs from the bottom up so that no entry is overwritten before it is copied. With a = 4 and
    // t = 2, entry 3 goes to 4, 2 goes to 3, and the saved entry lands in 2.
    for (int k = a - 1; k >= t; --k)
        WriteEntry(k + 1, Entry(k, QString()));
    WriteEntry(t, moved);
}

void TLaserSpoolList::DeleteJobFiles(const QString &fileName) const
{
    if (!PlainFileName(fileName))
        return;
    // Keeps what precedes the first dot: "101530-2.plt" gives "101530-2".
    const QString base = fileName.section(QLatin1Char('.'), 0, 0);
    if (base.isEmpty() || !QFile::exists(LaserJobFilePath(m_folder, base)))
        return;
    QFile::remove(LaserJobFilePath(m_folder, base));
    // Continuation files are expected without gaps; the first missing number ends the search.
    for (int k = 2;; ++k) {
        const QString next = LaserContinuationPath(m_folder, base, k);
        if (!QFile::exists(next))
            break;
        QFile::remove(next);
    }
}

bool TLaserSpoolList::DeleteEntry(int r)
{
    const int n = EntryCount();
    if (n <= 0 || r < 1 || r > n)
        return false;
    // Must come before the shift, which overwrites entry r and with it the file name.
    DeleteJobFiles(Entry(r, QString()).FileName);
    // Runs upwards, the reverse of MoveEntry. With n = 4 and r = 2, entry 3 goes to 2 and 4 to 3;
    // the old keys of 4 stay until AddEntry reuses that number.
    for (int k = r; k < n; ++k)
        WriteEntry(k, Entry(k + 1, QString()));
    m_ini->WriteInteger(General, QStringLiteral("filenumber"), n - 1);
    return true;
}

void TLaserSpoolList::DeleteAll()
{
    const int n = EntryCount();
    if (n <= 0)
        return;
    for (int k = n; k >= 1; --k)
        DeleteJobFiles(Entry(k, QString()).FileName);
    m_ini->WriteInteger(General, QStringLiteral("filenumber"), 0);
}

} // namespace lx
