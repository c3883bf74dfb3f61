/*
 * Composes printer command lines from a job and delivers them framed. The static generators and
 * CommandSetLines only return lists; a script takes effect once its lines are in Lines and
 * FrameLines has converted them to FramedLines. Saving, sending and FramedBytes read FramedLines
 * alone, so FrameLines must run again after each change to Lines. Field indexes tie an AM
 * definition to its BM content, so both must be counted in the same way.
 */
#include "printers/printer_script.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/int32_math.h"
#include "printers/raw_print.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

namespace lx {

namespace {

// Text flag elements of a text header.
constexpr int kVariable = 0;
// These numbers are passed to TextFlags.Has one at a time; they are element numbers, not bit masks
// to be combined.
constexpr int kFixed = 1;
constexpr int kCentre = 8;
constexpr int kRight = 10;
constexpr int kMiddle = 12;
constexpr int kBottom = 14;

bool IsTextHeader(const TBMObject &o) { return o.Kind == ObjectKind::DataHeader; }

// Takes tenths of a degree and matches exactly, so 450, -900 and 3600 all give an empty code.
QString RotationCode(std::int32_t rotation)
{
    switch (rotation) {
    case 0: return QStringLiteral("0");
    case 900: return QStringLiteral("1");
    case 1800: return QStringLiteral("2");
    case 2700: return QStringLiteral("3");
    default: return {};
    }
}

// value left-padded with "0" to width; no value when it does not fit.
std::optional<QString> Padded(std::int64_t value, int width)
{
    // 42 at width 5 gives "00042"; 1000 at width 3 gives no value. Negative numbers are refused,
    // so a caller with a sign writes it separately.
    const QString digits = QString::number(value);
    if (value < 0 || digits.size() > width)
        return std::nullopt;
    return digits.rightJustified(width, QLatin1Char('0'));
}

} // namespace

// Rebuilds FramedLines from scratch. Any mode other than SohEtb uses the caret frame: "AB\rCD"
// becomes "^AB\r_", the text after the CR being dropped.
void TPrinterScript::FrameLines(int mode)
{
    FramedLines.clear();
    const QByteArray head = mode == ScriptFraming::SohEtb ? QByteArray("\x01") : QByteArray("^");
    const QByteArray tail = mode == ScriptFraming::SohEtb ? QByteArray("\x17") : QByteArray("_");
    for (const QString &line : Lines) {
        QByteArray bytes = ToAnsi(line);
        const qsizetype cr = bytes.indexOf('\r');
        if (cr >= 0)
            bytes.truncate(cr + 1);
        FramedLines.append(head + bytes + tail);
    }
}

QByteArray TPrinterScript::FramedBytes() const
{
    QByteArray all;
    for (const QByteArray &line : FramedLines)
        all += line;
    return all;
}

// The CR LF pairs exist only in the file, so its content differs from FramedBytes. The target is
// settled by commit, which has to come after the last write.
bool TPrinterScript::SaveToFile(const QString &path, QString *error) const
{
    AtomicFileWriter out(path);
    if (!out.open(error))
        return false;
    for (const QByteArray &line : FramedLines) {
        out.write(line.constData(), line.size());
        out.write("\r\n", 2);
    }
    return out.commit(error);
}

bool TPrinterScript::PrintRaw(const QString &printerName) const
{
    return SendLinesToPrinterRaw(printerName, FramedLines, QString::fromLatin1(PrintScriptDocumentName), false);
}

// y comes before x. Index 1, x 100, y 200, rotation 900, height 50 and anchor 7 give
// "AM[1]200;100;0;04;1;1;50;40;4;7", where 40 and 4 are 0.8 and 0.08 of the height. With a
// rotation of 450 the code is left out and the line has one part fewer.
QString FieldDefinitionLine(int index, std::int32_t x, std::int32_t y, std::int32_t rotation, std::int32_t height,
                            int anchor)
{
    QStringList parts;
    parts << QStringLiteral("AM[%1]%2").arg(index).arg(y) << QString::number(x) << QStringLiteral("0")
          << QStringLiteral("04");
    const QString code = RotationCode(rotation);
    if (!code.isEmpty())
        parts << code;
    parts << QStringLiteral("1") << QString::number(height) << QString::number(RoundToInt32(height * 0.8))
          << QString::number(RoundToInt32(height * 0.08)) << QString::number(anchor);
    return parts.join(QLatin1Char(';'));
}

// The corners may be stored in either order, hence min and max. Without a flag the text counts as
// left and top; centre wins over right, and middle over bottom, if both are set.
TFieldAnchor TextFieldAnchor(const TBMObject &h)
{
    const std::int32_t left = std::min(h.XL, h.XR);
    const std::int32_t right = std::max(h.XL, h.XR);
    const std::int32_t top = std::min(h.YL, h.YR);
    const std::int32_t bottom = std::max(h.YL, h.YR);
    TFieldAnchor a;
    int column = 1;
    a.X = left;
    if (h.TextFlags.Has(kCentre)) {
        column = 2;
        a.X = left + (right - left) / 2;
    } else if (h.TextFlags.Has(kRight)) {
        column = 3;
        a.X = right;
    }
    int row = 0;
    a.Y = top;
    if (h.TextFlags.Has(kMiddle)) {
        row = 1;
        a.Y = top + (bottom - top) / 2;
    } else if (h.TextFlags.Has(kBottom)) {
        row = 2;
        a.Y = bottom;
    }
    // Digits run 1 to 3 along the top row, 4 to 6 in the middle and 7 to 9 at the bottom: centre
    // with middle is 1 * 3 + 2 = 5.
    a.Anchor = row * 3 + column;
    return a;
}

QStringList TPrinterScript::FixedTextFieldLines(const TBMJob &job)
{
    // The characters of each group by their index.
    std::map<std::int32_t, std::map<std::int32_t, const TBMObject *>> chars;
    // Collected in a first pass so that a header finds its characters wherever they stand in the
    // job. Group 0 is left out, and for a repeated GroupIndex the first character is kept.
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Kind == ObjectKind::Character && o.Group != 0)
            chars[o.Group].emplace(o.GroupIndex, &o);
    }
    QStringList out;
    int index = 1;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &h = job.Items(i);
        if (!IsTextHeader(h) || !h.TextFlags.Has(kFixed))
            continue;
        const auto &group = chars[h.Group];
        // GroupIndex runs on across the lines: for "AB", "" and "CD" the lines start at 1, 3 and
        // 3. An empty line, or one whose character is not found, takes the header's box instead.
        int first = 1; // GroupIndex of the line's first character
        for (const QString &line : h.Lines) {
            const auto c = group.find(first);
            const TBMObject &at = (line.isEmpty() || c == group.end()) ? h : *c->second;
            out << FieldDefinitionLine(index, std::min(at.XL, at.XR), std::max(at.YL, at.YR), h.Rotation, h.Size, 7);
            // The text passes through the same 8-bit conversion that FrameLines uses. It is
            // appended after arg, so a "%1" within it stays untouched.
            out << QStringLiteral("BM[%1]").arg(index) + FromAnsi(ToAnsi(line));
            first += int(line.size());
            ++index;
        }
    }
    return out;
}

