#pragma once
// For benchmarks that start the whole program: program, settings and data
// folders of their own below root, with the shipped language files, a
// factory file that names the settings file, and settings that skip the
// start dialog and run in German (LANGUAGE=2).
#include <QDir>
#include <QFile>
#include <QString>

#include "settings/program_paths.h"

namespace lx::bench {

// Points the program at folders LayOutProgramFolders made under root.
inline void UseProgramFolders(const QString &root)
{
    const QDir dir(root);
    SetProgramDirOverride(dir.filePath(QStringLiteral("program")));
    SetUserConfigDirOverride(dir.filePath(QStringLiteral("config")));
    SetUserDataDirOverride(dir.filePath(QStringLiteral("data")));
}

inline void LayOutProgramFolders(const QString &root, const QString &shippedProgramDir)
{
    const QDir dir(root);
    for (const char *sub : {"program", "config", "data"})
        dir.mkpath(QLatin1String(sub));
    const QString program = dir.filePath(QStringLiteral("program"));
    for (const char *file : {"ENGLISH.INI", "GERMAN.INI"})
        QFile::copy(QDir(shippedProgramDir).filePath(QLatin1String(file)), QDir(program).filePath(QLatin1String(file)));
    QFile factory(QDir(program).filePath(QStringLiteral("LudexSettings.ini")));
    factory.open(QIODevice::WriteOnly);
    factory.write("[DIR]\r\nINSTALL=%CONFIG%/Ludex.ini\r\n");
    factory.close();
    QFile settings(dir.filePath(QStringLiteral("config/Ludex.ini")));
    settings.open(QIODevice::WriteOnly);
    settings.write("[DIR]\r\nPROGRAM=%PROGRAM%\r\n[PROGRAM]\r\nNEWDLG=0\r\nLANGUAGE=2\r\n");
    settings.close();
    UseProgramFolders(root);
}

} // namespace lx::bench
