#pragma once
// DXF drawings of LWPOLYLINEs written as a drawing program writes them, each
// with the vertices given, and with its vertex count (group 90) either as
// many or just under what the rest of the file could hold.
#include <QByteArray>

#include <cstdint>
#include <vector>

namespace lx::test {

inline QByteArray CountDrawing(const std::vector<int> &vertices, bool inflated)
{
    // Lines: 4 before the entities, 16 + 4 per vertex each, 4 after; the
    // count's group code is an entity's 13th line.
    std::int64_t lines = 8;
    for (int v : vertices)
        lines += 16 + 4 * std::int64_t(v);
    QByteArray dxf = "  0\nSECTION\n  2\nENTITIES\n";
    dxf.reserve(qsizetype(lines) * 8);
    std::int64_t line = 4;
    int handle = 0x100;
    for (int v : vertices) {
        const std::int64_t countLine = line + 12;
        const std::int64_t count = inflated ? (lines - countLine) / 2 - 1 : v;
        dxf += "  0\nLWPOLYLINE\n  5\n" + QByteArray::number(handle++, 16).toUpper()
               + "\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n" + QByteArray::number(count)
               + "\n 70\n0\n";
        for (int k = 0; k < v; ++k)
            dxf += " 10\n" + QByteArray::number(k * 2.5) + "\n 20\n" + QByteArray::number((k % 3) * 1.5) + "\n";
        line += 16 + 4 * std::int64_t(v);
    }
    dxf += "  0\nENDSEC\n  0\nEOF\n";
    return dxf;
}

} // namespace lx::test
