// libFuzzer target: the path reader of the EPS import, on the PDF
// Ghostscript would hand it. A page it reads stays within the limits the
// import sets; one past them is refused as too large, never read in part.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pdf/pdf_path_elements.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

// PostScript drawings through Ghostscript's pdfwrite, as the import runs it.
QByteArray ThroughGhostscript(const QByteArray &postscript)
{
    // Declared before the files in it, the folder is removed last, after the PDF's bytes have been
    // read into the result.
    QTemporaryDir dir;
    QFile ps(dir.filePath(QStringLiteral("in.eps")));
    if (!ps.open(QIODevice::WriteOnly))
        return {};
    ps.write(postscript);
    ps.close();
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // execute waits for Ghostscript to end. It returns a negative value when the program cannot
    // start or crashes, so those cases give an empty result just like an error exit.
    if (QProcess::execute(QStringLiteral("gs"),
                          {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                           QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"), QStringLiteral("-dNoOutputFonts"),
                           QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sOutputFile=") + pdf,
                           QStringLiteral("-f"), ps.fileName()})
        != 0)
        return {};
    QFile out(pdf);
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

// Both bounds go to the reader as limits and are then checked against what it returns.
constexpr std::size_t kElements = 4096;
constexpr std::size_t kSubpaths = 512;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // WriteSeeds would drop the seeds without the folder anyway, but only after Ghostscript had
    // run for each drawing.
    if (!std::getenv("LUDEX_FUZZ_SEED_DIR"))
        return 0;
    const char *header = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n";
    // The drawings lie on both sides of the limits. The first stays far below them; the second
    // draws 30000 strokes of one move and one line, 60000 elements; the third is a single path of
    // 1000 subpaths with 2000 elements, which is within kElements but past kSubpaths.
    const std::pair<const char *, const char *> drawings[] = {
        {"shapes.pdf", "newpath 10 10 moveto 90 10 lineto 90 90 lineto closepath stroke\n"
                       "newpath 50 50 30 0 360 arc fill\n20 20 moveto 30 80 70 80 80 20 curveto stroke\n"},
        {"strokes.pdf", "0 1 29999 { 100 mod 0 moveto 10 10 rlineto stroke } for\n"},
        {"fill.pdf", "0 1 999 { 100 mod dup 0 moveto 5 add 5 lineto } for fill\n"},
    };
    std::vector<std::pair<QString, QByteArray>> seeds;
    for (const auto &[name, body] : drawings) {
        const QByteArray pdf = ThroughGhostscript(QByteArray(header) + body);
        if (!pdf.isEmpty())
            seeds.push_back({QString::fromLatin1(name), pdf});
    }
    fuzz::WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzz::ScratchDir() + QStringLiteral("/page.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    // The reader opens the file by its path, so the bytes must be flushed first.
    file.close();
    TPdfPathLimits limits;
    limits.MaxElements = kElements;
    limits.MaxSubpaths = kSubpaths;
    // The checks below do not cover this limit, as the elements do not show how many operators
    // were read.
    limits.MaxOperators = 1 << 16;
    std::vector<TPdfPathElement> elements;
    bool tooLarge = false;
    QString error;
    const bool read = ReadPdfPathElements(path, elements, &error, limits, &tooLarge);
    if (read && (tooLarge || elements.size() > kElements))
        std::abort();
    // This holds for each kind of failure, not just for a page that is too large.
    if (!read && !elements.empty())
        std::abort();
    // Subpaths are counted by their Move elements. After a failed read the list is empty and the
    // count stays 0.
    std::size_t moves = 0;
    for (const TPdfPathElement &e : elements)
        moves += e.Kind == TPdfPathElement::Move;
    if (moves > kSubpaths)
        std::abort();
    return 0;
}
