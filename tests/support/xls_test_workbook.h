#pragma once
// Writes a small .xls with python3-xlwt for the workbook readers: sheets as
// given, each a name and rows of cells; a cell that parses as a whole number
// is written as a number, one of the form "date:YYYY-MM-DD" as a date shown
// dd.mm.yyyy.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace lx::test {

// The system's Python, which has the Debian packages (a python3 earlier on
// the path may lack them).
inline QString SystemPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

using TestSheet = std::pair<QString, std::vector<QStringList>>;

inline bool WriteTestXls(const QString &path, const std::vector<TestSheet> &sheets, QString *error = nullptr)
{
    QJsonArray book;
    for (const auto &[name, rows] : sheets) {
        QJsonArray r;
        for (const QStringList &row : rows)
            r.append(QJsonArray::fromStringList(row));
        book.append(QJsonObject{{"name", name}, {"rows", r}});
    }
    const char *script = R"(
import datetime, json, sys, xlwt
book = xlwt.Workbook()
date = xlwt.easyxf(num_format_str='dd.mm.yyyy')
for sheet in json.loads(sys.stdin.read()):
    ws = book.add_sheet(sheet['name'])
    for r, row in enumerate(sheet['rows']):
        for c, text in enumerate(row):
            if text.startswith('date:'):
                ws.write(r, c, datetime.datetime.strptime(text[5:], '%Y-%m-%d'), date)
            elif text.lstrip('-').isdigit():
                ws.write(r, c, int(text))
            elif text:
                ws.write(r, c, text)
book.save(sys.argv[1])
)";
    QProcess p;
    p.start(SystemPython(), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    p.write(QJsonDocument(book).toJson(QJsonDocument::Compact));
    p.closeWriteChannel();
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(p.readAllStandardError());
    return ok;
}

} // namespace lx::test
