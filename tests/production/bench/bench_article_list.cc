// The article-number list over 10,000 job files in 100 folders: the median
// of several whole runs (folder search, header and plate of every job, the
// lists written) beside the median of reading the same jobs' headers and
// plates alone, the floor of the run, in the same process.
// Not a test: run build/bin/bench_article_list [runs].
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "production/article_no_list.h"
#include "support/bench_clock.h"

using namespace lx;

namespace {

// Goes through a real save: the job is written to path with SaveToFile and the bytes are read
// back. main turns ten such results into templates and copies them, so the job format is written
// ten times instead of 10,000. A failed save ends the process, since there is nothing to measure
// without templates.
QByteArray JobBytes(const QString &path, int width, int height)
{
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = width;
    plate->Height = height;
    job.AddObject(std::move(plate));
    for (int i = 0; i < 40; ++i) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Polyline;
        for (int p = 0; p < 20; ++p)
            o->Points.push_back({i + p * 10, i - p * 10, std::uint8_t(p % 2)});
        job.AddObject(std::move(o));
    }
    job.JobInfo = QStringList{"Kunde", "01.01.2027", "Auftrag", "Schild", "5", "6", "7", "8"};
    job.FileName = path;
    QString error;
    if (!SaveToFile(job, QString(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir root;
    const QString jobs = root.filePath("Jobs");
    const QString out = root.filePath("Auftragnummer-Tool");
    std::vector<QByteArray> templates;
    // The templates lie in the root folder beside Jobs, not below it, so the search of Jobs does
    // not count them. Widths run from 10000 to 19000 and heights from 5000 to 5450, which gives
    // ten different plates.
    for (int t = 0; t < 10; ++t)
        templates.push_back(JobBytes(root.filePath(QStringLiteral("t%1.qxf").arg(t)), 10000 + t * 1000, 5000 + t * 50));
    QStringList files;
    for (int folder = 0; folder < 100; ++folder) {
        // Folder 37 becomes Jobs/K3/37, so the search has two levels to walk.
        const QString dir = QStringLiteral("%1/K%2/%3").arg(jobs).arg(folder / 10).arg(folder);
        QDir().mkpath(dir);
        for (int i = 0; i < 100; ++i) {
            const QString path = QStringLiteral("%1/job%2.qxf").arg(dir).arg(i);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            // Folder 37, job 5 takes template 42 % 10 = 2; a folder holds each template ten times.
            f.write(templates[std::size_t((folder + i) % 10)]);
            files << path;
        }
    }
    std::printf("%lld job files in 100 folders, %lld bytes each\n", qlonglong(files.size()),
                qlonglong(templates[0].size()));

    std::vector<double> list, headers;
    for (int r = 0; r < runs + 1; ++r) {
        QElapsedTimer t;
        t.start();
        TBMJob job;
        // Counts the successful reads; the check after the list run uses it, so a floor taken from
        // failed reads is not reported.
        int read = 0;
        for (const QString &file : std::as_const(files))
            read += ReadHeaderAndPlate(file, job) ? 1 : 0;
        const double h = double(t.nsecsElapsed()) / 1e9;

        TArticleNoList l;
        l.SearchPath = jobs;
        l.ExportPath = out;
        l.DeleteExisting = true;
        l.Trash = [](const QString &path) { return QFile::remove(path); };
        // The clock restarts after the list object is set up, so only Run is timed.
        t.restart();
        QString error;
        // A run counts only if both ways read all the files; otherwise the two times would cover
        // different work.
        if (!l.Run(&error) || l.JobsRead() != files.size() || read != files.size()) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(error));
            return 1;
        }
        const double a = double(t.nsecsElapsed()) / 1e9;
        if (r == 0)
            continue; // the first round fills the file cache
        headers.push_back(h);
        list.push_back(a);
    }
    // The ratio divides the two medians; it is not the median of the ratios of single rounds.
    std::printf("article-number list: %.3f s   headers and plates alone: %.3f s   ratio %.2f  (median of %d)\n",
                bench::Median(list), bench::Median(headers), bench::Median(list) / bench::Median(headers), runs);
    return 0;
}
