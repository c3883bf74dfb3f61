#pragma once
// The job: an ordered list of drawing objects whose item 0 is the plate,
// with every job-wide setting. The job owns its objects. Whoever creates a
// job adds the plate first; the constructor does not.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "model/bm_object.h"
#include "model/laser_parameter_set.h"
#include "model/pdf_list_entry.h"

class QDate;
class QIODevice;

namespace lx {

// The print layout of label material and sheets: 38 members of 32 bits,
// numbered 1..38 in this order. Members 10, 20, 33 and 36 carry bytes in
// their low bytes. The values not named here belong to the sheet layout.
struct TPrinterLayout {
    std::int32_t MaterialWidth = 0;        // 1
    std::int32_t MaterialLength = 0;       // 2
    std::int32_t MultiMatrixWidth = 0;     // 3
    std::int32_t MultiMatrixLength = 0;    // 4
    std::int32_t MultiMatrixPos = 0;       // 5
    std::int32_t MatrixPerPageX = 0;       // 6
    std::int32_t MatrixPerPageY = 0;       // 7
    std::int32_t RowDistance = 0;          // 8
    std::int32_t ColDistance = 0;          // 9
    std::uint8_t MultiMatrixBorder = 0;    // 10
    TColor MultiMatrixBorderColor = 0;     // 11 (black)
    std::array<std::int32_t, 4> Values12To15{};
    std::int32_t BorderLeft = 0;           // 16
    std::int32_t BorderTop = 0;            // 17
    std::int32_t BorderRight = 0;          // 18
    std::int32_t BorderBottom = 0;         // 19
    std::uint8_t CopyMode = 0;             // 20, low byte: turning and mirroring of copies
    std::uint8_t CopyModeByte2 = 0;        // 20, second byte
    std::array<std::int32_t, 12> Values21To32{};
    std::uint8_t Orientation = 0;          // 33, low byte
    std::int32_t XOffset = 0;              // 34
    std::int32_t YOffset = 0;              // 35
    std::uint8_t UseCabBorder = 0;         // 36
    std::int32_t CabBorderXCorr = 0;       // 37
    std::int32_t Value38 = 0;              // 38

    static constexpr int MemberCount = 38;
    // Member n (1..38) as its 32-bit value; bytes sit in the low bytes.
    // An n outside 1..38 throws std::out_of_range.
    std::int32_t Member(int n) const;
    void SetMember(int n, std::int32_t value);

    bool operator==(const TPrinterLayout &) const = default;
};

// The Valentin label printer settings of a job; not stored in the job file.
struct TValentinSettings {
    std::uint8_t LabelType = 0;      // 0 adhesive labels, 1 continuous
    std::uint8_t LabelAlignment = 1; // 0 left, 1 centred, 2 right
    std::uint8_t Contrast = 50;      // percent
    std::uint8_t Speed = 10;         // mm/s
    std::int32_t FeedValue1 = 150;
    std::int32_t FeedValue2 = 220;
    std::int32_t XOffset = 0;        // model units
    std::int32_t YOffset = 0;

    bool operator==(const TValentinSettings &) const = default;
};

// A wide-character device mode (220 bytes) and 50,000 bytes of driver data.
inline constexpr int PrinterChoiceSize = 50220;

// Raised when SaveTextsAsFile cannot write its file.
class TextFileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TBMJob {
public:
    TBMJob();
    ~TBMJob();
    TBMJob(const TBMJob &) = delete;
    TBMJob &operator=(const TBMJob &) = delete;

