/*
 * Keeps a job's objects in one owning list and carries out the operations on it: adding,
 * reordering, copying, moving whole groups and deleting by origin. The front item is the plate, so
 * the loops over groups, counts and points start at index 1, and Clear keeps that item. Objects
 * are tied together by group numbers and by link lists that name further groups, and both have to
 * be considered when a number is handed out, a group is moved or a symbol is removed. The printer
 * layout is also reachable here by member number, and the texts of a job can be written out as a
 * file.
 */
#include "model/bm_job.h"

#include <QDate>

#include <algorithm>
#include <set>
#include <string>

#include "model/program_state.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/job_date_text.h"
#include "platform/message_texts.h"

namespace lx {

// ---- printer layout ----

namespace {

// Widens without sign extension: a stored byte of 200 reads as 200, not as -56.
std::int32_t LowByte(std::uint8_t b) { return std::int32_t(b); }

} // namespace

// Reads a layout value by number, the counterpart of SetMember: both have to use the same
// numbering, or a value written under one number comes back under another. Numbers outside 1 to 38
// throw.
std::int32_t TPrinterLayout::Member(int n) const
{
    switch (n) {
    case 1: return MaterialWidth;
    case 2: return MaterialLength;
    case 3: return MultiMatrixWidth;
    case 4: return MultiMatrixLength;
    case 5: return MultiMatrixPos;
    case 6: return MatrixPerPageX;
    case 7: return MatrixPerPageY;
    case 8: return RowDistance;
    case 9: return ColDistance;
    case 10: return LowByte(MultiMatrixBorder);
    case 11: return MultiMatrixBorderColor;
    case 16: return BorderLeft;
    case 17: return BorderTop;
    case 18: return BorderRight;
    case 19: return BorderBottom;
    // Two bytes share this number: CopyMode 2 with CopyModeByte2 1 reads as 2 + 256 = 258.
    case 20: return LowByte(CopyMode) | (LowByte(CopyModeByte2) << 8);
    case 33: return LowByte(Orientation);
    case 34: return XOffset;
    case 35: return YOffset;
    case 36: return LowByte(UseCabBorder);
    case 37: return CabBorderXCorr;
    case 38: return Value38;
    default: break;
    }
    // The arrays start at 0, so member 14 is entry 2 here and member 25 is entry 4 of the range
    // below.
    if (n >= 12 && n <= 15)
        return Values12To15[std::size_t(n - 12)];
    if (n >= 21 && n <= 32)
        return Values21To32[std::size_t(n - 21)];
    throw std::out_of_range("printer layout member " + std::to_string(n) + " does not exist");
}

void TPrinterLayout::SetMember(int n, std::int32_t value)
{
    // Byte-sized members keep only the low eight bits: 300 is stored as 44, without an error.
    const auto low = std::uint8_t(value & 0xFF);
    switch (n) {
    case 1: MaterialWidth = value; return;
    case 2: MaterialLength = value; return;
    case 3: MultiMatrixWidth = value; return;
    case 4: MultiMatrixLength = value; return;
    case 5: MultiMatrixPos = value; return;
    case 6: MatrixPerPageX = value; return;
    case 7: MatrixPerPageY = value; return;
    case 8: RowDistance = value; return;
    case 9: ColDistance = value; return;
    case 10: MultiMatrixBorder = low; return;
    case 11: MultiMatrixBorderColor = value; return;
    case 16: BorderLeft = value; return;
    case 17: BorderTop = value; return;
    case 18: BorderRight = value; return;
    case 19: BorderBottom = value; return;
    case 20:
        // Splits what Member joins: 258 gives CopyMode 2 and CopyModeByte2 1. Bits above the
        // second byte are dropped.
        CopyMode = low;
        CopyModeByte2 = std::uint8_t((value >> 8) & 0xFF);
        return;
    case 33: Orientation = low; return;
    case 34: XOffset = value; return;
    case 35: YOffset = value; return;
    case 36: UseCabBorder = low; return;
    case 37: CabBorderXCorr = value; return;
    case 38: Value38 = value; return;
    default: break;
    }
    if (n >= 12 && n <= 15) {
        Values12To15[std::size_t(n - 12)] = value;
        return;
    }
    if (n >= 21 && n <= 32) {
        Values21To32[std::size_t(n - 21)] = value;
        return;
    }
    throw std::out_of_range("printer layout member " + std::to_string(n) + " does not exist");
}

// ---- job ----

namespace {

// Customer, date, material, price, customer again, and the material note
// (a fixed 20-character text).
QStringList BasicJobInfo()
{
    return {
        MessageText(169),
        ShortDateText(QDate::currentDate()),
        MessageText(170),
        MessageText(171),
        MessageText(169),
        QStringLiteral("Kein Material gewähl"),
    };
}

} // namespace

TBMJob::TBMJob()
    : PrinterChoice(PrinterChoiceSize, '\0')
{
    JobInfo = BasicJobInfo();
    // A new job has nine entries: the six basic ones, two empty ones and the dashes.
    JobInfo << QString() << QString() << QStringLiteral(" ---------- ");
}

TBMJob::~TBMJob()
{
    // Objects are freed from the last to the first.
    while (!m_objects.empty())
        m_objects.pop_back();
}

TBMObject &TBMJob::Items(int i)
{
    // The checked access also catches a negative index, which turns into a huge unsigned one and
    // throws std::out_of_range.
    return *m_objects.at(std::size_t(i));
}

const TBMObject &TBMJob::Items(int i) const
{
    return *m_objects.at(std::size_t(i));
}

TBMObject &TBMJob::Plate()
{
    if (m_objects.empty())
        throw std::out_of_range("the job has no plate");
    return *m_objects.front();
}

const TBMObject &TBMJob::Plate() const
{
    if (m_objects.empty())
        throw std::out_of_range("the job has no plate");
    return *m_objects.front();
}

void TBMJob::AddObject(std::unique_ptr<TBMObject> object)
{
    if (!object)
        throw std::invalid_argument("AddObject: null object");
    m_objects.push_back(std::move(object));
    Saved = 0;
}

// Takes ownership of the raw pointer, so the caller must not delete it afterwards. Null is refused
// by the overload it calls.
void TBMJob::AddObject(TBMObject *object)
{
    AddObject(std::unique_ptr<TBMObject>(object));
}

// Frees the object and closes the gap, so later indices drop by one. Index 0 is accepted as well,
// and Saved is left for the caller to change.
void TBMJob::DeleteObject(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("DeleteObject: index " + std::to_string(index) + " out of range");
    m_objects.erase(m_objects.begin() + index);
}

// Removes many objects in one pass, keeping the order of the rest. With the marks no, yes, no for
// A, B, C, the list becomes A, C. The marks need one entry per object, the plate included.
void TBMJob::DeleteObjects(const std::vector<bool> &gone)
{
    if (gone.size() != m_objects.size())
        throw std::invalid_argument("DeleteObjects: one entry per object needed");
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (gone[i])
            m_objects[i].reset();
        else
            m_objects[kept++] = std::move(m_objects[i]);
    }
    m_objects.resize(kept);
}

