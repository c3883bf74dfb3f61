/*
 * Tests fill the file through Write(), act on the user data or a window, and check through Read()
 * what reached the file.
 */
#pragma once
// A UsrMan.ini of its own for each test of the user windows.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "settings/user_data.h"
#include "support/scripted_notifier.h"

namespace lx::test {

class UsersFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The order of the members matters: path needs dir, and users needs path.
    QString path = dir.filePath(QStringLiteral("UsrMan.ini"));
    TUserData users{path};
    ScriptedNotifier boxes;
    TLanguagePropertyDialog store;

    ~UsersFixture() override { ResetMessageTexts(); }

    void Write(const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QString Read(const QString &section, const char *key) const
    {
        // The marker tells a missing key from an empty one.
        return IniFile(path).ReadString(section, QLatin1String(key), QStringLiteral("<none>"));
    }
};

} // namespace lx::test
