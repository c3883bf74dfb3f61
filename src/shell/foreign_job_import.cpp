/*
 * Imports plate size and texts from the line-based text format of another program into a job.
 * ImportForeignJob loads the bytes, and ImportForeignJobData finds the two marker lines, reads the
 * header and then one text after another, handing each to AddText once it is complete. The order
 * of the reads is the format itself: a skipped or added line shifts everything after it. EndOfFile
 * and NotANumber are thrown from the small readers to stop the import at any depth, and texts
 * added before that remain in the job.
 */
#include "shell/foreign_job_import.h"


#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "i18n/user_file_message.h"
#include "render/text_group_layout.h"
#include "model/bm_job.h"
#include "platform/code_page.h"
#include "platform/user_file_read.h"

namespace lx {

namespace {

constexpr double kRadiansToTenths = 572.9577951308232; // 180 / pi * 10

// The header's frame bits and the characters' bits (ObjectFlags).
constexpr std::uint32_t kHeaderFlags = 0x1128u | 0x2u;
constexpr std::uint32_t kCharacterFlags = 0x2au;

const char kUtilityFont[] = "VUtility.qv2";

// Lines ended by CR; the one byte after a CR (normally LF) goes with it.
class ForeignLines {
public:
    // Keeps a reference, so the bytes must outlive this object.
    explicit ForeignLines(const QByteArray &data) : m_data(data) {}

    // "A\rxB" gives "A", moves from the CR at 1 to position 3, dropping the x, and then gives "B".
    // A last line without CR still counts. At the end the result is false and line is left as it
    // was.
    bool Next(QByteArray &line)
    {
        if (m_pos >= m_data.size())
            return false;
        const qsizetype cr = m_data.indexOf('\r', m_pos);
        if (cr < 0) {
            line = m_data.mid(m_pos);
            m_pos = m_data.size();
            return true;
        }
        line = m_data.mid(m_pos, cr - m_pos);
        // A CR as the very last byte has nothing after it, so the position is held at the end of
        // the data.
        m_pos = std::min(cr + 2, m_data.size());
        return true;
    }

    bool Skip(int count)
    {
        QByteArray line;
        for (int i = 0; i < count; ++i)
            if (!Next(line))
                return false;
        return true;
    }

