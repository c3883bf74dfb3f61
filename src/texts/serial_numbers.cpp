/*
 * Turns a row of serial entries into one text per plate. BuildSerialTexts first checks the plate
 * count, then parses the numeric entries, and only then joins the pieces of each entry from left
 * to right. Numeric pieces come from NumericText and letter pieces from LetterText, both given the
 * number of steps since plate 1. A fault is returned as data in the result, and SerialFaultMessage
 * makes the sentence for the user from it.
 */
#include "texts/serial_numbers.h"

#include "texts/counter_values.h"

namespace lx {

SerialEntry DefaultSerialEntry(SerialEntryKind kind)
{
    switch (kind) {
    case SerialEntryKind::Numeric:
        return {kind, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("1")};
    case SerialEntryKind::Alphabetic:
        return {kind, QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("1")};
    case SerialEntryKind::Constant:
        // The dashes only fill the grid cells; BuildSerialTexts reads just Start of a constant.
        return {kind, QString(), QStringLiteral("-"), QStringLiteral("-")};
    case SerialEntryKind::None:
        break;
    }
    return {};
}

QString SerialEntryKindCode(SerialEntryKind kind)
{
    switch (kind) {
    case SerialEntryKind::Numeric:
        return QStringLiteral("N");
    case SerialEntryKind::Alphabetic:
        return QStringLiteral("A");
    case SerialEntryKind::Constant:
        return QStringLiteral("C");
    case SerialEntryKind::None:
        break;
    }
    return {};
}

// The comparison is exact, so "n" or a blank cell gives None, which adds nothing to the serial
// text.
SerialEntryKind SerialEntryKindFromCode(const QString &code)
{
    if (code == u"N")
        return SerialEntryKind::Numeric;
    if (code == u"A")
        return SerialEntryKind::Alphabetic;
    if (code == u"C")
        return SerialEntryKind::Constant;
    return SerialEntryKind::None;
}

namespace {

// The parsed form of a numeric entry. Fill and width come from Start as typed, because the number
// alone no longer shows leading zeros.
struct NumericEntry {
    std::int64_t start = 0, stop = 0, step = 0;
    QChar fill;
    qsizetype width = 0;
};

// Pads on the left to the length of the typed start value. With Start "001" the width is 3 and the
// fill '0', so 12 becomes "012"; a number longer than the width is not cut.
QString NumericText(const NumericEntry &n, int steps)
{
    QString text = QString::number(CyclicCounterValue(n.start, n.stop, n.step, steps));
    if (n.width > text.size())
        text.prepend(QString(n.width - text.size(), n.fill));
    return text;
}

// Every position counts on its own up to the stop letter at that position;
// a position beyond the stop letters counts up to code 255. Then it goes
// back to its start letter.
QString LetterText(const SerialEntry &e, int steps)
{
    // Start "AAA" with Stop "Z" is extended to "Z" and two characters of code 255, so each start
    // position has a stop character.
    QString stop = e.Stop;
    if (stop.size() < e.Start.size())
        stop += QString(e.Start.size() - stop.size(), QChar(0xFF));
    // The step is fixed at 1; the Step field of a letter entry is not read.
    return LetterKindCounterValue(e.Start, stop, 1, steps);
}

} // namespace

SerialTextsResult BuildSerialTexts(const std::vector<SerialEntry> &entries, int plates)
{
    SerialTextsResult result;
    // No plates is no fault: Ok() is true and Texts is empty.
    if (plates <= 0)
        return result;
    if (plates > MaxSerialPlates) {
        result.Error = SerialTextsResult::Fault::TooManyPlates;
        return result;
    }
    // All numbers are read before the first text is made, so a fault names
    // the first bad field and leaves nothing half built.
    std::vector<NumericEntry> numbers(entries.size());
    // The vector runs parallel to entries, so both loops use the same index; elements of other
    // kinds keep their zeros and are not read.
    for (std::size_t c = 0; c < entries.size(); ++c) {
        const SerialEntry &e = entries[c];
        if (e.Kind != SerialEntryKind::Numeric)
            continue;
        const QString *fields[] = {&e.Start, &e.Stop, &e.Step};
        // Same order as the fields, which is also the order of the grid rows, so r + 1 is the row
        // to report.
        std::int64_t *values[] = {&numbers[c].start, &numbers[c].stop, &numbers[c].step};
        for (int r = 0; r < 3; ++r) {
            bool ok = false;
            *values[r] = fields[r]->trimmed().toInt(&ok);
            // Also reached by an empty field and by a number outside the range of int, not only by
            // letters.
            if (!ok) {
                result.Error = SerialTextsResult::Fault::NotWholeNumber;
                result.Column = int(c) + 1;
                result.Row = r + 1;
                result.Value = *fields[r];
                return result;
            }
        }
        // Taken from the untrimmed text: " 5" gives fill ' ' and width 2, so 7 is written as " 7".
        if (!e.Start.isEmpty()) {
            numbers[c].fill = e.Start.at(0);
            numbers[c].width = e.Start.size();
        }
    }
    result.Texts.reserve(plates);
    // Plate 1 takes zero steps, hence plate - 1. A constant "SN-" before a numeric entry with
    // Start "001" that stands at 7 gives "SN-007".
    for (int plate = 1; plate <= plates; ++plate) {
        QString text;
        for (std::size_t c = 0; c < entries.size(); ++c) {
            const SerialEntry &e = entries[c];
            switch (e.Kind) {
            case SerialEntryKind::Numeric:
                text += NumericText(numbers[c], plate - 1);
                break;
            case SerialEntryKind::Alphabetic:
                text += LetterText(e, plate - 1);
                break;
            case SerialEntryKind::Constant:
                text += e.Start;
                break;
            case SerialEntryKind::None:
                break;
            }
        }
        result.Texts.append(text);
    }
    return result;
}

QString SerialFaultMessage(const SerialTextsResult &result, const TLanguagePropertyDialog &texts)
{
    switch (result.Error) {
    case SerialTextsResult::Fault::TooManyPlates:
        return texts.GetText(19014);
    case SerialTextsResult::Fault::NotWholeNumber: {
        // The field's label without its accelerator and colon.
        QString field = result.Row == 3   ? texts.GetText(19004)
                        : result.Row == 2 ? texts.GetText(19003)
                                          : texts.GetText(19002);
        field.remove(QLatin1Char('&'));
        if (field.endsWith(QLatin1Char(':')))
            field.chop(1);
        // The field and the typed value are inserted by one arg call, so a "%1" within one of them
        // is not taken for a placeholder.
        return texts.GetText(19013).arg(result.Column).arg(field, result.Value);
    }
    case SerialTextsResult::Fault::None:
        break;
    }
    return {};
}

// The count is written only on success, so the caller keeps its old value otherwise. " 12 " gives
// 12; "1.5" and an empty text give false.
bool ParseSerialPlateCount(const QString &text, int &count)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        count = value;
    return ok;
}

} // namespace lx
