/*
 * Reads, edits, draws on and writes PDF documents through qpdf. A document keeps its QPDF, its
 * last error and its drawing bookkeeping in one Impl; page methods look a page up by a number that
 * starts at 1 and turn an exception into a stored message and a failure result. Captured pages
 * become form XObjects, and drawing first wraps the page's old content and then appends operators
 * behind it. qpdf reads stream data late, so a document that took objects from another one holds
 * on to that source. Saving builds the whole file in memory before the target path is touched.
 * Splitting a PDF in memory copies object bytes where the layout is simple enough and otherwise
 * writes page after page through qpdf.
 */
#include "pdf/pdf_document.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPainterPath>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "pdf/pdf_messages.h"
#include "platform/atomic_file.h"

namespace lx {

namespace {

std::string Utf8(const QString &s) { return s.toStdString(); }

// The return after the switch serves a value outside the enumerators, which is then treated as the
// MediaBox.
const char *BoxKey(PdfBox box)
{
    switch (box) {
    case PdfBox::Media: return "/MediaBox";
    case PdfBox::Crop: return "/CropBox";
    case PdfBox::Bleed: return "/BleedBox";
    case PdfBox::Trim: return "/TrimBox";
    case PdfBox::Art: return "/ArtBox";
    }
    return "/MediaBox";
}

PdfRect FromRectangle(const QPDFObjectHandle::Rectangle &r)
{
    // Boxes may be given with any two opposite corners.
    return {std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
            std::max(r.lly, r.ury)};
}

// The order left, bottom, right, top is the order of a PDF rectangle array, with the lower left
// corner first.
QPDFObjectHandle::Rectangle ToRectangle(const PdfRect &r)
{
    return QPDFObjectHandle::Rectangle(r.left, r.bottom, r.right, r.top);
}

// Writes to out only on success. MediaBox depends on this: it fills in a default first and expects
// it to survive a missing or malformed box.
bool ReadRect(QPDFObjectHandle box, PdfRect *out)
{
    if (!box.isRectangle())
        return false;
    const PdfRect r = FromRectangle(box.getArrayAsRectangle());
    // A NaN or infinite corner would spread through every size and matrix computed from the box,
    // so such a box counts as absent.
    if (!std::isfinite(r.left) || !std::isfinite(r.bottom) || !std::isfinite(r.right)
        || !std::isfinite(r.top))
        return false;
    *out = r;
    return true;
}

PdfRect Intersect(const PdfRect &a, const PdfRect &b)
{
    PdfRect r{std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
              std::min(a.top, b.top)};
    if (r.right < r.left || r.top < r.bottom)
        return a; // a CropBox outside the MediaBox is ignored, as readers do
    return r;
}

// Brings any angle into 0, 90, 180 or 270. For example 450 gives 90, -90 gives 270 and 45 gives 0.
int NormalisedRotation(long long value)
{
    long long r = value % 360;
    // The C++ remainder keeps the sign of the dividend: -90 % 360 is -90, and adding 360 makes it
    // 270.
    if (r < 0)
        r += 360;
    if (r % 90 != 0)
        return 0; // readers ignore other values
    return static_cast<int>(r);
}

// Content streams have no exponent notation, so numbers are written in fixed form with four
// decimals; QString::number uses a decimal point whatever the locale. Anything below 0.00005 in
// size comes out as zero.
QString Number(double v) { return QString::number(v, 'f', 4); }

} // namespace

struct PdfDocument::Impl {
    QString name;
    // Shared, because a document that received pages or forms from this one puts the same QPDF
    // into its keepAlive list.
    std::shared_ptr<QPDF> pdf;
    QByteArray bytes; // the memory the document was read from (qpdf reads lazily)
    // Documents whose objects were copied in and are read when this one is written.
    std::vector<std::shared_ptr<QPDF>> keepAlive;
    // The buffers behind the keepAlive documents that were opened from memory. QByteArray shares
    // its data, so holding a copy here keeps the very bytes alive that qpdf points into.
    std::vector<QByteArray> keepAliveBytes;
    // The last failure: error is the message for the user, detail the technical reason. A later
    // success does not clear them, so they mean something only right after a call that reported
    // failure.
    QString error;
    QString detail;
    QStringList warnings;
    bool compress = false;
    bool objectStreams = false;

    // A page turned into a form XObject. The name has no leading slash, and width and height are
    // the size as shown, with the page's rotation already applied.
    struct Capture {
        QPDFObjectHandle form;
        std::string name;
        double width = 0, height = 0;
    };
    // Keyed by the handle given to the caller. Handles start at 1, because 0 is what the capture
    // methods return on failure.
    std::map<int, Capture> captures;
    int nextCapture = 1;
    std::set<QPDFObjGen> wrappedPages;     // pages whose old content sits inside q ... Q
    // Colorant name to its indirect Separation array. The arrays must be indirect, since
    // StrokeSeparationPath recognises a colour space already on a page by its object number.
    std::map<std::string, QPDFObjectHandle> separations;
    // The content stream that drawing calls append to, per page, with its text.
    std::map<QPDFObjGen, std::pair<QPDFObjectHandle, std::string>> drawStreams;

    // Replaces both texts, so leaving out the technical one also wipes the detail of an earlier
    // failure.
    void Fail(const QString &message, const QString &technical = QString())
    {
        error = message;
        detail = technical;
    }
    // Page 0 is passed where a failure concerns the document and not one page.
    void FailPage(int page, const QString &technical = QString())
    {
        Fail(PdfMessage(PdfText::PageFailed, name, page), technical);
    }

    // getWarnings hands over qpdf's list and empties it, so a warning is gathered once however
    // often this runs. SetObjectText also uses it to start from an empty list.
    void CollectWarnings()
    {
        for (const QPDFExc &w : pdf->getWarnings())
            warnings << QString::fromStdString(w.what());
    }

    // Asked of qpdf anew for each call, so page numbers follow insertions and removals. The result
    // is a list of handles of its own; changing the page tree does not change a list already
    // taken.
    std::vector<QPDFPageObjectHelper> Pages() const
    {
        return QPDFPageDocumentHelper(*pdf).getAllPages();
    }

    // The page, or a message naming it.
    bool Page(int page, QPDFPageObjectHelper *out)
    {
        std::vector<QPDFPageObjectHelper> pages = Pages();
        // Checked before the subtraction below, which would turn page 0 into a huge index. On
        // failure out keeps what the caller put in, usually a helper around a null object.
        if (page < 1 || page > static_cast<int>(pages.size())) {
            Fail(PdfMessage(PdfText::NoSuchPage, name, page));
            return false;
        }
        *out = pages[static_cast<size_t>(page - 1)];
        return true;
    }

    static PdfRect MediaBox(QPDFPageObjectHelper &page)
    {
        PdfRect r{0, 0, 612, 792}; // the default of the PDF reference when none is given
        ReadRect(page.getAttribute("/MediaBox", false), &r);
        return r;
    }

    // The visible part of the page before rotation. A CropBox of [-10 -10 600 800] on a MediaBox
    // of [0 0 612 792] gives [0 0 600 792]; without a usable CropBox the whole MediaBox is shown.
    static PdfRect ShownBox(QPDFPageObjectHelper &page)
    {
        const PdfRect media = MediaBox(page);
        PdfRect crop;
        if (ReadRect(page.getAttribute("/CropBox", false), &crop))
            return Intersect(crop, media);
        return media;
    }

    // getAttribute also finds a /Rotate inherited from the page tree. A missing or non-integer
    // value counts as unrotated.
    static int Rotation(QPDFPageObjectHelper &page)
    {
        QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
        if (!rotate.isInteger())
            return 0;
        return NormalisedRotation(rotate.getIntValue());
    }

    // Must run before new content is appended: the closing Q has to stand between the old content
    // and the new. The set makes it happen once per page, so later drawing calls do not nest
    // further pairs around what was already drawn.
    void WrapPageContent(QPDFPageObjectHelper &page)
    {
        const QPDFObjGen og = page.getObjectHandle().getObjGen();
        if (wrappedPages.count(og))
            return;
        // Old content may leave the graphics state changed; keep it apart.
        page.addPageContents(pdf->newStream("q\n"), true);
        // The leading newline keeps Q from running into the last token of the old content.
        page.addPageContents(pdf->newStream("\nQ\n"), false);
        wrappedPages.insert(og);
    }