// An index equal to Count() appends. Saved stays as it is, unlike in AddObject.
void TBMJob::InsertObject(int index, std::unique_ptr<TBMObject> object)
{
    if (!object)
        throw std::invalid_argument("InsertObject: null object");
    if (index < 0 || index > Count())
        throw std::out_of_range("InsertObject: index " + std::to_string(index) + " out of range");
    m_objects.insert(m_objects.begin() + index, std::move(object));
}

// Removes the object without freeing it: the caller becomes its owner, and pointers to it stay
// valid for as long as the caller keeps it.
std::unique_ptr<TBMObject> TBMJob::TakeObject(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TakeObject: index " + std::to_string(index) + " out of range");
    std::unique_ptr<TBMObject> object = std::move(m_objects[std::size_t(index)]);
    m_objects.erase(m_objects.begin() + index);
    return object;
}

void TBMJob::ExchangeObjects(int i, int j)
{
    // Both indices are checked before the swap, so a bad one throws with the order unchanged.
    std::swap(m_objects.at(std::size_t(i)), m_objects.at(std::size_t(j)));
}

// The target index is the object's place in the finished list. In A, B, C, D, moving 0 to 2 gives
// B, C, A, D, and moving 3 to 1 gives A, D, B, C.
void TBMJob::MoveObject(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count())
        throw std::out_of_range("MoveObject: index out of range");
    std::unique_ptr<TBMObject> object = std::move(m_objects[std::size_t(from)]);
    m_objects.erase(m_objects.begin() + from);
    // After the erase the list is one shorter, so the highest permitted target is its end and the
    // insert appends.
    m_objects.insert(m_objects.begin() + to, std::move(object));
}

