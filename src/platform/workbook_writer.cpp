/*
 * Applies a list of cell changes to an existing workbook. The order of the sheets is resolved to
 * part names first, then the changes are checked and grouped by sheet, so that a touched sheet is
 * parsed, edited and serialised once however many cells change in it. A new archive is then put
 * together in memory from rewritten and copied parts, and the path is written only as the last
 * step; a failure before that returns with the file untouched. The helpers count rows and columns
 * from 0, while the XML holds rows from 1 and columns as letters.
 */
#include "platform/workbook_writer.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QPair>

#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/zip_archive.h"

namespace lx {

namespace {

constexpr qint64 kMaxPartBytes = 64ll * 1024 * 1024; // as the reader allows

// "C12" -> row 11, column 2; false for anything else.
bool SplitCellRef(const char *ref, int &row, int &col)
{
    // The limits are tested after each character, so a long run of letters or digits is refused
    // before the sums can overflow. "AB7" gives c = 1 * 26 + 2 = 28 and r = 7, hence column 27 and
    // row 6.
    long long c = 0, r = 0;
    const char *p = ref;
    for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
        c = c * 26 + ((*p & ~0x20) - 'A' + 1);
        if (c > 16384)
            return false;
    }
    if (p == ref)
        return false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        r = r * 10 + (*p - '0');
        if (r > 1048576)
            return false;
    }
    // Trailing characters and row 0 are refused. row and col are written only on success, so a
    // caller's defaults survive a bad reference; CellNode counts on that.
    if (*p || r < 1)
        return false;
    row = int(r - 1);
    col = int(c - 1);
    return true;
}

QString RangeRef(int r0, int c0, int r1, int c1)
{
    const QString a = WorkbookCellRef(r0, c0), b = WorkbookCellRef(r1, c1);
    return a == b ? a : a + QLatin1Char(':') + b;
}

// Finds the row or creates it at its place, keeping the rows ascending. A row without "r" counts
// as one after its predecessor: with rows 1, (none) and 5, looking for index 2 passes 0 and 1,
// meets 4 and inserts a row with r="3" before it. The row met there has its own "r", since an
// implicit number is at most one past the last, so the insertion shifts no implicit number.
pugi::xml_node RowNode(pugi::xml_node sheetData, int row)
{
    int implicit = -1;
    for (pugi::xml_node r = sheetData.child("row"); r; r = r.next_sibling("row")) {
        const int n = r.attribute("r") ? r.attribute("r").as_int() - 1 : implicit + 1;
        implicit = n;
        if (n == row)
            return r;
        if (n > row) {
            pugi::xml_node fresh = sheetData.insert_child_before("row", r);
            fresh.append_attribute("r") = row + 1;
            return fresh;
        }
    }
    pugi::xml_node fresh = sheetData.append_child("row");
    fresh.append_attribute("r") = row + 1;
    return fresh;
}

// Works as RowNode does, for the cells of one row: found by column, or inserted so that the
// columns stay ascending.
pugi::xml_node CellNode(pugi::xml_node rowNode, int row, int col)
{
    const QByteArray ref = WorkbookCellRef(row, col).toLatin1();
    int implicit = -1;
    for (pugi::xml_node c = rowNode.child("c"); c; c = c.next_sibling("c")) {
        // The implicit position stands when "r" is absent or unreadable. The row part of the
        // reference is parsed but not used.
        int r = row, n = implicit + 1;
        if (c.attribute("r"))
            SplitCellRef(c.attribute("r").value(), r, n);
        implicit = n;
        if (n == col)
            return c;
        if (n > col) {
            pugi::xml_node fresh = rowNode.insert_child_before("c", c);
            fresh.append_attribute("r") = ref.constData();
            return fresh;
        }
    }
    pugi::xml_node fresh = rowNode.append_child("c");
    fresh.append_attribute("r") = ref.constData();
    return fresh;
}

