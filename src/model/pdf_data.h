#pragma once
// PDF settings of a drawing object. A plain value, copied whole.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace lx {

struct TPDFData {
    QString PDFFileName;          // short string: path of the PDF file
    QString PartPosition;         // short string: "N" or "N#k" of the part list, empty for none
    std::uint8_t PDFFlag1 = 0;
    std::uint8_t PDFFlag2 = 0;
    std::uint8_t PDFFlag3 = 0;
    std::uint8_t Embedded = 0;    // the PDF file's bytes are held in EmbeddedBytes
    std::int32_t CaptionSide = 0; // side 1..4 of the name caption
    double PDFValue1 = 0;         // 6-byte reals
    double PDFValue2 = 0;
    double PDFScale1 = 0;
    double PDFScale2 = 0;
    std::int16_t PageMode = 0;    // 2: the object's name is the page number
    std::int16_t PDFWord2 = 0;
    std::int16_t PageNumber = 0;
    std::int16_t PDFWord4 = 0;
    QByteArray EmbeddedBytes;
    std::uint8_t PDFRotation = 0; // rotation step 1..4
    QString PDFText;              // short string; never stored in the job file
    std::uint8_t LockedPlaceholder = 0;

    // The values of a new PDF object: both strings emptied, scales 1000,
    // page mode, word 2, page number and rotation 1.
    void Reset()
    {
        PDFFileName.clear();
        PartPosition.clear();
        PDFFlag1 = 0;
        Embedded = 0;
        PDFValue1 = 0;
        PDFValue2 = 0;
        PDFScale1 = 1000.0;
        PDFScale2 = 1000.0;
        PageMode = 1;
        PDFWord2 = 1;
        PageNumber = 1;
        PDFRotation = 1;
    }

    bool operator==(const TPDFData &) const = default;
};

} // namespace lx
