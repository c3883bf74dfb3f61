// The program's side of pdf/qpdf_engine.h: the PDF layer's qpdf functions,
// answered by the module, which is opened on the first call.
#include "i18n/language_text_store.h"
#include "platform/program_module.h"
#include "pdf/pdf_file_check.h"
#include "pdf/qpdf_engine.h"
#include "platform/atomic_file.h"

namespace lx {

namespace {

constexpr char kModuleName[] = "libludex-pdf-engine.so";

// This and the three functions after it are called back by the module, so that texts and file
// writes stay on the program's side.
QString HostText(int number)
{
    return LanguagePropertyDialog().GetText(number);
}

QString HostMessage(PdfText text, const QString &file, int page)
{
    return PdfMessage(text, file, page);
}

bool HostWriteFile(const QString &path, const QByteArray &data, QString *error)
{
    return WriteFileAtomically(path, data, error);
}

bool HostWriteFiles(const QList<QPair<QString, QByteArray>> &files, QString *error, qsizetype *failed)
{
    return WriteFilesAtomically(files, error, failed);
}

struct Loaded {
    const QpdfEngine *engine = nullptr;
    QString error;
};

// The free functions and static members below ask for the engine here and give up when it is null.
// error may be null itself and is written only on failure, so on success a caller's string keeps
// what it held.
const QpdfEngine *LoadedEngine(QString *error)
{
    // A function-local static is initialised once, even when several threads arrive together. A
    // failed attempt is kept as well: later calls get the same null engine and the same message,
    // and the module is not tried again until the program restarts.
    static const Loaded loaded = [] {
        Loaded l;
        // The cast checks nothing, so program and module must be built with the same
        // QpdfEngineEntry signature and the same layout of both structs.
        auto entry = reinterpret_cast<QpdfEngineEntry>(
            OpenProgramModuleEntry(kModuleName, kQpdfEngineEntry, "PDF engine", &l.error));
        // Static because the module is handed its address: a plain local would be gone once this
        // initialiser returns, while the callbacks are needed for later calls.
        static const QpdfEngineHost host{&HostMessage, &HostText, &LanguagePropertyDialog(), &HostWriteFile,
                                         &HostWriteFiles};
        l.engine = entry ? entry(&host) : nullptr;
        return l;
    }();
    if (!loaded.engine && error)
        *error = loaded.error;
    return loaded.engine;
}

// A document exists only once the module is open.
const QpdfEngine &Engine()
{
    // No null check is needed: Open, OpenBytes and New return null without an engine, so no object
    // exists to call a member on. Code that runs without a document must use LoadedEngine, which
    // can fail with a message.
    return *LoadedEngine(nullptr);
}

} // namespace

// Opens the module if no call has done so yet. The local string stays empty when the engine is
// there, since LoadedEngine writes it only on failure.
QString PdfEngineError()
{
    QString error;
    LoadedEngine(&error);
    return error;
}

// Makes no engine call: d carries its deleter as a function pointer, so the Impl can be freed
// without its definition being known here.
PdfDocument::~PdfDocument() = default;

// Without an engine the answer is false with the load message, and result is left as it was. The
// functions on a document that follow do the same.
bool SplitCutContent(const QByteArray &content, const QSet<QByteArray> &cutSpaces, const CutRemovalOptions &options, CutContentResult *result, QString *error)
{
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return false;
    return engine->SplitCutContent(content, cutSpaces, options, result, error);
}

bool CollectCutPaths(PdfDocument &doc, int page, CutPageScan *scan, QString *error)
{
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return false;
    return engine->CollectCutPaths(doc, page, scan, error);
}

bool RemoveCutPaths(PdfDocument &doc, int page, const CutRemovalOptions &options, QString *error)
{
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return false;
    return engine->RemoveCutPaths(doc, page, options, error);
}

bool RenamePantoneSeparations(PdfDocument &doc, QString *error)
{
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return false;
    return engine->RenamePantoneSeparations(doc, error);
}

// found is not written when the engine is missing, so its value counts only after a true return.
bool WriteCutPage(PdfDocument &doc, const QString &file, bool *found, QString *error)
{
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return false;
    return engine->WriteCutPage(doc, file, found, error);
}

bool MeasureCutPaths(PdfDocument &doc, double *length, bool *found, QString *error)
{
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return false;
    return engine->MeasureCutPaths(doc, length, found, error);
}

// The path is checked before the module is loaded, so a refused file is reported as such even
// where the engine is missing too.
bool ReadPdfPathElements(const QString &path, std::vector<TPdfPathElement> &elements, QString *error, const TPdfPathLimits &limits, bool *tooLarge)
{
    if (!CheckPdfFileToRead(path, error)) {
        // A vector reused from an earlier file would otherwise still hold that file's elements
        // after the refusal.
        elements.clear();
        return false;
    }
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return false;
    return engine->ReadPdfPathElements(path, elements, error, limits, tooLarge);
}

// The check has to come first, because the engine opens the file by its path and could wait on a
// pipe.
std::unique_ptr<PdfDocument> PdfDocument::Open(const QString &path, QString *error)
{
    if (!CheckPdfFileToRead(path, error))
        return nullptr;
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return nullptr;
    return engine->DocOpen(path, error);
}

// There is no file check as in Open: the bytes are already in memory, and PdfMaxFileBytes is not
// applied to them.
std::unique_ptr<PdfDocument> PdfDocument::OpenBytes(const QByteArray &bytes, const QString &name, QString *error)
{
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return nullptr;
    return engine->DocOpenBytes(bytes, name, error);
}

// With no error argument the load message is dropped here; after a null, PdfEngineError still
// returns the remembered one.
std::unique_ptr<PdfDocument> PdfDocument::New(const QString &name)
{
    const QpdfEngine *engine = LoadedEngine(nullptr);
    if (!engine)
        return nullptr;
    return engine->DocNew(name);
}

bool PdfDocument::MergeFiles(const QStringList &files, const QString &output, QString *error)
{
    // Each input is checked before the engine starts. If the third of three files is a folder, the
    // call ends here with that file's message and output has not been touched. An empty list
    // passes and is left to the engine.
    for (const QString &file : files)
        if (!CheckPdfFileToRead(file, error))
            return false;
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return false;
    return engine->DocMergeFiles(files, output, error);
}

bool PdfDocument::SplitIntoPageFiles(const QByteArray &pdf, bool objectStreams, std::vector<QByteArray> *files,
                                     QString *error)
{
    const QpdfEngine *engine = LoadedEngine(error);
    if (!engine)
        return false;
    return engine->DocSplitIntoPageFiles(pdf, objectStreams, files, error);
}

// From here on each member hands itself to the engine function of the same name with Doc in front.
// A new member therefore needs an entry in QpdfEngine too, and a module built with it.
QString PdfDocument::Name() const
{
    return Engine().DocName(this);
}

QString PdfDocument::LastError() const
{
    return Engine().DocLastError(this);
}

QString PdfDocument::LastErrorDetail() const
{
    return Engine().DocLastErrorDetail(this);
}

QStringList PdfDocument::Warnings() const
{
    return Engine().DocWarnings(this);
}

bool PdfDocument::Save(const QString &path, bool durable)
{
    return Engine().DocSave(this, path, durable);
}

QByteArray PdfDocument::SaveToBytes(bool *ok)
{
    return Engine().DocSaveToBytes(this, ok);
}

// Returning the call is allowed because both functions are void; it keeps the same shape as the
// other forwards.
void PdfDocument::CompressContent()
{
    return Engine().DocCompressContent(this);
}

void PdfDocument::WriteObjectStreams()
{
    return Engine().DocWriteObjectStreams(this);
}

int PdfDocument::PageCount() const
{
    return Engine().DocPageCount(this);
}

bool PdfDocument::PageSize(int page, double *width, double *height) const
{
    return Engine().DocPageSize(this, page, width, height);
}

bool PdfDocument::PageSizeMm(int page, double *width, double *height) const
{
    return Engine().DocPageSizeMm(this, page, width, height);
}

int PdfDocument::PageRotation(int page) const
{
    return Engine().DocPageRotation(this, page);
}

bool PdfDocument::AddPage(double width, double height)
{
    return Engine().DocAddPage(this, width, height);
}

bool PdfDocument::SetPageSize(int page, double width, double height)
{
    return Engine().DocSetPageSize(this, page, width, height);
}

bool PdfDocument::DeletePages(int first, int count)
{
    return Engine().DocDeletePages(this, first, count);
}

// The new document belongs to the caller. It carries its own deleter, so freeing it goes back to
// the side that made it.
std::unique_ptr<PdfDocument> PdfDocument::ExtractPage(int page)
{
    return Engine().DocExtractPage(this, page);
}

bool PdfDocument::SplitPages(const QStringList &paths)
{
    return Engine().DocSplitPages(this, paths);
}

// Both documents come from the same engine, as LoadedEngine holds one for the whole process.
bool PdfDocument::AppendPages(PdfDocument &other)
{
    return Engine().DocAppendPages(this, other);
}

bool PdfDocument::RotatePage(int page, int angle)
{
    return Engine().DocRotatePage(this, page, angle);
}

bool PdfDocument::NormalizePage(int page)
{
    return Engine().DocNormalizePage(this, page);
}

bool PdfDocument::HasPageBox(int page, PdfBox box) const
{
    return Engine().DocHasPageBox(this, page, box);
}

bool PdfDocument::PageBox(int page, PdfBox box, PdfRect *rect) const
{
    return Engine().DocPageBox(this, page, box, rect);
}

bool PdfDocument::SetPageBox(int page, PdfBox box, const PdfRect &rect)
{
    return Engine().DocSetPageBox(this, page, box, rect);
}

bool PdfDocument::RemovePageBox(int page, PdfBox box)
{
    return Engine().DocRemovePageBox(this, page, box);
}

int PdfDocument::CapturePage(int page)
{
    return Engine().DocCapturePage(this, page);
}

int PdfDocument::CapturePageOf(PdfDocument &source, int page)
{
    return Engine().DocCapturePageOf(this, source, page);
}

QString PdfDocument::CaptureName(int handle) const
{
    return Engine().DocCaptureName(this, handle);
}

bool PdfDocument::CaptureSize(int handle, double *width, double *height) const
{
    return Engine().DocCaptureSize(this, handle, width, height);
}

bool PdfDocument::DrawCapturedPage(int handle, int targetPage, double left, double bottom, double width, double height, double angle)
{
    return Engine().DocDrawCapturedPage(this, handle, targetPage, left, bottom, width, height, angle);
}

bool PdfDocument::DrawCapturedPageMm(int handle, int targetPage, double left, double top, double width, double height)
{
    return Engine().DocDrawCapturedPageMm(this, handle, targetPage, left, top, width, height);
}

int PdfDocument::ContentStreamCount(int page) const
{
    return Engine().DocContentStreamCount(this, page);
}

QByteArray PdfDocument::ContentStream(int page, int index, bool *ok) const
{
    return Engine().DocContentStream(this, page, index, ok);
}

bool PdfDocument::SetContentStream(int page, int index, const QByteArray &content)
{
    return Engine().DocSetContentStream(this, page, index, content);
}

QList<PdfColorSpace> PdfDocument::PageColorSpaces(int page) const
{
    return Engine().DocPageColorSpaces(this, page);
}

int PdfDocument::ObjectCount() const
{
    return Engine().DocObjectCount(this);
}

QByteArray PdfDocument::ObjectText(int number) const
{
    return Engine().DocObjectText(this, number);
}

bool PdfDocument::SetObjectText(int number, const QByteArray &text)
{
    return Engine().DocSetObjectText(this, number, text);
}

bool PdfDocument::AddSeparationColor(const QString &colorant, double c, double m, double y, double k)
{
    return Engine().DocAddSeparationColor(this, colorant, c, m, y, k);
}

bool PdfDocument::StrokeSeparationPath(int page, const PdfSeparationStroke &stroke, const QPainterPath &path)
{
    return Engine().DocStrokeSeparationPath(this, page, stroke, path);
}

bool PdfDocument::RegisterLayers()
{
    return Engine().DocRegisterLayers(this);
}

} // namespace lx
