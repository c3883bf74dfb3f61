#pragma once
// Fixtures of the table import: Word documents by python3-docx, plain
// files by bytes.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

#include "support/xls_test_workbook.h"
#include "texts/text_list_grid.h"

namespace lx::test {

// The data rows of a grid, each its data cells joined by ",".
inline QStringList GridRows(const TTextListGrid &g)
{
    QStringList rows;
    for (int r = 1; r < g.RowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c < g.ColCount(); ++c)
            cells.append(g.Cell(c, r));
        rows.append(cells.join(QLatin1Char(',')));
    }
    return rows;
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A .docx of the paragraphs, then (when given) a table of the rows.
inline bool WriteTestDocx(const QString &path, const QStringList &paragraphs,
                          const std::vector<QStringList> &table = {}, QString *error = nullptr)
{
    QJsonArray rows;
    for (const QStringList &r : table)
        rows.append(QJsonArray::fromStringList(r));
    const QJsonObject doc{{"paragraphs", QJsonArray::fromStringList(paragraphs)}, {"table", rows}};
    const char *script = R"(
import docx, json, sys
spec = json.loads(sys.stdin.read())
d = docx.Document()
for p in spec['paragraphs']:
    d.add_paragraph(p)
if spec['table']:
    t = d.add_table(rows=len(spec['table']), cols=max(len(r) for r in spec['table']))
    for r, row in enumerate(spec['table']):
        for c, text in enumerate(row):
            t.cell(r, c).text = text
d.save(sys.argv[1])
)";
    QProcess p;
    p.start(SystemPython(), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    p.write(QJsonDocument(doc).toJson(QJsonDocument::Compact));
    p.closeWriteChannel();
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(p.readAllStandardError());
    return ok;
}

} // namespace lx::test