    // Returns the live sub-dictionary of the page's resources, for instance /XObject, creating it
    // when needed; entries added to the result appear on the page.
    QPDFObjectHandle Resources(QPDFPageObjectHelper &page, const char *kind)
    {
        // With true, qpdf gives the page its own copy when the resources are inherited or
        // indirect. Without it an entry added here would show up on other pages that share the
        // dictionary.
        QPDFObjectHandle resources = page.getAttribute("/Resources", true);
        if (!resources.isDictionary()) {
            resources = QPDFObjectHandle::newDictionary();
            page.getObjectHandle().replaceKey("/Resources", resources);
        }
        QPDFObjectHandle sub = resources.getKey(kind);
        if (!sub.isDictionary()) {
            sub = QPDFObjectHandle::newDictionary();
            resources.replaceKey(kind, sub);
        } else if (sub.isIndirect()) {
            // The copy is a direct object, so the next call for the same page finds it direct and
            // changes it in place instead of copying again.
            sub = sub.shallowCopy(); // may be shared with other pages
            resources.replaceKey(kind, sub);
        }
        return sub;
    }

    // Appends to the page's content; consecutive drawing calls share one
    // stream instead of adding a stream object each.
    void AppendContent(QPDFPageObjectHelper &page, const std::string &text)
    {
        QPDFObjectHandle dict = page.getObjectHandle();
        const QPDFObjGen og = dict.getObjGen();
        // The text is kept beside the stream because replaceStreamData sets the whole content;
        // adding to it means writing the old text and the new together.
        auto it = drawStreams.find(og);
        if (it != drawStreams.end()) {
            QPDFObjectHandle contents = dict.getKey("/Contents");
            QPDFObjectHandle last = contents;
            if (contents.isArray() && contents.getArrayNItems() > 0)
                last = contents.getArrayItem(contents.getArrayNItems() - 1);
            // The stream may grow only while it is still the last one of the page. If something
            // was put behind it, such as the Q from WrapPageContent or the streams of
            // flattenRotation, a new stream is started so that painting order is kept.
            if (last.isStream() && last.getObjGen() == it->second.first.getObjGen()) {
                it->second.second += text;
                it->second.first.replaceStreamData(it->second.second, QPDFObjectHandle::newNull(),
                                                   QPDFObjectHandle::newNull());
                return;
            }
        }
        QPDFObjectHandle stream = pdf->newStream(text);
        page.addPageContents(stream, false);
        // Takes the place of an older entry for the page. The older stream stays in /Contents but
        // gets no more text.
        drawStreams[og] = {stream, text};
    }

    // The optional-content group of that name, created and listed (shown
    // by default) in the catalog when missing.
    QPDFObjectHandle Layer(const std::string &layerName)
    {
        QPDFObjectHandle root = pdf->getRoot();
        QPDFObjectHandle props = root.getKey("/OCProperties");
        if (!props.isDictionary()) {
            props = QPDFObjectHandle::newDictionary();
            root.replaceKey("/OCProperties", props);
        }
        QPDFObjectHandle ocgs = props.getKey("/OCGs");
        if (!ocgs.isArray()) {
            ocgs = QPDFObjectHandle::newArray();
            props.replaceKey("/OCGs", ocgs);
        }
        // Names are compared as UTF-8 and the first match wins, so drawing twice on one layer name
        // uses one group.
        for (QPDFObjectHandle &g : ocgs.aitems())
            if (g.isDictionary() && g.getKey("/Name").isString()
                && g.getKey("/Name").getUTF8Value() == layerName)
                return g;
        QPDFObjectHandle ocg = QPDFObjectHandle::newDictionary();
        ocg.replaceKey("/Type", QPDFObjectHandle::newName("/OCG"));
        ocg.replaceKey("/Name", QPDFObjectHandle::newUnicodeString(layerName));
        // The group must be one indirect object: /OCGs, /Order, /ON and the /Properties of pages
        // all refer to it, and callers compare it by object number.
        ocg = pdf->makeIndirectObject(ocg);
        ocgs.appendItem(ocg);
        QPDFObjectHandle config = props.getKey("/D");
        if (!config.isDictionary()) {
            config = QPDFObjectHandle::newDictionary();
            props.replaceKey("/D", config);
        }
        // /Order makes the layer appear in a viewer's layer list, /ON makes it visible at the
        // start.
        for (const char *key : {"/Order", "/ON"}) {
            QPDFObjectHandle list = config.getKey(key);
            if (!list.isArray()) {
                list = QPDFObjectHandle::newArray();
                config.replaceKey(key, list);
            }
            list.appendItem(ocg);
        }
        return ocg;
    }

    // Counts up from 1 until a key is free: with /LxCS1 taken, the prefix LxCS gives /LxCS2. The
    // name is not reserved, so the caller must add its entry before asking again.
    std::string UniqueName(QPDFObjectHandle dict, const std::string &prefix)
    {
        for (int n = 1;; ++n) {
            const std::string key = "/" + prefix + std::to_string(n);
            if (!dict.hasKey(key))
                return key;
        }
    }

    // Handle 1 gets the name LxCap1, and so on. The counter only grows, so a handle is not given
    // out twice within a document. The form must already belong to this document's QPDF.
    int AddCapture(QPDFObjectHandle form, double width, double height)
    {
        const int handle = nextCapture++;
        captures[handle] = {form, "LxCap" + std::to_string(handle), width, height};
        return handle;
    }

    // The form of a page: its content as shown, the CropBox as bounding box.
    bool MakeForm(QPDFPageObjectHelper &page, QPDFObjectHandle *form, double *w, double *h)
    {
        const PdfRect shown = ShownBox(page);
        if (shown.Width() <= 0 || shown.Height() <= 0)
            return false;
        // With true, qpdf expresses the page's /Rotate and /UserUnit as the form's /Matrix. Its
        // bounding box would come from the TrimBox, which is why /BBox is replaced by the shown
        // box next.
        QPDFObjectHandle fo = page.getFormXObjectForPage(true);
        fo.getDict().replaceKey("/BBox", QPDFObjectHandle::newArray(ToRectangle(shown)));
        *form = fo;
        // A quarter turn swaps the sides: a 612 by 792 page with /Rotate 90 reports 792 by 612.
        const bool turned = Rotation(page) % 180 != 0;
        *w = turned ? shown.Height() : shown.Width();
        *h = turned ? shown.Width() : shown.Height();
        return true;
    }
};

// Takes ownership of the Impl. The deleter is written here because Impl is a complete type in this
// place.
PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : d(impl.release(), [](Impl *p) { delete p; }) {}
PdfDocument::~PdfDocument() = default;

// Every call into qpdf runs inside this: a failure becomes a message.
#define LX_PDF_TRY try {
// Closes the block opened by LX_PDF_TRY, so the two must stand in the same function. Variables
// declared between them are gone inside the catch; a result that is needed there has to be
// declared before LX_PDF_TRY, as PageColorSpaces does.
#define LX_PDF_CATCH(page, result)                                                               \
    }                                                                                            \
    catch (const std::exception &e)                                                              \
    {                                                                                            \
        d->FailPage(page, QString::fromStdString(e.what()));                                     \
        return result;                                                                           \
    }

namespace {

std::unique_ptr<PdfDocument::Impl> NewImpl(const QString &name)
{
    auto impl = std::make_unique<PdfDocument::Impl>();
    impl->name = name;
    impl->pdf = std::make_shared<QPDF>();
    // Stops qpdf from printing warnings to the error stream. They are still recorded, and
    // CollectWarnings picks them up.
    impl->pdf->setSuppressWarnings(true);
    return impl;
}

// Tells a file that needs a password from one that cannot be read. The pointer form of
// dynamic_cast yields null for exceptions that are not from qpdf, which then get the general
// message.
QString OpenFailure(const std::exception &e, const QString &name)
{
    if (auto *qe = dynamic_cast<const QPDFExc *>(&e); qe && qe->getErrorCode() == qpdf_e_password)
        return PdfMessage(PdfText::Encrypted, name);
    return PdfMessage(PdfText::CannotRead, name);
}

} // namespace

