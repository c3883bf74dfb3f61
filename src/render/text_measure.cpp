/*
 * Finds the character objects of a text and measures its characters, lines and whole extent in
 * model units. Characters are first gathered into a table by their number, either by a walk over
 * the job or from a TTextGroupIndex; TTextMeasurer then goes through the header's lines and looks
 * up each letter's object by that number. Engraving widths come from the font selected in
 * EngravingText(), TrueType widths from TrueTypeMeasureHooks. The functions at the end join lookup
 * and measuring for a single question.
 */
#include "render/text_measure.h"
#include "platform/int32_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/character_font.h"
#include "model/group_lookup.h"
#include "platform/code_page.h"
#include "render/engraving_font.h"
#include "render/engraving_text_strokes.h"
#include "render/painter_settings.h"
#include "settings/program_option.h"

namespace lx {

// Until CharAdvance is set, every TrueType width measured here is 0.
TTrueTypeMeasureHooks TrueTypeMeasureHooks;

namespace {

bool IsBarcode(const TBMObject &o) { return o.FontType == FontKind::Barcode; }
// Elements 15 and 16 of a character's TextFlags. EngravingChar tests lowered first, so that one
// wins if both are set.
bool IsRaised(const TBMObject &o) { return o.TextFlags.Has(15); }
bool IsLowered(const TBMObject &o) { return o.TextFlags.Has(16); }

} // namespace

// ---- characters of a group ----

namespace {

// The header carries the same group number as its letters, so it has to be kept out by kind.
bool IsMember(const TBMObject &o, std::int32_t group)
{
    return o.Group == group && o.Kind != ObjectKind::DataHeader;
}

// Fills the slot of o's number when it is still empty (numbers 1 .. limit);
// true when it did.
bool Take(std::vector<TBMObject *> &byNumber, TBMObject &o, int limit)
{
    if (o.GroupIndex < 1 || o.GroupIndex > limit)
        return false;
    const std::size_t k = std::size_t(o.GroupIndex);
    // The table grows only as far as the numbers met; slot 0 stays unused so that a number is its
    // own index.
    if (byNumber.size() <= k)
        byNumber.resize(k + 1, nullptr);
    // The first object with a number keeps it; later duplicates are ignored.
    if (byNumber[k])
        return false;
    byNumber[k] = &o;
    return true;
}

} // namespace

TTextGroupChars::TTextGroupChars(TBMJob &job, std::int32_t group, int count)
{
    if (group == 0 || count <= 0)
        return;
    m_byNumber.assign(std::size_t(count) + 1, nullptr);
    // Counts empty slots, not objects seen, so a duplicate number does not end the walk too early.
    int missing = count;
    for (int i = 1; i < job.Count() && missing > 0; ++i) {
        TBMObject &o = job.Items(i);
        if (IsMember(o, group) && Take(m_byNumber, o, count))
            --missing;
    }
}

TTextGroupChars MemberHeaderChars(TBMJob &job, const TBMObject &header, int count)
{
    if (count <= 0)
        return {};
    std::vector<TBMObject *> byNumber(std::size_t(count) + 1, nullptr);
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        // Letters belong to a grouped header when both the group and the complete list of links
        // agree, which keeps apart several such texts inside one group.
        if (&o != &header && o.Kind == ObjectKind::Character && o.Group == header.Group && o.Links == header.Links)
            Take(byNumber, o, count);
    }
    return TTextGroupChars(std::move(byNumber));
}

// Gives null both for numbers outside the table and for letters without an object; the measuring
// loops skip those.
TBMObject *TTextGroupChars::At(int number) const
{
    if (number < 1 || std::size_t(number) >= m_byNumber.size())
        return nullptr;
    return m_byNumber[std::size_t(number)];
}

TTextGroupIndex::TTextGroupIndex(TBMJob &job)
{
    // A group cannot have more characters than the job has objects; larger
    // numbers come from damaged files and are left out.
    const int limit = job.Count();
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        // A grouped barcode or variable text is no text of its group.
        if (o.Group == 0 || IsMemberHeader(o))
            continue;
        // The letters of a text put into a group name it first in their links.
        const bool grouped = o.Kind != ObjectKind::DataHeader && !o.Links.empty();
        // A grouped letter is filed under its text's number, not its own group: with Group 9 and a
        // first link to 4 it goes to entry 4. Letters may come before their header, so an entry
        // can exist with no header yet.
        Entry &e = m_groups[grouped ? o.Links.front().LinkGroup : o.Group];
        if (o.Kind == ObjectKind::DataHeader) {
            if (!e.Header)
                e.Header = &o;
        } else {
            Take(e.ByNumber, o, limit);
        }
    }
}

