/*
 * Measures the path lengths, lifts, areas and text sizes of a job's objects, writes them as a
 * report or as CSV, and derives material use, machine time and cost from them. Hooks in the output
 * code trigger the measuring, and the sums collect in the members until ResetStatistics clears
 * them. CalcPlateUsage and CalcRollUsage store their result in Usage, and CalcResourceCost reads
 * both the sums and Usage. The order is therefore reset, measure, compute the usage, then cost the
 * resources.
 */
#include "production/calc_tools.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "pdf/pdf_object_painter.h"
#include "pdf/print_and_cut.h"
#include "production/material_parameter.h"
#include "platform/atomic_file.h"
#include "render/paint_flags.h"
#include "render/painter_settings.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

void TCalcVectorType::Reset()
{
    LastPenFlag = 0;
    PosX = PosY = TravelLength = ObjectLength = ZLength = 0;
    ObjectCount = ZCount = 0;
    TextSizes.clear();
}

// Measuring adds to these sums, so without this call a new run counts on top of the last one.
// Usage, the plate size, the job and its index range are not touched.
void TCalcTools::ResetStatistics()
{
    PdfCount = 0;
    PdfArea = SurfaceArea = CutFileContourLength = PrintFileContourLength = 0;
    Standard.Reset();
    CutOuts.Reset();
    Frames.Reset();
}

double TCalcTools::Distance(double x1, double y1, double x2, double y2)
{
    return std::hypot(x2 - x1, y2 - y1);
}

// Adds up 500 straight chords between points found by repeated linear interpolation of the control
// points. Chords cut the bends, so the result is slightly short for a curved path and exact, apart
// from rounding, for a straight one.
double TCalcTools::BezierLength(double x0, double y0, double x1, double y1, double x2, double y2,
                                double x3, double y3)
{
    auto point = [&](double t, double *x, double *y) {
        auto lerp = [t](double a, double b) { return a + (b - a) * t; };
        const double ax = lerp(x0, x1), ay = lerp(y0, y1);
        const double bx = lerp(x1, x2), by = lerp(y1, y2);
        const double cx = lerp(x2, x3), cy = lerp(y2, y3);
        const double dx = lerp(ax, bx), dy = lerp(ay, by);
        const double ex = lerp(bx, cx), ey = lerp(by, cy);
        *x = lerp(dx, ex);
        *y = lerp(dy, ey);
    };
    constexpr int kSteps = 500;
    double sum = 0, px = x0, py = y0;
    for (int i = 0; i < kSteps; ++i) {
        double x = 0, y = 0;
        // The parameter runs from 1/500 to 1: the start point is already held in px and py, and
        // the last chord ends at the end point.
        point(double(i + 1) / kSteps, &x, &y);
        sum += Distance(px, py, x, y);
        px = x;
        py = y;
    }
    return sum;
}

