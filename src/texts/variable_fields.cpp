/*
 * Turns the variable fields inside a label's text line into printed text: counters, date and time,
 * text-list cells, global counters, page numbers and the like. ExpandVariableFields walks the line
 * from field to field, hands each one to the evaluator whose keyword it contains and joins the
 * results. The evaluators take job, options, clock and paint flags from a TFieldContext and also
 * write back into it, marking which kinds of counters were used and counting global counters. A
 * counter with a reset rule keeps its state in its own text, so evaluating it for output rewrites
 * the field in the line and in the job. Malformed numbers surface as FieldNumberError.
 */
#include "texts/variable_fields.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_flags.h"
#include "settings/global_counters.h"
#include "settings/program_option.h"
#include "texts/cell_counters.h"
#include "texts/counter_values.h"
#include "texts/text_list_model.h"

namespace lx {

// Accepts leading spaces, one sign and then digits only; an empty text, a lone sign, a trailing
// space or any other character throws. Evaluators rely on this to stop at a missing parameter,
// which SplitParameters hands over as an empty string.
std::int32_t ParseFieldNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size())
        throw FieldNumberError("'" + text.toStdString() + "' is not a valid integer value");
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw FieldNumberError("'" + text.toStdString() + "' is not a valid integer value");
        value = value * 10 + (c.unicode() - u'0');
        // One more than the int32 maximum is let through here because the sign is applied later:
        // -2147483648 is valid. Testing inside the loop also keeps a long digit string from
        // overflowing the 64-bit value.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            throw FieldNumberError("'" + text.toStdString() + "' is not a valid integer value");
    }
    if (negative)
        value = -value;
    // Catches the one value the loop let through without a minus sign, 2147483648.
    if (value > std::numeric_limits<std::int32_t>::max())
        throw FieldNumberError("'" + text.toStdString() + "' is not a valid integer value");
    return std::int32_t(value);
}

