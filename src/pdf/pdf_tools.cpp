/*
 * Places PDF pages as objects in the current job and prepares them for output, and also crops,
 * turns and overlays PDF files. Most object methods work on CurrentPDFObject, which NewPDFObject
 * sets. Its frame and its data must be in place before ApplyPDFPageSize fits one to the other, and
 * AddOutPage then turns the result into an output entry. Job coordinates are 1/100 mm with y
 * downwards; output entries are in mm with y measured from the sheet's bottom. Copying and
 * deleting objects also adjusts the placed counts of the job's PDF list, and dragging keeps its
 * snap state between calls.
 */
#include "pdf/pdf_tools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRect>

#include <algorithm>
#include <cmath>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/number_text.h"
#include "model/pdf_list_entry.h"
#include "model/program_state.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_messages.h"
#include "pdf/pdf_page_cache.h"
#include "platform/atomic_file.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"

namespace lx {

// Top-left corner of the dragged frame in model units, written by SnapDragFrame next to the pixel
// position it returns.
std::int32_t DragFrameLeft = 0;
std::int32_t DragFrameTop = 0;

namespace {

bool IsPdfObject(const TBMObject &o) { return o.FontType == FontKind::PdfPage; }

QString FilePart(const QString &path)
{
    // Names may come from Windows jobs with backslashes.
    QString p = path;
    p.replace('\\', '/');
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole name; "C:\jobs\a.pdf"
    // gives "a.pdf".
    return p.mid(p.lastIndexOf('/') + 1);
}

} // namespace

TPDFTools::TPDFTools() { CurrentPDFData.Reset(); }
TPDFTools::~TPDFTools() = default;

TBMJob &TPDFTools::Job() const { return RequireCurrentJob(); }

QString TPDFTools::TempFolder() const
{
    // A folder set on this object wins over the program option; with neither, the result is an
    // empty string.
    if (!m_tempFolder.isEmpty())
        return m_tempFolder;
    return ProgramOptions ? ProgramOptions->DirTemp : QString();
}

void TPDFTools::ResetPDFData() { CurrentPDFData.Reset(); }

TBMObject *TPDFTools::NewPDFObject(const QString &name)
{
    auto object = std::make_unique<TBMObject>();
    // The defaults are copied first because the lines below must override them: copied text lines,
    // font type or PDF data would otherwise survive in the new object.
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *object);
    object->Name = name;
    object->Kind = ObjectKind::DataHeader;
    object->ClearLines();
    object->FontType = FontKind::PdfPage;
    // A header of one object, as a fixed text's is: locks and list pages look for it.
    object->TextFlags.Exclude(0);
    object->TextFlags.Include(1);
    TPDFData &d = object->PDFData;
    d.FileName.clear();
    d.PositionName.clear();
    d.UsePDFPageSize = 0;
    d.EmbedPDFData = 0;
    d.ContentLeft = 0;
    d.ContentTop = 0;
    // Placeholder size of 10 mm by 10 mm until the content is fitted to a frame.
    d.ContentWidth = 1000.0;
    d.ContentHeight = 1000.0;
    d.FileNameSource = 1;
    d.PageNo = 1;
    d.FileNameColumn = 1;
    d.PDFData.clear();
    d.JobPage = 0;
    // The pointer is taken before the move below empties the unique_ptr. From then on the job owns
    // the object, and CurrentPDFObject merely points to it.
    CurrentPDFObject = object.get();
    Job().AddObject(std::move(object));
    return CurrentPDFObject;
}

// Sets the frame from two corners, each axis on its own. Width and Height are plain differences,
// so the second corner is expected to the right of and below the first.
void TPDFTools::SetPDFObjectRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    if (!CurrentPDFObject)
        return;
    TBMObject &o = *CurrentPDFObject;
    o.XL = x1;
    o.YL = y1;
    // Equal edges, as from a click without a drag, give a 10 mm side: x1 = x2 = 500 leads to XR
    // 1500 and Width 1000.
    if (x2 == x1) {
        o.Width = 1000;
        o.XR = x1 + 1000;
    } else {
        o.XR = x2;
        o.Width = x2 - x1;
    }
    if (y2 == y1) {
        o.Height = 1000;
        o.YR = y1 + 1000;
    } else {
        o.YR = y2;
        o.Height = y2 - y1;
    }
    o.UXL = o.XL;
    o.UYL = o.YL;
    o.UXR = o.XR;
    o.UYR = o.YR;
    o.UpdateAnchorPoint();
}

