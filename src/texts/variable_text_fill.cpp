#include "texts/variable_text_fill.h"

#include <QStringList>

#include <algorithm>
#include <optional>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "texts/column_list.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

namespace lx {

TColumnSettings ReadColumnSettings(const TBMObject &object)
{
    TColumnSettings s;
    s.Columns = object.Name;
    s.LineBreak = object.ColumnOption1 != 0;
    s.LineBreakText = object.SeparatorText;
    s.Separator = object.SeparatorKind != 0;
    s.SeparatorText = object.DividerText;
    s.ManualSeparators = object.ColumnOption2 != 0;
    return s;
}

void WriteColumnSettings(TBMObject &object, const TColumnSettings &s)
{
    object.Name = s.Columns.left(255);
    object.ColumnOption1 = s.LineBreak ? 1 : 0;
    object.SeparatorText = s.LineBreakText.left(255);
    object.SeparatorKind = s.Separator ? 1 : 0;
    object.DividerText = s.SeparatorText.left(255);
    object.ColumnOption2 = s.ManualSeparators ? 1 : 0;
}

bool IsVariableTextObject(const TBMObject &object)
{
    return object.Kind == ObjectKind::DataHeader && (object.TextFlags.Has(0) || object.TextFlags.Has(1));
}

bool IsFilledFromTextList(const TBMObject &object)
{
    return IsVariableTextObject(object) && IsValidColumnList(object.Name, false);
}

int ResolveColumnReference(const QString &reference)
{
    if (!reference.contains(QLatin1Char('@'))) {
        try {
            return ParseFieldNumber(reference);
        } catch (const FieldNumberError &) {
            return 0;
        }
    }
    const TTextListGrid &g = TextList();
    for (int c = 1; c < g.ColCount(); ++c) {
        QString header = g.Cell(c, 0);
        if (header.contains(QLatin1Char('*')))
            header.remove(0, 1);
        if (reference == QLatin1Char('@') + header)
            return c;
    }
    return 0;
}

TColumnItem SplitColumnItem(const QString &item)
{
    TColumnItem out;
    QString rest = item;
    // The prefix part, when there is one, stands before the suffix part.
    if (const qsizetype s = rest.indexOf(QLatin1Char('{')); s >= 0) {
        out.Suffix = rest.mid(s + 1);
        rest.truncate(s);
    }
    if (const qsizetype p = rest.indexOf(QLatin1Char('}')); p >= 0) {
        out.Prefix = rest.mid(p + 1);
        rest.truncate(p);
    }
    out.Reference = rest;
    return out;
}

namespace {

bool ReversePrintOrder()
{
    const TProgramOptionValues *o = FieldContext().OptionsPtr();
    return o && o->ChangePrintOrder;
}

// Whether a cell holds an "@" (a field may stand in it) or a ":" (a
// command may), found in one pass.
struct TCellMarks {
    bool At = false;
    bool Colon = false;
};
TCellMarks MarksOf(const QString &cell)
{
    TCellMarks m;
    for (const QChar c : cell) {
        m.At = m.At || c == QLatin1Char('@');
        m.Colon = m.Colon || c == QLatin1Char(':');
    }
    return m;
}

// A cell as GetTextListCellText gives it; plain cells (no field, no
// command) are their own text and skip the reader.
QString ShownCell(const QString &cell, TCellMarks marks, int col, int row)
{
    if (!marks.At && !marks.Colon)
        return cell;
    return GetTextListCellText(col, row);
}

// Literal text in a line of fields: written as a text field, as literal
// words in front of a field would be dropped. A "#" cannot stand in one.
QString AsTextField(const QString &literal)
{
    if (literal.isEmpty() || literal.contains(QLatin1Char('#')))
        return literal;
    return QStringLiteral("@#TEXT0_") + literal + QStringLiteral("#@");
}

void FillObject(TBMObject &o, int first, int last, int leading, bool reverse)
{
    o.ClearLines();
    o.ClearQuantities();
    if (leading > 0) {
        o.AddLine(QString());
        o.AddQuantity(leading);
    }
    if (!o.TextFlags.Has(0) && o.FontType != FontKind::PdfPage)
        o.TextFlags.Include(0);
    QString separator;
    if (o.ColumnOption1)
        separator = o.ColumnOption2 ? QString() : o.SeparatorText;
    else if (o.SeparatorKind)
        separator = o.DividerText;

    struct TItem {
        int Col;
        QString Prefix;
        QString Suffix;
    };
    std::vector<TItem> items;
    for (const QString &entry : o.Name.split(QLatin1Char(','))) {
        TColumnItem item = SplitColumnItem(entry);
        const int c = ResolveColumnReference(item.Reference);
        if (c > 0)
            items.push_back({c, std::move(item.Prefix), std::move(item.Suffix)});
    }

    // Line k is built column by column: each column's prefix goes in front
    // of the line so far, the separator after it, then the cell and suffix.
    const int rows = std::max(0, last - first + 1);
    o.Lines.reserve(o.Lines.size() + rows);
    o.Quantities.reserve(o.Quantities.size() + rows);
    const QString one = QStringLiteral("1");
    const TTextListGrid &g = TextList();
    // Pieces of one line once a cell keeps its counter fields: literal
    // text, or fields a label expands.
    struct TPiece {
        QString Text;
        bool Fields;
    };
    std::vector<TPiece> pieces;
    const auto anyText = [&pieces] {
        return std::any_of(pieces.cbegin(), pieces.cend(), [](const TPiece &p) { return !p.Text.isEmpty(); });
    };
    // Room for a line as long as the one before, so that most lines are
    // built in one buffer.
    qsizetype room = 0;
    for (int r = first; r <= last; ++r) {
        const int source = reverse ? first + last - r : r;
        QString line;
        line.reserve(room);
        bool inPieces = false, used = false;
        for (const TItem &item : items) {
            const QString cell = g.Cell(item.Col, source);
            if (cell.isEmpty())
                continue;
            used = true;
            // One look at the held cell: without an "@" it holds no field.
            const TCellMarks marks = MarksOf(cell);
            const std::optional<QString> fields =
                marks.At ? CellCounterFields(g, cell, item.Col, source) : std::nullopt;
            if (!fields && !inPieces) {
                const QString value = ShownCell(cell, marks, item.Col, source);
                if (item.Prefix.isEmpty()) {
                    // Nothing goes in front: the line grows where it is.
                    if (!line.isEmpty())
                        line += separator;
                    line += value;
                    line += item.Suffix;
                    continue;
                }
                QString text;
                text.reserve(item.Prefix.size() + line.size() + separator.size() + value.size() + item.Suffix.size());
                text += item.Prefix;
                text += line;
                if (!text.isEmpty())
                    text += separator;
                text += value;
                text += item.Suffix;
                line = std::move(text);
                continue;
            }
            if (!inPieces) {
                inPieces = true;
                pieces.clear();
                pieces.push_back({std::move(line), false});
            }
            // As above: the prefix in front of the line so far, the
            // separator after it, then the cell and its suffix.
            const bool before = !item.Prefix.isEmpty() || anyText();
            pieces.insert(pieces.begin(), {item.Prefix, false});
            if (before)
                pieces.push_back({separator, false});
            pieces.push_back(fields ? TPiece{*fields, true} : TPiece{ShownCell(cell, marks, item.Col, source), false});
            pieces.push_back({item.Suffix, false});
        }
        if (inPieces) {
            line.clear();
            for (const TPiece &p : pieces)
                line += p.Fields ? p.Text : AsTextField(p.Text);
        }
        room = line.size() + 8;
        if (!used)
            line = QString(); // a row of empty cells gives a null line, reserved or not
        o.Lines.append(std::move(line));
        o.Quantities.append(one);
    }
}

} // namespace

void ApplyTextListToJob(TBMJob &job, int first, int last, int emptyLeadingLabels)
{
    // The column fields read the same rows.
    FieldContext().ListFirstRow = first;
    FieldContext().ListLastRow = last;
    const bool reverse = ReversePrintOrder();
    for (int i = 0; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.FontType == FontKind::PdfPage && o.PDFData.FileNameSource == 2)
            o.Name = QString::number(o.PDFData.FileNameColumn);
        if (!IsFilledFromTextList(o))
            continue;
        FillObject(o, first, last, emptyLeadingLabels, reverse);
        o.NeedsRefresh = 1;
    }
}

