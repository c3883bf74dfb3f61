#pragma once
// Lengths in dialog fields: a model value v shows as v / u in the display
// unit's number format, and a typed number comes back as number * u,
// rounded half to even. u, the format and the unit name are the current
// job's.
#include <QString>
#include <cstdint>
#include <optional>

namespace lx {

struct TLengthUnit {
    double factor = 100;                     // model units per display unit
    QString format = QStringLiteral("0.00"); // "0.00", or "0.000" for inch
    QString name = QStringLiteral("mm");
};

// The unit of the current job (mm when there is none).
TLengthUnit CurrentLengthUnit();

// value / unit.factor in the unit's format.
QString LengthText(double value, const TLengthUnit &unit);
// number * unit.factor rounded half to even; nothing for a text that is no number.
std::optional<std::int32_t> LengthFromText(const QString &text, const TLengthUnit &unit);
// number * scale rounded half to even; nothing for a text that is no number.
std::optional<std::int32_t> ScaledFromText(const QString &text, double scale);
// A whole number as a field shows it; decimals are accepted and rounded.
std::optional<std::int32_t> WholeFromText(const QString &text);

} // namespace lx
