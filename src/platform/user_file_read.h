#pragma once
// The one way the program reads a file that a user or a peer named. A named
// file can be anything: a FIFO (whose open waits for a writer for good), a
// link to /dev/zero (endless bytes), a sparse file of terabytes. Here a file
// is opened without blocking, taken only when it is a regular file (links
// followed), and never read beyond the limit its caller gives.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace lx {

enum class UserFileProblem {
    None,
    Unreadable, // missing, no permission, a read error (Reason says which)
    NotRegular, // a FIFO, a device, a socket or a folder
    TooLarge,   // over the caller's limit
};

struct TUserFileRead {
    QByteArray Bytes;
    UserFileProblem Problem = UserFileProblem::None;
    // The system's reason for Unreadable ("No such file or directory").
    QString Reason;
    explicit operator bool() const { return Problem == UserFileProblem::None; }
};

// A file refused, kept for telling the user (i18n/user_file_message.h).
struct TUserFileRefusal {
    QString Path;
    UserFileProblem Problem = UserFileProblem::None;
    QString Reason;
    qint64 MaxBytes = 0; // the limit the caller gave
};

// The whole file, at most maxBytes of it; a file larger than that (also one
// that grows while it is read) is refused, its bytes not kept.
TUserFileRead ReadUserFile(const QString &path, qint64 maxBytes);

// The same checks without reading, for a file handed on by its path to a
// library that opens it itself.
UserFileProblem CheckUserFile(const QString &path, qint64 maxBytes, QString *reason = nullptr);

// An existing regular file, links followed: what a list of files keeps.
bool IsRegularFile(const QString &path);

// A file to be read piece by piece: after a successful Open, File() is open
// for reading at its start and Size() is its size (no more than the limit).
class TUserFile {
public:
    bool Open(const QString &path, qint64 maxBytes);
    QFile &File() { return m_file; }
    qint64 Size() const { return m_size; }
    UserFileProblem Problem() const { return m_problem; }
    const QString &Reason() const { return m_reason; }

private:
    QFile m_file;
    qint64 m_size = 0;
    UserFileProblem m_problem = UserFileProblem::None;
    QString m_reason;
};

// A plain English text for logs and tests: "<path>: not a regular file".
// Windows show the user's language (i18n/user_file_message.h).
QString UserFileProblemDescription(const QString &path, UserFileProblem problem, const QString &reason);

} // namespace lx
