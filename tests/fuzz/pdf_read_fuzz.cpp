// libFuzzer target: the qpdf layer on arbitrary bytes. A document it opens
// is read through (sizes, boxes, content streams, colour spaces); page 1 is
// captured into a new document, which must save and open again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pdf/pdf_document.h"

using namespace lx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<PdfDocument> doc = PdfDocument::OpenBytes(bytes, QStringLiteral("fuzz.pdf"));
    if (!doc)
        return 0;
    const int pages = doc->PageCount();
    for (int p = 1; p <= pages && p <= 4; ++p) {
        double w = 0, h = 0;
        doc->PageSize(p, &w, &h);
        PdfRect r;
        for (PdfBox box : {PdfBox::Media, PdfBox::Crop, PdfBox::Bleed, PdfBox::Trim, PdfBox::Art})
            doc->PageBox(p, box, &r);
        const int streams = doc->ContentStreamCount(p);
        for (int s = 0; s < streams && s < 8; ++s)
            doc->ContentStream(p, s);
        doc->PageColorSpaces(p);
    }
    if (pages < 1)
        return 0;
    std::unique_ptr<PdfDocument> sheet = PdfDocument::New(QStringLiteral("sheet.pdf"));
    if (!sheet || !sheet->AddPage(595, 842))
        abort();
    const int capture = sheet->CapturePageOf(*doc, 1);
    if (capture > 0)
        sheet->DrawCapturedPage(capture, 1, 10, 10, 200, 100, 90);
    bool ok = false;
    const QByteArray out = sheet->SaveToBytes(&ok);
    if (!ok)
        return 0; // e.g. a stream whose data cannot be read
    if (!PdfDocument::OpenBytes(out, QStringLiteral("again.pdf")))
        abort();
    return 0;
}
