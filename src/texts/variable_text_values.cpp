/*
 * Holds the rows of a variable text (a value and its quantity) while they are edited and writes
 * them into a job's header object. To edit an existing text, LoadFirstMarkedText has to run before
 * FormShow, because FormShow tells editing from creating by EditGroup. Row operations then work on
 * Values alone, and the job stays untouched until Confirm. Rows hold logical text order and the
 * object's lines hold visual order, so loading and writing each convert.
 */
#include "texts/variable_text_values.h"

#include <algorithm>

#include "editor/editor_state.h"
#include "editor/group_operations.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "texts/right_to_left.h"
#include "texts/variable_fields.h"

namespace lx {

namespace {

// Frames this small or smaller take no frame width or height.
constexpr std::int32_t SmallestTextFrame = 100;

// Marks go through ObjectSelection only for the current job; in another job the Marked flags are
// set directly.
bool SelectionIsOn(const TBMJob &job)
{
    return ObjectSelection && CurrentJob.get() == &job;
}

void UnmarkAll(TBMJob &job)
{
    if (SelectionIsOn(job)) {
        ObjectSelection->UnmarkAll();
        return;
    }
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 0;
}

void Mark(TBMJob &job, TBMObject &o)
{
    if (SelectionIsOn(job))
        ObjectSelection->MarkObject(o);
    else
        o.Marked = 1;
}

// ParseFieldNumber throws on a bad quantity, and by then the old lines are gone, so Confirm runs
// FirstBadQuantity first.
void WriteValues(TBMObject &header, const TVarTextValues &values)
{
    header.ClearLines();
    header.ClearQuantities();
    for (const TVarTextValue &row : values.Rows) {
        header.AddLine(LogicalToVisual(row.Value));
        header.AddQuantity(ParseFieldNumber(row.Quantity));
    }
}

} // namespace

// Lines decide the row count: a line without a quantity gets "1", and surplus quantities are
// dropped.
void TVarTextValues::LoadValues(const QStringList &lines, const QStringList &quantities)
{
    Rows.clear();
    for (int i = 0; i < lines.size(); ++i)
        Rows.push_back({VisualToLogical(lines.at(i)), quantities.value(i, QStringLiteral("1"))});
}

void TVarTextValues::InsertRow(int i, const QString &value, const QString &quantity)
{
    // An index out of range is pulled in: -1 inserts at the front, one past the end or more
    // appends.
    i = std::clamp(i, 0, ValueCount());
    Rows.insert(Rows.begin() + i, TVarTextValue{value, quantity});
}

void TVarTextValues::DeleteRow(int i)
{
    // With one row or none the grid is reset instead, whatever i is.
    if (ValueCount() < 2) {
        ResetGrid();
        return;
    }
    if (i >= 0 && i < ValueCount())
        Rows.erase(Rows.begin() + i);
}

QString CleanTextSeparators(QString s, const QString &separator)
{
    const qsizetype n = separator.size();
    // An empty separator must leave here: every string starts with it and removing it changes
    // nothing, so the loop below would never end.
    if (n == 0 || !s.contains(separator))
        return s;
    // Each pass takes at most one separator off either end: ";;a;b;" with ";" becomes ";a;b", then
    // "a;b". Separators inside the text stay.
    for (;;) {
        const bool starts = s.startsWith(separator);
        const bool ends = s.endsWith(separator);
        if (!starts && !ends)
            break;
        if (starts)
            s.remove(0, n);
        // The ending was taken before the start came off; fewer characters
        // left than a separator means it was the same one.
        if (ends && s.size() >= n)
            s.chop(n);
    }
    return s;
}

void TVarTextValues::CleanSeparators(const QString &separator)
{
    for (TVarTextValue &row : Rows)
        row.Value = CleanTextSeparators(row.Value, separator);
}

QStringList TVarTextValues::ValueTexts() const
{
    QStringList texts;
    for (const TVarTextValue &row : Rows)
        texts << row.Value;
    return texts;
}

// Texts are matched to rows by position; rows beyond the checked list keep their value, and
// quantities are not touched.
void TVarTextValues::TakeCheckedTexts(const QStringList &checked)
{
    for (int i = 0; i < ValueCount() && i < checked.size(); ++i)
        if (Rows[std::size_t(i)].Value != checked.at(i))
            Rows[std::size_t(i)].Value = checked.at(i);
}

QString TVarTextValues::TakeBuilderText()
{
    // Read before the reset, which discards the rows even when the text holds no "@#" and an empty
    // string is returned.
    const QString first = Rows.empty() ? QString() : Rows.front().Value;
    ResetGrid();
    return first.contains(QLatin1String("@#")) ? first : QString();
}

void TVarTextValues::SetOnlyValue(const QString &value)
{
    Rows.clear();
    Rows.push_back({value, QStringLiteral("1")});
}

int TVarTextValues::FirstBadQuantity() const
{
    for (int i = 0; i < ValueCount(); ++i) {
        try {
            ParseFieldNumber(Rows[std::size_t(i)].Quantity);
        } catch (const FieldNumberError &) {
            // Counted from 1, so that 0 can mean every quantity parses.
            return i + 1;
        }
    }
    return 0;
}

void TVariableTextEditor::FormShow(const TBMJob &job, const QString &noColumnsText)
{
    // When editing, the loaded rows and the assignment are kept; only the graphic flag is read,
    // false if the header is not found.
    if (EditGroup != 0) {
        const int h = EditedHeaderIndex(job);
        VariableGraphic = h >= 0 && job.Items(h).VariableGraphic != 0;
        return;
    }
    Values.ResetGrid();
    VariableGraphic = false;
    Assignment.Separator = true;
    Assignment.SeparatorText = QStringLiteral("\t");
    Assignment.Columns = noColumnsText;
}

int EditedTextHeaderIndex(const TBMJob &job, std::int32_t group, const TBMObject *header)
{
    // The remembered header wins only while it is in the job, is still a member header and has the
    // same group; otherwise the group number decides.
    if (header) {
        const int i = job.IndexOf(header);
        if (i >= 0 && IsMemberHeader(job.Items(i)) && job.Items(i).Group == group)
            return i;
    }
    return FindGroupHeader(job, group);
}

bool TVariableTextEditor::LoadFirstMarkedText(const TBMJob &job)
{
    for (int i = 0; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Marked && IsTextGroupHeader(o)) {
            EditGroup = o.Group;
            // Null for a header that is no member header; it is then found again through
            // EditGroup.
            EditHeader = IsMemberHeader(o) ? &o : nullptr;
            Values.LoadValues(o.Lines, o.Quantities);
            return true;
        }
    }
    return false;
}

