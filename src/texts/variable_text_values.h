#pragma once
// The variable-text value editor without its window: the list of values
// (each a text and a quantity) a variable text steps through, what its
// buttons do to the list, and what OK does to the job: a new variable text
// in the frame drawn with the variable-text tool (create mode), or the
// edited group's header rewritten (edit mode).
//
// Values are shown in typing order (VisualToLogical) and stored in the
// order the files hold (LogicalToVisual).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/object_selection.h"
#include "texts/variable_text_fill.h"

namespace lx {

// Leading and trailing separators off a line, repeatedly; separators inside
// stay. The value editor and the text table clean lines by this one rule.
QString CleanTextSeparators(QString line, const QString &separator);

class TBMJob;
class TBMObject;

struct TVarTextValue {
    QString Value;
    QString Quantity = QStringLiteral("1");
};

class TVarTextValues {
public:
    // Empty: the grid is reset (its one row shows that there is no value).
    std::vector<TVarTextValue> Rows;

    int ValueCount() const { return int(Rows.size()); }
    // The header's lines (stored order) and quantities; a missing quantity reads "1".
    void LoadValues(const QStringList &lines, const QStringList &quantities);
    // A value at index i (from 0; clamped into the list), the rows from i on moving down.
    void InsertRow(int i, const QString &value, const QString &quantity);
    // Fewer than two values: the grid is reset.
    void DeleteRow(int i);
    void ResetGrid() { Rows.clear(); }
    // Leading and trailing separators off every value, one of each per pass.
    void CleanSeparators(const QString &separator);
    // Every value as lines for the spell checker, and the checked lines back.
    QStringList ValueTexts() const;
    void TakeCheckedTexts(const QStringList &checked);
    // The builder button: the first value when it holds "@#" (else an
    // empty text); the grid is emptied. Afterwards SetOnlyValue puts what
    // the builder gave as the only value.
    QString TakeBuilderText();
    void SetOnlyValue(const QString &value);
    // The first row (from 1) whose quantity is no whole number; 0 when all are.
    int FirstBadQuantity() const;
};

// The index of an edited variable text's header: `header` while it is a
// grouped one of group g in the job, else the header of group g; -1 for none.
int EditedTextHeaderIndex(const TBMJob &job, std::int32_t group, const TBMObject *header);

class TVariableTextEditor {
public:
    // 0 create mode, else the group edited.
    std::int32_t EditGroup = 0;
    // The header edited when it is a grouped variable text (a member
    // header): its group's number leads to the group's header. Null for
    // any other text.
    const TBMObject *EditHeader = nullptr;
    int EditedHeaderIndex(const TBMJob &job) const { return EditedTextHeaderIndex(job, EditGroup, EditHeader); }
    TRectL TextRect;
    bool VariableGraphic = false;
    // The column assignment a new variable text gets; the line-break part
    // stays from the previous creation.
    TColumnSettings Assignment;
    TVarTextValues Values;

    // FormShow: create mode resets the grid and the assignment's column
    // list (noColumnsText) and separator (a tab); edit mode shows the
    // header's variable-graphic flag.
    void FormShow(const TBMJob &job, const QString &noColumnsText);
    // The popup command: the first marked text header of job, loaded for
    // edit mode. False when there is none.
    bool LoadFirstMarkedText(const TBMJob &job);
    // OK. All quantities are checked first: on a bad one nothing changes
    // and its row (from 1) is returned. Otherwise the header is written
    // (edit) or made (create) and marked; returns 0 and the header.
    int Confirm(TBMJob &job, TBMObject **header = nullptr);
};

// The program's value editor state, made on first use.
TVariableTextEditor &VTextEingabe();

} // namespace lx
