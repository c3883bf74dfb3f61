/*
 * Builds a metafile by collecting records as lines of text and handing them to a separate program.
 * The constructor writes the header line, and each drawing call adds a keyword with its numbers
 * through Line, which returns the writer so that calls can be chained. The records keep the order
 * of the calls. Finish feeds the script to the helper's standard input and reads back the file it
 * wrote.
 */
#include "wmf_test_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace lx::test {

namespace {

// Each number brings its own leading space, so the result joins straight onto a keyword: (1, 2),
// (3, 4) gives " 1 2 3 4".
QByteArray Pairs(const std::vector<std::pair<int, int>> &points)
{
    QByteArray out;
    for (const auto &[x, y] : points)
        out += ' ' + QByteArray::number(x) + ' ' + QByteArray::number(y);
    return out;
}

QByteArray Numbers(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out += ' ' + QByteArray::number(v);
    return out;
}

} // namespace

WmfTestWriter::WmfTestWriter(int width, int height, unsigned inch)
{
    // The cast is needed because a braced list of int accepts no unsigned variable.
    m_script = "header" + Numbers({width, height, int(inch)}) + '\n';
}

// The newline ends the record, so a face name or text must not contain one.
WmfTestWriter &WmfTestWriter::Line(const QByteArray &line)
{
    m_script += line + '\n';
    return *this;
}

WmfTestWriter &WmfTestWriter::Polyline(const std::vector<std::pair<int, int>> &points)
{
    return Line("polyline" + Pairs(points));
}

WmfTestWriter &WmfTestWriter::Polygon(const std::vector<std::pair<int, int>> &points)
{
    return Line("polygon" + Pairs(points));
}

WmfTestWriter &WmfTestWriter::MoveTo(int x, int y) { return Line("moveto" + Numbers({x, y})); }
WmfTestWriter &WmfTestWriter::LineTo(int x, int y) { return Line("lineto" + Numbers({x, y})); }
WmfTestWriter &WmfTestWriter::WindowOrg(int x, int y) { return Line("org" + Numbers({x, y})); }
WmfTestWriter &WmfTestWriter::SaveDC() { return Line("save"); }
WmfTestWriter &WmfTestWriter::RestoreDC() { return Line("restore"); }

WmfTestWriter &WmfTestWriter::Ellipse(int left, int top, int right, int bottom)
{
    return Line("ellipse" + Numbers({left, top, right, bottom}));
}

WmfTestWriter &WmfTestWriter::Rectangle(int left, int top, int right, int bottom)
{
    return Line("rect" + Numbers({left, top, right, bottom}));
}

WmfTestWriter &WmfTestWriter::Font(int height, int weight, bool italic, const char *face)
{
    // The face name comes last, after a fixed count of numbers, as it may contain spaces.
    return Line("font" + Numbers({height, weight, italic ? 1 : 0}) + ' ' + face);
}

WmfTestWriter &WmfTestWriter::TextOut(int x, int y, const char *text)
{
    return Line("text" + Numbers({x, y}) + ' ' + text);
}

WmfTestWriter &WmfTestWriter::StretchDib(int x, int y, int width, int height, const QImage &picture, int bits,
                                         int pixelsPerMetre)
{
    // The picture's own width and height close the eight leading numbers and tell how many grey
    // values follow: 2 x 3 pixels give six, row by row from the top.
    QByteArray line = "dib" + Numbers({x, y, width, height, bits, pixelsPerMetre, picture.width(), picture.height()});
    for (int yy = 0; yy < picture.height(); ++yy)
        for (int xx = 0; xx < picture.width(); ++xx)
            line += ' ' + QByteArray::number(qGray(picture.pixel(xx, yy)));
    return Line(line);
}

WmfTestWriter &WmfTestWriter::Raw(std::uint16_t function, int words)
{
    return Line("raw" + Numbers({function, words}));
}

QByteArray WmfTestWriter::Finish()
{
    // The folder is deleted on return, so the bytes are read into memory first. The script is left
    // as it is, and Finish may be called again.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("fixture.wmf"));
    QProcess writer;
    // applicationDirPath needs a QCoreApplication, so the test program must have created one.
    writer.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("wmf_fixture_writer")), {out});
    if (!writer.waitForStarted())
        throw std::runtime_error("wmf_fixture_writer is missing beside the test program");
    writer.write(m_script);
    // Ends the helper's input once the script is through; a reader waiting for the end would
    // otherwise block the endless wait below.
    writer.closeWriteChannel();
    writer.waitForFinished(-1);
    if (writer.exitCode() != 0)
        throw std::runtime_error("wmf_fixture_writer failed: " + writer.readAllStandardError().toStdString());
    QFile file(out);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace lx::test
