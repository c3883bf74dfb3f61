#include "machines/machine_path_writer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// GCC only: clang (the fuzz build) takes neither the attribute order nor
// the register constraint below, and gets the plain path.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define LX_WIDE_DIGITS 1
// AVX-512 with byte permutes and byte compression, chosen at run time.
#define LX_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
#endif

#include "machines/bitmap_engraving.h"
#include "machines/machine_output_writer.h"

namespace lx {
namespace {

QByteArray Num(std::int64_t v)
{
    return QByteArray::number(qlonglong(v));
}

// Machine displays take single bytes; the program's texts are Western European.
QByteArray MachineText(const QString &text)
{
    return text.toLatin1();
}

// 0 to 9999 as text and its length apart (whole words, added to the
// output position straight from the table), and 0000 to 9999 in four
// digits; one table, so that one register holds its address.
struct NumberTexts {
    char Text[10000][8];
    std::uint64_t Length[10000];
    char Padded[10000][4];
};
constexpr NumberTexts MakeNumberTexts()
{
    NumberTexts t{};
    for (int n = 0; n < 10000; ++n) {
        const char all[4] = {char('0' + n / 1000), char('0' + n / 100 % 10), char('0' + n / 10 % 10), char('0' + n % 10)};
        const int count = n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1;
        for (int i = 0; i < count; ++i)
            t.Text[n][i] = all[4 - count + i];
        t.Length[n] = std::uint64_t(count);
        for (int i = 0; i < 4; ++i)
            t.Padded[n][i] = all[i];
    }
    return t;
}
constinit const NumberTexts Numbers = MakeNumberTexts();

// v in decimal, '-' first when negative.
[[gnu::always_inline]] inline char *PutInt32(char *p, std::int32_t v, const NumberTexts *numbers)
{
    std::uint32_t u = std::uint32_t(v);
    if (v < 0) {
        *p++ = '-';
        u = 0 - u;
    }
    if (u < 10000) {
        std::memcpy(p, numbers->Text[u], 8);
        return p + numbers->Length[u];
    }
    const std::uint32_t high = u / 10000, low = u - high * 10000;
    if (high < 10) {
        *p = char('0' + high);
        std::memcpy(p + 1, numbers->Padded[low], 4);
        return p + 5;
    }
    if (high < 10000) {
        std::memcpy(p, numbers->Text[high], 8);
        p += numbers->Length[high];
        std::memcpy(p, numbers->Padded[low], 4);
        return p + 4;
    }
    return MachineOutputWriter::WriteLongNumber(p, u);
}

// An HPGL point exactly as writePoint writes it: the coordinates divided
// by the factor as doubles, truncated toward zero.
inline char *HpglPoint(char *p, bool draw, std::int64_t x, std::int64_t y, double f)
{
    return MachineOutputWriter::FormatHpglPoint(p, draw, std::int64_t(double(x) / f), std::int64_t(-double(y) / f));
}

char *HpglPointsPlain(const TPolyPoint *pt, const TPolyPoint *const end, std::int64_t originX,
                      std::int64_t originY, double f, char *p)
{
#if defined(__SSE2__)
    // Both coordinates in one pair of doubles, as writePoint has them
    // (whole numbers below 2^53 are exact, negating is exact). Multiplied by
    // the reciprocal they come within 2^-21 of the true quotients (below
    // 2^31), and so does the division: unless a product lies within 2^-16
    // of a whole number, both truncate alike. Near one (a whole quotient
    // such as 0), the point is divided. A quotient beyond 32 bits shows as
    // INT32_MIN after the division; a stretch with one is written again
    // point by point.
    const NumberTexts *numbers = &Numbers;
#if defined(__GNUC__)
    asm("" : "+r"(numbers)); // the table's address in a register, not worked out again per point
#endif
    constexpr std::uint16_t PenUp = 'P' | 'U' << 8, PenDown = 'P' | 'D' << 8;
    const __m128d origin = _mm_set_pd(double(originY), double(originX));
    const __m128d negateY = _mm_set_pd(-0.0, 0.0);
    const __m128d factor = _mm_set1_pd(f);
    const __m128d reciprocal = _mm_set1_pd(1.0 / f);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const __m128d margin = _mm_set1_pd(0x1p-16), wholeLess = _mm_set1_pd(1.0 - 0x1p-16);
    const __m128i outside = _mm_set1_epi32(INT32_MIN);
    while (pt != end) {
        const TPolyPoint *const stretch = pt;
        const TPolyPoint *const stretchEnd = pt + std::min<std::ptrdiff_t>(end - pt, 256);
        char *const from = p;
        __m128i beyond = _mm_setzero_si128();
        for (; pt != stretchEnd; ++pt) {
            const __m128i xy = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(pt));
            const __m128d plate = _mm_xor_pd(_mm_add_pd(_mm_cvtepi32_pd(xy), origin), negateY);
            const __m128d product = _mm_mul_pd(plate, reciprocal);
            __m128i q = _mm_cvttpd_epi32(product);
            const __m128d fraction = _mm_and_pd(_mm_sub_pd(product, _mm_cvtepi32_pd(q)), magnitude);
            const __m128d clear = _mm_and_pd(_mm_cmpgt_pd(fraction, margin), _mm_cmplt_pd(fraction, wholeLess));
            if (_mm_movemask_pd(clear) != 3) [[unlikely]] {
                q = _mm_cvttpd_epi32(_mm_div_pd(plate, factor));
                beyond = _mm_or_si128(beyond, _mm_cmpeq_epi32(q, outside));
            }
            const std::uint64_t both = std::uint64_t(_mm_cvtsi128_si64(q));
            const std::uint16_t pen = pt->Flag != 0 ? PenDown : PenUp;
            std::memcpy(p, &pen, 2);
            p = PutInt32(p + 2, std::int32_t(std::uint32_t(both)), numbers);
            *p = ' ';
            p = PutInt32(p + 1, std::int32_t(std::uint32_t(both >> 32)), numbers);
            *p++ = ';';
        }
        if ((_mm_movemask_epi8(beyond) & 0xff) == 0) [[likely]]
            continue;
        p = from;
        for (pt = stretch; pt != stretchEnd; ++pt)
            p = HpglPoint(p, pt->Flag != 0, pt->X + originX, pt->Y + originY, f);
    }
    return p;
#else
    for (; pt != end; ++pt)
        p = HpglPoint(p, pt->Flag != 0, pt->X + originX, pt->Y + originY, f);
    return p;
#endif
}

// Steps of -16384 to 16383 with their comma, and the texts' lengths apart
// in whole words, so that a length is added to the output position
// straight from the table (both tables indexed alike).
constexpr std::int64_t StepBias = 16384;
constexpr std::uint64_t StepSpan = 32768; // a power of two: one test for both steps
struct StepTexts {
    char Text[StepSpan][8];
    std::uint64_t Length[StepSpan];
};
constexpr StepTexts MakeStepTexts()
{
    StepTexts t{};
    for (std::int64_t v = -StepBias; v < StepBias; ++v) {
        char *text = t.Text[v + StepBias];
        char digits[5] = {};
        std::int64_t n = v < 0 ? -v : v;
        int count = 0;
        do {
            digits[count++] = char('0' + n % 10);
            n /= 10;
        } while (n != 0);
        int at = 0;
        if (v < 0)
            text[at++] = '-';
        while (count > 0)
            text[at++] = digits[--count];
        text[at++] = ',';
        t.Length[v + StepBias] = std::uint64_t(at);
    }
    return t;
}
constinit const StepTexts Steps = MakeStepTexts();

// The short step of point k of a round: false when the point needs the
// general path (a long step). first/penDown: the run's first point and
// the pen before it. Points are addressed from the round's start, so no
// point's own address is worked out on the way.
[[gnu::always_inline]] inline bool ShortStep(const TPolyPoint *round, int k, const TPolyPoint *first, bool penDown,
                                             std::int64_t x, std::int64_t y, std::int64_t lastX,
                                             std::int64_t lastY, const StepTexts *steps, char *&p)
{
    const std::uint64_t atX = std::uint64_t(x + StepBias - lastX);
    std::uint64_t atY = std::uint64_t(y + StepBias - lastY);
    // Two tests rather than one of both or'ed, which costs register copies.
    if (atX >= StepSpan) [[unlikely]]
        return false;
#if defined(__GNUC__)
    asm("" : "+r"(atY)); // or the compiler joins the tests again
#endif
    if (atY >= StepSpan) [[unlikely]]
        return false;
    if (round[k].Flag == 0) [[unlikely]] {
        // The pen is as the point before left it.
        const bool down = k == 0 && round == first ? penDown : round[k - 1].Flag != 0;
        // A pen-up step of at most one unit right after drawing bridges
        // the gap drawn; any other is a move, dropped when zero.
        const bool bridge = down && atX - (StepBias - 1) <= 2 && atY - (StepBias - 1) <= 2;
        if (!bridge) {
            if (atX == std::uint64_t(StepBias) && atY == std::uint64_t(StepBias))
                return true;
            *p++ = 'M';
        }
    }
    std::memcpy(p, steps->Text[atX], 8);
    p += steps->Length[atX];
    std::memcpy(p, steps->Text[atY], 8);
    p += steps->Length[atY];
    return true;
}

// QXF steps from (lastX, lastY), the origin already taken out; penDown
// is the pen before the first point.
char *QxfStepsPlain(const TPolyPoint *pt, const TPolyPoint *const end, std::int64_t lastX, std::int64_t lastY,
                    bool penDown, char *p)
{
    const StepTexts *steps = &Steps;
#if defined(__GNUC__)
    asm("" : "+r"(steps)); // the table's address in a register, not worked out again per point
#endif
    const TPolyPoint *const first = pt;
    // Rounds start before this: one compare a round.
    const TPolyPoint *const roundsEnd = end - pt > 3 ? end - 3 : pt;
    for (;;) {
        // Four points a round: each steps from the one before without
        // moving it into the last position.
        while (pt < roundsEnd) {
            const std::int64_t x0 = pt[0].X, y0 = pt[0].Y;
            if (!ShortStep(pt, 0, first, penDown, x0, y0, lastX, lastY, steps, p))
                break;
            const std::int64_t x1 = pt[1].X, y1 = pt[1].Y;
            if (!ShortStep(pt, 1, first, penDown, x1, y1, x0, y0, steps, p)) {
                lastX = x0;
                lastY = y0;
                pt += 1;
                break;
            }
            const std::int64_t x2 = pt[2].X, y2 = pt[2].Y;
            if (!ShortStep(pt, 2, first, penDown, x2, y2, x1, y1, steps, p)) {
                lastX = x1;
                lastY = y1;
                pt += 2;
                break;
            }
            const std::int64_t x3 = pt[3].X, y3 = pt[3].Y;
            if (!ShortStep(pt, 3, first, penDown, x3, y3, x2, y2, steps, p)) {
                lastX = x2;
                lastY = y2;
                pt += 3;
                break;
            }
            lastX = x3;
            lastY = y3;
            pt += 4;
        }
        if (pt == end)
            return p;
        const std::int64_t x = pt->X, y = pt->Y;
        if (!ShortStep(pt, 0, first, penDown, x, y, lastX, lastY, steps, p)) {
            const std::int64_t dx = x - lastX, dy = y - lastY;
            const bool draw = pt->Flag != 0;
            const bool down = pt == first ? penDown : pt[-1].Flag != 0;
            const bool bridge = !draw && down && std::abs(dx) <= 1 && std::abs(dy) <= 1;
            p = MachineOutputWriter::FormatQxfStep(p, !draw && !bridge, dx, dy);
        }
        lastX = x;
        lastY = y;
        ++pt;
    }
}

#if defined(LX_WIDE_DIGITS)
// GCC 12 warns of the undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

std::atomic<bool> WideAllowed{true};

bool WideSupported()
{
    static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                                  && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq")
                                  && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2")
                                  && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")
                                  && __builtin_cpu_supports("popcnt");
    return supported;
}

bool WideDigits()
{
    return WideSupported() && WideAllowed.load(std::memory_order_relaxed);
}

// Keeps a constant in a register: the compiler would otherwise make it
// again on every round.
template <class Vector> [[gnu::always_inline]] inline void InRegister(Vector &v)
{
    asm("" : "+v"(v));
}

// What FourDigitWords divides and shifts by, and ten.
struct DigitConstants {
    __m512i Divisors, Shifts, Ten;
};
LX_WIDE inline DigitConstants MakeDigitConstants()
{
    DigitConstants c{_mm512_set1_epi64(std::int64_t(0x8000'3334'147b'20c5)), // 32768, 13108, 5243, 8389
                     _mm512_set1_epi64(std::int64_t(0x0001'0003'0005'0009)), _mm512_set1_epi16(10)};
    InRegister(c.Divisors);
    InRegister(c.Shifts);
    InRegister(c.Ten);
    return c;
}

// Words of four numbers 0 to 9999 (times four) into their digits, each
// number's four digits a quadword, first digit first: n / 1000, n / 100,
// n / 10 and n by a multiply-high and a shift, then each less ten times
// the one before it.
LX_WIDE inline __m512i FourDigitWords(__m512i fourTimes, const DigitConstants &c)
{
    const __m512i q = _mm512_srlv_epi16(_mm512_mulhi_epu16(fourTimes, c.Divisors), c.Shifts);
    return _mm512_sub_epi16(q, _mm512_mullo_epi16(_mm512_slli_epi64(q, 16), c.Ten));
}

// The 48 bytes of four points, read exactly (a masked read of 64 bytes
// measured far slower).
LX_WIDE inline __m512i LoadFourPoints(const TPolyPoint *pt)
{
    static_assert(sizeof(TPolyPoint) == 12);
    const char *const bytes = reinterpret_cast<const char *>(pt);
    return _mm512_inserti32x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 32)), 2);
}

// Which digits to keep: a group of digits starts at each bit of start
// and ends before the next bit of last; zero has a bit per '0'. Zeros
// before a group's first other digit are dropped, its last digit never.
inline std::uint64_t LeadingZeros(std::uint64_t zero, std::uint64_t start, std::uint64_t last)
{
    zero &= ~last;
    return zero & ~(zero + start);
}

// HPGL points four at a time while four are left; returns the end and
// moves pt past the points written. The same quotients as the plain path
// (the same check for products near whole numbers); four points with a
// quotient beyond five digits (two and a half metres) go through it.
LX_WIDE char *HpglPointsWide(const TPolyPoint *&ptRef, const TPolyPoint *const end, std::int64_t originX,
                             std::int64_t originY, double f, char *p)
{
    // Each point as "PD-xxxxx -yyyyy;" (16 bytes) from two tables: the
    // four low digits of the eight numbers, and their signs ('-' or 0),
    // first digits, the pens and the fixed characters. Bytes that are 0,
    // and zeros before a number's first other digit, are compressed away.
    alignas(64) static constexpr std::uint16_t Spread[32] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                                             4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7};
    constexpr int Signs = 64, Firsts = 72, Pens = 80, Letter = 84, Space = 85, End = 86;
    struct Layout {
        alignas(64) std::uint8_t Index[64];
    };
    static constexpr Layout Layouts = [] {
        Layout l{};
        for (int i = 0; i < 4; ++i) {
            std::uint8_t *at = l.Index + 16 * i;
            at[0] = Letter;
            at[1] = std::uint8_t(Pens + i);
            at[8] = Space;
            at[15] = End;
            for (int c = 0; c < 2; ++c) {
                const int n = 2 * i + c;
                std::uint8_t *number = at + 2 + 7 * c;
                number[0] = std::uint8_t(Signs + n);
                number[1] = std::uint8_t(Firsts + n);
                for (int d = 0; d < 4; ++d)
                    number[2 + d] = std::uint8_t(4 * n + d);
            }
        }
        return l;
    }();
    constexpr std::uint64_t EachPoint = 0x0001000100010001ull;
    constexpr std::uint64_t Start = (1ull << 3 | 1ull << 10) * EachPoint;
    constexpr std::uint64_t Last = (1ull << 7 | 1ull << 14) * EachPoint;
    alignas(64) static constexpr std::uint32_t Pick[16] = {0, 1, 3, 4, 6, 7, 9, 10, 2, 5, 8, 11, 0, 0, 0, 0};

    const TPolyPoint *pt = ptRef;
    const __m512i pick = _mm512_load_si512(Pick);
    const __m512i spread = _mm512_load_si512(Spread);
    const __m512i layout = _mm512_load_si512(Layouts.Index);
    const double ox = double(originX), oy = double(originY);
    const __m512d origin = _mm512_setr_pd(ox, oy, ox, oy, ox, oy, ox, oy);
    const __m512d signY = _mm512_setr_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0);
    const __m512d factor = _mm512_set1_pd(f), reciprocal = _mm512_set1_pd(1.0 / f);
    const __m512d margin = _mm512_set1_pd(0x1p-16), wholeLess = _mm512_set1_pd(1.0 - 0x1p-16);
    __m256i largest = _mm256_set1_epi32(99999), byTenThousand = _mm256_set1_epi32(6711);
    __m256i tenThousand = _mm256_set1_epi32(10000);
    __m128i flagByte = _mm_set1_epi32(0xff), minus = _mm_set1_epi8('-'), zeroDigit = _mm_set1_epi8('0');
    __m128i down = _mm_setr_epi8('D', 'D', 'D', 'D', 'P', ' ', ';', 0, 0, 0, 0, 0, 0, 0, 0, 0);
    __m128i up = _mm_setr_epi8('U', 'U', 'U', 'U', 'P', ' ', ';', 0, 0, 0, 0, 0, 0, 0, 0, 0);
    __m512i zeroDigits = _mm512_set1_epi8('0');
    InRegister(largest);
    InRegister(byTenThousand);
    InRegister(tenThousand);
    InRegister(flagByte);
    InRegister(minus);
    InRegister(zeroDigit);
    InRegister(down);
    InRegister(up);
    InRegister(zeroDigits);
    const DigitConstants digit = MakeDigitConstants();
    // The next round's points are read before this round's text is stored.
    __m512i next = end - pt >= 4 ? LoadFourPoints(pt) : _mm512_setzero_si512();
    while (end - pt >= 4) {
        const __m512i raw = _mm512_permutexvar_epi32(pick, next);
        if (end - pt >= 8)
            next = LoadFourPoints(pt + 4);
        const __m512d plate = _mm512_xor_pd(_mm512_add_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(raw)), origin), signY);
        const __m512d product = _mm512_mul_pd(plate, reciprocal);
        __m256i q = _mm512_cvttpd_epi32(product);
        const __m512d fraction = _mm512_abs_pd(_mm512_sub_pd(product, _mm512_cvtepi32_pd(q)));
        const __mmask8 clear = _mm512_cmp_pd_mask(fraction, margin, _CMP_GT_OQ)
                               & _mm512_cmp_pd_mask(fraction, wholeLess, _CMP_LT_OQ);
        if (clear != 0xff) [[unlikely]]
            q = _mm512_cvttpd_epi32(_mm512_div_pd(plate, factor));
        const __m256i magnitude = _mm256_abs_epi32(q);
        if (_mm256_cmpgt_epu32_mask(magnitude, largest) != 0) [[unlikely]] {
            p = HpglPointsPlain(pt, pt + 4, originX, originY, f, p);
            pt += 4;
            continue;
        }
        // n / 10000 for n below 100000 as (n / 16) * 6711 / 2^22.
        const __m256i first = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(magnitude, 4), byTenThousand), 22);
        const __m256i low = _mm256_sub_epi32(magnitude, _mm256_mullo_epi32(first, tenThousand));
        const __m128i times4 = _mm_slli_epi16(_mm256_cvtepi32_epi16(low), 2);
        const __m512i words = FourDigitWords(_mm512_permutexvar_epi16(spread, _mm512_castsi128_si512(times4)), digit);
        const __m256i lowDigits = _mm256_add_epi8(_mm512_cvtepi16_epi8(words), _mm512_castsi512_si256(zeroDigits));
        const __m128i signs = _mm_and_si128(_mm256_cvtepi32_epi8(_mm256_srai_epi32(q, 31)), minus);
        const __m128i firsts = _mm_add_epi8(_mm256_cvtepi32_epi8(first), zeroDigit);
        const __m128i pens = _mm_mask_blend_epi8(_mm_test_epi32_mask(_mm512_extracti32x4_epi32(raw, 2), flagByte), up, down);
        const __m256i other = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(signs, firsts)), pens, 1);
        const __m512i text = _mm512_permutex2var_epi8(_mm512_castsi256_si512(lowDigits), layout, _mm512_castsi256_si512(other));
        // Both masks read at once: the compiler would otherwise test the
        // bytes under the first, one long chain of waits.
        std::uint64_t nonzero = _mm512_test_epi8_mask(text, text);
        asm("" : "+r"(nonzero));
        const std::uint64_t lead = LeadingZeros(_mm512_cmpeq_epi8_mask(text, zeroDigits), Start, Last);
        const std::uint64_t mask = nonzero & ~lead;
        _mm512_storeu_si512(p, _mm512_maskz_compress_epi8(mask, text));
        p += _mm_popcnt_u64(mask);
        pt += 4;
    }
    ptRef = pt;
    return p;
}

