#include "pdf/part_list_rows.h"

#include <algorithm>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"

namespace lx {
namespace {

const QString kSet = QStringLiteral("SET");

QString FilePart(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(slash + 1);
}

TPartListRow EntryRow(const TBMJob &job, int index)
{
    const TPDFListEntry &e = job.PDFPartList[std::size_t(index)];
    TPartListRow row;
    row.Done = e.PlacedCount >= e.Quantity ? QStringLiteral("1") : QStringLiteral("0");
    row.Counts = QStringLiteral(" %1 / %2").arg(e.PlacedCount).arg(e.Quantity);
    row.Position = e.PositionName;
    row.FileName = FilePart(e.FilePath);
    row.Text = e.Designation;
    row.ChangeKind = QString::number(e.ChangeKind);
    row.Entry = ResolvePartListRow(job, row.Position, row.FileName);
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
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[std::size_t(i)] = i;
    if (fill.SortMode == 1) {
        for (int i : order)
            fill.Rows.push_back(EntryRow(job, i));
        return fill;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return materials[std::size_t(a)] < materials[std::size_t(b)]; });
    if (fill.SortMode == 2) {
        for (int i : order)
            fill.Rows.push_back(EntryRow(job, i));
        return fill;
    }
    // Summed: the entry of the smallest material left and every further one of the same material text.
    std::vector<bool> taken(static_cast<std::size_t>(count), false);
    for (int first : order) {
        if (taken[std::size_t(first)])
            continue;
        const QString &material = job.PDFPartList[std::size_t(first)].MaterialName;
        int placed = 0, quantity = 0, members = 0, last = first;
        for (int i : order) {
            const TPDFListEntry &e = job.PDFPartList[std::size_t(i)];
            if (taken[std::size_t(i)] || e.MaterialName != material)
                continue;
            taken[std::size_t(i)] = true;
            placed += e.PlacedCount;
            quantity += e.Quantity;
            ++members;
            last = i;
        }
        TPartListRow row = EntryRow(job, last);
        row.Done = placed < quantity ? QStringLiteral("0") : QStringLiteral("1");
        row.Counts = QStringLiteral(" %1 / %2").arg(placed).arg(quantity);
        if (members > 1) {
            row.Position = kSet;
            // A set shows the first of its file that still has copies to place.
            const int open = job.IndexOfOpenPDFFile(row.FileName);
            row.Entry = open >= 0 ? open : job.IndexOfPDFFileName(row.FileName);
        } else {
            row.Position = job.PDFPartList[std::size_t(last)].PositionName;
        }
        fill.Rows.push_back(row);
    }
    return fill;
}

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
