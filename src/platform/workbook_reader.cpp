/*
 * Turns an .xlsx or .xls file into sheets of text cells. Read checks the file and picks ReadXlsx
 * or ReadXls by its first bytes; both then open the path again themselves and pass their cells
 * through AddCell, which applies the limits. The .xlsx path goes from the sheet list over the
 * relations to the stated sizes, and loads shared strings and styles before the sheets, because
 * cells hold mere indexes into those two tables. A failure anywhere drops the whole workbook and
 * hands up a reason, whose wording IsWorkbookTooLarge later relies on. The cell store at the end
 * is built for appends in key order and sorts itself late when cells come otherwise.
 */
#include "platform/workbook_reader.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/user_file_read.h"
#include "platform/zip_archive.h"

namespace lx {

namespace {

// The row fills the upper half of the key, so ascending keys are reading order: row by row, then
// by column.
quint64 CellKey(int row, int col) { return TWorkbookSheet::Key(row, col); }

// "AB12" -> row 11, column 27 (0-based); false for anything else.
bool ParseCellRef(QStringView ref, int &row, int &col)
{
    int i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters are digits from 1 to 26 without a zero: in "AB" A gives 1, B makes 1 * 26 + 2 =
        // 28, and the minus one at the end gives column 27.
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        // Stopping here, and at the like bound for rows, keeps a long reference from overflowing
        // the sum and makes the casts to int below hold.
        if (c > 1'000'000)
            return false;
        ++i;
    }
    // Letters and digits are both required: "AB" and "12" are refused.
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
    // The results are written only on success; on false the caller's row and col keep their
    // values.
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
    // The reader starts on the opening tag, counted as depth 1, and is left on the matching end
    // tag, so the caller's loop goes on behind the element. Broken XML also ends the loop, with
    // the text so far; callers find that out through hasError.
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

// The text of the element the reader stands on, its child elements' text
// included (as readElementText gives it), into buffer: emptied first, its
// memory kept, so that a value read for its meaning costs no allocation.
void ElementTextInto(QXmlStreamReader &xml, QString &buffer)
{
    buffer.resize(0);
    int depth = 1;
    // Ends on the element's own end tag, as CollectText does. ReadXlsxSheet counts on that when it
    // leaves the element out of its depth.
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: buffer.append(xml.text()); break;
        default: break;
        }
    }
}

// ---- how a cell shows its number ----

enum class ShownAs { General, Fixed, Percent, Date, Time, DateTime, Text };

// The decimals matter for Fixed and Percent; the other kinds ignore them.
struct NumberFormat {
    ShownAs kind = ShownAs::General;
    int decimals = 0;
};

// The kind of a format code: the first section, with quoted text, escaped
// characters and bracketed parts (colours, locales, elapsed time) left out.
NumberFormat FormatOfCode(const QString &code)
{
    // What is left in plain is the bare pattern in lower case: "[Red]#,##0.00;-0" becomes
    // "#,##0.00". Without the stripping, the d in a colour's name would make a number look like a
    // date.
    QString plain;
    bool quoted = false;
    bool bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quoted) {
            quoted = ch != u'"';
            continue;
        }
        if (bracket) {
            bracket = ch != u']';
            continue;
        }
        if (ch == u'"')
            quoted = true;
        else if (ch == u'[')
            bracket = true;
        else if (ch == u'\\' || ch == u'_' || ch == u'*')
            ++i; // the next character is literal or padding
        else if (ch == u';')
            break;
        else
            plain += ch.toLower();
    }
    NumberFormat f;
    if (plain == u"@")
        return {ShownAs::Text, 0};
    const bool date = plain.contains(u'd') || plain.contains(u'y');
    const bool time = plain.contains(u'h') || plain.contains(u's');
    // An m may mean month or minute. It counts here when no digit places stand beside it, and the
    // next step settles which it is: "mmm" alone is a Date, while in "mm:ss" the s sets time and
    // the result is Time.
    const bool month = plain.contains(u'm') && !plain.contains(u'0') && !plain.contains(u'#');
    if (date || time || month) {
        f.kind = (date || (month && !time)) ? (time ? ShownAs::DateTime : ShownAs::Date) : ShownAs::Time;
        return f;
    }
    const int dot = plain.indexOf(u'.');
    // For "#,##0.00" the dot is at 5 and two zeros follow, so decimals is 2. A # does not end the
    // run but adds nothing.
    if (dot >= 0)
        for (int i = dot + 1; i < plain.size() && (plain[i] == u'0' || plain[i] == u'#'); ++i)
            f.decimals += plain[i] == u'0' ? 1 : 0;
    // Percent is asked first, since "0.00%" holds a zero too. A pattern with an e, as in
    // "0.00e+00", stays General.
    if (plain.contains(u'%'))
        f.kind = ShownAs::Percent;
    else if (plain.contains(u'0') && !plain.contains(u'e'))
        f.kind = ShownAs::Fixed;
    return f;
}