// Stores the data in the current object and, when embedding is asked for and no bytes came along,
// reads them from the file. False means that there is no current object or that embedding failed.
bool TPDFTools::AssignPDFData(TPDFData data)
{
    if (!CurrentPDFObject)
        return false;
    TBMObject &o = *CurrentPDFObject;
    o.PDFData = std::move(data);
    TPDFData &d = o.PDFData;
    // With source 2 the object is named after its column number, so column 3 gives the name "3".
    if (d.FileNameSource == 2)
        o.Name = QString::number(d.FileNameColumn);
    if (!d.EmbedPDFData || !d.PDFData.isEmpty())
        return true;
    const QString marker = LanguagePropertyDialog().GetText(41205);
    // The empty check matters because contains() is true for an empty string, which would send
    // every file name to the converted image in the temp folder.
    const QString path = !marker.isEmpty() && d.FileName.contains(marker)
                             ? QDir(TempFolder()).filePath(QStringLiteral("ImageConvert.pdf"))
                             : d.FileName;
    // Only a readable document is embedded; the caller tells the user.
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(path);
    bool ok = false;
    if (doc)
        d.PDFData = doc->SaveToBytes(&ok);
    // The object stays in the job with embedding switched off, so it goes on as a link to
    // FileName.
    if (!ok) {
        d.PDFData.clear();
        d.EmbedPDFData = 0;
        return false;
    }
    return true;
}

void TPDFTools::GetPDFData(TPDFData &data) const
{
    if (CurrentPDFObject)
        data = CurrentPDFObject->PDFData;
}

void TPDFTools::ApplyPDFPageSize()
{
    if (!CurrentPDFObject)
        return;
    TBMObject &o = *CurrentPDFObject;
    TPDFData &d = o.PDFData;
    PdfPageCache &cache = PdfPageCache::Instance();
    double w = 0, h = 0;
    // Embedded objects are measured from their bytes, so the original file need not exist any
    // more.
    const bool read = d.EmbedPDFData ? cache.PageSizeMm(d.PDFData, d.PageNo, &w, &h)
                                     : cache.PageSizeMm(d.FileName, d.PageNo, &w, &h);
    // The cache refuses pages that do not exist or have a side of 0.
    if (!read)
        return;
    // Rotation counts quarter turns from 1 to 4. The values 2 and 4 lay the page on its side, so
    // width and height change places before any fitting.
    if (d.Rotation == 2 || d.Rotation == 4)
        std::swap(w, h);
    // Here the content takes the frame as it is, and the page's proportions play no part.
    if (d.ScaleToFrameSize) {
        d.ContentLeft = o.XL;
        d.ContentTop = o.YL;
        d.ContentWidth = o.Width;
        d.ContentHeight = o.Height;
    } else if (d.UsePDFPageSize) {
        // The frame grows or shrinks to the page from its top-left corner: 210 mm adds 21000 units
        // to XL. Width is then taken from the rounded edges so that it agrees with XR - XL.
        o.XR = std::int32_t(std::nearbyint(o.XL + w * 100));
        o.YR = std::int32_t(std::nearbyint(o.YL + h * 100));
        o.Width = o.XR - o.XL;
        o.Height = o.YR - o.YL;
        o.UpdateAnchorPoint();
        d.ContentLeft = o.XL;
        d.ContentTop = o.YL;
        d.ContentWidth = o.Width;
        d.ContentHeight = o.Height;
    } else {
        // The smaller ratio makes the whole page fit. A 210 x 297 mm page in a 10000 x 10000 frame
        // gives min(0.476, 0.337), so the content is about 7071 x 10000.
        const double s = std::min(o.Width / (w * 100), o.Height / (h * 100));
        d.ContentWidth = s * w * 100;
        d.ContentHeight = s * h * 100;
        // Half of the spare room goes to each side, here about 1465 units left and right. The
        // conversion to double keeps half units.
        d.ContentLeft = o.XL + (double(o.XR) - o.XL - d.ContentWidth) / 2;
        d.ContentTop = o.YL + (double(o.YR) - o.YL - d.ContentHeight) / 2;
    }
}

// SnapModelX and SnapModelY need no reset, as SnapDragFrame reads them only under a lock and sets
// them together with it.
void TPDFTools::ResetSnap()
{
    SnapLockedX = false;
    SnapLockedY = false;
    SnapPixelX = 0;
    SnapPixelY = 0;
}