// qpdf keeps the file open and loads objects when they are first needed, so its contents must not
// be changed in place while the document is in use. Returns null on failure, with a message if
// error is given.
std::unique_ptr<PdfDocument> PdfDocument::Open(const QString &path, QString *error)
{
    auto impl = NewImpl(path);
    try {
        if (!QFileInfo(path).isFile()) {
            if (error)
                *error = PdfMessage(PdfText::CannotRead, path);
            return nullptr;
        }
        impl->pdf->processFile(QFile::encodeName(path).constData());
        // Opening only reads the trailer; the page tree must be sound too.
        QPDFPageDocumentHelper(*impl->pdf).getAllPages();
        impl->CollectWarnings();
    } catch (const std::exception &e) {
        if (error)
            *error = OpenFailure(e, path);
        return nullptr;
    }
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

std::unique_ptr<PdfDocument> PdfDocument::OpenBytes(const QByteArray &bytes, const QString &name,
                                                    QString *error)
{
    auto impl = NewImpl(name);
    // Stored before parsing, because qpdf keeps a pointer into these bytes instead of a copy. The
    // pointer must therefore come from the member, which lives as long as the Impl, and not from
    // the parameter.
    impl->bytes = bytes;
    try {
        impl->pdf->processMemoryFile(Utf8(name).c_str(), impl->bytes.constData(),
                                     static_cast<size_t>(impl->bytes.size()));
        QPDFPageDocumentHelper(*impl->pdf).getAllPages();
        impl->CollectWarnings();
    } catch (const std::exception &e) {
        if (error)
            *error = OpenFailure(e, name);
        return nullptr;
    }
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

// Starts with no pages. The name serves as a label for messages; nothing is created on disk.
std::unique_ptr<PdfDocument> PdfDocument::New(const QString &name)
{
    auto impl = NewImpl(name);
    try {
        impl->pdf->emptyPDF();
    } catch (const std::exception &) {
        return nullptr;
    }
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

QString PdfDocument::Name() const { return d->name; }
QString PdfDocument::LastError() const { return d->error; }
QString PdfDocument::LastErrorDetail() const { return d->detail; }
QStringList PdfDocument::Warnings() const { return d->warnings; }
// Only sets a flag that SaveToBytes reads, so it can be called at any time before saving. The same
// holds for WriteObjectStreams.
void PdfDocument::CompressContent() { d->compress = true; }

void PdfDocument::WriteObjectStreams() { d->objectStreams = true; }

// An empty result alone does not explain itself, so ok carries the outcome. It is set to false
// first and to true as the last step, which leaves it false on an exception from any point
// between.
QByteArray PdfDocument::SaveToBytes(bool *ok)
{
    if (ok)
        *ok = false;
    LX_PDF_TRY
    QPDFWriter writer(*d->pdf);
    writer.setOutputMemory();
    // A document read encrypted (with an empty password) is written plain.
    writer.setPreserveEncryption(false);
    if (d->compress) {
        writer.setCompressStreams(true);
        // Streams with general-purpose filters such as LZW or ASCII85 are decoded and compressed
        // again; image codecs such as JPEG are left as they are.
        writer.setDecodeLevel(qpdf_dl_generalized);
    }
    if (d->objectStreams) {
        writer.setCompressStreams(true);
        writer.setObjectStreamMode(qpdf_o_generate);
        // Object streams exist since PDF 1.5, so the header must not announce less. The call
        // raises a lower version and leaves a higher one.
        writer.setMinimumPDFVersion("1.5");
    }
    writer.write();
    // getBuffer passes ownership to the caller.
    std::unique_ptr<Buffer> buffer(writer.getBuffer());
    QByteArray out(reinterpret_cast<const char *>(buffer->getBuffer()),
                   static_cast<qsizetype>(buffer->getSize()));
    // Writing loads objects that nobody had touched yet, so damage in them may be reported only
    // now.
    d->CollectWarnings();
    if (ok)
        *ok = true;
    return out;
    LX_PDF_CATCH(0, QByteArray())
}

// The bytes are complete before a file is opened, so a failure inside qpdf leaves an existing
// target as it was. Both ways of writing replace the target as a whole.
bool PdfDocument::Save(const QString &path, bool durable)
{
    bool ok = false;
    const QByteArray bytes = SaveToBytes(&ok);
    if (!ok)
        return false;
    QString why;
    // The quicker way: write a neighbour file with the suffix .part, then rename it over the
    // target. It does not ask the system to force the data to disk. The neighbour lies in the same
    // directory, so the rename stays within one file system.
    if (!durable) {
        const QString part = path + QStringLiteral(".part");
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
            || !file.flush()) {
            // Read before close(), which clears the error text.
            why = file.errorString();
            file.close();
            QFile::remove(part);
            d->Fail(PdfMessage(PdfText::CannotWrite, path), why);
            return false;
        }
        file.close();
        // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses
        // to.
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
            QFile::remove(part);
            d->Fail(PdfMessage(PdfText::CannotWrite, path));
            return false;
        }
        return true;
    }
    if (!WriteFileAtomically(path, bytes, &why)) {
        d->Fail(PdfMessage(PdfText::CannotWrite, path), why);
        return false;
    }
    return true;
}

// Returns 0 both for a document without pages and for a page tree that cannot be read; in the
// second case the error is set.
int PdfDocument::PageCount() const
{
    try {
        return static_cast<int>(d->Pages().size());
    } catch (const std::exception &e) {
        d->FailPage(0, QString::fromStdString(e.what()));
        return 0;
    }
}

// The size in points as a viewer shows it: cropped and turned. A page of 595 by 842 with /Rotate
// 90 gives 842 by 595. The outputs are written only on success.
bool PdfDocument::PageSize(int page, double *width, double *height) const
{
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return false;
    const PdfRect shown = Impl::ShownBox(p);
    const bool turned = Impl::Rotation(p) % 180 != 0;
    *width = turned ? shown.Height() : shown.Width();
    *height = turned ? shown.Width() : shown.Height();
    return true;
    LX_PDF_CATCH(page, false)
}

bool PdfDocument::PageSizeMm(int page, double *width, double *height) const
{
    double w = 0, h = 0;
    if (!PageSize(page, &w, &h))
        return false;
    *width = w / kPointsPerMm;
    *height = h / kPointsPerMm;
    return true;
}

// Fails with -1, since 0 is a valid rotation.
int PdfDocument::PageRotation(int page) const
{
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return -1;
    return Impl::Rotation(p);
    LX_PDF_CATCH(page, -1)
}

bool PdfDocument::AddPage(double width, double height)
{
    // Written as a negated condition so that NaN, for which every comparison is false, is refused
    // as well.
    if (!(width > 0 && height > 0 && width < 1e6 && height < 1e6)) {
        // Names the number the page would have had.
        d->FailPage(PageCount() + 1);
        return false;
    }
    LX_PDF_TRY
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox",
                    QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
    page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    // An empty stream is added so that the page has content to read or replace as stream 0 from
    // the start.
    page.replaceKey("/Contents", d->pdf->newStream(std::string()));
    QPDFPageDocumentHelper(*d->pdf).addPage(
        QPDFPageObjectHelper(d->pdf->makeIndirectObject(page)), false);
    return true;
    LX_PDF_CATCH(PageCount() + 1, false)
}

// Changes the paper and not the drawing: the lower left corner moves to 0, 0 and the content is
// neither scaled nor shifted. The box is set on the page itself, so pages sharing an inherited
// MediaBox keep theirs.
bool PdfDocument::SetPageSize(int page, double width, double height)
{
    if (!(width > 0 && height > 0)) {
        d->FailPage(page);
        return false;
    }
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return false;
    QPDFObjectHandle dict = p.getObjectHandle();
    dict.replaceKey("/MediaBox",
                    QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
    // The page's own CropBox was made for the former size and would go on cutting the new one.
    dict.removeKey("/CropBox");
    return true;
    LX_PDF_CATCH(page, false)
}

bool PdfDocument::DeletePages(int first, int count)
{
    LX_PDF_TRY
    std::vector<QPDFPageObjectHelper> pages = d->Pages();
    const int n = static_cast<int>(pages.size());
    // Comparing count with the pages left avoids first + count, which could overflow. With 5 pages
    // and first 4, at most 2 can go. Nothing is deleted unless the whole range exists.
    if (first < 1 || count < 1 || first > n || count > n - first + 1) {
        d->Fail(PdfMessage(PdfText::NoSuchPage, d->name, first < 1 || first > n ? first : n + 1));
        return false;
    }
    QPDFPageDocumentHelper helper(*d->pdf);
    // The handles come from the list taken before the first removal, so the numbers stay right
    // while the tree shrinks.
    for (int i = first + count - 1; i >= first; --i)
        helper.removePage(pages[static_cast<size_t>(i - 1)]);
    return true;
    LX_PDF_CATCH(first, false)
}

// Copies the page into a new document and leaves this one with all its pages. The new document
// carries this one's name, so its messages still point to the original.
std::unique_ptr<PdfDocument> PdfDocument::ExtractPage(int page)
{
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return nullptr;
    std::unique_ptr<PdfDocument> out = New(d->name);
    if (!out)
        return nullptr;
    QPDFPageDocumentHelper(*out->d->pdf).addPage(p, false);
    // qpdf copies the objects now but fetches stream data from the source when the copy is
    // written. Sources pass on too: if A was appended to B and a page is extracted from B into C,
    // C must hold both B and A.
    out->d->keepAlive.push_back(d->pdf);
    out->d->keepAliveBytes.push_back(d->bytes);
    for (const auto &k : d->keepAlive)
        out->d->keepAlive.push_back(k);
    for (const auto &b : d->keepAliveBytes)
        out->d->keepAliveBytes.push_back(b);
    return out;
    LX_PDF_CATCH(page, nullptr)
}

// Expects one path for each page, in page order. All pages are rendered to memory first, and files
// are written only when every page succeeded.
bool PdfDocument::SplitPages(const QStringList &paths)
{
    const int pages = PageCount();
    if (pages < 1 || paths.size() != pages) {
        d->Fail(PdfMessage(PdfText::NoSuchPage, d->name, int(paths.size()) + 1));
        return false;
    }
    QList<QPair<QString, QByteArray>> files;
    for (int page = 1; page <= pages; ++page) {
        std::unique_ptr<PdfDocument> one = ExtractPage(page);
        bool ok = false;
        // ok stays false when no document came back, so the test below covers both kinds of
        // failure.
        QByteArray bytes = one ? one->SaveToBytes(&ok) : QByteArray();
        if (!ok) {
            // A failed save is recorded in the single-page document, which is about to go; its
            // message is moved to the one the caller knows.
            if (one)
                d->Fail(one->LastError(), one->LastErrorDetail());
            return false;
        }
        files.append({paths[page - 1], std::move(bytes)});
    }
    QString why;
    qsizetype failed = -1;
    if (!WriteFilesAtomically(files, &why, &failed)) {
        // A negative index means no particular file was named. The first path then stands in, and
        // it exists because at least one page was required above.
        d->Fail(PdfMessage(PdfText::CannotWrite, failed >= 0 ? paths[failed] : paths.front()), why);
        return false;
    }
    return true;
}

bool PdfDocument::AppendPages(PdfDocument &other)
{
    LX_PDF_TRY
    QPDFPageDocumentHelper helper(*d->pdf);
    for (QPDFPageObjectHelper &p : other.d->Pages()) {
        if (other.d->pdf == d->pdf)
            helper.addPage(QPDFPageObjectHelper(p.getObjectHandle().shallowCopy()), false);
        else
            helper.addPage(p, false);
    }
    d->keepAlive.push_back(other.d->pdf);
    d->keepAliveBytes.push_back(other.d->bytes);
    for (const auto &k : other.d->keepAlive)
        d->keepAlive.push_back(k);
    for (const auto &b : other.d->keepAliveBytes)
        d->keepAliveBytes.push_back(b);
    return true;
    LX_PDF_CATCH(0, false)
}

// The angle is added to the current rotation and may be negative: 270 plus 180 is 450 and becomes
// 90. Angles that are no multiple of 90 are refused here because NormalisedRotation would silently
// turn them into 0.
bool PdfDocument::RotatePage(int page, int angle)
{
    if (angle % 90 != 0) {
        d->FailPage(page);
        return false;
    }
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return false;
    const int now = Impl::Rotation(p);
    // Set on the page itself: an inherited /Rotate stays for the others.
    p.getObjectHandle().replaceKey("/Rotate",
                                   QPDFObjectHandle::newInteger(NormalisedRotation(now + angle)));
    return true;
    LX_PDF_CATCH(page, false)
}

// Replaces the rotation flag by content that is really turned, so that drawing coordinates agree
// with what a viewer shows.
bool PdfDocument::NormalizePage(int page)
{
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return false;
    // Make the inherited value explicit, then let qpdf turn the content.
    QPDFObjectHandle dict = p.getObjectHandle();
    dict.replaceKey("/Rotate", QPDFObjectHandle::newInteger(Impl::Rotation(p)));
    // Turning changes the boxes. Copies on the page itself keep a box that is shared or inherited
    // from being turned for other pages too.
    for (const char *key : {"/MediaBox", "/CropBox"}) {
        QPDFObjectHandle box = p.getAttribute(key, false);
        if (box.isRectangle())
            dict.replaceKey(key, box.shallowCopy());
    }
    p.flattenRotation();
    dict.removeKey("/Rotate");
    // flattenRotation put streams of its own around the content, so the page counts as unwrapped
    // again and the next drawing call encloses everything anew.
    d->wrappedPages.erase(dict.getObjGen());
    return true;
    LX_PDF_CATCH(page, false)
}

// Tells whether the box is really given, on the page or by inheritance. PageBox can't tell that,
// since it falls back to another box.
bool PdfDocument::HasPageBox(int page, PdfBox box) const
{
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return false;
    return p.getAttribute(BoxKey(box), false).isRectangle();
    LX_PDF_CATCH(page, false)
}

// Returns the box as given, so a CropBox is not clipped to the MediaBox here. A missing Bleed,
// Trim, Art or Crop box yields the shown area, a missing MediaBox the default size; both count as
// success.
bool PdfDocument::PageBox(int page, PdfBox box, PdfRect *rect) const
{
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return false;
    if (ReadRect(p.getAttribute(BoxKey(box), false), rect))
        return true;
    *rect = box == PdfBox::Media ? Impl::MediaBox(p) : Impl::ShownBox(p);
    return true;
    LX_PDF_CATCH(page, false)
}

bool PdfDocument::SetPageBox(int page, PdfBox box, const PdfRect &rect)
{
    // The negated form also refuses NaN sides.
    if (!(rect.Width() > 0 && rect.Height() > 0)) {
        d->FailPage(page);
        return false;
    }
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return false;
    p.getObjectHandle().replaceKey(BoxKey(box), QPDFObjectHandle::newArray(ToRectangle(rect)));
    return true;
    LX_PDF_CATCH(page, false)
}

bool PdfDocument::RemovePageBox(int page, PdfBox box)
{
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return false;
    if (box == PdfBox::Media) {
        // A page needs a MediaBox; keep the one in effect on the page.
        p.getObjectHandle().replaceKey(
            "/MediaBox", QPDFObjectHandle::newArray(ToRectangle(Impl::MediaBox(p))));
        return true;
    }
    p.getObjectHandle().removeKey(BoxKey(box));
    return true;
    LX_PDF_CATCH(page, false)
}

// Takes the page out of the document: after capturing page 2, the former page 3 is page 2. The
// result is a handle for DrawCapturedPage, or 0 on failure.
int PdfDocument::CapturePage(int page)
{
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return 0;
    QPDFObjectHandle form;
    double w = 0, h = 0;
    if (!d->MakeForm(p, &form, &w, &h)) {
        d->FailPage(page);
        return 0;
    }
    form = d->pdf->makeIndirectObject(form);
    // The form has to be built first, while the page still belongs to the tree and can inherit its
    // resources and boxes.
    QPDFPageDocumentHelper(*d->pdf).removePage(p);
    return d->AddCapture(form, w, h);
    LX_PDF_CATCH(page, 0)
}

// Leaves the source page where it is. It has its own catch block because the messages must name
// the source document, while LX_PDF_CATCH names this one.
int PdfDocument::CapturePageOf(PdfDocument &source, int page)
{
    try {
        QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
        if (!source.d->Page(page, &p)) {
            d->Fail(source.d->error);
            return 0;
        }
        QPDFObjectHandle form;
        double w = 0, h = 0;
        if (!source.d->MakeForm(p, &form, &w, &h)) {
            d->Fail(PdfMessage(PdfText::PageFailed, source.d->name, page));
            return 0;
        }
        // The form belongs to the source's QPDF. copyForeignObject accepts only indirect objects,
        // so it is made indirect over there before it is copied here.
        QPDFObjectHandle copied = source.d->pdf == d->pdf
                                      ? d->pdf->makeIndirectObject(form)
                                      : d->pdf->copyForeignObject(source.d->pdf->makeIndirectObject(form));
        if (source.d->pdf != d->pdf) {
            d->keepAlive.push_back(source.d->pdf);
            d->keepAliveBytes.push_back(source.d->bytes);
        }
        return d->AddCapture(copied, w, h);
    } catch (const std::exception &e) {
        d->Fail(PdfMessage(PdfText::PageFailed, source.d->name, page), QString::fromStdString(e.what()));
        return 0;
    }
}

// The name has no slash, and is empty for an unknown handle. It is the preferred resource name;
// DrawCapturedPage takes another one if a page already uses it for something else.
QString PdfDocument::CaptureName(int handle) const
{
    auto it = d->captures.find(handle);
    return it == d->captures.end() ? QString() : QString::fromStdString(it->second.name);
}

// The size in points as the page was shown at capture, useful for keeping proportions when
// drawing.
bool PdfDocument::CaptureSize(int handle, double *width, double *height) const
{
    auto it = d->captures.find(handle);
    if (it == d->captures.end())
        return false;
    *width = it->second.width;
    *height = it->second.height;
    return true;
}

// Width and height are measured before turning. The picture's lower left corner lands on left,
// bottom and the angle turns it counter-clockwise about that corner, so at 90 degrees it extends
// to the left of left. A capture can be drawn any number of times.
bool PdfDocument::DrawCapturedPage(int handle, int targetPage, double left, double bottom,
                                   double width, double height, double angle)
{
    auto it = d->captures.find(handle);
    if (it == d->captures.end() || !(width > 0 && height > 0) || !std::isfinite(left)
        || !std::isfinite(bottom) || !std::isfinite(angle)) {
        d->FailPage(targetPage, QStringLiteral("no such capture or no size"));
        return false;
    }
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(targetPage, &p))
        return false;
    Impl::Capture &cap = it->second;
    // Where the form's own space lands (its /Matrix applied to its box).
    QPDFObjectHandle matrix = cap.form.getDict().getKey("/Matrix");
    QPDFMatrix formMatrix;
    if (matrix.isMatrix())
        formMatrix = QPDFMatrix(matrix.getArrayAsMatrix());
    // A viewer applies the form's /Matrix before the matrix written here. Scaling must therefore
    // start from the transformed box; for a turned page its sides are swapped compared with /BBox.
    const QPDFObjectHandle::Rectangle placed =
        formMatrix.transformRectangle(cap.form.getDict().getKey("/BBox").getArrayAsRectangle());
    const double pw = placed.urx - placed.llx, ph = placed.ury - placed.lly;
    if (!(pw > 0 && ph > 0)) {
        d->FailPage(targetPage, QStringLiteral("the captured page has no area"));
        return false;
    }
    const double sx = width / pw, sy = height / ph;
    const double rad = angle * M_PI / 180.0;
    double cs = std::cos(rad), sn = std::sin(rad);
    // Quarter turns exactly, so the numbers written stay clean.
    if (std::fmod(angle, 90.0) == 0) {
        cs = std::nearbyint(cs);
        sn = std::nearbyint(sn);
    }
    // Scales first, then rotates. The offsets are chosen so that the corner of the placed box maps
    // to left, bottom: with scale 0.5, no angle, a box starting at x = 20 and left = 100, e is 100
    // - 0.5 * 20 = 90.
    const double a = cs * sx, b = sn * sx, c = -sn * sy, dd = cs * sy;
    const double e = left - a * placed.llx - c * placed.lly;
    const double f = bottom - b * placed.llx - dd * placed.lly;

    QPDFObjectHandle xobjects = d->Resources(p, "/XObject");
    std::string key = "/" + cap.name;
    // The page may already use this name for a different object, for instance from an earlier run
    // on the same file; then LxCap1 becomes LxCap1_1. Drawing the same capture again finds its own
    // object and keeps the key.
    if (xobjects.hasKey(key) && xobjects.getKey(key).getObjGen() != cap.form.getObjGen())
        key = d->UniqueName(xobjects, cap.name + "_");
    xobjects.replaceKey(key, cap.form);
    d->WrapPageContent(p);
    // The pair q and Q confines the matrix to this one drawing, so the next one starts from the
    // page's own coordinates. The key already includes its slash.
    const QString content = QStringLiteral("q %1 %2 %3 %4 %5 %6 cm %7 Do Q\n")
                                .arg(Number(a), Number(b), Number(c), Number(dd), Number(e),
                                     Number(f), QString::fromStdString(key));
    d->AppendContent(p, content.toStdString());
    return true;
    LX_PDF_CATCH(targetPage, false)
}

// Measures from the top left corner of the MediaBox, with top growing downwards, while PDF
// coordinates grow upwards. For top 10 and height 50 the lower edge lies 60 mm below the box's top
// edge.
bool PdfDocument::DrawCapturedPageMm(int handle, int targetPage, double left, double top,
                                     double width, double height)
{
    PdfRect media;
    if (!PageBox(targetPage, PdfBox::Media, &media))
        return false;
    const double k = kPointsPerMm;
    return DrawCapturedPage(handle, targetPage, media.left + left * k,
                            media.top - (top + height) * k, width * k, height * k);
}

// /Contents may be a single stream or an array of them. Counts 0 when there is none and also on
// failure.
int PdfDocument::ContentStreamCount(int page) const
{
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return 0;
    QPDFObjectHandle contents = p.getObjectHandle().getKey("/Contents");
    if (contents.isArray())
        return contents.getArrayNItems();
    return contents.isStream() ? 1 : 0;
    LX_PDF_CATCH(page, 0)
}

namespace {

// The index starts at 0, and a single stream answers to index 0 only. The result may be null or
// not a stream, so callers test isStream before use.
QPDFObjectHandle ContentAt(QPDFPageObjectHelper &p, int index)
{
    QPDFObjectHandle contents = p.getObjectHandle().getKey("/Contents");
    if (contents.isArray()) {
        if (index < 0 || index >= contents.getArrayNItems())
            return QPDFObjectHandle::newNull();
        return contents.getArrayItem(index);
    }
    return index == 0 ? contents : QPDFObjectHandle::newNull();
}

} // namespace

// ok separates an empty stream from a failure.
QByteArray PdfDocument::ContentStream(int page, int index, bool *ok) const
{
    if (ok)
        *ok = false;
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return {};
    QPDFObjectHandle stream = ContentAt(p, index);
    if (!stream.isStream()) {
        d->FailPage(page);
        return {};
    }
    // Returns decoded data. A filter that qpdf can't undo at this level raises an exception, which
    // ends as a failure with its text in the detail.
    std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    if (ok)
        *ok = true;
    return QByteArray(reinterpret_cast<const char *>(data->getBuffer()),
                      static_cast<qsizetype>(data->getSize()));
    LX_PDF_CATCH(page, QByteArray())
}

// The content is plain, unfiltered operators. The stream object itself is changed, so every page
// that refers to it shows the new content.
bool PdfDocument::SetContentStream(int page, int index, const QByteArray &content)
{
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return false;
    QPDFObjectHandle stream = ContentAt(p, index);
    if (!stream.isStream()) {
        d->FailPage(page);
        return false;
    }
    stream.replaceStreamData(content.toStdString(), QPDFObjectHandle::newNull(),
                             QPDFObjectHandle::newNull());
    // Forgets the remembered drawing text. Otherwise the next AppendContent would put the old text
    // plus its own over what was just set.
    d->drawStreams.erase(p.getObjectHandle().getObjGen());
    return true;
    LX_PDF_CATCH(page, false)
}

QList<PdfColorSpace> PdfDocument::PageColorSpaces(int page) const
{
    // Declared outside the try block so that the catch can return what was gathered up to the
    // failure.
    QList<PdfColorSpace> out;
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return out;
    QPDFObjectHandle resources = p.getAttribute("/Resources", false);
    if (!resources.isDictionary())
        return out;
    QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
    if (!spaces.isDictionary())
        return out;
    for (const auto &[key, value] : spaces.ditems()) {
        PdfColorSpace cs;
        cs.resourceName = QString::fromStdString(key.substr(1));
        QPDFObjectHandle def = value;
        if (def.isArray() && def.getArrayNItems() > 0) {
            QPDFObjectHandle family = def.getArrayItem(0);
            if (family.isName())
                cs.family = QString::fromStdString(family.getName().substr(1));
            // A Separation array has the form [/Separation name alternate function], so the
            // colorant is the second element.
            if (cs.family == QLatin1String("Separation") && def.getArrayNItems() > 1
                && def.getArrayItem(1).isName())
                cs.colorant = QString::fromStdString(def.getArrayItem(1).getName().substr(1));
        } else if (def.isName()) {
            cs.family = QString::fromStdString(def.getName().substr(1));
        }
        // unparseResolved prints the definition itself even when the entry is a reference; unparse
        // would give only something like 12 0 R.
        cs.text = QString::fromStdString(def.unparseResolved());
        out << cs;
    }
    return out;
    LX_PDF_CATCH(page, out)
}

// Besides informing callers, this is the upper bound for the object numbers that SetObjectText
// accepts.
int PdfDocument::ObjectCount() const
{
    try {
        return static_cast<int>(d->pdf->getObjectCount());
    } catch (const std::exception &) {
        return 0;
    }
}

// Gives an object as editable text, in the shape SetObjectText takes back. Only generation 0 is
// looked up. Missing and null objects give an empty result without an error message.
QByteArray PdfDocument::ObjectText(int number) const
{
    LX_PDF_TRY
    if (number < 1)
        return {};
    QPDFObjectHandle obj = d->pdf->getObjectByID(number, 0);
    if (obj.isNull())
        return {};
    if (obj.isStream()) {
        std::shared_ptr<Buffer> data = obj.getStreamData(qpdf_dl_generalized);
        // The data is shown decoded, so filter and length entries would no longer describe it.
        // They are dropped from a copy, which leaves the document's own dictionary unchanged.
        QPDFObjectHandle dict = obj.getDict().shallowCopy();
        dict.removeKey("/Filter");
        dict.removeKey("/DecodeParms");
        dict.removeKey("/Length");
        QByteArray out = QByteArray::fromStdString(dict.unparse());
        out += "\nstream\n";
        out += QByteArray(reinterpret_cast<const char *>(data->getBuffer()),
                          static_cast<qsizetype>(data->getSize()));
        out += "\nendstream";
        return out;
    }
    return QByteArray::fromStdString(obj.unparseResolved());
    LX_PDF_CATCH(0, QByteArray())
}

// Replaces the object's value under the same number, so existing references to it stay valid. An
// object that is missing or null is refused instead of being created.
bool PdfDocument::SetObjectText(int number, const QByteArray &text)
{
    LX_PDF_TRY
    QPDFObjectHandle obj = number >= 1 && number <= ObjectCount() ? d->pdf->getObjectByID(number, 0)
                                                                   : QPDFObjectHandle::newNull();
    if (obj.isNull()) {
        d->FailPage(0, QStringLiteral("no object %1").arg(number));
        return false;
    }
    // The parser repairs what it can and warns; a repaired text is refused.
    d->CollectWarnings();
    // qpdf's warning list was emptied just before, so a warning found here belongs to this text.
    // The exception is caught by LX_PDF_CATCH, and since parsing comes before any change, the
    // object is still untouched.
    auto parse = [&](const QByteArray &part) {
        QPDFObjectHandle parsed = QPDFObjectHandle::parse(d->pdf.get(), part.toStdString(),
                                                          "object text");
        if (d->pdf->anyWarnings()) {
            d->CollectWarnings();
            throw std::runtime_error("object text does not parse cleanly");
        }
        return parsed;
    };
    const int streamAt = text.indexOf("\nstream\n");
    if (streamAt >= 0) {
        // The last marker counts, so stream data may itself contain the word endstream.
        const int endAt = text.lastIndexOf("\nendstream");
        QPDFObjectHandle dict = parse(text.left(streamAt));
        if (endAt < streamAt + 7 || !dict.isDictionary() || !obj.isStream()) {
            d->FailPage(0, QStringLiteral("not a stream object"));
            return false;
        }
        const QByteArray data = text.mid(streamAt + 8, endAt - (streamAt + 8));
        // The stream keeps its own dictionary object, so that is edited key by key: first out with
        // what the text no longer has, then in with what it gives.
        QPDFObjectHandle own = obj.getDict();
        for (const std::string &key : own.getKeys())
            if (!dict.hasKey(key))
                own.removeKey(key);
        // These three describe how data is stored. The new data goes in unfiltered, and
        // replaceStreamData sets them to match.
        for (const auto &[key, value] : dict.ditems())
            if (key != "/Length" && key != "/Filter" && key != "/DecodeParms")
                own.replaceKey(key, value);
        obj.replaceStreamData(data.toStdString(), QPDFObjectHandle::newNull(),
                              QPDFObjectHandle::newNull());
        return true;
    }
    QPDFObjectHandle parsed = parse(text);
    if (parsed.isStream()) {
        d->FailPage(0);
        return false;
    }
    d->pdf->replaceObject(number, 0, parsed);
    return true;
    LX_PDF_CATCH(0, false)
}

// Only registers the colour; a page gets it when StrokeSeparationPath first uses it there.
// Registering a colorant again affects later strokes, while pages already drawn on keep the
// earlier definition.
bool PdfDocument::AddSeparationColor(const QString &colorant, double c, double m, double y,
                                     double k)
{
    if (colorant.isEmpty()) {
        d->FailPage(0);
        return false;
    }
    LX_PDF_TRY
    auto clamp = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    QPDFObjectHandle fn = QPDFObjectHandle::newDictionary();
    // Type 2 interpolates between C0 and C1 with exponent N. With N = 1 the tint simply scales the
    // CMYK values: a cyan of 0.8 at tint 0.5 shows as 0.4, and tint 0 gives no ink.
    fn.replaceKey("/FunctionType", QPDFObjectHandle::newInteger(2));
    fn.replaceKey("/Domain", QPDFObjectHandle::parse("[0 1]"));
    fn.replaceKey("/C0", QPDFObjectHandle::parse("[0 0 0 0]"));
    QPDFObjectHandle c1 = QPDFObjectHandle::newArray();
    for (double v : {c, m, y, k})
        c1.appendItem(QPDFObjectHandle::newReal(clamp(v), 4));
    fn.replaceKey("/C1", c1);
    fn.replaceKey("/N", QPDFObjectHandle::newInteger(1));
    QPDFObjectHandle cs = QPDFObjectHandle::newArray();
    cs.appendItem(QPDFObjectHandle::newName("/Separation"));
    cs.appendItem(QPDFObjectHandle::newName("/" + Utf8(colorant)));
    cs.appendItem(QPDFObjectHandle::newName("/DeviceCMYK"));
    cs.appendItem(fn);
    d->separations[Utf8(colorant)] = d->pdf->makeIndirectObject(cs);
    return true;
    LX_PDF_CATCH(0, false)
}

// The colorant must have been registered with AddSeparationColor. Path coordinates are written
// unchanged, so they must already be in the page's space, in points with y upwards.
bool PdfDocument::StrokeSeparationPath(int page, const PdfSeparationStroke &stroke,
                                       const QPainterPath &path)
{
    auto sep = d->separations.find(Utf8(stroke.colorant));
    if (sep == d->separations.end() || path.isEmpty()) {
        d->FailPage(page);
        return false;
    }
    LX_PDF_TRY
    QPDFPageObjectHelper p(QPDFObjectHandle::newNull());
    if (!d->Page(page, &p))
        return false;
    QPDFObjectHandle spaces = d->Resources(p, "/ColorSpace");
    std::string key;
    // Looks for the colour by object number, not by name, so repeated strokes share one resource
    // entry whatever it is called.
    for (const auto &[k, v] : spaces.ditems())
        if (v.getObjGen() == sep->second.getObjGen())
            key = k;
    if (key.empty()) {
        key = d->UniqueName(spaces, "LxCS");
        spaces.replaceKey(key, sep->second);
    }
    d->WrapPageContent(p);
    QString s;
    // Collects the closing operators while the opening ones go into s. The result nests as BDC, q,
    // path, S, Q, EMC.
    QString end = QStringLiteral("S Q\n");
    if (!stroke.layer.isEmpty()) {
        QPDFObjectHandle ocg = d->Layer(Utf8(stroke.layer));
        // Marked content names its layer through /Properties, so the group needs a key on this
        // page in addition to its entry in the catalog.
        QPDFObjectHandle props = d->Resources(p, "/Properties");
        std::string ocKey;
        for (const auto &[k, v] : props.ditems())
            if (v.getObjGen() == ocg.getObjGen())
                ocKey = k;
        if (ocKey.empty()) {
            ocKey = d->UniqueName(props, "LxOC");
            props.replaceKey(ocKey, ocg);
        }
        s += QStringLiteral("/OC %1 BDC\n").arg(QString::fromStdString(ocKey));
        end += QStringLiteral("EMC\n");
    }
    s += QStringLiteral("q ");
    if (stroke.overprint) {
        QPDFObjectHandle states = d->Resources(p, "/ExtGState");
        // One graphics state per page is enough, as it holds no values that vary between strokes.
        // It is set after q, so overprinting ends with the matching Q.
        if (!states.hasKey("/LxOP")) {
            QPDFObjectHandle gs = QPDFObjectHandle::newDictionary();
            gs.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
            gs.replaceKey("/OP", QPDFObjectHandle::newBool(true));
            states.replaceKey("/LxOP", d->pdf->makeIndirectObject(gs));
        }
        s += QStringLiteral("/LxOP gs ");
    }
    // The colour space has to be chosen with CS before SCN sets the tint in it. The tint is
    // limited to 0 to 1, the range of the function's domain.
    s += QStringLiteral("%1 CS %2 SCN %3 w %4 J %5 j\n")
                    .arg(QString::fromStdString(key), Number(std::clamp(stroke.tint, 0.0, 1.0)),
                         Number(stroke.lineWidth))
                    .arg(stroke.lineCap)
                    .arg(stroke.lineJoin);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element el = path.elementAt(i);
        if (el.isMoveTo()) {
            s += Number(el.x) + ' ' + Number(el.y) + " m\n";
        } else if (el.isLineTo()) {
            s += Number(el.x) + ' ' + Number(el.y) + " l\n";
        } else if (el.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            s += QStringLiteral("%1 %2 %3 %4 %5 %6 c\n")
                     .arg(Number(el.x), Number(el.y), Number(c2.x), Number(c2.y), Number(end.x),
                          Number(end.y));
            // Skips the two data elements just used. A curve at index 1 reads 2 and 3, and the
            // loop goes on at 4.
            i += 2;
        }
    }
    s += end;
    d->AppendContent(p, s.toStdString());
    return true;
    LX_PDF_CATCH(page, false)
}