// These ids are fixed by the format, so a workbook may use them without writing a code for them in
// styles.xml. An id not listed here shows as General.
NumberFormat BuiltInFormat(int id)
{
    switch (id) {
    case 1: case 3: case 37: case 38: return {ShownAs::Fixed, 0};
    case 2: case 4: case 39: case 40: return {ShownAs::Fixed, 2};
    case 9: return {ShownAs::Percent, 0};
    case 10: return {ShownAs::Percent, 2};
    case 14: case 15: case 16: case 17: return {ShownAs::Date, 0};
    case 18: case 19: case 20: case 21: case 45: case 46: case 47: return {ShownAs::Time, 0};
    case 22: return {ShownAs::DateTime, 0};
    case 49: return {ShownAs::Text, 0};
    default: return {};
    }
}

// Fifteen significant digits hide the remainder of binary fractions: 0.1 + 0.2 gives "0.3". The
// test for zero also catches negative zero, which would otherwise keep its sign.
QString GeneralNumber(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(v, 'g', 15);
}

QString DateText(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }
QString TimeText(const QTime &t) { return t.toString(QStringLiteral("hh:mm:ss")); }

// A serial day number as date and time of day (whole seconds, rounded).
std::pair<QDate, QTime> FromSerial(double v, bool date1904)
{
    const double days = std::floor(v);
    // The fraction is a share of a day: 45292.5 leaves 0.5, which is 43200 seconds, so 01.01.2024
    // 12:00:00.
    qint64 seconds = qint64(std::nearbyint((v - days) * 86400.0));
    qint64 d = qint64(days);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, which becomes day 2 at
    // 00:00:00. Without the carry the time would wrap to midnight while the date stayed a day
    // behind.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++d;
    }
    // Serials count a 29 February 1900 that never was, which the base of 30 December 1899 makes up
    // for: 61 gives 1 March 1900. In the 1904 system day 0 is 1 January 1904 itself.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return {base.addDays(d), QTime(0, 0).addSecs(int(seconds))};
}

QString ShownNumber(const QString &raw, const NumberFormat &f, bool date1904)
{
    bool ok = false;
    // A cell with a style but no value comes here with an empty raw. It is no number, so empty
    // text goes back and AddCell drops the cell.
    const double v = raw.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QString(raw.constData(), raw.size()); // a copy: raw may be a reused buffer
    switch (f.kind) {
    case ShownAs::Fixed: return QString::number(v, 'f', f.decimals);
    // The stored value is the plain ratio: 0.125 with one decimal shows "12.5%".
    case ShownAs::Percent: return QString::number(v * 100.0, 'f', f.decimals) + QLatin1Char('%');
    case ShownAs::Date:
    case ShownAs::Time:
    case ShownAs::DateTime: {
        if (v < 0 || v > 2958465.0) // past 31.12.9999 a sheet shows no date either
            return GeneralNumber(v);
        const auto [d, t] = FromSerial(v, date1904);
        if (f.kind == ShownAs::Date)
            return DateText(d);
        if (f.kind == ShownAs::Time)
            return TimeText(t);
        return DateText(d) + QLatin1Char(' ') + TimeText(t);
    }
    // General and Text land here; a number in a cell formatted as text is shown like a General
    // one.
    default: return GeneralNumber(v);
    }
}

