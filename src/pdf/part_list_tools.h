#pragma once
// PDF part lists of sign sets: an Excel workbook per version of a set, one
// row per label position. Imports a workbook into a job, finds the versions
// of a set in the part-list folder, compares a version with the job's list
// and applies the differences. Nothing is ever written to a workbook.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace lx {

class TBMJob;

// One position of a part list, or one row of a comparison.
struct TSinglePartListPos {
    std::int32_t Source = 0;    // comparison rows: 1 the job's position (or both), 2 only in the file
    std::int32_t Reserved1 = 0;
    std::int32_t Reserved2 = 0;
    std::int32_t Quantity = 0;
    QString FileName;           // full path of the label's PDF
    QString PositionText;
    QString PositionNo;         // "N" or "N#k" (k: page of the PDF)
    QString Material;
    QString Version;
    QString Status;             // comparison codes, "0" when equal; empty in part lists

    bool operator==(const TSinglePartListPos &) const = default;
};

struct TPartListData {
    QString Name;          // C2
    QString CreationDate;  // C5
    QString SetName;       // C6
    QString Version;       // "00" for a workbook
    std::int32_t Count = 0;
    std::vector<TSinglePartListPos> Positions;
};

// One workbook of a sign set found in the part-list folder.
struct TPartListFileVersion {
    QString FileName;     // without folder
    QString Version;      // two characters after "<set>-", "0" without it
    QString CreationDate; // C5
};

// Comparison codes in TSinglePartListPos::Status.
inline constexpr char kCodeMaterial = '1';
inline constexpr char kCodeQuantity = '2';
inline constexpr char kCodePositionText = '3';
inline constexpr char kCodeVersion = '4';
inline constexpr char kCodeFile = '5';
inline constexpr char kCodeRemoved = '8';
inline constexpr char kCodeNew = '9';

// Blanks removed, cut before the first "," and then the first "."; 0 when
// what is left is no integer.
std::int32_t CleanQuantity(const QString &cell);
// The date of a creation-date cell (day only); invalid when it is none.
QDate PartListDate(const QString &text);
// The two characters after "<setName>-" in the file name; "0" without it.
QString ExtractVersion(const QString &fileName, const QString &setName);
// The material a job position compares with: a "Platzhalter" takes it from
// its file name ("X-Alu-01.pdf" gives "Alu").
QString ComparedMaterial(const QString &material, const QString &filePath);
// Ordering of position numbers: "N" and "N#k" by number and page, others
// after them by text. Negative, 0 or positive.
int ComparePositionNumbers(const QString &a, const QString &b);

class TPDFListTools {
public:
    std::int32_t ResultCount = 0;
    std::int32_t DiffTotal = 0;
    std::int32_t NewCount = 0;
    std::int32_t RemovedCount = 0;
    std::int32_t ChangedCount = 0;
    std::int32_t NewerVersionCount = 0;
    std::int32_t SameDateVersionCount = 0;
    std::vector<TPartListFileVersion> Versions;
    TPartListFileVersion CurrentVersion;
    std::vector<TSinglePartListPos> Results;

    std::uint16_t VersionCount() const { return std::uint16_t(Versions.size()); }
    bool GetVersion(int index, TPartListFileVersion &version) const;

    // Every "*<setName>*.xlsx" of the folder, by file name. A workbook that
    // cannot be read keeps an empty creation date.
    void FindVersions(const QString &folder, const QString &setName);
    // Cell C5 of the first sheet; empty with a message in error when the
    // workbook cannot be read.
    QString ReadCreationDate(const QString &path, QString *error = nullptr) const;
    // True when no found version is dated later than date and exactly one
    // on that day.
    bool IsPartListCurrent(const QString &setName, const QString &date);

    // Reads the whole workbook first; the job's part list is replaced only
    // when that succeeds. False with a message naming the file (and the
    // cell) in error otherwise, the job untouched.
    bool ImportPartListToJob(TBMJob &job, const QString &path, QString *error = nullptr,
                             const QDateTime &now = QDateTime::currentDateTime());
    bool ReadPartList(const QString &path, TPartListData &list, QString *error = nullptr) const;
    static void ReadJobPartList(const TBMJob &job, TPartListData &list);
    static int FindPosition(const TPartListData &list, const QString &positionNo, const QString &material);

    // Merges both lists in position-number order into Results.
    void ComparePartLists(const TPartListData &jobList, const TPartListData &fileList);
    void ApplyComparison(TBMJob &job) const;
};

} // namespace lx

namespace lx {

// The status column of the comparison: the texts of the codes in status,
// each followed by " |", the last "|" cut off ("Menge |Positionstext ").
QString ComparisonStatusText(const QString &status);

// The file a sign set is saved as: folder, "/", set name, "-", version,
// ".qxf". Empty with a message in error when set name or version would
// leave the folder ("/", "\" or "..") or are empty.
QString SignSetFilePath(const QString &folder, const QString &setName, const QString &version,
                        QString *error = nullptr);

} // namespace lx

#include <functional>

namespace lx {

enum class SignSetSaveResult { Saved, BadName, Exists, Failed };

// The job saved as the sign set setName-version in folder, taking
// designation, set name and version. A refused name or an existing file
// change nothing in the job (message in error): the job never takes the
// name of another set's file. save writes job.FileName.
SignSetSaveResult SaveSignSet(TBMJob &job, const QString &folder, const QString &designation,
                              const QString &setName, const QString &version,
                              const std::function<bool(TBMJob &)> &save, QString *error = nullptr);

} // namespace lx
