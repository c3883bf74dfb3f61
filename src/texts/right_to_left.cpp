/*
 * Converts lines between logical order and a stored visual order, in which right-to-left runs are
 * reversed and Arabic letters stand as presentation forms. VisualToLogical cuts a line with
 * GetNextTextRun and turns each run back by its class; LogicalToVisual shapes and reverses the
 * runs on either side of the separator. Both treat only the first separator as one and copy it
 * unchanged. The Arabic steps share the table kForms, read through RowOf and Entry.
 */
#include "texts/right_to_left.h"

#include <algorithm>
#include <array>

#include "settings/program_option.h"

namespace lx {

namespace {

// Base letter, isolated, initial, medial, final; 0 stands for the base.
constexpr std::array<std::array<char16_t, 5>, 35> kForms{{
    {0x0627, 0xFE8D, 0, 0, 0xFE8E},      {0x0628, 0xFE8F, 0xFE91, 0xFE92, 0xFE90},
    {0x0629, 0xFE93, 0, 0, 0xFE94},      {0x062A, 0xFE95, 0xFE97, 0xFE98, 0xFE96},
    {0x062B, 0xFE99, 0xFE9B, 0xFE9C, 0xFE9A}, {0x062C, 0xFE9D, 0xFE9F, 0xFEA0, 0xFE9E},
    {0x062D, 0xFEA1, 0xFEA3, 0xFEA4, 0xFEA2}, {0x062E, 0xFEA5, 0xFEA7, 0xFEA8, 0xFEA6},
    {0x062F, 0xFEA9, 0, 0, 0xFEAA},      {0x0630, 0xFEAB, 0, 0, 0xFEAC},
    {0x0631, 0xFEAD, 0, 0, 0xFEAE},      {0x0632, 0xFEAF, 0, 0, 0xFEB0},
    {0x0633, 0xFEB1, 0xFEB3, 0xFEB4, 0xFEB2}, {0x0634, 0xFEB5, 0xFEB7, 0xFEB8, 0xFEB6},
    {0x0635, 0xFEB9, 0xFEBB, 0xFEBC, 0xFEBA}, {0x0636, 0xFEBD, 0xFEBF, 0xFEC0, 0xFEBE},
    {0x0637, 0xFEC1, 0xFEC3, 0xFEC4, 0xFEC2}, {0x0638, 0xFEC5, 0xFEC7, 0xFEC8, 0xFEC6},
    {0x0639, 0xFEC9, 0xFECB, 0xFECC, 0xFECA}, {0x063A, 0xFECD, 0xFECF, 0xFED0, 0xFECE},
    {0x0640, 0, 0, 0, 0},                {0x0641, 0xFED1, 0xFED3, 0xFED4, 0xFED2},
    {0x0642, 0xFED5, 0xFED7, 0xFED8, 0xFED6}, {0x0643, 0xFED9, 0xFEDB, 0xFEDC, 0xFEDA},
    {0x0644, 0xFEDD, 0xFEDF, 0xFEE0, 0xFEDE}, {0x0645, 0xFEE1, 0xFEE3, 0xFEE4, 0xFEE2},
    {0x0646, 0xFEE5, 0xFEE7, 0xFEE8, 0xFEE6}, {0x0647, 0xFEE9, 0xFEEB, 0xFEEC, 0xFEEA},
    {0x0648, 0xFEED, 0, 0, 0xFEEE},      {0x0649, 0xFEEF, 0, 0, 0xFEF0},
    {0x064A, 0xFEF1, 0xFEF3, 0xFEF4, 0xFEF2}, {0xFEF5, 0, 0, 0, 0xFEF6},
    {0xFEF7, 0, 0, 0, 0xFEF8},           {0xFEF9, 0, 0, 0, 0xFEFA},
    {0xFEFB, 0, 0, 0, 0xFEFC},
}};

// The fallback to the base keeps letters without a form usable: tatweel gives itself in every
// column, and 0xFEFB gives itself as isolated form but 0xFEFC as final form.
char16_t Entry(std::size_t row, int column)
{
    const char16_t v = kForms[row][std::size_t(column)];
    return v == 0 ? kForms[row][0] : v;
}

// Finds a letter by its base or by one of its forms, -1 if it is not in the table. Comparing
// through Entry keeps the zero placeholders from matching a null character.
int RowOf(char16_t ch)
{
    for (std::size_t r = 0; r < kForms.size(); ++r)
        for (int c = 0; c < 5; ++c)
            if (Entry(r, c) == ch)
                return int(r);
    return -1;
}

constexpr char16_t kLam = 0x0644;
constexpr char16_t kTatweel = 0x0640;
// Alef forms that join lam into a ligature, and the ligatures.
constexpr std::array<std::pair<char16_t, char16_t>, 4> kLamAlef{{
    {0x0622, 0xFEF5}, {0x0623, 0xFEF7}, {0x0625, 0xFEF9}, {0x0627, 0xFEFB}}};

// The letter joins the one after it (in logical order).
bool JoinsNext(char16_t base)
{
    // An initial form in the table means that the letter connects onward. Tatweel has no forms but
    // joins on both sides, hence its own test.
    const int row = RowOf(base);
    if (row < 0)
        return false;
    return base == kTatweel || kForms[std::size_t(row)][2] != 0;
}

bool IsFormLetter(char16_t ch) { return RowOf(ch) >= 0; }

// Control characters count as blanks too, the same limit as in GetNextTextRun.
bool IsWhite(QChar c) { return c.unicode() <= 0x20; }

// Logical Arabic letters to their stored forms, still in logical order.
QString ShapeArabic(const QString &logical)
{
    QString base;
    for (qsizetype i = 0; i < logical.size(); ++i) {
        // Folding to the base first lets letters that already have a form be shaped anew.
        const char16_t c = GetArabicCharForm(logical.at(i).unicode(), 0);
        if (c == kLam && i + 1 < logical.size()) {
            const char16_t next = logical.at(i + 1).unicode();
            const auto it = std::find_if(kLamAlef.begin(), kLamAlef.end(),
                                         [next](const auto &p) { return p.first == next; });
            if (it != kLamAlef.end()) {
                base += QChar(it->second);
                // Skips the alef, which the ligature now contains; the ligature is then shaped as
                // one letter.
                ++i;
                continue;
            }
        }
        base += QChar(c);
    }
    QString out = base;
    for (qsizetype i = 0; i < base.size(); ++i) {
        const char16_t c = base.at(i).unicode();
        if (!IsFormLetter(c))
            continue;
        // Joining takes both sides: the letter before must connect onward and this one must be in
        // the table. For 0x0628 0x0627 the first gets column 2 (0xFE91), the second column 4
        // (0xFE8E).
        const bool fromPrev = i > 0 && JoinsNext(base.at(i - 1).unicode());
        const bool toNext = JoinsNext(c) && i + 1 < base.size() && IsFormLetter(base.at(i + 1).unicode());
        const int column = fromPrev ? (toNext ? 3 : 4) : (toNext ? 2 : 1);
        out[i] = QChar(GetArabicCharForm(c, column));
    }
    return out;
}

QString LogicalPartToVisual(const QString &t)
{
    QString out;
    const qsizetype n = t.size();
    qsizetype i = 0;
    // Index of the last blank that was put in front of its run, -1 for none. The run after it
    // counts as glued, since that blank is already used up.
    qsizetype movedBlank = -1;
    while (i < n) {
        const QChar c = t.at(i);
        const int k = IsWhite(c) ? LeftToRightClass : GetCharDirection(c.unicode());
        if (k == LeftToRightClass) {
            out += c;
            ++i;
            continue;
        }
        // A right-to-left run: characters of its class, single blanks between them.
        qsizetype j = i + 1;
        // Words of one class are reversed together, so Hebrew "AB CD" becomes "DC BA". Two blanks
        // in a row end the run.
        while (j < n) {
            if (!IsWhite(t.at(j)) && GetCharDirection(t.at(j).unicode()) == k) {
                ++j;
            } else if (IsWhite(t.at(j)) && j + 1 < n && !IsWhite(t.at(j + 1)) &&
                       GetCharDirection(t.at(j + 1).unicode()) == k) {
                j += 2;
            } else {
                break;
            }
        }
        const QString run = t.mid(i, j - i);
        // Shaping comes before the reversal because it looks at the neighbours in logical order.
        const QString stored = k == HebrewClass ? ReverseWideString(run) : ReverseWideString(ShapeArabic(run));
        // A blank shown after the run that stood in front of it: the run
        // followed other text (or a run that took its own blank), and the
        // blank is not the next word's own.
        const bool glued = i > 0 && (!IsWhite(t.at(i - 1)) || movedBlank == i - 1);
        const bool blankAfter =
            j < n && IsWhite(t.at(j)) &&
            (j + 1 == n || IsWhite(t.at(j + 1)) || GetCharDirection(t.at(j + 1).unicode()) != LeftToRightClass);
        // Counterpart of GetNextTextRun, which takes a leading blank into the run, so that the
        // reversal puts it behind. With X and Y as Hebrew letters, "aXY " is stored as "a YX" and
        // read back as "aXY ".
        if (glued && blankAfter) {
            out += t.at(j);
            out += stored;
            movedBlank = j;
            i = j + 1;
        } else {
            out += stored;
            i = j;
        }
    }
    return out;
}

} // namespace

// Reverses single UTF-16 units; a second call restores the text, so both directions of the
// conversion use it.
QString ReverseWideString(const QString &text)
{
    QString out = text;
    std::reverse(out.begin(), out.end());
    return out;
}

// Accepts a base letter or any of its forms; characters outside the table come back unchanged.
// Column 0 gives the base, 1 to 4 isolated, initial, medial and final; other values are clamped.
char16_t GetArabicCharForm(char16_t ch, int column)
{
    const int row = RowOf(ch);
    return row < 0 ? ch : Entry(std::size_t(row), std::clamp(column, 0, 4));
}

// Knows only the ligatures' base codes, so final forms must be folded first. Lam is written before
// alef, which is right only for text in logical order.
QString DecomposeLamAlef(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto it = std::find_if(kLamAlef.begin(), kLamAlef.end(),
                                     [c](const auto &p) { return p.second == c.unicode(); });
        if (it == kLamAlef.end()) {
            out += c;
        } else {
            out += QChar(kLam);
            out += QChar(it->first);
        }
    }
    return out;
}