// The step-table entries of eight QXF points (x and y in the low and
// high half of 32 bits, two points to a word) and whether they all are
// short steps.
struct QxfEight {
    std::uint64_t Entries[4];
    bool Short;
};

// The entries of the eight points at pt; before holds the last point of
// the eight before them (lanes 14 and 15) and becomes these eight's.
LX_WIDE [[gnu::always_inline]] inline QxfEight PrepareEight(const TPolyPoint *pt, __m512i &before)
{
    // x and y of the eight points (two reads, 96 bytes), point by point;
    // the points before them are the same moved on by one.
    alignas(64) static constexpr std::uint32_t PickXy[16] = {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22};
    const char *const bytes = reinterpret_cast<const char *>(pt);
    const __m512i xy = _mm512_permutex2var_epi32(
        _mm512_loadu_si512(bytes), _mm512_load_si512(PickXy),
        _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + 64))));
    const __m512i last = _mm512_alignr_epi32(xy, before, 14);
    before = xy;
    const __m512i step = _mm512_sub_epi32(xy, last);
    const __m512i entry = _mm512_add_epi32(step, _mm512_set1_epi32(std::int32_t(StepBias)));
    // Outside the table, or past 32 bits (the signs of the points differ
    // and the step's differs from the point's).
    const __mmask16 outside = _mm512_cmpge_epu32_mask(entry, _mm512_set1_epi32(std::int32_t(StepSpan)))
                              | _mm512_movepi32_mask(_mm512_ternarylogic_epi32(xy, last, step, 0x18));
    QxfEight e;
    e.Short = outside == 0;
    const __m256i words = _mm512_cvtepi32_epi16(entry);
    const __m128i low = _mm256_castsi256_si128(words), high = _mm256_extracti128_si256(words, 1);
    e.Entries[0] = std::uint64_t(_mm_cvtsi128_si64(low));
    e.Entries[1] = std::uint64_t(_mm_extract_epi64(low, 1));
    e.Entries[2] = std::uint64_t(_mm_cvtsi128_si64(high));
    e.Entries[3] = std::uint64_t(_mm_extract_epi64(high, 1));
    return e;
}

