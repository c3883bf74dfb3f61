// libFuzzer target: layout files. A layout is read like a job file; one the
// reader accepts is saved as a layout again, and that file must read back
// with every object but characters and outline points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>

#include "files/layout_file.h"
#include "model/bm_job.h"
#include "model/job_file_format.h"

#include "fuzz_seeds.h"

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
    TBMJob &job = content->Job;
    int kept = 0;
    for (const auto &o : job.Objects())
        kept += o->Kind != ObjectKind::Character && o->Kind != ObjectKind::Outline ? 1 : 0;
    job.FileName = QDir(fuzz::ScratchDir()).filePath(QStringLiteral("fuzz.tlf"));
    QFile::remove(job.FileName);
    QString error;
    if (!SaveAsLayout(job, {}, &error))
        std::abort(); // a job that was read must save as a layout
    QFile file(job.FileName);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    std::unique_ptr<TJobFileContent> again;
    try {
        again = ReadJobFile(file.readAll(), base, baseDefault, {});
    } catch (const JobFileFormatError &) {
        std::abort(); // the layout written must read
    }
    if (again->Job.Count() != kept)
        std::abort();
    return 0;
}
