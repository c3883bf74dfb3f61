/*
 * Cuts a byte stream into lines across any number of calls: Feed keeps the unfinished line in
 * m_line and the skip state in m_dropping until later bytes complete them.
 */
#include "printers/reply_lines.h"

#include <algorithm>

namespace lx {

void TReplyLineReader::Feed(QByteArrayView bytes, std::vector<TReplyLine> &lines)
{
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const qsizetype end = bytes.indexOf('\n', i);
        const qsizetype stop = end < 0 ? n : end;
        if (!m_dropping) {
            const qsizetype room = m_longest - m_line.size();
            const qsizetype take = std::min(stop - i, room);
            m_line.append(bytes.data() + i, take);
            // Strictly greater: with a longest of 4, "abcd" and its line feed come out whole,
            // while "abcde" yields "abcd" marked as cut before any line end arrives.
            if (stop - i > room) {
                if (m_line.endsWith('\r'))
                    m_line.chop(1);
                lines.push_back({m_line, true});
                m_line.clear();
                m_dropping = true;
            }
        }
        if (end < 0)
            return;
        if (m_dropping) {
            m_dropping = false;
        } else {
            if (m_line.endsWith('\r'))
                m_line.chop(1);
            lines.push_back({m_line, false});
            m_line.clear();
        }
        i = end + 1;
    }
}

void TReplyLineReader::Clear()
{
    m_line.clear();
    m_dropping = false;
}

} // namespace lx