// Looks for the very same object, not an equal one, and gives -1 if the job does not hold it.
int TBMJob::IndexOf(const TBMObject *object) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_objects[std::size_t(i)].get() == object)
            return i;
    }
    return -1;
}

// Turns the job into an empty, saved one but keeps its first object with all its settings. A list
// that is already empty stays without a plate.
void TBMJob::Clear()
{
    while (m_objects.size() > 1)
        m_objects.pop_back();
    // Every way a job replaces the shown one empties it first: the undo
    // copies of the job before would come back into the next one.
    if (this == CurrentJob.get() && UndoJob && UndoJob.get() != this)
        UndoJob->Clear();
    FileName.clear();
    Saved = 1;
    JobInfo = BasicJobInfo();
    // The list entries themselves stay; only their placement counts start again.
    for (TPDFListEntry &entry : PDFPartList)
        entry.PlacedCount = 0;
    ObjectIdCounter = 0;
    Materialcode.clear();
    MaterialCodeName.clear();
    CustomerName.clear();
    CustomerID.clear();
    RessourceID.clear();
    ResourceName.clear();
    ArticleNo = QStringLiteral("XXXXXX");
    ArticleVersionNo = QStringLiteral("01");
    JobWorksteps.clear();
    ProductionNotes.clear();
    StoredFileName.clear();
    JobDataFileName.clear();
}

