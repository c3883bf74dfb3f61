/*
 * Creates or refills a PDF object through the current object of TPDFTools: the data is stored
 * first, then the page size is applied from it.
 */
#include "pdf/placeholder.h"

#include <QFileInfo>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "pdf/pdf_tools.h"

namespace lx {

TBMObject *FirstMarkedPdfObject(TBMJob &job)
{
    // Item 0 is passed over, so it is not returned even when marked.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Marked && o.Kind == ObjectKind::DataHeader && o.FontType == FontKind::PdfPage)
            return &o;
    }
    return nullptr;
}

bool CreatePlaceholder(TPDFTools &tools, const TPDFData &data, std::int32_t left, std::int32_t top,
                       std::int32_t right, std::int32_t bottom, TBMObject **created)
{
    TBMObject *object = tools.NewPDFObject(QFileInfo(data.FileName).fileName());
    if (created)
        *created = object;
    const bool stored = tools.AssignPDFData(data);
    // Set before the page size, which with UsePDFPageSize replaces this frame.
    tools.SetPDFObjectRect(left, top, right, bottom);
    tools.ApplyPDFPageSize();
    return stored;
}

bool StorePlaceholderData(TPDFTools &tools, TBMObject &object, const TPDFData &data)
{
    // The object stays current after the return.
    tools.CurrentPDFObject = &object;
    const bool stored = tools.AssignPDFData(data);
    tools.ApplyPDFPageSize();
    return stored;
}

} // namespace lx
