// The PDF layer's names and numbers that need no PDF library: built into the
// program and into the qpdf module (qpdf_engine/CMakeLists.txt) alike.
#include "pdf/cut_contour.h"
#include "pdf/pdf_document.h"

namespace lx {

bool BoxFromNumber(int number, PdfBox *box)
{
    static const PdfBox boxes[] = {PdfBox::Media, PdfBox::Crop, PdfBox::Bleed, PdfBox::Trim,
                                   PdfBox::Art};
    if (number < 0 || number > 4)
        return false;
    *box = boxes[number];
    return true;
}

bool IsCutColorant(const QString &colorant)
{
    return colorant == QLatin1String("CutContour") || colorant == QLatin1String("PANTONE 801 C");
}

QString CutMarkerFile(const QString &cutPageFile)
{
    if (cutPageFile.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return cutPageFile.left(cutPageFile.size() - 4) + QStringLiteral(".ecc");
    return cutPageFile + QStringLiteral(".ecc");
}

} // namespace lx
