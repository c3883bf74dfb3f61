/*
 * Checks how a series of plate texts is built from entries: each plate's text joins what the
 * entries give for that plate, in entry order. The short builders N, A, C and L keep the case
 * tables readable, and the table rows run through BuildSerialTexts. Refused input comes back as a
 * fault with column, row and value, which SerialFaultMessage turns into a sentence in the language
 * in force. The fault test therefore builds its results first and switches the program language
 * between the messages.
 */
#include "texts/serial_numbers.h"

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
#include "platform/message_texts.h"
#include "settings/program_texts.h"

using namespace lx;

namespace {

using K = SerialEntryKind;

// Takes texts and not numbers because the written form counts: "01" must keep its two digits, and
// a faulty "x1" has to reach the builder as it was typed.
SerialEntry N(const char *start, const char *stop, const char *step)
{
    return {K::Numeric, QString::fromUtf8(start), QString::fromUtf8(stop), QString::fromUtf8(step)};
}
SerialEntry A(const char *start, const char *stop)
{
    // Decoding as UTF-8 matters for the count of positions: "A\xc3\xbe" becomes two characters, A
    // and code 254, not three.
    return {K::Alphabetic, QString::fromUtf8(start), QString::fromUtf8(stop), QStringLiteral("1")};
}
SerialEntry C(const char *text)
{
    // The dashes are what a new constant entry holds as stop and step. They are no numbers, yet a
    // constant with them is accepted.
    return {K::Constant, QString::fromUtf8(text), QStringLiteral("-"), QStringLiteral("-")};
}

QStringList L(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Every entry wraps by itself. With 01 to 12 in steps of 5 the values are 1, 6 and 11; 16 would
// pass 12, so the fourth plate starts again at 01. In the mixed case the number goes on to 4 while
// the letters A to C are back at A.
TEST(SerialNumbers, TextsOfASeriesOfPlates)
{
    struct Case {
        const char *name;
        std::vector<SerialEntry> entries;
        int plates;
        QStringList texts;
    } const cases[] = {
        {"wraps after stop", {N("1", "10", "1")}, 12, L({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "1", "2"})},
        {"leading zeros kept", {N("01", "12", "5")}, 4, L({"01", "06", "11", "01"})},
        {"numeric, constant, letters", {N("1", "99", "1"), C("-"), A("A", "C")}, 4, L({"1-A", "2-B", "3-C", "4-A"})},
        {"start width pads the value", {N("0005", "100", "7")}, 2, L({"0005", "0012"})},
        {"letter positions count together", {A("AA", "ZZ")}, 3, L({"AA", "BB", "CC"})},
        {"each position wraps to its start", {A("A1", "C3")}, 4, L({"A1", "B2", "C3", "A1"})},
        // A position beyond the stop letters counts up to code 255, then back to its start.
        {"beyond the stop letters", {A("A\xc3\xbe", "B")}, 3, L({"A\xc3\xbe", "B\xc3\xbf", "A\xc3\xbe"})},
        {"no type contributes nothing", {SerialEntry{}, C("X")}, 2, L({"X", "X"})},
        {"counting down never wraps", {N("5", "10", "-2")}, 4, L({"5", "3", "1", "-1"})},
        {"no plates", {N("1", "10", "1")}, 0, {}},
        {"negative count", {N("1", "10", "1")}, -3, {}},
    };
    for (const Case &c : cases) {
        const SerialTextsResult r = BuildSerialTexts(c.entries, c.plates);
        // A count of zero or below is no fault either: the result is Ok with an empty list.
        EXPECT_TRUE(r.Ok()) << c.name;
        EXPECT_EQ(r.Texts, c.texts) << c.name;
    }
}

TEST(SerialNumbers, DefaultsOfNewEntries)
{
    const SerialEntry n = DefaultSerialEntry(K::Numeric), a = DefaultSerialEntry(K::Alphabetic),
                      c = DefaultSerialEntry(K::Constant);
    EXPECT_EQ(QStringList({n.Start, n.Stop, n.Step}), L({"1", "10", "1"}));
    EXPECT_EQ(QStringList({a.Start, a.Stop, a.Step}), L({"A", "Z", "1"}));
    EXPECT_EQ(QStringList({c.Start, c.Stop, c.Step}), L({"", "-", "-"}));
    // The codes must turn back into the same kind, None included.
    for (K k : {K::Numeric, K::Alphabetic, K::Constant, K::None})
        EXPECT_EQ(SerialEntryKindFromCode(SerialEntryKindCode(k)), k);
    // Ten values for eleven plates, so the last one starts over at 1.
    EXPECT_EQ(BuildSerialTexts({n}, 11).Texts.last(), QStringLiteral("1"));
}

TEST(SerialNumbers, FaultsAreRefusedAndNamedInTheUsersLanguage)
{
    const std::vector<SerialEntry> good = {N("1", "10", "1")};
    // The limit itself is still allowed; only one plate more is refused.
    const SerialTextsResult most = BuildSerialTexts(good, MaxSerialPlates);
    ASSERT_TRUE(most.Ok());
    EXPECT_EQ(most.Texts.size(), MaxSerialPlates);

    const SerialTextsResult tooMany = BuildSerialTexts(good, MaxSerialPlates + 1);
    EXPECT_EQ(tooMany.Error, SerialTextsResult::Fault::TooManyPlates);
    EXPECT_TRUE(tooMany.Texts.isEmpty());

    struct Bad {
        std::vector<SerialEntry> entries;
        // Both count from 1: column is the entry's place in the series, row the field within it, 1
        // for start, 2 for stop and 3 for step. The "1.5" after a constant is thus column 2, row
        // 2.
        int column, row;
        const char *value;
    } const bads[] = {
        {{N("x1", "10", "1")}, 1, 1, "x1"},
        {{C("-"), N("1", "1.5", "1")}, 2, 2, "1.5"},
        {{A("A", "Z"), N("1", "9", "")}, 2, 3, ""},
        {{N("1", "99999999999", "1")}, 1, 2, "99999999999"},
    };
    for (const Bad &b : bads) {
        const SerialTextsResult r = BuildSerialTexts(b.entries, 3);
        EXPECT_EQ(r.Error, SerialTextsResult::Fault::NotWholeNumber) << b.value;
        EXPECT_EQ(r.Column, b.column) << b.value;
        EXPECT_EQ(r.Row, b.row) << b.value;
        EXPECT_EQ(r.Value, QString::fromUtf8(b.value));
        EXPECT_TRUE(r.Texts.isEmpty());
    }

    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    // Made before the language is switched: the result carries only the facts, and the wording is
    // chosen when the message is asked for.
    const SerialTextsResult badStop = BuildSerialTexts(bads[1].entries, 3);
    test::UseProgramLanguage(store, test::GermanLanguage);
    EXPECT_EQ(SerialFaultMessage(badStop), QString::fromUtf8("Spalte 2, Max.: „1.5“ ist keine ganze Zahl."));
    EXPECT_EQ(SerialFaultMessage(tooMany), QString::fromUtf8("Höchstens 100.000 Schilder auf einmal."));
    test::UseProgramLanguage(store, EnglishLanguage);
    EXPECT_EQ(SerialFaultMessage(BuildSerialTexts(bads[0].entries, 1)),
              QStringLiteral("Column 1, Start: \"x1\" is not a whole number."));
    EXPECT_EQ(SerialFaultMessage(most), QString());
    ResetMessageTexts();
}

TEST(SerialNumbers, PlateCountMustBeAWholeNumber)
{
    // Starts at 7 to show that a refused text leaves the caller's count untouched. Blanks around a
    // whole number are accepted.
    int count = 7;
    EXPECT_FALSE(ParseSerialPlateCount(QStringLiteral("3,5"), count));
    EXPECT_FALSE(ParseSerialPlateCount(QString(), count));
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(ParseSerialPlateCount(QStringLiteral(" 12 "), count));
    EXPECT_EQ(count, 12);
}

} // namespace
