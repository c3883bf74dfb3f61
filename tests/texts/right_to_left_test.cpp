#include "texts/right_to_left.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lx;

namespace {

const QString sep = QStringLiteral(" | ");

QString U(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s += QChar(u);
    return s;
}

// Hebrew alef, bet, gimel, dalet, he, vav.
const QString abg = U({0x05D0, 0x05D1, 0x05D2});
const QString gba = U({0x05D2, 0x05D1, 0x05D0});
const QString dhv = U({0x05D3, 0x05D4, 0x05D5});

// Arabic: seen, lam, alef, meem ("salam") in logical order.
const QString salam = U({0x0633, 0x0644, 0x0627, 0x0645});

TEST(RightToLeft, EdgeCasesOfStoredToShownOrder)
{
    struct Case {
        QString stored, shown;
    } const cases[] = {
        {QString(), QString()},
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QStringLiteral("Plain text 123"), QStringLiteral("Plain text 123")},
        // "abc", then the blank with the letters reversed as one run.
        {QStringLiteral("abc ") + abg, QStringLiteral("abc") + gba + QLatin1Char(' ')},
        // Hebrew directly followed by digits is one run; with a blank the digits keep their order.
        {abg + QStringLiteral("12"), QStringLiteral("21") + gba},
        {abg + QStringLiteral(" 12"), gba + QStringLiteral(" 12")},
        // A trailing blank after a Hebrew word stays at the end.
        {abg + QLatin1Char(' '), gba + QLatin1Char(' ')},
        // Arabic followed by Latin: only the Arabic run is reversed and reduced.
        {U({0xFEE3, 0xFEFC, 0xFEB3}) + QStringLiteral("ab"), salam + QStringLiteral("ab")},
        {U({0xFEFC}), U({0x0644, 0x0627})},
        {U({0xFEB0}), U({0x0632})},
        {U({0xFEBD}), U({0x0636})},
        // The first separator keeps its place; a second one is ordinary text.
        {abg + sep + dhv, gba + sep + U({0x05D5, 0x05D4, 0x05D3})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VisualToLogical(c.stored, sep), c.shown) << c.stored.toStdString();

    const QString twoSeps = abg + sep + dhv + sep + abg;
    EXPECT_TRUE(VisualToLogical(twoSeps, sep).startsWith(gba + sep));
    EXPECT_EQ(VisualToLogical(twoSeps, sep).size(), twoSeps.size());

    EXPECT_EQ(GetArabicCharForm(0x0627, 2), 0x0627); // non-joining: its base
    EXPECT_EQ(GetArabicCharForm(0xFE92, 4), 0xFE90);  // any column finds the row
    EXPECT_EQ(GetArabicCharForm(0x0661, 1), 0x0661);  // not in the table
    EXPECT_EQ(GetCharDirection(u' '), 1);
    EXPECT_EQ(GetCharDirection(0xFB1D), 3);
    EXPECT_EQ(GetCharDirection(0xFDFF), 2);
    const TTextRun run = GetNextTextRun(QStringLiteral("abc ") + abg, 0, sep);
    EXPECT_EQ(run.Text, "abc");
    EXPECT_EQ(run.End, 3);
    EXPECT_EQ(run.Kind, 1);
}

TEST(RightToLeft, EveryCodeUnitReachesTheOutputOnce)
{
    const QString lines[] = {
        QStringLiteral("abc ") + abg + QStringLiteral(" def"),
        abg + QStringLiteral("12, ") + dhv + QStringLiteral("  x"),
        U({0xFEE3, 0xFEFC, 0xFEB3, 0x20, 0xFEF5, 0x0661, 0x20}) + QStringLiteral("ok") + sep + abg,
    };
    for (const QString &line : lines) {
        const QString shown = VisualToLogical(line, sep);
        // Base letters of the input, ligatures as their two letters.
        QString expected;
        for (QChar c : line)
            expected += QChar(GetArabicCharForm(c.unicode(), 0));
        expected = DecomposeLamAlef(expected);
        QString a = shown, b = expected;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << line.toStdString();
    }
}

TEST(RightToLeft, StoringWhatWasShownGivesBackTheStoredLine)
{
    // Stored lines as an editor stores them: Hebrew, Arabic (shaped by its
    // neighbours, lam-alef as one ligature) and mixed.
    const QString logical[] = {
        abg,
        abg + QLatin1Char(' ') + dhv,
        QStringLiteral("Tel. ") + abg + QStringLiteral(" 12"),
        QStringLiteral("100 ") + abg + QLatin1Char(' ') + dhv + QStringLiteral(" end"),
        salam,
        salam + QStringLiteral(" ok ") + U({0x0644, 0x0622, 0x0628, 0x0628}),
        U({0x0628, 0x0640, 0x0628}) + QLatin1Char(' ') + U({0x0627, 0x062F, 0x0629}),
        abg + sep + salam,
        QStringLiteral("Name: ") + salam + QLatin1Char(' ') + abg,
    };
    for (const QString &text : logical) {
        const QString stored = LogicalToVisual(text, sep);
        EXPECT_EQ(LogicalToVisual(VisualToLogical(stored, sep), sep), stored) << text.toStdString();
    }
    // Stored lines as the files hold them.
    const QString files[] = {
        QStringLiteral("abc ") + abg,
        QStringLiteral("abc ") + abg + QStringLiteral(" def"),
        abg + QStringLiteral(" 12"),
        gba + QLatin1Char(' ') + dhv,
        U({0xFEE1, 0xFEFC, 0xFEB3}),
        QStringLiteral("x ") + U({0xFE90, 0xFE92, 0xFE91}),
    };
    for (const QString &line : files)
        EXPECT_EQ(LogicalToVisual(VisualToLogical(line, sep), sep), line) << line.toStdString();

    // Shaping: seen initial, lam-alef in its final form, meem isolated after it.
    EXPECT_EQ(LogicalToVisual(salam, sep), U({0xFEE1, 0xFEFC, 0xFEB3}));
    EXPECT_EQ(LogicalToVisual(QStringLiteral("Latin only"), sep), "Latin only");
}

TEST(RightToLeft, AnyMixOfRunsEndsAndKeepsEveryCodeUnit)
{
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral(" | "), QStringLiteral("1"),
                              abg,           salam,           U({0xFEFB}),      U({0xFE91})};
    std::uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        QString line;
        const int count = int(seed % 9);
        for (int k = 0; k < count; ++k) {
            seed = seed * 1664525u + 1013904223u;
            line += pieces[(seed >> 16) % 8];
        }
        seed = seed * 1664525u + 1013904223u;
        const QString shown = VisualToLogical(line, sep);
        EXPECT_EQ(shown.size(), line.size() + line.count(QChar(0xFEFB))) << line.toStdString();
        // Storing what was shown loses and adds no code unit.
        QString again = VisualToLogical(LogicalToVisual(shown, sep), sep);
        QString before = shown;
        std::sort(again.begin(), again.end());
        std::sort(before.begin(), before.end());
        EXPECT_EQ(again, before) << line.toStdString();
    }
}

} // namespace
