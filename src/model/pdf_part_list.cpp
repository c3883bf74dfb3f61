// The PDF part list of a job: positions of a sign set, each naming a PDF
// file, the pieces wanted and the pieces placed as PDF objects so far.
#include <QBuffer>
#include <QDate>
#include <QIODevice>

#include <algorithm>
#include <string>

#include "model/bm_job.h"
#include "model/number_text.h"
#include "platform/job_date_text.h"

namespace lx {

namespace {

// The part of a path after its last folder separator (either kind).
QString FilePart(const QString &path)
{
    // A missing separator gives -1. If both are missing, the cut starts at 0 and the whole text is
    // the file name; for "C:\a/b.pdf" the later "/" wins and leaves "b.pdf".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(slash + 1);
}

// PDFNameIndex, PlacedEntry and FindPDFEntryByNameAndFile all compare positions through this, not
// as plain text, so they agree on what counts as the same position.
bool SamePosition(const QString &a, const QString &b) { return CompareHashNumbers(a, b, HashEqual); }

// For methods whose index must be valid. DeletePDFEntry and HasPDFPreview accept a wrong index
// quietly and do not use it.
void CheckIndex(const std::vector<TPDFListEntry> &list, int index, const char *what)
{
    if (index < 0 || std::size_t(index) >= list.size())
        throw std::out_of_range(std::string(what) + ": part-list index " + std::to_string(index) + " out of range");
}

// The entry that IncPDFPlacedCount and DecPDFPlacedCount change, or null.
TPDFListEntry *PlacedEntry(std::vector<TPDFListEntry> &list, const QString &path, const QString &name)
{
    // If the name holds a number, path and position must both match; otherwise the first entry
    // with the path is taken. The pointer leads into the vector and is valid until entries are
    // added or removed.
    std::int32_t number = 0;
    const bool numbered = ParseHashNumber(name, number);
    for (TPDFListEntry &e : list) {
        if (e.FilePath == path && (!numbered || SamePosition(e.PositionName, name)))
            return &e;
    }
    return nullptr;
}

} // namespace

std::int32_t TBMJob::TotalPDFQuantity() const
{
    std::int32_t sum = 0;
    for (const TPDFListEntry &e : PDFPartList)
        sum += e.Quantity;
    return sum;
}

// One above the highest number in use, so gaps stay: 1, 2 and 7 give 8. Names without a number are
// passed over, and an empty list gives 1.
std::int32_t TBMJob::NextPDFPosition() const
{
    std::int32_t highest = 0;
    for (const TPDFListEntry &e : PDFPartList) {
        // Only the number before "#": a sub-number never runs into it.
        std::int32_t number = 0;
        if (ParseHashNumber(e.PositionName, number) && number > highest)
            highest = number;
    }
    return highest + 1;
}

// The first match wins, so of several entries with the same position the setters by name reach
// just the first. Returns -1 if there is none.
std::int32_t TBMJob::PDFNameIndex(const QString &name) const
{
    for (std::size_t i = 0; i < PDFPartList.size(); ++i) {
        if (SamePosition(PDFPartList[i].PositionName, name))
            return std::int32_t(i);
    }
    return -1;
}

std::int32_t TBMJob::IndexOfPDFPath(const QString &path) const
{
    for (std::size_t i = 0; i < PDFPartList.size(); ++i) {
        if (PDFPartList[i].FilePath == path)
            return std::int32_t(i);
    }
    return -1;
}

// Expects a bare file name; an argument with a folder can't match. Entries for files of the same
// name in different folders are not told apart, and the first is returned.
std::int32_t TBMJob::IndexOfPDFFileName(const QString &fileName) const
{
    for (std::size_t i = 0; i < PDFPartList.size(); ++i) {
        if (FilePart(PDFPartList[i].FilePath) == fileName)
            return std::int32_t(i);
    }
    return -1;
}

// Passes over entries that already have all their pieces, so the same file name can lead to a
// later entry once the first is full: 2 placed of 2 is skipped, 1 of 2 is taken.
std::int32_t TBMJob::IndexOfOpenPDFFile(const QString &fileName) const
{
    for (std::size_t i = 0; i < PDFPartList.size(); ++i) {
        const TPDFListEntry &e = PDFPartList[i];
        if (FilePart(e.FilePath) == fileName && e.PlacedCount < e.Quantity)
            return std::int32_t(i);
    }
    return -1;
}

void TBMJob::AddPDFEntry(const QString &path, std::uint16_t quantity, bool add, const QString &version,
                         const QString &material, const QString &name, const QString &designation)
{
    const bool byName = !name.isEmpty() && name != QLatin1String("--");
    // The search only serves the merge; an import of thousands of rows skips it.
    const std::int32_t index = !add ? -1 : byName ? PDFNameIndex(name) : IndexOfPDFPath(path);
    // A merge raises the quantity alone; the version, material and designation passed in are
    // dropped. It returns before the sub-number is read.
    if (index != -1) {
        TPDFListEntry &e = PDFPartList[std::size_t(index)];
        e.Quantity = std::uint16_t(e.Quantity + quantity);
        return;
    }
    // Without "#" the sub-number is 1. A "#" must be followed by an integer: "12#3" gives 3, while
    // "12#" throws. This happens before the list is touched, so a refused row adds nothing.
    std::int32_t subNumber = 1;
    const qsizetype hash = name.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        bool ok = false;
        subNumber = name.mid(hash + 1).toInt(&ok);
        if (!ok)
            throw std::invalid_argument("\"" + name.mid(hash + 1).toStdString() + "\" is not a valid integer value");
    }
    TPDFListEntry e;
    e.Quantity = quantity;
    e.FilePath = path;
    e.PlacedCount = 0;
    e.Designation = designation;
    e.MaterialName = material;
    e.PositionName = name;
    e.ChangeKind = 0;
    e.Version = version;
    e.PreviewDirty = 1;
    e.SubNumber = subNumber;
    PDFPartList.push_back(std::move(e));
}

