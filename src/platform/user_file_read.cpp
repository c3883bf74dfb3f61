/*
 * Opens files by name, refuses what is not a regular file within a size limit, and reads the rest.
 * OpenChecked does the checks and yields an open descriptor or a problem. ReadUserFile reads that
 * descriptor to its end and closes it, CheckUserFile closes it at once and keeps the verdict, and
 * TUserFile::Open passes it to a QFile. IsRegularFile only asks for the file's type and opens
 * nothing.
 */
#include "platform/user_file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace lx {

namespace {

QString SystemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// fd is 0 or more exactly when problem is None. The caller then owns it and has to close it or
// hand it on.
struct Checked {
    int fd = -1;
    qint64 size = 0;
    UserFileProblem problem = UserFileProblem::None;
    QString reason;
};

// A file is looked at before it is opened (opening a device or a serial
// line can do something by itself), then opened without blocking and looked
// at again through the descriptor, which is what is read: a name swapped in
// between changes nothing.
Checked OpenChecked(const QString &path, qint64 maxBytes)
{
    Checked c;
    if (path.isEmpty()) {
        c.problem = UserFileProblem::Unreadable;
        c.reason = SystemReason(ENOENT);
        return c;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        c.problem = UserFileProblem::Unreadable;
        c.reason = SystemReason(errno);
        return c;
    }
    if (!S_ISREG(st.st_mode)) {
        c.problem = UserFileProblem::NotRegular;
        return c;
    }
    int fd;
    // O_NONBLOCK keeps a FIFO put under the name since the first look from holding up the open;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        c.problem = UserFileProblem::Unreadable;
        c.reason = SystemReason(errno);
        return c;
    }
    if (::fstat(fd, &st) != 0) {
        c.problem = UserFileProblem::Unreadable;
        // The reason is taken before the close, which may change errno.
        c.reason = SystemReason(errno);
        ::close(fd);
        return c;
    }
    if (!S_ISREG(st.st_mode)) {
        c.problem = UserFileProblem::NotRegular;
        ::close(fd);
        return c;
    }
    // A file of exactly maxBytes passes.
    if (st.st_size > maxBytes) {
        c.problem = UserFileProblem::TooLarge;
        ::close(fd);
        return c;
    }
    // Reads of a regular file then block as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    c.fd = fd;
    c.size = st.st_size;
    return c;
}

} // namespace

TUserFileRead ReadUserFile(const QString &path, qint64 maxBytes)
{
    TUserFileRead result;
    Checked c = OpenChecked(path, maxBytes);
    if (c.fd < 0) {
        result.Problem = c.problem;
        result.Reason = c.reason;
        return result;
    }
    try {
        // The size is what the file said; it may still grow or shrink while
        // it is read, so the loop reads to its end, one byte past the limit
        // at most to tell an over-limit file.
        QByteArray bytes;
        // One byte more than the stated size lets an unchanged file end without growing the
        // buffer: 100 bytes fill 100 of 101, and the next read returns 0.
        bytes.resize(qsizetype(std::min<qint64>(c.size, maxBytes) + 1));
        qint64 got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (got > maxBytes) {
                    result.Problem = UserFileProblem::TooLarge;
                    break;
                }
                // Reached when the file holds more than its stated size. The buffer at least
                // doubles, by no less than 64 KiB, up to maxBytes + 1: with a limit of 1 MiB, 101
                // bytes become 65637.
                bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, got + std::max<qint64>(got, 64 * 1024))));
            }
            const ssize_t n = ::read(c.fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.Problem = UserFileProblem::Unreadable;
                result.Reason = SystemReason(errno);
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (got > maxBytes)
            result.Problem = UserFileProblem::TooLarge;
        if (result.Problem == UserFileProblem::None) {
            // Drops the unused tail of the buffer. After a problem the bytes read so far are not
            // handed out.
            bytes.truncate(qsizetype(got));
            result.Bytes = std::move(bytes);
        }
    } catch (const std::bad_alloc &) {
        // A buffer that memory cannot hold is reported as a file too large; the descriptor is
        // still closed below.
        result.Problem = UserFileProblem::TooLarge;
    }
    ::close(c.fd);
    return result;
}

UserFileProblem CheckUserFile(const QString &path, qint64 maxBytes, QString *reason)
{
    const Checked c = OpenChecked(path, maxBytes);
    if (c.fd >= 0)
        ::close(c.fd);
    if (reason)
        *reason = c.reason;
    return c.problem;
}

bool IsRegularFile(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool TUserFile::Open(const QString &path, qint64 maxBytes)
{
    // The object can be used again: the earlier file is closed and its size and reason are cleared
    // first, so a failed Open leaves Size() at 0.
    if (m_file.isOpen())
        m_file.close();
    m_size = 0;
    m_reason.clear();
    Checked c = OpenChecked(path, maxBytes);
    m_problem = c.problem;
    m_reason = c.reason;
    if (c.fd < 0)
        return false;
    m_file.setFileName(path);
    // The QFile reads the descriptor that was checked, not the path anew. It closes the descriptor
    // itself once open; when this fails, closing it is still up to us.
    if (!m_file.open(c.fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(c.fd);
        m_problem = UserFileProblem::Unreadable;
        m_reason = m_file.errorString();
        return false;
    }
    m_size = c.size;
    return true;
}

QString UserFileProblemDescription(const QString &path, UserFileProblem problem, const QString &reason)
{
    switch (problem) {
    case UserFileProblem::None: return {};
    case UserFileProblem::Unreadable: return QStringLiteral("%1: %2").arg(path, reason.isEmpty() ? QStringLiteral("cannot be read") : reason);
    case UserFileProblem::NotRegular: return QStringLiteral("%1: not a regular file").arg(path);
    case UserFileProblem::TooLarge: return QStringLiteral("%1: too large").arg(path);
    }
    // Reached only by a value outside the enumeration.
    return {};
}

} // namespace lx
