// The module's side of pdf/qpdf_engine.h: its table of functions, and the
// program's functions the moved code calls, answered through the host.
#include <QtGlobal>

#include "i18n/language_text_store.h"
#include "pdf/qpdf_engine.h"
#include "platform/atomic_file.h"

namespace lx {

namespace {

// Joins a separately loaded engine module to the program in both directions. The program passes in
// its host table through lx_qpdf_engine and gets back a table of entries that call the engine's
// functions and PdfDocument's methods. When engine code needs a message, a language text or an
// atomic file write, it calls the usual function name, and the definition here passes the call on
// through gHost. That pointer is the one state they share: it is null until lx_qpdf_engine has
// run, and the forwarders use it without a check, so the entry call must come before any other use
// of the engine.
const QpdfEngineHost *gHost = nullptr;

} // namespace

QString PdfMessage(PdfText text, const QString &file, int page)
{
    return gHost->pdfMessage(text, file, page);
}

// The store belongs to the host and is only borrowed here. The static_cast checks nothing at run
// time, so languageStore must hold a non-null pointer to exactly a TLanguagePropertyDialog.
TLanguagePropertyDialog &LanguagePropertyDialog()
{
    return *static_cast<TLanguagePropertyDialog *>(gHost->languageStore);
}

// The object it is called on is not read: the text comes from the host for whatever number is
// given, so two different objects would answer alike.
QString TLanguagePropertyDialog::GetText(int number) const
{
    return gHost->text(number);
}

// Has the same signature as the function in atomic_file.cpp. The module must link only one of the
// two, or the name is defined twice.
bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    return gHost->writeFileAtomically(path, data, error);
}

// The out parameters go through untouched, so what they mean is the host's affair. In
// atomic_file.cpp's function of this name, failed is a zero-based index, or -1 where no single
// file is to blame: if the third of five renames fails it is 2, and the first two files stay
// written.
bool WriteFilesAtomically(const QList<QPair<QString, QByteArray>> &files, QString *error, qsizetype *failed)
{
    return gHost->writeFilesAtomically(files, error, failed);
}

