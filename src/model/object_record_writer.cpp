/*
 * Turns one drawing object into the binary record of a chosen job-file version. The two public
 * writers share one checked path: it tests the version, then a single long function emits the
 * fields in file order, with version tests deciding which groups appear. The bytes carry no field
 * tags, so the order and width of every write are the format itself. A value that does not fit
 * throws JobFileWriteError, and what was written before it stays in the caller's ByteWriter. The
 * default extension block and the minimum record sizes come from running the same code on default
 * objects, so they follow changes made here.
 */
#include "model/object_record.h"
#include "model/job_file_content.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "model/barcode_marker.h"
#include "model/bm_object.h"
#include "model/job_file_versions.h"
#include "model/windows_color.h"
#include "platform/byte_stream.h"
#include "platform/real6.h"

namespace lx {

namespace {

using namespace JobVersion;

[[noreturn]] void TooMany(const char *what, qsizetype count, qsizetype limit)
{
    throw JobFileWriteError(std::string(what) + ": " + std::to_string(count) + " exceed the record's limit of " +
                            std::to_string(limit));
}

// Guards the signed 16-bit count that precedes each list: 32767 passes, while 32768 throws instead
// of wrapping to a negative count that would misplace all bytes after it.
std::int16_t Count16(const char *what, qsizetype count)
{
    if (count > std::numeric_limits<std::int16_t>::max())
        TooMany(what, count, std::numeric_limits<std::int16_t>::max());
    return std::int16_t(count);
}

// The record keeps quantities as 16-bit numbers; a text that is no number
// counts as 1, as GetQuantity reads it.
std::int16_t Quantity16(const QString &text)
{
    bool ok = false;
    // An empty text fails the conversion and gives 1. "40000" converts but lies outside the 16-bit
    // range, so it throws below, while "-5" is written as it is.
    const int value = text.toInt(&ok);
    if (!ok)
        return 1;
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        throw JobFileWriteError("quantity " + std::to_string(value) + " does not fit the record");
    return std::int16_t(value);
}

// A null picture is written as 0 x 0, which matches WritePixels writing nothing for it. The size
// is the sole hint to how many pixels follow, so both calls must get the same image.
void WriteImageSize(ByteWriter &out, const QImage &image)
{
    const int w = image.isNull() ? 0 : image.width();
    const int h = image.isNull() ? 0 : image.height();
    // Both sides are tested before either is written, so a refused picture leaves no half size
    // behind.
    if (w > std::numeric_limits<std::int16_t>::max() || h > std::numeric_limits<std::int16_t>::max())
        throw JobFileWriteError("a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                                " pixels exceeds the record's limit of 32767 x 32767");
    out.i16(std::int16_t(w));
    out.i16(std::int16_t(h));
}

// Pixels go out row by row from the top, without row padding: a 3 x 2 picture takes 6 bytes with
// oneByte and 24 without.
void WritePixels(ByteWriter &out, const QImage &image, bool oneByte)
{
    if (image.isNull())
        return;
    // The conversion makes each scan line an array of QRgb whatever the source format was; the
    // cast below depends on it.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const std::int32_t colour = ColorFromRgb(line[x]);
            // The short form keeps just whether the converted colour is 0 or not; the shade itself
            // is lost.
            if (oneByte)
                out.u8(colour == 0 ? 0 : 1);
            else
                out.i32(colour);
        }
    }
}

// Three layouts, chosen by version: two pictures up to Build300, one up to Build401, and after
// that one with an extra byte. Without pictures they take 8, 4 and 5 bytes. Bitmap2 is not stored
// after Build300.
void WritePictureBlock(ByteWriter &out, const TBMObject &o, int v)
{
    if (v <= Build300) {
        WriteImageSize(out, o.Bitmap);
        WritePixels(out, o.Bitmap, v >= GD137);
        WriteImageSize(out, o.Bitmap2);
        WritePixels(out, o.Bitmap2, false);
    } else if (v <= Build401) {
        WriteImageSize(out, o.Bitmap);
        WritePixels(out, o.Bitmap, false);
    } else {
        WriteImageSize(out, o.Bitmap);
        // Stands between size and pixels and is written for a null picture too.
        out.u8(0);
        WritePixels(out, o.Bitmap, false);
    }
}

// A fixed 55 bytes: thirteen 4-byte numbers, one byte for MatrixFlag and two for START. No version
// test applies inside, so another field here would shift the records of all versions.
void WriteEngraveParams(ByteWriter &out, const TEngraveParameters &p)
{
    out.i32(p.TOOLWIDTH);
    out.i32(p.SPEED);
    out.i32(p.DOWNSPEED);
    out.i32(p.HEIGHT);
    out.i32(p.DEPTH);
    out.i32(p.DELAY);
    out.u8(p.MatrixFlag);
    out.i16(p.START);
    out.i32(p.BNUMGRAV);
    out.i32(p.BTHICKNESS);
    out.i32(p.BHEIGHT);
    out.i32(p.BGDEPTH);
    out.i32(p.BDOWNSPEED);
    out.i32(p.BDELAY);
    out.i32(p.BSPEED);
}

// The oldest files held a 4-byte float where later ones hold a 6-byte real.
void WriteFloat32(ByteWriter &out, double value)
{
    const float f = float(value);
    // The float's bit pattern is copied into an integer of the same size, so 1.0 goes out as
    // 0x3F800000. A plain conversion to an integer would write the number 1 instead.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    out.u32(bits);
}

// Values are numbered from 1 to Count inclusive. TypeOf alone fixes the width of each, and no type
// is written, so giving a number another type moves everything behind it.
void WriteExtensionValues(ByteWriter &out, const TObjectExtension &e)
{
    for (int n = 1; n <= TObjectExtension::Count; ++n) {
        switch (TObjectExtension::TypeOf(n)) {
        case TObjectExtension::Type::Int32: out.i32(e.Int32(n)); break;
        case TObjectExtension::Type::Int16: out.i16(e.Int16(n)); break;
        case TObjectExtension::Type::WideString: out.wideString(e.Text(n)); break;
        case TObjectExtension::Type::Bytes8: {
            const auto &b = e.EightBytes(n);
            out.bytes(QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())));
            break;
        }
        case TObjectExtension::Type::Bytes4: out.zeros(4); break; // reserved
        }
    }
}

