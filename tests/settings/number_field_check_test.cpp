/*
 * Exercises the checks behind numeric input fields: reading a typed text, sorting it into valid,
 * out of range or malformed, wording the message, and formatting a number. The results depend on
 * Qt's default locale, the program language and the length format, so a test sets these first and
 * the fixture cleans up after it. Validation reports through message boxes, which a scripted
 * notifier records so that their count, text, caption and icon can be compared.
 */
#include "settings/number_field_check.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
#include "model/program_state.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

using test::ScriptedNotifier;

// GoogleTest builds a new fixture for each test, so the notifier starts with no recorded boxes.
// The destructor body runs before the members are destroyed, so the message texts are reset while
// the store still exists.
class NumberFieldCheckTest : public ::testing::Test {
protected:
    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;

    // The C locale gives a decimal point whatever machine runs the tests; expected texts such as
    // 10737418.23 rely on it.
    NumberFieldCheckTest() { QLocale::setDefault(QLocale::c()); }
    ~NumberFieldCheckTest() override
    {
        // The default locale is shared by the whole process, so a locale set in one test would
        // otherwise reach the next one.
        QLocale::setDefault(QLocale::system());
        ResetMessageTexts();
        ResetProgramState();
    }
};

TEST_F(NumberFieldCheckTest, AFieldOutsideItsRangeIsNamedWithItsLimits)
{
    const std::pair<int, const char *> languages[] = {
        {test::GermanLanguage, "Der Wert im Feld \"Breite\" muss zwischen 0.01 und 10737418.23 liegen; es wurde nichts "
                               "geändert."},
        {EnglishLanguage, "The value in the field \"Breite\" must lie between 0.01 and 10737418.23; nothing was "
                          "changed."},
    };
    // The limit is inclusive and tested at its last shown decimal: 10737418.23 passes below, while
    // 10737418.24 is refused.
    const double max = MaxModelUnits / 100;
    for (const auto &[language, expected] : languages) {
        // The language goes into the store that LanguagePropertyDialog() returns, not into the
        // fixture's own, because the expected text 97125 is fetched from there too.
        test::UseProgramLanguage(LanguagePropertyDialog(), language);
        // 0, a negative, too large, beyond any real; then no number.
        for (const char *text : {"0", "-5", "99999999999", "1e300", "10737418.24"})
            EXPECT_EQ(FieldValueError(QStringLiteral("Breite"), QLatin1String(text), QStringLiteral("0.00"), 0.01, max),
                      QString::fromUtf8(expected))
                << text;
        // A text that is no number gets a different message, which names the field but gives no
        // limits.
        EXPECT_EQ(FieldValueError(QStringLiteral("Breite"), QStringLiteral("zwölf"), QStringLiteral("0.00"), 0.01, max),
                  LanguagePropertyDialog().GetText(97125).arg(QStringLiteral("Breite")));
        // An empty result means the value is accepted. Both limits themselves are among the
        // accepted values.
        for (const char *text : {"0.01", "150", "10737418.23"})
            EXPECT_TRUE(FieldValueError(QStringLiteral("Breite"), QLatin1String(text), QStringLiteral("0.00"), 0.01, max)
                            .isEmpty())
                << text;
    }
    // This store is no member of the fixture and is not destroyed with it, so its program folder
    // is emptied by hand.
    LanguagePropertyDialog().PlainOptions().programFolder.clear();
}

