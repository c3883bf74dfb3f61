// Expands a series line for every row of 1,000, 10,000 and 100,000-row text
// lists and reads every cell of an "@#AT" run column. Prints the median
// time of several runs beside a baseline measured in the same run (building
// the same output text by plain concatenation) and the peak memory. Not a
// test: run build/bin/texts_benchmark.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "render/paint_flags.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

using namespace lx;

namespace {

const QString kLine = QStringLiteral(
    "@#TLC1#@@#TEXT0_, #@@#TLC2#@@#TEXT0_ Nr. #@@#CNT0_0001_0_1#@@#TEXT0_ / #@@#FCNT6_0_1_0_1#@"
    "@#TEXT0_ #@@#DATE0_1#@@#TEXT0_.#@@#DATE1_1#@@#TEXT0_ #@@#TIME2_1#@@#TEXT0_:#@@#TIME1_1#@"
    "@#TEXT0_ #@@#AN" "AA#@");

// Makes rows + 1 grid rows, as row 0 holds the headers and the data starts at row 1.
void FillList(int rows)
{
    TTextListGrid &g = TextList();
    g.SetSize(4, rows + 1);
    g.SetCell(1, 0, DefaultColumnHeader(1));
    g.SetCell(2, 0, DefaultColumnHeader(2));
    g.SetCell(3, 0, DefaultColumnHeader(3));
    for (int r = 1; r <= rows; ++r) {
        g.SetCell(0, r, QString::number(r));
        g.SetCell(1, r, QStringLiteral("Name %1").arg(r));
        g.SetCell(2, r, QStringLiteral("Ort %1").arg(r % 97));
        // Only row 1 holds a counter; the rows below name it through "@#AT1", which makes column 3
        // the run that the third timing reads.
        g.SetCell(3, r, r == 1 ? QStringLiteral("@#CNT0_00001_0_1#@") : QStringLiteral("@#AT1#@"));
    }
    TLSaveList() = g;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // The middle element is the true median only for an odd number of runs, as with the 3 and 7
    // used here: 7 runs give index 3. An empty vector is not allowed.
    return v[v.size() / 2];
}

long PeakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives this in KiB. It is a high-water mark that never falls, so the sizes have to run
    // from small to large for each row to show its own peak.
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    // With this off, expansion hands the text back unchanged and there would be nothing to time.
    PaintFlags.VariableFieldsEnabled = true;

    std::printf("%8s %12s %12s %12s %12s %10s\n", "rows", "expand ms", "baseline ms", "run cells ms", "per row us",
                "peak MiB");
    double previous = 0;
    for (int rows : {1000, 10000, 100000}) {
        FillList(rows);
        const int runs = rows >= 100000 ? 3 : 7;
        std::vector<double> expand, baseline, cells;
        // Adds up the sizes of all results, so that the timed work has a use and cannot be
        // dropped.
        qsizetype sink = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            for (int r = 1; r <= rows; ++r) {
                // A new copy per row, since expansion takes the source by reference and may
                // rewrite it.
                QString source = kLine;
                QString dest;
                ExpandVariableFields(source, dest, r);
                sink += dest.size();
            }
            expand.push_back(t.nsecsElapsed() / 1e6);

            // The same output bytes, put together without any field work.
            t.restart();
            for (int r = 1; r <= rows; ++r) {
                QString dest = TextList().Cell(1, r) + QStringLiteral(", ") + TextList().Cell(2, r) +
                               QStringLiteral(" Nr. ") + QString::number(r) + QStringLiteral(" / ") +
                               QString::number(r) + QStringLiteral(" 05.02 10:00 AA");
                sink += dest.size();
            }
            baseline.push_back(t.nsecsElapsed() / 1e6);

            t.restart();
            for (int r = 1; r <= rows; ++r)
                sink += GetTextListCellText(3, r).size();
            cells.push_back(t.nsecsElapsed() / 1e6);
        }
        // In milliseconds for all rows; 50 ms over 10000 rows would print as 5 us per row.
        const double e = Median(expand);
        std::printf("%8d %12.1f %12.1f %12.1f %12.2f %10.1f\n", rows, e, Median(baseline), Median(cells),
                    e * 1000.0 / rows, PeakKiB() / 1024.0);
        // Left out for the first size, which has nothing to compare with. A factor near 10 means
        // the time grows in step with the rows.
        if (previous > 0)
            std::printf("%8s ten times the rows: %.1f times the time\n", "", e / previous);
        previous = e;
        if (sink == 0)
            std::printf("(nothing expanded)\n");
    }
    return 0;
}
