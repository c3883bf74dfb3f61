#pragma once
// The job statistics of the usage calculation: tool paths of the objects by
// engraving mode, travel between objects, Z movements, characters per font
// size, the area of placed PDF pages and the CutContour lengths of
// print-and-cut files. Filled while the job is output to PDF with
// UsageCalcActive set; the report and the ";"-separated file show the sums.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace lx {

class TBMJob;
class TBMObject;
class TMaterialParameter;

// Material use of a job on plates or a roll; counts, lengths in model units.
struct TMaterialUsage {
    std::int32_t FullPlates = 0;  // plates (or roll lengths) filled completely
    std::int32_t RestPages = 0;   // sheet pages left after them
    std::int32_t RestRows = 0;    // rows of sheet pages for the rest, rounded up
    std::int32_t RestLength = 0;
    std::int32_t CopiesAcross = 0;
    std::int32_t CopiesDown = 0;
    std::int32_t CopiesPerPage = 0;
    std::int32_t PagesAcross = 0;
    std::int32_t PagesAlong = 0;
    std::int32_t PagesPerPlate = 0;
    std::int32_t TotalLength = 0;
    double PageUsage = 0;     // copies' area / sheet page area
    double MaterialUsage = 0; // used / supplied material
};

// Machine time, quantity and cost of one resource.
struct TResourceEVResult {
    double Cost = 0;
    double Quantity = 0; // the consumption the rate applies to
    double Rate = 0;     // "ResKosten"
    std::int32_t CostUnit = 0; // "KEinheit", 1 to 9
    std::int32_t SecondsXY = 0;
    std::int32_t SecondsX = 0;
    std::int32_t SecondsZ = 0;
    std::int32_t SecondsTotal = 0;
    QString TimeText;  // XY or X time, "hh:mm:ss"
    QString TimeZText;
    QString TimeTotalText;
    QString QuantityText;
    QString CostUnitText;
};

// "hh:mm:ss" of a number of seconds (hours may need more digits).
QString SecondsText(std::int32_t seconds);

// The accumulator of one engraving mode; lengths in model units.
class TCalcVectorType {
public:
    std::uint8_t LastPenFlag = 0;
    double PosX = 0;
    double PosY = 0;
    double TravelLength = 0; // moves without drawing
    double ObjectLength = 0; // drawn paths
    double ZLength = 0;      // Z lifts
    std::int32_t ObjectCount = 0;
    std::int32_t ZCount = 0; // plunges
    QStringList TextSizes;   // "size#count", size in model units

    void Reset();
};

class TCalcTools {
public:
    TBMJob *Job = nullptr;         // not owned; set by the caller
    std::int32_t FirstIndex = 0;   // inclusive range of objects measured
    std::int32_t LastIndex = -1;
    TCalcVectorType Standard;      // engraving mode 1
    TCalcVectorType CutOuts;       // mode 3
    TCalcVectorType Frames;        // mode 2
    double CutFileContourLength = 0;
    double PrintFileContourLength = 0;
    double SurfaceArea = 0;        // mm²
    double PdfArea = 0;            // mm × mm of drawn PDF objects
    double PlateWidth = 0;
    double PlateHeight = 0;
    std::int32_t PdfCount = 0;
    // How numbers are shown in the report and the file.
    QString NumberFormat = QStringLiteral("0.00");
    // The material and its usable resources; not owned, set by the owner.
    TMaterialParameter *Material = nullptr;
    TMaterialUsage Usage; // of the last usage calculation

    // Material use of the current job's sheet pages on plates or a roll of
    // the current material; kept in Usage too. False with a message naming
    // the material (nothing computed) when a size or the pages per plate are 0.
    bool CalcPlateUsage(TMaterialUsage &usage, QString *error = nullptr);
    bool CalcRollUsage(TMaterialUsage &usage, QString *error = nullptr);
    // Time, quantity and cost of a usable resource of the current material
    // from the path sums and Usage. An empty id gives a cleared result. A
    // missing or non-numeric parameter the type needs, or a zero speed or
    // step, gives false with a message naming resource and parameter.
    bool CalcResourceCost(const QString &resourceId, TResourceEVResult &result, QString *error = nullptr) const;
    // The production data of Job as "key#value" lines.
    void GetProductionData(QStringList &lines) const;

    void ResetStatistics();
    static double Distance(double x1, double y1, double x2, double y2);
    // Length of a cubic Bezier curve, as 500 straight pieces.
    static double BezierLength(double x0, double y0, double x1, double y1, double x2, double y2,
                               double x3, double y3);
    // Adds the paths of the objects FirstIndex..LastIndex of one engraving mode.
    void MeasureModePaths(std::uint8_t mode, TCalcVectorType &sums);
    // Modes 1, 3 and 2; sorts the text-size lists; keeps the plate's size.
    void MeasureJobPaths();
    void AddPdfObject(bool countIt, double width, double height);
    // The lengths of one print-and-cut output page (model units).
    void AddContourLengths(double printFileLength, double cutFileLength);

    // Tab-separated lines for the calculation window.
    void BuildStatisticsReport(QStringList &lines) const;
    // ";"-separated lines, written to file (replacing it); false with a
    // message naming the file when it cannot be written.
    QStringList StatisticsCsvLines() const;
    bool BuildStatisticsCsv(const QString &fileName, QString *error = nullptr) const;

    // Whether the sheet output leaves the object out of the statistics.
    static bool LeftOutOfSheet(const TBMObject &object);
    // Passes of an object: 1 in mode 1, else its total over its depth per
    // pass rounded up; a depth per pass of 0 counts one pass.
    static std::int32_t PassCount(const TBMObject &object);
};

// Points the usage measurements of the sheet composer, the PDF painter and
// the print-and-cut writer at tools (nullptr: nowhere).
void InstallCalcToolsHooks(TCalcTools *tools);

} // namespace lx
