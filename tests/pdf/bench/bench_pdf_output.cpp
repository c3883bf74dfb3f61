// PDF output of a sheet of badges: a 2 x 5 sheet of 85 x 54 mm badges, each
// with a filled frame, two variable TrueType texts from the text list and a
// variable barcode, written as numbered PDF files (one file per sheet) by the
// program's PDF output. Runs 1,000 and 10,000 labels and prints the median
// seconds of three runs, the peak memory and the 10,000 / 1,000 ratio,
// beside a baseline measured in the same run: the same number of one-page
// PDF files written straight with QPdfWriter and QPainter (the same frames
// and texts, no composer, no barcode). A linear output keeps the ratio near 10.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

using namespace lx;

namespace {

constexpr std::int32_t BadgeW = 8500, BadgeH = 5400, Gap = 500, Border = 1000;
constexpr int Across = 2, Down = 5, PerPage = Across * Down;
constexpr int Runs = 3;

long PeakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

std::unique_ptr<TBMObject> Object(std::uint8_t kind, std::int32_t xl, std::int32_t yl, std::int32_t xr, std::int32_t yr)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = kind;
    o->XL = xl;
    o->YL = yl;
    o->XR = xr;
    o->YR = yr;
    o->Width = xr - xl;
    o->Height = yr - yl;
    o->EngraveMode = 1;
    return o;
}

void MakeJob(int rows)
{
    CurrentJob = std::make_unique<TBMJob>();
    CurrentJob->AddObject(Object(ObjectKind::Plate, 0, 0, BadgeW, BadgeH));
    auto frame = Object(ObjectKind::Rectangle, 200, 200, BadgeW - 200, BadgeH - 200);
    frame->UseFillColor = 1;
    frame->FillColor = 0xE0C0A0;
    CurrentJob->AddObject(std::move(frame));
    int group = 1;
    for (const auto &[line, y, font] : {std::tuple{"@#TLC1#@", 800, FontKind::TrueType},
                                         std::tuple{"@#TLC2#@", 2000, FontKind::TrueType},
                                         std::tuple{"@#TLC3#@", 3400, FontKind::Barcode}}) {
        auto t = Object(ObjectKind::DataHeader, 600, y, BadgeW - 600, y + 1000);
        t->FontType = font;
        t->TextFlags.Include(0);
        t->Group = group++;
        t->Size = 700;
        t->FontName = QStringLiteral("DejaVu Sans");
        t->IdealWidth = 1.0; // the face's own widths and spacing
        t->CharSpacing = 1.0;
        t->AddLine(QString::fromLatin1(line));
        if (font == FontKind::Barcode) {
            // Code 128 with its text below, filling the width.
            t->TextFlags.Bits |= 0x02 | 0x04 | 0x08 | 0x20;
            t->Symbology = 11;
            t->ModuleSize = 30;
            t->ShowBarcodeText = 1;
            BarcodeTextHeight(*t) = 300;
            t->UseFillColor = 1;
            t->BarColor = 0x000000;
            t->BarBackColor = 0xFFFFFF;
            t->BarcodeFontName = QStringLiteral("DejaVu Sans");
            t->YR = y + 1600;
            t->Height = 1600;
        }
        CurrentJob->AddObject(std::move(t));
    }
    TTextListGrid &g = TextList();
    g.SetSize(4, rows + 1);
    for (int r = 1; r <= rows; ++r) {
        g.SetCell(0, r, QString::number(r));
        g.SetCell(1, r, QStringLiteral("Teilnehmer %1").arg(r));
        g.SetCell(2, r, QStringLiteral("Firma %1").arg(r % 97));
        g.SetCell(3, r, QStringLiteral("%1").arg(100000 + r));
    }
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.MaterialWidth = 2 * Border + Across * BadgeW + (Across - 1) * Gap;
    l.MaterialLength = 2 * Border + Down * BadgeH + (Down - 1) * Gap;
    l.BorderLeft = l.BorderTop = l.BorderRight = l.BorderBottom = Border;
    l.ColDistance = l.RowDistance = Gap;
    CurrentJob->OutputMode = OutputMode::Pdf;
}

int FilesIn(const QString &folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
}

// The program's PDF output of `labels` badges into a fresh folder.
double Output(const QString &root, int labels, int run)
{
    MakeJob(labels);
    const QString folder = QDir(root).filePath(QStringLiteral("out-%1-%2").arg(labels).arg(run));
    ProgramOptions->PdfOptions.OutputDir = folder;
    OutputState().PdfNumberingCheck = 0;
    OutputState().PdfOutputNumber = 1;
    const auto start = std::chrono::steady_clock::now();
    const OutputResult r = OutputJob(false);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int files = FilesIn(QDir(folder).filePath(QStringLiteral("badges")));
    if (r != OutputResult::Done || files != (labels + PerPage - 1) / PerPage)
        std::fprintf(stderr, "output of %d labels: result %d, %d files\n", labels, int(r), files);
    QDir(folder).removeRecursively();
    return s;
}

