/*
 * Builds a one-page PDF in a temporary work folder and writes it over the target at the end.
 * MakeDimensioningSketch runs the stages in order: an optional frame page, then the label or the
 * material sketch, then the overlay of that sketch onto the frame. The label sketch reuses the
 * sheet painter by pointing shared state (ScreenFactors, SheetMatrix, PaintFlags, the graphic
 * canvas) at the sketch page for a while, with Keep guards to bring it back. The material sketch
 * changes no shared state and draws straight from the printer layout. Stages hand back a bare
 * reason, and MakeDimensioningSketch adds the name of the failed step.
 */
#include "pdf/dimensioning_sketch.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/output_device.h"
#include "output/sheet_composer.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_object_painter.h"
#include "pdf/pdf_tools.h"
#include "platform/atomic_file.h"
#include "platform/keep_value.h"
#include "platform/user_file_read.h"
#include "render/dimension_lines.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "texts/variable_text_fill.h"

namespace lx {

namespace {

// One device unit of the writer is 1/100 mm.
constexpr int kUnitsPerInch = 2540;

// Numbers of language texts: the four steps are names put into the kSketchFailed sentence, and
// kDocumentName becomes the title of the PDF.
constexpr int kStepFrame = 38890;
constexpr int kStepSketch = 38891;
constexpr int kStepOverlay = 38892;
constexpr int kStepTarget = 38893;
constexpr int kSketchFailed = 38888;
constexpr int kDocumentName = 38875;

// A drawing frame is a page of PDF; a file far larger is no frame.
constexpr qint64 kMaxFrameFileBytes = qint64(256) << 20;

// Ties go to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4. The
// result must fit 32 bits.
std::int32_t Round(double v) { return std::int32_t(std::nearbyint(v)); }

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

// The failure message: the step and the reason.
QString StepFailed(int step, const QString &why)
{
    // A text without the %1 placeholder still gets the step's name, appended after a space.
    QString t = Text(kSketchFailed);
    t = t.contains(QLatin1String("%1")) ? t.arg(Text(step)) : t + QLatin1Char(' ') + Text(step);
    return why.isEmpty() ? t : t + QLatin1Char('\n') + why;
}

// The result is false in every case, so a caller can report and leave in one return statement;
// error may be null.
bool Fail(QString *error, int step, const QString &why)
{
    if (error)
        *error = StepFailed(step, why);
    return false;
}

// On the sketch writer a pixel is 1/100 mm, so a size of 300 is a 3 mm font. Qt does not accept
// pixel sizes below 1, hence the lower limit.
QFont ArialOf(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

// A page of the paper in 1/100 mm on a writer to the file.
std::unique_ptr<QPdfWriter> SketchWriter(const QString &file, int paperIndex)
{
    auto writer = std::make_unique<QPdfWriter>(file);
    writer->setCreator(QStringLiteral("Ludex"));
    writer->setTitle(Text(kDocumentName));
    // 2540 units per inch make 100 units per millimetre; the coordinates and font sizes of the
    // sketches rely on it.
    writer->setResolution(kUnitsPerInch);
    // ExactMatch keeps the whole-point size instead of snapping to a similar standard size, so
    // this page agrees with the frame page, which is made from the same SketchPagePoints. Zero
    // margins put the origin at the corner of the paper.
    writer->setPageLayout(QPageLayout(QPageSize(SketchPagePoints(paperIndex), QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return writer;
}

// The dimension chains of the material sketch: segments from the pen's
// place, each with a tick and its length; successive labels of a chain
// alternate between two heights.
class Chain {
public:
    // The metrics are taken for the painter's device, so label widths and heights come out in page
    // units and not in screen pixels. Painter and job are held by reference and must outlive the
    // chain.
    Chain(QPainter &p, const TBMJob &job, std::int32_t tick, const QFont &font)
        : m_p(p), m_job(job), m_tick(tick), m_font(font), m_metrics(font, p.device())
    {
    }

    // Only the pen moves: the alternation of label heights and the widest label carry over into
    // the next chain.
    void MoveTo(int x, int y) { m_pen = QPoint(x, y); }
    int TextHeight() const { return m_metrics.height(); }
    int WidestVerticalLabel() const { return m_widest; }

    // Draws from the pen to (x, y), then moves the pen there, so successive calls join up. The
    // label shows v, the unscaled length, and not the distance drawn.
    void Horizontal(int x, int y, std::int32_t v)
    {
        const int from = m_pen.x();
        m_p.drawLine(m_pen, QPoint(x, y));
        m_p.drawLine(QPoint(x, y + m_tick), QPoint(x, y - m_tick));
        // A negative v gives line and tick without a label; the chains open with -1 to get just
        // their first tick.
        if (v >= 0) {
            const QString label = DimensionLengthText(m_job, v);
            const int h = m_metrics.height();
            // With y 5000, tick 100 and text height 400 a low label starts at 4500 and a high one
            // at 4100, so neighbours on short segments do not run into each other.
            const int top = m_high ? y - m_tick - Round(2.0 * h) : y - m_tick - h;
            const int centre = x - (x - from) / 2;
            Label(centre - m_metrics.horizontalAdvance(label) / 2, top, label);
        }
        // Segments without a label take a turn too: after an opening -1 the first label is a high
        // one.
        m_high = !m_high;
        m_pen = QPoint(x, y);
    }

    // Counterpart for chains running down the page. The text stays horizontal and ends left of the
    // tick, at a gap of 1.2 ticks, centred on the segment's height.
    void Vertical(int x, int y, std::int32_t v)
    {
        const int from = m_pen.y();
        m_p.drawLine(m_pen, QPoint(x, y));
        m_p.drawLine(QPoint(x + m_tick, y), QPoint(x - m_tick, y));
        const QString label = DimensionLengthText(m_job, v);
        const int w = m_metrics.horizontalAdvance(label);
        // Recorded for the caller, who places the overall dimension clear of these labels.
        m_widest = std::max(m_widest, w);
        if (v >= 0) {
            const int centre = y + (from - y) / 2;
            Label(x - w - Round(m_tick * 1.2), centre - m_metrics.height() / 2, label);
        }
        m_high = !m_high;
        m_pen = QPoint(x, y);
    }

private:
    void Label(int left, int top, const QString &text)
    {
        // drawText takes the baseline, so the ascent is added to make top the upper edge of the
        // text.
        m_p.setFont(m_font);
        m_p.drawText(QPoint(left, top + m_metrics.ascent()), text);
    }

    QPainter &m_p;
    const TBMJob &m_job;
    std::int32_t m_tick;
    QFont m_font;
    QFontMetrics m_metrics;
    QPoint m_pen;
    bool m_high = false;
    int m_widest = 0;
};

// Engrave mode 3 counts for polylines, circles, rectangles and drill holes, mode 2 only for
// rectangles and drill holes; other modes give no cut-out.
bool IsCutOut(const TBMObject &o)
{
    const bool kind3 = o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::Circle
                       || o.Kind == ObjectKind::Rectangle || o.Kind == ObjectKind::DrillHole;
    const bool kind2 = o.Kind == ObjectKind::Rectangle || o.Kind == ObjectKind::DrillHole;
    return (o.EngraveMode == 3 && kind3) || (o.EngraveMode == 2 && kind2);
}

// Type 0 and unknown types draw solid.
Qt::PenStyle LineStyle(std::uint8_t type)
{
    switch (type) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    default:
        return Qt::SolidLine;
    }
}

// Draws the cut-outs of one copy whose top-left corner lies at (left, top) on the page; s turns
// job units into page units. It must run after the copy's own outline, whose white fill would
// cover them. The loop starts at 1, so item 0 is not drawn. Pen and brush stay changed afterwards.
void PaintCutOuts(QPainter &p, const TBMJob &job, const TProgramOption &o, double s, int left, int top)
{
    // Width 0 is Qt's cosmetic pen: one device unit wide whatever the scale.
    const QPen solid(Qt::black, 0);
    p.setBrush(QColor(128, 128, 128));
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &c = job.Items(i);
        if (!IsCutOut(c))
            continue;
        // Half the tool width is added on every side of the box: XL 1000 and XR 3000 with a tool
        // width of 200 span 900 to 3100 before scaling.
        const double h = c.EngraveParams.TOOLWIDTH / 2.0;
        const QRect box(QPoint(left + Round(s * (c.XL - h)), top + Round(s * (c.YL - h))),
                        QPoint(left + Round(s * (c.XR + h)), top + Round(s * (c.YR + h))));
        p.setPen(solid);
        if (c.Kind == ObjectKind::Rectangle) {
            // The radius grows by the same half tool width. The diameter is rounded and then
            // halved: radius 250, h 100 and s 0.5 give 350 and so 175.
            const double corner = Round(s * 2 * (c.Radius + h)) / 2.0;
            p.drawRoundedRect(box, corner, corner);
        } else if (c.Kind == ObjectKind::Circle || c.Kind == ObjectKind::DrillHole) {
            p.drawEllipse(box);
        } else {
            QPen pen = solid;
            // The line type from the options applies only to objects in the one colour chosen for
            // it; others stay solid.
            if (c.LineColor == o.LineTypeInColor)
                pen.setStyle(LineStyle(o.LineType));
            p.setPen(pen);
            const int y = top + Round(s * (c.YL - h));
            p.drawLine(QPoint(left + Round(s * (c.XL - h)), y), QPoint(left + Round(s * (c.XR - h)), y));
        }
    }
}

} // namespace

// An index outside 1 to 3 falls back to A4 portrait.
QSize SketchPageSize(int paperIndex)
{
    switch (paperIndex) {
    case 1:
        return {29700, 21000};
    case 2:
        return {29700, 42000};
    case 3:
        return {42000, 29700};
    default:
        return {21000, 29700};
    }
}

// Dividing by 1000 gives centimetres, and 0.03527... is one point in centimetres. A4 portrait,
// 21000 by 29700, becomes 595 by 842 points.
QSize SketchPagePoints(int paperIndex)
{
    const QSize page = SketchPageSize(paperIndex);
    auto points = [](int units) { return Round(units / 1000.0 / 0.0352777777777778); };
    return {points(page.width()), points(page.height())};
}

double SketchScalePercent(int scaleIndex)
{
    // Index 0 gives 0.5, index 2 gives 0.7 and index 5 the full 1.0.
    return scaleIndex >= 0 && scaleIndex <= 5 ? 0.5 + 0.1 * scaleIndex : 1.0;
}

// A plate of 10000 by 5000 without extra room, maximized at 0.5 on A4 portrait, gets the scale
// min(2.1, 5.94) * 0.5 = 1.05, OriginX 5250 and, without a bottom border, OriginY 12225. An empty
// width or height keeps the scale at 1.0, which avoids a division by zero.
TLabelFit FitLabelToPage(const TBMJob &job, QSize page, bool maximize, double percent, std::int32_t bottomBorder)
{
    TLabelFit fit;
    const double w = double(job.Plate().Width) + DimExtraX;
    const double h = double(job.Plate().Height) + DimExtraY;
    if (maximize && w > 0 && h > 0)
        fit.Scale = std::min(page.width() / w, page.height() / h) * percent;
    // True size that would run off the page is scaled down to it, inside
    // the 10 mm a printer cannot reach.
    constexpr double margin = 1000;
    // Either side running over is enough. The smaller ratio belongs to the side that runs over
    // most: a width of 20000 on a 21000 page gives 19000 / 20000 = 0.95.
    if (!maximize && w > 0 && h > 0 && (w > page.width() - 2 * margin || h > page.height() - 2 * margin))
        fit.Scale = std::min((page.width() - 2 * margin) / w, (page.height() - 2 * margin) / h);
    // The room of the dimensioning lies left of and below the plate (the
    // radius above it): the plate sits where that room leaves it.
    fit.OriginX = Round(fit.Scale * DimExtraLeft) + Round((page.width() - fit.Scale * w) / 2);
    // bottomBorder is taken off unscaled, so it moves the plate up by the same distance at any
    // scale.
    fit.OriginY = Round(fit.Scale * DimExtraTop) + Round((page.height() - fit.Scale * h) / 2) - bottomBorder;
    return fit;
}

// Works from back to front: grey material, white copies with their grey cut-outs, then the
// dimension chains. One scale s and the material corner (x0, y0) place everything.
void PaintMaterialSketch(QPainter &p, const TBMJob &job, const TProgramOption &o, QSize page)
{
    const TPrinterLayout &l = job.PrinterLayout;
    const TBMObject &plate = job.Plate();
    // Half the arrow size goes to both sides of the line, so a whole tick is about DimArrowSize
    // long.
    const std::int32_t t = o.DimArrowSize / 2;
    const double mw = l.MaterialWidth, mh = l.MaterialLength;
    double s = 1.0;
    // Without maximizing, the material is drawn at true size; the size test also keeps an empty
    // material from dividing by zero.
    if (o.DimMaximizePrint && mw > 0 && mh > 0)
        s = std::min(page.width() / mw, page.height() / mh) * SketchScalePercent(o.DimScaleSize);
    const int x0 = Round((page.width() - s * mw) / 2);
    const int y0 = Round((page.height() - s * mh) / 2) - o.DimBottomBorder;

    p.setPen(QPen(Qt::black, 0));
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(QRect(QPoint(x0, y0), QPoint(x0 + Round(s * mw), y0 + Round(s * mh))));

    // Copies and their cut-outs.
    const std::int32_t across = CountPlatesAcross(job), down = CountPlatesDown(job);
    const double W = plate.Width, H = plate.Height;
    for (std::int32_t i = 0; i < across; ++i)
        for (std::int32_t j = 0; j < down; ++j) {
            // Each edge is rounded from its full sum, so rounding errors do not add up over the
            // copies. With W 5000, a left border of 300, a column distance of 200 and no offset,
            // copy 1 spans 5500 to 10500 before scaling.
            const int left = x0 + Round(s * (i * W + l.XOffset + l.BorderLeft + i * double(l.ColDistance)));
            const int right = x0 + Round(s * ((i + 1) * W + l.XOffset + l.BorderLeft + i * double(l.ColDistance)));
            const int top = y0 + Round(s * (j * H + l.YOffset + l.BorderTop + j * double(l.RowDistance)));
            const int bottom = y0 + Round(s * ((j + 1) * H + l.YOffset + l.BorderTop + j * double(l.RowDistance)));
            const QRect copy(QPoint(left, top), QPoint(right, bottom));
            // Set anew for each copy because PaintCutOuts leaves its own pen and the grey brush on
            // the painter.
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::white);
            // Border kind 1 is drawn as an ellipse and 3 with rounded corners; other kinds are
            // plain rectangles.
            if (plate.BorderKind == 1) {
                p.drawEllipse(copy);
            } else if (plate.BorderKind == 3) {
                const double corner = Round(s * 2 * plate.Radius) / 2.0;
                p.drawRoundedRect(copy, corner, corner);
            } else {
                p.drawRect(copy);
            }
            PaintCutOuts(p, job, o, s, left, top);
        }

    // Chains of margins, plates and gaps, and the overall sizes.
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    Chain chain(p, job, t, ArialOf(o.DimTextSize3));
    const int th = chain.TextHeight();
    // The horizontal chain runs DimLinePos above the material; y grows downwards.
    int y = y0 - o.DimLinePos;
    int x = x0;
    chain.MoveTo(x0, y);
    // A segment of no length with -1 draws only the starting tick at the material's edge.
    chain.Horizontal(x, y, -1);
    x += Round(s * l.BorderLeft);
    chain.Horizontal(x, y, l.BorderLeft);
    for (std::int32_t i = 1; i <= across; ++i) {
        x += Round(s * W);
        chain.Horizontal(x, y, plate.Width);
        // Gaps lie between copies only, so three copies have two; a distance below 1 gets no
        // segment.
        if (l.ColDistance >= 1 && i < across) {
            x += Round(s * l.ColDistance);
            chain.Horizontal(x, y, l.ColDistance);
        }
    }
    if (l.BorderRight >= 1) {
        x += Round(s * l.BorderRight);
        chain.Horizontal(x, y, l.BorderRight);
    }
    // The overall width sits 4.5 text heights higher, above the two rows of labels of the chain
    // below.
    y -= Round(th * 4.5);
    chain.MoveTo(x0, y);
    chain.Horizontal(x0, y, 0);
    chain.Horizontal(x0 + Round(s * mw), y, l.MaterialWidth);

    x = x0 - o.DimLinePos;
    y = y0;
    chain.MoveTo(x, y0);
    chain.Vertical(x, y, -1);
    y += Round(s * l.BorderTop);
    chain.Vertical(x, y, l.BorderTop);
    for (std::int32_t j = 1; j <= down; ++j) {
        y += Round(s * H);
        chain.Vertical(x, y, plate.Height);
        if (l.RowDistance >= 1 && j < down) {
            y += Round(s * l.RowDistance);
            chain.Vertical(x, y, l.RowDistance);
        }
    }
    // The label widths are known only after the first vertical chain is drawn, so the overall
    // length has to come last. With a widest label of 800 and DimLinePos 500 it lies 1200 + 600 =
    // 1800 left of the material.
    x = x0 - Round(chain.WidestVerticalLabel() * 1.5 + o.DimLinePos * 1.2);
    chain.MoveTo(x, y0);
    chain.Vertical(x, y0, 0);
    chain.Vertical(x, y0 + Round(s * mh), l.MaterialLength);
}

// Expects a painter without a transform, in 1/100 mm. Legend texts need the frame option and the
// comment field its own option, each independent of the other.
void PaintLegendAndMemo(QPainter &p, const TSketchRequest &r, const TProgramOption &o)
{
    p.setPen(QPen(Qt::black, 0));
    if (o.DimUseDrawingFrame)
        for (const TLegendText &t : LegendTexts(r.Legend)) {
            // LegendTexts gives 0 for a size that is no whole number; such texts are left out.
            if (t.Size <= 0)
                continue;
            const QFont font = ArialOf(t.Size);
            p.setFont(font);
            p.drawText(QPoint(t.X, t.Y + QFontMetrics(font, p.device()).ascent()), t.Text);
        }
    if (!o.DimUseDrawingMemoField)
        return;
    // Turns millimetres into page units: 12.5 becomes 1250. A cell that does not read as a number
    // gives the fallback.
    auto number = [](const QString &text, int otherwise) {
        const std::optional<double> v = ReadFloatText(text);
        return v ? Round(*v * 100) : otherwise;
    };
    const int x = number(r.Memo.X, 0), y = number(r.Memo.Y, 0);
    bool whole = false;
    const int size = r.Memo.Size.trimmed().toInt(&whole);
    // Unreadable sizes give a field of 100 by 40 mm.
    const int w = number(r.Memo.Width, 10000), h = number(r.Memo.Height, 4000);
    p.setBrush(Qt::white);
    // The box is drawn a little larger than the text area, 0.25 mm at the sides and 0.15 mm above
    // and below, so the text does not touch the line.
    p.drawRect(QRect(QPoint(x - 25, y - 15), QPoint(x + w + 25, y + h + 15)));
    // The size cell is in whole millimetres; anything else gives 3 mm.
    p.setFont(ArialOf(whole ? size * 100 : 300));
    p.drawText(QRect(x, y, w, h), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, r.MemoText);
}

// Saves a blank page of the sketch's size first and then lays the frame file over it, so file
// holds a usable page even when there is no frame to add.
bool CreateDrawingFrame(const QString &frameFile, QSize pagePoints, const QString &file, QString *error)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::New(QFileInfo(file).fileName());
    if (!doc || !doc->AddPage(pagePoints.width(), pagePoints.height()) || !doc->Save(file, false)) {
        // Without a document there is no object to ask, so the reason comes from the engine
        // itself.
        if (error)
            *error = doc ? doc->LastError() : PdfEngineError();
        return false;
    }
    // A frame that names no file leaves the blank page; one that is no
    // plain file (a FIFO would stop the program for good) or is too large
    // is refused.
    if (frameFile.isEmpty())
        return true;
    QString reason;
    const UserFileProblem problem = CheckUserFile(frameFile, kMaxFrameFileBytes, &reason);
    // A frame that cannot be read counts as no frame, and the sketch goes on with the blank page.
    if (problem == UserFileProblem::Unreadable)
        return true;
    if (problem != UserFileProblem::None) {
        if (error)
            *error = UserFileRefusalText(frameFile, problem, reason, kMaxFrameFileBytes);
        return false;
    }
    TPDFTools tools;
    QString why;
    if (!tools.OverlayPDFPages(file, frameFile, 0, 0, &why)) {
        if (error)
            *error = why.isEmpty() ? QDir::toNativeSeparators(frameFile) : why;
        return false;
    }
    return true;
}

// Prepares the shared print state, paints the plate once as a one-copy sheet through
// PaintSheetOnGraphicCanvas, then adds legend and comment field. Without a job or options, or with
// an empty job, it returns false and leaves error untouched.
bool CreateLabelSketch(const TSketchRequest &r, const QString &file, QString *error)
{
    if (!CurrentJob || !ProgramOptions || CurrentJob->Count() == 0)
        return false;
    TBMJob &job = *CurrentJob;
    TProgramOption &o = *ProgramOptions;
    // Everything the sketch switches comes back on every way out.
    Keep<TPDFOptions> pdfOptions(o.PdfOptions);
    o.PdfOptions.USECUTCONTOUR = false;
    o.PdfOptions.CREATESUBFOLDER = false;
    // Print output is on and everything concerning cutting, marks and degrid lines is off, so the
    // sketch shows the label alone. The guards must stay alive until the end of the function:
    // their destructors restore the values.
    Keep<bool> print(o.CreatePrintData, true), cut(o.CreateCutData, false),
        innerFrame(o.UseDegridInnerFrame, false), umrandung(o.PrintUmrandungToCutData, false),
        card(o.PrintBorderSingleCardToCutData, false), extract(o.ExtractCutContourToCutData, false),
        contourInPrint(o.UseCutContourInPrint, false), marks(o.UsePrintMarks, false),
        degridPrint(o.UseDegridInPrint, false), degridCut(o.UseDegridInCut, false), view(o.DimensioningActive, true);
    Keep<TPrinterLayout> layout(job.PrinterLayout);
    job.PrinterLayout.MultiMatrixBorder = 0;
    Keep<std::uint8_t> plateBorder(job.Plate().EngraveBorder, 0);
    Keep<TMatrixObj> matrix(SheetMatrix);
    Keep<TScreenFactors> screen(ScreenFactors);
    Keep<TSharedFlag> running(PaintFlags.OutputRunning, true);
    Keep<TPaintCanvas *> target(SheetTargets().GraphicCanvas);
    // The hook may be unset, so tools can be null and is tested at each use.
    TPDFTools *tools = PdfPaintHooks.Tools ? PdfPaintHooks.Tools() : nullptr;
    if (tools) {
        tools->ClearOutPages();
        tools->SheetHasPDFPages = false;
    }

    // Has to come before FitLabelToPage, which adds the measured room to the plate's size.
    MeasureDimensionExtra(job, DimensionOptions::FromProgramOptions(), o.DimMode, o.DimPlateRadius);
    const QSize page = SketchPageSize(r.PaperIndex);
    {
        // The block ends canvas and writer, in that order, before the file is checked below; until
        // then the PDF is not complete.
        std::unique_ptr<QPdfWriter> writer = SketchWriter(file, r.PaperIndex);
        TPaintCanvas canvas(*writer, CanvasKind::PrinterGraphic);
        if (!canvas.IsActive()) {
            if (error)
                *error = QDir::toNativeSeparators(file);
            return false;
        }
        const TLabelFit fit = FitLabelToPage(job, page, o.DimMaximizePrint, SketchScalePercent(o.DimScaleSize),
                                             o.DimBottomBorder);
        // From here the painter's job coordinates land on the sketch page; fit was computed for
        // this page size only.
        ScreenFactors.ScaleFactor = fit.Scale;
        ScreenFactors.OriginX = fit.OriginX;
        ScreenFactors.OriginY = fit.OriginY;
        Keep<bool> sketching(PaintFlags.DimensionSketchActive, true);
        SketchPainted = true;

        SheetMatrix = TMatrixObj();
        // The sheet is exactly one plate, one copy across and down, with a single record.
        SheetMatrix.SheetWidth = job.Plate().Width;
        SheetMatrix.SheetLength = job.Plate().Height;
        SheetMatrix.CopiesAcross = SheetMatrix.CopiesDown = 1;
        SheetMatrix.RecordCount = 1;
        SheetMatrix.XOffset = job.PrinterLayout.XOffset;
        SheetMatrix.YOffset = job.PrinterLayout.YOffset;
        SheetMatrix.FirstCopy = SheetMatrix.LastCopy = 1;
        ApplyWholeTextListToJob();
        // The canvas lives only in this block, so nothing may paint through this pointer after it;
        // the target guard puts the former one back.
        SheetTargets().GraphicCanvas = &canvas;
        CardLines().Settings = CardLineSettingsFromOptions();
        CardLines().Clear(); // a new page: no line is drawn yet
        job.Plate().EngraveBorder = 1; // the plate's outline belongs to the sketch
        PaintSheetOnGraphicCanvas(SheetMatrix);
        job.Plate().EngraveBorder = 0;
        if (QPainter *p = canvas.Painter()) {
            // The sheet painter works with its own transform; legend and comment field are given
            // in plain page units.
            canvas.ResetWorldTransform();
            PaintLegendAndMemo(*p, r, o);
        }
    }
    if (tools)
        tools->ClearOutPages();
    // Painting returns no result of its own, so a missing or empty file is what counts as failure
    // here.
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0) {
        if (error)
            *error = QDir::toNativeSeparators(file);
        return false;
    }
    return true;
}

