// Converting 200 pages of a 100 x 50 mm label at 300 dpi into Valentin
// records (the sheet composer paints each page, 1-bit PCX, valentin.bmp per
// page, valentin.txt at the end, no printer). Prints pages per second, the
// median of five runs, beside the honest floor of the same run: the same
// PCX bytes written to a file, and the PCX encoding of the same page images
// alone.
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/output_services.h"
#include "output/sheet_composer.h"
#include "platform/printer_service.h"
#include "printers/print_run.h"
#include "printers/raw_print.h"
#include "printers/valentin_convert.h"
#include "render/pcx_image.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "support/bench_label_sheet.h"

using namespace lx;

namespace {

// Pages is used three times over: as the record count of the sheet, as the page count of the
// converter, and as the number the seconds are divided into.
constexpr int Pages = 200, Runs = 5;

class Printer300 : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QStringLiteral("rv")}; }
    QString DefaultPrinterName() const override { return QStringLiteral("rv"); }
    std::optional<std::pair<int, int>> Resolution(const QString &) const override { return std::pair{300, 300}; }
};

std::unique_ptr<TBMObject> Object(std::uint8_t kind, std::int32_t xl, std::int32_t yl, std::int32_t xr, std::int32_t yr)
{
    auto o = bench::LabelObject(kind, xl, yl, xr, yr);
    o->UseLineColor = 1;
    return o;
}

// Rebuilds the composer, the matrix and the job before a run, so a run does not start from the
// state the last one left. Lengths are in hundredths of a millimetre: a plate of 10000 x 5000 is
// 100 x 50 mm, and the material has the same size, so one label fills a page.
void MakeJob()
{
    ResetSheetComposer();
    SheetMatrix = TMatrixObj();
    CurrentJob = std::make_unique<TBMJob>();
    CurrentJob->AddObject(Object(ObjectKind::Plate, 0, 0, 10000, 5000));
    auto frame = Object(ObjectKind::Rectangle, 300, 300, 9700, 4700);
    CurrentJob->AddObject(std::move(frame));
    auto box = Object(ObjectKind::Rectangle, 1000, 1500, 4000, 3500);
    box->UseFillColor = 1;
    CurrentJob->AddObject(std::move(box));
    auto ring = Object(ObjectKind::Circle, 6000, 1000, 9000, 4000);
    CurrentJob->AddObject(std::move(ring));
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.MaterialWidth = 10000;
    l.MaterialLength = 5000;
    CurrentJob->PrinterName = QStringLiteral("rv");
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QGuiApplication, whose constructor picks the platform plugin;
    // offscreen lets the run work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::LabelBenchProgram program;
    QTemporaryDir &root = program.root;
    TProgramOption *const options = program.options.get();
    Printer300 printers;
    SetPrinterService(&printers);

    std::vector<double> convert, write, encode;
    QByteArray stream;
    for (int run = 0; run < Runs; ++run) {
        MakeJob();
        LoadLayout(SheetMatrix);
        SheetMatrix.FirstCopy = SheetMatrix.LastCopy = 1;
        SheetMatrix.RecordCount = Pages;
        TValentinConvert converter;
        converter.PageCount = Pages;
        std::vector<QImage> images;
        // Keeps the page images for the encoding baseline. A QImage copy shares its pixels until
        // one side is written to, so the pages stay apart, and what the hook adds to the
        // conversion time includes the copying Qt does at that moment.
        converter.PageDone = [&](std::int32_t) { images.push_back(converter.Bitmap); };
        convert.push_back(bench::WallSeconds([&] {
            if (!converter.ConvertJob())
                std::fprintf(stderr, "conversion failed\n");
        }));
        // Fetched outside the timed part. The write baseline below uses these bytes, and the size
        // printed at the end is that of the last run.
        stream = SpoolerRef().Buffer();
        const QString file = root.filePath(QStringLiteral("same.bin"));
        write.push_back(bench::WallSeconds([&] {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(stream) != stream.size())
                std::fprintf(stderr, "write failed\n");
            // Hands QFile's own buffer to the system inside the measured time; without it part of
            // the writing would fall to the destructor.
            f.flush();
        }));
        encode.push_back(bench::WallSeconds([&] {
            QByteArray pcx;
            for (const QImage &image : images)
                EncodeMonochromePcx(image, pcx);
        }));
    }
    std::printf("Valentin conversion of %d pages, 100 x 50 mm at 300 dpi (%.2f MiB), median of %d runs\n", Pages,
                stream.size() / 1048576.0, Runs);
    std::printf("%-46s %10s %10s\n", "", "seconds", "pages/s");
    // Turns seconds for the whole set into a rate: 200 pages in 0.5 s print as 400.0 pages/s.
    auto row = [](const char *what, double s) { std::printf("%-46s %10.3f %10.1f\n", what, s, Pages / s); };
    row("conversion (paint, PCX, valentin.bmp, records)", bench::Median(convert));
    row("baseline: PCX encoding of the same pages", bench::Median(encode));
    row("baseline: the same bytes written to a file", bench::Median(write));
    // The globals are cleared while the application object and the bench program still exist, so
    // neither they nor the job outlive them.
    OutputServices().Panel = nullptr;
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return 0;
}
