// A series print from the text list: one label a row, two TrueType texts
// bound to the list's columns, 2 x 5 labels on A4, through the output
// command, at 1,000, 10,000 and 100,000 rows; once to the PDF printer and
// once in PDF output mode (one file per sheet). Beside each, the floor: the
// same labels from the same list with two fixed texts of the same length in
// the bound texts' places (the same pages, glyphs and files, nothing looked
// up per label). Prints the median microseconds per label of each (wall
// time, and processor time of the calling thread, which does the composing),
// their ratio, and the per-label cost at each size over that at 1,000 (goal:
// at most 1.2 at 100,000). Series and floor run in turns, each print into a
// fresh folder. The processor time of the whole process (every writer
// thread) is kept too: PDF output's over the PDF printer's for the same
// labels at 10,000 rows (goal: at most 8), and the same at one label a page
// (2,000 rows, goal: at most 8) and at 2 x 4 on A4 (8,000 rows, goal: at
// most 4).
// A third series, to the PDF printer, numbers its labels: a global counter,
// copies 3 and a cell counter in every row read by a table-column field, at
// 4,000, 64,000 and 100,000 rows, beside the floor of three fixed texts
// (goal: the cost per row at 100,000 at most 1.2 times that at 4,000).
// Not a test: build/bin/bench_series_print [--runs N] [--large-runs N] [--largest ROWS]
// [--only printer|pdf|counters|ratio] [--sheet one|2x4] [--one printer|pdf|counters|printer-floor|pdf-floor|counters-floor ROWS [TIMES]]
// (--one: prints of one kind only, for a profiler)
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/output_dispatcher.h"
#include "output/output_services.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "output/variable_objects_painter.h"
#include "pdf/pdf_output.h"
#include "platform/printer_service.h"
#include "printers/print_run.h"
#include "render/truetype_text_painter.h"
#include "settings/global_counters.h"
#include "settings/program_option.h"
#include "support/bench_label_sheet.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

using namespace lx;

namespace {

constexpr std::int32_t LabelW = 9000, LabelH = 5000, Gap = 500;
constexpr int Across = 2, Down = 5;

// The sheet the labels are laid out on: A4 with 2 x 5 labels, unless the
// ratio series sets another.
struct SheetLayout {
    std::int32_t Width = 21000, Height = 29700;
    int Across = 2, Down = 5;
    std::int32_t BorderX() const { return (Width - Across * LabelW - (Across - 1) * Gap) / 2; }
    std::int32_t BorderY() const { return (Height - Down * LabelH - (Down - 1) * Gap) / 2; }
};
SheetLayout Sheet;

// Only the PDF printer: no print system is asked.
class PdfOnly : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QString::fromLatin1(PdfPrinterName)}; }
    QString DefaultPrinterName() const override { return QString::fromLatin1(PdfPrinterName); }
};

// Cells of one length at every size, so that the floor's fixed texts match.
QString Name(int r) { return QStringLiteral("Teilnehmer %1").arg(r, 6, 10, QLatin1Char('0')); }
QString Firm(int r) { return QStringLiteral("Firma %1").arg(r % 97, 2, 10, QLatin1Char('0')); }

// The counters series: a cell counter of six digits in column 2 of every row.
QString CellCounter(int r) { return QStringLiteral("@+CCT1,000000,%1,2#@").arg(r); }
constexpr int CounterCopies = 3;

void MakeList(int rows, bool cellCounters = false)
{
    TTextListGrid &g = TextList();
    g.SetSize(3, rows + 1);
    for (int r = 1; r <= rows; ++r) {
        g.SetCell(0, r, QString::number(r));
        g.SetCell(1, r, Name(r));
        g.SetCell(2, r, cellCounters ? CellCounter(r) : Firm(r));
    }
    TLSaveList() = g;
}

enum class Kind { Series, Floor, Counters, CountersFloor };

