/*
 * Turns a job into print: one half works out sizes and report lines without touching a printer,
 * the other paints them. PrintPicture and PrintReportLines follow the same order: name the
 * document, start the PDF file, open the painter, draw, end the painter, commit the file. The
 * report's columns are counted in characters, so they line up only in a fixed-pitch font.
 */
#include "printers/printing_report.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "output/output_device.h"
#include "platform/printer_service.h"
#include "printers/print_run.h"
#include "render/paint_flags.h"
#include "settings/length_fields.h"

namespace lx {

QString PadColumn(const QString &text, int width)
{
    // left() returns the whole text for a negative count, so the width is held at 0 or more;
    // "Circle" in width 4 gives "Circ" and one blank.
    const int w = std::max(0, width);
    QString out = text.left(w);
    return out + QString(w + 1 - out.size(), QLatin1Char(' '));
}

int DotsToCentimetres(double dots, int dpi)
{
    if (dpi <= 0)
        return 0;
    return int(std::nearbyint(dots * 2.54 / dpi));
}

double PrintScaleFactor(PrintScale scale, double percent, int printableWidthCm, int printableHeightCm,
                        std::int32_t objectWidth, std::int32_t objectLength)
{
    switch (scale) {
    case PrintScale::AsInDocument: return 1.0;
    case PrintScale::Percent: return percent / 100.0;
    case PrintScale::FitToPage:
        if (objectWidth <= 0 || objectLength <= 0)
            return 1.0;
        // The smaller ratio decides, so both sides fit. On 19 by 28 cm an object of 10000 by 20000
        // gets min(1.71, 1.26) = 1.26; its length prints as 252 mm, 90 % of 280 mm. Small objects
        // are enlarged the same way.
        return std::min(printableWidthCm * 900.0 / objectWidth, printableHeightCm * 900.0 / objectLength);
    }
    return 1.0;
}

TPrintedRect PrintedPictureRect(double factor, std::int32_t objectWidth, std::int32_t objectLength, int dpiX,
                                int dpiY, int printableWidth, int printableHeight)
{
    TPrintedRect r;
    // One inch is 2540 units of 1/100 mm: 20000 at factor 1.26 and 600 dpi become 5953 dots.
    r.Width = int(std::nearbyint(factor * objectWidth * dpiX / 2540.0));
    r.Height = int(std::nearbyint(factor * objectLength * dpiY / 2540.0));
    // A picture wider than the area gets a negative Left and is cut on both sides alike: (4800 -
    // 5000) / 2 = -100.
    r.Left = (printableWidth - r.Width) / 2;
    r.Top = (printableHeight - r.Height) / 2;
    return r;
}

void PrintedObjectSize(const TBMJob &job, std::int32_t &width, std::int32_t &length)
{
    if (PaintFlags.MatrixPreviewShown) {
        width = job.PrinterLayout.MaterialWidth;
        length = job.PrinterLayout.MaterialLength;
        return;
    }
    // A job without objects is not asked for its plate and counts as 0 by 0.
    width = job.Count() > 0 ? job.Plate().Width : 0;
    length = job.Count() > 0 ? job.Plate().Height : 0;
}

namespace {

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

QString InfoLine(const TBMJob &job, int index) { return index < job.JobInfo.size() ? job.JobInfo[index] : QString(); }

// Reference points 1..9 row by row; 0 prints nothing.
QString AnchorName(std::uint8_t anchor) { return anchor >= 1 && anchor <= 9 ? Text(194 + anchor) : QString(); }

QString KindName(std::uint8_t kind)
{
    switch (kind) {
    case ObjectKind::Polyline: return Text(77);
    case ObjectKind::Circle: return Text(76);
    case ObjectKind::Rectangle: return Text(75);
    case ObjectKind::Picture: return Text(194);
    case ObjectKind::Plate: return Text(98262);
    default: return Text(98263);
    }
}

// BuildJobReport leaves out mode 2 before it gets here; a mode without a name leaves its column
// blank.
QString ModeName(std::uint8_t mode)
{
    switch (mode) {
    case 0: return Text(167);
    case 1: return Text(150);
    case 3: return Text(151);
    default: return QString();
    }
}

QString Hundredths(std::int32_t v) { return QString::number(v / 100.0, 'f', 2); }

} // namespace

std::vector<TReportLine> BuildJobReport(const TBMJob &job, TReportParts parts)
{
    std::vector<TReportLine> lines;
    // A break is noted here and used up by the next added line, so it falls on the first line of
    // the following part.
    bool pageBreak = false;
    auto add = [&](TReportLine line) {
        line.NewPageBefore = pageBreak;
        pageBreak = false;
        lines.push_back(std::move(line));
    };
    TLengthUnit unit = CurrentLengthUnit();
    if (job.UnitFactor > 0)
        unit.factor = job.UnitFactor;
    auto length = [&](std::int32_t v) { return LengthText(v, unit); };

    if (parts.Comments) {
        // The braces fill TReportLine in field order: text, point size, bold, italic, underline.
        // The padding to 60 lets the underline run on past the words.
        add({PadColumn(Text(176), 60), 12, true, false, true});
        add({Text(172) + InfoLine(job, 0), 10, true});
        add({Text(173) + InfoLine(job, 1), 10, true});
        add({Text(174) + InfoLine(job, 2), 10, true});
        add({PadColumn(Text(175) + InfoLine(job, 3), 60), 10, true, false, true});
        // The comment lines; the tab name after them is no comment.
        for (int i = 4; i < std::min<int>(8, job.JobInfo.size()); ++i)
            add({job.JobInfo[i], 8, false, true});
        pageBreak = parts.Texts || parts.Graphics;
    }
    if (parts.Texts) {
        add({PadColumn(Text(188), 10) + PadColumn(Text(189), 10) + PadColumn(Text(98260), 15)
                 + PadColumn(Text(98261), 10) + PadColumn(Text(193), 15) + Text(79),
             8, true, false, true});
        add({QString(), 8});
        // Continuation lines start under the text column: the widths 10, 10, 15, 10 and 15 plus
        // one blank each make 65.
        const QString indent(65, QLatin1Char(' '));
        for (int i = 0; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            if (!IsFixedOrVariableText(o))
                continue;
            const QString front = PadColumn(length(o.AnchorX), 10) + PadColumn(length(o.AnchorY), 10)
                                  + PadColumn(o.FontName, 15) + PadColumn(length(o.Size), 10)
                                  + PadColumn(AnchorName(o.AnchorPos), 15);
            const QString text = o.Lines.join(QLatin1Char('|'));
            add({front + text.left(45), 8});
            // A text of 100 characters takes rows of 45, 45 and 10; one of 45 or fewer never
            // enters the loop.
            for (int at = 45; at < text.size(); at += 45)
                add({indent + text.mid(at, 45), 8});
        }
        pageBreak = parts.Graphics;
    }
    if (parts.Graphics) {
        // These widths must match those of the rows below, or the headings shift against their
        // columns.
        add({PadColumn(Text(187), 20) + PadColumn(Text(188), 10) + PadColumn(Text(189), 10) + PadColumn(Text(67), 10)
                 + PadColumn(Text(68), 10) + PadColumn(Text(190), 8) + PadColumn(Text(191), 8)
                 + PadColumn(Text(192), 15) + Text(193),
             8, true, false, true});
        add({QString(), 8});
        for (int i = 0; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            if (o.Kind == ObjectKind::DataHeader || o.Kind == ObjectKind::Character || o.EngraveMode == 2)
                continue;
            add({PadColumn(KindName(o.Kind), 20) + PadColumn(length(o.XL), 10) + PadColumn(length(o.YL), 10)
                     + PadColumn(length(o.Width), 10) + PadColumn(length(o.Height), 10)
                     + PadColumn(Hundredths(o.Rotation), 8) + PadColumn(Hundredths(o.Slant), 8)
                     + PadColumn(ModeName(o.EngraveMode), 15) + AnchorName(o.AnchorPos),
                 8});
        }
    }
    return lines;
}

bool PrintPicture(QPrinter &printer, const QImage &picture, double factor, std::int32_t objectWidth,
                  std::int32_t objectLength, QString *failure, const std::function<QString()> &nextPdfName)
{
    printer.setDocName(QString::fromLatin1(ReportJobTitle));
    PdfPrinterDocument document(printer, nextPdfName);
    if (!StartPdfPrinterFile(document, failure))
        return false;
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // The painter's origin is the printable area's corner.
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const TPrintedRect r = PrintedPictureRect(factor, objectWidth, objectLength, printer.logicalDpiX(),
                                              printer.logicalDpiY(), area.width(), area.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target rectangle comes from the object's size, not the picture's pixels, so a picture of
    // other proportions is distorted.
    p.drawImage(QRect(r.Left, r.Top, r.Width, r.Height), picture);
    // The painter has to end before the file is committed, since its last output is written then;
    // a failed end skips the commit.
    return p.end() && CommitPdfPrinterFile(document, failure);
}

bool PrintReportLines(QPrinter &printer, const std::vector<TReportLine> &lines, QString *failure,
                      const std::function<QString()> &nextPdfName)
{
    printer.setDocName(QString::fromLatin1(ReportJobTitle));
    PdfPrinterDocument document(printer, nextPdfName);
    if (!StartPdfPrinterFile(document, failure))
        return false;
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    int y = 0;
    bool ok = true;
    for (const TReportLine &line : lines) {
        QFont font(QString::fromLatin1(ReportFontFamily));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setPointSize(line.PointSize);
        font.setBold(line.Bold);
        font.setItalic(line.Italic);
        font.setUnderline(line.Underline);
        p.setFont(font);
        // Metrics are taken for the printer, so heights are in the same dots as area; screen
        // metrics would not match them.
        const QFontMetrics m(font, &printer);
        // Both conditions ask for y > 0, so no page stays empty before a break, and a line taller
        // than the page is still printed.
        if ((line.NewPageBefore && y > 0) || (y > 0 && y + m.height() > area.height())) {
            // newPage stands first so that it runs even after an earlier failure, which ok keeps.
            ok = printer.newPage() && ok;
            y = 0;
        }
        p.drawText(0, y + m.ascent(), line.Text);
        y += m.height();
    }
    return p.end() && ok && CommitPdfPrinterFile(document, failure);
}

} // namespace lx
