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
// fresh folder.
// Not a test: build/bin/bench_series_print [--runs N] [--large-runs N] [--largest ROWS] [--only printer|pdf]
// [--one printer|pdf|printer-floor|pdf-floor ROWS [TIMES]] (--one: prints of one kind only,
// for a profiler)
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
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
#include "settings/program_option.h"
#include "support/bench_label_sheet.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

using namespace lx;

namespace {

constexpr std::int32_t SheetW = 21000, SheetH = 29700;
constexpr std::int32_t LabelW = 9000, LabelH = 5000, Gap = 500;
constexpr int Across = 2, Down = 5;
constexpr std::int32_t BorderX = (SheetW - Across * LabelW - (Across - 1) * Gap) / 2;
constexpr std::int32_t BorderY = (SheetH - Down * LabelH - (Down - 1) * Gap) / 2;

// Only the PDF printer: no print system is asked.
class PdfOnly : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QString::fromLatin1(PdfPrinterName)}; }
    QString DefaultPrinterName() const override { return QString::fromLatin1(PdfPrinterName); }
};

// Cells of one length at every size, so that the floor's fixed texts match.
QString Name(int r) { return QStringLiteral("Teilnehmer %1").arg(r, 6, 10, QLatin1Char('0')); }
QString Firm(int r) { return QStringLiteral("Firma %1").arg(r % 97, 2, 10, QLatin1Char('0')); }

void MakeList(int rows)
{
    TTextListGrid &g = TextList();
    g.SetSize(3, rows + 1);
    for (int r = 1; r <= rows; ++r) {
        g.SetCell(0, r, QString::number(r));
        g.SetCell(1, r, Name(r));
        g.SetCell(2, r, Firm(r));
    }
    TLSaveList() = g;
}

void MakeJob(bool bound, std::uint8_t mode, const QString &folder)
{
    ResetSheetComposer();
    SheetMatrix = TMatrixObj();
    CurrentJob = std::make_unique<TBMJob>();
    CurrentJob->AddObject(bench::LabelObject(ObjectKind::Plate, 0, 0, LabelW, LabelH));
    int column = 1;
    for (const auto &[top, size, fixed] : {std::tuple{500, 600, Name(123456)}, std::tuple{1500, 400, Firm(42)}}) {
        auto t = bench::LabelObject(ObjectKind::DataHeader, 600, top, LabelW - 600, top + size);
        t->FontType = FontKind::TrueType;
        t->Group = column;
        t->Size = size;
        t->FontName = QStringLiteral("DejaVu Sans");
        t->UseFillColor = 1;
        t->UseLineColor = 0;
        if (bound) {
            t->TextFlags.Include(0);
            t->Name = QString::number(column);
            t->AddLine(QStringLiteral("x"));
        } else {
            t->AddLine(fixed);
        }
        ++column;
        CurrentJob->AddObject(std::move(t));
    }
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.MaterialWidth = SheetW;
    l.MaterialLength = SheetH;
    l.BorderLeft = l.BorderRight = BorderX;
    l.BorderTop = l.BorderBottom = BorderY;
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
    double Wall = 0; // seconds
    double Cpu = 0;  // processor seconds of the calling thread (the composer's)
};

