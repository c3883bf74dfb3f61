#pragma once
// ERP exports written at test time into the export folder of a data folder
// of its own (with the article workbooks of fa_fixture.h): a header line
// and rows, in the encoding asked for.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "fa_fixture.h"
#include "platform/code_page.h"
#include "settings/program_paths.h"

namespace lx::test {

enum class ExportEncoding { Utf8, Utf8Bom, Cp1252 };

inline const QString kExportHeader = QStringLiteral(
    "Vorgang Nr.;FA Nr.;Name 1;Adr Nr.;Projekt;Lieferdatum;Artikelnr;Sollmenge;Bezeichnung 1;Starttag;Endtag");

inline QByteArray EncodeExport(const QStringList &rows, ExportEncoding encoding, const QString &header = kExportHeader)
{
    const QString text = (QStringList{header} + rows).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    switch (encoding) {
    case ExportEncoding::Utf8: return text.toUtf8();
    case ExportEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case ExportEncoding::Cp1252: return EncodeCodePage(CodePage::Cp1252, text);
    }
    return {};
}

// Written into ErpCsvDir() with the given modification time.
inline QString WriteExport(const QString &name, const QByteArray &bytes,
                           const QDateTime &modified = QDateTime::currentDateTime())
{
    QDir().mkpath(ErpCsvDir());
    const QString path = QDir(ErpCsvDir()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    f.flush();
    f.setFileTime(modified, QFileDevice::FileModificationTime);
    f.close();
    return path;
}

// An order of customer "Müller" over two lines (blanks around its number
// in the first), three internal orders and one of another customer.
inline QStringList SampleExportRows()
{
    return {
        QStringLiteral(" 815 ;1001;Müller GmbH;K-77;P-9;01.02.2027;41234;25;Schild groß;02.01.2027;05.01.2027"),
        QStringLiteral("815;1002;Müller AG;K-78;P-10;03.02.2027;999;3;Tür;02.01.2027;06.01.2027"),
        QStringLiteral("0;4711;Lager;;;;123;10;Intern;;"),
        QStringLiteral("0;4712;Lager;;;;AB 123456-02 M1234;zehn;Fehler;;"),
        QStringLiteral("0;4713;Lager;;;;AB 123456-02 M1234;12;Neu;;"),
        QStringLiteral("900;2001;Schmidt;K-1;;04.02.2027;555;1;Platte;;07.01.2027"),
    };
}

} // namespace lx::test
