/*
 * Turns the choices of a field builder into marked field texts for a line, and reads such texts
 * back. TBuilderState is shared by all steps: its Cells hold one field each, "@#...#@" or
 * "@+...#@", beside the choices for the field being edited. BeginEdit comes first: it cuts the row
 * directives off the incoming text, spreads the fields over the cells and loads the first one.
 * AddToFields writes the choices back to the cells, and BuildResult joins them and appends fresh
 * directives. Many operations join the cells, change the line and split it again, which closes
 * gaps and drops fields beyond SysVarCellCount.
 */
#include "texts/system_variables.h"

#include <algorithm>
#include <initializer_list>

#include "i18n/language_text_store.h"
#include "render/paint_flags.h"
#include "texts/cell_counters.h"
#include "texts/variable_fields.h"

namespace lx {

namespace {

const QString kOpen = QStringLiteral("@#");
const QString kCellOpen = QStringLiteral("@+");
const QString kClose = QStringLiteral("#@");

QStringList Texts(const TLanguagePropertyDialog &store, std::initializer_list<int> numbers)
{
    QStringList items;
    for (int n : numbers)
        items << store.GetText(n);
    return items;
}

// The text after the first occurrence of mark, up to the next stop (the
// rest when there is none).
QString Between(const QString &text, const QString &mark, const QString &stop)
{
    const qsizetype k = text.indexOf(mark);
    if (k < 0)
        return {};
    const QString rest = text.mid(k + mark.size());
    const qsizetype e = rest.indexOf(stop);
    return e < 0 ? rest : rest.left(e);
}

QString UpTo(const QString &text, QChar stop)
{
    const qsizetype e = text.indexOf(stop);
    return e < 0 ? text : text.left(e);
}

// The whole trimmed text must be a number: " 7 " gives 7, while "7x" and an empty text give the
// fallback.
int NumberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

// The list runs ten years past currentYear. When that still lies before FirstCounterYear, the max
// leaves FirstCounterYear as the single item.
QStringList CounterYearItems(int currentYear)
{
    QStringList items;
    for (int y = FirstCounterYear; y <= std::max(currentYear + 10, FirstCounterYear); ++y)
        items << QString::number(y);
    return items;
}

// Returns the index of the year in YearItems and inserts it when it is absent, so a year read from
// an old field can still be shown. The insertion relies on ascending order and keeps it: with
// 2020, 2021 and 2022, the year 2019 goes to index 0 and 2030 to index 3.
int SelectCounterYear(TBuilderState &state, int year)
{
    const QString text = QString::number(year);
    int i = int(state.YearItems.indexOf(text));
    if (i >= 0)
        return i;
    i = 0;
    while (i < state.YearItems.size() && state.YearItems.at(i).toInt() < year)
        ++i;
    state.YearItems.insert(i, text);
    return i;
}

QStringList SysVarKindItems(const TLanguagePropertyDialog &store)
{
    return Texts(store, {30050, 30051, 30052, 30053, 30054, 30055, 30056, 30057, 30058, 30200, 30201, 30202, 30203,
                         30204});
}

// The position of an item is the SubType that the other functions test, so the order must not
// change: for Counter, item 1 is the lower-case letters and becomes "@#CNT1_" in BuildField. Kinds
// without sub-types give an empty list.
QStringList SysVarTypeItems(int kind, const TLanguagePropertyDialog &store)
{
    switch (kind) {
    case SysVarKind::Counter:
        return {QStringLiteral("1,2, ..."), QStringLiteral("a,b, ..."), QStringLiteral("A,B, ...")};
    case SysVarKind::Date: return Texts(store, {30060, 30061, 30062, 30063});
    case SysVarKind::Time: return Texts(store, {30070, 30071, 30072});
    case SysVarKind::Standard: return Texts(store, {30075, 30076});
    case SysVarKind::CombinedCounter: return Texts(store, {30080, 30081, 30082});
    case SysVarKind::FormattedCounter: return Texts(store, {30085});
    case SysVarKind::ConditionCounter: return Texts(store, {30170, 30171, 30172});
    case SysVarKind::PageCounter: return QStringList{QStringLiteral("1"), QStringLiteral("1 / 2")} + Texts(store, {30175});
    default: return {};
    }
}

// The position of an item is the FormatIndex that BuildField writes into the field. For Date with
// sub-type 0, "1..365" is item 6, so choosing it gives "@#DATE0_6#@". Kinds or sub-types without
// formats give an empty list.
QStringList SysVarFormatItems(int kind, int subType, const TLanguagePropertyDialog &store)
{
    if (kind == SysVarKind::Date) {
        switch (subType) {
        // The examples are the names the field prints: Monday, January.
        case 0: {
            const QString day = WeekdayName(store, 1, false);
            const QString shortDay = WeekdayName(store, 1, true);
            return Texts(store, {30100, 30101}) +
                   QStringList{store.GetText(30102).arg(day), store.GetText(30103).arg(shortDay),
                               store.GetText(30104).arg(day), store.GetText(30105).arg(shortDay),
                               QStringLiteral("1..365"), QStringLiteral("001..365")};
        }
        case 1:
            return Texts(store, {30110, 30111}) + QStringList{store.GetText(30112).arg(MonthName(store, 1, false)),
                                                              store.GetText(30113).arg(MonthName(store, 1, true))};
        case 2: return Texts(store, {30115, 30116}) + QStringList{QStringLiteral("7")};
        case 3: return Texts(store, {30120, 30121, 30160, 30161});
        default: return {};
        }
    }
    if (kind == SysVarKind::Time) {
        switch (subType) {
        case 0: return Texts(store, {30125, 30126});
        case 1: return Texts(store, {30130, 30131});
        case 2: return Texts(store, {30135, 30136, 30137, 30138, 30139});
        default: return {};
        }
    }
    if (kind == SysVarKind::Standard) {
        switch (subType) {
        case 0: return Texts(store, {30145, 30146});
        case 1: return Texts(store, {30150, 30151});
        default: return {};
        }
    }
    return {};
}

// Resets just the inputs that belong to the current VarType, so that must be set beforehand, and
// for Counter the SubType as well. A FormattedCounter gets new Digits but keeps the start, end and
// step values already in the state.
void SetKindDefaults(TBuilderState &s)
{
    switch (s.VarType) {
    case SysVarKind::Counter:
        s.StepSize = QStringLiteral("1");
        if (s.SubType == 1) {
            s.StartValue = QStringLiteral("a");
            s.EndValue = QStringLiteral("z");
        } else if (s.SubType == 2) {
            s.StartValue = QStringLiteral("A");
            s.EndValue = QStringLiteral("Z");
        } else {
            s.StartValue = QStringLiteral("1");
            s.EndValue = QStringLiteral("1");
        }
        break;
    case SysVarKind::CombinedCounter:
        s.StartValue = s.EndValue = s.StepSize = QStringLiteral("1");
        s.Praefix.clear();
        s.Suffix.clear();
        break;
    case SysVarKind::FormattedCounter:
        s.Digits = QStringLiteral("1");
        break;
    default:
        break;
    }
}

// Builds the text of one field from the choices, or returns an empty string when the kind has no
// single field, as with Standard and CombinedCounter, which have their own functions. The state is
// not const because a cell counter also changes AppendRowDirectives. LoadCurrentCell reads several
// of these layouts back, so the order of the parts must match there.
QString BuildField(TBuilderState &s)
{
    const QString sep = QStringLiteral("_");
    QString f;
    switch (s.VarType) {
    case SysVarKind::Counter:
        // The order of the tests is a priority: letter sub-types ignore the switches, CountCopies
        // wins over UseNoCounterLimit, and that wins over UseTotalPrinted. LoadCurrentCell sets
        // both of the latter for CNT4, and this order still writes CNT4 back.
        if (s.SubType == 1)
            f = QStringLiteral("@#CNT1_");
        else if (s.SubType == 2)
            f = QStringLiteral("@#CNT2_");
        else if (s.CountCopies)
            f = QStringLiteral("@#CNT5_");
        else if (s.UseNoCounterLimit)
            f = QStringLiteral("@#CNT4_");
        else if (s.UseTotalPrinted)
            f = QStringLiteral("@#CNT3_");
        else
            f = QStringLiteral("@#CNT0_");
        f += s.StartValue + sep + s.EndValue + sep + s.StepSize;
        break;
    case SysVarKind::Date:
        // The day increment goes in front of the sub-type: an increment of 3 with sub-type 0 and
        // format 1 gives "@#EXTDATE3_0_1#@" in place of "@#DATE0_1#@".
        if (s.DayInc)
            f = QStringLiteral("@#EXTDATE") + s.DayIncEdit + sep + QString::number(s.SubType) + sep +
                QString::number(s.FormatIndex);
        else
            f = QStringLiteral("@#DATE") + QString::number(s.SubType) + sep + QString::number(s.FormatIndex);
        break;
    case SysVarKind::Time:
        f = QStringLiteral("@#TIME") + QString::number(s.SubType) + sep + QString::number(s.FormatIndex);
        break;
    case SysVarKind::Text:
        f = QStringLiteral("@#TEXT0_") + s.Text;
        break;
    case SysVarKind::FormattedCounter:
        f = QStringLiteral("@#FCNT") + s.Digits + sep + QString::number(s.SubType) + sep + s.StartValue + sep +
            s.EndValue + sep + s.StepSize;
        break;
    case SysVarKind::TableColumn:
        f = s.UseFixedRowNo ? QStringLiteral("@#TLFR") + s.TlColNo + sep + s.FixedRow : QStringLiteral("@#TLC") + s.TlColNo;
        break;
    case SysVarKind::AlphaNumeric:
        f = QStringLiteral("@#AN") + s.ANStartVal;
        break;
    case SysVarKind::GlobalCounter:
        // Index 0 or below stands for the unnamed global counter; higher ones look up their name
        // at the same index, and value() gives an empty name when the index is past the list.
        if (s.GlobalCounterIndex <= 0)
            f = QStringLiteral("@#GLOBAL");
        else
            f = QStringLiteral("@#GC_") + s.GlobalCounterNames.value(s.GlobalCounterIndex);
        break;
    case SysVarKind::ConditionCounter: {
        // The rule sits between ":#" and the next underscore, as number, type with time, date and
        // reset value, each separated by "#". The type letter is followed by an extra "0" that
        // LoadCurrentCell skips. The weekday is written from 1, so Weekday 2 becomes "w00:03".
        f = QStringLiteral("@#CNT4_") + s.ConStartValue + sep + QStringLiteral(":#") + s.CounterNo;
        if (s.SubType == 0)
            f += QStringLiteral("#t0") + PadNumber(s.Hour, 2) + QLatin1Char(':') + PadNumber(s.Minute, 2);
        else if (s.SubType == 1)
            f += QStringLiteral("#d00:00");
        else
            f += QStringLiteral("#w00:0") + QString::number(s.Weekday + 1);
        f += QLatin1Char('#') + PadNumber(s.Day, 2) + QLatin1Char('.') + PadNumber(s.Month, 2) + QLatin1Char('.') +
             QString::number(s.Year) + QLatin1Char('#') + s.ResetVal + sep + s.ConStepSize;
        break;
    }
    case SysVarKind::ProgramVariable:
        if (s.VarNameIndex != 0)
            return {};
        f = QStringLiteral("@#SCANVAR");
        break;
    case SysVarKind::CellCounter:
        f = (s.CountCopies ? QStringLiteral("@+CCT2,") : QStringLiteral("@+CCT1,")) + s.CellCounterVal +
            QLatin1Char(',') + QString::number(s.TextListRow) + QLatin1Char(',') + QString::number(s.TextListColumn);
        // Switches the directives off for the line as a whole: BuildResult then returns the joined
        // cells without "@#FN" or "@#COPY".
        s.AppendRowDirectives = false;
        break;
    case SysVarKind::PageCounter:
        // The sub-type counts from 0 but the field from 1, so 0, 1 and 2 give PAGECNT1, PAGECNT2
        // and PAGECNT3; the clamp keeps other values within these.
        f = QStringLiteral("@#PAGECNT") + QString::number(std::clamp(s.SubType, 0, 2) + 1);
        break;
    default:
        return {};
    }
    return f + kClose;
}

// Each preset is a ready chain of four to six fields, with the punctuation as text fields between
// the date or time parts. AddToFields splits it, so each part takes a cell of its own and can be
// edited alone. Other combinations give an empty string.
QString AddStandardPreset(int subType, int formatIndex)
{
    if (subType == 0 && formatIndex == 0)
        return QStringLiteral("@#DATE0_1#@@#TEXT0_.#@@#DATE1_1#@@#TEXT0_.#@@#DATE2_1#@");
    if (subType == 0 && formatIndex == 1)
        return QStringLiteral("@#DATE0_1#@@#TEXT0_. #@@#DATE1_2#@@#TEXT0_ #@@#DATE2_1#@");
    if (subType == 1 && formatIndex == 0)
        return QStringLiteral("@#TIME2_1#@@#TEXT0_:#@@#TIME1_1#@@#TEXT0_:#@@#TIME0_1#@@#TEXT0_ Uhr#@");
    if (subType == 1 && formatIndex == 1)
        return QStringLiteral("@#TIME2_1#@@#TEXT0_:#@@#TIME1_1#@@#TEXT0_ Uhr#@");
    return {};
}

// Places text fields around a plain counter: sub-type 0 puts one before it, 2 after it and 1 on
// both sides. With prefix "A", start 1, end 5 and step 1, sub-type 0 gives
// "@#TEXT0_A#@@#CNT0_1_5_1#@". Sub-type 1 also adds a space after the suffix.
QString AddCombinedCounter(const TBuilderState &s)
{
    const QString c = (s.UseTotalPrinted ? QStringLiteral("@#CNT3_") : QStringLiteral("@#CNT0_")) + s.StartValue +
                      QLatin1Char('_') + s.EndValue + QLatin1Char('_') + s.StepSize + kClose;
    const QString prefix = QStringLiteral("@#TEXT0_") + s.Praefix + kClose;
    switch (s.SubType) {
    case 0: return prefix + c;
    case 1: return prefix + c + QStringLiteral("@#TEXT0_") + s.Suffix + QStringLiteral(" #@");
    case 2: return c + QStringLiteral("@#TEXT0_") + s.Suffix + kClose;
    default: return {};
    }
}

// Reads the selected cell back into the choices, the counterpart of BuildField. An empty cell
// gives the defaults of the current kind and counts as success; a field that no branch knows
// returns false and leaves the state untouched.
bool LoadCurrentCell(TBuilderState &s)
{
    const QString cell = s.Cells.at(std::clamp(s.SelectedColumn, 0, SysVarCellCount - 1));
    const auto under = [](const QString &t) { return t.split(QLatin1Char('_')); };
    // Must come before the general "@#CNT" branch, which would also match. The ":#" tells a
    // condition counter from a plain CNT4. Traced: "@#CNT4_1_:#5#t008:30#01.02.2024#0_1#@" gives
    // start 1, counter 5, 8:30 on 1 February 2024, reset value 0 and step 1.
    if (cell.contains(QLatin1String("@#CNT4")) && cell.contains(QLatin1String(":#"))) {
        s.VarType = SysVarKind::ConditionCounter;
        s.ConStartValue = Between(cell, QStringLiteral("@#CNT4_"), QStringLiteral("_"));
        const qsizetype r = cell.indexOf(QLatin1String(":#"));
        const qsizetype u = cell.indexOf(QLatin1Char('_'), r);
        const QString rule = u < 0 ? cell.mid(r + 2) : cell.mid(r + 2, u - r - 2);
        if (u >= 0)
            s.ConStepSize = UpTo(cell.mid(u + 1), QLatin1Char('#'));
        s.CounterNo = UpTo(rule, QLatin1Char('#'));
        QString rest = rule.mid(s.CounterNo.size() + 1);
        // A rule that ends after the counter number counts as type "t"; the missing parts then
        // fall back to 0:00, day 1, month 1 and FirstCounterYear.
        const QChar type = rest.isEmpty() ? QLatin1Char('t') : rest.at(0);
        s.SubType = type == QLatin1Char('w') ? 2 : type == QLatin1Char('d') ? 1 : 0;
        // Drops the type letter and the filler "0" behind it, so "t008:30" leaves "08:30".
        rest = rest.mid(2);
        const QString hour = UpTo(rest, QLatin1Char(':'));
        rest = rest.mid(hour.size() + 1);
        const QString minute = UpTo(rest, QLatin1Char('#'));
        rest = rest.mid(minute.size() + 1);
        s.Hour = std::clamp(NumberOr(hour, 0), 0, 23);
        s.Minute = std::clamp(NumberOr(minute, 0), 0, 59);
        // For the weekday type the minute position holds the day counted from 1: "03" gives
        // Weekday 2.
        if (s.SubType == 2)
            s.Weekday = std::clamp(NumberOr(minute, 1) - 1, 0, 6);
        const QString date = UpTo(rest, QLatin1Char('#'));
        const QStringList parts = date.split(QLatin1Char('.'));
        s.Day = std::clamp(NumberOr(parts.value(0), 1), 1, 31);
        s.Month = std::clamp(NumberOr(parts.value(1), 1), 1, 12);
        s.Year = NumberOr(parts.value(2), FirstCounterYear);
        // Makes sure the year list offers the loaded year, even when it lies outside the usual
        // range.
        SelectCounterYear(s, s.Year);
        s.ResetVal = rest.mid(date.size() + 1);
    } else if (cell.contains(QLatin1String("@#CNT"))) {
        s.VarType = SysVarKind::Counter;
        s.UseTotalPrinted = cell.contains(QLatin1String("CNT3")) || cell.contains(QLatin1String("CNT4"));
        s.UseNoCounterLimit = cell.contains(QLatin1String("CNT4"));
        s.CountCopies = cell.contains(QLatin1String("CNT5"));
        const QString params = Between(cell, QStringLiteral("@#CNT"), kClose);
        const int kind = NumberOr(params.left(1), 0);
        // Just kinds 1 and 2 are sub-types of their own; 0, 3, 4 and 5 all show as sub-type 0 and
        // differ by the three switches set above.
        s.SubType = kind == 1 || kind == 2 ? kind : 0;
        const QStringList p = under(params);
        s.StartValue = p.value(1);
        s.EndValue = p.value(2);
        s.StepSize = UpTo(p.value(3), QLatin1Char('#'));
    } else if (cell.contains(QLatin1String("@#DATE"))) {
        s.VarType = SysVarKind::Date;
        const QStringList p = under(Between(cell, QStringLiteral("@#DATE"), kClose));
        s.SubType = NumberOr(p.value(0), 0);
        s.FormatIndex = NumberOr(p.value(1), 0);
        s.DayInc = false;
    } else if (cell.contains(QLatin1String("@#EXTDATE"))) {
        s.VarType = SysVarKind::Date;
        const QStringList p = under(Between(cell, QStringLiteral("@#EXTDATE"), kClose));
        s.DayIncEdit = p.value(0);
        s.SubType = NumberOr(p.value(1), 0);
        s.FormatIndex = NumberOr(p.value(2), 0);
        s.DayInc = true;
    } else if (cell.contains(QLatin1String("@#TIME"))) {
        s.VarType = SysVarKind::Time;
        const QStringList p = under(Between(cell, QStringLiteral("@#TIME"), kClose));
        s.SubType = NumberOr(p.value(0), 0);
        s.FormatIndex = NumberOr(p.value(1), 0);
    } else if (cell.contains(QLatin1String("@#TEXT"))) {
        s.VarType = SysVarKind::Text;
        // The 8 is the length of "@#TEXT0_", so the text starts right behind the underscore.
        s.Text = UpTo(cell.mid(cell.indexOf(QLatin1String("@#TEXT")) + 8), QLatin1Char('#'));
    } else if (cell.contains(QLatin1String("@#TLC"))) {
        s.VarType = SysVarKind::TableColumn;
        s.TlColNo = Between(cell, QStringLiteral("@#TLC"), QStringLiteral("#"));
        s.UseFixedRowNo = false;
    } else if (cell.contains(QLatin1String("@#TLFR"))) {
        s.VarType = SysVarKind::TableColumn;
        const QStringList p = under(Between(cell, QStringLiteral("@#TLFR"), QStringLiteral("#")));
        s.TlColNo = p.value(0);
        s.FixedRow = p.value(1);
        s.UseFixedRowNo = true;
    } else if (cell.contains(QLatin1String("@+CCT"))) {
        s.VarType = SysVarKind::CellCounter;
        const TCellCounterField f = ParseCellCounterField(cell);
        s.CellCounterVal = f.Value;
        s.CountCopies = f.Mode != 1;
    } else if (cell.isEmpty()) {
        SetKindDefaults(s);
        return true;
    } else {
        return false;
    }
    // Sub-types and formats outside the lists select the first item.
    if (s.SubType < 0)
        s.SubType = 0;
    if (s.FormatIndex < 0)
        s.FormatIndex = 0;
    return true;
}

// Collects the complete fields of a text from left to right; anything between them is dropped, and
// an opening mark without a closing one ends the search. A negative limit means no limit.
QStringList SplitFieldTexts(const QString &text, int limit)
{
    QStringList fields;
    qsizetype from = 0;
    while (limit < 0 || fields.size() < limit) {
        const qsizetype a = text.indexOf(kOpen, from);
        const qsizetype b = text.indexOf(kCellOpen, from);
        // Whichever mark opens first: a line may mix cell counters and fields.
        const qsizetype open = a < 0 ? b : b < 0 ? a : std::min(a, b);
        if (open < 0)
            break;
        // Starting two characters on keeps the "#" of the opening mark from being taken as the
        // start of "#@". A field is therefore at least four characters long, which
        // CountCounterRows and AddSeparators rely on.
        const qsizetype close = text.indexOf(kClose, open + 2);
        if (close < 0)
            break;
        fields << text.mid(open, close + 2 - open);
        from = close + 2;
    }
    return fields;
}

// Fills the cells from the left and leaves the rest empty. The cells are cleared before text is
// read, so text must not be a reference to one of them; a line from JoinedFields is a new string
// and fits.
void SplitFields(TBuilderState &s, const QString &text)
{
    for (QString &c : s.Cells)
        c.clear();
    const QStringList fields = SplitFieldTexts(text, SysVarCellCount);
    for (int i = 0; i < fields.size(); ++i)
        s.Cells[std::size_t(i)] = fields.at(i);
}

QString JoinedFields(const TBuilderState &s)
{
    QString line;
    for (const QString &c : s.Cells)
        line += c;
    return line;
}

// Finds how many rows the counters of a line need: the largest single count, not a sum, so
// counters of 10 and 4 rows give 10. Fields that are not counters, and counter kinds 4 and 5, add
// nothing, and a line with just those gives 0. One unreadable number makes the whole result empty.
std::optional<std::int64_t> CountCounterRows(const QString &line)
{
    std::int64_t most = 0;
    auto span = [](const QString &start, const QString &end, const QString &step, bool letters)
        -> std::optional<std::int64_t> {
        try {
            const std::int64_t st = ParseFieldNumber(step);
            std::int64_t a = 0;
            std::int64_t b = 0;
            // Letter counters go by the character code of the first letter, so "a" to "z" with
            // step 1 gives 26 rows.
            if (letters) {
                a = start.isEmpty() ? 0 : start.at(0).unicode();
                b = end.isEmpty() ? 0 : end.at(0).unicode();
            } else {
                a = ParseFieldNumber(start);
                b = ParseFieldNumber(end);
            }
            // A step of 0 stays on its first value.
            if (st == 0)
                return 1;
            // Both ends count, and the division drops the remainder: 1 to 10 gives 4 rows with
            // step 3 (1, 4, 7, 10) and 3 rows with step 4 (1, 5, 9).
            return (b - a) / st + 1;
        } catch (const FieldNumberError &) {
            return std::nullopt;
        }
    };
    for (const QString &field : SplitFieldTexts(line)) {
        if (!field.startsWith(kOpen))
            continue;
        const QString body = field.mid(2, field.size() - 4);
        std::optional<std::int64_t> n = 0;
        if (body.startsWith(QLatin1String("CNT"))) {
            const QStringList p = body.mid(3).split(QLatin1Char('_'));
            const int kind = NumberOr(p.value(0), -1);
            if (kind == 0 || kind == 3)
                n = span(p.value(1), p.value(2), p.value(3), false);
            else if (kind == 1 || kind == 2)
                n = span(p.value(1), p.value(2), p.value(3), true);
        } else if (body.startsWith(QLatin1String("FCNT"))) {
            // A formatted counter has its digits first and the kind second, so start, end and step
            // sit one place further on than in a CNT field.
            const QStringList p = body.mid(4).split(QLatin1Char('_'));
            const int kind = NumberOr(p.value(1), -1);
            if (kind == 0)
                n = span(p.value(2), p.value(3), p.value(4), false);
            else if (kind == 1 || kind == 2)
                n = span(p.value(2), p.value(3), p.value(4), true);
        }
        if (!n)
            return std::nullopt;
        most = std::max(most, *n);
    }
    return most;
}

// Joins the cells and appends the row directives. A counter from 1 to 10 with 3 copies gets
// "@#FN30#@@#COPY3#@", or "@#COPY3;1#@" at the end when the output is sorted; a single copy gets
// no COPY. On an unreadable number the result is empty and badNumber, if given, receives the
// copies text or the whole line.
std::optional<QString> BuildResult(const TBuilderState &s, QString *badNumber)
{
    QString line = JoinedFields(s);
    if (!s.AppendRowDirectives || line.isEmpty())
        return line;
    std::int64_t copies = 0;
    try {
        copies = ParseFieldNumber(s.NoOfCopies);
    } catch (const FieldNumberError &) {
        if (badNumber)
            *badNumber = s.NoOfCopies;
        return std::nullopt;
    }
    std::int64_t rows = 1;
    if (line.contains(QLatin1String("@#CNT")) || line.contains(QLatin1String("@#FCNT"))) {
        const std::optional<std::int64_t> n = CountCounterRows(line);
        if (!n) {
            if (badNumber)
                *badNumber = line;
            return std::nullopt;
        }
        rows = *n;
    }
    line += QStringLiteral("@#FN") + QString::number(copies * rows) + kClose;
    if (copies > 1)
        line += QStringLiteral("@#COPY") + s.NoOfCopies + (s.SortPrintOutput ? QStringLiteral(";1#@") : kClose);
    return line;
}

// Starts an edit from an existing line. The defaults are set before the cells are loaded, so what
// the first cell holds overrides them; an empty text keeps them.
void BeginEdit(TBuilderState &s, const QString &text, int listMode)
{
    s.UseTotalPrinted = s.UseNoCounterLimit = s.CountCopies = false;
    s.NoOfCopies = QStringLiteral("1");
    s.ListMode = listMode;
    s.Changed = false;
    s.IncomingText = text;
    s.Text.clear();
    s.Separator = QStringLiteral(".");
    s.VarType = s.SubType = s.FormatIndex = 0;
    s.SelectedColumn = 0;
    SetKindDefaults(s);

    QString fields = text;
    const qsizetype fn = fields.indexOf(QLatin1String("@#FN"));
    if (fn >= 0) {
        const qsizetype copy = fields.indexOf(QLatin1String("@#COPY"));
        if (copy >= 0) {
            // Reads the copies behind the six characters of "@#COPY". Whichever ending comes first
            // counts: in "3;1#@" the sorted ending at 1 comes before the plain one at 3, which
            // leaves "3". This must happen before the truncate below removes the directives.
            const QString rest = fields.mid(copy + 6);
            const qsizetype sorted = rest.indexOf(QLatin1String(";1#@"));
            const qsizetype plain = rest.indexOf(kClose);
            const qsizetype end = sorted >= 0 && (plain < 0 || sorted < plain) ? sorted : plain;
            s.NoOfCopies = end < 0 ? rest : rest.left(end);
        }
        fields.truncate(fn);
    }
    SplitFields(s, fields);
    if (!text.isEmpty())
        LoadCurrentCell(s);
}

void AddToFields(TBuilderState &s)
{
    // These two kinds yield several fields, so they are appended to the line and split over the
    // cells again. The other kinds replace the selected cell, and an empty result from BuildField
    // clears it.
    if (s.VarType == SysVarKind::Standard) {
        SplitFields(s, JoinedFields(s) + AddStandardPreset(s.SubType, s.FormatIndex));
    } else if (s.VarType == SysVarKind::CombinedCounter) {
        SplitFields(s, JoinedFields(s) + AddCombinedCounter(s));
    } else {
        const QString field = BuildField(s);
        s.Cells[std::size_t(std::clamp(s.SelectedColumn, 0, SysVarCellCount - 1))] = field;
    }
    s.Changed = false;
}

void InsertCell(TBuilderState &s)
{
    const int c = std::clamp(s.SelectedColumn, 0, SysVarCellCount - 1);
    // Runs from the right so that no cell is overwritten before it has been copied; the content of
    // the last cell is lost.
    for (int i = SysVarCellCount - 1; i > c; --i)
        s.Cells[std::size_t(i)] = s.Cells[std::size_t(i - 1)];
    s.Cells[std::size_t(c)].clear();
}

void DeleteCell(TBuilderState &s)
{
    const int c = std::clamp(s.SelectedColumn, 0, SysVarCellCount - 1);
    for (int i = c; i < SysVarCellCount - 1; ++i)
        s.Cells[std::size_t(i)] = s.Cells[std::size_t(i + 1)];
    s.Cells[SysVarCellCount - 1].clear();
}

void DeleteAllCells(TBuilderState &s)
{
    for (QString &c : s.Cells)
        c.clear();
}

void AddSeparators(TBuilderState &s)
{
    const QString all = JoinedFields(s);
    const QString separator = QStringLiteral("@#TEXT0_") + s.Separator + kClose;
    QString rebuilt;
    qsizetype consumed = 0;
    for (const QString &field : SplitFieldTexts(all)) {
        // Searching from the end of the previous field keeps two equal fields apart.
        consumed = all.indexOf(field, consumed) + field.size();
        rebuilt += field;
        // Three characters or fewer cannot hold another field, so no separator follows the last
        // one: fields A, B and C become A.B.C with the separator ".".
        if (all.size() - consumed > 3)
            rebuilt += separator;
    }
    SplitFields(s, rebuilt);
}

void DeleteSeparators(TBuilderState &s)
{
    QString kept;
    for (const QString &field : SplitFieldTexts(JoinedFields(s))) {
        const bool keep = field.contains(QLatin1String("@#CNT")) || field.contains(QLatin1String("@#DATE")) ||
                          field.contains(QLatin1String("@#TIME")) ||
                          (field.contains(QLatin1String("@#TEXT")) && ExpandTextField(field) != s.Separator);
        if (keep)
            kept += field;
    }
    // When no field would be kept, the cells stay as they are instead of being emptied.
    if (!kept.isEmpty())
        SplitFields(s, kept);
}

// Converts the date cells between their two forms when DayInc changes. With an increment of 3,
// "@#DATE0_1#@" becomes "@#EXTDATE3_0_1#@"; the way back drops everything up to the first
// underscore, so the increment itself must not contain one.
void ApplyDayIncrement(TBuilderState &s)
{
    s.Changed = true;
    for (QString &c : s.Cells) {
        if (s.DayInc && c.startsWith(QLatin1String("@#DATE")))
            c = QStringLiteral("@#EXTDATE") + s.DayIncEdit + QLatin1Char('_') + c.mid(6);
        else if (!s.DayInc && c.startsWith(QLatin1String("@#EXTDATE")))
            c = QStringLiteral("@#DATE") + c.mid(c.indexOf(QLatin1Char('_')) + 1);
    }
}

// Replaces just the part between "EXTDATE" and the first underscore, so sub-type and format
// survive: a change from 3 to 5 turns "@#EXTDATE3_0_1#@" into "@#EXTDATE5_0_1#@".
void DayIncrementEdited(TBuilderState &s)
{
    if (!s.DayInc)
        return;
    for (QString &c : s.Cells)
        if (c.startsWith(QLatin1String("@#EXTDATE")))
            c = QStringLiteral("@#EXTDATE") + s.DayIncEdit + QLatin1Char('_') + c.mid(c.indexOf(QLatin1Char('_')) + 1);
}

// Gives the value of each cell and the line made of them. A cell counter shows the value stored in
// its field; the others go through ExpandVariableFields as a copy. A field with an unreadable
// number shows its raw text, so the user sees what to correct, and one with a counter error shows
// nothing.
TSysVarPreview PreviewFields(const TBuilderState &s)
{
    TSysVarPreview preview;
    for (int i = 0; i < SysVarCellCount; ++i) {
        const QString &cell = s.Cells[std::size_t(i)];
        QString value;
        if (cell.contains(kCellOpen)) {
            value = ParseCellCounterField(cell).Value;
        } else if (!cell.isEmpty()) {
            // The switch is on for this call only; the flag is given back as found.
            const bool was = PaintFlags.VariableFieldsEnabled;
            PaintFlags.VariableFieldsEnabled = true;
            QString source = cell;
            try {
                ExpandVariableFields(source, value, 1);
            } catch (const FieldNumberError &) {
                value = cell;
            } catch (const FieldCounterError &) {
                value.clear();
            }
            PaintFlags.VariableFieldsEnabled = was;
        }
        preview.Values[std::size_t(i)] = value;
        preview.Line += value;
    }
    return preview;
}

} // namespace lx