namespace {

const char *const kPrintMarker = "PrintMarker";

// Mode 3 takes its depth from BTHICKNESS, every other mode from DEPTH. PassCount splits this value
// into passes.
double TotalDepth(const TBMObject &o)
{
    return o.EngraveMode == 3 ? o.EngraveParams.BTHICKNESS : o.EngraveParams.DEPTH;
}

// Sizes that agree after division by ten are treated as a circle. Others use Ramanujan's
// approximation for an ellipse: Width 400 and Height 200 give half axes of 200 and 100, h = 1/3
// and a perimeter of about 968.8.
double Perimeter(const TBMObject &o)
{
    if (o.Width / 10 == o.Height / 10)
        return std::numbers::pi * o.Width;
    const double a = o.Width / 2.0, b = o.Height / 2.0;
    // Two zero sizes have already returned 0 as a circle; this catches sizes of opposite sign,
    // whose sum would be a zero divisor.
    if (a + b == 0)
        return 0;
    const double h = (a - b) / (a + b);
    return std::numbers::pi * (a + b) * (1 + 3 * h * h / (10 + std::sqrt(4 - 3 * h * h)));
}

// The fallback stands in when the language store has no text for the number, so a report line does
// not lose its caption.
QString Text(int number, const char *fallback)
{
    const QString t = LanguagePropertyDialog().GetText(number);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

// A caption followed by one blank.
QString Label(int number, const char *fallback) { return Text(number, fallback) + QLatin1Char(' '); }

// The blocks of the three engraving modes, in the order the report and the file show them.
struct ModeBlock {
    // A pointer to member lets the report and the CSV run the same loop over the three sets of
    // sums. A further mode needs an entry here as well as a call in MeasureJobPaths.
    TCalcVectorType TCalcTools::*sums;
    int text;
    const char *title; // without its blank
};
constexpr ModeBlock kModeBlocks[] = {{&TCalcTools::Standard, 98516, "Standard-Objekte:"},
                                     {&TCalcTools::CutOuts, 98517, "Durchbrüche:"},
                                     {&TCalcTools::Frames, 98518, "Rahmen/Kartenschnitte:"}};

} // namespace

// Rounds up, so a remainder costs a pass of its own: a depth of 250 at 100 per pass gives 2 + 1 =
// 3. A depth of 0 with a positive BGDEPTH gives no pass; such an object adds no path but is still
// counted as an object.
std::int32_t TCalcTools::PassCount(const TBMObject &o)
{
    if (o.EngraveMode == 1)
        return 1;
    const std::int32_t total = std::int32_t(TotalDepth(o));
    const std::int32_t perPass = o.EngraveParams.BGDEPTH;
    // A missing pass depth means one pass and keeps the division below from a zero divisor.
    if (perPass <= 0)
        return 1;
    return total / perPass + (total % perPass != 0 ? 1 : 0);
}

// Tells which objects the current sheet output skips, so that they are not measured either. The
// rules build on each other and a later one overrides an earlier one, so their order matters.
bool TCalcTools::LeftOutOfSheet(const TBMObject &o)
{
    if (!PaintFlags.MatrixToGraphicCanvas && !PaintFlags.MatrixToValentinBitmap)
        return false;
    const bool marker = o.Name == QLatin1String(kPrintMarker);
    // These text headers stay in whatever their mode and the cut pass, hence the return before any
    // of the rules below.
    if (o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(0) || o.TextFlags.Has(1))
        && (marker || (o.EngraveParams.TOOLWIDTH == 1 && o.FillColor != o.LineColor)))
        return false;
    if (o.Kind == ObjectKind::Character && marker)
        return false;
    bool out = o.EngraveMode == 0;
    if (!PainterSettings.CreateCutData)
        return out;
    // The two passes split the modes: pass 0 leaves out modes 1 and 3, pass 1 leaves out mode 2
    // except for the border frame. Mode 0 is out in both.
    const std::uint8_t pass = OutputState().PrintCutPass;
    if (pass == 0 && (o.EngraveMode == 1 || o.EngraveMode == 3))
        out = true;
    else if (pass == 1 && o.EngraveMode == 2 && o.Name != QLatin1String("BORDERFRAME"))
        out = true;
    // While card frames are drawn, everything but the two frame names drops out, whatever the pass
    // decided.
    if (PaintFlags.CardFrameFlag && o.Name != QLatin1String("BORDERFRAME")
        && o.Name != QLatin1String("Cardframe"))
        out = true;
    // Comes last so that marker shapes return to the sheet even when a rule above has removed
    // them.
    if ((o.Kind == ObjectKind::Rectangle || o.Kind == ObjectKind::Polyline
         || o.Kind == ObjectKind::Circle)
        && marker)
        out = false;
    return out;
}

