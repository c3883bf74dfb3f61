// PDF output of the job users run most: 2 x 5 labels of 90 x 50 mm on A4,
// each with two TrueType texts from the text list and a Code 128 barcode
// with its readable text, written by the program's PDF output as numbered
// files (one file per sheet). Prints, for 1,000 and 10,000 labels (and
// 100,000 with --large), the median seconds of five runs, the bytes written
// and the peak memory of the run, beside a baseline from the same run: the
// same sheets drawn straight, one QPdfWriter file per sheet, the texts with
// QPainter::drawText and the barcodes encoded by libzint in process and
// drawn from its vectors. Goals: time and bytes within 1.5 times the
// baseline, peak under 100 MiB, 10,000 / 1,000 near 10.
// Not a test: build/bin/bench_pdf_output [--large] [--runs N] [--threads N] [--keep folder]
// [--memory labels] (--keep leaves the output of 1,000 labels in the folder,
// to look at; --memory measures the memory of a run of that many labels and
// of a tenth of them).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/output_dispatcher.h"
#include "output/output_services.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "output/variable_objects_painter.h"
#include "pdf/pdf_output.h"
#include "render/barcode_objects.h"
#include "render/truetype_text_painter.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "support/bench_label_sheet.h"
#include "support/zint_code128.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

using namespace lx;

namespace {

// A4 in model units (1/100 mm), the labels centred on it.
constexpr std::int32_t SheetW = 21000, SheetH = 29700;
constexpr std::int32_t LabelW = 9000, LabelH = 5000, Gap = 500;
constexpr int Across = 2, Down = 5, PerPage = Across * Down;
constexpr std::int32_t BorderX = (SheetW - Across * LabelW - (Across - 1) * Gap) / 2;
constexpr std::int32_t BorderY = (SheetH - Down * LabelH - (Down - 1) * Gap) / 2;
// The fields of a label: top, bottom and character height.
constexpr std::int32_t NameTop = 500, NameSize = 600, FirmTop = 1500, FirmSize = 400;
constexpr std::int32_t CodeTop = 2400, CodeBottom = 4600, CodeTextSize = 300, CodeLeft = 600;

int g_runs = 5;

// The peak resident memory since the last reset, MiB.
double PeakMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024.0;
    return -1;
}

// The resident memory now, MiB: all of it (VmRSS) or the heaps and stacks
// alone (RssAnon; the rest is the program's and its libraries' pages).
double ResidentMiB(const char *field = "VmRSS:")
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const qsizetype n = qsizetype(std::strlen(field));
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(n).trimmed().split(' ').first().toLong() / 1024.0;
    return -1;
}

// Peak memory from now on: the kernel resets VmHWM to the present size.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

qint64 BytesIn(const QString &folder, int *files)
{
    qint64 bytes = 0;
    *files = 0;
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        bytes += QFileInfo(it.next()).size();
        ++*files;
    }
    return bytes;
}

QString Name(int r) { return QStringLiteral("Teilnehmer %1").arg(r); }
QString Firm(int r) { return QStringLiteral("Firma %1").arg(r % 97); }
QString Code(int r) { return QStringLiteral("%1").arg(100000 + r); }