namespace {

// Each entry is a lambda without captures, so the table holds nothing of this function's locals
// and can be returned by value. A new entry needs a member in QpdfEngine as well, and both sides
// must be built with the same layout of that struct.
QpdfEngine MakeEngine()
{
    // The braces matter: an entry left out below is then empty instead of holding an indeterminate
    // value.
    QpdfEngine e{};
    // Inside the lambda the bare name finds the function in lx, not the table's member of the same
    // name, which is reached only through e. The entry therefore does not call itself.
    e.SplitCutContent = [](const QByteArray &content, const QSet<QByteArray> &cutSpaces, const CutRemovalOptions &options, CutContentResult *result, QString *error) -> bool { return SplitCutContent(content, cutSpaces, options, result, error); };
    e.CollectCutPaths = [](PdfDocument &doc, int page, CutPageScan *scan, QString *error) -> bool { return CollectCutPaths(doc, page, scan, error); };
    e.RemoveCutPaths = [](PdfDocument &doc, int page, const CutRemovalOptions &options, QString *error) -> bool { return RemoveCutPaths(doc, page, options, error); };
    e.RenamePantoneSeparations = [](PdfDocument &doc, QString *error) -> bool { return RenamePantoneSeparations(doc, error); };
    e.WriteCutPage = [](PdfDocument &doc, const QString &file, bool *found, QString *error) -> bool { return WriteCutPage(doc, file, found, error); };
    e.MeasureCutPaths = [](PdfDocument &doc, double *length, bool *found, QString *error) -> bool { return MeasureCutPaths(doc, length, found, error); };
    // A call through the table gets no default arguments from the function's declaration, so the
    // caller supplies limits and tooLarge too.
    e.ReadPdfPathElements = [](const QString &path, std::vector<TPdfPathElement> &elements, QString *error, const TPdfPathLimits &limits, bool *tooLarge) -> bool { return ReadPdfPathElements(path, elements, error, limits, tooLarge); };
    // The entries that make or open a document need no self. The unique_ptr hands the new document
    // over to the caller.
    e.DocOpen = [](const QString &path, QString *error) -> std::unique_ptr<PdfDocument> { return PdfDocument::Open(path, error); };
    e.DocOpenBytes = [](const QByteArray &bytes, const QString &name, QString *error) -> std::unique_ptr<PdfDocument> { return PdfDocument::OpenBytes(bytes, name, error); };
    e.DocNew = [](const QString &name) -> std::unique_ptr<PdfDocument> { return PdfDocument::New(name); };
    e.DocMergeFiles = [](const QStringList &files, const QString &output, QString *error) -> bool { return PdfDocument::MergeFiles(files, output, error); };
    e.DocSplitIntoPageFiles = [](const QByteArray &pdf, bool objectStreams, std::vector<QByteArray> *files, QString *error) -> bool { return PdfDocument::SplitIntoPageFiles(pdf, objectStreams, files, error); };
    // From here on self takes the place of the method's object. It is used unchecked, so it must
    // point to a live document; a const self marks the calls that work on a const document.
    e.DocName = [](const PdfDocument *self) -> QString { return self->Name(); };
    e.DocLastError = [](const PdfDocument *self) -> QString { return self->LastError(); };
    e.DocLastErrorDetail = [](const PdfDocument *self) -> QString { return self->LastErrorDetail(); };
    e.DocWarnings = [](const PdfDocument *self) -> QStringList { return self->Warnings(); };
    e.DocSave = [](PdfDocument *self, const QString &path, bool durable) -> bool { return self->Save(path, durable); };
    e.DocSaveToBytes = [](PdfDocument *self, bool *ok) -> QByteArray { return self->SaveToBytes(ok); };
    e.DocCompressContent = [](PdfDocument *self) -> void { return self->CompressContent(); };
    e.DocWriteObjectStreams = [](PdfDocument *self) -> void { return self->WriteObjectStreams(); };
    e.DocPageCount = [](const PdfDocument *self) -> int { return self->PageCount(); };
    e.DocPageSize = [](const PdfDocument *self, int page, double *width, double *height) -> bool { return self->PageSize(page, width, height); };
    e.DocPageSizeMm = [](const PdfDocument *self, int page, double *width, double *height) -> bool { return self->PageSizeMm(page, width, height); };
    e.DocPageRotation = [](const PdfDocument *self, int page) -> int { return self->PageRotation(page); };
    e.DocAddPage = [](PdfDocument *self, double width, double height) -> bool { return self->AddPage(width, height); };
    e.DocSetPageSize = [](PdfDocument *self, int page, double width, double height) -> bool { return self->SetPageSize(page, width, height); };
    e.DocDeletePages = [](PdfDocument *self, int first, int count) -> bool { return self->DeletePages(first, count); };
    // The result is a document of its own, owned by the caller apart from self.
    e.DocExtractPage = [](PdfDocument *self, int page) -> std::unique_ptr<PdfDocument> { return self->ExtractPage(page); };
    e.DocSplitPages = [](PdfDocument *self, const QStringList &paths) -> bool { return self->SplitPages(paths); };
    e.DocAppendPages = [](PdfDocument *self, PdfDocument &other) -> bool { return self->AppendPages(other); };
    e.DocRotatePage = [](PdfDocument *self, int page, int angle) -> bool { return self->RotatePage(page, angle); };
    e.DocNormalizePage = [](PdfDocument *self, int page) -> bool { return self->NormalizePage(page); };
    e.DocHasPageBox = [](const PdfDocument *self, int page, PdfBox box) -> bool { return self->HasPageBox(page, box); };
    e.DocPageBox = [](const PdfDocument *self, int page, PdfBox box, PdfRect *rect) -> bool { return self->PageBox(page, box, rect); };
    e.DocSetPageBox = [](PdfDocument *self, int page, PdfBox box, const PdfRect &rect) -> bool { return self->SetPageBox(page, box, rect); };
    e.DocRemovePageBox = [](PdfDocument *self, int page, PdfBox box) -> bool { return self->RemovePageBox(page, box); };
    e.DocCapturePage = [](PdfDocument *self, int page) -> int { return self->CapturePage(page); };
    e.DocCapturePageOf = [](PdfDocument *self, PdfDocument &source, int page) -> int { return self->CapturePageOf(source, page); };
    e.DocCaptureName = [](const PdfDocument *self, int handle) -> QString { return self->CaptureName(handle); };
    e.DocCaptureSize = [](const PdfDocument *self, int handle, double *width, double *height) -> bool { return self->CaptureSize(handle, width, height); };
    e.DocDrawCapturedPage = [](PdfDocument *self, int handle, int targetPage, double left, double bottom, double width, double height, double angle) -> bool { return self->DrawCapturedPage(handle, targetPage, left, bottom, width, height, angle); };
    // Not interchangeable with the entry above: this one takes top where that one takes bottom,
    // and has no angle. All of these are doubles, so the compiler will not notice a swapped edge.
    e.DocDrawCapturedPageMm = [](PdfDocument *self, int handle, int targetPage, double left, double top, double width, double height) -> bool { return self->DrawCapturedPageMm(handle, targetPage, left, top, width, height); };
    e.DocContentStreamCount = [](const PdfDocument *self, int page) -> int { return self->ContentStreamCount(page); };
    e.DocContentStream = [](const PdfDocument *self, int page, int index, bool *ok) -> QByteArray { return self->ContentStream(page, index, ok); };
    e.DocSetContentStream = [](PdfDocument *self, int page, int index, const QByteArray &content) -> bool { return self->SetContentStream(page, index, content); };
    e.DocPageColorSpaces = [](const PdfDocument *self, int page) -> QList<PdfColorSpace> { return self->PageColorSpaces(page); };
    e.DocObjectCount = [](const PdfDocument *self) -> int { return self->ObjectCount(); };
    e.DocObjectText = [](const PdfDocument *self, int number) -> QByteArray { return self->ObjectText(number); };
    e.DocSetObjectText = [](PdfDocument *self, int number, const QByteArray &text) -> bool { return self->SetObjectText(number, text); };
    e.DocAddSeparationColor = [](PdfDocument *self, const QString &colorant, double c, double m, double y, double k) -> bool { return self->AddSeparationColor(colorant, c, m, y, k); };
    e.DocStrokeSeparationPath = [](PdfDocument *self, int page, const PdfSeparationStroke &stroke, const QPainterPath &path) -> bool { return self->StrokeSeparationPath(page, stroke, path); };
    e.DocRegisterLayers = [](PdfDocument *self) -> bool { return self->RegisterLayers(); };
    return e;
}

} // namespace

} // namespace lx

// C linkage gives the symbol a plain name that can be looked up at run time. The tables still
// carry Qt and standard library types, so both sides need compatible builds of those libraries.
extern "C" Q_DECL_EXPORT const lx::QpdfEngine *lx_qpdf_engine(const lx::QpdfEngineHost *host)
{
    // Only the pointer is kept, so the host table must outlive all use of the engine. A later call
    // replaces it for every forwarder, including for callers who got the engine table earlier.
    lx::gHost = host;
    // Built on the first call only; later calls return the same address. The entries do not depend
    // on host, so the table stays right when the host changes.
    static const lx::QpdfEngine engine = lx::MakeEngine();
    return &engine;
}