void TBMJob::InsertPDFEntrySorted(const TPDFListEntry &entry)
{
    if (entry.PositionName.isEmpty())
        return;
    // The insertion moves entries to other places, so all existing previews are marked to be drawn
    // again. The new entry keeps the flag it came with.
    for (TPDFListEntry &e : PDFPartList)
        e.PreviewDirty = 1;
    std::size_t i = PDFPartList.size();
    // Walks back from the end past greater positions, which relies on the list being in order
    // already. An equal position stops the walk, so the new entry goes behind it: 3 put into 1, 3,
    // 7 lands at index 2.
    while (i > 0 && CompareHashNumbers(PDFPartList[i - 1].PositionName, entry.PositionName, HashGreater))
        --i;
    PDFPartList.insert(PDFPartList.begin() + std::ptrdiff_t(i), entry);
}

void TBMJob::GetPDFEntry(int index, TPDFListEntry &entry) const
{
    CheckIndex(PDFPartList, index, "GetPDFEntry");
    entry = PDFPartList[std::size_t(index)];
}

// Replaces the whole entry, including placed count, preview and change kind. To alter one field,
// start from the copy that GetPDFEntry gives.
void TBMJob::SetPDFEntry(int index, const TPDFListEntry &entry)
{
    CheckIndex(PDFPartList, index, "SetPDFEntry");
    PDFPartList[std::size_t(index)] = entry;
}

QString TBMJob::GetPDFEntryName(int index) const
{
    CheckIndex(PDFPartList, index, "GetPDFEntryName");
    return PDFPartList[std::size_t(index)].PositionName;
}

bool TBMJob::FindPDFEntryByNameAndFile(const QString &name, const QString &path, TPDFListEntry &entry) const
{
    // Turns away "--", the mark for no position, and any other name with a hyphen.
    if (name.contains(QLatin1Char('-')))
        return false;
    const QString file = FilePart(path);
    for (const TPDFListEntry &e : PDFPartList) {
        // Folders are ignored, so a file that was moved still matches. Without a match, entry
        // keeps what the caller had in it.
        if (SamePosition(e.PositionName, name) && FilePart(e.FilePath) == file) {
            entry = e;
            return true;
        }
    }
    return false;
}

bool TBMJob::FindPDFEntryByFileName(const QString &fileName, TPDFListEntry &entry) const
{
    const std::int32_t index = IndexOfPDFFileName(fileName);
    if (index < 0)
        return false;
    entry = PDFPartList[std::size_t(index)];
    return true;
}

bool TBMJob::FindZeroQuantityPDFEntry(int &index) const
{
    for (std::size_t i = 0; i < PDFPartList.size(); ++i) {
        if (PDFPartList[i].Quantity == 0) {
            index = int(i);
            return true;
        }
    }
    // With no such entry, index is one past the end and must not be used to read the list.
    index = int(PDFPartList.size());
    return false;
}

// An unknown name is ignored, as in the setters below. ChangeKind holds one value, so each setter
// overwrites the kind that an earlier change left.
void TBMJob::SetPDFEntryFile(const QString &name, const QString &path)
{
    const std::int32_t i = PDFNameIndex(name);
    if (i < 0)
        return;
    PDFPartList[std::size_t(i)].FilePath = path;
    PDFPartList[std::size_t(i)].ChangeKind = 1;
}

