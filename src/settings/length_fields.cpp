/*
 * Converts between model lengths and field texts, with parsing in one function that the length and
 * whole-number variants call with their own scale.
 */
#include "settings/length_fields.h"

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/int32_math.h"
#include "settings/number_field_check.h"

namespace lx {

// Factor and name are taken from the job together, and only for a positive factor, because
// LengthText divides by it. The format is chosen independently of the job.
TLengthUnit CurrentLengthUnit()
{
    TLengthUnit unit;
    if (CurrentJob && CurrentJob->UnitFactor > 0) {
        unit.factor = CurrentJob->UnitFactor;
        if (!CurrentJob->UnitName.isEmpty())
            unit.name = CurrentJob->UnitName;
    }
    if (!LengthFormat.isEmpty())
        unit.format = LengthFormat;
    return unit;
}

QString LengthText(double value, const TLengthUnit &unit)
{
    return FormatFloat(unit.format, value / unit.factor);
}

std::optional<std::int32_t> ScaledFromText(const QString &text, double scale)
{
    const std::optional<double> number = ReadFloatText(text);
    if (!number)
        return std::nullopt;
    return RoundToInt32(*number * scale);
}

std::optional<std::int32_t> LengthFromText(const QString &text, const TLengthUnit &unit)
{
    return ScaledFromText(text, unit.factor);
}

std::optional<std::int32_t> WholeFromText(const QString &text)
{
    return ScaledFromText(text, 1);
}

} // namespace lx