// Follows the tool through the objects of one mode in their stored order, starting at the origin
// and carrying PosX and PosY from object to object. Lengths are in model units and are added to
// what s already holds; just the position starts afresh. Filled objects of mode 1 also add to
// SurfaceArea, which belongs to the tools and not to s.
void TCalcTools::MeasureModePaths(std::uint8_t mode, TCalcVectorType &s)
{
    s.PosX = s.PosY = 0;
    if (!Job)
        return;
    const TBMJob &job = *Job;
    const TPrinterLayout &layout = job.PrinterLayout;
    const bool multi = MultiMatrixSwitch(layout);
    const double w0 = multi ? layout.MultiMatrixWidth : layout.MaterialWidth;
    const double h0 = multi ? layout.MultiMatrixLength : layout.MaterialLength;
    // Both ends of the range are clamped to the job, so an empty job or a range beyond its end
    // makes the loop run zero times.
    const int last = std::min(LastIndex, job.Count() - 1);
    for (int i = std::max(0, FirstIndex); i <= last; ++i) {
        const TBMObject &o = job[i];
        if (o.EngraveMode != mode || !ObjectInOutput(o) || LeftOutOfSheet(o))
            continue;
        const double lift = o.EngraveParams.HEIGHT;
        const std::int32_t passes = PassCount(o);
        // Each pass repeats the whole path, so lengths, lifts and character counts grow with the
        // passes: a text of 5 characters in 3 passes counts 15.
        for (std::int32_t p = 0; p < passes; ++p) {
            switch (o.Kind) {
            case ObjectKind::DataHeader: {
                if (!o.TextFlags.Has(1))
                    break;
                qsizetype characters = 0;
                for (const QString &line : o.Lines)
                    characters += line.size();
                // An entry reads "size#characters", with one entry for each size. Another 5
                // characters of size 500 turn "500#12" into "500#17". Both writers split the entry
                // at the same sign, so the format must change in all three places together.
                const QString key = QString::number(o.Size);
                bool found = false;
                for (QString &entry : s.TextSizes) {
                    const qsizetype hash = entry.indexOf(QLatin1Char('#'));
                    if (entry.left(hash) == key) {
                        entry = key + QLatin1Char('#') + QString::number(entry.mid(hash + 1).toLongLong() + characters);
                        found = true;
                        break;
                    }
                }
                if (!found)
                    s.TextSizes << key + QLatin1Char('#') + QString::number(characters);
                break;
            }
            case ObjectKind::Polyline:
            case ObjectKind::Character: {
                if (o.Points.empty())
                    break;
                const TPolyPoint &first = o.Points.front();
                // The way from the last object to the first point counts as travel, whatever flag
                // that point has.
                s.TravelLength += Distance(s.PosX, s.PosY, first.X, first.Y);
                s.PosX = first.X;
                s.PosY = first.Y;
                s.LastPenFlag = first.Flag;
                // The flag of a segment's end point decides its kind: 0 is travel, 1 is drawn, and
                // other values only move the position. Starting at (0,0) with flag 0, the points
                // (1000,0) flag 1, (1000,500) flag 0 and (0,500) flag 1 give 2000 drawn, 500
                // travelled, three lifts in ZLength and a ZCount of 2.
                for (size_t k = 1; k < o.Points.size(); ++k) {
                    const TPolyPoint &a = o.Points[k - 1], &b = o.Points[k];
                    if (b.Flag == 0) {
                        s.ZLength += lift;
                        s.TravelLength += Distance(a.X, a.Y, b.X, b.Y);
                    } else if (b.Flag == 1) {
                        // Only the change from travel to drawing lowers the tool, so a run of
                        // drawn segments counts once.
                        if (a.Flag == 0) {
                            s.ZLength += lift;
                            ++s.ZCount;
                        }
                        s.ObjectLength += Distance(a.X, a.Y, b.X, b.Y);
                    }
                    s.PosX = b.X;
                    s.PosY = b.Y;
                    s.LastPenFlag = b.Flag;
                }
                break;
            }
            case ObjectKind::Circle:
            case ObjectKind::DrillHole:
            case ObjectKind::DrillMark:
            case ObjectKind::Rectangle:
                // These outlines are closed: one approach, one lift, and the position ends where
                // it began, at XL and YL.
                s.TravelLength += Distance(s.PosX, s.PosY, o.XL, o.YL);
                s.ZLength += lift;
                ++s.ZCount;
                s.ObjectLength += o.Kind == ObjectKind::Rectangle ? 2.0 * (double(o.Width) + o.Height)
                                                                  : Perimeter(o);
                s.PosX = o.XL;
                s.PosY = o.YL;
                break;
            default:
                break;
            }
        }
        // Outside the pass loop, so an object counts once however many passes it takes. Text
        // headers are not counted as objects.
        if (o.Kind != ObjectKind::DataHeader)
            ++s.ObjectCount;
        // Sizes are turned into millimetres and each side grows by half of TOOLWIDTH. A rectangle
        // of 1000 x 500 with a TOOLWIDTH of 20 has t = 0.1 and adds 10.1 * 5.1 = 51.51 mm².
        if (o.EngraveMode == 1 && o.UseFillColor) {
            const double t = o.EngraveParams.TOOLWIDTH / 200.0;
            if (o.Kind == ObjectKind::Rectangle
                || (o.Kind == ObjectKind::DataHeader && o.FontType == FontKind::Barcode)) {
                SurfaceArea += (o.Height / 100.0 + t) * (o.Width / 100.0 + t);
            } else if (o.Kind == ObjectKind::Circle) {
                // Dividing by 200 gives the half axes in millimetres, and each of them grows by t.
                SurfaceArea += std::numbers::pi * (o.Height / 200.0 + t) * (o.Width / 200.0 + t);
            } else if ((o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::Character)
                       && o.Points.size() > 1) {
                // The area is that of the box around the points, not of the outline itself. The
                // minimums start at the sheet size and the maximums at 0, so that the first drawn
                // point inside the sheet replaces both.
                double minX = w0, minY = h0, maxX = 0, maxY = 0;
                bool drawn = false;
                for (size_t k = 1; k < o.Points.size(); ++k) {
                    const TPolyPoint &q = o.Points[k];
                    if (q.Flag == 0)
                        continue;
                    drawn = true;
                    minX = std::min<double>(minX, q.X);
                    minY = std::min<double>(minY, q.Y);
                    maxX = std::max<double>(maxX, q.X);
                    maxY = std::max<double>(maxY, q.Y);
                }
                // Without a drawn point there is no area (not a negative one).
                if (drawn)
                    SurfaceArea += ((maxX - minX) / 100.0 + t) * ((maxY - minY) / 100.0 + t);
            }
        }
    }
    // Adds the way home. Each mode is a round trip of its own, since the next call starts at the
    // origin again.
    if (s.PosX != 0 || s.PosY != 0)
        s.TravelLength += Distance(s.PosX, s.PosY, 0, 0);
}

