#pragma once
// The service behind PDF objects (drawing objects that show a page of a PDF
// document) and PDF output: creating and fitting PDF objects, snapping a
// dragged PDF frame, the list of placed pages of a sheet being output, page
// counts and sizes, cropping a page, and the file steps of the output flow.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/pdf_data.h"
#include "platform/file_name_list.h"

namespace lx {

class TBMJob;
class TBMObject;
class TScreenFactors;
struct TPDFListEntry;

// One placed PDF page of the sheet being output.
struct TOutPageData {
    QString FileName;      // for an embedded document: the file written from it
    QString CaptureName;   // page form that already draws this page on the sheet
    QString PrintPageFile; // prepared print page file that identical pages share
    std::int32_t PageNo = 1;
    std::int32_t FileListIndex = 0;
    double Left = 0;       // mm
    double Bottom = 0;     // mm, up from the sheet's bottom edge
    double Width = 0;      // mm
    double Height = 0;     // mm
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    double CutLength = 0;
    double PrintCutLength = 0;
    std::uint8_t Rotation = 0;
    bool InCutList = false;
};

// Top-left corner (model units) of the PDF frame being dragged over the
// drawing surface; SnapDragFrame writes them, the drop handler reads them.
extern std::int32_t DragFrameLeft;
extern std::int32_t DragFrameTop;

class TPDFTools {
public:
    TPDFTools();
    ~TPDFTools();
    TPDFTools(const TPDFTools &) = delete;
    TPDFTools &operator=(const TPDFTools &) = delete;

    TPDFData CurrentPDFData;                 // kept for the next new object
    TBMObject *CurrentPDFObject = nullptr;   // not owned; callers set it
    std::vector<std::unique_ptr<TOutPageData>> OutPages;
    std::uint16_t EmbeddedPageCounter = 1;
    bool PDFFilePreview = true;              // the painter renders page previews
    QString PdfPreviewFilterName;            // the position whose page alone is previewed; empty: all
    bool SheetHasPDFPages = false;
    TFileNameList CheckFiles;
    TFileNameList ProducedFiles;
    QString MergedFileName;
    bool SnapEnabled = false;
    bool SnapLockedX = false;
    bool SnapLockedY = false;
    bool SideBinding = true;
    bool ShowPositionNo = false;
    bool ScaleToPage = false;
    std::array<std::int32_t, 4> NextPlacement{};
    std::int32_t SnapPixelX = 0;
    std::int32_t SnapPixelY = 0;
    std::int32_t SnapModelX = 0;
    std::int32_t SnapModelY = 0;
    std::int32_t SnapGap = 200;              // model units

    // The work folder (option TEMP of section DIR); tests set their own.
    QString TempFolder() const;
    void SetTempFolder(const QString &folder) { m_tempFolder = folder; }

    void GetCurrentPDFData(TPDFData &data) const { data = CurrentPDFData; }
    void ResetPDFData();
    // Creates a PDF object from the default object, makes it current and
    // appends it to the current job.
    TBMObject *NewPDFObject(const QString &name);
    void SetPDFObjectRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    // Stores the record in the current object; embeds the document when
    // asked. False when the document to embed cannot be read: the object
    // keeps EmbedPDFData false then.
    bool AssignPDFData(TPDFData data);
    void GetPDFData(TPDFData &data) const;
    // Sets the content rectangle (and, with UsePDFPageSize, the frame) of
    // the current object from its page size; nothing changes when the
    // document or the page cannot be read.
    void ApplyPDFPageSize();
    void ResetSnap();
    void CopyPDFObjectBeside(int dirX, int dirY, TBMObject &object);
    void RotatePDFObject(int step, TBMObject &object);
    void CycleCaptionPosition(TBMObject &object);
    // The frame centre (x, y) in pixels moves to snap positions; true when
    // the frame overlaps another PDF object of the page. origin is the
    // drawing surface's pixel origin.
    bool SnapDragFrame(std::int32_t &x, std::int32_t &y, std::int32_t previousX,
                       std::int32_t previousY, std::int32_t pixelWidth, std::int32_t pixelHeight,
                       std::int32_t modelWidth, std::int32_t modelHeight, int jobPage,
                       const TScreenFactors &factors);
    void ClearOutPages();
    // Records the current object as a placed page of the sheet being output.
    // False when an embedded document cannot be written to the work folder.
    bool AddOutPage(std::int32_t sheetWidth, std::int32_t sheetHeight);
    std::uint16_t GetOutPageCount() const { return std::uint16_t(OutPages.size()); }
    void DeletePageObjects(int jobPage, bool renumber);
    int GetPDFPageCount(const QString &fileName);
    // Page size in mm; width and height stay as they were on failure.
    bool GetPDFPageSize(const QString &fileName, double &width, double &height, int page);
    // Forgets the documents held open for page sizes.
    void ReleaseSelectedDocument();
    bool IsFileUsedInJob(const QString &fileName) const;
    // Page 1 of the source cut to the rectangle (1/600 inch on the page as
    // shown, from its top-left corner) as a new one-page document. Writes
    // nothing and returns false (message in *error) for an unreadable
    // source or a rectangle that is not on the page.
    bool CropPDFPage(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                     const QString &source, const QString &target, QString *error = nullptr);

    // ---- file steps of the output flow ----
    // Turns page 1 of the file by angle (90, 180, 270) in place.
    bool RotatePDFFile(const QString &file, int angle, QString *error = nullptr);
    // Draws page 1 of source at its own size onto page 1 of target, x and y
    // in points from the top-left corner; nothing when a file is missing.
    bool OverlayPDFPages(const QString &target, const QString &source, double x, double y,
                         QString *error = nullptr);
    // Only a file that exists is listed (and later checked, merged or opened).
    bool AddProducedFile(const QString &file);

private:
    TBMJob &Job() const;
    QString m_tempFolder;
};

// Repoints the PDF objects placed from a part-list entry whose file was replaced.
void UpdateLinkedPDFData(const TPDFListEntry &oldEntry, const TPDFListEntry &newEntry);

} // namespace lx
