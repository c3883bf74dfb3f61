#include "platform/workbook_reader.h"

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <vector>

namespace lx {

namespace {

quint64 CellKey(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

// One part of the archive, or none when it is missing or larger than allowed.
std::optional<QByteArray> ReadPart(zip_t *archive, const QString &name, qint64 maxBytes, QString *error)
{
    const QByteArray entry = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, entry.constData(), ZIP_FL_NOCASE, &st) != 0) {
        if (error)
            *error = QStringLiteral("missing part %1").arg(name);
        return std::nullopt;
    }
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > quint64(maxBytes)) {
        if (error)
            *error = QStringLiteral("part %1 too large").arg(name);
        return std::nullopt;
    }
    zip_file_t *file = zip_fopen_index(archive, st.index, 0);
    if (!file) {
        if (error)
            *error = QStringLiteral("cannot open part %1").arg(name);
        return std::nullopt;
    }
    QByteArray data;
    data.resize(qsizetype(st.size));
    qint64 total = 0;
    // The stated size is checked again while reading: the stream ends where
    // the size says, a longer stream is refused.
    while (total < qint64(st.size)) {
        const zip_int64_t n = zip_fread(file, data.data() + total, st.size - total);
        if (n <= 0)
            break;
        total += n;
    }
    char extra;
    const bool longer = zip_fread(file, &extra, 1) > 0;
    zip_fclose(file);
    if (total != qint64(st.size) || longer) {
        if (error)
            *error = QStringLiteral("damaged part %1").arg(name);
        return std::nullopt;
    }
    return data;
}

// "AB12" -> row 11, column 27 (0-based); false for anything else.
bool ParseCellRef(QStringView ref, int &row, int &col)
{
    int i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 1'000'000)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit())
            return false;
        r = r * 10 + ref[i].digitValue();
        if (r > 10'000'000)
            return false;
    }
    if (r < 1)
        return false;
    row = int(r - 1);
    col = int(c - 1);
    return true;
}

// Text of the element the reader stands on: its own text and that of every
// <t> below it (rich text runs), phonetic runs left out.
QString CollectText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    bool phonetic = false;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"rPh")
                phonetic = true;
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == u"rPh")
                phonetic = false;
        } else if (xml.isCharacters() && !phonetic) {
            text += xml.text();
        }
    }
    return text;
}

QString NumberText(const QString &raw)
{
    bool ok = false;
    const double v = raw.toDouble(&ok);
    if (!ok)
        return raw;
    return QString::number(v, 'g', 15);
}

} // namespace

QString TWorkbookSheet::Cell(int row, int col) const { return Cells.value(CellKey(row, col)); }

std::optional<TWorkbookSheet> ReadFirstWorkbookSheet(const QString &path, QString *error,
                                                      const TWorkbookLimits &limits)
{
    auto fail = [&](const QString &reason) -> std::optional<TWorkbookSheet> {
        if (error && error->isEmpty())
            *error = reason;
        return std::nullopt;
    };
    int zipError = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zipError));
    if (!archive)
        return fail(QStringLiteral("not a workbook"));

    // The first sheet named by the workbook, through its relation.
    const auto workbook = ReadPart(archive.get(), QStringLiteral("xl/workbook.xml"), limits.MaxPartBytes, error);
    if (!workbook)
        return std::nullopt;
    QString relId;
    {
        QXmlStreamReader xml(*workbook);
        while (!xml.atEnd() && relId.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                for (const auto &a : xml.attributes())
                    if (a.name() == u"id")
                        relId = a.value().toString();
            }
        }
        if (relId.isEmpty())
            return fail(QStringLiteral("workbook without sheets"));
    }
    const auto rels =
        ReadPart(archive.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), limits.MaxPartBytes, error);
    if (!rels)
        return std::nullopt;
    QString target;
    {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd() && target.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(QStringLiteral("Id")) == relId)
                target = xml.attributes().value(QStringLiteral("Target")).toString();
        }
    }
    if (target.isEmpty())
        return fail(QStringLiteral("first sheet not found"));
    target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    if (target.contains(QStringLiteral("..")))
        return fail(QStringLiteral("first sheet not found"));

    std::vector<QString> shared;
    {
        QString ignored;
        const auto strings =
            ReadPart(archive.get(), QStringLiteral("xl/sharedStrings.xml"), limits.MaxPartBytes, &ignored);
        if (!strings && ignored.contains(QStringLiteral("too large")))
            return fail(ignored);
        if (strings) {
            QXmlStreamReader xml(*strings);
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
                    if (qint64(shared.size()) >= limits.MaxCells)
                        return fail(QStringLiteral("too many strings"));
                    shared.push_back(CollectText(xml));
                }
            }
            if (xml.hasError())
                return fail(QStringLiteral("damaged shared strings"));
        }
    }

    const auto sheetXml = ReadPart(archive.get(), target, limits.MaxPartBytes, error);
    if (!sheetXml)
        return std::nullopt;
    TWorkbookSheet sheet;
    QXmlStreamReader xml(*sheetXml);
    int nextRow = 0;
    int nextCol = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const auto r = xml.attributes().value(QStringLiteral("r"));
            bool ok = false;
            const int n = r.toInt(&ok);
            nextRow = ok && n >= 1 ? n - 1 : nextRow;
            nextCol = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const auto attrs = xml.attributes();
        int row = nextRow;
        int col = nextCol;
        const auto ref = attrs.value(QStringLiteral("r"));
        if (!ref.isEmpty() && !ParseCellRef(ref, row, col))
            return fail(QStringLiteral("bad cell reference"));
        if (row >= limits.MaxRows || col >= limits.MaxCols)
            return fail(QStringLiteral("sheet too large"));
        nextCol = col + 1;
        const QString type = attrs.value(QStringLiteral("t")).toString();
        QString value;
        QString inlineText;
        bool hasInline = false;
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (xml.name() == u"is") {
                    inlineText = CollectText(xml);
                    hasInline = true;
                } else {
                    ++depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        QString text;
        if (type == u"s") {
            bool ok = false;
            const qint64 i = value.toLongLong(&ok);
            if (!ok || i < 0 || i >= qint64(shared.size()))
                return fail(QStringLiteral("bad shared string index"));
            text = shared[size_t(i)];
        } else if (type == u"inlineStr" || hasInline) {
            text = inlineText;
        } else if (type == u"b") {
            text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"str" || type == u"e") {
            text = value;
        } else {
            text = NumberText(value);
        }
        if (text.isEmpty())
            continue;
        if (sheet.Cells.size() >= limits.MaxCells)
            return fail(QStringLiteral("too many cells"));
        sheet.Cells.insert(CellKey(row, col), text);
        sheet.LastRow = std::max(sheet.LastRow, row);
        sheet.LastCol = std::max(sheet.LastCol, col);
    }
    if (xml.hasError())
        return fail(QStringLiteral("damaged sheet: %1").arg(xml.errorString()));
    return sheet;
}

} // namespace lx
