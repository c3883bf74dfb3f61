#pragma once
// Placeable metafiles for the tests, written through libUEMF (1440 units
// per inch unless told otherwise). Each call appends one record; Finish
// runs wmf_fixture_writer (beside the test program) on the records, since
// libUEMF and libwmf cannot live in one program.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace lx::test {

class WmfTestWriter {
public:
    // The placeable header's box is (0, 0)-(width, height) in metafile units.
    WmfTestWriter(int width, int height, unsigned inch = 1440);

    WmfTestWriter &Polyline(const std::vector<std::pair<int, int>> &points);
    WmfTestWriter &Polygon(const std::vector<std::pair<int, int>> &points);
    WmfTestWriter &MoveTo(int x, int y);
    WmfTestWriter &LineTo(int x, int y);
    WmfTestWriter &WindowOrg(int x, int y);
    WmfTestWriter &SaveDC();
    WmfTestWriter &RestoreDC();
    WmfTestWriter &Ellipse(int left, int top, int right, int bottom);
    WmfTestWriter &Rectangle(int left, int top, int right, int bottom);
    WmfTestWriter &Font(int height, int weight, bool italic, const char *face);
    WmfTestWriter &TextOut(int x, int y, const char *text);
    // A picture as an uncompressed DIB of 1 or 8 bits per pixel (grey
    // palette for 8 bits), stretched over the destination box.
    WmfTestWriter &StretchDib(int x, int y, int width, int height, const QImage &picture, int bits,
                              int pixelsPerMetre = 3780);
    // A blank record of the given function with n parameter words.
    WmfTestWriter &Raw(std::uint16_t function, int words);

    // The file, with the end record.
    QByteArray Finish();

private:
    WmfTestWriter &Line(const QByteArray &line);
    QByteArray m_script;
};

} // namespace lx::test