// Most objects keep every extension value at its default: their block is
// the same bytes each time, written once and copied.
void WriteExtension(ByteWriter &out, const TObjectExtension &e)
{
    // The shortcut is correct because DefaultExtensionBlock is itself made by WriteExtensionValues
    // from a default object, so both branches give the same bytes for equal values.
    static const TObjectExtension fresh;
    if (e == fresh) // at once when no value was ever set
        out.bytes(DefaultExtensionBlock());
    else
        WriteExtensionValues(out, e);
}

// These values come from the caller and not from the object. The group is always 31 bytes long,
// whatever the values are.
void WriteMachineGroup(ByteWriter &out, const TMachineGroupValues &m)
{
    out.i32(m.DefaultIndex);
    out.i32(m.XOrigin);
    out.i32(m.YOrigin);
    out.i32(m.SXPos);
    out.i32(m.SYPos);
    out.u8(m.UseST);
    out.u8(m.UseAutoZ);
    out.u8(m.UseViceCorr);
    out.u8(m.UseRotaryUnit);
    out.u8(m.UseInsideRingMode);
    out.u8(m.MachineBufferedMultiple);
    out.u8(m.VertCondensing);
    out.i32(m.RotaryRadius);
}

// Holds part of TPDFData; the position, job page and lock follow in WritePositionGroup, which
// needs a later version. PDFText is written by neither.
void WritePdfGroup(ByteWriter &out, const TPDFData &d)
{
    out.shortString(d.FileName);
    out.u8(d.UsePDFPageSize);
    out.u8(d.EmbedPDFData);
    out.real6(d.ContentLeft);
    out.real6(d.ContentTop);
    out.real6(d.ContentWidth);
    out.real6(d.ContentHeight);
    out.i16(d.FileNameSource);
    out.i16(d.PageNo);
    out.i16(d.FileNameColumn);
    // The length is stored in 32 signed bits, so it is tested before the cast. With no embedded
    // document the length is 0 and no bytes follow; the EmbedPDFData flag is not consulted.
    if (d.PDFData.size() > std::numeric_limits<std::int32_t>::max())
        throw JobFileWriteError("embedded PDF file too large for the record");
    out.i32(std::int32_t(d.PDFData.size()));
    out.bytes(d.PDFData);
    out.u8(d.Rotation);
}