void MakeJob(Kind kind, std::uint8_t mode, const QString &folder)
{
    ResetSheetComposer();
    SheetMatrix = TMatrixObj();
    CurrentJob = std::make_unique<TBMJob>();
    CurrentJob->AddObject(bench::LabelObject(ObjectKind::Plate, 0, 0, LabelW, LabelH));
    const bool counters = kind == Kind::Counters || kind == Kind::CountersFloor;
    const bool fixed = kind == Kind::Floor || kind == Kind::CountersFloor;
    struct Text {
        int Top, Size;
        QString Fixed; // the floor's text
        QString Line;  // the series' line; empty: bound to the next column
    };
    std::vector<Text> texts = {{500, 600, Name(123456), {}}, {1500, 400, Firm(42), {}}};
    if (counters) {
        // The cell counter read by a table-column field, the global counter
        // beside it; the floor has six digits in the place of each.
        texts[1] = {1500, 400, QStringLiteral("000042"), QStringLiteral("@#TLC2#@")};
        texts.push_back({2300, 400, QStringLiteral("100042"), QStringLiteral("@#GLOBAL#@")});
    }
    int column = 1;
    for (const Text &text : texts) {
        auto t = bench::LabelObject(ObjectKind::DataHeader, 600, text.Top, LabelW - 600, text.Top + text.Size);
        t->FontType = FontKind::TrueType;
        t->Group = column;
        t->Size = text.Size;
        t->FontName = QStringLiteral("DejaVu Sans");
        t->UseFillColor = 1;
        t->UseLineColor = 0;
        if (fixed) {
            t->AddLine(text.Fixed);
        } else if (!text.Line.isEmpty()) {
            t->TextFlags.Include(0); // a variable text of its own line
            t->AddLine(text.Line);
        } else {
            t->TextFlags.Include(0);
            t->Name = QString::number(column);
            t->AddLine(QStringLiteral("x"));
        }
        ++column;
        CurrentJob->AddObject(std::move(t));
    }
    ProgramOptions->CopyCount = counters ? CounterCopies : 1;
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.MaterialWidth = Sheet.Width;
    l.MaterialLength = Sheet.Height;
    l.BorderLeft = l.BorderRight = Sheet.BorderX();
    l.BorderTop = l.BorderBottom = Sheet.BorderY();
    l.ColDistance = l.RowDistance = Gap;
    CurrentJob->OutputMode = mode;
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    CurrentJob->FileName = QDir(folder).filePath(QStringLiteral("Serie.qxf"));
    ProgramOptions->PdfOptions.OutputDir = folder;
    OutputState().PdfNumberingCheck = 0;
    OutputState().PdfOutputNumber = 1;
    OutputState().WrittenFiles.clear();
}

struct Timing {
    double Wall = 0;    // seconds
    double Cpu = 0;     // processor seconds of the calling thread (the composer's)
    double Process = 0; // processor seconds of the whole process (every writer thread)
};

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