// QXF steps eight points at a time while eight are left; moves pt past
// the points written. pt[-1] is the point the first one steps from. The
// steps of eight points and their table entries are worked out at once, a
// round ahead of writing them, so that the texts come from the table
// without waiting for the vector unit; the rest is ShortStep's. (Forming
// and compressing the texts in the vector unit measured slower.) Eight
// points with a long step go through the plain path.
// The eight points at pt as ShortStep writes them, from their entries.
LX_WIDE [[gnu::always_inline]] inline char *WriteEight(const QxfEight &e, const TPolyPoint *pt, const StepTexts *steps,
                                                       char *p)
{
    if (!e.Short) [[unlikely]]
        return QxfStepsPlain(pt, pt + 8, pt[-1].X, pt[-1].Y, pt[-1].Flag != 0, p);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        // One instruction an entry: a zero-extension, a field or a shift.
        const std::uint64_t pair = e.Entries[k / 2];
        const std::uint64_t atX = k % 2 == 0 ? pair & 0xffff : _bextr_u64(pair, 32, 16);
        const std::uint64_t atY = k % 2 == 0 ? _bextr_u64(pair, 16, 16) : pair >> 48;
        if (pt[k].Flag == 0) [[unlikely]] {
            // As ShortStep: a pen-up step of at most one unit right after
            // drawing bridges the gap; any other is a move, dropped when zero.
            const bool bridge = pt[k - 1].Flag != 0 && atX - (StepBias - 1) <= 2 && atY - (StepBias - 1) <= 2;
            if (!bridge) {
                if (atX == std::uint64_t(StepBias) && atY == std::uint64_t(StepBias))
                    continue;
                *p++ = 'M';
            }
        }
        std::memcpy(p, steps->Text[atX], 8);
        p += steps->Length[atX];
        std::memcpy(p, steps->Text[atY], 8);
        p += steps->Length[atY];
    }
    return p;
}

