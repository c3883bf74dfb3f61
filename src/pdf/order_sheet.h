#pragma once
// The order sheet: one A4 page in PDF with a page background and the
// job's preview picture placed into boxes. Its description is
// "Print_Layout.ini" in the program folder, a plain text file read line by
// line:
//
//   line 1   the background, relative to the program folder: a name with
//            ".pdf" is drawn from that document; one with ".wmf" is played
//            as a metafile, fitted to the page and centred; anything else:
//            blank page
//   "#f,n"   text size n for later text
//   "#PV,l,t,w,h"  a box for the preview in tenths of a millimetre from
//            the page's top-left corner (each divided by 10 and rounded)
//   others   ignored
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lx {

inline constexpr const char *OrderSheetLayoutFile = "Print_Layout.ini";

enum class OrderBackground { None, Pdf, Metafile };

struct TOrderSheetLayout {
    QString Background;               // as line 1 names it
    OrderBackground BackgroundKind = OrderBackground::None;
    double TextSize = 0;              // the last "#f"; 0 none
    std::vector<QRectF> PreviewBoxes; // mm from the top-left corner
};

TOrderSheetLayout ParseOrderSheetLayout(const QStringList &lines);

// The picture scaled by the smaller of the two box-to-picture ratios and
// centred in the box.
QRectF PreviewPlacement(const QRectF &box, const QSizeF &picture);

// A4 in millimetres.
inline constexpr double OrderSheetWidthMm = 210.0;
inline constexpr double OrderSheetHeightMm = 297.0;

struct TOrderSheetResult {
    bool Written = false;
    QString Error;            // why nothing was written
    bool MetafileSkipped = false; // a ".wmf" background without a player: the page was left blank
};

// Plays a metafile's bytes into a bitmap that fills box when fitted into
// it; null when the bytes cannot be played. The import folder has the
// player (RenderMetafileFitting).
using OrderSheetMetafilePlayer = std::function<QImage(const QByteArray &metafile, QSize box)>;

// Writes the sheet for layoutFile (its background relative to
// programFolder) to target, beside it first and renamed over it when
// complete; a null preview places no picture. A ".wmf" background that is
// missing or cannot be played writes nothing.
TOrderSheetResult WriteOrderSheet(const QString &target, const QString &layoutFile, const QString &programFolder,
                                  const QImage &preview, const OrderSheetMetafilePlayer &playMetafile = {});

} // namespace lx
