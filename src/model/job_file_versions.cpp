/*
 * Turns version tags into list positions and back, so that the rest of the program can gate fields
 * by comparing numbers. One table serves both directions, and position 0 stands for "unknown"
 * throughout.
 */
#include "model/job_file_versions.h"

#include <array>

#include "model/program_state.h"

namespace lx {

namespace {

// The index plus one must equal the JobVersion constant: Tags[34] is "LUDEX/BM3.0/BUILD-405" and
// Build405 is 35. A tag inserted out of step shifts every gate behind it.
constexpr std::array<const char *, JobVersion::Count> Tags = {
    "V1.0/GD115",
    "V1.0/GD124",
    "V1.0/GD126",
    "V1.0/GD128",
    "V1.0/GD137",
    "V1.0/GD166",
    "V1.0/GD171",
    "V1.5/BUILD181",
    "V1.5/BUILD194",
    "V1.5/BUILD195",
    "SE/BUILD224",
    "SE/BUILD238",
    "SE/BUILD242",
    "SE/BUILD254",
    "V2.0/BUILD257",
    "BM2.0/BUILD260",
    "BM2.0/BUILD279",
    "BM2.0/BUILD281",
    "LUDEX/BM2.0/BUILD290",
    "LUDEX/BM2.0/BUILD299",
    "LUDEX/BM2.0/BUILD300",
    "LUDEX/BM2.0/BUILD303",
    "LUDEX/BM2.0/BUILD308",
    "LUDEX/BM2.0/BUILD314",
    "LUDEX/BM2.0/BUILD319",
    "LUDEX/BM2.0/BUILD321",
    "LUDEX/BM2.0/BUILD323",
    "LUDEX/BM2.0/BUILD326",
    "LUDEX/BM2.0/BUILD327",
    "LUDEX/BM3.0/BUILD-400",
    "LUDEX/BM3.0/BUILD-401",
    "LUDEX/BM3.0/BUILD-402",
    "LUDEX/BM3.0/BUILD-403",
    "LUDEX/BM3.0/BUILD-404",
    "LUDEX/BM3.0/BUILD-405",
    "LUDEX/BM3.0/BUILD-406",
    "LUDEX/BM3.0/BUILD-407",
    "LUDEX/BM3.0/BUILD-408",
};

} // namespace

QString JobVersionTag(int version)
{
    if (version < 1 || version > JobVersion::Count)
        return {};
    return QString::fromLatin1(Tags[std::size_t(version - 1)]);
}

int JobVersionIndex(const QString &tag)
{
    for (int i = 0; i < JobVersion::Count; ++i)
        if (tag == QLatin1String(Tags[std::size_t(i)]))
            return i + 1;
    // Reached only for a tag outside the table. The empty test keeps an empty tag unknown even
    // while CurrentVersionTag is empty itself.
    if (!tag.isEmpty() && tag == CurrentVersionTag)
        return JobVersion::Current;
    return 0;
}

int JobTargetVersion(const QString &targetTag)
{
    return targetTag.isEmpty() ? JobVersion::Current : JobVersionIndex(targetTag);
}

} // namespace lx
