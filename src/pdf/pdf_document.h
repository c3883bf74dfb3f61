#pragma once
// A PDF document in memory, on qpdf. qpdf rewrites the structure without
// touching what it does not understand (vectors, fonts and spot colours stay
// as they are), which a painter-based writer cannot do.
//
// Pages count from 1. Coordinates are PDF points in the page's own space
// (y upwards) unless a name says millimetres. No exception leaves this
// layer: every operation reports success, and a failed one leaves a message
// that names the file and the page (LastError).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPainterPath;
class QPDF;

namespace lx {

// The page boxes by name. The old library numbered them 0 Media, 1 Crop,
// 2 Bleed, 3 Trim, 4 Art (BoxFromNumber).
enum class PdfBox { Media, Crop, Bleed, Trim, Art };
bool BoxFromNumber(int number, PdfBox *box);

// Why the PDF engine (a module beside the program) cannot be loaded; empty
// when it can.
QString PdfEngineError();

// A rectangle in points, page space.
struct PdfRect {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
    bool operator==(const PdfRect &) const = default;
};

// One colour space named in a page's resources.
struct PdfColorSpace {
    QString resourceName; // "R9" (without the slash)
    QString family;       // "Separation", "DeviceN", "ICCBased", ...
    QString colorant;     // the colorant of a Separation, else empty
    QString text;         // the whole definition as PDF text
};

// Stroke of a path in a Separation colour (see StrokeSeparationPath).
struct PdfSeparationStroke {
    QString colorant;     // e.g. "CutContour"; added with AddSeparationColor first
    double tint = 1.0;    // 0..1
    double lineWidth = 1.0;
    int lineCap = 0;      // PDF J
    int lineJoin = 0;     // PDF j
    bool overprint = false; // stroke overprint (ExtGState /OP)
    QString layer;          // optional-content group by name; empty: none
};

inline constexpr double kPointsPerMm = 72.0 / 25.4;

class PdfDocument {
public:
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    // nullptr on failure, with the message in *error. Encrypted files that
    // need a password are refused with a message of their own; a pipe, a
    // device or a file over PdfMaxFileBytes is never opened.
    static std::unique_ptr<PdfDocument> Open(const QString &path, QString *error = nullptr);
    // name is used in messages (e.g. the object's file name).
    static std::unique_ptr<PdfDocument> OpenBytes(const QByteArray &bytes, const QString &name,
                                                  QString *error = nullptr);
    // Null only when the PDF engine beside the program cannot be loaded
    // (PdfEngineError says why).
    static std::unique_ptr<PdfDocument> New(const QString &name = QString());

    QString Name() const;
    QString LastError() const;
    // Technical text of the last failure from the library (English, for logs).
    QString LastErrorDetail() const;
    // Problems the reader repaired (e.g. a rebuilt cross-reference table).
    QStringList Warnings() const;

    // Writes through a temporary file and a rename: saving over the file the
    // document was read from is safe, a failed save keeps the old file.
    // A work file (durable false) skips the flush to disk: it is still
    // written beside and renamed, but a crash may lose it.
    bool Save(const QString &path, bool durable = true);
    QByteArray SaveToBytes(bool *ok = nullptr);
    // Content streams are written compressed (flate) from now on.
    void CompressContent();
    // Written as PDF 1.5 (at least) with compressed object streams from now on.
    void WriteObjectStreams();

    int PageCount() const;
    // The page as shown: the CropBox within the MediaBox, /Rotate applied.
    bool PageSize(int page, double *width, double *height) const;
    bool PageSizeMm(int page, double *width, double *height) const;
    // /Rotate of the page, normalised to 0, 90, 180 or 270; -1 for no page.
    int PageRotation(int page) const;

