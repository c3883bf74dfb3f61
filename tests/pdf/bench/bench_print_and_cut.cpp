// A print-and-cut sheet of 100 copies of five label PDFs (with cut lines)
// at drawing levels 0 and 1, beside qpdf's command line merging the same
// 100 pages into one file. Each run starts from clean work folders, so the
// five pages are prepared every time. Not a test: run
// build/bin/bench_print_and_cut.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_tools.h"
#include "pdf/print_and_cut.h"
#include "cut_fixtures.h"

using namespace lx;

namespace {

// Runs work() the given number of times and sorts the wall-clock times, so one slow run cannot
// shift the result as it would a mean. With 5 runs the result is times[2], the third fastest; an
// even count would give the upper of the two middle values. Needs runs >= 1, since the median is
// read by index.
double MedianSeconds(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

[[noreturn]] void Die(const QString &what)
{
    std::fprintf(stderr, "bench_print_and_cut: %s\n", qPrintable(what));
    std::exit(1);
}

constexpr double kLabelW = 100, kLabelH = 50; // mm
constexpr int kColumns = 10;

QByteArray Blank(double w, double h) { return test::HandPdf(w, h, "", ""); }

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int runs = 5;
    QTemporaryDir dir;
    QFile ps(QString::fromLatin1(LUDEX_TEST_DATA_DIR) + "/pdf/cut_label.ps");
    if (!ps.open(QIODevice::ReadOnly))
        Die("no cut_label.ps");
    const QByteArray source = ps.readAll();
    const char *colours[] = {"0.2 0.6 0.9", "0.9 0.2 0.2", "0.2 0.8 0.3", "0.6 0.3 0.8", "0.9 0.7 0.1"};
    QStringList labels;
    for (int i = 0; i < 5; ++i) {
        QByteArray text = source;
        // The colour operator is matched as literal text, so the fixture must spell it exactly
        // this way for the five labels to differ. The first entry equals the source colour and
        // leaves label1 as it was.
        text.replace("0.2 0.6 0.9 setrgbcolor", QByteArray(colours[i]) + " setrgbcolor");
        const QString pdf = dir.filePath(QString("label%1.pdf").arg(i + 1));
        QString error;
        if (!test::PdfFromPostScript(text, pdf, &error))
            Die(error);
        labels << pdf;
    }

    TPDFTools tools;
    tools.SetTempFolder(dir.filePath("temp"));
    TPrintAndCutOptions options;
    options.CreatePrintData = true;
    options.CreateCutData = true;
    options.ExtractCutContourToCutData = true;

    // Does one complete job: clean the work folders, write blank base pages, place the copies,
    // produce the sheet. The cleaning is inside the timed work, so nothing prepared by one run is
    // left for the next.
    auto sheetRun = [&](int copies, int level, const QString &output) {
        QString error;
        if (!CleanOutputFolders(tools, &error) || !QDir().mkpath(PdfOutputWorkFolder(tools)))
            Die(error);
        // Rounds up to whole rows: 100 copies give 10 rows, 20 give 2, and 101 would give 11. With
        // 2 mm gaps and margins, 100 copies need a sheet of 10 * 102 + 2 = 1022 mm by 10 * 52 + 2
        // = 522 mm.
        const int rows = (copies + kColumns - 1) / kColumns;
        const double w = (kColumns * (kLabelW + 2) + 2) * kPointsPerMm;
        const double h = (rows * (kLabelH + 2) + 2) * kPointsPerMm;
        if (!test::WriteBytes(BasePrintSheetFile(tools), Blank(w, h))
            || !test::WriteBytes(BaseCutSheetFile(tools), Blank(w, h))
            || !test::WriteBytes(JobDrawingFile(tools), Blank(w, h)))
            Die("cannot write the base pages");
        // tools outlives the single run, so without this the pages of earlier runs would pile up
        // in OutPages.
        tools.ClearOutPages();
        for (int i = 0; i < copies; ++i) {
            auto page = std::make_unique<TOutPageData>();
            page->FileName = labels[i % 5];
            // Copies fill a row from the left, then the next row up. Copy 23 is in column 3, row
            // 2: Left = 2 + 3 * 102 = 308 mm, Bottom = 2 + 2 * 52 = 106 mm.
            page->Left = 2 + (i % kColumns) * (kLabelW + 2);
            page->Bottom = 2 + (i / kColumns) * (kLabelH + 2);
            page->Width = kLabelW;
            page->Height = kLabelH;
            page->Rotation = 1;
            tools.OutPages.push_back(std::move(page));
        }
        options.DrawOptimizingLevel = std::uint8_t(level);
        if (!ProducePrintAndCutFiles(tools, options, JobDrawingFile(tools), output, true, nullptr, &error))
            Die(error);
    };

    const QString out0 = dir.filePath("Sheet L0.pdf"), out1 = dir.filePath("Sheet L1.pdf");
    const double level0 = MedianSeconds(runs, [&] { sheetRun(100, 0, out0); });
    // Each run writes the same output path, so this is the size of the last run's file.
    const qint64 size0 = QFileInfo(out0).size();
    const double level1 = MedianSeconds(runs, [&] { sheetRun(100, 1, out1); });
    const qint64 size1 = QFileInfo(out1).size();
    const QString out20 = dir.filePath("Sheet L1 20.pdf");
    // Not timed: only the size matters, to show how the file grows from 20 to 100 copies of the
    // same five labels.
    sheetRun(20, 1, out20);
    const qint64 size20 = QFileInfo(out20).size();

    QStringList args{"--empty", "--pages"};
    // qpdf takes the input files after --pages up to a closing "--", then the output name. A file
    // listed without a page range contributes all its pages.
    for (int i = 0; i < 100; ++i)
        args << labels[i % 5];
    const QString merged = dir.filePath("qpdf merged.pdf");
    args << "--" << merged;
    const double peer = MedianSeconds(runs, [&] {
        QString error;
        if (!test::RunTool("qpdf", args, nullptr, &error))
            Die(error);
    });
    const qint64 peerSize = QFileInfo(merged).size();

    std::printf("print-and-cut sheet, 100 copies of 5 label PDFs (median of %d runs, preparing included)\n", runs);
    std::printf("  level 0                 %8.3f s  %9lld bytes\n", level0, static_cast<long long>(size0));
    std::printf("  level 1                 %8.3f s  %9lld bytes\n", level1, static_cast<long long>(size1));
    std::printf("  level 1, 20 copies                 %9lld bytes\n", static_cast<long long>(size20));
    std::printf("  baseline qpdf --empty --pages (100 pages)  %8.3f s  %9lld bytes\n", peer,
                static_cast<long long>(peerSize));
    std::printf("  level 0 / baseline %.2fx, level 1 / baseline %.2fx\n", level0 / peer, level1 / peer);
    return 0;
}
