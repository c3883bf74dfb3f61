/*
 * Converts the records of a placeable metafile into model objects and also checks and decodes the
 * device-independent bitmaps such records carry. ReadMetafileVectors runs a MetafileReader, which
 * checks the header and the budget, then walks the records in file order and executes each one.
 * Window origin, current point and font persist between records, so order matters. Coordinates
 * pass through the units per inch, the scale and the position of the settings. Bad input leaves as
 * ImportFileError, while a cancel becomes an empty result.
 */
#include "import/metafile_vectors.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "import/import_budget.h"
#include "import/import_error.h"
#include "import/imported_drawing.h"
#include "model/bm_job.h"
#include "platform/code_page.h"
#include "platform/int32_math.h"
#include "settings/progress_reporter.h"

namespace lx {

namespace {

constexpr std::uint16_t kKeyLow = 0xCDD7;
constexpr std::uint16_t kKeyHigh = 0x9AC6;
// 22 bytes of placeable header and 18 of standard header.
constexpr qsizetype kHeaderBytes = 40;           // placeable header and standard header
constexpr std::int64_t kMaxPicturePixels = 64 << 20; // 64 megapixels

// Low byte first: D7 CD reads as 0xCDD7. Nothing is checked here, so the caller must know that at
// + 1 lies inside the data.
std::uint16_t Word(const QByteArray &d, qsizetype at)
{
    return std::uint16_t(std::uint8_t(d[at]) | (std::uint8_t(d[at + 1]) << 8));
}

std::uint32_t DWord(const QByteArray &d, qsizetype at)
{
    return std::uint32_t(Word(d, at)) | (std::uint32_t(Word(d, at + 2)) << 16);
}

bool HasKey(const QByteArray &d)
{
    return d.size() >= 4 && Word(d, 0) == kKeyLow && Word(d, 2) == kKeyHigh;
}

[[noreturn]] void Fail(ImportFileError::Reason reason, std::int64_t offset)
{
    throw ImportFileError(reason, offset);
}

// Thrown out of the record loop in Run and caught in ReadMetafileVectors; it is no
// ImportFileError, so a cancel is not taken for a bad file.
struct Cancelled {};

// Holds references to the data, defaults and settings, which must outlive it. Run moves the
// finished objects out and leaves the drawing state changed, so a reader serves for one run.
class MetafileReader {
public:
    MetafileReader(const QByteArray &data, const TBMObject &defaults, const TMetafileVectorSettings &s)
        : m_data(data), m_defaults(defaults), m_s(s), m_group(s.FirstGroup)
    {
    }

    TMetafileVectors Run()
    {
        TMetafileVectors result;
        if (!HasKey(m_data))
            return result;
        result.Placeable = true;
        if (m_data.size() < kHeaderBytes)
            Fail(ImportFileError::Reason::Truncated, m_data.size());
        m_inch = Word(m_data, 14);
        // MapX and MapY divide by this value, so zero must be refused before a record is executed.
        if (m_inch == 0)
            Fail(ImportFileError::Reason::Damaged, 14);
        CheckMetafileBudget(m_data);
        qsizetype pos = kHeaderBytes;
        std::int64_t records = 0;
        while (pos < m_data.size()) {
            if (m_s.Progress && ++records % 4096 == 0) {
                m_s.Progress->SetPosition(int(pos * 100 / m_data.size()));
                if (m_s.Progress->PollCancel())
                    throw Cancelled();
            }
            // Six bytes are the least a record has: a double word of length, counted in words, and
            // the function word.
            if (pos + 6 > m_data.size())
                Fail(ImportFileError::Reason::Truncated, pos);
            const std::uint32_t words = DWord(m_data, pos);
            const std::uint16_t function = Word(m_data, pos + 4);
            // A function of zero ends the drawing and keeps the objects made so far. Data that
            // stops exactly after a record ends the loop just as well.
            if (function == 0)
                break;
            // The length includes the record's own three header words. A length of zero would also
            // leave pos where it is and the loop would not end.
            if (words < 3)
                Fail(ImportFileError::Reason::Damaged, pos);
            // Records of any length are read, as long as they end inside the file.
            if (std::int64_t(words) * 2 > std::int64_t(m_data.size()) - pos)
                Fail(ImportFileError::Reason::Truncated, pos);
            // These three describe the current record to P and S and must be set before Execute. A
            // record of 7 words has 4 parameters.
            m_record = pos;
            m_params = pos + 6;
            m_count = qsizetype(words) - 3;
            Execute(function);
            pos += qsizetype(words) * 2;
        }
        result.Objects = std::move(m_objects);
        result.TextGroups = std::move(m_textGroups);
        return result;
    }

private:
    // Every parameter read through here is held to the current record, so a record too short for
    // its function throws with its own offset instead of reading into the next one.
    std::uint16_t P(qsizetype i) const
    {
        if (i < 0 || i >= m_count)
            Fail(ImportFileError::Reason::Truncated, m_record);
        return Word(m_data, m_params + 2 * i);
    }
    std::int16_t S(qsizetype i) const { return std::int16_t(P(i)); }

