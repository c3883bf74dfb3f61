/*
 * Implements the drawing object's basic operations: its block of numbered extension values, the
 * memory pool its instances come from, and the access to its text lines, quantities and points. An
 * extension without a value block of its own reads from one shared set of defaults; the first
 * setter that changes something gives it a full private copy. Objects of exactly the base size
 * take slots from a mutex-guarded free list, and deleting them puts the slots back. Lines,
 * quantities and points are addressed from 1 and checked before use, while the two point marks
 * hold 0-based indexes that decide how many points a trim keeps.
 */
#include "model/bm_object.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>

#include "model/program_state.h"

namespace lx {

// ---- extension block ----

namespace {

using ExtType = TObjectExtension::Type;

// The type of each of the 51 values, in stored order.
constexpr std::array<ExtType, TObjectExtension::Count> ExtensionTypes = {
    ExtType::Int32,      ExtType::Int32, ExtType::Int32,      ExtType::Int16,      ExtType::Int32, // 1-5
    ExtType::Int16,      ExtType::Int32, ExtType::Int16,      ExtType::Int32,      ExtType::Int16, // 6-10
    ExtType::Int16,      ExtType::Int32, ExtType::Int16,      ExtType::Int32,      ExtType::Int32, // 11-15
    ExtType::Int16,      ExtType::WideString, ExtType::Int32, ExtType::Int32,      ExtType::WideString, // 16-20
    ExtType::Int16,      ExtType::Int32, ExtType::WideString, ExtType::Int32,      ExtType::Int16, // 21-25
    ExtType::Int32,      ExtType::Int32, ExtType::WideString, ExtType::Int16,      ExtType::WideString, // 26-30
    ExtType::Int16,      ExtType::Int16, ExtType::Int16,      ExtType::Int32,      ExtType::WideString, // 31-35
    ExtType::Int32,      ExtType::Int16, ExtType::Int16,      ExtType::Bytes8,     ExtType::Int32, // 36-40
    ExtType::Int32,      ExtType::WideString, ExtType::Int16, ExtType::Int16,      ExtType::Int32, // 41-45
    ExtType::WideString, ExtType::Int32, ExtType::Int16,      ExtType::Int16,      ExtType::Int16, // 46-50
    ExtType::Bytes4,                                                                                // 51
};

void CheckValueNumber(int n)
{
    if (n < 1 || n > TObjectExtension::Count)
        throw std::logic_error("extension value " + std::to_string(n) + " does not exist");
}

// The number is checked first, because the type table is indexed with n - 1. Every typed getter
// and setter passes through here, so a stored variant keeps the alternative its table entry names
// and std::get finds it.
void CheckType(int n, ExtType type)
{
    CheckValueNumber(n);
    if (ExtensionTypes[std::size_t(n - 1)] != type)
        throw std::logic_error("extension value " + std::to_string(n) + " has another type");
}

} // namespace

namespace {

// Each value is assigned with its exact type, since that type selects the variant alternative.
TObjectExtension::Values DefaultValues()
{
    TObjectExtension::Values values;
    for (int n = 1; n <= TObjectExtension::Count; ++n) {
        TObjectExtension::Value &v = values[std::size_t(n - 1)];
        switch (ExtensionTypes[std::size_t(n - 1)]) {
        case ExtType::Int32: v = std::int32_t(0); break;
        // Value 21 is the only one whose default is not zero or empty. The cast matters: the
        // conditional yields an int, which would otherwise select the Int32 alternative.
        case ExtType::Int16: v = std::int16_t(n == 21 ? -1 : 0); break;
        case ExtType::WideString: v = QString(); break;
        case ExtType::Bytes8: v = TObjectExtension::Bytes8{}; break;
        case ExtType::Bytes4: v = TObjectExtension::Bytes4{}; break;
        }
    }
    return values;
}

// Built on first use and never changed afterwards; all extensions without a block of their own
// read from it.
const TObjectExtension::Values &Defaults()
{
    static const TObjectExtension::Values values = DefaultValues();
    return values;
}

} // namespace

TObjectExtension::TObjectExtension(const TObjectExtension &other)
    : m_values(other.m_values ? std::make_unique<Values>(*other.m_values) : nullptr)
{
}

// An existing block is overwritten in place instead of being allocated again. A source without a
// block drops the target's, so the target is back at the defaults.
TObjectExtension &TObjectExtension::operator=(const TObjectExtension &other)
{
    if (this == &other)
        return *this;
    if (!other.m_values)
        m_values.reset();
    else if (m_values)
        *m_values = *other.m_values;
    else
        m_values = std::make_unique<Values>(*other.m_values);
    return *this;
}

TObjectExtension::~TObjectExtension() = default;

const TObjectExtension::Values &TObjectExtension::Read() const
{
    return m_values ? *m_values : Defaults();
}

// The new block starts as a copy of all defaults, so setting one value leaves the other 50 reading
// as before.
TObjectExtension::Values &TObjectExtension::Write()
{
    if (!m_values)
        m_values = std::make_unique<Values>(Defaults());
    return *m_values;
}

// Compares by content: a block whose values were all set back to their defaults equals an
// extension that has none, although AllDefault() tells the two apart.
bool TObjectExtension::operator==(const TObjectExtension &other) const
{
    return (!m_values && !other.m_values) || Read() == other.Read();
}

TObjectExtension::Type TObjectExtension::TypeOf(int n)
{
    CheckValueNumber(n);
    return ExtensionTypes[std::size_t(n - 1)];
}

TObjectExtension::Value TObjectExtension::At(int n) const
{
    CheckValueNumber(n);
    return Read()[std::size_t(n - 1)];
}

std::int32_t TObjectExtension::Int32(int n) const
{
    CheckType(n, Type::Int32);
    return std::get<std::int32_t>(Read()[std::size_t(n - 1)]);
}

std::int16_t TObjectExtension::Int16(int n) const
{
    CheckType(n, Type::Int16);
    return std::get<std::int16_t>(Read()[std::size_t(n - 1)]);
}

// The reference points into the object's own block or into the shared defaults. One taken before
// the first write keeps showing the default text, so fetch it again after a setter.
const QString &TObjectExtension::Text(int n) const
{
    CheckType(n, Type::WideString);
    return std::get<QString>(Read()[std::size_t(n - 1)]);
}

const TObjectExtension::Bytes8 &TObjectExtension::EightBytes(int n) const
{
    CheckType(n, Type::Bytes8);
    return std::get<Bytes8>(Read()[std::size_t(n - 1)]);
}

const TObjectExtension::Bytes4 &TObjectExtension::FourBytes(int n) const
{
    CheckType(n, Type::Bytes4);
    return std::get<Bytes4>(Read()[std::size_t(n - 1)]);
}

// A setter that leaves a value at its default allocates nothing.
void TObjectExtension::SetInt32(int n, std::int32_t v)
{
    CheckType(n, Type::Int32);
    // Once a block exists the value is written even if it is the default; otherwise a changed
    // value could not be set back.
    if (m_values || std::get<std::int32_t>(Defaults()[std::size_t(n - 1)]) != v)
        Write()[std::size_t(n - 1)] = v;
}

void TObjectExtension::SetInt16(int n, std::int16_t v)
{
    CheckType(n, Type::Int16);
    if (m_values || std::get<std::int16_t>(Defaults()[std::size_t(n - 1)]) != v)
        Write()[std::size_t(n - 1)] = v;
}

void TObjectExtension::SetText(int n, const QString &v)
{
    CheckType(n, Type::WideString);
    // A null and an empty string both count as the default here.
    if (m_values || !v.isEmpty())
        Write()[std::size_t(n - 1)] = v;
}

void TObjectExtension::SetEightBytes(int n, const Bytes8 &v)
{
    CheckType(n, Type::Bytes8);
    if (m_values || v != Bytes8{})
        Write()[std::size_t(n - 1)] = v;
}

void TObjectExtension::SetFourBytes(int n, const Bytes4 &v)
{
    CheckType(n, Type::Bytes4);
    if (m_values || v != Bytes4{})
        Write()[std::size_t(n - 1)] = v;
}

// ---- object ----

namespace {

[[noreturn]] void IndexError(const char *what, int i, qsizetype count)
{
    throw std::out_of_range(std::string(what) + " " + std::to_string(i) + " out of range 1.."
                            + std::to_string(count));
}

} // namespace

namespace {

// Slots of freed objects are kept on a list and handed out again; blocks
// are never given back. The pool outlives every static object, so objects
// freed at exit still find it.
class ObjectPool {
public:
    static ObjectPool &Instance()
    {
        static ObjectPool *pool = new ObjectPool;
        return *pool;
    }

