// libFuzzer target: the logo fonts (FNT, FT9). The first byte chooses the
// kind; the rest is the file. A bad font is the reader's own ImportFileError
// with an offset inside the file; a font read whole measures and places the
// Import dialog's character set into polylines that start with a move and
// whose bounds hold their drawn points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/import_error.h"
#include "import/logo_font.h"
#include "model/bm_object.h"
#include "support/logo_font_writer.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

QByteArray Seed(char kind, const QByteArray &file) { return QByteArray(1, kind) + file; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    test::LogoFontTables t;
    t.Patterns[1] = QByteArray::fromHex("ff55");
    t.Patterns[2] = QByteArray::fromHex("3bff");
    t.Patterns[3] = QByteArray::fromHex("13");
    t.Glyphs['!'] = QByteArray::fromHex("71180a701805");
    t.Glyphs['A'] = QByteArray::fromHex("712102 01c0 7101 01 1302 7102 70 1805");
    t.Glyphs['B'] = QByteArray::fromHex("7130648000008d 7135644000008d 7138108010 0040");
    t.Glyphs['^'] = QByteArray::fromHex("716a2c01 6c2c01 70 18");
    t.Glyphs['~'] = QByteArray::fromHex("05 71 01 03 2402030ff0");
    fuzz::WriteSeeds({{QStringLiteral("logo.fnt"), Seed(0, test::FntFile(t))},
                      {QStringLiteral("logo.ft9"), Seed(1, test::Ft9File("LOGO", t))}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QString extension = (data[0] & 1) ? QStringLiteral("FT9") : QStringLiteral("FNT");
    const QByteArray file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const TBMObject defaults;
    try {
        const TDahlgrenFont font = ReadDahlgrenFont(file, extension);
        TLogoFontImport state;
        const QByteArray text = LogoFontCharacterSet();
        if (!ConvertDahlgrenText(font, text, false, 0, 0, state, defaults).Objects.empty())
            std::abort(); // measuring makes no object
        state.ScaleX = 1.5;
        state.ScaleY = (data[0] & 2) ? -0.5 : 0.5;
        const TDahlgrenConversion r = ConvertDahlgrenText(font, text, true, 1000, 2000, state, defaults);
        if (!r.Objects.empty() && state.Empty())
            std::abort(); // something drawn was measured
        for (const auto &o : r.Objects) {
            if (o->Kind != ObjectKind::Polyline || o->Points.size() < 2 || o->Points.front().Flag != 0
                || o->XL > o->XR || o->YL > o->YR)
                std::abort();
            for (std::size_t i = 1; i < o->Points.size(); ++i) {
                const TPolyPoint &p = o->Points[i];
                if (p.Flag != 1 || p.X < o->XL || p.X > o->XR || p.Y < o->YL || p.Y > o->YR)
                    std::abort();
            }
        }
    } catch (const ImportFileError &e) {
        if (e.OffsetIsLine || e.Offset > qsizetype(file.size()))
            std::abort();
    }
    return 0;
}