    // Gives model units, 2540 to the inch, from a coordinate already relative to the window
    // origin. With 1440 units per inch and scale 1, x = 720 gives 1270 before PositionX is added.
    // The sum is made in 64 bits and clamped, so a far position cannot wrap round.
    std::int32_t MapX(double x) const
    {
        return ClampToInt32(std::int64_t(RoundToInt32(m_s.ScaleX * x * 2540 / m_inch)) + m_s.PositionX);
    }
    std::int32_t MapY(double y) const
    {
        return ClampToInt32(std::int64_t(RoundToInt32(m_s.ScaleY * y * 2540 / m_inch)) + m_s.PositionY);
    }
    // Takes raw record coordinates and subtracts the window origin itself; values that are already
    // relative must go to MapX and MapY directly.
    TPoint Map(int x, int y) const { return {MapX(x - m_ox), MapY(y - m_oy)}; }

    std::unique_ptr<TBMObject> NewObject(std::uint8_t kind) const
    {
        Room(1);
        return NewImportObject(m_defaults, kind);
    }

    // Before an object is made: a file of more objects than one import may
    // take is refused (the records' count bounds this already, but a text
    // makes one object per character).
    void Room(std::int64_t objects) const
    {
        if (std::int64_t(m_objects.size()) + objects > kImportMaxObjects)
            Fail(ImportFileError::Reason::OverBudget, m_record);
    }

    // Takes ownership and appends. A line drawn leftwards or a negative scale leaves XL greater
    // than XR, so the U fields receive the ordered box; the edges must therefore be final before
    // this call.
    void Add(std::unique_ptr<TBMObject> o)
    {
        o->UXL = std::min(o->XL, o->XR);
        o->UXR = std::max(o->XL, o->XR);
        o->UYL = std::min(o->YL, o->YR);
        o->UYR = std::max(o->YL, o->YR);
        o->UpdateAnchorPoint();
        m_objects.push_back(std::move(o));
    }

    // Functions without a case are skipped, and Run still steps over them by their length.
    void Execute(std::uint16_t function)
    {
        switch (function) {
        case 0x001E: // SaveDC
            m_saved.push_back({m_ox, m_oy});
            break;
        case 0x0127: // RestoreDC: an empty stack keeps the origin
            if (!m_saved.empty()) {
                m_ox = m_saved.back().X;
                m_oy = m_saved.back().Y;
                m_saved.pop_back();
            }
            break;
        case 0x020B: // SetWindowOrg (y, x)
            m_oy = S(0);
            m_ox = S(1);
            break;
        case 0x0214: // MoveTo (y, x)
            // The current point is stored relative to the origin in force now, so a later change
            // of origin does not move it, and LineTo must not subtract the origin again.
            m_cy = S(0) - m_oy;
            m_cx = S(1) - m_ox;
            break;
        case 0x0213: { // LineTo (y, x)
            const int ey = S(0) - m_oy;
            const int ex = S(1) - m_ox;
            auto o = NewObject(ObjectKind::Polyline);
            o->XL = MapX(m_cx);
            o->YL = MapY(m_cy);
            o->XR = MapX(ex);
            o->YR = MapY(ey);
            o->Width = std::abs(o->XR - o->XL);
            o->Height = std::abs(o->YR - o->YL);
            o->AddPoint({o->XL, o->YL}, 1);
            o->AddPoint({o->XR, o->YR}, 1);
            // The end becomes the next start, so successive LineTo records join, though each makes
            // a polyline of its own.
            m_cx = ex;
            m_cy = ey;
            Add(std::move(o));
            break;
        }
        case 0x0325: // Polyline
        case 0x0324: // Polygon
            Poly(function == 0x0324);
            break;
        case 0x0418: // Ellipse (bottom, right, top, left)
        case 0x041B: // Rectangle
            Box(function == 0x0418 ? ObjectKind::Circle : ObjectKind::Rectangle);
            break;
        case 0x041F: { // SetPixel (colour, colour, y, x)
            const TPoint p = Map(S(3), S(2));
            auto o = NewObject(ObjectKind::Polyline);
            o->XL = p.X;
            o->YL = p.Y;
            // The box is one metafile unit in size: at 1440 per inch and scale 1 that is 1.76,
            // rounded to 2. Both points of the polyline coincide.
            o->Width = RoundToInt32(m_s.ScaleX * 2540 / m_inch);
            o->Height = RoundToInt32(m_s.ScaleY * 2540 / m_inch);
            o->XR = ClampToInt32(std::int64_t(p.X) + o->Width);
            o->YR = ClampToInt32(std::int64_t(p.Y) + o->Height);
            o->AddPoint(p, 1);
            o->AddPoint(p, 1);
            Add(std::move(o));
            break;
        }
        case 0x02FB: // CreateFontIndirect
            Font();
            break;
        case 0x0521: // TextOut (count, string, y, x)
            TextOut();
            break;
        case 0x0F43: // StretchDIBits
            StretchDib();
            break;
        default:
            break;
        }
    }

