// Lines out of a byte stream that may misbehave: split anywhere, CR LF or
// LF, a line longer than allowed cut at once and its rest dropped.
#include "printers/reply_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lx::test {
namespace {

// Each line as its text, "~" behind a cut one.
std::vector<std::string> Read(qsizetype longest, const std::vector<QByteArray> &pieces)
{
    TReplyLineReader reader(longest);
    std::vector<TReplyLine> lines;
    for (const QByteArray &p : pieces)
        reader.Feed(p, lines);
    std::vector<std::string> out;
    for (const TReplyLine &l : lines)
        out.push_back(l.Text.toStdString() + (l.Cut ? "~" : ""));
    return out;
}

TEST(ReplyLines, SplitsLinesWhereverTheBytesAreCut)
{
    using V = std::vector<std::string>;
    const struct {
        const char *name;
        qsizetype longest;
        std::vector<QByteArray> pieces;
        V lines;
    } cases[] = {
        {"CR LF and LF", 16, {"RY\r\nW1\nW2\r\n"}, V{"RY", "W1", "W2"}},
        {"split inside a line and its CR LF", 16, {"R", "Y\r", "\nW", "3\r\n"}, V{"RY", "W3"}},
        {"an empty line", 16, {"\r\n\n"}, V{"", ""}},
        {"no line end yet", 16, {"RY"}, V{}},
        {"exactly the longest", 4, {"ABCD\n"}, V{"ABCD"}},
        {"one byte more is cut", 4, {"ABCDE\nRY\n"}, V{"ABCD~", "RY"}},
        {"cut at once, rest dropped across pieces", 4, {"ABC", "DEFG", "HIJ", "K\nRY\n"}, V{"ABCD~", "RY"}},
        {"the CR counts", 4, {"ABCD\r\n"}, V{"ABCD~"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Read(c.longest, c.pieces), c.lines) << c.name;
}

TEST(ReplyLines, AStreamWithoutLineEndsKeepsNoMoreThanTheLongestLine)
{
    TReplyLineReader reader(256);
    std::vector<TReplyLine> lines;
    const QByteArray slice(64 * 1024, 'x');
    for (int i = 0; i < 1000; ++i) // 64 MB
        reader.Feed(slice, lines);
    ASSERT_EQ(lines.size(), 1u) << "one cut line, the rest dropped";
    EXPECT_TRUE(lines[0].Cut);
    EXPECT_EQ(lines[0].Text.size(), 256);
    EXPECT_TRUE(reader.Pending().isEmpty());
    reader.Feed("tail\nRY\n", lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].Text, QByteArray("RY"));
    EXPECT_FALSE(lines[1].Cut);
}

} // namespace
} // namespace lx::test
