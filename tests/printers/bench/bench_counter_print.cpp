// A 1,000-label print (100 pages of 2 x 5 badges) to the PDF printer through
// the output command, each label numbered by the global counter, beside the
// same print with a fixed text of the same width in the counter's place, the
// honest floor: the same pages without a counter file to lock, read, reserve
// numbers in and write back. The two run in turns, several pairs, each print
// into a fresh folder with the counter file on the same disk. Prints the
// median seconds of each, their ratio, and the counter's last value as a
// check that every label took its number. A third print takes the same
// numbers from a column of the text list: the same glyphs drawn, no counter,
// which is what is left once the counter's own work is taken away.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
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

constexpr std::int32_t BadgeW = 8500, BadgeH = 5400, Gap = 500, Border = 1000;
constexpr int Labels = 1000, Pairs = 9;

// Only the PDF printer: no print system is asked.
class PdfOnly : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QString::fromLatin1(PdfPrinterName)}; }
    QString DefaultPrinterName() const override { return QString::fromLatin1(PdfPrinterName); }
};

void MakeJob(const QString &numberText, const QString &fileName, const QString &columns)
{
    ResetSheetComposer();
    SheetMatrix = TMatrixObj();
    CurrentJob = std::make_unique<TBMJob>();
    CurrentJob->AddObject(bench::LabelObject(ObjectKind::Plate, 0, 0, BadgeW, BadgeH));
    auto frame = bench::LabelObject(ObjectKind::Rectangle, 200, 200, BadgeW - 200, BadgeH - 200);
    frame->UseFillColor = 1;
    frame->FillColor = 0xE0C0A0;
    CurrentJob->AddObject(std::move(frame));
    auto name = bench::LabelObject(ObjectKind::DataHeader, 600, 800, BadgeW - 600, 1800);
    name->FontType = FontKind::TrueType;
    name->TextFlags.Include(0);
    name->Group = 1;
    name->Name = QStringLiteral("1");
    name->Size = 1000;
    name->FontName = QStringLiteral("DejaVu Sans");
    name->AddLine(QStringLiteral("x"));
    CurrentJob->AddObject(std::move(name));
    // The job's own text: the counter field, or the fixed text.
    auto number = bench::LabelObject(ObjectKind::DataHeader, 600, 2400, BadgeW - 600, 3400);
    number->FontType = FontKind::TrueType;
    number->TextFlags.Include(0);
    number->Group = 2;
    number->Name = columns;
    number->Size = 1000;
    number->FontName = QStringLiteral("DejaVu Sans");
    number->AddLine(numberText);
    CurrentJob->AddObject(std::move(number));
    TTextListGrid &g = TextList();
    g.SetSize(3, Labels + 1);
    for (int r = 1; r <= Labels; ++r) {
        g.SetCell(0, r, QString::number(r));
        g.SetCell(1, r, QStringLiteral("Teilnehmer %1").arg(r));
        g.SetCell(2, r, QString::number(100000 + r));
    }
    TLSaveList() = g;
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.MaterialWidth = 2 * Border + 2 * BadgeW + Gap;
    l.MaterialLength = 2 * Border + 5 * BadgeH + 4 * Gap;
    l.BorderLeft = l.BorderTop = l.BorderRight = l.BorderBottom = Border;
    l.ColDistance = l.RowDistance = Gap;
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    CurrentJob->FileName = fileName;
    CurrentJob->OutputMode = OutputMode::Printers;
}

double Print(const QString &numberText, const QString &fileName, const QString &columns = QString())
{
    MakeJob(numberText, fileName, columns);
    OutputState().WrittenFiles.clear();
    return bench::WallSeconds([] {
        if (OutputJob(false) != OutputResult::Done)
            std::fprintf(stderr, "print: not done\n");
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::LabelBenchProgram program;
    QTemporaryDir &root = program.root;
    TProgramOption *const options = program.options.get();
    PdfOnly queues;
    SetPrinterService(&queues);
    InstallTrueTypeHooks();
    InstallPrinterOutput();
    OutputDeviceMask = 30;
    const QString counters = root.filePath(QStringLiteral("counters"));
    QDir().mkpath(counters);
    for (int i = 0; i < GlobalCounterCount; ++i) {
        options->GlobalCounters[std::size_t(i)].Name =
            i == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("Counter %1").arg(i);
        options->GlobalCounters[std::size_t(i)].Folder = counters;
    }
    TGlobalCounterValues counter = options->GlobalCounters[0];
    counter.StoredValue = 100000;
    WriteGlobalCounterFile(counter);

    std::vector<double> numbered, fixed, listed;
    for (int pair = 0; pair < Pairs; ++pair) {
        // Each print into a folder of its own: every print finds an empty one.
        const auto folder = [&](const char *kind) {
            const QString path = root.filePath(QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(pair));
            options->PdfOptions.OutputDir = path;
            return QDir(path).filePath(QStringLiteral("Badges.qxf"));
        };
        // Turn about which goes first, so that neither always finds the disk
        // cache as the other left it.
        if (pair % 2 == 0) {
            numbered.push_back(Print(QStringLiteral("@#GLOBAL#@"), folder("numbered")));
            fixed.push_back(Print(QStringLiteral("123456"), folder("fixed")));
            listed.push_back(Print(QStringLiteral("x"), folder("listed"), QStringLiteral("2")));
        } else {
            listed.push_back(Print(QStringLiteral("x"), folder("listed"), QStringLiteral("2")));
            fixed.push_back(Print(QStringLiteral("123456"), folder("fixed")));
            numbered.push_back(Print(QStringLiteral("@#GLOBAL#@"), folder("numbered")));
        }
    }
    ReadGlobalCounterFile(counter, false);
    const double n = bench::Median(numbered), f = bench::Median(fixed), l = bench::Median(listed);
    std::printf("Printing %d labels, 10 up, to the PDF printer through the output command; median of %d pairs\n",
                Labels, Pairs);
    std::printf("%-44s %10s\n", "print", "seconds");
    std::printf("%-44s %10.3f\n", "global counter on every label", n);
    std::printf("%-44s %10.3f\n", "baseline: a fixed text in its place", f);
    std::printf("%-44s %10.3f\n", "ratio (goal: at most 1.10)", f > 0 ? n / f : 0.0);
    std::printf("%-44s %10.3f\n", "the same numbers from a text-list column", l);
    std::printf("%-44s %10.3f\n", "ratio to that", l > 0 ? n / l : 0.0);
    std::printf("counter after %d prints: %d (expected %d)\n", Pairs, counter.StoredValue, 100000 + Pairs * Labels);
    SetPrinterService(nullptr);
    OutputServices().Panel = nullptr;
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return 0;
}