// The number formats by style index (the cell's "s"), from xl/styles.xml.
std::vector<NumberFormat> ReadCellFormats(const QByteArray &styles)
{
    // Filled from the numFmt elements, which stand before cellXfs in a styles part, so the codes
    // are known when the xf elements ask for them.
    QHash<int, QString> custom;
    std::vector<NumberFormat> formats;
    QXmlStreamReader xml(styles);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                const auto a = xml.attributes();
                custom.insert(a.value(QStringLiteral("numFmtId")).toInt(), a.value(QStringLiteral("formatCode")).toString());
            } else if (xml.name() == u"cellXfs") {
                // Other lists in the part hold xf elements too; counting those would shift the
                // indexes that cells refer to.
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                const auto it = custom.constFind(id);
                // A cell's style is a position in this vector, so an xf with an unknown id still
                // adds its entry. A code written in the file goes before the built-in meaning of
                // the same id.
                formats.push_back(it != custom.constEnd() ? FormatOfCode(*it) : BuiltInFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return formats;
}

// One is made per workbook read and passed from sheet to sheet, so cells adds up over them. It
// refers to the caller's limits, which must outlive it.
struct Budget {
    const TWorkbookLimits &limits;
    qint64 cells = 0;
};

bool AddCell(TWorkbookSheet &sheet, int row, int col, QString text, Budget &budget, QString *reason)
{
    // Empty cells neither count against the limit nor move LastRow and LastCol, so a sheet that is
    // merely formatted far down stays small.
    if (text.isEmpty())
        return true;
    if (row >= budget.limits.MaxRows || col >= budget.limits.MaxCols) {
        *reason = QStringLiteral("sheet too large");
        return false;
    }
    // Counted per call, before the insert: a cell given twice counts twice, though the later text
    // replaces the earlier.
    if (++budget.cells > budget.limits.MaxCells) {
        *reason = QStringLiteral("too many cells");
        return false;
    }
    sheet.Cells.insert(CellKey(row, col), std::move(text));
    sheet.LastRow = std::max(sheet.LastRow, row);
    sheet.LastCol = std::max(sheet.LastCol, col);
    return true;
}

// ---- .xlsx ----

struct SheetRef {
    QString name;
    QString relId;
};

enum class CellType { Number, Shared, Inline, Boolean, Text, Date };

CellType TypeOf(QStringView t)
{
    if (t == u"s")
        return CellType::Shared;
    if (t == u"inlineStr")
        return CellType::Inline;
    if (t == u"b")
        return CellType::Boolean;
    if (t == u"d")
        return CellType::Date;
    if (t == u"str" || t == u"e") // a formula's text, an error: as written
        return CellType::Text;
    // Also the answer for a missing or unknown t attribute, since numbers are usually written
    // without one.
    return CellType::Number;
}

// The cells the sheet's <dimension> claims, as a hint for the table's size:
// capped by the cell limit and by what the sheet's bytes can hold (a cell
// with a value takes at least 15 bytes), so a false claim costs little.
qint64 ClaimedCells(QStringView ref, qint64 bytes, const TWorkbookLimits &limits)
{
    const qsizetype colon = ref.indexOf(u':');
    int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    if (colon < 0 || !ParseCellRef(ref.left(colon), r0, c0) || !ParseCellRef(ref.mid(colon + 1), r1, c1))
        return 0;
    // "A1:C10" claims 10 * 3 = 30 cells; for a sheet of 300 bytes the last cap makes it 20. The
    // product is taken in 64 bits, as the bounds in ParseCellRef still allow one far beyond int.
    const qint64 cells = qint64(std::abs(r1 - r0) + 1) * (std::abs(c1 - c0) + 1);
    return std::min({cells, limits.MaxCells, bytes / 15});
}

// One pass over the sheet's XML; a cell's text is its one allocation.
bool ReadXlsxSheet(const QByteArray &data, const std::vector<QString> &shared,
                   const std::vector<NumberFormat> &formats, bool date1904, Budget &budget, TWorkbookSheet &sheet,
                   QString *reason)
{
    QXmlStreamReader xml(data);
    int rowIndex = -1; // a row without its number follows the one before
    int nextRow = 0;
    int nextCol = 0;
    const QString r = QStringLiteral("r");
    const QString t = QStringLiteral("t");
    const QString s = QStringLiteral("s");
    QString value; // one buffer for every cell's <v>
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"row") {
            bool ok = false;
            const int n = xml.attributes().value(r).toInt(&ok);
            // Numbers in the file start at 1: r="7" gives index 6, and a row without a number
            // after it gets 7.
            rowIndex = ok && n >= 1 ? n - 1 : rowIndex + 1;
            nextRow = rowIndex;
            nextCol = 0;
            continue;
        }
        if (name == u"dimension") {
            const qint64 claimed = ClaimedCells(xml.attributes().value(QStringLiteral("ref")), data.size(), budget.limits);
            if (claimed > sheet.Cells.size())
                sheet.Cells.reserve(claimed);
            continue;
        }
        if (name != u"c")
            continue;
        // A cell without a reference takes the place right of the one before it, or column 0 at
        // the start of a row; a reference overwrites both values.
        int row = nextRow;
        int col = nextCol;
        CellType type = CellType::Number;
        int style = 0;
        for (const QXmlStreamAttribute &a : xml.attributes()) {
            const QStringView an = a.qualifiedName();
            if (an == r) {
                if (!a.value().isEmpty() && !ParseCellRef(a.value(), row, col)) {
                    *reason = QStringLiteral("bad cell reference");
                    return false;
                }
            } else if (an == t) {
                type = TypeOf(a.value());
            } else if (an == s) {
                style = a.value().toInt();
            }
        }
        // AddCell lets empty cells pass before it looks at their place, so the bounds are checked
        // here as well. That also keeps nextCol small over a long run of cells without references.
        if (row >= budget.limits.MaxRows || col >= budget.limits.MaxCols) {
            *reason = QStringLiteral("sheet too large");
            return false;
        }
        nextCol = col + 1;
        value.resize(0);
        QString inlineText;
        bool hasInline = false;
        // Reads up to the end tag of this cell. For v and is the helpers consume the end tag as
        // well, so depth is raised for other children alone; raising it for those two would run
        // past the cell and swallow the ones after it. Text directly in other children, such as a
        // formula, is passed over.
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"v") {
                    ElementTextInto(xml, value);
                } else if (xml.name() == u"is") {
                    inlineText = CollectText(xml);
                    hasInline = true;
                } else {
                    ++depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        QString text;
        if (type == CellType::Shared) {
            bool ok = false;
            const qint64 i = value.toLongLong(&ok);
            // An empty value or one that is no number is refused like an index past the table, and
            // the workbook with it: showing some other text would be worse than none.
            if (!ok || i < 0 || i >= qint64(shared.size())) {
                *reason = QStringLiteral("bad shared string index");
                return false;
            }
            text = shared[size_t(i)];
        } else if (type == CellType::Inline || hasInline) {
            // An is element counts even when the cell's type does not announce it, except for a
            // shared string, which is handled first.
            text = std::move(inlineText);
        } else if (type == CellType::Boolean) {
            text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == CellType::Text) {
            // Copied, not shared: if the cell held on to the buffer's data, the next cell could
            // not reuse that memory.
            text = QString(value.constData(), value.size());
        } else if (type == CellType::Date) {
            // An ISO date written as such.
            const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
            // A value that does not parse as an ISO date is kept as written.
            text = dt.isValid() ? DateText(dt.date()) : QString(value.constData(), value.size());
        } else {
            // A style index outside the table, or a table left empty because the styles could not
            // be read, means General.
            const NumberFormat f = style >= 0 && size_t(style) < formats.size() ? formats[size_t(style)] : NumberFormat{};
            text = ShownNumber(value, f, date1904);
        }
        if (!AddCell(sheet, row, col, std::move(text), budget, reason))
            return false;
    }
    // The loops above also stop at an XML error, just as at the end of the data. This check is
    // what keeps a cut-off sheet from passing as a complete one.
    if (xml.hasError()) {
        *reason = QStringLiteral("damaged sheet: %1").arg(xml.errorString());
        return false;
    }
    return true;
}