Timing Print(const QString &root, int rows, Kind kind, std::uint8_t mode, int run)
{
    const QString folder =
        QDir(root).filePath(QStringLiteral("%1-%2-%3-%4").arg(int(kind)).arg(int(mode)).arg(rows).arg(run));
    MakeJob(kind, mode, folder);
    Timing t;
    const double cpu0 = bench::ThreadCpuMs(), process0 = ProcessCpuMs();
    t.Wall = bench::WallSeconds([] {
        if (OutputJob(false) != OutputResult::Done)
            std::fprintf(stderr, "print: not done\n");
    });
    t.Cpu = (bench::ThreadCpuMs() - cpu0) / 1e3;
    t.Process = (ProcessCpuMs() - process0) / 1e3;
    QDir(folder).removeRecursively();
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 5, largeRuns = 3, largest = 100000;
    QByteArray only; // printer, pdf or counters: that series alone
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--only")
            only = argv[++i];
        else if (a == "--runs")
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--large-runs")
            largeRuns = std::max(1, std::atoi(argv[++i]));
        else if (a == "--largest")
            largest = std::max(1000, std::atoi(argv[++i]));
        else if (a == "--sheet") {
            // For --one: one label a page ("one") or 2 x 4 on A4 ("2x4").
            const QByteArray sheet(argv[++i]);
            if (sheet == "one")
                Sheet = SheetLayout{LabelW, LabelH, 1, 1};
            else if (sheet == "2x4")
                Sheet = SheetLayout{21000, 29700, 2, 4};
        }
    }
    bench::LabelBenchProgram program;
    TProgramOption *const options = program.options.get();
    options->CreatePrintData = true;
    options->PdfOptions.OUTPUTFILENAME = QStringLiteral("labels.pdf");
    options->PdfOptions.CREATESUBFOLDER = true;
    options->DirTemp = program.Path(QStringLiteral("temp"));
    PdfOnly queues;
    SetPrinterService(&queues);
    InstallTrueTypeHooks();
    InstallVariableObjectHooks();
    VariableObjectServices.CopyCountOfText = [](const TBMObject &object) { return CopyCountOfText(object); };
    VariableObjectServices.TextForCopy = [](TBMObject &object, std::int32_t n) { return TextForCopy(object, n); };
    InstallPrinterOutput();
    InstallPdfOutput();
    OutputDeviceMask = 30;

    // The global counter of the counters series, in a folder of its own.
    const QString counterFolder = program.Path(QStringLiteral("counters"));
    QDir().mkpath(counterFolder);
    for (int i = 0; i < GlobalCounterCount; ++i) {
        options->GlobalCounters[std::size_t(i)].Name =
            i == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("Counter %1").arg(i);
        options->GlobalCounters[std::size_t(i)].Folder = counterFolder;
    }
    {
        TGlobalCounterValues counter = options->GlobalCounters[0];
        counter.StoredValue = 100000;
        WriteGlobalCounterFile(counter);
    }

    // --one printer|pdf|counters[-floor] ROWS [TIMES]: prints of one kind only, for a profiler.
    for (int i = 1; i + 2 < argc; ++i)
        if (QByteArray(argv[i]) == "--one") {
            const int rows = std::max(1, std::atoi(argv[i + 2]));
            const QByteArray which(argv[i + 1]);
            const std::uint8_t mode = which.startsWith("pdf") ? OutputMode::Pdf : OutputMode::Printers;
            const bool floor = which.endsWith("-floor");
            const bool counters = which.startsWith("counters");
            const Kind kind = counters ? (floor ? Kind::CountersFloor : Kind::Counters)
                                       : (floor ? Kind::Floor : Kind::Series);
            MakeList(rows, counters);
            const int times = i + 3 < argc ? std::max(1, std::atoi(argv[i + 3])) : 1;
            for (int k = 0; k < times; ++k) {
                const Timing t = Print(program.root.path(), rows, kind, mode, k);
                std::printf("%.3f s, %.3f s processor time of the calling thread, %.3f s of the process\n", t.Wall,
                            t.Cpu, t.Process);
            }
            return 0;
        }
    std::printf("Series print from the text list: one label a row, two bound TrueType texts, %d x %d on A4,\n"
                "through the output command; floor: the same labels with two fixed texts of the same length.\n"
                "Median of %d runs, series and floor in turns; microseconds per label (per row in the\n"
                "counters series, which prints %d copies of each row).\n",
                Across, Down, runs, CounterCopies);
    std::printf("At 64,000 rows and more only %d runs (--large-runs), to keep the whole run short.\n", largeRuns);
    struct Mode {
        const char *name;
        std::uint8_t mode;
        bool counters;
        std::vector<int> sizes;
    };
    std::vector<int> plainSizes = {1000, 10000};
    if (largest > 10000)
        plainSizes.push_back(largest);
    std::vector<int> counterSizes = {4000, std::min(64000, largest), largest};
    counterSizes.erase(std::unique(counterSizes.begin(), counterSizes.end()), counterSizes.end());
    // Process processor time per label at 10,000 rows, by mode, series and floor.
    double process10000[2][2] = {};
    // Per row at the smallest and largest size of the counters series: wall and calling thread, series and floor.
    double countersFirst[2][2] = {}, countersLast[2][2] = {};
    for (const Mode &m : {Mode{"PDF printer", OutputMode::Printers, false, plainSizes},
                          Mode{"PDF output", OutputMode::Pdf, false, plainSizes},
                          Mode{"PDF printer, global counter, copies 3, a cell counter in every row read by @#TLC2#@",
                               OutputMode::Printers, true, counterSizes}}) {
        if (!only.isEmpty() && only != (m.counters ? "counters" : m.mode == OutputMode::Pdf ? "pdf" : "printer"))
            continue;
        const Kind series = m.counters ? Kind::Counters : Kind::Series;
        const Kind floorKind = m.counters ? Kind::CountersFloor : Kind::Floor;
        const int first = m.sizes.front();
        std::printf("\n%s\n%-8s %5s | %10s %10s %6s | %10s %10s | %10s %10s | %8s %8s %8s\n", m.name, "rows", "runs",
                    "series us", "floor us", "ratio", "series cpu", "floor cpu", "series prc", "floor prc",
                    m.counters ? "/ 4000" : "/ 1000", m.counters ? "cpu/4000" : "cpu/1000", "floor");
        // Untimed: the first print of a mode loads fonts and the writer.
        MakeList(first, m.counters);
        Print(program.root.path(), first, series, m.mode, -1);
        Print(program.root.path(), first, floorKind, m.mode, -1);
        double seriesFirst = 0, cpuFirst = 0, floorFirst = 0;
        for (const int rows : m.sizes) {
            MakeList(rows, m.counters);
            const int n = rows > 10000 ? largeRuns : runs;
            std::vector<double> wall[2], cpu[2], process[2];
            const auto add = [&](bool isSeries, int run) {
                const Timing t = Print(program.root.path(), rows, isSeries ? series : floorKind, m.mode, run);
                wall[isSeries].push_back(t.Wall);
                cpu[isSeries].push_back(t.Cpu);
                process[isSeries].push_back(t.Process);
            };
            for (int run = 0; run < n; ++run) {
                // Turn about which goes first, so that neither always finds the
                // disk cache as the other left it.
                add(run % 2 == 0, run);
                add(run % 2 != 0, run);
            }
            const double perLabel = 1e6 / rows;
            const double s = bench::Median(wall[1]) * perLabel, f = bench::Median(wall[0]) * perLabel;
            const double sc = bench::Median(cpu[1]) * perLabel, fc = bench::Median(cpu[0]) * perLabel;
            const double sp = bench::Median(process[1]) * perLabel, fp = bench::Median(process[0]) * perLabel;
            if (rows == first) {
                seriesFirst = s;
                cpuFirst = sc;
                floorFirst = f;
            }
            if (m.counters) {
                double(&at)[2][2] = rows == first ? countersFirst : countersLast;
                at[0][0] = s;
                at[0][1] = f;
                at[1][0] = sc;
                at[1][1] = fc;
            } else if (rows == 10000) {
                process10000[m.mode == OutputMode::Pdf][0] = sp;
                process10000[m.mode == OutputMode::Pdf][1] = fp;
            }
            std::printf("%-8d %5d | %10.1f %10.1f %6.2f | %10.1f %10.1f | %10.1f %10.1f | %8.2f %8.2f %8.2f\n", rows,
                        n, s, f, f > 0 ? s / f : 0.0, sc, fc, sp, fp, seriesFirst > 0 ? s / seriesFirst : 0.0,
                        cpuFirst > 0 ? sc / cpuFirst : 0.0, floorFirst > 0 ? f / floorFirst : 0.0);
            std::fflush(stdout);
        }
    }
    // PDF output beside the PDF printer at one label a page and at 2 x 4:
    // the processor time of the whole process per label, the same labels
    // from the same list, in turns.
    struct RatioCase {
        const char *Name;
        SheetLayout Layout;
        int Rows;
        double Goal;
    };
    struct RatioFigure {
        const char *Name;
        double Pdf = 0, Printer = 0, Goal = 0;
    };
    std::vector<RatioFigure> ratios;
    if (only.isEmpty() || only == "ratio") {
        std::printf("\nPDF output (one file a sheet) beside the PDF printer, processor time of the process per label,\n"
                    "median of %d runs each, in turns\n%-22s %6s | %10s %10s | %10s %10s | %6s %6s\n",
                    runs, "sheet", "rows", "pdf prc", "printer", "pdf us", "printer", "ratio", "goal");
        for (const RatioCase &c : {RatioCase{"one label a page", SheetLayout{LabelW, LabelH, 1, 1}, 2000, 8.0},
                                   RatioCase{"2 x 4 on A4", SheetLayout{21000, 29700, 2, 4}, 8000, 4.0}}) {
            Sheet = c.Layout;
            MakeList(c.Rows);
            // Untimed: fonts and writers loaded for this sheet.
            Print(program.root.path(), c.Rows, Kind::Series, OutputMode::Pdf, -2);
            Print(program.root.path(), c.Rows, Kind::Series, OutputMode::Printers, -2);
            std::vector<double> process[2], wall[2];
            for (int run = 0; run < runs; ++run)
                for (const bool pdf : {run % 2 == 0, run % 2 != 0}) {
                    const Timing t = Print(program.root.path(), c.Rows, Kind::Series,
                                           pdf ? OutputMode::Pdf : OutputMode::Printers, 100 + run);
                    process[pdf].push_back(t.Process);
                    wall[pdf].push_back(t.Wall);
                }
            const double perLabel = 1e6 / c.Rows;
            RatioFigure f{c.Name, bench::Median(process[1]) * perLabel, bench::Median(process[0]) * perLabel, c.Goal};
            std::printf("%-22s %6d | %10.1f %10.1f | %10.1f %10.1f | %6.2f %6.1f\n", c.Name, c.Rows, f.Pdf, f.Printer,
                        bench::Median(wall[1]) * perLabel, bench::Median(wall[0]) * perLabel,
                        f.Printer > 0 ? f.Pdf / f.Printer : 0.0, c.Goal);
            std::fflush(stdout);
            ratios.push_back(f);
        }
        Sheet = SheetLayout();
    }
    std::printf("\n/ 1000 (/ 4000): the series' cost per label (per row) over that at the smallest size, in wall\n"
                "time and in processor time of the calling thread (the composer's; steadier on a busy machine);\n"
                "floor: the same for the floor's wall time. prc: processor time of the whole process.\n");
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    if (countersFirst[0][0] > 0 && countersLast[0][0] > 0)
        std::printf("\nCounters series, cost per row at %d rows over that at %d: %.2f wall, %.2f calling thread "
                    "(goal: at most 1.20); its floor: %.2f wall, %.2f calling thread\n",
                    counterSizes.back(), counterSizes.front(), ratio(countersLast[0][0], countersFirst[0][0]),
                    ratio(countersLast[1][0], countersFirst[1][0]), ratio(countersLast[0][1], countersFirst[0][1]),
                    ratio(countersLast[1][1], countersFirst[1][1]));
    if (process10000[0][0] > 0 && process10000[1][0] > 0)
        std::printf("PDF output's processor time per label over the PDF printer's, 10000 rows: %.2f "
                    "(%.0f us against %.0f; goal: at most 8); the floors': %.2f (%.0f us against %.0f)\n",
                    ratio(process10000[1][0], process10000[0][0]), process10000[1][0], process10000[0][0],
                    ratio(process10000[1][1], process10000[0][1]), process10000[1][1], process10000[0][1]);
    for (const RatioFigure &f : ratios)
        std::printf("PDF output's processor time per label over the PDF printer's, %s: %.2f (%.0f us against %.0f; "
                    "goal: at most %.0f)\n",
                    f.Name, f.Printer > 0 ? f.Pdf / f.Printer : 0.0, f.Pdf, f.Printer, f.Goal);
    SetPrinterService(nullptr);
    OutputServices().Panel = nullptr;
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return 0;
}
