/*
 * Turns the current job into a byte stream for Valentin label printers and sends it through the
 * shared spooler. OutputScriptPrinter plans the run, sets the first copy range and calls PrintJob;
 * ConvertJob walks the pages, PaintPage draws one label at a time into Bitmap, and each image is
 * encoded into the spooler before the next replaces it. Maintenance commands and SendFileToPrinter
 * fill the same spooler, so they clear it first. The copy range in SheetMatrix and the composer's
 * Valentin target are shared state that changes while painting. The property functions convert
 * settings to dialog texts and back.
 */
#include "printers/valentin_convert.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/global_counter_run.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/atomic_file.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"
#include "platform/user_file_read.h"
#include "printers/print_progress.h"
#include "printers/print_run.h"
#include "printers/raw_print.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/pcx_image.h"
#include "render/screen_factors.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "texts/variable_fields.h"
#include "texts/variable_text_fill.h"

namespace lx {

std::unique_ptr<TValentinConvert> ValentinConverter;

namespace {

constexpr int kWriteFailedText = 96894;
constexpr int kFileTooLargeText = 96892;
constexpr int kFileUnreadableText = 96893;

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

// Creates the folder when needed and shows the message itself, so callers only pass the false on.
bool WriteDataFile(const QString &fileName, const QByteArray &bytes)
{
    QString error;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    if (WriteFileAtomically(fileName, bytes, &error))
        return true;
    ShowError(Text(kWriteFailedText).arg(QDir::toNativeSeparators(fileName), error));
    return false;
}

// Black where the page is darker than mid-grey, white elsewhere.
QImage Monochrome(const QImage &page)
{
    QImage mono = page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::AvoidDither);
    const QList<QRgb> blackWhite = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // The colour table decides which bit means black. Any table other than index 0 black, 1 white
    // leads to a second conversion with that table forced, so a bit has the same meaning in each
    // label image.
    if (mono.colorTable() != blackWhite)
        mono = page.convertToFormat(QImage::Format_Mono, blackWhite, Qt::ThresholdDither | Qt::AvoidDither);
    return mono;
}

} // namespace

// Adds four bytes: "FBC---r", 7 characters, becomes a record of 11.
QByteArray ValentinCommandRecord(const QByteArray &text) { return '\x01' + text + "\x17\r\n"; }

TValentinConvert &ValentinConverterRef()
{
    if (!ValentinConverter)
        ValentinConverter = std::make_unique<TValentinConvert>();
    return *ValentinConverter;
}

// One buffer serves label jobs, maintenance commands and file sends. AddCommand only appends, so
// whoever starts a new document has to clear the buffer first.
TSpooler &SpoolerRef()
{
    if (!Spooler)
        Spooler = std::make_unique<TSpooler>();
    return *Spooler;
}

std::pair<int, int> ValentinResolution(const QString &printerName)
{
    // Not QPrinter's resolution: for a raw queue that is Qt's own default,
    // not the printer's, and 1200 dpi would leave labels over 86 mm wider
    // than a PCX row can be.
    return CurrentPrinterService().Resolution(printerName).value_or(std::pair{300, 300});
}

QString TValentinConvert::BitmapFileName() { return QDir(UserDataDir()).filePath(QStringLiteral("valentin.bmp")); }
QString TValentinConvert::SpoolFileName() { return QDir(UserDataDir()).filePath(QStringLiteral("valentin.txt")); }

void TValentinConvert::AddCommand(const QByteArray &text) { SpoolerRef().AddString(ValentinCommandRecord(text)); }

// A plate without a size leaves Bitmap null; there is then nothing to write, and the page still
// counts as rendered.
bool TValentinConvert::RenderPage() { return PaintPage({}) && (Bitmap.isNull() || SaveBitmapFile()); }

bool TValentinConvert::SaveBitmapFile() const
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    Bitmap.save(&buffer, "BMP");
    return WriteDataFile(BitmapFileName(), bmp);
}

