#pragma once
// The PDF fixtures: PostScript files of tests/data/pdf made into PDF by
// Ghostscript's ps2pdf once per build, below the build folder.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QImage>
#include <QProcess>
#include <QString>

#include <cstdlib>
#include <memory>

namespace lx::test {

class PdfFixtures {
public:
    static PdfFixtures &Get()
    {
        static PdfFixtures fixtures;
        return fixtures;
    }
    // "a4", "label_100x50", "rotated", "cropped", "two_pages", "cut_label"
    // (cut lines in CutContour), "encrypted" (a user password), "owner_only"
    // (encrypted, empty user password).
    QString Path(const QString &name) const { return m_dir + "/" + name + ".pdf"; }
    QString Dir() const { return m_dir; }
    bool Ok() const { return m_ok; }
    QString Error() const { return m_error; }

private:
    // ctest runs every test in a process of its own; making the PDFs once per
    // build (under a lock, keyed by the sources' bytes) spares Ghostscript
    // starts in each of them. Tests only read these files.
    PdfFixtures()
    {
        const QString data = QString::fromLocal8Bit(qgetenv("LUDEX_TEST_DATA")) + "/pdf";
        static const char *const names[] = {"a4", "label_100x50", "rotated", "cropped", "two_pages", "fonts", "cut_label"};
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const char *name : names) {
            QFile f(QDir(data).filePath(QString(name) + ".ps"));
            if (!f.open(QIODevice::ReadOnly)) {
                m_error = f.fileName() + ": " + f.errorString();
                return;
            }
            hash.addData(f.readAll());
        }
        const QString cache = QDir(QCoreApplication::applicationDirPath()).filePath("../test-fixtures");
        QDir().mkpath(cache);
        m_dir = cache + "/pdf-" + QString::fromLatin1(hash.result().toHex().left(16));
        QLockFile lock(m_dir + ".lock");
        lock.setStaleLockTime(0);
        if (!lock.lock()) {
            m_error = "cannot lock " + m_dir + ".lock";
            return;
        }
        if (QFileInfo::exists(m_dir + "/done")) {
            m_ok = true;
            return;
        }
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        for (const char *name : names) {
            if (!Run("ps2pdf", {"-dAutoRotatePages=/None", QDir(data).filePath(QString(name) + ".ps"),
                                Path(name)}))
                return;
        }
        if (!Run("qpdf", {"--encrypt", "secret", "owner", "256", "--", Path("a4"), Path("encrypted")}))
            return;
        if (!Run("qpdf", {"--encrypt", "", "owner", "256", "--", Path("a4"), Path("owner_only")}))
            return;
        QFile done(m_dir + "/done");
        m_ok = done.open(QIODevice::WriteOnly);
        if (!m_ok)
            m_error = done.fileName() + ": " + done.errorString();
    }
    bool Run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error = program + " " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        return true;
    }
    QString m_dir;
    bool m_ok = false;
    QString m_error;
};

// qpdf --check: 0 is clean, 3 is warnings only.
inline bool QpdfCheck(const QString &path, QString *output = nullptr)
{
    QProcess p;
    p.start("qpdf", {"--check", path});
    p.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Dark: all channels below 128 (drawn); white: all above 245.
inline bool IsWhite(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 245 && c.green() > 245 && c.blue() > 245;
}
inline bool IsInk(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() < 200 || c.green() < 200 || c.blue() < 200;
}
// Any ink within radius pixels of (x, y): thin strokes land on a pixel or two.
inline bool InkNear(const QImage &image, int x, int y, int radius = 2)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.valid(x + dx, y + dy) && IsInk(image, x + dx, y + dy))
                return true;
    return false;
}

} // namespace lx::test