// Makes the catalog list the layers that the objects really use and merges groups of the same name
// into one. Pages copied from other files bring their groups along but not the other catalog's
// list, so call it after such pages have been added.
bool PdfDocument::RegisterLayers()
{
    LX_PDF_TRY
    auto nameOf = [](QPDFObjectHandle g) -> std::string {
        if (!g.isDictionary() || !g.getKey("/Type").isNameAndEquals("/OCG"))
            return {};
        QPDFObjectHandle n = g.getKey("/Name");
        // An empty result means the object is no optional-content group. A group without a usable
        // name therefore gets a placeholder, which also makes all such groups one layer.
        return n.isString() ? n.getUTF8Value() : std::string("?");
    };
    std::map<std::string, QPDFObjectHandle> groups;
    std::vector<std::string> order;
    QPDFObjectHandle root = d->pdf->getRoot();
    QPDFObjectHandle props = root.getKey("/OCProperties");
    // Groups already in the catalog are taken first, so they win over later ones of the same name
    // and keep their order.
    if (props.isDictionary() && props.getKey("/OCGs").isArray())
        for (QPDFObjectHandle &g : props.getKey("/OCGs").aitems()) {
            const std::string n = nameOf(g);
            if (!n.empty() && g.isIndirect() && groups.emplace(n, g).second)
                order.push_back(n);
        }
    // Returns the one group that stands for g's name. The first group seen under a name becomes
    // that one, and is made indirect if needed; anything that is no group comes back unchanged.
    auto canonical = [&](QPDFObjectHandle g) -> QPDFObjectHandle {
        const std::string n = nameOf(g);
        if (n.empty())
            return g;
        auto it = groups.find(n);
        if (it != groups.end())
            return it->second;
        if (!g.isIndirect())
            g = d->pdf->makeIndirectObject(g);
        groups.emplace(n, g);
        order.push_back(n);
        return g;
    };
    // getAllObjects returns a finished list, so objects made indirect during the loop do not
    // disturb it. Each object is checked at its top level for /OC and for layers in its
    // /Resources.
    for (QPDFObjectHandle &obj : d->pdf->getAllObjects()) {
        QPDFObjectHandle dict = obj.isStream() ? obj.getDict() : obj;
        if (!dict.isDictionary())
            continue;
        QPDFObjectHandle oc = dict.getKey("/OC");
        if (!nameOf(oc).empty())
            dict.replaceKey("/OC", canonical(oc));
        QPDFObjectHandle resources = dict.getKey("/Resources");
        QPDFObjectHandle used = resources.isDictionary() ? resources.getKey("/Properties")
                                                         : QPDFObjectHandle::newNull();
        if (!used.isDictionary())
            continue;
        for (const auto &[key, value] : used.ditems())
            if (!nameOf(value).empty()) {
                QPDFObjectHandle c = canonical(value);
                if (c.getObjGen() != value.getObjGen() || !value.isIndirect())
                    used.replaceKey(key, c);
            }
    }
    if (groups.empty())
        return true;
    if (!props.isDictionary()) {
        props = QPDFObjectHandle::newDictionary();
        root.replaceKey("/OCProperties", props);
    }
    QPDFObjectHandle all = QPDFObjectHandle::newArray();
    for (const std::string &n : order)
        all.appendItem(groups[n]);
    props.replaceKey("/OCGs", all);
    // The default configuration is built from scratch: layers in the order found and all visible.
    // Settings of a former /D are not carried over. /Order and /ON get copies, so later changes to
    // one list do not alter another.
    QPDFObjectHandle config = QPDFObjectHandle::newDictionary();
    config.replaceKey("/Order", all.shallowCopy());
    config.replaceKey("/ON", all.shallowCopy());
    props.replaceKey("/D", config);
    return true;
    LX_PDF_CATCH(0, false)
}

