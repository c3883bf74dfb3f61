#pragma once
// A font collection made at test time from installed TrueType files: each
// face keeps its tables but takes a family of its own (a new name table),
// so fontconfig can only find that face inside the collection.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <utility>

namespace lx::test {

struct SfntFace {
    quint32 Version = 0;
    QList<std::pair<QByteArray, QByteArray>> Tables; // tag, data
};

// The tables of a single-face font file; empty Tables when it is none.
inline SfntFace ReadSfnt(const QString &file)
{
    SfntFace face;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return face;
    const QByteArray data = f.readAll();
    const auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(data.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromBigEndian<quint32>(data.constData() + at); };
    if (data.size() < 12)
        return face;
    face.Version = u32(0);
    const int count = u16(4);
    if (data.size() < 12 + 16 * count)
        return face;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 12 + 16 * i;
        const quint32 offset = u32(record + 8), length = u32(record + 12);
        if (qsizetype(offset) + qsizetype(length) > data.size())
            return {};
        face.Tables.append({data.mid(record, 4), data.mid(offset, length)});
    }
    return face;
}

// A name table of Windows English names: family, "Regular", full and
// PostScript name.
inline QByteArray NameTable(const QString &family, const QString &postscript)
{
    const std::pair<int, QString> names[] = {
        {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, postscript}};
    QByteArray records, strings;
    const auto put16 = [](QByteArray &to, int v) {
        to.append(char(v >> 8));
        to.append(char(v & 0xFF));
    };
    for (const auto &[id, text] : names) {
        QByteArray utf16;
        for (const QChar c : text)
            put16(utf16, c.unicode());
        for (const int v : {3, 1, 0x409, id, int(utf16.size()), int(strings.size())})
            put16(records, v);
        strings += utf16;
    }
    QByteArray table;
    put16(table, 0);
    put16(table, int(std::size(names)));
    put16(table, 6 + int(records.size()));
    return table + records + strings;
}

// The face's table directory; its tables go onto bodies, 4-aligned, whose
// first byte lies at bodiesAt in the file.
inline QByteArray SfntDirectory(const SfntFace &face, qsizetype bodiesAt, QByteArray &bodies)
{
    const auto put32 = [](QByteArray &to, quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        to.append(b, 4);
    };
    const auto put16 = [](QByteArray &to, quint16 v) {
        char b[2];
        qToBigEndian(v, b);
        to.append(b, 2);
    };
    const int n = int(face.Tables.size());
    int power = 1, log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    QByteArray head;
    put32(head, face.Version);
    for (const int v : {n, 16 * power, log, 16 * (n - power)})
        put16(head, quint16(v));
    for (const auto &[tag, data] : face.Tables) {
        QByteArray padded = data;
        padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
        quint32 sum = 0;
        for (qsizetype i = 0; i < padded.size(); i += 4)
            sum += qFromBigEndian<quint32>(padded.constData() + i);
        head += tag;
        put32(head, sum);
        put32(head, quint32(bodiesAt + bodies.size()));
        put32(head, quint32(data.size()));
        bodies += padded;
    }
    return head;
}

// The face as a font file of its own.
inline QByteArray FontFile(const SfntFace &face)
{
    QByteArray bodies;
    const QByteArray head = SfntDirectory(face, 12 + 16 * face.Tables.size(), bodies);
    return head + bodies;
}

// The faces as one collection file ("ttcf", version 1).
inline QByteArray Collection(const QList<SfntFace> &faces)
{
    const auto put32 = [](QByteArray &to, quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        to.append(b, 4);
    };
    QByteArray out("ttcf");
    put32(out, 0x00010000);
    put32(out, quint32(faces.size()));
    qsizetype at = out.size() + 4 * faces.size();
    for (const SfntFace &face : faces) {
        put32(out, quint32(at));
        at += 12 + 16 * face.Tables.size();
    }
    QByteArray bodies;
    QByteArray heads;
    for (const SfntFace &face : faces)
        heads += SfntDirectory(face, at, bodies);
    return out + heads + bodies;
}

// Writes a collection of the files' faces, each renamed to its family
// (PostScript name: the family without spaces). False when a file is no
// single-face sfnt or the collection cannot be written.
inline bool WriteFontCollection(const QString &path, const QList<std::pair<QString, QString>> &fileAndFamily)
{
    QList<SfntFace> faces;
    for (const auto &[file, family] : fileAndFamily) {
        SfntFace face = ReadSfnt(file);
        if (face.Tables.isEmpty())
            return false;
        bool named = false;
        for (auto &[tag, data] : face.Tables)
            if (tag == "name") {
                data = NameTable(family, QString(family).remove(QLatin1Char(' ')));
                named = true;
            }
        if (!named)
            return false;
        faces.append(face);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(Collection(faces)) > 0 && f.flush();
}

} // namespace lx::test