    // ---- fields, in declaration order ----
    std::uint8_t Saved = 1;
    QString FileName;
    double AreaFactor = 0;
    double UnitFactor = 0;          // model units per display unit
    QString AreaUnitName;
    QString UnitName;
    QString FileMagic;              // at most 3 characters
    QString VersionTag;
    std::uint8_t NoFillMode = 0;
    std::uint8_t RelativeCoordinates = 0;
    std::uint8_t Resolution = 0;
    double LayoutWizardSum = 0;     // not stored
    double LayoutWizardLast = 0;    // not stored
    std::int32_t LayoutLineCount = 0;
    std::int32_t LayoutColumnCount = 0;
    std::int32_t LayoutFirstLine = 0;
    std::int32_t LayoutLastLine = 0;
    double LayoutTextPercent = 0;
    std::uint8_t NewJobMark = 0;
    std::uint8_t ToolSimulation = 0;
    std::uint8_t ShowTextFrames = 0;
    std::int32_t XOrigin = 0;
    std::int32_t YOrigin = 0;
    TColor SurfaceColor = 0;
    TColor SubstrateColor = 0;
    TColor BreachColor = 0;
    TColor NoEngraveColor = 0;
    TColor ProgramColor = 0;
    // 0 customer, 1 date, 2 material, 3 price, 4..7 comment lines, 8 tab name.
    QStringList JobInfo;
    std::uint8_t ShowCommentHint = 0;
    double XLimitValue = 1000;      // not stored
    double YLimitValue = 1000;      // not stored
    double TextBlockOffset = 0;
    double TextBlockMultiplier = 0;
    std::uint8_t VariableTextFields = 0;
    std::uint8_t LayoutWizardUsed = 0;
    std::int32_t LayoutValue1 = 0;
    std::int32_t LayoutValue2 = 0;
    std::int32_t LayoutValue3 = 0;
    std::int32_t LayoutValue4 = 0;
    double LayoutMargin = 0;
    std::uint8_t CondensingMode = 0;
    double CondensingFactor = 1.0;
    std::int32_t SheetPageCount = 1; // not stored
    std::int32_t MatrixCopyCount = 1;
    std::int32_t MatrixColumns = 1;
    std::int32_t MatrixRows = 1;
    std::uint8_t SendOrientation = 0; // not stored
    std::uint8_t SurfaceIsBitmap = 0;
    QString SurfaceBitmapName;
    std::int16_t MaterialType = 0;
    std::int16_t MaterialColor = 0;
    std::uint8_t MatrixTextMode = 0;
    QStringList MatrixTextList1{QStringLiteral("0")};
    QStringList MatrixTextList2{QStringLiteral("0")};
    QStringList MatrixTextList3;
    QStringList MatrixTextList4;
    std::int32_t ElOption = 0;
    std::int32_t ElFactor = 0;
    std::uint8_t Kerning = 0;
    std::int32_t PrintedCount = 0;
    TLaserParameterSet LaserParameters = TLaserParameterSet::Zeroed();
    std::int32_t SheetValue1 = 0;
    std::int32_t SheetValue2 = 0;
    std::int32_t SheetWidth = 0;
    std::int32_t SheetHeight = 0;
    std::int32_t SheetCopiesX = 0;
    std::int32_t SheetCopiesY = 0;
    std::int32_t SheetValue3 = 0;
    std::uint8_t SheetPlacement = 0; // 1 raster, 2 free positions
    std::uint8_t SheetValue4 = 0;
    QStringList PrinterDriverSettings;
    std::uint8_t PasswordProtected = 0;
    QString Password;
    std::int32_t PasswordLevel = 0; // 0 standard, 1 print only
    TPrinterLayout PrinterLayout;
    QByteArray PrinterChoice;       // PrinterChoiceSize bytes, zero-filled when created
    QString PrinterName;
    std::uint8_t BackgroundVisible = 0;
    QImage BackgroundBitmap;
    std::int32_t BackgroundAlpha = 255;
    QString BackgroundFileName = QStringLiteral("Keines");
    // 0 engraving, 1 laser, 2 printers, 3 printer script, 4 marker, 5 PDF.
    std::uint8_t OutputMode = 2;
    std::int32_t LayoutPlateWidth = 0;
    std::int32_t LayoutPlateHeight = 0;
    TColor EngraveBorderColor = 0;
    std::int32_t EngraveBorderTolerance = 100;
    std::int32_t SpindleSpeed = 20000; // not stored
    TValentinSettings ValentinSettings;
    std::vector<TPDFListEntry> PDFPartList;
    QString PDFSetName;
    QString PartListName;
    QString PartListDate;
    QString PDFSetVersion = QStringLiteral("00");
    QString PartListImportDate;
    QString PartListFileName;
    std::int16_t ObjectIdCounter = 0;
    std::uint8_t PrintMarksHeaderText = 0;
    std::int32_t BorderAllowance = 0;
    QString Materialcode;
    QString MaterialCodeName;
    QString CustomerName;
    QString CustomerID;
    QString RessourceID = QStringLiteral("FG");
    QString ArticleNo = QStringLiteral("XXXXXX");
    QString ArticleVersionNo = QStringLiteral("01");
    QString ResourceName = QStringLiteral("Gravur");
    QStringList ProductionNotes;
    QStringList JobWorksteps;
    QString SNumber;
    std::uint8_t UseAutoZ = 0;