// Puts a copy next to the object, shifted by its own size plus the snap gap. The directions are
// factors: 1 is right or down, -1 left or up, 0 no shift on that axis.
void TPDFTools::CopyPDFObjectBeside(int dirX, int dirY, TBMObject &object)
{
    TBMJob &job = Job();
    const TPDFData &d = object.PDFData;
    const QString fileName = FilePart(d.FileName);
    std::int32_t number = 0;
    // A position name that parses as a number picks its exact list entry; otherwise the bare file
    // name decides.
    int index = ParseHashNumber(d.PositionName, number) ? job.IndexOfPDFName(d.PositionName)
                                                        : job.IndexOfPDFFileName(fileName);
    if (index < 0)
        return;
    // A complete entry takes no further copy, so another open entry of the same file is used. If
    // there is none, nothing is copied.
    if (job.PDFEntryComplete(index)) {
        index = job.IndexOfOpenPDFFile(fileName);
        if (index < 0)
            return;
    }
    const QString positionName = job.PDFPartList[size_t(index)].PositionName;

    auto copy = std::make_unique<TBMObject>();
    TBMJob::CopyObject(object, *copy);
    const std::int32_t gap = SnapEnabled ? SnapGap : 0;
    // With a width of 5000 and a gap of 300, dirX 1 shifts by 5300 and dirX -1 by -5300.
    const std::int32_t dx = (object.Width + gap) * dirX;
    const std::int32_t dy = (object.Height + gap) * dirY;
    // Frame, U edges, anchor and content position all hold absolute coordinates and must move
    // together, or the page would be drawn away from its frame.
    copy->XL += dx;
    copy->XR += dx;
    copy->YL += dy;
    copy->YR += dy;
    copy->UXL += dx;
    copy->UXR += dx;
    copy->UYL += dy;
    copy->UYR += dy;
    copy->AnchorX += dx;
    copy->AnchorY += dy;
    copy->PDFData.ContentLeft += dx;
    copy->PDFData.ContentTop += dy;
    copy->PDFData.ShowPositionNo = 0;
    copy->PDFData.PositionName = positionName;
    // The path is saved first because the move below leaves copy null, and the count still needs
    // it.
    const QString path = copy->PDFData.FileName;
    job.AddObject(std::move(copy));
    job.IncPDFPlacedCount(path, positionName);
}

// Steps through 1, 2, 3, 4 and back to 1; an unset 0 becomes 1. The step argument has no effect.
void TPDFTools::RotatePDFObject(int /*step*/, TBMObject &object)
{
    int r = object.PDFData.Rotation + 1;
    if (r > 4)
        r = 1;
    object.PDFData.Rotation = std::uint8_t(r);
}

void TPDFTools::CycleCaptionPosition(TBMObject &object)
{
    // Counted in 64 bits so that adding 1 to the largest 32-bit value cannot overflow; whatever
    // exceeds 4 wraps to 1.
    std::int64_t side = std::int64_t(object.PDFData.PositionNoSide) + 1;
    if (side > 4)
        side = 1;
    object.PDFData.PositionNoSide = std::int32_t(side);
}