TBMObject *TTextGroupIndex::Header(std::int32_t group) const
{
    const auto it = m_groups.find(group);
    return it != m_groups.end() ? it->second.Header : nullptr;
}

TTextGroupChars TTextGroupIndex::Chars(std::int32_t group, int count) const
{
    const auto it = m_groups.find(group);
    if (it == m_groups.end() || count <= 0)
        return {};
    const std::vector<TBMObject *> &all = it->second.ByNumber;
    // Slots 0 to count are copied and missing ones filled with null. If the entry holds numbers up
    // to 7 and the text has 5 letters, 6 and 7 are dropped.
    std::vector<TBMObject *> byNumber(all.begin(),
                                      all.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(all.size()), count + 1));
    byNumber.resize(std::size_t(count) + 1, nullptr);
    return TTextGroupChars(std::move(byNumber));
}

TTextGroupFound FindTextGroup(TBMJob &job, std::int32_t group)
{
    TTextGroupFound found;
    if (group == 0)
        return found;
    // Characters met before the header are kept up to the job's size; once
    // the header tells how many there are, the walk ends when all are found.
    std::vector<TBMObject *> byNumber;
    int limit = job.Count();
    // -1 means the header has not been met, which keeps the walk going; 0 ends it.
    int missing = -1;
    for (int i = 1; i < job.Count() && missing != 0; ++i) {
        TBMObject &o = job.Items(i);
        // A text put into a group keeps its header's number; its letters
        // take the group's and name their text first in their links.
        const bool own = o.Group == group && !IsMemberHeader(o);
        const bool grouped = !own && o.Kind != ObjectKind::DataHeader && !o.Links.empty()
                             && o.Links.front().LinkGroup == group;
        if (!own && !grouped)
            continue;
        if (o.Kind != ObjectKind::DataHeader) {
            if (Take(byNumber, o, limit) && missing > 0)
                --missing;
            continue;
        }
        // The first header found is the group's; further ones are passed over.
        if (found.Header)
            continue;
        found.Header = &o;
        // From here on numbers beyond the text's length are refused, and the resize cuts off those
        // already collected. For a text of three letters with 1 and 3 already met, one is missing
        // and the walk ends at number 2. An empty text ends it at once.
        limit = TextCharCount(o);
        byNumber.resize(std::size_t(limit) + 1, nullptr);
        missing = 0;
        for (int k = 1; k <= limit; ++k)
            missing += byNumber[std::size_t(k)] ? 0 : 1;
    }
    if (!found.Header)
        return found;
    byNumber.resize(std::size_t(limit) + 1);
    found.Chars = TTextGroupChars(std::move(byNumber));
    return found;
}

// Line breaks do not count: the lines "AB" and "C" make 3, matching the numbering of the character
// objects.
int TextCharCount(const TBMObject &header)
{
    qsizetype n = 0;
    for (const QString &line : header.Lines)
        n += line.size();
    return int(std::min<qsizetype>(n, std::numeric_limits<int>::max()));
}

// ---- measurer ----

TTextMeasurer::TTextMeasurer()
{
    // Without program options the members keep their initial values.
    if (ProgramOptions) {
        UpCharSize = ProgramOptions->UpCharSize;
        DownCharSize = ProgramOptions->DownCharSize;
    }
    // The same font folder and bracket option the painter draws with.
    TEngravingText &t = EngravingText();
    t.Settings.FontFolder = PainterSettings.FontFolder;
    t.Settings.ManualKerning = PainterSettings.ManualKerning;
    m_manualKerning = PainterSettings.ManualKerning;
}

const TEngravingFontV2 *TTextMeasurer::Font(const QString &name)
{
    // m_haveFont tells a first request from one for an empty name, which would otherwise match the
    // initial m_fontName.
    if (m_haveFont && name == m_fontName)
        return m_font;
    // Set before the attempt, so a failure is remembered too and an unreadable font is not tried
    // again for each letter.
    m_haveFont = true;
    m_fontName = name;
    TEngravingText &t = EngravingText();
    try {
        t.SelectEngravingFont(name);
        m_font = &t.CurrentEngravingFont();
    } catch (const EngravingFontError &) {
        m_font = nullptr; // an unreadable font has no width
    }
    return m_font;
}

