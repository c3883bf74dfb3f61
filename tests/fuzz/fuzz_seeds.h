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

// A placeable metafile of n line records (10 bytes each) after one move,
// for the metafile targets: more records than one import takes.
inline QByteArray ManyLineRecords(int n)
{
    QByteArray d;
    auto word = [&d](int v) {
        d.append(char(v & 0xFF));
        d.append(char((v >> 8) & 0xFF));
    };
    auto dword = [&word](qint64 v) {
        word(int(v & 0xFFFF));
        word(int((v >> 16) & 0xFFFF));
    };
    const int placeable[] = {0xCDD7, 0x9AC6, 0, 0, 0, 2000, 2000, 1440, 0, 0};
    int checksum = 0;
    for (int i = 0; i < 10; ++i) {
        word(placeable[i]);
        checksum ^= placeable[i];
    }
    word(checksum);
    const qint64 words = 9 + 5 + qint64(n) * 5 + 3;
    word(1), word(9), word(0x0300), dword(words), word(0), dword(5), word(0);
    dword(5), word(0x0214), word(0), word(0); // MoveTo
    for (int i = 0; i < n; ++i)
        dword(5), word(0x0213), word(i % 2000), word(i % 1999); // LineTo
    dword(3), word(0);
    return d;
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