// Copies field by field into an existing object, so what is not assigned keeps the target's value:
// among others Links, FromSymbol and the edges UXL, UXR, UYL and UYR. Pass a target without points
// if it is to end up with the source's points alone.
void TBMJob::CopyObject(const TBMObject &source, TBMObject &target)
{
    if (&source == &target)
        return;
    const TBMObject &s = source;
    TBMObject &t = target;

    t.Group = s.Group;
    t.GroupIndex = s.GroupIndex;
    t.AnchorPos = s.AnchorPos;
    t.TrueType = s.TrueType;
    t.Marked = s.Marked;
    t.Width = s.Width;
    t.Height = s.Height;
    t.Kind = s.Kind;
    t.ScaleX = s.ScaleX;
    t.ScaleY = s.ScaleY;
    t.Rotation = s.Rotation;
    t.Slant = s.Slant;
    t.XL = s.XL;
    t.XR = s.XR;
    t.YL = s.YL;
    t.YR = s.YR;
    t.AnchorX = s.AnchorX;
    t.AnchorY = s.AnchorY;
    t.SpareByte2 = s.SpareByte2;

    // The marker prints its own colour: objects in that colour must not paint it.
    if (MarkerOutputActive) {
        // Only these two colours are replaced by 0; LineColorCopy and FillColorCopy further down
        // keep the source's values even during marker output.
        t.LineColor = s.LineColor == MarkerColor ? 0 : s.LineColor;
        t.FillColor = s.FillColor == MarkerColor ? 0 : s.FillColor;
    } else {
        t.LineColor = s.LineColor;
        t.FillColor = s.FillColor;
    }

    t.UseLineColor = s.UseLineColor;
    t.UseFillColor = s.UseFillColor;
    t.FontName = s.FontName;
    t.FontStyle = s.FontStyle;
    t.Size = s.Size;
    t.FontType = s.FontType;
    t.TextOption = s.TextOption;
    t.Bitmap = s.Bitmap;
    t.Bitmap2 = s.Bitmap2;
    t.ImageMode = s.ImageMode;
    t.NumLines = s.NumLines;
    t.LineSpacing = s.LineSpacing;
    t.SpareByte = s.SpareByte;

    // An empty source list does not clear the target's: lines or quantities already there remain.
    if (!s.Lines.isEmpty())
        t.Lines = s.Lines;
    if (!s.Quantities.isEmpty())
        t.Quantities = s.Quantities;

    t.TextFlags = s.TextFlags;
    t.MirrorFlags = s.MirrorFlags;
    t.ScaleX = s.ScaleX;
    t.ScaleY = s.ScaleY;
    t.EngraveParams = s.EngraveParams;
    t.EngraveMode = s.EngraveMode;
    t.CharSpacing = s.CharSpacing;
    t.ArcMode = s.ArcMode;
    t.Radius = s.Radius;
    t.CenterX = s.CenterX;
    t.CenterY = s.CenterY;
    t.ArcStart = s.ArcStart;
    t.ArcEnd = s.ArcEnd;
    t.PauseMode = s.PauseMode;
    t.CleaningDepth = s.CleaningDepth;
    t.MultiPass = s.MultiPass;
    t.CleaningPass = s.CleaningPass;
    t.IdealWidth = s.IdealWidth;
    t.Inverse = s.Inverse;
    t.GroupOption = s.GroupOption;
    t.SpareInt3 = s.SpareInt3;
    t.SpareInt4 = s.SpareInt4;
    t.SpareInt5 = s.SpareInt5;
    t.SpareInt6 = s.SpareInt6;
    t.FontType = s.FontType;

    // Appended: the target's own points stay in front.
    t.Points.insert(t.Points.end(), s.Points.begin(), s.Points.end());

    t.Extension.SetEci(s.Extension.Eci());
    t.Name = s.Name;
    t.FieldKind = s.FieldKind;
    t.Placeholder = s.Placeholder;
    t.ColumnOption1 = s.ColumnOption1;
    t.SeparatorText = s.SeparatorText;
    t.SeparatorKind = s.SeparatorKind;
    t.DividerText = s.DividerText;
    t.PointMark1 = s.PointMark1;
    t.ToolpathCorrection = s.ToolpathCorrection;
    t.MillDirection = s.MillDirection;
    t.FillType = s.FillType;
    t.VariableGraphic = s.VariableGraphic;
    t.Symbology = s.Symbology;
    t.ShowBarcodeText = s.ShowBarcodeText;
    t.ModuleSize = s.ModuleSize;
    t.BarcodeByte = s.BarcodeByte;
    t.ModuleSize2 = s.ModuleSize2;
    t.FillColorCopy = s.FillColorCopy;
    t.LineColorCopy = s.LineColorCopy;
    t.ModuleChoice = s.ModuleChoice;
    t.SymbolVersion = s.SymbolVersion;
    t.BarcodeValue2 = s.BarcodeValue2;
    t.BarHeight = s.BarHeight;
    t.BarcodeFontName = s.BarcodeFontName;
    t.BarcodeValue1 = s.BarcodeValue1;
    t.Head1 = s.Head1;
    t.BarcodeInputMode = s.BarcodeInputMode;

    // The PDF record, except the target's own text and placeholder lock.
    TPDFData pdf = s.PDFData;
    pdf.PDFText = t.PDFData.PDFText;
    pdf.Locked = t.PDFData.Locked;
    t.PDFData = pdf;
}

// Setting the count it already has does not mark the job as changed.
void TBMJob::MovePrintedCount(std::int32_t value)
{
    if (value == PrintedCount)
        return;
    PrintedCount = value;
    Saved = 0;
}

std::int16_t TBMJob::NextObjectID()
{
    // Counts through unsigned 16-bit arithmetic, so it wraps instead of overflowing: 32767 is
    // followed by -32768, and the numbers repeat after 65536 calls. After Clear the first one is
    // 1.
    ObjectIdCounter = std::int16_t(std::uint16_t(ObjectIdCounter) + 1u);
    return ObjectIdCounter;
}

