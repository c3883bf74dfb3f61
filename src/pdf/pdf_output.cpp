#include "pdf/pdf_output.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QThread>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/material_refusal.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_object_painter.h"
#include "pdf/pdf_tools.h"
#include "pdf/print_and_cut.h"
#include "platform/atomic_file.h"
#include "platform/keep_value.h"
#include "platform/notifier.h"
#include "platform/work_folder.h"
#include "printers/print_run.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/page_recording.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// One device unit of the writer is one model unit.
constexpr int kModelUnitsPerInch = 2540;

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

// "%1" of a text, or the value appended when the text has none.
QString Filled(int number, const QString &a, const QString &b = QString())
{
    QString t = Text(number);
    t = t.contains(QLatin1String("%1")) ? t.arg(a) : t + QLatin1Char(' ') + a;
    if (!b.isEmpty())
        t = t.contains(QLatin1String("%2")) ? t.arg(b) : t + QLatin1Char('\n') + b;
    return t;
}

TPDFTools *Tools() { return PdfPaintHooks.Tools ? PdfPaintHooks.Tools() : nullptr; }

// The output name up to its first dot, as the numbering check reads it.
QString BaseOf(const QString &fileName)
{
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString NumberText(std::int32_t n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// The work folder of one output (all passes of it): removed with everything
// in it when the output ends, or by the next run when this one was killed.
class TPdfRun {
public:
    TPdfRun() : m_dir(Parent(), QStringLiteral("pdfout-")) {}
    bool Valid() const { return m_dir.IsValid(); }
    QString ErrorString() const { return m_dir.ErrorString(); }
    QString Folder() const { return m_dir.Path(); }
    QString Path(const QString &name) const { return m_dir.FilePath(name); }

    // Print pages that had placed PDF pages (their cut contours are expected).
    std::set<std::int32_t> PlacedPdfPages;

private:
    static QString Parent()
    {
        QString parent = ProgramOptions ? ProgramOptions->DirTemp : QString();
        if (parent.isEmpty())
            if (TPDFTools *tools = Tools())
                parent = tools->TempFolder();
        if (parent.isEmpty())
            parent = QDir::tempPath();
        QDir().mkpath(parent);
        return parent;
    }
    TWorkFolder m_dir;
};

TPdfRun *g_run = nullptr;

// The print pass only takes the placed pages' cut lines: its sheets stay in
// the work folder (no print data is asked for).
bool g_contoursOnly = false;

bool HasPlacedPdfPages(TBMJob &job)
{
    for (int i = 1; i < job.Count(); ++i)
        if (job[i].FontType == FontKind::PdfPage)
            return true;
    return false;
}

// The run of this output: the one of the passes around it, or its own.
class RunScope {
public:
    RunScope()
    {
        if (!g_run) {
            m_own = std::make_unique<TPdfRun>();
            g_run = m_own.get();
        }
    }
    ~RunScope()
    {
        if (m_own)
            g_run = nullptr;
    }
    TPdfRun &Run() const { return *g_run; }

private:
    std::unique_ptr<TPdfRun> m_own;
};

// What one page loop writes.
struct TPageLoopSetup {
    TPdfOutputNames Names;
    std::int32_t FirstNumber = 1;
    std::uint8_t Transform = 0;   // output transform: placed pages are turned by it
    bool RecordProduced = true;
    bool Listed = true;           // the files are named as written at the end of the output
    bool CutOverlay = false;      // overlay the extracted cut contours onto the cut data
    bool PrintSide = true;
    // The cut contour files of the sheets (in the work folder's cut_dir).
    TPdfOutputNames Contours;
};

// The cut contours of the sheets of a print output named outputPath.
TPdfOutputNames ContourNames(const TPdfRun &run, const QString &outputPath, bool card)
{
    TPdfOutputNames n = PdfOutputNames(outputPath, false, true, card);
    n.Folder = run.Path(QStringLiteral("cut_dir"));
    return n;
}

// The sheet's work file. QPdfWriter does not look at what its device's
// writes return: a full disk or a file-size limit left a cut-off sheet that
// then went out as if whole. The first failure is kept with the system's
// reason, and the sheet fails. shown: the file the sheet is to become,
// named in the failure in place of a hidden staged file.
class SheetFileDevice final : public QIODevice {
public:
    explicit SheetFileDevice(const QString &path, const QString &shown = {})
        : m_path(path), m_shown(shown.isEmpty() ? path : shown)
    {
    }
    ~SheetFileDevice() override { close(); }
    bool open(OpenMode mode) override
    {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_failure = QDir::toNativeSeparators(m_shown) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return QIODevice::open(mode);
    }
    void close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        QIODevice::close();
    }
    const QString &Failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        for (qint64 done = 0; done < size && m_failure.isEmpty();) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_failure = QDir::toNativeSeparators(m_shown) + QStringLiteral(": ")
                            + QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            else
                done += n;
        }
        return m_failure.isEmpty() ? size : -1;
    }

private:
    QString m_path;
    QString m_shown;
    QString m_failure;
    int m_fd = -1;
};

// A reworked sheet copied into its staged file, to take its name with the
// other sheets of the batch.
bool CopyIntoStaged(const QString &from, const QString &staged, const QString &target, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QDir::toNativeSeparators(from) + QStringLiteral(": ") + in.errorString();
        return false;
    }
    SheetFileDevice out(staged, target);
    if (out.open(QIODevice::WriteOnly))
        out.write(in.readAll());
    *error = out.Failure();
    return error->isEmpty();
}

// A work file copied over target through a file beside it.
bool CopyFileAtomically(const QString &from, const QString &target, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QDir::toNativeSeparators(from) + QStringLiteral(": ") + in.errorString();
        return false;
    }
    return WriteFileAtomically(target, in.readAll(), error);
}

// Writes a finished file beside the target and renames it over it.
bool Deliver(const QString &staged, const QString &target, std::uint8_t format, QString *error)
{
    if (format == 1) {
        std::unique_ptr<PdfDocument> doc = PdfDocument::Open(staged, error);
        if (!doc)
            return false;
        doc->WriteObjectStreams();
        if (!doc->Save(target)) {
            if (error)
                *error = doc->LastError() + QLatin1Char(' ') + doc->LastErrorDetail();
            return false;
        }
        return true;
    }
    return CopyFileAtomically(staged, target, error);
}


// SetSheetWriterHook's: called by a writer thread before it writes a sheet.
std::function<void(std::int32_t number, const QString &staged)> g_sheetWriterHook;

// A fresh PDF writer of a sheet, set up as every sheet is.
std::unique_ptr<QPdfWriter> SheetWriter(QIODevice *file, std::uint8_t format, const QString &title, QSize points);

// Threads that write sheets drawn on the main thread. Each plays the
// recorded pages it takes into one document of its own, a batch, which it
// then splits into the sheets' files: Qt's writer embeds (and subsets) each
// font anew in every document it ends, which cost far more than the pages
// themselves. A batch ends at kSheetsPerBatch sheets, at kBatchBytes, or when
// the run asks for its sheets (Finish); each file is a standalone PDF with
// the fonts its page uses. At most a few pages per thread wait, so the
// drawing never runs far ahead of the files and memory stays flat.
class TSheetWriterPool {
public:
    struct Sheet {
        std::int32_t Number = 0;
        QString Staged; // written here
        QString Target; // named in a failure
        std::shared_ptr<const TPageRecording> Page;
        std::uint8_t Format = 0;
        QString Title;
        QSize Points;
    };