// Corrects the position of a dragged frame: x and y enter as its wanted centre in pixels and leave
// snapped to neighbours and held inside the plate. The result tells whether the wanted position
// touched a PDF object of this page, gap included. The previous centre shows from which side the
// frame came.
bool TPDFTools::SnapDragFrame(std::int32_t &x, std::int32_t &y, std::int32_t previousX,
                              std::int32_t previousY, std::int32_t pixelWidth,
                              std::int32_t pixelHeight, std::int32_t modelWidth,
                              std::int32_t modelHeight, int jobPage, const TScreenFactors &f)
{
    TBMJob &job = Job();
    const std::int32_t halfPW = pixelWidth / 2, halfPH = pixelHeight / 2;
    const std::int32_t halfMW = modelWidth / 2, halfMH = modelHeight / 2;
    DragFrameLeft = f.PixelsToModel(x - halfPW - f.OriginX);
    DragFrameTop = f.PixelsToModel(y - halfPH - f.OriginY);
    const QRect frame(x - halfPW, y - halfPH, pixelWidth, pixelHeight);
    bool overlaps = false;
    for (int i = 0; i < job.Count(); ++i) {
        const TBMObject &o = job[i];
        if (!IsPdfObject(o) || o.PDFData.JobPage != jobPage)
            continue;
        const std::int32_t left = f.ModelToPixels(o.XL - SnapGap) + f.OriginX;
        const std::int32_t top = f.ModelToPixels(o.YL - SnapGap) + f.OriginY;
        const std::int32_t right = f.ModelToPixels(o.XR + SnapGap) + f.OriginX;
        const std::int32_t bottom = f.ModelToPixels(o.YR + SnapGap) + f.OriginY;
        // QRect counts its bottom-right corner as inside, hence the -1: left 100 and right 200
        // give a width of 100.
        const QRect r(QPoint(left, top), QPoint(right - 1, bottom - 1));
        if (!frame.intersects(r)) {
            ResetSnap();
            continue;
        }
        overlaps = true;
        if (!SnapLockedX) {
            bool snapped = true;
            // The frame came from the right if its previous centre lay at least half a width
            // beyond the edge. With right 200, half width 50 and previousX 260, a move to 240 is
            // put back to 250.
            if (right + halfPW <= previousX) {
                x = right + halfPW;
                // Computed from the object's model edge rather than from pixels, so the distance
                // is exactly SnapGap at any zoom.
                DragFrameLeft = o.XR + SnapGap;
            } else if (left - halfPW >= previousX) {
                x = left - halfPW;
                DragFrameLeft = o.XL - SnapGap - modelWidth;
            } else {
                snapped = false;
            }
            if (snapped) {
                SnapLockedX = true;
                SnapPixelX = x;
                SnapModelX = DragFrameLeft;
            }
        }
        // The vertical axis locks separately, so a frame held at a side edge can still slide along
        // it.
        if (!SnapLockedY) {
            bool snapped = true;
            if (bottom + halfPH <= previousY) {
                y = bottom + halfPH;
                DragFrameTop = o.YR + SnapGap;
            } else if (top - halfPH >= previousY) {
                y = top - halfPH;
                DragFrameTop = o.YL - SnapGap - modelHeight;
            } else {
                snapped = false;
            }
            if (snapped) {
                SnapLockedY = true;
                SnapPixelY = y;
                SnapModelY = DragFrameTop;
            }
        }
    }
    // A locked axis takes the stored position in both units, replacing the mouse position
    // converted at the top.
    if (SnapLockedX) {
        x = SnapPixelX;
        DragFrameLeft = SnapModelX;
    }
    if (SnapLockedY) {
        y = SnapPixelY;
        DragFrameTop = SnapModelY;
    }
    const TBMObject &plate = job.Plate();
    // After a limit has changed the model position, the pixel centre is derived from it again so
    // that both describe the same place.
    auto centreX = [&] { x = f.ModelToPixels(DragFrameLeft + halfMW) + f.OriginX; };
    auto centreY = [&] { y = f.ModelToPixels(DragFrameTop + halfMH) + f.OriginY; };
    if (DragFrameLeft < plate.UXL) {
        DragFrameLeft = plate.UXL;
        centreX();
    }
    // UXR is a margin measured from the plate's right edge: width 60000, margin 500 and frame
    // 10000 allow a left edge up to 49500. As this test follows the left one, it decides when the
    // frame is wider than the usable area.
    if (DragFrameLeft > plate.Width - plate.UXR - modelWidth) {
        DragFrameLeft = plate.Width - plate.UXR - modelWidth;
        centreX();
    }
    if (DragFrameTop < plate.UYL) {
        DragFrameTop = plate.UYL;
        centreY();
    }
    if (DragFrameTop > plate.Height - plate.UYR - modelHeight) {
        DragFrameTop = plate.Height - plate.UYR - modelHeight;
        centreY();
    }
    return overlaps;
}

void TPDFTools::ClearOutPages()
{
    while (!OutPages.empty())
        OutPages.pop_back();
    EmbeddedPageCounter = 1;
}

