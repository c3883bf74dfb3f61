// libFuzzer target: the foreign .job import. Whatever the file holds, the
// import ends with a result (texts read completely stay) and every imported
// text is a data header followed by its characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/bm_job.h"
#include "shell/foreign_job_import.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

QByteArray Lines(std::initializer_list<const char *> lines)
{
    QByteArray out;
    for (const char *l : lines)
        out += QByteArray(l) + "\r\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::WriteSeeds({
        {"one_text.job", Lines({"JOBFILE", "V 1.3", "1.", "1.00", "h1", "h2", "100 50", "1 2", "h5", "h6", "h7",
                                "h8", "h9", "0", "1", "7 8", "10 20", "5 9 9", "t4", "0 0", "30 1", "t7",
                                "SIMPLEX", "t9", "3 0", "Schild"})},
        {"two_lines.job", Lines({"x", "1.", "1.00", "h1", "h2", "120.5 60.25", "1 2", "h5", "h6", "h7", "h8", "h9",
                                 "1.5707963", "1", "7 8", "15 25", "6 9 9", "t4", "10 0.5", "40 0.8", "t7",
                                 "DUPLEX", "t9", "3 1", "Erste", "4", "TRIPLEX", "u3", "Zweite"})},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    TBMObject defaults;
    defaults.Kind = ObjectKind::DataHeader;
    const TForeignImportResult r = ImportForeignJobData(job, bytes, defaults);
    if (!r.MarkersFound && (r.TextsImported != 0 || job.Count() != 1))
        std::abort(); // nothing is imported without the markers
    if (r.TextsImported < 0 || job.Count() < 1 + r.TextsImported)
        std::abort();
    return 0;
}
