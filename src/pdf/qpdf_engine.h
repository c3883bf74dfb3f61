/*
 * Carries calls between the program and the qpdf module through two tables of plain function
 * pointers. The program hands a QpdfEngineHost to the entry point and gets a QpdfEngine back, so
 * neither side has to link against the other's functions. Document calls take the PdfDocument as
 * an explicit first argument in place of this; the calls without one open, create, merge or split
 * documents.
 */
#pragma once
// The qpdf side of the PDF layer (PdfDocument, the cut contours, the path
// reader) lives in a module beside the program, opened on first use
// (pdf_engine_calls.cpp): qpdf brings a dozen libraries, among them the
// TLS library with its start-up work, that a start would load for nothing.
// The module calls back into the program for texts and atomic writes, so no
// state of ours is doubled in it.
#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "pdf/cut_contour.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_messages.h"
#include "pdf/pdf_path_elements.h"

namespace lx {

// What the module takes from the program.
struct QpdfEngineHost {
    // Both tables are read by position. Adding, removing or moving a member changes the layout, so
    // program and module must be built from the same declaration.
    QString (*pdfMessage)(PdfText text, const QString &file, int page);
    QString (*text)(int number);
    // The void pointer keeps the class out of this header. The compiler cannot check the cast, so
    // whoever reads it must cast back to exactly the type that was stored.
    void *languageStore; // the program's TLanguagePropertyDialog
    bool (*writeFileAtomically)(const QString &path, const QByteArray &data, QString *error);
    bool (*writeFilesAtomically)(const QList<QPair<QString, QByteArray>> &files, QString *error,
                                 qsizetype *failed);
};

// The module's functions; Doc... are PdfDocument's members and statics.
struct QpdfEngine {
    // Qt and standard library types cross this boundary directly, which only works while both
    // sides use the same compiler settings, runtime library and Qt build.
    bool (*SplitCutContent)(const QByteArray &content, const QSet<QByteArray> &cutSpaces, const CutRemovalOptions &options, CutContentResult *result, QString *error);
    // Pages count from 1. Nothing in the document is changed, and scan is filled only on success.
    bool (*CollectCutPaths)(PdfDocument &doc, int page, CutPageScan *scan, QString *error);
    bool (*RemoveCutPaths)(PdfDocument &doc, int page, const CutRemovalOptions &options, QString *error);
    bool (*RenamePantoneSeparations)(PdfDocument &doc, QString *error);
    // Works on page 1 and writes a page file even when no cut path is found; found tells the two
    // cases apart.
    bool (*WriteCutPage)(PdfDocument &doc, const QString &file, bool *found, QString *error);
    // Also measures page 1 only. The length comes back in model units, 2540 to the inch, not in
    // points.
    bool (*MeasureCutPaths)(PdfDocument &doc, double *length, bool *found, QString *error);
    // A function pointer cannot carry default arguments, so a caller through the table has to pass
    // limits and tooLarge explicitly.
    bool (*ReadPdfPathElements)(const QString &path, std::vector<TPdfPathElement> &elements, QString *error, const TPdfPathLimits &limits, bool *tooLarge);
    // Ownership passes to the caller, whose unique_ptr deletes an object created on the other
    // side. Both sides therefore have to share one heap.
    std::unique_ptr<PdfDocument> (*DocOpen)(const QString &path, QString *error);
    std::unique_ptr<PdfDocument> (*DocOpenBytes)(const QByteArray &bytes, const QString &name, QString *error);
    std::unique_ptr<PdfDocument> (*DocNew)(const QString &name);
    bool (*DocMergeFiles)(const QStringList &files, const QString &output, QString *error);
    bool (*DocSplitIntoPageFiles)(const QByteArray &pdf, bool objectStreams, std::vector<QByteArray> *files, QString *error);
    QString (*DocName)(const PdfDocument *self);
    QString (*DocLastError)(const PdfDocument *self);
    QString (*DocLastErrorDetail)(const PdfDocument *self);
    QStringList (*DocWarnings)(const PdfDocument *self);
    // WriteCutPage passes false for durable, because its page file can be built again after a
    // crash.
    bool (*DocSave)(PdfDocument *self, const QString &path, bool durable);
    QByteArray (*DocSaveToBytes)(PdfDocument *self, bool *ok);
    void (*DocCompressContent)(PdfDocument *self);
    void (*DocWriteObjectStreams)(PdfDocument *self);
    int (*DocPageCount)(const PdfDocument *self);
    bool (*DocPageSize)(const PdfDocument *self, int page, double *width, double *height);
    bool (*DocPageSizeMm)(const PdfDocument *self, int page, double *width, double *height);
    int (*DocPageRotation)(const PdfDocument *self, int page);
    bool (*DocAddPage)(PdfDocument *self, double width, double height);
    bool (*DocSetPageSize)(PdfDocument *self, int page, double width, double height);
    bool (*DocDeletePages)(PdfDocument *self, int first, int count);
    std::unique_ptr<PdfDocument> (*DocExtractPage)(PdfDocument *self, int page);
    bool (*DocSplitPages)(PdfDocument *self, const QStringList &paths);
    bool (*DocAppendPages)(PdfDocument *self, PdfDocument &other);
    bool (*DocRotatePage)(PdfDocument *self, int page, int angle);
    bool (*DocNormalizePage)(PdfDocument *self, int page);
    bool (*DocHasPageBox)(const PdfDocument *self, int page, PdfBox box);
    bool (*DocPageBox)(const PdfDocument *self, int page, PdfBox box, PdfRect *rect);
    bool (*DocSetPageBox)(PdfDocument *self, int page, PdfBox box, const PdfRect &rect);
    bool (*DocRemovePageBox)(PdfDocument *self, int page, PdfBox box);
    int (*DocCapturePage)(PdfDocument *self, int page);
    int (*DocCapturePageOf)(PdfDocument *self, PdfDocument &source, int page);
    QString (*DocCaptureName)(const PdfDocument *self, int handle);
    bool (*DocCaptureSize)(const PdfDocument *self, int handle, double *width, double *height);
    // Takes the lower edge and an angle, while the Mm variant below takes the upper edge and no
    // angle. Both edges are plain doubles, so the compiler does not notice a mix-up.
    bool (*DocDrawCapturedPage)(PdfDocument *self, int handle, int targetPage, double left, double bottom, double width, double height, double angle);
    bool (*DocDrawCapturedPageMm)(PdfDocument *self, int handle, int targetPage, double left, double top, double width, double height);
    int (*DocContentStreamCount)(const PdfDocument *self, int page);
    QByteArray (*DocContentStream)(const PdfDocument *self, int page, int index, bool *ok);
    bool (*DocSetContentStream)(PdfDocument *self, int page, int index, const QByteArray &content);
    QList<PdfColorSpace> (*DocPageColorSpaces)(const PdfDocument *self, int page);
    int (*DocObjectCount)(const PdfDocument *self);
    QByteArray (*DocObjectText)(const PdfDocument *self, int number);
    bool (*DocSetObjectText)(PdfDocument *self, int number, const QByteArray &text);
    // WriteCutPage registers the colorant here before it strokes with the same name through
    // DocStrokeSeparationPath.
    bool (*DocAddSeparationColor)(PdfDocument *self, const QString &colorant, double c, double m, double y, double k);
    bool (*DocStrokeSeparationPath)(PdfDocument *self, int page, const PdfSeparationStroke &stroke, const QPainterPath &path);
    bool (*DocRegisterLayers)(PdfDocument *self);
};

// The module's entry point: const QpdfEngine *(const QpdfEngineHost *).
inline constexpr char kQpdfEngineEntry[] = "lx_qpdf_engine";
using QpdfEngineEntry = const QpdfEngine *(*)(const QpdfEngineHost *host);

} // namespace lx
