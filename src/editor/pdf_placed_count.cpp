/*
 * Turns the sign of delta into one call on the job; its size is ignored, so 3 still counts one up.
 */
#include "editor/pdf_placed_count.h"

#include "model/bm_job.h"

namespace lx {

void CountPlacedPDFObject(TBMJob &job, const TBMObject &object, int delta)
{
    if (object.FontType != FontKind::PdfPage || delta == 0)
        return;
    if (delta > 0)
        job.IncPDFPlacedCount(object.PDFData.FileName, object.PDFData.PositionName);
    else
        job.DecPDFPlacedCount(object.PDFData.FileName, object.PDFData.PositionName);
}

} // namespace lx