    // ---- kept by the job-file code ----
    // Field 21 of the file as read: the path the job had when it was written.
    // Information only: FileName stays the path the job was opened from.
    QString StoredFileName;
    // The "PA#" line of the production-data block as read: the path the job
    // had when it was written. Information only, like StoredFileName.
    QString JobDataFileName;

    // ---- the object list (0-based; a bad index throws std::out_of_range) ----
    int Count() const { return int(m_objects.size()); }
    TBMObject &Items(int i);
    const TBMObject &Items(int i) const;
    TBMObject &operator[](int i) { return Items(i); }
    const TBMObject &operator[](int i) const { return Items(i); }
    // Item 0; throws std::out_of_range on a job without objects.
    TBMObject &Plate();
    const TBMObject &Plate() const;
    // Appends the object; the job owns it from now on. Clears Saved.
    void AddObject(std::unique_ptr<TBMObject> object);
    // Takes ownership of a heap object made with new.
    void AddObject(TBMObject *object);
    // Frees the object at index and closes the list up.
    void DeleteObject(int index);
    // Frees every object whose entry in gone is true (gone has one entry per
    // object) and closes the list up once, keeping the order of the rest.
    void DeleteObjects(const std::vector<bool> &gone);
    // Plain list operations: they leave Saved alone.
    void InsertObject(int index, std::unique_ptr<TBMObject> object);
    std::unique_ptr<TBMObject> TakeObject(int index);
    void ExchangeObjects(int i, int j);
    void MoveObject(int from, int to);
    // 0-based position of the object in the job, -1 when it is not there.
    int IndexOf(const TBMObject *object) const;
    const std::vector<std::unique_ptr<TBMObject>> &Objects() const { return m_objects; }

    // ---- job operations ----
    // Keeps only the plate and resets the job for a new document.
    void Clear();
    // Copies the source's properties into an existing target (fresh from the
    // callers). Points are appended; lines and quantities replaced only when
    // the source has some. Copying an object onto itself does nothing.
    static void CopyObject(const TBMObject &source, TBMObject &target);
    // The print counter as an output (or its reset) leaves it. The job holds
    // it, and the label counters of its next print go on from it: a moved
    // counter is a change to save, or those labels repeat numbers.
    void MovePrintedCount(std::int32_t value);
    // ObjectIdCounter + 1 in 16-bit signed arithmetic (32767 is followed by -32768).
    std::int16_t NextObjectID();
    // The smallest group number from 1 up that no object after the plate uses
    // or remembers in its link list.
    std::int32_t NextFreeGroup() const;
    // The highest group number after the plate; 0 when none is above 0.
    std::int32_t MaxGroupNumber() const;
    // Data headers after the plate.
    std::int32_t CountTextObjects() const;
    // Moves group g, and the groups its text characters link to, by (dx, dy).
    // Each group moves at most once per call, so damaged links cannot loop.
    void MoveGroup(std::int32_t group, std::int32_t dx, std::int32_t dy);
    void ClearAllPoints();
    void DeleteSymbolObjects();
    // Deletes drill holes and objects named exactly "Drill".
    void DeleteDrillObjects();
    // MatrixFlag of the plate's engraving parameters.
    void SetPlateOutputMark(std::uint8_t mark);
    bool MatrixEnabled() const { return true; }
    void SetVersionTag(const QString &tag) { VersionTag = tag; }
    // Writes the lines of the fixed-text data headers to the file FileName
    // (ANSI, CRLF). Throws TextFileWriteError when the file cannot be written;
    // an existing file then stays as it was.
    void SaveTextsAsFile() const;