QString ConvertArabicText(const QString &run)
{
    QString out = ReverseWideString(run);
    // Column 0 also folds a final ligature, such as 0xFEFC to 0xFEFB, which DecomposeLamAlef then
    // splits into 0x0644 0x0627.
    for (QChar &c : out)
        c = QChar(GetArabicCharForm(c.unicode(), 0));
    return DecomposeLamAlef(out);
}

QString ReverseHebrewText(const QString &run)
{
    return ReverseWideString(run);
}

// Whatever lies outside the Arabic and Hebrew ranges counts as left to right, including digits,
// blanks and ASCII punctuation.
int GetCharDirection(char16_t ch)
{
    if ((ch >= 0x0600 && ch <= 0x06FF) || (ch >= 0xFB50 && ch <= 0xFDFF) || (ch >= 0xFE70 && ch <= 0xFEFF))
        return ArabicClass;
    if ((ch >= 0x0590 && ch <= 0x05FF) || (ch >= 0xFB1D && ch <= 0xFB4F))
        return HebrewClass;
    return LeftToRightClass;
}

QString TextSeparator()
{
    if (ProgramOptions)
        return ProgramOptions->DivString;
    return QStringLiteral(" | ");
}

TTextRun GetNextTextRun(const QString &text, int start)
{
    return GetNextTextRun(text, start, TextSeparator());
}

