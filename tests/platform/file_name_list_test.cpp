#include "platform/file_name_list.h"

#include <gtest/gtest.h>

namespace {

using lx::TFileNameList;

// Whatever goes in comes back the same, in order, through every way of reading.
TEST(FileNameList, NamesComeBackExactlyInOrder)
{
    const QStringList cases[] = {
        {},
        {QStringLiteral("/out/Job - 001.pdf")},
        // 999 to 1000 widens the number; gaps, repeats and going back start new entries.
        {QStringLiteral("/o/Job - 998.pdf"), QStringLiteral("/o/Job - 999.pdf"), QStringLiteral("/o/Job - 1000.pdf"),
         QStringLiteral("/o/Job - 1001.pdf"), QStringLiteral("/o/Job - 1003.pdf"), QStringLiteral("/o/Job - 1003.pdf"),
         QStringLiteral("/o/Job - 0002.pdf")},
        // A wider padded number is not the unpadded one after it.
        {QStringLiteral("a9"), QStringLiteral("a010"), QStringLiteral("a10")},
        // No digits, digits in the folder only, other tails, very long numbers.
        {QStringLiteral("/out/plain.pdf"), QStringLiteral("/out2/x.pdf"), QStringLiteral("/out2/x.PLT"),
         QStringLiteral("/o/Job CUT - 001.pdf"), QStringLiteral("/o/Job - 002.pdf"),
         QStringLiteral("n12345678901234567890.pdf"), QStringLiteral("n12345678901234567891.pdf"),
         QStringLiteral("Seite \u0663.pdf"), QStringLiteral("Seite \u0664.pdf"), QString(), QStringLiteral("7")},
    };
    for (const QStringList &names : cases) {
        TFileNameList list;
        for (const QString &n : names)
            list << n;
        EXPECT_EQ(list.size(), names.size());
        EXPECT_EQ(list.ToList(), names);
        QStringList read;
        for (const QString &n : list)
            read << n;
        EXPECT_EQ(read, names);
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(list.at(i), names.at(i)) << i;
        EXPECT_TRUE(list == TFileNameList(names));
        if (!names.isEmpty()) {
            EXPECT_EQ(list.first(), names.first());
            EXPECT_EQ(list.last(), names.last());
        }
    }
}

// A run's files take one entry however many there are: what the run keeps
// of its files does not grow with it.
TEST(FileNameList, NumberedNamesStayOneEntry)
{
    for (const int count : {1, 999, 1000, 100000}) {
        TFileNameList list;
        for (int n = 1; n <= count; ++n)
            list << QStringLiteral("/out/labels/labels - %1.pdf").arg(n, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(list.Runs(), 1u) << count;
        EXPECT_EQ(list.size(), count);
        EXPECT_EQ(list.last(), QStringLiteral("/out/labels/labels - %1.pdf").arg(count, 3, 10, QLatin1Char('0')));
    }
    // Print and cut files taking turns are two names a sheet, not one run.
    TFileNameList both;
    for (int n = 1; n <= 10; ++n)
        both << QStringLiteral("J - %1.pdf").arg(n) << QStringLiteral("J CUT - %1.pdf").arg(n);
    EXPECT_EQ(both.size(), 20);
    EXPECT_EQ(both.at(3), QStringLiteral("J CUT - 2.pdf"));
}

TEST(FileNameList, RemovingSplitsTheRunAndKeepsTheOrder)
{
    TFileNameList list{QStringLiteral("J - 1.pdf"), QStringLiteral("J - 2.pdf"), QStringLiteral("J - 3.pdf"),
                       QStringLiteral("J - 2.pdf")};
    EXPECT_EQ(list.removeAll(QStringLiteral("J - 2.pdf")), 2);
    EXPECT_EQ(list.ToList(), (QStringList{QStringLiteral("J - 1.pdf"), QStringLiteral("J - 3.pdf")}));
    EXPECT_EQ(list.removeAll(QStringLiteral("none")), 0);
    EXPECT_TRUE(list.contains(QStringLiteral("J - 3.pdf")));
    EXPECT_FALSE(list.contains(QStringLiteral("J - 2.pdf")));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.Runs(), 0u);
}

} // namespace