std::int32_t TBMJob::NextFreeGroup() const
{
    // A number a link list remembers comes back on ungrouping: it stays taken.
    std::set<std::int32_t> used;
    for (std::size_t i = 1; i < m_objects.size(); ++i) {
        used.insert(m_objects[i]->Group);
        for (const TGroupData &link : m_objects[i]->Links)
            used.insert(link.LinkGroup);
    }
    std::int32_t g = 1;
    // The set is sorted, so the first gap is the answer: with 0, 1, 2 and 4 in use the search
    // starts at 1, passes 2 and stops at 3. Starting at 1 skips the ungrouped 0 and negative
    // numbers.
    for (auto it = used.lower_bound(1); it != used.end() && *it == g; ++it)
        ++g;
    return g;
}

// Looks at current group numbers alone, not at those in link lists, so one more than this result
// can still be taken by a link; NextFreeGroup covers that. Without groups the result is 0.
std::int32_t TBMJob::MaxGroupNumber() const
{
    std::int32_t result = 0;
    for (std::size_t i = 1; i < m_objects.size(); ++i)
        result = std::max(result, m_objects[i]->Group);
    return result;
}

std::int32_t TBMJob::CountTextObjects() const
{
    std::int32_t count = 0;
    for (std::size_t i = 1; i < m_objects.size(); ++i) {
        if (m_objects[i]->Kind == ObjectKind::DataHeader)
            ++count;
    }
    return count;
}

namespace {

std::int32_t Add32(std::int32_t a, std::int32_t b)
{
    // Adds in unsigned arithmetic because signed overflow is undefined: 2147483647 + 1 wraps to
    // -2147483648.
    return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}

} // namespace

// Works through a stack of group numbers instead of recursing, shifting both sets of edges of each
// member. Passing 0 moves every ungrouped object except the item at index 0.
void TBMJob::MoveGroup(std::int32_t group, std::int32_t dx, std::int32_t dy)
{
    // A character whose first link has index 1 carries its text's former
    // group along. Links of a damaged file may form a cycle, and several
    // characters may name the same group: each group moves once per call.
    std::set<std::int32_t> moved;
    std::vector<std::int32_t> pending{group};
    while (!pending.empty()) {
        const std::int32_t g = pending.back();
        pending.pop_back();
        // The insert fails for a group already moved, which ends cycles: if 5 links to 7 and 7
        // back to 5, the second 5 is skipped and nothing shifts twice.
        if (!moved.insert(g).second)
            continue;
        std::vector<std::int32_t> linked;
        for (std::size_t i = 1; i < m_objects.size(); ++i) {
            TBMObject &o = *m_objects[i];
            if (o.Group != g)
                continue;
            o.UXL = Add32(o.UXL, dx);
            o.UXR = Add32(o.UXR, dx);
            o.XL = Add32(o.XL, dx);
            o.XR = Add32(o.XR, dx);
            o.UYL = Add32(o.UYL, dy);
            o.UYR = Add32(o.UYR, dy);
            o.YL = Add32(o.YL, dy);
            o.YR = Add32(o.YR, dy);
            if (o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::DrillMark) {
                // Points are numbered from 1 here, hence the inclusive upper bound.
                for (int p = 1; p <= o.PointCount(); ++p)
                    o.MovePoint(p, dx, true, dy);
            } else {
                // Other kinds lose their points instead of having them shifted, so none remain at
                // the old position.
                o.ClearPoints();
            }
            // A link to group 0 names no group: following it would move every
            // ungrouped object.
            if (o.Kind == ObjectKind::Character && !o.Links.empty() && o.Links.front().LinkIndex == 1
                && o.Links.front().LinkGroup != 0)
                linked.push_back(o.Links.front().LinkGroup);
        }
        // Keep list order: the first linked group is moved next.
        pending.insert(pending.end(), linked.rbegin(), linked.rend());
    }
}

// Drops the points of polylines as well, which MoveGroup takes care to keep.
void TBMJob::ClearAllPoints()
{
    for (std::size_t i = 1; i < m_objects.size(); ++i)
        m_objects[i]->ClearPoints();
}