    // ---- PDF part list (pdf_part_list.cpp) ----
    // Position names compare as numbers (CompareHashNumbers): 12#3 equals
    // 012#3, 12 equals 12#0, a name whose number part is no integer equals
    // nothing. File paths compare exactly, whole or by the part after the
    // last folder separator. A bad index throws std::out_of_range unless
    // stated otherwise.
    std::uint16_t PDFEntryCount() const { return std::uint16_t(PDFPartList.size()); }
    std::int32_t TotalPDFQuantity() const;
    // One more than the highest position number (the part before "#"); 1
    // for a list without numbered positions.
    std::int32_t NextPDFPosition() const;
    // Index of the first entry of that position, -1 when none.
    std::int32_t PDFNameIndex(const QString &name) const;
    std::int32_t IndexOfPDFName(const QString &name) const { return PDFNameIndex(name); }
    std::int32_t PDFEntryIndexByName(const QString &name) const { return PDFNameIndex(name); }
    std::int32_t IndexOfPDFPath(const QString &path) const;
    std::int32_t IndexOfPDFFileName(const QString &fileName) const;
    // The first entry of that file name with pieces still to place.
    std::int32_t IndexOfOpenPDFFile(const QString &fileName) const;
    // With a name other than "" and "--" the entry is looked up by position,
    // otherwise by path. Found and add set: its quantity grows (16 bits,
    // wrapping). Otherwise a new entry is appended; a name whose part after
    // "#" is no integer throws std::invalid_argument and appends nothing.
    void AddPDFEntry(const QString &path, std::uint16_t quantity, bool add, const QString &version,
                     const QString &material, const QString &name, const QString &designation);
    // Behind the last entry that is not greater (number and sub-number);
    // nothing for an entry without a position name.
    void InsertPDFEntrySorted(const TPDFListEntry &entry);
    void GetPDFEntry(int index, TPDFListEntry &entry) const;
    void SetPDFEntry(int index, const TPDFListEntry &entry);
    QString GetPDFEntryName(int index) const;
    // False at once for a name holding "-"; else the first entry of that
    // position whose file name equals path's file name.
    bool FindPDFEntryByNameAndFile(const QString &name, const QString &path, TPDFListEntry &entry) const;
    bool FindPDFEntryByFileName(const QString &fileName, TPDFListEntry &entry) const;
    // False and index := the count when no entry has quantity 0.
    bool FindZeroQuantityPDFEntry(int &index) const;
    // The entry of that position gets the value and the change mark 1, 2,
    // 3, 4 or 5; nothing happens when there is none.
    void SetPDFEntryFile(const QString &name, const QString &path);
    void SetPDFEntryQuantity(const QString &name, std::uint16_t quantity);
    void SetPDFEntryTextB(const QString &name, const QString &material);
    void SetPDFEntryTextC(const QString &name, const QString &version);
    void ReplacePDFEntryFile(const QString &name, const QString &path);
    // The entry of that position and exactly that path (any entry of the
    // path when name has no number) one piece up or down, never below 0.
    void IncPDFPlacedCount(const QString &path, const QString &name);
    void DecPDFPlacedCount(const QString &path, const QString &name);
    bool PDFEntryComplete(int index) const;
    void ResetPDFPlacedCounts();
    // Deletes the objects placed from the entry's position, then the entry;
    // the later entries move up and their previews are drawn again. Nothing
    // happens for an index outside the list.
    void DeletePDFEntry(int index);
    void ClearPDFList();
    void DeleteZeroQuantityPDFEntries();
    void SetPDFPreview(int index, const QImage &preview);
    bool HasPDFPreview(int index) const;
    bool HasPDFPreviewByName(const QString &name) const;
    // Writes the preview of that position as a Windows bitmap file; false
    // and nothing written when no entry has it.
    bool SavePDFPreviewToStream(const QString &name, QIODevice &stream) const;
    // "SNummer", "Datei", "Datum" and per entry "PDFName<i>" and
    // "PDFFileName<i>": key "#" value tab, cut to 255 characters.
    QString BuildPDFInfoString(const QDate &today) const;
    QString BuildPDFInfoString() const;
    // After a load: moves placed pieces from over-full entries to entries of
    // the same file with room, then ties every PDF object to an entry.
    void ReconcilePartList();

private:
    std::vector<std::unique_ptr<TBMObject>> m_objects;
};

} // namespace lx