// Narrows the copy range in SheetMatrix to a single copy for each label and composes the sheet
// anew for it. After the last label the range moves on to the next page; on an early way out it
// goes back to what it was.
bool TValentinConvert::PaintPage(const std::function<bool()> &labelDone)
{
    TBMJob &job = RequireCurrentJob();
    TMatrixObj &m = SheetMatrix;
    const auto [dpiX, dpiY] = ValentinResolution(job.PrinterName);
    // Model units are hundredths of a millimetre, 2540 to the inch. At 300 dpi a plate 5000 units
    // wide gives 590.55, rounded to 591 dots. The smaller resolution serves both directions, so
    // the label keeps its proportions.
    const double scale = std::min(dpiX, dpiY) / 2540.0;
    const TBMObject &plate = job.Plate();
    const int w = int(std::nearbyint(plate.Width * scale));
    const int h = int(std::nearbyint(plate.Height * scale));
    // The printer takes one label per image, and the image is the plate's
    // size: a sheet of several labels goes label by label, each composed
    // alone in the sheet's first place, so none is cut off the image.
    const std::int32_t first = m.FirstCopy, last = m.LastCopy;
    // Counted in 64 bits, as the difference of two 32-bit copy numbers plus one may not fit in 32.
    // Copies 5 to 8 give 4 labels; a range whose last lies before its first still gives one pass,
    // with the range left as it is.
    const std::int64_t labels = last >= first ? std::int64_t(last) - first + 1 : 1;
    // Covers a cancel, a false from labelDone and an exception: without it the range would stay
    // narrowed to the one label being drawn.
    auto range = qScopeGuard([&] {
        m.FirstCopy = first;
        m.LastCopy = last;
    });
    for (std::int64_t k = 0; k < labels; ++k) {
        if (last >= first)
            m.FirstCopy = m.LastCopy = std::int32_t(first + k);
        if (w <= 0 || h <= 0) {
            Bitmap = QImage();
        } else {
            ScreenFactors.ScaleFactor = scale;
            ScreenFactors.OriginX = ScreenFactors.OriginY = 0;
            QImage page(w, h, QImage::Format_RGB32);
            page.fill(Qt::white);
            // Printing maps one model unit through the page's resolution: the
            // label printer's, as the scale above.
            const int dotsPerMeter = int(std::lround(scale * 2540.0 / 0.0254));
            // The scale times 2540 is the dpi again, and an inch is 0.0254 m: 300 dpi becomes
            // 11811 dots per metre.
            page.setDotsPerMeterX(dotsPerMeter);
            page.setDotsPerMeterY(dotsPerMeter);
            {
                // The canvas lives only in this block, so it is destroyed before the page is
                // converted to black and white. The composer's target points at it meanwhile and
                // has to be put back before the block ends.
                TPaintCanvas canvas(page, CanvasKind::Other);
                TPaintCanvas *const previous = SheetTargets().ValentinBitmap;
                SheetTargets().ValentinBitmap = &canvas;
                CardLines().Clear();
                const OutputResult painted = PaintSheetOnValentinBitmap(m);
                SheetTargets().ValentinBitmap = previous;
                if (painted == OutputResult::Cancelled)
                    return false;
            }
            Bitmap = Monochrome(page);
        }
        if (labelDone && !labelDone())
            return false;
    }
    range.dismiss();
    // With 2 by 3 labels a sheet, the range 1 to 6 becomes 7 to 12, or 7 to 10 when LastCopyLimit
    // is 10. The last copy is added in 64 bits, so the limit is applied before the value is
    // narrowed.
    m.FirstCopy = first + m.CopiesAcross * m.CopiesDown;
    m.LastCopy = std::int32_t(std::min<std::int64_t>(std::int64_t(last) + m.CopiesAcross * m.CopiesDown,
                                                     LastCopyLimit));
    return true; // an empty page is reported by the encoder
}

