#pragma once
// Serial numbers for a series of plates: a row of entries (numeric counters,
// letter counters and constant texts) whose concatenation is the serial text
// of each plate.
#include <QString>
#include <QStringList>

#include <vector>

#include "i18n/language_text_store.h"

namespace lx {

enum class SerialEntryKind { None, Numeric, Alphabetic, Constant };

// One column of the definition grid, as text, the way the user typed it.
struct SerialEntry {
    SerialEntryKind Kind = SerialEntryKind::None;
    QString Start; // N: whole number (its length is the minimum width); A: start letters; C: the text
    QString Stop;  // N: whole number; A: stop letters, one per position; C: "-"
    QString Step;  // N: whole number; A and C: not used
};

// The defaults of a new entry: N "1".."10" step "1", A "A".."Z", C empty.
SerialEntry DefaultSerialEntry(SerialEntryKind kind);
// "N", "A", "C" (empty for None) and back; anything else reads as None.
QString SerialEntryKindCode(SerialEntryKind kind);
SerialEntryKind SerialEntryKindFromCode(const QString &code);

// More plates than this would only fill the memory.
inline constexpr int MaxSerialPlates = 100000;

struct SerialTextsResult {
    enum class Fault { None, NotWholeNumber, TooManyPlates };
    QStringList Texts;
    Fault Error = Fault::None;
    int Column = 0;   // NotWholeNumber: the entry, from 1
    int Row = 0;      // NotWholeNumber: 1 start, 2 stop, 3 step
    QString Value;    // NotWholeNumber: the text that is not a whole number

    bool Ok() const { return Error == Fault::None; }
};

// The serial text of plate 1 .. plates; plates <= 0 gives none. Faults
// leave Texts empty.
SerialTextsResult BuildSerialTexts(const std::vector<SerialEntry> &entries, int plates);

// The fault of a result in the user's language; empty when there is none.
QString SerialFaultMessage(const SerialTextsResult &result,
                           const TLanguagePropertyDialog &texts = LanguagePropertyDialog());

// The plate count as typed; false (count unchanged) when it is no whole number.
bool ParseSerialPlateCount(const QString &text, int &count);

} // namespace lx
