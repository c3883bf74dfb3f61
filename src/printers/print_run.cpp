#include "printers/print_run.h"

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "i18n/language_text_store.h"
#include "i18n/later_window_notice.h"
#include "model/bm_job.h"
#include "model/number_text.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"
#include "printers/printer_settings.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_fill.h"

namespace lx {

namespace {

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return b <= 0 ? 0 : (a + b - 1) / b; }

} // namespace

TPrintRunPlan PlanPrintRun(const TPrintRunInput &in)
{
    TPrintRunPlan plan;
    const std::int64_t n = std::max<std::int32_t>(1, in.PerSheet);
    const std::int64_t s = std::max<std::int32_t>(1, in.StartLabel);
    std::int64_t total = 0;
    switch (in.Range) {
    case PrintRange::Pages: {
        const std::int64_t a = in.StartValue, b = std::max(in.StartValue, in.LastValue);
        total = n * (b - a + 1);
        plan.FirstRow = std::int32_t(n * (a - 1) + 1);
        plan.LastRow = std::int32_t(n * (b - 1) + n);
        break;
    }
    case PrintRange::Area:
        total = std::max<std::int64_t>(0, std::int64_t(in.LastValue) - in.StartValue + 1);
        plan.FirstRow = in.StartValue;
        plan.LastRow = in.LastValue;
        break;
    case PrintRange::All:
    case PrintRange::Selection:
        total = in.Rows;
        plan.FirstRow = 1;
        plan.LastRow = in.Rows;
        break;
    }
    plan.SkippedLabels = std::int32_t(s - 1);
    std::int64_t copies = std::max<std::int32_t>(1, in.Copies);
    std::int64_t labels = 0;
    if (in.CounterPrint) {
        copies = total >= in.CounterTotal ? 1 : CeilDiv(in.CounterTotal, total);
        total = in.CounterTotal;
        labels = total;
    } else {
        labels = total * copies;
    }
    plan.TotalCopies = std::int32_t(std::min<std::int64_t>(total, INT32_MAX));
    plan.Copies = std::int32_t(std::min<std::int64_t>(copies, INT32_MAX));
    plan.LastCopyLimit = std::int32_t(std::min<std::int64_t>(labels + s - 1, INT32_MAX));
    plan.Pages = std::int32_t(CeilDiv(labels + s - 1, n));
    return plan;
}

std::int32_t PageFirstCopy(const TPrintRunPlan &, std::int32_t perSheet, std::int32_t page)
{
    return std::int32_t(1 + std::int64_t(perSheet) * (page - 1));
}

std::int32_t PageLastCopy(const TPrintRunPlan &plan, std::int32_t perSheet, std::int32_t page)
{
    return std::int32_t(std::min<std::int64_t>(std::int64_t(perSheet) * page, plan.LastCopyLimit));
}

std::int32_t StartLabelAfterRun(std::int32_t lastCopy, std::int32_t perSheet)
{
    return perSheet <= 0 ? 1 : lastCopy % perSheet + 1;
}

QTransform PrinterWorldTransform(int dpiX, int dpiY)
{
    if (dpiX <= 0 || dpiY <= 0 || dpiX == dpiY)
        return QTransform();
    if (dpiX > dpiY)
        return QTransform(1, 0, 0, double(dpiY) / dpiX, 0, 0);
    return QTransform(double(dpiX) / dpiY, 0, 0, 1, 0, 0);
}

bool IsCabPrinter(const QString &name, const QString &makeAndModel)
{
    return name.contains(QLatin1String("CAB"), Qt::CaseInsensitive)
           || makeAndModel.contains(QLatin1String("CAB"), Qt::CaseInsensitive);
}

void ShiftBordersForPrinter(TMatrixObj &m, const TPrinterLayout &l, bool cab, std::uint8_t transform)
{
    m.LeftBorder = m.LeftBorder - PrinterMinMargin(l, LayoutSide::Left) + l.XOffset;
    m.TopBorder = m.TopBorder - PrinterMinMargin(l, LayoutSide::Top) + l.YOffset;
    if (l.UseCabBorder && cab)
        m.LeftBorder += transform == 4 ? l.CabBorderXCorr : -l.CabBorderXCorr;
}

