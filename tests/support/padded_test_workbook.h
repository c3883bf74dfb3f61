#pragma once
// Writes an .xlsx of many sheets that unpack far beyond their file: each
// holds one cell and then whitespace, which packs a thousandfold. The
// sheets are parts of their own or all read one part.
#include <QFile>
#include <QString>

#include "platform/zip_archive.h"

namespace lx::test {

inline bool WritePaddedWorkbook(const QString &path, int sheets, qsizetype sheetBytes, bool onePart)
{
    QByteArray workbook = "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets>";
    QByteArray rels = "<Relationships>";
    for (int i = 1; i <= sheets; ++i) {
        const QByteArray n = QByteArray::number(i);
        workbook += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + (onePart ? "1" : n) + ".xml\"/>";
    }
    workbook += "</sheets></workbook>";
    rels += "</Relationships>";
    QByteArray sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    const QByteArray end = "</sheetData></worksheet>";
    sheet += QByteArray(sheetBytes - sheet.size() - end.size(), ' ') + end;
    QList<QPair<QString, QByteArray>> parts = {{QStringLiteral("xl/workbook.xml"), workbook},
                                               {QStringLiteral("xl/_rels/workbook.xml.rels"), rels}};
    for (int i = 1; i <= (onePart ? 1 : sheets); ++i)
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), sheet}); // one buffer, shared
    const std::optional<QByteArray> zip = BuildZipArchive(parts, nullptr);
    QFile f(path);
    return zip && f.open(QIODevice::WriteOnly) && f.write(*zip) == zip->size();
}

} // namespace lx::test
