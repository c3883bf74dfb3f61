#pragma once
// Numbers typed into dialog fields, checked against a range with the
// program's standard messages: message text 1 for a malformed number, texts
// 2, 3 and 4 around the bounds (in LengthFormat) for one out of range, in an
// error box titled text 51. The field versions are in number_field_widget.h.
#include <QString>
#include <optional>

namespace lx {

class TLanguagePropertyDialog;

// value with a number format of the program ("0", "0.00", "0.000",
// "0.00000"; "#" after the point is an optional digit), in the user's
// decimal notation, without group separators.
QString FormatFloat(const QString &format, double value);

// A number as the user types it: the user's decimal separator or ".",
// blanks around it ignored, no group separators. Nothing for malformed or
// non-finite text.
std::optional<double> ReadFloatText(const QString &text);

// Text 2, min, text 3, max, text 4 (bounds in LengthFormat), at most 255 characters.
QString FloatRangeMessage(double min, double max);

// What a typed text is, read as a 6-byte real and compared with the range.
enum class FloatCheck { Valid, Malformed, OutOfRange };
FloatCheck CheckFloatText(const QString &text, double min, double max);

// Lengths of the model are 32-bit units. A length field keeps within half
// of that range, so that two lengths (a plate and its margin) add up
// without overflowing.
inline constexpr double MaxModelUnits = 1073741823.0;

// Empty when text is a number within [min, max]; otherwise the message that
// names the field: text 97125 for no number, text 97126 with the bounds in
// format for one out of range.
QString FieldValueError(const QString &field, const QString &text, const QString &format, double min, double max);
QString FieldValueError(const QString &field, const QString &text, const QString &format, double min, double max,
                        const TLanguagePropertyDialog &texts);

// True when text is a number within [min, max]. Otherwise shows the box
// (text 1 or the range message), sets text to def in format and returns false.
bool ValidateFloatText(QString &text, const QString &format, double def, double min, double max);

} // namespace lx