std::optional<TWorkbook> ReadXlsx(const QString &path, QString *error, const TWorkbookLimits &limits,
                                  bool firstOnly)
{
    auto fail = [&](const QString &reason) -> std::optional<TWorkbook> {
        // A reason already in error is kept, so the more exact one from the archive wins. For the
        // same reason a caller that reuses its string must empty it between reads.
        if (error && error->isEmpty())
            *error = reason;
        return std::nullopt;
    };
    const TZipArchive archive(path);
    if (!archive.IsOpen())
        return fail(QStringLiteral("not a workbook"));

    // The sheets named by the workbook, in its order, through their relations.
    const auto workbook = archive.Part(QStringLiteral("xl/workbook.xml"), limits.MaxPartBytes, error);
    if (!workbook)
        return std::nullopt;
    std::vector<SheetRef> refs;
    bool date1904 = false;
    {
        QXmlStreamReader xml(*workbook);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const auto v = xml.attributes().value(QStringLiteral("date1904"));
                date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                SheetRef ref;
                for (const auto &a : xml.attributes()) {
                    // name() leaves out the namespace prefix, so this matches r:id whatever prefix
                    // the file chose; sheetId is a different name and is not taken.
                    if (a.name() == u"id")
                        ref.relId = a.value().toString();
                    else if (a.name() == u"name")
                        ref.name = a.value().toString();
                }
                if (int(refs.size()) >= limits.MaxSheets)
                    return fail(QStringLiteral("too many sheets"));
                refs.push_back(ref);
                // Leaves the reading loop, not just this element. The workbookPr element precedes
                // the sheets, so date1904 is known by now.
                if (firstOnly)
                    break;
            }
        }
        // Also reached when the XML breaks before its first sheet element.
        if (refs.empty())
            return fail(QStringLiteral("workbook without sheets"));
    }
    const auto rels =
        archive.Part(QStringLiteral("xl/_rels/workbook.xml.rels"), limits.MaxPartBytes, error);
    if (!rels)
        return std::nullopt;
    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship")
                targets.insert(xml.attributes().value(QStringLiteral("Id")).toString(),
                               xml.attributes().value(QStringLiteral("Target")).toString());
        }
    }
    std::vector<QString> sheetParts;
    for (const SheetRef &ref : refs) {
        QString target = targets.value(ref.relId);
        if (target.isEmpty())
            return fail(QStringLiteral("sheet %1 not found").arg(ref.name));
        // A target is relative to xl/ unless it starts with a slash: "worksheets/sheet1.xml" and
        // "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        // Steps upward are not resolved but refused.
        if (target.contains(QStringLiteral("..")))
            return fail(QStringLiteral("sheet %1 not found").arg(ref.name));
        sheetParts.push_back(target);
    }
    // Everything to be unpacked, by the sizes the archive states (each part
    // is held to its size as it is read), before any of it is: each part
    // within its limit can still add up to minutes of reading.
    {
        // Starts with the two parts already unpacked, which count towards the same total.
        qint64 total = workbook->size() + rels->size();
        const auto add = [&](const QString &part) {
            // Held at one above the limit, which is enough to tell that it was passed, so many
            // large parts cannot run the sum up further. A part without a stated size counts as
            // zero, as shared strings and styles may be absent.
            total = std::min(total + archive.PartSize(part).value_or(0), limits.MaxTotalBytes + 1);
        };
        add(QStringLiteral("xl/sharedStrings.xml"));
        add(QStringLiteral("xl/styles.xml"));
        for (const QString &part : sheetParts)
            add(part);
        if (total > limits.MaxTotalBytes)
            return fail(QStringLiteral("workbook too large: more than %1 MB unpacked")
                            .arg(limits.MaxTotalBytes / (1024 * 1024)));
    }

    std::vector<QString> shared;
    {
        QString ignored;
        const auto strings =
            archive.Part(QStringLiteral("xl/sharedStrings.xml"), limits.MaxPartBytes, &ignored);
        // A workbook may lack this part, so a failure to read it is not fatal unless the part is
        // too large. With the table left empty, a cell that does refer to it fails later as a bad
        // index.
        if (!strings && ignored.contains(QStringLiteral("too large")))
            return fail(ignored);
        if (strings) {
            QXmlStreamReader xml(*strings);
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
                    if (qint64(shared.size()) >= limits.MaxCells)
                        return fail(QStringLiteral("too many strings"));
                    // Empty strings are added too, because a cell finds its text by position.
                    shared.push_back(CollectText(xml));
                }
            }
            if (xml.hasError())
                return fail(QStringLiteral("damaged shared strings"));
        }
    }
    std::vector<NumberFormat> formats;
    {
        QString ignored;
        // Styles decide just the look of values, so a failure here is passed over; a date then
        // shows as its serial number, such as 45292 instead of 01.01.2024.
        const auto styles = archive.Part(QStringLiteral("xl/styles.xml"), limits.MaxPartBytes, &ignored);
        if (styles)
            formats = ReadCellFormats(*styles);
    }

    TWorkbook book;
    Budget budget{limits};
    for (std::size_t i = 0; i < refs.size(); ++i) {
        // Unpacked inside the loop, so that one sheet's XML is freed before the next is read.
        const auto sheetXml = archive.Part(sheetParts[i], limits.MaxPartBytes, error);
        if (!sheetXml)
            return std::nullopt;
        TWorkbookSheet sheet;
        sheet.Name = refs[i].name;
        QString reason;
        if (!ReadXlsxSheet(*sheetXml, shared, formats, date1904, budget, sheet, &reason))
            return fail(reason);
        book.Sheets.push_back(std::move(sheet));
    }
    return book;
}