// Changes made through this reference bypass the record of wrapped pages and drawing streams kept
// here. The reference must not outlive the document.
QPDF &PdfDocument::Native() { return *d->pdf; }

namespace {

// The pages of a PDF as this program's writer makes it (objects one after
// another, one page tree node, a plain cross-reference table) as files of
// their own, each object copied byte for byte under its own number: only the
// page tree node is written anew, with the one page and its other entries. Much cheaper than a
// writer that parses and writes every object again for every page. false
// when the PDF is not of that shape (the caller then writes the pages out
// through qpdf's writer).
bool SplitVerbatim(QPDF &in, const QByteArray &pdf, std::vector<QByteArray> *files)
{
    // Where each object's bytes lie.
    std::vector<std::pair<qint64, int>> byOffset;
    // Type 1 is an object lying directly at an offset. An object inside an object stream has no
    // byte range of its own to copy, so such a PDF is turned down.
    for (const auto &[og, entry] : in.getXRefTable()) {
        if (entry.getType() != 1 || og.getGen() != 0)
            return false;
        byOffset.emplace_back(entry.getOffset(), og.getObj());
    }
    if (byOffset.empty())
        return false;
    std::sort(byOffset.begin(), byOffset.end());
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    bool ok = false;
    // Reads the number after the nine letters of startxref: from "\n1234\n%%EOF" trimming and
    // taking the first line leaves 1234.
    const qint64 xrefAt = pdf.mid(startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    // The table must follow the last object, because its position serves as that object's end.
    // Files extended by later updates usually fail here or in the check below.
    if (!ok || xrefAt <= byOffset.back().first || xrefAt > pdf.size())
        return false;
    std::map<int, std::pair<qint64, qint64>> span; // object -> [from, to)
    for (std::size_t i = 0; i < byOffset.size(); ++i) {
        const qint64 from = byOffset[i].first;
        // An object ends where the next one in the file begins, so the white space between them is
        // copied too.
        const qint64 to = i + 1 < byOffset.size() ? byOffset[i + 1].first : xrefAt;
        const QByteArray head = QByteArray::number(byOffset[i].second) + " 0 obj";
        // Confirms that the bytes at the offset really start this object. The range is tested
        // first, since sliced requires valid bounds.
        if (from < 0 || to <= from || !QByteArrayView(pdf).sliced(from, to - from).startsWith(head))
            return false;
        span.emplace(byOffset[i].second, std::make_pair(from, to));
    }
    QPDFObjectHandle trailer = in.getTrailer();
    QPDFObjectHandle root = trailer.getKey("/Root");
    QPDFObjectHandle info = trailer.getKey("/Info");
    QPDFObjectHandle tree = root.getKey("/Pages");
    // The new trailer names these objects by number, which is possible only if they are indirect.
    if (!root.isIndirect() || !tree.isIndirect() || (!info.isNull() && !info.isIndirect()))
        return false;
    const int treeNumber = tree.getObjectID();
    QPDFObjectHandle kids = tree.getKey("/Kids");
    if (!kids.isArray())
        return false;
    std::vector<int> pages;
    for (QPDFObjectHandle kid : kids.getArrayAsVector()) {
        // All pages must hang directly from the one node. With nested nodes, inherited entries
        // would be spread over several objects that are copied unchanged.
        if (!kid.isIndirect() || !kid.isDictionaryOfType("/Page") || kid.getKey("/Parent").getObjectID() != treeNumber)
            return false;
        pages.push_back(kid.getObjectID());
    }
    if (pages.empty() || span.count(treeNumber) == 0)
        return false;
    // The node is written anew with the one page; what else it holds (what
    // its pages inherit) it keeps.
    QByteArray treeKeys;
    for (const std::string &key : tree.getKeys())
        if (key != "/Type" && key != "/Kids" && key != "/Count" && key != "/Parent")
            treeKeys += QByteArray::fromStdString(key) + ' ' + QByteArray::fromStdString(tree.getKey(key).unparse()) + '\n';
    if (tree.hasKey("/Parent"))
        return false;

    // The objects each object names, found once for all pages (a page's
    // /Parent is the page tree node, whose /Kids are written anew).
    std::map<int, std::vector<int>> named;
    bool missing = false;
    // Lists the objects that one object refers to directly, and remembers the answer, since fonts
    // and the catalog come up for page after page. References into a std::map stay valid when more
    // entries are added, so returning one is sound.
    const auto namesOf = [&](int number) -> const std::vector<int> & {
        auto it = named.find(number);
        if (it != named.end())
            return it->second;
        std::vector<int> out;
        QPDFObjectHandle object = in.getObjectByID(number, 0);
        const bool page = object.isDictionaryOfType("/Page");
        const bool node = number == treeNumber;
        // Descends only into direct values; an indirect one is noted by number and not followed.
        // Reference cycles therefore can't make it run forever.
        std::function<void(QPDFObjectHandle, bool)> walk = [&](QPDFObjectHandle h, bool top) {
            const auto item = [&](QPDFObjectHandle v) {
                if (v.isIndirect()) {
                    // A reference without copied bytes would dangle in the new file, so it ends
                    // the whole attempt.
                    if (span.count(v.getObjectID()) == 0 || v.getGeneration() != 0)
                        missing = true;
                    out.push_back(v.getObjectID());
                } else {
                    walk(v, false);
                }
            };
            if (h.isStream()) {
                walk(h.getDict(), false);
            } else if (h.isDictionary()) {
                for (const std::string &key : h.getKeys())
                    if (!(top && page && key == "/Parent") && !(top && node && key == "/Kids"))
                        item(h.getKey(key));
            } else if (h.isArray()) {
                for (QPDFObjectHandle v : h.getArrayAsVector())
                    item(v);
            }
        };
        walk(object, true);
        return named.emplace(number, std::move(out)).first->second;
    };

    QByteArray id = trailer.getKey("/ID").isArray() && trailer.getKey("/ID").getArrayNItems() == 2
                        ? QByteArray::fromStdString(trailer.getKey("/ID").getArrayItem(0).getStringValue())
                        : QByteArray("pages");
    // Everything before the first object: the version line and any comment after it.
    const QByteArray header = pdf.left(byOffset.front().first);
    files->reserve(pages.size());
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const int pageNumber = pages[k];
        // Collects all that the catalog, the tree node, the page and the info dictionary reach.
        // The set keeps the numbers in ascending order, which the runs in the cross-reference
        // table below depend on.
        std::set<int> objects{root.getObjectID(), treeNumber, pageNumber};
        std::vector<int> todo{root.getObjectID(), treeNumber, pageNumber};
        if (info.isIndirect()) {
            objects.insert(info.getObjectID());
            todo.push_back(info.getObjectID());
        }
        while (!todo.empty()) {
            const int n = todo.back();
            todo.pop_back();
            for (const int m : namesOf(n))
                if (objects.insert(m).second)
                    todo.push_back(m);
        }
        if (missing)
            return false;
        QByteArray out;
        // Only an estimate to avoid repeated growth: 20 bytes per object for its table entry and
        // 256 for the rest.
        qint64 size = header.size() + 256;
        for (const int n : objects)
            size += span[n].second - span[n].first + 20;
        out.reserve(size);
        out += header;
        std::vector<std::pair<int, qint64>> offsets;
        offsets.reserve(objects.size());
        for (const int n : objects) {
            // The offset is noted before the object is appended, so it points to its first byte in
            // the new file.
            offsets.emplace_back(n, out.size());
            if (n == treeNumber) {
                out += QByteArray::number(n) + " 0 obj\n<<\n/Type /Pages\n/Kids [" + QByteArray::number(pageNumber)
                       + " 0 R]\n/Count 1\n" + treeKeys + ">>\nendobj\n";
            } else {
                const auto [from, to] = span[n];
                out.append(pdf.constData() + from, to - from);
            }
        }
        const qint64 xref = out.size();
        out += "xref\n0 1\n0000000000 65535 f \n";
        char entry[32];
        // The numbers kept have gaps, and a section of the table covers consecutive numbers only.
        // Objects 1, 2, 3 and 7 give the sections "1 3" and "7 1".
        for (std::size_t i = 0; i < offsets.size();) {
            std::size_t j = i + 1;
            while (j < offsets.size() && offsets[j].first == offsets[j - 1].first + 1)
                ++j;
            out += QByteArray::number(offsets[i].first) + ' ' + QByteArray::number(qulonglong(j - i)) + '\n';
            for (; i < j; ++i) {
                // Each entry must be exactly 20 bytes long, because readers compute its position;
                // the blank before the newline is part of that length.
                std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offsets[i].second));
                out += entry;
            }
        }
        // A file identifier of its own for each page's file.
        const QByteArray own = QCryptographicHash::hash(id + QByteArray::number(qulonglong(k)), QCryptographicHash::Md5).toHex();
        // /Size is the highest object number plus one, not the count of objects, as the copied
        // objects keep their old numbers.
        out += "trailer\n<<\n/Size " + QByteArray::number(offsets.back().first + 1) + "\n/Root "
               + QByteArray::number(root.getObjectID()) + " 0 R\n";
        if (info.isIndirect())
            out += "/Info " + QByteArray::number(info.getObjectID()) + " 0 R\n";
        out += "/ID [<" + own + "> <" + own + ">]\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        files->push_back(std::move(out));
    }
    return true;
}

} // namespace