void SetCell(pugi::xml_node cell, const TWorkbookCellChange &change)
{
    // The style ("s") stays; value, type and formula go.
    cell.remove_attribute("t");
    // Old children must go first, or a former formula or value would stand beside the new one.
    while (pugi::xml_node child = cell.first_child())
        cell.remove_child(child);
    if (change.Number) {
        // The shortest form that reads back as the same double, with a decimal point whatever the
        // user's locale: 0.1 is written as "0.1".
        const QByteArray v = QString::number(*change.Number, 'g', QLocale::FloatingPointShortest).toLatin1();
        cell.append_child("v").text().set(v.constData());
        return;
    }
    // An inline string keeps the text inside the sheet part, so the table of shared strings needs
    // no change.
    cell.append_attribute("t") = "inlineStr";
    pugi::xml_node t = cell.append_child("is").append_child("t");
    const QString &text = change.Text;
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        t.append_attribute("xml:space") = "preserve";
    t.text().set(text.toUtf8().constData());
}

// Widens the sheet's used range to cover the changed cells.
void WidenDimension(pugi::xml_node worksheet, const std::vector<const TWorkbookCellChange *> &changes)
{
    pugi::xml_node dim = worksheet.child("dimension");
    if (!dim)
        return;
    // changes must not be empty. The box starts at the first change and grows by the old range and
    // the other changes: "B2:D5" with a change at row 9, column 0 becomes "A2:D10". An unreadable
    // end of the old range is passed over.
    int r0 = changes.front()->Row, c0 = changes.front()->Col, r1 = r0, c1 = c0;
    const QString ref = QString::fromUtf8(dim.attribute("ref").value());
    const QStringList ends = ref.split(QLatin1Char(':'));
    for (const QString &end : ends) {
        int r = 0, c = 0;
        if (SplitCellRef(end.toLatin1().constData(), r, c)) {
            r0 = std::min(r0, r), c0 = std::min(c0, c), r1 = std::max(r1, r), c1 = std::max(c1, c);
        }
    }
    for (const TWorkbookCellChange *ch : changes) {
        r0 = std::min(r0, ch->Row), c0 = std::min(c0, ch->Col);
        r1 = std::max(r1, ch->Row), c1 = std::max(c1, ch->Col);
    }
    const QByteArray text = RangeRef(r0, c0, r1, c1).toLatin1();
    if (dim.attribute("ref"))
        dim.attribute("ref").set_value(text.constData());
    else
        dim.append_attribute("ref") = text.constData();
}

// Parses the sheet, applies its changes in the order they were made and serialises it again. A
// later change to the same cell replaces the earlier one, as SetCell empties the cell first.
std::optional<QByteArray> RewriteSheet(const QByteArray &xml, const std::vector<const TWorkbookCellChange *> &changes,
                                       QString *error)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_full)) {
        *error = QStringLiteral("damaged sheet");
        return std::nullopt;
    }
    pugi::xml_node worksheet = doc.child("worksheet");
    pugi::xml_node sheetData = worksheet.child("sheetData");
    if (!sheetData) {
        *error = QStringLiteral("damaged sheet");
        return std::nullopt;
    }
    for (const TWorkbookCellChange *ch : changes) {
        pugi::xml_node row = RowNode(sheetData, ch->Row);
        row.remove_attribute("spans"); // a hint that the new cell may leave
        SetCell(CellNode(row, ch->Row, ch->Col), *ch);
    }
    WidenDimension(worksheet, changes);
    std::ostringstream out;
    // parse_full has kept the sheet's own declaration as a node, which is written back with the
    // rest; the flag only stops pugixml from adding a default one.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The part names of the sheets in workbook order.