// The width counts digits only, the sign comes on top: -5 at width 3 gives "-005". A longer number
// is never cut, so 1000 at width 3 stays "1000".
QString PadNumber(std::int64_t value, int width)
{
    QString digits = QString::number(value < 0 ? -value : value);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// ---- context ----

namespace {

// One reading of the clock for a whole line, taken when a field first asks:
// every field of the line shows the same moment, and the system's
// time-zone lookup runs once per line.
struct LineClockState {
    // True while some line is being expanded; outside of that, Now() reads the clock afresh on
    // each call.
    bool Active = false;
    bool Read = false;
    QDateTime Now;
};
LineClockState g_lineClock;

// Scope guard for the shared reading. Only the outermost one owns it, so a line expanded while
// another is still in work, such as a cell read by a field, shows the outer line's moment and does
// not clear it on leaving.
class LineClock {
public:
    LineClock()
    {
        if (g_lineClock.Active)
            return;
        g_lineClock = LineClockState();
        g_lineClock.Active = true;
        m_owner = true;
    }
    // Runs on an exception from an evaluator too, so a failed line does not leave its old time
    // behind for the next one.
    ~LineClock()
    {
        if (m_owner)
            g_lineClock = LineClockState();
    }
    LineClock(const LineClock &) = delete;
    LineClock &operator=(const LineClock &) = delete;

private:
    bool m_owner = false;
};

} // namespace

QDateTime TFieldContext::Now() const
{
    if (!g_lineClock.Active)
        return Clock ? Clock() : QDateTime::currentDateTime();
    if (!g_lineClock.Read) {
        // Clock, when set, replaces the system clock; the reading is then held until the owning
        // LineClock ends.
        g_lineClock.Now = Clock ? Clock() : QDateTime::currentDateTime();
        g_lineClock.Read = true;
    }
    return g_lineClock.Now;
}

// The flags stay writable through a const context: evaluators use this to record things like
// LabelCounterUsed.
TPaintFlags &TFieldContext::PaintFlagsRef() const { return PaintFlags; }

// A job set in the context goes before the current one. The result can be null, so callers test
// it.
TBMJob *TFieldContext::JobPtr() const
{
    return Job ? Job : CurrentJob.get();
}

TProgramOptionValues *TFieldContext::OptionsPtr() const
{
    // Options set in the context win over the program's own. Null is possible, and callers then
    // work with one copy, print order 0 or a placeholder.
    if (Options)
        return Options;
    return ProgramOptions ? static_cast<TProgramOptionValues *>(ProgramOptions) : nullptr;
}

std::int32_t TFieldContext::PrintedLabelCount() const
{
    const TBMJob *job = JobPtr();
    return job ? job->PrintedCount : 0;
}

std::int32_t TFieldContext::CopiesCount() const
{
    const TProgramOptionValues *o = OptionsPtr();
    // A copies count below 1 is one copy: no division by zero.
    return o && o->CopyCount > 1 ? o->CopyCount : 1;
}

std::uint8_t TFieldContext::CopyOrder() const
{
    const TProgramOptionValues *o = OptionsPtr();
    return o ? o->PrintSortMode : 0;
}

std::int32_t TFieldContext::CurrentPageNumber() const
{
    // An explicit number in the context goes before the shared FieldPageNumber; PageCountValue
    // follows the same pattern.
    return PageNumber ? *PageNumber : FieldPageNumber;
}

std::int32_t TFieldContext::PageCountValue() const
{
    return PageCount ? *PageCount : FieldPageCount;
}

TFieldContext &FieldContext()
{
    // One context for the whole program, used by the ExpandVariableFields overload without a
    // context; changes made to it stay in force for later lines.
    static TFieldContext context;
    return context;
}

namespace {

// The text of field after keyword (found anywhere in it) up to the field's
// closing "#@" (or its end).
QString Parameters(const QString &field, const QString &keyword)
{
    // "@#CNT0_001_010_1#@" with keyword "@#CNT" gives "0_001_010_1". Without the keyword the
    // result is empty, and the number parsing that follows throws.
    const qsizetype k = field.indexOf(keyword);
    if (k < 0)
        return {};
    QString rest = field.mid(k + keyword.size());
    if (rest.endsWith(QLatin1String("#@")))
        rest.chop(2);
    return rest;
}

// Text up to the first "#" (all of it without one).
QString UpToHash(const QString &text)
{
    const qsizetype h = text.indexOf(QLatin1Char('#'));
    return h < 0 ? text : text.left(h);
}

// Splits "a_b_c_rest" into at most count parts; the last keeps its "_".
QStringList SplitParameters(const QString &text, int count)
{
    QStringList parts;
    qsizetype from = 0;
    // Stops one short of count so that the last part takes the remainder: "30_0_1" split in 2
    // gives "30" and "0_1".
    while (parts.size() + 1 < count) {
        const qsizetype u = text.indexOf(QLatin1Char('_'), from);
        if (u < 0)
            break;
        parts.append(text.mid(from, u - from));
        from = u + 1;
    }
    parts.append(text.mid(from));
    // Missing parts are filled with empty strings, so callers may index up to count - 1 without
    // checking.
    while (parts.size() < count)
        parts.append(QString());
    return parts;
}

// The German names, printed while no language file is read.
const char16_t *const kWeekdays[] = {u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag",
                                     u"Sonntag"};
// Monday comes first, matching QDate::dayOfWeek() less one.
const char16_t *const kWeekdaysShort[] = {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"};
const char16_t *const kMonths[] = {u"Januar", u"Februar", u"März",     u"April",   u"Mai",      u"Juni",
                                   u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
const char16_t *const kMonthsShort[] = {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun",
                                        u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};

// Entry index of the language text's "|" list, else the built-in name.
QString ListedName(const QString &list, int count, int index, const char16_t *const *builtIn)
{
    const QStringList names = list.split(QLatin1Char('|'));
    // The list is used only with exactly count entries; one too few or too many would shift names,
    // so then the built-in names serve for all. A single empty entry falls back alone.
    if (names.size() == count && !names.at(index).isEmpty())
        return names.at(index);
    return QString::fromUtf16(builtIn[index]);
}

// part picks day (0), month (1), year (2) or week (3), format the notation within it. An unknown
// pair gives an empty text, not an error.
QString DateValue(const QDate &date, int part, int format)
{
    const TLanguagePropertyDialog &store = LanguagePropertyDialog();
    const QString day2 = PadNumber(date.day(), 2);
    const int wd = date.dayOfWeek();
    switch (part) {
    case 0:
        switch (format) {
        case 0: return QString::number(date.day());
        case 1: return day2;
        case 2: return WeekdayName(store, wd, false);
        case 3: return WeekdayName(store, wd, true);
        case 4: return WeekdayName(store, wd, false) + QStringLiteral(", ") + day2;
        case 5: return day2 + WeekdayName(store, wd, true) + QStringLiteral("., ") + day2;
        // The ordinal of the date: 1 January is day 1 all day long.
        case 6: return QString::number(date.dayOfYear());
        case 7: return PadNumber(date.dayOfYear(), 3);
        default: return {};
        }
    case 1:
        switch (format) {
        case 0: return QString::number(date.month());
        case 1: return PadNumber(date.month(), 2);
        case 2: return MonthName(store, date.month(), false);
        case 3: return MonthName(store, date.month(), true);
        default: return {};
        }
    case 2: {
        const QString year = QString::number(date.year());
        switch (format) {
        // For 2025 the three formats give "25", "2025" and "5".
        case 0: return year.mid(2);
        case 1: return year;
        case 2: return year.mid(3);
        default: return {};
        }
    }
    case 3: {
        // QDate counts ISO weeks, so the first days of January can belong to week 52 or 53.
        // Padding to two digits is what lets formats 2 and 3 pick the tens and the ones by
        // position.
        const QString week = PadNumber(date.weekNumber(), 2);
        switch (format) {
        case 0: return week;
        case 1: return QStringLiteral("KW ") + week;
        case 2: return week.left(1);
        case 3: return week.mid(1, 1);
        default: return {};
        }
    }
    default:
        return {};
    }
}

// Labels are being produced: on a printer (queue, PDF printer, label or
// marker printer) or by the PDF output, an Auto-Job run's included. The
// usage calculation's PDF pass produces none.
bool LabelsGoOut(const TPaintFlags &flags)
{
    return (flags.PrinterOutputActive || flags.PdfOutputActive) && !flags.UsageCalcActive;
}

// ---- reset rules of kind 4 and 5 counters ----

struct TResetRule {
    // Read by no rule here, only carried along so that the rewritten field keeps it.
    QString Number;
    // 't' resets at a time of day, 'd' on a new day, 'w' on a weekday; with any other letter the
    // counter just counts on.
    QChar Type;
    // '0' forces a reset at the next evaluation, whatever the date; a reset sets it to '1'.
    QChar Flag;
    // "hh:mm" for type 't'. For type 'w' the part after the colon, or all of it without one, is
    // the weekday number.
    QString Time;
    // Reference date the next reset is judged against, moved on by each reset and written as
    // dd.MM.yy.
    QString Date;
    QString ResetValue;
};

// ":#" number "#" type flag time "#" date "#" reset value
bool ParseResetRule(const QString &text, TResetRule &rule)
{
    // ":#1#t108:30#01.02.25#001" gives number "1", type 't', flag '1', time "08:30", date
    // "01.02.25" and reset value "001". False means the text is a plain end value and the counter
    // is evaluated the usual way; a text that starts as a rule but is too short throws.
    if (!text.startsWith(QLatin1String(":#")))
        return false;
    const QStringList parts = text.mid(2).split(QLatin1Char('#'));
    if (parts.size() < 4 || parts.at(1).size() < 2)
        throw FieldNumberError("'" + text.toStdString() + "' is not a valid counter reset rule");
    rule.Number = parts.at(0);
    rule.Type = parts.at(1).at(0);
    rule.Flag = parts.at(1).at(1);
    rule.Time = parts.at(1).mid(2);
    rule.Date = parts.at(2);
    rule.ResetValue = parts.at(3);
    return true;
}

QDate ParseRuleDate(const QString &text)
{
    const QStringList p = text.split(QLatin1Char('.'));
    if (p.size() != 3)
        throw FieldNumberError("'" + text.toStdString() + "' is not a valid date");
    int year = ParseFieldNumber(p.at(2));
    // The rewritten rule holds two-digit years, so "25" has to come back as 2025.
    if (p.at(2).trimmed().size() <= 2)
        year += 2000;
    const QDate date(year, ParseFieldNumber(p.at(1)), ParseFieldNumber(p.at(0)));
    if (!date.isValid())
        throw FieldNumberError("'" + text.toStdString() + "' is not a valid date");
    return date;
}

// Minutes since midnight of "hh:mm".
int ParseRuleTime(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        throw FieldNumberError("'" + text.toStdString() + "' is not a valid time");
    // "08:30" gives 510.
    return ParseFieldNumber(text.left(colon)) * 60 + ParseFieldNumber(text.mid(colon + 1));
}

// Evaluates a counter that keeps its last value in its own text. For output, field is replaced by
// the new state and the caller has to carry that into its line; otherwise field stays as it is.
QString ApplyCounterResetRule(QString &field, const QString &startText, const TResetRule &rule, const QString &stepText,
                              const TFieldContext &context)
{
    // The start text is the number used last, so "007" yields 8. The step is kept in the field but
    // not applied here, and the row number plays no part.
    std::int64_t value = std::int64_t(ParseFieldNumber(startText)) + 1;
    int width = int(startText.size());

    // Compared to the minute and to the day.
    const QDateTime now = context.Now();
    const QDate today = now.date();
    const int nowMinutes = now.time().hour() * 60 + now.time().minute();
    const QDate ref = ParseRuleDate(rule.Date);
    const bool flagClear = rule.Flag == QLatin1Char('0');

    bool reset = false;
    QDate newRef = today;
    QString time = rule.Time;
    if (rule.Type == QLatin1Char('t')) {
        const int ruleMinutes = ParseRuleTime(rule.Time);
        // With the rule at 08:30 and the reference date today, 09:00 resets (510 < 540) while
        // 08:30 itself does not yet. A reference date in the future holds the reset back unless
        // the flag is clear.
        reset = (ref == today && ruleMinutes < nowMinutes) || ref < today || flagClear;
        // Once today's time is used up the reference moves to tomorrow, so the following labels
        // count on. A reset forced by the flag before that time keeps today, and the regular reset
        // still comes.
        if ((ref == today && !flagClear) || (flagClear && ruleMinutes < nowMinutes && ref == today))
            newRef = today.addDays(1);
    } else if (rule.Type == QLatin1Char('d')) {
        reset = today > ref || flagClear;
        // Due again on the next day (a reference of tomorrow would skip a day).
        newRef = today;
        time = QStringLiteral("00:00");
    } else if (rule.Type == QLatin1Char('w')) {
        const qsizetype colon = rule.Time.indexOf(QLatin1Char(':'));
        // Numbered from Sunday as 1, like todayNumber below: Monday is 2 and Saturday 7.
        const int weekday = ParseFieldNumber(colon < 0 ? rule.Time : rule.Time.mid(colon + 1));
        const int todayNumber = today.dayOfWeek() % 7 + 1; // 1 Sunday .. 7 Saturday
        // Both conditions are needed: the weekday alone would reset every label of that day. After
        // a reset the reference is today, so the same weekday is due again exactly 7 days later.
        reset = (ref.daysTo(today) >= 7 && todayNumber == weekday) || flagClear;
        newRef = today;
    }
    TResetRule updated = rule;
    if (reset) {
        // The reset value is printed as it stands, without the 1 added above, and its own length
        // sets the new width: "0001" turns a three-digit counter into a four-digit one.
        value = ParseFieldNumber(rule.ResetValue);
        width = int(rule.ResetValue.size());
        updated.Flag = QLatin1Char('1');
        updated.Time = time;
        updated.Date = newRef.toString(QStringLiteral("dd.MM.yy"));
    }
    // On screen the coming value is shown unpadded with a "!" and nothing is stored, so looking at
    // a label uses up no number.
    if (!LabelsGoOut(context.PaintFlagsRef()))
        return QString::number(value) + QLatin1Char('!');

    const QString valueText = PadNumber(value, width);
    const QString ruleText = QStringLiteral(":#") + updated.Number + QLatin1Char('#') + updated.Type + updated.Flag +
                             updated.Time + QLatin1Char('#') + updated.Date + QLatin1Char('#') + updated.ResetValue;
    // Written as kind 4 for a kind 5 field too; with a reset rule both kinds take this path, so
    // the field goes on behaving the same.
    const QString newField = QStringLiteral("@#CNT4_") + valueText + QLatin1Char('_') + ruleText + QLatin1Char('_') +
                             stepText + QStringLiteral("#@");
    if (TBMJob *job = context.JobPtr()) {
        // The job is searched for the old text, so this has to happen before field takes the new
        // one.
        RewriteCounterFieldInJob(*job, field, newField);
        CounterFieldRewrites().emplace_back(field, newField);
    }
    field = newField;
    return valueText;
}

// The kind 0/3/4 value from the value list, padded.
QString ListValue(const TFieldContext &context, int rowNumber, int width)
{
    const QStringList &list = context.CounterValueList;
    QString v;
    // Rows count from 1. A row outside the list leaves the text empty, and the padding turns it
    // into zeros, such as "000" at width 3.
    if (rowNumber >= 1 && list.size() >= rowNumber)
        v = list.at(rowNumber - 1);
    if (v.size() < width)
        v.prepend(QString(width - v.size(), QLatin1Char('0')));
    return v;
}

// Depth of nested text-list reads (a cell that refers to itself).
int g_cellReadDepth = 0;

} // namespace

// ---- evaluators ----

QString ExpandCounterField(QString &field, int rowNumber, const TFieldContext &context)
{
    // The layout is kind, start, end and step: "@#CNT0_010_0_5#@" has no end, so row 3 gives 10 +
    // 2 * 5 = 20, printed as "020".
    const QStringList p = SplitParameters(Parameters(field, QStringLiteral("@#CNT")), 4);
    const int kind = ParseFieldNumber(p.at(0));
    const QString &startText = p.at(1);
    const QString &endText = p.at(2);
    // Only the step is cut at "#": the end part may hold a reset rule, which is full of them.
    const QString stepText = UpToHash(p.at(3));
    // The digits of the start value as written set the printed width, so leading zeros in it
    // matter.
    const int width = int(startText.size());
    const TPaintFlags &flags = context.PaintFlagsRef();
    // The first row is zero steps away and prints the start value itself.
    const std::int64_t steps = std::int64_t(rowNumber) - 1;

    // Has to come before the number parsing below, because a reset rule in the end part is no
    // number. Kinds 4 and 5 without a rule go on to the switch, where their end part is not read.
    if (kind == 4 || kind == 5) {
        TResetRule rule;
        if (ParseResetRule(endText, rule))
            return ApplyCounterResetRule(field, startText, rule, stepText, context);
    }
    switch (kind) {
    case 0:
    case 3: {
        // The list already holds finished values, so neither the print count nor the
        // LabelCounterUsed mark applies.
        if (flags.CounterValueListActive)
            return ListValue(context, rowNumber, width);
        if (kind == 3)
            context.PaintFlagsRef().LabelCounterUsed = true;
        // Kind 3 goes on from the labels already printed: start 1 after 20 labels begins at 21.
        const std::int64_t extra = kind == 3 ? context.PrintedLabelCount() : 0;
        const std::int64_t start = ParseFieldNumber(startText) + extra;
        // "No end" is the end as written: shifted by the print counter it
        // would turn a counter without an end into one stuck at its start.
        const std::int64_t writtenEnd = ParseFieldNumber(endText);
        const std::int64_t step = ParseFieldNumber(stepText);
        if (writtenEnd < 1)
            return PadNumber(start + steps * step, width);
        // The end is shifted together with the start, so the range keeps its length: 1 to 10 after
        // 20 labels becomes 21 to 30.
        return PadNumber(CyclicCounterValue(start, writtenEnd + extra, step, steps), width);
    }
    case 4: {
        if (flags.CounterValueListActive)
            return ListValue(context, rowNumber, width);
        context.PaintFlagsRef().LabelCounterUsed = true;
        const std::int64_t start = ParseFieldNumber(startText);
        const std::int64_t step = ParseFieldNumber(stepText);
        // The print count is added as it is, only the row is multiplied by the step: start 1, step
        // 5, 20 printed, row 2 gives 1 + 20 + 5 = 26.
        return PadNumber(start + context.PrintedLabelCount() + steps * step, width);
    }
    case 5: {
        context.PaintFlagsRef().CopiesCounterUsed = true;
        const std::int64_t start = ParseFieldNumber(startText);
        const std::int64_t copies = context.CopiesCount();
        // The label of this copy: grouped, its copies follow each other;
        // else every pass through the labels is one copy of each (one label
        // alone: all its copies in a row either way).
        const std::int64_t labels = context.OutputLabelCount;
        std::int64_t label = steps;
        // With 3 labels in 2 copies, steps 0 to 5 give labels 0, 1, 2, 0, 1, 2, or 0, 0, 1, 1, 2,
        // 2 when CopyOrder is 1. With a single label the division is used in both orders.
        if (copies >= 2)
            label = context.CopyOrder() != 1 && labels > 1 ? steps % labels : steps / copies;
        return PadNumber(label + start + context.PrintedLabelCount(), width);
    }
    case 1:
    case 2:
        // Start and end go in as text because these kinds count in letters; only the step has to
        // be a number.
        return LetterKindCounterValue(startText, endText, ParseFieldNumber(stepText), steps);
    default:
        return {};
    }
}

QString WeekdayName(const TLanguagePropertyDialog &store, int day, bool abbreviated)
{
    // The clamp keeps the index inside the tables; day 0, which Qt returns for an invalid date,
    // becomes Monday.
    const int i = std::clamp(day, 1, 7) - 1;
    if (abbreviated)
        return ListedName(store.GetPlainText(30244), 7, i, kWeekdaysShort);
    // The weekday texts of the counter window.
    const QString names[] = {store.GetPlainText(30237), store.GetPlainText(30238), store.GetPlainText(30239),
                             store.GetPlainText(30240), store.GetPlainText(30241), store.GetPlainText(30242),
                             store.GetPlainText(30236)};
    return names[i].isEmpty() ? QString::fromUtf16(kWeekdays[i]) : names[i];
}

QString MonthName(const TLanguagePropertyDialog &store, int month, bool abbreviated)
{
    // Out-of-range months are held to January or December, so the table index stays valid.
    const int i = std::clamp(month, 1, 12) - 1;
    return abbreviated ? ListedName(store.GetPlainText(30246), 12, i, kMonthsShort)
                       : ListedName(store.GetPlainText(30245), 12, i, kMonths);
}

QString ExpandDateField(const QString &field, int dayOffset, const TFieldContext &context)
{
    const QStringList p = SplitParameters(Parameters(field, QStringLiteral("@#DATE")), 2);
    const int part = ParseFieldNumber(p.at(0));
    const int format = ParseFieldNumber(UpToHash(p.at(1)));
    // The offset is applied to the whole date before a part is taken, so it carries into month and
    // year: 30 January plus 3 days shows month 2. Negative offsets go back.
    return DateValue(context.Now().date().addDays(dayOffset), part, format);
}

QString ExpandExtDateField(const QString &field, const TFieldContext &context)
{
    // "@#EXTDATE30_0_1#@" is split into the offset 30 and "0_1", then evaluated as "@#DATE0_1#@"
    // for the date 30 days ahead.
    const QStringList p = SplitParameters(Parameters(field, QStringLiteral("@#EXTDATE")), 2);
    const int days = ParseFieldNumber(p.at(0));
    return ExpandDateField(QStringLiteral("@#DATE") + p.at(1) + QStringLiteral("#@"), days, context);
}

QString ExpandTimeField(const QString &field, const TFieldContext &context)
{
    // part is second (0), minute (1) or hour (2); unknown parts and formats print nothing.
    const QStringList p = SplitParameters(Parameters(field, QStringLiteral("@#TIME")), 2);
    const int part = ParseFieldNumber(p.at(0));
    const int format = ParseFieldNumber(UpToHash(p.at(1)));
    const QTime t = context.Now().time();
    auto two = [](int v) { return PadNumber(v, 2); };
    switch (part) {
    case 0:
        return format == 0 ? QString::number(t.second()) : format == 1 ? two(t.second()) : QString();
    case 1:
        return format == 0 ? QString::number(t.minute()) : format == 1 ? two(t.minute()) : QString();
    case 2: {
        const int h = t.hour();
        // 13 becomes 1, while 12 and 0 stay as they are.
        const int h12 = h > 12 ? h - 12 : h;
        switch (format) {
        case 0: return QString::number(h);
        case 1: return two(h);
        case 2: return QString::number(h12);
        case 3: return two(h12);
        case 4: return h <= 12 ? QStringLiteral(" am") : QStringLiteral(" pm");
        default: return {};
        }
    }
    default:
        return {};
    }
}

QString ExpandTextField(const QString &field)
{
    const qsizetype k = field.indexOf(QLatin1String("@#TEXT"));
    if (k < 0)
        return {};
    // The character after "TEXT" is not read; "_" follows it.
    return UpToHash(field.mid(k + 8));
}

QString ExpandFCntField(const QString &field, int rowNumber, const TFieldContext &context)
{
    // "@#FCNT5_0_1_0_1#@" means 5 digits for the counter "@#CNT0_1_0_1#@", which is rebuilt here
    // and evaluated like any other.
    const QStringList p = SplitParameters(Parameters(field, QStringLiteral("@#FCNT")), 2);
    const int digits = ParseFieldNumber(p.at(0));
    QString counter = QStringLiteral("@#CNT") + p.at(1) + QStringLiteral("#@");
    // The print counter is added once: kinds 3, 4 and 5 add it themselves,
    // and a value from counter printing's list is read at the label's own
    // entry.
    const int kind = ParseFieldNumber(SplitParameters(p.at(1), 2).at(0));
    const bool listed = context.PaintFlagsRef().CounterValueListActive && (kind == 0 || kind == 3 || kind == 4);
    const bool addsPrinted = kind == 3 || kind == 4 || kind == 5;
    // A plain kind 0 counter does not depend on the print count, but here it does, so it has to be
    // marked; kinds 3 and 4 mark themselves.
    if (kind == 0 && !listed)
        context.PaintFlagsRef().LabelCounterUsed = true;
    // The row is shifted rather than the value, so step and end apply to the labels printed
    // earlier as well: after 20 labels, row 1 is evaluated as row 21.
    const std::int64_t row = rowNumber + (listed || addsPrinted ? 0 : std::int64_t(context.PrintedLabelCount()));
    const QString value = ExpandCounterField(counter, int(std::min<std::int64_t>(row, INT32_MAX)), context);
    return value.size() < digits ? QString(digits - value.size(), QLatin1Char('0')) + value : value;
}

// With list rows 5 to 7 and 2 copies, output row 4 is label 1 and reads row 5, or label 2 and row
// 6 when CopyOrder is 1. Reversed, these become rows 7 and 6.
int TextListRowOfLabel(int rowNumber, const TFieldContext &context)
{
    // The label's place among the labels the output takes from the list,
    // copies as the column assignment expands them (grouped: each label's
    // copies together; else the labels again for every copy).
    const std::int64_t copies = context.CopiesCount();
    // Can be zero or less for an empty range; the tests on it below avoid a division by zero and
    // leave such a range unreversed.
    const std::int64_t labels = std::int64_t(context.ListLastRow) - context.ListFirstRow + 1;
    std::int64_t label = rowNumber;
    if (copies >= 2)
        label = context.CopyOrder() != 1 && labels > 0 ? (std::int64_t(rowNumber) - 1) % labels + 1
                                                       : (std::int64_t(rowNumber) + copies - 1) / copies;
    // The row it prints, reversed as the column assignment reverses it.
    const TProgramOptionValues *options = context.OptionsPtr();
    const bool reverse = labels > 0 && options && options->ChangePrintOrder;
    // The result is not held to the list's range: with more output rows than labels it can lie
    // past the last row.
    const std::int64_t at = reverse ? context.ListLastRow - label + 1 : context.ListFirstRow + label - 1;
    return int(std::clamp<std::int64_t>(at, INT32_MIN, INT32_MAX));
}

QString ExpandTextListColumnField(const QString &field, int rowNumber, const TFieldContext &context)
{
    const int column = ParseFieldNumber(UpToHash(Parameters(field, QStringLiteral("@#TLC"))));
    const int row = TextListRowOfLabel(rowNumber, context);
    // The depth is shared with the fixed-row field, so a loop running through both kinds of
    // reference ends here as well. The innermost read gives an empty text instead of recursing
    // until the stack is used up.
    if (g_cellReadDepth >= 8)
        return {}; // cells referring to each other
    ++g_cellReadDepth;
    QString text;
    try {
        // A counter in the cell counts for this label, as it would through a column assignment.
        text = GetTextListCellTextForLabel(column, row, rowNumber);
    } catch (...) {
        // A failed read has to give its level back; otherwise eight failures would leave all later
        // cell fields empty.
        --g_cellReadDepth;
        throw;
    }
    --g_cellReadDepth;
    return text;
}

QString ExpandTextListFixedRowField(const QString &field)
{
    const QStringList p = SplitParameters(Parameters(field, QStringLiteral("@#TLFR")), 2);
    const int column = ParseFieldNumber(p.at(0));
    // The row comes from the field itself, so each label shows the same cell.
    const int row = ParseFieldNumber(UpToHash(p.at(1)));
    if (g_cellReadDepth >= 8)
        return {};
    ++g_cellReadDepth;
    QString text;
    try {
        text = GetSaveListCellText(column, row);
    } catch (...) {
        --g_cellReadDepth;
        throw;
    }
    --g_cellReadDepth;
    return text;
}

QString ExpandLetterCounterField(const QString &field, int rowNumber)
{
    const QString letters = UpToHash(Parameters(field, QStringLiteral("@#AN")));
    // Row 1 is zero steps, so the first label shows the letters as written.
    return LetterCounterValue(letters, std::int64_t(rowNumber) - 1);
}

QString ExpandGlobalCounterField(const QString &field, int rowNumber, const TFieldContext &context)
{
    // The order matters: find the counter, load its value, count it for this label, reserve the
    // number, then print it. "XXXXX" stands in where no counter can be found.
    TProgramOptionValues *options = context.OptionsPtr();
    if (!options)
        return QStringLiteral("XXXXX");
    const int index = GlobalCounterOfField(field, *options);
    if (index < 0)
        return QStringLiteral("XXXXX");
    // The counter evaluated last becomes the current one in the options, on screen as well.
    options->CurrentCounter = std::uint8_t(index);
    TGlobalCounterValues &counter = options->GlobalCounters[std::size_t(index)];
    TPaintFlags &flags = context.PaintFlagsRef();
    const bool output = flags.PrinterOutputActive || flags.PdfOutputActive;
    if (!counter.Loaded) {
        const bool ahead = GlobalCountersStartAhead(context);
        if (output && context.CounterOutput) {
            const CounterLockResult r = context.CounterOutput->Use(index, ahead);
            // Anything but an acquired lock ends the output with an exception; its second argument
            // tells a cancelled wait from a real failure.
            if (r != CounterLockResult::Acquired)
                throw FieldCounterError(context.CounterOutput->errorString().toStdString(),
                                        r == CounterLockResult::Cancelled);
            flags.GlobalCounterFileInUse = true;
        } else {
            try {
                ReadGlobalCounterFile(counter, ahead);
            } catch (const CounterFileError &e) {
                // While labels go out, an unreadable file has to stop the run; on screen a
                // placeholder is enough.
                if (output)
                    throw FieldCounterError(e.what(), false);
                return QStringLiteral("XXXXX");
            }
        }
    }
    static_assert(GlobalCounterCount <= 32, "one bit per counter in GlobalCountersCounted");
    const std::uint32_t counterBit = 1u << index;
    // The bit lets a counter go up only once, however many fields name it, until the mask is
    // cleared, which does not happen here.
    if ((flags.PrinterOutputActive || flags.MatrixPreviewShown || flags.PdfOutputActive) && flags.CountGlobalCounterNow
        && !(flags.GlobalCountersCounted & counterBit)) {
        flags.GlobalCountersCounted |= counterBit;
        const std::int32_t copies = context.CopiesCount();
        if (flags.CounterValueListActive) {
            // Counter printing: the list holds every label's value, the
            // copies of a value (Counter tab copies, order lines) in a row;
            // they share a number unless the counter counts copies. The
            // run's own copies only spread the list over the text list.
            const QStringList &values = context.CounterValueList;
            // For the list A, A, B, rows 1 and 3 count and row 2 repeats the number of row 1. Row
            // 1 has no predecessor and so counts.
            const bool copyOfPrevious = rowNumber >= 2 && rowNumber <= values.size()
                                        && values.at(rowNumber - 1) == values.at(rowNumber - 2);
            if (counter.CountCopies || !copyOfPrevious)
                counter.RunningValue = NextCounterValue(counter.RunningValue);
        } else if (copies <= 1 || counter.CountCopies) {
            counter.RunningValue = NextCounterValue(counter.RunningValue);
        } else if (context.CopyOrder() == 1) {
            // Copies of one label follow each other and share the number. With 3 copies, rows 1 to
            // 3 print it unchanged and row 3 asks for the increment that comes afterwards; a
            // single label never asks.
            if (rowNumber % copies == 0 && context.OutputLabelCount > 1)
                flags.GlobalCounterIncrementPending = true;
        } else {
            counter.RunningValue = NextCounterValue(counter.RunningValue);
            const std::int64_t d = context.OutputLabelCount;
            // After each pass but the last the numbers have to start over: with 3 labels in 2
            // copies, row 3 asks for the restore, while row 6 ends the run and does not.
            if (d > 0 && rowNumber % d == 0 && rowNumber < copies * d)
                flags.GlobalCounterRestorePending = true;
        }
    }
    // The number is in the counter file before it can go out.
    if (output && context.CounterOutput && !context.CounterOutput->Reserve(index))
        throw FieldCounterError(context.CounterOutput->errorString().toStdString(), false);
    return PadNumber(counter.RunningValue, counter.NoOfDigits);
}

bool GlobalCountersStartAhead(const TFieldContext &context)
{
    // With a value list the first row counts before it prints, so the counter must not start one
    // ahead.
    if (context.PaintFlagsRef().CounterValueListActive)
        return false;
    const TProgramOptionValues *options = context.OptionsPtr();
    return options && CounterStartsAhead(options->PrintSortMode, options->CopyCount);
}

int GlobalCounterOfField(const QString &field, const TProgramOptionValues &options)
{
    // "@#GLOBAL" names no counter and stands for the first one.
    if (field.contains(QLatin1String("@#GLOBAL")))
        return 0;
    if (!field.contains(QLatin1String("@#GC_")))
        return -1;
    const qsizetype u = field.indexOf(QLatin1Char('_'));
    const qsizetype h = field.indexOf(QLatin1Char('#'), u + 1);
    // The name runs from the first "_" to the next "#", so it may contain further underscores:
    // "@#GC_a_b#@" names "a_b".
    const QString name = u < 0 ? QString() : field.mid(u + 1, (h < 0 ? field.size() : h) - u - 1);
    return FindGlobalCounter(options.GlobalCounters, name);
}

std::vector<int> GlobalCountersNamedIn(const QString &text, const TProgramOptionValues &options)
{
    std::vector<int> found;
    // Both spellings of a global counter begin with "@#G", so texts without it skip the walk
    // below.
    if (!text.contains(QLatin1String("@#G")))
        return found;
    QString rest = text;
    for (;;) {
        const TFieldPosition pos = FindNextVariableField(rest);
        if (pos.Start < 0 || pos.End < 0)
            break;
        const qsizetype fieldEnd = pos.End + 2;
        // A stray "#@" ahead of the field's start yields no field; the text is then only cut
        // behind it and the search goes on.
        if (fieldEnd > pos.Start) {
            const int index = GlobalCounterOfField(rest.mid(pos.Start, fieldEnd - pos.Start), options);
            // Each counter is listed once, in the order of first appearance; unknown names are
            // left out.
            if (index >= 0 && std::find(found.begin(), found.end(), index) == found.end())
                found.push_back(index);
        }
        rest.remove(0, fieldEnd);
    }
    return found;
}

QString ExpandScanVarField(const TFieldContext &context)
{
    // Outside of real output, the usage calculation included, a fixed text marks the place of the
    // scanned value.
    return LabelsGoOut(context.PaintFlagsRef()) ? context.ScanValue : QStringLiteral("PV Scan");
}

QString ExpandPageCountField(const QString &field, const TFieldContext &context)
{
    // Compared as text, so an unknown parameter gives an empty result and no parsing error.
    const QString p = UpToHash(Parameters(field, QStringLiteral("@#PAGECNT")));
    if (p == QLatin1String("1"))
        return QString::number(context.CurrentPageNumber());
    if (p == QLatin1String("2"))
        return QString::number(context.CurrentPageNumber()) + QStringLiteral(" / ") +
               QString::number(context.PageCountValue());
    if (p == QLatin1String("3"))
        return QStringLiteral("Seite ") + QString::number(context.CurrentPageNumber());
    return {};
}

TCopyField ParseCopyField(const QString &text)
{
    TCopyField r;
    const qsizetype k = text.indexOf(QLatin1String("@#COPY"));
    if (k < 0)
        return r;
    const QString rest = text.mid(k + 6);
    // The sorted form ends its count with ";", the plain one with "#": "@#COPY5#@" gives 5.
    // Without the keyword the default TCopyField comes back, but a count that is no number throws.
    r.SortedForm = rest.contains(QLatin1Char(';'));
    const QChar stop = r.SortedForm ? QLatin1Char(';') : QLatin1Char('#');
    const qsizetype s = rest.indexOf(stop);
    r.Count = ParseFieldNumber(s < 0 ? rest : rest.left(s));
    return r;
}

std::vector<std::pair<QString, QString>> &CounterFieldRewrites()
{
    // Old and new text of the rewrites in the order they happened. A field counted several times
    // forms a chain in which each old text is the new text of an earlier pair, so the order has to
    // be kept.
    static std::vector<std::pair<QString, QString>> rewrites;
    return rewrites;
}

int RewriteCounterFieldInJob(TBMJob &job, const QString &oldField, const QString &newField)
{
    int changed = 0;
    // Item 0 is passed over, and the walk ends at the first generated object, so nothing from
    // there on is changed. All other objects carrying the same field text are updated together and
    // go on sharing one count.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Generated)
            break;
        if (o.Lines.isEmpty())
            continue;
        if (o.Lines.first() == oldField) {
            // When the field is the whole first line, the object is left with this one line.
            o.Lines = QStringList{newField};
            ++changed;
        } else if (const qsizetype at = o.Lines.first().indexOf(oldField); at >= 0) {
            // Only the field's first occurrence in the first line is exchanged; the words around
            // it and further lines stay.
            o.Lines.first().replace(at, oldField.size(), newField);
            ++changed;
        }
    }
    return changed;
}

// ---- the expansion loop ----

TFieldPosition FindNextVariableField(const QString &text)
{
    TFieldPosition f;
    // Only the first "@" is looked at. If neither "#" nor "+" follows it, Start keeps its default,
    // and callers treat a negative Start as no field left.
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    f.Prefix = at < 0 ? text : text.left(at);
    if (at >= 0 && at + 1 < text.size() && (text.at(at + 1) == QLatin1Char('#') || text.at(at + 1) == QLatin1Char('+')))
        f.Start = at;
    // Searched from the beginning of the text and not from Start, so End can lie ahead of Start;
    // callers have to allow for that.
    f.End = text.indexOf(QLatin1String("#@"));
    return f;
}

void ExpandVariableFields(QString &source, QString &dest, int rowNumber)
{
    ExpandVariableFields(source, dest, rowNumber, FieldContext());
}

void ExpandVariableFields(QString &source, QString &dest, int rowNumber, const TFieldContext &context)
{
    // With fields switched off the raw line is passed on, field codes included, and no counter
    // moves.
    if (!context.PaintFlagsRef().VariableFieldsEnabled) {
        dest = source;
        return;
    }
    QString result;
    QString rest = source;
    qsizetype consumed = 0; // position of rest inside source
    // Holds one moment for all date and time fields until the line is done.
    const LineClock clock;
    for (;;) {
        const TFieldPosition pos = FindNextVariableField(rest);
        // Without both a start and a closing mark the remainder is plain text, which is also how
        // the words behind the last field get into the result.
        if (pos.Start < 0 || pos.End < 0) {
            result += rest;
            break;
        }
        // From the field start up to and including the closing "#@".
        const qsizetype fieldEnd = pos.End + 2;
        // Empty when a stray "#@" stands ahead of the start; no keyword matches then, and the text
        // up to that mark is dropped below.
        QString field = fieldEnd > pos.Start ? rest.mid(pos.Start, fieldEnd - pos.Start) : QString();
        // A counter with a reset rule rewrites field, and comparing with this copy is how the
        // change is noticed.
        const QString original = field;

        if (field.contains(QLatin1String("@#CNT"))) {
            result += ExpandCounterField(field, rowNumber, context);
            if (field != original) {
                // Only the field's own text is replaced; other fields of the line stay.
                source.replace(consumed + pos.Start, original.size(), field);
                // Keeps the offset in step with the changed source: when a stored "99" becomes
                // "100" the field is one character longer, and a later rewrite in the same line
                // would otherwise land one place too early.
                consumed += field.size() - original.size();
            }
        }
        // These tests do not exclude each other. The leading "@#" is what keeps "@#EXTDATE" from
        // matching here and "@#FCNT" from matching the counter test above.
        if (field.contains(QLatin1String("@#DATE")))
            result += ExpandDateField(field, 0, context);
        if (field.contains(QLatin1String("@#EXTDATE")))
            result += ExpandExtDateField(field, context);
        if (field.contains(QLatin1String("@#TIME")))
            result += ExpandTimeField(field, context);
        if (field.contains(QLatin1String("@#TEXT")))
            result += ExpandTextField(field);
        if (field.contains(QLatin1String("@#FCNT")))
            result += ExpandFCntField(field, rowNumber, context);
        if (field.contains(QLatin1String("@#TLC")))
            result += ExpandTextListColumnField(field, rowNumber, context);
        if (field.contains(QLatin1String("@#TLFR")))
            result += ExpandTextListFixedRowField(field);
        if (field.contains(QLatin1String("@#AN")))
            result += ExpandLetterCounterField(field, rowNumber);
        if (field.contains(QLatin1String("@#GLOBAL")) || field.contains(QLatin1String("@#GC_")))
            result += ExpandGlobalCounterField(field, rowNumber, context);
        if (field.contains(QLatin1String("@#SCANVAR")))
            result += ExpandScanVarField(context);
        if (field.contains(QLatin1String("@#PAGECNT")))
            result += ExpandPageCountField(field, context);
        if (field.contains(QLatin1String("@+CCT"))) {
            // The one field that keeps the words in front of it.
            const TPaintFlags &flags = context.PaintFlagsRef();
            // Outside of a job or the matrix preview the value stored in the field is shown
            // instead of being evaluated for the row.
            if (flags.OutputJobActive || flags.MatrixPreviewShown)
                result += pos.Prefix + ExpandCellCounterField(field, rowNumber, context);
            else
                result += pos.Prefix + ParseCellCounterField(field).Value;
        }
        consumed += fieldEnd;
        // Words ahead of a field go with it unless they were added above: "Nr @#TEXT0_A#@ x"
        // becomes "A x".
        rest.remove(0, fieldEnd);
    }
    // Set only when the whole line is through, so an exception leaves dest untouched; rewrites
    // already made in source remain.
    dest = result;
}

QString ExpandedText(const QString &source, int rowNumber)
{
    // Protects the caller's text from rewritten counters. Evaluation is still not free of effects:
    // paint flags, global counters and the job can change as with the full call.
    QString copy = source;
    QString dest;
    ExpandVariableFields(copy, dest, rowNumber);
    return dest;
}

} // namespace lx
