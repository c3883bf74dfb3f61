#pragma once
// The PDF fixtures: PostScript files of tests/data/pdf made into PDF by
// Ghostscript's ps2pdf once per test program, in a temporary folder.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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
    // "a4", "label_100x50", "rotated", "cropped", "two_pages", "encrypted" (a
    // user password), "owner_only" (encrypted, empty user password).
    QString Path(const QString &name) const { return m_dir.filePath(name + ".pdf"); }
    QString Dir() const { return m_dir.path(); }
    bool Ok() const { return m_ok; }
    QString Error() const { return m_error; }

private:
    PdfFixtures()
    {
        const QString data = QString::fromLocal8Bit(qgetenv("LUDEX_TEST_DATA")) + "/pdf";
        for (const char *name : {"a4", "label_100x50", "rotated", "cropped", "two_pages", "fonts"}) {
            if (!Run("ps2pdf", {"-dAutoRotatePages=/None", QDir(data).filePath(QString(name) + ".ps"),
                                Path(name)}))
                return;
        }
        if (!Run("qpdf", {"--encrypt", "secret", "owner", "256", "--", Path("a4"), Path("encrypted")}))
            return;
        if (!Run("qpdf", {"--encrypt", "", "owner", "256", "--", Path("a4"), Path("owner_only")}))
            return;
        m_ok = true;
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
    QTemporaryDir m_dir;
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