TEST_F(NumberFieldCheckTest, RangeMessageInGermanAndEnglish)
{
    const std::pair<int, const char *> languages[] = {
        {test::GermanLanguage, "Gültige Werte liegen zwischen 0.00 und 100.00 !"},
        {EnglishLanguage, "Valid values are between 0.00 and 100.00."},
    };
    for (const auto &[language, expected] : languages) {
        test::UseProgramLanguage(store, language);
        QString text = QStringLiteral("100.5");
        // A refused text is replaced by the default in the given format: 100.5 lies above 100, so
        // 25 with the format 0.00 leaves 25.00 in the field.
        EXPECT_FALSE(ValidateFloatText(text, QStringLiteral("0.00"), 25, 0, 100));
        EXPECT_EQ(text, QStringLiteral("25.00"));
        // An assertion rather than an expectation, because the checks that follow read the last
        // box and need one to exist.
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(expected));
        EXPECT_EQ(boxes.last().caption, MessageText(51));
        EXPECT_EQ(boxes.last().icon, MessageIcon::Error);

        // A malformed text is replaced in the same way, here as 25.0 for the format 0.0, but it is
        // reported with message 1 instead of the range message.
        text = QStringLiteral("zehn");
        EXPECT_FALSE(ValidateFloatText(text, QStringLiteral("0.0"), 25, 0, 100));
        EXPECT_EQ(text, QStringLiteral("25.0"));
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.last().text, MessageText(1));
        // Without this check the comparison above would also pass if both texts were empty.
        EXPECT_FALSE(MessageText(1).isEmpty());
        // The second language has to start from zero boxes again for the counts 1 and 2 to hold.
        boxes.clear();
    }

    // The bounds follow the length format of the display unit, not the field's.
    LengthFormat = QStringLiteral("0.000");
    // English is still in force from the last pass of the loop, so one expected text is enough.
    EXPECT_EQ(FloatRangeMessage(0.5, 2), QStringLiteral("Valid values are between 0.500 and 2.000."));
}

TEST_F(NumberFieldCheckTest, WhatPassesAndWhatIsRefused)
{
    struct Case {
        const char *text;
        FloatCheck expected;
    };
    // Checked against the range 0 to 10, where 0 and 1e1 show that both ends belong to it.
    // Surrounding blanks are accepted, a group separator is not. 1e300 is a readable number and so
    // out of range, whereas inf and nan count as malformed; nan could not be sorted by comparing,
    // since it compares false with either bound.
    const Case cases[] = {
        {"5", FloatCheck::Valid},
        {" 7.25 ", FloatCheck::Valid},
        {"0", FloatCheck::Valid},
        {"1e1", FloatCheck::Valid},
        {"10.000000000001", FloatCheck::Valid}, // a 6-byte real makes it 10
        {"10.001", FloatCheck::OutOfRange},
        {"-0.5", FloatCheck::OutOfRange},
        {"1e300", FloatCheck::OutOfRange},
        {"", FloatCheck::Malformed},
        {"abc", FloatCheck::Malformed},
        {"5x", FloatCheck::Malformed},
        {"1,000.5", FloatCheck::Malformed},
        {"inf", FloatCheck::Malformed},
        {"nan", FloatCheck::Malformed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckFloatText(QString::fromUtf8(c.text), 0, 10), c.expected) << c.text;

    // The format applies to the replacement value alone; were valid input rewritten too, this text
    // would become 5.00.
    QString text = QStringLiteral("5");
    EXPECT_TRUE(ValidateFloatText(text, QStringLiteral("0.00"), 1, 0, 10));
    EXPECT_EQ(text, QStringLiteral("5")) << "a valid text stays as typed";
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(NumberFieldCheckTest, UserNotationWithCommaSeparator)
{
    // Replaces the C locale of the fixture for this test, so the comma becomes the decimal
    // separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ReadFloatText(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(ReadFloatText(QStringLiteral("2.5")), 2.5) << "the point is understood as well";
    // With both comma and point read as decimal separators, a grouped number has one too many and
    // yields no value.
    EXPECT_FALSE(ReadFloatText(QStringLiteral("1.000,5")));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), 2.5), QStringLiteral("2,50"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.000"), 1234.5), QStringLiteral("1234,500")) << "no group separator";
}

TEST_F(NumberFieldCheckTest, FormatsOfTheProgram)
{
    struct Case {
        const char *format;
        double value;
        const char *expected;
    };
    // A 0 in the format forces a digit and a # shows one only if needed, so 2 in 0.## loses its
    // point as well, and 0.25 in #.00 has no leading zero. Values are rounded, -1.239 to -1.24,
    // and a negative value that rounds to zero loses its sign.
    const Case cases[] = {
        {"0.00", 100, "100.00"},   {"0.000", 0.5, "0.500"},   {"0.00000", 1.0 / 3, "0.33333"},
        {"0", 2.4, "2"},           {"0.00", -0.001, "0.00"},  {"0.00", -1.239, "-1.24"},
        {"0.##", 1.5, "1.5"},      {"0.##", 2, "2"},          {"#.00", 0.25, ".25"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(QLatin1String(c.format), c.value), QLatin1String(c.expected))
            << c.format << " " << c.value;
}

} // namespace
} // namespace lx