// Runs the modes as three separate trips. A second call adds to the first, which lets a job be
// measured in several index ranges.
void TCalcTools::MeasureJobPaths()
{
    MeasureModePaths(1, Standard);
    MeasureModePaths(3, CutOuts);
    MeasureModePaths(2, Frames);
    // The entries are compared as text, not as numbers, so "1000#3" comes before "500#17".
    for (TCalcVectorType *s : {&Standard, &CutOuts, &Frames})
        std::sort(s->TextSizes.begin(), s->TextSizes.end(),
                  [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    // An empty job keeps the previous plate size, and Plate() is not asked for an object that does
    // not exist.
    if (Job && Job->Count() > 0) {
        PlateWidth = Job->Plate().Width;
        PlateHeight = Job->Plate().Height;
    }
}

// The area is added even when countIt is false. The writers show their PDF block only for a
// PdfCount above 0, so an area without a count does not appear there.
void TCalcTools::AddPdfObject(bool countIt, double width, double height)
{
    PdfArea += width * height;
    if (countIt)
        ++PdfCount;
}

void TCalcTools::AddContourLengths(double printFileLength, double cutFileLength)
{
    PrintFileContourLength += printFileLength;
    CutFileContourLength += cutFileLength;
}

void TCalcTools::BuildStatisticsReport(QStringList &lines) const
{
    lines.clear();
    // Without a job, or with a factor that is not positive, 100 model units count as a millimetre,
    // so the divisions below cannot meet a zero.
    const double factor = Job && Job->UnitFactor > 0 ? Job->UnitFactor : 100.0;
    auto num = [&](double v) { return FormatFloat(NumberFormat, v); };
    const QString rule = QStringLiteral("-----------");
    const QString tab = QStringLiteral("\t");
    lines << Text(98510, "Statistik:") << QString();
    if (PdfCount > 0) {
        lines << rule << QString() << Label(98511, "Anzahl PDF Objekte:") + tab + QString::number(PdfCount)
              << Label(98512, "Fläche PDF:") + tab + num(PdfArea / 10000) + QStringLiteral(" mm²")
              << QString() << Text(98513, "Länge CutContour:")
              << Label(98514, "... in Druckdatei  :") + tab + num(PrintFileContourLength / factor) + QStringLiteral(" mm")
              << Label(98515, "... in Schneiddatei:") + tab + num(CutFileContourLength / factor) + QStringLiteral(" mm")
              << QString();
    }
    for (const ModeBlock &b : kModeBlocks) {
        const TCalcVectorType &s = this->*b.sums;
        lines << rule << QString() << Label(b.text, b.title) + tab + QString::number(s.ObjectCount) << QString()
              << Label(98519, "Objektwege:") + tab + num(s.ObjectLength / 100) + QStringLiteral(" mm")
              << Label(98520, "Verfahrwege:") + tab + num(s.TravelLength / 100) + QStringLiteral(" mm")
              << QString() << Label(98521, "Wege Z-Ache:") + tab + num(s.ZLength / factor)
              << Text(98522, "Anzahl Z:") + tab + QString::number(s.ZCount) << QString();
        if (s.TextSizes.isEmpty()) {
            lines << Label(98523, "Texte:") + tab + Text(98524, "keine Zeichen vorhanden");
        } else {
            lines << Text(98523, "Texte:");
            for (const QString &entry : s.TextSizes) {
                // Splits what MeasureModePaths joined: "500#17" with a factor of 100 becomes size
                // 5 with 17 characters.
                const qsizetype hash = entry.indexOf(QLatin1Char('#'));
                lines << Label(98526, "Schriftgröße:") + tab + num(entry.left(hash).toDouble() / factor)
                             + QStringLiteral(" mm") + (QStringLiteral(" ") + Text(98527, "/ Anzahl Zeichen:") + QStringLiteral("  ")) + entry.mid(hash + 1);
            }
        }
        lines << QString();
    }
    lines << rule;
}

// Same blocks and order as the report, with semicolons in place of tabs. Each entry becomes one
// line of the file, and an empty entry an empty line.
QStringList TCalcTools::StatisticsCsvLines() const
{
    QStringList lines;
    const double factor = Job && Job->UnitFactor > 0 ? Job->UnitFactor : 100.0;
    auto num = [&](double v) { return FormatFloat(NumberFormat, v); };
    const QString rule = QStringLiteral("----------- ;");
    const QString gap = QStringLiteral(" ; ");
    const QString sep = QStringLiteral(";");
    lines << Text(98510, "Statistik:") + QStringLiteral(" ;") << gap;
    if (PdfCount > 0) {
        lines << rule << Label(98511, "Anzahl PDF Objekte:") + sep + QString::number(PdfCount)
              << Label(98512, "Fläche PDF:") + sep + num(PdfArea / 10000) << gap
              << Text(98513, "Länge CutContour:") + QStringLiteral(" ;")
              << Label(98514, "... in Druckdatei  :") + sep + num(PrintFileContourLength / factor)
              << Label(98515, "... in Schneiddatei:") + sep + num(CutFileContourLength / factor) << QString();
    }
    for (const ModeBlock &b : kModeBlocks) {
        const TCalcVectorType &s = this->*b.sums;
        lines << rule << gap << Label(b.text, b.title) + sep + QString::number(s.ObjectCount) << QString()
              << Label(98519, "Objektwege:") + sep + num(s.ObjectLength / factor)
              << Label(98520, "Verfahrwege:") + sep + num(s.TravelLength / factor) << gap
              << Label(98521, "Wege Z-Ache:") + sep + num(s.ZLength / factor)
              << Text(98522, "Anzahl Z:") + QStringLiteral(" ;") + QString::number(s.ZCount) << gap;
        if (s.TextSizes.isEmpty()) {
            lines << Label(98523, "Texte:") + QStringLiteral("; ") + Text(98524, "keine Zeichen vorhanden");
        } else {
            lines << Label(98523, "Texte:") + sep;
            for (const QString &entry : s.TextSizes) {
                const qsizetype hash = entry.indexOf(QLatin1Char('#'));
                lines << Label(98526, "Schriftgröße:") + sep + num(entry.left(hash).toDouble() / factor)
                             + QStringLiteral(" ; mm") + (QStringLiteral(" ") + Text(98527, "/ Anzahl Zeichen:") + QStringLiteral("  ")) + entry.mid(hash + 1);
            }
        }
        lines << gap;
    }
    lines << rule;
    return lines;
}

bool TCalcTools::BuildStatisticsCsv(const QString &fileName, QString *error) const
{
    // The join puts line breaks between the entries only, so the last one is added by hand. The
    // text is written as UTF-8 without a byte order mark.
    const QByteArray bytes = (StatisticsCsvLines().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    return WriteFileAtomically(fileName, bytes, error);
}

// Passing null removes the hooks. They hold the bare pointer, so this must happen before the tools
// are destroyed, or the next output would call into a dead object.
void InstallCalcToolsHooks(TCalcTools *tools)
{
    if (!tools) {
        SheetComposerHooks().MeasureJobPaths = nullptr;
        PdfPaintHooks.AddUsage = nullptr;
        PrintAndCutHooks().AddContourLengths = nullptr;
        return;
    }
    SheetComposerHooks().MeasureJobPaths = [tools](TBMJob &job, int first, int last) {
        // The address is kept after the hook returns and the reports, the CSV and the production
        // data read through it, so the job has to live as long as they are used.
        tools->Job = &job;
        tools->FirstIndex = first;
        tools->LastIndex = last;
        tools->MeasureJobPaths();
    };
    PdfPaintHooks.AddUsage = [tools](double width, double height) { tools->AddPdfObject(true, width, height); };
    PrintAndCutHooks().AddContourLengths = [tools](double print, double cut) {
        tools->AddContourLengths(print, cut);
    };
}

} // namespace lx

// ---- material use, machine times and costs ----

namespace lx {

namespace {

QString Message(int number) { return LanguagePropertyDialog().GetText(number); }

void Fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// Gives no value for empty text or for a decimal such as "12.5", which lets callers tell an
// unreadable parameter from a real 0.
std::optional<std::int32_t> IntegerParameter(const QString &text)
{
    bool ok = false;
    const std::int32_t v = text.trimmed().toInt(&ok);
    return ok ? std::optional<std::int32_t>(v) : std::nullopt;
}

} // namespace

// 3725 seconds become 01:02:05. Two digits are the minimum width, so 100 hours show as 100:00:00.
QString SecondsText(std::int32_t s)
{
    const auto two = [](std::int32_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(s / 3600) + QLatin1Char(':') + two(s % 3600 / 60) + QLatin1Char(':') + two(s % 3600 % 60);
}

namespace {

// Steps shared by plates and rolls; false when a size that divides is 0.
bool PagesOnMaterial(const TMaterialParameter *m, QString *error, TMaterialUsage &u, std::int32_t &w,
                     std::int32_t &l)
{
    if (!m || !CurrentJob) {
        Fail(error, Message(98917).arg(QString()));
        return false;
    }
    const TBMJob &job = *CurrentJob;
    w = job.PrinterLayout.MaterialWidth;
    l = job.PrinterLayout.MaterialLength;
    // Every size that divides below has to be positive, so this test must stay ahead of the
    // divisions.
    if (w <= 0 || l <= 0 || m->Width <= 0 || m->Length <= 0) {
        Fail(error, Message(98917).arg(m->MaterialCode));
        return false;
    }
    // Only whole pages count and pages are not turned. A plate of 100000 x 60000 holds 3 across
    // and 3 along of a 30000 x 20000 page, so 9. For 20 pages that makes 2 full plates, 2 pages in
    // 1 started row, a RestLength of 20000 and a TotalLength of 140000.
    u.PagesAcross = m->Width / w;
    u.PagesAlong = m->Length / l;
    u.PagesPerPlate = u.PagesAcross * u.PagesAlong;
    // A page larger than the material in either direction gives 0 here, which would be a divisor
    // in the next steps.
    if (u.PagesPerPlate <= 0) {
        Fail(error, Message(98917).arg(m->MaterialCode));
        return false;
    }
    const std::int32_t n = job.SheetPageCount;
    u.FullPlates = n / u.PagesPerPlate;
    u.RestPages = n % u.PagesPerPlate;
    u.RestRows = u.RestPages / u.PagesAcross + (u.RestPages % u.PagesAcross != 0 ? 1 : 0);
    u.RestLength = u.RestRows * l;
    u.TotalLength = u.FullPlates * m->Length + u.RestLength;
    const TBMObject &plate = job.Plate();
    // The copies across and down of the last sheet layout, which the job
    // keeps (the print run puts the composer's record back afterwards).
    u.PageUsage = double(plate.Width) * (job.MatrixColumns * job.MatrixRows) * plate.Height / (double(w) * l);
    return true;
}

} // namespace

// Works on a local copy, so a failure leaves both the caller's record and the stored Usage as they
// were. The stored one is what CalcResourceCost reads later.
bool TCalcTools::CalcPlateUsage(TMaterialUsage &usage, QString *error)
{
    TMaterialUsage u;
    std::int32_t w = 0, l = 0;
    if (!PagesOnMaterial(Material, error, u, w, l))
        return false;
    u.CopiesAcross = CurrentJob->MatrixColumns;
    u.CopiesDown = CurrentJob->MatrixRows;
    u.CopiesPerPage = u.CopiesAcross * u.CopiesDown;
    const TBMJob &job = Job ? *Job : *CurrentJob;
    const double copies = double(job.MatrixCopyCount) * (ProgramOptions ? ProgramOptions->CopyCount : 1);
    const TBMObject &plate = job.Plate();
    // The printed area as a share of the full plates plus one. Scaling by 1000 cancels out: 50
    // copies of 10000 x 5000 on 2 + 1 plates of 100000 x 60000 give 2500 / 18000, about 0.14.
    u.MaterialUsage = copies * plate.Width / 1000.0 * plate.Height / 1000.0
                      / (Material->Width / 1000.0 * Material->Length / 1000.0 * (u.FullPlates + 1));
    usage = u;
    Usage = u;
    return true;
}

bool TCalcTools::CalcRollUsage(TMaterialUsage &usage, QString *error)
{
    TMaterialUsage u = usage; // copies across and down stay as they were
    std::int32_t w = 0, l = 0;
    if (!PagesOnMaterial(Material, error, u, w, l))
        return false;
    u.CopiesPerPage = CurrentJob->MatrixColumns * CurrentJob->MatrixRows;
    // The page length cancels out, so this is the used share of the roll's width: 3 pages of 30000
    // on a width of 100000 give 0.9.
    u.MaterialUsage = double(u.PagesAcross) * w * l / (double(Material->Width) * l);
    usage = u;
    Usage = u;
    return true;
}

// Collects the result in a local record and hands it over at the very end, so after a failure r is
// merely reset. An empty id succeeds with that reset record. Types X, FX and A depend on Usage, so
// a plate or roll calculation must come first.
bool TCalcTools::CalcResourceCost(const QString &id, TResourceEVResult &r, QString *error) const
{
    r = TResourceEVResult();
    if (id.isEmpty())
        return true;
    if (!Material || !CurrentJob) {
        Fail(error, Message(98915).arg(id, QStringLiteral("ResTyp")));
        return false;
    }
    const TMaterialParameter &m = *Material;
    // Two kinds of message: bad names a parameter that is absent or unreadable, zero one that was
    // read but would be a divisor.
    auto bad = [&](const char *name) {
        Fail(error, Message(98915).arg(id, QString::fromLatin1(name)));
        return false;
    };
    auto zero = [&](const char *name) {
        Fail(error, Message(98916).arg(id, QString::fromLatin1(name)));
        return false;
    };
    const QString type = m.GetResourceParameter(id, QStringLiteral("ResTyp"));
    const QString worked = m.GetResourceParameter(id, QStringLiteral("ResBearb"));
    const auto rate = DecimalValue(m.GetResourceParameter(id, QStringLiteral("ResKosten")));
    if (!rate)
        return bad("ResKosten");
    const auto unit = IntegerParameter(m.GetResourceParameter(id, QStringLiteral("KEinheit")));
    if (!unit)
        return bad("KEinheit");
    TResourceEVResult e;
    e.Rate = *rate;
    e.CostUnit = *unit;
    static const char *const kUnitTexts[] = {"EUR/sec", "EUR/min", "EUR/h", "EUR/Stück", "EUR/Auftrag",
                                             "EUR/mm", "EUR/m", "EUR/m²"};
    if (e.CostUnit >= 1 && e.CostUnit <= 8)
        e.CostUnitText = QString::fromUtf8(kUnitTexts[e.CostUnit - 1]);
    bool areaInMm2 = false;
    const std::int32_t pageWidth = CurrentJob->PrinterLayout.MaterialWidth;
    if (type == QLatin1String("XYZ") || type == QLatin1String("XY")) {
        // Any other value selects no sums. Time and quantity then stay unset, while a price per
        // piece or per order still applies.
        const TCalcVectorType *s = worked == QLatin1String("B") ? &Standard
                                   : worked == QLatin1String("S") ? &CutOuts
                                                                  : nullptr;
        if (s) {
            if (type.contains(QLatin1String("XY"))) {
                const auto v = IntegerParameter(m.GetResourceParameter(id, QStringLiteral("VXY")));
                if (!v)
                    return bad("VXY");
                if (*v == 0)
                    return zero("VXY");
                // Speeds are in millimetres per second, hence the factor 100: 60000 model units at
                // a VXY of 20 take 60000 / 2000 = 30 seconds. Travel between the objects is not
                // part of this time.
                e.SecondsXY = std::int32_t(std::nearbyint(s->ObjectLength / (double(*v) * 100)));
                e.TimeText = SecondsText(e.SecondsXY);
                e.Quantity = s->ObjectLength;
            }
            if (type.contains(QLatin1Char('Z'))) {
                const auto v = IntegerParameter(m.GetResourceParameter(id, QStringLiteral("VZ")));
                if (!v)
                    return bad("VZ");
                if (*v == 0)
                    return zero("VZ");
                e.SecondsZ = std::int32_t(std::nearbyint(s->ZLength / (double(*v) * 100)));
                e.TimeZText = SecondsText(e.SecondsZ);
                // Added to the XY length, so the quantity of an XYZ resource covers both
                // movements.
                e.Quantity += s->ZLength;
            }
            e.SecondsTotal = e.SecondsXY + e.SecondsZ;
            e.TimeTotalText = SecondsText(e.SecondsTotal);
            e.QuantityText = FormatFloat(QStringLiteral("0.00"), e.Quantity / 100) + QStringLiteral(" mm");
        }
    } else if (type == QLatin1String("X") || type == QLatin1String("FX")) {
        const auto v = DecimalValue(m.GetResourceParameter(id, QStringLiteral("VXY")));
        if (!v)
            return bad("VXY");
        const auto step = DecimalValue(m.GetResourceParameter(id, QStringLiteral("StepSizeY")));
        if (!step)
            return bad("StepSizeY");
        if (*v == 0)
            return zero("VXY");
        if (*step == 0)
            return zero("StepSizeY");
        // The material is worked line by line, each as wide as the page. A TotalLength of 140000
        // with a step of 0.5 gives 2800 lines; at a page width of 30000 and a speed of 100 that is
        // 8400 seconds, or 02:20:00.
        const double lines = Usage.TotalLength / (*step * 100);
        e.SecondsX = std::int32_t(std::nearbyint(lines * pageWidth / (*v * 100)));
        e.TimeText = SecondsText(e.SecondsX);
        e.SecondsTotal = e.SecondsX;
        e.TimeTotalText = SecondsText(e.SecondsTotal);
        if (type == QLatin1String("X")) {
            e.Quantity = lines * *step * 100;
            e.QuantityText = FormatFloat(QStringLiteral("0.00"), e.Quantity / 100) + QStringLiteral(" mm");
        } else {
            e.Quantity = PdfArea + SurfaceArea;
            e.QuantityText = FormatFloat(QStringLiteral("0.00"), e.Quantity) + QStringLiteral(" mm²");
            areaInMm2 = true;
        }
    } else if (type == QLatin1String("A") && e.CostUnit == 8) {
        // Multiplied as double, since a product of model units soon exceeds 32 bits: 140000 *
        // 100000 is 1.4e10, which the cost unit 8 turns into 1.4 m². This type has no time, and
        // with other cost units no quantity either.
        e.Quantity = double(Usage.TotalLength) * m.Width;
    }
    // Converts the result into the unit the rate is quoted for. An unknown cost unit leaves 0, so
    // the cost is 0 rather than an error.
    double quantity = 0;
    switch (e.CostUnit) {
    case 1: quantity = e.SecondsTotal; break;
    case 2: quantity = e.SecondsTotal / 60.0; break;
    case 3: quantity = e.SecondsTotal / 3600.0; break;
    case 4: quantity = CurrentJob->MatrixCopyCount; break;
    case 5: quantity = 1; break;
    case 6: quantity = e.Quantity / 100; break;
    case 7: quantity = e.Quantity / 100000; break;
    // Square metres from the quantity's own unit: mm² or model units².
    case 8: quantity = e.Quantity / (areaInMm2 ? 1e6 : 1e10); break;
    case 9: quantity = e.Quantity / 1000000; break;
    default: break;
    }
    e.Cost = quantity * e.Rate;
    r = e;
    return true;
}

// Writes one "key#value" line for each field, and the key stays even when its value is empty. All
// work steps share the last line, each followed by the separator: steps A and B give
// "JobWorksteps#A#B#". Without a job the list is left empty.
void TCalcTools::GetProductionData(QStringList &lines) const
{
    lines.clear();
    if (!Job)
        return;
    const TBMJob &j = *Job;
    QString steps = QStringLiteral("JobWorksteps#");
    for (const QString &step : j.JobWorksteps)
        steps += step + QLatin1Char('#');
    lines << QStringLiteral("PA#") + j.FileName << QStringLiteral("Materialcode#") + j.Materialcode
          << QStringLiteral("MaterialCodeName#") + j.MaterialCodeName << QStringLiteral("RessourceID#") + j.RessourceID
          << QStringLiteral("ResourceName#") + j.ResourceName << QStringLiteral("CustomerName#") + j.CustomerName
          << QStringLiteral("CustomerID#") + j.CustomerID << QStringLiteral("ArticleNo#") + j.ArticleNo
          << QStringLiteral("ArticleVersionNo#") + j.ArticleVersionNo << steps;
}

} // namespace lx
