#pragma once
// What a test measures of its own process, and whether a sanitizer runs:
// memory and time bounds mean something else there (ASan keeps freed blocks
// in a quarantine and pools of its own; every step takes several times as
// long).
#include <QByteArray>
#include <QFile>
#include <QString>

namespace lx::test {

// Resident-size figures say nothing about what the program keeps.
inline constexpr bool AddressSanitized()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// Any sanitizer, also one the build names (LUDEX_TEST_SANITIZED).
inline constexpr bool SanitizedBuild()
{
#if defined(LUDEX_TEST_SANITIZED) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#endif
#endif
    return false;
}

// The resident size of this process in bytes (0 when it cannot be read).
inline qint64 ResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

} // namespace lx::test
