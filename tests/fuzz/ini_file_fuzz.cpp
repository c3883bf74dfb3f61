// libFuzzer target: the INI engine on arbitrary file contents. Every value
// it reads stays what it was when one key is written, and the written file
// reads back the same from a fresh parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include "platform/ini_file.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

using Values = QList<std::pair<QString, QList<std::pair<QString, QString>>>>;

Values ReadAll(const IniFile &ini)
{
    Values all;
    for (const QString &section : ini.ReadSections())
        all.append({section, ini.ReadSectionValues(section)});
    return all;
}

void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray Get(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

QByteArray ShippedFile(const char *name)
{
    QFile file(QStringLiteral(LUDEX_SOURCE_DIR "/data/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().left(20000) : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::WriteSeeds({
        {"settings.ini", ShippedFile("LudexSettings.ini")},
        {"laser.ini", ShippedFile("laserpara.ini")},
        {"odd.ini", "; comment\r\n[A]\r\nkey = \" quoted \"\r\nKEY=second\r\n[a]\r\nx=1\r\n\r\n[B] tail\r\n=novalue\r\n"
                    "noequals\r\n[C\r\nk=v"},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = QDir(fuzz::ScratchDir()).filePath(QStringLiteral("fuzz.ini"));
    const QString copy = QDir(fuzz::ScratchDir()).filePath(QStringLiteral("copy.ini"));
    Put(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    IniFile ini(path);
    const Values before = ReadAll(ini);
    for (const auto &[section, values] : before)
        for (const auto &[key, value] : values) {
            if (ini.ReadString(section, key, QStringLiteral("\x01")) != value)
                std::abort(); // one lookup and the bulk read disagree
            ini.ReadInteger(section, key, 0);
            ini.ReadFloat(section, key, 0);
        }

    // Write one key: the last key of the first section, or a new one.
    QString section = QStringLiteral("Fuzz");
    QString key = QStringLiteral("Written");
    if (!before.isEmpty() && !before.front().second.isEmpty() && size % 2 == 0) {
        section = before.front().first;
        key = before.front().second.back().first;
    }
    const QString value = QStringLiteral("neu Wert");
    try {
        ini.WriteString(section, key, value);
    } catch (const std::invalid_argument &) {
        return 0; // a name that cannot be written as a line
    } catch (const IniWriteError &) {
        std::abort();
    }
    if (ini.ReadString(section, key, QString()) != value)
        std::abort();

    // Every other value as before, in the cached view and in a fresh parse.
    Put(copy, Get(path));
    IniFile fresh(copy);
    for (const IniFile *view : {static_cast<const IniFile *>(&ini), static_cast<const IniFile *>(&fresh)}) {
        for (const auto &[s, values] : before) {
            for (const auto &[k, v] : values) {
                const bool written = s.compare(section, Qt::CaseInsensitive) == 0 &&
                                     k.compare(key, Qt::CaseInsensitive) == 0;
                const QString now = view->ReadString(s, k, QStringLiteral("\x01"));
                if (written ? now != value : now != v)
                    std::abort();
            }
        }
        if (view->ReadString(section, key, QString()) != value)
            std::abort();
    }
    return 0;
}
