// A one-page print of a job to the PDF printer into a folder that already
// holds 10,000 earlier prints of that job ("Schild.pdf" ... "Schild
// 10000.pdf"), beside the same print into an empty folder, the honest floor:
// the same work with nothing to step over. The printed file is removed after
// each print, so that every print finds its folder as the first one did.
// Prints the medians of several prints (wall time and the processor time of
// the printing thread) and their ratios, the time of picking the name alone,
// and, for comparison, what reading the full folder's names costs by itself
// (the floor of any pick that lists the folder, which the printer does not).
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/output_services.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/printer_service.h"
#include "printers/print_run.h"
#include "render/truetype_text_painter.h"
#include "settings/program_option.h"
#include "support/bench_label_sheet.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

using namespace lx;

namespace {

constexpr int EarlierPrints = 10000, Runs = 15;

// Only the PDF printer: no print system is asked.
class PdfOnly : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QString::fromLatin1(PdfPrinterName)}; }
    QString DefaultPrinterName() const override { return QString::fromLatin1(PdfPrinterName); }
};

void MakeJob(const QString &fileName)
{
    ResetSheetComposer();
    SheetMatrix = TMatrixObj();
    CurrentJob = std::make_unique<TBMJob>();
    CurrentJob->AddObject(bench::LabelObject(ObjectKind::Plate, 0, 0, 8500, 5400));
    auto frame = bench::LabelObject(ObjectKind::Rectangle, 200, 200, 8300, 5200);
    frame->UseFillColor = 1;
    frame->FillColor = 0xE0C0A0;
    CurrentJob->AddObject(std::move(frame));
    auto text = bench::LabelObject(ObjectKind::DataHeader, 600, 800, 7900, 1800);
    text->FontType = FontKind::TrueType;
    text->TextFlags.Include(0);
    text->Group = 1;
    text->Name = QStringLiteral("1");
    text->Size = 1000;
    text->FontName = QStringLiteral("DejaVu Sans");
    text->AddLine(QStringLiteral("x"));
    CurrentJob->AddObject(std::move(text));
    TTextListGrid &g = TextList();
    g.SetSize(2, 2);
    g.SetCell(0, 1, QStringLiteral("1"));
    g.SetCell(1, 1, QStringLiteral("Teilnehmer 1"));
    TLSaveList() = g;
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.MaterialWidth = 10500;
    l.MaterialLength = 7400;
    l.BorderLeft = l.BorderTop = l.BorderRight = l.BorderBottom = 1000;
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    CurrentJob->FileName = fileName;
}

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

// One print into folder; the file it wrote is removed again.
Timing PrintInto(TProgramOption &options, const QString &folder, bool *ok)
{
    options.PdfOptions.OutputDir = folder;
    OutputState().WrittenFiles.clear();
    Timing t;
    const double cpu = bench::ThreadCpuMs();
    t.wallMs = 1000 * bench::WallSeconds([&] { *ok = PrintJobToPrinter() == OutputResult::Done && *ok; });
    t.cpuMs = bench::ThreadCpuMs() - cpu;
    for (const QString &file : OutputState().WrittenFiles)
        QFile::remove(file);
    if (OutputState().WrittenFiles.size() != 1)
        *ok = false;
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::LabelBenchProgram program;
    TProgramOption &options = *program.options;
    options.PdfOptions.CREATESUBFOLDER = false;
    InstallTrueTypeHooks();
    PdfOnly printers;
    SetPrinterService(&printers);

    const QString empty = program.Path(QStringLiteral("empty"));
    const QString full = program.Path(QStringLiteral("full"));
    QDir().mkpath(empty);
    QDir().mkpath(full);
    // The earlier prints: small files of the job's numbered names.
    for (int n = 1; n <= EarlierPrints; ++n) {
        const QString name = n == 1 ? QStringLiteral("Schild.pdf") : QStringLiteral("Schild %1.pdf").arg(n);
        const int fd = ::open(QFile::encodeName(QDir(full).filePath(name)).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "%PDF-1.4\n%%EOF\n", 15) != 15) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(name));
            return 1;
        }
        ::close(fd);
    }
    MakeJob(program.Path(QStringLiteral("Schild.qxf")));

    bool ok = true;
    PrintInto(options, empty, &ok); // fonts and the PDF engine warmed up
    std::vector<double> emptyWall, emptyCpu, fullWall, fullCpu, pickEmpty, pickFull, listing;
    for (int run = 0; run < Runs; ++run) {
        // Alternated, so that a busy moment of the machine falls on both.
        const Timing e = PrintInto(options, empty, &ok);
        const Timing f = PrintInto(options, full, &ok);
        emptyWall.push_back(e.wallMs);
        emptyCpu.push_back(e.cpuMs);
        fullWall.push_back(f.wallMs);
        fullCpu.push_back(f.cpuMs);
        for (const auto &[folder, times] : {std::pair{empty, &pickEmpty}, std::pair{full, &pickFull}}) {
            options.PdfOptions.OutputDir = folder;
            const double cpu = bench::ThreadCpuMs();
            const QString name = PdfPrinterFileName(CurrentJob->FileName);
            times->push_back(bench::ThreadCpuMs() - cpu);
            const QString expected = folder == empty ? QStringLiteral("Schild.pdf")
                                                     : QStringLiteral("Schild %1.pdf").arg(EarlierPrints + 1);
            if (QDir(folder).filePath(expected) != name)
                ok = false;
        }
        // What one look at the full folder costs by itself: the names read
        // and nothing done with them.
        const double cpu = bench::ThreadCpuMs();
        if (DIR *d = ::opendir(QFile::encodeName(full).constData())) {
            int names = 0;
            while (::readdir(d))
                ++names;
            ::closedir(d);
            ok = ok && names == EarlierPrints + 2;
        }
        listing.push_back(bench::ThreadCpuMs() - cpu);
    }
    if (!ok) {
        std::fprintf(stderr, "a print failed or took another name\n");
        return 1;
    }
    const double wallRatio = bench::Median(fullWall) / bench::Median(emptyWall);
    const double cpuRatio = bench::Median(fullCpu) / bench::Median(emptyCpu);
    std::printf("A one-page print to the PDF printer, median of %d prints each\n", Runs);
    std::printf("%-52s %10s %10s\n", "folder", "wall ms", "cpu ms");
    std::printf("%-52s %10.2f %10.2f\n", "baseline: empty", bench::Median(emptyWall), bench::Median(emptyCpu));
    std::printf("%-52s %10.2f %10.2f\n", "10,000 earlier prints of the job", bench::Median(fullWall),
                bench::Median(fullCpu));
    std::printf("%-52s %10.2fx %9.2fx\n", "ratio (goal <= 1.2x)", wallRatio, cpuRatio);
    std::printf("picking the name alone (cpu ms): empty %.3f, 10,000 earlier prints %.3f\n", bench::Median(pickEmpty),
                bench::Median(pickFull));
    std::printf("floor of any listing: the 10,000 names read and nothing done (cpu ms) %.3f\n",
                bench::Median(listing));
    SetPrinterService(nullptr);
    OutputServices().Panel = nullptr;
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return 0;
}