Timing Print(const QString &root, int rows, bool bound, std::uint8_t mode, int run)
{
    const QString folder = QDir(root).filePath(
        QStringLiteral("%1-%2-%3-%4").arg(bound ? "series" : "floor").arg(int(mode)).arg(rows).arg(run));
    MakeJob(bound, mode, folder);
    Timing t;
    const double cpu0 = bench::ThreadCpuMs();
    t.Wall = bench::WallSeconds([] {
        if (OutputJob(false) != OutputResult::Done)
            std::fprintf(stderr, "print: not done\n");
    });
    t.Cpu = (bench::ThreadCpuMs() - cpu0) / 1e3;
    QDir(folder).removeRecursively();
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 5, largeRuns = 3, largest = 100000;
    QByteArray only; // printer or pdf: that mode alone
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

    // --one printer|pdf[-floor] ROWS [TIMES]: prints of one kind only, for a profiler.
    for (int i = 1; i + 2 < argc; ++i)
        if (QByteArray(argv[i]) == "--one") {
            const int rows = std::max(1, std::atoi(argv[i + 2]));
            const QByteArray which(argv[i + 1]);
            const std::uint8_t mode = which.startsWith("pdf") ? OutputMode::Pdf : OutputMode::Printers;
            const bool bound = !which.endsWith("-floor");
            MakeList(rows);
            const int times = i + 3 < argc ? std::max(1, std::atoi(argv[i + 3])) : 1;
            for (int k = 0; k < times; ++k) {
                const Timing t = Print(program.root.path(), rows, bound, mode, k);
                std::printf("%.3f s, %.3f s processor time of the calling thread\n", t.Wall, t.Cpu);
            }
            return 0;
        }
    std::vector<int> sizes = {1000, 10000};
    if (largest > 10000)
        sizes.push_back(largest);
    std::printf("Series print from the text list: one label a row, two bound TrueType texts, %d x %d on A4,\n"
                "through the output command; floor: the same labels with two fixed texts of the same length.\n"
                "Median of %d runs, series and floor in turns; microseconds per label.\n",
                Across, Down, runs);
    if (sizes.back() > 10000)
        std::printf("At %d rows only %d runs (--large-runs), to keep the whole run short.\n", sizes.back(), largeRuns);
    struct Mode {
        const char *name;
        std::uint8_t mode;
    };
    for (const Mode m : {Mode{"PDF printer", OutputMode::Printers}, Mode{"PDF output", OutputMode::Pdf}}) {
        if (!only.isEmpty() && (only == "pdf") != (m.mode == OutputMode::Pdf))
            continue;
        std::printf("\n%s\n%-8s %5s | %10s %10s %6s | %10s %10s | %8s %8s %8s\n", m.name, "rows", "runs",
                    "series us", "floor us", "ratio", "series cpu", "floor cpu", "/ 1000", "cpu/1000", "floor");
        // Untimed: the first print of a mode loads fonts and the writer.
        MakeList(sizes.front());
        Print(program.root.path(), sizes.front(), true, m.mode, -1);
        Print(program.root.path(), sizes.front(), false, m.mode, -1);
        double series1000 = 0, cpu1000 = 0, floor1000 = 0;
        for (const int rows : sizes) {
            MakeList(rows);
            const int n = rows > 10000 ? largeRuns : runs;
            std::vector<double> series, floor, seriesCpu, floorCpu;
            const auto add = [&](bool bound, int run) {
                const Timing t = Print(program.root.path(), rows, bound, m.mode, run);
                (bound ? series : floor).push_back(t.Wall);
                (bound ? seriesCpu : floorCpu).push_back(t.Cpu);
            };
            for (int run = 0; run < n; ++run) {
                // Turn about which goes first, so that neither always finds the
                // disk cache as the other left it.
                add(run % 2 == 0, run);
                add(run % 2 != 0, run);
            }
            const double perLabel = 1e6 / rows;
            const double s = bench::Median(series) * perLabel, f = bench::Median(floor) * perLabel;
            const double sc = bench::Median(seriesCpu) * perLabel, fc = bench::Median(floorCpu) * perLabel;
            if (rows == sizes.front()) {
                series1000 = s;
                cpu1000 = sc;
                floor1000 = f;
            }
            std::printf("%-8d %5d | %10.1f %10.1f %6.2f | %10.1f %10.1f | %8.2f %8.2f %8.2f\n", rows, n, s, f,
                        f > 0 ? s / f : 0.0, sc, fc, series1000 > 0 ? s / series1000 : 0.0,
                        cpu1000 > 0 ? sc / cpu1000 : 0.0, floor1000 > 0 ? f / floor1000 : 0.0);
            std::fflush(stdout);
        }
    }
    std::printf("\n/ 1000: the series' cost per label over that at 1000 rows, in wall time and in processor\n"
                "time of the calling thread (the composer's; steadier on a busy machine); floor: the same for\n"
                "the floor's wall time. Goal: the series' at %d rows at most 1.20.\n",
                sizes.back());
    SetPrinterService(nullptr);
    OutputServices().Panel = nullptr;
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return 0;
}