std::int32_t TTextMeasurer::EngravingChar(const TBMObject &c, char16_t ch, double letterSpacing)
{
    // Raised and lowered characters are measured at their reduced size: Size 1000 with UpCharSize
    // 0.6 is measured at 600.
    std::int32_t h = c.Size;
    if (IsLowered(c))
        h = RoundToInt32(DownCharSize * c.Size);
    else if (IsRaised(c))
        h = RoundToInt32(UpCharSize * c.Size);
    const TEngravingFontV2 *font = Font(c.FontName);
    return font ? EngravingCharWidth(*font, ch, h, letterSpacing, m_manualKerning) : 0;
}

std::int32_t TTextMeasurer::EngravingChar(const TBMObject &c, char16_t ch)
{
    return EngravingChar(c, ch, c.CharSpacing);
}

std::int32_t TTextMeasurer::TrueTypeChar(const TBMObject &c, char16_t ch) const
{
    if (!TrueTypeMeasureHooks.CharAdvance)
        return 0;
    return TrueTypeMeasureHooks.CharAdvance(c.FontName, c.Size, c.FontStyle, ch);
}

std::int32_t TTextMeasurer::CharAdvance(const TBMObject &c, char16_t ch)
{
    return c.TrueType ? TrueTypeChar(c, ch) : EngravingChar(c, ch);
}

int TTextMeasurer::FirstCharOfLine(const TBMObject &header, int line)
{
    qsizetype offset = 0;
    for (int i = 1; i < line && i <= header.LineCount(); ++i)
        offset += header.Lines[i - 1].size();
    return int(std::min<qsizetype>(offset + 1, std::numeric_limits<int>::max()));
}

std::int32_t TTextMeasurer::EngravingLine(const TBMObject &header, const TTextGroupChars &chars, int line)
{
    if (line < 1 || line > header.LineCount())
        return 0;
    const QString &text = header.Lines[line - 1];
    const int first = FirstCharOfLine(header, line);
    std::int64_t width = 0;
    for (qsizetype p = 0; p < text.size(); ++p) {
        const TBMObject *c = chars.At(first + int(p));
        if (!c)
            continue;
        if (IsTrueTypeCharacter(*c)) {
            // A TrueType letter in an engraving line gets the header's spacing extra even at the
            // end of the line, unlike an engraving letter.
            width += std::int64_t(TrueTypeChar(*c, text[p].unicode())) + TrueTypeExtra(header);
            continue;
        }
        const bool last = p + 1 == text.size();
        width += last ? EngravingChar(*c, text[p].unicode(), 1.0) : EngravingChar(*c, text[p].unicode());
    }
    return ClampToInt32(width);
}

std::int32_t TTextMeasurer::TrueTypeExtra(const TBMObject &header) const
{
    // A spacing of 1 needs no measuring of the space character.
    if (header.CharSpacing == 1.0)
        return 0;
    return RoundToInt32((header.CharSpacing - 1) * TrueTypeChar(header, u' '));
}

std::int32_t TTextMeasurer::TrueTypeLine(const TBMObject &header, const TTextGroupChars &chars, int line)
{
    if (IsBarcode(header) || line < 1 || line > header.LineCount())
        return 0;
    const QString &text = header.Lines[line - 1];
    const int first = FirstCharOfLine(header, line);
    std::int64_t width = 0;
    for (qsizetype p = 0; p < text.size(); ++p) {
        const TBMObject *c = chars.At(first + int(p));
        if (!c)
            continue;
        if (IsTrueTypeCharacter(*c)) {
            width += TrueTypeChar(*c, text[p].unicode());
        } else {
            // Without the TrueType spacing the caller adds per character.
            const bool last = p + 1 == text.size();
            // PlaceCharacters later adds the TrueType extra evenly for the whole line, so it is
            // taken off in advance for an engraving letter: 700 wide with an extra of 100 counts
            // as 600 here. As these subtractions may outweigh the widths, the sum can be negative.
            width += std::int64_t(last ? EngravingChar(*c, text[p].unicode(), 1.0)
                                       : EngravingChar(*c, text[p].unicode()))
                     - TrueTypeExtra(header);
        }
    }
    return ClampToInt32(width);
}