    explicit TSheetWriterPool(int threads)
        : m_limit(std::size_t(2 * threads)), m_split(PdfEngineError().isEmpty())
    {
        for (int i = 0; i < threads; ++i) {
            QThread *t = QThread::create([this] { Work(); });
            t->start();
            m_threads.push_back(t);
        }
    }
    ~TSheetWriterPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_wakeHolders.notify_all();
        for (QThread *t : m_threads) {
            t->wait();
            delete t;
        }
    }
    struct Failure {
        QString Why;
        QString Staged; // the sheet's staged file
    };
    // Queues the sheet; waits while the queue is full.
    void Add(Sheet sheet)
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_queue.size() + m_running < m_limit; });
        m_queue.push_back(std::move(sheet));
        // To a thread with a batch open that waits for sheets, else to a new one.
        std::condition_variable &wake = m_idleHolders > 0 ? m_wakeHolders : m_wake;
        lock.unlock();
        wake.notify_one();
    }
    // Waits for every queued sheet to be in its file: the open batches end.
    void Finish()
    {
        std::unique_lock lock(m_mutex);
        m_flush = true;
        m_wake.notify_all();
        m_wakeHolders.notify_all();
        m_done.wait(lock, [this] { return m_queue.empty() && m_running == 0 && m_openBatches == 0; });
        m_flush = false;
    }
    // The sheets that failed so far, by number, with their reasons.
    std::map<std::int32_t, Failure> Failures() const
    {
        std::lock_guard lock(m_mutex);
        return m_failures;
    }

private:
    static constexpr std::size_t kSheetsPerBatch = 250;
    static constexpr qint64 kBatchBytes = 8 << 20;

    // The document one thread plays its sheets into.
    struct Batch {
        QBuffer Bytes;
        std::unique_ptr<QPdfWriter> Writer;
        QPainter Painter;
        std::uint8_t Format = 0;
        QString Title;
        QSize Points;
        struct Entry {
            std::int32_t Number;
            QString Staged, Target;
        };
        std::vector<Entry> Sheets;
        bool Takes(const Sheet &s) const { return s.Format == Format && s.Title == Title && s.Points == Points; }
    };

    // Plays the sheet into the thread's batch (opened for it when there is
    // none); the failure, or empty.
    static QString Play(std::unique_ptr<Batch> &batch, const Sheet &sheet, TReplayFonts &fonts)
    {
        if (!batch) {
            batch = std::make_unique<Batch>();
            batch->Format = sheet.Format;
            batch->Title = sheet.Title;
            batch->Points = sheet.Points;
            batch->Bytes.open(QIODevice::WriteOnly);
            batch->Writer = SheetWriter(&batch->Bytes, sheet.Format, sheet.Title, sheet.Points);
            if (!batch->Painter.begin(batch->Writer.get()))
                return QDir::toNativeSeparators(sheet.Target);
        } else if (!batch->Writer->newPage()) {
            return QDir::toNativeSeparators(sheet.Target);
        }
        // Each page starts from the painter's first state, as on a writer of its own.
        batch->Painter.save();
        sheet.Page->Play(batch->Painter, fonts);
        batch->Painter.restore();
        batch->Sheets.push_back({sheet.Number, sheet.Staged, sheet.Target});
        return {};
    }

    // Ends the batch and writes each of its sheets into its staged file;
    // the failures by sheet.
    std::map<std::int32_t, Failure> Close(Batch &batch) const
    {
        if (batch.Painter.isActive())
            batch.Painter.end();
        batch.Writer.reset();
        std::map<std::int32_t, Failure> failed;
        if (batch.Sheets.empty())
            return failed;
        std::vector<QByteArray> files;
        QString why;
        if (batch.Sheets.size() == 1 && batch.Format != 1) {
            files.push_back(batch.Bytes.data()); // already a file of its own
        } else if (!PdfDocument::SplitIntoPageFiles(batch.Bytes.data(), batch.Format == 1, &files, &why)
                   || files.size() != batch.Sheets.size()) {
            for (const Batch::Entry &e : batch.Sheets)
                failed.emplace(e.Number, Failure{QDir::toNativeSeparators(e.Target) + QStringLiteral(": ") + why, e.Staged});
            return failed;
        }
        batch.Bytes.close();
        batch.Bytes.setData(QByteArray());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const Batch::Entry &e = batch.Sheets[i];
            SheetFileDevice file(e.Staged, e.Target);
            if (file.open(QIODevice::WriteOnly))
                file.write(files[i]);
            file.close();
            files[i] = QByteArray();
            if (!file.Failure().isEmpty())
                failed.emplace(e.Number, Failure{file.Failure(), e.Staged});
        }
        return failed;
    }

    void Closed(std::unique_ptr<Batch> &batch)
    {
        const std::map<std::int32_t, Failure> failed = Close(*batch);
        batch.reset();
        {
            std::lock_guard lock(m_mutex);
            m_failures.insert(failed.begin(), failed.end());
            --m_openBatches;
        }
        m_done.notify_all();
    }

    void Work()
    {
        TReplayFonts fonts; // dies on this thread, before its font engines
        std::unique_ptr<Batch> batch;
        for (;;) {
            std::unique_lock lock(m_mutex);
            if (batch) {
                ++m_idleHolders;
                m_wakeHolders.wait(lock, [&] { return m_stop || m_flush || !m_queue.empty(); });
                --m_idleHolders;
            } else {
                // A thread opens a batch only when no thread with one is free:
                // the fewer the batches, the fewer times each font is embedded.
                m_wake.wait(lock, [&] { return m_stop || (!m_queue.empty() && m_idleHolders == 0); });
            }
            if (m_queue.empty()) {
                lock.unlock();
                if (batch)
                    Closed(batch); // asked for, or the run is over
                else if (m_stop)
                    return;
                continue;
            }
            Sheet sheet = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_running;
            // More than this thread can take now: another one joins.
            const bool more = !m_queue.empty() && m_idleHolders == 0;
            lock.unlock();
            if (more)
                m_wake.notify_one();
            if (g_sheetWriterHook)
                g_sheetWriterHook(sheet.Number, sheet.Staged);
            if (batch && (!batch->Takes(sheet) || !m_split))
                Closed(batch);
            // The staged file must take the sheet before the sheet joins a batch.
            QString failure;
            {
                SheetFileDevice file(sheet.Staged, sheet.Target);
                if (!file.open(QIODevice::WriteOnly))
                    failure = file.Failure();
            }
            const bool hadBatch = bool(batch);
            if (failure.isEmpty())
                failure = Play(batch, sheet, fonts);
            sheet.Page.reset(); // the page goes before the next is taken
            if (!failure.isEmpty() && batch && batch->Sheets.empty()) {
                if (batch->Painter.isActive())
                    batch->Painter.end();
                batch->Writer.reset();
                batch.reset();
            }
            const bool opened = !hadBatch && batch;
            // A batch whose writer refused a page takes no more.
            const bool full = batch
                              && (!m_split || !failure.isEmpty() || batch->Sheets.size() >= kSheetsPerBatch
                                  || batch->Bytes.size() >= kBatchBytes);
            lock.lock();
            if (!failure.isEmpty())
                m_failures.emplace(sheet.Number, Failure{failure, sheet.Staged});
            if (opened)
                ++m_openBatches;
            --m_running;
            lock.unlock();
            m_done.notify_all();
            if (full)
                Closed(batch);
        }
    }

    const std::size_t m_limit;
    const bool m_split; // without the PDF engine each sheet is a batch of its own
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_wakeHolders, m_done;
    std::deque<Sheet> m_queue;
    std::size_t m_idleHolders = 0; // threads with a batch open waiting for sheets
    std::size_t m_running = 0;
    std::size_t m_openBatches = 0;
    bool m_stop = false;
    bool m_flush = false;
    std::map<std::int32_t, Failure> m_failures;
    std::vector<QThread *> m_threads;
};

