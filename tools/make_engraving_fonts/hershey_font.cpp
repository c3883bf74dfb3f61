/*
 * Turns Hershey font text into glyphs made of pen lines and looks them up by character code.
 * Reading from disk only loads the bytes and hands them to the parser, which appends one glyph for
 * each non-blank line, so line order alone decides which character a glyph stands for. Malformed
 * input throws instead of yielding a partial font.
 */
#include "hershey_font.h"

#include <QFile>
#include <QList>

#include <stdexcept>

namespace lx::fonttool {

const HGlyph *HFont::Find(char16_t code) const
{
    if (code < 32 || std::size_t(code - 32) >= Glyphs.size())
        return nullptr;
    return &Glyphs[code - 32];
}

HFont ReadHersheyFont(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + file.errorString().toStdString());
    return ParseHersheyFont(file.readAll(), path);
}

HFont ParseHersheyFont(const QByteArray &text, const QString &name)
{
    HFont font;
    const QList<QByteArray> lines = text.split('\n');
    int lineNo = 0;
    for (QByteArray line : lines) {
        ++lineNo;
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        auto fail = [&](const char *what) {
            throw std::runtime_error(name.toStdString() + ":" + std::to_string(lineNo) + ": " + what);
        };
        // Columns 0-4 the glyph number, 5-7 the number of coordinate pairs
        // (the edge pair included), then the pairs, each coordinate a
        // character offset from 'R'; " R" lifts the pen.
        if (line.size() < 10)
            fail("line too short");
        bool ok = false;
        const int pairs = line.mid(5, 3).trimmed().toInt(&ok);
        if (!ok || pairs < 1)
            fail("bad pair count");
        const QByteArray data = line.mid(8);
        // The loop below reads up to index 2 * pairs - 1, so 3 pairs need 6 characters; surplus
        // ones are ignored.
        if (data.size() < 2 * pairs)
            fail("fewer coordinates than announced");
        HGlyph g;
        g.Left = data[0] - 'R';
        g.Right = data[1] - 'R';
        HPolyline current;
        for (int k = 1; k < pairs; ++k) {
            const char a = data[2 * k], b = data[2 * k + 1];
            if (a == ' ' && b == 'R') {
                if (!current.empty())
                    g.Lines.push_back(std::move(current));
                // A moved-from vector has no promised content, so it is emptied before the next
                // line starts.
                current.clear();
                continue;
            }
            // With 'R' as zero, 'F' gives -12 and '[' gives 9, the top and the baseline of the
            // capitals.
            current.push_back({double(a - 'R'), double(b - 'R')});
        }
        if (!current.empty())
            g.Lines.push_back(std::move(current));
        font.Glyphs.push_back(std::move(g));
    }
    // 95 glyphs cover codes 32 to 126, which the composer demands one by one; further glyphs are
    // accepted.
    if (font.Glyphs.size() < 95)
        throw std::runtime_error(name.toStdString() + ": not an ASCII Hershey font (" +
                                 std::to_string(font.Glyphs.size()) + " glyphs)");
    return font;
}

} // namespace lx::fonttool
