/*
 * Each external tool runs as a child process through RunTool, and its results are read back into
 * plain values. InkPlates renders page 1 into a temporary folder and hands each plate file to
 * ReadPlate, which parses the TIFF bytes with the detail helpers. QpdfJson needs a successful Load
 * first, since its getters only look things up in the stored object map. LayerNames needs no child
 * process and asks the poppler library directly. Failures come back as false or as empty results,
 * so the calling test must check them.
 */
#pragma once
// Checks of cut layers from outside the program: Ghostscript makes the input
// PDFs and splits pages into ink plates (tiffsep), qpdf shows the objects as
// JSON, poppler lists the optional-content groups.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <poppler-optcontent.h>
#include <poppler-qt6.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace lx::test {

inline bool RunTool(const QString &program, const QStringList &args, QByteArray *out = nullptr,
                    QString *error = nullptr)
{
    // Blocks for up to three minutes. The output is handed over even when the tool fails, so a
    // filled out is no sign of success.
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(180000);
    const QByteArray stdOut = p.readAllStandardOutput();
    if (out)
        *out = stdOut;
    // A tool that could not be started or ran out of time shows only in done, as exit status and
    // code mean nothing without a finished process.
    if (!done || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = program + " " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// A PDF made by Ghostscript from PostScript text.
inline bool PdfFromPostScript(const QByteArray &ps, const QString &pdf, QString *error = nullptr)
{
    QFile f(pdf + ".ps");
    if (!f.open(QIODevice::WriteOnly) || f.write(ps) != ps.size())
        return false;
    // Closing flushes the text to disk before ps2pdf opens the file by name. The .ps file stays
    // beside the PDF.
    f.close();
    // Without this switch Ghostscript may turn a page to suit the direction of its text, and
    // positions checked by a test would move.
    return RunTool("ps2pdf", {"-dAutoRotatePages=/None", pdf + ".ps", pdf}, nullptr, error);
}

// A PDF rewritten by Ghostscript's PDF writer.
inline bool GhostscriptRewrite(const QString &in, const QString &out, QString *error = nullptr)
{
    // NOPAUSE and BATCH keep gs from waiting for a key after a page or at its prompt at the end.
    return RunTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                          "-sOutputFile=" + out, in},
                   nullptr, error);
}

