// libFuzzer target: the engraving-data import. A file that cannot be read
// whole is the reader's own ImportFileError at a byte of the file; a file
// read whole gives polylines with points, inside their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/import_error.h"
#include "import/import_tools.h"
#include "model/bm_object.h"

#include "fuzz_seeds.h"

using namespace lx;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The import tests' files and the head of a QXF send of the program.
    fuzz::WriteSeeds({
        {"strokes.plt", ":P200,50,1500,100,1500,M100,100,200,0,0,200,\x03"},
        {"tools.plt", ":100,0,c2,0,100,c9,-50,-20,c0,10,0,t4,0,10,\x03"},
        {"commands.plt", ":k1,a0,z1,M100,100,R5,5,10,0,DTafel,W0,S0,Dx,t4,Dy,S1,1.5 mm,2x0;\x03"},
        {"send.plt", ":k1,a0,P500,20,300,50,1000,M1100,1100,2000,0,R-3100,-1100,\x03"
                     "D1,1,0,P500,20,300,50,1000,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S10200,5200,;;;;"},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    TBMObject defaults;
    TEngravingDataSettings settings;
    settings.Tools[0].Size = 100;
    settings.Tools[7].Size = 800;
    TImportTools tools;
    tools.SetToolMode(2, true, 2);
    tools.SetToolMode(3, false, 1);
    try {
        const auto objects = tools.ReadEngravingData(file, defaults, settings);
        for (const auto &o : objects) {
            if (o->Kind != ObjectKind::Polyline || o->Points.empty() || o->XL > o->XR || o->YL > o->YR)
                std::abort();
            for (const TPolyPoint &p : o->Points)
                if (p.X < o->XL || p.X > o->XR || p.Y < o->YL || p.Y > o->YR)
                    std::abort();
            if (o->EngraveMode != 1 && o->EngraveMode != 3 && o->EngraveMode != defaults.EngraveMode)
                std::abort();
        }
    } catch (const ImportFileError &e) {
        if (e.OffsetIsLine || e.Offset < 0 || e.Offset > qsizetype(size))
            std::abort();
    }
    return 0;
}