void ApplyTextListToJob(int first, int last, int emptyLeadingLabels)
{
    if (CurrentJob)
        ApplyTextListToJob(*CurrentJob, first, last, emptyLeadingLabels);
}

void ApplyWholeTextListToJob()
{
    ApplyTextListToJob(1, TextList().RowCount() - 1, 0);
}

void MarkReferencedTextListColumns(const QString &list)
{
    if (!IsValidColumnList(list, false))
        return;
    TTextListGrid &g = TextList();
    for (const QString &entry : list.split(QLatin1Char(','))) {
        const int c = ResolveColumnReference(SplitColumnItem(entry).Reference);
        if (c > 0 && c < g.ColCount())
            g.SetCell(c, 0, QLatin1Char('*') + g.Cell(c, 0));
    }
}

void ClearTextListColumnMarks()
{
    TTextListGrid &g = TextList();
    for (int c = 1; c < g.ColCount(); ++c) {
        QString h = g.Cell(c, 0);
        const qsizetype at = h.indexOf(QLatin1Char('*'));
        if (at >= 0) {
            h.remove(at, 1);
            g.SetCell(c, 0, h);
        }
    }
}

bool IsTextListColumnMarked(int col)
{
    return TextList().Cell(col, 0).contains(QLatin1Char('*'));
}