LX_WIDE char *QxfStepsWide(const TPolyPoint *&ptRef, const TPolyPoint *const end, char *p)
{
    const StepTexts *steps = &Steps;
    asm("" : "+r"(steps)); // the table's address in a register, not worked out again per point
    const TPolyPoint *pt = ptRef;
    if (end - pt < 8)
        return p;
    __m512i before = _mm512_mask_set1_epi32(_mm512_maskz_set1_epi32(0x4000, pt[-1].X), 0x8000, pt[-1].Y);
    if (end - pt >= 16) {
        // Sixteen points a round: the rounds' own work counts for less.
        QxfEight nextFirst = PrepareEight(pt, before), nextSecond = PrepareEight(pt + 8, before);
        for (;;) {
            const QxfEight first = nextFirst, second = nextSecond;
            const bool more = end - pt >= 32;
            if (more) {
                nextFirst = PrepareEight(pt + 16, before);
                nextSecond = PrepareEight(pt + 24, before);
            }
            p = WriteEight(first, pt, steps, p);
            p = WriteEight(second, pt + 8, steps, p);
            pt += 16;
            if (!more)
                break;
        }
    }
    if (end - pt >= 8) {
        p = WriteEight(PrepareEight(pt, before), pt, steps, p);
        pt += 8;
    }
    ptRef = pt;
    return p;
}
#endif