    // Appends an empty page of the size; false on a size not above 0.
    bool AddPage(double width, double height);
    // Sets MediaBox (and drops a CropBox) so the page is width x height.
    bool SetPageSize(int page, double width, double height);
    bool DeletePages(int first, int count);
    // A new document with that page alone.
    std::unique_ptr<PdfDocument> ExtractPage(int page);
    // Every page into a file of its own, paths[i] for page i + 1 (one path
    // per page). All files are written before any replaces a target, so a
    // failure leaves every target as it was.
    bool SplitPages(const QStringList &paths);
    // Appends every page of other (its objects are copied).
    bool AppendPages(PdfDocument &other);
    // Adds angle (a multiple of 90) to /Rotate.
    bool RotatePage(int page, int angle);
    // /Rotate becomes 0; the content is turned so the page looks the same.
    bool NormalizePage(int page);

    bool HasPageBox(int page, PdfBox box) const;
    // The box in effect (inherited, or Crop from Media, the others from Crop).
    bool PageBox(int page, PdfBox box, PdfRect *rect) const;
    bool SetPageBox(int page, PdfBox box, const PdfRect &rect);
    bool RemovePageBox(int page, PdfBox box);

    // Turns the page into a form XObject and takes it out of the page
    // sequence. Returns a handle above 0, or 0.
    int CapturePage(int page);
    // The same for a page of another document, which keeps its page.
    int CapturePageOf(PdfDocument &source, int page);
    // The resource name under which the form is drawn ("LxCap1", ...).
    QString CaptureName(int handle) const;
    // Size of the captured page as it was shown, in points.
    bool CaptureSize(int handle, double *width, double *height) const;
    // Draws the captured page stretched to width x height with its
    // bottom-left corner at (left, bottom), then turned by angle degrees
    // counter-clockwise about that corner.
    bool DrawCapturedPage(int handle, int targetPage, double left, double bottom, double width,
                          double height, double angle = 0);
    // The same measured in millimetres from the top-left corner of the
    // target page's MediaBox.
    bool DrawCapturedPageMm(int handle, int targetPage, double left, double top, double width,
                            double height);

    int ContentStreamCount(int page) const;
    // Decoded data of content stream index (from 0); empty with ok false on failure.
    QByteArray ContentStream(int page, int index, bool *ok = nullptr) const;
    bool SetContentStream(int page, int index, const QByteArray &content);
    QList<PdfColorSpace> PageColorSpaces(int page) const;

    // Highest object number.
    int ObjectCount() const;
    // "<<...>>" or "[...]" etc.; a stream as its dictionary, "stream", LF,
    // the decoded data, LF, "endstream". Empty for a missing object.
    QByteArray ObjectText(int number) const;
    // The reverse of ObjectText: replaces object number.
    bool SetObjectText(int number, const QByteArray &text);

    // A Separation colour over DeviceCMYK (c, m, y, k from 0 to 1) that
    // StrokeSeparationPath can use on every page.
    bool AddSeparationColor(const QString &colorant, double c, double m, double y, double k);
    // Strokes path (points, page space) on the page in the separation colour.
    bool StrokeSeparationPath(int page, const PdfSeparationStroke &stroke, const QPainterPath &path);

    // Lists every optional-content group of the document in the catalog,
    // one group per name: groups that came in with captured pages of other
    // documents are replaced by the first of their name.
    bool RegisterLayers();

    // The qpdf document, for the PDF layer's own content work.
    QPDF &Native();

    // Merges the files in order into output. false with a message when one
    // cannot be read or the output cannot be written.
    static bool MergeFiles(const QStringList &files, const QString &output, QString *error = nullptr);
    // Every page of a whole PDF in memory as a standalone PDF of its own, in
    // order: the objects its page uses, the document's information,
    // metadata and output intents, the version of the whole; streams are
    // copied as they are (nothing is decoded or compressed again), so a font
    // embedded once serves each page's file. objectStreams: written as PDF
    // 1.5 with object streams. false (and the library's reason, English, in
    // error) when the PDF cannot be read or a page not written.
    static bool SplitIntoPageFiles(const QByteArray &pdf, bool objectStreams, std::vector<QByteArray> *files,
                                   QString *error = nullptr);

    struct Impl;

private:
    explicit PdfDocument(std::unique_ptr<Impl> impl);
    // Deleted by the side that made it (pdf/qpdf_engine.h).
    std::unique_ptr<Impl, void (*)(Impl *)> d;
};

} // namespace lx
