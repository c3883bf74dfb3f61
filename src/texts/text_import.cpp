/*
 * Cuts imported lines into cells or parts and writes them either to the shared text list or to a
 * job's text objects. PlaceImportLines is the switch: from the placing, and from whether the job
 * has variable texts, it picks the one function that writes. A range counts lines from 1 with both
 * ends included, while the line lists count from 0, so the loops run from From - 1 to To - 1.
 * ParseImportRange must have bounded the range before, as the writers do not check it against the
 * number of lines. The functions that change a job reset its Saved once at their end.
 */
#include "texts/text_import.h"

#include <algorithm>

#include "editor/group_operations.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "settings/program_option.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

namespace lx {

namespace {

constexpr std::uint32_t FixedTextFlag = 0x2;

// The line cut at every separator: the text before each is a cell, the rest
// after the last is the last cell. An empty separator never cuts.
QStringList CutAt(const QString &line, const QString &separator)
{
    // QString::split with an empty separator would cut between all characters, so this case is
    // handled apart.
    if (separator.isEmpty())
        return {line};
    return line.split(separator);
}

void PlaceCells(const QString &line, int col, int row, const QString &divString)
{
    const QStringList cells = CutAt(line, divString);
    for (int k = 0; k < cells.size(); ++k) {
        // Columns are added until the target exists. With 3 columns and col 2, "a|b|c" cut at "|"
        // goes to columns 2, 3 and 4, and two columns are appended on the way.
        while (col + k >= TextList().ColCount())
            AppendTextListColumn();
        SetTextListCell(col + k, row, cells.at(k));
    }
}

std::vector<TBMObject *> TextObjects(TBMJob &job, bool variableOnly)
{
    // The pointers are in job order; the callers match lines or parts to texts by this position.
    std::vector<TBMObject *> found;
    for (int i = 0; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (IsTextGroupHeader(o) && (!variableOnly || o.TextFlags.Has(0)))
            found.push_back(&o);
    }
    return found;
}

} // namespace

TextImportMode ImportModeForFileType(int fileType)
{
    // File types without a case of their own, 1 and 5 among them, are read as ANSI lines.
    switch (fileType) {
    case 2: return TextImportMode::UnicodeLines;
    case 3: return TextImportMode::AnsiColumn;
    case 4: return TextImportMode::UnicodeColumn;
    default: return TextImportMode::AnsiLines;
    }
}

QStringList TabFields(const QString &line)
{
    return line.split(QLatin1Char('\t'));
}

QStringList TakeTabColumn(const QStringList &lines, int column)
{
    QStringList taken;
    taken.reserve(lines.size());
    for (const QString &line : lines) {
        qsizetype from = 0;
        // Each round steps past one tab; from turns -1 when the line has too few. For column 1 of
        // "a\tb\tc" (\t a tab), from goes from 0 to 2 and the next tab is at 3, so "b" is taken.
        for (int k = 0; k < column && from >= 0; ++k) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
            from = tab < 0 ? -1 : tab + 1;
        }
        if (from < 0) {
            // A short line still gives an entry, so the result has as many entries as lines and
            // line numbers stay valid for a range.
            taken << QString();
            continue;
        }
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
        taken << (tab < 0 ? line.mid(from) : line.mid(from, tab - from));
    }
    return taken;
}

QString ImportLine(const QStringList &lines, int i)
{
    // value() gives an empty string for an index outside the list, so such an index also yields
    // one blank.
    const QString line = lines.value(i);
    return line.isEmpty() ? QStringLiteral(" ") : line;
}

std::optional<TImportRange> ParseImportRange(const QString &from, const QString &to, int lineCount,
                                             RangeProblem *problem)
{
    TImportRange r;
    try {
        r.From = ParseFieldNumber(from);
        r.To = ParseFieldNumber(to);
    } catch (const FieldNumberError &) {
        if (problem)
            *problem = RangeProblem::NotANumber;
        return std::nullopt;
    }
    // Lines past the file's end are not there to place.
    r.From = std::max(r.From, 1);
    // With 12 lines, "5" to "20" becomes 5 to 12, while "15" to "20" becomes 15 to 12 and is
    // refused as Empty. A lineCount of 0 is refused the same way, as From is at least 1.
    r.To = std::min(r.To, lineCount);
    if (r.To < r.From) {
        if (problem)
            *problem = RangeProblem::Empty;
        return std::nullopt;
    }
    if (problem)
        *problem = RangeProblem::None;
    return r;
}

