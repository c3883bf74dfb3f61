/*
 * Moves the engraving settings of the marked objects into text fields and choices, and back. Load
 * shows the values the objects have in common and leaves the others empty or at -1, and Apply
 * skips those, so differing objects keep their own values. While the fields are edited, CheckField
 * tests one against its Range, and ThicknessOrDepthLeft and PassCountLeft keep material thickness,
 * pass depth and pass count in step. Load has to run before Apply, which compares the texts with
 * the loaded ones.
 */
#include "editor/properties/engraving_properties_model.h"

#include <cmath>

#include "editor/object_selection.h"
#include "editor/editor_state.h"
#include "editor/selection_edit_hooks.h"
#include "editor/selection_properties.h"
#include "editor/selection_transforms.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/int32_math.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "settings/user_data.h"

namespace lx {

namespace {

using E = EngraveField;

// Indexed by the number of an EngraveField, which is also the field's bit in the parameter mask,
// so the order here must match that enum.
constexpr std::int32_t TEngraveParameters::*FieldMembers[] = {
    &TEngraveParameters::TOOLWIDTH, &TEngraveParameters::SPEED,      &TEngraveParameters::DOWNSPEED,
    &TEngraveParameters::HEIGHT,    &TEngraveParameters::DEPTH,      &TEngraveParameters::DELAY,
    &TEngraveParameters::BNUMGRAV,  &TEngraveParameters::BTHICKNESS, &TEngraveParameters::BHEIGHT,
    &TEngraveParameters::BGDEPTH,   &TEngraveParameters::BDOWNSPEED, &TEngraveParameters::BDELAY,
    &TEngraveParameters::BSPEED,
};

// Delays are stored in hundredths whatever the job's unit: 150 shows as 1.5.
bool IsDelay(E f)
{
    return f == E::Verz || f == E::DBVerzoegerung;
}

std::optional<double> Number(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return ReadFloatText(text);
}

// An empty job counts as none, so callers test a single pointer.
TBMJob *Job()
{
    return CurrentJob && CurrentJob->Count() > 0 ? CurrentJob.get() : nullptr;
}

// The options' colour for objects of an engraving type.
std::int32_t TypeColour(int type)
{
    if (!ProgramOptions)
        return 0;
    switch (type) {
    case 0: return ProgramOptions->ColorNoEngrave;
    case 1: return ProgramOptions->ColorSubstrate;
    default: return ProgramOptions->ColorBreach;
    }
}

} // namespace

// Model units per display unit; 100 stands in when there is no job or its factor is not positive.
double TEngravingPropertiesModel::Unit() const
{
    const TBMJob *job = Job();
    return job && job->UnitFactor > 0 ? job->UnitFactor : 100.0;
}

QString TEngravingPropertiesModel::Display(EngraveField f, std::int32_t value) const
{
    if (f == E::AnzDBDurchl)
        return QString::number(value);
    return FormatFloat(LengthFormat, value / (IsDelay(f) ? 100.0 : Unit()));
}

// Rounds up, since a started pass is a whole one: thickness 10 with depth 3 gives 3.33 and so 4
// passes, with depth 5 exactly 2. Empty or unreadable input and a depth of 0 give no count.
std::optional<std::int32_t> TEngravingPropertiesModel::PassCount(const QString &thickness, const QString &depth)
{
    const std::optional<double> t = Number(thickness);
    const std::optional<double> d = Number(depth);
    if (!t || !d || *d == 0)
        return std::nullopt;
    const double q = Real6Precision(*t / *d);
    // The limit keeps the cast to 32 bits below in range.
    if (!std::isfinite(q) || std::fabs(q) > 2e9)
        return std::nullopt;
    const double whole = std::trunc(q);
    const double rest = Real6Precision(q - whole);
    return std::int32_t(whole) + (rest == 0 ? 0 : 1);
}

// Without a job just CutOutAllowed is set and the other fields stay as they are.
void TEngravingPropertiesModel::Load()
{
    TBMJob *job = Job();
    Fields.CutOutAllowed = !UserData || UserData->CutOut;
    if (!job)
        return;
    const std::uint8_t anchor = GetPredominantAnchor(*job);
    if (anchor >= 1 && anchor <= 9)
        Fields.RefPoint = anchor;

    // Objects of different types show no type; OK then keeps each one's.
    std::uint8_t mode = 0;
    Fields.EngraveType = GetCommonEngravingMode(*job, mode) && mode <= 3 ? int(mode) : -1;

    TEngraveParameters record;
    std::uint16_t mask = 0;
    if (!GetCommonParameterBlock(*job, record, mask)) {
        record = TEngraveParameters{};
        mask = 0;
    }
    m_loaded = record;
    m_mask = mask;
    for (int b = 0; b < int(E::Count); ++b) {
        // The pass count is worked out further down from the thickness and depth texts.
        if (E(b) == E::AnzDBDurchl)
            continue;
        // A clear bit means the objects share no value; the empty text then makes Apply leave that
        // value alone.
        Fields.Text[std::size_t(b)] = (mask & (1u << b)) ? Display(E(b), record.*FieldMembers[b]) : QString();
    }
    const QString &thickness = Fields[E::DBMaterialstaerke];
    const QString &depth = Fields[E::DBDurchlauftiefe];
    if (!thickness.isEmpty() && !depth.isEmpty()) {
        const std::optional<std::int32_t> passes = PassCount(thickness, depth);
        // Without a pass depth the stored count is shown.
        if (passes)
            Fields[E::AnzDBDurchl] = QString::number(*passes);
        else
            Fields[E::AnzDBDurchl] = (mask & (1u << int(E::AnzDBDurchl))) ? QString::number(record.BNUMGRAV) : QString();
    } else {
        // The three belong together: if the objects share the thickness but not the depth, all are
        // emptied and Apply changes none of them.
        Fields[E::DBMaterialstaerke].clear();
        Fields[E::DBDurchlauftiefe].clear();
        Fields[E::AnzDBDurchl].clear();
    }

    // Taken after the pass count is filled in, so that Apply does not see the computed count as an
    // edit.
    m_loadedText = Fields.Text;
    std::uint8_t v = 0;
    Fields.ToolPath = GetCommonToolPathCorrection(*job, v) && v <= 2 ? int(v) : -1;
    Fields.Direction = GetCommonMillingDirection(*job, v) && v <= 1 ? int(v) : -1;
    if (GetCommonFillType(*job, v) && v <= 2)
        Fields.FillItem = v == 2 ? 3 : int(v);
    else
        Fields.FillItem = -1;

    // The colours come from the last marked object, even if others differ. Item 0 is not looked
    // at.
    for (int i = job->Count() - 1; i >= 1; --i) {
        const TBMObject &o = job->Items(i);
        if (!o.Marked)
            continue;
        Fields.UseFillColor = o.UseFillColor;
        Fields.UseBorderColor = o.UseLineColor;
        Fields.FillColor = o.FillColor;
        Fields.BorderColor = o.LineColor;
        break;
    }
}

// Presets both colours, replacing any picked before; whether they are used depends on the two
// check flags in Apply.
void TEngravingPropertiesModel::EngraveTypeClicked(int type)
{
    Fields.EngraveType = type;
    Fields.FillColor = Fields.BorderColor = TypeColour(type);
}

// Limits and defaults are in display units: at 100 units, a machine speed of 5000 allows 0.01 to
// 50. The defaults come from the loaded record, except for the material thickness, which takes the
// program option.
TEngraveFieldRange TEngravingPropertiesModel::Range(EngraveField f) const
{
    const double u = Unit();
    // A machine without a limit (0, or no machine) limits nothing.
    const auto limit = [](std::int32_t value) { return value > 0 ? double(value) : 2e9; };
    const double xySpeed = limit(ProgramOptions ? ProgramOptions->MachineXYSpeed : 0);
    const double zSpeed = limit(ProgramOptions ? ProgramOptions->MachineZSpeed : 0);
    const double zSize = limit(ProgramOptions ? ProgramOptions->MachineZTravel : 0);
    const TEngraveParameters &l = m_loaded;
    const QString length = LengthFormat;
    const QString whole = QStringLiteral("0");
    switch (f) {
    case E::Vorschub: return {1 / u, xySpeed / u, l.SPEED / u, length};
    case E::AufsetzGe: return {1 / u, zSpeed / u, l.DOWNSPEED / u, length};
    case E::HubHoehe: return {0, zSize / u, l.HEIGHT / u, length};
    case E::Senktiefe: return {0, 100001, l.DEPTH / u, length};
    case E::WerkzeugBreite: return {0, 4500 / u, l.TOOLWIDTH / u, length};
    case E::Verz: return {0, 20, l.DELAY / 100.0, whole};
    case E::DBMaterialstaerke: {
        const double thickness = ProgramOptions ? ProgramOptions->EngraveParameters.BTHICKNESS : 0;
        return {1 / u, 6000 / u, thickness / u, length};
    }
    case E::DBHubhoehe: return {0, zSize / u, l.BHEIGHT / u, length};
    case E::DBDurchlauftiefe: return {0, 100000, l.BGDEPTH / u, length};
    case E::DBAufsetzgeschw: return {1 / u, zSpeed / u, l.BDOWNSPEED / u, length};
    case E::DBVorschub: return {1 / u, xySpeed / u, l.BSPEED / u, length};
    case E::DBVerzoegerung: return {0, 20, l.BDELAY / 100.0, whole};
    case E::AnzDBDurchl: {
        const std::optional<std::int32_t> n = PassCount(Fields[E::DBMaterialstaerke], Fields[E::DBDurchlauftiefe]);
        return {0, 1000, double(n.value_or(0)), whole};
    }
    case E::Count: break;
    }
    return {};
}

// Empty text passes, because it means that the objects keep their values.
bool TEngravingPropertiesModel::CheckField(EngraveField f)
{
    QString &text = Fields[f];
    if (text.trimmed().isEmpty())
        return true;
    const TEngraveFieldRange r = Range(f);
    return ValidateFloatText(text, r.Format, r.Default, r.Min, r.Max);
}

bool TEngravingPropertiesModel::ThicknessOrDepthLeft(EngraveField f)
{
    if (Fields[f].trimmed().isEmpty())
        return true;
    // The result is kept so that the count is refreshed even when the check fails.
    const bool ok = CheckField(f);
    // Without a usable depth the count stays as it is.
    if (const std::optional<std::int32_t> n = PassCount(Fields[E::DBMaterialstaerke], Fields[E::DBDurchlauftiefe]))
        Fields[E::AnzDBDurchl] = QString::number(*n);
    return ok;
}

// Works the other way round from ThicknessOrDepthLeft: a new count changes the depth. With
// thickness 10, a count of 5 gives 1000 / 5 = 200 and so depth 2.
bool TEngravingPropertiesModel::PassCountLeft()
{
    if (Fields[E::DBMaterialstaerke].isEmpty() || Fields[E::DBDurchlauftiefe].isEmpty())
        return CheckField(E::AnzDBDurchl);
    const std::optional<std::int32_t> n = PassCount(Fields[E::DBMaterialstaerke], Fields[E::DBDurchlauftiefe]);
    if (!n || Fields[E::AnzDBDurchl].trimmed().isEmpty())
        return true;
    if (!ValidateFloatText(Fields[E::AnzDBDurchl], QStringLiteral("0"), *n, 0, 1000))
        return false;
    const std::optional<double> p = Number(Fields[E::AnzDBDurchl]);
    const std::optional<double> thickness = Number(Fields[E::DBMaterialstaerke]);
    // A count of 0 gives no depth: the depth stays.
    if (!p || !thickness || *p == 0 || *p == *n)
        return true;
    const double r = Real6Precision(*thickness * 100 / *p);
    // Adding 1 when there is a fraction makes the depth slightly larger, so that PassCount finds
    // the same count again. For 3 passes through 10 it gives 334.33 / 100 = 3.3433; a depth of
    // 3.33 would need 4 passes.
    const double shown = r == std::trunc(r) ? r : r + 1;
    Fields[E::DBDurchlauftiefe] = FormatFloat(LengthFormat, shown / 100);
    return true;
}

// Returns false without touching badField when there is no job or output is running.
bool TEngravingPropertiesModel::Apply(EngraveField *badField)
{
    TBMJob *job = Job();
    if (!job || PaintFlags.OutputRunning)
        return false;
    for (int b = 0; b < int(E::Count); ++b) {
        // Tests just the edited fields, so a stored value outside today's limits does not block
        // OK. All tests come before the undo step and the first change, so a refusal leaves the
        // job as it was.
        if (Fields.Text[std::size_t(b)] != m_loadedText[std::size_t(b)] && !CheckField(E(b))) {
            if (badField)
                *badField = E(b);
            return false;
        }
    }
    if (ObjectSelection)
        ObjectSelection->SaveUndo();

    if (Fields.EngraveType >= 0 && Fields.EngraveType <= 3)
        SetEngravingMode(*job, std::uint8_t(Fields.EngraveType));
    SetUseFillColor(*job, Fields.UseFillColor);
    SetUseBorderColor(*job, Fields.UseBorderColor);
    SetFillColor(*job, Fields.FillColor);
    // Without a border colour of its own the line takes the fill colour, and 0 if neither is used.
    std::int32_t border = 0;
    if (Fields.UseBorderColor)
        border = Fields.BorderColor;
    else if (Fields.UseFillColor)
        border = Fields.FillColor;
    SetLineColor(*job, border);

    TEngraveParameters record;
    std::uint16_t mask = 0x7FFF;
    const double u = Unit();
    for (int b = 0; b < int(E::Count); ++b) {
        const std::optional<double> n = Number(Fields.Text[std::size_t(b)]);
        if (!n) {
            // An empty field loses its bit, so an empty DEPTH, number 4, clears 16 from the mask.
            mask &= std::uint16_t(~(1u << b));
            continue;
        }
        const E f = E(b);
        // The reverse of Display: a delay of 1.5 is stored as 150, and a length of 12.5 at 100
        // units as 1250.
        const double factor = f == E::AnzDBDurchl ? 1.0 : IsDelay(f) ? 100.0 : u;
        record.*FieldMembers[b] = RoundToInt32(*n * factor);
    }
    SetParameterBlock(*job, record, mask);

    if (Fields.ToolPath >= 0 && Fields.ToolPath <= 2)
        SetToolPathCorrection(*job, std::uint8_t(Fields.ToolPath));
    if (Fields.Direction >= 0 && Fields.Direction <= 1)
        SetMillingDirection(*job, std::uint8_t(Fields.Direction));
    // Item 2 and -1 store nothing, so the objects keep their fill type.
    if (Fields.FillItem == 0 || Fields.FillItem == 1)
        SetFillType(*job, std::uint8_t(Fields.FillItem));
    else if (Fields.FillItem == 3)
        SetFillType(*job, 2);

    ClearMarkedPoints(*job);
    job->Saved = 0;
    if (PainterHooks.RepaintSurface)
        PainterHooks.RepaintSurface();
    return true;
}

} // namespace lx