// Adds the current object to OutPages. An entry is added even when writing the embedded bytes
// fails, so the caller has to look at the result.
bool TPDFTools::AddOutPage(std::int32_t sheetWidth, std::int32_t sheetHeight)
{
    (void)sheetWidth;
    if (!CurrentPDFObject)
        return false;
    const TBMObject &o = *CurrentPDFObject;
    const TPDFData &d = o.PDFData;
    auto page = std::make_unique<TOutPageData>();
    page->Left = d.ContentLeft / 100.0;
    if (d.ScaleToFrameSize) {
        page->Bottom = (sheetHeight - d.ContentTop - o.Height) / 100.0;
        page->Width = o.Width / 100.0;
        page->Height = o.Height / 100.0;
    } else {
        // The y axis is flipped: sheet height 29700, top 1000 and content height 5000 give a
        // bottom of 237 mm.
        page->Bottom = (sheetHeight - d.ContentTop - d.ContentHeight) / 100.0;
        page->Width = d.ContentWidth / 100.0;
        page->Height = d.ContentHeight / 100.0;
    }
    page->Rotation = d.Rotation;
    page->PageNo = d.PageNo;
    bool ok = true;
    if (d.EmbedPDFData) {
        // Named by content: two documents of one file name never share a file.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(d.PDFData, QCryptographicHash::Sha256).toHex());
        page->FileName = QDir(TempFolder()).filePath(hash + QStringLiteral(".pdf"));
        // The name is the hash of the bytes, so an existing file counts as the same document and
        // is not written again. Empty data fails.
        if (!QFileInfo::exists(page->FileName))
            ok = !d.PDFData.isEmpty() && WriteFileAtomically(page->FileName, d.PDFData);
        ++EmbeddedPageCounter;
    } else {
        page->FileName = d.FileName;
    }
    SheetHasPDFPages = true;
    OutPages.push_back(std::move(page));
    return ok;
}

void TPDFTools::DeletePageObjects(int jobPage, bool renumber)
{
    TBMJob &job = Job();
    // Runs backwards because deleting shifts the later objects down by one, and stops before index
    // 0.
    for (int i = job.Count() - 1; i >= 1; --i) {
        const TBMObject &o = job[i];
        if (IsPdfObject(o) && o.PDFData.JobPage == jobPage) {
            // The count is lowered before the deletion, since o refers to the object about to go.
            job.DecPDFPlacedCount(o.PDFData.FileName, o.PDFData.PositionName);
            job.DeleteObject(i);
        }
    }
    if (!renumber)
        return;
    // Closes the gap left by the page: after page 2 is deleted, objects of page 3 move to page 2.
    for (int i = 0; i < job.Count(); ++i) {
        TBMObject &o = job[i];
        if (IsPdfObject(o) && o.PDFData.JobPage > jobPage)
            o.PDFData.JobPage = std::int16_t(o.PDFData.JobPage - 1);
    }
}

int TPDFTools::GetPDFPageCount(const QString &fileName)
{
    return PdfPageCache::Instance().PageCount(fileName);
}

bool TPDFTools::GetPDFPageSize(const QString &fileName, double &width, double &height, int page)
{
    double w = 0, h = 0;
    // On failure the caller's width and height stay as they were.
    if (!PdfPageCache::Instance().PageSizeMm(fileName, page, &w, &h))
        return false;
    width = w;
    height = h;
    return true;
}

// Drops the whole page cache, not just one document, so the next query reads its file again.
void TPDFTools::ReleaseSelectedDocument() { PdfPageCache::Instance().Clear(); }

bool TPDFTools::IsFileUsedInJob(const QString &fileName) const
{
    const TBMJob &job = Job();
    // Compares the path text exactly and looks at objects of any kind.
    for (int i = 0; i < job.Count(); ++i)
        if (job[i].PDFData.FileName == fileName)
            return true;
    return false;
}