// ---- .xls ----

struct XlsCloser {
    void operator()(const void *h) const { freexl_close(h); }
};

// freexl gives dates as "YYYY-MM-DD", times as "HH:MM:SS".
QString XlsDateText(const char *text, unsigned char type)
{
    const QString s = QString::fromUtf8(text);
    if (type == FREEXL_CELL_TIME)
        return s;
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    // A text that is no date in the expected form is passed on unchanged.
    if (!d.isValid())
        return s;
    if (type == FREEXL_CELL_DATE)
        return DateText(d);
    // The rest begins with the blank before the time: "2024-03-05 14:30:00" becomes "05.03.2024
    // 14:30:00".
    return DateText(d) + s.mid(10);
}

std::optional<TWorkbook> ReadXls(const QString &path, QString *error, const TWorkbookLimits &limits, bool firstOnly)
{
    auto fail = [&](const QString &reason) -> std::optional<TWorkbook> {
        if (error && error->isEmpty())
            *error = reason;
        return std::nullopt;
    };
    // freexl holds the whole file in memory.
    if (QFileInfo(path).size() > limits.MaxPartBytes)
        return fail(QStringLiteral("workbook too large"));
    const void *raw = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &raw);
    // Takes the handle before the result is looked at, so every return below closes it, also one
    // after an open that failed but left a handle.
    std::unique_ptr<const void, XlsCloser> handle(raw);
    if (opened != FREEXL_OK || !raw)
        return fail(QStringLiteral("not a readable .xls workbook (%1)").arg(opened));
    unsigned int count = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        return fail(QStringLiteral("workbook without sheets"));
    if (count > unsigned(limits.MaxSheets))
        return fail(QStringLiteral("too many sheets"));
    if (firstOnly)
        count = 1;
    TWorkbook book;
    Budget budget{limits};
    for (unsigned short s = 0; s < count; ++s) {
        TWorkbookSheet sheet;
        const char *name = nullptr;
        // A sheet whose name cannot be had is still read, with an empty name.
        if (freexl_get_worksheet_name(raw, s, &name) == FREEXL_OK && name)
            sheet.Name = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short cols = 0;
        // The library reads from the active sheet, so the selection must come before the
        // dimensions and the cell values.
        if (freexl_select_active_worksheet(raw, s) != FREEXL_OK
            || freexl_worksheet_dimensions(raw, &rows, &cols) != FREEXL_OK)
            return fail(QStringLiteral("damaged sheet %1").arg(sheet.Name));
        // These are counts, so reaching the limit is still allowed; AddCell compares indexes, for
        // which the limit itself is one too many.
        if (qint64(rows) > limits.MaxRows || int(cols) > limits.MaxCols)
            return fail(QStringLiteral("sheet too large"));
        QString reason;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(raw, r, c, &cell) != FREEXL_OK)
                    return fail(QStringLiteral("damaged cell"));
                QString text;
                switch (cell.type) {
                case FREEXL_CELL_INT: text = QString::number(cell.value.int_value); break;
                case FREEXL_CELL_DOUBLE: text = GeneralNumber(cell.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: text = QString::fromUtf8(cell.value.text_value); break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: text = XlsDateText(cell.value.text_value, cell.type); break;
                // Empty cells of the rectangle end here with no text, and AddCell skips them.
                default: break;
                }
                if (!AddCell(sheet, int(r), int(c), text, budget, &reason))
                    return fail(reason);
            }
        }
        book.Sheets.push_back(std::move(sheet));
    }
    return book;
}

