/*
 * Turns a part-list row into a PDF object on the job. A dropped row is first resolved to an index
 * in the job's list; placing then fills the PDF tools' data from that entry, sets the object's
 * rectangle and raises the placed count. A separate parser reads typed frame sizes.
 */
#include "pdf/part_list_placing.h"

#include <QFileInfo>

#include <cmath>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/number_text.h"
#include "model/pdf_list_entry.h"
#include "pdf/part_list_rows.h"
#include "pdf/pdf_tools.h"
#include "settings/length_fields.h"

namespace lx {

int DroppedPartListEntry(const TBMJob &job, const QString &position, const QString &fileName)
{
    if (fileName.isEmpty())
        return -1;
    // A "SET" row is looked up by its file alone, since it names no single position.
    if (position == QLatin1String("SET"))
        return job.IndexOfOpenPDFFile(fileName);
    return ResolvePartListRow(job, position, fileName);
}

TBMObject *PlacePartListCopy(TPDFTools &tools, TBMJob &job, int entry, std::int32_t left, std::int32_t top,
                             const TPartListPlacing &how)
{
    if (entry < 0 || entry >= int(job.PDFPartList.size()))
        return nullptr;
    // A copy, so the entry stays usable whatever the calls below do to the list.
    const TPDFListEntry e = job.PDFPartList[std::size_t(entry)];
    QString name = QFileInfo(e.FilePath).fileName();
    const int dot = name.indexOf(u'.');
    if (dot >= 0)
        name.remove(dot, 4);
    tools.ResetPDFData();
    TBMObject *object = tools.NewPDFObject(name);
    TPDFData d;
    tools.GetPDFData(d);
    d.FileName = e.FilePath;
    d.PositionName = e.PositionName;
    std::int32_t page = 1;
    // A page after "#" in the position name wins: "A12#3" gives page 3. Without a valid one
    // SubNumber is used, raised to at least 1.
    const int hash = e.PositionName.indexOf(u'#');
    if (hash >= 0 && ParseHashNumber(e.PositionName.mid(hash + 1), page) && page >= 1)
        d.PageNo = page;
    else
        d.PageNo = std::max<std::int32_t>(e.SubNumber, 1);
    d.UsePDFPageSize = 1;
    d.EmbedPDFData = 0;
    d.ShowPositionNo = how.ShowPositionNo ? 1 : 0;
    d.ScaleToFrameSize = how.ScaleToPage ? 1 : 0;
    // Page 0 shows the object on every page, as the thumbnails treat it.
    d.JobPage = std::int16_t(how.SideBinding ? how.CurrentPage : 0);
    d.ContentLeft = left;
    d.ContentTop = top;
    tools.NextPlacement = how.Frame;
    tools.AssignPDFData(d);
    if (how.ScaleToPage) {
        const auto &f = how.Frame;
        // Frame holds left, top, width and height, while the call takes two corners.
        tools.SetPDFObjectRect(f[0], f[1], f[0] + f[2], f[1] + f[3]);
    } else {
        double w = 0, h = 0;
        tools.GetPDFPageSize(e.FilePath, w, h, d.PageNo);
        // The page size is scaled by 100 and rounded, so a width of 210 puts the right edge at
        // left + 21000.
        tools.SetPDFObjectRect(left, top, left + std::int32_t(std::nearbyint(w * 100)),
                               top + std::int32_t(std::nearbyint(h * 100)));
    }
    tools.ApplyPDFPageSize();
    job.IncPDFPlacedCount(e.FilePath, e.PositionName);
    return object;
}

// On unreadable text value is left untouched, so the caller's old number survives. "12,5" is read
// as 12.5.
bool ParseFrameMillimetres(const QString &text, std::int32_t &value)
{
    // A decimal comma reads as a point, as the edits were typed in German.
    const std::optional<std::int32_t> v = ScaledFromText(QString(text.trimmed()).replace(u',', u'.'), 100);
    if (!v)
        return false;
    value = *v;
    return true;
}

} // namespace lx
