// Barcodes: 10,000 Code 128 and 10,000 QR Code contents encoded into point
// lists by EncodeObject, beside libzint encoding the same contents in
// process into its vectors in the same run. Prints the medians and the ratio.
// Not a test: run build/bin/barcode_benchmark [code128|qr] [picture.png]; with a picture
// name it also draws a Code 128, a QR Code and an EAN-13 on the surface.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <zint.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
constexpr int Runs = 5;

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

// Milliseconds for libzint encoding the same contents in process into its
// vectors: the honest floor of an encoder that hands out shapes.
double LibraryRun(int type)
{
    std::vector<QByteArray> contents;
    contents.reserve(Contents);
    for (int i = 0; i < Contents; ++i)
        contents.push_back(Content(type, i).toUtf8());
    QElapsedTimer t;
    t.start();
    long shapes = 0;
    for (const QByteArray &c : contents) {
        zint_symbol *s = ZBarcode_Create();
        s->symbology = type == BarcodeType::QRCode ? BARCODE_QRCODE : BARCODE_CODE128;
        s->show_hrt = type == BarcodeType::QRCode ? 0 : 1;
        if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(c.constData()), int(c.size())) < ZINT_ERROR
            && ZBarcode_Buffer_Vector(s, 0) < ZINT_ERROR && s->vector)
            for (const zint_vector_rect *r = s->vector->rectangles; r; r = r->next)
                ++shapes;
        ZBarcode_Delete(s);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (shapes == 0)
        std::fprintf(stderr, "libzint made no shapes\n");
    return ms;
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
    // Arguments: "code128" or "qr" runs that type alone (to profile it); any other is the picture's name.
    bool only128 = false, onlyQr = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "code128") == 0)
            only128 = true;
        else if (std::strcmp(argv[i], "qr") == 0)
            onlyQr = true;
        else
            DrawPicture(argv[i]);
    }
    test::ResetPaintState();
    for (int type : {11, BarcodeType::QRCode}) {
        if ((only128 && type != 11) || (onlyQr && type == 11))
            continue;
        std::vector<double> own, lib;
        for (int i = 0; i < Runs; ++i) {
            own.push_back(OwnRun(type));
            lib.push_back(LibraryRun(type));
        }
        const double a = Median(own), b = Median(lib);
        std::printf("%-9s %d contents, median of %d: EncodeObject %8.1f ms, libzint in process to vectors %8.1f ms, "
                    "ratio %.2f\n",
                    type == 11 ? "Code 128" : "QR Code", Contents, Runs, a, b, b > 0 ? a / b : 0.0);
    }
    return 0;
}
