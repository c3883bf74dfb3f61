#include "production/order_data.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <new>

#include "autojob/script_text.h"
#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "platform/ini_file.h"
#include "platform/user_file_read.h"
#include "production/fa_database.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

const QString kSection = QStringLiteral("Auftrag");

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Pairs a key of the file with the member it belongs to, so that saving and loading can run over
// the same table.
struct Key {
    const char *name;
    QString TLudexOrderData::*field;
};

// A field listed here is both saved and loaded. CsvFile and OrderLines are not listed and so never
// reach the file.
const Key kKeys[] = {
    {"Auftragsnummer", &TLudexOrderData::OrderNumber}, {"Kundenname1", &TLudexOrderData::CustomerName},
    {"Strasse", &TLudexOrderData::Street},             {"Ort", &TLudexOrderData::Place},
    {"Kundennummer", &TLudexOrderData::CustomerNumber}, {"Projektnummer", &TLudexOrderData::ProjectNumber},
    {"Lieferdatum", &TLudexOrderData::DeliveryDate},
};

} // namespace

QString FileTooLargeText(const QString &path, qint64 limit)
{
    const qint64 size = QFileInfo(path).size();
    if (size <= limit)
        return QString();
    constexpr double mb = 1024.0 * 1024.0;
    // The size is rounded up to a tenth, so it never appears equal to the limit: one byte over 64
    // MB is shown as 64.1 against 64.
    return Text(99332).arg(QDir::toNativeSeparators(path), QString::number(std::ceil(size * 10 / mb) / 10),
                           QString::number(limit / mb));
}

QString OutOfMemoryText(const QString &path) { return Text(99333).arg(QDir::toNativeSeparators(path)); }

QString FileRefusalText(const QString &path, UserFileProblem problem, const QString &reason, qint64 limit)
{
    if (problem == UserFileProblem::TooLarge) {
        // One that grew past the limit while it was read is over it now.
        const QString tooLarge = FileTooLargeText(path, limit);
        // Empty when the file has shrunk again since the reader refused it; the reader's own text
        // is used then.
        if (!tooLarge.isEmpty())
            return tooLarge;
    }
    return UserFileRefusalText(path, problem, reason, limit);
}