namespace {

// Deletes what the predicate accepts and keeps the order of the rest. The first item is spared
// only if its kind is Plate; in a list that starts with something else it is tested like the
// others.
template <typename Pred>
void DeleteMatching(std::vector<std::unique_ptr<TBMObject>> &objects, Pred matches)
{
    // The plate at item 0 is never deleted: every job needs it.
    const bool platePresent = !objects.empty() && objects.front()->Kind == ObjectKind::Plate;
    auto first = objects.begin() + (platePresent ? 1 : 0);
    objects.erase(std::remove_if(first, objects.end(),
                                 [&](const std::unique_ptr<TBMObject> &o) { return matches(*o); }),
                  objects.end());
}

} // namespace

// Works in three steps: note the groups the symbol objects touch, delete those objects, then
// delete headers left without members. If group 3 held only symbol objects and a plain header, the
// header goes too; one remaining ordinary object in group 3 keeps it.
void TBMJob::DeleteSymbolObjects()
{
    // The groups the symbols' objects belonged to: a header of one of them
    // that heads nothing afterwards (the group made for the insert) goes
    // too, unless it is a text of its own.
    std::set<std::int32_t> emptied;
    for (std::size_t i = 1; i < m_objects.size(); ++i) {
        const TBMObject &o = *m_objects[i];
        if (!o.FromSymbol || (o.Kind == ObjectKind::DataHeader && o.Links.empty()))
            continue;
        emptied.insert(o.Group);
        for (const TGroupData &link : o.Links)
            emptied.insert(link.LinkGroup);
    }
    // Group 0 means ungrouped, so it must not count as emptied, or unrelated headers without a
    // group would be deleted.
    emptied.erase(0);
    DeleteMatching(m_objects, [](const TBMObject &o) { return o.FromSymbol != 0; });
    // Takes off the list each group that a remaining object belongs to or links to. Headers
    // without links are passed over, since otherwise such a header would keep its own group alive.
    for (std::size_t i = 1; i < m_objects.size(); ++i) {
        const TBMObject &o = *m_objects[i];
        if (o.Kind == ObjectKind::DataHeader && o.Links.empty())
            continue;
        emptied.erase(o.Group);
        for (const TGroupData &link : o.Links)
            emptied.erase(link.LinkGroup);
    }
    DeleteMatching(m_objects, [&](const TBMObject &o) {
        // A header with text flag 0 or 1 set counts as a text of its own and stays.
        return o.Kind == ObjectKind::DataHeader && o.Links.empty() && emptied.contains(o.Group) &&
               !o.TextFlags.Has(0) && !o.TextFlags.Has(1);
    });
}

void TBMJob::DeleteDrillObjects()
{
    DeleteMatching(m_objects, [](const TBMObject &o) {
        // Matches the kind or the exact name, so an object of another kind named "Drill" is
        // deleted too.
        return o.Kind == ObjectKind::DrillHole || o.Name == QLatin1String("Drill");
    });
}

void TBMJob::SetPlateOutputMark(std::uint8_t mark)
{
    // Throws std::out_of_range if the job has no objects.
    Plate().EngraveParams.MatrixFlag = mark;
}

// Collects the lines of the headers with text flag 1 in list order and writes them to the path in
// FileName, replacing what is there. If no text qualifies, the data to write is empty. Failures
// are reported as TextFileWriteError.
void TBMJob::SaveTextsAsFile() const
{
    QByteArray data;
    for (const auto &o : m_objects) {
        if (o->Kind != ObjectKind::DataHeader || !o->TextFlags.Has(1))
            continue;
        for (const QString &line : o->Lines) {
            // The cut comes after the conversion, so it counts bytes: a line of 300 single-byte
            // characters leaves 255 plus the line end.
            data += ToAnsi(line).left(255);
            data += "\r\n";
        }
    }
    if (FileName.isEmpty())
        throw TextFileWriteError("Unable to write the texts: the job has no file name");
    QString error;
    if (!WriteFileAtomically(FileName, data, &error))
        throw TextFileWriteError(
            QStringLiteral("Unable to write %1: %2").arg(FileName, error).toStdString());
}

} // namespace lx
