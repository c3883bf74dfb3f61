#pragma once
// A program folder, a settings folder and a data folder of their own for
// each test, so that nothing touches the build's program folder or the
// user's real settings.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "model/program_state.h"
#include "settings/program_paths.h"

namespace lx::test {

class SettingsFolders : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString programDir;
    QString configDir;
    QString dataDir;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        programDir = root.filePath(QStringLiteral("program"));
        configDir = root.filePath(QStringLiteral("config"));
        dataDir = root.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(programDir));
        SetProgramDirOverride(programDir);
        SetUserConfigDirOverride(configDir);
        SetUserDataDirOverride(dataDir);
    }

    void TearDown() override
    {
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
        ResetProgramState();
    }

    // The factory file that sends the settings to <config>/Ludex.ini.
    void WriteFactoryFile(const QByteArray &install = "%CONFIG%/Ludex.ini") const
    {
        WriteFile(QDir(programDir).filePath(QStringLiteral("LudexSettings.ini")), "[DIR]\r\nINSTALL=" + install + "\r\n");
    }

    QString UserSettingsFile() const { return QDir(configDir).filePath(QStringLiteral("Ludex.ini")); }

    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }

    static QByteArray Contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace lx::test
