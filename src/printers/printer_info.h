#pragma once
// What the printer information window shows of a printer: its page and
// printable area, offsets, resolution, margins and the paper sizes its
// driver allows, as texts in millimetres and dots per inch.
#include <QString>
#include <QStringList>

namespace lx {

struct TPrinterInfoTexts {
    QString Name;
    QString PrintableWidth, PrintableHeight; // " mm"
    QString PageWidth, PageHeight;
    QString OffsetX, OffsetY;
    QString DpiX, DpiY;                       // " dpi"
    QString LeftMargin, RightMargin;
    QString SmallestPaper, LargestPaper;      // width " x " height " mm"
    bool Known = false;                       // the printer was found
};

// The printer shown: the job's, else the default one.
QString PrinterInfoPrinterName();
// The values of the named printer; Known false (values empty) when it is
// no printer of the current printer service.
TPrinterInfoTexts PrinterInfoFor(const QString &name);

} // namespace lx