    void *Take()
    {
        std::lock_guard lock(m_mutex);
        if (!m_free)
            Grow();
        // Grow either fills the list or throws std::bad_alloc, so there is a slot to take at this
        // point.
        FreeSlot *slot = m_free;
        m_free = slot->Next;
        // A load takes thousands of slots in a row, each cold: fetch the next
        // one while this one is filled.
        if (m_free)
            __builtin_prefetch(m_free, 1);
        return slot;
    }

    // The link overwrites the first bytes of the slot, so the object must already be destroyed.
    // The slot freed last is handed out first.
    void Give(void *p)
    {
        std::lock_guard lock(m_mutex);
        auto *slot = static_cast<FreeSlot *>(p);
        slot->Next = m_free;
        m_free = slot;
    }

private:
    struct FreeSlot {
        FreeSlot *Next;
    };
    // Rounds the object size up to the strictest standard alignment, so each slot in a block is
    // aligned. With an alignment of 16, an object of 1,001 bytes would take (1001 + 15) / 16 * 16
    // = 1,008.
    static constexpr std::size_t SlotSize =
        (sizeof(TBMObject) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    // Blocks stay below the heap's mapping threshold (128 KB), so that each
    // comes from the heap rather than from a mapping (a system call) of its own.
    static constexpr std::size_t SlotsPerBlock = 64;
    // With 64 slots to a block, a slot must stay below 2,048 bytes. Fields that push the object
    // past that stop the build here; SlotsPerBlock then has to shrink.
    static_assert(SlotsPerBlock * SlotSize < 128 * 1024);

    // Runs with the mutex held by Take; locking again here would deadlock.
    void Grow()
    {
        auto *block = static_cast<std::byte *>(::operator new(SlotSize * SlotsPerBlock));
        // Linking from the last slot to the first leaves the lowest address at the head, so a
        // fresh block is handed out in ascending order.
        for (std::size_t i = SlotsPerBlock; i-- > 0;) {
            auto *slot = reinterpret_cast<FreeSlot *>(block + i * SlotSize);
            slot->Next = m_free;
            m_free = slot;
        }
    }

    std::mutex m_mutex;
    FreeSlot *m_free = nullptr;
};

} // namespace

void *TBMObject::operator new(std::size_t size)
{
    if (size != sizeof(TBMObject))
        return ::operator new(size); // a larger derived class
    return ObjectPool::Instance().Take();
}

// The size test has to mirror the one in operator new, so that memory returns to where it came
// from: pool slots to the pool, other sizes to the heap.
void TBMObject::operator delete(void *p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (size != sizeof(TBMObject)) {
        ::operator delete(p);
        return;
    }
    ObjectPool::Instance().Give(p);
}

TBMObject::TBMObject()
    : DividerText(DivStringDefault)
{
    PDFData.PositionNoSide = 1;
    PDFData.Rotation = 1;
}

void TBMObject::SetLine(int i, const QString &text)
{
    if (i < 1 || i > Lines.size())
        IndexError("line", i, Lines.size());
    Lines[i - 1] = text;
}

QString TBMObject::GetLine(int i) const
{
    if (i < 1 || i > Lines.size())
        IndexError("line", i, Lines.size());
    return Lines.at(i - 1);
}

void TBMObject::DeleteLine(int i)
{
    if (i < 1 || i > Lines.size())
        IndexError("line", i, Lines.size());
    // Quantities may be shorter than Lines. Removing the entry with the same number keeps the
    // later quantities beside their lines.
    if (i <= Quantities.size())
        Quantities.removeAt(i - 1);
    Lines.removeAt(i - 1);
}

// There is no upper limit for i: on an empty list, setting quantity 3 to 5 leaves "1", "1", "5".
// The padding matches what GetQuantity reports for missing entries.
void TBMObject::SetQuantity(int i, std::int32_t n)
{
    if (i < 1)
        IndexError("quantity", i, Quantities.size());
    while (Quantities.size() < i)
        Quantities.append(QStringLiteral("1"));
    Quantities[i - 1] = QString::number(n);
}

// Only an i below 1 throws. Surrounding blanks are ignored, so " 7 " gives 7, and zero or negative
// numbers are returned as they stand.
std::int32_t TBMObject::GetQuantity(int i) const
{
    if (i < 1)
        IndexError("quantity", i, Quantities.size());
    if (Quantities.size() < i)
        return 1;
    bool ok = false;
    const int n = Quantities.at(i - 1).trimmed().toInt(&ok);
    return ok ? n : 1;
}

// The result is one less than the number the other point operations take: the first point returns
// 0 and is read with GetPoint(1). It has the form the point marks use.
int TBMObject::AddPoint(TPoint p, std::uint8_t flag)
{
    Points.push_back(TPolyPoint{p.X, p.Y, flag});
    return int(Points.size()) - 1;
}

TPolyPoint TBMObject::GetPoint(int i) const
{
    if (i < 1 || i > PointCount())
        IndexError("point", i, PointCount());
    return Points[std::size_t(i - 1)];
}

void TBMObject::GetPoint(int i, TPoint &p, std::uint8_t &flag) const
{
    // Throws before p and flag are assigned, so a bad index leaves both untouched.
    const TPolyPoint pp = GetPoint(i);
    p = TPoint{pp.X, pp.Y};
    flag = pp.Flag;
}

void TBMObject::SetPoint(int i, TPoint p, std::uint8_t flag)
{
    if (i < 1 || i > PointCount())
        IndexError("point", i, PointCount());
    Points[std::size_t(i - 1)] = TPolyPoint{p.X, p.Y, flag};
}

// From (100, 200), a = 10 and b = -30 give (110, 170) when relative and (10, -30) otherwise.
void TBMObject::MovePoint(int i, std::int32_t a, bool relative, std::int32_t b)
{
    if (i < 1 || i > PointCount())
        IndexError("point", i, PointCount());
    TPolyPoint &pp = Points[std::size_t(i - 1)];
    if (relative) {
        // Wrap like 32-bit arithmetic instead of overflowing.
        pp.X = std::int32_t(std::uint32_t(pp.X) + std::uint32_t(a));
        pp.Y = std::int32_t(std::uint32_t(pp.Y) + std::uint32_t(b));
    } else {
        pp.X = a;
        pp.Y = b;
    }
}

void TBMObject::ClearPoints()
{
    // Polylines and drill marks: the points are the shape itself; only the
    // contours a paint appended after them go.
    if (Kind == ObjectKind::Polyline || Kind == ObjectKind::DrillMark) {
        // With both marks at -1 this removes nothing, so an unmarked shape keeps all its points.
        TrimPoints();
        return;
    }
    Points.clear();
    PointMark1 = -1;
    PointMark2 = -1;
}

// A mark is the 0-based index of the last point to keep: mark 3 on ten points leaves four. Both
// marks are reset at the end, so a second call removes nothing until a mark is set again.
void TBMObject::TrimPoints()
{
    const std::int32_t mark = PointMark1 != -1 ? PointMark1 : PointMark2;
    if (mark != -1) {
        // A negative mark other than -1 keeps nothing, as "more than mark + 1 remain" implies.
        const std::int64_t keep = std::max<std::int64_t>(std::int64_t(mark) + 1, 0);
        // A mark at or beyond the last point must not reach resize, which would append zero points
        // to the shape.
        if (std::int64_t(Points.size()) > keep)
            Points.resize(std::size_t(keep));
    }
    PointMark1 = -1;
    PointMark2 = -1;
}

} // namespace lx