void InsertLinesIntoTextList(const QStringList &lines, const TImportRange &range, const QString &divString)
{
    // Column 0 and row 0 are not written to, even when the current cell lies there.
    const int c = std::max(TextList().CurrentCol(), 1);
    const int r = std::max(TextList().CurrentRow(), 1);
    for (int i = range.From - 1, k = 0; i <= range.To - 1; ++i, ++k) {
        if (k > 0)
            InsertTextListRow(r + k);
        PlaceCells(ImportLine(lines, i), c, r + k, divString);
    }
}

void AppendLinesToTextList(const QStringList &lines, const TImportRange &range, const QString &divString)
{
    const int rowsBefore = TextList().RowCount();
    const int c = std::max(TextList().CurrentCol(), 1);
    // Rows are also made for the lines before From, and they stay unfilled. With 10 rows and the
    // range 3 to 5, five rows are appended and the lines go to rows 12 to 14.
    for (int n = 0; n < range.To; ++n)
        AppendTextListRow();
    for (int i = range.From - 1; i <= range.To - 1; ++i)
        PlaceCells(ImportLine(lines, i), c, rowsBefore + i, divString);
}

int CountTextObjects(const TBMJob &job)
{
    return int(TextObjects(const_cast<TBMJob &>(job), false).size());
}

int CountVariableTexts(const TBMJob &job)
{
    return int(TextObjects(const_cast<TBMJob &>(job), true).size());
}

void FillVariableTexts(TBMJob &job, const QStringList &lines, const TImportRange &range, const QString &varTextDiv)
{
    const std::vector<TBMObject *> texts = TextObjects(job, true);
    for (int i = range.From - 1; i <= range.To - 1; ++i) {
        const QStringList parts = CutAt(ImportLine(lines, i), varTextDiv);
        // Parts beyond the last variable text are dropped, and texts beyond the last part are left
        // untouched by this line.
        const std::size_t n = std::min(std::size_t(parts.size()), texts.size());
        for (std::size_t k = 0; k < n; ++k) {
            TBMObject &t = *texts[k];
            if (i == 0) {
                t.ClearLines();
                t.ClearQuantities();
            }
            t.AddLine(parts.at(qsizetype(k)));
            t.AddQuantity(1);
        }
    }
    job.Saved = 0;
}

void ReplaceTexts(TBMJob &job, const QStringList &lines, TImportRange range)
{
    const std::vector<TBMObject *> texts = TextObjects(job, false);
    // Lines without a matching text object are dropped. The range is passed by value, so the
    // caller's stays as it was.
    range.To = std::min(range.To, int(texts.size()));
    // Deleting letters moves the headers in the list, not in memory.
    for (int i = range.From - 1; i <= range.To - 1; ++i) {
        TBMObject &t = *texts[std::size_t(i)];
        // The old letters are taken out before the line changes, and their place is handed back
        // once the new characters have been appended to the job.
        const TLetterPlace place = TakeLettersOfText(job, t);
        t.ClearLines();
        t.ClearQuantities();
        t.AddLine(ImportLine(lines, i));
        AddCharacterObjects(job, t);
        ReturnLettersOfText(job, t, place);
    }
    job.Saved = 0;
}

void AppendTextObjects(TBMJob &job, const QStringList &lines, const TImportRange &range,
                       const TBMObject *defaultObject)
{
    for (int i = range.From - 1; i <= range.To - 1; ++i) {
        auto made = std::make_unique<TBMObject>();
        if (defaultObject)
            TBMJob::CopyObject(*defaultObject, *made);
        // These fields are set after the copy, which would otherwise overwrite them with the
        // default object's values.
        made->Kind = ObjectKind::DataHeader;
        made->Group = job.NextFreeGroup();
        made->GroupIndex = 0;
        made->TextFlags.Bits |= FixedTextFlag;
        made->ClearLines();
        made->ClearQuantities();
        made->AddLine(ImportLine(lines, i));
        // made is empty after the move below, so the header is reached through this reference.
        TBMObject &header = *made;
        job.AddObject(std::move(made));
        AddCharacterObjects(job, header);
    }
    job.Saved = 0;
}

