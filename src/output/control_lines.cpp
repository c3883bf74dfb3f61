/*
 * Reads the control texts in text list cells and turns them into run state, row numbers and raw
 * printer documents. Control cells are found by substring search and their options are cut apart
 * at semicolons. IsModulePrinting and ParseLabelEndLine write the shared LabelEndState;
 * SumModuleLabelLength takes the length column from it, so IsModulePrinting has to run first. The
 * row finders give the bounds of a label or a job section, and ExecutePrinterControlLine sends the
 * documents through the output sink.
 */
#include "output/control_lines.h"

#include <QLocale>

#include <cmath>
#include <limits>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"

namespace lx {

namespace {

const QString kModulePrinting = QStringLiteral(":#moduleprinting");
const QString kLengthColumn = QStringLiteral(":#DL");
const QString kLabelEnd = QStringLiteral(":#labelend");
const QString kCopies = QStringLiteral(":#copies");
const QString kMarker = QStringLiteral(":#marker");
const QString kCutLabel = QStringLiteral(":%cutlabel");
const QString kPause = QStringLiteral(":#pause");
// Also the start of ":%cutlabel", so a label-end row that asks for a cut is found by the searches
// for ":%" too.
const QString kControl = QStringLiteral(":%");
const QString kJobEnd = QStringLiteral("#JE");

int LastRow()
{
    return TextListRecordCount();
}

QString Cell(int col, int row)
{
    return TextList().Cell(col, row);
}

// A whole number as the control lines write it; blanks around it allowed.
std::int32_t ToInt(const QString &text, int col, int row)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Empty text fails as well, so ":#copies;" throws instead of counting as 0.
    if (!ok)
        throw ControlLineError(col, row, text);
    return value;
}

// The part of text up to its first ";" (all of it without one), and the
// rest after that ";".
QString FirstPart(const QString &text)
{
    // ":#copies3;:#marker4,10,20" gives ":#copies3" here and ":#marker4,10,20" from
    // AfterFirstPart.
    const qsizetype semi = text.indexOf(QLatin1Char(';'));
    return semi < 0 ? text : text.left(semi);
}

QString AfterFirstPart(const QString &text)
{
    const qsizetype semi = text.indexOf(QLatin1Char(';'));
    return semi < 0 ? QString() : text.mid(semi + 1);
}

} // namespace

ControlLineError::ControlLineError(int col, int row, const QString &text)
    : std::runtime_error("control line number does not convert"), Column(col), Row(row), Text(text)
{
}

QString ControlLineError::Message() const
{
    // The cell text goes in last: a "%1" typed by the user would otherwise be filled in by a later
    // arg.
    return LanguagePropertyDialog().GetText(96000).arg(Row).arg(Column).arg(Text);
}

TLabelEndState &LabelEndState()
{
    static TLabelEndState state;
    return state;
}

bool IsModulePrinting()
{
    if (TextList().RowCount() < 2)
        return false;
    const QString cell = Cell(1, 1);
    if (!cell.contains(kModulePrinting))
        return false;
    const qsizetype dl = cell.indexOf(kLengthColumn);
    std::int32_t column = 0;
    if (dl >= 0) {
        // In ":#moduleprinting;:#DL3;" the text behind ":#DL" is "3;" and its first part "3", so
        // column 3. The state is set only after both checks; a throw leaves the earlier column.
        column = ToInt(FirstPart(cell.mid(dl + kLengthColumn.size())), 1, 1);
        if (column < 0)
            throw ControlLineError(1, 1, QString::number(column));
    }
    LabelEndState().ModuleLengthColumn = column;
    return true;
}

