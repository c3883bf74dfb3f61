#pragma once
// The vectorizer's work: a picture's dark areas traced into closed outlines
// (libpotrace), and the outlines written as an HPGL plot the program's
// Import dialog reads.
#include <QByteArray>
#include <QImage>
#include <QPolygonF>
#include <QString>

#include <optional>
#include <vector>

namespace lx::vectorizer {

// Pixels darker than threshold (0..255, by their grey) count as ink.
// Outlines in pixel coordinates (x right, y down), each closed (the last
// point equals the first); none when tracing failed.
std::optional<std::vector<QPolygonF>> TraceOutlines(const QImage &picture, int threshold);

// Plotter units (1/40 mm) per pixel, from the picture's resolution (96 dpi
// when it has none).
double PlotUnitsPerPixel(const QImage &picture);

// The outlines as HPGL: y turned upwards, unitsPerPixel plotter units per pixel.
QByteArray OutlinesToHpgl(const std::vector<QPolygonF> &outlines, int pictureHeight, double unitsPerPixel);

// The most bytes of a picture read: 64 megapixels at four bytes and room
// for headers, as the program's picture import.
inline constexpr qint64 kMaxPictureBytes = (qint64(64) << 22) + (32 << 20);

// A picture the user chose, read through the gate (a pipe or device is
// refused, never opened; nothing beyond kMaxPictureBytes is read) and
// decoded from memory, turned as its file says. Null with the reason in
// *error when refused or undecodable.
QImage ReadPictureFile(const QString &picture, QString *error);

// Reads picture, traces it and writes the plot to out atomically; false
// with a reason in *error.
bool TraceFileToPlot(const QString &picture, int threshold, const QString &out, QString *error);

} // namespace lx::vectorizer