void WritePositionGroup(ByteWriter &out, const TPDFData &d)
{
    // The position name is stored as two numbers, not as text: "12#3" becomes 10012 and 3.
    const TPartPositionCode code = EncodePartPosition(d.PositionName);
    out.i16(d.JobPage);
    out.i32(code.Number);
    out.i32(code.SubNumber);
    out.i32(0);
    out.i32(d.PositionNoSide);
    out.i32(0);
    // Any non-zero Locked is written as 257, so the file keeps locked or not locked, not the exact
    // value.
    out.i32(d.Locked ? 257 : 0);
    out.u8(d.ScaleToFrameSize);
    out.u8(d.ShowPositionNo);
}

// displayLeftOut: zeros where the record holds what only the display
// changes, for the unsaved-job check; files always get the values.
void WriteRecord(ByteWriter &out, const TBMObject &o, int v, const TMachineGroupValues &machine,
                 bool displayLeftOut = false)
{
    // With displayLeftOut a zero of the same width replaces the value, here and in the two places
    // below. The record keeps its length, and every other field its offset.
    out.u8(displayLeftOut ? 0 : o.Marked);
    out.u8(o.Kind);
    out.i32(o.XL);
    out.i32(o.XR);
    out.i32(o.YL);
    out.i32(o.YR);
    out.i32(o.Height);
    out.i32(o.Width);
    out.shortString(o.FontName);
    out.u8(o.FontStyle);
    out.i32(o.Size);

    out.i16(Count16("text lines", o.Lines.size()));
    for (const QString &line : o.Lines) {
        // The string form changes with the version: short strings up to SE224, wide strings after
        // it.
        if (v <= SE224)
            out.shortString(line);
        else
            out.wideString(line);
    }
    out.i16(Count16("quantities", o.Quantities.size()));
    for (const QString &q : o.Quantities)
        out.i16(Quantity16(q));
    // Other kinds have no point block at all, not even a zero count. Kind, the second byte of the
    // record, is what tells them apart.
    if (o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::DrillMark) {
        // The shape's own points: contours a paint appended are not part of it.
        const std::int32_t mark = o.PointMark1 != -1 ? o.PointMark1 : o.PointMark2;
        // PointMark1 counts unless it is -1, then PointMark2. The mark is the index of the last
        // own point: with mark 4 and 10 points, 5 are written. Two marks of -1 mean all points,
        // and a mark past the end is cut to the size.
        const std::size_t own = mark >= 0 ? std::min(o.Points.size(), std::size_t(mark) + 1) : o.Points.size();
        out.i16(Count16("points", qsizetype(own)));
        for (const TPolyPoint &p : std::span(o.Points.data(), own)) {
            out.i32(p.X);
            out.i32(p.Y);
            out.u8(p.Flag);
        }
    }
    WritePictureBlock(out, o, v);

    out.i32(o.FillColor);
    out.u8(o.ImageMode);
    out.i32(o.Rotation);
    out.i32(o.NumLines);
    out.real6(o.LineSpacing);
    out.u8(o.SpareByte);
    out.i32(o.Slant);
    // A loose object or a group header carries its mark number here.
    const bool markNumber = o.Group == 0 || o.Kind == ObjectKind::DataHeader;
    // For a member of a group the number is kept even with displayLeftOut, since there it is no
    // mark number.
    out.i32(displayLeftOut && markNumber ? 0 : o.GroupIndex);
    out.i32(o.Group);
    out.i32(o.SpareInt1);
    out.i32(o.SpareInt2);
    out.u8(o.Tool);
    out.u8(o.EngraveBorder);
    out.u8(o.BorderKind);
    out.u8(o.TextOption);
    out.u8(o.GroupOption);
    out.u8(o.AnchorPos);
    out.u8(o.TrueType);
    if (displayLeftOut && o.Kind != ObjectKind::Plate) {
        out.zeros(16); // the outline box of the last paint; the plate's are its margins
    } else {
        out.i32(o.UXL);
        out.i32(o.UXR);
        out.i32(o.UYL);
        out.i32(o.UYR);
    }
    out.u8(o.EngraveMode);
    // The flags go out lowest byte first: 0x010203 gives 03, 02 and, from GD128 on, 01. Older
    // versions drop bits 16 to 23.
    out.u8(std::uint8_t(o.TextFlags.Bits & 0xFF));
    out.u8(std::uint8_t((o.TextFlags.Bits >> 8) & 0xFF));
    if (v >= GD128)
        out.u8(std::uint8_t((o.TextFlags.Bits >> 16) & 0xFF));
    out.u8(o.MirrorFlags);
    out.i32(o.AnchorX);
    out.i32(o.AnchorY);
    out.u8(o.NeedsRefresh);
    out.real6(o.ScaleX);
    out.real6(o.ScaleY);
    WriteEngraveParams(out, o.EngraveParams);
    // From here on, each version test stands where its fields lie in the record. Moving or merging
    // the tests would change the layout of existing versions.
    if (v >= BM260) {
        out.u8(o.ToolpathCorrection);
        out.u8(o.MillDirection);
    }
    out.i32(o.Radius);
    out.i32(o.CenterX);
    out.i32(o.CenterY);
    out.i32(o.ArcStart);
    out.i32(o.ArcEnd);
    if (v >= Build257)
        out.u8(o.ArcMode);
    // The same two values take 12 bytes as 6-byte reals and 8 as floats.
    if (v >= GD124) {
        out.real6(o.CharSpacing);
        out.real6(o.SpareReal);
    } else {
        WriteFloat32(out, o.CharSpacing);
        WriteFloat32(out, o.SpareReal);
    }
    if (v >= GD128) {
        out.u8(o.PauseMode);
        out.i32(o.CleaningDepth);
        out.u8(o.MultiPass);
        out.u8(o.CleaningPass);
    }
    if (v >= GD166)
        out.real6(o.IdealWidth);
    if (v >= GD171) {
        out.i32(o.LayoutLine);
        out.i32(o.LayoutField);
    }
    // Each link takes 9 bytes after the count.
    out.i16(Count16("links", qsizetype(o.Links.size())));
    for (const TGroupData &link : o.Links) {
        out.i32(link.LinkGroup);
        out.i32(link.LinkIndex);
        out.u8(link.LinkOption);
    }
    if (v >= BM279) {
        out.i32(o.LineColor);
        out.u8(o.SpareByte2);
    }
    if (v >= BM281) {
        out.i32(o.SpareInt3);
        out.i32(o.SpareInt4);
        out.i32(o.SpareInt5);
        out.i32(o.SpareInt6);
        out.i32(o.FontType);
        out.u8(o.DrawnFlag);
        out.shortString(o.Name);
    }
    if (v >= Build290) {
        WriteExtension(out, o.Extension);
        out.shortString(o.Font.Name);
        out.i32(o.Font.Height);
        out.u8(o.Font.Style);
        out.i32(o.BarColor);
        out.i32(o.BarBackColor);
        out.i16(o.SpareWord1);
        out.wideString(o.BarcodeData);
    }
    if (v >= Build299) {
        out.u8(o.UseLineColor);
        out.u8(o.UseFillColor);
    }
    if (v >= Build308)
        out.u8(o.VariableGraphic);
    if (v >= Build321)
        out.u8(o.ColumnOption1);
    if (v >= Build326)
        WriteMachineGroup(out, machine);
    if (v >= Build402) {
        out.i16(o.SpareWord2);
        // What this program writes is a barcode of its own engine: the next
        // opening must not convert it again.
        const bool barcode = o.FontType == FontKind::Barcode && o.SpareText.isEmpty();
        // The marker fills an empty SpareText of a barcode; a text already there is written
        // unchanged.
        out.wideString(barcode ? QString::fromLatin1(ConvertDoneMarker) : o.SpareText);
        out.i32(o.SpareInt7);
        out.i16(o.SpareWord3);
        out.i32(o.BarcodeInputMode);
    }
    if (v >= Build403) {
        out.shortString(o.SeparatorText);
        out.u8(o.SeparatorKind);
        out.shortString(o.DividerText);
    }
    if (v >= Build404) {
        out.u8(o.Symbology);
        out.u8(o.ShowBarcodeText);
        out.i16(o.ModuleSize);
        out.i16(o.ModuleSize2);
        out.i32(o.FillColorCopy);
        out.i32(o.LineColorCopy);
        out.u8(o.BarcodeByte);
        out.shortString(o.BarcodeFontName);
        out.i32(o.BarcodeValue1);
        out.i32(o.ModuleChoice);
        out.i32(o.SymbolVersion);
        // One slot with two uses: for Symbology 8 it holds BarHeight, and BarcodeValue2 is then
        // not stored.
        out.i32(o.Symbology == 8 ? o.BarHeight : o.BarcodeValue2);
    }
    if (v >= Build406)
        WritePdfGroup(out, o.PDFData);
    if (v >= Build407) {
        WritePositionGroup(out, o.PDFData);
        out.u8(o.ColumnOption2);
    }
}