    // The parameters are the vertex count and then x, y pairs. For three vertices the last one is
    // parameter 6, which is what the check P(2 * n) reads before any memory is reserved. A count
    // of zero draws nothing.
    void Poly(bool polygon)
    {
        const int n = P(0);
        P(2 * n); // the record holds every vertex
        if (n == 0)
            return;
        auto o = NewObject(ObjectKind::Polyline);
        std::vector<TPoint> points;
        points.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            points.push_back(Map(S(1 + 2 * i), S(2 + 2 * i)));
        // The extent starts from the first vertex, which exists because a zero count has returned.
        o->XL = o->XR = points[0].X;
        o->YL = o->YR = points[0].Y;
        for (const TPoint &p : points) {
            o->XL = std::min(o->XL, p.X);
            o->XR = std::max(o->XR, p.X);
            o->YL = std::min(o->YL, p.Y);
            o->YR = std::max(o->YR, p.Y);
        }
        o->Width = o->XR - o->XL;
        o->Height = o->YR - o->YL;
        // The undrawn point in front of a polygon lies on its first vertex.
        if (polygon)
            o->AddPoint(points[0], 0);
        // A triangle from a polygon record holds four points: the undrawn one and its three
        // vertices.
        for (const TPoint &p : points)
            o->AddPoint(p, 1);
        Add(std::move(o));
    }

    // The parameters run bottom, right, top, left. The edges keep their order from the record,
    // even when mirrored; only Width and Height are made positive.
    void Box(std::uint8_t kind)
    {
        auto o = NewObject(kind);
        o->YR = MapY(S(0) - m_oy);
        o->XR = MapX(S(1) - m_ox);
        o->YL = MapY(S(2) - m_oy);
        o->XL = MapX(S(3) - m_ox);
        o->Width = std::abs(o->XR - o->XL);
        o->Height = std::abs(o->YR - o->YL);
        Add(std::move(o));
    }

    // Replaces the current font, which later text records use until the next font record.
    void Font()
    {
        m_fontHeight = S(0);
        m_fontWeight = S(4);
        m_italic = (P(5) & 0xFF) != 0;
        m_underline = (P(5) >> 8) != 0;
        QByteArray face;
        // The face name is packed two characters to a word, low byte first, and ends at a zero
        // byte, at 31 bytes or with the record. "Arial" takes three words, the last with a zero
        // high byte.
        for (qsizetype i = 9; i < m_count && face.size() < 31; ++i) {
            const std::uint16_t w = P(i);
            const char lo = char(w & 0xFF);
            const char hi = char(w >> 8);
            if (lo == 0)
                break;
            face.append(lo);
            if (hi == 0 || face.size() >= 31)
                break;
            face.append(hi);
        }
        m_face = FromAnsi(face);
    }

    void TextOut()
    {
        const int count = P(0);
        // The string is padded to whole words: 5 characters take 3 words, so y is parameter 4 and
        // x parameter 5. Reading these two also proves that the string before them lies inside the
        // record.
        const int words = (count + 1) / 2;
        const int y = S(1 + words);
        const int x = S(2 + words);
        const QByteArray text = m_data.mid(m_params + 2, count);
        MakeText(text, Map(x, y));
    }