void TBMJob::SetPDFEntryQuantity(const QString &name, std::uint16_t quantity)
{
    const std::int32_t i = PDFNameIndex(name);
    if (i < 0)
        return;
    PDFPartList[std::size_t(i)].Quantity = quantity;
    PDFPartList[std::size_t(i)].ChangeKind = 2;
}

// The text goes to MaterialName; SetPDFEntryTextC sets Version.
void TBMJob::SetPDFEntryTextB(const QString &name, const QString &material)
{
    const std::int32_t i = PDFNameIndex(name);
    if (i < 0)
        return;
    PDFPartList[std::size_t(i)].MaterialName = material;
    PDFPartList[std::size_t(i)].ChangeKind = 3;
}

void TBMJob::SetPDFEntryTextC(const QString &name, const QString &version)
{
    const std::int32_t i = PDFNameIndex(name);
    if (i < 0)
        return;
    PDFPartList[std::size_t(i)].Version = version;
    PDFPartList[std::size_t(i)].ChangeKind = 4;
}

// Stores the path as SetPDFEntryFile does; what differs is the change kind, 5 instead of 1.
void TBMJob::ReplacePDFEntryFile(const QString &name, const QString &path)
{
    const std::int32_t i = PDFNameIndex(name);
    if (i < 0)
        return;
    PDFPartList[std::size_t(i)].FilePath = path;
    PDFPartList[std::size_t(i)].ChangeKind = 5;
}

// The count may pass the quantity; ReconcilePartList later moves the excess to other entries of
// the same file.
void TBMJob::IncPDFPlacedCount(const QString &path, const QString &name)
{
    if (TPDFListEntry *e = PlacedEntry(PDFPartList, path, name))
        e->PlacedCount = std::uint16_t(e->PlacedCount + 1);
}

void TBMJob::DecPDFPlacedCount(const QString &path, const QString &name)
{
    // Stops at 0, since an unsigned 16-bit count would otherwise wrap to 65535.
    if (TPDFListEntry *e = PlacedEntry(PDFPartList, path, name))
        e->PlacedCount = e->PlacedCount > 1 ? std::uint16_t(e->PlacedCount - 1) : std::uint16_t(0);
}

bool TBMJob::PDFEntryComplete(int index) const
{
    CheckIndex(PDFPartList, index, "PDFEntryComplete");
    const TPDFListEntry &e = PDFPartList[std::size_t(index)];
    // An entry with quantity 0 is complete from the start.
    return e.PlacedCount >= e.Quantity;
}

void TBMJob::ResetPDFPlacedCounts()
{
    for (TPDFListEntry &e : PDFPartList)
        e.PlacedCount = 0;
}

void TBMJob::DeletePDFEntry(int index)
{
    if (index < 0 || std::size_t(index) >= PDFPartList.size())
        return;
    const QString position = PDFPartList[std::size_t(index)].PositionName;
    // Objects without a position have an empty name too; without this test, deleting an unnamed
    // entry would delete all of them.
    if (!position.isEmpty()) {
        // Starts at 1, so object 0 is never deleted here. After a deletion the index stays,
        // because the next object has moved into that place.
        for (int i = 1; i < Count();) {
            if (Items(i).PDFData.PositionName == position)
                DeleteObject(i);
            else
                ++i;
        }
    }
    // The previews stay in their slots and are drawn again for the entries
    // that move into them.
    for (std::size_t i = std::size_t(index); i + 1 < PDFPartList.size(); ++i) {
        // The preview is taken out first because the assignment overwrites the whole entry.
        // Deleting the first of A, B, C leaves B with A's picture and C with B's; C's picture goes
        // with the last slot.
        QImage preview = std::move(PDFPartList[i].Preview);
        PDFPartList[i] = PDFPartList[i + 1];
        PDFPartList[i].Preview = std::move(preview);
        PDFPartList[i].PreviewDirty = 1;
    }
    PDFPartList.pop_back();
}

void TBMJob::ClearPDFList()
{
    // Entries are deleted one by one, not with clear(), so that the objects placed for their
    // positions go as well.
    while (!PDFPartList.empty())
        DeletePDFEntry(0);
}

void TBMJob::DeleteZeroQuantityPDFEntries()
{
    int index = 0;
    // The search starts anew after each deletion, as the entries behind have moved up. Objects
    // tied to the deleted positions go too.
    while (FindZeroQuantityPDFEntry(index))
        DeletePDFEntry(index);
}

void TBMJob::SetPDFPreview(int index, const QImage &preview)
{
    CheckIndex(PDFPartList, index, "SetPDFPreview");
    TPDFListEntry &e = PDFPartList[std::size_t(index)];
    e.PreviewDirty = 0;
    // A deep copy, so the entry does not depend on pixel memory that the caller may own or change.
    e.Preview = preview.copy();
}

