// Merging, splitting and page fitting with the PDF layer, each beside its
// baseline: the qpdf command line for merge and split, the same page fitting
// without the page-size cache. Not a test: run build/bin/bench_pdf_library.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page_cache.h"
#include "pdf/pdf_tools.h"
#include "pdf_fixtures.h"

using namespace lx;

namespace {

// Takes the middle of the sorted times, the third smallest of 5, so one disturbed run has no
// effect. At least one run is required.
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

// Waits up to ten minutes. A program that can't be started, runs too long or returns a non-zero
// code ends the whole benchmark, so no baseline is printed from a failed run. Starting the process
// counts towards the measured time.
void Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A folder already given in the environment wins; the path built into the program is used only
    // when the variable is unset or empty.
    if (qEnvironmentVariableIsEmpty("LUDEX_TEST_DATA"))
        qputenv("LUDEX_TEST_DATA", LUDEX_TEST_DATA_DIR);
    QCoreApplication app(argc, argv);
    test::PdfFixtures &fixtures = test::PdfFixtures::Get();
    if (!fixtures.Ok()) {
        std::fprintf(stderr, "fixtures: %s\n", qPrintable(fixtures.Error()));
        return 1;
    }
    QTemporaryDir dir;
    const int runs = 5;

    // 200 one-page files (copies of the fixtures, every one a file of its own).
    QStringList singles;
    const char *names[] = {"a4", "label_100x50", "rotated", "cropped"};
    // Four fixtures in turn, so each is copied 50 times under different names. QFile::copy does
    // not overwrite, which is no concern in a fresh folder.
    for (int i = 0; i < 200; ++i) {
        const QString f = dir.filePath(QString("single%1.pdf").arg(i));
        QFile::copy(fixtures.Path(names[i % 4]), f);
        singles << f;
    }
    const double mergeOurs = MedianSeconds(runs, [&] {
        QString error;
        if (!PdfDocument::MergeFiles(singles, dir.filePath("merged.pdf"), &error))
            std::fprintf(stderr, "merge: %s\n", qPrintable(error));
    });
    const double mergeQpdf = MedianSeconds(runs, [&] {
        // The lone -- ends the list of input files; what follows it is the output. The baseline
        // has its own output name, so the two merges don't overwrite each other.
        Run("qpdf", QStringList{"--empty", "--pages"} + singles + QStringList{"--", dir.filePath("merged_cli.pdf")});
    });
    std::printf("merge 200 one-page files: %.3f s   qpdf --empty --pages: %.3f s   ratio %.2f (goal <= 1.5)\n",
                mergeOurs, mergeQpdf, mergeOurs / mergeQpdf);

    // A 500-page file, split into one file per page.
    QStringList five;
    // Runs through the 200 files twice and then takes the first 100 again; with one page each,
    // that makes 500 pages.
    for (int i = 0; i < 500; ++i)
        five << singles[i % 200];
    const QString big = dir.filePath("big.pdf");
    PdfDocument::MergeFiles(five, big);
    // Both folders are made before timing starts, and are separate so that the page files of the
    // two tools don't mix.
    QDir().mkpath(dir.filePath("ours"));
    QDir().mkpath(dir.filePath("cli"));
    const double splitOurs = MedianSeconds(runs, [&] {
        // Opening the file is inside the timing because the command line has to open it on each
        // run as well.
        std::unique_ptr<PdfDocument> doc = PdfDocument::Open(big);
        QStringList paths;
        // Pages count from 1, so the path of page p sits at index p - 1 in the list.
        for (int p = 1; p <= doc->PageCount(); ++p)
            paths << dir.filePath(QString("ours/page-%1.pdf").arg(p));
        if (!doc->SplitPages(paths))
            std::fprintf(stderr, "split failed: %s\n", qPrintable(doc->LastError()));
    });
    const double splitQpdf = MedianSeconds(runs, [&] {
        // qpdf replaces %d in the output name with the page number.
        Run("qpdf", {"--split-pages", big, dir.filePath("cli/page-%d.pdf")});
    });
    std::printf("split a 500-page file:    %.3f s   qpdf --split-pages:  %.3f s   ratio %.2f (goal <= 1.5)\n",
                splitOurs, splitQpdf, splitOurs / splitQpdf);

    // ApplyPDFPageSize on 50 objects of 5 files, 100 repaints.
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    CurrentJob->AddObject(std::move(plate));
    TPDFTools tools;
    std::vector<TBMObject *> objects;
    for (int i = 0; i < 50; ++i) {
        TBMObject *o = tools.NewPDFObject("p");
        tools.SetPDFObjectRect(0, 0, 10000, 10000);
        // Ten objects share each of the five files, so a cache can save work even within one
        // repaint.
        o->PDFData.FileName = singles[i % 5];
        objects.push_back(o);
    }
    // One run makes 100 x 50 = 5,000 calls. The scope object lives for one pass of the loop, so
    // the next repaint begins with a new one.
    const double cached = MedianSeconds(runs, [&] {
        for (int repaint = 0; repaint < 100; ++repaint) {
            // As the painter does: one scope per repaint.
            PdfPageCache::RepaintScope scope;
            for (TBMObject *o : objects) {
                tools.CurrentPDFObject = o;
                tools.ApplyPDFPageSize();
            }
        }
    });
    // The same without a repaint scope: the file is looked at on every call.
    const double perCall = MedianSeconds(runs, [&] {
        for (int repaint = 0; repaint < 100; ++repaint)
            for (TBMObject *o : objects) {
                // ApplyPDFPageSize takes no argument and works on CurrentPDFObject, so the object
                // has to be set before each call.
                tools.CurrentPDFObject = o;
                tools.ApplyPDFPageSize();
            }
    });
    // The cache is cleared for each object, not once per repaint, so ten objects showing the same
    // file cause ten reads in every repaint.
    const double uncached = MedianSeconds(runs, [&] {
        for (int repaint = 0; repaint < 100; ++repaint)
            for (TBMObject *o : objects) {
                // Every repaint opens and reads the document again.
                PdfPageCache::Instance().Clear();
                tools.CurrentPDFObject = o;
                tools.ApplyPDFPageSize();
            }
    });
    std::printf("ApplyPDFPageSize 50 objects x 100 repaints: cached %.4f s   uncached %.3f s   speed-up %.0fx (goal >= 100)\n",
                cached, uncached, uncached / cached);
    std::printf("  (cached, file looked at on every call instead of once per repaint: %.4f s, %.0fx)\n", perCall,
                uncached / perCall);
    // CurrentJob is a global, so it is emptied here to destroy the job while the application
    // object still exists.
    CurrentJob.reset();
    return 0;
}