void WriteCheckedRecord(ByteWriter &out, const TBMObject &object, int version, const TMachineGroupValues &machine,
                        bool displayLeftOut)
{
    // Tested before the first write, so a wrong version leaves the output untouched.
    if (version < 1 || version > JobVersion::Count)
        throw JobFileWriteError("no job-file version " + std::to_string(version));
    // The 6-byte real has a smaller range than double. Its overflow is translated here, so callers
    // get the same exception type as for the other limits.
    try {
        WriteRecord(out, object, version, machine, displayLeftOut);
    } catch (const Real6Overflow &e) {
        throw JobFileWriteError(std::string("a number of the object is too large for the file: ") + e.what());
    }
}

} // namespace

// A "#" is marked by adding 10000: "12" gives 12, "12#3" gives 10012 with sub-number 3.
// DecodePartPosition tests the same 10000, so the two must change together.
TPartPositionCode EncodePartPosition(const QString &position)
{
    const qsizetype hash = position.indexOf(QLatin1Char('#'));
    const bool hasHash = hash >= 0;
    const QString numberText = hasHash ? position.left(hash) : position;
    bool ok = false;
    const qlonglong n = numberText.toLongLong(&ok);
    // The sum is made in 64 bits so that the range test sees it before narrowing. "2147480000#1"
    // reaches 2147490000, which is too large, and gets 9999. Without "#", a text that is no number
    // gives -1, which decodes to an empty name.
    qlonglong number = hasHash ? n + 10000 : n;
    if (!ok || number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
        number = hasHash ? 9999 : -1;
    TPartPositionCode code;
    code.Number = std::int32_t(number);
    if (hasHash) {
        bool subOk = false;
        const int sub = position.mid(hash + 1).toInt(&subOk);
        code.SubNumber = subOk ? sub : -1;
    }
    return code;
}

// Zero and negative numbers mean no position. The sub-number is padded to two digits, so "12#3"
// comes back as "12#03".
QString DecodePartPosition(std::int32_t number, std::int32_t subNumber)
{
    if (number <= 0)
        return {};
    if (number >= 10000)
        return QString::number(number - 10000) + QLatin1Char('#') + QString::asprintf("%.2d", subNumber);
    return QString::number(number);
}

const QByteArray &DefaultExtensionBlock()
{
    static const QByteArray block = [] {
        ByteWriter w;
        // Must call WriteExtensionValues directly: WriteExtension would find the default object
        // equal to its own and call this function again while the static is still being built.
        WriteExtensionValues(w, TObjectExtension());
        return w.take();
    }();
    return block;
}

void WriteObjectRecord(ByteWriter &out, const TBMObject &object, int version, const TMachineGroupValues &machine)
{
    WriteCheckedRecord(out, object, version, machine, false);
}

// Gives a record of the same length as WriteObjectRecord, with the display values zeroed, so two
// states that differ in these alone give equal bytes. Not for files, which would lose the marks.
void WriteObjectRecordContent(ByteWriter &out, const TBMObject &object, int version,
                              const TMachineGroupValues &machine)
{
    WriteCheckedRecord(out, object, version, machine, true);
}

// Returns 0 for an unknown version, where the writers throw. The table is built at the first call.
int MinimumObjectRecordSize(int version)
{
    static const std::array<int, JobVersion::Count + 1> sizes = [] {
        std::array<int, JobVersion::Count + 1> s{};
        const TBMObject empty;
        for (int v = 1; v <= JobVersion::Count; ++v) {
            ByteWriter w;
            // The sizes are measured, so a field added to WriteRecord is counted without further
            // work. Default machine values serve, as that group has a fixed length.
            WriteRecord(w, empty, v, {});
            s[std::size_t(v)] = int(w.size());
        }
        return s;
    }();
    return version >= 1 && version <= JobVersion::Count ? sizes[std::size_t(version)] : 0;
}

} // namespace lx