void UnshiftBordersForPrinter(TMatrixObj &m, const TPrinterLayout &l)
{
    m.LeftBorder = m.LeftBorder + PrinterMinMargin(l, LayoutSide::Left) - l.XOffset;
    m.TopBorder = m.TopBorder + PrinterMinMargin(l, LayoutSide::Top) - l.YOffset;
}

// ---- QPrinter device ----

TQPrinterDevice::TQPrinterDevice(QPrinter &printer) : m_printer(printer) {}

TQPrinterDevice::~TQPrinterDevice() { m_canvas.reset(); }

bool TQPrinterDevice::Begin(const QString &documentName)
{
    m_printer.setDocName(documentName);
    m_canvas = std::make_unique<TPaintCanvas>(m_printer, CanvasKind::PrinterGraphic);
    if (!m_canvas->IsActive()) {
        m_canvas.reset();
        return false;
    }
    return true;
}

TPaintCanvas &TQPrinterDevice::Canvas() { return m_canvas ? *m_canvas : NullCanvas(); }
int TQPrinterDevice::DpiX() const { return m_printer.logicalDpiX(); }
int TQPrinterDevice::DpiY() const { return m_printer.logicalDpiY(); }
bool TQPrinterDevice::NewPage() { return m_printer.newPage(); }

bool TQPrinterDevice::End()
{
    // The painter ends before the printer.
    const bool active = m_canvas && m_canvas->IsActive();
    m_canvas.reset();
    return active && m_printer.printerState() != QPrinter::Error && m_printer.printerState() != QPrinter::Aborted;
}

// ---- the run ----

namespace {

// What a print run changes and puts back on every way out.
class RunRestore {
public:
    explicit RunRestore(TBMJob &job)
        : m_job(job), m_matrix(SheetMatrix), m_screen(ScreenFactors), m_graphic(SheetTargets().GraphicCanvas),
          m_startLabel(SheetRunState().StartLabelNo), m_fields(PaintFlags.VariableFieldsEnabled),
          m_copies(ProgramOptions ? ProgramOptions->CopyCount : 1)
    {
        for (int i = 0; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            if (o.Kind == ObjectKind::DataHeader)
                m_lines.push_back({i, o.Lines, o.Quantities, o.SavedLineCount});
        }
    }
    ~RunRestore()
    {
        for (const Saved &s : m_lines) {
            if (s.Index >= m_job.Count())
                continue;
            TBMObject &o = m_job.Items(s.Index);
            o.Lines = s.Lines;
            o.Quantities = s.Quantities;
            o.SavedLineCount = s.SavedLineCount;
        }
        SheetMatrix = m_matrix;
        ScreenFactors = m_screen;
        SheetTargets().GraphicCanvas = m_graphic;
        SheetRunState().StartLabelNo = m_startLabel;
        PaintFlags.VariableFieldsEnabled = m_fields;
        PaintFlags.MatrixToGraphicCanvas = false;
        if (ProgramOptions)
            ProgramOptions->CopyCount = m_copies;
        CardLines().Clear();
        SetPageNumbers(1, 1);
    }

private:
    struct Saved {
        int Index;
        QStringList Lines, Quantities;
        std::int32_t SavedLineCount;
    };
    TBMJob &m_job;
    TMatrixObj m_matrix;
    TScreenFactors m_screen;
    TPaintCanvas *m_graphic;
    std::int32_t m_startLabel;
    bool m_fields;
    std::int32_t m_copies;
    std::vector<Saved> m_lines;
};

QString PrinterMissingText() { return LanguagePropertyDialog().GetText(97000); }

} // namespace