// start is the number of characters already consumed, and End is the start for the next call. In
// "ab | cd" with separator " | " the runs end at 2, 5 and 7. Kind 0 marks the separator or a run
// of blanks only.
TTextRun GetNextTextRun(const QString &s, int start, const QString &separator)
{
    TTextRun run;
    const int n = int(s.size());
    int limit = n;
    if (!separator.isEmpty() && n > separator.size()) {
        const int p = int(s.indexOf(separator)) + 1; // 1-based, 0 none
        if (p > 0 && p > start) {
            // The text before the separator ends here, so no run reaches across it.
            limit = p - 1;
            if (p - 1 == start) {
                run.Text = separator;
                run.End = p + int(separator.size()) - 1;
                run.Kind = 0;
                return run;
            }
        }
    }
    int last = 0;
    int pos = start;
    for (;;) {
        ++pos;
        if (pos > n) {
            run.End = n;
            return run;
        }
        const char16_t c = s.at(pos - 1).unicode();
        if (c > 0x20) {
            const int d = GetCharDirection(c);
            if (run.Kind == 0)
                run.Kind = d;
            if (d == run.Kind) {
                run.Text += QChar(c);
                last = d;
            } else if (run.Kind == HebrewClass && d == LeftToRightClass) {
                // Hebrew runs take in left-to-right characters that follow without a blank; last
                // stays Hebrew, so the next blank is still judged against Hebrew.
                run.Text += QChar(c);
            } else {
                run.End = pos - 1;
                return run;
            }
        } else {
            // pos counts from 1, so s.at(pos) is the character after the blank. A blank before
            // another class, a second blank or the end of the line closes a right-to-left run and
            // goes to the next one.
            const int next = pos < n ? GetCharDirection(s.at(pos).unicode()) : LeftToRightClass;
            if (last != 0 && next != last) {
                run.End = pos - 1;
                return run;
            }
            run.Text += QChar(c);
        }
        if (pos == limit) {
            run.End = limit;
            return run;
        }
    }
}

QString VisualToLogical(const QString &line)
{
    return VisualToLogical(line, TextSeparator());
}

QString VisualToLogical(const QString &line, const QString &separator)
{
    QString out;
    int pos = 0;
    while (pos < line.size()) {
        const TTextRun run = GetNextTextRun(line, pos, separator);
        if (run.End <= pos) { // cannot happen: every run takes one character
            out += line.mid(pos);
            break;
        }
        if (run.Kind == ArabicClass)
            out += ConvertArabicText(run.Text);
        else if (run.Kind == HebrewClass)
            out += ReverseHebrewText(run.Text);
        else
            out += run.Text;
        pos = run.End;
    }
    return out;
}

QString LogicalToVisual(const QString &line)
{
    return LogicalToVisual(line, TextSeparator());
}

QString LogicalToVisual(const QString &line, const QString &separator)
{
    // The same length test as in GetNextTextRun, so both directions split the same lines.
    if (!separator.isEmpty() && line.size() > separator.size()) {
        const qsizetype p = line.indexOf(separator);
        if (p >= 0)
            return LogicalPartToVisual(line.left(p)) + separator +
                   LogicalPartToVisual(line.mid(p + separator.size()));
    }
    return LogicalPartToVisual(line);
}

} // namespace lx
