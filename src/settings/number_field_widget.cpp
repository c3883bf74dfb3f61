/*
 * Applies the text checks of number_field_check.h to line edits: a refused text is replaced and
 * the field gets the focus back with its text selected, ready to be typed over.
 */
#include "settings/number_field_widget.h"

#include <QLineEdit>

#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/number_field_check.h"

namespace lx {

namespace {

void FocusAndSelect(QLineEdit *edit)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

} // namespace

bool ValidateFloatEdit(QLineEdit *edit, const QString &format, double def, double min, double max)
{
    QString text = edit->text();
    if (ValidateFloatText(text, format, def, min, max))
        return true;
    edit->setText(text);
    FocusAndSelect(edit);
    return false;
}

bool CheckFloatEdit(QLineEdit *edit, const QString &restoreText)
{
    // An empty field is refused silently and the focus stays where it is.
    if (edit->text().isEmpty())
        return false;
    if (ReadFloatText(edit->text()))
        return true;
    ShowError(MessageText(1));
    edit->setText(restoreText);
    FocusAndSelect(edit);
    return false;
}

LeaveCheck FloatRangeCheck(const QString &format, double def, double min, double max)
{
    // Default and bounds are captured by value, so later changes at the caller do not reach the
    // check.
    return [format, def, min, max](QString &text) { return ValidateFloatText(text, format, def, min, max); };
}

void SetFloatLeaveCheck(QLineEdit *edit, const QString &format, double def, double min, double max)
{
    SetLeaveCheck(edit, FloatRangeCheck(format, def, min, max));
}

} // namespace lx
