#pragma once
// The path construction of a PDF page as a list of elements, for the
// vector import of PostScript drawings (Ghostscript turns them into PDF
// first): m, l, c, v, y, re and h of the content stream and the forms it
// draws, in PDF points after the current transformation matrix.
#include <QString>

#include <cstddef>
#include <limits>
#include <vector>

namespace lx {

struct TPdfPathElement {
    enum Type { Move, Line, Spline };
    Type Kind = Move;
    // Move and Line: P3 only (the point reached); Spline: P1 and P2 are the
    // control points and P3 the end.
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
};

// Bounds on the work of one page, forms drawn included: elements, subpaths
// (moves) and operators. Beyond any the page is refused as too large.
struct TPdfPathLimits {
    std::size_t MaxElements = std::numeric_limits<std::size_t>::max();
    std::size_t MaxSubpaths = std::numeric_limits<std::size_t>::max();
    std::size_t MaxOperators = std::size_t(1) << 24;
};

// Page 1 of the file. False with a technical text in *error when the file
// cannot be read or the content is malformed, and with *tooLarge set when
// the page went past a limit.
bool ReadPdfPathElements(const QString &path, std::vector<TPdfPathElement> &elements, QString *error = nullptr,
                         const TPdfPathLimits &limits = {}, bool *tooLarge = nullptr);

} // namespace lx