// The same number of files drawn straight: frames and texts on QPdfWriter.
double Baseline(const QString &root, int labels, int run)
{
    const QString folder = QDir(root).filePath(QStringLiteral("base-%1-%2").arg(labels).arg(run));
    QDir().mkpath(folder);
    const auto start = std::chrono::steady_clock::now();
    const QSize points(int(std::nearbyint((2 * Border + Across * BadgeW + Gap) * 72.0 / 2540)),
                       int(std::nearbyint((2 * Border + Down * BadgeH + 4 * Gap) * 72.0 / 2540)));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(1000);
    for (int first = 1, page = 1; first <= labels; first += PerPage, ++page) {
        QPdfWriter w(QDir(folder).filePath(QStringLiteral("plain - %1.pdf").arg(page, 3, 10, QLatin1Char('0'))));
        w.setResolution(2540);
        w.setPageLayout(QPageLayout(QPageSize(points, QString(), QPageSize::ExactMatch), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&w);
        p.setFont(font);
        const int last = std::min(labels, first + PerPage - 1);
        for (int i = first; i <= last; ++i) {
            const int k = i - first, col = k % Across, row = k / Across;
            const int x = Border + (BadgeW + Gap) * col, y = Border + (BadgeH + Gap) * row;
            p.fillRect(QRect(x + 200, y + 200, BadgeW - 400, BadgeH - 400), QColor(0xA0, 0xC0, 0xE0));
            p.drawText(QPoint(x + 600, y + 1800), QStringLiteral("Teilnehmer %1").arg(i));
            p.drawText(QPoint(x + 600, y + 3000), QStringLiteral("Firma %1").arg(i % 97));
        }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QDir(folder).removeRecursively();
    return s;
}

double Median(const std::function<double(int)> &run)
{
    std::vector<double> t;
    for (int k = 0; k < Runs; ++k)
        t.push_back(run(k));
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir root;
    SetProgramDirOverride(root.filePath(QStringLiteral("program")));
    SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
    SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
    auto options = std::make_unique<TProgramOption>();
    ProgramOptions = options.get();
    options->CopyCount = 1;
    options->CreatePrintData = true;
    options->PdfOptions.OUTPUTFILENAME = QStringLiteral("badges.pdf");
    options->PdfOptions.CREATESUBFOLDER = true;
    options->DirTemp = root.filePath(QStringLiteral("temp"));
    InstallTrueTypeHooks();
    InstallBarcodeHooks();
    // Variable texts and barcode texts from the composer's copies, as the program sets them up.
    InstallVariableObjectHooks();
    VariableObjectServices.CopyCountOfText = [](const TBMObject &object) { return CopyCountOfText(object); };
    VariableObjectServices.TextForCopy = [](TBMObject &object, std::int32_t n) { return TextForCopy(object, n); };
    InstallPdfOutput();

    // --keep <folder>: one output of 1,000 labels left in the folder, to look at.
    if (argc > 2 && QByteArray(argv[1]) == "--keep") {
        MakeJob(1000);
        ProgramOptions->PdfOptions.OutputDir = QString::fromLocal8Bit(argv[2]);
        OutputState().PdfNumberingCheck = 0;
        return OutputJob(false) == OutputResult::Done ? 0 : 1;
    }
    std::printf("PDF output: %d x %d badges per sheet, one file per sheet, median of %d runs\n", Across, Down, Runs);
    std::printf("%-8s %8s %14s %14s %12s\n", "labels", "files", "output s", "baseline s", "peak MiB");
    double out[2] = {0, 0}, base[2] = {0, 0};
    const int sizes[2] = {1000, 10000};
    for (int k = 0; k < 2; ++k) {
        out[k] = Median([&](int run) { return Output(root.path(), sizes[k], run); });
        base[k] = Median([&](int run) { return Baseline(root.path(), sizes[k], run); });
        std::printf("%-8d %8d %14.3f %14.3f %12.1f\n", sizes[k], (sizes[k] + PerPage - 1) / PerPage, out[k], base[k],
                    PeakKiB() / 1024.0);
    }
    std::printf("ratio 10,000 / 1,000: output %.2f, baseline %.2f (linear: 10)\n", out[1] / out[0], base[1] / base[0]);
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return 0;
}
