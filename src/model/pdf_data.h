#pragma once
// PDF settings of a drawing object; meaningful for PDF objects only. A plain
// value, copied whole.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace lx {

struct TPDFData {
    QString FileName;                  // short string: path of the PDF file shown
    QString PositionName;              // short string: "N" or "N#k" of the part list, empty for none
    std::uint8_t UsePDFPageSize = 0;   // the frame takes the size of the page
    std::uint8_t ScaleToFrameSize = 0; // the page is stretched to the frame
    std::uint8_t ShowPositionNo = 0;   // the position name is written beside the frame
    std::uint8_t EmbedPDFData = 0;     // the document's bytes are held in PDFData
    std::int32_t PositionNoSide = 0;   // frame side 1..4 of the position name
    double ContentLeft = 0;            // 6-byte reals: the page content as placed
    double ContentTop = 0;
    double ContentWidth = 0;
    double ContentHeight = 0;
    std::int16_t FileNameSource = 0;   // 1: FileName; 2: the text-list column FileNameColumn
    std::int16_t PageNo = 0;           // page of the document shown, from 1
    std::int16_t FileNameColumn = 0;   // text-list column of the file names
    std::int16_t JobPage = 0;          // page of the job; 0: every page
    QByteArray PDFData;                // the embedded document
    std::uint8_t Rotation = 0;         // 1 = 0°, 2 = 90°, 3 = 180°, 4 = 270°
    QString PDFText;                   // short string; never stored in the job file
    std::uint8_t Locked = 0;           // placeholder locked against frame selection

    // The values of a new PDF object: both names emptied, page-size and
    // embed flags off, content rectangle 0, 0, 1000, 1000, file-name
    // source, page, column and rotation 1.
    void Reset()
    {
        FileName.clear();
        PositionName.clear();
        UsePDFPageSize = 0;
        EmbedPDFData = 0;
        ContentLeft = 0;
        ContentTop = 0;
        ContentWidth = 1000.0;
        ContentHeight = 1000.0;
        FileNameSource = 1;
        PageNo = 1;
        FileNameColumn = 1;
        Rotation = 1;
    }

    bool operator==(const TPDFData &) const = default;
};

} // namespace lx
