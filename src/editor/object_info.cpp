/*
 * Fills the captions and values of the info bar for a measured line or the one marked unit,
 * starting from empty texts and storing nothing. Lengths in model units are divided by a unit
 * factor, with 100 in place of one that is zero or negative, and Length then sets the number of
 * decimals. Captions come from MessageText, so callers tell the cases apart by Kind.
 */
#include "editor/object_info.h"

#include <QtMath>

#include <cmath>
#include <cstdlib>

#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/message_texts.h"

namespace lx {

namespace {

QString Length(double value)
{
    // A format with three characters after its point gives 3 decimals, one without a point gives
    // 2.
    const int point = LengthFormat.indexOf(u'.');
    const int decimals = point < 0 ? 2 : int(LengthFormat.size()) - point - 1;
    return QString::number(value, 'f', decimals);
}

} // namespace

TObjectInfoTexts MeasureInfo(std::int32_t dx, std::int32_t dy, double unitFactor)
{
    const double u = unitFactor > 0 ? unitFactor : 100;
    // For dx = 300, dy = -400 and u = 100 this gives x = 3 and y = 4, hence length 5 and an angle
    // of 53.13 degrees.
    const double x = std::abs(double(dx)) / u;
    const double y = std::abs(double(dy)) / u;
    TObjectInfoTexts t;
    t.Kind = ObjectInfoKind::Measure;
    t.Captions[1] = MessageText(181);
    t.Captions[3] = MessageText(182);
    t.Captions[2] = MessageText(183);
    t.Captions[4] = MessageText(184);
    t.Values[1] = Length(std::sqrt(x * x + y * y));
    t.Values[2] = Length(x);
    t.Values[4] = Length(y);
    // A vertical line would divide by zero; absolute lengths keep the other angles between 0 and
    // 90.
    t.Values[3] = dx == 0 ? QStringLiteral("90,00 °")
                          : QString::number(qRadiansToDegrees(std::atan(y / x)), 'f', 2) + QStringLiteral(" °");
    return t;
}

TObjectInfoTexts SelectionInfo(const TMarkObj &selection, const TBMJob &job)
{
    TObjectInfoTexts t;
    if (selection.CountMarked() != 1)
        return t;
    const TBMObject *o = nullptr;
    for (int i = 1; i < job.Count() && !o; ++i) {
        if (job.Items(i).Marked)
            o = &job.Items(i);
    }
    if (!o)
        return t;
    if (o->Group != 0) {
        // The first marked object may be a mere member; the header speaks for the whole unit.
        // Without a header the member itself is shown.
        if (const TBMObject *header = selection.FindGroupHeader(o->Group))
            o = header;
    }
    const double u = job.UnitFactor > 0 ? job.UnitFactor : 100;
    if (o->TextFlags.Has(0) || o->TextFlags.Has(1)) {
        t.Kind = ObjectInfoKind::Text;
        t.Captions = {MessageText(164), MessageText(161), MessageText(160), MessageText(162), MessageText(163)};
        t.Values[0] = o->FontName;
        // An object without height scale has no width ratio to show.
        if (o->ScaleY != 0)
            t.Values[1] = QString::number(o->ScaleX / o->ScaleY * 100, 'f', 1) + QStringLiteral(" %");
        double height = 0;
        // A variable text's lines are its values, not lines of the text:
        // its height is its frame's, whatever else it carries.
        if (o->TextFlags.Has(0)) {
            height = o->Height;
        } else if (o->TextFlags.Has(1) && o->TextFlags.Has(4) && o->TextFlags.Has(5) && o->LineCount() > 0) {
            // Three lines at spacing 1.5 count as 2 * 1.5 + 1 = 4 line heights, so a Height of
            // 2000 gives 500 per line.
            const double lines = (o->LineCount() - 1) * o->LineSpacing + 1;
            height = lines != 0 ? o->Height / lines : 0;
        } else if (o->TextFlags.Has(1)) {
            height = o->Size;
        } else {
            height = o->Height;
        }
        t.Values[2] = Length(height / u);
        t.Values[3] = Length(o->IdealWidth * 100);
        t.Values[4] = Length(o->YR / u);
    } else {
        t.Kind = ObjectInfoKind::Engraving;
        t.Captions[0] = MessageText(165);
        switch (o->EngraveMode) {
        case 0: t.Values[0] = MessageText(167); break;
        case 1: t.Values[0] = MessageText(166); break;
        case 3: t.Values[0] = MessageText(168); break;
        // Other modes keep the caption and leave the value empty.
        default: break;
        }
    }
    return t;
}

} // namespace lx
