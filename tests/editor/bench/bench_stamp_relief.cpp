// The stamp relief on a 3000 x 2000 page of black text on white at the
// track-bar positions 10 and 100, beside one QImage::invertPixels pass over
// the same picture (the least any filter touching every pixel costs).
// Prints the median of several runs in seconds and the ratio.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "editor/picture_filters.h"

using namespace lx;

namespace {

constexpr int Runs = 5;

double Seconds(const std::function<void()> &step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QImage Page()
{
    QImage page(3000, 2000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(48);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString line = QStringLiteral("Stempel ABCDEFGHIJ abcdefghij 0123456789 Schilder und Gravuren");
    for (int y = 60; y < 2000; y += 70)
        painter.drawText(30, y, line);
    return page;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage page = Page();
    std::vector<double> invert;
    for (int i = 0; i < Runs; ++i) {
        QImage copy = page;
        copy.detach();
        invert.push_back(Seconds([&] { copy.invertPixels(); }));
    }
    const double floor = Median(invert);
    std::printf("page 3000 x 2000, median of %d runs\n", Runs);
    std::printf("invertPixels (floor)      %.4f s\n", floor);
    for (int position : {10, 100}) {
        std::vector<double> times;
        for (int i = 0; i < Runs; ++i) {
            QImage copy = page;
            copy.detach();
            times.push_back(Seconds([&] { StampRelief(copy, position); }));
        }
        const double t = Median(times);
        std::printf("stamp relief position %3d %.4f s  (%.1f x invertPixels)\n", position, t, t / floor);
    }
    return 0;
}
