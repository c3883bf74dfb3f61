// libFuzzer target: poppler on arbitrary bytes: page 1 at 10 dpi and its text.
#include <cstddef>
#include <cstdint>

#include <QGuiApplication>
#include <QRectF>

#include "pdf/pdf_renderer.h"

using namespace lx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<PdfRenderer> view = PdfRenderer::OpenBytes(bytes, QStringLiteral("fuzz.pdf"));
    if (!view || view->PageCount() < 1)
        return 0;
    view->Render(1, 10);
    view->Text(1, QRectF(0, 0, 1000, 1000));
    view->TextBoxes(1);
    return 0;
}
