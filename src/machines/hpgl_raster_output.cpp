/*
 * Turns a page image into pen-up and pen-down strokes and saves them as a plot file.
 * OutputHpglRaster asks for the file name, has the page painted into a raster and hands that to
 * WriteHpglRasterFile, which runs WriteHpglRasterPlot into an atomic file. WriteHpglRasterPlot
 * walks the pixel rows and tracks the pen in unrounded sheet units. PlotSink rounds each position,
 * formats it and gathers the text in blocks for the caller's function.
 */
#include "machines/hpgl_raster_output.h"

#include <QScopeGuard>

#include <charconv>
#include <cstring>
#include <cmath>
#include <memory>

#include "i18n/language_text_store.h"
#include "model/program_state.h"
#include "platform/atomic_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "printers/matrix_preview.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"

namespace lx {
namespace {

// Nearest whole number, halves to even, as std::nearbyint in the default
// rounding mode, without its library call (two per stroke): adding and
// taking away 1.5 * 2^52 leaves the rounded value for |v| < 2^51.
std::int64_t RoundHalfEven(double v)
{
    // Doubles of this size lie exactly 1 apart, so the sum has no room for a fraction: 2.5 comes
    // back as 2 and 3.5 as 4.
    constexpr double magic = 6755399441055744.0;
    volatile double shifted = v + magic; // kept apart from the subtraction
    return std::int64_t(shifted - magic);
}

// Formats the strokes into a block and hands full blocks on.
class PlotSink {
public:
    explicit PlotSink(const std::function<void(const char *, qsizetype)> &out) : m_out(out), m_block(new char[Size]) {}
    // The last, partly filled block goes out here, also when the plot returns early for an empty
    // page.
    ~PlotSink() { Flush(); }

    void Put(const char *text, std::size_t n)
    {
        Room(n);
        std::memcpy(m_block.get() + m_used, text, n);
        m_used += n;
    }
    // Appends one absolute move; x 254 and y 508 with the pen down give "PD100,-200,". The y is
    // negated because image rows count downwards.
    void Move(bool down, double x, double y)
    {
        // The longest move takes 44 bytes: two letters, two commas and two numbers of up to 20
        // characters.
        Room(48);
        char *p = m_block.get() + m_used;
        *p++ = 'P';
        *p++ = down ? 'D' : 'U';
        p = std::to_chars(p, p + 21, RoundHalfEven(x / 2.54)).ptr;
        *p++ = ',';
        p = std::to_chars(p, p + 21, -RoundHalfEven(y / 2.54)).ptr;
        *p++ = ',';
        m_used = std::size_t(p - m_block.get());
    }
    void Flush()
    {
        if (m_used > 0)
            m_out(m_block.get(), qsizetype(m_used));
        m_used = 0;
    }

private:
    static constexpr std::size_t Size = 1 << 20;
    // Frees space only by flushing, so n must not be larger than Size.
    void Room(std::size_t n)
    {
        if (Size - m_used < n)
            Flush();
    }
    // Only a reference: the function must outlive the sink, whose destructor still calls it.
    const std::function<void(const char *, qsizetype)> &m_out;
    std::unique_ptr<char[]> m_block;
    std::size_t m_used = 0;
};

} // namespace

void WriteHpglRasterPlot(const QImage &page, std::int32_t sheetWidth, std::int32_t sheetLength,
                         const std::function<void(const char *, qsizetype)> &out)
{
    PlotSink sink(out);
    sink.Put("IN,", 3);
    // An empty page leaves a plot of just "IN," and never reaches the divisions by width and
    // height below.
    if (page.isNull() || page.width() <= 0 || page.height() <= 0)
        return;
    // Both formats hold one QRgb per pixel, which the direct row access below relies on.
    const QImage rgb = page.format() == QImage::Format_RGB32 || page.format() == QImage::Format_ARGB32
                           ? page
                           : page.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const double sx = double(sheetWidth) / width, sy = double(sheetLength) / rgb.height();
    double penX = 0, penY = 0;
    // Rounding happens only in the sink, on the running position, so the rounding errors of many
    // short strokes do not add up.
    const auto stroke = [&](std::int64_t dx, std::int64_t dy, bool down) {
        penX += sx * double(dx);
        penY += sy * double(dy);
        sink.Move(down, penX, penY);
    };
    bool forward = true;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        // Set: any colour but white (alpha left out).
        const auto set = [row](int x) { return (row[x] | 0xFF000000u) != 0xFFFFFFFFu; };
        // Two white, three black and one white pixel give an up move of 2, a down move of 3 and an
        // up move of 1. The runs cover the whole row, so the pen ends at the far edge, where the
        // next row starts.
        if (forward) {
            for (int x = 0; x < width;) {
                const bool state = set(x);
                const int start = x;
                while (++x < width && set(x) == state) {
                }
                stroke(x - start, 0, state);
            }
        } else {
            for (int x = width - 1; x >= 0;) {
                const bool state = set(x);
                const int start = x;
                while (--x >= 0 && set(x) == state) {
                }
                // x has stopped one pixel before the run: start 5 and x 2 mean pixels 5, 4 and 3,
                // a move of -3.
                stroke(-(start - x), 0, state);
            }
        }
        stroke(0, 1, false);
        forward = !forward;
    }
}

QByteArray HpglRasterPlot(const QImage &page, std::int32_t sheetWidth, std::int32_t sheetLength)
{
    QByteArray plot;
    WriteHpglRasterPlot(page, sheetWidth, sheetLength,
                        [&plot](const char *data, qsizetype size) { plot.append(data, size); });
    return plot;
}

bool WriteHpglRasterFile(const QString &path, const QImage &page, std::int32_t sheetWidth, std::int32_t sheetLength,
                         QString *error)
{
    AtomicFileWriter file(path);
    if (!file.open(error))
        return false;
    WriteHpglRasterPlot(page, sheetWidth, sheetLength,
                        [&file](const char *data, qsizetype size) { file.write(data, size); });
    return file.commit(error);
}

OutputResult OutputHpglRaster(double factor)
{
    if (!CurrentJob || !ProgramOptions || PaintFlags.OutputRunning)
        return OutputResult::Cancelled;
    TSaveFileRequest request;
    request.DefaultSuffix = QStringLiteral("plt");
    request.Folder = ProgramOptions->DirGraphics;
    request.Filter = QStringLiteral("HPGL |*.plt");
    const std::optional<QString> file = OutputServices().SaveFileName(request);
    if (!file || file->isEmpty())
        return OutputResult::Cancelled;

    // The plot is HPGL while it is made; the user's machine keeps its own protocol.
    const std::uint8_t protocol = ProgramOptions->MachineProtocol;
    ProgramOptions->MachineProtocol = 1;
    QImage raster;
    QSize sheet;
    OutputResult result = OutputResult::Failed;
    {
        const auto back = qScopeGuard([protocol] {
            if (ProgramOptions)
                ProgramOptions->MachineProtocol = protocol;
        });
        // Painted in an inner scope so that the protocol is back before the file is written or a
        // message appears.
        result = PaintMatrixRaster(factor, raster, sheet);
    }
    if (result != OutputResult::Done)
        return result;
    QString error;
    if (!WriteHpglRasterFile(*file, raster, sheet.width(), sheet.height(), &error)) {
        ShowMessage({LanguagePropertyDialog().GetText(30574).arg(*file, error), MessageText(51), MessageIcon::Error,
                     MessageButton::Ok});
        return OutputResult::Failed;
    }
    return OutputResult::Done;
}

} // namespace lx