QStringList SplitCsvText(const QByteArray &bytes)
{
    QString text = DecodeScriptBytes(bytes);
    // The pairs go first. Replacing single carriage returns before them would turn each "\r\n"
    // into two line ends and put an empty line after every line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int CsvColumnIndex(const QString &header, const QStringList &csv)
{
    if (csv.isEmpty())
        return -1;
    // The heading must match exactly, blanks included. Every ";" separates, as quotes have no
    // meaning here.
    return int(csv.first().split(QLatin1Char(';')).indexOf(header));
}

TCsvColumns::TCsvColumns(const QStringList &csv)
{
    if (csv.isEmpty())
        return;
    const QString &header = csv.first();
    qsizetype start = 0;
    // Ends after the name behind the last ";", for which mid gets -1 and takes the rest of the
    // line. "A;B;A" gives A = 0 and B = 1, because a name already present is not replaced.
    for (int column = 0;; ++column) {
        const qsizetype semi = header.indexOf(QLatin1Char(';'), start);
        const QString name = header.mid(start, semi < 0 ? -1 : semi - start);
        if (!m_columns.contains(name))
            m_columns.insert(name, column);
        if (semi < 0)
            break;
        start = semi + 1;
    }
}

QString TCsvColumns::Field(const QString &header, const QString &line) const
{
    const int column = Index(header);
    return column < 0 ? QString() : CsvFieldAt(column, line);
}

QString CsvField(const QString &header, const QString &line, const QStringList &csv)
{
    const int column = CsvColumnIndex(header, csv);
    return column < 0 ? QString() : CsvFieldAt(column, line);
}

QString CsvFieldAt(int column, const QString &line)
{
    if (column < 0)
        return QString();
    // Only the fields up to the column are cut out: long lines are common.
    qsizetype start = 0;
    // Moves start past one ";" per column: for column 2 of "a;b;c" it goes from 0 to 2 to 4, where
    // "c" begins. Running out of separators means the line has no such field.
    for (int i = 0; i < column; ++i) {
        const qsizetype semi = line.indexOf(QLatin1Char(';'), start);
        if (semi < 0)
            return QString();
        start = semi + 1;
    }
    const qsizetype end = line.indexOf(QLatin1Char(';'), start);
    return line.mid(start, end < 0 ? -1 : end - start);
}

QString FindCsvRow(const QString &header, const QString &value, const QStringList &csv)
{
    const int column = CsvColumnIndex(header, csv);
    if (column < 0)
        return QString();
    // Fields are compared as they stand, without trimming.
    for (const QString &line : csv)
        if (CsvFieldAt(column, line) == value)
            return line;
    return QString();
}

bool UsableAsFileName(const QString &name)
{
    // "." names the folder itself: its ".ord" would land in OrderFileDir().
    // A line break would end up in a folder name no list shows whole.
    if (name.trimmed().isEmpty() || name.trimmed() == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    // Separators would lead into another folder. The control characters include tab and line feed.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

QString FindNewestCsvFile(const QString &folder)
{
    QString newest;
    QDateTime newestTime;
    // Sorted by name, so that with the strict ">" below the first name wins among equal times.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &f : files)
        // A pipe or a device named like an export is no export: the one
        // before it is taken.
        if (IsRegularFile(f.filePath()) && (newest.isEmpty() || f.lastModified() > newestTime)) {
            newest = f.filePath();
            newestTime = f.lastModified();
        }
    return newest;
}

QString TLudexOrderData::OrderFileName() const
{
    // The number appears twice, as folder and as file name, which is why SaveToFile checks it with
    // UsableAsFileName first.
    return QDir(OrderFileDir()).filePath(OrderNumber + QLatin1Char('/') + OrderNumber + QStringLiteral(".ord"));
}

bool TLudexOrderData::SaveToFile(QString *error) const
{
    if (!UsableAsFileName(OrderNumber)) {
        SetError(error, Text(89900).arg(OrderNumber));
        return false;
    }
    const QString file = OrderFileName();
    // Also true when the folder already exists, so saving an order again passes here.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        SetError(error, Text(89901).arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath())));
        return false;
    }
    try {
        // One write for all keys: the file is replaced whole or not at all.
        IniFile ini(file);
        ini.BeginUpdate();
        for (const Key &k : kKeys)
            ini.WriteString(kSection, QLatin1String(k.name), this->*k.field);
        // The collected keys are written here, so this call has to stay inside the try block.
        ini.EndUpdate();
    } catch (const IniWriteError &) {
        SetError(error, Text(89901).arg(QDir::toNativeSeparators(file)));
        return false;
    }
    return true;
}

bool TLudexOrderData::LoadFromFile(const QString &fileName, QString *error)
{
    QString reason;
    // A missing file gives empty fields, as a missing key does.
    const UserFileProblem problem =
        QFileInfo::exists(fileName) ? CheckUserFile(fileName, MaxOrderFileBytes, &reason) : UserFileProblem::None;
    if (problem != UserFileProblem::None) {
        SetError(error, FileRefusalText(fileName, problem, reason, MaxOrderFileBytes));
        return false;
    }
    try {
        const IniFile ini(fileName);
        // Starts as a copy so that CsvFile and OrderLines, which the file does not hold, survive
        // the move back. If memory runs out on the way, *this has not been touched.
        TLudexOrderData read = *this;
        for (const Key &k : kKeys)
            read.*k.field = ini.ReadString(kSection, QLatin1String(k.name), QString());
        *this = std::move(read);
    } catch (const std::bad_alloc &) {
        SetError(error, OutOfMemoryText(fileName));
        return false;
    }
    return true;
}

bool TLudexOrderData::LoadCsvFile(QStringList &lines, QString *error) const
{
    // Emptied first, so each refusal below leaves the caller with no lines rather than old ones.
    lines.clear();
    TUserFileRead bytes = ReadUserFile(CsvFile, MaxExportBytes);
    if (!bytes) {
        SetError(error, bytes.Problem == UserFileProblem::Unreadable
                            ? Text(89902).arg(QDir::toNativeSeparators(CsvFile))
                            : FileRefusalText(CsvFile, bytes.Problem, bytes.Reason, MaxExportBytes));
        return false;
    }
    QStringList read;
    try {
        read = SplitCsvText(bytes.Bytes);
    } catch (const std::bad_alloc &) {
        SetError(error, OutOfMemoryText(CsvFile));
        return false;
    }
    // Catches an empty file as well, since the index is -1 when there are no lines.
    if (CsvColumnIndex(QStringLiteral("Vorgang Nr."), read) < 0) {
        SetError(error, Text(89903).arg(QDir::toNativeSeparators(CsvFile), QStringLiteral("Vorgang Nr.")));
        return false;
    }
    lines = std::move(read);
    return true;
}

// Collects the lines of OrderNumber in the order of the export. The result is true even when no
// line matches; OrderLines is then empty and the header fields keep their values.
bool TLudexOrderData::ExtractOrderLines(const QStringList &csv, TLudexFADataBase *db)
{
    OrderLines.clear();
    // The article workbook is read once per look-up: each number is asked once.
    QHash<QString, QString> articles;
    bool first = true;
    const TCsvColumns columns(csv);
    for (const QString &line : csv) {
        auto field = [&](const char *header) { return columns.Field(QLatin1String(header), line); };
        QString key = field("Vorgang Nr.").trimmed();
        // Internal orders all carry "0" and are told apart by their "FA Nr.": 4711 becomes
        // "IN-4711". The order list of the dialog builds its numbers the same way and hands them
        // back as OrderNumber, so both places must change together.
        if (key == QLatin1String("0"))
            key = QStringLiteral("IN-") + field("FA Nr.");
        if (key != OrderNumber)
            continue;
        if (first) {
            first = false;
            CustomerName = field("Name 1");
            // Not taken from the export, so they are cleared lest the address of another order
            // stay beside this customer.
            Street.clear();
            Place.clear();
            CustomerNumber = field("Adr Nr.");
            ProjectNumber = field("Projekt");
            DeliveryDate = field("Lieferdatum");
        }
        const QString article = field("Artikelnr").trimmed();
        auto found = articles.constFind(article);
        if (found == articles.constEnd()) {
            QString number;
            if (db)
                db->FindArticle(article, number);
            // The outcome is kept even when it is empty, so an article without a production
            // article is not looked up again for its next line.
            found = articles.insert(article, number);
        }
        // The order of the fields is fixed: the dialog drops the first one and addresses the
        // others by position.
        OrderLines << QStringList{key, field("FA Nr.").trimmed(), article, field("Sollmenge").trimmed(),
                                  field("Bezeichnung 1").trimmed(), field("Starttag").trimmed(),
                                  field("Endtag").trimmed(), *found}
                          .join(QLatin1Char('\t'));
    }
    return true;
}

} // namespace lx