std::int32_t SumModuleLabelLength(int a, int b, std::int32_t /*fallback*/)
{
    const std::int32_t col = LabelEndState().ModuleLengthColumn;
    if (col <= 0) {
        const std::int32_t width = CurrentJob && CurrentJob->Count() > 0 ? CurrentJob->Plate().Width : 0;
        return std::int32_t(std::int64_t(width) * (b - a));
    }
    const QLocale locale;
    double sum = 0;
    // With a decimal comma, "12,5" and "7,25" add up to 19.75 and return 1975. An empty cell is no
    // number and throws.
    for (int row = a; row < b; ++row) {
        const QString text = Cell(col, row).trimmed();
        bool ok = false;
        const double mm = locale.toDouble(text, &ok);
        // The sum goes out in 1/100 mm as a 32-bit number: a length (or a
        // sum) beyond it is as wrong as one that is no number.
        constexpr double limit = double(std::numeric_limits<std::int32_t>::max()) / 100.0;
        if (!ok || !std::isfinite(mm) || std::fabs(sum + mm) > limit)
            throw ControlLineError(col, row, text);
        sum += mm;
    }
    return std::int32_t(std::nearbyint(sum * 100.0));
}

namespace {

// The first row from a with ":#labelend" in column 1, 0 when none.
int LabelEndRow(int a)
{
    const int last = LastRow();
    int row = std::max(a, 1);
    while (row <= last && !Cell(1, row).contains(kLabelEnd))
        ++row;
    return row > last ? 0 : row;
}

} // namespace

int ParseLabelEndLine(int a)
{
    const int row = LabelEndRow(a);
    if (row == 0)
        return 0;
    const QString cell = Cell(1, row);
    // Parse into a copy first: a number that does not convert changes nothing.
    TLabelEndState next = LabelEndState();
    // ":#labelend;:#copies3;:#marker4,10,20,Box;" leaves ":#copies3;:#marker4,10,20,Box;" here.
    // Each option is tested only at the start of rest, so a marker written before the copies
    // leaves Copies at 1.
    QString rest = AfterFirstPart(cell);
    if (rest.startsWith(kCopies)) {
        next.Copies = ToInt(FirstPart(rest).mid(kCopies.size()), 1, row);
        rest = AfterFirstPart(rest);
    } else {
        next.Copies = 1;
    }
    if (rest.startsWith(kMarker)) {
        const QString part = FirstPart(rest).mid(kMarker.size());
        const QStringList fields = part.split(QLatin1Char(','));
        // A missing field reads as empty, so a marker with fewer than three numbers throws in
        // ToInt.
        auto field = [&](int i) { return i < fields.size() ? fields.at(i) : QString(); };
        next.MarkerSize = ToInt(field(0), 1, row);
        next.MarkerX = ToInt(field(1), 1, row);
        next.MarkerY = ToInt(field(2), 1, row);
        // The text may hold commas: "4,10,20,A,B" splits into five fields and the last two are
        // joined again to "A,B".
        const QString text = fields.size() > 3 ? QStringList(fields.mid(3)).join(QLatin1Char(',')) : QString();
        next.MarkerText = (text.isEmpty() ? QString::number(OutputState().ModuleLabelNumber) : text).left(255);
    } else {
        // Only the empty text says that there is no marker; size and position keep their earlier
        // values.
        next.MarkerText.clear();
    }
    next.CutFlag = cell.contains(kCutLabel);
    next.PauseFlag = cell.contains(kPause);
    LabelEndState() = next;
    return row;
}

int FindModuleLabelStartRow(int a)
{
    if (a > LastRow())
        return 0;
    // The search starts at a itself, so a label-end row is its own answer: it opens the next
    // label.
    for (int row = a; row >= 1; --row) {
        const QString cell = Cell(1, row);
        if (cell.contains(kLabelEnd) || cell.contains(kModulePrinting))
            return row;
    }
    return 0;
}

int FindJobEndRow(int a)
{
    const int last = LastRow();
    // With a - 1 the range from a to the result is empty.
    if (a > last)
        return a - 1;
    for (int row = std::max(a, 1); row <= last; ++row)
        if (Cell(0, row).contains(kJobEnd))
            return row;
    return last;
}

bool TextListHasJobEnd()
{
    // The last row is left out because FindJobEndRow returns it with or without a mark; a mark
    // there splits nothing off.
    for (int row = 1; row < LastRow(); ++row)
        if (Cell(0, row).contains(kJobEnd))
            return true;
    return false;
}

