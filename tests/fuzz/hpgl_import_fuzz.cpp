// libFuzzer target: the HPGL import of the Import dialog. A damaged plot is
// the reader's own ImportFileError; a plot read whole keeps no polyline
// without points and every text group whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/hpgl_import.h"
#include "import/import_error.h"
#include "model/bm_object.h"

#include "fuzz_seeds.h"

using namespace lx;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::WriteSeeds({
        {"segments.plt", "IN;PU100,100;PD200,100,200,200;"},
        {"label.plt", "IN;PU0,0;SI0.2,0.3;LBABC;CI5;"},
        {"arc.plt", "IN;PU100,0;AA0,0,90;PD0,0;ZM10,20,1;ZM30,40,0;"},
        {"unknown.plt", "IN;DF;XX1,2,3;AP4;RP5,6;SP2;PR;PD10,0,0,10;!PG1;%1B;"},
        {"graph.plt", "BP;IN;PS10668;IP0,0,8128,8128;SC0,10000,0,10000;WU1;SP1;PA2000,2000;PM0;PD;"
                      "PA1962,1858,1943,1829;PM2;PU;EP;LT;LA1,1,2,2;PW0.0832;"},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray plot(reinterpret_cast<const char *>(data), qsizetype(size));
    TBMObject defaults;
    defaults.Size = 500;
    try {
        const THpglImport r = ReadHpglPlot(plot, defaults, {});
        for (const auto &o : r.Objects) {
            if (o->Kind == ObjectKind::Polyline && (o->Points.empty() || o->Points.size() % 2 != 0))
                std::abort(); // kept polylines hold whole segments
            if (o->Kind == ObjectKind::Character && o->Group == 0)
                std::abort();
        }
    } catch (const ImportFileError &e) {
        if (e.What != ImportFileError::Reason::BadNumber || e.Offset < 0 || e.Offset > qsizetype(size))
            std::abort();
    }
    return 0;
}
