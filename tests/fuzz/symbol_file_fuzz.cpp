// libFuzzer target: the symbol-file reader. A symbol it reads writes back
// (in the current version), and that file reads and writes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "files/symbol_file.h"
#include "model/bm_object.h"
#include "model/job_file_errors.h"
#include "model/object_record.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

QByteArray Write(const TSymbolFileContent &c)
{
    // These are borrowed pointers into c.Objects, so c has to stay alive and unchanged until the
    // write is done.
    std::vector<const TBMObject *> objects;
    for (const auto &o : c.Objects)
        objects.push_back(o.get());
    try {
        return WriteSymbolData(c.Preview, objects, TMachineGroupValues());
    } catch (const JobFileWriteError &) {
        std::abort(); // what was read must be writable
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TBMObject line;
    line.Kind = ObjectKind::Polyline;
    line.XL = 10;
    line.YL = 20;
    line.XR = 3000;
    line.YR = 4000;
    line.Points = {{10, 20, 0}, {3000, 4000, 1}};
    TBMObject circle;
    circle.Kind = ObjectKind::Circle;
    circle.XR = 500;
    circle.YR = 500;
    circle.Lines = {QStringLiteral("Kreis")};
    QImage preview(70, 70, QImage::Format_RGB32);
    preview.fill(Qt::white);
    preview.setPixel(3, 4, qRgb(0, 0, 0));
    // One seed holds two objects, the other none, so an empty object list is among the starting
    // inputs too.
    fuzz::WriteSeeds({{"two.bms", WriteSymbolData(preview, {&line, &circle}, TMachineGroupValues())},
                      {"none.bms", WriteSymbolData(preview, {}, TMachineGroupValues())}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TSymbolFileContent first;
    try {
        first = ReadSymbolData(bytes, false);
    } catch (const JobFileFormatError &) {
        return 0;
    }
    // A result whose Version is 0 skips the round trip, though no exception was thrown.
    if (first.Version == 0)
        return 0;
    // The input may be of an older version and is therefore not compared with this output. Only
    // from here on are both sides in the current version.
    const QByteArray once = Write(first);
    TSymbolFileContent second;
    try {
        second = ReadSymbolData(once, false);
    } catch (const JobFileFormatError &) {
        std::abort(); // and what was written must read
    }
    // The count needs its own check. If the first write dropped an object, second would lack it as
    // well and still write the same bytes as once.
    if (second.Objects.size() != first.Objects.size() || Write(second) != once)
        std::abort();
    return 0;
}