TPrintRunResult PrintSheets(TPrintDevice &device, const TPrintRunInput &input, const QString &documentName)
{
    TPrintRunResult r;
    TBMJob &job = RequireCurrentJob();
    RunRestore restore(job);
    CardLines().Settings = CardLineSettingsFromOptions();
    CardLines().Clear();
    if (OutputState().ModulePrintActive)
        LoadStripLayout(SheetMatrix);
    else
        LoadLayout(SheetMatrix);
    TMatrixObj &m = SheetMatrix;
    if (m.CopiesAcross <= 0 || m.CopiesDown <= 0) {
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        ShowMessage({t.GetText(27700), t.GetText(27702), MessageIcon::Information, MessageButton::Ok});
        r.Result = OutputResult::Cancelled;
        return r;
    }
    const std::int32_t n = m.CopiesAcross * m.CopiesDown;
    r.PerSheet = n;
    TPrintRunInput in = input;
    in.PerSheet = n;
    const TPrintRunPlan plan = PlanPrintRun(in);
    if (!device.Begin(documentName)) {
        ShowError(PrinterMissingText());
        r.Result = OutputResult::Failed;
        return r;
    }
    const TPrinterLayout &layout = job.PrinterLayout;
    const bool cab = IsCabPrinter(job.PrinterName, CurrentPrinterService().MakeAndModel(job.PrinterName));
    ShiftBordersForPrinter(m, layout, cab, layout.Orientation);
    SheetRunState().StartLabelNo = std::max<std::int32_t>(1, in.StartLabel);
    PaintFlags.VariableFieldsEnabled = true;
    PaintFlags.CopiesCounterUsed = false;
    ApplyTextListToJob(job, plan.FirstRow, plan.LastRow, plan.SkippedLabels);
    if (ProgramOptions)
        ProgramOptions->CopyCount = plan.Copies;
    if (plan.Copies > 1)
        ExpandVariableTextCopies(job, in.StartLabel > 1);
    m.RecordCount = plan.TotalCopies;
    m.FirstCopy = 1;
    m.LastCopy = PageLastCopy(plan, n, 1);

    // Resolution and scale: model units at the larger resolution.
    const int dpiX = std::max(1, device.DpiX()), dpiY = std::max(1, device.DpiY());
    SetLayoutRealValue(job.PrinterLayout, LayoutReal::ResolutionX, dpiX);
    SetLayoutRealValue(job.PrinterLayout, LayoutReal::ResolutionY, dpiY);
    ScreenFactors.ScaleFactor = std::max(dpiX, dpiY) / 2540.0;
    ScreenFactors.OriginX = ScreenFactors.OriginY = 0;

    bool cancelled = false;
    for (std::int32_t p = 1; p <= plan.Pages; ++p) {
        SetPageNumbers(p, plan.Pages);
        CardLines().Clear();
        TPaintCanvas &canvas = device.Canvas();
        canvas.SetWorldTransform(PrinterWorldTransform(dpiX, dpiY));
        SheetTargets().GraphicCanvas = &canvas;
        if (PaintSheetOnGraphicCanvas(m) == OutputResult::Cancelled || OutputState().OutputCancelled) {
            cancelled = true;
            break;
        }
        if (ProgramOptions && ProgramOptions->UsePrintMarks) {
            PaintFlags.MatrixToGraphicCanvas = true;
            OutputCopies(m);
        }
        ++r.Pages;
        if (p < plan.Pages)
            device.NewPage();
        m.FirstCopy += n;
        m.LastCopy = std::min(m.LastCopy + n, plan.LastCopyLimit);
    }
    SheetTargets().GraphicCanvas = nullptr;
    const bool completed = device.End() && !cancelled;
    r.LastCopy = m.LastCopy;
    if (!completed) {
        r.Result = cancelled ? OutputResult::Cancelled : OutputResult::Failed;
        if (!cancelled)
            ShowError(PrinterMissingText());
        return r;
    }
    // Counted only for a completed document.
    const std::int64_t grown = PaintFlags.CopiesCounterUsed ? std::int64_t(plan.TotalCopies)
                                                            : std::int64_t(plan.TotalCopies) * plan.Copies;
    job.PrintedCount = std::int32_t(std::min<std::int64_t>(job.PrintedCount + grown, INT32_MAX));
    r.Result = OutputResult::Done;
    return r;
}