// Takes the -1 of a failed search and answers false.
bool TBMJob::HasPDFPreview(int index) const
{
    if (index < 0 || std::size_t(index) >= PDFPartList.size())
        return false;
    const QImage &p = PDFPartList[std::size_t(index)].Preview;
    return !p.isNull() && p.width() >= 1 && p.height() > 0;
}

bool TBMJob::HasPDFPreviewByName(const QString &name) const
{
    std::int32_t number = 0;
    if (!ParseHashNumber(name, number))
        return false;
    return HasPDFPreview(PDFEntryIndexByName(name));
}

bool TBMJob::SavePDFPreviewToStream(const QString &name, QIODevice &stream) const
{
    const std::int32_t index = PDFEntryIndexByName(name);
    if (index < 0 || !HasPDFPreview(index))
        return false;
    // The picture is encoded in memory first, so a failed encoding writes nothing to the stream. A
    // stream that accepts fewer bytes gives false, though part of the picture may be in it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!PDFPartList[std::size_t(index)].Preview.save(&buffer, "BMP"))
        return false;
    return stream.write(bytes) == bytes.size();
}

// Builds pairs of the form key#value, each ended by a tab. The entries count from 0, and PDFName0
// carries the designation, not the position.
QString TBMJob::BuildPDFInfoString(const QDate &today) const
{
    const QChar tab(u'\t');
    QString text;
    auto pair = [&](const QString &key, const QString &value) {
        text += key + QLatin1Char('#') + value + tab;
    };
    pair(QStringLiteral("SNummer"), SNumber);
    pair(QStringLiteral("Datei"), FilePart(FileName));
    pair(QStringLiteral("Datum"), ShortDateText(today));
    // The length is tested before each entry, so the last one may run past 255; the final cut can
    // then fall inside a pair.
    for (std::size_t i = 0; i < PDFPartList.size() && text.size() < 255; ++i) {
        pair(QStringLiteral("PDFName") + QString::number(i), PDFPartList[i].Designation);
        pair(QStringLiteral("PDFFileName") + QString::number(i), FilePart(PDFPartList[i].FilePath));
    }
    return text.left(255);
}

QString TBMJob::BuildPDFInfoString() const
{
    return BuildPDFInfoString(QDate::currentDate());
}

void TBMJob::ReconcilePartList()
{
    if (PDFPartList.empty())
        return;
    // Placed pieces beyond an entry's quantity go to entries of the same file with room.
    for (TPDFListEntry &e : PDFPartList) {
        // An entry with 5 placed of 3 and another of the same file with 1 of 2: one piece moves,
        // leaving 4 and 2. The search then repeats, and with no room left the excess stays. Each
        // turn moves at least one piece, so the loop ends.
        while (e.PlacedCount > e.Quantity) {
            auto room = std::find_if(PDFPartList.begin(), PDFPartList.end(), [&](const TPDFListEntry &f) {
                return f.FilePath == e.FilePath && f.PlacedCount < f.Quantity;
            });
            if (room == PDFPartList.end())
                break;
            const int move = std::min(e.PlacedCount - e.Quantity, room->Quantity - room->PlacedCount);
            e.PlacedCount = std::uint16_t(e.PlacedCount - move);
            room->PlacedCount = std::uint16_t(room->PlacedCount + move);
        }
    }
    // Every PDF object to an entry: its own position, else an entry of its file with room.
    std::vector<int> tied(PDFPartList.size(), 0);
    // tied counts the objects met in this pass and is separate from PlacedCount, which this part
    // leaves alone.
    for (int i = 1; i < Count(); ++i) {
        TBMObject &o = Items(i);
        if (o.FontType != FontKind::PdfPage)
            continue;
        // A position found in the list is kept even if its entry is already full; the quantity
        // limits just the objects that need a new one.
        const std::int32_t own = PDFNameIndex(o.PDFData.PositionName);
        if (own >= 0) {
            ++tied[std::size_t(own)];
            continue;
        }
        // Cleared before the search, so an object that finds no room ends without a position. With
        // quantity 2 and three such objects of one file, the first two get the name and the third
        // stays empty.
        o.PDFData.PositionName.clear();
        for (std::size_t k = 0; k < PDFPartList.size(); ++k) {
            if (PDFPartList[k].FilePath == o.PDFData.FileName && tied[k] < PDFPartList[k].Quantity) {
                o.PDFData.PositionName = PDFPartList[k].PositionName;
                ++tied[k];
                break;
            }
        }
    }
}

} // namespace lx