namespace {

bool ListIsEmpty(const QString &list)
{
    return list.isEmpty() || IsNoColumnsText(list);
}

// The items of list that do not refer to col (marks cleared first, so
// "@" references compare with the plain headers).
QStringList ItemsWithout(const QString &list, int col)
{
    QStringList kept;
    for (const QString &entry : list.split(QLatin1Char(',')))
        if (ResolveColumnReference(SplitColumnItem(entry).Reference) != col)
            kept.append(entry);
    return kept;
}

} // namespace

void AddColumnToVariableText(TBMObject *selected, int col)
{
    if (!selected || !selected->TextFlags.Has(0))
        return;
    ClearTextListColumnMarks();
    QString list = selected->Name;
    if (ListIsEmpty(list))
        list = QString::number(col);
    else if (ItemsWithout(list, col).size() == list.split(QLatin1Char(',')).size())
        list = QString::number(col) + QLatin1Char(',') + list;
    selected->Name = list.left(255);
    MarkReferencedTextListColumns(selected->Name);
}

void RemoveColumnFromVariableText(TBMObject *selected, int col)
{
    if (!selected || !selected->TextFlags.Has(0))
        return;
    ClearTextListColumnMarks();
    const QString list = selected->Name;
    if (ListIsEmpty(list))
        return;
    const QStringList kept = ItemsWithout(list, col);
    if (kept.isEmpty()) {
        selected->Name = NoColumnsText();
        selected->ClearLines();
        selected->ClearQuantities();
        selected->NeedsRefresh = 1;
    } else {
        selected->Name = kept.join(QLatin1Char(','));
    }
    MarkReferencedTextListColumns(selected->Name);
}

void ExpandVariableTextCopies(TBMJob &job, bool firstLineIsLeading)
{
    const std::int32_t copies = FieldContext().CopiesCount();
    const bool grouped = FieldContext().CopyOrder() == 1;
    for (int i = 0; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        o.SavedLineCount = o.LineCount();
        // A text of its own values holds the values of the labels, not of
        // their copies: the composer gives every copy its label's value.
        if (o.Kind != ObjectKind::DataHeader || !o.TextFlags.Has(0) || !IsFilledFromTextList(o))
            continue;
        const int from = firstLineIsLeading ? 2 : 1;
        const int to = o.LineCount();
        if (from > to)
            continue;
        if (grouped) {
            for (int l = from; l <= to; ++l)
                o.SetQuantity(l, o.GetQuantity(l) * copies);
        } else {
            for (int n = 1; n < copies; ++n)
                for (int l = from; l <= to; ++l) {
                    o.AddLine(o.GetLine(l));
                    o.SetQuantity(o.LineCount(), o.GetQuantity(l));
                }
        }
    }
}

void RemoveVariableTextCopies(TBMJob &job)
{
    for (int i = 0; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Kind != ObjectKind::DataHeader || !o.TextFlags.Has(0))
            continue;
        if (o.SavedLineCount != 0)
            while (o.LineCount() > o.SavedLineCount)
                o.DeleteLine(o.LineCount());
    }
    for (int i = 0; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(0) && o.LineCount() > 1
            && o.GetLine(1).contains(QLatin1String("@#"))) {
            o.ClearLines();
            o.ClearQuantities();
        }
    }
}

} // namespace lx
