#pragma once
// Printing the drawing as the screen shows it, outside the job's output
// mode: a picture of the drawing surface scaled as chosen and centred on
// the printable area, and a plain-text report of the job's comments, texts
// and graphic objects in a fixed-width font, column by column.
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QPrinter;

namespace lx {

class TBMJob;

// Fixed-width column: cut to width characters, then blanks up to width + 1
// (every column ends with at least one blank).
QString PadColumn(const QString &text, int width);

enum class PrintScale { AsInDocument, FitToPage, Percent };

// A length in printer dots as whole centimetres (rounded half to even).
int DotsToCentimetres(double dots, int dpi);

// The factor the object is printed with: 1; the smaller of the two page
// sides in cm * 900 / object side (the object fills 90 % of the page); or
// percent / 100. Object sizes in 1/100 mm.
double PrintScaleFactor(PrintScale scale, double percent, int printableWidthCm, int printableHeightCm,
                        std::int32_t objectWidth, std::int32_t objectLength);

// Where the picture goes, in printer dots: the printed size, rounded, centred
// on the printable area (integer halving).
struct TPrintedRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TPrintedRect &) const = default;
};
TPrintedRect PrintedPictureRect(double factor, std::int32_t objectWidth, std::int32_t objectLength, int dpiX,
                                int dpiY, int printableWidth, int printableHeight);

// The size that is printed: the material of the print layout while the
// sheet preview is shown, else the plate (1/100 mm).
void PrintedObjectSize(const TBMJob &job, std::int32_t &width, std::int32_t &length);

// One line of the report with its look.
struct TReportLine {
    QString Text;
    int PointSize = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool NewPageBefore = false;
    bool operator==(const TReportLine &) const = default;
};

struct TReportParts {
    bool Comments = false;
    bool Texts = false;
    bool Graphics = false;
    bool Any() const { return Comments || Texts || Graphics; }
};

// The report's lines in the current language.
std::vector<TReportLine> BuildJobReport(const TBMJob &job, TReportParts parts);

// The family the report is printed in; the system draws it with its
// metric-compatible substitute where it is not installed.
inline constexpr const char *ReportFontFamily = "Courier New";

// The print job of the report (also its document title).
inline constexpr const char *ReportJobTitle = "Brakmel98";

// Prints the picture stretched into PrintedPictureRect on the printer's
// printable area. False when the printer cannot be started, or the PDF
// printer's file not written: failure then has the message naming it.
// nextPdfName: the PDF printer's next free name, for a file whose name
// another program took meanwhile (PdfPrinterDocument).
bool PrintPicture(QPrinter &printer, const QImage &picture, double factor, std::int32_t objectWidth,
                  std::int32_t objectLength, QString *failure = nullptr,
                  const std::function<QString()> &nextPdfName = {});
// Prints the lines, a new page where a line asks for it or the page is full.
// False as for PrintPicture.
bool PrintReportLines(QPrinter &printer, const std::vector<TReportLine> &lines, QString *failure = nullptr,
                      const std::function<QString()> &nextPdfName = {});

} // namespace lx
