// A part list of 2,000 positions: importing it into a job, comparing a
// second version with the job's list and applying the differences, beside
// reading the same workbook alone (the floor every import stands on). Not a
// test: run build/bin/bench_part_list.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "model/bm_job.h"
#include "pdf/part_list_tools.h"
#include "platform/workbook_reader.h"
#include "support/xlsx_test_workbook.h"

using namespace lx;

namespace {

// Needs at least one run, as the middle element is read unchecked. Sorting and taking index runs /
// 2 gives the fourth smallest of 7 times, so a single slow run does not shift the result; an even
// count gives the upper of the two middle values.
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

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "bench_part_list: %s\n", what);
    std::exit(1);
}

// Positions 1..n; every seventh changed in the second version, every
// thirteenth missing from it.
QString Workbook(const QString &path, int n, bool second)
{
    // Nine rows, some of them left empty, stand before the list, so position 1 lands at index 9.
    std::vector<QStringList> rows(9);
    rows[1] = {"", "", "Liste Halle 3"};
    rows[3] = {"", "", "C:\\Etiketten"};
    rows[4] = {"", "", second ? "14.12.2026" : "01.12.2026"};
    rows[5] = {"", "", "ABC"};
    for (int i = 1; i <= n; ++i) {
        // Leaving out wins over changing: position 91 is divisible by both 7 and 13 and is simply
        // absent. Of 2,000 positions, 153 are missing and 264 have 3 instead of 2 in the third
        // cell.
        if (second && i % 13 == 0)
            continue;
        const bool changed = second && i % 7 == 0;
        rows.push_back({QString::number(i), "Alu", changed ? "3" : "2", QStringLiteral("Schild %1").arg(i), "A", "",
                        QStringLiteral("S-%1.pdf").arg(i)});
    }
    if (!test::WriteTestWorkbook(path, rows))
        Die("cannot write the workbook");
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 7;
    const int positions = 2000;
    QTemporaryDir dir;
    const QString first = Workbook(dir.filePath("ABC-01 Liste.xlsx"), positions, false);
    const QString second = Workbook(dir.filePath("ABC-02 Liste.xlsx"), positions, true);
    TPDFListTools tools;

    const double readOnly = MedianSeconds(runs, [&] {
        if (!ReadFirstWorkbookSheet(first))
            Die("cannot read the workbook");
    });
    // Each run imports into a new, empty job, so no run meets the rows of the one before. Creating
    // and destroying the job is part of the time.
    const double import = MedianSeconds(runs, [&] {
        TBMJob job;
        if (!tools.ImportPartListToJob(job, first))
            Die("import failed");
    });
    // Filled once outside the timing; its list is the fixed side of the comparisons below.
    TBMJob job;
    tools.ImportPartListToJob(job, first);
    TPartListData jobList, fileList;
    TPDFListTools::ReadJobPartList(job, jobList);
    const double compare = MedianSeconds(runs, [&] {
        if (!tools.ReadPartList(second, fileList))
            Die("cannot read the second version");
        tools.ComparePartLists(jobList, fileList);
    });
    // Uses the fileList left by the last run above, so it must stay behind that measurement.
    const double compareOnly = MedianSeconds(runs, [&] { tools.ComparePartLists(jobList, fileList); });
    // Applies the differences tools holds from the last comparison, so a comparison must come
    // first. Every run works on a new copy of the imported list, which keeps the runs alike; the
    // copying is timed too.
    const double apply = MedianSeconds(runs, [&] {
        TBMJob copy;
        copy.PDFPartList = job.PDFPartList;
        tools.ApplyComparison(copy);
    });

    std::printf("part list of %d positions, median of %d runs\n", positions, runs);
    std::printf("  reading the workbook alone (baseline)   %8.4f s\n", readOnly);
    std::printf("  import into a job                       %8.4f s\n", import);
    std::printf("  second version read and compared       %8.4f s (%d rows)\n", compare, tools.ResultCount);
    std::printf("  comparison alone                        %8.4f s\n", compareOnly);
    std::printf("  applying the comparison                 %8.4f s\n", apply);
    return 0;
}
