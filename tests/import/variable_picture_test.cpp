/*
 * Checks which picture a variable field's name leads to, by the kind returned and the size of the
 * image filled in. Each picture the fixture writes has pixel dimensions of its own, and the blank
 * is 10 x 10, so the size alone tells which file was loaded. SetUp builds a temporary folder tree,
 * points the program, config and data folders at it and installs the global options; TearDown
 * takes both back.
 */
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "import/variable_picture.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

using namespace lx;

namespace {

class VariablePictureTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    std::unique_ptr<TProgramOption> options;
    QString pics;

    void SetUp() override
    {
        // The folders must exist before the pictures are saved, since QImage::save creates no
        // missing folder.
        for (const char *d : {"program", "config", "data", "pics"})
            QDir().mkpath(root.filePath(QLatin1String(d)));
        SetProgramDirOverride(root.filePath(QStringLiteral("program")));
        SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
        options = std::make_unique<TProgramOption>();
        // The global is a plain pointer to the object that options owns, so it is valid only
        // between SetUp and TearDown.
        ProgramOptions = options.get();
        options->UseGraphicErrorBitmap = true;
        pics = root.filePath(QStringLiteral("pics"));
        Save(pics + "/logo.bmp", 20, 10, "bmp");
        Save(pics + "/logo.jpg", 30, 12, "jpg");
        Save(pics + "/nur.jpg", 31, 13, "jpg");
        Save(pics + "/GROSS.JPG", 32, 14, "jpg");
        Save(pics + "/bild.BMP", 33, 15, "bmp");
        // The error picture lies in the program folder, not beside the others; 7 x 8 marks it in
        // the tests.
        Save(root.filePath("program/Fehler.jpg"), 7, 8, "jpg");
        // Found by name but holding plain text, so it gets as far as decoding and fails there.
        // Both QFile objects close at the end of SetUp, which puts their bytes on disk before a
        // test body runs.
        QFile broken(pics + "/kaputt.jpg");
        broken.open(QIODevice::WriteOnly);
        broken.write("no picture here");
        QFile wmf(pics + "/vektor.wmf");
        wmf.open(QIODevice::WriteOnly);
        wmf.write("\xD7\xCD\xC6\x9A");
    }
    void TearDown() override
    {
        // Cleared before the object is destroyed, so the global never points at freed options.
        ProgramOptions = nullptr;
        options.reset();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }
    // ASSERT_TRUE needs a function returning void. A failure leaves Save only; SetUp carries on
    // with the next picture.
    static void Save(const QString &path, int w, int h, const char *format)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        ASSERT_TRUE(image.save(path, format));
    }
};

} // namespace

TEST_F(VariablePictureTest, KindsInOrder)
{
    struct Case {
        const char *name;
        VariablePictureKind kind;
        int width, height;
    };
    const Case cases[] = {
        {"logo", VariablePictureKind::Bmp, 20, 10},       // both present: BMP first
        {"logo.jpg", VariablePictureKind::Jpg, 30, 12},   // as named
        {"nur", VariablePictureKind::Jpg, 31, 13},        // extension added
        {"GROSS.JPG", VariablePictureKind::Jpg, 32, 14},  // upper-case extension still a JPEG
        {"gross.jpg", VariablePictureKind::Jpg, 32, 14},  // found without regard to case
        {"bild.bmp", VariablePictureKind::Bmp, 33, 15},
        {"fehlt", VariablePictureKind::ErrorPicture, 7, 8},
        {"kaputt.jpg", VariablePictureKind::ErrorPicture, 7, 8}, // does not decode
        {"vektor", VariablePictureKind::ErrorPicture, 7, 8},     // a damaged metafile
        {"", VariablePictureKind::ErrorPicture, 7, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage bitmap;
        // The empty case passes an empty name; joined like the others it would name the pics
        // folder itself.
        const QString name = *c.name ? pics + QLatin1Char('/') + QLatin1String(c.name) : QString();
        EXPECT_EQ(LoadVariableFieldPictureKind(name, bitmap), c.kind);
        EXPECT_EQ(bitmap.size(), QSize(c.width, c.height));
        // True is expected for the error picture too: the caller gets an image either way.
        EXPECT_TRUE(LoadVariableFieldPicture(name, bitmap));
    }
}

TEST_F(VariablePictureTest, BlankWithoutErrorPicture)
{
    options->UseGraphicErrorBitmap = false;
    QImage bitmap;
    EXPECT_EQ(LoadVariableFieldPictureKind(pics + "/fehlt", bitmap), VariablePictureKind::Blank);
    EXPECT_EQ(bitmap.size(), QSize(10, 10));
    // On, but the error picture missing: the blank as well.
    options->UseGraphicErrorBitmap = true;
    // Only this test's temporary copy goes; the next SetUp writes a new one.
    QFile::remove(root.filePath("program/Fehler.jpg"));
    EXPECT_EQ(LoadVariableFieldPictureKind(pics + "/fehlt", bitmap), VariablePictureKind::Blank);
    EXPECT_EQ(bitmap.size(), QSize(10, 10));
    EXPECT_TRUE(LoadVariableFieldPicture(pics + "/fehlt", bitmap));
}
