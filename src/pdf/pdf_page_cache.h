#pragma once
// Page sizes of PDF documents, kept per file (device, inode, size,
// modification time) or per embedded byte string, so the painter's page
// fitting on every repaint does not parse the document again.
#include <QByteArray>
#include <QString>

namespace lx {

class PdfPageCache {
public:
    // Size of the page as shown, in mm. False when the document cannot be
    // read or has no such page.
    bool PageSizeMm(const QString &path, int page, double *width, double *height);
    bool PageSizeMm(const QByteArray &bytes, int page, double *width, double *height);
    // Page count; 0 when the file cannot be read.
    int PageCount(const QString &path);
    void Clear();
    int Entries() const;

    // Held for one repaint (nested scopes join the outer one): a file is
    // looked at once per repaint instead of once per call. Outside a scope
    // every call looks at the file, so a changed file is seen at once.
    class RepaintScope {
    public:
        RepaintScope();
        ~RepaintScope();
        RepaintScope(const RepaintScope &) = delete;
        RepaintScope &operator=(const RepaintScope &) = delete;
    };

    static PdfPageCache &Instance();
};

} // namespace lx
