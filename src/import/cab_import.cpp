/*
 * Reads a label script in which the first letter of a line is the command, and uses it in one of
 * two ways. ProcessLines parses the script into commands with ReadLines and then lets
 * ApplyCommands set up the job's layout and add text and barcode objects. Convert goes line by
 * line instead and writes printer records without touching a job. Both stop at the first bad
 * number, which travels as a BadNumber exception and is reported with its line, counted from 1; a
 * letter that the chosen way does not know is passed over. SplitCabLines makes the lines from raw
 * bytes.
 */
#include "import/cab_import.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "render/text_group_layout.h"
#include "render/text_measure.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "platform/code_page.h"
#include "platform/int32_math.h"
#include "printers/valentin_convert.h"

namespace lx {

namespace {

struct BadNumber {};

// Millimetres or degrees as written; a field that is no finite number throws.
double Number(const QString &field)
{
    // The C locale expects a decimal point whatever the system's settings. It also accepts words
    // such as "inf" and "nan", hence the test for a finite value.
    bool ok = false;
    const double v = QLocale::c().toDouble(field, &ok);
    if (!ok || !std::isfinite(v))
        throw BadNumber{};
    return v;
}

std::int32_t Scaled(const QString &field, double factor)
{
    const double r = std::nearbyint(Number(field) * factor);
    // Checked while still a double, because casting a value outside the int32 range is undefined.
    if (r < double(std::numeric_limits<std::int32_t>::min()) || r > double(std::numeric_limits<std::int32_t>::max()))
        throw BadNumber{};
    return std::int32_t(r);
}

// Millimetres to hundredths: "12.5" becomes 1250.
std::int32_t Length(const QString &field) { return Scaled(field, 100.0); }

QString WithoutBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

// Parameter i of the list; a missing one is no number.
const QString &Param(const QStringList &params, int i)
{
    if (i >= params.size())
        throw BadNumber{};
    return params[i];
}

// The parts of a line: parameters before the first ";" (blanks removed),
// the trailing text after it as written.
struct Split {
    QStringList Params;
    QString Text;
};

// The line "T 10,20,90,3,5;Hi", passed without its letter, gives the parameters 10, 20, 90, 3, 5
// and the text "Hi"; later semicolons belong to the text.
Split SplitParams(const QString &rest)
{
    const qsizetype semi = rest.indexOf(QLatin1Char(';'));
    Split s;
    s.Params = WithoutBlanks(semi < 0 ? rest : rest.left(semi)).split(QLatin1Char(','));
    if (semi >= 0)
        s.Text = rest.mid(semi + 1);
    return s;
}

// "S" takes an optional name before a ";".
QStringList LayoutParams(const QString &rest)
{
    const qsizetype semi = rest.indexOf(QLatin1Char(';'));
    return WithoutBlanks(semi < 0 ? rest : rest.mid(semi + 1)).split(QLatin1Char(','));
}

// Gives nothing for an empty line or an unknown letter (case matters) and throws BadNumber when a
// needed parameter is missing or wrong.
std::optional<TCabCommand> ReadLine(const QString &line)
{
    if (line.isEmpty())
        return std::nullopt;
    const QChar letter = line.front();
    const QString rest = line.mid(1);
    TCabCommand c;
    switch (letter.unicode()) {
    case 'e': c.What = TCabCommand::Kind::Clear; return c;
    case 'O':
        c.What = TCabCommand::Kind::Options;
        for (const QString &option : WithoutBlanks(rest).split(QLatin1Char(',')))
            if (option.startsWith(QLatin1Char('R')))
                c.RotatedLayout = true;
        return c;
    case 'D': {
        const QStringList p = WithoutBlanks(rest).split(QLatin1Char(','));
        c.What = TCabCommand::Kind::Offsets;
        c.X = Length(Param(p, 0));
        c.Y = Length(Param(p, 1));
        return c;
    }
    case 'S': {
        const QStringList p = LayoutParams(rest);
        c.What = TCabCommand::Kind::Layout;
        // The order is left, top, height, pitch, width: "S l1;0,0,68,70,100" is a plate 6800 high
        // and 10000 wide with a pitch of 7000.
        c.X = Length(Param(p, 0));
        c.Y = Length(Param(p, 1));
        c.Height = Length(Param(p, 2));
        c.Pitch = Length(Param(p, 3));
        c.Width = Length(Param(p, 4));
        return c;
    }
    case 'T':
    case 'B': {
        const Split s = SplitParams(rest);
        c.What = letter == QLatin1Char('T') ? TCabCommand::Kind::Text : TCabCommand::Kind::Barcode;
        c.X = Length(Param(s.Params, 0));
        c.Y = Length(Param(s.Params, 1));
        c.Rotation = Scaled(Param(s.Params, 2), 1.0);
        // Whole degrees; the bound keeps the later times ten far inside int32, with 360000 as the
        // largest result.
        if (std::abs(c.Rotation) > 36000)
            throw BadNumber{};
        // Field 3 is not used, but field 4 is required, so a line with fewer than five fields is
        // refused.
        c.Height = Length(Param(s.Params, 4));
        c.Text = s.Text;
        return c;
    }
    default: return std::nullopt;
    }
}

std::unique_ptr<TBMObject> NewHeader(const TBMObject &defaults, std::int32_t group)
{
    auto h = std::make_unique<TBMObject>();
    // Takes the look of the default object, then drops what belongs to that object itself.
    // GroupIndex 0 is the header's; AddText counts the characters from 1.
    TBMJob::CopyObject(defaults, *h);
    h->Kind = ObjectKind::DataHeader;
    h->Marked = 0;
    h->ClearLines();
    h->ClearQuantities();
    h->FreePoints();
    h->Group = group;
    h->GroupIndex = 0;
    return h;
}

void AddText(TBMJob &job, const TCabCommand &c, const TBMObject &defaults)
{
    const std::int32_t group = job.NextFreeGroup();
    auto owned = NewHeader(defaults, group);
    // The pointer moves into the job further down while the object stays where it is, so h is
    // still used after AddObject.
    TBMObject &h = *owned;
    h.AddLine(c.Text);
    h.TextFlags.Exclude(0);
    h.TextFlags.Include(1);
    h.Size = h.Height = c.Height;
    h.Rotation = c.Rotation * 10;
    // Measured from h as set so far, so the line and the size must come first; at least 1, for a
    // text without width.
    h.Width = std::max<std::int32_t>(1, GetTrueTypeTextWidth(h));
    h.AnchorPos = 7;
    h.AnchorX = c.X;
    h.AnchorY = c.Y;
    job.AddObject(std::move(owned));
    h.BoundsFromAnchor();
    std::int32_t index = 0;
    for (QChar ch : c.Text) {
        auto o = std::make_unique<TBMObject>();
        TBMJob::CopyObject(h, *o);
        o->ClearLines();
        o->ClearQuantities();
        o->Kind = ObjectKind::Character;
        o->Group = group;
        o->GroupIndex = ++index;
        // The copy brought the header's rotation and slant along; here they are taken off the
        // character and stay on the header.
        o->Rotation = 0;
        o->Slant = 0;
        o->AnchorPos = 7;
        o->AddLine(QString(ch));
        o->ClearPoints();
        job.AddObject(std::move(o));
    }
    RecalcGroupGeometry(job, group);
}

void AddBarcode(TBMJob &job, const TCabCommand &c, const TBMObject &defaults)
{
    auto owned = NewHeader(defaults, job.NextFreeGroup());
    TBMObject &h = *owned;
    h.FontType = FontKind::Barcode;
    h.BarcodeData = c.Text;
    h.AddLine(c.Text);
    h.Rotation = c.Rotation * 10;
    h.Height = c.Height;
    // The frame keeps the module proportion of the default object.
    const double ratio = defaults.ModuleSize2 > 0 ? double(defaults.ModuleSize) / defaults.ModuleSize2 : 1.0;
    // A ModuleSize of 3 with a ModuleSize2 of 1 makes a height of 1500 into a width of 4500.
    h.Width = std::max<std::int32_t>(1, RoundToInt32(c.Height * std::clamp(ratio, 0.01, 100.0)));
    // At 180 degrees the given point is the XR, YR corner and the frame extends back from it: X
    // 5000 and width 2000 give XL 3000. At other angles the point is XL, YL.
    if (c.Rotation == 180) {
        h.XR = c.X;
        h.YR = c.Y;
        h.XL = ClampToInt32(std::int64_t(c.X) - h.Width);
        h.YL = ClampToInt32(std::int64_t(c.Y) - h.Height);
    } else {
        h.XL = c.X;
        h.YL = c.Y;
        h.XR = ClampToInt32(std::int64_t(c.X) + h.Width);
        h.YR = ClampToInt32(std::int64_t(c.Y) + h.Height);
    }
    h.AnchorPos = 1;
    job.AddObject(std::move(owned));
    h.UpdateAnchorPoint();
}

// ---- Valentin records ----

QString Comma(QString value) { return value.replace(QLatin1Char('.'), QLatin1Char(',')); }

// A written number kept as written (for the records that copy it).
QString CheckedNumber(const QString &field)
{
    Number(field);
    return Comma(field);
}

// Digits(6800, 7) gives "0006800". A negative or too long value throws, as it has no place in the
// fixed width.
QString Digits(std::int64_t value, int width)
{
    const QString s = QString::number(value);
    if (value < 0 || s.size() > width)
        throw BadNumber{};
    return s.rightJustified(width, QLatin1Char('0'));
}

QString RotationCode(std::int32_t degrees)
{
    switch (degrees) {
    case 0: return QStringLiteral("0;");
    case 90: return QStringLiteral("1;");
    case 180: return QStringLiteral("2;");
    case 270: return QStringLiteral("3;");
    default: return {};
    }
}

// Appends the records of one line to out. The field number moves on after a B or T line, so the
// caller has to carry it from line to line.
void ConvertLine(QString line, int &field, QStringList &out)
{
    while (!line.isEmpty() && (line.front() == QLatin1Char('\r') || line.front() == QLatin1Char('\n')))
        line.remove(0, 1);
    if (line.isEmpty())
        return;
    const QString rest = line.mid(1);
    switch (line.front().unicode()) {
    case 'B': {
        const TCabCommand c = *ReadLine(line);
        // The text is joined with + and not put in by arg, so a percent sign in it stays as it is.
        out << QStringLiteral("AM[%1]%2;%3;1;31;2;%4;12;4;0;1;7;").arg(field).arg(c.Y).arg(c.X).arg(c.Height)
            << QStringLiteral("BM[%1]").arg(field) + c.Text;
        ++field;
        break;
    }
    case 'T': {
        const TCabCommand c = *ReadLine(line);
        // As field 1, "T 10,20,90,3,5;Hi" gives "AM[1]2000;1000;1;5;1;5;500;250;24;7;" and
        // "BM[1]Hi": Y comes before X, and both records carry the same number.
        out << QStringLiteral("AM[%1]%2;%3;1;5;").arg(field).arg(c.Y).arg(c.X) + RotationCode(c.Rotation)
                   + QStringLiteral("5;%1;%2;24;7;").arg(c.Height).arg(c.Height / 2)
            << QStringLiteral("BM[%1]").arg(field) + c.Text;
        ++field;
        break;
    }
    case 'D': {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        // What stands before the first blank is dropped; "D 1.5,2" gives the numbers "1,5" and
        // "2".
        const QStringList p = WithoutBlanks(blank < 0 ? rest : line.mid(blank + 1)).split(QLatin1Char(','));
        out << QStringLiteral("FCCE--rV") + CheckedNumber(Param(p, 0)) + QStringLiteral("----")
            << QStringLiteral("FCCD--rV") + CheckedNumber(Param(p, 1)) + QStringLiteral("----");
        break;
    }
    case 'H': {
        const QStringList p = WithoutBlanks(rest).split(QLatin1Char(','));
        out << QStringLiteral("FCAA--r") + CheckedNumber(Param(p, 0)) + QStringLiteral("-----")
            << QStringLiteral("FCAB--r100-----");
        if (line.contains(QLatin1Char('T')))
            out << QStringLiteral("FCDB--r10------");
        break;
    }
    case 'O':
        // An R anywhere in the line counts here, while ReadLine wants an option that begins with
        // R.
        out << (line.contains(QLatin1Char('R')) ? QStringLiteral("FCDN--r1-------") : QStringLiteral("FCDN--r0-------"))
            << (line.contains(QLatin1Char('P')) ? QStringLiteral("FCMRA-r3-------") : QStringLiteral("FCMRA-r0-------"));
        break;
    case 'P':
        out << QStringLiteral("FCSDA-rV") + CheckedNumber(Param(WithoutBlanks(rest).split(QLatin1Char(',')), 0))
                   + QStringLiteral("----");
        break;
    case 'S': {
        const TCabCommand c = *ReadLine(line);
        if (line.contains(QStringLiteral("l1")))
            out << QStringLiteral("FCDE--r0-------");
        // With height 68, pitch 70 and width 100 the numbers are 0006800, 00200 and 0010000. A
        // pitch below the height makes the gap negative, and Digits refuses the line.
        out << QStringLiteral("FCCL--r") + Digits(c.Height, 7) + QLatin1Char('-')
            << QStringLiteral("FCCM--r") + Digits(std::int64_t(c.Pitch) - c.Height, 5) + QStringLiteral("---")
            << QStringLiteral("FCCO--r") + Digits(c.Width, 7) + QLatin1Char('-');
        break;
    }
    default: break;
    }
}

} // namespace

std::optional<std::vector<TCabCommand>> TImportCAB::ReadLines(const QStringList &lines, TCabLineError *error)
{
    std::vector<TCabCommand> commands;
    for (int i = 0; i < lines.size(); ++i) {
        try {
            if (std::optional<TCabCommand> c = ReadLine(lines[i]))
                commands.push_back(std::move(*c));
        } catch (const BadNumber &) {
            if (error)
                *error = {i + 1, lines[i]};
            return std::nullopt;
        }
    }
    return commands;
}

void TImportCAB::ApplyCommands(TBMJob &job, const std::vector<TCabCommand> &commands, const TBMObject &defaults)
{
    TPrinterLayout &layout = job.PrinterLayout;
    for (const TCabCommand &c : commands) {
        switch (c.What) {
        case TCabCommand::Kind::Clear: {
            std::vector<bool> gone(std::size_t(job.Count()), true);
            gone[0] = false;
            job.DeleteObjects(gone);
            break;
        }
        case TCabCommand::Kind::Options:
            if (c.RotatedLayout)
                layout.Orientation = 4;
            break;
        case TCabCommand::Kind::Offsets:
            layout.XOffset = c.X;
            layout.YOffset = c.Y;
            break;
        case TCabCommand::Kind::Layout: {
            layout.BorderLeft = c.X;
            layout.BorderTop = c.Y;
            layout.BorderRight = layout.BorderBottom = 0;
            // The gap between two labels: pitch 7000 less height 6800 is 200. Subtracting in 64
            // bits avoids an overflow before the clamp.
            layout.RowDistance = ClampToInt32(std::int64_t(c.Pitch) - c.Height);
            TBMObject &plate = job.Plate();
            plate.Width = c.Width;
            plate.Height = c.Height;
            plate.XR = ClampToInt32(std::int64_t(plate.XL) + plate.Width);
            plate.YR = ClampToInt32(std::int64_t(plate.YL) + plate.Height);
            layout.MaterialWidth = ClampToInt32(std::int64_t(c.Width) + c.X);
            layout.MaterialLength = ClampToInt32(std::int64_t(c.Height) + c.Y);
            break;
        }
        case TCabCommand::Kind::Text: AddText(job, c, defaults); break;
        case TCabCommand::Kind::Barcode: AddBarcode(job, c, defaults); break;
        }
    }
}

bool TImportCAB::ProcessLines(TBMJob &job, const QStringList &lines, const TBMObject &defaults,
                              const TLanguagePropertyDialog &language, QString *message)
{
    TCabLineError error;
    // The whole script is parsed before the job is touched, so a bad line leaves the job
    // unchanged.
    const std::optional<std::vector<TCabCommand>> commands = ReadLines(lines, &error);
    if (!commands) {
        if (message)
            *message = ErrorMessage(error, language);
        return false;
    }
    ApplyCommands(job, *commands, defaults);
    return true;
}

std::optional<QByteArray> TImportCAB::Convert(const QStringList &lines, TCabLineError *error)
{
    QStringList records;
    int field = 1;
    for (int i = 0; i < lines.size(); ++i) {
        try {
            ConvertLine(lines[i], field, records);
        } catch (const BadNumber &) {
            if (error)
                *error = {i + 1, lines[i]};
            return std::nullopt;
        }
    }
    // Two closing records follow in any case; for an empty script they are the whole output.
    records << QStringLiteral("FBBA--r00001---") << QStringLiteral("FBC---r1-------");
    QByteArray out;
    for (const QString &r : records)
        out += ValentinCommandRecord(ToAnsi(r));
    return out;
}

QString TImportCAB::ErrorMessage(const TCabLineError &error, const TLanguagePropertyDialog &language)
{
    // The line's text goes in last, so a "%1" in it is not filled with something else.
    return language.GetText(38466).arg(error.Line).arg(error.Text);
}

QStringList SplitCabLines(const QByteArray &data)
{
    QStringList lines;
    QByteArray current;
    for (char b : data) {
        // CR ends a line and LF is skipped, so CR LF counts once. Empty lines are kept, which
        // keeps the reported line numbers right.
        if (b == '\n')
            continue;
        if (b == '\r') {
            lines << FromAnsi(current);
            current.clear();
            continue;
        }
        current += b;
    }
    if (!current.isEmpty())
        lines << FromAnsi(current);
    return lines;
}

} // namespace lx