std::optional<TWorkbook> Read(const QString &path, QString *error, const TWorkbookLimits &limits, bool firstOnly)
{
    // Looked at before a library opens it by its name: a pipe would hold the
    // open for good, a device never end, and no more may be unpacked from a
    // workbook than its file is large.
    TUserFile file;
    if (!file.Open(path, limits.MaxTotalBytes)) {
        if (error && error->isEmpty())
            *error = UserFileProblemDescription(path, file.Problem(), file.Reason());
        return std::nullopt;
    }
    const QByteArray magic = file.File().read(8);
    // Closed before either reader starts, as both open the file anew by its path.
    file.File().close();
    // The mark of a zip archive of any kind; one that is no workbook is refused in ReadXlsx, which
    // misses the workbook part.
    if (magic.startsWith("PK\x03\x04"))
        return ReadXlsx(path, error, limits, firstOnly);
    // Compared as a whole, so a file shorter than eight bytes does not match.
    if (magic == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return ReadXls(path, error, limits, firstOnly);
    if (error && error->isEmpty())
        *error = QStringLiteral("not a workbook");
    return std::nullopt;
}

} // namespace

bool IsWorkbookTooLarge(const QString &reason)
{
    // Goes by the wording of the reasons given above and by the archive and file checks. A new
    // limit has to use one of these phrases, or its reason will count as unreadable.
    return reason.contains(QLatin1String("too large")) || reason.startsWith(QLatin1String("too many"));
}