std::optional<TPrintRunInput> PrintRunInputFromPanel(std::int32_t perSheet)
{
    TPrintPanel &panel = OutputServices().PanelRef();
    TPrintRunInput in;
    in.Range = panel.Range();
    in.PerSheet = perSheet;
    in.Rows = std::max(0, TextList().RowCount() - 1);
    in.Copies = ProgramOptions ? std::max<std::int32_t>(1, ProgramOptions->CopyCount) : 1;
    const TLanguagePropertyDialog &t = LanguagePropertyDialog();
    struct Field {
        QString text;
        int caption;
        std::int32_t *target;
    };
    std::vector<Field> fields = {{panel.StartLabelText(), 97002, &in.StartLabel}};
    if (in.Range == PrintRange::Pages || in.Range == PrintRange::Area) {
        fields.push_back({panel.StartValueText(), 97003, &in.StartValue});
        fields.push_back({panel.LastValueText(), 97004, &in.LastValue});
    }
    for (const Field &f : fields) {
        bool ok = false;
        const int v = f.text.trimmed().toInt(&ok);
        if (!ok) {
            const QString message = t.GetText(97001);
            const QString field = t.GetText(f.caption);
            ShowError(message.contains(QLatin1String("%1")) ? message.arg(field) : message + field);
            return std::nullopt;
        }
        *f.target = v;
    }
    return in;
}

namespace {

QString PdfPrinterFile(const TBMJob &job)
{
    const QString base = job.FileName.isEmpty() ? QStringLiteral("unbenannt") : QFileInfo(job.FileName).completeBaseName();
    const QString folder = PdfOutputFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(base + QStringLiteral(".pdf"));
}

} // namespace

OutputResult PrintJobToPrinter()
{
    if (!CurrentJob)
        return OutputResult::Cancelled;
    TBMJob &job = *CurrentJob;
    const QString name = OutputState().ControlPrintRun && ProgramOptions ? ProgramOptions->ControlPrinterName : job.PrinterName;
    QPrinter printer(QPrinter::HighResolution);
    // The job's own settings for that queue (page, resolution, options) when it has them.
    bool storedPage = false;
    if (!SelectJobPrinter(printer, true, name, IsPdfPrinter(name) ? PdfPrinterFile(job) : QString(), &storedPage))
        return OutputResult::Failed;
    // Else the page is the material (or the multi-matrix page), turned for layouts 3 and 5.
    const TPrinterLayout &l = job.PrinterLayout;
    const bool multi = MultiMatrixSwitch(l);
    double w = (multi ? l.MultiMatrixWidth : l.MaterialWidth) / 100.0;
    double h = (multi ? l.MultiMatrixLength : l.MaterialLength) / 100.0;
    if (l.Orientation == 3 || l.Orientation == 5)
        std::swap(w, h);
    if (!storedPage && w > 0 && h > 0) {
        printer.setPageLayout(QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter), QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0)));
    }
    printer.setFullPage(true);
    if (multi || OutputState().ModulePrintActive) {
        // The multi-matrix and module page loops come later.
        ShowLaterWindowNotice(LanguagePropertyDialog().GetText(730));
        return OutputResult::Cancelled;
    }
    const std::optional<TPrintRunInput> input = PrintRunInputFromPanel(1);
    if (!input)
        return OutputResult::Cancelled;
    TQPrinterDevice device(printer);
    const TPrintRunResult r = PrintSheets(device, *input, QFileInfo(job.FileName).fileName());
    TPrintPanel &panel = OutputServices().PanelRef();
    if (r.Result == OutputResult::Done && panel.RefreshStartLabel())
        panel.SetStartLabelText(QString::number(StartLabelAfterRun(r.LastCopy, r.PerSheet)));
    return r.Result;
}

struct TPrintRunGuard::State {
    explicit State(TBMJob &job) : restore(job) {}
    RunRestore restore;
};

TPrintRunGuard::TPrintRunGuard(TBMJob &job) : m_state(std::make_unique<State>(job)) {}
TPrintRunGuard::~TPrintRunGuard() = default;

void InstallPrinterOutput() { OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); }; }

} // namespace lx