void MakeJob(int rows)
{
    CurrentJob = std::make_unique<TBMJob>();
    CurrentJob->AddObject(bench::LabelObject(ObjectKind::Plate, 0, 0, LabelW, LabelH));
    int group = 1;
    for (const auto &[line, top, bottom, size, font] :
         {std::tuple{"@#TLC1#@", NameTop, NameTop + NameSize, NameSize, FontKind::TrueType},
          std::tuple{"@#TLC2#@", FirmTop, FirmTop + FirmSize, FirmSize, FontKind::TrueType},
          std::tuple{"@#TLC3#@", CodeTop, CodeBottom, CodeTextSize, FontKind::Barcode}}) {
        auto t = bench::LabelObject(ObjectKind::DataHeader, CodeLeft, top, LabelW - CodeLeft, bottom);
        t->FontType = font;
        t->TextFlags.Include(0);
        t->Group = group++;
        t->Size = size;
        t->FontName = QStringLiteral("DejaVu Sans");
        t->IdealWidth = 1.0; // the face's own widths and spacing
        t->CharSpacing = 1.0;
        // The job's own colours: filled black, no outline (the shipped
        // colour seed outlines texts, which then stay paths).
        t->UseFillColor = 1;
        t->UseLineColor = 0;
        t->FillColor = t->FillColorCopy = 0x000000;
        t->LineColor = t->LineColorCopy = 0x000000;
        t->AddLine(QString::fromLatin1(line));
        if (font == FontKind::Barcode) {
            // Code 128 with its text below, filling the width.
            t->TextFlags.Bits |= 0x02 | 0x04 | 0x08 | 0x20;
            t->Symbology = 11;
            t->ModuleSize = 30;
            t->ShowBarcodeText = 1;
            BarcodeTextHeight(*t) = CodeTextSize;
            t->BarColor = 0x000000;
            t->BarBackColor = 0xFFFFFF;
            t->BarcodeFontName = QStringLiteral("DejaVu Sans");
        }
        CurrentJob->AddObject(std::move(t));
    }
    TTextListGrid &g = TextList();
    g.SetSize(4, rows + 1);
    for (int r = 1; r <= rows; ++r) {
        g.SetCell(0, r, QString::number(r));
        g.SetCell(1, r, Name(r));
        g.SetCell(2, r, Firm(r));
        g.SetCell(3, r, Code(r));
    }
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.MaterialWidth = SheetW;
    l.MaterialLength = SheetH;
    l.BorderLeft = l.BorderRight = BorderX;
    l.BorderTop = l.BorderBottom = BorderY;
    l.ColDistance = l.RowDistance = Gap;
    CurrentJob->OutputMode = OutputMode::Pdf;
}

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Figures {
    double Seconds = 0;
    double MainCpu = 0; // processor time of the calling thread
    double AllCpu = 0;  // processor time of the whole process
    qint64 Bytes = 0;
    double PeakMiB = 0;
    int Files = 0;
};

// The program's PDF output of `labels` labels into a fresh folder.
Figures Output(const QString &root, int labels, int run)
{
    MakeJob(labels);
    const QString folder = QDir(root).filePath(QStringLiteral("out-%1-%2").arg(labels).arg(run));
    ProgramOptions->PdfOptions.OutputDir = folder;
    OutputState().PdfNumberingCheck = 0;
    OutputState().PdfOutputNumber = 1;
    ResetPeak();
    const double main0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), all0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    const OutputResult r = OutputJob(false);
    Figures f;
    f.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.MainCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0;
    f.AllCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - all0;
    f.PeakMiB = PeakMiB();
    f.Bytes = BytesIn(folder, &f.Files);
    if (r != OutputResult::Done || f.Files != (labels + PerPage - 1) / PerPage)
        std::fprintf(stderr, "output of %d labels: result %d, %d files\n", labels, int(r), f.Files);
    QDir(folder).removeRecursively();
    return f;
}