// Job and options are only read, so no guards are needed as in CreateLabelSketch.
bool CreateMaterialSketch(const TSketchRequest &r, const QString &file, QString *error)
{
    if (!CurrentJob || !ProgramOptions || CurrentJob->Count() == 0)
        return false;
    {
        std::unique_ptr<QPdfWriter> writer = SketchWriter(file, r.PaperIndex);
        QPainter p;
        if (!p.begin(writer.get())) {
            if (error)
                *error = QDir::toNativeSeparators(file);
            return false;
        }
        PaintMaterialSketch(p, *CurrentJob, *ProgramOptions, SketchPageSize(r.PaperIndex));
        PaintLegendAndMemo(p, r, *ProgramOptions);
        // Ending the painter completes the PDF; the writer then goes with the block, before the
        // file is checked.
        p.end();
    }
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0) {
        if (error)
            *error = QDir::toNativeSeparators(file);
        return false;
    }
    return true;
}

bool MakeDimensioningSketch(const TSketchRequest &r, const QString &target, QString *error)
{
    if (!CurrentJob || !ProgramOptions)
        return false;
    const TProgramOption &o = *ProgramOptions;
    QString parent = o.DirTemp.isEmpty() ? QDir::tempPath() : o.DirTemp;
    // QTemporaryDir does not create missing parent folders.
    QDir().mkpath(parent);
    // The folder gets a unique name and is removed with its contents on every return, so parallel
    // sketches do not share files and failures leave none.
    QTemporaryDir work(QDir(parent).filePath(QStringLiteral("sketch-XXXXXX")));
    if (!work.isValid())
        return Fail(error, kStepSketch, QDir::toNativeSeparators(parent));
    const QString drawing = work.filePath(QStringLiteral("pdfdrawing.pdf"));
    const QString sketch = work.filePath(QStringLiteral("sketch.pdf"));
    QString why;
    if (o.DimUseDrawingFrame && !CreateDrawingFrame(o.DimFrameFileName, SketchPagePoints(r.PaperIndex), drawing, &why))
        return Fail(error, kStepFrame, why);
    const bool made = r.LabelSketch ? CreateLabelSketch(r, sketch, &why) : CreateMaterialSketch(r, sketch, &why);
    if (!made)
        return Fail(error, kStepSketch, why);
    QString result = sketch;
    if (o.DimUseDrawingFrame) {
        TPDFTools tools;
        // The overlay changes drawing in place, with the sketch on top of the frame, and so
        // drawing becomes the result.
        if (!tools.OverlayPDFPages(drawing, sketch, 0, 0, &why))
            return Fail(error, kStepOverlay, why);
        result = drawing;
    }
    // Declared after work, so the file is closed before the folder is deleted, which Windows
    // requires.
    QFile in(result);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(error, kStepTarget, in.errorString());
    // What a killed sketch of this file left behind goes now.
    RemoveStaleTemporaries(target);
    if (!WriteFileAtomically(target, in.readAll(), &why))
        return Fail(error, kStepTarget, why);
    return true;
}

// Hands out a reference to one function object for the whole program: assigning to it replaces the
// opener for later calls.
std::function<void(const QString &file)> &SketchOpener()
{
    static std::function<void(const QString &)> open = [](const QString &file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    return open;
}

} // namespace lx