int g_writerThreads = 0;

// A fresh PDF writer of a sheet, set up as every sheet is.
std::unique_ptr<QPdfWriter> SheetWriter(QIODevice *file, std::uint8_t format, const QString &title, QSize points)
{
    auto writer = std::make_unique<QPdfWriter>(file);
    writer->setPdfVersion(format == 2 ? QPagedPaintDevice::PdfVersion_A1b : QPagedPaintDevice::PdfVersion_1_4);
    writer->setCreator(QStringLiteral("Ludex"));
    writer->setTitle(title);
    writer->setResolution(kModelUnitsPerInch);
    writer->setPageLayout(
        QPageLayout(QPageSize(points, QString(), QPageSize::ExactMatch), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return writer;
}

// Plays a recorded sheet into its file; the failure, or empty.
QString WriteRecordedSheet(const TPageRecording &page, const QString &path, const QString &target, std::uint8_t format,
                           const QString &title, QSize points, TReplayFonts &fonts)
{
    SheetFileDevice file(path, target);
    if (!file.open(QIODevice::WriteOnly))
        return file.Failure();
    std::unique_ptr<QPdfWriter> writer = SheetWriter(&file, format, title, points);
    {
        QPainter painter;
        if (!painter.begin(writer.get()))
            return QDir::toNativeSeparators(target);
        page.Play(painter, fonts);
        painter.end();
    }
    writer.reset();
    return file.Failure();
}

constexpr qsizetype kSheetsPerCommit = 1000;

// The sheet pages of a print run as PDF files, one file per page.
class TPdfPageDevice : public TPrintDevice {
public:
    TPdfPageDevice(TPdfRun &run, const TPageLoopSetup &setup, QSize pagePoints, std::uint8_t format)
        : m_run(run), m_setup(setup), m_points(pagePoints), m_format(format),
          // Placed PDF pages are recorded from the bottom edge of this page.
          m_sheetWidth(PaintFlags.SheetWidth, std::int32_t(std::lround(pagePoints.width() * 2540.0 / 72))),
          m_sheetHeight(PaintFlags.SheetHeight, std::int32_t(std::lround(pagePoints.height() * 2540.0 / 72)))
    {
        // The PDF writer takes and frees a 16 MiB buffer for every stream it
        // compresses (two or three a sheet), of which it touches a few
        // pages: kept in the heap for the next one instead of being mapped
        // and unmapped each time, which costs more than the writing, the
        // more so on many threads.
        static const bool kept = [] {
            mallopt(M_MMAP_THRESHOLD, 32 << 20);
            mallopt(M_TRIM_THRESHOLD, 64 << 20);
            return true;
        }();
        (void)kept;
        const int threads = PdfWriterThreads();
        if (threads > 1)
            m_pool = std::make_unique<TSheetWriterPool>(threads);
    }
    ~TPdfPageDevice() override
    {
        m_canvas.reset();
        m_writer.reset();
        m_recorder.reset();
        if (m_pool) {
            m_pool.reset();
            // The writer threads' heaps keep what their last sheets took
            // (the writer's stream buffers above all): given back once the
            // run is over rather than held until the program ends.
            malloc_trim(0);
        }
    }

    bool Begin(const QString &documentName) override
    {
        m_title = documentName;
        return StartPage();
    }
    TPaintCanvas &Canvas() override { return m_canvas ? *m_canvas : NullCanvas(); }
    int DpiX() const override { return kModelUnitsPerInch; }
    int DpiY() const override { return kModelUnitsPerInch; }
    bool NewPage() override
    {
        // A long run commits its sheets a thousand at a time, so that what it
        // keeps of its sheets does not grow with it.
        if (!FinishPage() || !WrittenSoFar() || (m_produced.size() >= kSheetsPerCommit && (CommitSheets(), m_failed))) {
            // The composer stops at the next page; the run reports the failure.
            OutputState().OutputCancelled = true;
            return false;
        }
        return StartPage();
    }
    bool End() override
    {
        // A cancelled run leaves its last page unwritten.
        if (OutputState().OutputCancelled || m_failed)
            DropPage();
        else
            FinishPage();
        CommitSheets();
        return true;
    }
    // A run an error stopped half way (a counter file that cannot be read):
    // the sheet under way is dropped, never put under its number over an
    // earlier file; the sheets finished before it are kept.
    void AbortAfterError() override
    {
        DropPage();
        CommitSheets();
    }

    // Through the last sheet placed under its name: one that failed before
    // it leaves a gap in the numbers, never a label numbered twice.
    std::int32_t PagesOut(std::int32_t) const override { return m_placedThrough; }
    bool Failed() const { return m_failed; }
    const QString &Failure() const { return m_failure; }
    std::int32_t PagesWritten() const { return m_page; }

private:
    QString SheetFile() const { return m_run.Path(QStringLiteral("sheet.pdf")); }

    void DropPage()
    {
        m_canvas.reset();
        m_writer.reset();
        m_sheetFile.reset();
        m_recorder.reset();
        m_sheets.Discard(m_sheet);
        m_sheet.clear();
    }

    bool StartPage()
    {
        // Written straight beside its target; where it cannot be, in the work
        // folder, and the delivery then tells why.
        m_sheet = m_sheets.Stage(m_setup.Names.Numbered(m_setup.FirstNumber + m_page));
        if (m_pool) {
            // Drawn into a recording, written by a writer thread.
            m_recorder = std::make_unique<TPageRecorder>(
                QPageLayout(QPageSize(m_points, QString(), QPageSize::ExactMatch), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)),
                kModelUnitsPerInch);
            m_canvas = std::make_unique<TPaintCanvas>(*m_recorder, CanvasKind::PrinterGraphic);
        } else {
            m_sheetFile = std::make_unique<SheetFileDevice>(m_sheet.isEmpty() ? SheetFile() : m_sheet,
                                                            m_setup.Names.Numbered(m_setup.FirstNumber + m_page));
            if (!m_sheetFile->open(QIODevice::WriteOnly))
                return Fail(m_setup.FirstNumber + m_page, m_sheetFile->Failure());
            m_writer = SheetWriter(m_sheetFile.get(), m_format, m_title, m_points);
            m_canvas = std::make_unique<TPaintCanvas>(*m_writer, CanvasKind::PrinterGraphic);
        }
        // The composer names the file of the page in the print-mark header line.
        SheetRunState().PdfOutputPath = m_setup.Names.Numbered(m_setup.FirstNumber + m_page);
        if (TPDFTools *tools = Tools()) {
            tools->ClearOutPages();
            tools->SheetHasPDFPages = false;
        }
        return m_canvas->IsActive();
    }

    // The page change: the page is saved and becomes its numbered file.
    bool FinishPage()
    {
        if (!m_canvas)
            return false;
        m_canvas.reset(); // ends the painter: the writer completes the file
        m_writer.reset();
        QString written = m_sheetFile ? m_sheetFile->Failure() : QString();
        m_sheetFile.reset();
        const std::int32_t number = m_setup.FirstNumber + m_page;
        ++m_page;
        const QString target = m_setup.Names.Numbered(number);
        QString error;
        QString staged = m_sheet.isEmpty() ? SheetFile() : m_sheet;
        TPDFTools *tools = Tools();
        if (m_recorder) {
            std::shared_ptr<const TPageRecording> page = m_recorder->Take();
            m_recorder.reset();
            const bool reworked = (tools && tools->GetOutPageCount() > 0) || (m_setup.CutOverlay && !m_setup.PrintSide);
            if (!reworked && !m_sheet.isEmpty() && !page->NeedsMainThread()) {
                // A plain sheet: written beside its target by a writer thread.
                m_pool->Add({number, m_sheet, target, std::move(page), m_format, m_title, m_points});
                m_pendingNames.insert(target);
                m_stagedOf.insert(target, m_sheet);
                m_produced.append(target);
                m_pageOf.insert(target, m_page);
                // The writer's now: a run that stops drops the page drawn
                // next, never the file a writer is about to open by its
                // name (it would make it again, left over after the run).
                m_sheet.clear();
                return true;
            }
            // Reworked here, after it is written.
            written = WriteRecordedSheet(*page, staged, target, m_format, m_title, m_points, m_mainFonts);
        }
        if (!written.isEmpty())
            return Fail(number, written);
        if (tools && tools->GetOutPageCount() > 0) {
            if (m_setup.PrintSide)
                m_run.PlacedPdfPages.insert(number);
            const QString produced = m_run.Path(QStringLiteral("produced.pdf"));
            TPrintAndCutRequest request;
            request.Tools = tools;
            request.SavedPage = staged;
            request.Target = produced;
            request.WorkFolder = m_run.Folder();
            request.CutContourFile = m_setup.Contours.Numbered(number);
            QDir().mkpath(m_setup.Contours.Folder);
            const PrintAndCutProducer &produce = PrintAndCutFiles();
            const bool made = produce ? produce(request, &error) : CopySavedPageUnchanged(request, &error);
            tools->ClearOutPages();
            if (!made)
                return Fail(number, error);
            staged = produced;
            const int angle = m_setup.Transform == 3 ? 270 : m_setup.Transform == 4 ? 180 : m_setup.Transform == 5 ? 90 : 0;
            if (angle != 0 && !tools->RotatePDFFile(staged, angle, &error))
                return Fail(number, error);
        }
        if (m_setup.CutOverlay && !m_setup.PrintSide) {
            const QString contour = m_setup.Contours.Numbered(number);
            if (QFileInfo::exists(contour)) {
                if (!tools || !tools->OverlayPDFPages(staged, contour, 0, 0, &error))
                    return Fail(number, error);
            } else if (m_run.PlacedPdfPages.count(number)) {
                ShowWarning(Filled(98001, QString::number(number), QDir::toNativeSeparators(contour)));
            }
        }
        if (staged != m_sheet && !m_sheet.isEmpty() && m_format != 1) {
            // Reworked: copied into its staged file, so that it takes its name
            // with the sheets the writers hold, and not when one before it failed.
            if (!CopyIntoStaged(staged, m_sheet, target, &error)) {
                m_sheets.Discard(m_sheet);
                m_sheet.clear();
                return Fail(number, error);
            }
            m_pendingNames.insert(target);
            m_stagedOf.insert(target, m_sheet);
        } else if (staged != m_sheet || m_format == 1) {
            // Rewritten, or with no staged file: placed at once, so only once
            // every sheet before it was written.
            if (m_pool) {
                m_pool->Finish();
                if (!WrittenSoFar()) {
                    m_sheets.Discard(m_sheet);
                    m_sheet.clear();
                    return false;
                }
            }
            const bool delivered = Deliver(staged, target, m_format, &error);
            m_sheets.Discard(m_sheet);
            if (!delivered)
                return Fail(number, error);
        } else {
            m_pendingNames.insert(target);
            m_stagedOf.insert(target, m_sheet);
        }
        m_produced.append(target);
        m_pageOf.insert(target, m_page);
        return true;
    }

    // The message names the first sheet that failed (the sheets before it
    // were written, whichever failure was noticed first), and says that an
    // earlier file keeps the name only where one does.
    bool Fail(std::int32_t number, const QString &why)
    {
        if (!m_failed || number < m_failedSheet) {
            m_failedSheet = number;
            const QString target = m_setup.Names.Numbered(number);
            struct stat st {};
            const bool earlier = ::lstat(QFile::encodeName(target).constData(), &st) == 0;
            // Named by the file it was to become, whatever step failed.
            const QString shown = QDir::toNativeSeparators(target);
            m_failure = Filled(earlier ? 98000 : 98007, QString::number(number),
                               why.contains(shown) ? why : shown + QStringLiteral(": ") + why);
        }
        m_failed = true;
        return false;
    }

    // The finished sheets reach the disk together, then take their names;
    // the sheets handed to the writers are written whole first, as a sheet
    // finished before a Cancel always was.
    void CommitSheets()
    {
        if (m_pool) {
            m_pool->Finish();
            WrittenSoFar();
        }
        if (m_failed) {
            // Once a sheet failed no later one takes its name: the folder
            // holds the sheets up to the gap, never one beyond it.
            for (auto it = m_produced.begin(); it != m_produced.end();) {
                if (m_setup.FirstNumber + m_pageOf.value(*it) - 1 > m_failedSheet) {
                    m_sheets.Discard(m_stagedOf.value(*it));
                    m_pendingNames.remove(*it);
                    m_pageOf.remove(*it);
                    it = m_produced.erase(it);
                } else {
                    ++it;
                }
            }
        }
        QStringList committed;
        QString error;
        const bool whole = m_sheets.Commit(&committed, &error);
        const QSet<QString> renamed(committed.begin(), committed.end());
        if (!whole) {
            // The first sheet of the batch that did not take its name.
            std::int32_t number = m_setup.FirstNumber + m_page - 1;
            for (const QString &file : std::as_const(m_produced))
                if (m_pendingNames.contains(file) && !renamed.contains(file)) {
                    number = m_setup.FirstNumber + m_pageOf.value(file) - 1;
                    break;
                }
            Fail(number, error);
        }
        // Listed as written only now that they are.
        TPDFTools *tools = Tools();
        for (const QString &file : m_produced) {
            const std::int32_t page = m_pageOf.take(file);
            if (!m_pendingNames.contains(file) || renamed.contains(file)) {
                m_placedThrough = std::max(m_placedThrough, page);
                if (m_setup.Listed)
                    OutputState().WrittenFiles << file;
                if (tools && m_setup.RecordProduced)
                    tools->AddProducedFile(file);
            }
        }
        m_produced.clear();
        m_pendingNames.clear();
        m_stagedOf.clear();
    }

    // Whether every sheet the writer threads finished was written. The first
    // that was not fails the run, and the failed sheets are dropped.
    bool WrittenSoFar()
    {
        if (!m_pool)
            return true;
        const std::map<std::int32_t, TSheetWriterPool::Failure> failures = m_pool->Failures();
        if (failures.empty())
            return true;
        for (const auto &[number, failure] : failures) {
            if (!m_pendingNames.remove(m_setup.Names.Numbered(number)))
                continue; // dropped already
            m_sheets.Discard(failure.Staged);
            m_produced.removeAll(m_setup.Names.Numbered(number));
        }
        return Fail(failures.begin()->first, failures.begin()->second.Why);
    }

    TPdfRun &m_run;
    TPageLoopSetup m_setup;
    QSize m_points;
    std::uint8_t m_format;
    QString m_title;
    // The sheets written beside their targets, renamed over them at the end.
    StagedFileBatch m_sheets;
    QString m_sheet; // the staged file of the page being drawn (empty: the work folder's)
    QStringList m_produced;
    QHash<QString, std::int32_t> m_pageOf; // a produced file's page of the run (its sheet: FirstNumber + page - 1)
    std::int32_t m_placedThrough = 0;
    QSet<QString> m_pendingNames;
    QHash<QString, QString> m_stagedOf; // a pending file's staged file
    std::unique_ptr<SheetFileDevice> m_sheetFile; // outlives the writer
    std::unique_ptr<QPdfWriter> m_writer;
    // With writer threads: the threads, and the page being drawn.
    std::unique_ptr<TSheetWriterPool> m_pool;
    std::unique_ptr<TPageRecorder> m_recorder;
    TReplayFonts m_mainFonts;
    std::unique_ptr<TPaintCanvas> m_canvas;
    std::int32_t m_page = 0;
    bool m_failed = false;
    std::int32_t m_failedSheet = 0;
    QString m_failure;
    Keep<std::int32_t> m_sheetWidth;
    Keep<std::int32_t> m_sheetHeight;
};

struct TLoopResult {
    OutputResult Result = OutputResult::Failed;
    std::int32_t Pages = 0;
};

int PdfProgressHeadlineText(const QString &base)
{
    if (base.contains(QLatin1String("CARD")))
        return 89712;
    if (base.contains(QLatin1String("CUT")))
        return 89713;
    return 89711;
}

// The files this output wrote before a failure, for its message: by name,
// a long run's first and last few. Empty when there are none.
QString WrittenFilesNote()
{
    const TFileNameList &files = OutputState().WrittenFiles;
    if (files.isEmpty())
        return {};
    QStringList names;
    const auto name = [&files](qsizetype i) { return QFileInfo(files.at(i)).fileName(); };
    constexpr qsizetype kShown = 8;
    if (files.size() <= kShown) {
        for (qsizetype i = 0; i < files.size(); ++i)
            names << name(i);
    } else {
        for (qsizetype i = 0; i < kShown - 2; ++i)
            names << name(i);
        names << QStringLiteral("\u2026") << name(files.size() - 1);
    }
    QString list = names.join(QStringLiteral(", "));
    if (files.size() > kShown)
        list += QStringLiteral(" (%1)").arg(files.size());
    return QStringLiteral("\n\n") + Filled(98010, QDir::toNativeSeparators(QFileInfo(files.first()).path()), list);
}

// The PDF page loop: the print run over the panel's range on the page device.
TLoopResult PageLoop(TPdfRun &run, const TPageLoopSetup &setup)
{
    TLoopResult out;
    TBMJob &job = RequireCurrentJob();
    if (!QDir().mkpath(setup.Names.Folder)) {
        ShowError(Filled(98002, QDir::toNativeSeparators(setup.Names.Folder)));
        return out;
    }
    const std::optional<TPrintRunInput> input = PrintRunInputFromPanel(1);
    if (!input) {
        out.Result = OutputResult::Cancelled;
        return out;
    }
    setup.Names.RemoveStaleTemporaries();
    const TPrinterLayout &l = job.PrinterLayout;
    const QSize points(std::max(1, ModelUnitsToPoints(l.MaterialWidth)), std::max(1, ModelUnitsToPoints(l.MaterialLength)));
    const std::uint8_t format = ProgramOptions ? ProgramOptions->PdfOptions.OUTPUTFORMAT : 0;
    TPdfPageDevice device(run, setup, points, format);
    // Its own progress window: a printer run would also paint the
    // printers' background and save the job.
    TPrintRunOptions options;
    options.ShowProgress = true;
    options.ProgressCaption = Text(89710);
    options.ProgressHeadline = Text(PdfProgressHeadlineText(setup.Names.Base));
    const TPrintRunResult r = PrintSheets(device, *input, QFileInfo(job.FileName).fileName(), options);
    out.Pages = device.PagesWritten();
    if (device.Failed()) {
        // The sheets placed before the failure counted (PagesOut); the
        // earlier files of the failed names stay.
        OutputState().OutputCancelled = false;
        ShowError(device.Failure() + WrittenFilesNote());
        out.Result = OutputResult::Failed;
        return out;
    }
    out.Result = r.Result;
    TPrintPanel &panel = OutputServices().PanelRef();
    if (r.Result == OutputResult::Done && panel.RefreshStartLabel())
        panel.SetStartLabelText(QString::number(StartLabelAfterRun(r.LastCopy, r.PerSheet)));
    return out;
}

// ---- multi-matrix ----

std::vector<QPointF> MatrixPositionsInPoints(const TBMJob &job)
{
    std::vector<QPointF> r;
    for (std::int32_t k = 0; k < job.PrinterLayout.MultiMatrixPos; ++k) {
        auto at = [k](const QStringList &list) {
            bool ok = false;
            const int v = k < list.size() ? list.at(k).trimmed().toInt(&ok) : 0;
            return ok ? v : 0;
        };
        r.emplace_back(ModelUnitsToPointsF(at(job.MatrixTextList1)), ModelUnitsToPointsF(at(job.MatrixTextList2)));
    }
    return r;
}

// The large page of a multi-matrix output has its positions and a size.
bool MatrixPageDefined(const TBMJob &job)
{
    return !MatrixPositionsInPoints(job).empty() && ModelUnitsToPoints(job.PrinterLayout.MultiMatrixWidth) > 0
           && ModelUnitsToPoints(job.PrinterLayout.MultiMatrixLength) > 0;
}

// Print marks and card frames over a whole matrix page, as a page of its own.
bool DrawMatrixMarksPage(const QString &path, QSize points, std::int32_t positions, bool marks, bool cardFrames,
                         QString *error)
{
    QPdfWriter writer(path);
    writer.setResolution(kModelUnitsPerInch);
    writer.setPageLayout(
        QPageLayout(QPageSize(points, QString(), QPageSize::ExactMatch), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    TPaintCanvas canvas(writer, CanvasKind::PrinterGraphic);
    if (!canvas.IsActive()) {
        if (error)
            *error = QDir::toNativeSeparators(path);
        return false;
    }
    Keep<TScreenFactors> screen(ScreenFactors);
    ScreenFactors.ScaleFactor = 1.0;
    ScreenFactors.OriginX = ScreenFactors.OriginY = 0;
    Keep<TPaintCanvas *> target(SheetTargets().GraphicCanvas, &canvas);
    Keep<bool> side(SheetRunState().PdfPrintSide);
    Keep<bool> toCanvas(PaintFlags.MatrixToGraphicCanvas);
    if (marks) {
        PaintFlags.MatrixToGraphicCanvas = true;
        OutputMultiMatrixMarks(SheetMatrix, true, positions);
    }
    if (cardFrames) {
        CardLines().Settings = CardLineSettingsFromOptions();
        CardLines().Clear();
        SheetRunState().PdfPrintSide = false;
        PaintFlags.MatrixToGraphicCanvas = true;
        OutputPage(SheetMatrix, true, positions);
    }
    return true;
}

// The sheets sheetFiles placed at the positions on one page of w x h
// points, with the marks page over them when there is one.
bool AssembleMatrixPage(const QStringList &sheetFiles, const std::vector<QPointF> &positions, double w, double h,
                        const QString &target, std::uint8_t format, const QString &marksPage, QString *error)
{
    std::unique_ptr<PdfDocument> page = PdfDocument::New(QFileInfo(target).fileName());
    if (!page || !page->AddPage(w, h)) {
        if (error)
            *error = page ? page->LastError() : PdfEngineError();
        return false;
    }
    for (int i = 0; i < sheetFiles.size() && i < int(positions.size()); ++i) {
        std::unique_ptr<PdfDocument> sheet = PdfDocument::Open(sheetFiles.at(i), error);
        if (!sheet)
            return false;
        double sw = 0, sh = 0;
        const int capture = page->CapturePageOf(*sheet, 1);
        if (capture <= 0 || !page->CaptureSize(capture, &sw, &sh)
            || !page->DrawCapturedPage(capture, 1, positions[i].x(), h - positions[i].y() - sh, sw, sh)) {
            if (error)
                *error = page->LastError();
            return false;
        }
    }
    if (!marksPage.isEmpty()) {
        std::unique_ptr<PdfDocument> marks = PdfDocument::Open(marksPage, error);
        if (!marks)
            return false;
        const int capture = page->CapturePageOf(*marks, 1);
        if (capture <= 0 || !page->DrawCapturedPage(capture, 1, 0, 0, w, h)) {
            if (error)
                *error = page->LastError();
            return false;
        }
    }
    page->CompressContent();
    if (format == 1)
        page->WriteObjectStreams();
    if (!page->Save(target)) {
        if (error)
            *error = page->LastError() + QLatin1Char(' ') + page->LastErrorDetail();
        return false;
    }
    return true;
}

// Single sheets into the work folder, then placed on the large pages: the
// page matrix (print data) and the cut matrix (cut data).
OutputResult MultiMatrixOutput(TPdfRun &run, const QString &outputPath, std::uint8_t transform)
{
    TProgramOption &o = *ProgramOptions;
    TBMJob &job = RequireCurrentJob();
    TSheetRunState &state = SheetRunState();
    const std::int32_t first = OutputState().PdfOutputNumber;
    const bool createSubfolder = o.PdfOptions.CREATESUBFOLDER;
    const bool cardToCut = o.PrintBorderSingleCardToCutData;
    const std::uint8_t format = o.PdfOptions.OUTPUTFORMAT;

    Keep<bool> degrid(o.UseDegrid, false);
    Keep<bool> marks(o.UsePrintMarks, false); // no marks on the single sheets
    Keep<bool> side(state.PdfPrintSide, true);
    Keep<bool> printing(PaintFlags.PrintingFlag, true);
    Keep<bool> cardFrameEnabled(state.CardFrameEnabled, false);

    std::int32_t sheets = 0;
    {
        Keep<std::uint8_t> multiSwitch(job.PrinterLayout.CopyMode);
        SetMultiMatrixSwitch(job.PrinterLayout, false);
        TPageLoopSetup print;
        print.Names = PdfOutputNames(run.Path(QStringLiteral("pagematrix.pdf")), true, false, false);
        print.FirstNumber = first;
        print.Transform = transform;
        print.RecordProduced = false;
        print.PrintSide = true;
        print.Contours = ContourNames(run, run.Path(QStringLiteral("pagematrix.pdf")), cardToCut);
        const TLoopResult r = PageLoop(run, print);
        if (r.Result != OutputResult::Done)
            return r.Result;
        sheets = r.Pages;
    }
    if (o.CreateCutData) {
        Keep<std::uint8_t> multiSwitch(job.PrinterLayout.CopyMode);
        Keep<std::uint8_t> plateFrame(job.Plate().EngraveBorder, o.PrintUmrandungToCutData ? 1 : 0);
        Keep<std::uint8_t> cardFrame(job.PrinterLayout.MultiMatrixBorder, 0);
        Keep<bool> printing(PaintFlags.PrintingFlag, false);
        state.PdfPrintSide = false;
        SetMultiMatrixSwitch(job.PrinterLayout, false);
        TPageLoopSetup cut;
        cut.Names = PdfOutputNames(run.Path(QStringLiteral("cutmatrix.pdf")), true, true, cardToCut);
        cut.FirstNumber = first;
        cut.Transform = transform;
        cut.RecordProduced = false;
        cut.CutOverlay = o.ExtractCutContourToCutData || o.PdfOptions.USECUTCONTOUR;
        cut.PrintSide = false;
        cut.Contours = ContourNames(run, run.Path(QStringLiteral("pagematrix.pdf")), cardToCut);
        const TLoopResult r = PageLoop(run, cut);
        if (r.Result != OutputResult::Done)
            return r.Result;
    }

    const std::vector<QPointF> positions = MatrixPositionsInPoints(job);
    const std::int32_t perPage = std::max<std::int32_t>(1, std::int32_t(positions.size()));
    const double w = ModelUnitsToPoints(job.PrinterLayout.MultiMatrixWidth);
    const double h = ModelUnitsToPoints(job.PrinterLayout.MultiMatrixLength);
    if (!MatrixPageDefined(job)) {
        ShowError(Filled(98004, QStringLiteral("1"), Text(98005)));
        return OutputResult::Failed;
    }
    const TPdfOutputNames printNames = PdfOutputNames(outputPath, createSubfolder, false, false);
    const TPdfOutputNames cutNames = PdfOutputNames(outputPath, createSubfolder, true, cardToCut);
    if (!QDir().mkpath(printNames.Folder)) {
        ShowError(Filled(98002, QDir::toNativeSeparators(printNames.Folder)));
        return OutputResult::Failed;
    }
    for (const TPdfOutputNames *names : {&printNames, &cutNames})
        names->RemoveStaleTemporaries();
    TPDFTools *tools = Tools();
    const TPdfOutputNames sheetNames = PdfOutputNames(run.Path(QStringLiteral("pagematrix.pdf")), true, false, false);
    const TPdfOutputNames cutSheetNames = PdfOutputNames(run.Path(QStringLiteral("cutmatrix.pdf")), true, true, cardToCut);
    std::int32_t pageNumber = first;
    for (std::int32_t start = 0; start < sheets; start += perPage, ++pageNumber) {
        const std::int32_t count = std::min(perPage, sheets - start);
        struct Matrix {
            bool wanted;
            const TPdfOutputNames &sheetsFrom;
            const TPdfOutputNames &to;
            bool degrid;     // shared frame lines drawn once
            bool cardFrames; // the card frames of the positions
        };
        for (const Matrix &m : {Matrix{o.CreatePrintData, sheetNames, printNames, o.UseDegridInPrint, job.PrinterLayout.MultiMatrixBorder != 0},
                                Matrix{o.CreateCutData, cutSheetNames, cutNames, o.UseDegridInCut, cardToCut}}) {
            if (!m.wanted)
                continue;
            o.UseDegrid = m.degrid;
            QStringList files;
            for (std::int32_t i = 0; i < count; ++i) {
                const QString file = m.sheetsFrom.Numbered(first + start + i);
                if (!QFileInfo::exists(file)) {
                    ShowError(Filled(98004, QString::number(pageNumber), Filled(98001, QString::number(first + start + i),
                                                                                 QDir::toNativeSeparators(file))));
                    return OutputResult::Failed;
                }
                files << file;
            }
            QString error;
            QString marksPage;
            if (marks.Saved() || m.cardFrames) {
                marksPage = run.Path(QStringLiteral("cutpage.pdf"));
                if (!DrawMatrixMarksPage(marksPage, QSize(int(w), int(h)), count, marks.Saved(), m.cardFrames, &error)) {
                    ShowError(Filled(98004, QString::number(pageNumber), error));
                    return OutputResult::Failed;
                }
            }
            const QString target = m.to.Numbered(pageNumber);
            if (!AssembleMatrixPage(files, positions, w, h, target, format, marksPage, &error)) {
                ShowError(Filled(98004, QString::number(pageNumber), error));
                return OutputResult::Failed;
            }
            OutputState().WrittenFiles << target;
            if (tools)
                tools->AddProducedFile(target);
            SheetRunState().PdfOutputPath = target;
        }
        OutputServices().Pump();
    }
    return OutputResult::Done;
}

} // namespace

std::int32_t ModelUnitsToPoints(std::int32_t units) { return std::int32_t(std::nearbyint(ModelUnitsToPointsF(units))); }

double ModelUnitsToPointsF(std::int32_t units) { return units * 72.0 / kModelUnitsPerInch; }

QString TPdfOutputNames::Numbered(std::int32_t number) const
{
    return QDir(Folder).filePath(Base + QStringLiteral(" - ") + NumberText(number) + QStringLiteral(".pdf"));
}

bool TPdfOutputNames::IsNumbered(const QString &fileName) const
{
    const QString prefix = Base + QStringLiteral(" - ");
    if (!fileName.startsWith(prefix) || !fileName.endsWith(QLatin1String(".pdf")))
        return false;
    const QStringView number = QStringView(fileName).mid(prefix.size(), fileName.size() - prefix.size() - 4);
    return number.size() >= 3 && std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
}

void TPdfOutputNames::RemoveStaleTemporaries() const
{
    RemoveStaleTemporariesIn(Folder, [this](const QString &name) { return IsNumbered(name); });
}

TPdfOutputNames PdfOutputNames(const QString &outputPath, bool createSubfolder, bool cutSide, bool card)
{
    TPdfOutputNames n;
    const QFileInfo info(outputPath);
    const QString base = BaseOf(info.fileName());
    n.Folder = createSubfolder ? QDir(info.path()).filePath(base) : info.path();
    n.Base = base;
    if (cutSide)
        n.Base += card ? QStringLiteral(" CARD") : QStringLiteral(" CUT");
    return n;
}

PrintAndCutProducer &PrintAndCutFiles()
{
    static PrintAndCutProducer producer = ProducePrintAndCutForOutput;
    return producer;
}

bool CopySavedPageUnchanged(const TPrintAndCutRequest &request, QString *error)
{
    return CopyFileAtomically(request.SavedPage, request.Target, error);
}

OutputResult OutputPdf()
{
    if (!CurrentJob || !ProgramOptions)
        return OutputResult::Cancelled;
    TBMJob &job = *CurrentJob;
    TProgramOption &o = *ProgramOptions;
    RunScope scope;
    TPdfRun &run = scope.Run();
    if (!run.Valid()) {
        ShowError(Filled(98003, run.ErrorString()));
        return OutputResult::Failed;
    }
    // Everything a run switches comes back on every way out.
    Keep<bool> pageSize(o.UsePrintPageSize, false);
    Keep<TPrinterLayout> layout(job.PrinterLayout);
    Keep<bool> pdfActive(PaintFlags.PdfOutputActive, true);
    // The painter's side of a print-and-cut run: print data, cut data or card frames alone.
    Keep<bool> printing(PaintFlags.PrintingFlag, SheetRunState().PdfPrintSide);
    Keep<bool> cardFrames(PaintFlags.CardFrameFlag, SheetRunState().SingleCardPass);
    Keep<bool> cutData(PainterSettings.CreateCutData, o.CreateCutData);
    UpdateJobOutputArea(job);
    const std::uint8_t transform = job.PrinterLayout.Orientation;
    job.PrinterLayout.Orientation = 0; // pages are drawn untransformed
    if (TPDFTools *tools = Tools()) {
        tools->ClearOutPages();
        tools->SheetHasPDFPages = false;
    }
    const QString outputPath = QDir(o.PdfOptions.OutputDir).filePath(PdfOutputFileName());
    OutputResult result = OutputResult::Failed;
    if (MultiMatrixSwitch(job.PrinterLayout)) {
        result = MultiMatrixOutput(run, outputPath, transform);
    } else {
        TPageLoopSetup setup;
        const bool cutSide = !SheetRunState().PdfPrintSide && o.CreateCutData;
        setup.Names = PdfOutputNames(outputPath, o.PdfOptions.CREATESUBFOLDER, cutSide, o.PrintBorderSingleCardToCutData);
        setup.FirstNumber = OutputState().PdfOutputNumber;
        setup.Transform = transform;
        setup.CutOverlay = o.CreateCutData && o.ExtractCutContourToCutData && !SheetRunState().SingleCardPass;
        setup.PrintSide = SheetRunState().PdfPrintSide;
        setup.Contours = ContourNames(run, outputPath, o.PrintBorderSingleCardToCutData);
        if (g_contoursOnly) {
            setup.Names = PdfOutputNames(run.Path(QStringLiteral("contours.pdf")), false, false, false);
            setup.RecordProduced = false;
            setup.Listed = false;
        }
        result = PageLoop(run, setup).Result;
    }
    if (TPDFTools *tools = Tools()) {
        tools->ClearOutPages();
        tools->SheetHasPDFPages = false;
    }
    return result;
}

OutputResult RunPdfOutput()
{
    if (!CurrentJob || !ProgramOptions)
        return OutputResult::Cancelled;
    TProgramOption &o = *ProgramOptions;
    TBMJob &job = *CurrentJob;
    TSheetRunState &state = SheetRunState();
    TOutputState &out = OutputState();
    RunScope scope;
    if (TPDFTools *tools = Tools())
        tools->ProducedFiles.clear();

    // Every switch the passes change comes back on every way out.
    Keep<bool> createCut(o.CreateCutData), createPrint(o.CreatePrintData), cardToCut(o.PrintBorderSingleCardToCutData),
        umrandung(o.PrintUmrandungToCutData), degrid(o.UseDegrid), degridPrint(o.UseDegridInPrint),
        degridCut(o.UseDegridInCut);
    Keep<TPDFOptions> pdfOptions(o.PdfOptions);
    Keep<std::int32_t> copies(o.CopyCount);
    Keep<std::uint8_t> plateFrame(job.Plate().EngraveBorder), cardFrame(job.PrinterLayout.MultiMatrixBorder);
    Keep<bool> printSide(state.PdfPrintSide, true), singleCard(state.SingleCardPass, false);
    Keep<bool> pending(out.CardOutputPending, o.PrintBorderSingleCardToCutData);
    TPrintPanel &panel = OutputServices().PanelRef();
    const QString startLabel = panel.StartLabelText();
    const std::int32_t startCopies = o.CopyCount;
    const bool card = cardToCut.Saved();
    const bool cardByte = cardFrame.Saved() != 0;
    const bool multi = MultiMatrixSwitch(job.PrinterLayout);
    o.PrintBorderSingleCardToCutData = false;

    OutputResult result = OutputResult::Cancelled;
    // The placed pages' cut lines are taken while the print sheets are made;
    // without print data a print pass into the work folder still takes them.
    const bool contoursOnly = !o.CreatePrintData && o.CreateCutData && o.ExtractCutContourToCutData && !multi
                              && HasPlacedPdfPages(job);
    // Print pass.
    if (o.CreatePrintData || (multi && o.CreateCutData) || contoursOnly) {
        o.UseDegrid = o.UseDegridInPrint;
        state.PdfPrintSide = true;
        const std::int32_t printed = job.PrintedCount;
        const std::uint8_t saved = job.Saved;
        {
            Keep<bool> scratch(g_contoursOnly, contoursOnly);
            result = OutputPdf();
        }
        if (contoursOnly) { // nothing was printed
            job.PrintedCount = printed;
            job.Saved = saved;
        }
        if (result != OutputResult::Done)
            return result;
    }
    // Cut pass (the multi-matrix output makes its cut data itself).
    if (o.CreateCutData && !multi) {
        o.UseDegrid = o.UseDegridInCut;
        state.PdfPrintSide = false;
        job.Plate().EngraveBorder = o.PrintUmrandungToCutData ? 1 : 0;
        job.PrinterLayout.MultiMatrixBorder = card ? 1 : 0;
        o.CopyCount = startCopies;
        panel.SetStartLabelText(startLabel);
        result = OutputPdf();
        job.Plate().EngraveBorder = plateFrame.Saved();
        job.PrinterLayout.MultiMatrixBorder = cardFrame.Saved();
        if (result != OutputResult::Done)
            return result;
    }
    // Single-card pass: the card frames alone as cut data, named " CARD".
    if (cardByte || card) {
        state.SingleCardPass = true;
        state.PdfPrintSide = false;
        o.CreateCutData = true;
        o.PrintBorderSingleCardToCutData = true;
        job.Plate().EngraveBorder = 0;
        o.UseDegrid = o.UseDegridInPrint = o.UseDegridInCut = false;
        o.CreatePrintData = false;
        o.PrintUmrandungToCutData = false;
        job.PrinterLayout.MultiMatrixBorder = 1;
        o.PdfOptions.USECUTCONTOUR = false;
        o.CopyCount = startCopies;
        panel.SetStartLabelText(startLabel);
        result = OutputPdf();
    }
    return result;
}

OutputResult PdfOutputReady()
{
    if (!CurrentJob || !ProgramOptions)
        return OutputResult::Done; // the output does nothing either
    {
        // Made and removed again: the output makes its own.
        const RunScope scope;
        if (!scope.Run().Valid()) {
            ShowError(Filled(98003, scope.Run().ErrorString()));
            return OutputResult::Failed;
        }
    }
    // Every pass reads the panel the same way: passing here, it passes there
    // without a second message.
    if (!PrintRunInputFromPanel(1))
        return OutputResult::Cancelled;
    // No plate fits the material: every pass's sheets would refuse it.
    if (CountPlatesAcross(*CurrentJob) <= 0 || CountPlatesDown(*CurrentJob) <= 0) {
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        ShowMessage({MaterialRefusalMessage(*CurrentJob, t), t.GetText(27702), MessageIcon::Information, MessageButton::Ok});
        return OutputResult::Cancelled;
    }
    if (MultiMatrixSwitch(CurrentJob->PrinterLayout) && !MatrixPageDefined(*CurrentJob)) {
        ShowError(Filled(98004, QStringLiteral("1"), Text(98005)));
        return OutputResult::Failed;
    }
    return OutputResult::Done;
}

void InstallPdfOutput()
{
    OutputPaths().Pdf = [] { return RunPdfOutput(); };
    OutputPaths().PdfReady = [] { return PdfOutputReady(); };
}

void SetPdfWriterThreads(int threads) { g_writerThreads = std::max(0, threads); }

void SetSheetWriterHook(std::function<void(std::int32_t number, const QString &staged)> hook)
{
    g_sheetWriterHook = std::move(hook);
}

int PdfWriterThreads() { return g_writerThreads > 0 ? g_writerThreads : QThread::idealThreadCount(); }

// ---- usage calculation ----

QString CalcUsageFolder()
{
    const QString jobs = ProgramOptions ? ProgramOptions->DirJobs : QString();
    return jobs.isEmpty() ? QString() : QDir(jobs).filePath(QStringLiteral("CalcUsage"));
}

TUsageCalcHooks &UsageCalcHooks()
{
    static TUsageCalcHooks hooks;
    return hooks;
}

OutputResult CalcUsagePdf()
{
    if (!CurrentJob || !ProgramOptions)
        return OutputResult::Cancelled;
    TProgramOption &o = *ProgramOptions;
    TBMJob &job = *CurrentJob;
    TPrintPanel &panel = OutputServices().PanelRef();
    OutputResult result = OutputResult::Cancelled;
    {
        // Output mode, PDF options and numbering come back on every way out.
        Keep<std::uint8_t> mode(job.OutputMode);
        Keep<TPDFOptions> pdfOptions(o.PdfOptions);
        Keep<std::uint8_t> numbering(OutputState().PdfNumberingCheck, 0);
        Keep<std::int32_t> number(OutputState().PdfOutputNumber, 1);
        Keep<QString> numberText(OutputState().PdfOutputNumberText, QStringLiteral("001"));
        o.CopyCount = std::max<std::int32_t>(1, o.CopyCount);
        const QString jobs = o.DirJobs;
        const QString folder = CalcUsageFolder();
        if (!PaintFlags.OutputRunning && !folder.isEmpty()) {
            Keep<bool> usage(PaintFlags.UsageCalcActive, true);
            o.PdfOptions.OutputDir = jobs;
            o.PdfOptions.OUTPUTFILENAME = QStringLiteral("CalcUsage.pdf");
            o.PdfOptions.CREATESUBFOLDER = true;
            // Only the calculation's own files, never what a link points at.
            const QDir dir(folder);
            for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files | QDir::NoSymLinks))
                OutputServices().Trash(f.absoluteFilePath());
            job.OutputMode = OutputMode::Pdf;
            if (TPDFTools *tools = Tools())
                tools->ClearOutPages();
            if (UsageCalcHooks().ResetStatistics)
                UsageCalcHooks().ResetStatistics();
            result = OutputJob(false);
            if (TPDFTools *tools = Tools())
                tools->ClearOutPages();
            PaintFlags.PdfOutputActive = false;
            PaintFlags.OutputJobActive = false;
        }
    }
    if (result == OutputResult::Done) {
        if (UsageCalcHooks().ShowReport)
            UsageCalcHooks().ShowReport();
    }
    o.CopyCount = 1;
    panel.OutputModeChanged();
    return result;
}

} // namespace lx
