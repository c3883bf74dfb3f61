/*
 * Decodes one stored drawing object from a byte stream into a TBMObject, in file order, branching
 * on the version position where fields were added or changed shape. ReadObjectRecord checks the
 * version, runs ReadRecord and turns a stream error into a format error; ReadObjectRecordHead
 * shares only the leading fields with it. Runs of fixed fields are taken whole as FixedBytes and
 * must be used up exactly, while item counts pass Need before the items are read. The context
 * travels from record to record and gathers machine settings, the barcode flag and recent short
 * lines, so its result depends on the order of the records.
 */
#include "model/object_record.h"

#include <QImage>

#include <array>
#include <stdexcept>
#include <string>

#include "model/bm_object.h"
#include "model/job_file_versions.h"
#include "model/windows_color.h"
#include "platform/byte_stream.h"

namespace lx {

namespace {

using namespace JobVersion;

// A count of items of the given size that must fit into what is left.
void Need(const ByteReader &in, qint64 count, qint64 itemSize, const char *what)
{
    // A zero or negative count passes here, and the callers then read no items. The product is
    // formed in 64 bits: a 32767 by 32767 picture with four-byte pixels needs 4294705156 bytes,
    // which a signed 32-bit number cannot hold.
    if (count > 0 && count * itemSize > in.remaining())
        throw JobFileFormatError(std::string(what) + ": " + std::to_string(count) + " at byte " +
                                 std::to_string(in.pos()) + " need more bytes than the file holds");
}

// A stretch must be read to its end, no further: the record layout and its size agree.
void CheckDone(const FixedBytes &in)
{
    // A mismatch means that a length and its field list in this code disagree, not that the file
    // is bad. It is therefore a logic_error, which the StreamError handlers at the entry points do
    // not turn into a format error.
    if (!in.done())
        throw std::logic_error("record stretch read to a different length than taken");
}

// Five 4-byte numbers, seven single bytes and the 4-byte radius: 20 + 7 + 4. A field added to
// ReadMachineGroup must be counted here too, or CheckDone throws.
constexpr qsizetype MachineGroupSize = 31;

// Pixels come row by row from the top, either one byte each (0 is black, anything else white) or a
// four-byte colour. The picture is built aside and moved into place at the end, so a read that
// throws halfway leaves the former picture in the object.
void ReadPixels(ByteReader &in, int w, int h, bool oneByte, const char *what, QImage &into)
{
    // The sizes come from signed 16-bit fields, so they can be negative; such a picture counts as
    // absent and no pixel bytes are consumed for it.
    if (w <= 0 || h <= 0) {
        // Nearly every record has no picture: nothing to make or free.
        if (!into.isNull())
            into = QImage();
        return;
    }
    // The size is checked before the image is allocated, so a false width or height cannot ask for
    // memory that the file has no data for. A 10 by 4 picture needs 40 bytes in the one-byte form
    // and 160 in the other.
    Need(in, qint64(w) * h, oneByte ? 1 : 4, what);
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        throw JobFileFormatError(std::string(what) + ": no memory for the picture");
    for (int y = 0; y < h; ++y) {
        // Format_RGB32 keeps each pixel in one 32-bit word, which is what allows a scan line to be
        // addressed as QRgb.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (oneByte)
                line[x] = in.u8() == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            else
                line[x] = RgbFromColor(in.i32());
        }
    }
    into = std::move(image);
}

// The block has three shapes. Up to Build300 there are two pictures, the first with one-byte
// pixels from GD137 on; up to Build401 there is one; later versions put an extra byte between the
// size and the pixels. Bitmap2 is left as it was when the version has no second picture.
void ReadPictureBlock(ByteReader &in, TBMObject &o, int v)
{
    if (v <= Build300) {
        const int w = in.i16();
        const int h = in.i16();
        ReadPixels(in, w, h, v >= GD137, "picture", o.Bitmap);
        const int w2 = in.i16();
        const int h2 = in.i16();
        ReadPixels(in, w2, h2, false, "second picture", o.Bitmap2);
    } else if (v <= Build401) {
        const int w = in.i16();
        const int h = in.i16();
        ReadPixels(in, w, h, false, "picture", o.Bitmap);
    } else {
        const int w = in.i16();
        const int h = in.i16();
        in.u8(); // written 0, no meaning
        ReadPixels(in, w, h, false, "picture", o.Bitmap);
    }
}

// Read from a stretch taken at once (FixedBytes).
void ReadEngraveParams(FixedBytes &in, TEngraveParameters &p)
{
    // These fields take 55 bytes: six 4-byte numbers, one byte, one 2-byte number and seven more
    // 4-byte numbers. The caller adds that 55 to the stretch it takes, so both must change
    // together.
    p.TOOLWIDTH = in.i32();
    p.SPEED = in.i32();
    p.DOWNSPEED = in.i32();
    p.HEIGHT = in.i32();
    p.DEPTH = in.i32();
    p.DELAY = in.i32();
    p.MatrixFlag = in.u8();
    p.START = in.i16();
    p.BNUMGRAV = in.i32();
    p.BTHICKNESS = in.i32();
    p.BHEIGHT = in.i32();
    p.BGDEPTH = in.i32();
    p.BDOWNSPEED = in.i32();
    p.BDELAY = in.i32();
    p.BSPEED = in.i32();
}

// The type and default of every extension value, looked up once: nearly
// every record holds the defaults, and a value equal to its default is not
// stored, so the record compares before it calls a setter.
struct ExtensionLayout {
    // Both arrays are indexed from 0 while extension values are numbered from 1, so value n sits
    // at n - 1. Numbers is filled only for the two integer types, with 16-bit defaults widened to
    // 32 bits.
    std::array<TObjectExtension::Type, TObjectExtension::Count> Types{};
    std::array<std::int32_t, TObjectExtension::Count> Numbers{};
};

const ExtensionLayout &Extension()
{
    // Built on the first call from a freshly constructed extension, so the defaults compared
    // against are those of TObjectExtension itself and need no second list here.
    static const ExtensionLayout layout = [] {
        ExtensionLayout l;
        const TObjectExtension defaults;
        for (int n = 1; n <= TObjectExtension::Count; ++n) {
            const std::size_t i = std::size_t(n - 1);
            l.Types[i] = TObjectExtension::TypeOf(n);
            if (l.Types[i] == TObjectExtension::Type::Int32)
                l.Numbers[i] = defaults.Int32(n);
            else if (l.Types[i] == TObjectExtension::Type::Int16)
                l.Numbers[i] = defaults.Int16(n);
        }
        return l;
    }();
    return layout;
}

// Reads the values in number order, by type. Each value is consumed even when it equals its
// default and is not set, since the next one starts right after it.
void ReadExtension(ByteReader &in, TObjectExtension &e)
{
    const ExtensionLayout &layout = Extension();
    // An extension holding values of its own (an object read into) takes every value.
    const bool skipDefaults = e.AllDefault();
    // The block of nearly every record: all defaults, nothing to set.
    if (skipDefaults && in.skipIfEqual(DefaultExtensionBlock()))
        return;
    for (int n = 1; n <= TObjectExtension::Count; ++n) {
        const std::size_t i = std::size_t(n - 1);
        switch (layout.Types[i]) {
        case TObjectExtension::Type::Int32: {
            const std::int32_t v = in.i32();
            // The default may be left out only if the extension started with nothing but defaults.
            // Otherwise an old value would survive where the file says default.
            if (!skipDefaults || v != layout.Numbers[i])
                e.SetInt32(n, v);
            break;
        }
        case TObjectExtension::Type::Int16: {
            const std::int16_t v = in.i16();
            if (!skipDefaults || v != layout.Numbers[i])
                e.SetInt16(n, v);
            break;
        }
        case TObjectExtension::Type::WideString: {
            QString v = in.wideString();
            if (!skipDefaults || !v.isEmpty())
                e.SetText(n, v);
            break;
        }
        case TObjectExtension::Type::Bytes8: {
            TObjectExtension::Bytes8 bytes{};
            for (std::uint8_t &b : bytes)
                b = in.u8();
            if (!skipDefaults || bytes != TObjectExtension::Bytes8{})
                e.SetEightBytes(n, bytes);
            break;
        }
        // The four bytes are passed over without being kept, so the values after them still line
        // up.
        case TObjectExtension::Type::Bytes4: in.skip(4); break; // reserved
        }
    }
}

// A stretch of n bytes of fixed fields: read at once when the data holds
// all of it; otherwise field by field from the reader, so that a file
// ending inside is refused at the field where it ends, as always.
// fields(auto &in) reads the stretch through in.
template <typename Fields>
void ReadStretch(ByteReader &in, qsizetype n, Fields &&fields)
{
    // The field list is a generic callable because it is compiled for both sources, so it may use
    // only calls that FixedBytes and ByteReader share. The length n is checked on this path alone;
    // the field-by-field path takes whatever the list reads.
    if (const unsigned char *p = in.takeIfThere(n)) {
        FixedBytes f(p, n);
        fields(f);
        CheckDone(f);
    } else {
        fields(in);
    }
}

// Does not call CheckDone, because the group may lie inside a longer stretch with further fields
// behind it. Nothing is judged here; ApplyMachineGroup decides which values hold.
TMachineGroupValues ReadMachineGroup(FixedBytes &in)
{
    TMachineGroupValues m;
    m.DefaultIndex = in.i32();
    m.XOrigin = in.i32();
    m.YOrigin = in.i32();
    m.SXPos = in.i32();
    m.SYPos = in.i32();
    m.UseST = in.u8();
    m.UseAutoZ = in.u8();
    m.UseViceCorr = in.u8();
    m.UseRotaryUnit = in.u8();
    m.UseInsideRingMode = in.u8();
    m.MachineBufferedMultiple = in.u8();
    m.VertCondensing = in.u8();
    m.RotaryRadius = in.i32();
    return m;
}

// The group as a stretch of its own, where a longer one could not be taken.
TMachineGroupValues ReadMachineGroup(ByteReader &reader)
{
    FixedBytes in(reader, MachineGroupSize);
    const TMachineGroupValues m = ReadMachineGroup(in);
    CheckDone(in);
    return m;
}

// The line of a one-line text into the object's empty list. A short line
// that a record read lately held too is shared with that record's list.
void ReadSingleLine(ByteReader &in, QStringList &lines, ObjectRecordReadContext &ctx)
{
    // The object's list must be empty on entry: a hit replaces the whole list, and a miss stores
    // the whole list in the cache, where each used slot is meant to hold exactly one line.
    std::int32_t count = 0;
    const unsigned char *units = in.wideStringUnits(count);
    constexpr std::int32_t Shared = 8; // longer lines seldom repeat
    if (count <= 0 || count > Shared) {
        lines.append(count > 0 ? ByteReader::wideText(units, count) : QString());
        return;
    }
    std::array<char16_t, Shared> line;
    unsigned hash = unsigned(count);
    for (std::int32_t i = 0; i < count; ++i) {
        // Units are stored low byte first, so the bytes 41 00 (hex) give the letter A. They are
        // put together by hand to compare the line before any QString is made.
        line[std::size_t(i)] = char16_t(units[2 * i] | units[2 * i + 1] << 8);
        // For the single letter A the hash starts at the count 1 and becomes 1 * 31 + 65 = 96,
        // which selects slot 96 % 64 = 32.
        hash = hash * 31 + line[std::size_t(i)];
    }
    QStringList &recent = ctx.RecentLines[hash % ctx.RecentLines.size()];
    // Different lines can fall into the same slot, so the text itself decides. On a mismatch the
    // newer line takes the slot over.
    if (!recent.isEmpty() && QStringView(recent.constFirst()) == QStringView(line.data(), count)) {
        // QStringList is implicitly shared: the assignment copies no text, and a later change to
        // one object's lines detaches that list and leaves the others alone.
        lines = recent;
        return;
    }
    lines.append(ByteReader::wideText(units, count));
    recent = lines;
}

void ReadRecordHead(ByteReader &in, TBMObject &o)
{
    // Two single bytes and six 4-byte numbers make 26. The font name behind them varies in length,
    // which is why the head is split into two stretches.
    ReadStretch(in, 26, [&o](auto &f) {
        o.Marked = f.u8();
        o.Kind = f.u8();
        o.XL = f.i32();
        o.XR = f.i32();
        o.YL = f.i32();
        o.YR = f.i32();
        o.Height = f.i32();
        o.Width = f.i32();
    });
    in.shortStringInto(o.FontName);
    ReadStretch(in, 5, [&o](auto &f) {
        o.FontStyle = f.u8();
        o.Size = f.i32();
    });
}

// The order of the statements is the file layout, so none can be moved without misreading what
// follows. Kind, FontType and Symbology also steer later steps and must be known by then.
void ReadRecord(ByteReader &in, TBMObject &o, ObjectRecordReadContext &ctx)
{
    const int v = ctx.Version;
    ReadRecordHead(in, o);

    const int lineCount = in.i16();
    if (v <= SE224) {
        // In this older form a line is counted at 256 bytes, so 3 lines need 768 bytes left. The
        // wide form below counts 4 per line, a lower bound, as its texts vary in length.
        Need(in, lineCount, 256, "text lines");
        for (int i = 0; i < lineCount; ++i)
            o.Lines.append(in.shortString());
    } else {
        Need(in, lineCount, 4, "text lines");
        // Only an object without lines may take the shared path, because ReadSingleLine replaces
        // the list; an object that already has lines gets the new one appended below.
        if (lineCount == 1 && o.Lines.isEmpty()) {
            ReadSingleLine(in, o.Lines, ctx);
        } else {
            if (lineCount > 0)
                o.Lines.reserve(o.Lines.size() + lineCount);
            for (int i = 0; i < lineCount; ++i) {
                // The line is read before it is tested, so a dropped line still moves the reader
                // on. With three stored lines and @# in the second, the object gains two.
                QString line = in.wideString();
                // Only the first line of a record may hold a variable field.
                if (i == 0 || !line.contains(QLatin1String("@#")))
                    o.Lines.append(std::move(line));
            }
        }
    }
    // Quantities are stored as 16-bit numbers but kept as text, so 12 is appended as the string
    // 12.
    const int quantityCount = in.i16();
    Need(in, quantityCount, 2, "quantities");
    for (int i = 0; i < quantityCount; ++i)
        o.Quantities.append(QString::number(in.i16()));
    // The other kinds have no point count in the file at all; reading one for them would shift
    // everything after it.
    if (o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::DrillMark) {
        const int pointCount = in.i16();
        Need(in, pointCount, 9, "points");
        if (pointCount > 0)
            o.Points.reserve(o.Points.size() + std::size_t(pointCount));
        if (pointCount > 0) {
            // Each point is 4 + 4 + 1 = 9 bytes. Need has already made sure that they are there,
            // so the whole run is taken in one piece.
            FixedBytes f(in, qsizetype(pointCount) * 9);
            for (int i = 0; i < pointCount; ++i) {
                TPolyPoint p;
                p.X = f.i32();
                p.Y = f.i32();
                p.Flag = f.u8();
                o.Points.push_back(p);
            }
            CheckDone(f);
        }
    }
    ReadPictureBlock(in, o, v);

    {
        // The fixed fields from the fill colour to the engraving parameters.
        FixedBytes f(in, 64 + (v >= GD128 ? 3 : 2) + 22 + 55);
        // The stretch length is added up in groups: 64 bytes through EngraveMode, the text flags,
        // 22 from MirrorFlags through ScaleY, then 55 engraving bytes. That makes 144 from GD128
        // on and 143 before.
        o.FillColor = f.i32();
        o.ImageMode = f.u8();
        o.Rotation = f.i32();
        o.NumLines = f.i32();
        o.LineSpacing = f.real6();
        o.SpareByte = f.u8();
        o.Slant = f.i32();
        o.GroupIndex = f.i32();
        o.Group = f.i32();
        o.SpareInt1 = f.i32();
        o.SpareInt2 = f.i32();
        o.Tool = f.u8();
        o.EngraveBorder = f.u8();
        o.BorderKind = f.u8();
        o.TextOption = f.u8();
        o.GroupOption = f.u8();
        o.AnchorPos = f.u8();
        o.TrueType = f.u8();
        o.UXL = f.i32();
        o.UXR = f.i32();
        o.UYL = f.i32();
        o.UYR = f.i32();
        o.EngraveMode = f.u8();
        {
            // The flag bytes come lowest first: 01 then 02 (hex) gives 0x0201, and from GD128 on a
            // third byte fills bits 16 to 23.
            std::uint32_t bits = f.u8();
            bits |= std::uint32_t(f.u8()) << 8;
            if (v >= GD128) {
                bits |= std::uint32_t(f.u8()) << 16;
                o.TextFlags.Bits = bits;
            } else {
                o.TextFlags.Bits = bits;
                // With two flag bytes, elements 15 to 23 are excluded one by one. This has to
                // follow the assignment to Bits, which sets the whole word.
                for (int element = 15; element < 24; ++element)
                    o.TextFlags.Exclude(element);
            }
        }
        o.MirrorFlags = f.u8();
        o.AnchorX = f.i32();
        o.AnchorY = f.i32();
        // The stored byte is consumed only to keep the position. Whatever it holds, an object that
        // was just read is marked as needing a refresh.
        f.u8();
        o.NeedsRefresh = 1;
        o.ScaleX = f.real6();
        o.ScaleY = f.real6();
        ReadEngraveParams(f, o.EngraveParams);
        CheckDone(f);
    }
    {
        // The fixed fields from the tool path correction to the layout field.
        FixedBytes f(in, (v >= BM260 ? 2 : 0) + 20 + (v >= Build257 ? 1 : 0) + (v >= GD124 ? 12 : 8) +
                             (v >= GD128 ? 7 : 0) + (v >= GD166 ? 6 : 0) + (v >= GD171 ? 8 : 0));
        // From here on, most fields have an else branch with the value for versions that lack
        // them. It is needed because the object may already hold values from earlier use.
        if (v >= BM260) {
            o.ToolpathCorrection = f.u8();
            o.MillDirection = f.u8();
        } else {
            o.ToolpathCorrection = 0;
            o.MillDirection = 0;
        }
        o.Radius = f.i32();
        o.CenterX = f.i32();
        o.CenterY = f.i32();
        o.ArcStart = f.i32();
        o.ArcEnd = f.i32();
        // There is no else branch here: for versions before Build257 the object keeps the ArcMode
        // it came with.
        if (v >= Build257)
            o.ArcMode = f.u8();
        if (v >= GD124) {
            o.CharSpacing = f.real6();
            o.SpareReal = f.real6();
        } else {
            // Older versions have eight bytes in this place where newer ones have two 6-byte
            // reals. They are skipped, not converted, and both values become 1.0.
            f.skip(8);
            o.CharSpacing = 1.0;
            o.SpareReal = 1.0;
        }
        if (v >= GD128) {
            o.PauseMode = f.u8();
            o.CleaningDepth = f.i32();
            o.MultiPass = f.u8();
            o.CleaningPass = f.u8();
        } else {
            o.PauseMode = 0;
            o.CleaningDepth = 0;
            o.MultiPass = 0;
            o.CleaningPass = 0;
        }
        o.IdealWidth = v >= GD166 ? f.real6() : 1.0;
        if (v >= GD171) {
            o.LayoutLine = f.i32();
            o.LayoutField = f.i32();
        } else {
            o.LayoutLine = 0;
            o.LayoutField = 0;
        }
        CheckDone(f);
    }
    const int linkCount = in.i16();
    Need(in, linkCount, 9, "links");
    if (linkCount > 0) {
        // Links are 4 + 4 + 1 = 9 bytes each and are appended to those the object already has.
        ReadStretch(in, qsizetype(linkCount) * 9, [&o, linkCount](auto &f) {
            for (int i = 0; i < linkCount; ++i) {
                TGroupData link;
                link.LinkGroup = f.i32();
                link.LinkIndex = f.i32();
                link.LinkOption = f.u8();
                o.Links.push_back(link);
            }
        });
    }
    if (v >= BM279) {
        // BM279 and BM280-range versions below BM281 hold only the first 4 + 1 = 5 bytes; BM281
        // adds five 4-byte numbers and a byte, 26 in all. The early return has to match the
        // shorter length.
        ReadStretch(in, v >= BM281 ? 26 : 5, [&o, &ctx, v](auto &f) {
            o.LineColor = f.i32();
            o.SpareByte2 = f.u8();
            if (v < BM281)
                return;
            o.SpareInt3 = f.i32();
            o.SpareInt4 = f.i32();
            o.SpareInt5 = f.i32();
            o.SpareInt6 = f.i32();
            o.FontType = f.i32();
            // The flag is only ever raised here, so after several records it tells whether at
            // least one of them was a barcode.
            if (o.FontType == FontKind::Barcode)
                ctx.HasBarcodes = true;
            // The flag marks an object the painter made for one drawing and
            // deletes after it; one read from a file is the user's object.
            f.u8();
            o.DrawnFlag = 0;
        });
    }
    if (v >= BM281)
        in.shortStringInto(o.Name);
    if (v >= Build290) {
        // Extension block, font name, 15 fixed bytes and barcode data follow one another; only the
        // 15 bytes have a length known beforehand, so only they form a stretch.
        ReadExtension(in, o.Extension);
        in.shortStringInto(o.Font.Name);
        ReadStretch(in, 15, [&o](auto &f) {
            o.Font.Height = f.i32();
            o.Font.Style = f.u8();
            o.BarColor = f.i32();
            o.BarBackColor = f.i32();
            o.SpareWord1 = f.i16();
        });
        o.BarcodeData = in.wideString();
    }
    // From the colour switches to the word before the spare text.
    const qsizetype middle = (v >= Build299 ? 2 : 0) + (v >= Build308 ? 1 : 0) + (v >= Build321 ? 1 : 0) +
                             (v >= Build326 ? MachineGroupSize : 0) + (v >= Build402 ? 2 : 0);
    // Before Build299 the length is 0 and the field list reads nothing. From Build402 on it is 2 +
    // 1 + 1 + 31 + 2 = 37 bytes.
    ReadStretch(in, middle, [&o, &ctx, v](auto &f) {
        if (v >= Build299) {
            o.UseLineColor = f.u8();
            o.UseFillColor = f.u8();
        }
        if (v >= Build308)
            o.VariableGraphic = f.u8();
        if (v >= Build321)
            o.ColumnOption1 = f.u8();
        if (v >= Build326) {
            // The overload follows the type of f: part of the taken stretch, or a stretch of its
            // own when reading straight from the stream.
            const TMachineGroupValues stored = ReadMachineGroup(f);
            // The machine group does not go into the object. It updates the context, so after
            // several records the values in force are those the last one left.
            ApplyMachineGroup(stored, ctx.Machines, ctx.Machine);
            ctx.MachineGroupRead = true;
        }
        if (v >= Build402)
            o.SpareWord2 = f.i16();
    });
    if (v >= Build402) {
        o.SpareText = in.wideString();
        ReadStretch(in, 10, [&o](auto &f) {
            o.SpareInt7 = f.i32();
            o.SpareWord3 = f.i16();
            o.BarcodeInputMode = f.i32();
        });
    }
    if (v >= Build403) {
        in.shortStringInto(o.SeparatorText);
        o.SeparatorKind = in.u8();
        in.shortStringInto(o.DividerText);
    }
    if (v >= Build404) {
        ReadStretch(in, 15, [&o](auto &f) {
            o.Symbology = f.u8();
            o.ShowBarcodeText = f.u8();
            o.ModuleSize = f.i16();
            o.ModuleSize2 = f.i16();
            o.FillColorCopy = f.i32();
            o.LineColorCopy = f.i32();
            o.BarcodeByte = f.u8();
        });
        in.shortStringInto(o.BarcodeFontName);
        ReadStretch(in, 16, [&o](auto &f) {
            o.BarcodeValue1 = f.i32();
            o.ModuleChoice = f.i32();
            o.SymbolVersion = f.i32();
            // The last 4-byte number has two uses, chosen by the Symbology read in the stretch
            // before. Only the chosen field is set; the other keeps its value.
            if (o.Symbology == 8)
                o.BarHeight = f.i32();
            else
                o.BarcodeValue2 = f.i32();
        });
    }
    if (v >= Build406) {
        TPDFData &d = o.PDFData;
        in.shortStringInto(d.FileName);
        std::int32_t length = 0;
        ReadStretch(in, 36, [&d, &length](auto &f) {
            d.UsePDFPageSize = f.u8();
            d.EmbedPDFData = f.u8();
            d.ContentLeft = f.real6();
            d.ContentTop = f.real6();
            d.ContentWidth = f.real6();
            d.ContentHeight = f.real6();
            d.FileNameSource = f.i16();
            d.PageNo = f.i16();
            d.FileNameColumn = f.i16();
            length = f.i32();
        });
        // A length of zero or less leaves PDFData untouched. A positive one is checked against the
        // bytes left before the data is fetched.
        if (length > 0) {
            Need(in, length, 1, "embedded PDF file");
            d.PDFData = in.bytes(length);
        }
        // The rotation, then the part-list position and the second column option.
        ReadStretch(in, v >= Build407 ? 30 : 1, [&o, &d, v](auto &f) {
            d.Rotation = f.u8();
            if (v < Build407)
                return;
            d.JobPage = f.i16();
            // Number and sub-number form one position: 10005 with 3 stands for part 5, sub-number
            // 3, and decodes to 5#03.
            const std::int32_t number = f.i32();
            const std::int32_t sub = f.i32();
            // The skipped words here and below count towards the 30 bytes of this stretch, as does
            // the rotation before them.
            f.skip(4);
            d.PositionNoSide = f.i32();
            f.skip(4);
            const std::int32_t lock = f.i32();
            d.ScaleToFrameSize = f.u8();
            d.ShowPositionNo = f.u8();
            // No position (nearly every record) decodes to a null text.
            if (number > 0 || !d.PositionName.isNull())
                d.PositionName = DecodePartPosition(number, sub);
            // Both bit 256 and bit 1 must be set in a positive number: 257 locks, while 256 or 1
            // alone does not. The sign test matters because -1 has both bits set.
            d.Locked = lock > 0 && (lock & 256) && (lock & 1) ? 1 : 0;
            o.ColumnOption2 = f.u8();
        });
    }

    // The lines come long before FontType in the record, so they are read first and discarded
    // here, along with any lines the object had before.
    if (o.FontType == FontKind::PdfPage)
        o.Lines.clear();
    // A data header counts as font text only with flag 0 or 1 set. The hook runs last so that it
    // sees the finished object, and it may be left empty, since calling an empty std::function
    // would throw.
    const bool fontText = o.Kind == ObjectKind::Character ||
                          (o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(0) || o.TextFlags.Has(1)));
    if (fontText && ctx.ReplaceMissingFonts)
        ctx.ReplaceMissingFonts(o);
}

} // namespace