// The same sheets drawn straight: one QPdfWriter file per sheet, the texts
// drawn as text, the barcodes from libzint.
Figures Baseline(const QString &root, int labels, int run)
{
    const QString folder = QDir(root).filePath(QStringLiteral("base-%1-%2").arg(labels).arg(run));
    QDir().mkpath(folder);
    ResetPeak();
    const double main0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), all0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    const QSize points(int(std::nearbyint(SheetW * 72.0 / 2540)), int(std::nearbyint(SheetH * 72.0 / 2540)));
    // Pixel sizes whose capitals are about the field's character height.
    auto fontOf = [](std::int32_t size) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(int(size * 1.37));
        return f;
    };
    const QFont name = fontOf(NameSize), firm = fontOf(FirmSize), code = fontOf(CodeTextSize);
    for (int first = 1, page = 1; first <= labels; first += PerPage, ++page) {
        QPdfWriter w(QDir(folder).filePath(QStringLiteral("plain - %1.pdf").arg(page, 3, 10, QLatin1Char('0'))));
        w.setResolution(2540);
        w.setPageLayout(QPageLayout(QPageSize(points, QString(), QPageSize::ExactMatch), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&w);
        const int last = std::min(labels, first + PerPage - 1);
        for (int i = first; i <= last; ++i) {
            const int k = i - first, col = k % Across, row = k / Across;
            const int x = BorderX + (LabelW + Gap) * col, y = BorderY + (LabelH + Gap) * row;
            p.setPen(Qt::black);
            p.setFont(name);
            p.drawText(QPoint(x + CodeLeft, y + NameTop + NameSize), Name(i));
            p.setFont(firm);
            p.drawText(QPoint(x + CodeLeft, y + FirmTop + FirmSize), Firm(i));
            test::DrawZintCode128(p, Code(i), QRectF(x + CodeLeft, y + CodeTop, LabelW - 2 * CodeLeft, CodeBottom - CodeTop),
                                  CodeTextSize, code);
        }
    }
    Figures f;
    f.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.MainCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0;
    f.AllCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - all0;
    f.PeakMiB = PeakMiB();
    f.Bytes = BytesIn(folder, &f.Files);
    QDir(folder).removeRecursively();
    return f;
}

