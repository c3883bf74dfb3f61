/*
 * Turns a job's PDF part list into the text rows of a grid and leads a row back to a list entry.
 * FillPartListRows settles the sort mode, builds a TRowResolver over the entries, orders their
 * indices and makes a row from each, or in mode 3 one summed row per material text.
 * ResolvePartListRow does the same lookup for a single row against the job as it is now, and
 * DeletePartListRow relies on it. Entry in a row is an index into job.PDFPartList, so rows have to
 * be filled again once entries are added, removed or moved.
 */
#include "pdf/part_list_rows.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/number_text.h"

namespace lx {
namespace {

const QString kSet = QStringLiteral("SET");

// With no separator both searches give -1, so mid(0) keeps the whole text. Mixed separators are
// cut at the last one: "C:\a/b.pdf" gives "b.pdf".
QString FilePart(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(slash + 1);
}

// ResolvePartListRow for every row of a fill, with the job's entries looked
// up once instead of once per row.
class TRowResolver {
public:
    // Keeps copies of names and indices, not the job, so a resolver is valid only while the list
    // stays unchanged. Its rule has to match ResolvePartListRow; change both together.
    explicit TRowResolver(const TBMJob &job)
    {
        // Counting down lets an insert overwrite a later entry with the same key, which leaves the
        // lowest index: for one file at 2 and 5, 5 is stored first and then replaced by 2.
        for (int i = int(job.PDFPartList.size()) - 1; i >= 0; --i) {
            const TPDFListEntry &e = job.PDFPartList[std::size_t(i)];
            const QString file = FilePart(e.FilePath);
            m_byFile.insert(file, i);
            std::int32_t number = 0, sub = 0;
            if (SplitHashNumbers(e.PositionName, number, sub)) {
                m_byPosition[{number, sub}] = i;
                m_positionFiles.insert({number, sub, file});
            }
        }
    }
    int Resolve(const QString &position, const QString &fileName) const
    {
        std::int32_t number = 0, sub = 0;
        if (position.contains(u'-') || !SplitHashNumbers(position, number, sub)
            || !m_positionFiles.count({number, sub, fileName}))
            return m_byFile.value(fileName, -1);
        // at() finds the key, because the constructor adds a position here in the same step as its
        // pair with the file.
        return m_byPosition.at({number, sub});
    }

private:
    QHash<QString, int> m_byFile;                                      // first entry of a file name
    std::map<std::pair<std::int32_t, std::int32_t>, int> m_byPosition; // first entry of a position
    std::set<std::tuple<std::int32_t, std::int32_t, QString>> m_positionFiles;
};

TPartListRow EntryRow(const TBMJob &job, int index, const TRowResolver &resolver)
{
    const TPDFListEntry &e = job.PDFPartList[std::size_t(index)];
    TPartListRow row;
    // Quantity 0 counts as done, since 0 >= 0 holds even with nothing placed.
    row.Done = e.PlacedCount >= e.Quantity ? QStringLiteral("1") : QStringLiteral("0");
    row.Counts = QStringLiteral(" %1 / %2").arg(e.PlacedCount).arg(e.Quantity);
    row.Position = e.PositionName;
    row.FileName = FilePart(e.FilePath);
    row.Text = e.Designation;
    row.ChangeKind = QString::number(e.ChangeKind);
    // Resolved from the shown texts, not from index, so two entries with equal position and file
    // name get the same Entry.
    row.Entry = resolver.Resolve(row.Position, row.FileName);
    return row;
}

} // namespace

int ResolvePartListRow(const TBMJob &job, const QString &position, const QString &fileName)
{
    TPDFListEntry found;
    if (position.contains(u'-') || !job.FindPDFEntryByNameAndFile(position, fileName, found))
        return job.IndexOfPDFFileName(fileName);
    return job.IndexOfPDFName(position);
}

TPartListFill FillPartListRows(const TBMJob &job, int sortMode)
{
    TPartListFill fill;
    const int count = int(job.PDFPartList.size());
    if (count == 0) {
        TPartListRow row;
        row.Done = row.Counts = row.Position = row.FileName = QStringLiteral("-");
        row.Text = LanguagePropertyDialog().GetText(88740);
        row.ChangeKind = QStringLiteral("0");
        fill.Rows.push_back(row);
        fill.SortMode = std::clamp(sortMode, 1, 3);
        return fill;
    }
    std::vector<int> materials(static_cast<std::size_t>(count), 0);
    if (sortMode == 2 || sortMode == 3) {
        // One material that is no integer, an empty one included, sends the whole fill back to
        // mode 1; the numbers read so far are then not used.
        for (int i = 0; i < count; ++i) {
            bool ok = false;
            materials[std::size_t(i)] = job.PDFPartList[std::size_t(i)].MaterialName.trimmed().toInt(&ok);
            if (!ok) {
                fill.FellBack = true;
                sortMode = 1;
                break;
            }
        }
    }
    fill.SortMode = sortMode == 2 || sortMode == 3 ? sortMode : 1;
    const TRowResolver resolver(job);
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[std::size_t(i)] = i;
    if (fill.SortMode == 1) {
        for (int i : order)
            fill.Rows.push_back(EntryRow(job, i, resolver));
        return fill;
    }
    // Stability keeps equal materials in list order: materials 7, 3, 7 give the indices 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return materials[std::size_t(a)] < materials[std::size_t(b)]; });
    if (fill.SortMode == 2) {
        for (int i : order)
            fill.Rows.push_back(EntryRow(job, i, resolver));
        return fill;
    }
    // Summed: the entry of the smallest material left and every further one of the same material text.
    // One group per material text, in the order of its first entry.
    struct Group {
        int placed = 0, quantity = 0, members = 0, last = -1;
    };
    std::vector<Group> groups;
    QHash<QString, int> groupOf;
    for (int i : order) {
        const TPDFListEntry &e = job.PDFPartList[std::size_t(i)];
        // Groups go by the exact text while the sort used the trimmed number, so "7" and " 7" sort
        // as equal but form two groups.
        const auto it = groupOf.constFind(e.MaterialName);
        const int g = it != groupOf.constEnd() ? *it : int(groups.size());
        if (g == int(groups.size())) {
            groupOf.insert(e.MaterialName, g);
            groups.emplace_back();
        }
        Group &group = groups[std::size_t(g)];
        group.placed += e.PlacedCount;
        group.quantity += e.Quantity;
        ++group.members;
        // The last member supplies the file name, text and change kind of the summed row.
        group.last = i;
    }
    // A set shows the first entry of its file that still has copies to
    // place, else the first of its file.
    QHash<QString, int> openByFile, firstByFile;
    // Counting down again leaves the first entry of a file. A file with nothing left to place gets
    // no key in openByFile, so the lookup below falls back to firstByFile.
    for (int i = count - 1; i >= 0; --i) {
        const TPDFListEntry &e = job.PDFPartList[std::size_t(i)];
        const QString file = FilePart(e.FilePath);
        firstByFile.insert(file, i);
        if (e.PlacedCount < e.Quantity)
            openByFile.insert(file, i);
    }
    for (const Group &group : groups) {
        TPartListRow row = EntryRow(job, group.last, resolver);
        // Judged by the sums: members at 1 / 3 and 2 / 2 give " 3 / 5" and "0".
        row.Done = group.placed < group.quantity ? QStringLiteral("0") : QStringLiteral("1");
        row.Counts = QStringLiteral(" %1 / %2").arg(group.placed).arg(group.quantity);
        if (group.members > 1) {
            row.Position = kSet;
            row.Entry = openByFile.value(row.FileName, firstByFile.value(row.FileName, -1));
        } else {
            row.Position = job.PDFPartList[std::size_t(group.last)].PositionName;
        }
        fill.Rows.push_back(row);
    }
    return fill;
}

// Looks the entry up afresh from position and file name instead of using row.Entry, so an index
// left over from before an earlier deletion is not followed. A summed row is refused because it
// stands for several entries.
bool DeletePartListRow(TBMJob &job, const TPartListRow &row, QString *error)
{
    if (row.Position == kSet) {
        if (error)
            *error = LanguagePropertyDialog().GetText(88741);
        return false;
    }
    const int index = ResolvePartListRow(job, row.Position, row.FileName);
    if (index < 0) {
        if (error)
            *error = LanguagePropertyDialog().GetText(88742);
        return false;
    }
    job.DeletePDFEntry(index);
    return true;
}

} // namespace lx
