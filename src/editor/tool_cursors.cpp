/*
 * Builds the mouse cursors of the drawing surface. SurfaceQCursor answers the standard shapes
 * straight from Qt and passes other values to DrawingCursorPicture, which paints a cross-hair and
 * then the symbol found by SymbolOf into one small image. A value without a symbol gives a null
 * image, which SurfaceQCursor turns into the plain cross. Nothing is cached: each call for a
 * drawing cursor paints its picture anew.
 */
#include "editor/tool_cursors.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace lx {

namespace {

// 10 x 10 symbols: '#' black, '.' white, ' ' transparent.
using Symbol = std::array<const char *, 10>;

// clang-format off
constexpr Symbol Measure = {
    "##########",
    "#.#..#..##",
    "#.#..#..##",
    "#.#.....##",
    "#........#",
    "##########",
    "          ",
    "          ",
    "          ",
    "          ",
};
constexpr Symbol PaintBrush = {
    "       ## ",
    "      ##. ",
    "     ##.  ",
    "    ##.   ",
    "   ##.    ",
    "  ###.    ",
    " ####.    ",
    " ###.     ",
    "##..      ",
    "#.        ",
};
constexpr Symbol Polyline = {
    "#.        ",
    ".#.    #. ",
    " .#.  #.#.",
    "  .#.#. .#",
    "   .#.   #",
    "         #",
    "        .#",
    "        #.",
    "       #. ",
    "      #.  ",
};
constexpr Symbol Rectangle = {
    "##########",
    "#........#",
    "#.      .#",
    "#.      .#",
    "#.      .#",
    "#.      .#",
    "#.      .#",
    "#........#",
    "##########",
    "          ",
};
constexpr Symbol Circle = {
    "   ####   ",
    "  #....#  ",
    " #.    .# ",
    "#.      .#",
    "#.      .#",
    "#.      .#",
    "#.      .#",
    " #.    .# ",
    "  #....#  ",
    "   ####   ",
};
constexpr Symbol Text = {
    "##########",
    "##########",
    "....##....",
    "    ##    ",
    "    ##    ",
    "    ##    ",
    "    ##    ",
    "    ##    ",
    "    ##    ",
    "   .##.   ",
};
constexpr Symbol VText = {
    "#   ######",
    "#.  #.##.#",
    "#.   .##. ",
    ".#.   ##  ",
    " #.   ##  ",
    " #.   ##  ",
    " .#.  ##  ",
    "  #.  ##  ",
    "  #. .##. ",
    "          ",
};
constexpr Symbol Drill = {
    "    ##    ",
    "  ######  ",
    " #. ## .# ",
    " #  ##  # ",
    "##########",
    "##########",
    " #  ##  # ",
    " #. ## .# ",
    "  ######  ",
    "    ##    ",
};
constexpr Symbol Zoom = {
    "  ####    ",
    " #....#   ",
    "#. ## .#  ",
    "#.####.#  ",
    "#. ## .#  ",
    " #....#   ",
    "  #####   ",
    "      ### ",
    "       ###",
    "        ##",
};
// clang-format on

constexpr int Size = 18;
// The arms run from 1 to 11, five pixels to either side of 6, so the hot spot is the exact middle
// of the cross-hair. QCursor gets the same value, so changing it moves the click point as well,
// and the limits of the arm loops must follow.
constexpr int Hot = 6;    // hot spot in both directions
// First pixel clear of the cross-hair, whose white edge ends at 7. The symbol fills 8 to 17, which
// is just what Size = 18 holds; a larger corner would push pixels outside the image.
constexpr int Corner = 8; // where the symbol starts

// The returned pointer stays valid because the symbols have static storage.
const Symbol *SymbolOf(SurfaceCursor cursor)
{
    switch (cursor) {
    case SurfaceCursor::Measure: return &Measure;
    case SurfaceCursor::PaintBrush: return &PaintBrush;
    case SurfaceCursor::Polyline: return &Polyline;
    case SurfaceCursor::Rectangle: return &Rectangle;
    case SurfaceCursor::Circle: return &Circle;
    case SurfaceCursor::Text: return &Text;
    case SurfaceCursor::VText: return &VText;
    case SurfaceCursor::Drill: return &Drill;
    case SurfaceCursor::Zoom: return &Zoom;
    default: return nullptr;
    }
}

} // namespace

QImage DrawingCursorPicture(SurfaceCursor cursor)
{
    const Symbol *symbol = SymbolOf(cursor);
    if (!symbol)
        return {};
    QImage picture(Size, Size, QImage::Format_ARGB32);
    // A new QImage starts with uninitialised pixels, so whatever neither cross nor symbol paints
    // would show as noise.
    picture.fill(Qt::transparent);
    // The cross-hair, white-edged so that it shows on dark surfaces too.
    for (int d = 1; d <= 11; ++d) {
        for (int side : {-1, 1}) {
            picture.setPixelColor(d, Hot + side, Qt::white);
            picture.setPixelColor(Hot + side, d, Qt::white);
        }
    }
    // Black comes second: the white edge of one arm crosses the other, for instance at (6, 5), and
    // would leave gaps in it if painted last.
    for (int d = 1; d <= 11; ++d) {
        picture.setPixelColor(d, Hot, Qt::black);
        picture.setPixelColor(Hot, d, Qt::black);
    }
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The row is the first index, so a symbol appears just as it is laid out in the text;
            // a space leaves the pixel transparent.
            const char c = (*symbol)[std::size_t(y)][x];
            if (c == '#')
                picture.setPixelColor(Corner + x, Corner + y, Qt::black);
            else if (c == '.')
                picture.setPixelColor(Corner + x, Corner + y, Qt::white);
        }
    }
    return picture;
}

QCursor SurfaceQCursor(SurfaceCursor cursor)
{
    switch (cursor) {
    case SurfaceCursor::Arrow: return QCursor(Qt::ArrowCursor);
    case SurfaceCursor::Cross: return QCursor(Qt::CrossCursor);
    case SurfaceCursor::SizeAll: return QCursor(Qt::SizeAllCursor);
    case SurfaceCursor::SizeNS: return QCursor(Qt::SizeVerCursor);
    case SurfaceCursor::SizeWE: return QCursor(Qt::SizeHorCursor);
    case SurfaceCursor::SizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case SurfaceCursor::SizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case SurfaceCursor::Drag: return QCursor(Qt::DragMoveCursor);
    default: break;
    }
    const QImage picture = DrawingCursorPicture(cursor);
    if (picture.isNull())
        return QCursor(Qt::CrossCursor);
    return QCursor(QPixmap::fromImage(picture), Hot, Hot);
}

} // namespace lx
