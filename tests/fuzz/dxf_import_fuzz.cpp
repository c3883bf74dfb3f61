// libFuzzer target: the DXF import. A damaged drawing is the reader's own
// ImportFileError naming a line; a drawing read whole gives polylines
// whose bounds hold their drawn points and whole text groups.
#include <QDir>
#include <QProcess>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/dxf_import.h"
#include "import/import_error.h"
#include "model/bm_object.h"

#include "fuzz_seeds.h"

using namespace lx;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The import tests' drawings, written by ezdxf.
    if (const char *dir = std::getenv("LUDEX_FUZZ_SEED_DIR"); dir && *dir) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral(LUDEX_SOURCE_DIR "/tests/tools/dxf_fixtures.py"), QString::fromLocal8Bit(dir)});
    }
    // Small files asking for much: blocks inserting blocks 15 times each,
    // a vertex count beyond the file, texts of many characters.
    QByteArray nested = "  0\nSECTION\n  2\nBLOCKS\n";
    for (int b = 1; b <= 5; ++b) {
        nested += "  0\nBLOCK\n  8\n0\n  2\nB" + QByteArray::number(b) + "\n 70\n0\n 10\n0\n 20\n0\n";
        for (int i = 0; i < 15; ++i)
            nested += b == 1 ? "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                             : "  0\nINSERT\n  8\n0\n  2\nB" + QByteArray::number(b - 1) + "\n 10\n1\n 20\n0\n";
        nested += "  0\nENDBLK\n";
    }
    nested += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < 15; ++i)
        nested += "  0\nINSERT\n  8\n0\n  2\nB5\n 10\n0\n 20\n0\n";
    nested += "  0\nENDSEC\n  0\nEOF\n";
    QByteArray texts = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 300; ++i)
        texts += "0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n" + QByteArray(1000, 'x') + "\n";
    texts += "0\nENDSEC\n0\nEOF\n";
    fuzz::WriteSeeds({
        {QStringLiteral("nested_blocks.dxf"), nested},
        {QStringLiteral("vertex_count.dxf"),
         "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n200000000\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n"},
        {QStringLiteral("long_texts.dxf"), texts},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray dxf(reinterpret_cast<const char *>(data), qsizetype(size));
    TBMObject defaults;
    TDxfImportSettings settings;
    settings.PlateHeight = 40000;
    try {
        const TDxfImport r = ReadDxfDrawing(dxf, defaults, settings);
        for (const auto &o : r.Objects) {
            if (o->Kind == ObjectKind::Polyline) {
                if (o->Points.empty() || o->XL > o->XR || o->YL > o->YR)
                    std::abort();
                for (const TPolyPoint &p : o->Points)
                    if (p.Flag && (p.X < o->XL || p.X > o->XR || p.Y < o->YL || p.Y > o->YR))
                        std::abort(); // drawn points lie inside the bounds
            }
            if (o->Kind == ObjectKind::Character && o->Group == 0)
                std::abort();
        }
    } catch (const ImportFileError &e) {
        if (!e.OffsetIsLine || e.Offset < 1 || e.Offset > qsizetype(size) + 1)
            std::abort();
    }
    return 0;
}
