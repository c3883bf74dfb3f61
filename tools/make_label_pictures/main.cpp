// Draws the shipped pictures into the folder given: the label picture of
// the print layout preview ("kvld.bmp", mirrored in x "kvldXM.bmp" and in y
// "kvldYM.bmp") and the error picture "Fehler.jpg".
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// A label: a rounded card with a bold "A" and two text lines, so that a
// mirrored layout shows at a glance.
QImage LabelPicture()
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 140), 3));
    p.setBrush(QColor(225, 235, 250));
    p.drawRoundedRect(QRectF(3, 3, 114, 74), 10, 10);
    QPainterPath a;
    a.moveTo(14, 62);
    a.lineTo(30, 16);
    a.lineTo(46, 62);
    a.moveTo(20, 46);
    a.lineTo(40, 46);
    p.setPen(QPen(QColor(200, 40, 40), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(a);
    p.setPen(QPen(QColor(40, 70, 140), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(60, 30, 104, 30);
    p.drawLine(60, 48, 92, 48);
    return image;
}

// The error picture: a grey frame with a red cross.
QImage ErrorPicture()
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 128, 128), 4));
    p.drawRect(QRectF(2, 2, 96, 96));
    p.setPen(QPen(QColor(220, 30, 30), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(22, 22, 78, 78);
    p.drawLine(78, 22, 22, 78);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_label_pictures <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const QImage label = LabelPicture();
    const bool ok = label.save(out.filePath(QStringLiteral("kvld.bmp")), "BMP")
                    && label.mirrored(true, false).save(out.filePath(QStringLiteral("kvldXM.bmp")), "BMP")
                    && label.mirrored(false, true).save(out.filePath(QStringLiteral("kvldYM.bmp")), "BMP")
                    && ErrorPicture().save(out.filePath(QStringLiteral("Fehler.jpg")), "JPG", 90);
    if (!ok) {
        std::fprintf(stderr, "make_label_pictures: a picture could not be written to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