// Returns 0 when done, or the row number of the first bad quantity, before anything in the job or
// the grid has changed.
int TVariableTextEditor::Confirm(TBMJob &job, TBMObject **made)
{
    if (const int bad = Values.FirstBadQuantity())
        return bad;
    UnmarkAll(job);
    TBMObject *header = nullptr;
    if (EditGroup != 0) {
        // A variable text has no letters; one that still had some loses
        // them by its own number, and a grouped one stays in its group by
        // its header. Those of a group it stands in are other members'.
        const int h = EditedHeaderIndex(job);
        if (h >= 0 && !IsMemberHeader(job.Items(h))) {
            TBMObject &t = job.Items(h);
            const TLetterPlace place =
                SelectionIsOn(job) ? ObjectSelection->TakeLettersOfText(t) : TakeLettersOfText(job, t);
            ReturnLettersOfText(job, t, place);
            // Read again from the object, so that the lookup below follows the group it has after
            // its letters were taken out.
            EditGroup = t.Group;
            EditHeader = IsMemberHeader(t) ? &t : nullptr;
        }
        if (h >= 0) {
            // Looked up afresh, since h dates from before the letters were handled.
            header = &job.Items(EditedHeaderIndex(job));
            Mark(job, *header);
            header->VariableGraphic = VariableGraphic ? 1 : 0;
            WriteValues(*header, Values);
        }
    } else {
        // The default object is copied first, so the fields set below override what it brings
        // along.
        auto o = std::make_unique<TBMObject>();
        if (DefaultObject)
            TBMJob::CopyObject(*DefaultObject, *o);
        o->Kind = ObjectKind::DataHeader;
        o->VariableGraphic = VariableGraphic ? 1 : 0;
        o->Group = job.NextFreeGroup();
        o->GroupIndex = 0;
        o->TextFlags.Exclude(1); // a default object read from an older job may carry it
        o->TextFlags.Include(0);
        o->XL = TextRect.Left;
        o->XR = TextRect.Right;
        o->YL = TextRect.Top;
        o->YR = TextRect.Bottom;
        o->UpdateAnchorPoint();
        const std::int32_t w = TextRect.Right - TextRect.Left;
        const std::int32_t hgt = TextRect.Bottom - TextRect.Top;
        // A frame 100 wide gives width 0, one 101 wide keeps 101; the height follows the same
        // rule.
        o->Width = w <= SmallestTextFrame ? 0 : w;
        o->Height = hgt <= SmallestTextFrame ? 0 : hgt;
        WriteValues(*o, Values);
        WriteColumnSettings(*o, Assignment);
        // The pointer is taken before the move empties o; from AddObject on, the job owns the
        // object.
        header = o.get();
        job.AddObject(std::move(o));
        Mark(job, *header);
    }
    job.Saved = 0;
    Values.ResetGrid();
    if (made)
        *made = header;
    return 0;
}

// One editor, made on the first call and shared by every caller, so its state lasts from one use
// to the next.
TVariableTextEditor &VTextEingabe()
{
    static TVariableTextEditor editor;
    return editor;
}

} // namespace lx
