#pragma once
// Each test process gets settings, data, cache and runtime folders of its own.
// ctest runs every test in a process of its own, many at once: sharing the
// user's ~/.config/<program> would let one process's settings file replace
// another's mid-test, and nothing a test writes belongs in the user's home.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class TestProcessHome {
public:
    TestProcessHome()
    {
        QByteArray base = qgetenv("TMPDIR");
        if (base.isEmpty())
            base = "/tmp";
        std::string pattern = base.toStdString() + "/ludex-test-home-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return; // the tests then run with the environment as it is
        m_root = QString::fromStdString(pattern);
        const QDir root(m_root);
        for (const char *name : {"config", "data", "cache", "runtime"})
            root.mkpath(QString::fromLatin1(name));
        ::chmod(root.filePath(QStringLiteral("runtime")).toLocal8Bit().constData(), 0700);
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")).toLocal8Bit());
    }
    ~TestProcessHome()
    {
        // Only a folder this process made, and only while it still is ours.
        if (!m_root.isEmpty() && m_pid == ::getpid())
            QDir(m_root).removeRecursively();
    }
    TestProcessHome(const TestProcessHome &) = delete;
    TestProcessHome &operator=(const TestProcessHome &) = delete;

private:
    QString m_root;
    pid_t m_pid = ::getpid();
};