bool TValentinConvert::ConvertJob()
{
    TSpooler &spooler = SpoolerRef();
    spooler.Clear();
    // Each label: its image record, then the three closing records.
    const auto sendLabel = [&] {
        // Runs while Bitmap still holds this label. The image is encoded into a buffer of its own,
        // so a refused one puts no record head into the spooler.
        QByteArray pcx;
        const PcxError e = EncodeMonochromePcx(Bitmap, pcx);
        if (e != PcxError::None) {
            ShowError(Text(PcxErrorText(e)));
            return false;
        }
        // The head carries its own SOH and ETB and the image bytes follow it directly; AddCommand
        // would frame it a second time and put CR LF in between.
        spooler.AddString(QByteArray(ValentinCommand::ImageRecordHead));
        spooler.AddString(pcx);
        AddCommand(ValentinCommand::AfterImage1);
        AddCommand(ValentinCommand::AfterImage2);
        AddCommand(ValentinCommand::AfterImage3);
        return true;
    };
    // With a PageCount of 0 nothing is painted, and the result is true with an empty spooler.
    for (std::int32_t page = 1; page <= PageCount; ++page) {
        if (!PaintPage(sendLabel)) {
            // Half a job must not reach the printer by a later send.
            spooler.Clear();
            return false;
        }
        if (PageDone)
            PageDone(page);
    }
    // valentin.bmp holds the last label: written once, not synced to disk
    // for every label.
    if (PageCount > 0 && !SaveBitmapFile()) {
        spooler.Clear();
        return false;
    }
    return true;
}

OutputResult TValentinConvert::PrintJob()
{
    if (!ConvertJob())
        return OutputResult::Failed;
    // Written before sending, so the file holds the stream even when the printer refuses it; if
    // the file can't be written, nothing is sent.
    if (!WriteDataFile(SpoolFileName(), SpoolerRef().Buffer()))
        return OutputResult::Failed;
    return SpoolerRef().PrintRaw() ? OutputResult::Done : OutputResult::Failed;
}

bool TValentinConvert::SendCommands(const QList<QByteArray> &texts)
{
    TSpooler &spooler = SpoolerRef();
    // PrintRaw keeps the buffer, so without this the previous document would be sent again ahead
    // of the commands.
    spooler.Clear();
    for (const QByteArray &text : texts)
        AddCommand(text);
    return spooler.PrintRaw();
}

bool TValentinConvert::CutLabel() { return SendCommands({ValentinCommand::CutLabel}); }
bool TValentinConvert::PrintTestPage() { return SendCommands({ValentinCommand::TestPage}); }
bool TValentinConvert::FormFeed() { return SendCommands({ValentinCommand::FormFeed}); }
bool TValentinConvert::MeasureLabel() { return SendCommands({ValentinCommand::MeasureLabel}); }
bool TValentinConvert::WarmStart() { return SendCommands({ValentinCommand::WarmStart}); }

bool TValentinConvert::FeedAndCut(int n)
{
    QList<QByteArray> texts;
    // An n of 2 gives four records: feed, cut, feed, cut. Zero or less leaves the document empty.
    for (int i = 0; i < n; ++i)
        texts << ValentinCommand::FormFeed << ValentinCommand::CutLabel;
    return SendCommands(texts);
}

OutputResult SendFileToPrinter(const QString &fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    const TUserFileRead read = ReadUserFile(fileName, MaxRawFileSize);
    // The switch only picks the message; the way out for a failed read is the common return below
    // it.
    switch (read.Problem) {
    case UserFileProblem::None: break;
    case UserFileProblem::Unreadable: ShowError(Text(kFileUnreadableText).arg(shown, read.Reason)); break;
    case UserFileProblem::TooLarge: ShowError(Text(kFileTooLargeText).arg(shown)); break;
    case UserFileProblem::NotRegular: ShowError(UserFileRefusalText(fileName, read, MaxRawFileSize)); break;
    }
    if (!read)
        return OutputResult::Failed;
    const QByteArray &bytes = read.Bytes;
    TSpooler &spooler = SpoolerRef();
    spooler.Clear();
    // Added without SOH, ETB or line ends: the file has to bring its own framing.
    spooler.AddString(bytes);
    return spooler.PrintRaw() ? OutputResult::Done : OutputResult::Failed;
}

// ---- properties ----