char *QxfSteps(const TPolyPoint *pt, const TPolyPoint *const end, std::int64_t lastX, std::int64_t lastY,
               bool penDown, char *p)
{
#if defined(LX_WIDE_DIGITS)
    // The first point steps from the send's position; the others from the point before.
    if (end - pt >= 9 && WideDigits()) {
        p = QxfStepsPlain(pt, pt + 1, lastX, lastY, penDown, p);
        ++pt;
        p = QxfStepsWide(pt, end, p);
        return QxfStepsPlain(pt, end, pt[-1].X, pt[-1].Y, pt[-1].Flag != 0, p);
    }
#endif
    return QxfStepsPlain(pt, end, lastX, lastY, penDown, p);
}

char *HpglPoints(const TPolyPoint *pt, const TPolyPoint *const end, std::int64_t originX, std::int64_t originY,
                 double f, char *p)
{
#if defined(LX_WIDE_DIGITS)
    if (end - pt >= 4 && WideDigits())
        p = HpglPointsWide(pt, end, originX, originY, f, p);
#endif
    return HpglPointsPlain(pt, end, originX, originY, f, p);
}

#if defined(LX_WIDE_DIGITS)
#pragma GCC diagnostic pop
#endif

} // namespace

MachineStep StepToPoint(MachineSendState &state, std::int32_t px, std::int32_t py, int page)
{
    MachineStep step;
    step.X = std::int64_t(px) + state.OriginX;
    step.Y = std::int64_t(py) + state.OriginY;
    if (state.PagedOutput && page >= 0 && std::size_t(page) < state.PageYOffsets.size())
        step.Y -= state.PageYOffsets[std::size_t(page)];
    step.Dx = step.X - state.LastMachineX;
    step.Dy = step.Y - state.LastMachineY;
    state.MachineX += step.Dx;
    state.MachineY += step.Dy;
    return step;
}