void TSheetCells::insert(quint64 key, QString text)
{
    // A key above the last one, the usual case while reading, skips this block and is appended. So
    // does any key once the order is given up, until a look-up restores it.
    if (m_inOrder && !m_cells.empty() && key <= m_cells.back().first) {
        // An edit: in place while that costs little; a sheet read out of
        // order is sorted once instead of moving its cells for each.
        const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), key,
                                         [](const Cell &cell, quint64 k) { return cell.first < k; });
        // The position is never the end here, since key is at most the last key held. Replacing a
        // text moves nothing, so it is done in place at any size.
        if (at->first == key) {
            at->second = std::move(text);
            return;
        }
        // Up to this size, making room by moving the later cells is cheap enough to keep the
        // order.
        if (m_cells.size() < 4096) {
            m_cells.emplace(at, key, std::move(text));
            return;
        }
        m_inOrder = false;
    }
    m_cells.emplace_back(key, std::move(text));
}

const std::vector<TSheetCells::Cell> &TSheetCells::Sorted() const
{
    // Runs from const methods, size() and the comparison among them, and changes the mutable
    // members; this is why look-ups after an unordered insert must not run in parallel.
    if (!m_inOrder) {
        // Stable: of the cells set under one key, the last one set stays.
        std::stable_sort(m_cells.begin(), m_cells.end(),
                         [](const Cell &a, const Cell &b) { return a.first < b.first; });
        auto kept = m_cells.begin();
        for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
            // Skips a cell when the next one has the same key. Set as 5:a, 3:b, 5:c, the cells
            // sort to 3:b, 5:a, 5:c, and 3:b, 5:c remain.
            if (it + 1 != m_cells.end() && (it + 1)->first == it->first)
                continue;
            // Until a duplicate has been dropped both iterators are at the same cell, and moving a
            // text onto itself is avoided.
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
        }
        m_cells.erase(kept, m_cells.end());
        m_inOrder = true;
    }
    return m_cells;
}

const QString *TSheetCells::find(quint64 key) const
{
    const std::vector<Cell> &cells = Sorted();
    const auto it = std::lower_bound(cells.begin(), cells.end(), key,
                                     [](const Cell &cell, quint64 k) { return cell.first < k; });
    // The pointer leads into the array, so it holds only until the next insert, which may move the
    // cells.
    return it != cells.end() && it->first == key ? &it->second : nullptr;
}

QString TWorkbookSheet::Cell(int row, int col) const { return Cells.value(CellKey(row, col)); }

void TWorkbookSheet::SetCell(int row, int col, const QString &text)
{
    // Unlike the readers, this stores an empty text as a cell and checks no limits; clearing a
    // cell so leaves LastRow and LastCol as they are or even raises them.
    Cells.insert(CellKey(row, col), text);
    LastRow = std::max(LastRow, row);
    LastCol = std::max(LastCol, col);
}

std::optional<TWorkbook> ReadWorkbook(const QString &path, QString *error, const TWorkbookLimits &limits)
{
    return Read(path, error, limits, false);
}

std::optional<TWorkbookSheet> ReadFirstWorkbookSheet(const QString &path, QString *error,
                                                      const TWorkbookLimits &limits)
{
    auto book = Read(path, error, limits, true);
    if (!book)
        return std::nullopt;
    // There is a first sheet whenever a book comes back, as both readers refuse a workbook without
    // sheets.
    return std::move(book->Sheets.front());
}

} // namespace lx
