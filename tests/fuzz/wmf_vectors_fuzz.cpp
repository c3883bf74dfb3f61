// libFuzzer target: the metafile record reader. Damage is the reader's own
// ImportFileError with an offset inside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/import_error.h"
#include "import/metafile_vectors.h"
#include "model/bm_object.h"

#include "fuzz_seeds.h"

using namespace lx;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The first seed asks for one record more than kMetafileMaxRecords, the second stays at 2000.
    fuzz::WriteSeeds({{QStringLiteral("many_records.wmf"), fuzz::ManyLineRecords(int(kMetafileMaxRecords) + 1)},
                      {QStringLiteral("some_records.wmf"), fuzz::ManyLineRecords(2000)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray wmf(reinterpret_cast<const char *>(data), qsizetype(size));
    TBMObject defaults;
    TMetafileVectorSettings s;
    // Unequal factors stretch x and shrink y, so the two axes take different scaling.
    s.ScaleX = 2.5;
    s.ScaleY = 0.5;
    try {
        const TMetafileVectors r = ReadMetafileVectors(wmf, defaults, s);
        // Objects may come only from a placeable metafile. For any other, the result has to be
        // empty.
        if (!r.Placeable && !r.Objects.empty())
            std::abort();
    } catch (const ImportFileError &e) {
        // An offset equal to size is allowed: it points just behind the last byte, where data that
        // ends too early breaks off.
        if (e.Offset < 0 || e.Offset > qsizetype(size))
            std::abort();
    }
    return 0;
}
