// Printing 1,000 labels ten up (100 pages of 2 x 5 badges with a frame and
// two TrueType texts from the text list) through the program's printers
// path: to the PDF printer, and to a queue of a private CUPS scheduler (until
// the job has arrived in the queue's file). Prints the median seconds of
// three runs beside baselines measured in the same run on the same bytes:
// the queue's PDF written raw to a file, and the same PDF handed to the
// queue as a raw job (the scheduler's own share of the time).
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <cups/cups.h>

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
#include "settings/program_paths.h"
#include "support/bench_label_sheet.h"
#include "support/private_cupsd.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

using namespace lx;

namespace {

// Lengths are in hundredths of a millimetre, the unit in which bench_series_print gives A4 as
// 21000 x 29700, so a badge is 85 x 54 mm.
constexpr std::int32_t BadgeW = 8500, BadgeH = 5400, Gap = 500, Border = 1000;
constexpr int Labels = 1000, Runs = 3;

// Rebuilds the global state that PrintJobToPrinter works from: composer, sheet matrix, current job
// and text list. It runs before each timed program print and outside the timing, so both paths
// start from a fresh job with the same content and differ only in the printer.
void MakeJob(const QString &printer, const QString &fileName)
{
    ResetSheetComposer();
    SheetMatrix = TMatrixObj();
    CurrentJob = std::make_unique<TBMJob>();
    CurrentJob->AddObject(bench::LabelObject(ObjectKind::Plate, 0, 0, BadgeW, BadgeH));
    auto frame = bench::LabelObject(ObjectKind::Rectangle, 200, 200, BadgeW - 200, BadgeH - 200);
    frame->UseFillColor = 1;
    frame->FillColor = 0xE0C0A0;
    CurrentJob->AddObject(std::move(frame));
    int column = 1;
    // The two texts take columns 1 and 2 of the list. Group reads column before Name increments
    // it, so both carry the same number.
    for (const int y : {800, 2400}) {
        auto t = bench::LabelObject(ObjectKind::DataHeader, 600, y, BadgeW - 600, y + 1000);
        t->FontType = FontKind::TrueType;
        t->TextFlags.Include(0);
        t->Group = column;
        t->Name = QString::number(column++);
        t->Size = 1000;
        t->FontName = QStringLiteral("DejaVu Sans");
        t->AddLine(QStringLiteral("x"));
        CurrentJob->AddObject(std::move(t));
    }
    TTextListGrid &g = TextList();
    // One row more than there are labels, because the data starts at row 1 and row 0 gets no cells
    // here.
    g.SetSize(3, Labels + 1);
    for (int r = 1; r <= Labels; ++r) {
        g.SetCell(0, r, QString::number(r));
        g.SetCell(1, r, QStringLiteral("Teilnehmer %1").arg(r));
        // The remainder repeats the firms every 97 rows: row 96 gives "Firma 96", row 97 "Firma
        // 0".
        g.SetCell(2, r, QStringLiteral("Firma %1").arg(r % 97));
    }
    TLSaveList() = g;
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    // The sheet is sized to hold exactly 2 x 5 badges: 2000 + 17000 + 500 = 19500 wide and 2000 +
    // 27000 + 2000 = 31000 long. 1,000 labels therefore fill 100 pages; changing a badge size or
    // gap keeps the ten up.
    l.MaterialWidth = 2 * Border + 2 * BadgeW + Gap;
    l.MaterialLength = 2 * Border + 5 * BadgeH + 4 * Gap;
    l.BorderLeft = l.BorderTop = l.BorderRight = l.BorderBottom = Border;
    l.ColDistance = l.RowDistance = Gap;
    CurrentJob->PrinterName = printer;
    CurrentJob->FileName = fileName;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is constructed, which picks the platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::LabelBenchProgram program;
    QTemporaryDir &root = program.root;
    TProgramOption *const options = program.options.get();
    options->PdfOptions.OutputDir = root.filePath(QStringLiteral("pdf"));
    InstallTrueTypeHooks();

    test::PrivateCupsd cupsd;
    QString error;
    if (!cupsd.Start(&error)) {
        std::fprintf(stderr, "no private cupsd: %s\n", qPrintable(error));
        return 1;
    }
    const QString queueFile = cupsd.AddRawQueue(QStringLiteral("labels"), &error);
    if (queueFile.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    std::vector<double> pdf, queue, raw, rawQueue;
    QByteArray bytes;
    int pdfPages = 0;
    // No warm-up print comes first, so run 0 also carries one-time costs such as font loading; the
    // median of three drops it when it is the slowest.
    for (int run = 0; run < Runs; ++run) {
        // A file name for each run gives each PDF a name of its own, so no run has to step over an
        // earlier print.
        MakeJob(QString::fromLatin1(PdfPrinterName), root.filePath(QStringLiteral("Badges%1.qxf").arg(run)));
        pdf.push_back(bench::WallSeconds([&] {
            if (PrintJobToPrinter() != OutputResult::Done)
                std::fprintf(stderr, "PDF printer: not done\n");
        }));
        MakeJob(QStringLiteral("labels"), root.filePath(QStringLiteral("Badges%1.qxf").arg(run)));
        // Removed before the job, so that the bytes read back below come from this run.
        QFile::remove(queueFile);
        // The wait belongs inside the timing: the figure has to include the scheduler's delivery,
        // not just the hand-over.
        queue.push_back(bench::WallSeconds([&] {
            if (PrintJobToPrinter() != OutputResult::Done || !cupsd.WaitUntilIdle(600000))
                std::fprintf(stderr, "queue: not done\n");
        }));
        bytes = test::PrivateCupsd::ReadOutput(queueFile);
        // The character after "/Page" keeps the page tree's "/Type /Pages" nodes out of the count.
        pdfPages = int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "));
        // The same bytes written raw.
        const QString rawFile = root.filePath(QStringLiteral("raw.pdf"));
        raw.push_back(bench::WallSeconds([&] {
            QFile f(rawFile);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                std::fprintf(stderr, "raw write failed\n");
            // Passes Qt's buffer to the operating system within the timing; it does not force the
            // data onto the disk.
            f.flush();
        }));
        // The same bytes handed to the queue as a raw job.
        QFile::remove(queueFile);
        rawQueue.push_back(bench::WallSeconds([&] {
            cups_option_t *o = nullptr;
            const int n = cupsAddOption("raw", "true", 0, &o);
            // cupsPrintFile returns the job id, or 0 on failure, in which case the wait is
            // skipped.
            if (cupsPrintFile("labels", QFile::encodeName(rawFile).constData(), "raw", n, o) <= 0 || !cupsd.WaitUntilIdle(600000))
                std::fprintf(stderr, "raw job failed\n");
            cupsFreeOptions(n, o);
        }));
    }
    std::printf("Printing %d labels, 10 up (%d pages in the queue's PDF, %.1f MiB), median of %d runs\n", Labels,
                pdfPages, bytes.size() / 1048576.0, Runs);
    std::printf("%-44s %10s\n", "path", "seconds");
    std::printf("%-44s %10.3f\n", "PDF printer (\"Ludex PDF\")", bench::Median(pdf));
    std::printf("%-44s %10.3f\n", "private cupsd queue, until the file arrived", bench::Median(queue));
    std::printf("%-44s %10.3f\n", "baseline: the same bytes written raw", bench::Median(raw));
    std::printf("%-44s %10.3f\n", "baseline: the same bytes as a raw CUPS job", bench::Median(rawQueue));
    cupsd.Stop();
    // The globals are cleared while program and app still exist; otherwise CurrentJob would
    // outlive both and be destroyed only at static destruction.
    OutputServices().Panel = nullptr;
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return 0;
}