// A small hand-written PDF with one page of the size and content; extra is
// appended to the page's resources, objects are numbered from 5 on.
inline QByteArray HandPdf(double width, double height, const QByteArray &content,
                          const QByteArray &resources, const QList<QByteArray> &extraObjects = {})
{
    QList<QByteArray> objs;
    // The position in the list is the object number: index 0 becomes object 1. The references 2 0
    // R, 3 0 R and 4 0 R depend on this order, so extra objects may only follow these four.
    objs << "<< /Type /Catalog /Pages 2 0 R >>"
         << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
         << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " "
                + QByteArray::number(height) + "] /Resources << " + resources
                + " >> /Contents 4 0 R >>"
         << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                + "\nendstream";
    objs << extraObjects;
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objs.size(); ++i) {
        // Taken before the object is appended, so it is the byte where "1 0 obj" begins: 9 for the
        // first object, right after the header line.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Entry 0 heads the list of free objects, so the table has one entry more than there are
    // objects: 5 for a page without extras.
    out += "xref\n0 " + QByteArray::number(objs.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, with the offset padded to ten digits: 9 becomes
    // 0000000009.
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One ink plate of Ghostscript's tiffsep (8 bits, dark is ink).
struct InkPlate {
    int width = 0, height = 0;
    QByteArray pixels;
    // Points outside the plate count as blank. The cast matters where char is signed: a light 200
    // would read as -56 and pass for ink. Expects pixels to hold width x height bytes, which
    // ReadPlate checks.
    bool Ink(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height
               && static_cast<unsigned char>(pixels[qsizetype(y) * width + x]) < 128;
    }
    // Ink within radius pixels of a point given in points from the page's
    // bottom-left corner, at dpi.
    bool InkNearPoint(double px, double py, double pageHeight, int dpi, int radius = 2) const
    {
        // PDF measures y upwards, the plate's rows run downwards. With a page height of 842 at 144
        // dpi, the point (10, 832) becomes pixel (20, 20); radius 2 then tests the 25 pixels
        // around it.
        const int x = int(px * dpi / 72.0), y = int((pageHeight - py) * dpi / 72.0);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (Ink(x + dx, y + dy))
                    return true;
        return false;
    }
    int InkCount() const
    {
        int n = 0;
        for (char c : pixels)
            n += static_cast<unsigned char>(c) < 128;
        return n;
    }
};

namespace detail {
inline quint32 U32(const QByteArray &d, qsizetype at)
{
    // A read past the end gives 0 instead of failing. The bytes are copied in host order, which
    // fits the little-endian files on a little-endian machine.
    quint32 v = 0;
    if (at >= 0 && at + 4 <= d.size())
        std::memcpy(&v, d.constData() + at, 4);
    return v;
}
inline quint16 U16(const QByteArray &d, qsizetype at)
{
    quint16 v = 0;
    if (at >= 0 && at + 2 <= d.size())
        std::memcpy(&v, d.constData() + at, 2);
    return v;
}
// The values of a TIFF tag (SHORT or LONG), little-endian files only.
inline QList<quint32> TagValues(const QByteArray &d, qsizetype entry)
{
    const quint16 type = U16(d, entry + 2);
    const quint32 count = U32(d, entry + 4);
    const int size = type == 3 ? 2 : 4;
    // Up to four bytes of values sit in the entry itself; otherwise the field holds their offset
    // in the file. Two SHORTs are inline, three need 6 bytes and lie elsewhere.
    const qsizetype at = size * count <= 4 ? entry + 8 : qsizetype(U32(d, entry + 8));
    QList<quint32> v;
    // The limit keeps a damaged count from filling the memory.
    for (quint32 i = 0; i < count && i < 100000; ++i)
        v << (size == 2 ? U16(d, at + 2 * i) : U32(d, at + 4 * i));
    return v;
}
} // namespace detail

inline bool ReadPlate(const QString &path, InkPlate *plate)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray d = f.readAll();
    if (!d.startsWith("II*"))
        return false;
    const qsizetype ifd = detail::U32(d, 4);
    const int n = detail::U16(d, ifd);
    QList<quint32> offsets, counts;
    for (int i = 0; i < n; ++i) {
        // A directory is a 2-byte entry count followed by entries of 12 bytes, so entry 1 starts
        // at ifd + 14.
        const qsizetype e = ifd + 2 + 12 * i;
        const quint16 tag = detail::U16(d, e);
        const QList<quint32> v = detail::TagValues(d, e);
        if (v.isEmpty())
            continue;
        if (tag == 256)
            plate->width = int(v[0]);
        else if (tag == 257)
            plate->height = int(v[0]);
        else if (tag == 273)
            offsets = v;
        else if (tag == 279)
            counts = v;
    }
    plate->pixels.clear();
    // The image is stored in strips, joined here in file order without unpacking; the plates must
    // therefore be written uncompressed.
    for (int i = 0; i < offsets.size() && i < counts.size(); ++i)
        plate->pixels += d.mid(offsets[i], counts[i]);
    // Holds only for one byte per pixel with no strip missing. On false the plate may already be
    // partly filled.
    return plate->width > 0 && plate->pixels.size() == qsizetype(plate->width) * plate->height;
}

// The ink plates of page 1 by colorant ("Cyan", ..., "CutContour").
inline std::map<QString, InkPlate> InkPlates(const QString &pdf, int dpi, QString *error = nullptr)
{
    std::map<QString, InkPlate> plates;
    QTemporaryDir dir;
    const QString base = dir.filePath("sep.tif");
    if (!RunTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=tiffsep",
                        "-sCompression=none", "-dFirstPage=1", "-dLastPage=1",
                        "-r" + QString::number(dpi), "-sOutputFile=" + base, pdf},
                 nullptr, error))
        return plates;
    // The pattern skips the composite sep.tif. Cutting 4 characters in front and 5 behind leaves
    // the colorant: sep(Cyan).tif has 13, so 4 remain. Plates that cannot be read are left out.
    for (const QString &name : QDir(dir.path()).entryList({"sep(*).tif"})) {
        InkPlate plate;
        if (ReadPlate(dir.filePath(name), &plate))
            plates[name.mid(4, name.size() - 9)] = plate;
    }
    return plates;
}

