#include "editor/pdf_placed_count.h"

#include "model/bm_job.h"
#include "model/number_text.h"

namespace lx {

namespace {

TPDFListEntry *FindEntry(TBMJob &job, const QString &path, const QString &position)
{
    std::int32_t number = 0;
    const bool numeric = ParseHashNumber(position, number);
    for (TPDFListEntry &entry : job.PDFPartList) {
        if (entry.FilePath != path)
            continue;
        if (!numeric || CompareHashNumbers(entry.PositionName, position, HashEqual))
            return &entry;
    }
    return nullptr;
}

} // namespace

const TPDFListEntry *FindPlacedPDFEntry(const TBMJob &job, const QString &path, const QString &position)
{
    return FindEntry(const_cast<TBMJob &>(job), path, position);
}

void IncreasePDFPlacedCount(TBMJob &job, const QString &path, const QString &position)
{
    if (TPDFListEntry *entry = FindEntry(job, path, position))
        entry->PlacedCount = std::uint16_t(entry->PlacedCount + 1u);
}

void DecreasePDFPlacedCount(TBMJob &job, const QString &path, const QString &position)
{
    if (TPDFListEntry *entry = FindEntry(job, path, position); entry && entry->PlacedCount > 0)
        --entry->PlacedCount;
}

void CountPlacedPDFObject(TBMJob &job, const TBMObject &object, int delta)
{
    if (object.FontType != FontKind::PdfPage || delta == 0)
        return;
    if (delta > 0)
        IncreasePDFPlacedCount(job, object.PDFData.PDFFileName, object.PDFData.PartPosition);
    else
        DecreasePDFPlacedCount(job, object.PDFData.PDFFileName, object.PDFData.PartPosition);
}

} // namespace lx
