#pragma once
// The order being worked on: its header (number, customer, delivery date)
// and its production lines, taken from the ERP export, a ";"-separated text
// file whose first line names the columns. The header is kept as a ".ord"
// file in a folder of its own per order below OrderFileDir().
#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/user_file_read.h"

namespace lx {

class TLudexFADataBase;

// Far above any real file (an export of 100,000 orders is about 10 MB, an
// order or article file a few KB); a larger one is refused before it is
// read, as its lines would take ten times its size in memory.
inline constexpr qint64 MaxExportBytes = 64ll * 1024 * 1024;
inline constexpr qint64 MaxOrderFileBytes = 8ll * 1024 * 1024;
inline constexpr qint64 MaxArticleFileBytes = 8ll * 1024 * 1024;

// Empty when path is no larger than limit; else the message naming it.
QString FileTooLargeText(const QString &path, qint64 limit);
// The message for a file that did not fit into memory.
QString OutOfMemoryText(const QString &path);
// The message for a file the reader refused (user_file_read.h): too large
// as FileTooLargeText says it, else the reader's own words.
QString FileRefusalText(const QString &path, UserFileProblem problem, const QString &reason, qint64 limit);

class TLudexOrderData {
public:
    QString OrderNumber;
    QString CsvFile;
    QString CustomerName;
    QString Street;
    QString Place;
    QString CustomerNumber;
    QString ProjectNumber;
    QString DeliveryDate;
    // Order number TAB "FA Nr." TAB "Artikelnr" TAB "Sollmenge" TAB
    // "Bezeichnung 1" TAB "Starttag" TAB "Endtag" TAB production article.
    QStringList OrderLines;

    // OrderFileDir()/<number>/<number>.ord
    QString OrderFileName() const;
    // Written whole and renamed into place. Refused with a message when the
    // order number is empty or cannot be a folder name; nothing is written then.
    bool SaveToFile(QString *error = nullptr) const;
    // Missing keys (and a missing file) give empty fields. A file that is
    // no regular file, one larger than MaxOrderFileBytes, or one the memory
    // cannot hold, is refused with a message naming it; the fields are then
    // unchanged.
    bool LoadFromFile(const QString &fileName, QString *error = nullptr);

    // The export's lines; false with a message when the file cannot be
    // read, is no regular file, is larger than MaxExportBytes, does not fit into memory, is
    // empty or lacks the "Vorgang Nr." column (lines then empty).
    bool LoadCsvFile(QStringList &lines, QString *error = nullptr) const;
    // Header and lines of OrderNumber; the production article of a line
    // comes from db's article workbook (none without db).
    bool ExtractOrderLines(const QStringList &csv, TLudexFADataBase *db = nullptr);
};

// Bytes of an export as lines: a byte-order mark decides the encoding,
// else UTF-8 when valid, else Windows-1252; a line end after the last line
// adds no empty line.
QStringList SplitCsvText(const QByteArray &bytes);
// Position of header among the fields of line 0; -1 when it is not there.
int CsvColumnIndex(const QString &header, const QStringList &csv);
// The columns of line 0 by name, split once: a look-up for every field of
// every line would split a header of thousands of columns again each time.
// The first of equal names counts.
class TCsvColumns {
public:
    explicit TCsvColumns(const QStringList &csv);
    int Index(const QString &header) const { return m_columns.value(header, -1); }
    // The field of line in the header's column, as CsvField gives it.
    QString Field(const QString &header, const QString &line) const;

private:
    QHash<QString, int> m_columns;
};
// The field at a 0-based column of line; empty when the line is shorter.
QString CsvFieldAt(int column, const QString &line);
// The field of line in the header's column, as it stands; empty when the
// column is missing or the line is shorter.
QString CsvField(const QString &header, const QString &line, const QStringList &csv);
// The first line (line 0 included) whose field in the column equals value.
QString FindCsvRow(const QString &header, const QString &value, const QStringList &csv);
// Order numbers and article names become folder and file names.
bool UsableAsFileName(const QString &name);
// The newest "*.csv" of folder by modification time (the first found on
// equal times) that is a regular file (links followed); empty when there
// is none.
QString FindNewestCsvFile(const QString &folder);

} // namespace lx
