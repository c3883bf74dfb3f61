// libFuzzer target: cab label data as it arrives on the serial line. Lines
// that are read are applied to a job; every text keeps one character per
// letter, and the Valentin records of the same lines are whole records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/cab_import.h"
#include "model/bm_job.h"
#include "model/bm_object.h"

#include "fuzz_seeds.h"

using namespace lx;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::WriteSeeds({
        {"label.cab", "mm\r\nJ\r\nH100,+10,T\r\nO R,S,P\r\nSl1;0.0,0.0,18.0,21.0,50.0,50.0,1\r\ne\r\n"
                      "T46.3,1.5,270,5,2.17,q100;$12,12$\r\nB10,20,0,EAN13,8.5;4006381333931\r\nA1\r\n"},
        {"offsets.cab", "D 0.0,1.5\rP3.5\rT1,1,45,5,3;x\r"},
        {"bad.cab", "S1,2\rT1,2,0,5,nan;A\rB1e300,0,0,A,1;9\r"},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1 << 16)
        return 0; // text layout per character; the reader itself is linear
    const QStringList lines = SplitCabLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TCabLineError error;
    const auto commands = TImportCAB::ReadLines(lines, &error);
    if (!commands && (error.Line < 1 || error.Line > lines.size()))
        std::abort();
    const auto records = TImportCAB::Convert(lines, &error);
    if (records && (!records->startsWith('\x01') || !records->endsWith("\x17\r\n")))
        std::abort();
    if (!commands)
        return 0;
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    TBMObject defaults;
    defaults.Size = 300;
    TImportCAB::ApplyCommands(job, *commands, defaults);
    if (job.Count() < 1 || job.Plate().Kind != ObjectKind::Plate)
        std::abort();
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Kind == ObjectKind::Character && o.Group == 0)
            std::abort();
    }
    return 0;
}