QByteArray QxfParameterBlock(std::int32_t height, std::int32_t depth, const TEngraveParameters &p)
{
    return "P" + Num(height) + "," + Num(depth) + "," + Num(p.DOWNSPEED) + "," + Num(std::int64_t(p.DELAY) * 10) + ","
           + Num(p.SPEED) + ",";
}

bool MachinePathWriter::AllowWideFormatting(bool allow)
{
#if defined(LX_WIDE_DIGITS)
    WideAllowed.store(allow, std::memory_order_relaxed);
    return WideSupported();
#else
    (void)allow;
    return false;
#endif
}

MachinePathWriter::MachinePathWriter(MachineSendState &state, MachineOutputWriter &out,
                                     const MachineOutputTexts &texts)
    : m_state(state), m_out(out), m_texts(texts)
{
}

std::uint8_t MachinePathWriter::SwitchPass(std::uint8_t kind, std::uint8_t previous)
{
    const bool frame = kind == EngraveFrame && previous != EngraveFrame;
    const bool cutOut = kind == EngraveCutOut && previous != EngraveCutOut;
    if ((frame || cutOut)
        && (m_state.ProtocolType == ProtocolQxf || m_state.ProtocolType == ProtocolQxf2))
        m_out.write(MachineText(frame ? m_texts.FrameLine : m_texts.CutOutLine));
    return kind;
}

int MachinePathWriter::FindToolSlotForPath(std::int32_t toolWidth, std::int32_t colour)
{
    for (int i = 0; i < MachineToolCount; ++i) {
        const TMachineTool &tool = m_state.Tools[std::size_t(i)];
        if (tool.Size == toolWidth)
            return i + 1;
        if (m_state.UseColorForToolChanger && tool.Color == colour) {
            m_state.CurrentToolColour = colour;
            return i + 1;
        }
    }
    return 1;
}

