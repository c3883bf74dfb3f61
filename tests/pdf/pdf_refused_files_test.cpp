// What the PDF layer reads by name (PDFs handed to poppler and qpdf, the
// order sheet's layout and background, the documents copied into DOCS,
// the image editor's pictures) refuses a pipe, a link to /dev/zero and a
// sparse file of 64 GB at once, with a message naming the file.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pdf/help_doc_center.h"
#include "pdf/image_editor.h"
#include "pdf/order_sheet.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_path_elements.h"
#include "pdf/pdf_renderer.h"
#include "settings/program_texts.h"
#include "support/hostile_files.h"

namespace lx::test {
namespace {

TEST(PdfRefusedFiles, EachReaderRefusesAtOnceNamingTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString target = write(QStringLiteral("Auftrag.pdf"), "the previous sheet");
    // The message a reader gave, or empty when it did not refuse.
    struct Reader {
        const char *name;
        const char *suffix;
        std::function<QString(const QString &path)> refusal;
    };
    const Reader readers[] = {
        {"page reader", "pdf",
         [](const QString &p) {
             QString error;
             return PdfRenderer::Open(p, &error) ? QString() : error;
         }},
        {"page picture", "pdf",
         [](const QString &p) {
             QString error;
             return RenderPdfPage(p, 1, 72, 0, &error).isNull() ? error : QString();
         }},
        {"document", "pdf",
         [](const QString &p) {
             QString error;
             return PdfDocument::Open(p, &error) ? QString() : error;
         }},
        {"merge", "pdf",
         [&dir](const QString &p) {
             QString error;
             const QString out = dir.filePath(QStringLiteral("merged.pdf"));
             return PdfDocument::MergeFiles({p}, out, &error) || QFile::exists(out) ? QString() : error;
         }},
        {"path elements", "pdf",
         [](const QString &p) {
             QString error;
             std::vector<TPdfPathElement> elements;
             return ReadPdfPathElements(p, elements, &error) ? QString() : error;
         }},
        {"order sheet layout", "ini",
         [&target](const QString &p) {
             const TOrderSheetResult r = WriteOrderSheet(target, p, QFileInfo(p).path(), QImage());
             return r.Written ? QString() : r.Error;
         }},
        {"order sheet background", "pdf",
         [&](const QString &p) {
             const QString layout = write(QStringLiteral("Print_Layout.ini"), QFileInfo(p).fileName().toUtf8() + "\n");
             const TOrderSheetResult r = WriteOrderSheet(target, layout, dir.path(), QImage());
             return r.Written ? QString() : r.Error;
         }},
        {"order sheet metafile", "wmf",
         [&](const QString &p) {
             const QString layout = write(QStringLiteral("Print_Layout.ini"), QFileInfo(p).fileName().toUtf8() + "\n");
             const auto play = [](const QByteArray &, QSize) { return QImage(8, 8, QImage::Format_RGB32); };
             const TOrderSheetResult r = WriteOrderSheet(target, layout, dir.path(), QImage(), play);
             return r.Written ? QString() : r.Error;
         }},
        {"image editor", "png",
         [](const QString &p) {
             TImageEditor editor;
             QString error;
             return editor.LoadImage(p, &error) || !editor.ImageFile.isEmpty() ? QString() : error;
         }},
    };
    for (const Reader &r : readers) {
        const auto files =
            MakeRefusedFiles(dir.path(), QString::fromLatin1(r.name).remove(u' '), QLatin1String(r.suffix));
        FifoWatchdog unblocker({files[0].Path});
        for (const auto &f : files) {
            SCOPED_TRACE(std::string(r.name) + " " + f.Kind);
            const QString refusal = RefusedAtOnce(f.Path, QString(), [&] { return r.refusal(f.Path); });
            EXPECT_TRUE(refusal.contains(QFileInfo(f.Path).fileName())) << refusal.toStdString();
        }
        QFile sheet(target);
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
        EXPECT_EQ(sheet.readAll(), QByteArray("the previous sheet"));
    }
}

// Copying a folder into DOCS: a file that cannot be copied whole stops the
// copy before anything is written.
TEST(PdfRefusedFiles, DocumentsCopiedIntoDocsRefuseDevicesAndHugeFilesUpFront)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    const QString docs = dir.filePath(QStringLiteral("data/DOCS"));
    ASSERT_TRUE(QDir().mkpath(docs));
    for (const char *kind : {"zero", "sparse"}) {
        SCOPED_TRACE(kind);
        const QString folder = dir.filePath(QStringLiteral("Neu-") + QLatin1String(kind));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile real(QDir(folder).filePath(QStringLiteral("A real one.pdf")));
        ASSERT_TRUE(real.open(QIODevice::WriteOnly));
        real.write("%PDF-1.4\n");
        real.close();
        QString refused;
        for (const auto &f : MakeRefusedFiles(folder, QStringLiteral("Handbuch"), QStringLiteral("pdf"))) {
            if (std::string_view(f.Kind) == kind)
                refused = f.Path;
            else
                QFile::remove(f.Path);
        }
        THelpDocuments help({docs});
        QString error;
        const lx::test::HangGuard hang(refused.toStdString());
        QElapsedTimer clock;
        clock.start();
        bool copied = true;
        try {
            copied = help.CopyIntoDocs(folder, {}, &error);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "threw " << e.what();
        }
        EXPECT_LT(clock.elapsed(), kAtOnceMs);
        EXPECT_FALSE(copied);
        EXPECT_TRUE(error.contains(QFileInfo(refused).fileName())) << error.toStdString();
        EXPECT_TRUE(QDir(docs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

} // namespace
} // namespace lx::test
