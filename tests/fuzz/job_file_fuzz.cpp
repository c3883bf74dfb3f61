// libFuzzer target: the job-file reader on arbitrary bytes. A file it
// accepts must write back (in its own version) and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/job_file_format.h"

using namespace lx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TBMJob base;
    const TBMObject baseDefault;
    std::unique_ptr<TJobFileContent> content;
    try {
        content = ReadJobFile(bytes, base, baseDefault, {});
    } catch (const JobFileFormatError &) {
        return 0;
    }
    TJobFileSources sources;
    sources.Header = content->Header;
    if (sources.Header.MarkerBlock1.isEmpty())
        sources.Header.MarkerBlock1 = QByteArray(28, '\0');
    sources.StoredFileName = content->Job.StoredFileName;
    sources.Machine = content->Machine;
    sources.DefaultObject = &content->DefaultObject;
    sources.Trailing = content->Trailing;
    QByteArray again;
    try {
        again = WriteJobFile(content->Job, sources, content->Version, true);
    } catch (const JobFileWriteError &) {
        std::abort(); // what was read must be writable
    }
    try {
        ReadJobFile(again, base, baseDefault, {});
    } catch (const JobFileFormatError &) {
        std::abort(); // and what was written must read
    }
    return 0;
}
