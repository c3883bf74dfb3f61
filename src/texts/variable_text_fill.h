#pragma once
// Variable texts take their lines from the text list: one line per row,
// built from the columns of the object's column list (column_list.h) with
// their prefixes, suffixes and the object's separator. Also the column
// marks ("*" in front of a column header) that show which columns the
// selected variable text uses, and the header clicks that add a column to
// its list or take one out.
//
// The job's objects keep the column assignment in these fields:
//   line-break flag ColumnOption1, line-break text SeparatorText,
//   separator flag SeparatorKind, separator text DividerText,
//   manual-separators flag ColumnOption2.
#include <QString>

namespace lx {

class TBMJob;
class TBMObject;

// The column assignment of one variable text, as the dialog edits it.
struct TColumnSettings {
    QString Columns;
    bool LineBreak = false;
    QString LineBreakText;
    bool Separator = false;
    QString SeparatorText;
    bool ManualSeparators = false;
    bool operator==(const TColumnSettings &) const = default;
};
TColumnSettings ReadColumnSettings(const TBMObject &object);
void WriteColumnSettings(TBMObject &object, const TColumnSettings &settings);

// A variable text: a data header with variable-text bit 0 or 1.
bool IsVariableTextObject(const TBMObject &object);
// A variable text whose lines ApplyTextListToJob builds from the list (a
// valid column list): a run gives it the empty leading line, so its line
// is picked by the sheet position. A text of its own values has none and
// is picked by the label's number.
bool IsFilledFromTextList(const TBMObject &object);

// A column number, or "@" and a header (a marked header compared without
// its "*"); 0 when it names no data column of TextList.
int ResolveColumnReference(const QString &reference);

// One item of a column list split into reference, prefix and suffix.
struct TColumnItem {
    QString Reference;
    QString Prefix;
    QString Suffix;
};
TColumnItem SplitColumnItem(const QString &item);

// Rebuilds the lines of every variable text of job from TextList rows
// first..last (reverse print order from the options reverses them); an
// empty first line with quantity emptyLeadingLabels comes first when that
// is above 0. Objects with an invalid column list keep their lines.
void ApplyTextListToJob(TBMJob &job, int first, int last, int emptyLeadingLabels);
// The same for CurrentJob (nothing without one).
void ApplyTextListToJob(int first, int last, int emptyLeadingLabels);
// All data rows of TextList into CurrentJob.
void ApplyWholeTextListToJob();

// Column marks: "*" in front of the headers of the columns list refers to.
void MarkReferencedTextListColumns(const QString &list);
void ClearTextListColumnMarks();
bool IsTextListColumnMarked(int col);

// Header clicks on column col for the one selected variable text (null:
// not exactly one object selected, or it is no variable text; nothing
// happens). Adding keeps the list (a column already in it stays where it
// is); removing takes out only the items that refer to col, and an object
// left without columns gets the no-columns text and loses its lines.
void AddColumnToVariableText(TBMObject *selected, int col);
void RemoveColumnFromVariableText(TBMObject *selected, int col);

// Copies of the texts filled from the list: lines repeated (order
// "1,2,3 1,2,3") or quantities multiplied ("1,1,1 2,2,2") by the copies
// count; firstLineIsLeading leaves line 1 (the empty leading labels) out.
// A text of its own values keeps its lines: they are the labels' values,
// which every copy of a label shares (the sheet composer picks them).
void ExpandVariableTextCopies(TBMJob &job, bool firstLineIsLeading);
void RemoveVariableTextCopies(TBMJob &job);

} // namespace lx