// qpdf's JSON view of a file (objects with inline decoded stream data).
class QpdfJson {
public:
    bool Load(const QString &pdf, QString *error = nullptr)
    {
        QByteArray out;
        if (!RunTool("qpdf", {"--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                              "--decode-level=generalized", pdf},
                     &out, error))
            return false;
        const QJsonArray parts = QJsonDocument::fromJson(out).object().value("qpdf").toArray();
        // The array holds a header first and the object map second. A failed Load keeps the
        // objects of the previous one.
        if (parts.size() < 2)
            return false;
        m_objects = parts.at(1).toObject();
        return true;
    }
    // "6 0 R" or a direct value.
    QJsonValue Resolve(const QJsonValue &v) const
    {
        if (v.isString() && v.toString().endsWith(" R")) {
            const QJsonObject o = m_objects.value("obj:" + v.toString()).toObject();
            // A stream is represented by its dictionary; its data comes from StreamData. Only one
            // reference is followed, and an unknown one gives an undefined value, which toObject
            // turns into an empty object.
            return o.contains("stream") ? o.value("stream").toObject().value("dict") : o.value("value");
        }
        return v;
    }
    QByteArray StreamData(const QString &ref) const
    {
        return QByteArray::fromBase64(m_objects.value("obj:" + ref)
                                          .toObject()
                                          .value("stream")
                                          .toObject()
                                          .value("data")
                                          .toString()
                                          .toLatin1());
    }
    QJsonObject Trailer() const { return m_objects.value("trailer").toObject().value("value").toObject(); }
    QJsonObject Catalog() const { return Resolve(Trailer().value("/Root")).toObject(); }
    QString PageRef(int n) const
    {
        // n counts from 1. Only the root's own /Kids are read, so the page tree must be flat.
        const QJsonObject pages = Resolve(Catalog().value("/Pages")).toObject();
        return pages.value("/Kids").toArray().at(n - 1).toString();
    }
    QJsonObject Page(int n) const { return Resolve(PageRef(n)).toObject(); }
    QJsonObject Dict(const QJsonObject &in, const QString &key) const
    {
        return Resolve(in.value(key)).toObject();
    }
    // Every content stream of the page joined.
    QByteArray PageContent(int n) const
    {
        const QJsonValue c = Page(n).value("/Contents");
        QByteArray out;
        // The line break keeps the last token of one stream from running into the first of the
        // next.
        if (c.isArray())
            for (const QJsonValue &s : c.toArray())
                out += StreamData(s.toString()) + "\n";
        else
            out = StreamData(c.toString());
        return out;
    }
    int CountObjects(const std::function<bool(const QJsonObject &)> &match) const
    {
        int n = 0;
        for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
            // The map includes the trailer, so match sees its dictionary too, and an empty object
            // for values that are no dictionary.
            const QJsonObject o = it.value().toObject();
            const QJsonObject dict = o.contains("stream") ? o.value("stream").toObject().value("dict").toObject()
                                                          : o.value("value").toObject();
            n += match(dict);
        }
        return n;
    }

private:
    QJsonObject m_objects;
};

// The names of the optional-content groups that poppler finds.
inline QStringList LayerNames(const QString &pdf)
{
    QStringList names;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
    // poppler's model of a document without optional content crashes.
    if (!doc || !doc->hasOptionalContent())
        return names;
    Poppler::OptContentModel *model = doc->optionalContentModel();
    if (!model)
        return names;
    // Lists a group before its children, at every depth. A std::function is used because the
    // lambda has to call itself by name.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            names << model->data(i, Qt::DisplayRole).toString();
            walk(i);
        }
    };
    walk(QModelIndex());
    return names;
}

} // namespace lx::test