// Medians of each figure over the runs. Each round runs the output and then
// the baseline, so that a machine slowing down or speeding up for a while
// meets both alike; time x is also given as the median of the rounds' ratios.
Figures MedianOf(const std::vector<Figures> &all)
{
    auto median = [&](auto field) {
        std::vector<double> v;
        for (const Figures &f : all)
            v.push_back(double(f.*field));
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    Figures m;
    m.Seconds = median(&Figures::Seconds);
    m.MainCpu = median(&Figures::MainCpu);
    m.AllCpu = median(&Figures::AllCpu);
    m.Bytes = qint64(median(&Figures::Bytes));
    m.PeakMiB = median(&Figures::PeakMiB);
    m.Files = all.front().Files;
    return m;
}

// Memory of a long run whose labels need no memory of their own: 100 rows
// of the text list, each printed labels / 100 times. Prints the resident
// memory before the run and its peak, for labels and for a tenth of them.
int MemoryRuns(const QString &root, int labels)
{
    std::printf("PDF output memory: 100 text-list rows, each printed as often as needed (copies)\n");
    std::printf("%-9s %6s | %10s %9s %9s %9s %10s\n", "labels", "files", "before MiB", "anon MiB", "peak MiB", "seconds", "anon after");
    double peaks[2] = {0, 0};
    const int counts[2] = {labels / 10, labels};
    for (int k = 0; k < 2; ++k) {
        MakeJob(100);
        ProgramOptions->CopyCount = std::max(1, counts[k] / 100);
        const QString folder = QDir(root).filePath(QStringLiteral("memory-%1").arg(k));
        ProgramOptions->PdfOptions.OutputDir = folder;
        OutputState().PdfNumberingCheck = 0;
        OutputState().PdfOutputNumber = 1;
        const double before = ResidentMiB(), anonBefore = ResidentMiB("RssAnon:");
        const std::size_t inUse = mallinfo2().uordblks;
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        const OutputResult r = OutputJob(false);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peaks[k] = PeakMiB();
        int files = 0;
        BytesIn(folder, &files);
        std::printf("%-9d %6d | %10.1f %9.1f %9.1f %9.1f %10.1f%s  kept after the run: %.1f KiB\n", counts[k], files, before,
                    anonBefore, peaks[k], seconds, ResidentMiB("RssAnon:"), r == OutputResult::Done ? "" : " (not done)",
                    (double(mallinfo2().uordblks) - double(inUse)) / 1024);
        std::fflush(stdout);
        QDir(folder).removeRecursively();
        ProgramOptions->CopyCount = 1;
    }
    std::printf("growth: %.3f KiB per label\n", (peaks[1] - peaks[0]) * 1024 / (counts[1] - counts[0]));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::LabelBenchProgram program;
    QTemporaryDir &root = program.root;
    TProgramOption *const options = program.options.get();
    options->CreatePrintData = true;
    options->PdfOptions.OUTPUTFILENAME = QStringLiteral("labels.pdf");
    options->PdfOptions.CREATESUBFOLDER = true;
    options->DirTemp = root.filePath(QStringLiteral("temp"));
    InstallTrueTypeHooks();
    InstallBarcodeHooks();
    // Variable texts and barcode texts from the composer's copies, as the program sets them up.
    InstallVariableObjectHooks();
    VariableObjectServices.CopyCountOfText = [](const TBMObject &object) { return CopyCountOfText(object); };
    VariableObjectServices.TextForCopy = [](TBMObject &object, std::int32_t n) { return TextForCopy(object, n); };
    InstallPdfOutput();

    std::vector<int> sizes = {1000, 10000};
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--threads")
            SetPdfWriterThreads(std::atoi(argv[i + 1]));
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--keep" && i + 1 < argc) {
            MakeJob(1000);
            ProgramOptions->PdfOptions.OutputDir = QString::fromLocal8Bit(argv[i + 1]);
            OutputState().PdfNumberingCheck = 0;
            return OutputJob(false) == OutputResult::Done ? 0 : 1;
        }
        if (a == "--memory" && i + 1 < argc)
            return MemoryRuns(root.path(), std::max(1000, std::atoi(argv[i + 1])));
        if (a == "--large")
            sizes.push_back(100000);
        if (a == "--runs" && i + 1 < argc)
            g_runs = std::max(1, std::atoi(argv[++i]));
    }
    std::printf("PDF output: %d x %d labels on A4 (two texts, a Code 128), one file per sheet, median of %d runs,\n"
                "%d writer thread(s) (--threads N; the machine offers %d);\n"
                "baseline: the same sheets straight on QPdfWriter with libzint, one thread, run after each output run;\n"
                "rounds: median of the rounds' time ratios; cpu: processor seconds of the calling thread and of the\n"
                "whole process (on an idle machine the wall time nears the larger of the first and the second / cores)\n",
                Across, Down, g_runs, PdfWriterThreads(), QThread::idealThreadCount());
    std::printf("%-8s %6s | %9s %9s %8s | %9s %9s %8s | %6s %6s | %6s\n", "labels", "files", "output s", "MB",
                "peak MiB", "base s", "base MB", "peak MiB", "time x", "bytes x", "rounds");
    std::vector<Figures> out, base;
    for (const int n : sizes) {
        std::vector<Figures> outRuns, baseRuns;
        std::vector<double> ratios;
        for (int run = 0; run < g_runs; ++run) {
            outRuns.push_back(Output(root.path(), n, run));
            baseRuns.push_back(Baseline(root.path(), n, run));
            ratios.push_back(outRuns.back().Seconds / baseRuns.back().Seconds);
        }
        std::sort(ratios.begin(), ratios.end());
        out.push_back(MedianOf(outRuns));
        base.push_back(MedianOf(baseRuns));
        const Figures &o = out.back(), &b = base.back();
        std::printf("%-8d %6d | %9.3f %9.2f %8.1f | %9.3f %9.2f %8.1f | %6.2f %6.2f | %6.2f\n", n, o.Files,
                    o.Seconds, o.Bytes / 1e6, o.PeakMiB, b.Seconds, b.Bytes / 1e6, b.PeakMiB, o.Seconds / b.Seconds,
                    double(o.Bytes) / b.Bytes, ratios[ratios.size() / 2]);
        std::printf("         cpu s: output calling thread %.3f, whole process %.3f; baseline %.3f\n", o.MainCpu,
                    o.AllCpu, b.AllCpu);
        std::fflush(stdout);
    }
    for (std::size_t k = 1; k < sizes.size(); ++k)
        std::printf("ratio %d / %d: output %.2f, baseline %.2f (linear: %.0f)\n", sizes[k], sizes[0],
                    out[k].Seconds / out[0].Seconds, base[k].Seconds / base[0].Seconds, double(sizes[k]) / sizes[0]);
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return 0;
}