TValentinPropertyTexts ValentinPropertyTexts(const TValentinSettings &s, double unitFactor, const QString &lengthFormat)
{
    // Model units per display unit. The fallback avoids a division by zero and has to match the
    // one in ReadValentinPropertyTexts, or an offset would change just by being shown and read
    // back. With 100, an offset of 250 is shown as 2.5.
    const double unit = unitFactor > 0 ? unitFactor : 100.0;
    TValentinPropertyTexts t;
    t.Contrast = QString::number(s.Contrast);
    t.Speed = QString::number(s.Speed);
    t.XOffset = FormatFloat(lengthFormat, s.XOffset / unit);
    t.YOffset = FormatFloat(lengthFormat, s.YOffset / unit);
    t.LabelAlignment = s.LabelAlignment;
    t.LabelType = s.LabelType;
    return t;
}

std::optional<TValentinSettings> ReadValentinPropertyTexts(const TValentinSettings &old,
                                                           const TValentinPropertyTexts &texts, double unitFactor,
                                                           const TLanguagePropertyDialog &language, QString *error)
{
    const double unit = unitFactor > 0 ? unitFactor : 100.0;
    // Works on a copy: settings without a field here keep their old values, and a refused field
    // leaves the caller's settings untouched.
    TValentinSettings s = old;
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // Contrast and speed are single bytes: whole numbers 0 to 255.
    const struct {
        const QString &text;
        int field;
        // Refers into s, so storing through the table fills the result directly.
        std::uint8_t &target;
    } bytes[] = {{texts.Contrast, 96895, s.Contrast}, {texts.Speed, 96896, s.Speed}};
    for (const auto &b : bytes) {
        const QString field = language.GetText(b.field);
        QString message = FieldValueError(field, b.text, QStringLiteral("0"), 0, 255, language);
        bool whole = false;
        const int v = b.text.trimmed().toInt(&whole);
        // A value such as 12.5 lies between 0 and 255, but toInt refuses it. An error already
        // found by the range check is kept.
        if (message.isEmpty() && !whole)
            message = language.GetText(97125).arg(field);
        if (!message.isEmpty())
            return fail(message);
        b.target = std::uint8_t(v);
    }
    const struct {
        const QString &text;
        int field;
        std::int32_t &target;
    } offsets[] = {{texts.XOffset, 96897, s.XOffset}, {texts.YOffset, 96898, s.YOffset}};
    for (const auto &o : offsets) {
        // The limit in display units, so that the typed value times unit stays within
        // MaxModelUnits either way.
        const double limit = MaxModelUnits / unit;
        const QString message = FieldValueError(language.GetText(o.field), o.text, QStringLiteral("0.00"), -limit,
                                                limit, language);
        if (!message.isEmpty())
            return fail(message);
        // Rounded, not truncated: 0.29 times 100 is slightly below 29 in floating point and would
        // otherwise be stored as 28. Reading the value without a test relies on the check above
        // having accepted the text.
        o.target = std::int32_t(std::nearbyint(*ReadFloatText(o.text) * unit));
    }
    // Clamped before narrowing to a byte: an index of -1 becomes 0, where the cast alone would
    // make it 255.
    s.LabelAlignment = std::uint8_t(std::clamp(texts.LabelAlignment, 0, 2));
    s.LabelType = std::uint8_t(std::clamp(texts.LabelType, 0, 1));
    return s;
}

// ---- the printer-script output ----

namespace {

// The output-running and printer-output switches and the composer's
// Valentin target, given back on every way out.
class ScriptPrinterRun {
public:
    // The earlier values are saved by the initialisers, before the body sets the switches.
    ScriptPrinterRun()
        : m_running(PaintFlags.OutputRunning.Load()), m_printer(PaintFlags.PrinterOutputActive),
          m_target(SheetTargets().ValentinBitmap)
    {
        PaintFlags.OutputRunning = true;
        PaintFlags.PrinterOutputActive = true;
    }
    ~ScriptPrinterRun()
    {
        // PaintPage puts the target back itself unless painting throws; then this is what removes
        // the pointer to a canvas that no longer exists.
        SheetTargets().ValentinBitmap = m_target;
        PaintFlags.PrinterOutputActive = m_printer;
        PaintFlags.OutputRunning = m_running;
    }
    ScriptPrinterRun(const ScriptPrinterRun &) = delete;
    ScriptPrinterRun &operator=(const ScriptPrinterRun &) = delete;

private:
    bool m_running;
    bool m_printer;
    TPaintCanvas *m_target;
};

// A counter file that cannot be read, or a wait for another workstation
// given up: said (the latter needs no word), and the run ends.
OutputResult CounterRefused(const FieldCounterError &e)
{
    if (!e.Cancelled)
        ShowError(QString::fromUtf8(e.what()));
    return e.Cancelled ? OutputResult::Cancelled : OutputResult::Failed;
}

} // namespace