void MachinePathWriter::writePassDefinitions(const MachinePathObject &object, std::int32_t passDepth)
{
    const TEngraveParameters &p = object.Params;
    const bool cutOut = object.Mode == EngraveCutOut;
    const std::int32_t total = cutOut ? p.BTHICKNESS : p.DEPTH;
    // A pass depth of 0 (or beyond the total) is one pass at full depth.
    std::int32_t d = passDepth;
    if (d <= 0 || d > total)
        d = total;
    std::int32_t n = d > 0 ? total / d : 0;
    const std::int32_t rest = d > 0 ? total - n * d : 0;

    // The cleaning pass goes once more over the path, deeper by its extra depth.
    const bool cleaning = !cutOut && object.CleaningPass;
    const int lastPass = n + (rest > 0 ? 1 : 0) + (cleaning ? 1 : 0);
    // Mode 1 prompts before every pass but the first, mode 2 before the last.
    auto prompt = [&](int k) -> QByteArray {
        if (cutOut || k == 1 || (object.PassPromptMode != 1 && !(object.PassPromptMode == 2 && k == lastPass)))
            return {};
        QByteArray s = (",W0,S0,D" + MachineText(m_texts.BetweenPasses)).left(24);
        s = (s + ",t4,D").left(29);
        s = (s + MachineText(m_texts.SecondLine)).left(45);
        return (s + ",S1").left(48);
    };
    auto tail = [&](std::int32_t depth) { return QxfParameterBlock(p.HEIGHT, depth, p) + "b,"; };
    auto pass = [&](int k, std::int32_t z, std::int32_t depth) {
        QByteArray c;
        if (cutOut) {
            c = "B" + Num(k) + ",D" + MachineText(m_texts.CutOutPass) + " " + Num(k) + ",Z" + Num(z) + ",0,WO,P"
                + Num(p.BHEIGHT) + "," + Num(depth) + "," + Num(p.BDOWNSPEED) + "," + Num(std::int64_t(p.BDELAY) * 10)
                + "," + Num(p.BSPEED) + ",b,W1,";
        } else {
            c = "B" + Num(k) + prompt(k) + ",Z" + Num(z) + ",0," + tail(depth);
        }
        m_out.write(c);
    };
    for (int k = 1; k <= n; ++k)
        pass(k, d, std::int32_t(k) * d);
    if (rest > 0)
        pass(n + 1, rest, total);
    if (cleaning)
        m_out.write("B" + Num(lastPass) + prompt(lastPass) + "," + tail(std::int32_t(std::int64_t(total) + object.CleaningDepth)));
    m_out.write("B0,f,");
}

void MachinePathWriter::writePoint(const MachinePathObject &object, std::int32_t px, std::int32_t py, bool draw)
{
    const auto [x, y, dx, dy] = StepToPoint(m_state, px, py, object.Page);
    if (m_state.MachineOutputActive) {
        switch (m_state.ProtocolType) {
        case ProtocolQxf: {
            const bool bridge = !draw && m_state.PenDown && std::abs(dx) <= 1 && std::abs(dy) <= 1;
            m_out.writeQxfStep(!draw && !bridge, dx, dy);
            break;
        }
        case ProtocolHpgl: {
            const double f = m_state.HpglUnitFactor > 0 ? m_state.HpglUnitFactor : 1.0;
            // The conversion truncates toward zero.
            m_out.writeHpglPoint(draw, std::int64_t(double(x) / f), std::int64_t(-double(y) / f));
            break;
        }
        default:
            break; // VBI writes no commands
        }
    }
    m_state.LastMachineX = m_state.MachineX;
    m_state.LastMachineY = m_state.MachineY;
    m_state.PenDown = draw;
}

// Each point as writePoint writes it. A run that starts where the machine
// stands is formatted in one go: here and now, or by the writer's workers
// while the passes run in parallel.
void MachinePathWriter::writePoints(const MachinePathObject &object, int first, int last)
{
    if (first > last)
        return;
    MachineSendState &s = m_state;
    const TPolyPoint *pt = object.Points.data() + (first - 1);
    const TPolyPoint *const end = object.Points.data() + last;
    const bool qxf = s.ProtocolType == ProtocolQxf;
    if (!s.MachineOutputActive || (!qxf && s.ProtocolType != ProtocolHpgl) || s.MachineX != s.LastMachineX
        || s.MachineY != s.LastMachineY) {
        for (; pt != end; ++pt)
            writePoint(object, pt->X, pt->Y, pt->Flag != 0);
        return;
    }
    const std::int64_t originX = s.OriginX;
    std::int64_t originY = s.OriginY;
    if (s.PagedOutput && object.Page >= 0 && std::size_t(object.Page) < s.PageYOffsets.size())
        originY -= s.PageYOffsets[std::size_t(object.Page)];
    PointRun here;
    PointRun &run = m_deferRuns ? m_runs.emplace_back() : here; // kept until the workers are done
    run.Points = pt;
    run.OriginX = originX;
    run.OriginY = originY;
    run.LastX = s.LastMachineX;
    run.LastY = s.LastMachineY;
    run.PenDown = s.PenDown;
    run.Hpgl = !qxf;
    run.HpglFactor = s.HpglUnitFactor > 0 ? s.HpglUnitFactor : 1.0;
    m_out.writeDeferred({FormatPointRun, &run, std::size_t(end - pt)});
    // Each step moves the machine to its point, so the run ends on its last one.
    const TPolyPoint &lastPoint = end[-1];
    s.MachineX = s.LastMachineX = lastPoint.X + originX;
    s.MachineY = s.LastMachineY = lastPoint.Y + originY;
    s.PenDown = lastPoint.Flag != 0;
}

// Points [from, to) of a run, each as writePoint writes it; a part that
// does not start the run takes the position and pen from the point before it.
char *MachinePathWriter::FormatPointRun(const void *context, std::size_t from, std::size_t to, char *p)
{
    const PointRun &run = *static_cast<const PointRun *>(context);
    const TPolyPoint *const pt = run.Points + from;
    const TPolyPoint *const end = run.Points + to;
    if (run.Hpgl)
        return HpglPoints(pt, end, run.OriginX, run.OriginY, run.HpglFactor, p);
    // Steps come from the points as they stand: the origin drops out of a
    // difference, so only the run's start is moved by it.
    if (from > 0)
        return QxfSteps(pt, end, pt[-1].X, pt[-1].Y, pt[-1].Flag != 0, p);
    return QxfSteps(pt, end, run.LastX - run.OriginX, run.LastY - run.OriginY, run.PenDown, p);
}