    // Makes one group of a header with the whole text and one object per byte: "AB" gives a header
    // with index 0 and characters with indexes 1 and 2. A font height of 240 at 1440 units per
    // inch gives the header size 330.
    void MakeText(const QByteArray &text, TPoint at)
    {
        // A positive height is a cell height; its magnitude serves as well.
        const std::int32_t k = RoundToInt32(std::fabs(double(m_fontHeight)) * 2540 / m_inch * 0.78);
        // Asks for the whole group at once, because the characters below are made without
        // NewObject and its check.
        Room(1 + text.size());
        const std::int32_t group = m_group++;
        auto h = NewObject(ObjectKind::DataHeader);
        h->Group = group;
        h->GroupIndex = 0;
        h->FontName = m_face;
        h->Size = k;
        // Bit 1 is bold (weight 500 or more), 2 italic, 4 underline: weight 700 with italic gives
        // 3.
        h->FontStyle = std::uint8_t((m_italic ? 2 : 0) | (m_underline ? 4 : 0) | (m_fontWeight >= 500 ? 1 : 0));
        h->FontType = 1;
        h->TextFlags.Include(1);
        h->TextFlags.Include(4);
        h->TextFlags.Include(5);
        h->XL = h->XR = at.X;
        h->YL = h->YR = at.Y;
        h->AnchorPos = 7;
        h->Width = 0;
        h->Height = k;
        h->GroupOption = 1;
        h->AddLine(FromAnsi(text));
        // Refers to the object, not to the pointer h, and is used only before h is moved away.
        const TBMObject &header = *h;
        std::vector<std::unique_ptr<TBMObject>> chars;
        for (qsizetype i = 0; i < text.size(); ++i) {
            auto c = std::make_unique<TBMObject>();
            TBMJob::CopyObject(header, *c);
            // Keeps the header's whole text out of the character, which gets its own single line
            // below.
            c->ClearLines();
            c->Kind = ObjectKind::Character;
            c->Marked = 1;
            c->Group = group;
            c->GroupIndex = std::int32_t(i + 1);
            c->FontName = m_face;
            c->Size = m_defaults.Size;
            c->FontType = 1;
            c->TextOption = 0;
            c->AnchorPos = 7;
            c->Slant = 0;
            c->Rotation = 0;
            c->GroupOption = 1;
            c->AddLine(FromAnsi(text.mid(i, 1)));
            c->FreePoints();
            chars.push_back(std::move(c));
        }
        // The header goes in first and its characters follow directly in text order. They bypass
        // Add, so their U fields and anchor are not worked out here.
        Add(std::move(h));
        for (auto &c : chars)
            m_objects.push_back(std::move(c));
        m_textGroups.push_back(group);
    }

    void StretchDib()
    {
        // rop (2), usage, source height, width, y, x, destination height, width, y, x, bitmap
        const int dh = S(7);
        const int dw = S(8);
        const int dy = S(9);
        const int dx = S(10);
        constexpr qsizetype dibWord = 11;
        // Parameter 30 is the last word of that header; the fixed offsets 24 and 28 read from dib
        // below depend on this check.
        P(dibWord + 19); // the whole 40-byte information header
        // The bitmap takes the rest of the record: all parameter words after the first 11, two
        // bytes each.
        const QByteArray dib = m_data.mid(m_params + 2 * dibWord, (m_count - dibWord) * 2);
        const QImage image = DecodeDib(dib, m_record);
        if (image.isNull())
            Fail(ImportFileError::Reason::BadPicture, m_record);
        auto o = NewObject(ObjectKind::Picture);
        // The window origin does not apply to pictures.
        o->Height = RoundToInt32(m_s.ScaleY * dh * 2540 / m_inch);
        o->Width = RoundToInt32(m_s.ScaleX * dw * 2540 / m_inch);
        o->YL = ClampToInt32(std::int64_t(m_s.PositionY) + RoundToInt32(m_s.ScaleY * dy * 2540 / m_inch));
        o->XL = ClampToInt32(std::int64_t(RoundToInt32(m_s.ScaleX * dx * 2540 / m_inch)) + m_s.PositionX);
        // The edges come from the destination size and must be set before Width and Height are
        // replaced by the physical size below.
        o->YR = ClampToInt32(std::int64_t(o->YL) + o->Height);
        o->XR = ClampToInt32(std::int64_t(o->XL) + o->Width);
        // The physical size from the resolution; none given: the destination's.
        const std::int32_t ppmX = std::int32_t(DWord(dib, 24));
        const std::int32_t ppmY = std::int32_t(DWord(dib, 28));
        // Pixels divided by pixels per millimetre, in hundredths of a millimetre: 600 pixels at
        // 11811 per metre are 50.8 mm, so 5080. A zero or negative resolution keeps the
        // destination's width.
        if (ppmX > 0)
            o->Width = RoundToInt32(image.width() / (ppmX / 1000.0) * 100);
        if (ppmY > 0)
            o->Height = RoundToInt32(image.height() / (ppmY / 1000.0) * 100);
        o->Bitmap = image;
        Add(std::move(o));
    }