// Filters and numbers the texts just as SheetFieldLines does for its first copy, so the indexes of
// the two agree.
QStringList TPrinterScript::VariableFieldLines(const TBMJob &job)
{
    QStringList out;
    int index = 1;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &h = job.Items(i);
        if (!IsTextHeader(h) || !h.TextFlags.Has(kVariable))
            continue;
        const TFieldAnchor a = TextFieldAnchor(h);
        out << FieldDefinitionLine(index++, a.X, a.Y, h.Rotation, h.Size, a.Anchor);
    }
    return out;
}

std::optional<QStringList> TPrinterScript::SheetFieldLines(const TBMJob &job, bool withData, std::int32_t copiesAcross,
                                                           std::int32_t columnGap,
                                                           const TLanguagePropertyDialog &language, QString *error)
{
    struct Field {
        const TBMObject *header;
        TFieldAnchor anchor;
        int column;
    };
    // Every reference is read before anything is produced.
    std::vector<Field> fields;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &h = job.Items(i);
        if (!IsTextHeader(h) || !h.TextFlags.Has(kVariable))
            continue;
        bool ok = false;
        // The header's name holds the column number, with blanks around it allowed. Without data
        // the column is not used, so any name passes.
        const int column = h.Name.trimmed().toInt(&ok);
        if (withData && (!ok || column < 0)) {
            // The name is reported with the text's first line; the count is checked because
            // first() must not be called on an empty list.
            if (error)
                *error = language.GetText(38292).arg(h.Name, h.LineCount() > 0 ? h.Lines.first() : QString());
            return std::nullopt;
        }
        fields.push_back({&h, TextFieldAnchor(h), column});
    }
    const int rows = withData ? TextListRecordCount() : 1;
    const std::int32_t plateWidth = job.Plate().Width;
    QStringList out;
    for (int row = 1; row <= rows; ++row) {
        // The index restarts for each row but runs on across the copies: two texts and three
        // copies give 1 to 6.
        int index = 1;
        std::int64_t offset = 0;
        for (std::int32_t copy = 0; copy < std::max<std::int32_t>(1, copiesAcross); ++copy) {
            for (const Field &f : fields) {
                out << FieldDefinitionLine(index, ClampToInt32(f.anchor.X + offset), f.anchor.Y, f.header->Rotation,
                                           f.header->Size, f.anchor.Anchor);
                if (withData)
                    out << QStringLiteral("BM[%1]").arg(index) + GetTextListCellText(f.column, row);
                ++index;
            }
            // The sum is kept in 64 bits and clamped only when a position is written. A plate
            // width of 1000 and a gap of 20 give offsets 0, 1020 and 2040.
            offset += std::int64_t(plateWidth) + columnGap;
        }
        if (withData)
            out << QString::fromLatin1(PrintRowCommand);
    }
    return out;
}

