#pragma once
// Lines out of a byte stream whose other end may misbehave. Only the line
// being received is kept, and never more than the longest line allowed: a
// longer one is handed on cut at that length as soon as it is that long,
// and the rest of it, up to its line end, is dropped. Every byte is looked
// at once, so a stream costs time in proportion to its length and memory
// in proportion to the longest line.
#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace lx {

struct TReplyLine {
    QByteArray Text; // without CR LF
    bool Cut = false; // longer than the longest allowed; Text is its start
};

class TReplyLineReader {
public:
    // longest counts the bytes before the line feed, a CR among them.
    explicit TReplyLineReader(qsizetype longest) : m_longest(longest > 0 ? longest : 1) {}

    // Adds bytes; each line they complete (or that grows too long) is
    // appended to lines.
    void Feed(QByteArrayView bytes, std::vector<TReplyLine> &lines);
    // The start of the line not yet ended.
    const QByteArray &Pending() const { return m_line; }
    qsizetype Longest() const { return m_longest; }
    void Clear();

private:
    qsizetype m_longest;
    QByteArray m_line;
    bool m_dropping = false; // a cut line's rest is being skipped
};

} // namespace lx
