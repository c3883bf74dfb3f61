#pragma once
// A production article: one product made from a job, with its card layout
// (cards laid out on a sheet, the "matrix", cut from the material), its
// holes, up to 100 work steps, notes, files and linked articles. Kept as a
// ".pa" file in the article folder and exchanged with the job. Lengths are
// millimetres.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

#include "model/bm_object.h"

namespace lx {

class TBMJob;
class TLudexFADataBase;

struct TSingleWorkStep {
    std::uint8_t Kind = 0; // 1 material step, 2 resource step
    QString ResourceId;
    QString MaterialCode;
    double QuantityPerStep = 0; // material step: sheets after the consumption calculation
    double NeededArea = 0;      // m²
    double ConsumedArea = 0;    // m²
    double UsageRatio = 0;
    QStringList Comments;
};

struct TFAHole {
    double X = 0;
    double Y = 0;
    double Height = 0;
    double Width = 0;
    std::uint8_t Type = 0;
};

// Texts read from a production-order PDF.
struct TLudexFAData {
    QString RegisterDate;
    QString RegisterTime;
    QString UserName;
    QString ProductionDate;
    QString ProductionStartDate;
    QString ProductionFinishDate;
};

class TLudexFAProject {
public:
    static constexpr int MaxWorkSteps = 100;
    static constexpr int MaxHoles = 100;

    TLudexFAProject();

    QString Number;
    QString Version;
    QString Resource;
    QString Material;
    QString InfoText;
    QString UnitText;
    QString AreaUnitText;
    QString Colour;
    QString MaterialDescription;
    QString JobFile;
    QStringList Notes;
    QStringList Files;
    QStringList LinkedArticles;
    std::array<TSingleWorkStep, MaxWorkSteps> WorkSteps{};
    int WorkStepCount = 0;
    double CardWidth = 10;
    double CardLength = 10;
    double MatrixWidth = 100;
    double MatrixLength = 100;
    double MatrixUsageRatio = 1;
    double MaterialWidth = 1000;
    double MaterialLength = 1000;
    double MarginLeft = 1;
    double MarginRight = 1;
    double MarginTop = 1;
    double MarginBottom = 1;
    double ColumnGap = 1;
    double RowGap = 1;
    double Thickness = 1;
    double CornerRadius = 1;
    std::array<TFAHole, MaxHoles> StandardHoles{};
    std::array<TFAHole, MaxHoles> ExtraHoles{};
    bool UseHoles = false;
    int StandardHoleCount = 0;
    int ExtraHoleCount = 0;
    std::uint8_t HoleMode = 1; // 1..12, 0 no standard holes
    std::uint8_t HoleType = 0; // 0 round, 1 slot, 2 slit
    double HoleDistance = 5;
    double HoleDistanceX = 5;
    double HoleDistanceY = 5;
    double HoleHeight = 3;
    double HoleWidth = 3;
    std::uint8_t Shape = 0; // 0 rectangular, 1 round, 2 none, 3 rounded corners
    double OrderedQuantity = 1;
    TLudexFAData PdfData;
    std::uint8_t ArticleType = 0;

    void Reset();
    QString DisplayName() const;
    // False with a message when the display name cannot be a file name or
    // the file cannot be written; nothing is written then.
    bool SaveToFile(QString *error = nullptr) const;
    QString FileName() const;
    // True without change when the file does not exist. False with a
    // message naming the file and key when a number does not read, or
    // naming the file when it is no regular file (a pipe, a device), is
    // larger than MaxArticleFileBytes or does not fit into memory; the
    // article is unchanged then.
    bool LoadFromFile(const QString &baseName, QString *error = nullptr);
    bool LoadFromPath(const QString &path, QString *error = nullptr);
    bool SaveToPath(const QString &path, QString *error = nullptr) const;

    void InitFromArticleNumber(const QString &text, double quantity);
    void TakeFromJob(const TBMJob &job);
    void TakeLayoutFromJob(const TBMJob &job) { TakeFromJob(job); }
    // Writes the layout back and replaces the job's drill objects by the
    // article's holes, made from templateObject in colour.
    void ApplyToJob(TBMJob &job, const TBMObject &templateObject, TColor colour) const;
    // The same with the cut-out colour of the program options.
    void ApplyToJob(TBMJob &job, const TBMObject &templateObject) const;

    int CellsAcross() const;
    int CellsDown() const;
    int CellsPerMatrix() const { return CellsAcross() * CellsDown(); }
    int MatricesAcross() const;
    int MatricesAlong() const;
    int MatricesPerMaterial() const { return MatricesAcross() * MatricesAlong(); }

    void BuildStandardHoles();
    int HoleCount() const { return StandardHoleCount + ExtraHoleCount; }
    TFAHole GetStandardHole(int i) const; // 1-based
    TFAHole GetExtraHole(int i) const;    // 1-based
    bool AddExtraHole(std::uint8_t type, double x, double y, double height, double width);

    TSingleWorkStep GetWorkStep(int i) const; // 1-based
    bool AddWorkStep(std::uint8_t kind, const QString &materialCode, const QString &resourceId);
    bool DeleteWorkStep(int i);
    bool SwapWorkSteps(int a, int b);

    void CalculateConsumption(TLudexFADataBase &db);
    // Page 1 of a production order: the ordered quantity (1 when none is
    // found) and the six texts. An unreadable file gives 1 and empty texts.
    void ImportPdfQuantity(const QString &pdfFile);

private:
    bool ReadArticle(const QString &path, QString *error);
};

} // namespace lx
