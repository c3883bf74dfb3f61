#pragma once
// The rows of the part-list grid: one per entry in the order of the sort
// mode (1 position, 2 material, 3 material summed into one row per
// material), each resolved back to the entry it shows.
#include <QString>

#include <vector>

namespace lx {

class TBMJob;

struct TPartListRow {
    QString Done;       // "1" when placed as often as wanted, else "0"
    QString Counts;     // " placed / quantity"
    QString Position;   // position name, or "SET" for a summed group
    QString FileName;   // without folder
    QString Text;       // position text
    QString ChangeKind; // of the last comparison, "0" unchanged
    int Entry = -1;     // the entry shown (preview, drag, delete); -1 none
};

struct TPartListFill {
    std::vector<TPartListRow> Rows;
    int SortMode = 1;        // the mode filled; 1 after a fall-back
    bool FellBack = false;   // mode 2 or 3 asked with a material that is no whole number
};

// An empty list gives one row of "-" saying so.
TPartListFill FillPartListRows(const TBMJob &job, int sortMode);

// The entry a row with position p and file name f stands for: by name and
// file, else (or for a name with "-") the first of that file name.
int ResolvePartListRow(const TBMJob &job, const QString &position, const QString &fileName);

// Deletes the entry row shows (and its placed objects). False with a
// message in error for a "SET" row or one that shows no entry.
bool DeletePartListRow(TBMJob &job, const TPartListRow &row, QString *error = nullptr);

} // namespace lx
