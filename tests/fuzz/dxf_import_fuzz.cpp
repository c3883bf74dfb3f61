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