void ClearJobEndAtMarks()
{
    for (int row = 1; row <= LastRow(); ++row) {
        QString header = Cell(0, row);
        if (header.contains(QLatin1String("#JE@"))) {
            header.remove(QStringLiteral("#JE@"));
            SetTextListCell(0, row, header);
        }
    }
}

void NumberModuleLabels()
{
    // Numbering follows editing: it reads no length column, whose number
    // (when it does not convert) is the print's business.
    if (TextList().RowCount() < 2 || !Cell(1, 1).contains(kModulePrinting))
        return;
    // With data in rows 2 to 4, a label end in row 5 and data in row 6, column 0 reads 1, 1, 1,
    // empty, 2.
    int label = 1;
    SetTextListCell(0, 1, QString());
    for (int row = 2; row <= LastRow(); ++row) {
        if (Cell(1, row).contains(kLabelEnd)) {
            ++label;
            SetTextListCell(0, row, QString());
        } else {
            SetTextListCell(0, row, QString::number(label));
        }
    }
}

namespace {

// The rows of the module label that holds row a: after its start row, up
// to the row before its label end.
template <class Action>
void ForModuleLabelRows(int a, Action action)
{
    // Only where the label ends: its options (a number that does not
    // convert, above all) are the print's business, not a mark's.
    const int start = FindModuleLabelStartRow(a);
    const int end = LabelEndRow(a);
    // When row a is itself a label end, start and end are both a and no row is visited. The same
    // holds when no label end follows, since end is then 0.
    for (int row = start + 1; row < end; ++row)
        action(row);
}

} // namespace

void MarkModuleLabelRows(int a)
{
    ForModuleLabelRows(a, [](int row) { MarkTextListRow(row); });
}

void UnmarkModuleLabelRows(int a)
{
    ForModuleLabelRows(a, [](int row) { UnmarkTextListRow(row); });
}

bool TextListHasControlLines()
{
    const TTextListGrid &g = TextList();
    for (int row = 1; row < g.RowCount(); ++row)
        for (int col = 1; col < g.ColCount(); ++col)
            if (g.Cell(col, row).contains(kControl))
                return true;
    return false;
}

int FindNextControlLineRow(int n)
{
    const TTextListGrid &g = TextList();
    for (int row = std::max(n, 1); row < g.RowCount(); ++row)
        for (int col = 1; col < g.ColCount(); ++col)
            if (g.Cell(col, row).contains(kControl))
                return row;
    // The last row also stands for "none found", so a caller needs GetRowControlLine to tell
    // whether the row holds a control text.
    return LastRow();
}

QString GetRowControlLine(int n)
{
    const TTextListGrid &g = TextList();
    for (int col = 1; col < g.ColCount(); ++col) {
        const QString cell = g.Cell(col, n);
        if (cell.contains(kControl))
            return cell;
    }
    return QString();
}

std::vector<TRawDocument> ControlLineDocuments(const QString &text)
{
    std::vector<TRawDocument> documents;
    // The two tests are independent, so one text can give both documents. The octal escapes end
    // after three digits; a hex escape would swallow the letters F and C behind it.
    if (text.contains(QLatin1String("cutlabel")))
        documents.push_back({QStringLiteral("Druckermesser wird ausgelöst"), {QByteArray("\001FCDD--r1-------\027")}});
    if (text.contains(QLatin1String("formfeed")))
        documents.push_back({QStringLiteral("Formfeed"),
                             {QByteArray("\001FCCL--r0003000-\027"), QByteArray("\001FE----r--------\027")}});
    return documents;
}

bool ExecutePrinterControlLine(const QString &text)
{
    if (!CurrentJob)
        return true;
    TRawPrinterSink &sink = OutputServices().Sink();
    const QString printer = CurrentJob->PrinterName;
    // Another kind of printer is no failure: the control text is ignored and true lets the caller
    // go on.
    if (!sink.IsLSOfficePrinter(printer))
        return true;
    for (const TRawDocument &document : ControlLineDocuments(text))
        if (!sink.SendLinesToPrinterRaw(printer, document))
            return false;
    return true;
}

} // namespace lx