// Updates the values in force from one record. The index is settled first, because the vice limits
// below depend on the machine that results.
void ApplyMachineGroup(const TMachineGroupValues &stored, const std::vector<TMachineSize> &machines,
                       TMachineGroupValues &inForce)
{
    const std::int32_t m = stored.DefaultIndex;
    // With three machines, index 2 is taken if that machine is active and otherwise changes
    // nothing, while 0 or 7 falls back to 1. The fallback does not look at whether machine 1 is
    // active.
    if (m >= 1 && m <= std::int32_t(machines.size())) {
        if (machines[std::size_t(m - 1)].Active)
            inForce.DefaultIndex = m;
    } else {
        inForce.DefaultIndex = 1;
    }
    inForce.XOrigin = stored.XOrigin;
    inForce.YOrigin = stored.YOrigin;
    // A vice position the current machine cannot reach is dropped; without
    // that machine there is no limit to check against.
    const std::int32_t current = inForce.DefaultIndex;
    // Null when the current index lies outside the list, for instance with no machines configured;
    // both positions are then taken over as stored.
    const TMachineSize *machine =
        current >= 1 && current <= std::int32_t(machines.size()) ? &machines[std::size_t(current - 1)] : nullptr;
    // Only a position above the size is dropped: with XSize 600, 700 becomes 0 while 600 stays.
    // Negative positions pass unchanged.
    inForce.SXPos = machine && stored.SXPos > machine->XSize ? 0 : stored.SXPos;
    inForce.SYPos = machine && stored.SYPos > machine->YSize ? 0 : stored.SYPos;
    inForce.UseST = stored.UseST;
    inForce.UseAutoZ = stored.UseAutoZ;
    inForce.UseViceCorr = stored.UseViceCorr;
    inForce.UseRotaryUnit = stored.UseRotaryUnit;
    inForce.UseInsideRingMode = stored.UseInsideRingMode;
    inForce.MachineBufferedMultiple = stored.MachineBufferedMultiple;
    inForce.VertCondensing = stored.VertCondensing;
    inForce.RotaryRadius = stored.RotaryRadius;
}

void ReadObjectRecord(ByteReader &in, TBMObject &object, ObjectRecordReadContext &context)
{
    // Version positions run from 1 to Count. The check comes before any byte is read, since every
    // layout choice in ReadRecord rests on comparing this number.
    if (context.Version < 1 || context.Version > JobVersion::Count)
        throw JobFileFormatError("no job-file version " + std::to_string(context.Version));
    try {
        // Nothing is rolled back on failure: fields already read stay in the object, and the
        // context keeps its changes, so a caller that catches the error holds a partly filled
        // object.
        ReadRecord(in, object, context);
    } catch (const StreamError &e) {
        throw JobFileFormatError(std::string("object record ends early: ") + e.what());
    }
}

// Takes no version because the head has the same layout in all of them. The reader is left just
// after Size, in front of the line count.
void ReadObjectRecordHead(ByteReader &in, TBMObject &object)
{
    try {
        ReadRecordHead(in, object);
    } catch (const StreamError &e) {
        throw JobFileFormatError(std::string("object record ends early: ") + e.what());
    }
}

} // namespace lx
