#pragma once
// Seeds written by the targets themselves: with LUDEX_FUZZ_SEED_DIR set, a
// target's LLVMFuzzerInitialize writes files made by the program's own
// writers into that folder (scripts/fuzz.sh passes it as the corpus).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace lx::fuzz {

inline void WriteSeeds(const std::vector<std::pair<QString, QByteArray>> &seeds)
{
    const char *dir = std::getenv("LUDEX_FUZZ_SEED_DIR");
    if (!dir || !*dir)
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    for (const auto &[name, bytes] : seeds) {
        QFile file(QDir(QString::fromLocal8Bit(dir)).filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
}

// A scratch folder of this process for targets whose reader takes a path.
inline QString ScratchDir()
{
    static const QString dir = [] {
        const QString d = QDir::temp().filePath(QStringLiteral("ludex-fuzz-%1").arg(::getpid()));
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

} // namespace lx::fuzz
