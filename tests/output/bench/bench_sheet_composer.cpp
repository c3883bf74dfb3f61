// Composes, paints and removes a sheet of badges page by page: a 2 x 5
// sheet of 85 x 54 mm badges, each with a frame, two variable TrueType
// texts from the text list and a variable Code 128. Runs 1,000 and 10,000
// labels (one QImage per page) and prints the median seconds of five runs,
// the peak memory and the 10,000 / 1,000 ratio, beside a baseline measured
// in the same run: the same pages painted straight with QPainter (the same
// rectangles and texts, the barcodes from libzint, no composer). A linear
// composer keeps the ratio near 10. The first page is checked for its barcode.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/sheet_composer.h"
#include "output/variable_objects_painter.h"
#include "render/barcode_objects.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/screen_factors.h"
#include "render/truetype_text_painter.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "support/bench_label_sheet.h"
#include "support/zint_code128.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

using namespace lx;

namespace {

constexpr std::int32_t BadgeW = 8500, BadgeH = 5400, Gap = 500, Border = 1000;
constexpr int Across = 2, Down = 5, PerPage = Across * Down;
constexpr double Scale = 0.0236; // about 150 dpi
constexpr int Runs = 5;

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

void MakeJob(int rows)
{
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = bench::LabelObject(ObjectKind::Plate, 0, 0, BadgeW, BadgeH);
    CurrentJob->AddObject(std::move(plate));
    auto frame = bench::LabelObject(ObjectKind::Rectangle, 200, 200, BadgeW - 200, BadgeH - 200);
    frame->UseFillColor = 1;
    frame->FillColor = 0xE0C0A0;
    CurrentJob->AddObject(std::move(frame));
    int group = 1;
    for (const auto &[line, y, font] : {std::tuple{"@#TLC1#@", 800, FontKind::TrueType},
                                         std::tuple{"@#TLC2#@", 2000, FontKind::TrueType},
                                         std::tuple{"@#TLC3#@", 3400, FontKind::Barcode}}) {
        auto t = bench::LabelObject(ObjectKind::DataHeader, 600, y, BadgeW - 600, y + 1000);
        t->FontType = font;
        t->TextFlags.Include(0);
        t->Group = group++;
        t->Size = 1000;
        t->FontName = QStringLiteral("DejaVu Sans");
        t->IdealWidth = 1.0; // the face's own widths and spacing
        t->CharSpacing = 1.0;
        t->UseFillColor = 1;
        t->AddLine(QString::fromLatin1(line));
        if (font == FontKind::Barcode) {
            // Code 128 with its text below, filling the width.
            t->TextFlags.Bits |= 0x02 | 0x04 | 0x08 | 0x20;
            t->Symbology = 11;
            t->ModuleSize = 30;
            t->ShowBarcodeText = 1;
            BarcodeTextHeight(*t) = 300;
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
}

QSize PageSize()
{
    return QSize(int((2 * Border + Across * BadgeW + Gap) * Scale) + 2, int((2 * Border + Down * BadgeH + 4 * Gap) * Scale) + 2);
}

// Dark runs along the row through the middle of the first badge's bars:
// a Code 128 of six digits has a couple of dozen.
int BarsOnFirstBadge(const QImage &page)
{
    const int y = int((Border + 3400 + 600) * Scale);
    int runs = 0;
    bool dark = false;
    for (int x = int((Border + 600) * Scale); x < int((Border + BadgeW - 600) * Scale); ++x) {
        const bool now = qGray(page.pixel(x, y)) < 96;
        runs += now && !dark;
        dark = now;
    }
    return runs;
}

// Composes, paints and removes every page of `labels` labels.
double Compose(int labels)
{
    MakeJob(labels);
    LoadLayout(SheetMatrix);
    ScreenFactors.ScaleFactor = Scale;
    ScreenFactors.OriginX = ScreenFactors.OriginY = 0;
    PaintFlags.MatrixToRasterBitmap = true;
    const auto start = std::chrono::steady_clock::now();
    for (int first = 1; first <= labels; first += PerPage) {
        QImage page(PageSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        TPaintCanvas canvas(page, CanvasKind::Other);
        SheetTargets().RasterBitmap = &canvas;
        SheetMatrix.FirstCopy = first;
        SheetMatrix.LastCopy = std::min(labels, first + PerPage - 1);
        CardLines().Clear();
        BuildPageCopies(SheetMatrix);
        SheetTargets().RasterBitmap = nullptr;
        if (first == 1 && BarsOnFirstBadge(page) < 10)
            std::fprintf(stderr, "the first page shows no barcode (%d bars)\n", BarsOnFirstBadge(page));
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PaintFlags.MatrixToRasterBitmap = false;
    if (CurrentJob->Count() != 5)
        std::fprintf(stderr, "the job kept %d objects\n", CurrentJob->Count());
    return s;
}

// The same pages drawn straight: frame rectangles and the texts.
double Baseline(int labels)
{
    const auto start = std::chrono::steady_clock::now();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(1000 * Scale));
    QFont codeFont(font);
    codeFont.setPixelSize(std::max(1, int(400 * Scale)));
    for (int first = 1; first <= labels; first += PerPage) {
        QImage page(PageSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.setFont(font);
        const int last = std::min(labels, first + PerPage - 1);
        for (int i = first; i <= last; ++i) {
            const int k = i - first, col = k % Across, row = k / Across;
            const double x = (Border + (BadgeW + Gap) * col) * Scale, y = (Border + (BadgeH + Gap) * row) * Scale;
            p.fillRect(QRectF(x + 200 * Scale, y + 200 * Scale, (BadgeW - 400) * Scale, (BadgeH - 400) * Scale), QColor(0xA0, 0xC0, 0xE0));
            p.drawText(QPointF(x + 600 * Scale, y + 1800 * Scale), QStringLiteral("Teilnehmer %1").arg(i));
            p.drawText(QPointF(x + 600 * Scale, y + 3000 * Scale), QStringLiteral("Firma %1").arg(i % 97));
            test::DrawZintCode128(p, QStringLiteral("%1").arg(100000 + i),
                                  QRectF(x + 600 * Scale, y + 3400 * Scale, (BadgeW - 1200) * Scale, 1600 * Scale),
                                  300 * Scale, codeFont);
            p.setFont(font);
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(const std::function<double()> &run)
{
    std::vector<double> t;
    for (int k = 0; k < Runs; ++k)
        t.push_back(run());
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
    InstallTrueTypeHooks();
    InstallBarcodeHooks();
    // Variable texts and barcode texts from the composer's copies, as the program sets them up.
    InstallVariableObjectHooks();
    VariableObjectServices.CopyCountOfText = [](const TBMObject &object) { return CopyCountOfText(object); };
    VariableObjectServices.TextForCopy = [](TBMObject &object, std::int32_t n) { return TextForCopy(object, n); };

    std::printf("Sheet composer: %d x %d badges per page, median of %d runs\n", Across, Down, Runs);
    std::printf("%-8s %14s %14s %12s\n", "labels", "composer s", "baseline s", "peak MiB");
    double composed[2] = {0, 0}, base[2] = {0, 0};
    const int sizes[2] = {1000, 10000};
    for (int k = 0; k < 2; ++k) {
        composed[k] = Median([&] { return Compose(sizes[k]); });
        base[k] = Median([&] { return Baseline(sizes[k]); });
        std::printf("%-8d %14.3f %14.3f %12.1f\n", sizes[k], composed[k], base[k], PeakKiB() / 1024.0);
    }
    std::printf("ratio 10,000 / 1,000: composer %.2f, baseline %.2f (linear: 10)\n", composed[1] / composed[0],
                base[1] / base[0]);
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return 0;
}