void AddCharacterObjects(TBMJob &job, const TBMObject &text)
{
    const QString line = text.Lines.value(0);
    // The header may move while the job grows; copy it first.
    TBMObject source;
    TBMJob::CopyObject(text, source);
    for (int k = 1; k <= line.size(); ++k) {
        auto c = std::make_unique<TBMObject>();
        TBMJob::CopyObject(source, *c);
        c->ClearLines();
        c->ClearQuantities();
        c->Kind = ObjectKind::Character;
        c->Marked = 1;
        c->Group = source.Group;
        // Characters count from 1 within the group; index 0 belongs to the header. The text "AB"
        // gives objects 1 and 2, each with one character as its only line.
        c->GroupIndex = k;
        c->Rotation = 0;
        c->Slant = 0;
        c->AddLine(line.mid(k - 1, 1));
        c->ClearPoints();
        job.AddObject(std::move(c));
    }
}

TQuantitySplit SplitTrailingQuantity(const QString &text)
{
    // Searches backwards for the last digit, then for the start of its run. "Bolt M8 25 pcs" gives
    // the text "Bolt M8 " and the quantity "25"; the 8 stays because a blank ends the run.
    qsizetype end = text.size() - 1;
    while (end >= 0 && !text.at(end).isDigit())
        --end;
    if (end < 0)
        return {text, QStringLiteral("0")};
    qsizetype start = end;
    while (start > 0 && text.at(start - 1).isDigit())
        --start;
    QString quantity;
    for (QChar ch : text.mid(start))
        if (ch.isDigit())
            quantity += ch;
    return {text.left(start), quantity};
}

std::optional<QStringList> RepeatByQuantities(const QStringList &texts, const QStringList &quantities, int maxLines,
                                              int *badRow, bool *tooMany)
{
    // Every quantity is checked before anything is built, so a mistyped row
    // or a huge count leaves the window as it was.
    std::int64_t total = 0;
    std::vector<std::int32_t> counts;
    for (int r = 0; r < texts.size(); ++r) {
        std::int32_t n = 0;
        try {
            n = ParseFieldNumber(quantities.value(r));
        } catch (const FieldNumberError &) {
            if (badRow)
                *badRow = r + 1;
            return std::nullopt;
        }
        n = std::max<std::int32_t>(n, 0); // a negative count adds nothing, as 0
        total += n;
        // Checked after every row, so the 64-bit total cannot overflow and the reserve below is
        // bounded by maxLines.
        if (total > maxLines) {
            if (badRow)
                *badRow = r + 1;
            if (tooMany)
                *tooMany = true;
            return std::nullopt;
        }
        counts.push_back(n);
    }
    QStringList out;
    out.reserve(qsizetype(total));
    for (int r = 0; r < texts.size(); ++r)
        for (std::int32_t k = 0; k < counts[std::size_t(r)]; ++k)
            out << texts.at(r);
    return out;
}

void PlaceImportLines(TBMJob *job, const QStringList &lines, const TImportRange &range,
                      const TImportPlacing &placing, const TBMObject *defaultObject)
{
    if (range.To < range.From)
        return;
    if (placing.UseTextList) {
        if (placing.Insert)
            InsertLinesIntoTextList(lines, range, placing.DivString);
        else
            AppendLinesToTextList(lines, range, placing.DivString);
        return;
    }
    if (!job)
        return;
    // Appending makes new texts even when the job has variable ones; only inserting looks for
    // those, and replaces fixed texts when there are none.
    if (!placing.Insert)
        AppendTextObjects(*job, lines, range, defaultObject);
    else if (CountVariableTexts(*job) > 0)
        FillVariableTexts(*job, lines, range, placing.VarTextDiv);
    else
        ReplaceTexts(*job, lines, range);
}

TImportPlacing PlacingFromOptions(bool insert)
{
    TImportPlacing p;
    p.Insert = insert;
    // Without loaded options UseTextList keeps its default, false, so the lines go to the job.
    if (ProgramOptions) {
        p.UseTextList = ProgramOptions->UseTextList;
        p.DivString = ProgramOptions->DivString;
        p.VarTextDiv = ProgramOptions->VarTextDiv;
    } else {
        p.DivString = QStringLiteral(" | ");
        p.VarTextDiv = QStringLiteral("#");
    }
    return p;
}

} // namespace lx