QStringList TextListRowLines(int row)
{
    QStringList out;
    const TTextListGrid &list = TextList();
    // Here the BM index is the column number itself, not a running count of fields as in
    // SheetFieldLines. Column 0 is skipped.
    for (int col = 1; col < list.ColCount(); ++col)
        out << QStringLiteral("BM[%1]").arg(col) + GetTextListCellText(col, row);
    out << QString::fromLatin1(PrintRowCommand);
    return out;
}

std::optional<QStringList> CommandSetLines(ScriptCommandSet set, const TBMJob &job, std::int32_t platesAcross,
                                           const TLanguagePropertyDialog &language, QString *error)
{
    const TBMObject &plate = job.Plate();
    const TPrinterLayout &layout = job.PrinterLayout;
    bool fits = true;
    std::int64_t tooWide = 0;
    int tooWideDigits = 0;
    // Remembers only the first number that does not fit and returns empty text, so the lines can
    // be built to the end; the check after the switch then discards them all.
    auto number = [&](std::int64_t value, int width) {
        const std::optional<QString> text = Padded(value, width);
        if (!text && fits) {
            fits = false;
            tooWide = value;
            tooWideDigits = width;
        }
        return text.value_or(QString());
    };
    auto height = [&] { return QStringLiteral("FCCL--r") + number(plate.Height, 7) + QLatin1Char('-'); };
    auto width = [&] { return QStringLiteral("FCCO--r") + number(plate.Width, 7) + QLatin1Char('-'); };
    // Divides by 10 before padding: -125 gives "FCCD--r-012---", and 10000 fails because 1000
    // needs four digits. The sign comes from the undivided value, so -5 is written as "-000".
    auto offset = [&](const char *head, std::int32_t value) {
        const QChar sign = value < 0 ? QLatin1Char('-') : QLatin1Char('+');
        return QString::fromLatin1(head) + sign + number(std::abs(std::int64_t(value) / 10), 3)
               + QStringLiteral("---");
    };
    QStringList out;
    switch (set) {
    case ScriptCommandSet::LabelHeight: out << height(); break;
    case ScriptCommandSet::LabelWidth: out << width(); break;
    case ScriptCommandSet::LabelHeightAndWidth: out << width() << height(); break;
    case ScriptCommandSet::Offsets:
        out << offset("FCCD--r", layout.XOffset) << offset("FCCE--r", layout.YOffset);
        break;
    case ScriptCommandSet::MatrixDefinition:
        // platesAcross has a single digit, so 10 already fails. The column step is plate width
        // plus gap, divided by 10: 800 and 20 give "082".
        out << height() << width() << offset("FCCD--r", layout.XOffset) << offset("FCCE--r", layout.YOffset)
            << QStringLiteral("FCCHA-r") + number(platesAcross, 1) + QStringLiteral("-------")
            << QStringLiteral("FCCHB-r") + number((std::int64_t(plate.Width) + layout.ColDistance) / 10, 3)
                   + QStringLiteral("-----")
            << QStringLiteral("FCCM--r") + number(layout.RowDistance, 5) + QStringLiteral("---");
        break;
    case ScriptCommandSet::PrintStart: out << QStringLiteral("FBC---rS-------"); break;
    case ScriptCommandSet::SimulateExternalStart:
        out << QStringLiteral("FCMDC-rs-------") << QStringLiteral("FCMDF-rP-------");
        break;
    }
    if (!fits) {
        if (error)
            *error = language.GetText(38293).arg(tooWide).arg(tooWideDigits);
        return std::nullopt;
    }
    return out;
}

} // namespace lx