OutputResult OutputScriptPrinter()
{
    if (!CurrentJob || !ProgramOptions)
        return OutputResult::Cancelled;
    TBMJob &job = *CurrentJob;
    TPrintRunGuard guard(job);
    ScriptPrinterRun running;
    TGlobalCounterRun counters;
    const std::optional<TSheetOutputRun> prepared = PrepareSheetOutputRun(job, false);
    if (!prepared)
        return OutputResult::Cancelled;
    const TPrintRunInput *const input = &prepared->Input;
    const TPrintRunPlan &plan = prepared->Plan;
    // Its labels take their own numbers as any printer's do; the counters
    // are read before anything goes to the spooler, once the range passed.
    try {
        const TGlobalNumbers numbers = GlobalNumbersOfRun(plan);
        TGlobalCounterRun::Prepare(job, numbers.WithCopies, numbers.Labels);
    } catch (const FieldCounterError &e) {
        return CounterRefused(e);
    }
    TMatrixObj &m = SheetMatrix;
    const std::int32_t perSheet = m.CopiesAcross * m.CopiesDown;

    ApplyRunPlanToJob(job, m, plan, input->StartLabel);
    // Only the first page's range is set here; PaintPage moves it on after each page.
    m.FirstCopy = 1;
    m.LastCopy = PageLastCopy(plan, perSheet, 1);

    TValentinConvert &converter = ValentinConverterRef();
    converter.PageCount = plan.Pages;
    converter.LastCopyLimit = plan.LastCopyLimit;
    TPrintProgress &progress = ProgressDlg();
    const TLanguagePropertyDialog &t = LanguagePropertyDialog();
    progress.Start(0, plan.Pages, t.GetText(97251), t.GetText(97250));
    converter.PageDone = [&progress](std::int32_t page) { progress.SetPosition(page); };
    // Stays Failed when PrintJob throws, as the assignment is then never reached.
    OutputResult result = OutputResult::Failed;
    std::optional<FieldCounterError> refused;
    {
        // The texts are filled: each one's lines and quantities are read once for all labels.
        TSheetTextRun texts;
        // The converter and the progress window are given back on every
        // way out, before a message is shown.
        const auto giveBack = qScopeGuard([&] {
            // The converter outlives this run: a callback or limit left in it would act on its
            // next user.
            converter.PageDone = nullptr;
            converter.LastCopyLimit = INT32_MAX;
            progress.CloseProgress();
        });
        try {
            result = converter.PrintJob();
        } catch (const FieldCounterError &e) {
            refused = e;
        }
    }
    if (refused)
        return CounterRefused(*refused);
    // Reached after a sent and a failed job alike, with the flag telling them apart, but not after
    // a refused counter.
    counters.Finish(result == OutputResult::Done);
    // For example, a count of 100 and a LastCopyLimit of 14 give 114, even if the first 4
    // positions were blank; the sum stops at INT32_MAX.
    if (result == OutputResult::Done) {
        guard.Completed();
        // Every label position of the run, the skipped ones included.
        job.MovePrintedCount(
            std::int32_t(std::min<std::int64_t>(std::int64_t(job.PrintedCount) + plan.LastCopyLimit, INT32_MAX)));
    }
    return result;
}

// The lambda captures nothing: job, options and converter are looked up when the output runs.
void InstallScriptPrinterOutput() { OutputPaths().ScriptPrinter = [] { return OutputScriptPrinter(); }; }

} // namespace lx