// Writes page 1 of source, cut down to a rectangle, to target. The rectangle is given on the page
// as shown, from its top-left corner, with 600 units to the inch.
bool TPDFTools::CropPDFPage(std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom, const QString &source, const QString &target,
                            QString *error)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(source, error);
    if (!doc)
        return false;
    double w = 0, h = 0;
    PdfRect shown;
    if (!doc->PageSize(1, &w, &h) || !doc->PageBox(1, PdfBox::Crop, &shown)) {
        if (error)
            *error = doc->LastError();
        return false;
    }
    PdfRect media;
    doc->PageBox(1, PdfBox::Media, &media);
    // The visible area is the crop box limited to the media box; the mapping below starts from its
    // edges.
    shown = PdfRect{std::max(shown.left, media.left), std::max(shown.bottom, media.bottom),
                    std::min(shown.right, media.right), std::min(shown.top, media.top)};
    // The rectangle in points on the page as shown, clipped to it.
    const double k = 72.0 / 600.0;
    // At 0.12 points a unit, left 600 becomes 72 points.
    const double x0 = std::max(0.0, left * k), y0 = std::max(0.0, top * k);
    const double x1 = std::min(w, right * k), y1 = std::min(h, bottom * k);
    // An empty or reversed rectangle, or one wholly off the page, has no area left after clipping
    // and is refused.
    if (!(x1 > x0 && y1 > y0)) {
        if (error)
            *error = PdfMessage(PdfText::BadArea, source, 1);
        return false;
    }
    // Back into the page's own space: the shown page is turned clockwise by /Rotate.
    auto toPage = [&](double X, double Y, double *ux, double *uy) {
        // X runs right and Y down on the shown page. At 90 degrees its top-left corner is the
        // page's own bottom-left, so Y moves along the page's x axis and X up its y axis.
        switch (doc->PageRotation(1)) {
        case 90: *ux = shown.left + Y; *uy = shown.bottom + X; break;
        case 180: *ux = shown.right - X; *uy = shown.bottom + Y; break;
        case 270: *ux = shown.right - Y; *uy = shown.top - X; break;
        default: *ux = shown.left + X; *uy = shown.top - Y; break;
        }
    };
    double ax = 0, ay = 0, bx = 0, by = 0;
    toPage(x0, y0, &ax, &ay);
    toPage(x1, y1, &bx, &by);
    // The mapped corners can change order, so they are sorted: unturned with a top of 842, Y 72
    // and 144 become 770 and 698, and 698 is the bottom.
    const PdfRect box{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    std::unique_ptr<PdfDocument> out = doc->ExtractPage(1);
    bool ok = out && out->SetPageBox(1, PdfBox::Media, box) && out->SetPageBox(1, PdfBox::Crop, box);
    // The remaining boxes still describe the uncropped page, so they are removed.
    if (ok)
        for (PdfBox b : {PdfBox::Bleed, PdfBox::Trim, PdfBox::Art})
            ok = ok && out->RemovePageBox(1, b);
    if (!ok || !out->Save(target)) {
        if (error)
            *error = out ? out->LastError() : doc->LastError();
        return false;
    }
    return true;
}

// Turns page 1 and saves over the same file.
bool TPDFTools::RotatePDFFile(const QString &file, int angle, QString *error)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(file, error);
    if (!doc)
        return false;
    if (!doc->RotatePage(1, angle) || !doc->Save(file)) {
        if (error)
            *error = doc->LastError();
        return false;
    }
    return true;
}

// Draws page 1 of source over page 1 of target and saves target in place. x and y are points from
// the top-left corner of target's media box to that of the drawn page.
bool TPDFTools::OverlayPDFPages(const QString &target, const QString &source, double x, double y,
                                QString *error)
{
    // A missing file returns false without a message in *error.
    if (!QFileInfo::exists(target) || !QFileInfo::exists(source))
        return false;
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(target, error);
    if (!doc)
        return false;
    std::unique_ptr<PdfDocument> src = PdfDocument::Open(source, error);
    if (!src)
        return false;
    PdfRect media;
    double sw = 0, sh = 0;
    const int capture = doc->CapturePageOf(*src, 1);
    // The steps build on each other and stop at the first failure. PDF y runs upwards, so the
    // lower edge is passed: top 842, y 100 and height 200 give 542.
    bool ok = capture > 0 && doc->PageBox(1, PdfBox::Media, &media)
              && doc->CaptureSize(capture, &sw, &sh)
              && doc->DrawCapturedPage(capture, 1, media.left + x, media.top - y - sh, sw, sh)
              // The source's layers (the cut sheet's "CutContour") came along
              // inside the captured page; the target's catalog must list them.
              && doc->RegisterLayers();
    // Target is saved only when all steps have worked, so a failed overlay does not reach the
    // file.
    if (ok) {
        doc->CompressContent();
        ok = doc->Save(target);
    }
    if (!ok && error)
        *error = doc->LastError();
    return ok;
}

bool TPDFTools::AddProducedFile(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return false;
    ProducedFiles.append(file);
    return true;
}

void UpdateLinkedPDFData(const TPDFListEntry &oldEntry, const TPDFListEntry &newEntry)
{
    TBMJob &job = RequireCurrentJob();
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job[i];
        // Position name and path must both match, so objects that use the same file under another
        // list entry keep their link.
        if (IsPdfObject(o) && o.PDFData.PositionName == oldEntry.PositionName
            && o.PDFData.FileName == oldEntry.FilePath)
            o.PDFData.FileName = newEntry.FilePath;
    }
}

} // namespace lx
