// Barcodes: 10,000 Code 128 and 10,000 QR Code contents encoded into point
// lists by EncodeObject, beside the zint command line writing the same
// contents as SVG files in the same run. Prints the medians and the ratio.
// Not a test: run build/bin/barcode_benchmark [picture.png]; with a picture
// name it also draws a Code 128, a QR Code and an EAN-13 on the surface.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "render/barcode_objects.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

constexpr int Contents = 10000;
constexpr int OwnRuns = 5;
constexpr int CliRuns = 3;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString Content(int type, int i)
{
    return type == BarcodeType::QRCode ? QStringLiteral("https://example.org/item/%1").arg(i, 6, 10, QLatin1Char('0'))
                                       : QStringLiteral("ART-%1").arg(i, 6, 10, QLatin1Char('0'));
}

TBMObject Barcode(int type, const QString &content, QRect r)
{
    TBMObject o;
    o.Kind = ObjectKind::DataHeader;
    o.FontType = FontKind::Barcode;
    // Linear symbols fill the width and leave a band for their text; QR Codes keep their aspect.
    o.TextFlags.Bits = type == BarcodeType::QRCode ? 0x02 | 0x04 | 0x10 | 0x40 : 0x02 | 0x04 | 0x08 | 0x20;
    o.Symbology = std::uint8_t(type);
    o.AddLine(content);
    o.BarcodeData = content;
    o.XL = r.left();
    o.YL = r.top();
    o.XR = r.right();
    o.YR = r.bottom();
    o.Width = o.XR - o.XL;
    o.Height = o.YR - o.YL;
    o.AnchorPos = 5;
    o.UpdateAnchorPoint();
    o.ModuleSize = 30;
    o.ShowBarcodeText = type == BarcodeType::QRCode ? 0 : 1;
    BarcodeTextHeight(o) = 300;
    o.UseFillColor = 1;
    o.FillColorCopy = 0x000000;
    o.BarColor = 0x000000;
    o.BarBackColor = 0xFFFFFF;
    o.BarcodeFontName = QStringLiteral("Liberation Sans");
    return o;
}

// Milliseconds for EncodeObject over all contents of the type.
double OwnRun(int type)
{
    std::vector<TBMObject> objects;
    objects.reserve(Contents);
    for (int i = 0; i < Contents; ++i)
        objects.push_back(Barcode(type, Content(type, i), QRect(QPoint(0, 0), QPoint(8000, 4000))));
    TBarcodeForm &form = BarcodeForm();
    QElapsedTimer t;
    t.start();
    long points = 0;
    for (TBMObject &o : objects) {
        form.BarcodeObject = &o;
        if (form.EncodeObject() != 0)
            std::fprintf(stderr, "rejected: %s\n", qPrintable(o.GetLine(1)));
        points += o.PointCount();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (points == 0)
        std::fprintf(stderr, "no points made\n");
    return ms;
}

// Milliseconds for the zint command line writing the same contents as SVG,
// each run into a fresh folder.
double CliRun(int type)
{
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("list.txt")));
    if (!list.open(QIODevice::WriteOnly))
        return -1;
    for (int i = 0; i < Contents; ++i)
        list.write(Content(type, i).toUtf8() + '\n');
    list.close();
    QProcess zint;
    zint.setWorkingDirectory(dir.path());
    const QString symbology = type == BarcodeType::QRCode ? QStringLiteral("58") : QStringLiteral("20");
    QElapsedTimer t;
    t.start();
    zint.start(QStringLiteral("zint"), {QStringLiteral("--batch"), QStringLiteral("-b"), symbology,
                                        QStringLiteral("--filetype=svg"), QStringLiteral("-i"),
                                        QStringLiteral("list.txt"), QStringLiteral("-o"), QStringLiteral("c~~~~~.svg")});
    if (!zint.waitForFinished(600000) || zint.exitCode() != 0) {
        std::fprintf(stderr, "zint failed: %s\n", zint.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

void DrawPicture(const char *path)
{
    test::ResetPaintState();
    TBMJob &job = test::NewCurrentJob(30000, 12000);
    ScreenFactors.FitPlateToScreen(30000, 12000, 1200, 560);
    InstallBarcodeHooks();
    job.AddObject(std::make_unique<TBMObject>(Barcode(11, QStringLiteral("LUDEX-128"),
                                                      QRect(QPoint(1000, 2000), QPoint(10000, 7000)))));
    job.AddObject(std::make_unique<TBMObject>(Barcode(34, QStringLiteral("https://example.org/ludex"),
                                                      QRect(QPoint(11000, 2000), QPoint(18000, 9000)))));
    job.AddObject(std::make_unique<TBMObject>(Barcode(8, QStringLiteral("4006381333931"),
                                                      QRect(QPoint(19500, 2000), QPoint(29000, 7000)))));
    QImage image = test::WhiteImage(1200, 560);
    {
        TPaintCanvas canvas(image, CanvasKind::Surface);
        TEngrave().PaintJobOnCanvas(canvas);
    }
    image.save(QString::fromLocal8Bit(path));
    std::printf("picture written to %s\n", path);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1)
        DrawPicture(argv[1]);
    test::ResetPaintState();
    for (int type : {11, BarcodeType::QRCode}) {
        std::vector<double> own, cli;
        for (int i = 0; i < OwnRuns; ++i)
            own.push_back(OwnRun(type));
        for (int i = 0; i < CliRuns; ++i)
            cli.push_back(CliRun(type));
        const double a = Median(own), b = Median(cli);
        std::printf("%-9s %d contents: EncodeObject %8.1f ms (median of %d), zint CLI to SVG %8.1f ms (median of %d), "
                    "ratio %.2f\n",
                    type == 11 ? "Code 128" : "QR Code", Contents, a, OwnRuns, b, CliRuns, b > 0 ? a / b : 0.0);
    }
    return 0;
}