void MachinePathWriter::OutputPath(const MachinePathObject &object)
{
    MachineSendState &s = m_state;
    const TEngraveParameters &p = object.Params;
    const bool qxf = s.ProtocolType == ProtocolQxf;
    const bool hpgl = s.ProtocolType == ProtocolHpgl;
    if (!qxf && !hpgl && s.ProtocolType != ProtocolVbi)
        return; // the other dialects have writers of their own

    const int start = object.FirstPathPoint();
    const int count = int(object.Points.size());
    const std::int32_t passDepth =
        (p.BGDEPTH < p.DEPTH || object.Mode == EngraveCutOut) ? p.BGDEPTH : p.DEPTH;

    // The first two points carry the object's commands; the rest are plain points.
    for (int i = start; i <= std::min(count, 2); ++i) {
        const TPolyPoint &pt = object.Points[std::size_t(i - 1)];
        bool draw = pt.Flag != 0;
        if (i == 1) {
            s.PenDown = false;
            draw = false;
            if (!SameParameterBlock(p, s.LastParameterBlock) && s.MachineOutputActive
                && object.Mode == EngraveNormal) {
                if (qxf)
                    m_out.write(QxfParameterBlock(p.HEIGHT, p.DEPTH, p));
                else if (hpgl)
                    m_out.write("AS" + Num(p.SPEED) + ";VS" + Num(p.DOWNSPEED) + ";ZO" + Num(p.DEPTH) + ";");
            }
        }
        if (i == 2) {
            if (qxf && object.Mode == EngraveNormal && s.MachineOutputActive
                && p.TOOLWIDTH != s.LastParameterBlock.TOOLWIDTH) {
                QByteArray c = ("W0,S0,D" + MachineText(m_texts.ToolChange)).left(23);
                c = (c + "(").left(24);
                c += QByteArray::number(p.TOOLWIDTH / 100.0, 'f', s.InchDisplay ? 3 : 2);
                c += " mm) !,t4,D" + MachineText(m_texts.SecondLine) + ",S1,";
                m_out.write(c);
            }
            if (hpgl && s.MachineOutputActive
                && (p.TOOLWIDTH != s.LastParameterBlock.TOOLWIDTH || object.Colour != s.CurrentToolColour))
                m_out.write("SP" + Num(FindToolSlotForPath(p.TOOLWIDTH, object.Colour)) + ";");
            s.LastParameterBlock = p;
            if (object.Mode != EngraveCutOut)
                SwitchPass(object.Mode, 0);
            if (qxf && s.MachineOutputActive && (object.Mode == EngraveCutOut || object.MultiPass))
                writePassDefinitions(object, passDepth);
        }
        writePoint(object, pt.X, pt.Y, draw);
    }
    writePoints(object, std::max(start, 3), count);
    if (s.MachineOutputActive && qxf && (object.Mode == EngraveCutOut || object.MultiPass))
        m_out.write("l,");
}

void MachinePathWriter::OutputPasses(const std::vector<MachinePathObject> &objects, int first, int last,
                                     const TEngraveParameters &defaults)
{
    static constexpr std::uint8_t ModeOfPass[4] = {EngraveNone, EngraveNormal, EngraveCutOut, EngraveFrame};
    // A long job's points are formatted on worker threads while this one
    // writes; the bytes are the same.
    const int workers = m_parallel.Workers >= 0 ? m_parallel.Workers : MachineOutputWriter::DefaultWorkers();
    std::size_t points = 0;
    for (const MachinePathObject &object : objects)
        points += object.Points.size();
    const bool parallel = workers > 0 && m_parallel.BatchPoints > 0 && points >= m_parallel.MinPoints
                          && m_state.MachineOutputActive && !m_out.parallel()
                          && (m_state.ProtocolType == ProtocolQxf || m_state.ProtocolType == ProtocolHpgl);
    struct Section {
        MachinePathWriter &w;
        bool on;
        ~Section()
        {
            if (on) {
                w.m_out.endParallel(); // the workers are done with the runs after it
                w.m_deferRuns = false;
                w.m_runs.clear();
            }
        }
    } section{*this, parallel};
    if (parallel) {
        m_out.beginParallel(workers, m_parallel.BatchPoints);
        m_deferRuns = m_out.parallel();
    }
    std::uint8_t previous = 0;
    for (int pass = std::max(first, 1); pass <= std::min(last, 3); ++pass) {
        const std::uint8_t mode = ModeOfPass[pass];
        for (std::size_t j = 0; j < objects.size(); ++j) {
            const MachinePathObject &object = objects[j];
            if (object.Mode == EngraveCutOut && previous != EngraveCutOut)
                previous = SwitchPass(EngraveCutOut, previous);
            if (object.Mode == EngraveNone || object.Mode != mode)
                continue;
            if (object.Raster) {
                OutputBitmapObject(m_out, m_state, *object.Raster, object.Page);
                continue;
            }
            if (j == 0)
                m_state.LastParameterBlock = defaults;
            OutputPath(object);
        }
    }
}

} // namespace lx