    // Past the first line that contains marker.
    bool SkipPast(const char *marker)
    {
        // The matching line is used up too, so the next read starts on the line below it.
        QByteArray line;
        while (Next(line))
            if (line.contains(marker))
                return true;
        return false;
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

// The end of the file, or a field that is not a number.
struct EndOfFile {};
// Carries the offending text up to the error message.
struct NotANumber {
    QByteArray field;
};

// Numbers are taken from the front of a line, each ended by one blank.
class NumberLine {
public:
    explicit NumberLine(QByteArray line) : m_rest(std::move(line)) {}

    // From "12.5 7" the first call takes 12.5 and the second 7; a third finds an empty field and
    // throws. Two blanks in a row also produce an empty field, so they count as an error.
    double Take()
    {
        const qsizetype blank = m_rest.indexOf(' ');
        const QByteArray field = blank < 0 ? m_rest : m_rest.left(blank);
        m_rest = blank < 0 ? QByteArray() : m_rest.mid(blank + 1);
        bool ok = false;
        const double value = field.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw NotANumber{field};
        return value;
    }

private:
    QByteArray m_rest;
};

std::int32_t RoundToInt(double value, const QByteArray &field)
{
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined in C++. This also catches values that became too large through the caller's
    // scaling.
    const double r = std::nearbyint(value);
    if (r < double(std::numeric_limits<std::int32_t>::min()) || r > double(std::numeric_limits<std::int32_t>::max()))
        throw NotANumber{field};
    return std::int32_t(r);
}

// Turns a missing line into an exception, so that the import can read field after field without
// testing each one.
class Reader {
public:
    explicit Reader(ForeignLines &lines) : m_lines(lines) {}

    QByteArray Line()
    {
        QByteArray line;
        if (!m_lines.Next(line))
            throw EndOfFile{};
        return line;
    }
    NumberLine Numbers() { return NumberLine(Line()); }
    void Skip(int count)
    {
        if (!m_lines.Skip(count))
            throw EndOfFile{};
    }

private:
    ForeignLines &m_lines;
};

// Lengths are kept in hundredths of a millimetre: 12.34 becomes 1234. An error names the value as
// it was before scaling.
std::int32_t Length(double mm) { return RoundToInt(mm * 100.0, QByteArray::number(mm)); }
// Angles are kept in tenths of a degree: pi / 2 becomes 900.
std::int32_t Angle(double radians) { return RoundToInt(radians * kRadiansToTenths, QByteArray::number(radians)); }

struct Collected {
    char16_t ch;
    QString font;
};

// The umlauts of the foreign code page as the program's.
unsigned char ConvertUmlaut(unsigned char b)
{
    // Works on the raw byte, before it is decoded with the ANSI code page; 0x81 becomes 0xFC, for
    // example. Bytes not listed pass unchanged.
    switch (b) {
    case 0x84: return 0xE4;
    case 0x8E: return 0xC4;
    case 0x94: return 0xF6;
    case 0x99: return 0xD6;
    case 0x81: return 0xFC;
    case 0x9A: return 0xDC;
    default: return b;
    }
}

// One text under construction.
class ForeignText {
public:
    void CollectLine(QByteArray text, const QString &font)
    {
        // An empty line counts as one blank, so AddText finds a first character even for an empty
        // text.
        if (text.isEmpty())
            text = " ";
        for (char c : text) {
            // Characters beyond the limit are dropped without an error; the import still reads the
            // remaining lines to stay in step with the file.
            if (int(m_chars.size()) >= ForeignTextMaxCharacters)
                return;
            char16_t ch = CodePageChar(AnsiCodePage(), ConvertUmlaut(static_cast<unsigned char>(c)));
            if (font == QLatin1String(kUtilityFont))
                ch = UtilitySymbol(ch);
            m_chars.push_back({ch, font});
        }
    }

    // Must be set before the first CollectLine, since UtilitySymbol both reads and clears it.
    std::int32_t Rotation = 0;
    const std::vector<Collected> &Chars() const { return m_chars; }

private:
    // The arrows and symbols of the foreign utility font sit on other
    // letters of ours.
    char16_t UtilitySymbol(char16_t ch)
    {
        switch (ch) {
        case u'B': return u'~';
        case u'C': return u'r';
        case u'H': return u'b';
        case u'I': return u'c';
        case u'K': return u'W';
        case u'N':
            // In a rotated text the first N becomes v and takes over the turn, so the rotation is
            // cleared for the whole text. Further Ns in that text then find 0 and become character
            // 127.
            if (Rotation != 0) {
                Rotation = 0;
                return u'v';
            }
            return char16_t(127);
        case u'P': return u'}';
        case u'Q': return u's';
        case u'U': return u'H';
        case u'p': return u')';
        case u'r': return u'(';
        default: return ch;
        }
    }

    std::vector<Collected> m_chars;
};

// Adds one text as a group: a header object holding the whole string, followed by one object per
// character. For "AB" the header has GroupIndex 0, A has 1 and B has 2. The characters of all
// lines are joined without a separator.
void AddText(TBMJob &job, TBMObject &header, const ForeignText &text)
{
    const std::vector<Collected> &chars = text.Chars();
    QString all;
    for (const Collected &c : chars)
        all += QChar(c.ch);
    header.ClearLines();
    header.ClearQuantities();
    header.AddLine(all);
    header.Kind = ObjectKind::DataHeader;
    header.Group = job.NextFreeGroup();
    header.GroupIndex = 0;
    header.Marked = 0;
    header.FontName = chars.front().font;
    header.FontType = FontKind::Engraving;
    header.TrueType = 0;
    header.Rotation = text.Rotation;
    header.TextFlags.Bits |= kHeaderFlags; // element 1: the text-object mark
    const std::int32_t group = header.Group;

    auto owned = std::make_unique<TBMObject>(header);
    // Taken before the move below, which leaves owned empty.
    TBMObject &h = *owned;
    job.AddObject(std::move(owned));
    // Edges that are all zero mean there are no bounds yet, so they are derived from the anchor;
    // existing bounds are used to update the anchor instead.
    if (h.XL == 0 && h.YL == 0 && h.XR == 0 && h.YR == 0)
        h.BoundsFromAnchor();
    else
        h.UpdateAnchorPoint();

    std::int32_t index = 0;
    for (const Collected &c : chars) {
        auto ch = std::make_unique<TBMObject>();
        // Copies everything from the header first; the assignments after it replace what differs
        // for a single character.
        TBMJob::CopyObject(h, *ch);
        ch->ClearLines();
        ch->ClearQuantities();
        ch->Kind = ObjectKind::Character;
        ch->Marked = 1;
        ch->Group = group;
        ch->GroupIndex = ++index;
        ch->FontName = c.font;
        ch->Size = h.Size;
        ch->AnchorPos = 7;
        ch->Slant = 0;
        ch->Rotation = 0;
        ch->IdealWidth = h.IdealWidth;
        ch->TextFlags.Bits |= kCharacterFlags;
        ch->AddLine(QString(QChar(c.ch)));
        TBMObject &added = *ch;
        job.AddObject(std::move(ch));
        added.ClearPoints();
    }
    for (int pass = 0; pass < 2; ++pass) {
        // Set again before each pass, so that the second layout starts with the same header bits
        // as the first.
        h.TextFlags.Bits |= 0x1128u;
        RecalcGroupGeometry(job, group);
    }
}

} // namespace

QString ForeignFontFile(const QByteArray &name)
{
    // The search is case-sensitive and the order counts: a name with both UTILITY and GOTHIC gets
    // the utility font. Unknown and empty names end at the last return.
    if (name.contains("UTILITY") || name.contains("PFEILE"))
        return QLatin1String(kUtilityFont);
    if (name.contains("GOTHIC"))
        return QStringLiteral("Helvet1.qv2");
    return QStringLiteral("Norm West 1L (1451-3).QV2");
}

TForeignImportResult ImportForeignJobData(TBMJob &job, const QByteArray &data, const TBMObject &defaultObject)
{
    TForeignImportResult result;
    ForeignLines lines(data);
    // The second marker has to be on a later line than the first, because the first search uses up
    // its line. If either is missing, the job stays unchanged.
    if (!lines.SkipPast("1.") || !lines.SkipPast("1.00"))
        return result;
    result.MarkersFound = true;
    Reader in(lines);
    try {
        // Header.
        in.Skip(2);
        NumberLine h3 = in.Numbers();
        const std::int32_t plateWidth = Length(h3.Take());
        const std::int32_t plateHeight = Length(h3.Take());
        NumberLine h4 = in.Numbers();
        const std::int32_t offsetX = Length(h4.Take());
        const std::int32_t offsetY = Length(h4.Take());
        in.Skip(5);
        // The file turns the other way round: pi / 2 becomes 3600 - 900 = 2700. An angle of 0
        // gives 3600, which is folded back to 0.
        std::int32_t plateRotation = 3600 - Angle(in.Numbers().Take());
        if (plateRotation == 3600)
            plateRotation = 0;
        const std::int32_t count = RoundToInt(in.Numbers().Take(), "count");

        // The plate is changed only now that the whole header has been read, so a broken header
        // leaves it as it was.
        TBMObject &plate = job.Plate();
        plate.Width = plateWidth;
        plate.Height = plateHeight;
        // A plate turned by 900 is stored as an upright one with its sides exchanged. The rotation
        // is then used up and must not be added to the texts again.
        if (plateRotation == 900) {
            std::swap(plate.Width, plate.Height);
            plateRotation = 0;
        }
        plate.XR = plate.XL + plate.Width;
        plate.YR = plate.YL + plate.Height;

        for (std::int32_t t = 0; t < count; ++t) {
            NumberLine t1 = in.Numbers();
            // These two values are not used, but they still have to be numbers or the import
            // stops.
            t1.Take();
            t1.Take();
            NumberLine t2 = in.Numbers();
            const double anchorX = t2.Take();
            const double anchorY = t2.Take();
            const std::int32_t height = Length(in.Numbers().Take());
            in.Skip(1);
            NumberLine t5 = in.Numbers();
            const std::int32_t slant = RoundToInt(t5.Take() * 10.0, "slant");
            // The plate's remaining turn is added to the text's own: with 2700 for the plate and a
            // file angle of 2700 the sum is 3600, which becomes 0.
            std::int32_t rotation = 3600 - Angle(t5.Take()) + plateRotation;
            if (rotation == 3600)
                rotation = 0;
            NumberLine t6 = in.Numbers();
            const std::int32_t width = Length(t6.Take());
            const double factor = t6.Take();
            in.Skip(1);
            const QString firstFont = ForeignFontFile(in.Line());
            in.Skip(1);
            NumberLine t10 = in.Numbers();
            t10.Take();
            // The number of lines after the first one; each brings its own size and font.
            const std::int32_t further = RoundToInt(t10.Take(), "count");

            TBMObject header;
            TBMJob::CopyObject(defaultObject, header);
            // Positions in the file are relative to the header's offset: 10 mm with an offset of 5
            // mm gives 1000 + 500 = 1500.
            header.AnchorX = Length(anchorX) + offsetX;
            header.AnchorY = Length(anchorY) + offsetY;
            header.AnchorPos = 5;
            header.Size = height;
            header.Height = height;
            header.Slant = slant;
            header.Width = width;
            // The width factor; the text's layout sets its scale.
            header.IdealWidth = factor;

            ForeignText text;
            text.Rotation = rotation;
            text.CollectLine(in.Line(), firstFont);
            for (std::int32_t l = 0; l < further; ++l) {
                // Each further line replaces the size, so the header ends up with the last one,
                // while Height keeps the first.
                header.Size = Length(in.Numbers().Take());
                const QString font = ForeignFontFile(in.Line());
                in.Skip(1);
                text.CollectLine(in.Line(), font);
            }
            // Reached only when all lines of the text were read, so a text cut off by the end of
            // the file is not added in part.
            AddText(job, header, text);
            ++result.TextsImported;
        }
    } catch (const EndOfFile &) {
        // The texts read completely stay.
    } catch (const NotANumber &e) {
        result.ConversionError = QStringLiteral("\"%1\" is not a valid number.").arg(FromAnsi(e.field));
    }
    return result;
}

TForeignImportResult ImportForeignJob(TBMJob &job, const QString &path, const TBMObject &defaultObject)
{
    // A file that cannot be read or exceeds the limit ends here with the refusal text, before the
    // job is touched.
    const TUserFileRead read = ReadUserFile(path, MaxForeignJobBytes);
    if (!read) {
        TForeignImportResult refused;
        refused.Refusal = UserFileRefusalText(path, read, MaxForeignJobBytes);
        return refused;
    }
    return ImportForeignJobData(job, read.Bytes, defaultObject);
}

} // namespace lx