// Gives one complete PDF per page, in page order. On failure files is empty, so a caller does not
// see a partial set.
bool PdfDocument::SplitIntoPageFiles(const QByteArray &pdf, bool objectStreams, std::vector<QByteArray> *files,
                                     QString *error)
{
    files->clear();
    try {
        QPDF in;
        in.setSuppressWarnings(true);
        in.processMemoryFile("pages", pdf.constData(), static_cast<size_t>(pdf.size()));
        // Byte copying can't produce object streams, so it is tried only when none are wanted.
        if (!objectStreams && SplitVerbatim(in, pdf, files))
            return true;
        // The attempt may have stored some pages before it met one it could not copy.
        files->clear();
        QPDFPageDocumentHelper helper(in);
        // What a page inherits from the page tree is lost with the tree.
        helper.pushInheritedAttributesToPage();
        const std::string version = in.getPDFVersion();
        // Taken before /Pages is replaced below; afterwards the original tree can no longer be
        // reached from the catalog.
        const std::vector<QPDFPageObjectHelper> pages = helper.getAllPages();
        QPDFObjectHandle root = in.getRoot();
        // Each page in turn is the whole page tree: a writer writes only what
        // the trailer reaches, so the other pages and what only they use stay out.
        QPDFObjectHandle tree = in.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Count 1 >>"));
        root.replaceKey("/Pages", tree);
        files->reserve(pages.size());
        for (const QPDFPageObjectHelper &page : pages) {
            QPDFObjectHandle dict = page.getObjectHandle();
            // The same node serves all pages in turn. Replacing /Kids drops the previous page, so
            // each writer sees a document with a single page.
            dict.replaceKey("/Parent", tree);
            tree.replaceKey("/Kids", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{dict}));
            QPDFWriter writer(in);
            writer.setOutputMemory();
            // Stream data that is already encoded passes through as it is, which saves decoding it
            // for every page.
            writer.setDecodeLevel(qpdf_dl_none);
            writer.setMinimumPDFVersion(version);
            if (objectStreams) {
                writer.setCompressStreams(true);
                writer.setObjectStreamMode(qpdf_o_generate);
                writer.setMinimumPDFVersion("1.5");
            } else {
                writer.setCompressStreams(false);
            }
            writer.write();
            std::unique_ptr<Buffer> buffer(writer.getBuffer());
            files->emplace_back(reinterpret_cast<const char *>(buffer->getBuffer()),
                                static_cast<qsizetype>(buffer->getSize()));
        }
    } catch (const std::exception &e) {
        files->clear();
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    // A PDF without pages raises no exception, but it counts as a failure with its own message.
    if (files->empty()) {
        if (error)
            *error = QStringLiteral("no page");
        return false;
    }
    return true;
}

// Appends the files in the given order. The output is written only after every input has been read
// and appended, so a failing input leaves an existing output file alone.
bool PdfDocument::MergeFiles(const QStringList &files, const QString &output, QString *error)
{
    std::unique_ptr<PdfDocument> out = New(output);
    if (!out) {
        if (error)
            *error = PdfMessage(PdfText::CannotWrite, output);
        return false;
    }
    for (const QString &file : files) {
        // Open fills in the error itself. The input object goes away at the end of each turn, but
        // its QPDF lives on in the keepAlive list of out, because Save still reads stream data
        // from it.
        std::unique_ptr<PdfDocument> in = Open(file, error);
        if (!in)
            return false;
        if (!out->AppendPages(*in)) {
            if (error)
                *error = PdfMessage(PdfText::CannotRead, file);
            return false;
        }
    }
    if (!out->Save(output)) {
        if (error)
            *error = out->LastError();
        return false;
    }
    return true;
}

} // namespace lx