    const QByteArray &m_data;
    const TBMObject &m_defaults;
    const TMetafileVectorSettings &m_s;
    // The number the next text group gets, counted up from FirstGroup.
    std::int32_t m_group;
    std::uint16_t m_inch = 1440;
    // Byte offsets of the current record and of its first parameter, and its number of parameter
    // words.
    qsizetype m_record = 0, m_params = 0, m_count = 0;
    int m_ox = 0, m_oy = 0;
    int m_cx = 0, m_cy = 0; // before any MoveTo: (0, 0)
    // Window origins put aside by SaveDC, the latest at the back.
    std::vector<TPoint> m_saved;
    int m_fontHeight = 0, m_fontWeight = 400;
    bool m_italic = false, m_underline = false;
    QString m_face = QStringLiteral("Arial");
    std::vector<std::unique_ptr<TBMObject>> m_objects;
    std::vector<std::int32_t> m_textGroups;
};

} // namespace

// Needs only the 22 bytes of the placeable header. A box 2880 units wide at 1440 per inch gives
// 5080. A reversed box gives a negative size, so callers must check the sign; on false both
// outputs are left as they were.
bool PlaceableMetafileSize(const QByteArray &metafile, std::int32_t &width, std::int32_t &height)
{
    if (!HasKey(metafile) || metafile.size() < 22)
        return false;
    const int left = std::int16_t(Word(metafile, 6));
    const int top = std::int16_t(Word(metafile, 8));
    const int right = std::int16_t(Word(metafile, 10));
    const int bottom = std::int16_t(Word(metafile, 12));
    const int inch = Word(metafile, 14);
    if (inch == 0)
        return false;
    width = RoundToInt32(double(right - left) / inch * 2540);
    height = RoundToInt32(double(bottom - top) / inch * 2540);
    return true;
}

// Walks the record lengths without executing anything, with or without a placeable header, so that
// an oversized file is refused before objects or pictures are made.
void CheckMetafileBudget(const QByteArray &d)
{
    qsizetype pos = HasKey(d) ? 22 : 0;
    if (d.size() < pos + 18)
        return;
    pos += 18;
    std::int64_t records = 0, points = 0;
    // A damaged record is left to the reader to name.
    while (pos + 6 <= d.size()) {
        const std::uint32_t words = DWord(d, pos);
        const std::uint16_t function = Word(d, pos + 4);
        if (function == 0 || words < 3 || std::int64_t(words) * 2 > std::int64_t(d.size()) - pos)
            return;
        // The stated count is capped by the pairs the record has room for: a record of 10 words
        // that claims 60000 points adds 3.
        if ((function == 0x0325 || function == 0x0324 || function == 0x0538) && words > 3)
            points += std::min<std::int64_t>(Word(d, pos + 6), (words - 3) / 2);
        if (++records > kMetafileMaxRecords || points > kImportMaxPoints)
            Fail(ImportFileError::Reason::OverBudget, pos);
        pos += qsizetype(words) * 2;
    }
}

// On a cancel the objects made so far are freed with the reader and the result holds none. An
// ImportFileError passes through to the caller.
TMetafileVectors ReadMetafileVectors(const QByteArray &metafile, const TBMObject &defaults,
                                     const TMetafileVectorSettings &settings)
{
    MetafileReader reader(metafile, defaults, settings);
    try {
        return reader.Run();
    } catch (const Cancelled &) {
        TMetafileVectors none;
        none.Placeable = true;
        none.Cancelled = true;
        return none;
    }
}

// Returns where the pixels start inside dib, or throws. For 8 bits, 100 by 50 pixels and no colour
// count, that is 40 + 256 * 4 = 1064; rows of 100 bytes then require 6064 bytes in all.
std::int64_t CheckDib(const QByteArray &dib, std::int64_t offsetForErrors)
{
    if (dib.size() < 40)
        Fail(ImportFileError::Reason::Truncated, offsetForErrors);
    const std::uint32_t headerSize = DWord(dib, 0);
    const std::int32_t width = std::int32_t(DWord(dib, 4));
    const std::int32_t height = std::int32_t(DWord(dib, 8));
    const int bits = Word(dib, 14);
    const std::uint32_t compression = DWord(dib, 16);
    const std::uint32_t used = DWord(dib, 32);
    // A negative height is allowed and means that the rows are stored from the top down.
    if (headerSize < 40 || headerSize > std::uint32_t(dib.size()) || width <= 0 || height == 0
        || height == std::numeric_limits<std::int32_t>::min()
        || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        Fail(ImportFileError::Reason::Damaged, offsetForErrors);
    // Widened to 64 bits first, so neither the absolute value nor the product with the width can
    // overflow.
    const std::int64_t rows = std::abs(std::int64_t(height));
    if (std::int64_t(width) * rows > kMaxPicturePixels)
        Fail(ImportFileError::Reason::TooLarge, offsetForErrors);
    // Up to 8 bits per pixel there is a colour table; a count of zero stands for the full one, 16
    // entries at 4 bits.
    std::int64_t colours = 0;
    if (bits <= 8)
        colours = used != 0 ? std::int64_t(used) : (std::int64_t(1) << bits);
    if (colours > 256)
        Fail(ImportFileError::Reason::Damaged, offsetForErrors);
    // Colour entries take four bytes each; compression 3 puts three 4-byte masks before the
    // pixels.
    const std::int64_t pixelsAt = std::int64_t(headerSize) + colours * 4 + (compression == 3 ? 12 : 0);
    // Rows are padded to four bytes: 10 pixels of 1 bit take 4.
    const std::int64_t rowBytes = ((std::int64_t(width) * bits + 31) / 32) * 4;
    // Uncompressed rows must all be there; compressed data is checked by the reader.
    if (pixelsAt > dib.size() || (compression == 0 && pixelsAt + rowBytes * rows > dib.size()))
        Fail(ImportFileError::Reason::Truncated, offsetForErrors);
    return pixelsAt;
}

// Puts the 14-byte file header that a bitmap in a record lacks in front of dib and lets Qt read
// the result as a BMP file. Returns a null image when Qt cannot decode it; otherwise the format is
// RGB32.
QImage DecodeDib(const QByteArray &dib, std::int64_t offsetForErrors)
{
    const std::int64_t pixelsAt = CheckDib(dib, offsetForErrors);
    const std::int32_t width = std::int32_t(DWord(dib, 4));
    const std::int32_t height = std::int32_t(DWord(dib, 8));
    const std::int64_t rows = std::abs(std::int64_t(height));
    const int bits = Word(dib, 14);
    const std::uint32_t compression = DWord(dib, 16);
    const std::int64_t rowBytes = ((std::int64_t(width) * bits + 31) / 32) * 4;
    QByteArray file;
    file.reserve(14 + dib.size());
    const auto put16 = [&file](std::uint32_t v) {
        file.append(char(v & 0xFF));
        file.append(char((v >> 8) & 0xFF));
    };
    file.append("BM");
    // The file size, two reserved words and the offset of the pixels follow, each 32-bit value as
    // its low and then its high word. Pixels at 1064 in dib are at 1078 here.
    put16((14 + dib.size()) & 0xFFFF);
    put16(std::uint32_t(14 + dib.size()) >> 16);
    put16(0);
    put16(0);
    put16(std::uint32_t(14 + pixelsAt) & 0xFFFF);
    put16(std::uint32_t(14 + pixelsAt) >> 16);
    file.append(dib);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (bits == 1 && compression == 0) {
        // A set bit is white, whatever the colour table says.
        image = image.convertToFormat(QImage::Format_Mono);
        QImage mono(image.size(), QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // Only the bytes that hold pixels are copied, without the row padding: 2 of 4 for a width
        // of 10.
        const qsizetype line = (width + 7) / 8;
        for (int y = 0; y < image.height(); ++y) {
            // With a positive height the rows are stored from the bottom up, so the top line of 50
            // comes from stored row 49.
            const std::int64_t row = height > 0 ? rows - 1 - y : y;
            std::memcpy(mono.scanLine(y), dib.constData() + pixelsAt + row * rowBytes, std::size_t(line));
        }
        return mono.convertToFormat(QImage::Format_RGB32);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace lx