std::int32_t TTextMeasurer::LineHeight(const TBMObject &header, const TTextGroupChars &chars, int line) const
{
    if (line < 1 || line > header.LineCount())
        return 0;
    const int first = FirstCharOfLine(header, line);
    const qsizetype length = header.Lines[line - 1].size();
    std::int32_t height = 0;
    for (qsizetype p = 0; p < length; ++p) {
        const TBMObject *c = chars.At(first + int(p));
        if (!c)
            continue;
        // A raised or lowered character takes the line's full height.
        const std::int32_t h = IsRaised(*c) || IsLowered(*c) ? header.Size : c->Size;
        height = std::max(height, h);
    }
    return height;
}

std::int32_t TTextMeasurer::TextWidth(const TBMObject &header, const TTextGroupChars &chars)
{
    if (IsBarcode(header))
        return 1;
    // Starting at 1 keeps the result usable as a divisor in the layout, even for an empty text.
    std::int32_t width = 1;
    for (int i = 1; i <= header.LineCount(); ++i) {
        const std::int32_t w = header.TrueType ? TrueTypeLine(header, chars, i) : EngravingLine(header, chars, i);
        width = std::max(width, w);
    }
    return width;
}

std::int32_t TTextMeasurer::TextHeight(const TBMObject &header, const TTextGroupChars &chars) const
{
    if (IsBarcode(header))
        return 1;
    std::int64_t height = 1;
    const int n = header.LineCount();
    for (int i = 1; i <= n; ++i) {
        const std::int32_t lh = LineHeight(header, chars, i);
        // Line spacing counts for every line but the last, on top of the starting 1: two lines of
        // 400 with spacing 1.5 give 1 + 600 + 400 = 1001.
        height += i < n ? RoundToInt32(header.LineSpacing * lh) : lh;
    }
    // The lower bound matters for a negative line spacing, which could pull the sum below 1.
    return ClampToInt32(std::max<std::int64_t>(height, 1));
}

// ---- by group number ----

std::int32_t MeasureEngravingChar(const TBMObject &c, char16_t ch)
{
    // A new measurer for each call reads the settings afresh but remembers no font between calls;
    // for many letters one shared measurer saves selecting it again.
    return TTextMeasurer().EngravingChar(c, ch);
}

std::int32_t MeasureTrueTypeChar(const TBMObject &c, char16_t ch)
{
    return TTextMeasurer().TrueTypeChar(c, ch);
}

std::int32_t MeasureCharAdvance(const TBMObject &c, char16_t ch)
{
    return TTextMeasurer().CharAdvance(c, ch);
}

std::int32_t MeasureEngravingLine(TBMJob &job, std::int32_t group, int line)
{
    const TTextGroupFound g = FindTextGroup(job, group);
    // Each of these group functions walks the job to find the text. A group without header gives 0
    // for a line and 1 for the whole text's width or height.
    return g.Header ? TTextMeasurer().EngravingLine(*g.Header, g.Chars, line) : 0;
}

std::int32_t MeasureTrueTypeLine(TBMJob &job, std::int32_t group, int line)
{
    const TTextGroupFound g = FindTextGroup(job, group);
    return g.Header ? TTextMeasurer().TrueTypeLine(*g.Header, g.Chars, line) : 0;
}

std::int32_t GetGroupLineHeight(TBMJob &job, std::int32_t group, int line)
{
    const TTextGroupFound g = FindTextGroup(job, group);
    return g.Header ? TTextMeasurer().LineHeight(*g.Header, g.Chars, line) : 0;
}

std::int32_t GetGroupTextWidth(TBMJob &job, std::int32_t group)
{
    const TTextGroupFound g = FindTextGroup(job, group);
    return g.Header ? TTextMeasurer().TextWidth(*g.Header, g.Chars) : 1;
}

std::int32_t GetGroupTextHeight(TBMJob &job, std::int32_t group)
{
    const TTextGroupFound g = FindTextGroup(job, group);
    return g.Header ? TTextMeasurer().TextHeight(*g.Header, g.Chars) : 1;
}

// Measures the first line alone, with the object's own font for every letter and no letter
// spacing; character objects are not consulted.
std::int32_t GetTrueTypeTextWidth(const TBMObject &o)
{
    if (o.Lines.isEmpty())
        return 0;
    const TTextMeasurer m;
    std::int64_t width = 0;
    for (QChar c : o.Lines.first()) {
        // Each letter goes through code page 1252 and back before it is measured, starting from a
        // question mark as the preset byte.
        unsigned char b = '?';
        CodePageByte(CodePage::Cp1252, c.unicode(), b);
        width += m.TrueTypeChar(o, CodePageChar(CodePage::Cp1252, b));
    }
    return ClampToInt32(width);
}

} // namespace lx
