// The fonts and pictures the painter reads by name refuse a pipe, a link to
// /dev/zero and a sparse file of 64 GB at once, each its own way.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "render/engraving_font.h"
#include "render/matrix_font.h"
#include "render/pcx_image.h"
#include "render/truetype_face.h"
#include "render/zvf_font.h"
#include "support/hostile_files.h"

using namespace lx;

namespace {

// The font error's text, or what went wrong instead.
std::string RefusedFontError(const std::function<void()> &load)
{
    try {
        load();
    } catch (const EngravingFontError &e) {
        return e.what();
    }
    return "no error";
}

std::string RefusalWords(const char *kind)
{
    return std::string_view(kind) == "sparse" ? "too large" : "not a regular file";
}

TEST(RenderRefusedFiles, EachReaderRefusesAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Reader {
        const char *name;
        const char *suffix;
        // True when the kind was refused as it should be.
        std::function<bool(const QString &path, const char *kind)> refused;
    };
    const auto engravingFont = [](const QString &p, const char *kind) {
        TEngravingFontV2 font;
        font.FileName = p;
        const std::string error = RefusedFontError([&] { font.LoadFromFile(); });
        return error.find(RefusalWords(kind)) != std::string::npos
               && error.find(p.toStdString()) != std::string::npos;
    };
    const Reader readers[] = {
        {"engraving font", "qv2", engravingFont},
        {"engraving font", "zvf", engravingFont},
        {"zvf font", "zvf",
         [](const QString &p, const char *kind) {
             TDorvoFont font;
             const std::string error = RefusedFontError([&] { font.LoadFromFile(p); });
             return error.find(RefusalWords(kind)) != std::string::npos
                    && error.find(p.toStdString()) != std::string::npos;
         }},
        {"pcx picture", "pcx",
         [](const QString &p, const char *) {
             TPCXImage image;
             return image.LoadFromFile(p) == PcxError::FileError && image.Empty();
         }},
        {"truetype face", "ttf",
         [](const QString &p, const char *) {
             TTrueTypeMatch match;
             match.Family = QStringLiteral("Refused");
             match.File = p;
             return OpenTrueTypeFace(match) == nullptr;
         }},
        // The matrix font has a fixed name: each kind in a folder of its own.
        {"matrix font", "sft",
         [&dir](const QString &p, const char *kind) {
             const QString folder = dir.filePath(QStringLiteral("matrix-") + QLatin1String(kind));
             const QString font = QDir(folder).filePath(QLatin1String(MatrixFontFileName));
             return QDir().mkpath(folder) && QFile::rename(p, font) && MatrixFontInFolder(folder) == nullptr
                    && QFile::rename(font, p);
         }},
    };
    for (const Reader &r : readers) {
        const auto files =
            test::MakeRefusedFiles(dir.path(), QString::fromLatin1(r.name).remove(u' '), QLatin1String(r.suffix));
        test::FifoWatchdog unblocker({files[0].Path});
        for (const auto &f : files) {
            SCOPED_TRACE(std::string(r.name) + " " + r.suffix + " " + f.Kind);
            EXPECT_TRUE(test::RefusedAtOnce(f.Path, false, [&] { return r.refused(f.Path, f.Kind); }));
        }
    }
}

} // namespace
