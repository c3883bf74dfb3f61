/*
 * Turns the measured size of a text block, the header's frame and its flags into scale factors, a
 * vertical offset and a box per line. FitTextBlock and LayoutLine both go through Fit, which
 * leaves its results in the public members, and LayoutLine then places one line with them.
 * LayoutLine runs Fit again with that line's own space correction, so the members belong to the
 * line laid out last. Fit also writes to the header, so later calls see the flags it has cleared.
 */
#include "render/truetype_text_layout.h"

#include <algorithm>
#include <cmath>

#include "model/bm_object.h"

namespace lx {

namespace {

// Flag 6 is not counted: it has an effect in Fit only when the header's own frame is kept.
bool HasFitBit(const TBMObject &h)
{
    return h.TextFlags.Has(2) || h.TextFlags.Has(3) || h.TextFlags.Has(4) || h.TextFlags.Has(5);
}

bool IsSingleEmptyLine(const TBMObject &h) { return h.LineCount() == 1 && h.Lines.first().isEmpty(); }

} // namespace

TTrueTypeTextLayout::TTrueTypeTextLayout(TBMObject &header, std::function<double(const QString &)> measure,
                                         double extraSpacing, double widthRatio)
    : m_h(header)
    , m_measure(std::move(measure))
    , m_extra(extraSpacing)
    , m_widthRatio(widthRatio)
{
}

double TTrueTypeTextLayout::LineWidth(const QString &line) const
{
    double w = 0;
    for (qsizetype k = 0; k < line.size(); ++k) {
        w += m_measure(QString(line[k]));
        if (k + 1 < line.size())
            w += m_extra;
    }
    return w;
}

double TTrueTypeTextLayout::MaxLineWidth() const
{
    double w = 0;
    for (const QString &line : m_h.Lines)
        if (!line.isEmpty())
            w = std::max(w, LineWidth(line));
    return w;
}

double TTrueTypeTextLayout::TextBlockHeight() const
{
    const int n = m_h.LineCount();
    double h = 0;
    // Only the steps between lines are rounded; the last line adds its bare Size. Three lines of
    // Size 100 at spacing 1.25 give 125 + 125 + 100 = 350.
    for (int i = 1; i <= n; ++i)
        h += i < n ? std::nearbyint(m_h.LineSpacing * m_h.Size) : double(m_h.Size);
    return h;
}

double TTrueTypeTextLayout::SpaceCorrection(const QString &line, double extra)
{
    qsizetype leading = 0;
    while (leading < line.size() && line[leading] == QLatin1Char(' '))
        ++leading;
    qsizetype trailing = 0;
    while (trailing < line.size() && line[line.size() - 1 - trailing] == QLatin1Char(' '))
        ++trailing;
    // A line of spaces only would count each space at both ends and cancel out. With one leading
    // space fewer, three spaces at extra 2 give 4 - 6 = -2.
    if (leading == line.size() && leading > 0)
        leading = line.size() - 1;
    return extra * double(leading) - extra * double(trailing);
}

void TTrueTypeTextLayout::Fit(double bw, bool lineLayout)
{
    TBMObject &h = m_h;
    const double bh = TextBlockHeight();
    double W = h.Width;
    double H = h.Height;
    h.TextFlags.Exclude(17);
    if (W == 0 || H == 0) {
        h.TextOption = 0;
        for (int e = 2; e <= 5; ++e)
            h.TextFlags.Exclude(e);
    } else if (!HasFitBit(h)) {
        h.TextOption = IsSingleEmptyLine(h) ? 1 : 0;
    } else {
        h.TextOption = 1;
    }
    // The frame takes the size of the text here. A header with a zero side arrives here too,
    // because its fit flags were cleared above.
    if (h.TextOption == 0 && !IsSingleEmptyLine(h) && !HasFitBit(h)) {
        W = bw;
        H = bh;
    }
    FrameWidth = W;
    FrameHeight = H;
    Hf = Vf = 1.0;
    if (W == 0 || H == 0)
        return;
    auto vertical = [&](double blockHeight) {
        if (h.TextFlags.Has(13))
            return 0.0;
        if (h.TextFlags.Has(12))
            return (H - blockHeight) / 2;
        if (h.TextFlags.Has(14))
            return H - blockHeight;
        return 0.0;
    };
    VOffset = vertical(bh);
    if (h.TextFlags.Has(4) && bh < H) {
        Vf = H / bh;
        VOffset = 0;
    }
    if (h.TextFlags.Has(5) && bh > H) {
        Vf = H / bh;
        VOffset = 0;
    }
    // Needs the final Vf, so the height flags come first. With ratio 1, Vf 2 and bw 100, a frame
    // of 250 gives Hf 2, while one of 150 is too narrow and gives 1.5.
    if (h.TextFlags.Has(3) && bw > 0)
        Hf = W >= m_widthRatio * Vf * bw ? m_widthRatio * Vf : W / bw;
    if (h.TextFlags.Has(2) && bw > 0 && bw < W)
        Hf = W / bw;
    // Replaces the factors set above by the smaller of the two ratios: bw 200 in 100 and bh 80 in
    // 60 give 0.5 and 0.75, so both become 0.5.
    if (h.TextFlags.Has(6)) {
        const double a = bw <= W || bw <= 0 ? 1.0 : W / bw;
        const double b = bh <= H || bh <= 0 ? 1.0 : H / bh;
        Hf = a != 1.0 || b != 1.0 ? std::min(a, b) : 1.0;
        Vf = Hf;
        if (lineLayout)
            VOffset = vertical(Vf * bh);
    }
}

void TTrueTypeTextLayout::FitTextBlock()
{
    Fit(MaxLineWidth(), false);
}

TTrueTypeLineBox TTrueTypeTextLayout::LayoutLine(int i)
{
    const QString line = i >= 1 && i <= m_h.LineCount() ? m_h.Lines[i - 1] : QString();
    const double c = SpaceCorrection(line, m_extra);
    Fit(MaxLineWidth() + c, true);
    TTrueTypeLineBox box;
    box.Width = c + Hf * LineWidth(line);
    box.Left = m_h.XL;
    if (m_h.TextFlags.Has(8))
        box.Left = m_h.XL + (FrameWidth - box.Width) / 2;
    // Tested last, so right alignment wins over centring when both flags are set.
    if (m_h.TextFlags.Has(10))
        box.Left = m_h.XL + FrameWidth - box.Width;
    const bool lastOfOne = m_h.LineCount() <= 1 && i == m_h.LineCount();
    const double pitch = lastOfOne ? Vf * m_h.Size : Vf * m_h.LineSpacing * m_h.Size;
    box.Top = m_h.YL + VOffset + pitch * (i - 1);
    box.CentreX = box.Left + box.Width / 2;
    box.CentreY = box.Top + Vf * m_h.Size / 2;
    return box;
}

} // namespace lx
