// libFuzzer target: the HPGL plot reader. Every damaged plot is the reader's
// own HpglFormatError and leaves the object as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/bm_object.h"
#include "model/hpgl_plot_file.h"

#include "fuzz_seeds.h"

using namespace lx;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::WriteSeeds({
        {"square.plt", "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;PU;SP0;"},
        {"relative.plt", "IN;PA10,10;PR;PD5,5,-5,5;PA;PU0,0;"},
        {"zmove.plt", "IN;PU0,0;ZM10,20,1;ZM30,40,0;AA5,5,90,5;"},
        {"label.plt", "IN;DF;PU100,100;LBHallo\x03;!PG1;%1B;PD200,200;"},
        {"numbers.plt", "IN;PU+1.5,-2.25;PD.5,7.;PD1e3,4;"},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray plot(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const THpglFitOptions fit : {THpglFitOptions{false, false}, THpglFitOptions{true, false}}) {
        TBMObject o;
        o.XL = -5000;
        o.YL = -2000;
        o.XR = 7000;
        o.YR = 3000;
        o.Kind = ObjectKind::Rectangle;
        o.Points = {{1, 2, 1}};
        try {
            ImportHPGLData(o, plot, fit);
        } catch (const HpglFormatError &) {
            if (o.Kind != ObjectKind::Rectangle || o.Points.size() != 1)
                std::abort(); // a refused plot changed the object
            continue;
        }
        if (o.Kind != ObjectKind::Polyline || o.Points.size() % 2 != 0)
            std::abort(); // points come in pairs
    }
    return 0;
}