std::optional<QStringList> SheetParts(const TZipArchive &archive, QString *error)
{
    const auto workbook = archive.Part(QStringLiteral("xl/workbook.xml"), kMaxPartBytes, error);
    const auto rels = archive.Part(QStringLiteral("xl/_rels/workbook.xml.rels"), kMaxPartBytes, error);
    if (!workbook || !rels)
        return std::nullopt;
    pugi::xml_document book, links;
    if (!book.load_buffer(workbook->constData(), size_t(workbook->size()))
        || !links.load_buffer(rels->constData(), size_t(rels->size()))) {
        *error = QStringLiteral("damaged workbook");
        return std::nullopt;
    }
    QHash<QString, QString> targets;
    for (pugi::xml_node r : links.child("Relationships").children("Relationship"))
        targets.insert(QString::fromUtf8(r.attribute("Id").value()), QString::fromUtf8(r.attribute("Target").value()));
    QStringList parts;
    for (pugi::xml_node s : book.child("workbook").child("sheets").children("sheet")) {
        // An entry is appended even when its relationship is not found, so that a position in the
        // list stays the sheet's number. The target "worksheets/sheet1.xml" becomes
        // "xl/worksheets/sheet1.xml"; one with a leading slash counts from the archive's root and
        // only loses the slash.
        QString target = targets.value(QString::fromUtf8(s.attribute("r:id").value()));
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        parts << target;
    }
    return parts;
}

} // namespace

void TWorkbookChanges::SetText(int sheet, int row, int col, const QString &text)
{
    // Recorded unchecked; sheet, row and column are tested when WriteWorkbookCells runs.
    m_changes.push_back({sheet, row, col, text, std::nullopt});
}

void TWorkbookChanges::SetNumber(int sheet, int row, int col, double value)
{
    m_changes.push_back({sheet, row, col, QString(), value});
}

QString WorkbookCellRef(int row, int col)
{
    QString letters;
    // Column letters have no zero digit, hence the c - 1 in both steps. Column 25 gives "Z";
    // column 27 starts with c = 28, gives "B", goes on with c = 1 and ends as "AB".
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

bool WriteWorkbookCells(const QString &path, const TWorkbookChanges &changes, QString *error)
{
    // The helpers write their reason without testing the pointer, so they get this local string
    // and not the caller's error, which may be null.
    QString reason;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const TZipArchive archive(path);
    if (!archive.IsOpen())
        return fail(QStringLiteral("not a workbook"));
    const auto sheets = SheetParts(archive, &reason);
    if (!sheets)
        return fail(reason);
    // The pointers refer to the caller's list, which must not change during the call. Within a
    // sheet the order of the changes is kept.
    std::map<int, std::vector<const TWorkbookCellChange *>> bySheet;
    for (const TWorkbookCellChange &ch : changes.Changes()) {
        if (ch.Sheet < 0 || ch.Sheet >= sheets->size())
            return fail(QStringLiteral("sheet %1 not found").arg(ch.Sheet + 1));
        // The limits of SplitCellRef, counted from 0 here: the last cell allowed is XFD1048576.
        if (ch.Row < 0 || ch.Row >= 1048576 || ch.Col < 0 || ch.Col >= 16384)
            return fail(QStringLiteral("cell outside the sheet"));
        bySheet[ch.Sheet].push_back(&ch);
    }
    QHash<QString, QByteArray> rewritten;
    for (const auto &[sheet, list] : bySheet) {
        const QString part = sheets->at(sheet);
        const auto xml = archive.Part(part, kMaxPartBytes, &reason);
        if (!xml)
            return fail(reason);
        const auto fresh = RewriteSheet(*xml, list, &reason);
        if (!fresh)
            return fail(reason);
        // The key is in lower case because the archive finds parts without regard to case: a
        // relationship may spell the name differently from the entry compared below.
        rewritten.insert(part.toLower(), *fresh);
    }
    QList<QPair<QString, QByteArray>> parts;
    for (const QString &name : archive.PartNames()) {
        // Folder entries have no data to read; the trailing slash tells BuildZipArchive to add
        // them as folders again.
        if (name.endsWith(QLatin1Char('/'))) {
            parts.append({name, QByteArray()});
            continue;
        }
        const auto it = rewritten.constFind(name.toLower());
        if (it != rewritten.constEnd()) {
            parts.append({name, *it});
            continue;
        }
        // One unreadable or oversized part ends the whole write, as leaving it out would lose
        // content of the workbook.
        const auto data = archive.Part(name, kMaxPartBytes, &reason);
        if (!data)
            return fail(reason);
        parts.append({name, *data});
    }
    const auto bytes = BuildZipArchive(parts, &reason);
    if (!bytes)
        return fail(reason);
    return WriteFileAtomically(path, *bytes, error);
}

} // namespace lx
